#include "elf/ElfStore.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

#include <QDateTime>

namespace tw {

namespace {

const QString lookKey = QStringLiteral("elf");
const QString designedKey = QStringLiteral("elfDesigned");
const QString asidePrefix = QStringLiteral("elfUnreadable-");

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
    // Named by the day it was put aside (in UTC, so the name does not depend on where the
    // machine thinks it is), and never over another kept value: "elfUnreadable-2026-12-16",
    // then "elfUnreadable-2026-12-16-2", ...
    const auto ms = static_cast<qint64>(Clock::shared().wall() * 1000.0);
    const QString day = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
    const QString base = asidePrefix + day;
    QString key = base;
    for (int n = 2; d.has(key); ++n) key = base + u'-' + QString::number(n);
    d.set(key, *unreadable_);
    unreadable_.reset();
    logLine(QStringLiteral("the elf's stored look couldn't be read; kept under \"%1\" before saving the new one")
                .arg(key));
}

} // namespace tw
