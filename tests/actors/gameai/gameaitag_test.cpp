// Tagging: a party character hands its player's control to another, the two exchanging their places,
// and the players' lead pointers following.
#include "actors/creature.h"
#include "actors/gameai/gameai_fixture.h"

namespace {

class GameAITag : public GameAITest {
protected:
    void SetUp() override {
        GameAITest::SetUp();
        Party();
    }
    // A party of six in one-player play: the two players' slots and four more members, all alive.
    void Party() {
        const int members[] = {PLAYER1, PLAYER2, GUARD, CREATURE_A, CREATURE_B1, CREATURE_B2};
        for (int slot = 0; slot < 6; ++slot) {
            GameObject& member = table[members[slot]];
            member.partySlot = static_cast<uint8_t>(slot);
            member.stateFlags = GOS_USED | GOS_ACTIVE;
            member.lifeState = LIFE_ALIVE;
            member.flagsA = 0;
            member.controlPtr = &member.control;
            pads[members[slot]].device = 0;
            PlayerSlots[slot] = &member;
        }
        table[PLAYER1].stateFlags |= GOS_PLAYER;
        pads[PLAYER1].device = 1;
        LeadCharacter = &table[PLAYER1];
        LeadCharacter2 = nullptr;
    }
    void TwoPlayers() {
        table[PLAYER2].stateFlags |= GOS_PLAYER;
        pads[PLAYER2].device = 2;
        LeadCharacter2 = &table[PLAYER2];
    }
};

TEST_F(GameAITag, ATagExchangesSlotsPlayerBitDeviceAndLead) {
    ASSERT_EQ(CharacterTagTo(&table[PLAYER1], nullptr), 1);  // one-player play: slot 1 is next
    EXPECT_EQ(table[PLAYER2].partySlot, 0);
    EXPECT_EQ(table[PLAYER1].partySlot, 1);
    EXPECT_EQ(PlayerSlots[0], &table[PLAYER2]);
    EXPECT_EQ(PlayerSlots[1], &table[PLAYER1]);
    EXPECT_TRUE(table[PLAYER2].stateFlags & GOS_PLAYER);
    EXPECT_FALSE(table[PLAYER1].stateFlags & GOS_PLAYER);
    EXPECT_EQ(pads[PLAYER2].device, 1);
    EXPECT_EQ(pads[PLAYER1].device, 0);
    EXPECT_EQ(LeadCharacter, &table[PLAYER2]);
    EXPECT_EQ(LeadCharacter2, nullptr);
}

TEST_F(GameAITag, TheNextCharacterSkipsTheOtherPlayerTheDeadTheUntaggableAndTheInactive) {
    struct Case {
        const char* name;
        void (*spoil)(GameObject* table);
        int expected;  // the object tagged, -1 none
    } cases[] = {
        {"the other player", [](GameObject*) {}, GUARD},
        {"a dead member", [](GameObject* t) { t[GUARD].lifeState = LIFE_DEAD; }, CREATURE_A},
        {"an untaggable member", [](GameObject* t) { t[GUARD].flagsA |= GOA_NOT_TAGGABLE; }, CREATURE_A},
        {"an inactive member", [](GameObject* t) { t[GUARD].stateFlags &= ~GOS_ACTIVE; }, CREATURE_A},
        {"nobody left",
         [](GameObject* t) {
             for (int i : {GUARD, CREATURE_A, CREATURE_B1, CREATURE_B2}) t[i].lifeState = LIFE_DEAD;
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Party();
        TwoPlayers();
        c.spoil(table);
        const int tagged = CharacterTagTo(&table[PLAYER1], nullptr);
        EXPECT_EQ(tagged, c.expected >= 0);
        if (c.expected >= 0) {
            EXPECT_EQ(PlayerSlots[0], &table[c.expected]);
            EXPECT_EQ(LeadCharacter, &table[c.expected]);
        }
        EXPECT_EQ(LeadCharacter2, &table[PLAYER2]);  // the other player keeps its character
        EXPECT_EQ(PlayerSlots[1], &table[PLAYER2]);
    }
}

TEST_F(GameAITag, NoTagOutsideTheParty) {
    EXPECT_EQ(CharacterTagTo(&table[PLAYER1], &table[LEADER]), 0);  // not a party member
    EXPECT_EQ(CharacterTagTo(&table[LEADER], nullptr), 0);
    EXPECT_EQ(CharacterTagTo(&table[PLAYER1], &table[PLAYER1]), 0);
    EXPECT_EQ(CharacterTagTo(nullptr, nullptr), 0);
    table[CREATURE_A].controlPtr = nullptr;  // nothing to steer it with
    EXPECT_EQ(CharacterTagTo(&table[PLAYER1], &table[CREATURE_A]), 0);
    EXPECT_EQ(PlayerSlots[0], &table[PLAYER1]);
    EXPECT_EQ(LeadCharacter, &table[PLAYER1]);
    // A named member is taken, even further on in the party.
    EXPECT_EQ(CharacterTagTo(&table[PLAYER1], &table[CREATURE_B2]), 1);
    EXPECT_EQ(PlayerSlots[0], &table[CREATURE_B2]);
    EXPECT_EQ(PlayerSlots[5], &table[PLAYER1]);
}

TEST_F(GameAITag, TheRefreshFollowsTheDevicesAndChangesNothingWithoutAChange) {
    TwoPlayers();
    PlayerCharactersRefresh();
    EXPECT_EQ(LeadCharacter, &table[PLAYER1]);
    EXPECT_EQ(LeadCharacter2, &table[PLAYER2]);
    // Player 2's device handed to another member (as a swap step does before the pointers follow).
    table[PLAYER2].stateFlags &= ~GOS_PLAYER;
    pads[PLAYER2].device = 0;
    table[GUARD].stateFlags |= GOS_PLAYER;
    pads[GUARD].device = 2;
    PlayerCharactersRefresh();
    EXPECT_EQ(LeadCharacter, &table[PLAYER1]);
    EXPECT_EQ(LeadCharacter2, &table[GUARD]);
}

TEST_F(GameAITag, SetTaggableOnAPlayerHandsControlOverFirst) {
    Run(GameAIActSetTaggable, PLAYER1, {"FALSE"});
    EXPECT_EQ(LeadCharacter, &table[PLAYER2]);
    EXPECT_TRUE(table[PLAYER1].flagsA & GOA_NOT_TAGGABLE);
    // A named tag-to character.
    Party();
    Run(GameAIActSetTaggable, PLAYER1, {"FALSE", "tag_to=type006"});
    EXPECT_EQ(LeadCharacter, &table[CREATURE_B1]);
    // Nobody to take over: the player stays taggable.
    Party();
    for (int i : {PLAYER2, GUARD, CREATURE_A, CREATURE_B1, CREATURE_B2}) table[i].lifeState = LIFE_DEAD;
    Run(GameAIActSetTaggable, PLAYER1, {"FALSE"});
    EXPECT_EQ(LeadCharacter, &table[PLAYER1]);
    EXPECT_FALSE(table[PLAYER1].flagsA & GOA_NOT_TAGGABLE);
}

}  // namespace
