#include "app/L10n.h"
#include "cli/Snapshot.h"
#include "RunBinary.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>

using namespace tw;

TEST(Dispatcher, UnknownOptionsAreReportedWithStatusTwo) {
    struct Case {
        QStringList args;
        const char* reported;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--lang", "de", "--bogus"}, "--bogus"},
        {{"--lang", "es", "--light", "--", "--later"}, "--"},
        {{"--menuicon"}, "--menuicon"}, // a mode without its value does not run
        {{"--panel"}, "--panel"},
        {{"-psn_0_42", "--Menuicon", "x.png"}, "--Menuicon"},
    };
    for (const Case& c : cases) {
        const auto ran = test::runTindlewick(c.args);
        EXPECT_EQ(ran.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(ran.err, QStringLiteral("Tindlewick: unknown option %1\n").arg(c.reported));
        EXPECT_TRUE(ran.out.isEmpty());
    }
}

TEST(Dispatcher, ToleratedAndSingleDashArgumentsLetTheApplicationStart) {
    for (const QStringList& args : {QStringList{}, QStringList{"-NSDocumentRevisionsDebugMode", "YES"},
                                    QStringList{"--lang", "de", "--dark", "--2x"}, QStringList{"--lang", "xx"}}) {
        EXPECT_EQ(Snapshot::runIfRequested(QStringList{"tindlewick"} + args), std::nullopt) << args.join(' ').toStdString();
    }
    // Without a display the ordinary launch explains itself instead of crashing.
    const auto ran = test::runTindlewick({"--lang", "de"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.err.contains("no X11 display")) << ran.err.toStdString();
}

// A DISPLAY left from a session that has ended names no server: the program starts as it does with
// none (Qt's X11 platform would end it with its own message), renders offscreen, and says why a
// mode that needs a display cannot run.
TEST(Dispatcher, ADisplayWithNoServerCountsAsNone) {
    QTemporaryDir dir;
    // A display number no test's server takes; a local display is a socket, so nothing is sent.
    const QStringList gone{"DISPLAY=:64999"};
    const QString icon = dir.filePath("icon.png");
    struct Case {
        QStringList args;
        int status;
        QString out, err;
    };
    const Case cases[] = {
        {{"--menuicon", icon}, 0, "wrote " + icon + "\n", ""},
        {{"--welcome-live", "2", "1"}, 1, "failed: no display\n", ""},
        {{"--strandlive", "0"}, 1, "failed: no display\n", ""},
        {{}, 1, "", "Tindlewick: no X11 display to decorate (no X server answers at :64999)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto ran = test::runTindlewick(c.args, QString(), {}, gone);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
    EXPECT_FALSE(QImage(icon).isNull());
}

TEST(Dispatcher, LangSetsTheTrialLanguageOnly) {
    auto& lang = Lang::shared();
    auto& defaults = test::sharedPlatform().defaults;
    lang.trial = std::nullopt;
    Snapshot::runIfRequested({"tindlewick", "--lang", "xx"});
    EXPECT_EQ(lang.trial(), std::nullopt);
    Snapshot::runIfRequested({"tindlewick", "--lang", "DE"});
    EXPECT_EQ(lang.trial(), std::nullopt) << "codes are matched exactly";
    Snapshot::runIfRequested({"tindlewick", "--lang", "de"});
    EXPECT_EQ(lang.trial(), Language::german);
    EXPECT_EQ(localized("Hide Notes"), "Notizen ausblenden");
    EXPECT_FALSE(defaults.has("language"));
    lang.trial = std::nullopt;
}

TEST(Dispatcher, ArgumentReadersFollowTheirRules) {
    const Snapshot::Args a({"tw", "--widget", "card.png", "--idle", "--panel", "--light", "--welcome", "w.png", "3"});
    EXPECT_EQ(a.value("--panel"), "--light") << "a value is taken whatever it looks like";
    EXPECT_EQ(a.extra("--widget"), std::nullopt) << "an extra that begins with -- is none";
    EXPECT_EQ(a.extra("--welcome"), "3");
    EXPECT_EQ(a.value("--missing"), std::nullopt);
    EXPECT_EQ(a.extra("--welcome-live"), std::nullopt);
    EXPECT_EQ(Snapshot::Args({"tw", "--panel"}).value("--panel"), std::nullopt);
    EXPECT_TRUE(a.has("--idle"));
    EXPECT_EQ(a.at(99), std::nullopt);
}

TEST(Dispatcher, ReadingTheWordsPicksTheModeAndDoesNothingYet) {
    QTemporaryDir dir;
    const QString icon = dir.filePath("icon.png"), snap = dir.filePath("snap.png");
    struct Case {
        QStringList words;
        const char* mode;    // the mode picked, or none
        QString output;      // the file it would write
        const char* unknown; // without a mode: the option reported, or none
    };
    const Case cases[] = {
        {{"--snapshot", snap, "globe"}, "--snapshot", snap, nullptr},
        {{"--menuicon", icon, "--snapshot", snap}, "--menuicon", icon, nullptr},
        {{"--dock", "--2x", "--windows"}, "--dock", "--2x", nullptr},
        // The panel comes first: before the Dock and before "--windows".
        {{"--dock", "d.png", "--panel", "p.png"}, "--panel", "p.png", nullptr},
        {{"--windows", "--panel", "--light"}, "--panel", "--light", nullptr},
        {{"--panel"}, nullptr, QString(), "--panel"},
        {{"--snapshot", snap, "--windows"}, "--windows", QString(), nullptr},
        {{"--lang", "de", "--menuicon"}, nullptr, QString(), "--menuicon"},
        {{"--light", "-x", "plain"}, nullptr, QString(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const Snapshot::Request r = Snapshot::readArguments(QStringList{"tindlewick"} + c.words);
        EXPECT_EQ(r.mode ? QString::fromLatin1(r.mode->option) : QString(), QString::fromLatin1(c.mode));
        EXPECT_EQ(r.job.output, c.output);
        EXPECT_EQ(r.unknown, c.unknown ? std::optional<QString>(QString::fromLatin1(c.unknown)) : std::nullopt);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "reading writes nothing";
    // The job read is the one that runs.
    const Snapshot::Request r = Snapshot::readArguments({"tindlewick", "--menuicon", icon});
    ASSERT_TRUE(r.mode);
    EXPECT_EQ(r.job.run(), 0);
    EXPECT_FALSE(QImage(icon).isNull());
}

// Every mode on the offscreen platform, for a user whose settings file cannot be read: each says
// what it did on standard output and nothing on standard error, and the settings file stays
// where it is, as it is. The modes that need a display say that there is none. ("--selftest" asks
// the record services for covers: its own test runs it against a server of its own.)
TEST(Dispatcher, ModesKeepStandardErrorCleanAndTheSettingsAsTheyAre) {
    QTemporaryDir dir, home;
    const QString config = home.filePath("config"), settings = config + "/Tindlewick/settings.json";
    const QByteArray unreadable = "{\"swing\": ";
    const QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + home.filePath("data"),
                          "XDG_CACHE_HOME=" + home.filePath("cache")};
    const auto at = [&](const char* name) { return dir.filePath(name); };
    struct Case {
        QStringList args;
        int status;
        std::optional<QString> out; // when it is one known line
    };
    const QString noDisplay = "failed: no display\n";
    const Case cases[] = {
        {{"--panel", at("panel.png")}, 0, "wrote " + at("panel.png") + "\n"},
        {{"--dock", at("dock.png")}, 0, {}},
        {{"--widgets", at("widgets.png")}, 0, {}},
        {{"--widget", at("widget.png")}, 0, {}},
        {{"--welcome-live", "2", "1"}, 1, noDisplay},
        {{"--director", at("director.png")}, 0, "wrote " + at("director.png") + "\n"},
        {{"--welcome", at("welcome.png"), "5"}, 0, {}},
        {{"--sprites", at("sprites")}, 0, {}},
        {{"--cabin", at("cabin.png")}, 0, {}},
        {{"--studio", at("studio.png")}, 0, {}},
        {{"--carried", at("carried.png")}, 0, {}},
        {{"--elf", at("elf.png")}, 0, {}},
        {{"--santa", at("santa.png")}, 0, {}},
        {{"--art", at("art.png")}, 0, {}},
        {{"--cardtest"}, 0, {}},
        {{"--snowtest"}, 0, {}},
        {{"--strandtest"}, 1, {}},
        {{"--desktest"}, 0, {}},
        {{"--strandlive"}, 1, noDisplay},
        {{"--strandlive", "0"}, 1, noDisplay},
        {{"--strands", at("strands.png")}, 1, noDisplay},
        {{"--strands", at("editing.png"), "editing"}, 1, noDisplay},
        {{"--windows"}, 0, {}},
        {{"--fit", at("fit.png"), "cabin", "64", "40"}, 0, {}},
        {{"--snowman", at("snowman.png")}, 0, {}},
        {{"--scene", at("scene.png")}, 0, {}},
        {{"--menuicon", at("icon.png")}, 0, {}},
        {{"--snapshot", at("lights.png")}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QDir(config).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(config + "/Tindlewick"));
        {
            QFile f(settings);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(unreadable);
        }
        const auto ran = test::runTindlewick(c.args, dir.path(), {}, env);
        EXPECT_EQ(ran.status, c.status) << ran.out.toStdString();
        EXPECT_EQ(ran.err, "");
        if (c.out) { EXPECT_EQ(ran.out, *c.out); }
        EXPECT_EQ(QDir(config + "/Tindlewick").entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
        QFile f(settings);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == unreadable) << "the settings file was changed";
    }
    QStringList tried, table;
    for (const Case& c : cases)
        if (!tried.contains(c.args.front())) tried << c.args.front();
    for (const Snapshot::Mode& m : Snapshot::modes()) table << QString::fromLatin1(m.option);
    table.removeOne("--selftest");
    EXPECT_EQ(tried, table) << "every mode but the self-test, in the table's order";
}

TEST(Dispatcher, WindowsComesBeforeTheMenuIconAndReportsEvenWithoutADisplay) {
    QTemporaryDir dir;
    const QString icon = dir.filePath("icon.png");
    const auto ran = test::runTindlewick({"--menuicon", icon, "--windows"});
    EXPECT_EQ(ran.status, 0);
    // No display at all: the report has no display or window lines, and the Dock is nowhere.
    EXPECT_EQ(ran.out.toStdString(),
              "Now:\n"
              "Underneath each display (what tells a full-screen Space from a desktop):\n"
              "With a menu bar slid down over the full-screen displays:\n"
              "The Dock is hidden: nothing goes on it\n");
    EXPECT_FALSE(QFile::exists(icon)) << "only the first mode in the table runs";
}

TEST(Dispatcher, TheModesKeepTheirPlacesInTheTable) {
    // Every mode of the command line in the order the table tries them; those not built yet are
    // simply missing from it.
    const QStringList order{"--panel",     "--dock",     "--widgets",    "--widget",    "--welcome-live", "--director",
                            "--welcome",   "--selftest", "--sprites",    "--cabin",     "--studio",       "--carried",
                            "--elf",       "--santa",    "--art",        "--cardtest",  "--snowtest",     "--strandtest",
                            "--desktest",  "--strandlive", "--strands",  "--windows",   "--fit",          "--snowman",
                            "--scene",     "--menuicon", "--snapshot"};
    qsizetype last = -1;
    for (const Snapshot::Mode& m : Snapshot::modes()) {
        const qsizetype at = order.indexOf(QString::fromLatin1(m.option));
        ASSERT_GE(at, 0) << m.option << " is no mode of the command line";
        EXPECT_GT(at, last) << m.option << " is out of its place";
        last = at;
    }
}

TEST(Dispatcher, TheRenderModesReadTheirValues) {
    struct Case {
        QStringList words;
        const char* mode;      // the mode picked, or none
        QString output;        // the file or folder it writes
        QStringList values;    // what else it read
        const char* unknown;   // without a mode: the option reported
    };
    const Case cases[] = {
        {{"--art", "out.png", "--dark"}, "--art", "out.png", {}, nullptr},
        {{"--art", "out.png", "Snow"}, "--art", "out.png", {"Snow"}, nullptr},
        {{"--art", "out.png", "../x"}, "--art", "out.png", {"../x"}, nullptr},
        {{"--sprites"}, nullptr, QString(), {}, "--sprites"},
        {{"--sprites", "some/folder"}, "--sprites", "some/folder", {}, nullptr},
        {{"--scene", "out.png", "blizzard", "2"}, "--scene", "out.png", {"blizzard", "2"}, nullptr},
        {{"--scene", "out.png"}, "--scene", "out.png", {"snowy", "0.9"}, nullptr},
        {{"--scene", "out.png", "nothing", "nothing"}, "--scene", "out.png", {"snowy", "0.9"}, nullptr},
        {{"--scene", "out.png", "Blizzard", "nan"}, "--scene", "out.png", {"snowy", "0.9"}, nullptr},
        {{"--scene", "out.png", "light", "inf"}, "--scene", "out.png", {"light", "0.9"}, nullptr},
        {{"--scene", "out.png", "light", "-3"}, "--scene", "out.png", {"light", "-3"}, nullptr},
        {{"--scene", "out.png", "light", "1e308"}, "--scene", "out.png", {"light", "1e+308"}, nullptr},
        {{"--scene"}, nullptr, QString(), {}, "--scene"},
        {{"--santa", "--2x"}, "--santa", "--2x", {}, nullptr},
        {{"--santa"}, nullptr, QString(), {}, "--santa"},
        // "--santa" comes before "--windows" in the table.
        {{"--windows", "--santa", "out.png"}, "--santa", "out.png", {}, nullptr},
        {{"--art", "a.png", "--santa", "s.png"}, "--santa", "s.png", {}, nullptr},
        {{"--scene", "s.png", "--art", "a.png"}, "--art", "a.png", {}, nullptr},
        {{"--lang", "es", "--carried"}, nullptr, QString(), {}, "--carried"},
        {{"--carried", "held.png", "--2x"}, "--carried", "held.png", {}, nullptr},
        // "--carried" comes before "--elf" in the table.
        {{"--elf", "e.png", "--carried", "c.png"}, "--carried", "c.png", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const Snapshot::Request r = Snapshot::readArguments(QStringList{"tindlewick"} + c.words);
        EXPECT_EQ(r.mode ? QString::fromLatin1(r.mode->option) : QString(), QString::fromLatin1(c.mode));
        EXPECT_EQ(r.job.output, c.output);
        EXPECT_EQ(r.job.values, c.values);
        EXPECT_EQ(r.unknown, c.unknown ? std::optional<QString>(QString::fromLatin1(c.unknown)) : std::nullopt);
    }
}

TEST(Dispatcher, DecimalNumbersAreWholeWordsOfDigits) {
    struct Case {
        const char* word;
        std::optional<double> number;
    };
    const double huge = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"1.5", 1.5},     {"-2", -2},         {"1e3", 1000},       {".5", 0.5},        {"+4", 4},
        {"1e308", 1e308}, {"1e999", huge},    {"-1e999", -huge},   {"1e-999", 0},      {"", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt}, {"infinity", std::nullopt},
        {"1.5x", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"0x10", std::nullopt},
        {"1,5", std::nullopt},  {"e", std::nullopt},  {"-", std::nullopt},  {"1e", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Snapshot::decimalNumber(QString::fromLatin1(c.word)), c.number) << c.word;
    // Far more digits than a double holds: still a number, too large to hold.
    EXPECT_EQ(Snapshot::decimalNumber(QString(10000, u'9')), huge);
}
