// The status screen's reset: the items a chapter's results give, the awards applied to the game-state
// block, the new characters, the record without two players; the exit's choice of the next level; the
// party hook.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/status/status.h"
#include "frontend/status/status_fixture.h"
#include "game/objects/levelsave.h"
#include "support/capture.h"

namespace {

class StatusResetTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        LevelSaveTableReset();
    }
    static std::vector<int> Items() {
        std::vector<int> items;
        for (int i = 0; i < STATUS_ITEMS_MAX && StatusScreenRecord.items[i] != STATUS_END; ++i)
            items.push_back(StatusScreenRecord.items[i]);
        return items;
    }
};

TEST_F(StatusResetTest, TheItemsOfAChaptersResults) {
    struct Case {
        const char* what;
        int area;
        int completed, targetAward, reached;
        int coins;
        uint32_t target;
        std::vector<int> items;
    };
    const Case cases[] = {
        {"area 0's first completion, target reached", 0, 0, 0, 1, 100, 100, {7, 1, 3, 4, 10, 11, 12, 13}},
        {"a replay with the award given", 0, 1, 1, 1, 100, 100, {3, 4, 10, 11, 12, 13}},
        {"a first completion, target missed", 1, 0, 0, 0, 50, 100, {2, 3, 4, 10, 11, 12, 13}},
        {"target missed with no coins", 1, 1, 0, 0, 0, 100, {3, 4, 10, 11, 12, 13}},
        {"no target, some coins", 1, 1, 0, 0, 10, 0, {2, 3, 4, 10, 11, 12, 13}},
        {"the bonus area", 20, 0, 0, 1, 100, 100, {9, 3, 10, 11, 12, 13}},
        {"an episode's ending area", 6, 1, 0, 0, 0, 0, {3, 10, 11, 12, 13}},
    };
    // The areas' own party lists would add the new characters' items: these cases leave them out.
    static const uint8_t kNoCharacters[] = {0xff};
    for (const Case& c : cases) {
        SetUp();
        const uint8_t* characters = AreaTable[c.area].characters;
        AreaTable[c.area].characters = kNoCharacters;
        GameState.areas[c.area].completed = static_cast<uint8_t>(c.completed);
        GameState.areas[c.area].targetAward = static_cast<uint8_t>(c.targetAward);
        AreaTable[c.area].storyCoinTarget = c.target;
        HudCounters.targetReached = c.reached;
        Coins(c.coins / 2, c.coins - c.coins / 2);
        StatusScreenReset(c.area, 0);
        EXPECT_EQ(Items(), c.items) << c.what;
        EXPECT_EQ(StatusScreenRecord.active, 2) << c.what;
        EXPECT_EQ(GameState.areas[c.area].completed, 1) << c.what;
        AreaTable[c.area].characters = characters;
        TearDown();
    }
}

TEST_F(StatusResetTest, AFirstCompletionOpensAreasAndCountsTheAward) {
    AreaTable[0].storyCoinTarget = 100;
    HudCounters.targetReached = 1;
    Coins(60, 60);
    StatusScreenReset(0, 7);
    const StatusScreen& s = StatusScreenRecord;
    EXPECT_EQ(s.value, 7);
    EXPECT_EQ(s.firstCompletion, 1);
    EXPECT_EQ(s.episode, 0);
    EXPECT_EQ(s.chapter, 0);
    EXPECT_EQ(s.nextChapter, 1);
    EXPECT_EQ(s.continueOffered, 1);
    EXPECT_FLOAT_EQ(s.percent, 100.0f);
    EXPECT_FLOAT_EQ(s.coinsCollected, 120.0f);
    EXPECT_EQ(s.levelCoins[1], 60);
    // The next chapter and the first areas of the other two episodes open; the award is counted.
    EXPECT_EQ(GameState.areas[1].unlocked, 1);
    EXPECT_EQ(GameState.areas[EpisodeTable[1].areas[0]].unlocked, 1);
    EXPECT_EQ(GameState.areas[EpisodeTable[2].areas[0]].unlocked, 1);
    EXPECT_EQ(GameState.areas[0].targetAward, 1);
    EXPECT_EQ(GameState.awardCount, 1);
    EXPECT_EQ(s.shownAwards, 0);
    EXPECT_EQ(s.awardDelta, 1);
    EXPECT_EQ(GameState.completionMark, 1);
}

TEST_F(StatusResetTest, PercentAndTarget) {
    struct Case {
        int coins;
        uint32_t target;
        int reached;
        float percent;
    };
    for (const Case c : {Case{99, 100, 0, 99.0f}, Case{150, 100, 0, 99.0f}, Case{100, 100, 1, 100.0f},
                         Case{30, 120, 0, 25.0f}, Case{50, 0, 0, 0.0f}, Case{50, 0, 1, 100.0f}}) {
        AreaTable[1].storyCoinTarget = c.target;
        HudCounters.targetReached = c.reached;
        Coins(c.coins, 0);
        StatusScreenReset(1, 0);
        EXPECT_FLOAT_EQ(StatusScreenRecord.percent, c.percent) << c.coins << " of " << c.target;
    }
    // In free play the free-play target counts and nothing is completed.
    HudCounters.targetReached = 0;
    GameState.areas[1].completed = 0;
    FreePlay = 1;
    AreaTable[1].freePlayCoinTarget = 200;
    Coins(100, 0);
    StatusScreenReset(1, 0);
    EXPECT_FLOAT_EQ(StatusScreenRecord.percent, 50.0f);
    EXPECT_EQ(GameState.areas[1].completed, 0);
    EXPECT_EQ(StatusScreenRecord.nextChapter, -1);
}

TEST_F(StatusResetTest, TheLastAwardAndTheEpisodeCompleted) {
    // The episode's chapters but the last are completed with this one.
    for (int a = 0; a < 5; ++a) GameState.areas[a].completed = 1;
    GameState.awardCount = static_cast<uint8_t>(StatusAwardMaximum() - 1);
    AreaTable[5].storyCoinTarget = 10;
    HudCounters.targetReached = 1;
    Coins(10, 0);
    StatusScreenReset(5, 0);
    EXPECT_EQ(Items(), (std::vector<int>{14, 1, 8, 3, 4, 10, 11, 12, 13}));
    EXPECT_TRUE(GameState.flags & GAMESTATE_ALL_AWARDS);
    EXPECT_EQ(GameState.completionMark, 2);
    EXPECT_EQ(StatusAwardMaximum(), 17);
    // The chapter before the ending offers no continuation.
    EXPECT_EQ(StatusScreenRecord.nextChapter, 6);
    EXPECT_EQ(StatusScreenRecord.continueOffered, 0);
}

TEST_F(StatusResetTest, NewCharactersAtMostSeven) {
    static const uint8_t characters[] = {0, 10, 11, 12, 200, 13, 14, 15, 16, 17, 255};
    AreaTable[1].characters = characters;
    Coins(0, 0);
    StatusScreenReset(1, 0);
    // Type 0 is available from the start and 200 is no type; seven of the rest join.
    const std::vector<uint8_t> expected = {10, 11, 12, 13, 14, 15, 16, STATUS_END};
    EXPECT_EQ(std::vector<uint8_t>(StatusScreenRecord.newCharacters, StatusScreenRecord.newCharacters + 8), expected);
    EXPECT_EQ(Items(), (std::vector<int>{5, 6, 3, 4, 10, 11, 12, 13}));
    EXPECT_EQ(StatusCarry, 1);
    EXPECT_EQ(StatusChoices[0], 0);
    EXPECT_EQ(StatusChoices[1], 2);
    // A story-only chapter makes no character available.
    SetUp();
    AreaTable[1].characters = characters;
    AreaTable[1].flags |= AREAF_NO_FREE_PLAY;
    StatusScreenReset(1, 0);
    EXPECT_EQ(StatusScreenRecord.newCharacters[0], STATUS_END);
}

TEST_F(StatusResetTest, PiecesAndTheirAward) {
    AreaTable[1].pieceGoal = 4;
    GameState.areas[1].piecesCollected = 4;
    HudCounters.piecesFound = 2;
    StatusScreenReset(1, 0);
    EXPECT_EQ(StatusScreenRecord.zindleFound, 2);
    EXPECT_EQ(StatusScreenRecord.zindleTarget, 4);
    EXPECT_EQ(StatusScreenRecord.zindleAward, 1);
    EXPECT_EQ(GameState.areas[1].pieceAward, 1);
    // Given before, or no piece found in this visit: no award.
    for (const auto& [given, found] : {std::pair<int, int>{1, 2}, {0, 0}}) {
        SetUp();
        AreaTable[1].pieceGoal = 4;
        GameState.areas[1].piecesCollected = 4;
        GameState.areas[1].pieceAward = static_cast<uint8_t>(given);
        HudCounters.piecesFound = found;
        StatusScreenReset(1, 0);
        EXPECT_EQ(StatusScreenRecord.zindleAward, 0);
    }
}

TEST_F(StatusResetTest, TheLevelWordsAreCopiedFromTheLevelsRecords) {
    LevelSaveRecordOf(2)->progress = 0x1;
    LevelSaveRecordOf(4)->progress = 0x5;
    StatusScreenReset(0, 0);
    EXPECT_EQ(GameState.levelWords[2], 0x1);
    EXPECT_EQ(GameState.levelWords[3], 0x0);
    EXPECT_EQ(GameState.levelWords[4], 0x5);
}

TEST_F(StatusResetTest, WithOnePlayerNothingRunsAndTheExitGoesToTheHub) {
    PlayerSlots[1] = nullptr;
    StatusScreenReset(0, 0);
    const StatusScreen& s = StatusScreenRecord;
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(s.items[0], STATUS_END);
    EXPECT_EQ(s.area, -1);
    EXPECT_EQ(s.nextChapter, -1);
    EXPECT_EQ(GameState.areas[0].completed, 0);
    StatusScreenExit(0);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
}

TEST_F(StatusResetTest, TheExitsAndTheEndMark) {
    // The bonus area: the two endings, then the credits.
    StatusScreenReset(20, 0);
    StatusScreenExit(0);
    EXPECT_EQ(NextLevel, LEVEL_CREDITS);
    EXPECT_EQ(GameState.flags & (GAMESTATE_ENDING_1 | GAMESTATE_ENDING_2), GAMESTATE_ENDING_1 | GAMESTATE_ENDING_2);
    // Choice 0 with a next chapter: its first level and its start flag; once per screen.
    GameFlowReset();
    PlayerSlots[0] = &players_[0];
    PlayerSlots[1] = &players_[1];
    StatusScreenReset(0, 0);
    StatusScreenExit(0);
    EXPECT_EQ(NextLevel, AreaTable[1].levels[0]);
    EXPECT_EQ(ChapterStartFlags[0], 1);
    NextLevel = -1;
    StatusScreenExit(1);
    EXPECT_EQ(NextLevel, -1);
    // Choice 1: the hub.
    GameFlowReset();
    PlayerSlots[0] = &players_[0];
    PlayerSlots[1] = &players_[1];
    StatusScreenReset(0, 0);
    StatusScreenExit(1);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    EXPECT_EQ(StatusCarry, 1);

    // The step to the next item never passes the end mark.
    StatusScreenReset(1, 0);
    StatusScreen& s = StatusScreenRecord;
    for (int i = 0; i < 40; ++i) StatusScreenAdvance(&s);
    EXPECT_EQ(s.items[s.currentItem], STATUS_END);
    EXPECT_EQ(s.currentItem, s.itemCount);
    EXPECT_EQ(s.seen[STATUS_LEAVE], 1);
}

// The hook carries the two characters in mode 1, each flagged when a player played it: one player and the
// party's second character beside it carry one player.
TEST_F(StatusResetTest, ThePartyHookCarriesOnlyInMode1) {
    StatusPartyHook(0, 5, 6);
    EXPECT_EQ(StatusCarry, 0);
    EXPECT_EQ(StatusChoices[0], -1);
    players_[1].stateFlags = 0;
    StatusScreenReset(0, 0);
    StatusPartyHook(1, 5, 6);
    EXPECT_EQ(StatusCarry, 1);
    EXPECT_EQ(StatusChoices[0], 5);
    EXPECT_EQ(StatusChoices[1], 6);
    EXPECT_EQ(StatusChoiceFlags[0], 1);
    EXPECT_EQ(StatusChoiceFlags[1], 0) << "the party's character beside one player";
    players_[1].stateFlags = GOS_PLAYER;
    StatusScreenReset(0, 0);
    StatusPartyHook(1, 5, -1);
    EXPECT_EQ(StatusChoiceFlags[0], 1);
    EXPECT_EQ(StatusChoiceFlags[1], 0) << "no character";
    StatusPartyHook(1, 5, 6);
    EXPECT_EQ(StatusChoiceFlags[1], 1) << "a second player";
}

// A data set whose story ends before the next chapter (its first level's scene is missing) goes back to the
// hub: the chapter is still opened for later, but the screen offers no continuation and its exit with choice
// 0 requests the hub; with the scene there the same screen goes on into the chapter.
TEST_F(StatusResetTest, TheStoryGoesOnOnlyIntoAChapterTheDataHold) {
    const std::string next = ChapterFirstScenesWrite(data_, 1);
    ASSERT_FALSE(next.empty());
    for (const bool present : {false, true}) {
        SetUp();
        if (!present) {
            ASSERT_EQ(std::remove(next.c_str()), 0);
        }
        StatusScreenReset(0, 0);
        const StatusScreen& s = StatusScreenRecord;
        EXPECT_EQ(s.nextChapter, present ? 1 : -1) << present;
        EXPECT_EQ(s.continueOffered, present ? 1 : 0) << present;
        EXPECT_EQ(GameState.areas[1].unlocked, 1) << present;
        StatusScreenExit(0);
        EXPECT_EQ(NextLevel, present ? AreaTable[1].levels[0] : int(LEVEL_HUB)) << present;
        TearDown();
    }
}

}  // namespace
