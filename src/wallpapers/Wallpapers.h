#pragma once

#include "app/Published.h"
#include "platform/Screens.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tw {

class WallpaperWorker;
class DesktopPicture;

// The wallpaper manager: the twelve paintings, and preparing one as a file at a pixel size.
class Wallpapers {
public:
    static Wallpapers& shared();

    // Starts drawing the twelve thumbnails on the worker, ahead of anything else it will do.
    // `folder` is where prepared files go (the user's data folder unless a test gives another).
    explicit Wallpapers(QString folder = {});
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

    Signal<> willChange;
    // The painting the first display shows (nothing when it shows anything else).
    Published<std::optional<QString>> current{std::nullopt, &willChange};
    // The user's own pictures are saved and can be put back.
    Published<bool> canRestore{false, &willChange};
    // The painting whose preparation a choice started, until it ends (nothing for freshen()'s).
    Published<std::optional<QString>> working{std::nullopt, &willChange};

    // Saves the user's own pictures once, marks the painting current and working, prepares it
    // for every display on the worker and sets it. Returns at once.
    void apply(const QString& id);
    // Re-reads canRestore and, unless a choice is being prepared, current.
    void refresh();
    // Puts the user's own pictures back, and forgets them once every one is back.
    void restore();
    // Prepares again and sets a painting whose file no longer fits its display (launch, display
    // and workspace changes). Returns at once.
    void freshen();
    // Starts following display changes (freshen) and workspace changes (freshen, then refresh).
    void watch();

    const QString& folder() const { return folder_; }

private:
    struct Target {
        DisplayRecord display;
        QString file;
    };
    struct Job;
    // Ends the worker's jobs and the thread (at the application's quit, or when the manager goes).
    void stop();
    void rememberOriginal();
    void place(const std::vector<std::pair<DisplayRecord, QString>>& pairs, std::optional<QString> showing);
    void finish(const std::shared_ptr<Job>& job, bool prepared, const QString& error);
    void noteUse(const std::set<QString>& names);
    void tidy(const std::set<QString>& keeping);
    // The displays to prepare for: all of them, or for a store with one picture for all, the
    // one with the most pixels.
    std::vector<DisplayRecord> targets() const;
    std::optional<QString> paintingShown(const DisplayRecord& display) const;

    QString folder_;
    std::shared_ptr<Job> job_;
    std::map<QString, QImage> thumbs_;
    std::unique_ptr<WallpaperWorker> worker_;
    // Answers from the worker reach the manager only while it lives.
    std::shared_ptr<Wallpapers*> self_;
};

} // namespace tw
