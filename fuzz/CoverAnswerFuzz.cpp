// The catalogue's and the oEmbed service's JSON answers: whatever the body, a cover address read
// from it is an http or https address with a host and no user or password, never a file.
#include "platform/Http.h"
#include "toys/CoverArt.h"
#include "Fuzzing.h"

#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& url : {tw::CoverArt::catalogueArtwork(body), tw::CoverArt::oembedThumbnail(body)}) {
        if (!url) continue;
        require(tw::Http::allowed(*url));
        require(!url->isLocalFile());
    }
    if (auto art = tw::CoverArt::catalogueArtwork(body)) require(!art->toString().contains(QLatin1String("100x100bb")));
    return 0;
}
