/*
 * Checks that looking up one integer in an XSETTINGS blob gives its value, or nothing when the
 * bytes are cut short, lie about their lengths or hold another type. Blob writes the format in
 * order: a head with the number of settings, then for each setting its name and the value its type
 * calls for. A well-formed blob of four settings is read whole, truncated and altered, next to
 * small ones built wrong on purpose. All of them end up in one list of cases, read by the same
 * loop.
 */
#include "platform/x11/XSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tw;

namespace {

// Builds _XSETTINGS_SETTINGS blobs in either byte order.
struct Blob {
    // To be chosen before anything is written: both the head's first byte and each later number
    // follow it.
    bool msb = false;
    std::vector<std::uint8_t> bytes{};

    // Appends the low `n` bytes of `v`. For 0x0102 and n = 2 that is 02 01 with the least
    // significant byte first, and 01 02 with `msb`.
    void card(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(std::uint8_t(v >> (8 * (msb ? n - 1 - i : i))));
    }
    // Pads the whole blob to a multiple of four, which also aligns the current part because each
    // part starts aligned.
    void pad() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    // Twelve bytes. The count is written as given and not compared with the settings that follow,
    // so a case can claim more than there are.
    void head(std::uint32_t count) {
        bytes.push_back(msb ? 1 : 0);
        bytes.insert(bytes.end(), 3, 0);
        card(7, 4);   // serial
        card(count, 4);
    }
    // Writes all that comes before a setting's value. The caller must add the value that fits
    // `type`: 0 an integer, 1 a string, 2 a colour.
    void name(std::uint8_t type, const std::string& key) {
        bytes.push_back(type);
        bytes.push_back(0);
        card(std::uint32_t(key.size()), 2);
        bytes.insert(bytes.end(), key.begin(), key.end());
        pad();
        card(3, 4);   // last change
    }
    void integer(const std::string& key, std::int32_t v) {
        name(0, key);
        card(std::uint32_t(v), 4);
    }
    void text(const std::string& key, const std::string& v) {
        name(1, key);
        // The length is that of the text alone; the padding after it is not counted.
        card(std::uint32_t(v.size()), 4);
        bytes.insert(bytes.end(), v.begin(), v.end());
        pad();
    }
    void colour(const std::string& key) {
        name(2, key);
        // Four numbers of two bytes make eight, so no padding is needed.
        card(0xFFFF, 2), card(0, 2), card(0, 2), card(0xFFFF, 2);
    }
};

// The animation setting comes third, so a reader has to step over a string and a colour, with
// their padding, to reach it.
Blob typical(bool msb, std::int32_t animations) {
    Blob b{msb};
    b.head(4);
    b.text("Net/ThemeName", "Adwaita");
    b.colour("Gtk/Colour");
    b.integer("Gtk/EnableAnimations", animations);
    b.integer("Xft/DPI", 98304);
    return b;
}

} // namespace

TEST(XSettings, ReadsTheAnimationSettingOrNothingFromAnyBlob) {
    const std::string key = "Gtk/EnableAnimations";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::optional<std::int32_t> read;
    };
    std::vector<Case> cases;
    for (bool msb : {false, true})
        for (std::int32_t v : {0, 1}) cases.push_back({msb ? "MSB first" : "LSB first", typical(msb, v).bytes, v});
    {
        Blob b;
        b.head(1);
        b.integer("Xft/DPI", 98304);
        cases.push_back({"absent", b.bytes, std::nullopt});
    }
    {
        Blob b;
        b.head(1);
        // The right name with a string value: "0" is not turned into a number.
        b.text(key, "0");
        cases.push_back({"a string", b.bytes, std::nullopt});
    }
    const std::vector<std::uint8_t> whole = typical(false, 0).bytes;
    // The wanted value lies at bytes 104 to 107 of 128. The cuts fall at nothing at all, inside
    // the serial, one byte short of the head, just before the theme's text, and one byte into the
    // value itself.
    for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(11), std::size_t(40), std::size_t(105)})
        cases.push_back({"truncated", std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)), std::nullopt});
    // Cut after the setting: it was read whole.
    cases.push_back({"truncated after it", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), 0});
    {
        Blob b;
        // Only one setting follows, so the end of the bytes has to stop the reader, not the count.
        b.head(0xFFFFFFFF);
        b.integer("Xft/DPI", 1);
        cases.push_back({"a huge count", b.bytes, std::nullopt});
    }
    {
        Blob b;
        b.head(2);
        b.name(1, "Net/ThemeName");
        // Added to an offset in 32 bits, this length would wrap round to a place inside the blob.
        // The sound setting after it must not be found.
        b.card(0xFFFFFF00u, 4);   // a string length past the end
        b.integer(key, 0);
        cases.push_back({"a string length past the end", b.bytes, std::nullopt});
    }
    {
        Blob b;
        b.head(1);
        // Written by hand, since name() would put the key's true length.
        b.bytes.push_back(0);
        b.bytes.push_back(0);
        b.card(0xFFFF, 2);   // a name length past the end
        b.bytes.insert(b.bytes.end(), {'G', 't', 'k', '/'});
        cases.push_back({"a name length past the end", b.bytes, std::nullopt});
    }
    {
        Blob b;
        b.head(2);
        // The size of an unknown type's value cannot be told, so there is no way to find where the
        // next setting starts.
        b.name(7, "Odd/Type");
        b.integer(key, 0);
        cases.push_back({"an unknown type before it", b.bytes, std::nullopt});
    }
    {
        std::vector<std::uint8_t> b = whole;
        b[0] = 2;
        cases.push_back({"a byte order that is neither", b, std::nullopt});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied into a buffer of exactly its size, so that a read past the end shows under the
        // sanitizers.
        std::vector<std::uint8_t> exact(c.bytes);
        exact.shrink_to_fit();
        EXPECT_EQ(xsettings::integer(exact, key), c.read);
    }
}
