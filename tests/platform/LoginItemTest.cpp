#include "platform/linux/AutostartLoginItem.h"
#include "DesktopEntryReader.h"
#include "StoreFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;
using test::readAll;
using test::writeFile;
using test::execArguments;
using test::parseEntry;

namespace {

const QStringList entryKeys = {"Comment", "Exec", "Icon", "Name", "Terminal", "Type", "X-GNOME-Autostart-enabled"};

} // namespace

TEST(AutostartLoginItem, EnableWritesAnAutostartEntryAndDisableRemovesIt) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/autostart/tindlewick.desktop";
    AutostartLoginItem item(path, "/opt/Tinsel Tools/tindlewick");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(item.enable());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Tinsel Tools/tindlewick\"\n"));
    EXPECT_FALSE(item.disable());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(item.disable()) << "removing an absent entry is no failure";
}

TEST(AutostartLoginItem, AnEntrySwitchedOffInPlaceCountsAsOff) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/tindlewick.desktop";
    const struct {
        const char* tail;
        LoginItem::Status status;
    } cases[] = {
        {"Hidden=true\n", LoginItem::Status::notRegistered},
        {"X-GNOME-Autostart-enabled=false\n", LoginItem::Status::notRegistered},
        // Spaces around the equals sign belong to neither side.
        {"Hidden = true\n", LoginItem::Status::notRegistered},
        {"X-GNOME-Autostart-enabled =false\r\n", LoginItem::Status::notRegistered},
        {"Hidden=false\n", LoginItem::Status::enabled},
        {"X-GNOME-Autostart-enabled=true\n", LoginItem::Status::enabled},
        {"# Hidden=true\n", LoginItem::Status::enabled},
        {"Comment=Hidden=true\n", LoginItem::Status::enabled},
        // Keys of another group say nothing about the entry.
        {"[Desktop Action Snow]\nHidden=true\n", LoginItem::Status::enabled},
        {"", LoginItem::Status::enabled},
    };
    for (const auto& c : cases) {
        writeFile(path, QByteArray("[Desktop Entry]\nType=Application\nExec=tindlewick\n") + c.tail);
        EXPECT_EQ(AutostartLoginItem(path, "x").status(), c.status) << c.tail;
        EXPECT_EQ(AutostartLoginItem::statusOf(readAll(path)), c.status) << c.tail;
    }
}

TEST(AutostartLoginItem, AnOddProgramPathReadsBackAsExactlyThatOneArgument) {
    const QString paths[] = {
        "/usr/bin/tindlewick",
        "/opt/Tinsel Tools/tindlewick",
        "/tmp/a \"b\"/tindlewick",
        "/tmp/$HOME/${PATH}/tindlewick",
        "/tmp/`id`/$(id)/tindlewick",
        "/tmp/100%/%u %f %%/tindlewick",
        "/tmp/back\\slash/tindlewick",
        "/tmp/\\n and \\s and \\t, not escapes/tindlewick",
        "/tmp/\\\\two\\\\/tindlewick\\",
        "/tmp/'single' ; & | > < ~ * ? # ( ) = [Desktop Entry]/tindlewick",
        "/tmp/Schnee & Glühwein/雪/🎄/tindlewick",
        " /leading and trailing spaces ",
    };
    for (const QString& program : paths) {
        SCOPED_TRACE(program.toStdString());
        QTemporaryDir dir;
        const QString path = dir.path() + "/autostart/tindlewick.desktop";
        AutostartLoginItem item(path, program);
        ASSERT_FALSE(item.enable());
        const auto groups = parseEntry(readAll(path));
        ASSERT_EQ(groups.keys(), QStringList{"Desktop Entry"}) << "no group may be added";
        const test::Group& entry = groups["Desktop Entry"];
        EXPECT_EQ(entry.keys(), entryKeys) << "no key may be added";
        EXPECT_EQ(execArguments(entry["Exec"]), QStringList{program}) << entry["Exec"].toStdString();
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    }
}

TEST(AutostartLoginItem, APathNoEntryCanHoldIsRefusedAndTheEntryLeftAsItWas) {
    const QString refused[] = {
        "/tmp/x\nHidden=true",        // would switch the entry off right after enabling it
        "/tmp/x\n[Desktop Entry]\nExec=/bin/sh",
        "/tmp/x\r",
        "/tmp/tab\there",
        QString("/tmp/nul") + QChar(0) + "here",
        "/tmp/\x1b[31mred",
        "/tmp/del\x7f",
        QString("/tmp/next line") + QChar(0x85),
        QString("/tmp/half a pair") + QChar(0xD800),
    };
    for (const QString& program : refused) {
        SCOPED_TRACE(program.toUtf8().toPercentEncoding("/ ").toStdString());
        EXPECT_EQ(AutostartLoginItem::execLine(program), std::nullopt);
        QTemporaryDir dir;
        const QString path = dir.path() + "/tindlewick.desktop";
        const auto error = AutostartLoginItem(path, program).enable();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->contains(u'\n')) << "the reason goes to the log as one line";
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(AutostartLoginItem(path, program).status(), LoginItem::Status::notRegistered);

        // An entry made before stays as it was.
        ASSERT_FALSE(AutostartLoginItem(path, "/usr/bin/tindlewick").enable());
        const QByteArray before = readAll(path);
        EXPECT_TRUE(AutostartLoginItem(path, program).enable());
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(AutostartLoginItem(path, program).status(), LoginItem::Status::enabled);
    }
}

TEST(AutostartLoginItem, AnEntryThatIsNoFileStartsNothingAndIsReadWithoutWaiting) {
    // What a stuck pipe would hand over in the end, were it read: an entry that is on.
    const QByteArray rescue = "[Desktop Entry]\nType=Application\nExec=tindlewick\n";
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "a pipe held open by a stuck writer" : "a pipe nobody writes to");
        QTemporaryDir dir;
        const QString path = dir.path() + "/tindlewick.desktop";
        std::optional<test::StuckPipe> pipe;
        pipe.emplace(path, held, rescue);
        const auto status = AutostartLoginItem(path, "x").status();
        pipe.reset();
        EXPECT_EQ(status, LoginItem::Status::notRegistered);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + "/tindlewick.desktop";
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path)), 0);
    AutostartLoginItem item(path, "/usr/bin/tindlewick");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Enabling replaces the link itself with an entry, and never writes into what it names.
    EXPECT_FALSE(item.enable());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST(AutostartLoginItem, AnUnwritablePlaceIsAFailureWithAReason) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/file", "");
    AutostartLoginItem item(dir.path() + "/file/autostart/tindlewick.desktop", "/usr/bin/tindlewick");
    auto error = item.enable();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(qt_error_string(ENOTDIR))) << error->toStdString();
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}
