#pragma once

#include "platform/DesktopPicture.h"
#include "platform/linux/PlasmaScript.h"

#include <QDBusMessage>

#include <vector>

namespace tw {

// The desktop picture of KDE Plasma, through the shell's scripting call on the session bus
// (org.kde.plasmashell /PlasmaShell evaluateScript): every desktop containment shows the file of
// the display its screen overlaps most, through the image plugin, scaled and cropped. The sets of
// one turn of the main loop (one per display) go out as one script.
class PlasmaPicture final : public DesktopPicture {
public:
    // Whether the shell's bus name is owned or can be started.
    static bool available();

    QString store() const override { return QStringLiteral("plasma"); }
    bool perDisplay() const override { return true; }
    std::optional<StoredPicture> shown(const DisplayRecord& display) const override;
    void set(const DisplayRecord& display, const QString& file, Done done) override;
    void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) override;
    std::set<QString> referenced() const override;

    // How long a set or put-back waits for the shell before it fails (a hung shell must not
    // leave a choice waiting for ever), and how long a read may hold the caller.
    static constexpr int answerTimeout = 5000;
    static constexpr int readTimeout = 1500;

private:
    struct Wanted {
        DisplayRecord display;
        QString image;
        std::optional<int> fill;
        Done done;
    };
    void want(Wanted wanted);
    void send();
    // What the shell's containments hold now; nothing when it does not answer in time.
    std::optional<std::vector<PlasmaScript::Containment>> read() const;
    static QDBusMessage call(const QString& script);

    std::vector<Wanted> wanted_;
    bool scheduled_ = false;
    // After a read that timed out the shell is taken as hung for a while, so that asking what
    // each display shows holds the interface once, not once per display.
    mutable double hungUntil_ = 0;
};

} // namespace tw
