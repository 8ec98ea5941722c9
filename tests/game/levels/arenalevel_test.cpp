// The arena level over a ring path of radius 5.5 about the origin: the seeded placement ring, the crowd
// made out of the camera's view, the phase machine with its waits, waves, objectives and boss, the
// removal bookkeeping and the HUD's icon rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "game/camera/gamecamera.h"
#include "game/levels/arenalevel.h"
#include "game/world/levels.h"
#include "support/ai2_file.h"

namespace {

class ArenaTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        for (int type : {1, 7, 9, 22, 62, 64, 117}) LoadType(type, {ANIMSLOT_IDLE});
        ASSERT_EQ(LevelTableAreasFill(), 1);
        WorldSetLevel(WorldInfo, ARENA_LEVEL);
        CurrentLevel = ARENA_LEVEL;
        AIBuffer = AIBufferCreate(&top, end, 64);
        ASSERT_NE(AIBuffer, nullptr);
        // The ring path and the wave locators: phase 1 all seven, phase 2 without "phase2_2", phase 3 none.
        Ai2Description d;
        d.paths = {Ai2RingPath(12, 5.5f)};
        for (int n = 1; n <= 7; ++n) d.locators.push_back(Locator("phase1_" + std::to_string(n), 2.0f * n));
        for (int n : {1, 3, 4}) d.locators.push_back(Locator("phase2_" + std::to_string(n), 2.0f * n));
        dir.Write("levels/chapter09/ai/c09_arena.ai2", Ai2Write(d).bytes);
        WorldInfo->ai = AISysLoadLevel(&top, &end, AI_LEVEL_BUFFER_SIZE, nullptr, "chapter09", "c09_arena", "ai");
        ASSERT_NE(WorldInfo->ai, nullptr);
        ASSERT_NE(WorldInfo->ai->pathSet, nullptr);
        // The camera at the origin looks along +x with a narrow view.
        savedCamera = *GameCamera;
        ZeCamera& lens = GameCamera->engine;
        ZeMtxIdentity(&lens.matrix);
        const float rows[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) lens.matrix.m[r][c] = rows[r][c];
        lens.fov = 0.3f;
        lens.aspect = 0.75f;
        lens.nearPlane = 0.1f;
        lens.farPlane = 100.0f;
        lens.viewScale = {1.0f, 1.0f, 1.0f};
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        FreePlay = 0;
    }
    void TearDown() override {
        if (sceneLoaded_) {
            WorldInfo->scene = nullptr;
            WorldInfo->rails = nullptr;
            ZeGScnFreeAll();
        }
        *GameCamera = savedCamera;
        WorldInfo->ai = nullptr;
        AIBuffer = nullptr;
        Arena = ArenaState{};
        ActorsTest::TearDown();
    }
    static Ai2Locator Locator(const std::string& name, float z) {
        Ai2Locator l;
        l.name = name;
        l.x = -20.0f;  // behind the camera
        l.z = z;
        return l;
    }
    float Var(const char* name) {
        const ScriptMessage* var = ScriptVarFind(AIBuffer, name, 0);
        return var ? var->value : -1.0f;
    }
    void Set(const char* name, float value) { ScriptVarSet(AIBuffer, name, value, nullptr); }
    // Makes the level's scene one holding the specials (the pillars'); TearDown frees it.
    void LoadScene(const std::vector<FixtureSpecial>& specials) {
        FixtureScene scene;
        scene.objects.resize(1);
        scene.instances.resize(1);
        scene.specials = specials;
        ReportCapture sceneReports;
        sceneLoaded_ = true;
        RowsWorldLoad(dir, sceneReports, &top, end, scene, 10.0f);
    }
    void Start() {
        ArenaLevelInit();
        ArenaLevelModeStart();
    }
    // Runs frames until the phase sub-state is reached (at most a bound); -> the frames run.
    int RunUntil(int phase, int subState, int bound = 2000) {
        int frames = 0;
        while (!(Arena.phase == phase && Arena.subState == subState) && frames < bound) {
            ArenaLevelUpdate();
            ++frames;
        }
        return frames;
    }
    int CrowdCount() {
        int n = 0;
        for (int i = 0; i < Arena.pointCount; ++i) n += Arena.points[i].creature ? 1 : 0;
        return n;
    }
    static bool InFront(const ZeVec3& p) { return p.x > 0.0f && std::fabs(p.z) < 0.2f * p.x + 1.0f; }

    struct GameCamera savedCamera{};
    bool sceneLoaded_ = false;
};

TEST_F(ArenaTest, TheSeededRingIsTheSameOnEveryStart) {
    ArenaLevelInit();
    const int count = Arena.pointCount;
    ASSERT_GT(count, 6);
    std::vector<ZeVec3> first;
    int satellites = 0;
    for (int i = 0; i < count; ++i) {
        const ArenaPoint& p = Arena.points[i];
        first.push_back(p.position);
        const float r = std::sqrt(p.position.x * p.position.x + p.position.z * p.position.z);
        EXPECT_LE(r, 8.0f) << i;
        EXPECT_TRUE(p.data.flags & AIPOS_VALID) << i;
        EXPECT_EQ(p.goal.yaw, p.yaw);
        if (p.flags & ARENA_POINT_SATELLITE) {
            ++satellites;
            ASSERT_NE(p.leader, nullptr);
            EXPECT_NEAR(std::hypot(p.position.x - p.leader->position.x, p.position.z - p.leader->position.z), 0.5f,
                        1e-4f);
        }
    }
    // Pinned: the seeded draws over this path always give this ring.
    EXPECT_EQ(count, 33);
    EXPECT_EQ(satellites, 15);
    EXPECT_NEAR(first[0].x, -5.6249f, 1e-3f);
    EXPECT_NEAR(first[0].z, -1.5878f, 1e-3f);
    ArenaLevelInit();
    ASSERT_EQ(Arena.pointCount, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(Arena.points[i].position.x, first[size_t(i)].x) << i;
        EXPECT_EQ(Arena.points[i].position.z, first[size_t(i)].z) << i;
    }
    // Without AI data nothing is placed.
    AISysLevel* ai = WorldInfo->ai;
    WorldInfo->ai = nullptr;
    ArenaLevelInit();
    EXPECT_EQ(Arena.pointCount, 0);
    WorldInfo->ai = ai;
}

TEST_F(ArenaTest, PhasesRunOneToFiveThenSevenWithTheirWaits) {
    Start();
    EXPECT_EQ(Var("Phase"), 0.0f);
    struct Case {
        int phase;
        float wait;  // seconds before it starts
    } cases[] = {{1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 3.0f}, {5, 3.0f}, {7, 3.0f}};
    GameObject* boss = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        const int frames = RunUntil(c.phase, ARENA_PHASE_RUN);
        EXPECT_NEAR(frames * DT, c.wait, 4.0f * DT);
        EXPECT_EQ(Var("Phase"), float(c.phase));
        EXPECT_EQ(Var("PhaseComplete"), 0.0f);
        EXPECT_EQ(Var("ObjectivesLeft"), float(Arena.spawned));
        // Ending the phase.
        if (c.phase <= 3) {
            ArenaLevelUpdate();
            EXPECT_EQ(Arena.subState, ARENA_PHASE_RUN) << "waits for the script";
            Set("PhaseComplete", 1.0f);
        } else if (c.phase <= 5) {
            for (uint8_t& done : Arena.objectiveDone) done = 1;
        } else {
            ArenaLevelUpdate();
            EXPECT_EQ(Arena.subState, ARENA_PHASE_RUN) << "no boss yet: nothing ends";
            EXPECT_EQ(Arena.targetMask, 0u);
            EXPECT_EQ(LevelStep[1] & 1, 0) << "no boss yet: no boss bit";
            boss = Make(7, {30.0f, 0.0f, 0.0f});
            ASSERT_NE(boss, nullptr);
            ArenaLevelUpdate();
            EXPECT_EQ(Arena.boss, boss);
            EXPECT_EQ(LevelStep[1] & 1, 1);
            GameObjectKill(boss, 5);
        }
        ArenaLevelUpdate();
        EXPECT_EQ(Arena.subState, ARENA_PHASE_END);
    }
    // After phase 7 the level completes once.
    NextLevel = -1;
    ArenaLevelLateUpdate();
    ArenaLevelUpdate();
    EXPECT_EQ(NextLevel, 74);
    EXPECT_EQ(LevelStep[1] & 2, 2) << "the completed bit";
    NextLevel = -1;
    ArenaLevelUpdate();
    EXPECT_EQ(NextLevel, -1);
    // A mode start clears both bits for the next try.
    ArenaLevelModeStart();
    EXPECT_EQ(LevelStep[1] & 3, 0);
}

TEST_F(ArenaTest, AWaveSpawnsAtItsLocatorsAndTheIconRowFollowsIt) {
    // The level has the first and the third pillar, not the second.
    LoadScene({{0, "pillar1_01a", {9.0f, 0.0f, 9.0f}}, {0, "pillar3_01c", {-9.0f, 0.0f, 9.0f}}});
    ASSERT_FALSE(HasFatalFailure());
    Start();
    RunUntil(1, ARENA_PHASE_RUN);
    EXPECT_EQ(Arena.spawned, 7);
    int ids[ARENA_ICONS_MAX], states[ARENA_ICONS_MAX];
    ASSERT_EQ(ArenaIconRow(ids, states), 7);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[2], 64);
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(Arena.entries[0].creature->removalHook, ArenaCreatureRemoved);

    // A removal hook that runs after the level has ended touches nothing of it.
    const int level = WorldInfo->levelNumber;
    WorldInfo->levelNumber = 0;
    ArenaCreatureRemoved(Arena.entries[0].creature);
    WorldInfo->levelNumber = level;
    ASSERT_NE(Arena.entries[0].creature, nullptr);
    EXPECT_EQ(Arena.spawned, 7);

    // Each removal marks its icon; the last one empties the wave.
    for (int i = 0; i < 7; ++i) {
        GameObject* creature = Arena.entries[i].creature;
        ArenaCreatureRemoved(creature);
        ArenaIconRow(ids, states);
        if (i < 6) {
            EXPECT_EQ(states[i], 1) << i;
        }
    }
    EXPECT_EQ(Arena.spawned, 0);
    ArenaLevelUpdate();
    EXPECT_EQ(Var("ObjectivesLeft"), 0.0f);
    ASSERT_EQ(ArenaIconRow(ids, states), 1) << "no wave left: the pillar's icon";
    EXPECT_EQ(ids[0], 22);
    EXPECT_EQ(states[0], 0);

    // Phase 2 lacks "phase2_2": only the first spawns. Once it is gone the level has no second pillar:
    // nobody is held there, and the row is empty. Phase 3 has none: the pillar's icon.
    Set("PhaseComplete", 1.0f);
    RunUntil(2, ARENA_PHASE_RUN);
    EXPECT_EQ(Arena.spawned, 1);
    ArenaCreatureRemoved(Arena.entries[0].creature);
    EXPECT_EQ(Arena.spawned, 0);
    EXPECT_EQ(ArenaIconRow(ids, states), 0) << "no second pillar: no icon";
    Set("PhaseComplete", 1.0f);
    RunUntil(3, ARENA_PHASE_RUN);
    EXPECT_EQ(Arena.spawned, 0);
    ASSERT_EQ(ArenaIconRow(ids, states), 1);
    EXPECT_EQ(ids[0], 5);

    // A mode start in a phase starts it again with the same number and a new wave.
    Set("PhaseComplete", 1.0f);
    RunUntil(4, ARENA_PHASE_RUN);
    ArenaLevelModeStart();
    EXPECT_EQ(Var("Phase"), 0.0f);
    RunUntil(4, ARENA_PHASE_RUN, 5);
    EXPECT_EQ(Arena.phase, 4);
    EXPECT_EQ(Var("Phase"), 4.0f);
}

TEST_F(ArenaTest, TheCrowdAppearsOnlyOutOfViewAndAReturningPointMirrors) {
    Start();
    ArenaLevelUpdate();
    ASSERT_GT(CrowdCount(), 0);
    int inFront = 0;
    for (int i = 0; i < Arena.pointCount; ++i) {
        const ArenaPoint& p = Arena.points[i];
        if (InFront(p.position)) ++inFront;
        if (!p.creature) continue;
        EXPECT_FALSE(ZeCameraSphereVisible(&p.position, 1.5f, &GameCamera->engine)) << i;
        EXPECT_NE(p.kind, -1);
        EXPECT_TRUE(p.kind == 64 || p.kind == 62 || p.kind == 117) << p.kind;
        EXPECT_EQ(p.creature->ai.currentLocator, &p.goal);
    }
    EXPECT_GT(inFront, 0) << "the camera sees part of the ring";

    // A point whose creature went comes back at its mirror image when that is out of view too.
    for (int i = 0; i < Arena.pointCount; ++i) {
        ArenaPoint& p = Arena.points[i];
        if (!p.creature) continue;
        const ZeVec3 mirror = {-p.position.x, p.position.y, -p.position.z};
        const bool mirrorSeen = ZeCameraSphereVisible(&mirror, 0.5f, &GameCamera->engine);
        GameObject* old = p.creature;
        ArenaCreatureRemoved(old);
        EXPECT_EQ(p.creature, nullptr);
        EXPECT_TRUE(p.flags & ARENA_POINT_REMOVED);
        ArenaLevelUpdate();
        ASSERT_NE(p.creature, nullptr);
        EXPECT_NEAR(p.creature->pos.x, mirrorSeen ? p.position.x : mirror.x, 1e-4f) << i;
        EXPECT_NEAR(p.creature->pos.z, mirrorSeen ? p.position.z : mirror.z, 1e-4f) << i;
    }
}

TEST_F(ArenaTest, ObjectivesAreChosenAmongSatellitesAndMarkedAsTheirCreaturesGo) {
    Start();
    for (int phase = 1; phase <= 3; ++phase) {
        RunUntil(phase, ARENA_PHASE_RUN);
        Set("PhaseComplete", 1.0f);
    }
    RunUntil(4, ARENA_PHASE_RUN);
    int satellites = 0;
    for (int i = 0; i < Arena.pointCount; ++i) satellites += (Arena.points[i].flags & ARENA_POINT_SATELLITE) ? 1 : 0;
    int chosen = 0;
    for (int i = 0; i < Arena.pointCount; ++i) {
        const ArenaPoint& p = Arena.points[i];
        if (!(p.flags & ARENA_POINT_CHOSEN)) continue;
        ++chosen;
        EXPECT_TRUE(p.flags & ARENA_POINT_SATELLITE);
        EXPECT_EQ(p.kind, 64);
    }
    // At most one lap each: without enough satellites of another kind the rest count as done.
    int kinds = 0;
    for (int k = 0; k < ARENA_OBJECTIVES; ++k) kinds += Arena.objectiveKinds[k] == 64 ? 1 : 0;
    EXPECT_EQ(kinds, chosen);
    for (int k = kinds; k < ARENA_OBJECTIVES; ++k) EXPECT_EQ(Arena.objectiveDone[k], 1);
    int ids[ARENA_ICONS_MAX], states[ARENA_ICONS_MAX];
    EXPECT_EQ(ArenaIconRow(ids, states), kinds) << "no icon for an objective without a point";
    ASSERT_GT(chosen, 0) << satellites;

    // Removing a chosen point's creature marks one objective of its kind and restarts the timer.
    ArenaLevelUpdate();
    ArenaPoint* point = nullptr;
    for (int i = 0; i < Arena.pointCount && !point; ++i)
        if ((Arena.points[i].flags & ARENA_POINT_CHOSEN) && Arena.points[i].creature) point = &Arena.points[i];
    ASSERT_NE(point, nullptr);
    Arena.objectiveTimer = 4.0f;
    ArenaCreatureRemoved(point->creature);
    EXPECT_EQ(Arena.objectiveDone[0], 1);
    EXPECT_EQ(Arena.objectiveTimer, 0.0f);
    EXPECT_FALSE(point->flags & ARENA_POINT_CHOSEN);

    // Every five seconds the last chosen point is highlighted, unless one is.
    for (int i = 0; i < 320; ++i) ArenaLevelUpdate();
    int highlighted = 0;
    for (int i = 0; i < Arena.pointCount; ++i) highlighted += (Arena.points[i].flags & ARENA_POINT_HIGHLIGHTED) ? 1 : 0;
    EXPECT_LE(highlighted, 1);

    // A ring without points: no choice at all, every objective done, no icons.
    Arena.pointCount = 0;
    Arena.phase = 3;
    Arena.subState = ARENA_PHASE_START;
    Arena.phaseTimer = 3.0f;
    ArenaLevelUpdate();
    EXPECT_EQ(Arena.phase, 4);
    EXPECT_EQ(ArenaIconRow(ids, states), 0);
    ArenaLevelUpdate();
    EXPECT_EQ(Arena.subState, ARENA_PHASE_END);
}

TEST_F(ArenaTest, TargetsAndHeldCharactersFollowTheRules) {
    GameObject* one = Make(22, {0.0f, 0.0f, 0.0f});
    GameObject* two = Make(1, {10.0f, 0.0f, 0.0f});
    ASSERT_TRUE(one && two);
    one->stateFlags |= GOS_PLAYER;
    PlayerSlots[0] = one;
    PlayerSlots[1] = two;
    Start();
    EXPECT_EQ(Arena.pillars[0].held, one) << "the party member of the pillar's type";
    ArenaLevelUpdate();
    EXPECT_EQ(Arena.targetMask, (uint64_t(1) << one->index) | (uint64_t(1) << two->index));
    Arena.phaseTimer = 5.0f;
    ArenaLevelUpdate();
    EXPECT_EQ(Arena.targetMask, uint64_t(1) << two->index) << "only the one beyond 9 units";

    // Who a creature may not take as its opponent.
    GameObject* creature = Make(64, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(ArenaNotTargetable(one, creature), 0);
    GameObject* nine = Make(9, {0.0f, 0.0f, 0.0f});
    if (nine) {
        EXPECT_EQ(ArenaNotTargetable(nine, creature), 1) << "type 9 without the player bit";
        nine->stateFlags |= GOS_PLAYER;
        EXPECT_EQ(ArenaNotTargetable(nine, creature), 0);
    }
    one->ai.stateByte = creature->ai.stateByte = 5;
    EXPECT_EQ(ArenaNotTargetable(one, creature), 1);
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
}

TEST_F(ArenaTest, InFreePlayAPillarsRescueeIsMadeOnceAndHeldAtItsPillar) {
    LoadScene({{0, "pillar1_01a", {9.0f, 0.0f, 9.0f}}});
    ASSERT_FALSE(HasFatalFailure());
    FreePlay = 1;
    Start();
    ASSERT_NE(Arena.pillars[0].specials[0].scene, nullptr);
    ArenaLevelUpdate();
    GameObject* held = Arena.pillars[0].held;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->typeNumber, 22);
    for (int i = 0; i < 5; ++i) ArenaLevelUpdate();
    EXPECT_EQ(Arena.pillars[0].held, held) << "made once, not one a frame";
    EXPECT_EQ(Arena.pillars[1].held, nullptr) << "a pillar without a shown special makes none";
    Set("HoldPillar1", 1.0f);
    ArenaLevelUpdate();
    ZeVec3 at;
    ZeSpecialGetPosition(&Arena.pillars[0].specials[0], &at);
    EXPECT_NEAR(held->pos.x, at.x + 0.1f, 1e-4f);
    EXPECT_NEAR(held->pos.z, at.z - 0.1f, 1e-4f);
    EXPECT_EQ(uint16_t(held->yaw), 24576);
    FreePlay = 0;
}

}  // namespace
