#pragma once

#include <QStringList>

class QApplication;

namespace tw {

// An ordinary launch, once the command line has declined: makes sure only one Tindlewick runs in
// the session (a later launch hands its arguments over and ends with status 0), puts the candy
// cane in the tray, runs the start-up sequence and the cue links given to this launch, then
// runs the event loop. Gives the process's exit status.
int runApplication(QApplication& app, const QStringList& arguments);

} // namespace tw
