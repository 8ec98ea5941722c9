// The course's rules for the players' craft in a vehicle level: held on the rail's course across and along,
// and two players' craft kept within reach of each other along it (the trailing one put beside the other,
// as the leash's pull and player 2's join put a craft).
#include <cmath>
#include <string>
#include <vector>

#include "actors/craftcourse.h"
#include "actors/objectupdate.h"
#include "actors/partyswap.h"
#include "actors_fixture.h"
#include "engine/scene/zegscn.h"
#include "game/camera/socksys.h"
#include "game/config/configlevel.h"

namespace {

constexpr int CRAFT = 84;
// The course: a thin rail along +x from 0 to 40, its a and b splines 6 either side of the middle in z, and
// a second rail going on from its end to 80.
constexpr float COURSE_END = 40.0f, COURSE_HALF = 6.0f;

class CraftCourse : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(CRAFT, {ANIMSLOT_IDLE});
        LoadType(0, {ANIMSLOT_IDLE});
        VehicleLevel = 1;
        FixtureScene scene;
        auto line = [&](const std::string& name, float y, float z, float from) {
            FixtureSpline spline{name, {}};
            for (int i = 0; i < 5; ++i) spline.points.insert(spline.points.end(), {from + 10.0f * float(i), y, z});
            scene.splines.push_back(spline);
        };
        for (int sock = 0; sock < 2; ++sock) {
            const std::string number = "0" + std::to_string(sock);
            line("sock_cam_" + number, 4.0f, 0.0f, sock * COURSE_END);
            line("sock_a_" + number, 2.0f, -COURSE_HALF, sock * COURSE_END);
            line("sock_b_" + number, 2.0f, COURSE_HALF, sock * COURSE_END);
        }
        dir.Write("course.gsc", WriteGsc(scene).bytes);
        ZeGScn* loaded = ZeGScnLoad(&top, end, "course.gsc");
        ASSERT_NE(loaded, nullptr);
        SockSys* rails = SockSysCreate(&top, end, loaded);
        ASSERT_NE(rails, nullptr);
        SockSysReadBlocks(rails, ConfigTextRange("", 0), SockPlayTypeKeys);
        SockSysBuildInfo(rails, &top, end);
        WorldInfo->rails = rails;
    }
    void TearDown() override {
        VehicleLevel = 0;
        CutSceneInputLock = MenuInputLock = 0;
        WorldInfo->rails = nullptr;
        ActorsTest::TearDown();
    }
    // A player's craft of the party in the slot, on the course at the place, flying along +x.
    GameObject* Craft(int slot, ZeVec3 at, int type = CRAFT) {
        GameObject* craft = Make(type, at);
        EXPECT_NE(craft, nullptr);
        craft->partySlot = uint8_t(slot);
        craft->stateFlags |= GOS_PLAYER;
        craft->control.pad->device = slot + 1;
        craft->yaw = 16384;
        craft->facingNow = craft->facingWanted = 16384;
        PlayerSlots[slot] = craft;
        Track(craft);
        return craft;
    }
    static void Track(GameObject* craft) {
        SockPosUpdate(WorldInfo->rails, &craft->pos, -1, 0, &craft->railPos);
        ASSERT_EQ(craft->railPos.sock, 0);
    }
};

TEST_F(CraftCourse, ACraftIsHeldInsideItsRailsTubeAndBetweenItsEndsAndSlidesAlongTheSide) {
    GameObject* craft = Craft(0, {20.0f, 1.5f, 0.0f});
    const float inner = COURSE_HALF - craft->radius;
    struct Case {
        const char* what;
        ZeVec3 to, velocity;
        ZeVec3 held, kept;  // the place and the velocity after the hold
    } cases[] = {
        {"on the course", {22.0f, 1.5f, 3.0f}, {4.0f, 0.0f, 6.0f}, {22.0f, 1.5f, 3.0f}, {4.0f, 0.0f, 6.0f}},
        {"past the side", {22.0f, 1.5f, 8.0f}, {4.0f, 0.0f, 6.0f}, {22.0f, 1.5f, inner}, {4.0f, 0.0f, 0.0f}},
        {"past the other side, turning back",
         {22.0f, 1.5f, -9.0f},
         {4.0f, 0.0f, 2.0f},
         {22.0f, 1.5f, -inner},
         {4.0f, 0.0f, 2.0f}},
        {"past the end, onto the next rail",
         {COURSE_END + 3.0f, 1.5f, 0.0f},
         {6.0f, 0.0f, 1.0f},
         {COURSE_END + 3.0f, 1.5f, 0.0f},
         {6.0f, 0.0f, 1.0f}},
        {"before the start", {-2.0f, 1.5f, 1.0f}, {-6.0f, 0.0f, 0.0f}, {0.0f, 1.5f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        craft->pos = c.held.x < 10.0f   ? ZeVec3{5.0f, 1.5f, 0.0f}
                     : c.held.x > 30.0f ? ZeVec3{35.0f, 1.5f, 0.0f}
                                        : ZeVec3{20.0f, 1.5f, 0.0f};
        Track(craft);  // last frame's place on the rails
        craft->pos = c.to;
        craft->vel = c.velocity;
        CraftHoldOnCourse(craft);
        EXPECT_NEAR(craft->pos.x, c.held.x, 1e-4f);
        EXPECT_EQ(craft->pos.y, c.held.y);
        EXPECT_NEAR(craft->pos.z, c.held.z, 1e-4f);
        EXPECT_NEAR(craft->vel.x, c.kept.x, 1e-4f);
        EXPECT_NEAR(craft->vel.z, c.kept.z, 1e-4f);
    }
    // Only a craft, and only in a vehicle level.
    GameObject* walker = Make(0, {20.0f, 0.5f, 0.0f});
    Track(walker);
    walker->pos.z = 9.0f;
    CraftHoldOnCourse(walker);
    EXPECT_EQ(walker->pos.z, 9.0f) << "a walker";
    Track(craft);
    craft->pos.z = 9.0f;
    VehicleLevel = 0;
    CraftHoldOnCourse(craft);
    EXPECT_EQ(craft->pos.z, 9.0f) << "outside a vehicle level";

    // The frame holds it: flown at the side for a second, it ends beside it, still on the rail.
    VehicleLevel = 1;
    craft->pos = {20.0f, 1.5f, 0.0f};
    Track(craft);
    for (int frame = 0; frame < 60; ++frame) {
        craft->vel.z = 8.0f;
        GameObjectsUpdate();
    }
    EXPECT_NEAR(craft->pos.z, inner, 0.2f);
    EXPECT_EQ(craft->railPos.sock, 0);
}

// Two players' craft on the course, the first at 20 along it: where the step (or the leash's pull, as a join
// makes it) leaves each.
TEST_F(CraftCourse, ACraftFarBehindTheOtherAlongTheRailIsPutBesideItFlyingItsWay) {
    GameObject* one = Craft(0, {20.0f, 1.5f, 2.0f});
    GameObject* two = Craft(1, {20.0f, 1.5f, 0.0f});
    const float beside = PartyBesideDistance(one->contactRadius, two->contactRadius);
    struct Case {
        const char* what;
        float first, second;  // their places along the rail
        bool secondPlays = true, secondAlive = true, vehicleLevel = true, menuLock = false;
        int moved = -1;  // the slot of the craft put beside the other, -1 none
    } cases[] = {
        {"the second, idle, left behind", 20.0f + CRAFT_TRAIL_REACH + 1.0f, 20.0f, true, true, true, false, 1},
        {"the first left behind", 20.0f, 20.0f + CRAFT_TRAIL_REACH + 1.0f, true, true, true, false, 0},
        {"within reach", 20.0f + CRAFT_TRAIL_REACH - 1.0f, 20.0f},
        {"the second parked for a player who is not playing", 34.0f, 20.0f, false},
        {"the second knocked out", 34.0f, 20.0f, true, false},
        {"outside a vehicle level", 34.0f, 20.0f, true, true, false},
        {"under a menu's lock", 34.0f, 20.0f, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        one->pos = {c.first, 1.5f, 2.0f};
        two->pos = {c.second, 1.5f, 0.0f};
        Track(one);
        Track(two);
        one->vel = {7.0f, 0.0f, 0.0f};
        two->vel = {0.0f, 0.0f, 0.0f};
        one->yaw = 16384;
        two->yaw = 0;
        two->stateFlags = c.secondPlays ? two->stateFlags | GOS_PLAYER : two->stateFlags & ~GOS_PLAYER;
        two->lifeState = c.secondAlive ? LIFE_ALIVE : LIFE_DYING;
        VehicleLevel = c.vehicleLevel;
        MenuInputLock = c.menuLock ? 2 : 0;
        const ZeVec3 before[2] = {one->pos, two->pos};
        CraftsTogetherStep();
        if (c.moved < 0) {
            EXPECT_EQ(one->pos.x, before[0].x);
            EXPECT_EQ(two->pos.x, before[1].x);
            continue;
        }
        GameObject* moved = c.moved == 0 ? one : two;
        const GameObject* other = c.moved == 0 ? two : one;
        // Level with the other along the rail, across the course from it toward the middle, clear of it.
        EXPECT_FLOAT_EQ(moved->pos.x, other->pos.x);
        EXPECT_FLOAT_EQ(moved->pos.y, other->pos.y);
        EXPECT_NEAR(std::fabs(moved->pos.z - other->pos.z), beside, 1e-4f);
        EXPECT_LT(std::fabs(moved->pos.z), COURSE_HALF);
        EXPECT_EQ(moved->yaw, other->yaw) << "flying its way";
        EXPECT_FLOAT_EQ(moved->vel.x, other->vel.x);
        EXPECT_EQ(moved->railPos.sock, 0);
        EXPECT_NEAR(SockDistanceAlong(WorldInfo->rails, &moved->railPos), other->pos.x, 1e-3f);
    }
    // The first beside the course's side: the one put beside it comes in on the middle's side.
    VehicleLevel = 1;
    MenuInputLock = 0;
    two->stateFlags |= GOS_PLAYER;
    two->lifeState = LIFE_ALIVE;
    one->pos = {34.0f, 1.5f, 5.0f};
    two->pos = {20.0f, 1.5f, 0.0f};
    Track(one);
    Track(two);
    CraftsTogetherStep();
    EXPECT_NEAR(two->pos.z, 5.0f - beside, 1e-4f);
    // Player 2's craft joining (the leash's pull) comes in the same way.
    two->pos = {5.0f, 1.5f, 0.0f};
    two->stateFlags &= ~GOS_PLAYER;
    Track(two);
    PlayerLeashPull(1, 0);
    EXPECT_FLOAT_EQ(two->pos.x, one->pos.x);
    EXPECT_NEAR(two->pos.z, 5.0f - beside, 1e-4f);
    EXPECT_EQ(two->yaw, one->yaw);
    // The frame runs the step after the craft have moved.
    two->stateFlags |= GOS_PLAYER;
    two->pos = {5.0f, 1.5f, 0.0f};
    Track(two);
    GameObjectsUpdate();
    EXPECT_NEAR(two->pos.x, one->pos.x, 0.5f);
}

// Two players' craft within reach: one whose player's stick rests takes the pace along the course of the
// other, whose player flies it; its way across the course is left as it was.
TEST_F(CraftCourse, ACraftWhosePlayerLetsGoKeepsThePaceOfTheOtherAlongTheCourse) {
    GameObject* one = Craft(0, {20.0f, 1.5f, 2.0f});
    GameObject* two = Craft(1, {18.0f, 1.5f, -2.0f});
    struct Case {
        const char* what;
        float sticks[2];          // each player's stick
        ZeVec3 velocities[2][2];  // before the step, after it
    } cases[] = {
        {"player 2 lets go",
         {1.0f, 0.0f},
         {{{7.0f, 0.0f, 1.0f}, {7.0f, 0.0f, 1.0f}}, {{0.5f, 0.0f, -1.0f}, {7.0f, 0.0f, -1.0f}}}},
        {"player 1 lets go",
         {0.0f, 1.0f},
         {{{0.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}}, {{-3.0f, 0.0f, 2.0f}, {-3.0f, 0.0f, 2.0f}}}},
        {"both let go",
         {0.0f, 0.0f},
         {{{2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}}},
        {"both fly",
         {1.0f, 1.0f},
         {{{6.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}}},
    };
    GameObject* craft[2] = {one, two};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int p = 0; p < 2; ++p) {
            craft[p]->control.pad->stick = c.sticks[p];
            craft[p]->vel = c.velocities[p][0];
        }
        CraftsTogetherStep();
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(craft[p]->vel.x, c.velocities[p][1].x, 1e-4f) << "player " << p + 1;
            EXPECT_NEAR(craft[p]->vel.z, c.velocities[p][1].z, 1e-4f) << "player " << p + 1;
        }
    }
}

}  // namespace
