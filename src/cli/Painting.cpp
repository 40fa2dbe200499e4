#include "cli/Painting.h"

#include "cli/Snapshot.h"
#include "wallpapers/WallpaperArt.h"
#include "wallpapers/Wallpapers.h"

#include <QTextStream>

#include <algorithm>

namespace tw::Snapshot {

std::optional<QImage> painting(const QString& id, QSize size) { return WallpaperArt::draw(id, size); }

int fit(const QString& out, const QString& id, double width, double height) {
    // Only the ids of the twelve, compared exactly: the name never becomes part of a path.
    const auto& all = Wallpapers::all();
    if (std::none_of(all.begin(), all.end(), [&](const Wallpapers::Item& item) { return item.id == id; })) return 1;
    if (auto why = Wallpapers::fitting(id, QSizeF(width, height), out)) {
        QTextStream(stdout) << "failed: " << *why << Qt::endl;
        return 1;
    }
    printWrote(out);
    return 0;
}

} // namespace tw::Snapshot
