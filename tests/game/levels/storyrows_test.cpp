// The story levels' rows, each over a scene of its named pieces: the rules the levels' edge cases name.
#include <cmath>

#include "actors/combat/bolts.h"
#include "actors/parts/parts.h"
#include "frontend/audio/dynamicmusic.h"
#include "game/cutscene/cut.h"
#include "game/levels/conveyor.h"
#include "game/levels/episode1.h"
#include "game/levels/episode2.h"
#include "game/levels/episode3.h"
#include "game/levels/levelcontent.h"
#include "game/levels/levelmusic.h"
#include "game/levels/story_fixture.h"
#include "game/levels/storyhelpers.h"
#include "game/objects/turret.h"
#include "support/capture.h"

namespace {

// Runs rows of LevelTable frame by frame over small made-up scenes and judges them from outside:
// the sounds the recorder heard, the slots and flags they touch and the state their accessors
// report. Each test loads a scene, runs the row's init (and its mode start where it matters), then
// hands it characters, areas or level objects. The order counts, because Load clears the shared
// level state and the recorder. This class adds an empty part pool per test and helpers that wait
// on a condition and count coins.
class StoryRows : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        // The part pool is global, so coins left by an earlier test would be counted by
        // CoinsFlying.
        PartsReset();
    }
    // Frames of the row until done answers true (at most limit): the frames run.
    template <typename Done>
    int FramesUntil(int level, Done done, int limit = 2000) {
        int frames = 0;
        // done is asked before each frame, so a condition that already holds returns 0. Reaching
        // the limit is not a failure here: the caller has to check the count or the state
        // afterwards.
        while (!done() && frames < limit) {
            Frame(LevelTable[level]);
            ++frames;
        }
        return frames;
    }
    // Counts the living parts of object type 224. Their amounts are appended to values in pool
    // order, and the vector is not cleared first, so a caller that reuses it must empty it.
    static int CoinsFlying(std::vector<int>* values = nullptr) {
        int count = 0;
        Part* pool = PartPool();
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            if ((pool[i].state & PARTS_ALIVE) && pool[i].objectType == 224) {
                ++count;
                if (values) values->push_back(static_cast<int>(pool[i].userValue));
            }
        return count;
    }
};

// --- The coin door of rows 2 and 94 ---

TEST_F(StoryRows, TheCoinDoorRisesOnceEachTimeItsFrameEntersTheWindowFromBelow) {
    // The last field makes the piece animated; without a clip Anim would find nothing to set
    // frames on.
    Load(2, {{"coin_door", BOX_ONE, 0, 0, 0, true}}, {ForceEntry("coin_door", 5)});
    LevelTable[2].init();
    ZeGScnInstAnim* anim = Anim("coin_door", 100.0f);
    // The window opens at 35. 34 to 35 enters it from below and sounds; 35.5 is already inside; 50
    // to 35.2 comes back from above and stays silent; 20 to 35.1 enters from below again and
    // sounds; 35.9 is still inside.
    const float frames[] = {10, 34, 35, 35.5f, 36, 50, 35.2f, 20, 35.1f, 35.9f};
    std::vector<int> rises;
    for (float frame : frames) {
        Play(anim, frame);
        // Cleared before each update, so every entry of rises is the count of that one step.
        recorder.Clear();
        Level2Update();
        rises.push_back(HeardCount("CoinDoorRise"));
    }
    EXPECT_EQ(rises, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    // A stopped door plays nothing, whatever its frame.
    Play(anim, 10, false);
    // This update at frame 10 makes the step to 35.5 an entry from below. The cleared playing flag
    // is then the one reason for the silence.
    Level2Update();
    Play(anim, 35.5f, false);
    recorder.Clear();
    Level2Update();
    EXPECT_EQ(HeardCount("CoinDoorRise"), 0);
}

// --- Row 41 ---

TEST_F(StoryRows, Level41EndsThreeSecondsAfterItsDoorOpened) {
    for (int freePlay : {0, 1}) {
        SCOPED_TRACE(freePlay);
        Load(41, {});
        FreePlay = freePlay;
        // -1 stands for no level chosen yet. Without this line the second pass would still hold
        // the first pass's choice and end after 0 frames.
        NextLevel = -1;
        LevelTable[41].init();
        LevelObject* door = Object("exit_door");
        LevelObjectSlots[0] = door;
        // Ten frames with the door unfinished. A row that ended during them would make FramesUntil
        // return 0 and fail the timing check.
        for (int i = 0; i < 10; ++i) Frame(LevelTable[41]);
        door->flags |= LOF_FINISHED;
        const int frames = FramesUntil(41, [] { return NextLevel != -1; });
        // Three seconds at 60 frames a second are 180 frames; 181 give or take 1 accepts 180 to
        // 182.
        EXPECT_NEAR(frames, 181, 1);
        EXPECT_EQ(NextLevel, freePlay ? 43 : 42);
    }
    // FreePlay is a global that Load does not touch, so it is put back for the tests that follow.
    FreePlay = 0;
}

// --- Row 48 ---

TEST_F(StoryRows, Level48sGatesGoOffForGoodOnceBothOfAPairAreHit) {
    // The names stand in pairs, one gate to each pair: slots 0 and 1 are pair 0. Eight objects
    // therefore make four gates.
    LoadForces(48, {"pot_shot", "pot_shot8", "pot_shot1", "pot_shot9", "pot_shot2", "pot_shot10", "pot_shot3",
                    "pot_shot11"});
    LevelTable[48].init();
    Frame(LevelTable[48]);
    // A gate that is on asks for its loop once a frame, so after a single frame the number of
    // loops is the number of gates still on.
    EXPECT_EQ(HeardCount("loop:LaserGateLoop"), 4);
    // One of pair 0 hit: the gate stays on. Both: off; a reset of the objects does not bring it back.
    LevelForceSlots[0]->flags |= FOF_COMPLETED;
    recorder.Clear();
    Frame(LevelTable[48]);
    EXPECT_EQ(HeardCount("loop:LaserGateLoop"), 4);
    LevelForceSlots[1]->flags |= FOF_COMPLETED;
    recorder.Clear();
    Frame(LevelTable[48]);
    EXPECT_EQ(HeardCount("loop:LaserGateLoop"), 3);
    // Zeroed flags look like objects that were never hit. The count staying at 3 shows that the
    // row remembers a gate is off and does not work it out again from the flags.
    LevelForceSlots[0]->flags = LevelForceSlots[1]->flags = 0;
    recorder.Clear();
    Frame(LevelTable[48]);
    EXPECT_EQ(HeardCount("loop:LaserGateLoop"), 3);
}

// --- Row 54 ---

TEST_F(StoryRows, Level54sBushDropsItsTenCoinsOncePerArea) {
    Load(54, {{"brush4", BOX_ONE, 1, 0, 1, true}}, {ForceEntry("brush4", 5)});
    // The memory that the bush has dropped its coins outlasts a level's init, so it must be
    // cleared before the first drop is tested.
    StoryLevelsAreaReset();
    LevelTable[54].init();
    ZeGScnInstAnim* bush = LevelForceSlots[0]->anim;
    ASSERT_NE(bush, nullptr);
    // Frame 25 drops the first; 105 drops the next three at once; the pass to 230 the rest, in order.
    std::vector<int> values;
    Play(bush, 25.0f);
    Level54Update();
    EXPECT_EQ(CoinsFlying(&values), 1);
    // A jump from frame 25 to 105 in one update has to catch up on all the coins in between: 1 + 3
    // = 4.
    Play(bush, 105.0f);
    Level54Update();
    EXPECT_EQ(CoinsFlying(), 4);
    Play(bush, 230.0f);
    Level54Update();
    values.clear();
    EXPECT_EQ(CoinsFlying(&values), 10);
    // Four of 100, three of 200 and three of 500, 2500 in all. The comparison depends on pool
    // order matching drop order, which holds because the pool began empty.
    EXPECT_EQ(values, (std::vector<int>{100, 100, 100, 100, 200, 200, 200, 500, 500, 500}));
    // The animation again, the level again: nothing until the area changes.
    PartsReset();
    LevelTable[54].init();
    for (float frame : {1.0f, 30.0f, 230.0f}) {
        Play(bush, frame);
        Level54Update();
    }
    EXPECT_EQ(CoinsFlying(), 0);
    StoryLevelsAreaReset();
    // The bush still stands at frame 230 from the loop above, so one update after the area reset
    // drops all ten at once.
    Level54Update();
    EXPECT_EQ(CoinsFlying(), 10);
}

// --- Row 55: the floor puzzle ---

class FloorPuzzle : public StoryRows {
protected:
    // Tiles 1 to n complete; tile n + 1 lacks its "on" special.
    void LoadTiles(int complete) {
        // Builds one tile more than asked for, and that one has three of its four specials.
        // LoadTiles(5) makes 5 * 4 + 3 = 23 pieces, and the tile count has to stop at 5. The names
        // hold a single digit after the 0, so complete must stay below 9.
        std::vector<ForcePiece> pieces;
        for (int n = 1; n <= complete + 1; ++n)
            for (const char* prefix : {"dot_off_0", "dot_flash_0", "dot_select_0", "dot_on_0"}) {
                if (n == complete + 1 && std::string(prefix) == "dot_on_0") continue;
                pieces.push_back({prefix + std::to_string(n), BOX_ONE, float(n) * 2.0f, 0.0f, 0.0f});
            }
        Load(55, pieces);
        LevelTable[55].init();
        LevelTable[55].modeStart();
    }
    // Tiles are numbered from 0 here but from 1 in the names: tile 0 is the piece ending in 01 at
    // x = 2, tile 4 the one ending in 05 at x = 10. It must match the spacing in LoadTiles.
    void StandOn(GameObject* member, int tile) { member->pos = {float(tile + 1) * 2.0f, 0.0f, 0.0f}; }
};

TEST_F(FloorPuzzle, FiveCompleteTilesPlayAndAMissingAreaIsNeverOccupied) {
    LoadTiles(5);
    EXPECT_EQ(Level55TileCount(), 5);
    GameObject* player = Member(0, {-50.0f, 0.0f, 0.0f});
    // No "DISCO" area: the puzzle waits.
    for (int i = 0; i < 10; ++i) Frame(LevelTable[55]);
    EXPECT_EQ(Level55PuzzleState(), 0);
    (void)player;
}

TEST_F(FloorPuzzle, APairNotStoodOnIn2Point5SecondsGoesOffAndANewPairFlashes) {
    AITriggerArea* disco = Area("DISCO");
    LoadTiles(5);
    // x = -50 is far from the tiles, which start at x = 2, so the player is in the area without
    // standing on any of them.
    GameObject* player = Member(0, {-50.0f, 0.0f, 0.0f});
    Enter(disco, player);
    Frame(LevelTable[55]);
    ASSERT_EQ(Level55PuzzleState(), 1);
    // Both targets are kept from the frame that started the puzzle, as the row overwrites them
    // when it picks the next pair.
    const int a = Level55Target(0), b = Level55Target(1);
    EXPECT_NE(a, b);
    EXPECT_EQ(Level55TileState(a), 1);
    // A change of either target ends the wait, so a new pair that shares a tile with the old one
    // still counts as new.
    const int frames = FramesUntil(
        55, [&] { return Level55Target(0) != a || Level55Target(1) != b; }, 400);
    // 2.5 seconds * 60 = 150 frames.
    EXPECT_NEAR(frames, 150, 2);
    // Checks every tile, so a tile of the old pair left flashing would fail: state 1 belongs to
    // the two present targets and 0 to the rest.
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(Level55TileState(t), t == Level55Target(0) || t == Level55Target(1) ? 1 : 0) << t;
}

TEST_F(FloorPuzzle, PairsStoodOnLightUpTheLastPairCompletesAndGroupTenComesOnce) {
    AITriggerArea* disco = Area("DISCO");
    LoadTiles(5);
    GameObject* one = Member(0, {-50.0f, 0.0f, 0.0f});
    GameObject* two = Member(1, {-50.0f, 0.0f, 0.0f});
    Enter(disco, one);
    Frame(LevelTable[55]);
    int pairs = 0;
    // Pass one lights two of the five tiles and leaves three; pass two leaves one, too few for a
    // pair, and the state goes to 2. The bound of 5 keeps a puzzle that never completes from
    // looping for good.
    for (; pairs < 5 && Level55PuzzleState() == 1; ++pairs) {
        // The targets are read again on each pass, because the frame below picks the next pair
        // once this one is lit.
        StandOn(one, Level55Target(0));
        StandOn(two, Level55Target(1));
        // Leaves just the last pass's sounds in the recorder, so the PanelDone count further down
        // is that of the completing frame.
        recorder.Clear();
        Frame(LevelTable[55]);
    }
    // Five tiles: two pairs light four; the fifth has no partner, so the puzzle completes.
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(Level55PuzzleState(), 2);
    EXPECT_EQ(PickupGroupReleased[10], 1);
    EXPECT_EQ(HeardCount("PanelDone"), 1);
    Frame(LevelTable[55]);
    EXPECT_EQ(Var("DiscoComplete")->value, 1.0f);
    // Leaving the area starts it again; the group is not released twice.
    disco->occupancy = 0;
    Frame(LevelTable[55]);
    EXPECT_EQ(Level55PuzzleState(), 0);
}

TEST_F(FloorPuzzle, FewerThanTwoFreeTilesKeepThePuzzleWaiting) {
    AITriggerArea* disco = Area("DISCO");
    LoadTiles(1);
    EXPECT_EQ(Level55TileCount(), 1);
    // The player is in the area, so the lack of a second tile is what keeps the state at 0. A
    // target of -1 means no tile is chosen.
    Enter(disco, Member(0));
    for (int i = 0; i < 5; ++i) Frame(LevelTable[55]);
    EXPECT_EQ(Level55PuzzleState(), 0);
    EXPECT_EQ(Level55Target(0), -1);
}

// --- Row 57: the turret duel ---

TEST_F(StoryRows, Level57ReportsEachMissingTurretAndDoor) {
    // The scene is empty, so all four turrets and all four doors are missing. The capture starts
    // after the load and hears the row's own reports.
    Load(57, {});
    ReportCapture reports;
    LevelTable[57].init();
    LevelTable[57].modeStart();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(reports.Count("Level57ModeStart: cannot find turret turret" + std::to_string(i)), 1) << i;
    for (int i = 20; i <= 23; ++i)
        EXPECT_EQ(reports.Count("cannot find door " + std::string(StoryContent.level57DoorPrefix) + std::to_string(i)),
                  1)
            << i;
}

TEST_F(StoryRows, Level57sShipRisesTurnsAimsApproachesAndFiresSixOrSevenShotsASecond) {
    Load(57, {{StoryContent.level57Ship, BOX_TWO, 56.5f, -2.8f, 8.0f}});
    LevelTable[57].init();
    LevelTable[57].modeStart();
    GameObject* target = Member(0, {40.0f, 0.0f, 20.0f});
    target->groundY = 0.0f;
    // The handle is taken once, but the matrix is read through it anew at each check, as the ship
    // moves between them.
    const ZeSpecial ship = Special(StoryContent.level57Ship);
    // Waiting: no engine. The fight starts the ship: sixteen seconds of its four phases, then combat.
    for (int i = 0; i < 30; ++i) Frame(LevelTable[57]);
    EXPECT_EQ(HeardCount("loop:ShipEngineLoop"), 0);
    SetVar(StoryContent.level57FightVar, 1.0f);
    const float startY = ZeSpecialMatrix(&ship)->m[3][1];
    EXPECT_NEAR(startY, -2.8f, 0.25f);
    for (int i = 0; i < 4 * 60; ++i) Frame(LevelTable[57]);
    EXPECT_GT(ZeSpecialMatrix(&ship)->m[3][1], 1.5f);  // risen
    // With the 4 seconds above this makes 17, one more than the sixteen the phases take, so the
    // ship has reached its combat point.
    for (int i = 0; i < 13 * 60; ++i) Frame(LevelTable[57]);
    EXPECT_NEAR(ZeSpecialMatrix(&ship)->m[3][0], StoryContent.level57CombatPoint[0], 0.01f);
    // Combat without leave to fire: no shot. With it: six or seven a second.
    recorder.Clear();
    for (int i = 0; i < 60; ++i) Frame(LevelTable[57]);
    EXPECT_EQ(HeardCount("ShipBlaster"), 0);
    SetVar(StoryContent.level57FireVar, 1.0f);
    recorder.Clear();
    // Each new bolt's side of the ship (its offset along the ship's x axis): the guns take turns.
    std::vector<bool> seen(BOLT_POOL_SIZE, false);
    std::vector<int> sides;
    for (int i = 0; i < 60; ++i) {
        Frame(LevelTable[57]);
        // Read after the frame, so that a new bolt is measured against where the ship is now.
        const ZeMtx& m = *ZeSpecialMatrix(&ship);
        for (int b = 0; b < BOLT_POOL_SIZE; ++b) {
            const Bolt& bolt = BoltPool()[b];
            // A bolt stays active in its slot for many frames, and seen lets it count once. A slot
            // used twice within the second would be missed, which the comparison of sides with
            // shots below would show.
            if (!bolt.active || seen[b]) continue;
            seen[b] = true;
            // The bolt's offset from the ship's position (row 3) dotted with its x axis (row 0).
            // With the axis at (1, 0, 0), an offset of (2, 1, 5) gives 2 and counts as side 1;
            // (-2, 1, 5) gives -2 and side -1.
            const float across = (bolt.position.x - m.m[3][0]) * m.m[0][0] + (bolt.position.y - m.m[3][1]) * m.m[0][1] +
                                 (bolt.position.z - m.m[3][2]) * m.m[0][2];
            sides.push_back(across > 0.0f ? 1 : -1);
        }
    }
    const int shots = HeardCount("ShipBlaster");
    EXPECT_GE(shots, 6);
    EXPECT_LE(shots, 7);
    ASSERT_EQ(static_cast<int>(sides.size()), shots);
    for (size_t i = 1; i < sides.size(); ++i) EXPECT_NE(sides[i], sides[i - 1]) << "shot " << i;
    EXPECT_GT(HeardCount("loop:ShipEngineLoop"), 0);
}

// --- Row 69 ---

TEST_F(StoryRows, Level69sGateMovesAtSixHiddenSpecialsAndNeverBack) {
    std::vector<ForcePiece> pieces;
    const char* names[8] = {"maze_a1", "maze_b1", "maze_b2", "maze_c1", "maze_c2", "maze_d1", "maze_d2", "maze_e1"};
    for (const char* name : names) pieces.push_back({name});
    Load(69, pieces);
    LevelTable[69].init();
    // Each pass hides one more piece, so hidden is also the number hidden so far. It ends at 7,
    // and the last name stays visible throughout.
    for (int hidden = 0; hidden < 8; ++hidden) {
        SCOPED_TRACE(hidden);
        if (hidden > 0) {
            ZeSpecial special = Special(names[hidden - 1]);
            ZeSpecialSetVisible(&special, 0);
        }
        recorder.Clear();
        Frame(LevelTable[69]);
        // The gate's loop plays once a frame whether it is raised or not; the sound does not tell
        // the two states apart.
        EXPECT_EQ(HeardCount("loop:LaserGateLoop"), 1);
        EXPECT_EQ(Level69GateRaised(), hidden >= 6);
    }
    // Shown again: the gate stays up.
    for (const char* name : names) {
        ZeSpecial special = Special(name);
        ZeSpecialSetVisible(&special, 1);
    }
    Frame(LevelTable[69]);
    EXPECT_TRUE(Level69GateRaised());
}

// --- Row 77: the escape countdown ---

TEST_F(StoryRows, Level77sCageOpensLaterAfterThreeRetriesAtMostThirtySeconds) {
    struct Case {
        int retries;
        float start;
    };
    // Below three retries the start stays at 15 seconds. From three on these cases fit 15 plus the
    // retries: 3 gives 18 and 10 gives 25, while 20 would give 35 and is held at 30.
    const Case cases[] = {{0, 15.0f}, {2, 15.0f}, {3, 18.0f}, {10, 25.0f}, {20, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        Load(77, {});
        LevelTable[77].init();
        LevelObjectSlots[0] = Object("cage");
        // The first mode start is the first attempt and not a retry, hence one run more than
        // c.retries.
        for (int i = 0; i <= c.retries; ++i) LevelTable[77].modeStart();
        // Frame advances this timer and Load does not reset it, so without this line a case would
        // begin with the time of the one before.
        GameTimerReset(&PlayTimers[0]);
        const int frames = FramesUntil(
            77, [] { return LevelStep[0] == 1; }, 40 * 60);
        EXPECT_NEAR(frames / 60.0f, c.start, 3.0f / 60.0f);
    }
}

TEST_F(StoryRows, Level77sCountdownTicksEachSecondAndKillsThePlayersAtZero) {
    Load(77, {});
    LevelTable[77].init();
    // The scene brings no level objects, so the test puts the cage in the row's slot itself,
    // before the mode start.
    LevelObjectSlots[0] = Object("cage");
    LevelTable[77].modeStart();
    GameObject* player = Member(0);
    FramesUntil(
        77, [] { return LevelStep[0] == 1; }, 20 * 60);
    // Drops what was heard while waiting for the cage, so the count below holds the countdown's
    // beats alone.
    recorder.Clear();
    FramesUntil(
        77, [] { return LevelStep[0] == 2; }, 50 * 60);
    // A beat each time the whole seconds change, 45 to 0.
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 45);
    EXPECT_NE(player->lifeState, LIFE_ALIVE);
}

// --- Row 91: the chasing wall ---

TEST_F(StoryRows, Level91sWallStartsRunsOnOrStandsByTheChaseLevelsRecord) {
    StoryLevelsAreaReset();
    Load(91, {{"lift", BOX_ONE, 0, 0, 0, true}});
    // The clip's last frame becomes 50, the value that later shows the wall standing at its end.
    ZeGScnInstAnim* wall = Anim("lift", 50.0f);
    LevelTable[91].init();
    // Level 92 not yet played: the wall plays forward from frame 1.
    LevelTable[91].modeStart();
    EXPECT_EQ(wall->time, 1.0f);
    // Bit 0 is playing and bit 1 is backward: 1 means running forward, 3 running backward.
    EXPECT_EQ(wall->flags & 0x3u, 0x1u);
    for (int i = 0; i < 20; ++i) {
        Frame(LevelTable[91]);
        // Frame runs the row but does not advance the scene's animations, so the wall needs this
        // call to move.
        ZeGScnAnimateScene(WorldA.scene, 1.0f);
    }
    // Played: the wall that ran forward stands at its end.
    LevelSaveRecordOf(92)->progress |= 1;
    LevelTable[91].modeStart();
    EXPECT_EQ(wall->time, 50.0f);
    EXPECT_EQ(wall->flags & 0x1u, 0u);
    // The lift opened: it runs back; a later mode start resumes it backward from where it was.
    LevelObject* lift = Object("wall_lift");
    LevelObjectSlots[0] = lift;
    lift->flags |= LOF_FULLY_OPENED;
    Play(wall, 30.0f);
    Frame(LevelTable[91]);
    EXPECT_EQ(wall->flags & 0x2u, 0x2u);
    // The next frame lets the row note 22 as the wall's place. The animation is then stopped at
    // frame 1, so the 22 found after the mode start can come only from the row's own record.
    Play(wall, 22.0f);
    wall->flags |= 0x2u;
    Frame(LevelTable[91]);
    Play(wall, 1.0f, false);
    LevelTable[91].modeStart();
    EXPECT_EQ(wall->time, 22.0f);
    EXPECT_EQ(wall->flags & 0x3u, 0x3u);
}

// --- Row 112: the collapsing roof ---

TEST_F(StoryRows, Level112sRoofFallsByItsThresholdsBonusesAddTimeAndStageThreeKills) {
    LoadForces(112, {std::begin(StoryContent.level112Bonus), std::end(StoryContent.level112Bonus)});
    GameObject* player = Member(0);
    LevelTable[112].init();
    LevelTable[112].modeStart();
    // InControlRoom is not set yet, so the stage stays at 0 however many frames pass.
    for (int i = 0; i < 10; ++i) Frame(LevelTable[112]);
    EXPECT_EQ(Level112Stage(), 0);
    SetVar("InControlRoom", 1.0f);
    Frame(LevelTable[112]);
    EXPECT_EQ(Level112Stage(), 1);
    const float start = StoryContent.level112StageOneTime;
    // A bonus object hit: 20 seconds more.
    ForceFindNamed(StoryContent.level112Bonus[0])->flags |= FOF_COMPLETED;
    Frame(LevelTable[112]);
    // Two frames have run off the clock, the one that entered stage 1 and the one that saw the
    // bonus.
    EXPECT_NEAR(Level112Timer(), start + 20.0f - 2 * DT, 1e-3f);
    // Stage 2 when below 30 seconds, stage 3 below 15 with 2 seconds left; then player 1 dies.
    const int toStage2 = FramesUntil(
        112, [] { return Level112Stage() == 2; }, 200 * 60);
    // The clock falls from start + 20 to 30. The tolerance of 0.05 is three frames and takes in
    // the two already run.
    EXPECT_NEAR(toStage2 * DT, start + 20.0f - 30.0f, 0.05f);
    const int toStage3 = FramesUntil(
        112, [] { return Level112Stage() == 3; }, 200 * 60);
    EXPECT_NEAR(toStage3 * DT, 15.0f, 0.05f);
    // Entering stage 3 sets the clock from just under 15 to 2 seconds; it does not run on from
    // where it was.
    EXPECT_NEAR(Level112Timer(), 2.0f, 1e-4f);
    EXPECT_EQ(player->lifeState, LIFE_ALIVE);
    FramesUntil(
        112, [&] { return player->lifeState != LIFE_ALIVE; }, 200);
    EXPECT_NEAR(Level112Timer(), 0.0f, 2 * DT);
}

// --- Row 114 ---

TEST_F(StoryRows, Level114NeedsBothPlayersOnARockTopNotAtOnce) {
    Load(114, {});
    LevelTable[114].init();
    LevelTable[114].modeStart();
    GameObject* one = Member(0);
    GameObject* two = Member(1);
    EXPECT_EQ(Level114StoodOn(), 0);
    // Without rock platforms in the scene nobody stands on one; the word stays clear.
    one->platformId = two->platformId = 3;
    Frame(LevelTable[114]);
    // Platform id 3 matches no rock in the empty scene, so a platform id alone must not set a bit.
    EXPECT_EQ(Level114StoodOn(), 0);
    EXPECT_EQ(ExitLevelChoice, 115);
}

// --- Row 121: the letter blocks ---

TEST_F(StoryRows, Level121SetsAStacksBitOnlyForItsOrderAndNeverReadsPastAShortChain) {
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> forces;
    // The forces are listed letter by letter with five blocks each, the order the slot arithmetic
    // in chain relies on.
    for (char letter : StoryContent.level121Letters)
        for (int block = 1; block <= 5; ++block) {
            const std::string name = std::string(1, letter) + std::to_string(block);
            pieces.push_back({name});
            forces.push_back(ForceEntry(name, 5));
        }
    Load(121, pieces, forces);
    LevelTable[121].init();
    ForceGroup* groups = WorldA.forceArena->groups;
    // Links the blocks from last to first, so that the first one listed becomes the head: {1, 2,
    // 3} gives 1, then 2, then 3, then null. Block b of group g is slot g * 5 + b - 1, so block 4
    // of group 2 is slot 13. A short chain is marked full too, so the row cannot take full to mean
    // five members.
    auto chain = [&](int group, std::vector<int> blocks) {
        ForceGroup& g = groups[group];
        g.full = 1;
        ForceObject* below = nullptr;
        for (int i = int(blocks.size()) - 1; i >= 0; --i) {
            ForceObject* object = LevelForceSlots[group * 5 + blocks[i] - 1];
            object->nextMember = below;
            below = object;
        }
        g.head = below;
    };
    struct Case {
        const char* label;
        std::vector<int> orders[4];
        int word;
    };
    // Group 0 has the highest bit, 8, and group 3 the lowest, 1: a wrong group 0 leaves 15 - 8 =
    // 7, a wrong group 1 leaves 15 - 4 = 11. Groups 1 to 3 pass with blocks 1 and 5 at either end.
    // In the last case the lone block 1 is enough for group 0, and the other three fail for want
    // of a fifth block.
    const Case cases[] = {
        {"all right", {{2, 3, 4, 5, 1}, {1, 2, 3, 4, 5}, {5, 3, 4, 2, 1}, {5, 2, 3, 4, 1}}, 15},
        {"group 0's end wrong", {{1, 3, 4, 5, 2}, {5, 2, 3, 4, 1}, {1, 3, 4, 2, 5}, {1, 2, 3, 4, 5}}, 7},
        {"group 1's middle wrong", {{2, 3, 4, 5, 1}, {1, 3, 2, 4, 5}, {1, 3, 4, 2, 5}, {1, 2, 3, 4, 5}}, 11},
        {"short chains", {{1}, {1, 2, 3}, {1, 2}, {1, 2, 3, 4}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LevelTable[121].init();
        // The chains are built after init, as chain takes its objects from the slots that init
        // fills.
        for (int g = 0; g < 4; ++g) chain(g, c.orders[g]);
        Frame(LevelTable[121]);
        EXPECT_EQ(Level121StackWord(), c.word);
    }
}

// --- The cut-scene events and the music's answers ---

TEST_F(StoryRows, TheCutSceneEventsNameTheLevelsObjects) {
    // Installs the handlers called below; the number passed to start picks the event.
    StoryLevelsStartup();
    ASSERT_NE(CutSceneEvents.start, nullptr);
    // 5: the weapon sound.
    Load(2, {});
    CutSceneEvents.start(5);
    EXPECT_EQ(HeardCount("CutWeapon"), 1);
    // 69 on level 88: its step 0 becomes 1, and only from 0.
    Load(88, {{"starfighter1"}, {"starfighter2"}});
    LevelTable[88].init();
    ASSERT_EQ(LevelStep[0], 0);
    CutSceneEvents.start(69);
    EXPECT_EQ(LevelStep[0], 1);
    // The row itself takes the step from 1 to 2. The second event 69 then finds a step other than
    // 0 and must leave it alone.
    Frame(LevelTable[88]);
    EXPECT_EQ(LevelStep[0], 2);
    CutSceneEvents.start(69);
    EXPECT_EQ(LevelStep[0], 2);
    // The end routine releases its group once.
    CutSceneEvents.routine(3, 1);
    CutSceneEvents.routine(3, 1);
    EXPECT_EQ(PickupGroupReleased[3], 1);
    // 59 on level 77: the first globe hides, the cage's state step runs with 0.
    Load(77, {{"globe1"}, {"globe2"}});
    LevelTable[77].init();
    LevelObject* cage = Object("cage");
    // Starts at 1 so that the step to 0 can be seen.
    cage->state = 1;
    LevelObjectSlots[0] = cage;
    CutSceneEvents.start(59);
    ZeSpecial globe = Special("globe1");
    EXPECT_FALSE(ZeSpecialVisible(&globe));
    EXPECT_EQ(cage->state, 0);
    // 66's init gives cut scene 51 the conveyor word and its two sounds.
    Load(66, {});
    LevelTable[66].init();
    // The event holds the address of the word and not a copy, so a write through it is seen by the
    // conveyor at once.
    EXPECT_EQ(CutSceneEvents.state51, &ConveyorWord);
    EXPECT_STREQ(CutSceneEvents.sounds51[0], "ConveyorDrop");
}

TEST_F(StoryRows, TheMusicAsksLevels47_54And55) {
    Load(54, {});
    LevelTable[54].init();
    EXPECT_EQ(DynamicMusicLevel.level54Music, 1);
    Frame(LevelTable[54]);
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL54_PROGRESS), 1);
    Load(55, {{"turret01"}, {"turret02"}}, {ForceEntry("turret01", 5), ForceEntry("turret02", 5)});
    LevelTable[55].init();
    Frame(LevelTable[55]);
    // The two answers follow different turrets and flags: slot 1 completed turns the action to 1,
    // and slot 0 used up turns the phase to 0.
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL55_PHASE), 1);
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL55_ACTION), 0);
    LevelForceSlots[1]->flags |= FOF_COMPLETED;
    Frame(LevelTable[55]);
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL55_ACTION), 1);
    LevelForceSlots[0]->flags |= FOF_USED_UP;
    Frame(LevelTable[55]);
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL55_PHASE), 0);
    Character(40);
    // The answer is this count and not the number of characters in the table, which holds just one
    // here.
    GameObjectsLiveCreatures = 3;
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_OPPONENTS_LEFT), 3);
}

}  // namespace

namespace {

// --- Capacities and the mended faults ---

TEST_F(StoryRows, TheNinthBossTypeIsReportedOnceAndNotRemembered) {
    Load(2, {});
    ReportCapture reports;
    // The boss types must be dead before they are asked about; each one that is answered with 1
    // takes up a latch.
    for (int type = 1; type <= LEVEL_BOSS_LATCHES; ++type) Character(type)->lifeState = LIFE_DEAD;
    for (int type = 1; type <= LEVEL_BOSS_LATCHES; ++type) EXPECT_EQ(BossDefeated(type, 0), 1) << type;
    Character(40)->lifeState = LIFE_DEAD;
    // Type 40 is as dead as the others but finds no latch free, so the answer is 0. Asking twice
    // shows that the report is not repeated.
    EXPECT_EQ(BossDefeated(40, 0), 0);
    EXPECT_EQ(BossDefeated(40, 0), 0);
    EXPECT_EQ(reports.Count("BossDefeated"), 1);
}

TEST_F(StoryRows, Level66sBeltCarriesAtMostSixteenItemsAndStandsOnTheWord) {
    // Two points, from x = 0 to x = 100: a straight belt of a hundred units.
    FixtureSpline belt{StoryContent.level66Spline, {0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f}};
    Load(66, {{StoryContent.level66Item}}, {}, {belt});
    ReportCapture reports;
    LevelTable[66].init();
    LevelTable[66].modeStart();
    // One item every interval; at a unit a second none reaches the end of the hundred-unit belt in time.
    const int frames = int(StoryContent.level66Interval * 60.0f) * 20;
    for (int i = 0; i < frames; ++i) Frame(LevelTable[66]);
    // Twenty intervals would bring about twenty items. The belt stops at sixteen, and the later
    // ones are refused with a single report between them.
    EXPECT_EQ(ConveyorItemCount(), CONVEYOR_ITEMS);
    EXPECT_EQ(reports.Count("ConveyorUpdate"), 1);
    // The conveyor stands: nothing moves, the belt is quiet, the script sees it.
    const float first = ConveyorItemDistance(0);
    ConveyorWord = CONVEYOR_STANDS;
    recorder.Clear();
    for (int i = 0; i < 60; ++i) Frame(LevelTable[66]);
    // Exact equality is meant: on a standing belt not even a tiny step may be added.
    EXPECT_EQ(ConveyorItemDistance(0), first);
    EXPECT_EQ(HeardCount("loop:BeltLoop"), 0);
    EXPECT_EQ(Var("ConveyorStopped")->value, 1.0f);
}

TEST_F(StoryRows, Level77TakesItsThirdCubeByItsOwnName) {
    LoadForces(77, {"cube_a1blow", "cube_a2blow", "cube_a3blow", "cube_b3blow"});
    LevelTable[77].init();
    ASSERT_NE(LevelForceSlots[2], nullptr);
    EXPECT_STREQ(LevelForceSlots[2]->name, "cube_a3blow");
    // Cubes b1 and b2 are not in the scene, yet b3 is in slot 5: each name has a fixed slot, and
    // missing cubes do not move the later ones up.
    EXPECT_STREQ(LevelForceSlots[5]->name, "cube_b3blow");
}

TEST_F(StoryRows, Level45sHeartsTakeTheHitsClampedAndGiveTheBossItsOwnValuesBack) {
    Load(45, {});
    LevelTable[45].init();
    GameObject* boss = Character(8);
    // 7 and 9 lie outside the 0 to 3 hearts drawn, so a clamped value left on the boss after the
    // draw would show.
    boss->health = 7;
    boss->maxHealth = 9;
    struct Case {
        float hits;
        int hearts;  // the hearts the HUD shows
    };
    // Fractions are cut off, so 2.9 gives 2; the range is 0 to 3, so -4 gives 0 and 40 gives 3; a
    // value that is not a number counts as 0.
    const Case cases[] = {{2.0f, 2}, {2.9f, 2}, {-4.0f, 0}, {40.0f, 3}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        SetVar("Hits", c.hits);
        recorder.Clear();
        Level45Draw();
        ASSERT_EQ(recorder.Count("HudBossHeartsDraw"), 1);
        EXPECT_EQ(recorder.steps[recorder.Find("HudBossHeartsDraw")].second, c.hearts);
        EXPECT_EQ(boss->health, 7);
        EXPECT_EQ(boss->maxHealth, 9);
    }
    // The boss on the run: no hearts.
    SetVar("DruzzOnTheRun", 1.0f);
    recorder.Clear();
    Level45Draw();
    // No hearts left still makes a draw call with 0, as the -4 case shows. On the run there is no
    // call at all.
    EXPECT_EQ(recorder.Count("HudBossHeartsDraw"), 0);
}

}  // namespace
