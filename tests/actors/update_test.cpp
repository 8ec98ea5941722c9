// The creature update and the movement: walking a ramp to a wall, falling and the kill floor, the
// stay-on-ground switch, rest, flying, the turn pause, surfaces, falls, pushes and grip; placement
// matrices, shadow probes and weapon pieces.
#include <cmath>

#include "actors/creaturedraw.h"
#include "actors_fixture.h"
#include "engine/core/zemath.h"
#include "support/flowrecorder.h"

namespace {

class Update : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN, ANIMSLOT_TIPTOE, ANIMSLOT_FALL, ANIMSLOT_JUMP});
        CharacterTypeTable[0].params->acceleration = 10.0f;
    }
    // Pushes the stick of a character (in units of its run speed) toward the angle.
    static void Stick(GameObject* object, float deflection, int angle = 0) {
        object->control.pad->stick = deflection * object->type->params->runSpeed;
        object->control.pad->stickAngle = static_cast<int16_t>(angle);
    }
    static float Feet(const GameObject* object) { return object->pos.y + object->scale * object->bottomNow; }
};

TEST_F(Update, AWalkUpARampEndsAtTheWallWithTheFeetOnTheSurface) {
    // Flat from z -2 to 2, a 30 degree ramp to z 6, a wall at z 7.
    const float rise = 4.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    Ground({{TerFloor(-3, -2, 3, 2, 0.0f), TerQuad({-3, 0, 2}, {3, 0, 2}, {3, rise, 6}, {-3, rise, 6}),
             TerFloor(-3, 6, 3, 7, rise), TerQuad({-3, rise, 7}, {-3, rise + 5, 7}, {3, rise + 5, 7}, {3, rise, 7})}});
    GameObject* walker = Make(0, {0, 0.5f, 0});
    ASSERT_NE(walker, nullptr);
    walker->stateFlags |= GOS_PLAYER;
    Frames(walker, 10);
    EXPECT_NEAR(Feet(walker), 0.0f, 0.02f);
    EXPECT_TRUE(walker->groundContact & 1);
    Stick(walker, 1.0f);
    float highest = 0.0f;
    for (int f = 0; f < 300; ++f) {
        Frames(walker, 1);
        // While on the ramp the feet stay on its surface.
        if (walker->pos.z > 2.3f && walker->pos.z < 5.7f) {
            const float surface = (walker->pos.z - 2.0f) * std::tan(30.0f * 3.14159265f / 180.0f);
            EXPECT_NEAR(Feet(walker), surface, 0.12f) << walker->pos.z;
        }
        highest = std::fmax(highest, walker->pos.z);
    }
    // Stopped by the wall, standing on the top.
    EXPECT_LT(highest, 7.0f - walker->radius + 0.05f);
    EXPECT_GT(walker->pos.z, 6.0f);
    EXPECT_NEAR(Feet(walker), rise, 0.05f);
    // Pushing at the wall it stands, its speed gone: the slowest step plays, not a fall.
    EXPECT_TRUE(walker->groundContact & 1);
    EXPECT_EQ(walker->anim.curSlot, ANIMSLOT_TIPTOE);
}

TEST_F(Update, WithoutGroundItFallsAndDiesBelowTheFloor) {
    Ground({{TerFloor(-2, -2, 2, 2, 0.0f)}});
    GameObject* faller = Make(0, {10, 1, 0});
    ASSERT_NE(faller, nullptr);
    Frames(faller, 5);
    EXPECT_EQ(faller->groundY, TERRAIN_NO_GROUND);
    EXPECT_LT(faller->vel.y, 0.0f);
    EXPECT_EQ(faller->anim.curSlot, ANIMSLOT_FALL);
    // The kill comes once it is more than 5.0 below the terrain's floor, not before.
    FlowRecorder recorder;
    int frames = 0;
    while (faller->lifeState == LIFE_ALIVE && !recorder.Count("GameObjectFallKill") && frames < 600) {
        Frames(faller, 1);
        ++frames;
    }
    EXPECT_TRUE(faller->lifeState != LIFE_ALIVE || recorder.Count("GameObjectFallKill") == 1);
    EXPECT_LT(faller->pos.y, -5.0f);
    EXPECT_GT(faller->pos.y, -5.0f + faller->vel.y * DT * 1.01f);

    // With the stay-on-ground switch a character over nothing goes back to its last x and z.
    CreatureLevel.stayOnGround = 1;
    GameObject* stayer = Make(0, {1.5f, 0.5f, 0});
    stayer->stateFlags |= GOS_PLAYER;
    Frames(stayer, 5);
    Stick(stayer, 1.0f, 0x4000);
    Frames(stayer, 120);
    EXPECT_LT(stayer->pos.x, 2.0f + stayer->radius);
    EXPECT_EQ(stayer->lifeState, LIFE_ALIVE);
}

TEST_F(Update, ACreatureAtRestKeepsItsGroundHeight) {
    Ground({{TerFloor(-2, -2, 2, 2, 0.0f)}});
    GameObject* creature = Make(0, {0, 0.5f, 0});
    creature->kindFlags |= GOK_CREATURE;
    Frames(creature, 30);
    ASSERT_TRUE(creature->stateFlags & GOS_AT_REST);
    EXPECT_NEAR(creature->groundY, 0.0f, 1e-4f);
    // The ground changes under it; at rest it is not probed again.
    creature->groundY = 0.25f;
    Frames(creature, 5);
    EXPECT_FLOAT_EQ(creature->groundY, 0.25f);
    // A player-controlled character is never at rest and takes the real ground.
    creature->stateFlags |= GOS_PLAYER;
    Frames(creature, 2);
    EXPECT_FALSE(creature->stateFlags & GOS_AT_REST);
    EXPECT_NEAR(creature->groundY, 0.0f, 1e-4f);
}

TEST_F(Update, AFlyingCharacterNeverCollidesAndLandsOnlyBelowTheGround) {
    Ground({{TerFloor(-5, -5, 5, 5, 0.0f), TerQuad({-5, 0, 2}, {-5, 3, 2}, {5, 3, 2}, {5, 0, 2})}});
    GameObject* flyer = Make(0, {0, 2.0f, 0});
    flyer->stateFlags |= GOS_FLYING_MOVE | GOS_PLAYER;
    flyer->flagsB |= GOB_NO_GRAVITY;
    flyer->groundY = TERRAIN_NO_GROUND;
    flyer->vel = {0, 0, 2.0f};
    for (int f = 0; f < 60; ++f) {
        flyer->lastPos = flyer->pos;
        CreatureUpdate(flyer);
    }
    EXPECT_NEAR(flyer->pos.z, 2.0f, 0.05f);  // through the wall
    EXPECT_NEAR(flyer->pos.y, 2.0f, 1e-4f);
    flyer->groundY = 0.0f;
    flyer->vel = {0, -4.0f, 0};
    for (int f = 0; f < 60; ++f) CreatureUpdate(flyer);
    EXPECT_NEAR(Feet(flyer), 0.0f, 1e-4f);
    EXPECT_EQ(flyer->vel.y, 0.0f);
}

TEST_F(Update, AReversalPausesTheTurnThenTurnsToTheLastDirection) {
    Ground({{TerFloor(-50, -50, 50, 50, 0.0f)}});
    LoadType(3, {ANIMSLOT_IDLE, ANIMSLOT_RUN, ANIMSLOT_BACKFLIP});
    GameObject* runner = Make(3, {0, 0.5f, 0});
    runner->stateFlags |= GOS_PLAYER;
    Frames(runner, 5);
    runner->control.action = -1;
    Stick(runner, 1.0f, 0);
    CharacterMoveStep(runner);
    EXPECT_EQ(runner->facingWanted, 0);
    Stick(runner, 1.0f, 0x8000);
    CharacterMoveStep(runner);
    EXPECT_FLOAT_EQ(runner->control.turnPause, 0.2f);
    EXPECT_EQ(runner->facingWanted, 0);
    for (int f = 0; f < 11; ++f) CharacterMoveStep(runner);
    EXPECT_EQ(runner->facingWanted, 0);
    Stick(runner, 1.0f, 0x7000);  // the last direction held wins once the 0.2 s are over
    CharacterMoveStep(runner);
    CharacterMoveStep(runner);
    EXPECT_EQ(runner->facingWanted, 0x7000);
}

TEST_F(Update, SurfaceKindsScaleTheAcceleration) {
    struct Case {
        int kind;
        float expected;  // of the wanted speed after one frame from rest
    };
    const Case cases[] = {{0, 10.0f / 60.0f}, {16, 2.0f / 60.0f}, {17, 0.0f}, {45, 10.0f / 60.0f}};
    for (const Case& c : cases) {
        GameObject* object = Make(0);
        object->stateFlags |= GOS_PLAYER;
        object->groundContact = 1;
        object->groundKind = static_cast<uint8_t>(c.kind);
        Stick(object, 1.0f);
        CharacterMoveStep(object);
        const float run = object->type->params->runSpeed;
        EXPECT_NEAR(object->vel.z, run * c.expected, 1e-4f) << c.kind;
    }
}

TEST_F(Update, AFallTakesTheWantedSpeedAwayOverItsFirstSecond) {
    GameObject* object = Make(0);
    Stick(object, 1.0f);
    object->control.fallState = 1;
    const float run = object->type->params->runSpeed;
    const float times[] = {0.0f, 0.25f, 0.75f, 1.0f, 2.0f};
    for (float t : times) {
        object->control.fallTime = t;
        CharacterMoveStep(object);
        EXPECT_NEAR(object->wantVelocity.z, run * (t < 1.0f ? 1.0f - t : 0.0f), 1e-4f) << t;
    }
    object->control.fallState = 2;
    object->control.fallTime = 0.5f;
    CharacterMoveStep(object);
    EXPECT_NEAR(object->wantVelocity.z, run * 0.25f, 1e-4f);
}

TEST_F(Update, APushMovesOnceAndIsCleared) {
    GameObject* object = Make(0);
    object->push = {1.5f, 0, -0.5f};
    CharacterMoveStep(object);
    EXPECT_FLOAT_EQ(object->wantVelocity.x, 1.5f);
    EXPECT_FLOAT_EQ(object->wantVelocity.z, -0.5f);
    EXPECT_EQ(object->push.x, 0.0f);
    EXPECT_EQ(object->push.z, 0.0f);
    CharacterMoveStep(object);
    EXPECT_EQ(object->wantVelocity.x, 0.0f);
}

TEST_F(Update, GripAfterASlideFollowsHowFarTheSpeedIsOff) {
    struct Case {
        float current, wanted, grip;
    };
    const Case cases[] = {{0, 0, 5},       {1, 2, 5}, {1.5f, 2, 4}, {1.7f, 2, 3},
                          {1.9f, 2, 1.5f}, {2, 2, 1}, {3, 2, 5},    {2.1f, 2, 1.5f}};
    for (const Case& c : cases) EXPECT_NEAR(MovementGripTarget(c.current, c.wanted), c.grip, 1e-4f) << c.current;
    // The grip moves toward it at 5 a second, and only after a slide on the ground.
    GameObject* object = Make(0);
    object->groundContact = 1;
    object->control.frameFlags |= CTLF_SLID;
    CharacterMoveStep(object);
    EXPECT_NEAR(object->control.grip, 1.0f + 5.0f * DT, 1e-5f);
    object->control.frameFlags = 0;
    CharacterMoveStep(object);
    EXPECT_EQ(object->control.grip, 1.0f);
    EXPECT_FLOAT_EQ(MovementSlopeFactor(1.0f, 0.0f, 0.0f), 1.0f);  // no outer radius
    EXPECT_FLOAT_EQ(MovementSlopeFactor(0.1f, 0.0f, 0.5f), 1.0f - 0.2f * 0.6f);
    EXPECT_FLOAT_EQ(MovementSlopeFactor(1.0f, 0.0f, 0.5f), 0.7f);
    EXPECT_FLOAT_EQ(MovementSlopeFactor(-1.0f, 0.0f, 0.5f), 0.0f);
}

// The matrix of each rotation order, built by hand from the same turns.
TEST_F(Update, RotationOrdersBuildTheirMatrices) {
    GameObject* object = Make(0);
    object->scale = 2.0f;
    object->pitch = 0x1000;
    object->yaw = 0x3000;
    object->roll = 0x0800;
    const ZeVec3 at = {1, 2, 3};
    auto hand = [&](int order) {
        ZeMtx m;
        ZeMtxIdentity(&m);
        const ZeVec3 s = {2, 2, 2};
        ZeMtxPreScale(&m, &s);
        switch (order) {
            case 0:
                ZeMtxRotateB(&m, 0x8000);
                ZeMtxRotateA(&m, 0x1000);
                ZeMtxRotateB(&m, 0x3000);
                ZeMtxRotateC(&m, 0x800);
                break;
            case 1:
                ZeMtxRotateB(&m, 0xB000);
                ZeMtxRotateA(&m, 0x1000);
                ZeMtxRotateC(&m, 0x800);
                break;
            case 3:
                ZeMtxRotateB(&m, 0x8000);
                ZeMtxRotateC(&m, 0x800);
                ZeMtxRotateA(&m, 0x1000);
                ZeMtxRotateB(&m, 0x3000);
                break;
            default:
                ZeMtxRotateB(&m, 0xB000);
                ZeMtxRotateC(&m, 0x800);
                ZeMtxRotateA(&m, 0x1000);
                break;
        }
        ZeMtxTranslate(&m, &at);
        return m;
    };
    for (int order : {0, 1, 2, 3, 7}) {
        object->rotationOrder = static_cast<uint8_t>(order);
        ZeMtx built;
        CreatureMatrixBuild(object, &at, &built);
        const ZeMtx expected = hand(order);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(built.m[r][c], expected.m[r][c], 1e-5f) << order << r << c;
    }
    // Orders 4 and 5: the held matrix, scaled, turned half; 5 is not moved.
    ZeMtxIdentity(&object->control.heldMatrix);
    object->control.heldMatrix.m[3][0] = 7.0f;
    object->rotationOrder = 5;
    ZeMtx built;
    CreatureMatrixBuild(object, &at, &built);
    EXPECT_NEAR(built.m[0][0], -2.0f, 1e-5f);
    EXPECT_NEAR(built.m[3][0], -7.0f, 1e-5f);
    object->rotationOrder = 4;
    CreatureMatrixBuild(object, &at, &built);
    EXPECT_NEAR(built.m[3][0], 1.0f, 1e-5f);
}

TEST_F(Update, ShadowLocatorsAreProbedOneAFrameInTurn) {
    Ground({{TerFloor(-5, -5, 5, 5, 0.0f)}});
    GameObject* object = Make(0, {0, 0.5f, 0});
    object->stateFlags |= GOS_PLAYER;
    object->frameCounter = 1;
    object->onScreen = 1;
    CharacterTypeTable[0].params->shadowLocators = 0x3;  // the model has locators 0 and 1
    for (int k = 0; k < CONTROL_LOCATORS; ++k) {
        ZeMtxIdentity(&object->control.locators[k]);
        object->control.locators[k].m[3][0] = 0.1f * k;
        object->control.locators[k].m[3][1] = 0.5f;
    }
    GameObjectsUsed = object->index + 1;
    object->control.shadowIndex = 15;
    int probed[4];
    for (int f = 0; f < 4; ++f) {
        CreatureShadowProbesUpdate();
        probed[f] = object->control.shadowIndex;
    }
    EXPECT_EQ(probed[0], 0);
    EXPECT_EQ(probed[1], 1);
    EXPECT_EQ(probed[2], 0);
    EXPECT_EQ(probed[3], 1);
    EXPECT_NEAR(object->control.shadows[1].groundY, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(object->control.shadows[1].x, 0.1f);
    EXPECT_EQ(object->control.shadows[5].groundY, TERRAIN_NO_GROUND);
    // A mask of 0 is skipped.
    CharacterTypeTable[0].params->shadowLocators = 0;
    object->control.shadowIndex = 7;
    CreatureShadowProbesUpdate();
    EXPECT_EQ(object->control.shadowIndex, 7);
}

TEST_F(Update, WeaponPiecesByType) {
    struct Case {
        int type, slot, lit, alive;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {0, 0, 0, 1, {34, 74}},
        {7, 2, 0, 1, {6, 46}},
        {21, 0, 0, 1, {7, 47}},
        {6, 0, 0, 1, {8, 48, 22, 23}},
        {6, 0, 1, 1, {8, 48, 22, 23, 62, 63}},
        {8, 0, 1, 1, {9, 49, 30, 31, 70, 71}},
        {4, 0, 0, 0, {8, 48}},  // a dead character draws the handle only
        {74, 0, 0, 1, {8, 48, 26, 27}},
        {74, 1, 0, 1, {8, 48, 24, 25}},
        {2, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        GameObject object{};
        object.typeNumber = static_cast<int16_t>(c.type);
        object.controlPtr = &object.control;
        object.control.bladeLit = static_cast<uint8_t>(c.lit);
        object.lifeState = c.alive ? LIFE_ALIVE : LIFE_DYING;
        int pieces[6];
        const int count = CharacterWeaponPieces(&object, c.slot, pieces);
        EXPECT_EQ(std::vector<int>(pieces, pieces + count), c.pieces) << c.type << " slot " << c.slot;
    }
    // Type 117 takes the blade of 3 with its per-object choice, else of 4.
    GameObject chosen{};
    chosen.typeNumber = 117;
    chosen.flagsB = GOB_OBJECT_CHOICE;
    int pieces[6];
    ASSERT_EQ(CharacterWeaponPieces(&chosen, 0, pieces), 4);
    EXPECT_EQ(pieces[3], 25);
    chosen.flagsB = 0;
    CharacterWeaponPieces(&chosen, 0, pieces);
    EXPECT_EQ(pieces[3], 27);
}

}  // namespace
