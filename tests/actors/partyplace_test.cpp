// Where a party character comes in beside another (player 2 joining, a player the leash brings back): on
// ground the level lets it stand on, inside its walls, trying either side along x, then behind and in front,
// then the other's own spot; as high over that ground as the other is over its own.
#include "actors/partyplace.h"

#include <vector>

#include "actors_fixture.h"

namespace {

constexpr float kRoomHalf = 10.0f;
constexpr float kWallHeight = 1.2f;  // as the hub's: above a standing character's middle

// An upright wall face from (x0, z0) to (x1, z1) on the ground, kWallHeight high.
TerFace Wall(float x0, float z0, float x1, float z1) {
    return TerQuad({x0, 0.0f, z0}, {x0, kWallHeight, z0}, {x1, kWallHeight, z1}, {x1, 0.0f, z1});
}

class PartyPlace : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
    }
    // A character of type 0 whose feet stand at (x, ground, z).
    GameObject* Standing(float x, float ground, float z) {
        GameObject* object = Make(0, {x, 0.0f, z});
        object->pos.y = ground - object->scale * object->bottomNow;
        return object;
    }
};

TEST_F(PartyPlace, TheFirstSpotWithGroundAndNoWallBetween) {
    const float h = kRoomHalf;
    // Walls round a room on a wider floor: the ground goes on beyond them.
    const std::vector<TerFace> room = {TerFloor(-2 * h, -2 * h, 2 * h, 2 * h, 0.0f), Wall(h, -h, h, h),
                                       Wall(-h, -h, -h, h), Wall(-h, h, h, h), Wall(-h, -h, h, -h)};
    // Two characters of the type apart as the spots are.
    GameObject* one = Standing(0.0f, 0.0f, 0.0f);
    const float beside = PartyBesideDistance(one->contactRadius, one->contactRadius), radius = one->radius;
    one->stateFlags = 0;
    // A passage along z, 1.6 wide, round the origin; closed behind, then closed in front too.
    const std::vector<TerFace> passage = {Wall(0.8f, -5.0f, 0.8f, 5.0f), Wall(-0.8f, -5.0f, -0.8f, 5.0f)};
    const TerFace behind = Wall(-0.8f, -0.8f, 0.8f, -0.8f), front = Wall(-0.8f, 0.8f, 0.8f, 0.8f);
    // The floor's right part: deadly (kind 1), hurting (kind 23), a step up, or a drop of 2.
    const auto rightFloor = [&](uint8_t kind, float y) {
        TerFace right = TerFloor(0.6f, -h, h, h, y);
        right.surface = kind;
        return std::vector<TerFace>{TerFloor(-h, -h, 0.6f, h, 0.0f), right, Wall(h, -h, h, h), Wall(-h, -h, -h, h)};
    };
    struct Case {
        const char* name;
        std::vector<TerFace> faces;
        ZeVec3 other;      // where the other's feet are
        float wayX, wayZ;  // the spot: other + way x the beside distance
        float feet;        // the height of the character's feet there
    } cases[] = {
        {"in the open: beside on +x", room, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f},
        {"against the right wall: the other side", room, {h - 0.5f, 0.0f, 0.0f}, -1.0f, 0.0f, 0.0f},
        {"against the left wall: beside on +x", room, {-h + 0.5f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f},
        {"in the right-hand corner at the back: the other side", room, {h - 0.5f, 0.0f, h - 0.5f}, -1.0f, 0.0f, 0.0f},
        {"the body would not fit before the wall: the other side", room, {h - beside - radius / 2, 0.0f, 0.0f}, -1.0f,
         0.0f, 0.0f},
        {"in a passage along z: behind", {room[0], passage[0], passage[1]}, {0.0f, 0.0f, 0.0f}, 0.0f, -1.0f, 0.0f},
        {"at the passage's end: in front", {room[0], passage[0], passage[1], behind}, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f,
         0.0f},
        {"shut in: the other's own spot", {room[0], passage[0], passage[1], behind, front}, {0.0f, 0.0f, 0.0f}, 0.0f,
         0.0f, 0.0f},
        {"deadly ground on +x: the other side", rightFloor(1, 0.0f), {0.0f, 0.0f, 0.0f}, -1.0f, 0.0f, 0.0f},
        {"hurting ground on +x: the other side", rightFloor(23, 0.0f), {0.0f, 0.0f, 0.0f}, -1.0f, 0.0f, 0.0f},
        {"a drop on +x: the other side", rightFloor(0, -2.0f), {0.0f, 0.0f, 0.0f}, -1.0f, 0.0f, 0.0f},
        {"a step up on +x: stood on", rightFloor(0, 0.4f), {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.4f},
        {"a step down on +x: stood on", rightFloor(0, -0.4f), {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, -0.4f},
        {"the other flying 2.0 over the floor (a craft): as high beside", room, {0.0f, 2.0f, 0.0f}, 1.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Ground({c.faces}), nullptr);
        GameObject* other = Standing(c.other.x, c.other.y, c.other.z);
        GameObject* joining = Standing(0.0f, 0.0f, -8.0f);
        const ZeVec3 at = PartyPlaceBeside(joining, other);
        EXPECT_NEAR(at.x, c.other.x + c.wayX * beside, 1e-4f);
        EXPECT_NEAR(at.z, c.other.z + c.wayZ * beside, 1e-4f);
        EXPECT_NEAR(at.y + joining->scale * joining->bottomNow, c.feet, 1e-4f);
        other->stateFlags = joining->stateFlags = 0;  // out of the next case's way
    }
}

TEST_F(PartyPlace, WithoutTerrainBesideOnPlusXAtTheOthersFeet) {
    GameObject* other = Standing(3.0f, 1.5f, 2.0f);
    GameObject* joining = Standing(0.0f, 0.0f, 0.0f);
    const ZeVec3 at = PartyPlaceBeside(joining, other);
    EXPECT_NEAR(at.x, 3.0f + PartyBesideDistance(joining->contactRadius, other->contactRadius), 1e-4f);
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    EXPECT_NEAR(at.y + joining->scale * joining->bottomNow, 1.5f, 1e-4f);
}

}  // namespace
