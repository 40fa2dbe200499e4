#pragma once

#include "app/Published.h"
#include "elf/ElfLook.h"

#include <QJsonValue>
#include <optional>

namespace tw {

class Defaults;

// The one look of the elf for the whole system, and whether the user has been through the
// workshop. Loaded once from the settings ("elf", "elfDesigned"); loading never writes. A look
// different from the current one is saved at once; an equal one saves nothing but is still
// published. `designed` is saved on every assignment.
//
// A stored "elf" that is not an object cannot be read; the elf then wears the default look and
// the stored value is left as it is until the look first changes. At that moment it is copied
// under "elfUnreadable-" and the date (a number added should that key be taken) with one log
// line, so the user's data is never overwritten unseen.
class ElfStore {
public:
    explicit ElfStore(Defaults& defaults);
    ElfStore(const ElfStore&) = delete;
    ElfStore& operator=(const ElfStore&) = delete;

    static ElfStore& shared();

    Signal<> willChange;
    Published<ElfLook> look;
    Published<bool> designed;

private:
    void saveLook(const ElfLook& old);
    void keepUnreadable();

    Defaults& d;
    // What "elf" held at launch when it could not be read, until it has been kept aside.
    std::optional<QJsonValue> unreadable_;
};

} // namespace tw
