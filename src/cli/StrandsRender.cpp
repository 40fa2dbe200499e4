/*
 * Draws the sample strands off-screen, either hung plainly on a night-blue desktop or inside the
 * strand editor, and writes the pictures out. Both ways build one tree of layers under a root
 * layer and flatten it into an image. The editing way works through the shared store and the
 * shared editor: strandsPicture fills the one and sets the selection in the other, and
 * strandBarPicture then draws from the same two objects. So the desktop picture has to be made
 * before the bar's.
 */
#include "cli/StrandsRender.h"

#include "cli/Painting.h"

#include "cli/Output.h"
#include "lights/EditView.h"
#include "lights/StrandBar.h"
#include "lights/StrandEditor.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "lights/Strands.h"
#include "platform/MainQueue.h"

#include <memory>
#include <utility>

namespace tw::Snapshot {
namespace {

constexpr QSizeF pictureSize{1440, 900};

} // namespace

std::vector<Strand> sampleStrands(const QString& display) {
    return {
        {QUuid::createUuid(), display, {{0.04, 0.07}, {0.36, 0.13}, {0.68, 0.06}}, 0.45, "classic", "classic"},
        {QUuid::createUuid(), display, {{0.08, 0.42}, {0.4, 0.36}}, 0.7, "fairy", "warm"},
        {QUuid::createUuid(), display, {{0.56, 0.4}, {0.76, 0.5}, {0.96, 0.34}}, 0.3, "globe", "candy"},
    };
}

QImage strandsPicture(const std::vector<ScreenInfo>& screens, bool editing) {
    // The code below takes screens.front(), so an empty list ends here with a null image.
    if (screens.empty()) return {};
    const LayerPtr root = Layer::make();
    root->setFrame(QRectF(QPointF(0, 0), pictureSize));
    root->setBackgroundColor(QColor(27, 42, 94));
    // Drawn at the picture's own size, so the fill below scales nothing.
    if (const std::optional<QImage> cabin = painting(QStringLiteral("cabin"), pictureSize.toSize())) {
        const LayerPtr picture = Layer::make();
        picture->setFrame(root->bounds());
        picture->setContents(*cabin);
        picture->setContentsGravity(Gravity::resizeAspectFill);
        // Below the editor's dimming, which lies under everything else it draws.
        picture->setZPosition(-2);
        root->addSublayer(picture);
    }
    const StrandLook steady{false, 1};
    const std::vector<Strand> samples = sampleStrands(Strands::key(Strands::id(screens.front()), screens));
    if (editing) {
        // The editor's view of the first display, made the picture's size, over the desktop. The
        // samples go into the store for it, which writes nothing meanwhile.
        const bool scratch = std::exchange(Strands::scratch, true);
        // Both are shared objects, so the samples and the selection set here outlast this call.
        Strands& store = Strands::shared();
        StrandEditor& editor = StrandEditor::shared();
        store.all = samples;
        // The ids are new on each call, so the selection has to come from this same list; index 2
        // is the globe strand.
        editor.selected = samples[2].id;
        ScreenInfo screen = screens.front();
        // Only the copy is changed: at the origin, 1440 by 900 and scale 1, the picture's size
        // does not depend on the real display.
        screen.quartz = QRectF(QPointF(0, 0), pictureSize);
        screen.scale = 1;
        EditView view(EditView::Parts{editor, store, MainQueue::shared()}, screen, root);
        view.look = steady;
        view.refresh();
        const QImage picture = layersPicture(*root, 0);
        // Puts back the earlier value rather than false, because renderStrands has already turned
        // scratch on for its whole run.
        Strands::scratch = scratch;
        return picture;
    }
    // Owns the strand layers until the return, so they still exist while the root is drawn.
    std::vector<std::unique_ptr<StrandLayer>> layers;
    for (const Strand& s : samples) {
        auto layer = std::make_unique<StrandLayer>(*root);
        // A colour name that is no Palette falls back to classic.
        layer->show(StrandShape(s, pictureSize), fromRaw<Palette>(s.colors).value_or(Palette::classic), pictureSize.height(),
                    1, steady, Strands::seed(s.id));
        layers.push_back(std::move(layer));
    }
    return layersPicture(*root, 0);
}

QImage strandBarPicture(double scale) {
    const FixedLook look(true);
    StrandBar bar(StrandBar::Parts{StrandEditor::shared(), Strands::shared(), MainQueue::shared()});
    return viewPicture(bar, scale);
}

QString barPath(const QString& path) {
    // With no slash this is -1, so the test below also works for a bare file name.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot counts only after the first character of the last part: "out/tree.png" (slash 3, dot
    // 8) gives "out/tree-bar.png", while "out/.tree" (slash 3, dot 4) and "a.b/tree" keep their
    // whole text before "-bar.png".
    return (dot > slash + 1 ? path.left(dot) : path) + QStringLiteral("-bar.png");
}

int renderStrands(const QString& path, bool editing, bool twice) {
    Strands::scratch = true;
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    if (screens.empty()) return failedForNoDisplay();
    if (!editing) return writeRender(strandsPicture(screens), path);
    // The editor's picture chooses the third strand, which the bar then shows.
    const QImage picture = strandsPicture(screens, true);
    const int bar = writeRender(strandBarPicture(renderScale(twice)), barPath(path));
    const int main = writeRender(picture, path);
    // Both files are tried even when the first one fails.
    return bar != 0 || main != 0 ? 1 : 0;
}

} // namespace tw::Snapshot
