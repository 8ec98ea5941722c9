// The level end: the next level's numbers, sound stop, status reset, party carry-over, chapter
// continuation, free play, and the worlds kept or freed.
#include <gtest/gtest.h>

#include <string>

#include "actors/creature.h"
#include "game/loop/main.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

class LevelEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFlowReset();
        WorldsReset();
        ASSERT_EQ(LevelTableAreasFill(), 1);
    }
    // Ends level from with next requested; both worlds hold a level beforehand, and the next one is loaded.
    void End(int from, int next, int menuRequest = 0) {
        CurrentLevel = from;
        CurrentArea = LevelArea(from);
        NextLevel = next;
        LevelChangeRequested = menuRequest;
        WorldSetLevel(&WorldA, from);
        WorldA.loaded = 1;
        WorldSetLevel(&WorldB, next);
        WorldB.loaded = 1;
        NextWorldLoaded = 1;
        recorder.Clear();
        GameLevelEnd();
    }
    int Value(const std::string& step) const {
        const int at = recorder.Find(step);
        return at < 0 ? -99 : recorder.steps[at].second;
    }
    FlowRecorder recorder;
};

TEST_F(LevelEndTest, NextLevelBecomesCurrentAndTheRequestIsTaken) {
    End(8, 9);
    EXPECT_EQ(PreviousLevel, 8);
    EXPECT_EQ(CurrentLevel, 9);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(PreviousArea, 1);
    EXPECT_EQ(CurrentArea, 1);
    EXPECT_EQ(Value("LevelEnd"), 9);
}

TEST_F(LevelEndTest, SoundStopStatusResetAndWorldsByTheRules) {
    struct Case {
        int from, next, menu, keepSetting;
        int stop, statusArea;  // statusArea -99: no status reset
        int keepA, keepB;
    };
    const Case cases[] = {
        {8, 9, 0, 1, 0, -99, 1, 1},      // within a chapter: everything stays
        {8, 9, 1, 1, 1, -99, 0, 0},      // left through a menu: sound stops, worlds freed
        {8, 9, 0, 0, 0, -99, 0, 0},      // keep-worlds setting off
        {11, 13, 0, 1, 1, 1, 1, 1},      // into the chapter's status level: stop and status reset, worlds stay
        {13, 12, 0, 1, 0, -99, 0, 0},    // out of a status level: freed even within the chapter
        {13, 14, 0, 1, 1, -99, 0, 0},    // into the next chapter
        {11, 126, 0, 1, 1, 1, 0, 0},     // into the general status level (no area)
        {124, 125, 0, 1, 0, -99, 0, 0},  // out of the titles level
        {125, 124, 0, 1, 0, -99, 1, 1},  // credits to titles: the same (no) area
        {88, 89, 0, 1, 0, -99, 1, 1},    // a two-world chapter
        {97, 123, 0, 1, 1, -99, 0, 1},   // out of a two-world chapter: world B stays
    };
    for (const Case& c : cases) {
        SetUp();
        KeepWorldsInArea = c.keepSetting;
        End(c.from, c.next, c.menu);
        const std::string label = std::to_string(c.from) + " -> " + std::to_string(c.next);
        EXPECT_EQ(recorder.Count("AudioStopAll"), c.stop) << label;
        EXPECT_EQ(Value("StatusScreenReset"), c.statusArea) << label;
        EXPECT_EQ(WorldA.loaded, c.keepA) << label;
        EXPECT_EQ(WorldB.loaded, c.keepB) << label;
        if (!c.keepA) {
            EXPECT_EQ(WorldA.levelNumber, -1) << label;
        }
        // Freed worlds leave no next world loaded.
        EXPECT_EQ(NextWorldLoaded, c.keepA) << label;
    }
}

TEST_F(LevelEndTest, SoundOffStopsNothing) {
    SoundDisabled = 1;
    End(8, 9, 1);
    EXPECT_EQ(recorder.Count("AudioStopAll"), 0);
}

TEST_F(LevelEndTest, PartyCarryOverBySlotsAndMode) {
    struct Case {
        int from, next, menu, partySize;
        int slots, mode;
    };
    const Case cases[] = {
        {8, 9, 0, 0, 8, 1},      // within the chapter
        {8, 9, 1, 0, 8, 2},      // within the chapter through a menu
        {13, 123, 0, 2, 2, 1},   // into the hub with a party of two
        {124, 123, 0, 2, 8, 2},  // into the hub from the titles level
        {13, 14, 0, 0, 8, 0},    // a new chapter with no party size: the mode stays
        {13, 14, 0, 3, 8, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        PartySizeWord = c.partySize;
        End(c.from, c.next, c.menu);
        EXPECT_EQ(Value("PlayerStatusCollect"), c.slots) << c.from << " -> " << c.next;
        EXPECT_EQ(PartyMode, c.mode) << c.from << " -> " << c.next;
    }
}

TEST_F(LevelEndTest, ChapterContinuationOnlyBetweenStoryChapters) {
    End(13, 14);  // chapter 2 to chapter 3: equal continuation bytes
    EXPECT_EQ(Value("ChapterContinuation"), 14);
    End(51, 52);  // into an episode ending
    EXPECT_EQ(recorder.Count("ChapterContinuation"), 0);
    End(124, 0);  // from no area
    EXPECT_EQ(recorder.Count("ChapterContinuation"), 0);
    End(22, 23);  // into a chapter closed to free play
    EXPECT_EQ(recorder.Count("ChapterContinuation"), 0);
}

// A story chapter entered from another area in story play drops the party the hub or the last chapter
// carried (its first level with a party then takes the chapter's list, as -level does); a second player who
// played stays one. Free play, a level within the chapter and the hub keep what was carried.
TEST_F(LevelEndTest, AStoryChapterEnteredFromAnotherAreaTakesItsOwnParty) {
    struct Case {
        const char* what;
        int from, next, menu, freePlayNext;
        bool dropped;
    };
    const Case cases[] = {
        {"the hub's door into chapter one", 123, 0, 0, 0, true},
        {"the chapter's pages into chapter two", 123, 7, 1, 0, true},
        {"a status screen into the next chapter", 6, 7, 0, 0, true},
        {"a chapter closed to free play", 123, 27, 1, 1, true},
        {"free play chosen in the hub", 123, 8, 1, 1, false},
        {"within a chapter", 8, 9, 0, 0, false},
        {"into the hub", 6, 123, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        FreePlayNext = c.freePlayNext;
        CarriedPlayerBytes[0] = 4;
        CarriedPlayerFlags[1] = 0;
        End(c.from, c.next, c.menu);
        EXPECT_EQ(recorder.Count("StoryChapterPartyTake"), c.dropped ? 1 : 0) << c.what;
        if (c.dropped) {
            EXPECT_EQ(CarriedPlayerBytes[0], -1) << c.what;
            EXPECT_EQ(PlayerStatusArrays.type[0], 0xff) << c.what;
        }
    }
    // Two players in the hub stay two in the chapter.
    SetUp();
    PlayerStatusArrays.playerControlled[1] = 1;
    CarriedPlayerFlags[1] = 0;
    StoryChapterPartyTake();
    EXPECT_EQ(CarriedPlayerFlags[1] & 1, 1);
}

TEST_F(LevelEndTest, FreePlayFollowsTheMenuRequestAndTheChapterFlag) {
    FreePlayNext = 1;
    End(123, 8, 1);  // chosen in the hub's menu
    EXPECT_EQ(FreePlay, 1);
    EXPECT_EQ(Value("FreePlayPartyChoose"), 1);
    EXPECT_EQ(CharacterIdWords[0], -1);
    FreePlayNext = 1;
    End(8, 9, 0);  // no request: free play stays as it is
    EXPECT_EQ(FreePlay, 1);
    End(9, 23, 1);  // a chapter closed to free play clears it
    EXPECT_EQ(FreePlay, 0);
    EXPECT_EQ(FreePlayNext, 0);
}

TEST_F(LevelEndTest, StatusResultsCarryIntoTheHub) {
    StatusCarry = 1;
    StatusChoices[0] = 5;
    StatusChoices[1] = 7;
    ResultWords[3] = 9;
    End(125, 123);  // credits to the hub
    EXPECT_EQ(CarriedPlayerBytes[0], 5);
    EXPECT_EQ(CarriedPlayerBytes[1], 7);
    EXPECT_EQ(CarriedPlayerBytes[2], -1);
    EXPECT_EQ(ResultWords[3], 0);
    EXPECT_EQ(PartyMode, 1);
    EXPECT_TRUE(recorder.InOrder({"StatusPartyHook", "HubPartySetup"}));
}

}  // namespace
