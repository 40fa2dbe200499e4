#pragma once

// What the fuzz targets share: stopping at once when something that must hold does not (the
// fuzzer then keeps the input), and the Qt application the targets that use Qt's text and
// containers start first.

#include <QCoreApplication>

#include <cstdlib>

namespace tw::fuzz {

inline void require(bool holds) {
    if (!holds) std::abort();
}

inline void startQt(int* argc, char*** argv) { static QCoreApplication app(*argc, *argv); }

} // namespace tw::fuzz
