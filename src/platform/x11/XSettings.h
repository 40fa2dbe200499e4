#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tw::xsettings {

// The integer setting `name` in an _XSETTINGS_SETTINGS blob, as the desktop's settings daemon
// publishes it (either byte order). None when the blob does not hold it as an integer, or when
// the blob is malformed anywhere before it: every length and count is checked against the data,
// and nothing past its end is read.
std::optional<std::int32_t> integer(std::span<const std::uint8_t> blob, std::string_view name);

} // namespace tw::xsettings
