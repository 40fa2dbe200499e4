// The update document as any site (or whoever answers in its place) may serve it: whatever the
// body, a release read from it has a download address the browser may be given (https, a host,
// no user or password, at most 2,048 characters) and a whole build number.
#include "panel/Updates.h"
#include "platform/Http.h"
#include "Fuzzing.h"

#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<tw::Updates::Release> r = tw::Updates::decode(body);
    if (!r) return 0;
    require(r->download.scheme() == QLatin1String("https"));
    require(!r->download.host().isEmpty());
    require(tw::Http::allowed(r->download));
    require(tw::Updates::openable(r->download));
    require(!r->download.isLocalFile());
    require(body.size() <= tw::Updates::maxBytes);
    // The same document read again gives the same release.
    require(tw::Updates::decode(body) == r);
    return 0;
}
