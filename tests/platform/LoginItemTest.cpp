#include "platform/linux/AutostartLoginItem.h"
#include "StoreFixtures.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;
using test::readAll;
using test::writeFile;

namespace {

// A desktop entry read back by the Desktop Entry Specification's own rules, as a desktop that
// starts it would: the groups' keys, each value with the string escapes undone.
using Group = QMap<QString, QString>;

QString unescapeString(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar next = raw[++i];
        if (next == u's') out += u' ';
        else if (next == u'n') out += u'\n';
        else if (next == u't') out += u'\t';
        else if (next == u'r') out += u'\r';
        else if (next == u'\\') out += u'\\';
        else out += QString(u'\\') + next; // not an escape of string values: left to the Exec rules
    }
    return out;
}

QMap<QString, Group> parseEntry(const QByteArray& text) {
    QMap<QString, Group> groups;
    QString group;
    for (const QString& line : QString::fromUtf8(text).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        groups[group][line.left(equals).trimmed()] = unescapeString(line.mid(equals + 1).trimmed());
    }
    return groups;
}

// The Exec key's arguments: split on spaces outside double quotes; inside them a backslash
// escapes ", `, $ and \ (any other escape, or a reserved character outside quotes, is invalid);
// then the field codes, of which only %% (a literal %) may appear here.
std::optional<QStringList> execArguments(const QString& value) {
    const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    QStringList args;
    QString arg;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == value.size() || !QStringLiteral("\"`$\\").contains(value[i + 1])) return std::nullopt;
                arg += value[++i];
            } else {
                arg += c;
            }
        } else if (c == u' ') {
            if (inArg) args << arg;
            arg.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            if (reserved.contains(c)) return std::nullopt;
            arg += c;
            inArg = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inArg) args << arg;
    for (QString& a : args) {
        QString expanded;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != u'%') {
                expanded += a[i];
            } else if (i + 1 < a.size() && a[i + 1] == u'%') {
                expanded += u'%';
                ++i;
            } else {
                return std::nullopt; // a field code
            }
        }
        a = expanded;
    }
    return args;
}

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
        const Group& entry = groups["Desktop Entry"];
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
