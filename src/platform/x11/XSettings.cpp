#include "platform/x11/XSettings.h"

namespace tw::xsettings {

namespace {

// Reads the blob front to back; once a read would pass the end, every later read fails too.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, bool msb) : data_(data), msb_(msb) {}
    bool skip(std::size_t n) {
        if (!ok_ || n > data_.size() - at_) return ok_ = false;
        at_ += n;
        return true;
    }
    std::optional<std::uint32_t> card(std::size_t bytes) {
        if (!ok_ || bytes > data_.size() - at_) {
            ok_ = false;
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint32_t b = data_[at_ + (msb_ ? i : bytes - 1 - i)];
            v = (v << 8) | b;
        }
        at_ += bytes;
        return v;
    }
    std::optional<std::string_view> text(std::size_t n) {
        if (!ok_ || n > data_.size() - at_) {
            ok_ = false;
            return std::nullopt;
        }
        const std::string_view s(reinterpret_cast<const char*>(data_.data() + at_), n);
        at_ += n;
        return s;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    bool msb_;
    bool ok_ = true;
};

// Strings are padded to a multiple of four bytes.
std::size_t padding(std::size_t n) { return (4 - n % 4) % 4; }

} // namespace

std::optional<std::int32_t> integer(std::span<const std::uint8_t> blob, std::string_view name) {
    if (blob.size() < 12) return std::nullopt;
    const std::uint8_t order = blob[0];
    if (order > 1) return std::nullopt;
    Reader r(blob, order == 1);
    if (!r.skip(4) || !r.card(4)) return std::nullopt;   // byte order, padding, serial
    const auto count = r.card(4);
    if (!count) return std::nullopt;
    // Each setting takes at least 12 bytes, so a count beyond what the blob can hold ends the
    // walk at the end of the data at the latest.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = r.card(1);
        if (!type || !r.skip(1)) return std::nullopt;
        const auto length = r.card(2);
        if (!length) return std::nullopt;
        const auto key = r.text(*length);
        if (!key || !r.skip(padding(*length)) || !r.card(4)) return std::nullopt;   // name, last serial
        switch (*type) {
        case 0: {   // an integer
            const auto v = r.card(4);
            if (!v) return std::nullopt;
            if (*key == name) return static_cast<std::int32_t>(*v);
            break;
        }
        case 1: {   // a string
            const auto n = r.card(4);
            if (!n || !r.skip(*n) || !r.skip(padding(*n))) return std::nullopt;
            if (*key == name) return std::nullopt;
            break;
        }
        case 2:     // a colour: four 16-bit channels
            if (!r.skip(8)) return std::nullopt;
            if (*key == name) return std::nullopt;
            break;
        default:    // an unknown type has no known length
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace tw::xsettings
