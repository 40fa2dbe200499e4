#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <QString>
#include <optional>

namespace tw {

// One Tindlewick per session. The first launch owns a name on the session bus; a later launch
// hands its arguments to it over the bus and ends. The running one receives them through
// `received` (an empty list is a plain second launch).
class Instance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tindlewick.Tindlewick")
public:
    static constexpr const char* service = "org.tindlewick.Tindlewick";
    static constexpr const char* path = "/org/tindlewick/Tindlewick";
    static constexpr const char* interface = "org.tindlewick.Tindlewick";

    // What is taken from the bus: at most this many arguments of at most this many characters;
    // a longer list or a longer argument drops the whole request, with a line in the log. Links
    // are far shorter.
    static constexpr qsizetype maxArguments = 32;
    static constexpr qsizetype maxLength = 2048;

    enum class Role {
        first,      // this process owns the name and takes later launches' arguments
        handedOver, // another Tindlewick runs and took this launch's arguments
        failed,     // another Tindlewick runs but did not answer
        alone,      // no session bus: the process runs without the single-instance check
    };

    Instance() = default;
    ~Instance() override;

    // Claims the name, or hands `arguments` to the process that holds it.
    Role claim(const QStringList& arguments);
    // Why the hand-over failed, when it did.
    const QString& error() const { return error_; }

    std::function<void(const QStringList& arguments)> received;

    // Why a request breaks the bounds, or nothing when its arguments may be used.
    static std::optional<QString> refusal(const QStringList& arguments);

public Q_SLOTS:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Open(const QStringList& arguments);

private:
    bool registered_ = false;
    QString error_;
};

} // namespace tw
