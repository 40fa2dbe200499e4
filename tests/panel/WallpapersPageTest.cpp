// The panel's page of paintings: what the tiles, names and "Use my own" show for the manager's
// state, clicks that choose a painting, names that fit in every language, and tiles a keyboard
// and a screen reader reach.
#include "panel/PanelRig.h"
#include "panel/WallpapersPage.h"

#include "platform/memory/Memory.h"
#include "platform/memory/MemoryDesktopPicture.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "wallpapers/WallpaperTile.h"
#include "wallpapers/Wallpapers.h"

#include <QAccessible>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tw;
using test::settle;

namespace {

// The page at the panel's column width, over a manager of its own on the in-memory platform.
class Page : public testing::Test {
protected:
    // The picture store and the screens are installed before the manager is made, so whatever it
    // looks up from its first moment on is in memory and not the real desktop.
    void SetUp() override {
        DesktopPicture::install(&store);
        screens.records = {display()};
        Screens::install(&screens);
        walls = std::make_unique<Wallpapers>(dir.filePath("Wallpapers"));
    }
    // The installed store and screens are members of this fixture and end with it. The manager
    // goes first, while they are still there, and then the shared platform takes their place so
    // that no later test reaches them.
    void TearDown() override {
        walls.reset();
        test::installSharedPlatform();
    }
    static DisplayRecord display() {
        DisplayRecord d;
        // The number is how the tests find this display's picture in the store, and the 64 by 40
        // frame is the size that appears in the file name of a painting made for it.
        d.number = 1;
        d.key = "EDID-1";
        d.frame = QRectF(0, 0, 64, 40);
        return d;
    }
    std::unique_ptr<WallpapersPage> show() {
        auto page = std::make_unique<WallpapersPage>(*walls);
        // heightForWidth() gives -1 when a widget's height does not depend on its width; the size
        // hint then decides.
        page->resize(312, std::max(page->heightForWidth(312), page->sizeHint().height()));
        page->show();
        settle();
        return page;
    }
    // An id that is not in the list gives the list's size, one past the last tile, so callers must
    // pass ids that exist.
    std::size_t index(const QString& id) const {
        const auto& all = Wallpapers::all();
        return std::size_t(std::find_if(all.begin(), all.end(), [&](const Wallpapers::Item& i) { return i.id == id; }) - all.begin());
    }

    test::PanelRestore restore;
    QTemporaryDir dir;
    MemoryDesktopPicture store;
    MemoryScreens screens;
    std::unique_ptr<Wallpapers> walls;
};

// The state is set on the manager directly and no painting is prepared. The ring and the red name
// follow the current painting, the spinner follows the one in work, and both can sit on the same
// tile. "Use my own" needs a current painting and a saved picture together: the first case has
// only the saved one, the second only the painting, and neither shows the button.
TEST_F(Page, RingSpinnerRedNameAndUseMyOwnFollowTheManager) {
    const auto page = show();
    const struct {
        const char* what;
        std::optional<QString> current, working;
        bool canRestore;
        std::optional<QString> ringed, spinning;
        bool useMyOwn;
    } cases[] = {
        {"the user's own picture, saved ones kept", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, false},
        {"a painting shows, nothing saved", "cabin", std::nullopt, false, "cabin", std::nullopt, false},
        {"a painting shows, the user's saved", "aurora", std::nullopt, true, "aurora", std::nullopt, true},
        {"another being prepared", "aurora", "candy", true, "aurora", "candy", true},
        {"the first being prepared", std::nullopt, "candy", false, std::nullopt, "candy", false},
        {"the shown one prepared again", "candy", "candy", true, "candy", "candy", true},
    };
    for (const auto& c : cases) {
        walls->current = c.current;
        walls->working = c.working;
        walls->canRestore = c.canRestore;
        settle();
        for (std::size_t i = 0; i < Wallpapers::all().size(); ++i) {
            const QString& id = Wallpapers::all()[i].id;
            SCOPED_TRACE(testing::Message() << c.what << ": " << id.toStdString());
            // An empty optional equals no id, so in the cases without a ring this expects every
            // tile to be unselected.
            EXPECT_EQ(page->tile(i).selected(), c.ringed == id);
            EXPECT_EQ(page->tile(i).busy(), c.spinning == id);
            EXPECT_EQ(page->name(i).ink(), c.ringed == id ? std::optional<QColor>(Brand::red()) : std::nullopt);
        }
        EXPECT_EQ(page->useMyOwn().isVisible(), c.useMyOwn) << c.what;
    }
}

TEST_F(Page, AClickChoosesThePaintingTheShownOneIncludedAndUseMyOwnPutsBack) {
    const QString mine = QUrl::fromLocalFile(dir.filePath("mine.jpg")).toString();
    QFile(dir.filePath("mine.jpg")).open(QIODevice::WriteOnly);
    // The user's picture is in place before the page opens, so the first click has something to
    // save.
    store.pictures[1] = {mine, QJsonValue("centered"), "memory"};
    const auto page = show();
    // The second round clicks the painting that already shows. It must be set once more, yet must
    // not replace the saved picture with the painting: the button at the end still has to bring
    // back the user's own file.
    for (const char* id : {"sleigh", "sleigh"}) {
        const int sets = store.sets;
        // Clicked near the corner, as the whole tile is the button and not just its middle.
        QTest::mouseClick(&page->tile(index(id)), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(walls->working(), id) << "the click's painting is being prepared";
        // Preparing goes on after the click, so this waits in steps of 10 ms, up to about three
        // seconds, and stops as soon as nothing is in work.
        for (int i = 0; i < 300 && walls->working(); ++i) {
            QTest::qWait(10);
            settle();
        }
        EXPECT_EQ(walls->current(), id);
        EXPECT_TRUE(page->tile(index(id)).selected());
        EXPECT_EQ(store.sets, sets + 1) << "set again when chosen again";
    }
    ASSERT_TRUE(page->useMyOwn().isVisible());
    QTest::mouseClick(&page->useMyOwn(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store.pictures[1].path, mine);
    EXPECT_FALSE(page->useMyOwn().isVisible()) << "gone once nothing is left to put back";
    EXPECT_FALSE(page->tile(index("sleigh")).selected());
}

TEST_F(Page, OpeningAgainReadsWhatTheFirstDisplayShows) {
    auto page = show();
    // Only the manager is told; the store is not changed to match. The page must drop this value
    // once it reads the store again.
    walls->current = "cookies";
    settle();
    ASSERT_TRUE(page->tile(index("cookies")).selected());
    // Changed outside the program while the page was away.
    page->hide();
    // A picture that is not one of the paintings, so reading it must leave no current painting and
    // no ring. It is the same page that is shown again, which ties the reading to showing and not
    // to making the page.
    store.pictures[1] = {QUrl::fromLocalFile(dir.filePath("theirs.png")).toString(), QJsonValue(), "memory"};
    page->show();
    settle();
    EXPECT_EQ(walls->current(), std::nullopt);
    EXPECT_FALSE(page->tile(index("cookies")).selected());
}

TEST_F(Page, EveryNameFitsItsCellInEveryLanguage) {
    // Walks the languages by number, which relies on their values running without gaps from 0 and
    // on Chinese being the last.
    for (int l = 0; l <= int(Language::chinese); ++l) {
        Lang::shared().trial = Language(l);
        const auto page = show();
        for (std::size_t i = 0; i < Wallpapers::all().size(); ++i) {
            const ui::Label& name = page->name(i);
            const QString text = localized(Wallpapers::all()[i].name, Language(l));
            // Makes sure the layout has given the name a real width before its fit is judged.
            ASSERT_GT(name.width(), 40);
            const ui::FittedText fitted = name.fitted();
            // One line holding the whole text rules out both a wrapped name and a cut one.
            EXPECT_EQ(fitted.lines, QStringList{text}) << "language " << l << ": " << text.toStdString() << " in " << name.width();
        }
    }
}

TEST_F(Page, TilesAreKeyboardReachableButtonsNamedByTheTranslatedName) {
    Lang::shared().trial = Language::german;
    // The first display shows the village, as the page reads when it opens.
    QDir().mkpath(dir.filePath("Wallpapers"));
    // The file is empty: its place in the manager's folder and its name, the id followed by the
    // display's size, are enough for the village to count as shown.
    QFile(dir.filePath("Wallpapers/village-64x40.png")).open(QIODevice::WriteOnly);
    store.pictures[1] = {QUrl::fromLocalFile(dir.filePath("Wallpapers/village-64x40.png")).toString(), QJsonValue(), "memory"};
    const auto page = show();
    for (std::size_t i = 0; i < Wallpapers::all().size(); ++i) {
        WallpaperTile& tile = page->tile(i);
        const QString name = localized(Wallpapers::all()[i].name, Language::german);
        EXPECT_TRUE(tile.focusPolicy() & Qt::TabFocus) << name.toStdString();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tile);
        // Without an interface the checks below would go through a null pointer, so the test stops
        // here.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), name);
        EXPECT_EQ(a->state().checked, Wallpapers::all()[i].id == "village") << name.toStdString();
    }
    // The tab key walks from one tile to the next.
    page->activateWindow();
    // A widget has the focus only in the active window, so the Tab check means nothing until the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->tile(0).setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.get(), Qt::Key_Tab);
    EXPECT_TRUE(page->tile(1).hasFocus());
}

} // namespace
