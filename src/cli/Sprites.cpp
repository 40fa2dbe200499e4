/*
 * Exports the app's artwork as PNG files in named subfolders, with a readme that describes them.
 * The Santa and snow art is saved as it stands, while the elves, the cabin and the snowman are
 * drawn here from poses and models made for the purpose. Everything goes through one Export
 * object, which makes the folders, reports each failure and counts it, so one bad file does not
 * stop the rest. The count decides the exit status at the end.
 */
#include "cli/Sprites.h"

#include "cabin/CabinView.h"
#include "cli/ElfSheet.h"
#include "cli/Output.h"
#include "elf/ElfFigure.h"
#include "snow/SantaArt.h"
#include "snow/SnowArt.h"
#include "snow/ToyArt.h"
#include "toys/Snowman.h"
#include "toys/SnowmanView.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <numbers>

namespace tw::Snapshot {

// Names come first and values are filled in by index below, so a pose inserted in the list shifts
// every index after it. Whatever is not set keeps the default of ElfPose.
std::array<SpritePose, 16> spritePoses() {
    std::array<SpritePose, 16> poses{{{"stand", {}},
                                      {"blink", {}},
                                      {"wave-0", {}},
                                      {"wave-1", {}},
                                      {"walk-0", {}},
                                      {"walk-1", {}},
                                      {"walk-2", {}},
                                      {"walk-3", {}},
                                      {"cocoa", {}},
                                      {"sweep-0", {}},
                                      {"sweep-1", {}},
                                      {"cheer-0", {}},
                                      {"cheer-1", {}},
                                      {"asleep", {}},
                                      {"dance-0", {}},
                                      {"dance-1", {}}}};
    poses[1].pose.blink = true;
    poses[2].pose.armRight = 2.1, poses[2].pose.mouth = 1;
    poses[3].pose.armRight = 2.6, poses[3].pose.mouth = 1;
    for (int j = 0; j < 4; ++j) {
        ElfPose& walk = poses[std::size_t(4 + j)].pose;
        // The four steps are a quarter turn apart (0, 1.57, 3.14 and 4.71), so a fifth would be
        // the first again and the frames loop.
        walk.stride = j * std::numbers::pi / 2, walk.walking = 1, walk.lean = 0.05;
    }
    poses[8].pose.armRight = 0.95, poses[8].pose.sitting = true, poses[8].pose.holding = 4;
    poses[9].pose.armLeft = 0.25, poses[9].pose.armRight = 0.3, poses[9].pose.holding = 100;
    poses[10].pose.armLeft = 0.25, poses[10].pose.armRight = 0.72, poses[10].pose.lean = 0.04, poses[10].pose.holding = 100;
    // The two cheers swap the arm angles, 2.3 and 2.7, and differ in the hop, 12 against 2, so
    // showing them in turn makes him jump and wave.
    poses[11].pose.armLeft = 2.3, poses[11].pose.armRight = 2.7, poses[11].pose.gaze = {0, -1}, poses[11].pose.hop = 12;
    poses[11].pose.mouth = 1;
    poses[12].pose.armLeft = 2.7, poses[12].pose.armRight = 2.3, poses[12].pose.gaze = {0, -1}, poses[12].pose.hop = 2;
    poses[12].pose.mouth = 1;
    poses[13].pose.asleep = true, poses[13].pose.tilt = 0.12;
    // The dance is a mirrored pair too: arm angles 1.9 and 0.6 change sides and the tilt changes
    // its sign.
    poses[14].pose.armLeft = 1.9, poses[14].pose.armRight = 0.6, poses[14].pose.bob = 3, poses[14].pose.tilt = -0.1;
    poses[14].pose.mouth = 1;
    poses[15].pose.armLeft = 0.6, poses[15].pose.armRight = 1.9, poses[15].pose.bob = 0.5, poses[15].pose.tilt = 0.1;
    poses[15].pose.mouth = 1;
    return poses;
}

// The first six looks of the sheet, in its order. The position decides the file name, so
// reordering the sheet gives the exported names to other elves.
std::array<ElfLook, 6> spriteLooks() {
    const std::array<ElfLook, 12> sheet = sheetLooks();
    std::array<ElfLook, 6> looks;
    std::copy_n(sheet.begin(), looks.size(), looks.begin());
    return looks;
}

// Used for both the files and the readme, so the two agree. Index 0 has a name of its own and the
// others are numbered from elf-1 to elf-5.
QString spriteElfName(std::size_t index) { return index == 0 ? QStringLiteral("pip") : QStringLiteral("elf-%1").arg(index); }

QByteArray spritesReadme(const std::array<ElfLook, 6>& looks) {
    // The sizes, counts and pose names are typed into the text; only the elves' names are filled
    // in. A change to the art or to spritePoses() has to be made here as well.
    QString text = QStringLiteral(
        "Artwork from the Tindlewick app, exported by `Tindlewick --sprites <folder>`. Every PNG is transparent\n"
        "and has two pixels to the point.\n"
        "\n"
        "santa/     reindeer-0\u20267 and rudolph-0\u20267 are one gallop (76\u00d776 pt). sleigh.png is 112\u00d788 pt. gift-0\u20262 are\n"
        "           22\u00d722 pt, sparkle-0\u20261 are 14\u00d714 pt. Everything faces right.\n"
        "snow/      ball.png is a snowball (48 pt box, the ball itself 44). plough.png is 62\u00d748 pt, facing right,\n"
        "           and plough-lamp.png is its beacon lit, to lay over it when it flashes. little-face.png (60 pt box,\n"
        "           for a ball of radius 12) and little-arms.png (84\u00d748 pt) dress a three-ball snowman.\n"
        "           flake.png and crystal.png are the two kinds of falling flake.\n"
        "elf/       ");
    QStringList names;
    for (std::size_t i = 0; i < looks.size(); ++i) names << spriteElfName(i) + QStringLiteral(" (") + looks[i].name + u')';
    text += names.join(QStringLiteral(", "));
    text += QStringLiteral(
        ". 120\u00d7170 pt each, feet near the bottom.\n"
        "           Poses: stand, blink, wave-0/1, walk-0\u20263, cocoa (sitting), sweep-0/1, cheer-0/1, asleep, dance-0/1.\n"
        "cabin/     cabin-day.png and cabin-night.png, 340\u00d7262 pt, with nobody outside. The elf stands with his\n"
        "           feet about 236 pt down, anywhere from 44 to 262 pt across; the door is at 170.\n"
        "snowman/   stage-0\u202610 as he's built click by click (220\u00d7292 pt), and hat-1, hat-2 in his other hats.");
    return text.toUtf8();
}

namespace {

// Writes the export's files under one folder and remembers which could not be written.
class Export {
public:
    // Keeps a reference to the stream, which must outlive this object, but its own copy of the
    // folder's path.
    Export(const QString& folder, QTextStream& out) : folder_(folder), out_(out) {}

    // `name` is one of the export's own fixed names, never anything from outside.
    void write(const QString& name, const std::optional<QByteArray>& bytes, const QString& otherwise) {
        const QString path = QDir(folder_).filePath(name);
        std::optional<QString> reason;
        // Without bytes nothing touches the disk: the caller's reason is reported and no folder is
        // made for the file.
        if (!bytes) {
            reason = otherwise;
        } else {
            // A folder that cannot be made shows in the write's own reason.
            QDir().mkpath(QFileInfo(path).path());
            // An empty result means the file was written; otherwise it holds the reason that goes
            // into the failure line.
            reason = writeWhole(path, *bytes);
        }
        if (reason) fail(path, *reason);
    }
    void save(const QImage& image, const QString& name) { write(name, pngBytes(image), QStringLiteral("there is no picture")); }
    // Every failure passes through here, so the count matches the lines printed.
    void fail(const QString& path, const QString& reason) {
        ++failed_;
        out_ << "failed: couldn't write " << path << ": " << reason << Qt::endl;
    }
    void missing(const QString& name, const QString& reason) { fail(QDir(folder_).filePath(name), reason); }
    int failed() const { return failed_; }

private:
    QString folder_;
    QTextStream& out_;
    int failed_ = 0;
};

} // namespace

int sprites(const QString& folder, QTextStream& out) {
    Export files(folder, out);

    const auto& reindeer = SantaArt::reindeer();
    // Numbered by position in the array, so the file numbers follow the order of the frames.
    for (std::size_t i = 0; i < reindeer.size(); ++i) files.save(reindeer[i], QStringLiteral("santa/reindeer-%1.png").arg(i));
    const auto& rudolph = SantaArt::rudolph();
    for (std::size_t i = 0; i < rudolph.size(); ++i) files.save(rudolph[i], QStringLiteral("santa/rudolph-%1.png").arg(i));
    files.save(SantaArt::sleigh(), QStringLiteral("santa/sleigh.png"));
    const auto& gifts = SantaArt::gifts();
    for (std::size_t i = 0; i < gifts.size(); ++i) files.save(gifts[i], QStringLiteral("santa/gift-%1.png").arg(i));
    const auto& sparkles = SantaArt::sparkles();
    for (std::size_t i = 0; i < sparkles.size(); ++i) files.save(sparkles[i], QStringLiteral("santa/sparkle-%1.png").arg(i));

    files.save(SnowArt::ball(), QStringLiteral("snow/ball.png"));
    files.save(SnowArt::crystal(), QStringLiteral("snow/crystal.png"));
    files.save(SnowArt::dot(), QStringLiteral("snow/flake.png"));
    files.save(SnowArt::face(), QStringLiteral("snow/little-face.png"));
    files.save(SnowArt::arms(), QStringLiteral("snow/little-arms.png"));
    files.save(ToyArt::plow(RGB::bytes(31, 122, 77), RGB::bytes(242, 201, 165)), QStringLiteral("snow/plough.png"));
    files.save(ToyArt::plowLamp(), QStringLiteral("snow/plough-lamp.png"));

    // Set before the first view is drawn and kept to the end of the function, so the elves, the
    // cabin and the snowmen all share the same look.
    const FixedLook look(false);
    // Two pixels to the point, as the readme promises: an elf of 120 by 170 pt comes out at 240 by
    // 340 pixels.
    constexpr double twice = 2;
    const std::array<ElfLook, 6> looks = spriteLooks();
    const std::array<SpritePose, 16> poses = spritePoses();
    // One view draws all 96 elf pictures (6 looks in 16 poses). Each setFigure() replaces look and
    // pose together, so nothing of the last picture stays behind.
    ElfFigureView figure;
    figure.resize(120, 170);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        for (const SpritePose& pose : poses) {
            figure.setFigure({looks[i], pose.pose});
            files.save(viewPicture(figure, twice),
                       QStringLiteral("elf/%1-%2.png").arg(spriteElfName(i), QLatin1String(pose.name)));
        }
    }

    // The cabin scene by day and by night, snowing, the elf at home by the door, at one frozen
    // moment of a life of its own (nothing the user saved).
    for (const auto& [hour, still] : {std::pair{13, "cabin/cabin-day.png"}, std::pair{21, "cabin/cabin-night.png"}}) {
        // A new life for each picture. Both share the place, the snowfall and the moment, so day
        // and night differ only in the hour.
        ElfLife life(0);
        life.doing = ElfLife::Doing::home;
        life.x = 170;
        // With no end set to his stay at home, he has no time at which to move on to something
        // else.
        life.until = std::numeric_limits<double>::infinity();
        ElfLife::World world;
        world.snowing = true;
        world.hour = hour;
        CabinView view(life, ElfLook{}, true, false, CabinView::Frozen{40.3, world});
        files.save(view.picture(QSizeF(CabinView::sceneWidth, CabinView::sceneHeight), twice), QLatin1String(still));
    }

    // Draws one desk snowman from a fresh model, so no value of an earlier figure leaks into the
    // next.
    auto snowman = [&](int stage, int dress, const QString& name) {
        // A model of its own that saves nothing.
        Snowman model;
        model.stage = stage;
        // One number chooses both hat and scarf, so hat-2.png also wears scarf 2.
        model.hat = dress;
        model.scarf = dress;
        // Snow and greeting are cleared after the stage is set, so the finished figure at stage 10
        // comes out without either.
        model.snow = 0;
        model.greeting = std::nullopt;
        SnowmanView view(model);
        files.save(view.picture(twice), name);
    };
    // Both ends count, which makes eleven pictures. The hats that follow go on stage 10, whose
    // picture without a special hat is already among these.
    for (int k = 0; k <= 10; ++k) snowman(k, 0, QStringLiteral("snowman/stage-%1.png").arg(k));
    for (int z = 1; z <= 2; ++z) snowman(10, z, QStringLiteral("snowman/hat-%1.png").arg(z));

    // The text is always there, so only the writing itself can fail.
    files.write(QStringLiteral("README.txt"), spritesReadme(looks), QString());

    // Files that did get written stay in the folder. The closing line appears only when all of
    // them succeeded, since each failure has already printed its own.
    if (files.failed() > 0) return 1;
    out << "wrote sprites to " << folder << Qt::endl;
    return 0;
}

} // namespace tw::Snapshot
