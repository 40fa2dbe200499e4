// The desktop settings daemon's _XSETTINGS_SETTINGS blob, made up byte by byte: the reader must
// stay within the data whatever it holds, and answer the same for the same bytes.
#include "platform/x11/XSettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void check(bool holds) {
    if (!holds) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact copy, so that a read past the end is a read past an allocation.
    const std::vector<std::uint8_t> blob(data, data + size);
    const auto first = tw::xsettings::integer(blob, "Gtk/EnableAnimations");
    check(first == tw::xsettings::integer(blob, "Gtk/EnableAnimations"));
    // A blob cut anywhere reads as nothing or as the same value: a setting is read whole or not.
    if (size > 0) {
        const std::vector<std::uint8_t> cut(blob.begin(), blob.end() - 1);
        const auto shorter = tw::xsettings::integer(cut, "Gtk/EnableAnimations");
        check(!shorter || shorter == first);
    }
    tw::xsettings::integer(blob, "");
    return 0;
}
