#pragma once

#include "tour/Welcome.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tw::Snapshot {

// The step a command line names: its integer text 0 ... 6; anything else (no integer, one out of
// range, none at all) is the first step.
Welcome::Step welcomeStep(const std::optional<QString>& word);
// How long the live welcome window stays: the seconds given, 6 when they are not a finite
// number, never below 0 nor above 600.
double welcomeSeconds(const std::optional<QString>& word);

// The "--welcome" picture: the welcome window's content on `step`, 640 by 640 points on the
// window colour of the fixed light or dark look, at a fixed moment (the snow 5 s old), so the
// same command draws the same picture. Nothing is stored and the preview never starts.
QImage welcome(Welcome::Step step, bool dark, double scale);
int renderWelcome(const QString& path, Welcome::Step step, bool dark, bool twice);

// "--welcome-live": the view in a window of its own, centred and shown for `seconds`; its X11
// window id printed on a line of its own. Without a display it says so and ends with status 1.
int welcomeLive(Welcome::Step step, double seconds);

} // namespace tw::Snapshot
