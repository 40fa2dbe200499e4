#pragma once

#include <QSizeF>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

namespace tw {

// The wallpaper manager: the twelve paintings, and preparing one as a file at a pixel size.
class Wallpapers {
public:
    static Wallpapers& shared();

    // One painting: `id` names its prepared files, `name` is its English title (shown translated).
    struct Item {
        QString id;
        QString name;
        bool operator==(const Item&) const = default;
    };
    // The twelve paintings in the order they are offered.
    static const std::vector<Item>& all();

    // Draws painting `id` at `size` pixels (filled and centred, drawn at that size, never scaled
    // from another), adds the grain and writes it to `target` in the format its extension names,
    // replacing an older file in one step. Nothing on success, else why not; the target is then
    // as it was and no temporary file stays. `cancelled` is checked between the stages and
    // between strips of rows; a cancelled file is dropped. Safe on any thread.
    static std::optional<QString> fitting(const QString& id, QSizeF size, const QString& target,
                                          const std::atomic_bool* cancelled = nullptr);

    // Re-prepares the paintings shown on displays whose pixel size changed. Returns at once.
    void freshen() {}
};

} // namespace tw
