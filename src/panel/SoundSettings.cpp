/*
 * Picks the sound settings program to run and starts it. `find` only searches the disk and returns
 * a Launch, and `open` hands that to the workspace, so a nullopt means there is nothing to open.
 */
#include "panel/SoundSettings.h"

#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace tw::SoundSettings {

const std::vector<Candidate>& candidates() {
    // pavucontrol numbers its tabs from 1: playback, recording, output and input devices.
    static const std::vector<Candidate> list{
        {"pavucontrol", {QStringLiteral("--tab=2")}},
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
    };
    return list;
}

std::optional<Launch> find(const QString& path) {
    QStringList folders;
    for (const QString& entry : path.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(entry)) folders << entry;
    // The candidate is the outer loop, so its rank beats the folder's: with gnome-control-center
    // in /opt/bin and pavucontrol in /usr/bin, "/opt/bin:/usr/bin" gives /usr/bin/pavucontrol.
    for (const Candidate& c : candidates()) {
        for (const QString& folder : folders) {
            const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(c.name)));
            if (file.isFile() && file.isExecutable()) return Launch{file.absoluteFilePath(), c.arguments};
        }
    }
    return std::nullopt;
}

std::optional<Launch> find() { return find(qEnvironmentVariable("PATH")); }

bool open(const Launch& launch, Workspace& workspace) {
    const auto error = workspace.start(launch.program, launch.arguments);
    if (!error) return true;
    logLine(QStringLiteral("couldn't open the sound settings: ") + *error);
    return false;
}

} // namespace tw::SoundSettings
