// The root window's record of our picture, as any client may have written it: a record or
// nothing; a record names a pixmap and only absolute paths under sane keys, and writing it out
// and reading it again gives the same record.
#include "Fuzzing.h"
#include "platform/x11/RootPicture.h"

#include <QDir>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto record = tw::decodeRootRecord({data, size});
    if (!record) return 0;
    require(record->pixmap != 0);
    for (const auto& [key, path] : record->files) {
        require(!key.isEmpty() && key.size() <= 256);
        require(QDir::isAbsolutePath(path) && path.size() <= 4096);
    }
    const QByteArray again = tw::encodeRootRecord(*record);
    require(tw::decodeRootRecord({reinterpret_cast<const uint8_t*>(again.constData()), std::size_t(again.size())}) == record);
    return 0;
}
