#pragma once

#include <QString>

#include <memory>

namespace tw {

class Defaults;

namespace Snapshot {

// The settings a check or a diagnostic works with: a copy in memory of the user's settings file,
// read without writing or moving anything. What the run itself sets (the settings' version that a
// first start stores, the upgrade of old values, the editor's next-strand settings) stays in the
// copy and is forgotten at exit. A missing or unreadable file gives an empty copy and is left
// where it is, as it is.
std::unique_ptr<Defaults> settingsCopy(const QString& path);

// Makes a copy of the user's settings file the settings of the rest of this run. Called before
// anything reads the settings.
void useSettingsCopy();

} // namespace Snapshot
} // namespace tw
