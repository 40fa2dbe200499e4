#include "platform/linux/JsonFileDefaults.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList asideFiles(const QString& dir) {
    return QDir(dir).entryList({"settings.json.unreadable-*"}, QDir::Files);
}

} // namespace

TEST(JsonFileDefaults, ValuesKeepTheirTypesAcrossARestart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Tindlewick/settings.json";
    {
        JsonFileDefaults d(path);
        EXPECT_TRUE(d.all().isEmpty());
        d.set("snow", true);
        d.set("swing", 0.25);
        d.set("style", "fairy");
        d.set("prefsVersion", 2);
        d.set("strands", QJsonArray{QJsonObject{{"id", "a"}}});
        d.set("gone", 1);
        d.remove("gone");
    }
    JsonFileDefaults d(path);
    EXPECT_EQ(d.boolean("snow"), true);
    EXPECT_EQ(d.number("swing"), 0.25);
    EXPECT_EQ(d.string("style"), "fairy");
    EXPECT_EQ(d.integerValue("prefsVersion"), 2);
    EXPECT_TRUE(d.stored("strands").isArray());
    EXPECT_FALSE(d.has("gone"));
    // A value of another type than asked for reads as absent, then as the registered default.
    EXPECT_FALSE(d.boolean("swing"));
    EXPECT_FALSE(d.number("style"));
    EXPECT_FALSE(d.string("snow"));
    d.registerDefaults({{"style", "classic"}, {"swing", "not a number"}, {"enabled", true}});
    EXPECT_EQ(d.number("style"), std::nullopt);
    EXPECT_EQ(d.string("style"), "fairy");
    EXPECT_EQ(d.boolean("enabled"), true);
    EXPECT_FALSE(d.has("enabled")) << "registered values are never stored";
    EXPECT_FALSE(readAll(path).contains("enabled"));
}

TEST(JsonFileDefaults, ADamagedFileIsMovedAsideNeverOverwritten) {
    const QByteArray damaged[] = {
        R"({"snow": true, "style": "fai)",              // truncated
        QByteArray("\x89PNG\r\n\x1a\n\x00\x00\xff\xfe garbage", 24), // binary garbage
        R"(["snow", true])",                            // not an object
        "",                                             // empty file
    };
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        writeFile(path, bytes);
        auto& log = test::sharedPlatform().log;
        log.lines.clear();

        JsonFileDefaults d(path);
        EXPECT_TRUE(d.all().isEmpty());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: settings file unreadable")) << log.lines[0].toStdString();
        const QStringList aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir.path() + "/" + aside[0]), bytes) << "the damaged file is kept byte for byte";
        EXPECT_TRUE(log.lines[0].contains(aside[0]));

        // New settings go to a fresh file; the old one is still there.
        d.set("snow", false);
        EXPECT_EQ(JsonFileDefaults(path).boolean("snow"), false);
        EXPECT_EQ(asideFiles(dir.path()).size(), 1);
    }
}

TEST(JsonFileDefaults, AValueOfTheWrongTypeSpoilsOnlyItself) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    writeFile(path, R"({"style": 7, "snow": true})");
    test::sharedPlatform().log.lines.clear();
    JsonFileDefaults d(path);
    EXPECT_EQ(d.string("style"), std::nullopt);
    EXPECT_EQ(d.boolean("snow"), true);
    EXPECT_TRUE(asideFiles(dir.path()).isEmpty());
    EXPECT_TRUE(test::sharedPlatform().log.lines.isEmpty());
}

TEST(JsonFileDefaults, WritesAreAtomicAndLeaveNoTemporaryFiles) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    JsonFileDefaults d(path);
    for (int i = 0; i < 50; ++i) d.set("swing", i / 100.0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
    EXPECT_EQ(JsonFileDefaults(path).number("swing"), 0.49);
}

TEST(JsonFileDefaults, AFolderThatCannotBeWrittenIsReportedOnce) {
    QTemporaryDir dir;
    // A plain file where the folder should be: no write can succeed.
    writeFile(dir.path() + "/blocked", "x");
    auto& log = test::sharedPlatform().log;
    log.lines.clear();
    JsonFileDefaults d(dir.path() + "/blocked/settings.json");
    d.set("snow", true);
    d.set("snow", false);
    EXPECT_EQ(d.boolean("snow"), false) << "the value is still kept in memory";
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't save the settings: "));
}
