#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class WallpaperWorker;

// The wallpaper manager: the twelve paintings, and preparing one as a file at a pixel size.
class Wallpapers {
public:
    static Wallpapers& shared();

    // Starts drawing the twelve thumbnails on the worker, ahead of anything else it will do.
    Wallpapers();
    ~Wallpapers();
    Wallpapers(const Wallpapers&) = delete;
    Wallpapers& operator=(const Wallpapers&) = delete;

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

    // The painting's small picture, 640 by 400 pixels (the tiles' aspect, sharp at two pixels a
    // point up to 320 points wide): the one the worker drew, or drawn here and now if it has not
    // got to it yet; the same image every time after. Nothing for an id that is no painting.
    std::optional<QImage> thumbnail(const QString& id);
    static constexpr QSize thumbnailSize{640, 400};

    // The background thread every drawing of the manager runs on (made on first need).
    WallpaperWorker& worker();

    // Re-prepares the paintings shown on displays whose pixel size changed. Returns at once.
    void freshen() {}

private:
    // Ends the worker's jobs and the thread (at the application's quit, or when the manager goes).
    void stop();

    std::map<QString, QImage> thumbs_;
    std::unique_ptr<WallpaperWorker> worker_;
    // Answers from the worker reach the manager only while it lives.
    std::shared_ptr<Wallpapers*> self_;
};

} // namespace tw
