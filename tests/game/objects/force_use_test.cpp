// A player's character taking, holding and letting go of force objects through the characters' force
// step, over a written scene and special-object list.
#include <gtest/gtest.h>

#include "actors/control.h"
#include "force_fixture.h"
#include "game/world/worldinfo.h"

namespace {

class ForceUse : public ForceTest {
protected:
    void SetUp() override {
        ForceTest::SetUp();
        savedWorld = WorldInfo;
        WorldInfo = &WorldA;
    }
    void TearDown() override {
        WorldInfo = savedWorld;
        ForceTest::TearDown();
    }
    // A player on the ground at the origin facing +z, its pad's SPECIAL as given, then one force step
    // with the bladed families' arguments.
    static void Step(Character* c, bool special, bool pressed = false) {
        c->pad.held = special ? uint32_t(PAD_SPECIAL) : 0u;
        c->pad.pressed = pressed ? uint32_t(PAD_SPECIAL) : 0u;
        CharacterForceUse(&c->object, pressed, special, -1, 1);
    }
    static Character* Player(Character* c) {
        c->object.at = {0, 0.5f, 0};
        c->object.groundContact = 1;
        c->object.yaw = 0;
        return c;
    }
    struct WorldInfo* savedWorld = nullptr;
};

// A tap keeps the force at least half a second from the take; a long hold keeps it 0.2 s after the
// release. Then the object is let go, as it is when another action takes the force power's place.
TEST_F(ForceUse, AHoldLastsHalfASecondFromTheTakeAndAFifthAfterTheRelease) {
    struct Case {
        int heldFrames;  // frames SPECIAL stays down after the take
        int endsAfter;   // frames after the release until the action ends
    };
    const Case cases[] = {{0, 30}, {60, 12}};
    Load({{"lever", BOX_ONE, 0, 0, 2, true}}, {ForceEntry("lever", FORCE_RETURNING, 0, 5.0f)});
    ForceObject* lever = Find("lever");
    ASSERT_NE(lever, nullptr);
    for (const Case& c : cases) {
        Character me(0, 0, 0, 0);
        Player(&me);
        Step(&me, true, true);
        ASSERT_EQ(me.object.control.action, ACTION_FORCE) << c.heldFrames;
        EXPECT_EQ(me.object.control.forceObject, lever);
        EXPECT_EQ(lever->holder, &me.object);
        EXPECT_TRUE(lever->flags & FOF_IN_USE);
        for (int f = 0; f < c.heldFrames; ++f) Step(&me, true);
        int frames = 0;
        while (me.object.control.action == ACTION_FORCE && frames < 120) {
            Step(&me, false);
            ++frames;
        }
        // The hold timer starts at 0.5 s, or is kept at 0.2 s while held; it ends on the frame it reaches 0.
        EXPECT_NEAR(frames, c.endsAfter, 1) << c.heldFrames;
        EXPECT_EQ(me.object.control.forceObject, nullptr);
        EXPECT_EQ(lever->holder, nullptr);
        EXPECT_FALSE(lever->flags & (FOF_IN_USE | FOF_HELD));
        EXPECT_EQ(me.object.control.forceLock, 0);
    }

    // A reaction that takes the force power's place lets the object go at the next step.
    Character me(0, 0, 0, 0);
    Player(&me);
    Step(&me, true, true);
    ASSERT_EQ(lever->holder, &me.object);
    me.object.control.action = ACTION_TIMED;
    Step(&me, true);
    EXPECT_EQ(me.object.control.forceObject, nullptr);
    EXPECT_EQ(lever->holder, nullptr);
    EXPECT_FALSE(lever->flags & (FOF_IN_USE | FOF_HELD));
    EXPECT_EQ(me.object.control.action, ACTION_TIMED);
}

// The candidate: the nearest object in reach in front of the player; never a breakable one; only the
// held breakable kind while the player is in the air; nothing without the special button but the choice.
TEST_F(ForceUse, TheCandidateIsTheNearestTakeableObjectInFront) {
    Load({{"near", BOX_ONE, 0, 0, 1.5f, true},
          {"far", BOX_ONE, 0, 0, 2.5f, true},
          {"behind", BOX_ONE, 0, 0, -1.0f, true},
          {"out_of_reach", BOX_ONE, 0, 0, 8.0f, true},
          {"breakable", BOX_ONE, 0.2f, 0, 1.0f, true},
          {"held_breakable", BOX_ONE, 0, 0, 2.8f, true}},
         {ForceEntry("near", FORCE_RETURNING), ForceEntry("far", FORCE_RETURNING),
          ForceEntry("behind", FORCE_RETURNING), ForceEntry("out_of_reach", FORCE_RETURNING),
          ForceEntry("breakable", FORCE_BREAKABLE), ForceEntry("held_breakable", FORCE_BREAKABLE_HELD)});
    Character me(0, 0, 0, 0);
    Player(&me);
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("near"));
    EXPECT_EQ(me.object.control.action, ACTION_NONE);  // chosen, not taken
    EXPECT_EQ(Find("near")->holder, nullptr);

    // Turned round, the object behind is the one in front.
    me.object.yaw = 0x8000;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("behind"));

    // In the air only the held breakable kind counts.
    me.object.yaw = 0;
    me.object.groundContact = 0;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("held_breakable"));

    // Another character's object is not offered; nor anything to a creature or under the world's lock.
    me.object.groundContact = 1;
    Character other(0, 0, 3, 1);
    Find("near")->holder = &other.object;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("far"));
    Find("near")->holder = nullptr;
    WorldA.forceLock = 1;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, nullptr);
    WorldA.forceLock = 0;
    me.object.stateFlags &= ~GOS_PLAYER;
    Step(&me, true, true);
    EXPECT_EQ(me.object.control.forceCandidate, nullptr);
    EXPECT_EQ(me.object.control.action, ACTION_NONE);
}

}  // namespace
