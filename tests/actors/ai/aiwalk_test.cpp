// AI characters walking on flat ground, steered by the test each frame through
// the whole chain: the AI update turns the command into a move point, the
// movement step writes the pad, the creature update moves the character. A ring
// is passed node by node, a far node is reached, a jump connection up a step is
// jumped once.
#include "actors/actors_fixture.h"
#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "support/ai2_file.h"

namespace {

class AIWalk : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN, ANIMSLOT_TIPTOE, ANIMSLOT_FALL, ANIMSLOT_JUMP});
        CharacterTypeTable[0].params->acceleration = 8.0f;
        AISysGameHooks hooks{};
        hooks.steering = GameAIJumpSteer;
        hooks.cnxTraversal = GameAIConnectionTraverse;
        AISysGameHooksSet(&hooks);
    }
    void TearDown() override {
        AISysGameHooksSet(nullptr);
        ActorsTest::TearDown();
    }
    void Level(const Ai2Path& path) {
        Ai2Description d;
        d.paths = {path};
        ASSERT_EQ(ai.Load(Ai2Write(d).bytes, "walk.ai2"), 1);
        level = ai.level.get();
    }
    // A creature standing at (x, z), put on the level's path.
    GameObject* Walker(float x, float z, float y = 0.0f) {
        GameObject* o = Make(0, {x, y + 0.5f, z});
        EXPECT_NE(o, nullptr);
        if (!o) return nullptr;
        Frames(o, 10);  // drops the half unit onto the ground and settles
        o->ai.moveMode = AIMOVE_RUN;
        AICharacterRestart(level, o, &o->ai, 0xff, 0);
        return o;
    }
    // One frame: the pad's buttons cleared (as the object pass clears an undriven
    // pad), the path's frame start, the test's steering, the AI update, the
    // movement.
    template <typename Steer>
    void Frame(GameObject* o, Steer steer) {
        CharacterPadClearUndriven(o->control.pad);
        AIPathsFrameStart(level);
        steer();
        AISysUpdateCharacter(level, o, &o->ai, o->groundContact, DT, nullptr, 0);
        Frames(o, 1);
    }
    int NodeAhead(const GameObject* o) const {
        const AIPathPos& p = o->ai.pathRecord;
        return p.cnx ? (p.direction ? p.cnx->a : p.cnx->b) : -1;
    }

    TestAILevel ai;
    AISysLevel* level = nullptr;
};

TEST_F(AIWalk, FollowingThePathPassesTheRingInOrder) {
    Ground({{TerFloor(-10, -10, 10, 10, 0.0f)}});
    Level(Ai2RingPath(6, 5.0f));
    const ZeVec3 start = level->pathSet->levelPath->nodes[0].pos;
    GameObject* o = Walker(start.x, start.z);
    ASSERT_NE(o, nullptr);
    std::vector<int> visited;
    for (int frame = 0; frame < 60 * 20 && visited.size() < 8; ++frame) {
        Frame(o, [&] { AICharacterSteer(&o->ai, &o->ai.aiPos, 0.0f, nullptr, AIF_STEER_FOLLOW_PATH, 0.0f); });
        const int ahead = NodeAhead(o);
        if (visited.empty() || visited.back() != ahead) visited.push_back(ahead);
    }
    ASSERT_GE(visited.size(), 7u) << "the character keeps going round";
    for (size_t i = 1; i < visited.size(); ++i) EXPECT_EQ(visited[i], (visited[i - 1] + 1) % 6) << i;
}

TEST_F(AIWalk, GoingTowardsAPointReachesAFarNode) {
    Ground({{TerFloor(-10, -10, 10, 10, 0.0f)}});
    Level(Ai2RingPath(6, 5.0f));
    AIPath* path = level->pathSet->levelPath;
    GameObject* o = Walker(path->nodes[0].pos.x, path->nodes[0].pos.z);
    ASSERT_NE(o, nullptr);
    // Node 3, across the ring: the goal is the end of connection 2.
    AIPathPos goal{};
    goal.path = path;
    goal.cnx = &path->cnxs[2];
    goal.fraction = 1.0f;
    goal.flags = AIPOS_VALID;
    const ZeVec3 target = path->nodes[3].pos;
    int frame = 0;
    for (; frame < 60 * 10; ++frame) {
        Frame(o, [&] { AICharacterSteer(&o->ai, &target, 0.0f, &goal, AIF_STEER_TOWARDS, 0.0f); });
        const float dx = o->pos.x - target.x, dz = o->pos.z - target.z;
        if (dx * dx + dz * dz < 0.2f * 0.2f) break;
    }
    EXPECT_LT(frame, 60 * 10) << "at " << o->pos.x << ", " << o->pos.z;
}

TEST_F(AIWalk, AJumpConnectionUpAStepIsJumpedOnceAndLandedOn) {
    // Ground at 0 up to x = 3, a step of 0.4 from there on; the connection from
    // node 0 to node 1 jumps.
    Ground({{TerFloor(-10, -10, 3, 10, 0.0f), TerFloor(3, -10, 12, 10, 0.4f),
             TerQuad({3, 0, -10}, {3, 0, 10}, {3, 0.4f, 10}, {3, 0.4f, -10})}});
    Ai2Path path = Ai2LinePath(2);
    path.nodes[0].x = 0.0f;
    path.nodes[1].x = 6.0f;
    path.nodes[1].y = 0.4f;
    path.nodes[0].radius = 2.0f;
    path.nodes[1].radius = 2.0f;
    path.cnxs[0].flags[0] = int32_t(AICNX_JUMP);
    path.cnxs[0].travel = path.cnxs[0].span = 6.0f;
    path.cnxs[0].direction = 0x4000;
    Level(path);
    GameObject* o = Walker(-0.5f, 0.0f);
    ASSERT_NE(o, nullptr);
    o->ai.allowedCnxFlags = AICNX_JUMP;
    AIPath* p = level->pathSet->levelPath;
    AIPathPos goal{};
    goal.path = p;
    goal.cnx = &p->cnxs[0];
    goal.fraction = 1.0f;
    goal.flags = AIPOS_VALID;
    const ZeVec3 target = p->nodes[1].pos;
    int presses = 0;
    bool landed = false;
    for (int frame = 0; frame < 60 * 10 && !landed; ++frame) {
        Frame(o, [&] { AICharacterSteer(&o->ai, &target, 0.0f, &goal, AIF_STEER_TOWARDS, 0.0f); });
        if (o->control.pad->pressed & PAD_JUMP) ++presses;
        landed = o->pos.x > 4.5f && (o->groundContact & 1) && o->lowPoint > 0.3f;
    }
    EXPECT_TRUE(landed) << "at " << o->pos.x << ", " << o->lowPoint;
    EXPECT_EQ(presses, 1);
}

}  // namespace
