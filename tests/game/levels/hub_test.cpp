// The hub's bar: a customer leaving, and the shop that opens at the counter only after its delay, once, and
// again only after the players stepped away.
#include "game/levels/hub.h"

#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/apimenu.h"
#include "game/objects/objects_fixture.h"
#include "game/world/gamestate.h"

namespace {

class HubBarTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        WorldSetLevel(&WorldA, LEVEL_HUB);
        GameStateNew(&GameState);
        GameMenuInit(GameMenuTable, GAME_MENU_TABLE_ROWS, 0, nullptr, 1);
        GameMenuReset();
        LoadScene(SceneOf({{"thing", {0, 0, 0}}}));
        ScreenFade = -0.1f;
        HubInit();
    }
    void TearDown() override {
        GameMenuReset();
        HubAreaRowsClear();
        GameStateNew(&GameState);
        ObjectsTest::TearDown();
    }
    // The player standing on the counter's floor.
    GameObject* AtCounter() {
        GameObject* player = AddCharacter({0, 0, 0});
        player->groundContact = 1;
        player->groundKind = HUB_COUNTER_KIND;
        player->control.action = -1;
        return player;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            if (!GamePaused) HubUpdate();
    }
};

TEST_F(HubBarTest, ACustomerGoneLetsTheNextComeAfterTheInterval) {
    HubBarState.customerCount = 3;
    HubBarState.spawnTimer = 4.0f;
    HubCustomerGone(nullptr);
    EXPECT_EQ(HubBarState.customerCount, 2);
    EXPECT_EQ(HubBarState.spawnTimer, 0.0f);
    HubBarState.customerCount = 0;
    HubCustomerGone(nullptr);
    EXPECT_EQ(HubBarState.customerCount, 0);
}

// No region holds the lead: the timer runs but nobody comes (the limit of region -1 is never read).
TEST_F(HubBarTest, NoRegionNoCustomers) {
    AddCharacter({0, 0, 0});
    Frames(6 * 60);
    EXPECT_EQ(HubBarState.region, -1);
    EXPECT_EQ(HubBarState.customerCount, 0);
}

TEST_F(HubBarTest, TheShopOpensAfterItsDelayOnceAndAgainOnlyAfterTheLatch) {
    GameObject* player = AtCounter();
    Frames(179);
    EXPECT_EQ(GameMenuOpenId(), -1) << "not before 3.0 s";
    Frames(3);
    EXPECT_EQ(GameMenuOpenId(), HUB_PAGE_SAVE_OFFER);
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(HubShop.inShop, 1);
    EXPECT_EQ(HubPageMarker, 1);
    // The page closes: the shop stays shut while the player still asks.
    HubPageClose(GameMenuCurrentLevel());
    EXPECT_EQ(GamePaused, 0);
    Frames(30);
    EXPECT_EQ(GameMenuOpenId(), -1);
    // Off the counter the latch lets go; back on it the shop opens again.
    player->groundKind = 0;
    Frames(1);
    EXPECT_EQ(HubShop.latch, 0);
    player->groundKind = HUB_COUNTER_KIND;
    Frames(1);
    EXPECT_EQ(GameMenuOpenId(), HUB_PAGE_SAVE_OFFER);
}

TEST_F(HubBarTest, OnlyAPlayerStandingStillOnTheCounterAsks) {
    GameObject* player = AtCounter();
    EXPECT_EQ(HubPlayerAsksShop(player), 1);
    player->control.action = 9;
    EXPECT_EQ(HubPlayerAsksShop(player), 0) << "a special action";
    player->control.action = 0;
    player->groundContact = 0;
    EXPECT_EQ(HubPlayerAsksShop(player), 0) << "in the air";
    player->groundContact = 1;
    player->stateFlags &= ~GOS_PLAYER;
    EXPECT_EQ(HubPlayerAsksShop(player), 0) << "not the player's";
}

}  // namespace
