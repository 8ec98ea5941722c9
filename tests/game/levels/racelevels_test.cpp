// The race levels: the splines of the race block, race numbers and exits by stage, the clock with its
// time-out and finish, the HUD's numbers and fades, the three set-up rows' words, the computer racers on
// their splines, the collapse of row 27, the boosts of row 28, and the mines and rival of row 29.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/hud/hud.h"
#include "game/cutscene/cut.h"
#include "game/levels/levelmusic.h"
#include "game/levels/levelsteps.h"
#include "game/levels/racelevels.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "support/flowrecorder.h"
#include "support/terrain_file.h"

namespace {

// Calls the race functions directly, step by step, and checks what they leave in the race block,
// in the Race globals and in outputs such as NextMode, NextLevel and GameFailureFlags. A test
// usually picks a level row, fills the block with splines, times or script words, runs the init
// and then the mode start, and only then steps frames by hand. The block holds the course and the
// clock; Race holds what outlives a mode start, such as the stage, the collapse settings and the
// HUD fades. Since both are shared state, the order of calls inside a test matters, and later
// sections often build on values left by earlier ones.
constexpr int TYPE = 5;

// The fixture owns the block and WorldInfo->race only borrows it. The member is destroyed after
// TearDown has run, so the borrowed pointer must be cleared there.
class RaceTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(TYPE, {ANIMSLOT_IDLE});
        // The hooks and the camera are process-wide; copies are taken before the overwrites below
        // so that TearDown can put them back.
        savedHooks = *AISysGameHooksGet();
        // Only the lookup of a character type by name is hooked. The other hooks stay null for the
        // whole test.
        AISysGameHooks hooks{};
        hooks.characterType = CharacterIdFromName;
        AISysGameHooksSet(&hooks);
        ASSERT_EQ(LevelTableAreasFill(), 1);
        LevelSaveTableReset();
        savedCamera = *GameCamera;
        // The camera stands at z = -100 and looks along +z, so anything a test places at z >= 0 is
        // ahead of it. The mine tests depend on this, because a mine behind the camera vanishes.
        GameCamera->position = {0.0f, 0.0f, -100.0f};
        GameCamera->forward = {0.0f, 0.0f, 1.0f};
        Race = RaceGlobals{};
        block = std::make_unique<RaceBlock>();
        Play(RACE_LEVEL_COLLAPSE);
        // A fade below zero counts as a clear screen, which the HUD fades need in order to rise; 0
        // already counts as covered.
        ScreenFade = -0.1f;
    }
    void TearDown() override {
        *GameCamera = savedCamera;
        // The world's pointers may lead to the block or to a test's own stack objects, so they are
        // dropped before the base class tears down.
        WorldInfo->race = nullptr;
        WorldInfo->scene = nullptr;
        WorldInfo->rails = nullptr;
        WorldInfo->ai = nullptr;
        // Tests point these at objects on their own stack, which no longer exist by the time this
        // runs.
        LeadCharacter = LeadCharacter2 = nullptr;
        SockRailListClear();
        ZeGScnFreeAll();
        PartsReset();
        AISysGameHooksSet(&savedHooks);
        Race = RaceGlobals{};
        ActorsTest::TearDown();
    }

    // The world plays a race row with the block.
    void Play(int level) {
        // The block is attached by hand after the level is set, so no level load has to carve one.
        // Play itself resets neither the block nor Race: a stage or lap time set earlier carries
        // over to the next row.
        WorldSetLevel(WorldInfo, level);
        WorldInfo->race = block.get();
        CurrentLevel = level;
    }
    // A straight spline along +x of n points `step` apart, measured, of the kind.
    FlightSpline* Line(int index, int points, int kind, float step = 10.0f) {
        // Replaces the whole record, so nothing of an earlier spline survives. The length is step
        // x (points - 1): 5 points at the default step are 40 long, and a single point has length
        // 0. The index must be below 32.
        FlightSpline& s = block->splines[index];
        s = FlightSpline{};
        s.pointCount = points;
        for (int i = 0; i < points; ++i) s.points[i] = {step * float(i), 0.0f, 0.0f, 0.0f};
        s.kind = kind;
        s.totalLength = SplineMeasureSegments(&s);
        return &s;
    }
    // The words are taken by value because the action wants writable char pointers. These point
    // into the local copies and are good only during the call. Without a self the action gets
    // neither an instance nor a character, as for a level script; started is 1 on an action's
    // first frame and 0 afterwards.
    int Run(GameAITest::Action action, GameObject* self, std::vector<std::string> words, int started = 1) {
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        AICharacter* character = self ? &self->ai : nullptr;
        return action(nullptr, character ? &character->instance : nullptr, character, args.data(), int(args.size()),
                      started, DT);
    }
    // Finds racers by the mark byte 5 that the pod action gives them. The in-use flag is tested
    // too, because clearing a slot's stateFlags leaves the mark behind. Dead racers still in the
    // table are returned as well, so a caller who wants running ones must look at lifeState.
    std::vector<GameObject*> Racers() {
        std::vector<GameObject*> made;
        for (GameObject& object : table)
            if ((object.stateFlags & GOS_USED) && object.markByte == 5) made.push_back(&object);
        return made;
    }
    // Loads a scene of specials (and the sock 0 rail) as the world's.
    void LoadScene(const std::vector<FixtureSpecial>& specials) {
        FixtureScene scene;
        scene.objects.resize(1);
        scene.instances.resize(specials.size());
        scene.specials = specials;
        // Overwrites the caller's instance numbers, so specials and instances pair up one to one
        // in list order.
        for (size_t i = 0; i < specials.size(); ++i) scene.specials[i].instance = int(i);
        RowsWorldLoad(dir, reports, &top, end, scene, 10.0f);
    }

    std::unique_ptr<RaceBlock> block;
    AISysGameHooks savedHooks{};
    struct GameCamera savedCamera{};
};

// Runs the spline file at the limit and one past it, then takes the block away and calls the same
// functions again.
TEST_F(RaceTest, TheBlockTakesAtMost32SplinesAndWithoutOneTheRaceDoesNothing) {
    for (int count : {32, 33}) {
        std::vector<FspSpline> splines(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Each spline's kind equals its place in the file, so finding kind 31 in the last
            // record proves that the surplus 33rd was dropped and did not overwrite the 32nd.
            splines[size_t(i)].points = {{0, 0, 0, 0}, {float(i + 1), 0, 0, 0}};
            splines[size_t(i)].kind = i;
        }
        dir.Write("levels/chapter04/c04_race1.FSP", FspFile(3, splines));
        reports.Clear();
        RaceInitCollapse();
        EXPECT_EQ(block->splines[31].pointCount, 2) << count;
        EXPECT_EQ(block->splines[31].kind, 31) << count;
        EXPECT_EQ(reports.Has("Too many splines in"), count == 33) << reports.All();
    }
    EXPECT_FLOAT_EQ(block->startCountdown, 3.0f) << "the first stage of row 27 counts down";

    // No block: said once; the slots, rows and the kind-3 step do nothing.
    WorldInfo->race = nullptr;
    // Cleared so that the count below covers only the calls without a block: four calls in a row,
    // one message in total.
    reports.Clear();
    RaceInitCollapse();
    RaceModeStartCollapse();
    RaceUpdateCollapse();
    RaceUpdateMines();
    EXPECT_EQ(reports.Count("Skimdash not working."), 1);
    // The action reports itself done (1) even when it can make nothing, so a script moves on
    // instead of waiting at this line.
    EXPECT_EQ(Run(GameAIActCreatePod, nullptr, {"spline_id=0", "type=type005"}), 1);
    EXPECT_TRUE(Racers().empty());
    RaceHudFadeUpdate();
    EXPECT_EQ(Race.panelFade, 0.0f);
    // 1 is the neutral factor, which leaves speeds unchanged.
    EXPECT_EQ(RaceBoostValue(), 1.0f);
}

TEST_F(RaceTest, OnlyTheThreeRaceRowsCarveABlockAndAShortShareIsReportedByTheLoad) {
    // The 64 spare bytes cover the padding: the cursor starts one byte in, and rounding up to a
    // multiple of 16 costs at most 15 bytes.
    std::vector<uint8_t> memory(sizeof(RaceBlock) + 64);
    struct Case {
        int level;
        bool block;
    } cases[] = {{26, false}, {27, true}, {28, true}, {29, true}, {30, false}, {86, false}};
    // The table includes the rows on both sides of the three race rows, 26 and 30, to catch a
    // range that is off by one.
    for (const Case& c : cases) {
        struct WorldInfo world{};
        world.memCursor = memory.data() + 1;
        world.memEnd = memory.data() + memory.size();
        world.levelNumber = c.level;
        world.race = reinterpret_cast<RaceBlock*>(memory.data());  // a stale pointer from a last world
        RaceLevelLoad(&world);
        EXPECT_EQ(world.race != nullptr, c.block) << c.level;
        EXPECT_EQ(world.loadFailures, 0u) << c.level;
        if (c.block) {
            // The cursor was deliberately set to an odd offset, so this holds only if the carve
            // rounds up.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(world.race) % 16, 0u);
            EXPECT_LE(reinterpret_cast<uint8_t*>(world.race + 1), world.memEnd);
            EXPECT_EQ(world.race->lapTime, 0.0f);
        } else {
            // A row without a block must leave the cursor alone, or it would eat memory that other
            // load steps share.
            EXPECT_EQ(world.memCursor, memory.data() + 1) << c.level;
        }
    }
    // Too little left: reported, no block, the cursor where it was, the load step marked.
    ReportCapture capture;
    // Starting 100 bytes in leaves sizeof(RaceBlock) + 64 - 100, which is 36 bytes too few even
    // before any rounding.
    struct WorldInfo world{};
    world.memCursor = memory.data() + 100;
    world.memEnd = memory.data() + memory.size();
    world.levelNumber = RACE_LEVEL_MINES;
    RaceLevelLoad(&world);
    EXPECT_EQ(world.race, nullptr);
    EXPECT_EQ(world.memCursor, memory.data() + 100);
    EXPECT_TRUE(world.loadFailures & LOADSTEP_LEVEL_BLOCK);
    EXPECT_TRUE(capture.Has("Out of mem")) << capture.All();
}

TEST_F(RaceTest, TheRailProgressIsTheDistanceAlongTheRailsAndZeroWithoutThem) {
    LoadScene({});
    // Both characters stand at the same place and differ only in their rail position, so the
    // results show that progress is read from railPos and not from pos.
    GameObject* on = Make(TYPE, {0.0f, 1.0f, 0.0f});
    GameObject* off = Make(TYPE, {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(on && off && WorldInfo->rails);
    SockPos start;
    // Snaps to the start of rail 0 and walks 15 along it, which makes 15 the expected distance.
    // The rival tests place their characters the same way.
    SockSnap(WorldInfo->rails, &start, 0, 0, 0.0f);
    SockMoveAlong(WorldInfo->rails, &start, 15.0f, &on->railPos);
    off->railPos.sock = -1;
    EXPECT_NEAR(LevelRailProgress(on), 15.0f, 1e-3f);
    EXPECT_EQ(LevelRailProgress(off), 0.0f) << "on no rail";
    EXPECT_EQ(LevelRailProgress(nullptr), 0.0f);
    SockSys* rails = WorldInfo->rails;
    WorldInfo->rails = nullptr;
    EXPECT_EQ(LevelRailProgress(on), 0.0f) << "a level without rails";
    WorldInfo->rails = rails;
}

// The race number is 3 x (stage - 1) + (row - 26): row 28 at stage 3 gives 6 + 2 = 8. Only row 29
// sets an exit, back to 27 while stages remain and on to 30 from the third.
TEST_F(RaceTest, RaceNumbersAndExitsFollowTheRowAndStage) {
    struct Case {
        int level, stage, number, exit;
    } cases[] = {{27, 1, 1, -1}, {28, 1, 2, -1}, {29, 1, 3, 27}, {27, 2, 4, -1}, {28, 2, 5, -1},
                 {29, 2, 6, 27}, {27, 3, 7, -1}, {28, 3, 8, -1}, {29, 3, 9, 30}};
    for (const Case& c : cases) {
        Play(c.level);
        Race.stage = c.stage;
        // Set to -1 before each case, so an exit left by the case before cannot pass for this
        // one's.
        ExitLevelChoice = -1;
        LevelTable[c.level].modeStart();
        // The slot may be null, so it is tested before the call. Where it exists it runs after the
        // mode start, as in play.
        if (LevelTable[c.level].lateUpdate) LevelTable[c.level].lateUpdate();
        EXPECT_EQ(Race.raceNumber, c.number) << c.level << " " << c.stage;
        EXPECT_EQ(ExitLevelChoice, c.exit) << c.level << " " << c.stage;
    }
    // The last case left the stage at 3, so a result of 1 shows a real reset.
    RaceStageReset();
    EXPECT_EQ(RaceStage(), 1);
}

// The sizes fit 1 + (fraction - 0.7) / 0.3 with 1 as the floor. For 4.8 the fraction 0.8 gives
// 1.3333 and for 0.95 it gives 1.8333, while 4.5 and 9.0 fall under the floor. The number thus
// appears large and shrinks to normal size within the first 0.3 seconds of its second.
TEST_F(RaceTest, TheNumberShownIsTheWholeSecondsPlusOneWithItsPulse) {
    struct Case {
        float seconds;
        const char* text;
        float size;
    } cases[] = {{4.8f, "5", 1.3333f}, {4.5f, "5", 1.0f}, {0.95f, "1", 1.8333f}, {9.0f, "10", 1.0f}};
    for (const Case& c : cases) {
        char text[16];
        EXPECT_NEAR(RaceNumberLook(c.seconds, text, sizeof text), c.size, 1e-3f) << c.seconds;
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(RaceTest, TheFadesRiseOnAClearScreenAndTheTimeTicksOnceASecond) {
    // Both a lap time and a remaining time are needed for the time display; 9.5 lies in the last
    // ten seconds, where the tick sounds.
    block->lapTime = 60.0f;
    block->timeRemaining = 9.5f;
    FlowRecorder recorder;
    RaceHudFadeUpdate();
    // The fade gains 2 x DT a call, so it takes half a second to become full.
    EXPECT_NEAR(Race.timeFade, 2.0f * DT, 1e-6f);
    // The number kept for the tick is the whole seconds, 9, although the HUD's text for 9.5 would
    // read 10. The tick sounds when this number changes, not when the fade does.
    EXPECT_EQ(Race.shownNumber, 9);
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 1) << "the tick";
    RaceHudFadeUpdate();
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 1) << "the same second";
    block->timeRemaining = 8.9f;
    RaceHudFadeUpdate();
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 2);
    block->timeRemaining = 0.5f;
    RaceHudFadeUpdate();
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 2) << "no tick for 0";
    // More calls than the fade needs, to show that it stops at 1.
    for (int i = 0; i < 60; ++i) RaceHudFadeUpdate();
    EXPECT_FLOAT_EQ(Race.timeFade, 1.0f);

    // Row 27's panel between 1 and 6 seconds of the race; both players: the panel, no time.
    block->mode.timer = 3.0f;
    RaceHudFadeUpdate();
    EXPECT_GT(Race.panelFade, 0.0f);
    GameObject second{};
    // A second lead character stands for two players. The time and start fades then drop to 0 in
    // one call instead of falling gradually.
    LeadCharacter2 = &second;
    block->startCountdown = 2.0f;
    RaceHudFadeUpdate();
    EXPECT_EQ(Race.timeFade, 0.0f);
    EXPECT_EQ(Race.startFade, 0.0f);
    LeadCharacter2 = nullptr;
    // The countdown of 2 seconds set above is still there, so the start fade rises as soon as the
    // second player is gone.
    RaceHudFadeUpdate();
    EXPECT_GT(Race.startFade, 0.0f);

    // A covered screen zeroes all three.
    ScreenFade = 0.0f;
    RaceHudFadeUpdate();
    EXPECT_EQ(Race.panelFade + Race.timeFade + Race.startFade, 0.0f);

    // The HUD's counters run the fades every frame, ahead of their own gate: leaving for a level without a
    // HUD clears what the race left.
    ScreenFade = -0.1f;
    // Builds the fades up again. The assertion after it makes sure there is something to clear, as
    // the final check would otherwise prove nothing.
    for (int i = 0; i < 30; ++i) RaceHudFadeUpdate();
    ASSERT_GT(Race.panelFade + Race.timeFade + Race.startFade, 0.0f);
    LevelInfo* const savedInfo = CurrentLevelInfo;
    LevelInfo noHud{};
    CurrentLevelInfo = &noHud;
    WorldInfo->race = nullptr;
    HudCountersUpdate();
    // Put back before the check, because CurrentLevelInfo points at a local of this test.
    CurrentLevelInfo = savedInfo;
    EXPECT_EQ(Race.panelFade + Race.timeFade + Race.startFade, 0.0f);
}

// Names match without regard to case but must begin the word, so xlaptime is ignored. A maximum
// below the lap time is raised to it, as when laptime=40 comes alone. The attempts are cut to a
// whole number, 2.7 to 2, and inf and nan are read as 0.
TEST_F(RaceTest, SetLapTimeAndMushroomCollapseTakeTheirWordsOnce) {
    struct Case {
        std::vector<std::string> words;
        float lap, max, increment;
        int attempts;
    } cases[] = {
        {{"laptime=60"}, 60.0f, 60.0f, 0.0f, 0},
        {{"MAXLAPTIME=90", "laptime=60"}, 60.0f, 90.0f, 0.0f, 0},
        {{"laptime=40", "increment=5", "nattempts_per_increment=2.7"}, 40.0f, 40.0f, 5.0f, 2},
        {{"laptime=inf", "maxlaptime=nan"}, 0.0f, 0.0f, 0.0f, 0},
        {{"xlaptime=50"}, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        *block = RaceBlock{};
        Run(GameAIActSetLapTime, nullptr, c.words);
        EXPECT_FLOAT_EQ(block->lapTime, c.lap) << c.words[0];
        EXPECT_FLOAT_EQ(block->maxLapTime, c.max) << c.words[0];
        EXPECT_FLOAT_EQ(block->lapIncrement, c.increment) << c.words[0];
        EXPECT_EQ(block->attemptsPerIncrement, c.attempts) << c.words[0];
    }
    *block = RaceBlock{};
    // The first call fills the empty block; the later ones find a lap time that is not 0 and
    // change nothing.
    Run(GameAIActSetLapTime, nullptr, {"laptime=60"});
    Run(GameAIActSetLapTime, nullptr, {"laptime=30"});
    EXPECT_FLOAT_EQ(block->lapTime, 60.0f) << "only while the lap time is 0";
    Run(GameAIActSetLapTime, nullptr, {"laptime=30"}, 0);
    EXPECT_FLOAT_EQ(block->lapTime, 60.0f);

    // The collapse words are read once per race, so the init comes first and the action starts
    // from unread settings.
    RaceInitCollapse();
    EXPECT_EQ(Run(GameAIActMushroomCollapse, nullptr,
                  {"trigger_crash=10", "trigger_collapse=20", "time_available=20", "max_time_available=10",
                   "time_increment=2", "nattempts_per_increment=3"}),
              1);
    // A reference, not a copy: the check after the second Run sees whatever that call did to the
    // settings.
    const RaceCollapse& c = Race.collapse;
    EXPECT_EQ(c.paramsRead, 1);
    EXPECT_FLOAT_EQ(c.triggerCrash, 10.0f);
    EXPECT_FLOAT_EQ(c.triggerCollapse, 20.0f);
    EXPECT_FLOAT_EQ(c.timeAvailable, 20.0f);
    EXPECT_FLOAT_EQ(c.maxTimeAvailable, 20.0f) << "raised to the available time";
    EXPECT_EQ(c.attemptsPerIncrement, 3);
    Run(GameAIActMushroomCollapse, nullptr, {"trigger_crash=99"});
    EXPECT_FLOAT_EQ(c.triggerCrash, 10.0f) << "once per race";
}

// Speed is the covered share of the length over the lap time times the time factor. With a lap
// time of 10, the spline of 40 gives 4, and from 0.5 to the end it gives 2. A spline_end of 2 is
// cut to 1, so the fallback of 20 gives 2. A time factor of 0 leaves no time to divide by, and the
// speed becomes 1.
TEST_F(RaceTest, CreatePodStartsARacerOnlyWithAKnownTypeAndAUsableSpline) {
    block->lapTime = 10.0f;
    // The id is matched against kind, not against the index. Index 0 has kind 7, so the first
    // record of kind 0 is the empty index 1: id 0 picks that one and fails, although index 31 has
    // kind 0 and points.
    Line(0, 5, 7);   // kind 7, 40 long
    Line(31, 3, 0);  // the fallback: kind 0, 20 long
    Line(5, 1, 3);   // kind 3: one point only
    struct Case {
        const char* label;
        std::vector<std::string> words;
        bool made;
        int spline;
        float speed;
    } cases[] = {
        {"id -1", {"spline_id=-1", "type=type005"}, false, -1, 0},
        {"id 32", {"spline_id=32", "type=type005"}, false, -1, 0},
        {"unknown type", {"spline_id=7", "type=nobody"}, false, -1, 0},
        {"start = end", {"spline_id=7", "type=type005", "spline_start=0.5", "spline_end=0.5"}, false, -1, 0},
        {"one point", {"spline_id=3", "type=type005"}, false, -1, 0},
        {"kind match", {"spline_id=7", "type=type005"}, true, 0, 4.0f},
        {"fallback to the 32nd", {"spline_id=31", "type=type005", "spline_end=2"}, true, 31, 2.0f},
        {"id 0: the first of kind 0 is a record without points", {"spline_id=0", "type=type005"}, false, -1, 0},
        {"time factor 0", {"spline_id=7", "type=type005", "time_factor=0"}, true, 0, 1.0f},
        {"half the way, damaged", {"spline_id=7", "type=type005", "spline_start=0.5", "damaged", "pacemaker"}, true, 0,
         2.0f},
    };
    for (const Case& c : cases) {
        // Empties the racer table and frees the characters of the case before, so that each case
        // can be read from racers[0].
        block->mode = RaceModeState{};
        for (GameObject* racer : Racers()) racer->stateFlags = 0;
        Race.excluded = nullptr;
        // Success and refusal return the same 1; only the racer record tells them apart.
        EXPECT_EQ(Run(GameAIActCreatePod, nullptr, c.words), 1) << c.label;
        const RaceRacer& racer = block->mode.racers[0];
        EXPECT_EQ(racer.active == 1, c.made) << c.label;
        if (!c.made) continue;
        EXPECT_EQ(racer.spline, &block->splines[c.spline]) << c.label;
        EXPECT_NEAR(racer.speed, c.speed, 1e-4f) << c.label;
        ASSERT_NE(racer.character, nullptr);
        EXPECT_EQ(racer.character->markByte, 5);
        EXPECT_TRUE(racer.character->flagsB & GOB_PROBE_WHILE_DOWN);
        EXPECT_NEAR(racer.character->pos.x, racer.start * racer.spline->totalLength, 1e-3f) << c.label;
        // 0x4000 is a quarter of the 16-bit full turn.
        EXPECT_EQ(racer.character->yaw, 0x4000) << "heading along +x";
        // The expectation is derived from the label's text, so renaming a case can change what is
        // checked. The one case with this label carries both the damaged and the pacemaker word,
        // hence the flag and Race.excluded are expected together.
        const bool damaged = std::string(c.label).find("damaged") != std::string::npos;
        EXPECT_EQ((racer.character->flagsB & GOB_DIES_ON_PLAYER) != 0, damaged) << c.label;
        EXPECT_EQ(Race.excluded == racer.character, damaged) << c.label;
    }
}

// Worked through: from 0.25 to 0.75 of a spline of 40 is x = 10 to 30. The time is 0.5 x 2 = 1
// second, so the speed is 20.
TEST_F(RaceTest, ARacerCoversItsShareOfTheSplineInItsTimeOnceTheClockRuns) {
    block->lapTime = 2.0f;
    Line(0, 5, 1);  // 40 long
    Run(GameAIActCreatePod, nullptr, {"spline_id=1", "type=type005", "spline_start=0.25", "spline_end=0.75",
                                      "time_factor=0.5"});
    RaceRacer& racer = block->mode.racers[0];
    ASSERT_EQ(racer.active, 1);
    GameObject* c = racer.character;
    // The pod is made before the countdown is set, so the racer already stands at x = 10 and has
    // to stay there.
    block->startCountdown = 0.5f;
    LevelKind3Step(c);
    EXPECT_NEAR(c->pos.x, 10.0f, 1e-3f) << "the countdown holds it";
    block->startCountdown = 0.0f;
    const int frames = int(std::lround(0.5f * 2.0f / DT));  // time factor x lap time
    for (int i = 0; i < frames; ++i) LevelKind3Step(c);
    EXPECT_NEAR(c->pos.x, 30.0f, 0.05f);
    EXPECT_NEAR(c->vel.x, 20.0f, 1e-3f);
    // Steps past the end share: the racer must hold at 30 and not run on to the spline's end at
    // 40, keeping its heading.
    for (int i = 0; i < 30; ++i) LevelKind3Step(c);
    EXPECT_NEAR(c->pos.x, 30.0f, 1e-3f) << "it stops at its end";
    EXPECT_EQ(c->facingNow, 0x4000);

    // A racer whose character is gone is freed; the mode start removes the rest.
    RaceRacersStep();
    EXPECT_EQ(racer.active, 1);
    // The racer record only points at its character. Killing the character leaves the record
    // active until the next racers step notices and frees it.
    GameObjectKill(c, 3);
    RaceRacersStep();
    EXPECT_EQ(racer.active, 0);
    // Takes the slot just freed, which is why the new racer is found at index 0 again.
    Run(GameAIActCreatePod, nullptr, {"spline_id=1", "type=type005"});
    GameObject* next = block->mode.racers[0].character;
    ASSERT_NE(next, nullptr);
    RaceModeStartCollapse();
    EXPECT_EQ(next->lifeState, LIFE_DEAD);
    EXPECT_EQ(block->mode.racers[0].active, 0);
}

// Follows one clock through countdown, time-out, retries and finish. The sections build on each
// other: stage 1, which row 27's finish does not raise, is still the stage when row 29 begins.
TEST_F(RaceTest, TheClockCountsDownThenTimesOutOnceAndTheFinishMovesOn) {
    // The countdown belongs to row 27's first stage only.
    Race.stage = 2;
    RaceInitCollapse();
    EXPECT_EQ(block->startCountdown, 0.0f);
    Race.stage = 1;
    Play(RACE_LEVEL_BOOST);
    RaceInitBoost();
    EXPECT_EQ(block->startCountdown, 0.0f);
    Play(RACE_LEVEL_COLLAPSE);
    RaceInitCollapse();
    ASSERT_FLOAT_EQ(block->startCountdown, 3.0f);
    // The music event follows the clock: 1 in the countdown, 2 while the race runs, 3 once it is
    // finished.
    EXPECT_EQ(RaceMusicEvent(), 1);
    // Set after the init and before the mode start. The mode start leaves these lap settings
    // alone, which the retries below rely on.
    block->lapTime = 1.0f;
    block->maxLapTime = 1.6f;
    block->lapIncrement = 0.25f;
    block->attemptsPerIncrement = 2;
    RaceModeStartCollapse();
    int frames = 0;
    // The bound of 1000 frames keeps a countdown that never ends from hanging the test.
    while (block->startCountdown > 0.0f && frames < 1000) {
        RaceClockStep();
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 3.0f, 1.5f * DT);
    // The race timer stands still during the countdown, so the next step is the first to take DT
    // off the lap time.
    EXPECT_EQ(block->mode.timer, 0.0f);
    RaceClockStep();
    EXPECT_NEAR(block->timeRemaining, 1.0f - DT, 1e-5f);
    EXPECT_EQ(RaceMusicEvent(), 2);

    // The time runs out: once. Every second attempt out raises the lap time, at most to the maximum.
    const float lapTimes[] = {1.0f, 1.25f, 1.25f, 1.5f, 1.5f, 1.6f};
    for (int attempt = 1; attempt <= 6; ++attempt) {
        NextMode = -1;
        GameFailureFlags[0] = 0;
        // Runs on well past the time-out. If the time-out fired in more than one step, lapAttempts
        // would climb faster than the loop's own count.
        for (int i = 0; i < 200; ++i) RaceClockStep();
        EXPECT_EQ(block->mode.timedOut, 1);
        // Asking for the current mode again is how the race restarts.
        EXPECT_EQ(NextMode, CurrentMode);
        EXPECT_EQ(GameFailureFlags[0], 1);
        EXPECT_EQ(block->lapAttempts, attempt);
        EXPECT_FLOAT_EQ(block->lapTime, lapTimes[attempt - 1]) << "after attempt " << attempt;
        // Clears the time-out for the next round but keeps the attempts and the raised lap time.
        RaceModeStartCollapse();
    }

    // The lead in the finish area with time left: row 27 goes on to 28, once.
    AITriggerArea finish{};
    std::strcpy(finish.name, "race_finish");
    AISysLevel ai{};
    ai.areas = &finish;
    ai.areaCount = 1;
    // The area must be in the world before the mode start, since that call looks it up by name and
    // stores the pointer in mode.finish.
    WorldInfo->ai = &ai;
    block->lapTime = 0.0f;  // no limit
    RaceModeStartCollapse();
    ASSERT_EQ(block->mode.finish, &finish);
    GameObject lead{};
    lead.index = 3;
    LeadCharacter = &lead;
    RaceClockStep();
    EXPECT_EQ(block->mode.finished, 0);
    // Occupancy holds one bit per character index, so bit 3 puts the lead, whose index is 3, in
    // the area.
    finish.occupancy = uint64_t(1) << 3;
    NextLevel = -1;
    RaceClockStep();
    EXPECT_EQ(NextLevel, 28);
    EXPECT_EQ(RaceMusicEvent(), 3);
    // The lead is still in the area; only the finished mark keeps the next step from asking for
    // the level again.
    NextLevel = -1;
    RaceClockStep();
    EXPECT_EQ(NextLevel, -1) << "once";

    // Row 29: the finish raises the stage; after the third it ends at 30.
    Play(RACE_LEVEL_MINES);
    for (int stage = 1; stage <= 3; ++stage) {
        // A new mode start clears the finished mark. The late update then sets the exit for the
        // current stage, and it must run before the clock step that uses it and raises the stage.
        RaceModeStartMines();
        RaceLateUpdateMines();
        NextLevel = -1;
        RaceClockStep();
        EXPECT_EQ(NextLevel, stage < 3 ? 27 : 30) << stage;
        EXPECT_EQ(RaceStage(), stage < 3 ? stage + 1 : 3);
    }
    LeadCharacter = nullptr;
}

// The state goes from 0 (waiting) to 1 (the crash cut scene), 2 (the countdown), and then 3
// (escaped) or 4 (too slow).
TEST_F(RaceTest, TheCollapseRunsAtTheSecondStageOnceItsWordsAreRead) {
    Race.stage = 2;
    RaceInitCollapse();
    RaceModeStartCollapse();
    // Timer and progress are set after each mode start, which begins the collapse again at state
    // 0. Here 50 lies past the crash point at 40 and short of the collapse point at 60.
    block->mode.timer = 2.0f;
    block->mode.progress = 50.0f;
    RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 0) << "not before the words";
    Run(GameAIActMushroomCollapse, nullptr,
        {"trigger_crash=40", "trigger_collapse=60", "time_available=1", "max_time_available=1.5", "time_increment=1",
         "nattempts_per_increment=1"});
    RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 1);
    RaceCollapseStep();  // the level lacks cut scene 23: it counts as finished
    EXPECT_EQ(Race.collapse.state, 2);
    EXPECT_FLOAT_EQ(Race.collapse.countdown, 1.0f);
    block->mode.progress = 61.0f;
    RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 3) << "past the collapse point in time";
    RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 3) << "no structure, no end";

    // Too slow: the countdown runs out, the attempt counts and the time grows to its maximum.
    RaceModeStartCollapse();
    block->mode.timer = 2.0f;
    block->mode.progress = 50.0f;
    RaceCollapseStep();
    RaceCollapseStep();
    // 70 steps are more than the countdown of 1 second needs; the loop ends as soon as the state
    // leaves 2.
    for (int i = 0; i < 70 && Race.collapse.state == 2; ++i) RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 4);
    EXPECT_EQ(Race.collapse.attempts, 1);
    // 1 plus the increment of 1 would be 2, so the maximum of 1.5 applies.
    EXPECT_FLOAT_EQ(Race.collapse.timeAvailable, 1.5f);

    // The first stage has no collapse.
    Race.stage = 1;
    RaceModeStartCollapse();
    // The same timer as before, so the stage alone keeps the state at 0.
    block->mode.timer = 2.0f;
    RaceCollapseStep();
    EXPECT_EQ(Race.collapse.state, 0);
}

TEST_F(RaceTest, BoostsUnlockOnceAndATouchBoostsForTwoSeconds) {
    std::vector<FixtureSpecial> pads;
    for (int i = 1; i <= 10; ++i) {
        FixtureSpecial pad;
        // The zero is part of the prefix, not padding: the tenth name is boost010, not boost10.
        pad.name = "boost0" + std::to_string(i);
        pad.translate[0] = 20.0f * float(i);
        pads.push_back(pad);
    }
    Play(RACE_LEVEL_BOOST);
    // The scene must be loaded before the init, which looks the pads up by name and hides them
    // while they are locked.
    LoadScene(pads);
    RaceInitBoost();
    EXPECT_EQ(Race.boostState, 0);
    EXPECT_FALSE(ZeSpecialVisible(&Race.specials[9])) << "boost010 found and hidden";
    RaceModeStartBoost();
    // Marks the cut scene as started without playing it; the update takes that as the unlock and
    // writes it to the save record.
    CutSceneStartedFlags[RaceContentNames.boostCutScene] = 1;
    RaceUpdateBoost();
    EXPECT_EQ(Race.boostState, 2);
    EXPECT_TRUE(LevelSaveRecordOf(RACE_LEVEL_BOOST)->levelFlags & 1u);
    EXPECT_TRUE(ZeSpecialVisible(&Race.specials[0]));
    // Cleared so that the last check below can succeed only through the save record.
    CutSceneStartedFlags[RaceContentNames.boostCutScene] = 0;

    GameObject player{};
    player.lifeState = LIFE_ALIVE;
    // The pads stand 20 apart from x = 20. At 21 the player touches the first one, and at 30 he is
    // midway between two and touches none.
    player.pos = {21.0f, 0.0f, 0.0f};
    PlayerSlots[0] = &player;
    FlowRecorder recorder;
    RaceUpdateBoost();
    EXPECT_EQ(RaceBoostValue(), 1.5f);
    RaceUpdateBoost();
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 1) << "once per touch";
    player.pos = {30.0f, 0.0f, 0.0f};
    // The second update above was the last touch. After 119 more steps the boost still holds and
    // two steps later it is gone, which brackets the two seconds.
    for (int i = 0; i < 119; ++i) RaceUpdateBoost();
    EXPECT_EQ(RaceBoostValue(), 1.5f);
    RaceUpdateBoost();
    RaceUpdateBoost();
    EXPECT_EQ(RaceBoostValue(), 1.0f) << "two seconds after the last touch";
    PlayerSlots[0] = nullptr;

    // Saved: the next start shows them at once.
    RaceInitBoost();
    EXPECT_EQ(Race.boostState, 2);
}

// A part that ends puts its place in a queue, the drop turns the queue into mines, and the update
// grows them, removes those behind the camera and tests for contact.
TEST_F(RaceTest, MinesGrowVanishBehindTheCameraAndKnockOutWhatTheyTouch) {
    Play(RACE_LEVEL_MINES);
    RaceInit();
    RaceModeStartMines();
    GameObject* walker = Make(TYPE, {0.0f, 0.0f, 10.0f});
    GameObject* racer = Make(TYPE, {0.0f, 0.0f, 20.0f});
    GameObject* pacer = Make(TYPE, {0.0f, 0.0f, 30.0f});
    ASSERT_TRUE(walker && racer && pacer);
    // Mark 5 makes a character a computer racer; 0xff is the mark of one that is not.
    // Race.excluded names the racer that mines pass over.
    walker->markByte = 0xff;
    racer->markByte = 5;
    pacer->markByte = 5;
    Race.excluded = pacer;

    // Three parts end: their places become mines.
    Part parts[3] = {};
    // The first mine lies 0.8 beyond the walker's radius: out of reach when just dropped, within
    // reach at full size 1. The other two lie right on their racers.
    const float places[3][3] = {{0, 0, 10.0f + walker->radius + 0.8f}, {0, 0, 20.0f}, {0, 0, 30.0f}};
    for (int i = 0; i < 3; ++i) {
        ZeMtxIdentity(&parts[i].matrix);
        PartSetPosition(&parts[i], {places[i][0], places[i][1], places[i][2]});
        RaceMinePartEnded(&parts[i], 0);
    }
    RaceMinesDrop();
    EXPECT_EQ(Race.liveMines, 3);
    RaceMinesUpdate();
    // A mine gains DT in size an update and so needs a second to reach 1.
    EXPECT_NEAR(Race.mines[0].size, DT, 1e-6f);
    EXPECT_EQ(racer->removed, 1) << "touched at once: the racer leaves the race";
    EXPECT_EQ(racer->lifeState, LIFE_DEAD);
    EXPECT_EQ(walker->lifeState, LIFE_ALIVE) << "not reached yet";
    EXPECT_EQ(pacer->lifeState, LIFE_ALIVE) << "the excluded racer";
    for (int i = 0; i < 60; ++i) RaceMinesUpdate();
    EXPECT_FLOAT_EQ(Race.mines[0].size, 1.0f);
    EXPECT_NE(walker->lifeState, LIFE_ALIVE) << "the grown mine reaches it";

    // Behind the camera: gone at once.
    GameCamera->position = {0.0f, 0.0f, 25.0f};
    RaceMinesUpdate();
    EXPECT_EQ(Race.liveMines, 1);
    EXPECT_EQ(Race.mines[2].active, 1);

    // Nine parts in one frame: eight are queued (said once).
    for (int i = 0; i < 9; ++i) RaceMinePartEnded(&parts[0], 0);
    EXPECT_EQ(Race.mineQueueCount, RACE_MINE_QUEUE);
    EXPECT_TRUE(reports.Has("mine parts ended in one frame"));
}

// Two rounds with a fresh start between them. The messages are cleared at the top of each round,
// so a count of 1 in the second shows that the once-only marks were reset.
TEST_F(RaceTest, SixteenRacersAndSixtyFourMinesFitAndTheNextIsDroppedAndSaidOncePerLevel) {
    Play(RACE_LEVEL_MINES);
    RaceInit();
    RaceModeStartMines();
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        block->lapTime = 10.0f;
        Line(0, 5, 7);
        reports.Clear();
        // Two more than fit: both are refused, but the message must come once.
        for (int i = 0; i < RACE_RACERS + 2; ++i) Run(GameAIActCreatePod, nullptr, {"spline_id=7", "type=type005"});
        int active = 0;
        for (const RaceRacer& racer : block->mode.racers) active += racer.active;
        EXPECT_EQ(active, RACE_RACERS);
        int running = 0;
        // The last round's racers may still be in the table, dead but marked, so only living ones
        // are counted.
        for (GameObject* racer : Racers()) running += racer->lifeState == LIFE_ALIVE ? 1 : 0;
        EXPECT_EQ(running, RACE_RACERS) << "no character made for a racer left out";
        EXPECT_EQ(reports.Count("racers are on the course"), 1) << reports.All();

        // Mines: eight parts a frame; the queue of the frame after the table is full is dropped whole.
        Part part{};
        ZeMtxIdentity(&part.matrix);
        // Ahead of the camera and away from everything; no mine update runs here, so the count can
        // change only through the drop.
        PartSetPosition(&part, {0.0f, 0.0f, 500.0f});
        // 64 / 8 = 8 frames fill the table and the last two find it full. The queue is emptied
        // either way, or the refused parts would pile up into the next frame.
        for (int frame = 0; frame < RACE_MINES / RACE_MINE_QUEUE + 2; ++frame) {
            for (int i = 0; i < RACE_MINE_QUEUE; ++i) RaceMinePartEnded(&part, 0);
            RaceMinesDrop();
            EXPECT_EQ(Race.mineQueueCount, 0);
        }
        EXPECT_EQ(Race.liveMines, RACE_MINES);
        int live = 0;
        for (const RaceMine& mine : Race.mines) live += mine.active;
        EXPECT_EQ(live, RACE_MINES) << "the count agrees with the records";
        EXPECT_EQ(reports.Count("mines are live"), 1) << reports.All();

        // The next level says it again.
        RaceModeStartMines();
        RaceInit();
        RaceModeStartMines();
    }
}

// The rival wants the factor (distance ahead + 25) / 10 + 1 and moves toward it by 0.01 a call,
// within fixed limits. Separately it counts the time up to its next throw.
TEST_F(RaceTest, TheRivalPacesTheNearerPlayerAndLobsAMineEachSecond) {
    Play(RACE_LEVEL_MINES);
    LoadScene({FixtureSpecial{0, "mine", {0, 0, 0}}});
    RaceInit();
    GameObject* rival = Make(TYPE, {0.0f, 1.0f, 0.0f});
    GameObject* one = Make(TYPE, {15.0f, 1.0f, 0.0f});
    GameObject* two = Make(TYPE, {15.0f, 1.0f, 0.0f});
    ASSERT_TRUE(rival && one && two);
    // Sets the rail position and the world position to the same distance, as distance ahead is
    // measured along the rail and nearness in the world.
    auto onSock = [&](GameObject* o, float distance) {
        SockPos start;
        SockSnap(WorldInfo->rails, &start, 0, 0, 0.0f);
        SockMoveAlong(WorldInfo->rails, &start, distance, &o->railPos);
        o->pos = {distance, 1.0f, 0.0f};
    };
    onSock(rival, 0.0f);
    onSock(one, 15.0f);
    onSock(two, 15.0f);

    // The target: the nearer; the second on a tie; the one there is.
    struct Case {
        GameObject *first, *second;
        float firstX, secondX;
        GameObject* target;
    } cases[] = {{one, two, 15, 15, two}, {one, two, 10, 15, one}, {nullptr, two, 0, 15, two}, {one, nullptr, 15, 0, one}};
    for (const Case& c : cases) {
        PlayerSlots[0] = c.first;
        PlayerSlots[1] = c.second;
        // Only pos.x changes and the rail places stay at 15, so the same step to 1.01 is expected
        // whichever player is the nearer.
        if (c.first) c.first->pos.x = c.firstX;
        if (c.second) c.second->pos.x = c.secondX;
        rival->pushFactor = 1.0f;
        // 0 means the action is still running; the rival's never finishes while it has a
        // character.
        EXPECT_EQ(Run(GameAIActZorvak, rival, {}, 1), 0);
        // A target 15 ahead wants (15 + 25) / 10 + 1 = 5: the factor steps 0.01 toward it.
        const float expected = c.target ? 1.01f : 1.0f;
        EXPECT_NEAR(rival->pushFactor, expected, 1e-5f);
    }
    EXPECT_TRUE(rival->flagsA & GOA_UPDATE_SOCK_POS);
    EXPECT_TRUE(rival->flagsA & GOA_CURRENT_SPEED);
    EXPECT_EQ(rival->ai.controlSystem, 1);

    // The factor stays within 0.5 to 1.3.
    PlayerSlots[0] = one;
    PlayerSlots[1] = nullptr;
    // From 1.01 the limit is 29 steps away, so the remaining ones press against it.
    for (int i = 0; i < 100; ++i) Run(GameAIActZorvak, rival, {}, 0);
    EXPECT_FLOAT_EQ(rival->pushFactor, 1.3f);
    onSock(one, 0.0f);
    onSock(rival, 40.0f);
    // From 1.3 down to 0.5 is 80 steps. The wanted factor is (-40 + 25) / 10 + 1 = -0.5, below the
    // limit.
    for (int i = 0; i < 200; ++i) Run(GameAIActZorvak, rival, {}, 0);
    EXPECT_FLOAT_EQ(rival->pushFactor, 0.5f) << "40 ahead wants -0.5";

    // A mine part after more than a second.
    PartsReset();
    // The action keeps its throw clock in actionScratch. The many calls above have advanced it, so
    // it is zeroed and the parts are cleared before timing a throw.
    rival->ai.instance.actionScratch = 0.0f;
    auto alive = [] {
        int n = 0;
        for (int i = 0; i < PART_POOL_SIZE; ++i) n += (PartPool()[i].state & PARTS_ALIVE) ? 1 : 0;
        return n;
    };
    int frames = 0;
    while (alive() == 0 && frames < 200) {
        Run(GameAIActZorvak, rival, {}, 0);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 1.0f, 2.0f * DT);
    // The clock returns to exactly 0 at a throw and carries no remainder over.
    EXPECT_EQ(rival->ai.instance.actionScratch, 0.0f);
    // The thrown pieces' flag word and nothing more: it bounces as parts do until it comes to rest.
    for (int i = 0; i < PART_POOL_SIZE; ++i) {
        if (PartPool()[i].state & PARTS_ALIVE) {
            EXPECT_EQ(PartPool()[i].flags, 0x29Bu);
        }
    }
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(Run(GameAIActZorvak, nullptr, {}, 0), 1) << "no character: done";
}

// A race of one player: the party's second craft stands parked for player 2, out of the race. The rival
// throws at player 1's craft however near the parked one stands, and with no player's craft in the race
// throws at nothing.
TEST_F(RaceTest, TheRivalNeverTakesTheCraftParkedForPlayerTwo) {
    Play(RACE_LEVEL_MINES);
    LoadScene({FixtureSpecial{0, "mine", {0, 0, 0}}});
    RaceInit();
    // This class's TearDown does not touch VehicleLevel, so the test sets it back itself at the
    // end.
    VehicleLevel = 1;
    GameObject* rival = Make(TYPE, {15.0f, 1.0f, 0.0f});
    GameObject* one = Make(TYPE, {35.0f, 1.0f, 0.0f});
    GameObject* parked = Make(TYPE, {5.0f, 1.0f, 0.0f});
    ASSERT_TRUE(rival && one && parked);
    // GOS_PLAYER tells a craft that a player flies from a parked one. Both may sit in PlayerSlots,
    // so a filled slot alone proves nothing.
    one->stateFlags |= GOS_PLAYER;
    one->partySlot = 0;
    parked->partySlot = 1;
    // The rival at 15 has player 1's craft 20 ahead at 35 and the parked one 10 behind at 5. The
    // direction of the throw along x therefore tells which was chosen.
    for (GameObject* o : {rival, one, parked}) {
        SockPos start;
        SockSnap(WorldInfo->rails, &start, 0, 0, 0.0f);
        SockMoveAlong(WorldInfo->rails, &start, o->pos.x, &o->railPos);
    }
    struct Case {
        const char* what;
        GameObject* first;
        bool mine;  // a mine is thrown, toward player 1's craft (+x)
    } cases[] = {{"player 1 flies, the parked craft nearer", one, true}, {"only the parked craft", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerSlots[0] = c.first;
        PlayerSlots[1] = parked;
        PartsReset();
        rival->pushFactor = 1.0f;
        rival->ai.instance.actionScratch = 0.0f;
        const Part* thrown = nullptr;
        // 90 frames leave room for the throw that comes after about a second. The loop stops at
        // the first live part, before its velocity can change much.
        for (int frame = 0; frame < 90 && !thrown; ++frame) {
            Run(GameAIActZorvak, rival, {}, frame == 0);
            for (int i = 0; i < PART_POOL_SIZE; ++i)
                if (PartPool()[i].state & PARTS_ALIVE) thrown = &PartPool()[i];
        }
        ASSERT_EQ(thrown != nullptr, c.mine);
        if (thrown) {
            EXPECT_GT(thrown->velocity.x, 0.0f) << "thrown at the parked craft";
        } else {
            EXPECT_EQ(rival->pushFactor, 1.0f) << "paced against the parked craft";
        }
    }
    VehicleLevel = 0;
}

// The mines' race with the party's second craft: parked for player 2, a mine leaves it be; player 2's, a mine
// knocks it out and the race starts again as it does for player 1's, both craft back on their start places
// and player 2 still playing.
TEST_F(RaceTest, AMineKnocksOutPlayerTwosCraftAndTheRaceStartsAgainButLeavesAParkedOneBe) {
    Play(RACE_LEVEL_MINES);
    VehicleLevel = 1;
    GameObject* one = Make(TYPE, {0.0f, 0.0f, 0.0f});
    GameObject* two = Make(TYPE, {1.25f, 0.0f, 0.0f});
    ASSERT_TRUE(one && two);
    one->partySlot = 0;
    two->partySlot = 1;
    PlayerSlots[0] = one;
    PlayerSlots[1] = two;
    one->stateFlags |= GOS_PLAYER;
    // Both craft stand on their start places during the init and the first mode start, which is
    // where the restart's places come from.
    RaceInit();
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "player 2's craft" : "the parked craft");
        two->stateFlags = playing ? two->stateFlags | GOS_PLAYER : two->stateFlags & ~GOS_PLAYER;
        RaceModeStartMines();
        NextMode = -1;
        GameFailureFlags[0] = 0;
        // Both craft down the course, a grown mine under the second.
        one->pos = {0.0f, 0.0f, 30.0f};
        // The craft are 10 apart and a mine grows only to size 1, so the mine under the second
        // cannot reach the first.
        two->pos = {1.25f, 0.0f, 40.0f};
        two->spawnPos = two->pos;  // not its start place: only the race's restart puts it back there
        // Not the computer racers' mark, so a hit is judged as one on a player's craft.
        one->markByte = two->markByte = 0xff;
        Part part{};
        ZeMtxIdentity(&part.matrix);
        PartSetPosition(&part, two->pos);
        RaceMinePartEnded(&part, 0);
        RaceMinesDrop();
        // More than the second a mine needs to grow to full size.
        for (int frame = 0; frame < 70; ++frame) RaceMinesUpdate();
        EXPECT_EQ(one->lifeState, LIFE_ALIVE);
        if (!playing) {
            EXPECT_EQ(two->lifeState, LIFE_ALIVE) << "a parked craft is out of the race";
            EXPECT_EQ(NextMode, -1);
            // Skips the restart; the next round's own mode start brings both craft back from down
            // the course.
            continue;
        }
        EXPECT_NE(two->lifeState, LIFE_ALIVE);
        EXPECT_EQ(NextMode, CurrentMode) << "the race starts again";
        EXPECT_EQ(GameFailureFlags[0], 1);
        // The mode start: both craft on their start places, player 2 still in the race.
        RaceModeStartMines();
        EXPECT_FLOAT_EQ(one->pos.z, 0.0f);
        EXPECT_FLOAT_EQ(two->pos.x, 1.25f);
        EXPECT_FLOAT_EQ(two->pos.z, 0.0f);
        EXPECT_FLOAT_EQ(two->spawnPos.z, 0.0f) << "a knocked-out craft comes back on its start place";
        EXPECT_TRUE(two->stateFlags & GOS_PLAYER);
    }
    VehicleLevel = 0;
    NextMode = -1;
}

// Where a piece thrown from start with velocity v under gravity 10 is after t seconds.
ZeVec3 Thrown(const ZeVec3& start, const ZeVec3& v, float t) {
    // The 5 is half of gravity 10.
    return {start.x + v.x * t, start.y + v.y * t - 5.0f * t * t, start.z + v.z * t};
}
// The seconds until it comes down to height y.
float DownTo(const ZeVec3& start, const ZeVec3& v, float y) {
    // The later root of start.y + v.y t - 5 t^2 = y, that is, the way down. With v.y = 10 and no
    // drop it is (10 + 10) / 10 = 2 seconds. The height y must not lie above the top of the arc,
    // or the root is of a negative number.
    return (v.y + std::sqrt(v.y * v.y + 20.0f * (start.y - y))) / 10.0f;
}
// How far across it has come once it is down to height y, thrown at speed 20 at an elevation.
float RangeAt(float elevation, float drop) {
    // At 45 degrees on the flat this gives 14.14 x 2.83 = 40, the reach of speed 20.
    const ZeVec3 v = {20.0f * std::cos(elevation), 20.0f * std::sin(elevation), 0.0f};
    return v.x * DownTo({0, drop, 0}, v, 0.0f);
}

// The reach on the flat is speed squared over gravity, 400 / 10 = 40. The relative velocity is the
// target's motion as the thrower sees it, so a moving target has to be led.
TEST_F(RaceTest, TheMineIsThrownAtItsSpeedOnTheLowerArcOrAsFarAsItGoes) {
    // The rival's throw: speed 20, gravity -10. In reach (at most 40 across on the flat) the piece passes
    // through the target on the lower of the two arcs; out of reach it goes as far as a throw can.
    struct Case {
        const char* name;
        ZeVec3 start, target, relative;
        bool inReach;
    } cases[] = {
        {"25 ahead on the flat", {0, 1, 0}, {0, 1, 25}, {0, 0, 0}, true},
        {"20 across, 1.5 down", {0, 2, 0}, {20, 0.5f, 0}, {0, 0, 0}, true},
        {"10 ahead, 3 up", {0, 0, 0}, {0, 3, 10}, {0, 0, 0}, true},
        {"running away at 5", {0, 1.5f, 0}, {3, 0.5f, 20}, {0, 0, 5}, true},
        {"coming closer at 6", {0, 1.5f, 0}, {-2, 0.5f, 30}, {1, 0, -6}, true},
        {"400 ahead on the flat", {0, 1, 0}, {0, 1, 400}, {0, 0, 0}, false},
        {"400 ahead, 5 down", {0, 5, 0}, {0, 0, 400}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeVec3 v;
        RaceAimVelocity(&c.start, &c.target, &c.relative, 20.0f, -10.0f, &v);
        EXPECT_NEAR(std::sqrt(ZeVec3Dot(&v, &v)), 20.0f, 1e-3f) << "thrown at its speed";
        const float flat = std::sqrt(v.x * v.x + v.z * v.z);
        const float elevation = std::atan2(v.y, flat);
        if (c.inReach) {
            // The piece meets the (moving) target: its nearest pass within 3 s.
            float nearest = 1e9f, when = 0.0f;
            // Steps of a millisecond move the piece about 2 to 3 cm against the target, fine
            // enough for the 0.05 allowed below.
            for (float t = 0.0f; t < 3.0f; t += 1e-3f) {
                const ZeVec3 piece = Thrown(c.start, v, t);
                const ZeVec3 there = {c.target.x + c.relative.x * t, c.target.y, c.target.z + c.relative.z * t};
                const float d = ZeVec3Dist(&piece, &there, nullptr);
                if (d < nearest) nearest = d, when = t;
            }
            EXPECT_LT(nearest, 0.05f) << "at " << when << " s";
            // 0.7854 is 45 degrees in radians. On the flat the two arcs that hit lie on either
            // side of it.
            EXPECT_LT(elevation, 0.7854f) << "the lower arc";
        } else {
            // The farthest throw toward the target: a little higher or lower falls shorter.
            const float drop = c.start.y - c.target.y;
            // Comparing with neighbours 0.03 to each side avoids fixing the angle, which depends
            // on the drop: 45 degrees on the flat, but about 41.8 with 5 to fall.
            EXPECT_GT(RangeAt(elevation, drop), RangeAt(elevation + 0.03f, drop));
            EXPECT_GT(RangeAt(elevation, drop), RangeAt(elevation - 0.03f, drop));
            EXPECT_NEAR(v.x, 0.0f, 1e-4f) << "toward the target";
            EXPECT_GT(v.z, 0.0f);
        }
    }
    // Without speed or a downward pull nothing is thrown.
    const ZeVec3 start = {0, 0, 0}, target = {0, 0, 10};
    // Tries speed 0 with gravity, then speed 20 without it. A null relative velocity is accepted,
    // and v starts at 1, 1, 1 so that the zeros must have been written by the call.
    for (float speed : {0.0f, 20.0f}) {
        ZeVec3 v = {1, 1, 1};
        RaceAimVelocity(&start, &target, nullptr, speed, speed > 0.0f ? 0.0f : -10.0f, &v);
        EXPECT_EQ(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f, true) << speed;
    }
}

}  // namespace
