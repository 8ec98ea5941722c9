// The game-state block: a new game, the mending of a block read from outside, the character list it
// rebuilds, and the episode tests on the progress.
#include "game/world/gamestate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "actors/creature.h"
#include "frontend/hub/shoptables.h"

namespace {

// GameState is one global block that these tests edit in place, so each test starts from a new
// game. The character list derived from it lives outside the block, which is why teardown renews
// the block first and only then calls CharacterListChanged; the other way round, the list would
// still hold the last test's characters.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { GameStateNew(&GameState); }
    void TearDown() override {
        GameStateNew(&GameState);
        CharacterListChanged();
    }
};

TEST_F(GameStateTest, NewGameUnlocksTheFirstAreaAndTheStartingCharacters) {
    GameStateBlock block;
    // The fill makes any field that GameStateNew leaves unwritten show up as 0x5A instead of a
    // lucky zero.
    std::memset(&block, 0x5A, sizeof(block));
    GameStateNew(&block);
    EXPECT_EQ(block.areas[0].unlocked, 1);
    for (int area = 1; area < AREA_COUNT; ++area) EXPECT_EQ(block.areas[area].unlocked, 0) << area;
    // An unlocked character's entry holds its own index; a locked one holds -1.
    EXPECT_EQ(block.characters[106], 106);
    EXPECT_EQ(block.characters[127], 127);
    EXPECT_EQ(block.characters[1], -1);
    EXPECT_EQ(block.coinTotal, 0);
    EXPECT_EQ(block.spare706[0], 0);  // the spare bytes are written as zero, so two new blocks compare equal
    // This block is not filled beforehand, so the byte compare also covers padding: a byte
    // GameStateNew skipped would keep 0x5A in the first block and whatever the stack held here.
    GameStateBlock second;
    GameStateNew(&second);
    EXPECT_EQ(std::memcmp(&block, &second, sizeof(block)), 0);
    // A new block passes the checks untouched.
    EXPECT_EQ(GameStateValidate(&block), 0);
}

TEST_F(GameStateTest, ValidateMendsEachFieldAndCountsTheFixes) {
    struct Case {
        const char* name;
        std::function<void(GameStateBlock&)> spoil;
        std::function<bool(const GameStateBlock&)> mended;
    };
    // Three kinds of mending appear here: a character entry that is neither its own index nor -1
    // becomes -1, a number above its limit is cut down to it (11 pieces become 10), and a bit set
    // loses just its unknown bits (extras 0x7FF keeps its low ten bits, 0x3FF).
    const Case cases[] = {
        {"entry of another type", [](GameStateBlock& b) { b.characters[5] = 7; },
         [](const GameStateBlock& b) { return b.characters[5] == -1; }},
        {"entry below -1", [](GameStateBlock& b) { b.characters[9] = -2; },
         [](const GameStateBlock& b) { return b.characters[9] == -1; }},
        {"unlocked above 1", [](GameStateBlock& b) { b.areas[3].unlocked = 9; },
         [](const GameStateBlock& b) { return b.areas[3].unlocked == 1; }},
        {"completed above 1", [](GameStateBlock& b) { b.areas[4].completed = 2; },
         [](const GameStateBlock& b) { return b.areas[4].completed == 1; }},
        {"award above 1", [](GameStateBlock& b) { b.areas[7].pieceAward = 255; },
         [](const GameStateBlock& b) { return b.areas[7].pieceAward == 1; }},
        {"pieces above the goal", [](GameStateBlock& b) { b.areas[0].piecesCollected = 11; },
         [](const GameStateBlock& b) { return b.areas[0].piecesCollected == 10; }},
        {"pieces on an area without any", [](GameStateBlock& b) { b.areas[AREA_HUB].piecesCollected = 1; },
         [](const GameStateBlock& b) { return b.areas[AREA_HUB].piecesCollected == 0; }},
        {"tokens above the model's", [](GameStateBlock& b) { b.tokenCount = 18; },
         [](const GameStateBlock& b) { return b.tokenCount == TokenCountRequired; }},
        {"unknown flag bits", [](GameStateBlock& b) { b.flags = 0x81; },
         [](const GameStateBlock& b) { return b.flags == GAMESTATE_ALL_AWARDS; }},
        {"hints beyond the table", [](GameStateBlock& b) { b.hintsBought = (uint64_t{1} << 13) | 0x20; },
         [](const GameStateBlock& b) { return b.hintsBought == 0x20; }},
        {"characters beyond the shop", [](GameStateBlock& b) { b.charactersBought[1] = 1; },
         [](const GameStateBlock& b) { return b.charactersBought[1] == 0; }},
        {"code unlocks beyond the types",
         [](GameStateBlock& b) { b.unlockedByCode[4] = (1u << 5) | (1u << 4); },  // types 133 and 132
         [](const GameStateBlock& b) { return b.unlockedByCode[4] == (1u << 4); }},
        {"extras beyond the table", [](GameStateBlock& b) { b.extras = 0x7FF; },
         [](const GameStateBlock& b) { return b.extras == 0x3FF; }},
    };
    for (const Case& c : cases) {
        GameStateBlock block;
        GameStateNew(&block);
        c.spoil(block);
        // Exactly 1 shows that the spoiled field alone was changed; the second call returning 0
        // shows that the mended value itself passes.
        EXPECT_EQ(GameStateValidate(&block), 1) << c.name;
        EXPECT_TRUE(c.mended(block)) << c.name;
        EXPECT_EQ(GameStateValidate(&block), 0) << c.name << ": a mended block passes";
    }
    // The last shop row's bit stays.
    GameStateBlock block;
    GameStateNew(&block);
    const int last = ShopCharacterCount() - 1;
    // Row n sits in word n / 64 at bit n % 64. The 64-bit 1 matters, since a plain int could not
    // be shifted past bit 31.
    block.charactersBought[last / 64] = uint64_t{1} << (last % 64);
    EXPECT_EQ(GameStateValidate(&block), 0);
    EXPECT_EQ(GameStateValidate(nullptr), 0);
}

TEST_F(GameStateTest, TheCharacterListIsTheOneSourceOfTheUnlockedCharacters) {
    // Emptying the new game's entries first makes the count of 3 below exact.
    for (int16_t& entry : GameState.characters) entry = -1;
    GameState.characters[3] = 3;
    GameState.characters[40] = 40;
    GameState.characters[132] = 132;
    // The list does not follow edits to the entries by itself; it has to be rebuilt after them.
    CharacterListChanged();
    EXPECT_TRUE(UnlockedCharacterHas(3));
    EXPECT_TRUE(UnlockedCharacterHas(132));
    EXPECT_FALSE(UnlockedCharacterHas(4));
    EXPECT_FALSE(UnlockedCharacterHas(133));
    EXPECT_FALSE(UnlockedCharacterHas(-1));
    ASSERT_EQ(UnlockedCharacterCount, 3);
    EXPECT_EQ(UnlockedCharacters[0], 3);
    EXPECT_EQ(UnlockedCharacters[2], 132);
    // 0xff marks the end, in the place just after the last of the three characters.
    EXPECT_EQ(UnlockedCharacters[3], 0xff);
}

TEST_F(GameStateTest, EpisodesCountTheirAreasAndIgnoreTheEnding) {
    EXPECT_EQ(EpisodeTable[0].count, 7);
    EXPECT_EQ(EpisodeTable[1].count, 6);
    EXPECT_EQ(EpisodeTable[2].count, 7);
    EXPECT_EQ(EpisodeChaptersComplete(1), 0);
    // Episode 1 has six areas, 7 to 12, and five of them are enough here.
    for (int area : {7, 8, 9, 10, 11}) GameState.areas[area].completed = 1;
    EXPECT_EQ(EpisodeChaptersComplete(1), 1) << "the ending (area 12) is not needed";
    GameState.areas[9].completed = 0;
    EXPECT_EQ(EpisodeChaptersComplete(1), 0);
    // An episode number outside the table gives 0, not an out-of-range read.
    EXPECT_EQ(EpisodeChaptersComplete(3), 0);
    EXPECT_EQ(EpisodeChaptersComplete(-1), 0);

    EXPECT_EQ(HubGateOpen(0), 1);
    EXPECT_EQ(HubGateOpen(2), 0);
    // Gate 2 answers 2 once both areas are unlocked, so callers should test for non-zero, not for
    // 1.
    GameState.areas[13].unlocked = GameState.areas[19].unlocked = 1;
    EXPECT_EQ(HubGateOpen(2), 2);
    EXPECT_EQ(HubGateOpen(3), 0);

    int place = -1;
    EXPECT_EQ(EpisodeOfArea(12, &place), 1);
    EXPECT_EQ(place, 5);
    // place still holds 5 from the call before, so reading -1 proves it is also written when no
    // episode has the area.
    EXPECT_EQ(EpisodeOfArea(AREA_BONUS, &place), -1);
    EXPECT_EQ(place, -1);
}

TEST_F(GameStateTest, TheBonusAreaCountsItsTokens) {
    // The two counts differ on purpose: getting 4 and not 9 shows that the bonus area reads
    // tokenCount and ignores its own piecesCollected.
    GameState.tokenCount = 4;
    GameState.areas[AREA_BONUS].piecesCollected = 9;
    GameState.areas[2].piecesCollected = 3;
    EXPECT_EQ(AreaPiecesCollected(AREA_BONUS), 4);
    EXPECT_EQ(AreaPiecesCollected(2), 3);
    EXPECT_EQ(AreaPiecesCollected(AREA_COUNT), 0);
}

TEST_F(GameStateTest, TheScriptsAreaFlagsLiveInTheBlock) {
    // AreaFlagWord and GameState.areaFlags share storage: a write through one is seen through the
    // other, and a new game clears both.
    AreaFlagWord = 0x24;
    EXPECT_EQ(GameState.areaFlags, 0x24u);
    GameStateNew(&GameState);
    EXPECT_EQ(AreaFlagWord, 0u);
}

}  // namespace
