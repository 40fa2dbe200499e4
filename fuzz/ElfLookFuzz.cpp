// The elf's stored look: any bytes through the tolerant reader. What must hold: a look that was
// read is written with exactly its 28 keys, and reading what was written gives the same look,
// both from the object and from its text.
#include "elf/ElfLook.h"

#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto look = tw::ElfLook::decode(bytes);
    if (!look) return 0;

    const QJsonObject object = look->encode();
    if (object.size() != 28) __builtin_trap();
    for (const auto& field : tw::ElfLook::fields())
        if (!object.contains(QLatin1String(field.key))) __builtin_trap();

    const auto fromObject = tw::ElfLook::decode(QJsonValue(object));
    if (!fromObject || !(*fromObject == *look)) __builtin_trap();
    const auto fromText = tw::ElfLook::decode(look->encodeText());
    if (!fromText || !(*fromText == *look)) __builtin_trap();

    // The name's cut is a prefix of at most the name itself.
    const QString cut = tw::ElfLook::cutName(look->name);
    if (!look->name.startsWith(cut) || cut.size() > look->name.size()) __builtin_trap();
    if (look->name.size() <= tw::ElfLook::nameLimit && cut != look->name) __builtin_trap();
    return 0;
}
