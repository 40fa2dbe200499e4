#include "platform/linux/AutostartLoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

TEST(AutostartLoginItem, EnableWritesAnAutostartEntryAndDisableRemovesIt) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/autostart/tindlewick.desktop";
    AutostartLoginItem item(path, "/opt/Tinsel Tools/tindlewick");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(item.enable());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Tinsel Tools/tindlewick\"\n"));
    EXPECT_FALSE(item.disable());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(item.disable()) << "removing an absent entry is no failure";
}

TEST(AutostartLoginItem, AnEntrySwitchedOffInPlaceCountsAsOff) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/tindlewick.desktop";
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nExec=tindlewick\n") + off + "\n");
        f.close();
        EXPECT_EQ(AutostartLoginItem(path, "x").status(), LoginItem::Status::notRegistered) << off;
    }
}

TEST(AutostartLoginItem, ExecQuotingKeepsOddPathsInert) {
    EXPECT_EQ(AutostartLoginItem::execLine("/usr/bin/tindlewick"), "\"/usr/bin/tindlewick\"");
    EXPECT_EQ(AutostartLoginItem::execLine("/tmp/a \"b\"/$HOME/`x`/100%/c\\d"),
              "\"/tmp/a \\\"b\\\"/\\$HOME/\\`x\\`/100%%/c\\\\d\"");
}

TEST(AutostartLoginItem, AnUnwritablePlaceIsAFailureWithAReason) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartLoginItem item(dir.path() + "/file/autostart/tindlewick.desktop", "/usr/bin/tindlewick");
    auto error = item.enable();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}
