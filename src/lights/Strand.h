#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tw {

// One strand of lights hung on the desktop: tie points on one display, the cord sagging
// between them. Points are fractions of the display's width and height, origin top left.
struct Strand {
    QUuid id;
    QString display;             // the key of the display it hangs on (Strands::key)
    std::vector<QPointF> points;  // 0 ... 1 each way
    double sag = 0.4;            // as stored; the drawing holds it to 0 ... 1
    QString bulbs;               // a BulbStyle's raw name; any other draws classic
    QString colors;              // a Palette's raw name; any other draws classic

    friend bool operator==(const Strand&, const Strand&) = default;
};

// The saved form of a list of strands: a UTF-8 JSON array of objects with exactly the keys
// "id" (the UUID, 36 characters, upper case), "display", "points" ([[x, y], ...]), "sag",
// "bulbs" and "colors". Bytes in, values out, so it can be fuzzed without a store around it.
namespace StrandCoding {

// What one strand and one list may hold. A list past these is refused whole, so a damaged or
// hostile file cannot make the drawing lay out millions of bulbs at every launch.
constexpr int maxPoints = 100;
constexpr int maxStrands = 200;

struct Decoded {
    std::optional<std::vector<Strand>> strands;
    QString error; // why there are none
};

// Reads a whole list: any missing key, value of the wrong type, malformed id or list past the
// bounds fails the whole read. Extra keys are ignored and an id in lower case is read. Points
// are held to 0 ... 1; the sag is kept as written.
Decoded decode(const QByteArray& bytes);

// The list in its saved form; none when a number in it is not finite (JSON has no way to say
// it, and a null in its place would make the whole file unreadable at the next launch).
std::optional<QByteArray> encode(const std::vector<Strand>& strands);

} // namespace StrandCoding

} // namespace tw
