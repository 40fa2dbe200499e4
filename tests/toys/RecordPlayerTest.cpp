#include "toys/RecordPlayer.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "platform/memory/MemoryPlayers.h"
#include "platform/x11/DeskPanel.h"
#include "toys/NowPlaying.h"
#include "desk/DeskRig.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

ScreenInfo screen(std::uint32_t id, QRectF quartz, double firstHeight) {
    ScreenInfo s;
    s.id = id;
    s.quartz = quartz;
    s.cocoa = ScreenInfo::flipped(quartz, firstHeight);
    s.visible = s.cocoa;
    return s;
}

TEST(RecordPlayerCardFrame, TheCardFlippedWithTheFirstScreenAndTheScreenHoldingIt) {
    const ScreenInfo main = screen(7, {0, 0, 1920, 1080}, 1080);
    const ScreenInfo right = screen(9, {1920, 0, 1280, 1024}, 1080);
    struct Case {
        const char* name;
        QRectF panel; // bottom-left
        std::vector<ScreenInfo> screens;
        std::optional<QRectF> card;
        std::uint32_t screen;
    };
    const Case cases[] = {
        {"on the first screen", {100, 200, 490, 280}, {main, right}, QRectF(130, 630, 430, 220), 7},
        {"its centre on the second", {1800, 200, 490, 280}, {main, right}, QRectF(1830, 630, 430, 220), 9},
        {"its centre on no screen", {3400, 200, 490, 280}, {main, right}, std::nullopt, 0},
        {"no screens", {100, 200, 490, 280}, {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CardFrame> got = RecordPlayer::cardFrame(c.panel, c.screens);
        ASSERT_EQ(got.has_value(), c.card.has_value());
        if (!got) continue;
        EXPECT_EQ(got->frame, *c.card);
        EXPECT_EQ(got->screen, c.screen);
    }
}

class RecordPlayerTest : public ::testing::Test {
protected:
    RecordPlayerTest() { Players::install(&players); }
    ~RecordPlayerTest() override {
        player.reset();
        Players::install(nullptr);
    }
    test::DeskRig rig;
    MemoryPlayers players;
    MemoryHttp http;
    NowPlaying np{players, http};
    std::unique_ptr<RecordPlayer> player = std::make_unique<RecordPlayer>(np, *rig.prefs, rig.lang);
};

TEST_F(RecordPlayerTest, FirstShowPlacesTheCardInTheBottomLeftCornerAndStartsListening) {
    player->setVisible(false);
    EXPECT_EQ(player->widget().panel(), nullptr) << "a hide before any show does nothing";
    EXPECT_FALSE(np.started());
    player->setVisible(true);
    ASSERT_NE(player->widget().panel(), nullptr);
    EXPECT_TRUE(np.started());
    EXPECT_TRUE(players.listening());
    // The card 28 points from the left and the bottom: the panel 2 points left of and below it.
    EXPECT_EQ(player->widget().panelFrame(), QRectF(-2, -2, 490, 280));
    const std::optional<DeskSpot::Saved> saved = player->widget().spot().read();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->home, "MAIN");
    const DeskSpot::Place place = saved->places.at("MAIN");
    EXPECT_EQ(place.x, DeskSpot::Anchor::low);
    EXPECT_EQ(place.y, DeskSpot::Anchor::low);
    EXPECT_EQ(place.left, 28);
    EXPECT_EQ(place.bottom, 28);
    const std::optional<CardFrame> card = player->cardFrame(ScreenInfo::all());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame, QRectF(28, 1080 - 28 - 220, 430, 220));

    const Card* const face = player->widget().panel()->findChild<Card*>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->menuTitles(), QStringList{"Hide Record Player"});

    DeskPanel* const panel = player->widget().panel();
    player->setVisible(true);
    EXPECT_EQ(player->widget().panel(), panel) << "one panel for the life of the player";
    player->setVisible(false);
    EXPECT_FALSE(np.started());
    EXPECT_FALSE(players.listening());
    EXPECT_FALSE(player->cardFrame(ScreenInfo::all()));
    player->setVisible(true);
    EXPECT_TRUE(np.started());
}

} // namespace
} // namespace tw
