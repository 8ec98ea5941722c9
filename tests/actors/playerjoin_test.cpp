// Player 2 joining: which party member they take, and when their start asks to join.
#include "actors/playerjoin.h"

#include "actors_fixture.h"
#include "engine/pc/d3dinput.h"
#include "frontend/menus/apimenu.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"

namespace {

constexpr int kKeyF2 = 0x3C;  // player 2's start on the keyboard
constexpr int kMenuId = 30;

class PlayerJoin : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        PlatInputNullReset();
        ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
        ZePadSetup(0, 0);
        ZePadSetup(1, 0);
        GameMenuInterfaceReset();
        const GameMenuDef menu = {kMenuId, nullptr, nullptr, nullptr, nullptr, -1, -1, 0};
        menus_[0] = menu;
        GameMenuInit(menus_, 1, 0, nullptr, 0);
        NextLevel = -1;
        VehicleLevel = 0;
        PlayerJoinCancel();
    }
    void TearDown() override {
        PlayerJoinCancel();
        CarriedPlayerFlags[1] = 0;
        LeadCharacter2 = nullptr;
        VehicleLevel = 0;
        GameMenuReset();
        GameMenuInterfaceReset();
        ZeInputRelease();
        PlatInputNullReset();
        ActorsTest::TearDown();
    }
    // A party member in the slot: player 1's in slot 0, the AI's in the others (each with its pad).
    GameObject* Party(int slot, uint32_t flagsA = 0) {
        GameObject* member = Make(0, {float(slot), 0.0f, 0.0f});
        member->partySlot = uint8_t(slot);
        member->flagsA |= flagsA;
        member->onScreen = 1;
        PlayerSlots[slot] = member;
        if (slot == 0) {
            member->stateFlags |= GOS_PLAYER;
            member->control.pad->device = 1;
        }
        return member;
    }
    // A frame's pad read with player 2's start held down or not, then the join's step.
    static void Frame(bool start) {
        PlatInputNullKeySet(kKeyF2, start ? 1 : 0);
        ZePadRead(1, 0, 0);
        PlayerJoinStep();
    }
    static bool Playing(const GameObject* member) { return member && (member->stateFlags & GOS_PLAYER); }

    GameMenuDef menus_[1] = {};
};

// Player 2 takes the first member the AI lets a player step into: never one it keeps with its cannot-drop-in
// flag, whichever slot it stands in, even when no other member is there to take.
struct KeptCase {
    const char* name;
    bool another;  // a member the AI does not keep stands in slot 2
};

class PlayerJoinKept : public PlayerJoin, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(PlayerJoinKept, PlayerTwoNeverTakesAMemberTheAIKeeps) {
    const KeptCase& c = GetParam();
    Party(0);
    GameObject* kept = Party(1, GOA_CANNOT_DROP_IN);
    GameObject* free = c.another ? Party(2) : nullptr;
    VehicleLevel = c.another ? 0 : 1;  // a craft level makes no member of its own
    PlayerJoinRequest(0);
    Frame(false);
    EXPECT_FALSE(Playing(kept));
    if (c.another) {
        EXPECT_EQ(PlayerSlots[1], free);
        EXPECT_TRUE(Playing(free));
        EXPECT_EQ(PlayerJoinPending(), 0);
    } else {
        EXPECT_EQ(PlayerSlots[1], kept);
        EXPECT_EQ(PlayerJoinPending(), 1) << "the request waits for a level that can take them";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerJoinKept,
                         ::testing::Values(KeptCase{"AnotherMemberToTake", true},
                                           KeptCase{"NoOtherMemberInACraftLevel", false}),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return info.param.name; });

// Pad 2's start asks to join in play; over a menu (the titles, the status screen, a pause) it is the menu's,
// and no request is left waiting to be met once the menu closes.
TEST_F(PlayerJoin, PadTwosStartAsksToJoinOnlyWhileNoMenuIsOpen) {
    Party(0);
    GameObject* member = Party(1);
    GameMenuPush(kMenuId, -1);
    ASSERT_EQ(GameMenuOpenId(), kMenuId);
    Frame(true);
    Frame(false);
    EXPECT_FALSE(Playing(member)) << "start over a menu took a member";
    EXPECT_EQ(PlayerJoinPending(), 0);
    GameMenuReset();
    Frame(false);
    EXPECT_FALSE(Playing(member)) << "a request made over the menu was met once it closed";
    Frame(true);
    EXPECT_TRUE(Playing(member)) << "start in play did not bring player 2 in";
    EXPECT_EQ(PlayerSlots[1], member);
}

}  // namespace
