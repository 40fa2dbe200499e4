#include "cli/RecordPlayerRender.h"

#include "app/L10n.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "desk/Card.h"
#include "platform/Clock.h"
#include "platform/memory/Memory.h"
#include "toys/CoverArt.h"
#include "toys/NowPlaying.h"
#include "toys/RecordPlayerCard.h"

#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <cmath>

namespace tw::Snapshot {
namespace {

constexpr double margin = 30 + 40;
// The light window background that stands in for a missing painting.

// The cover file as the player's own file:// cover is read: a regular file within the size cap,
// decoded within the cover limits; nothing when any of that fails.
std::optional<QImage> coverFile(const QString& path) {
    const std::optional<QByteArray> bytes = CoverArt::readFile(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!bytes) return std::nullopt;
    const QImage image = CoverArt::decode(*bytes);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

QImage recordPlayerPicture(const std::optional<QString>& cover, bool idle, double scale) {
    // The render's own clock: the platter's angle, the arm and the bars come from the steps
    // below, never from how fast the machine draws.
    ManualClock clock;
    const ClockInUse still(clock);
    NowPlaying& np = NowPlaying::shared();
    if (!idle) {
        np.track = NowPlaying::Track{NowPlaying::Source::spotify, QStringLiteral("preview"), QStringLiteral("Snowlit Doorstep"),
                                     QStringLiteral("Ada Winters"), QString(), 200};
        np.artwork = cover ? coverFile(*cover) : std::nullopt;
        np.playing = true;
        np.position = 80;
        np.stamp = clock.wall();
    }
    Published<bool> visible{true};
    QImage image;
    {
        RecordPlayerCard card(np, visible, Lang::shared());
        // The card's own first frame, then 0.8 s of frames.
        for (int i = 0; i < 24; ++i) {
            clock.advance(1.0 / 30);
            card.frame();
        }
        const QSizeF size(RecordPlayerCard::width + 2 * margin, RecordPlayerCard::height + 2 * margin);
        const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
        image = painting(QStringLiteral("cabin"), pixels).value_or(QImage());
        if (image.size() != pixels) {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(standardGrey);
        }
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        QPainter p(&image);
        Card::paintCard(p, QPointF(margin, margin), card.size());
        card.render(&p, QPoint(int(margin), int(margin)), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

int renderWidget(const QString& path, const std::optional<QString>& cover, bool idle, bool twice) {
    return writeRender(recordPlayerPicture(cover, idle, renderScale(twice)), path);
}

} // namespace tw::Snapshot
