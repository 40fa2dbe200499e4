/*
 * Reads and sets Plasma's desktop pictures by having its shell run scripts over the session bus.
 * shown() and referenced() read with a call that blocks. set() and putBack() only queue a wish and
 * schedule send(), which asks for the containments, matches them to the displays and writes the
 * whole batch with one script, without blocking. All wishes of a batch get the same result.
 */
#include "platform/linux/PlasmaPicture.h"

#include "platform/Clock.h"
#include "platform/linux/DesktopStores.h"
#include "platform/MainQueue.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace tw {

namespace {

const QString service = QStringLiteral("org.kde.plasmashell");

// Keeps the order of the displays, because the indexes that PlasmaScript::assign returns are used
// on that same list.
std::vector<QRectF> frames(const std::vector<DisplayRecord>& displays) {
    std::vector<QRectF> out;
    for (const DisplayRecord& d : displays) out.push_back(d.frame);
    return out;
}

// The reply's text, or why there is none.
std::optional<QString> answerOf(const QDBusMessage& reply, QString* why) {
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *why = QStringLiteral("the Plasma shell did not run the script: ") + reply.errorMessage().left(300);
        return std::nullopt;
    }
    const QList<QVariant> args = reply.arguments();
    // The type is checked first, since toString() would also turn a number into text.
    if (args.size() != 1 || args.front().metaType() != QMetaType::fromType<QString>()) {
        *why = QStringLiteral("the Plasma shell answered something else than text");
        return std::nullopt;
    }
    return args.front().toString();
}

} // namespace

bool PlasmaPicture::available() { return sessionServiceAvailable(service); }

QDBusMessage PlasmaPicture::call(const QString& script) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"),
                                                    QStringLiteral("evaluateScript"));
    m << script;
    return m;
}

std::optional<std::vector<PlasmaScript::Containment>> PlasmaPicture::read() const {
    const double now = Clock::shared().media();
    // After a read that got no reply, further reads give up at once until the clock has moved on
    // by 30. A hung shell thus blocks the caller for one timeout, not for one per read.
    if (now < hungUntil_) return std::nullopt;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call(PlasmaScript::readScript()), QDBus::Block, readTimeout);
    QString why;
    const auto answer = answerOf(reply, &why);
    if (!answer) {
        // Only a call that ran out of time counts as a hang. Other errors leave the next read free
        // to try again.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) hungUntil_ = now + 30;
        return std::nullopt;
    }
    return PlasmaScript::parse(*answer);
}

std::optional<StoredPicture> PlasmaPicture::shown(const DisplayRecord& display) const {
    const auto containments = read();
    if (!containments) return std::nullopt;
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const std::vector<std::size_t> owner = PlasmaScript::assign(*containments, frames(displays));
    // owner[i] is the index of the display that containment i belongs to: {1, 0} puts the first
    // containment on displays[1].
    for (std::size_t i = 0; i < owner.size(); ++i) {
        const PlasmaScript::Containment& c = (*containments)[i];
        // Containments with a negative screen are passed over here, as they don't tell what is
        // visible now. send() makes no such check and writes to them as well.
        if (displays[owner[i]].number != display.number || c.screen < 0) continue;
        // The first match decides. If it shows another kind of wallpaper, or no image, the answer
        // is nothing and the search does not go on.
        if (c.plugin != QLatin1String(PlasmaScript::imagePlugin) || c.image.isEmpty()) return std::nullopt;
        return StoredPicture{c.image, c.fill ? QJsonValue(*c.fill) : QJsonValue(), store()};
    }
    return std::nullopt;
}

// A failed read gives an empty set, so an empty result does not prove that no picture is in use.
std::set<QString> PlasmaPicture::referenced() const {
    std::set<QString> out;
    // Every activity's containments, on a screen now or not: each keeps its picture.
    for (const PlasmaScript::Containment& c : read().value_or(std::vector<PlasmaScript::Containment>{})) {
        const QUrl url(c.image);
        if (c.plugin == QLatin1String(PlasmaScript::imagePlugin) && url.isLocalFile()) out.insert(url.toLocalFile());
    }
    return out;
}

void PlasmaPicture::set(const DisplayRecord& display, const QString& file, Done done) {
    want({display, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded), PlasmaScript::scaledAndCropped, std::move(done)});
}

void PlasmaPicture::putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) {
    // A fill mode saved by another store is dropped by wholeOption, and the wish then goes out
    // without one.
    want({display, picture.path, wholeOption(picture, store()), std::move(done)});
}

// Wishes gather until the main queue's next turn: setting three displays in a row costs one read
// and one write script, not three of each.
void PlasmaPicture::want(Wanted wanted) {
    wanted_.push_back(std::move(wanted));
    if (scheduled_) return;
    scheduled_ = true;
    MainQueue::shared().async([this] { send(); });
}

void PlasmaPicture::send() {
    // The flag is cleared and the list taken before any call is made, so a wish that comes in
    // while the shell is working starts a batch of its own.
    scheduled_ = false;
    auto batch = std::make_shared<std::vector<Wanted>>(std::move(wanted_));
    wanted_.clear();
    // The lambdas share the batch, which keeps the wishes and their done functions alive until the
    // last answer has come.
    auto finish = [batch](const std::optional<QString>& why) {
        for (Wanted& w : *batch) w.done(why);
    };
    // First what the containments are and where, then one script that writes them: both
    // asynchronous, so a shell that hangs holds nothing but this set.
    auto* reading = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call(PlasmaScript::readScript()), answerTimeout));
    // The handlers hold the batch and not this object, and each watcher deletes itself once it has
    // been answered.
    QObject::connect(reading, &QDBusPendingCallWatcher::finished, reading, [batch, finish](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QString why;
        const auto answer = answerOf(w->reply(), &why);
        if (!answer) return finish(why);
        const std::vector<PlasmaScript::Containment> containments = PlasmaScript::parse(*answer);
        const std::vector<DisplayRecord> displays = Screens::shared().displays();
        const std::vector<std::size_t> owner = PlasmaScript::assign(containments, frames(displays));
        std::vector<PlasmaScript::Write> writes;
        std::set<std::uint32_t> placed;
        // A display may own several containments, and each of them gets the picture. If A and then
        // B was wished for one display, only B is written, yet both done functions are called.
        for (std::size_t i = 0; i < owner.size(); ++i) {
            const std::uint32_t number = displays[owner[i]].number;
            // The latest wish for a display wins.
            auto it = std::find_if(batch->rbegin(), batch->rend(), [&](const Wanted& x) { return x.display.number == number; });
            if (it == batch->rend()) continue;
            writes.push_back({containments[i].id, it->image, it->fill});
            placed.insert(number);
        }
        // One display without a containment fails the whole batch, before anything has been
        // written.
        for (const Wanted& x : *batch)
            if (!placed.count(x.display.number)) return finish(QStringLiteral("the Plasma shell has no desktop on the display %1").arg(x.display.name));
        auto* writing = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call(PlasmaScript::writeScript(writes)), answerTimeout));
        QObject::connect(writing, &QDBusPendingCallWatcher::finished, writing, [finish](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QString why;
            const auto answer = answerOf(w->reply(), &why);
            if (!answer) return finish(why);
            // The containments may change between the two calls, so an id that was read can be
            // gone by now. An answer starting with "missing" is taken as that case, although the
            // script itself ran.
            if (answer->startsWith(QLatin1String("missing"))) return finish(QStringLiteral("a Plasma desktop went away while it was set"));
            finish(std::nullopt);
        });
    });
}

} // namespace tw
