// The scripts sent to the Plasma shell and the reading of its answers: user paths reach the
// script only as literals that hold exactly them, containments go to the display they overlap
// most, and what the shell prints is read with the care due to outside data.
#include "platform/linux/PlasmaScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::PlasmaScript;

namespace {

// The array literal the write script starts with, parsed back as JSON (which it must be).
QJsonArray wantedIn(const QString& script) {
    const QRegularExpression line(QStringLiteral("^var wanted = (.*);$"), QRegularExpression::MultilineOption);
    const auto match = line.match(script);
    if (!match.hasMatch()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(match.captured(1).toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << match.captured(1).toStdString();
    return doc.array();
}

} // namespace

TEST(PlasmaScript, EveryPathIsALiteralHoldingExactlyIt) {
    const QString paths[] = {
        QStringLiteral("file:///home/a/it's \"quoted\".png"),
        QStringLiteral("file:///home/a/back\\slash\\\".png"),
        QStringLiteral("file:///home/a/line\nbreak\r.png"),
        QStringLiteral("file:///home/élan/Ünïcødé 冬.png"),
        QStringLiteral("file:///home/a/\u2028sep\u2029.png"),
        QStringLiteral("file:///home/a/%1 %2 %3.png"),
        QStringLiteral("file:///x\"); desktops()[0].remove(); (\".png"),
    };
    std::vector<Write> writes;
    int id = 1;
    for (const QString& p : paths) writes.push_back({id++, p, scaledAndCropped});
    const QString script = writeScript(writes);
    // No user text anywhere outside its literal: but for that line the script is the same
    // whatever it writes.
    const QRegularExpression wantedLine(QStringLiteral("^var wanted = .*;$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(QString(script).remove(wantedLine), writeScript({}).remove(wantedLine));
    EXPECT_FALSE(script.contains(QChar(0x2028)));
    EXPECT_FALSE(script.contains(QChar(0x2029)));
    const QJsonArray wanted = wantedIn(script);
    ASSERT_EQ(wanted.size(), qsizetype(std::size(paths)));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(wanted[i].toObject()["image"].toString(), paths[i]);
        EXPECT_EQ(wanted[i].toObject()["id"].toInt(), i + 1);
        EXPECT_EQ(wanted[i].toObject()["fill"].toInt(), 2);
    }
    EXPECT_TRUE(script.contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.image\";")));
    EXPECT_TRUE(script.contains(QStringLiteral(R"(["Wallpaper", "org.kde.image", "General"])")));
}

TEST(PlasmaScript, APutBackWithoutFillLeavesTheFillAlone) {
    const QJsonArray wanted = wantedIn(writeScript({{7, "file:///mine.jpg", std::nullopt}}));
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_FALSE(wanted[0].toObject().contains("fill"));
}

TEST(PlasmaScript, ContainmentsGoToTheDisplayTheyOverlapMost) {
    const std::vector<QRectF> displays{{0, 0, 1280, 1080}, {1280, 0, 640, 1080}};
    const struct {
        const char* what;
        QRectF geometry;
        std::size_t display;
    } cases[] = {
        {"the first display exactly", {0, 0, 1280, 1080}, 0},
        {"the second display exactly", {1280, 0, 640, 1080}, 1},
        {"mostly on the second", {1000, 0, 920, 1080}, 1},
        {"mostly on the first", {0, 0, 1500, 1080}, 0},
        {"on none", {5000, 5000, 100, 100}, 0},
        {"no geometry", {}, 0},
    };
    std::vector<Containment> containments;
    for (const auto& c : cases) containments.push_back({1, 0, c.geometry, imagePlugin, {}, {}});
    const std::vector<std::size_t> owners = assign(containments, displays);
    ASSERT_EQ(owners.size(), std::size(cases));
    for (std::size_t i = 0; i < owners.size(); ++i) EXPECT_EQ(owners[i], cases[i].display) << cases[i].what;
    EXPECT_TRUE(assign(containments, {}).empty());
}

TEST(PlasmaScript, TheShellsAnswerIsReadWithCare) {
    const QString good = QStringLiteral(
        R"({"id": 3, "screen": 0, "x": 0, "y": 0, "width": 1280, "height": 1080, "plugin": "org.kde.image", "image": "file:///a.png", "fill": "2"})");
    const Containment goodOne{3, 0, {0, 0, 1280, 1080}, "org.kde.image", "file:///a.png", 2};
    const struct {
        const char* what;
        QString answer;
        std::vector<Containment> expected;
    } cases[] = {
        {"one line", good, {goodOne}},
        {"lines among noise", "garbage\n" + good + "\n\n[1,2]\nnull\n", {goodOne}},
        {"fill as a number, another screen, no image",
         R"({"id": 4, "screen": 1, "x": 1280, "y": 0, "width": 640, "height": 1080, "plugin": "org.kde.color", "image": "", "fill": 6})",
         {{4, 1, {1280, 0, 640, 1080}, "org.kde.color", "", 6}}},
        {"on no screen", R"({"id": 5, "screen": -1, "x": null, "y": null, "width": null, "height": null, "plugin": "org.kde.image", "image": "file:///b.png", "fill": ""})",
         {{5, -1, {}, "org.kde.image", "file:///b.png", std::nullopt}}},
        {"a duplicate id keeps the first", good + "\n" + QString(good).replace("a.png", "b.png"), {goodOne}},
        {"geometry out of range drops only the geometry",
         R"({"id": 6, "screen": 0, "x": 1e300, "y": 0, "width": -5, "height": 10, "plugin": "org.kde.image", "image": "file:///c.png"})",
         {{6, 0, {}, "org.kde.image", "file:///c.png", std::nullopt}}},
        {"an id that is no whole number", R"({"id": 1.5, "screen": 0, "plugin": "p"})", {}},
        {"an id of the wrong type", R"({"id": "x", "screen": 0, "plugin": "p"})", {}},
        {"a screen far out", R"({"id": 1, "screen": 99999, "plugin": "p"})", {}},
        {"no plugin", R"({"id": 1, "screen": 0})", {}},
        {"an image of the wrong type", R"({"id": 1, "screen": 0, "plugin": "p", "image": 12, "fill": "wide"})",
         {{1, 0, {}, "p", "", std::nullopt}}},
        {"a huge image", QStringLiteral(R"({"id": 1, "screen": 0, "plugin": "p", "image": "%1"})").arg(QString(maxText + 1, 'a')),
         {{1, 0, {}, "p", "", std::nullopt}}},
        {"empty", "", {}},
        {"an error text", "TypeError: desktops is not a function", {}},
        {"too many lines", (good + "\n").repeated(maxContainments + 1), {}},
        {"too long", good + QString(maxAnswer, ' '), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.answer), c.expected) << c.what;
}

TEST(PlasmaScript, TheReadingScriptPrintsWhatTheParserReads) {
    const QString script = readScript();
    for (const char* field : {"id:", "screen:", "x:", "y:", "width:", "height:", "plugin:", "image:", "fill:"})
        EXPECT_TRUE(script.contains(QLatin1String(field))) << field;
    EXPECT_TRUE(script.contains(QStringLiteral(R"(readConfig("Image"))")));
    EXPECT_TRUE(script.contains(QStringLiteral(R"(readConfig("FillMode"))")));
}
