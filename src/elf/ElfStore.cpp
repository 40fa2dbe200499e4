#include "elf/ElfStore.h"

#include "platform/Defaults.h"
#include "platform/Log.h"

namespace tw {

namespace {

const QString lookKey = QStringLiteral("elf");
const QString designedKey = QStringLiteral("elfDesigned");
const QString asideKey = QStringLiteral("elfUnreadable");

} // namespace

ElfStore::ElfStore(Defaults& defaults) : d(defaults) {
    const QJsonValue stored = d.value(lookKey);
    if (!stored.isUndefined()) {
        if (auto decoded = ElfLook::decode(stored))
            look.setQuietly(*decoded);
        else
            unreadable_ = stored;
    }
    designed.setQuietly(d.boolValue(designedKey));

    look.setWillChange(&willChange);
    designed.setWillChange(&willChange);
    look.didSet = [this](const ElfLook& old) { saveLook(old); };
    designed.didSet = [this](const bool&) { d.set(designedKey, designed()); };
}

ElfStore& ElfStore::shared() {
    static ElfStore store(Defaults::shared());
    return store;
}

void ElfStore::saveLook(const ElfLook& old) {
    if (look() == old) return;
    if (unreadable_) keepUnreadable();
    d.set(lookKey, look().encode());
}

void ElfStore::keepUnreadable() {
    // Never over another kept value: the first free key of "elfUnreadable", "elfUnreadable2", ...
    QString key = asideKey;
    for (int n = 2; d.has(key); ++n) key = asideKey + QString::number(n);
    d.set(key, *unreadable_);
    unreadable_.reset();
    logLine(QStringLiteral("the elf's stored look couldn't be read; kept under \"%1\" before saving the new one")
                .arg(key));
}

} // namespace tw
