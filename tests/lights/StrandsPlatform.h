#pragma once
// What the strand store's tests and the strand editor's share: the in-memory platform a store is
// made on, and a folder of its own for its file.
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <QTemporaryDir>

namespace tw::test {

struct StrandsPlatform {
    ManualClock& clock = sharedPlatform().clock;
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windowList;
    QTemporaryDir folder;
};

} // namespace tw::test
