// The dogfight level: its block in level memory, the reset by progress, the fighters' flight, fall and
// end, the launchers, bolt hits, the guns' sounds, the doors, the shake near level geometry and the
// quad strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zerand.h"
#include "frontend/audio/dynamicmusic.h"
#include "game/camera/gamecamera.h"
#include "game/levels/dogfight.h"
#include "game/levels/levelmusic.h"
#include "game/objects/obstacle.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/terrain_ground.h"

namespace {

// Runs the dogfight's functions against a block the fixture owns, with time stepped by hand, one
// sixtieth of a second per update. A test lays splines, fighters or shots straight into the block,
// then steps either one fighter with DogfightFighterUpdate or the whole fight with
// DogfightFightersUpdate, and reads the same records back. The fight also reads globals
// (WorldInfo, PlayerSlots, GameCamera, FrameTime), so the fixture points them at its own data
// first. Launches work from a spline's current values, so SplineCopyCurrent has to follow any
// change to the configured ones.
constexpr float DT = 1.0f / 60.0f;

// The translation is row 3 of the matrix, so a fighter's place is read from there and not from its
// spline.
ZeVec3 At(const DogfightFighter& f) { return {f.matrix.m[3][0], f.matrix.m[3][1], f.matrix.m[3][2]}; }

// Owns everything the globals point to during a test: the block, two player objects and the data
// folder. Player 0 is the only one marked as playing; player 1 is present and active but not a
// player until a test says otherwise.
class Dogfight : public ::testing::Test {
protected:
    void SetUp() override {
        GameFlowReset();
        WorldsReset();
        PlatDataRootSet(dir.Path().c_str());
        FrameTime = DT;
        savedCamera = *GameCamera;
        // A thousand units from the origin, well beyond the 200 within which a shot sounds its
        // gun, so fights near the origin stay silent unless a test moves the camera.
        GameCamera->position = {0.0f, 0.0f, -1000.0f};
        GameCamera->forward = {0.0f, 0.0f, 1.0f};
        block = std::make_unique<DogfightBlock>();
        WorldInfo->levelNumber = DOGFIGHT_LEVEL;
        WorldInfo->dogfight = block.get();
        // The player objects have no initializer of their own, so health, partySlot and the rest
        // start from these zeros.
        std::memset(static_cast<void*>(players), 0, sizeof players);
        for (int i = 0; i < 2; ++i) {
            players[i].index = uint8_t(i);
            players[i].stateFlags = GOS_USED | GOS_ACTIVE;
            players[i].pos = {0.0f, 0.0f, 5000.0f};  // far from everything
            PlayerSlots[i] = &players[i];
        }
        players[0].stateFlags |= GOS_PLAYER;
        DogfightReset(block.get());
    }
    void TearDown() override {
        *GameCamera = savedCamera;
        // The block and the players die with the fixture, so the globals must let go of them here
        // or they would dangle into the next test.
        WorldInfo->dogfight = nullptr;
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        TerrainSetCurrent(nullptr);
        PlatDataRootSet(nullptr);
        GameFlowReset();
    }

    // A straight spline along +x from the origin, n points 10 apart, measured.
    FlightSpline* Line(int index, int points, int kind = 0) {
        FlightSpline& s = block->splines[index];
        // Starts from a default record, so a configured launch left by an earlier use of this
        // index is gone.
        s = FlightSpline{};
        s.pointCount = points;
        for (int i = 0; i < points; ++i) s.points[i] = {10.0f * float(i), 0.0f, 0.0f, 0.0f};
        s.kind = kind;
        // Measuring works on the points, so it comes after they are written. With 4 points they
        // lie at x = 0, 10, 20 and 30, a path of 30 units.
        SplineMeasureSegments(&s);
        return &s;
    }
    // A flying fighter on the spline at its start.
    DogfightFighter* Flying(FlightSpline* spline, int16_t type = DOGFIGHT_TYPE_FIRST + 1) {
        // Always record 0: a second call replaces the fighter of the first, and pointers from both
        // calls are the same.
        DogfightFighter* f = &block->fighters[0];
        *f = DogfightFighter{};
        ZeMtxIdentity(&f->matrix);
        f->spline = spline;
        f->target = spline->points[0];
        f->speed = 20.0f;
        f->type = type;
        // One hit brings it down: the update that sees damage takes this to 0.
        f->hitCounter = 1;
        // Tests that want fire at the first chance set this to 0 afterwards.
        f->fireTimer = 1.0f;
        f->active = 1;
        return f;
    }

    TempDir dir;
    std::unique_ptr<DogfightBlock> block;
    GameObject players[2];
    // The struct keyword is needed because the global pointer GameCamera hides the type of the
    // same name.
    struct GameCamera savedCamera{};
};

TEST_F(Dogfight, TheBlockIsCarvedAlignedForLevel86AndAShortShareIsReported) {
    // The 64 spare bytes leave room for the padding that alignment costs.
    std::vector<uint8_t> memory(sizeof(DogfightBlock) + 64);
    struct WorldInfo world{};
    // An odd address, so the first carve can only be aligned if the allocator moves the cursor up
    // itself.
    world.memCursor = memory.data() + 1;
    world.memEnd = memory.data() + memory.size();
    void* small = DogfightArenaAlloc(8, &world);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);

    // Past the end: reported, null, the cursor where it was; the load marks the level block.
    ReportCapture reports;
    // A request for the whole size cannot fit once 100 bytes are gone.
    world.memCursor = memory.data() + 100;
    uint8_t* before = world.memCursor;
    EXPECT_EQ(DogfightArenaAlloc(int(memory.size()), &world), nullptr);
    EXPECT_TRUE(reports.Has("Out of mem for Dalv S Level"));
    EXPECT_EQ(world.memCursor, before);
    // The cursor still stands at 100, which leaves sizeof(DogfightBlock) + 64 - 100 bytes: 36
    // short of the block, so the load fails too.
    world.levelNumber = DOGFIGHT_LEVEL;
    DogfightLevelLoad(&world);
    EXPECT_EQ(world.dogfight, nullptr);
    EXPECT_TRUE(world.loadFailures & LOADSTEP_LEVEL_BLOCK);

    // Other levels carve nothing; level 86 its block.
    world.loadFailures = 0;
    // Back at the start, the block fits again with its padding; the cursor must still be here
    // after level 85's load.
    world.memCursor = memory.data();
    world.levelNumber = 85;
    DogfightLevelLoad(&world);
    EXPECT_EQ(world.dogfight, nullptr);
    EXPECT_EQ(world.memCursor, memory.data());
    world.levelNumber = DOGFIGHT_LEVEL;
    DogfightLevelLoad(&world);
    EXPECT_NE(world.dogfight, nullptr);
    EXPECT_EQ(world.loadFailures, 0u);
}

TEST_F(Dogfight, TheResetTakesItsMarkersAndTheWingmenSideFromTheProgress) {
    // The progress of 500 lies past 435, where the wingmen's offset changes from -3 to 2.
    struct Case {
        float progress;
        float marker1, marker2, wingman;
    } cases[] = {{0.0f, 0.0f, 0.0f, -3.0f}, {200.0f, 59.2f, 94.57852f, -3.0f}, {500.0f, 131.1f, 209.4467f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        block->progress[0] = c.progress;
        // A fighter left flying from before, which the reset has to end.
        block->fighters[5].active = 1;
        DogfightReset(block.get());
        EXPECT_FLOAT_EQ(block->marker1, c.marker1);
        EXPECT_FLOAT_EQ(block->marker2, c.marker2);
        // The third marker is the second, less one frame, scaled by about 1.5976: (94.57852 -
        // 0.01667) * 1.5976 is about 151.07. At a second marker of 0 it stays 0 and does not go
        // negative.
        const float third = c.marker2 > 0.0f ? (c.marker2 - DT) * 94.97742f / 59.449684f : 0.0f;
        EXPECT_FLOAT_EQ(block->marker3, third);
        EXPECT_FLOAT_EQ(block->wingmanOffset, c.wingman);
        EXPECT_EQ(block->fighters[5].active, 0);
        EXPECT_GE(block->shakeCountdown, 3.0f);
        EXPECT_LT(block->shakeCountdown, 13.0f);
    }
    // A lies beyond B by a tenth of their distance.
    EXPECT_NEAR(block->pointA.x, -1456.9f + 1.1f * (-141.0f + 1456.9f), 1e-2f);
    // Worked out, x is -1456.9 + 1.1 * 1315.9 = -9.41 and z is -394 - 1.1 * 640 = -1098.
    EXPECT_NEAR(block->pointA.z, -394.0f + 1.1f * (-1034.0f + 394.0f), 1e-2f);
    EXPECT_NEAR(block->length * block->inverseLength, 1.0f, 1e-6f);
}

TEST_F(Dogfight, AShotDownFighterFallsForTwoSecondsButOnAKindSplineFliesOn) {
    FlightSpline* plain = Line(0, 10);
    DogfightFighter* f = Flying(plain);
    // Set by hand to what a bolt hit leaves behind; the hit takes effect in the next update.
    f->damageTimer = 1;
    DogfightFighterUpdate(block.get(), f, block->shots);
    EXPECT_EQ(f->hitCounter, 0);
    // The update that takes the hit also counts its own frame off the fall, so 2 - 1/60, about
    // 1.983 seconds, remain.
    EXPECT_NEAR(f->fallTime, 2.0f - DT, 1e-5f);
    // Starts at 1 for the update above. The fall takes about 120 updates, and the cap of 1000
    // keeps a fighter that never ends from hanging the test.
    int frames = 1;
    while (f->active && frames < 1000) {
        DogfightFighterUpdate(block.get(), f, block->shots);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 2.0f, 2.0f * DT);

    // Kind 84: the hit counter stays 0, each damaged update kicks it, and it goes on along its path.
    FlightSpline* kind84 = Line(1, 10, 84);
    f = Flying(kind84);
    // Three hits against a counter that began at 1: it must stop at 0 and not go below, with the
    // fighter active after each.
    for (int hit = 0; hit < 3; ++hit) {
        f->damageTimer = 1;
        DogfightFighterUpdate(block.get(), f, block->shots);
        EXPECT_EQ(f->hitCounter, 0);
        EXPECT_EQ(f->active, 1);
    }
    const float t = f->t;
    for (int i = 0; i < 60; ++i) DogfightFighterUpdate(block.get(), f, block->shots);
    EXPECT_EQ(f->active, 1);
    EXPECT_GT(f->t, t);
}

// A dogfight of one player: the party's second craft stands parked for player 2, out of the fight. No
// fighter locks on it or aims at it, and a shot passes through it; player 1's craft in its place is locked
// on and hit.
TEST_F(Dogfight, TheCraftParkedForPlayerTwoIsNeitherLockedOnNorHit) {
    VehicleLevel = 1;
    players[1].partySlot = 1;  // parked: in player 2's slot, not playing
    // Three each, so that a single hit shows as 2.
    players[0].health = players[1].health = 3;
    FlightSpline* spline = Line(0, 20);
    // A fighter flying along +x, a craft 20 ahead of it.
    auto lockOn = [&](int slot) {
        // A fresh fighter for each call, so no lock carries over from the one before.
        DogfightFighter* f = Flying(spline);
        for (GameObject& p : players) p.pos = {0.0f, 0.0f, 5000.0f};
        players[slot].pos = {20.0f, 0.0f, 0.0f};
        DogfightFighterUpdate(block.get(), f, block->shots);
        // The lock is the player's slot plus one: 0 is no lock, 1 is slot 0 and 2 is slot 1.
        return f->lock;
    };
    EXPECT_EQ(lockOn(1), 0) << "locked on the parked craft";
    EXPECT_EQ(lockOn(0), 1);
    // A lock taken while player 2 played, then they dropped out: no shot at the craft left parked.
    DogfightFighter* f = Flying(spline);
    players[1].pos = {60.0f, 0.0f, 0.0f};
    // Forced by hand, since the fighter would not take this lock itself. The 120 updates below are
    // two seconds, longer than the fireTimer of 1 that Flying sets.
    f->lock = 2;
    for (int frame = 0; frame < 120; ++frame) DogfightFighterUpdate(block.get(), f, block->shots);
    for (const DogfightShot& shot : block->shots) EXPECT_EQ(shot.active, 0) << "fired at the parked craft";
    // A shot through each craft.
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        // With the table emptied, the next spawn lands in record 0, which is the one checked
        // below.
        for (DogfightShot& shot : block->shots) shot = DogfightShot{};
        for (GameObject& p : players) p.pos = {0.0f, 0.0f, 5000.0f};
        players[slot].pos = {0.0f, 0.0f, 100.0f};
        ZeMtx at;
        ZeMtxIdentity(&at);
        at.m[3][2] = 100.0f;
        // Motion is in units per second, so in one update the shot moves 1/60 of a unit and is
        // still on the craft. Its life of one second cannot run out either, so only a hit can end
        // it.
        const ZeVec4 motion = {0.0f, 0.0f, 1.0f, 0.0f};
        ASSERT_EQ(DogfightShotSpawn(&at, 0, block->shots, &motion, 1.0f, 0, DOGFIGHT_TYPE_FIRST), 1);
        DogfightFightersUpdate(block.get());
        EXPECT_EQ(block->shots[0].active, slot == 1 ? 1 : 0);
        EXPECT_EQ(players[slot].health, slot == 1 ? 3 : 2);
    }
    VehicleLevel = 0;
}

TEST_F(Dogfight, AFighterEndsInTheUpdateItsPathPassesItsEnd) {
    // Two points, at x = 0 and x = 10, so the last point comes within 5 units when the fighter is
    // at x = 5.
    FlightSpline* line = Line(0, 2);
    DogfightFighter* f = Flying(line);
    int frames = 0;
    while (f->active && frames < 2000) {
        DogfightFighterUpdate(block.get(), f, block->shots);
        ++frames;
    }
    EXPECT_EQ(f->active, 0);
    EXPECT_NEAR(At(*f).x, 5.0f, 1.0f) << "it ends once the last point is within 5 units";
}

TEST_F(Dogfight, ASplineLaunchesItsFightersOneEveryHalfSecondOnceTheProgressReachesIt) {
    FlightSpline* line = Line(3, 4, 2);
    // The progress at which this spline launches; configuredInt is how many fighters it sends.
    line->configuredValue = 100.0f;
    line->configuredInt = 2;
    line->secondValue = 0.0f;
    // Launching uses up the current values and leaves the configured ones, so they are copied once
    // the configured ones are set.
    SplineCopyCurrent(block->splines, DOGFIGHT_SPLINES);
    block->progress[0] = 99.0f;
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(block->fighters[0].active, 0) << "not yet";
    block->progress[0] = 100.0f;
    DogfightFightersUpdate(block.get());
    // The launcher takes over the whole count at once, so the spline reads 0 although its second
    // fighter is still to come.
    EXPECT_EQ(line->currentInt, 0);
    const DogfightFighter& first = block->fighters[0];
    ASSERT_EQ(first.active, 1);
    // The spline's kind, 2 here, is added to the first fighter type.
    EXPECT_EQ(first.type, DOGFIGHT_TYPE_FIRST + 2);
    EXPECT_FLOAT_EQ(first.speed, 20.0f);
    EXPECT_EQ(first.hitCounter, 1);
    EXPECT_EQ(first.wingmenLeft, 1);
    EXPECT_EQ(first.spline, line);
    int frames = 0;
    while (!block->fighters[1].active && frames < 100) {
        DogfightFightersUpdate(block.get());
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 0.5f, 1.5f * DT);
    // Another second, time enough for two more launches if the launcher had not stopped at its
    // count.
    for (int i = 0; i < 60; ++i) DogfightFightersUpdate(block.get());
    EXPECT_EQ(block->fighters[2].active, 0) << "two fighters, then the launcher is free";
    EXPECT_EQ(block->launchers[0].spline, nullptr);

    // Nine splines at once: eight launchers, the ninth waits (said once).
    ReportCapture reports;
    DogfightReset(block.get());
    // The first spline would otherwise launch again and make ten.
    line->configuredInt = 0;
    for (int s = 0; s < 9; ++s) Line(10 + s, 2)->configuredInt = 1;
    SplineCopyCurrent(block->splines, DOGFIGHT_SPLINES);
    auto waiting = [&] {
        int n = 0;
        // Each spline asks for one fighter, so the sum of what is left counts the splines no
        // launcher has taken: 9 - 8 = 1 after the first update.
        for (const FlightSpline& spline : block->splines) n += spline.currentInt;
        return n;
    };
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(waiting(), 1) << "one spline waits for a launcher";
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(waiting(), 0) << "the launchers freed after their one launch take it";
    EXPECT_EQ(reports.Count("launchers are busy"), 1) << reports.All();
}

TEST_F(Dogfight, WithAllNinetySixFightersFlyingALaunchAndAWingmanAreDroppedAndSaidOnce) {
    FlightSpline* flying = Line(0, 40);
    // Fills every record by hand, so neither a launch nor a wingman can find a free one. The
    // fireTimer of 100 seconds outlasts the whole test.
    for (DogfightFighter& f : block->fighters) {
        f = DogfightFighter{};
        ZeMtxIdentity(&f.matrix);
        f.spline = flying;
        f.target = flying->points[0];
        f.speed = 20.0f;
        f.type = DOGFIGHT_TYPE_FIRST;
        f.hitCounter = 1;
        f.fireTimer = 100.0f;
        f.active = 1;
    }
    // This fighter is owed a wingman, the second request that finds no room; both drops together
    // must give one report.
    block->fighters[7].wingmenLeft = 1;
    FlightSpline* waiting = Line(1, 4, 2);
    waiting->configuredValue = 0.0f;
    waiting->configuredInt = 3;
    SplineCopyCurrent(block->splines, DOGFIGHT_SPLINES);
    ReportCapture reports;
    // Twenty updates are a third of a second, so the next launch, half a second after the first,
    // is not yet due.
    for (int i = 0; i < 20; ++i) DogfightFightersUpdate(block.get());  // the first launch comes at once
    int active = 0, onTheLaunch = 0;
    for (const DogfightFighter& f : block->fighters) {
        active += f.active;
        onTheLaunch += (f.active && f.spline == waiting) ? 1 : 0;
    }
    EXPECT_EQ(active, DOGFIGHT_FIGHTERS);
    EXPECT_EQ(onTheLaunch, 0) << "no flying record is taken over";
    EXPECT_EQ(reports.Count("fighter records are flying"), 1) << reports.All();

    // The dropped launch holds nothing up: the next one, half a second on, takes a freed record.
    for (int i = 0; i < 10; ++i) block->fighters[i].active = 0;
    // Forty updates in all, about 0.67 seconds: past the second launch at 0.5 but short of a third
    // at 1.0.
    for (int i = 0; i < 20; ++i) DogfightFightersUpdate(block.get());
    onTheLaunch = 0;
    for (const DogfightFighter& f : block->fighters) onTheLaunch += (f.active && f.spline == waiting) ? 1 : 0;
    EXPECT_GE(onTheLaunch, 1);
}

TEST_F(Dogfight, ABoltWithinReachOfAFighterDamagesItAndEnds) {
    DogfightFighter* f = Flying(Line(0, 4));
    // Moved off its path on purpose: the bolt is tested against the matrix, not the spline.
    f->matrix.m[3][0] = 50.0f;
    // These points are 2, 1 and about 1.41 units from the fighter, while those of the far bolt are
    // 10, 5 and 3 away.
    const ZeVec3 near[3] = {{48.0f, 0, 0}, {49.0f, 0, 0}, {51.0f, 1.0f, 0}};
    const ZeVec3 far[3] = {{40.0f, 0, 0}, {45.0f, 0, 0}, {47.0f, 0, 0}};
    EXPECT_EQ(DogfightBoltHit(far, 0.0f), 0);
    EXPECT_EQ(f->damageTimer, 0);
    EXPECT_EQ(DogfightBoltHit(near, 0.0f), 1);
    // The bolt only marks the damage; the fighter's own update is what takes it off the hit
    // counter.
    EXPECT_EQ(f->damageTimer, 1);
    WorldInfo->dogfight = nullptr;
    EXPECT_EQ(DogfightBoltHit(near, 0.0f), 0) << "no dogfight, no fighters";
}

TEST_F(Dogfight, AShotSoundsItsGunOnlyWithinTwoHundredUnitsOfTheCamera) {
    // With the camera at the origin, the x of the shot's matrix is its distance.
    GameCamera->position = {0.0f, 0.0f, 0.0f};
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    const ZeVec4 motion = {0.0f, 0.0f, 60.0f, 0.0f};
    // 199 and 201 sit on either side of the limit. The wingman type is silent even at 10 units, so
    // the type matters as well as the distance.
    struct Case {
        float distance;
        int type, sounds;
    } cases[] = {{150.0f, DOGFIGHT_TYPE_FIRST, 1}, {199.0f, DOGFIGHT_TYPE_LAST, 1}, {201.0f, DOGFIGHT_TYPE_FIRST, 0},
                 {10.0f, DOGFIGHT_TYPE_WINGMAN, 0}};
    for (const Case& c : cases) {
        // A new recorder for each case, so every count starts from zero.
        FlowRecorder recorder;
        matrix.m[3][0] = c.distance;
        ASSERT_EQ(DogfightShotSpawn(&matrix, 0, block->shots, &motion, 2.5f, 1, c.type), 1);
        EXPECT_EQ(recorder.Count("PlaySfxByName"), c.sounds) << c.distance;
    }
    const DogfightShot& shot = block->shots[0];
    EXPECT_FLOAT_EQ(shot.life, 2.5f);
    EXPECT_EQ(shot.heavy, 1);
    EXPECT_FLOAT_EQ(shot.matrix.m[3][0], 150.0f) << "turned in place";
    EXPECT_NEAR(shot.matrix.m[1][2], 1.0f, 1e-5f) << "a quarter turn about x";

    // A full table takes no more (said once).
    ReportCapture reports;
    // The four cases above already hold records, so this loop fills the table and its last calls
    // are refused. Those refusals and the one below share a single report.
    for (int i = 0; i < DOGFIGHT_SHOTS; ++i) DogfightShotSpawn(&matrix, 0, block->shots, &motion, 1.0f, 0, -286);
    EXPECT_EQ(DogfightShotSpawn(&matrix, 0, block->shots, &motion, 1.0f, 0, -286), 0);
    EXPECT_EQ(reports.Count("shots are flying"), 1);
}

TEST_F(Dogfight, AFighterLocksOnAPlayerInFrontAndFiresAtIt) {
    FlightSpline* line = Line(0, 20);
    DogfightFighter* f = Flying(line, DOGFIGHT_TYPE_FIRST);
    f->fireTimer = 0.0f;
    f->wingmenLeft = 0;
    players[0].pos = {60.0f, 0.0f, 0.0f};
    players[0].lifeState = LIFE_ALIVE;
    // Stops at the first shot, so the one examined below has not been followed by others; the cap
    // is two seconds.
    for (int i = 0; i < 120 && !f->fired; ++i) DogfightFighterUpdate(block.get(), f, block->shots);
    EXPECT_EQ(f->lock, 1);
    ASSERT_EQ(f->fired, 1);
    const DogfightShot& shot = block->shots[0];
    EXPECT_EQ(shot.active, 1);
    // Shots fly at about 60 units a second. The player is straight ahead along x, so nearly all of
    // that speed must be in x.
    EXPECT_GT(shot.motion.x, 59.0f) << "straight at the player";
    EXPECT_EQ(shot.type, DOGFIGHT_TYPE_FIRST);
    EXPECT_EQ(shot.heavy, 1);

    // Shots fly by their motion and end with their life.
    const float x = shot.matrix.m[3][0];
    // Two frames of life: the first update moves the shot by 60 / 60 = 1 unit, the second ends it.
    block->shots[0].life = 2.0f * DT;
    DogfightFightersUpdate(block.get());
    EXPECT_NEAR(block->shots[0].matrix.m[3][0], x + 60.0f * DT, 1e-3f);
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(block->shots[0].active, 0);
}

TEST_F(Dogfight, WingmenFlyBesideTheirLeaderAndNeverFire) {
    FlightSpline* line = Line(0, 20);
    DogfightFighter* f = Flying(line, DOGFIGHT_TYPE_WINGMAN);
    // Given a lock, a timer at zero and a player ahead, so only its type can keep it from firing.
    f->lock = 1;
    f->fireTimer = 0.0f;
    players[0].pos = {30.0f, 0.0f, 0.0f};
    for (int i = 0; i < 30; ++i) DogfightFighterUpdate(block.get(), f, block->shots);
    EXPECT_EQ(f->fired, 0);
    for (const DogfightShot& shot : block->shots) EXPECT_EQ(shot.active, 0);
    EXPECT_NEAR(f->target.y, -3.0f, 0.1f) << "below the path until the first player passes 435";
    // Just past 435, the offset changes in the next wingman's update. It is kept in the block, so
    // all wingmen share it.
    block->progress[0] = 436.0f;
    DogfightFighterUpdate(block.get(), f, block->shots);
    EXPECT_FLOAT_EQ(block->wingmanOffset, 2.0f);
}

TEST_F(Dogfight, TheDoorsOpenAsThePlayersPassTheirMarks) {
    // Two level objects without parts: an open marks them at once.
    std::vector<uint8_t> list(2 * sizeof(LevelObject));
    // The list is raw bytes with the two records built back to back, so recordSize is also the
    // step from one to the next.
    LevelObject* b = new (list.data()) LevelObject{};
    LevelObject* c = new (list.data() + sizeof(LevelObject)) LevelObject{};
    std::strcpy(b->name, "DOOR_TO_B");
    std::strcpy(c->name, "door_to_c");
    b->recordSize = c->recordSize = sizeof(LevelObject);
    WorldInfo->levelObjects = b;
    WorldInfo->levelObjectCount = 2;
    // Reset again now that the objects are in WorldInfo; the one in SetUp ran before they existed.
    DogfightReset(block.get());
    struct Case {
        float progress;
        // The cases must rise, because an opened door keeps its flag into the next one.
        bool b, c;
    } cases[] = {{196.0f, false, false}, {196.5f, true, false}, {435.5f, true, true}};
    for (const Case& k : cases) {
        // Only the second slot's progress is written and the first stays at 0, so the doors answer
        // to either player.
        block->progress[1] = k.progress;
        DogfightFightersUpdate(block.get());
        EXPECT_EQ((b->flags & LOF_OPENING) != 0, k.b) << k.progress;
        EXPECT_EQ((c->flags & LOF_OPENING) != 0, k.c) << k.progress;
    }
    // The list is local to this test, so WorldInfo must drop it before it is freed.
    WorldInfo->levelObjects = nullptr;
    WorldInfo->levelObjectCount = 0;
}

TEST_F(Dogfight, TheShakeGrowsAsThePlayersFighterNearsLevelGeometry) {
    // The figures fit n = 1 - distance / 35: the multiplier is n / 2, the speed 1 + 5n and the
    // rumble n / 2 held to 0.35. At 20 units n is 0.4286, giving 0.2143 and 3.1429; at 5 the
    // rumble would be 0.4286 and is cut to 0.35; at 35 nothing is left.
    struct Case {
        float distance;
        bool shakes;
        float multiplier, speed, rumble;
    } cases[] = {{20.0f, true, 0.2143f, 3.1429f, 0.2143f}, {5.0f, true, 0.4286f, 5.2857f, 0.35f},
                 {35.0f, false, 0, 0, 0}};
    for (const Case& c : cases) {
        float shake[3] = {}, rumble = 0.0f;
        EXPECT_EQ(DogfightShakeValues(c.distance, 0.0f, shake, &rumble), c.shakes ? 1 : 0) << c.distance;
        if (!c.shakes) continue;
        EXPECT_NEAR(shake[0], c.multiplier, 1e-3f);
        EXPECT_FLOAT_EQ(shake[1], 0.2f);
        EXPECT_NEAR(shake[2], c.speed, 1e-3f);
        EXPECT_NEAR(rumble, c.rumble, 1e-3f);
    }

    // Over a floor: the probe's sphere (0.5) touches it half a unit early.
    constexpr int BYTES = 4 << 20;
    uint8_t* memory = static_cast<uint8_t*>(ZE_ALLOC(BYTES));
    ASSERT_NE(memory, nullptr);
    // The terrain moves this cursor as it carves, while memory keeps the start of the allocation
    // for freeing.
    uint8_t* top = memory;
    TerrainLevelReset();
    const bool ground = TerrainGroundStart(dir, {{TerFloor(-100, -100, 100, 100, 0.0f)}}, &top, memory + BYTES);
    // Freed before the assertion, because a failed ASSERT returns from the test at once.
    if (!ground) ZE_FREE(memory);
    ASSERT_TRUE(ground);
    WorldInfo->areaNumber = DOGFIGHT_AREA_SHAKE;
    // Far from running out, so the random shake cannot mix with the one measured here.
    block->shakeCountdown = 100.0f;
    // The height of 20.5 less the sphere's 0.5 gives a distance of 20, the first case of the table
    // above.
    players[0].pos = {0.0f, 20.5f, 0.0f};
    GameCamera->shakeMultiplier = 0.0f;
    DogfightProximityShake();
    EXPECT_NEAR(GameCamera->shakeMultiplier, 0.2143f, 1e-3f);
    EXPECT_NEAR(GameCamera->shakeSpeed, 3.1429f, 1e-3f);

    // Nobody in either slot: no probes, only the random shake's countdown.
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    GameCamera->shakeMultiplier = 0.0f;
    // Half a frame is left, so the countdown runs out in this one call and a new one of at least 3
    // seconds is drawn.
    block->shakeCountdown = DT / 2.0f;
    DogfightProximityShake();
    EXPECT_FLOAT_EQ(GameCamera->shakeMultiplier, 0.2f) << "the random shake";
    EXPECT_GE(block->shakeCountdown, 3.0f);
    // The terrain lives in this memory, so it is detached before the memory is freed.
    TerrainSetCurrent(nullptr);
    ZE_FREE(memory);
}

TEST_F(Dogfight, TheStripWindowKeepsToTheSourceAndAFlatFirstQuadChangesNothing) {
    // A 2 x 2 source: four unit quads in a row along x.
    std::vector<ZeVec3> corners[4];
    // The source is kept by corner and not by quad: stream 0 holds the first corner of every quad,
    // and so on. Quad 2 has its corners at x 2, 3, 3, 2 and z 0, 0, 1, 1.
    for (int q = 0; q < 4; ++q) {
        const float x = float(q);
        corners[0].push_back({x, 0, 0});
        corners[1].push_back({x + 1, 0, 0});
        corners[2].push_back({x + 1, 0, 1});
        corners[3].push_back({x, 0, 1});
    }
    DogfightStripSource source{{corners[0].data(), corners[1].data(), corners[2].data(), corners[3].data()}, 4};
    const std::vector<ZeVec3> before = corners[0];
    DogfightStripRecord record{0, 0.5f};
    DogfightQuadStripAdjust(8, 4, 4, &record, &source);
    EXPECT_EQ(corners[0][0].x, before[0].x) << "kinds other than 5 do nothing";
    DogfightQuadStripAdjust(8, 4, 5, &record, &source);  // 32 quads about quad 0: clipped to the four
    // Each quad keeps its centre; the ratio 0.5 gives a = 7.5 and b = 4.8 along the unit diagonals.
    for (int q = 0; q < 4; ++q) {
        ZeVec3 centre = {0, 0, 0};
        for (auto& stream : corners) ZeVec3Add(&centre, &centre, &stream[q]);
        EXPECT_NEAR(centre.x / 4.0f, float(q) + 0.5f, 1e-4f) << q;
        EXPECT_NEAR(centre.z / 4.0f, 0.5f, 1e-4f) << q;
    }
    const float r = std::sqrt(0.5f);
    // Corner 1 of quad 0 moves out from the centre at 0.5 by (7.5 + 4.8) * 0.7071, which puts it
    // at about x = 9.197.
    EXPECT_NEAR(corners[1][0].x, 0.5f + 7.5f * r + 4.8f * r, 1e-3f);

    // A first quad whose diagonal has no length changes nothing.
    for (auto& stream : corners) stream[2] = {2, 0, 0};
    const std::vector<ZeVec3> kept = corners[1];
    // Picks the quad whose four corners were just put on one point. With no diagonal to take a
    // direction from, the whole window stays as it is, not only that quad.
    record.firstQuad = 2;
    DogfightQuadStripAdjust(8, 4, 5, &record, &source);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(corners[1][q].x, kept[q].x) << q;
}

TEST_F(Dogfight, TheMusicTurnsOnceThePlayerPasses435AndTheHintWaitsThreeSeconds) {
    DynamicMusicLevel.flag = 0;
    // Exactly 435 does not count; the progress has to be beyond it.
    block->progress[0] = 435.0f;
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(DynamicMusicLevel.flag, 0);
    block->progress[0] = 435.5f;
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(DynamicMusicLevel.flag, 1);
    EXPECT_EQ(LevelMusicQuery(DYNAMIC_MUSIC_LEVEL86_HOOK), 0);
    EXPECT_EQ(DynamicMusicLevel.flag, 0) << "the hook clears it";
    // The progress is still past the mark, so this shows that the flag is not raised again after
    // the hook has cleared it.
    DogfightFightersUpdate(block.get());
    EXPECT_EQ(DynamicMusicLevel.flag, 0) << "set once";

    // The hint, once the level's clock reaches 3 seconds, once, and not in free play.
    block->clock = 2.9f;
    // One frame takes the clock to about 2.917, still short of 3; the ten updates below carry it
    // past.
    DogfightLevelUpdate();
    EXPECT_EQ(block->hintShown, 0);
    for (int i = 0; i < 10; ++i) DogfightLevelUpdate();
    EXPECT_EQ(block->hintShown, 1);
    FreePlay = 1;
    // Cleared by hand with the clock already past 3 seconds, so free play alone holds the hint
    // back.
    block->hintShown = 0;
    DogfightLevelUpdate();
    EXPECT_EQ(block->hintShown, 0);
    FreePlay = 0;
}

}  // namespace
