#pragma once

#include "platform/memory/Memory.h"
#include "platform/memory/MemoryAudioTap.h"
#include "platform/memory/MemoryBus.h"
#include "platform/memory/MemoryDesktopPicture.h"
#include "platform/memory/MemoryPlayers.h"
#include "platform/memory/MemoryStackedWindow.h"

#include <QString>

namespace tw::test {

// The in-memory platform, installed as the shared one for the whole test run. Tests that need a
// clean state make their own instances rather than touching these.
struct SharedPlatform {
    ManualClock clock;
    ManualQueue queue{clock};
    MemoryLog log;
    MemoryLoginItem loginItem;
    MemoryDefaults defaults;
    MemoryScreens screens;
    MemoryWindowList windows;
    MemoryPointer pointer;
    MemoryDockSource dock;
    MemoryWorkspace workspace;
    MemoryDesktopPicture desktopPicture;
    ManualDisplayLinks links;
    // No test reaches the real sound server through the shared listener.
    MemoryAudioTap audioTap;
    // Nor the session bus's music players, nor the network.
    MemoryPlayers players;
    MemoryBus bus;
    MemoryHttp http;
    // Nor makes a window of the display server's.
    MemoryStackedWindows stackedWindows;
};

SharedPlatform& sharedPlatform();
void installSharedPlatform();

// Where a test may write files it wants to look at afterwards: build/test-output/<name>.
QString outputPath(const QString& name);

} // namespace tw::test
