// What the root window's record of our picture says, read back with the care due to a property
// any client can write.
#include "platform/x11/RootPicture.h"

#include <gtest/gtest.h>

#include <string>

using namespace tw;

namespace {

std::optional<RootRecord> decode(const std::string& text) {
    return decodeRootRecord({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<RootRecord> decode(const QByteArray& bytes) {
    return decodeRootRecord({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

} // namespace

TEST(RootRecord, RoundTripsKeysAndPathsOfAnyLetters) {
    // Quotes, backslash and line break need escaping in JSON, so a slip in encoding or decoding
    // would change the path.
    const RootRecord record{0x1a00005,
                            {{"4f1c-uuid", "/home/é ü/.local/share/Tindlewick/Wallpapers/candy-1280x1080.png"},
                             {"67", "/tmp/a \"quoted\" \\ path\n.png"}}};
    EXPECT_EQ(decode(encodeRootRecord(record)), record);
}

// A wrong pixmap, or a files value that is no object, refuses the whole record. 4294967296 is 2 to
// the 32nd, one past the largest 32-bit id. The too long text is well-formed JSON with a usable
// pixmap, and its one bad entry would merely be dropped, so its length must be what refuses it.
TEST(RootRecord, WhatAnotherClientWroteReadsAsNone) {
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "\x01\x02pixmap"},
        {"an array", "[1, {}]"},
        {"no pixmap", R"({"files": {}})"},
        {"pixmap zero", R"({"pixmap": 0, "files": {}})"},
        {"pixmap negative", R"({"pixmap": -5, "files": {}})"},
        {"pixmap fractional", R"({"pixmap": 12.5, "files": {}})"},
        {"pixmap beyond 32 bits", R"({"pixmap": 4294967296, "files": {}})"},
        {"pixmap huge", R"({"pixmap": 1e300, "files": {}})"},
        {"pixmap a string", R"({"pixmap": "12", "files": {}})"},
        {"files an array", R"({"pixmap": 12, "files": ["/a.png"]})"},
        {"no files", R"({"pixmap": 12})"},
        {"too long", R"({"pixmap": 12, "files": {"a": ")" + std::string(70000, 'x') + "\"}}"},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode(c.text)) << c.why;
}

TEST(RootRecord, EntriesThatAreNoKeyAndAbsolutePathAreDropped) {
    // 5001 characters and absolute, so only its length can disqualify it; the 300-character key
    // likewise stands before a path that would pass.
    const std::string longPath = "/" + std::string(5000, 'p');
    const std::string longKey(300, 'k');
    const auto record = decode(std::string(R"({"pixmap": 77, "files": {)") +
                               R"("good": "/home/u/candy-640x1080.png", )" +
                               R"("relative": "candy.png", )" +
                               R"("number": 12, )" +
                               R"("object": {"path": "/x.png"}, )" +
                               R"("": "/empty-key.png", )" +
                               R"("long": ")" + longPath + R"(", )" +
                               "\"" + longKey + R"(": "/long-key.png", )" +
                               R"("nul": "/a\u0000b.png"}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->pixmap, 77u);
    EXPECT_EQ(record->files, (std::map<QString, QString>{{"good", "/home/u/candy-640x1080.png"}}));
}

// Only the size is scaled: 960x540 at x 2560 and scale 2 becomes 1920x1080, still at x 2560. A
// width of 683.25 doubles to 1366.5 and comes out as 1367. A scale that is NaN or negative counts
// as 1, so 800x600 stays 800x600.
TEST(RootRecord, DisplayRectanglesKeepTheirPixelOrigin) {
    const struct {
        QRectF frame;
        double scale;
        QRect pixels;
    } cases[] = {
        {{0, 0, 1280, 1080}, 1, {0, 0, 1280, 1080}},
        {{1280, 0, 640, 1080}, 1, {1280, 0, 640, 1080}},
        {{2560, 0, 960, 540}, 2, {2560, 0, 1920, 1080}},
        {{0, 0, 683.25, 384}, 2, {0, 0, 1367, 768}},
        {{0, 0, 800, 600}, std::nan(""), {0, 0, 800, 600}},
        {{0, 0, 800, 600}, -1, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        DisplayRecord d;
        d.frame = c.frame;
        d.scale = c.scale;
        EXPECT_EQ(rootPixels(d), c.pixels) << c.frame.x() << "," << c.frame.width() << " at " << c.scale;
    }
}
