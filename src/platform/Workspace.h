#pragma once

#include <QString>
#include <QUrl>
#include <QStringList>
#include <optional>
#include <functional>

namespace tw {

// What the desktop says about how the decorations should behave: whether the user asked for
// less motion, and whether the machine saves power. Both are read often (every 2 s at most) and
// must answer at once: an implementation caches and refreshes in the background.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The desktop's animation setting is off.
    virtual bool reduceMotion() const = 0;
    // The power profile is the power saver's.
    virtual bool lowPower() const = 0;
    // Starts `program` (an absolute path) with `arguments`, each handed over as it is, never
    // through a shell, and does not wait for it; nothing on success, else why it did not start.
    virtual std::optional<QString> start(const QString& program, const QStringList& arguments) = 0;
    // Calls `changed` on the main thread each time another workspace comes on screen.
    virtual void watchSpaces(std::function<void()> changed) = 0;
    // Hands `url` to the desktop's browser; nothing is fetched or run here.
    virtual void openUrl(const QUrl& url) = 0;

    static Workspace& shared();
    static void install(Workspace* workspace);
};

} // namespace tw
