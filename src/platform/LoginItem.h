#pragma once

#include <QString>
#include <optional>

namespace tw {

// Whether the application opens when the user logs in.
class LoginItem {
public:
    // The values match the status numbers the settings store reads: only `enabled` counts as on.
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual ~LoginItem() = default;
    virtual Status status() const = 0;
    // Each returns an error description on failure, nothing on success.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;

    static LoginItem& shared();
    static void install(LoginItem* item);
};

} // namespace tw
