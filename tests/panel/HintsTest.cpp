// The Lights page's advice cards as a function of what is in memory, and the sound settings
// they offer to open.
#include "panel/HintRules.h"
#include "panel/SoundSettings.h"
#include "platform/x11/X11Workspace.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace tw;

namespace {

const QString musicHeard = "Play something in your music player. If the lights don't react, check in your sound "
                           "settings that Tindlewick Listener records the output you hear.";
const QString noServer = "Tindlewick can't reach a sound server, so the lights can't hear your music. Start "
                         "PulseAudio or PipeWire, or pick another rhythm.";
const QString noDock = "Tindlewick finds no dock or panel at the bottom, left or right of your screen, so the Dock "
                       "lights have nowhere to hang.";

// Music playing into a running listener for a minute, the Dock found: no card. Each case changes
// what it names.
HintInputs quiet() {
    // The fields not set here keep their defaults, and the cases count on those: "Dock lights
    // alone" turns the window lights off and still expects the music card, so the switches must
    // start out on.
    HintInputs in;
    in.rhythm = Rhythm::music;
    in.silentFor = 0.5;
    // Well past the 6 s a listener needs before silence counts, so a case that changes the silence
    // alone can raise the card.
    in.listeningFor = 60;
    in.listenerRunning = true;
    in.dockFound = true;
    return in;
}

// An executable file with `text` in it.
void writeProgram(const QString& path, const QByteArray& text) {
    QFile f(path);
    // A failed assertion in a helper returns from the helper alone; the calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closed before anything runs it: the text has to be on disk, and Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(Hints, CardsFollowTheirConditionsInTableOrder) {
    // Static, so that the lambdas below can use it without a capture.
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(HintInputs&)> change;
        std::vector<Note> cards;
    };
    const Note music{Note::Card::music, musicHeard, "Sound Settings"};
    const Note server{Note::Card::music, noServer, "Sound Settings"};
    // An empty action stands for a card without a button.
    const Note dock{Note::Card::dock, noDock, {}};
    // Both limits are strict. A silence of 6 s gives nothing and 6.01 s gives the card; 600 s of
    // silence still gives nothing while the listener is 6 s old. A NaN silence compares false with
    // any limit, so it raises no card.
    const std::vector<Case> cases{
        {"music playing", [](HintInputs&) {}, {}},
        {"silence of exactly 6 s", [](HintInputs& in) { in.silentFor = 6; }, {}},
        {"silence of 6.01 s", [](HintInputs& in) { in.silentFor = 6.01; }, {music}},
        {"silence that is not a number", [](HintInputs& in) { in.silentFor = nan; }, {}},
        {"twinkle, long silent", [](HintInputs& in) { in.rhythm = Rhythm::twinkle, in.silentFor = 1e9; }, {}},
        {"steady, long silent", [](HintInputs& in) { in.rhythm = Rhythm::steady, in.silentFor = 1e9; }, {}},
        {"master switch off", [](HintInputs& in) { in.enabled = false, in.silentFor = 60, in.dockFound = false; }, {}},
        {"lights off", [](HintInputs& in) { in.lights = false, in.silentFor = 60, in.dockFound = false; }, {}},
        // The listener is off on purpose while neither window nor Dock lights are on.
        {"window and Dock lights off",
         [](HintInputs& in) { in.windowLights = false, in.dock = false, in.silentFor = 60; }, {}},
        {"Dock lights alone", [](HintInputs& in) { in.windowLights = false, in.silentFor = 60; }, {music}},
        {"window lights alone", [](HintInputs& in) { in.dock = false, in.silentFor = 60; }, {music}},
        // Silence counted under twinkle does not count for a listener that has just started.
        {"long silence, listener started 6 s ago",
         [](HintInputs& in) { in.silentFor = 600, in.listeningFor = 6; }, {}},
        {"long silence, listener started 6.01 s ago",
         [](HintInputs& in) { in.silentFor = 600, in.listeningFor = 6.01; }, {music}},
        {"long silence, listener not asked", [](HintInputs& in) { in.silentFor = 600, in.listeningFor.reset(); }, {}},
        {"no sound server",
         [](HintInputs& in) { in.silentFor = 60, in.listenerRunning = false; }, {server}},
        {"Dock search found none", [](HintInputs& in) { in.dockFound = false; }, {dock}},
        {"Dock never searched", [](HintInputs& in) { in.dockFound.reset(); }, {}},
        {"Dock lights off, none found", [](HintInputs& in) { in.dock = false, in.dockFound = false; }, {}},
        {"both, music first", [](HintInputs& in) { in.silentFor = 7, in.dockFound = false; }, {music, dock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from fresh inputs, so no case sees the changes of the one before.
        HintInputs in = quiet();
        c.change(in);
        // The last argument says that there is a settings program to open. Whole lists are
        // compared, so a surplus card or a wrong order fails as well as a missing one.
        EXPECT_EQ(HintRules::evaluate(in, Language::english, true), c.cards);
    }

    // No program to open: the card keeps its text and has no button.
    HintInputs silent = quiet();
    silent.silentFor = 60;
    const auto bare = HintRules::evaluate(silent, Language::english, false);
    // An assertion, because the lines below index the list.
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].text, musicHeard);
    EXPECT_TRUE(bare[0].action.isEmpty());

    // Worded in the language asked for.
    silent.dockFound = false;
    const auto german = HintRules::evaluate(silent, Language::german, true);
    ASSERT_EQ(german.size(), 2u);
    EXPECT_EQ(german[0].text, localized(musicHeard, Language::german));
    // The comparison above would also pass if the German text were the same as the English; this
    // one rules that out.
    EXPECT_NE(german[0].text, musicHeard);
    EXPECT_EQ(german[0].action, "Toneinstellungen");
    EXPECT_EQ(german[1].text, localized(noDock, Language::german));
    EXPECT_NE(german[1].text, noDock);
}

TEST(SoundSettings, OnlyAbsoluteExecutableProgramsOfTheListAreFound) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* folder : {"a", "b", "c", "rel"}) QDir(root).mkpath(folder);
    writeProgram(root + "/a/systemsettings", "#!/bin/sh\n");
    writeProgram(root + "/b/gnome-control-center", "#!/bin/sh\n");
    // Not programs: a file without the execute bit, a folder.
    QFile plain(root + "/c/pavucontrol");
    // Opening for writing creates the file, and new files get no execute bit.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Folders normally carry the execute bit, so a check of permissions alone would take this one
    // for a program.
    QDir(root).mkpath("a/pavucontrol");
    // A real program, which may be found through its absolute path but not through the entry
    // "rel".
    writeProgram(root + "/rel/pavucontrol", "#!/bin/sh\n");

    // The arguments that go with a program: the first for systemsettings, the second for
    // gnome-control-center, the third for pavucontrol.
    const QStringList kcm{"kcm_pulseaudio"}, sound{"sound"}, recording{"--tab=2"};
    // In the second case PATH names /a, with systemsettings, before /b, with gnome-control-center.
    // The expected result is the one in /b, because the search goes by its own list of programs
    // first and by PATH second.
    const struct {
        const char* what;
        QString path;
        std::optional<SoundSettings::Launch> found;
    } cases[] = {
        {"empty PATH", "", std::nullopt},
        {"the list's order wins over PATH's", root + "/a:" + root + "/b",
         SoundSettings::Launch{root + "/b/gnome-control-center", sound}},
        {"the only one", root + "/a", SoundSettings::Launch{root + "/a/systemsettings", kcm}},
        {"empty, relative, missing and non-folder entries",
         "::rel:.:" + root + "/missing:" + root + "/a/systemsettings:" + root + "/c:" + root + "/a",
         SoundSettings::Launch{root + "/a/systemsettings", kcm}},
        {"none of the list", root + "/c", std::nullopt},
    };
    // Relative entries would name the working folder: run from the one that holds "rel".
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back below. The loop uses
    // expectations rather than assertions, so a failed case does not skip that step.
    QDir::setCurrent(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SoundSettings::find(c.path), c.found);
    }
    QDir::setCurrent(before);
    // The same folder spelled absolutely does give its program, so the miss above came from the
    // relative spelling and not from the file.
    EXPECT_EQ(SoundSettings::find(root + "/rel:" + root + "/a"),
              (SoundSettings::Launch{root + "/rel/pavucontrol", recording}));
}

TEST(SoundSettings, TheProgramRunsWithItsOwnArgumentsAndAFailedStartIsLogged) {
    test::installSharedPlatform();
    auto& log = test::sharedPlatform().log;
    QTemporaryDir dir;
    // The script writes to a ".part" file and then renames it. The rename happens in one step, so
    // once this name exists the arguments are complete.
    const QString record = dir.path() + "/arguments";
    // A stand-in that writes the arguments it was given, one a line, under a path of its own.
    writeProgram(dir.path() + "/pavucontrol",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".part'\nmv '" + record.toUtf8() +
                     ".part' '" + record.toUtf8() + "'\n");
    const auto found = SoundSettings::find(dir.path());
    ASSERT_TRUE(found);
    X11Workspace workspace;
    // The log is shared, so earlier lines are dropped before this test counts its own.
    log.lines.clear();
    EXPECT_TRUE(SoundSettings::open(*found, workspace));
    // The program runs as a process of its own and open() does not wait for its end, so the test
    // polls for the record for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    QFile out(record);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // One line means one argument: nothing was added, such as the program's own path.
    EXPECT_EQ(out.readAll(), "--tab=2\n");
    EXPECT_TRUE(log.lines.isEmpty());

    // Executable, but no program the system can start.
    writeProgram(dir.path() + "/gnome-control-center", "not a program\n");
    // Built by hand rather than through find(), so that this part tests the start and nothing
    // else.
    const SoundSettings::Launch broken{dir.path() + "/gnome-control-center", {"sound"}};
    EXPECT_FALSE(SoundSettings::open(broken, workspace));
    ASSERT_EQ(log.lines.size(), 1);
    // Just the opening words are compared; what follows them is left open, but is printed if the
    // check fails.
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't open the sound settings: ")) << log.lines[0].toStdString();
}
