#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace tw {

// The scripts the Plasma shell runs for us (its evaluateScript call), and the reading of what
// they print. The shell's answer is outside data: any program can own its bus name.
namespace PlasmaScript {

// One desktop containment as the reading script prints it: a line of JSON.
struct Containment {
    int id = 0;
    int screen = -1;      // -1: on no screen (another activity's, or unplaced)
    QRectF geometry;      // its screen's geometry; empty when it has none
    QString plugin;       // the wallpaper plugin
    QString image;        // the plugin's "Image" entry, as stored (a URL)
    std::optional<int> fill; // its "FillMode"
    bool operator==(const Containment&) const = default;
};

// Bounds of what is read: more containments, longer lines or a longer answer than these are
// not what the shell prints.
inline constexpr int maxContainments = 256;
inline constexpr qsizetype maxAnswer = 1 << 20;
inline constexpr qsizetype maxText = 8192;

// The plugin every painting is set through, and its fill mode "scaled and cropped".
inline constexpr char imagePlugin[] = "org.kde.image";
inline constexpr int scaledAndCropped = 2;

// The script that prints one JSON line per desktop containment.
QString readScript();

// The containments in what `readScript()` printed. Lines that are not one of them are passed
// over; an answer too long or with too many lines reads as none.
std::vector<Containment> parse(const QString& answer);

// For each containment, the index of the display (by rectangle, in the containments' units)
// its screen overlaps most; one that overlaps none gets the first display. Empty without displays.
std::vector<std::size_t> assign(const std::vector<Containment>& containments, const std::vector<QRectF>& displays);

// What to write into one containment: its image URL, and the fill mode when there is one.
struct Write {
    int id = 0;
    QString image;
    std::optional<int> fill;
};

// The script that writes each picture into its containment through the image plugin. Every
// string reaches the script as a JSON literal, never pasted in.
QString writeScript(const std::vector<Write>& writes);

} // namespace PlasmaScript

} // namespace tw
