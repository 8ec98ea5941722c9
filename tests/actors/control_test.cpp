// Controls and animation choice: the reset, a JUMP press reaching the jump step in its frame from a
// device or the AI, the grab's limits, panels by stance, and the wanted slot by family, action, stick,
// weapon and model slots.
#include "actors/animselect.h"
#include "actors/contacts.h"
#include "actors_fixture.h"
#include "engine/pc/d3dinput.h"

namespace {

class Control : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN, ANIMSLOT_JUMP, ANIMSLOT_FALL});
        Ground({{TerFloor(-20, -20, 20, 20, 0.0f)}});
    }
};

TEST_F(Control, TheResetClearsTheActionState) {
    GameObject* object = Make(0);
    CharacterControl& control = object->control;
    control.action = 12;
    control.drawState = 2;
    control.actionPhase = 1;
    control.knock = 3.0f;
    control.timer1 = control.partyTimer = control.panelRefusal = control.forceGlow = 1.0f;
    control.weaponOut = 1;
    control.pad->padFlags |= PADF_SPECIAL_HELD;
    control.actionAnim = control.actionSlot = 5;
    EXPECT_EQ(CreatureControlReset(&control), -1);
    EXPECT_EQ(control.action, -1);
    EXPECT_EQ(control.drawState, 0);
    EXPECT_EQ(control.actionPhase, 0);
    EXPECT_EQ(control.knock, 0.0f);
    EXPECT_EQ(control.timer1 + control.partyTimer + control.panelRefusal + control.forceGlow, 0.0f);
    EXPECT_EQ(control.weaponScale, 1.0f);
    EXPECT_FALSE(control.pad->padFlags & PADF_SPECIAL_HELD);
    EXPECT_TRUE(control.pad->padFlags & PADF_TAKEN);
    EXPECT_EQ(control.actionAnim, -1);
    EXPECT_EQ(control.actionSlot, -1);
    EXPECT_LE(control.randomBit, 1);
    EXPECT_EQ(control.heldMatrix.m[0][0], 1000.0f);
    control.weaponOut = 0;
    CreatureControlReset(&control);
    EXPECT_EQ(control.weaponScale, 0.0f);
    EXPECT_EQ(CreatureControlReset(nullptr), -1);
}

// The pad pool hands out its 64 pads in order and none past them; a pad given back is handed out again.
TEST_F(Control, ThePadPoolHandsOutSixtyFourPadsAndNoMore) {
    CharacterPadsReset();
    CharacterPad* const pool = CharacterPadPool();
    for (int i = 0; i < CHARACTER_PAD_COUNT; ++i) ASSERT_EQ(CharacterPadTake(), &pool[i]) << i;
    EXPECT_EQ(CharacterPadTake(), nullptr);
    pool[9].padFlags &= uint8_t(~PADF_TAKEN);
    EXPECT_EQ(CharacterPadTake(), &pool[9]);
    EXPECT_EQ(CharacterPadTake(), nullptr);
    CharacterPadsReset();
}

TEST_F(Control, AJumpPressReachesTheJumpStepInItsFrame) {
    // From the AI: the press is on the pad before the control routine reads it.
    GameObject* ai = Make(0, {0, 0.5f, 0});
    Frames(ai, 10);
    ASSERT_TRUE(ai->groundContact & 1);
    ai->control.pad->pressed = PAD_JUMP;
    ai->lastPos = ai->pos;
    CreatureUpdate(ai);
    EXPECT_EQ(ai->control.jumpState, 1);
    EXPECT_GT(ai->vel.y, 1.0f);
    EXPECT_EQ(ai->anim.curSlot, ANIMSLOT_JUMP);
    EXPECT_TRUE(JumpAnimActive(ai));
    ai->control.pad->pressed = 0;
    // It lands again and the jump lets go of the animation.
    Frames(ai, 90);
    EXPECT_EQ(ai->control.jumpState, 0);
    EXPECT_TRUE(ai->groundContact & 1);

    // From a device: cross on player 1's pad record is read as JUMP the same frame.
    GameObject* player = Make(0, {3, 0.5f, 0});
    player->stateFlags |= GOS_PLAYER;
    player->control.pad->device = 1;
    Frames(player, 10);
    ZePad* pad = ZePadSetup(0, 0);
    ASSERT_NE(pad, nullptr);
    const ZePad saved = *pad;
    pad->buttons = pad->pressed = 0x40 | 0x04;  // cross and L1
    pad->analog[2] = pad->analog[3] = 128;
    CharacterPadRead(player);
    EXPECT_EQ(player->control.pad->pressed, PAD_JUMP | PAD_CHANGE_NEXT);
    CreatureUpdate(player);
    EXPECT_EQ(player->control.jumpState, 1);
    *pad = saved;
}

TEST_F(Control, TheStickIsReadAsAnAngleAndASpeed) {
    GameObject* player = Make(0);
    player->control.pad->device = 1;
    ZePad* pad = ZePadSetup(0, 0);
    const ZePad saved = *pad;
    const float run = player->type->params->runSpeed;
    struct Case {
        uint8_t x, y;
        float stick;
        int angle;
    };
    const Case cases[] = {
        {128, 0, run, 0},          // up: forward
        {255, 128, run, 0x4000},   // right
        {128, 255, run, 0x8000},   // down
        {128 + 20, 128, 0.0f, 0},  // inside the dead zone
        {128 + 64, 128, run * 64.0f / 127.0f, 0x4000},
    };
    for (const Case& c : cases) {
        pad->analog[2] = c.x;
        pad->analog[3] = c.y;
        CharacterPadRead(player);
        EXPECT_NEAR(player->control.pad->stick, c.stick, 1e-4f) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(static_cast<uint16_t>(player->control.pad->stickAngle), c.angle) << int(c.x) << "," << int(c.y);
    }
    *pad = saved;
    // A pad without a device is cleared.
    player->control.pad->device = 0;
    player->control.pad->held = PAD_ACTION;
    CharacterPadClearUndriven(player->control.pad);
    EXPECT_EQ(player->control.pad->held, 0u);
    EXPECT_EQ(player->control.pad->stick, 0.0f);
}

TEST_F(Control, AGrabHoldsForTwoSecondsOrEndsSoonAfterThePartnerLeaves) {
    GameObject* holder = Make(0, {0, 0.5f, 0});
    GameObject* held = Make(0, {0.5f, 0.5f, 0});
    Frames(holder, 5);
    Frames(held, 5);
    holder->control.grabbed = held;
    holder->control.action = -1;
    // After the first limit (0.2 s short) on the ground the hold starts.
    for (int f = 0; f < 13 && holder->control.action != ACTION_GRABBING; ++f) CharacterGrabStep(holder, 1);
    ASSERT_EQ(holder->control.action, ACTION_GRABBING);
    EXPECT_EQ(held->control.action, ACTION_GRABBED);
    int frames = 0;
    while (holder->control.action == ACTION_GRABBING && frames < 400) {
        CharacterGrabStep(holder, 1);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 2.0f + 0.2f, 2.5f * DT);
    EXPECT_EQ(holder->control.grabbed, nullptr);
    EXPECT_EQ(holder->control.action, -1);
    // The release throws the partner, standing with ground beyond it, 3.0 away from the holder.
    EXPECT_EQ(held->control.action, ACTION_BIG_JUMP);
    EXPECT_NEAR(held->control.zipUpPoint.x, held->pos.x + 3.0f, 1e-3f);
    held->control.action = -1;

    // The partner leaving its action ends the hold 0.2 s later.
    holder->control.grabbed = held;
    holder->control.action = ACTION_GRABBING;
    holder->control.actionTime = 0.0f;
    held->control.action = ACTION_GRABBED;
    CharacterGrabStep(holder, 1);
    held->control.action = -1;
    frames = 0;
    while (holder->control.action == ACTION_GRABBING && frames < 400) {
        CharacterGrabStep(holder, 1);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 0.2f, 2.5f * DT);
}

TEST_F(Control, AKnockBackIsRefusedPushesOrThrows) {
    // The floor ends at x = 20: a throw from x = 18 would land off it.
    struct Case {
        float knock;
        bool carries, down, mayThrow;
        float x;
        int answer;
        float push;  // along +x, away from the point 1.0 before the character
    };
    const Case cases[] = {
        {1.0f, false, false, true, 0.0f, 0, 0.0f},    // blocked by its knock value
        {0.0f, true, false, true, 0.0f, 0, 0.0f},     // carries something
        {0.0f, false, true, true, 0.0f, 0, 0.0f},     // down
        {0.0f, false, false, true, 0.0f, 2, 0.0f},    // thrown onto the ground 3.0 beyond
        {0.0f, false, false, true, 18.0f, 1, 2.0f},   // no ground to land on: only pushed
        {0.5f, false, false, false, 0.0f, 1, 1.0f},   // no throw: the push less the knock value
        {0.25f, false, false, false, 0.0f, 1, 1.5f},
    };
    for (const Case& c : cases) {
        GameObject* object = Make(0, {c.x, 0.5f, 0});
        Frames(object, 5);
        ASSERT_TRUE(object->groundContact & 1);
        object->control.knock = c.knock;
        object->control.carry = c.carries ? 1 : 0;
        object->lifeState = c.down ? 1 : 0;
        object->push = {0, 0, 0};
        const ZeVec3 from = {c.x - 1.0f, 0.5f, 0.0f};
        const int answer = CharacterKnockBack(object, &from, c.mayThrow);
        EXPECT_EQ(answer, c.answer) << c.x << " " << c.knock;
        EXPECT_NEAR(object->push.x, c.push, 1e-4f);
        EXPECT_EQ(object->control.action == ACTION_BIG_JUMP, c.answer == 2);
        if (c.answer == 2) {
            // It flies away (the movement's seek takes some of the way off the flight) and the landing on
            // the floor ends the throw.
            Frames(object, 120);
            EXPECT_GT(object->pos.x, c.x + 2.0f);
            EXPECT_TRUE(object->groundContact & 1);
            EXPECT_NE(object->control.action, ACTION_BIG_JUMP);
        }
    }
}

TEST_F(Control, ThePanelAnimationFollowsTheStance) {
    GameObject* object = Make(0);
    struct Case {
        int stance, anim;
    };
    const Case cases[] = {{3, 75}, {2, 76}, {1, 77}, {4, 27}, {0, 27}};
    for (const Case& c : cases) {
        object->control.stanceByte = static_cast<uint8_t>(c.stance);
        object->control.actionAnim = ANIMSLOT_WALKIETALKIE;
        PanelAnimSelect(object);
        EXPECT_EQ(object->control.actionAnim, c.anim) << c.stance;
    }
    // A panel action without a panel ends once its animation time is over.
    object->control.action = ACTION_PANEL;
    object->control.actionAnim = ANIMSLOT_WALKIETALKIE;  // the model has no such clip
    object->control.actionTime = 0.1f;
    for (int f = 0; f < 5; ++f) CharacterPanelStep(object, &object->control, 0x10, 0);
    EXPECT_EQ(object->control.action, ACTION_PANEL);
    for (int f = 0; f < 3; ++f) CharacterPanelStep(object, &object->control, 0x10, 0);
    EXPECT_EQ(object->control.action, -1);
}

TEST_F(Control, TheWantedSlotByFamilyActionStickWeaponAndModel) {
    LoadType(3, {ANIMSLOT_IDLE, ANIMSLOT_RUN, ANIMSLOT_USETHEFORCE_ONEHAND});
    LoadType(10, {ANIMSLOT_IDLE});
    LoadType(29, {ANIMSLOT_IDLE});
    struct Case {
        const char* what;
        int type, action, phase, stanceByte;
        float stick, speed;
        int weaponOut;
        int startSlot, wanted;
    };
    const Case cases[] = {
        {"timed reaction", 0, 25, 0, 4, 1.0f, 0.0f, 0, 1, 67},
        {"thrown", 0, 32, 0, 4, 0.0f, 0.0f, 0, 1, 47},
        {"plain, at rest", 0, 0, 0, 4, 0.0f, 0.0f, 0, 4, 1},
        {"plain, slow", 0, 0, 0, 4, 1.0f, 1.2f, 0, 1, 5},
        {"plain, walking", 0, 0, 0, 4, 1.0f, 2.0f, 0, 1, 0},
        {"plain, running", 0, 0, 0, 4, 1.0f, 3.0f, 0, 1, 4},
        {"weapon away", 0, 7, 0, 4, 0.0f, 0.0f, 0, 1, 18},
        {"weapon out", 0, 8, 0, 4, 0.0f, 0.0f, 0, 1, 19},
        {"hover, still", 0, -1, 1, 4, 0.0f, 0.0f, 0, 1, 17},
        {"hover, moving", 0, -1, 1, 4, 1.0f, 0.0f, 0, 1, 41},
        {"no gun idle in the model", 0, -1, 0, 4, 0.0f, 0.0f, 1, 4, 4},
        {"bladed force, armed", 3, 9, 0, 4, 0.0f, 0.0f, 1, 1, 43},
        {"bladed force, unarmed", 3, 9, 0, 4, 0.0f, 0.0f, 0, 1, 13},
        {"panel type moving", 10, 0, 0, 4, 1.0f, 0.0f, 0, 1, 41},
        {"panel type still", 10, 0, 0, 4, 0.0f, 0.0f, 0, 1, 40},
        {"stance idle", 29, -1, 0, 2, 0.0f, 0.0f, 0, 1, 22},
        {"stance moving", 29, -1, 0, 1, 1.0f, 0.0f, 0, 1, 33},
        {"an action slot out of range", 0, 25, 0, 4, 0.0f, 0.0f, 0, 4, 4},
    };
    for (const Case& c : cases) {
        GameObject* object = Make(c.type, {0, 0.5f, 0});
        ASSERT_NE(object, nullptr) << c.what;
        object->groundContact = 1;
        object->control.action = static_cast<int8_t>(c.action);
        object->control.actionPhase = static_cast<int8_t>(c.phase);
        object->control.stanceByte = static_cast<uint8_t>(c.stanceByte);
        object->control.weaponOut = static_cast<uint8_t>(c.weaponOut);
        object->control.actionAnim = std::string(c.what) == "an action slot out of range" ? 200 : 67;
        object->control.pad->stick = c.stick * object->type->params->runSpeed;
        object->vel = {0, 0, c.speed};
        object->anim.curSlot = static_cast<int16_t>(c.startSlot);
        CharacterRoutine routine = CharacterAnimRoutineOf(object->type);
        ASSERT_NE(routine, nullptr) << c.what;
        routine(object);
        EXPECT_EQ(object->anim.curSlot, c.wanted) << c.what;
        object->stateFlags = 0;
    }
}

TEST_F(Control, ATypeWithoutRoutinesStillMovesFallsAndAnimates) {
    LoadType(12, {ANIMSLOT_IDLE, ANIMSLOT_FALL});
    ASSERT_EQ(CharacterTypeTable[12].controlCallback, 0u);
    GameObject* object = Make(12, {30, 2.0f, 0});
    object->vel = {1.0f, 0, 0};
    Frames(object, 30);
    EXPECT_GT(object->pos.x, 30.3f);
    EXPECT_LT(object->pos.y, 1.5f);  // without a jump step it still falls
    EXPECT_EQ(object->anim.playSlot, ANIMSLOT_IDLE);
}

}  // namespace

namespace {

// In a cut scene the players' pads are read; an AI character's pad and a player's without a device are
// left as they were.
TEST_F(Control, TheCutScenePadStepReadsThePlayersPadsOnly) {
    GameObject* player = Make(0);
    GameObject* ai = Make(0, {3, 0, 0});
    GameObject* unplugged = Make(0, {6, 0, 0});
    ASSERT_TRUE(player && ai && unplugged);
    player->stateFlags |= GOS_PLAYER;
    unplugged->stateFlags |= GOS_PLAYER;
    player->control.pad->device = 1;
    ai->control.pad->device = 1;  // driven by the AI: not a player
    unplugged->control.pad->device = 0;
    ai->control.pad->pressed = unplugged->control.pad->pressed = PAD_ACTION;
    ZePad* pad = ZePadSetup(0, 0);
    ASSERT_NE(pad, nullptr);
    const ZePad saved = *pad;
    pad->buttons = pad->pressed = 0x40;  // cross
    pad->analog[2] = pad->analog[3] = 128;
    CharacterCutScenePadsStep();
    EXPECT_EQ(player->control.pad->pressed, PAD_JUMP);
    EXPECT_EQ(ai->control.pad->pressed, PAD_ACTION);
    EXPECT_EQ(unplugged->control.pad->pressed, PAD_ACTION);
    *pad = saved;
}

}  // namespace
