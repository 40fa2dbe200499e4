#include "cli/SettingsCopy.h"

#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/StoreFile.h"
#include "platform/memory/Memory.h"

namespace tw::Snapshot {

std::unique_ptr<Defaults> settingsCopy(const QString& path) {
    auto copy = std::make_unique<MemoryDefaults>();
    // Only read: the reader caps the size and takes regular files only; nothing is set aside.
    const StoreFile::Reading reading = StoreFile(path, QStringLiteral("settings")).read();
    if (reading.kind != StoreFile::Reading::Kind::bytes) return copy;
    const JsonFileDefaults::Parsed parsed = JsonFileDefaults::parse(reading.bytes);
    if (!parsed.values) return copy;
    for (auto i = parsed.values->begin(); i != parsed.values->end(); ++i) copy->set(i.key(), i.value());
    return copy;
}

void useSettingsCopy() {
    static const std::unique_ptr<Defaults> copy = settingsCopy(JsonFileDefaults::standardPath());
    Defaults::install(copy.get());
}

} // namespace tw::Snapshot
