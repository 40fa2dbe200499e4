#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

class Workspace;

// The desktop's sound settings, where the user can check what the listener records: the first
// installed of a fixed list of programs, each with its own arguments. Nothing of the environment
// becomes an argument, and nothing goes through a shell.
namespace SoundSettings {

struct Launch {
    QString program; // an absolute path
    QStringList arguments;
    bool operator==(const Launch&) const = default;
};

// The programs in the order they are tried, with their arguments: the mixer on its recording
// tab, GNOME's sound panel, KDE's audio module.
struct Candidate {
    const char* name;
    QStringList arguments;
};
const std::vector<Candidate>& candidates();

// The first candidate installed along `path` (a PATH value): the first of the list found in any
// of its entries wins over a later one found earlier along it. Only absolute entries count (an
// empty or relative one would name the working folder), and only a regular, executable file.
std::optional<Launch> find(const QString& path);
// The same along the session's PATH.
std::optional<Launch> find();

// Starts it through the workspace; a start that fails is logged ("couldn't open the sound
// settings: ...") and answered false.
bool open(const Launch& launch, Workspace& workspace);

} // namespace SoundSettings
} // namespace tw
