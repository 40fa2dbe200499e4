#pragma once

#include "elf/ElfArt.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstddef>
#include <list>
#include <unordered_map>

namespace tw {

// The elf for callers that paint him every frame. ElfArt::draw builds every shape on every call;
// this cache draws each rigid piece of the figure once (each leg with its shoe, the torso, each
// arm, the held thing, the collar or scarf, the head with face, hair and hat, the back hair, the
// raised arm, and the ground shadow for its width) and composes a frame from those pictures in
// the painter's layer order. The broom and the stars, which stretch or move, are drawn live.
//
// A piece's picture is made for the exact way it lands on the device: its turn and scale
// (to 1/256) and where it falls between pixels (to 1/8 of a pixel), so composing is plain
// pixel copies, with no resampling, and agrees with ElfArt::draw to a fraction of a pixel. The
// pose fields that change a piece's drawing are part of its key: sitting (the legs), the eyes,
// the mouth and the gaze (to 1/32), the held thing, the breath (to 1/16 of a design unit).
// Pictures are kept for one look at a time, the least recently used going first beyond a
// budget of bytes.
class ElfSprites {
public:
    explicit ElfSprites(std::size_t budgetBytes = 8u << 20);

    // Paints as ElfArt::draw does (the painter comes back as it was).
    void draw(QPainter& painter, const ElfLook& look, const ElfPose& pose, const QRectF& rect,
              ElfArt::Part part = ElfArt::Part::whole);

    std::size_t pictures() const { return lru_.size(); }
    std::size_t bytes() const { return bytes_; }
    // How many pictures were drawn so far, kept or since let go.
    std::size_t made() const { return made_; }

    // What tells one picture from another. Public for its hash.
    struct Key {
        int piece = 0, side = 0;
        qint64 p0 = 0, p1 = 0, p2 = 0; // the piece's own parameters, quantised
        qint64 m11 = 0, m12 = 0, m21 = 0, m22 = 0;
        int fx = 0, fy = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Footprint {
        struct Piece {
            Key key;
            QPoint at;
        };
        std::array<Piece, 12> pieces{};
        int count = 0;
        QRect bounds; // device pixels
        bool live = false;
        bool operator==(const Footprint& other) const;
    };
    // Where a draw with the same arguments lands on a painter whose device transform is
    // `device`: each kept piece's key and the device pixel of its picture's corner, and the
    // pictures' bounds. For one look, two equal footprints paint the same pixels, unless `live`:
    // a piece drawn as it is (the broom, the stars, one too large to keep) is not vouched for.
    // Nothing when no figure is drawn.
    Footprint footprint(const ElfLook& look, const ElfPose& pose, const QRectF& rect, const QTransform& device,
                        ElfArt::Part part = ElfArt::Part::whole) const;

private:
    struct Sprite {
        QImage image;
        QPoint offset; // of the image's top-left from the piece origin's pixel
    };
    struct Entry {
        Key key;
        Sprite sprite;
    };
    // Paints one piece whose frame is `frame` (in the caller's coordinates): from its picture
    // when one fits the budget, else live.
    template <class Paint>
    void place(QPainter& painter, const QTransform& frame, Key key, const QRectF& bounds, Paint&& paint);
    void forget();
    // Whether a picture of `area` fits the budget.
    bool keeps(const QRect& area) const { return double(area.width()) * area.height() * 4 <= double(budget_) / 4; }

    // Set for the frame being drawn.
    QTransform world_, device_, pixels_;

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
    ElfLook look_;
    std::list<Entry> lru_; // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

} // namespace tw
