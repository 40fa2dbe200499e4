#include "platform/PlayerCache.h"
#include "platform/memory/MemoryPlayers.h"

#include <QDBusObjectPath>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

const QString name = QStringLiteral("org.mpris.MediaPlayer2.noisy");
const QString owner = QStringLiteral(":1.7");

// What a cache may hold of one player at most: every kept text at its bound.
constexpr qsizetype bound = 8 * PlayerCache::maxText * 2;

TEST(PlayerCache, KeepsWhatAReportReadsEachBounded) {
    const QString megabyte(1 << 19, QLatin1Char('x'));
    QStringList artists;
    for (int i = 0; i < 500; ++i) artists << megabyte;
    const QVariantMap hugeMeta{{"xesam:title", megabyte},
                               {"xesam:album", megabyte},
                               {"xesam:artist", artists},
                               {"xesam:comment", QStringList{megabyte}},
                               {"mpris:artUrl", "file:///" + megabyte},
                               {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/" + megabyte))},
                               {"custom:cover", megabyte.toUtf8()}};
    struct Case {
        const char* name;
        std::function<void(PlayerCache&, int i)> send;
    };
    const Case cases[] = {
        {"a new megabyte property each time",
         [&](PlayerCache& cache, int i) { cache.merge(name, owner, {{QStringLiteral("Junk%1").arg(i), megabyte}}, {}); }},
        {"a new megabyte property with each status",
         [&](PlayerCache& cache, int i) {
             cache.merge(name, owner, {{"PlaybackStatus", "Playing"}, {QStringLiteral("Junk%1").arg(i), megabyte}}, {});
         }},
        {"megabyte metadata", [&](PlayerCache& cache, int) { cache.merge(name, owner, {{"Metadata", hugeMeta}}, {}); }},
        {"a megabyte status and position",
         [&](PlayerCache& cache, int) { cache.merge(name, owner, {{"PlaybackStatus", megabyte}, {"Position", megabyte}}, {}); }},
        {"answers of everything",
         [&](PlayerCache& cache, int i) {
             cache.replace(name, {{"Metadata", hugeMeta}, {QStringLiteral("Junk%1").arg(i), megabyte}, {"Volume", megabyte}});
         }},
    };
    for (const auto& c : cases) {
        PlayerCache cache;
        cache.setOwner(name, owner);
        for (int i = 0; i < 200; ++i) c.send(cache, i);
        const QVariantMap held = cache.properties(name);
        EXPECT_LE(MemoryPlayers::footprint(held), bound) << c.name;
        for (const QString& key : held.keys())
            EXPECT_TRUE(key == "PlaybackStatus" || key == "Metadata" || key == "Position") << c.name << ": " << key.toStdString();
    }
}

TEST(PlayerCache, TextsAreCutWhenKept) {
    const QString longTitle = QString(PlayerCache::maxText, QLatin1Char('t')) + QStringLiteral("END");
    PlayerCache cache;
    cache.setOwner(name, owner);
    const auto merged = cache.merge(name, owner,
                                    {{"PlaybackStatus", "Playing"},
                                     {"Position", qint64(7)},
                                     {"Metadata", QVariantMap{{"xesam:title", longTitle},
                                                              {"xesam:artist", QStringList{"A", "B"}},
                                                              {"mpris:length", qint64(9)},
                                                              {"mpris:artUrl", "https://img.test/a.png"},
                                                              {"xesam:url", "file:///music/a.ogg"}}}},
                                    {});
    ASSERT_TRUE(merged);
    const QVariantMap meta = cache.properties(name).value("Metadata").toMap();
    EXPECT_EQ(meta.value("xesam:title").toString(), longTitle.left(PlayerCache::maxText));
    EXPECT_EQ(meta.value("xesam:artist").toStringList(), (QStringList{"A", "B"}));
    EXPECT_EQ(meta.value("mpris:length"), QVariant(qint64(9)));
    EXPECT_EQ(meta.value("mpris:artUrl").toString(), QStringLiteral("https://img.test/a.png"));
    EXPECT_FALSE(meta.contains("xesam:url")) << "metadata that no report reads was kept";
    EXPECT_EQ(cache.properties(name).value("Position"), QVariant(qint64(7)));
    // A signal of other properties only changes nothing and asks for no report.
    EXPECT_FALSE(cache.merge(name, owner, {{"Volume", 0.5}, {"Junk", "x"}}, {}));
    EXPECT_EQ(cache.properties(name).keys(), (QStringList{"Metadata", "PlaybackStatus", "Position"}));
}

} // namespace
} // namespace tw::test
