// The now-playing model on a real session bus: mpv with its MPRIS plugin playing two generated
// tracks, and a made-up Spotify player on a bus connection of its own that feeds bad input.
#include "desktop/DesktopTesting.h"
#include "platform/Defaults.h"
#include "platform/dbus/DBusPlayers.h"
#include "platform/linux/NetworkHttp.h"
#include "support/FileBytes.h"
#include "toys/NowPlaying.h"
#include "toys/PlayerCalls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>
#include <utility>

namespace tw::desktop {
namespace {

// Each test brings a player onto the bus, starts a model or a command queue, then changes
// something on one side and polls until the other shows it. The fake player shares the test's
// process: its signals leave through its own connection, and calls to it come back into
// `handleMessage`, which runs while the test handles Qt's events. That is why the tests wait with
// `waitFor` or a timed event loop. A player's properties and switches are set before it takes its
// bus name, so that the first question already gets the intended answer. Where nothing should
// happen, events run for a fixed time before the check.
const QString spotifyBus = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerIface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propsIface = QStringLiteral("org.freedesktop.DBus.Properties");

// No cover lookups leave the machine.
void noWebLookups() {
    // The values go into the shared Defaults and are not put back, so they stay in force for later
    // tests of the same process. Call this before a model starts.
    for (const char* key : {"recordCatalogueBase", "recordOEmbedBase", "recordWebBase"})
        Defaults::shared().set(QString::fromLatin1(key), QString());
}

// A made-up Spotify player on its own connection: it answers GetAll and Get with `properties`,
// takes commands (or holds them unanswered), and sends PropertiesChanged when told.
class FakePlayer final : public QDBusVirtualObject {
public:
    // Qt keeps connections by name and hands back the existing one for a name already in use, so
    // each test passes a name of its own. The object is registered here, before `own` claims the
    // bus name: whoever finds the name finds an object behind it.
    explicit FakePlayer(const QString& connectionName)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        bus.registerVirtualObject(mprisPath, this);
    }
    // Gives the bus name back explicitly, so that the next test's fake can own it.
    // `disconnectFromBus` drops Qt's named reference; the connection itself closes when the last
    // copy, the member `bus`, is destroyed after this body.
    ~FakePlayer() override {
        bus.unregisterObject(mprisPath);
        bus.unregisterService(spotifyBus);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    // Kept apart from the constructor so that a test can fill `properties` or set `hang` first.
    // False when the name could not be had, for instance because a real player holds it.
    bool own() { return bus.registerService(spotifyBus); }
    QString introspect(const QString&) const override { return {}; }
    // Logs the call before deciding on it, so held and hung calls are counted too. Property reads
    // are dealt with before `hang` is looked at: a hung player still tells its identity and state
    // and leaves just its commands unanswered. Returning true in each branch tells Qt the message
    // was dealt with; otherwise Qt would answer with an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.member();
        if (message.interface() == propsIface && message.member() == QLatin1String("GetAll")) {
            if (holdGetAll) {
                // Without the delayed-reply mark Qt would send an empty reply by itself once this
                // returns. The copy in `held` is what a later `createReply` needs to reach the
                // right caller.
                message.setDelayedReply(true);
                held << message;
                return true;
            }
            // Wrapped in a QVariant so that the map travels as the reply's one argument.
            connection.send(message.createReply(QVariant(properties)));
            return true;
        }
        if (message.interface() == propsIface && message.member() == QLatin1String("Get")) {
            // The same text answers a Get for whichever property is asked; the tests see it as the
            // player's identity. Get returns a D-Bus variant, hence the QDBusVariant around the
            // string.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("Fake Spotify")))));
            return true;
        }
        if (hang) {
            // Unlike a held GetAll, this message is not kept, so no answer can follow and the
            // caller has to run into its timeout.
            message.setDelayedReply(true);
            return true;
        }
        connection.send(message.createReply());
        return true;
    }
    // Sends the values as a signal and then merges them into `properties`; names not mentioned
    // keep their old value. With `from`, the signal differs from a genuine one in its sender
    // alone, and the stored state stays untouched. A fetch set off by the signal still sees the
    // merged values, since `handleMessage` cannot run before the test handles events again.
    void changed(const QVariantMap& changedProperties, QDBusConnection* from = nullptr) {
        QDBusMessage signal = QDBusMessage::createSignal(mprisPath, propsIface, QStringLiteral("PropertiesChanged"));
        signal << playerIface << changedProperties << QStringList();
        (from ? *from : bus).send(signal);
        // A real player's later GetAll answers with what it announced (a Metadata it could not
        // have, of the wrong type, aside).
        if (from) return;
        for (auto it = changedProperties.begin(); it != changedProperties.end(); ++it)
            if (it.key() != QLatin1String("Metadata") || it.value().typeId() == QMetaType::QVariantMap)
                properties.insert(it.key(), it.value());
    }

    // A PropertiesChanged that names properties as changed without their values.
    void invalidate(const QStringList& names) {
        QDBusMessage signal = QDBusMessage::createSignal(mprisPath, propsIface, QStringLiteral("PropertiesChanged"));
        // The second argument carries changed values and stays empty; the third lists the names a
        // receiver has to fetch anew.
        signal << playerIface << QVariantMap() << names;
        bus.send(signal);
    }

    QDBusConnection bus;
    QVariantMap properties;
    // Member names in order of arrival, such as "GetAll" or "Play"; tests count one of them or
    // compare the size before and after.
    QStringList calls;
    // Commands are swallowed while set; GetAll and Get are still answered.
    bool hang = false;
    // GetAll calls are held unanswered while set.
    bool holdGetAll = false;
    QList<QDBusMessage> held;
};

// Lengths are in microseconds, so the default 120'000'000 is 120 s. Artist and length are
// QVariants to let a test send the wrong type, and an invalid artist leaves that entry out. The
// track id is the same for each title unless the caller replaces it.
QVariantMap meta(const QString& title, const QVariant& artist = QStringList{"Wren"}, const QVariant& length = qint64(120'000'000)) {
    QVariantMap m{{"xesam:title", title}, {"xesam:album", "Album"}, {"mpris:length", length},
                  {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/ABC"))}};
    if (artist.isValid()) m.insert("xesam:artist", artist);
    return m;
}

// A full set of answers for GetAll, with the position at 5 s, again in microseconds.
QVariantMap playing(const QVariantMap& metadata, const QString& status = "Playing") {
    return {{"PlaybackStatus", status}, {"Metadata", metadata}, {"Position", qint64(5'000'000)}};
}

// Tiny HTTP server for one picture.
struct PictureServer {
    QTcpServer server;
    QByteArray body;
    PictureServer() {
        // No port is given, so the system picks a free one; the test reads it back with
        // `serverPort`.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    // The body is read at the time of the request and sent whatever path was asked
                    // for. Its stated length lets the client tell a complete picture from a cut
                    // one.
                    s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\n\r\n" + body);
                    // Closes after the bytes still waiting have been written, not at once.
                    s->disconnectFromHost();
                });
            }
        });
    }
};

// Asks the player directly, past the model, so a test can tell what the player really does from
// what the model believes. The call blocks without handling this thread's events: it suits mpv, a
// separate process, but the fake could not answer it. Without a usable reply within 2 s the result
// is empty, which a polling caller takes as "not yet".
QString status(const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(name, mprisPath, propsIface, "Get");
    get << playerIface << QStringLiteral("PlaybackStatus");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// mpv playing the two generated tracks of $TW_RECORD_TRACKS, with no sound and no window.
struct Mpv {
    QProcess process;
    Mpv() {
        const QString dir = qEnvironmentVariable("TW_RECORD_TRACKS");
        // With `--idle=no` mpv quits after the last track instead of staying on the bus.
        process.start("mpv", {"--ao=null", "--vo=null", "--no-terminal", "--idle=no", dir + "/first.ogg",
                              dir + "/second.ogg"});
        // This confirms the process, not its bus name, which the plugin takes later; tests
        // therefore wait for `name()` first.
        process.waitForStarted();
    }
    ~Mpv() {
        process.terminate();
        process.waitForFinished(5000);
    }
    // Matches by prefix, so a name with an instance suffix counts as well, and takes the first
    // match, which supposes a single mpv on the bus. Empty until the plugin has registered.
    QString name() const {
        for (const QString& n : QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
            if (n.startsWith("org.mpris.MediaPlayer2.mpv")) return n;
        return {};
    }
};

TEST(NowPlayingBus, FollowsAndCommandsMpv) {
    noWebLookups();
    Mpv mpv;
    ASSERT_TRUE(waitFor([&] { return !mpv.name().isEmpty(); })) << "mpv did not come onto the bus";
    DBusPlayers players;
    NetworkHttp http;
    NowPlaying model(players, http);
    model.start();
    auto title = [&] { return model.track.get() ? model.track.get()->title : QString(); };
    ASSERT_TRUE(waitFor([&] { return title() == "First Carol"; })) << title().toStdString();
    EXPECT_EQ(model.track.get()->artist, QStringLiteral("Test Choir"));
    EXPECT_EQ(model.track.get()->source, NowPlaying::Source::music);
    EXPECT_TRUE(model.playing.get());
    // What the plugin gives, for the record.
    DBusPlayers look;
    look.listen({});
    bool got = false;
    look.getAll(mpv.name(), 2, [&](bool ok, const QVariantMap& p) {
        const QVariantMap m = p.value("Metadata").toMap();
        std::cout << "mpv on the bus: " << mpv.name().toStdString() << ", identity "
                  << players.identity(mpv.name()).toStdString() << ", trackid "
                  << m.value("mpris:trackid").value<QDBusObjectPath>().path().toStdString() << ", artUrl '"
                  << m.value("mpris:artUrl").toString().toStdString() << "', key " << model.track.get()->key.toStdString()
                  << std::endl;
        // Set from the outcome, so a failed fetch leaves the wait below to run out and fail.
        got = ok;
    });
    EXPECT_TRUE(waitFor([&] { return got; }));
    look.unlisten();

    model.toggle();
    // Checked before any event is handled: the model turns its flag at once, without waiting for
    // the player. The next two waits check that mpv really paused and that the model still agrees
    // and keeps its track.
    EXPECT_FALSE(model.playing.get());
    EXPECT_TRUE(waitFor([&] { return status(mpv.name()) == "Paused"; }));
    EXPECT_TRUE(waitFor([&] { return !model.playing.get() && model.track.get(); }));
    model.toggle();
    EXPECT_TRUE(waitFor([&] { return status(mpv.name()) == "Playing"; }));
    model.next();
    EXPECT_TRUE(waitFor([&] { return title() == "Second Carol"; })) << title().toStdString();

    mpv.process.terminate();
    mpv.process.waitForFinished(5000);
    // Nothing is announced on this path but the loss of the bus name, and that has to be enough to
    // clear the track.
    EXPECT_TRUE(waitFor([&] { return !model.track.get(); })) << "the quit of mpv left its track";
    model.stop();
}

// A made-up Spotify player on a connection of the given name, playing "Start", and a model on
// the real bus that follows it.
struct FakeSpotify {
    // The order matters: properties first, then the bus name, then the model, whose first look at
    // the player finds "Start". A constructor cannot use ASSERT, so the result of `own` is left in
    // `owned` for the test to check.
    explicit FakeSpotify(const QString& connection) : fake(connection) {
        noWebLookups();
        fake.properties = playing(meta("Start"));
        owned = fake.own();
        model.start();
    }
    ~FakeSpotify() { model.stop(); }
    QString title() const { return model.track.get() ? model.track.get()->title : QString(); }

    // Members are destroyed in reverse order: the model goes before the `players` and `http` it
    // was built on, and the fake player last.
    FakePlayer fake;
    DBusPlayers players;
    NetworkHttp http;
    NowPlaying model{players, http};
    bool owned = false;
};

TEST(NowPlayingBus, FakePlayerBadInput) {
    FakeSpotify rig("fake-spotify");
    ASSERT_TRUE(rig.owned);
    FakePlayer& fake = rig.fake;
    NowPlaying& model = rig.model;
    auto title = [&] { return rig.title(); };
    ASSERT_TRUE(waitFor([&] { return title() == "Start"; }));
    EXPECT_EQ(model.identity(), QStringLiteral("Fake Spotify"));
    // Made from the track id's object path: /com/spotify/track/ABC becomes spotify:track:ABC.
    EXPECT_EQ(model.track.get()->key, QStringLiteral("spotify:track:ABC"));

    // Another connection's signal changes nothing; the owner's does (checked just after, so the
    // forged one had its chance to arrive first).
    QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "forger");
    // Path, interface and contents are those of a genuine signal; just the sending connection
    // differs.
    fake.changed({{"Metadata", meta("Forged")}}, &forger);
    fake.changed({{"Metadata", meta("Owner's")}});
    EXPECT_TRUE(waitFor([&] { return title() == "Owner's"; }));
    fake.changed({{"Metadata", meta("Owner's again")}});
    EXPECT_TRUE(waitFor([&] { return title() == "Owner's again"; }));
    EXPECT_FALSE(model.identity().isEmpty());
    QDBusConnection::disconnectFromBus("forger");

    struct Case {
        const char* name;
        QVariantMap changed;
        std::function<bool()> holds;
    };
    const QString huge = QString(1 << 20, QLatin1Char('x'));
    // The order is part of the test, since each case starts from the state the last one left.
    // "Buffering" leaves the model not playing, which the partial signal must keep; the wrong
    // signature must leave P1's title; NoTrack comes last because it removes the track other cases
    // read. Lengths are microseconds, so 60'000'000 gives 60. L4 and L5 both expect 0 and so check
    // the title too, or L5 would pass on L4's result. The long title has 10 + 1,048,576
    // characters, is cut to `maxGraphemes`, and has its line break turned into a space.
    const std::vector<Case> cases = {
        {"artist as a string", {{"Metadata", meta("A1", QStringLiteral("Solo"))}},
         [&] { return model.track.get()->artist == "Solo"; }},
        {"artist as a list of three", {{"Metadata", meta("A2", QStringList{"A", "B", "C"})}},
         [&] { return model.track.get()->artist == "A, B, C"; }},
        {"length uint64", {{"Metadata", meta("L1", QStringList{"W"}, quint64(60'000'000))}},
         [&] { return model.track.get()->duration == 60; }},
        {"length int32", {{"Metadata", meta("L2", QStringList{"W"}, qint32(30'000'000))}},
         [&] { return model.track.get()->duration == 30; }},
        {"length double", {{"Metadata", meta("L3", QStringList{"W"}, 45'000'000.0)}},
         [&] { return model.track.get()->duration == 45; }},
        {"length string", {{"Metadata", meta("L4", QStringList{"W"}, QStringLiteral("9"))}},
         [&] { return title() == "L4" && model.track.get()->duration == 0; }},
        {"length negative", {{"Metadata", meta("L5", QStringList{"W"}, qint64(-9))}},
         [&] { return title() == "L5" && model.track.get()->duration == 0; }},
        {"status in lower case", {{"PlaybackStatus", "paused"}}, [&] { return !model.playing.get(); }},
        {"status Buffering", {{"PlaybackStatus", "Buffering"}, {"Metadata", meta("B1")}},
         [&] { return title() == "B1" && !model.playing.get(); }},
        {"partial signal keeps the status", {{"Metadata", meta("P1")}}, [&] { return title() == "P1" && !model.playing.get(); }},
        {"Metadata of the wrong signature", {{"Metadata", QStringLiteral("oops")}, {"Volume", 1.0}},
         [&] { return title() == "P1"; }},
        {"a megabyte title", {{"Metadata", meta(QStringLiteral("Line\nbreak") + huge)}},
         [&] { return title().size() == NowPlaying::maxGraphemes && title().startsWith("Line break"); }},
        {"NoTrack with an empty title",
         {{"Metadata", QVariantMap{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}}}},
         [&] { return !model.track.get(); }},
    };
    for (const auto& c : cases) {
        fake.changed(c.changed);
        // Room for the signal to arrive, so that a case that expects nothing to change is not
        // checked before its signal was handled.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents();
        EXPECT_TRUE(waitFor(c.holds)) << c.name << ": " << title().left(40).toStdString();
    }
    model.stop();
}

// A player that names its metadata changed without giving it, a thousand times over: it is
// fetched one at a time, not once for each signal.
TEST(NowPlayingBus, InvalidatedPropertiesAreFetchedOneAtATime) {
    FakeSpotify rig("fake-spotify-invalidating");
    ASSERT_TRUE(rig.owned);
    FakePlayer& fake = rig.fake;
    auto title = [&] { return rig.title(); };
    ASSERT_TRUE(waitFor([&] { return title() == "Start"; }));
    // The player is slow to answer: the first fetch is still under way when the rest come.
    fake.holdGetAll = true;
    // Counted after "Start" has shown, so that the fetches of the model's start are left out.
    const auto before = fake.calls.count("GetAll");
    const int signals = 1000;
    for (int i = 0; i < signals; ++i) fake.invalidate({"Metadata"});
    // Carries its value along, so the title can change while GetAll is still held. The bus keeps
    // one sender's messages in order: once this title shows, the invalidations before it have been
    // delivered.
    fake.changed({{"Metadata", meta("After the flood")}});
    ASSERT_TRUE(waitFor([&] { return title() == "After the flood"; })) << title().toStdString();
    // Room for any fetch still on its way to reach the player.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) QCoreApplication::processEvents();
    const auto fetches = fake.calls.count("GetAll") - before;
    std::cout << signals << " invalidations brought " << fetches << " fetches" << std::endl;
    // One fetch per signal would make 1000. The bound leaves a little room instead of demanding an
    // exact count.
    EXPECT_LE(fetches, 10);
    fake.holdGetAll = false;
    // The exchange empties `held` while its old contents are answered. Replies are built from
    // `properties` as they are now, already holding "After the flood", so a late answer does not
    // bring "Start" back.
    for (const QDBusMessage& call : std::exchange(fake.held, {})) fake.bus.send(call.createReply(QVariant(fake.properties)));
    // The answer reports what the player holds now.
    EXPECT_TRUE(waitFor([&] { return title() == "After the flood"; }));
}

TEST(NowPlayingBus, CoversFromFilesAndLocalWeb) {
    noWebLookups();
    QTemporaryDir dir;
    const QString file = dir.filePath("cover.png");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::pngBytes(64, 48, Qt::green));
    f.close();
    const QString fifo = dir.filePath("fifo");
    // Opening a FIFO for reading blocks while nobody writes to it, so a model that simply opened
    // the path would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PictureServer web;
    web.body = test::pngBytes(32, 16, Qt::green);

    FakePlayer fake("fake-spotify-covers");
    fake.properties = playing(meta("Cover start"));
    ASSERT_TRUE(fake.own());
    DBusPlayers players;
    NetworkHttp http;
    NowPlaying model(players, http);
    model.start();
    ASSERT_TRUE(waitFor([&] { return model.track.get().has_value(); }));
    struct Case {
        const char* name;
        QString url;
        QSize size;
    };
    // An empty size means that no artwork may appear. The two real pictures differ in size, 64 ×
    // 48 and 32 × 16, so the size tells whose cover is shown. /dev/zero can be opened but never
    // ends.
    const Case cases[] = {
        {"a file", QUrl::fromLocalFile(file).toString(), {64, 48}},
        {"local web", QStringLiteral("http://127.0.0.1:%1/c.png").arg(web.server.serverPort()), {32, 16}},
        {"a FIFO", QUrl::fromLocalFile(fifo).toString(), {}},
        {"the zero device", "file:///dev/zero", {}},
        {"a folder", QUrl::fromLocalFile(dir.path()).toString(), {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        QVariantMap m = meta(QStringLiteral("Cover %1").arg(++n));
        // A track id of its own (C1 to C5) makes each case a new track. The FIFO case follows a
        // cover that did load, so it also needs the model to have dropped that one.
        m.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/spotify/track/C%1").arg(n))));
        m.insert("mpris:artUrl", c.url);
        fake.changed({{"Metadata", m}});
        ASSERT_TRUE(waitFor([&] { return model.track.get() && model.track.get()->title == m["xesam:title"].toString(); }))
            << c.name;
        if (c.size.isEmpty()) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 500) QCoreApplication::processEvents();
            EXPECT_FALSE(model.artwork.get()) << c.name;
        } else {
            EXPECT_TRUE(waitFor([&] { return model.artwork.get() && model.artwork.get()->size() == c.size; })) << c.name;
        }
    }
    model.stop();
}

TEST(NowPlayingBus, HungPlayerDelaysOthersByAtMostTheTimeout) {
    Mpv mpv;
    ASSERT_TRUE(waitFor([&] { return !mpv.name().isEmpty() && status(mpv.name()) == "Playing"; }));
    FakePlayer fake("fake-spotify-hung");
    fake.hang = true;
    ASSERT_TRUE(fake.own());
    DBusPlayers players;
    PlayerCalls calls(players);
    // Starts as true, so that `hungOk` ends false just when the callback really reported a
    // failure.
    bool hungAnswered = false, hungOk = true;
    calls.command(spotifyBus, "Play", [&](bool ok) {
        hungAnswered = true;
        hungOk = ok;
    });
    QElapsedTimer t;
    t.start();
    // Queued second, behind the call that gets no answer; the clock started just before it, so the
    // time measured includes the wait for that call to be given up.
    calls.command(mpv.name(), "Pause", nullptr);
    ASSERT_TRUE(waitFor([&] { return status(mpv.name()) == "Paused"; }));
    const double seconds = t.elapsed() / 1000.0;
    std::cout << "mpv paused " << seconds << " s after a command queued behind a hung player" << std::endl;
    EXPECT_TRUE(hungAnswered);
    EXPECT_FALSE(hungOk);
    // Without the call's own timeout the bus's default of 25 s would hold the queue; a busy
    // machine adds seconds at most.
    EXPECT_LE(seconds, PlayerCalls::timeout + 10.0);
}

TEST(NowPlayingBus, StopRemovesTheMatchRulesAndCallsNoMore) {
    noWebLookups();
    QProcess monitor;
    monitor.start("dbus-monitor", {"--session"});
    ASSERT_TRUE(monitor.waitForStarted());
    FakePlayer fake("fake-spotify-stop");
    fake.properties = playing(meta("Before hiding"));
    ASSERT_TRUE(fake.own());
    DBusPlayers players;
    NetworkHttp http;
    NowPlaying model(players, http);
    // A started process is not yet a listening one: this gives dbus-monitor time to attach before
    // the model sets up its match rules.
    QThread::msleep(300);
    model.start();
    ASSERT_TRUE(waitFor([&] { return model.track.get().has_value(); }));
    const int before = fake.calls.size();
    model.stop();
    // The player goes on talking; nothing of it may reach the hidden record player.
    for (int i = 0; i < 3; ++i) fake.changed({{"Metadata", meta(QStringLiteral("After %1").arg(i))}, {"PlaybackStatus", "Playing"}});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500) QCoreApplication::processEvents();
    // Calls are logged on arrival, so a single question from the stopped model would show; the
    // message names the extra ones.
    EXPECT_EQ(fake.calls.size(), before) << fake.calls.mid(before).join(' ').toStdString();
    EXPECT_FALSE(model.track.get());
    monitor.terminate();
    monitor.waitForFinished(3000);
    // Read after the monitor has ended, so that what it still had buffered is in the log.
    const QString log = QString::fromUtf8(monitor.readAllStandardOutput());
    const QString self = QDBusConnection::sessionBus().baseService();
    const auto lines = log.split('\n');
    int removed = 0, lastRemove = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The space after the name keeps a connection such as :1.4 from matching :1.42. The fake
        // player's messages carry another sender and are passed over.
        if (!lines[i].contains("sender=" + self + " ")) continue;
        if (lines[i].contains("member=RemoveMatch")) {
            ++removed;
            lastRemove = i;
        }
    }
    EXPECT_GE(removed, 3) << "match rules left on the bus";
    // With no removal found the index would be -1 and the loop below would judge the whole log,
    // including the calls made before the stop.
    ASSERT_GE(lastRemove, 0);
    for (int i = lastRemove + 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].startsWith("method call") && lines[i].contains("sender=" + self + " "))
            << lines[i].toStdString();
}

} // namespace
} // namespace tw::desktop
