// The rails' camera target: the eye and look-at point for the players on a straight sock 0 (mid line
// y 1, z 0; camera spline at y 4, z -6) and a far sock 1.
#include <cmath>

#include "engine/core/zemath.h"
#include "game/camera/rails_fixture.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "support/terrain_file.h"

namespace {

// Drives SockCameraTarget through three steps: Make builds the rails, Player puts a player in the
// arrays and its position on the rail list, Target runs the call. The list and the player count
// are separate inputs, so a test can fill one without the other. Floor is an extra step for tests
// that need ground.
class RailsTargetTest : public RailsTest {
protected:
    void SetUp() override {
        RailsTest::SetUp();
        rails = nullptr;
    }
    void TearDown() override {
        // The terrain lives in terrainBuffer, so it stops being the current one before that memory
        // is freed.
        TerrainSetCurrent(nullptr);
        TerrainEngineReadsInstall(nullptr);
        if (terrainBuffer) ZE_FREE(terrainBuffer);
        RailsTest::TearDown();
    }
    void Make(const std::string& text = "") {
        rails = BuildRails({{.sock = 0, .points = 9}, {.sock = 1, .z = 100.0f}}, text);
        ASSERT_NE(rails, nullptr);
    }
    // A player at x on sock 0's mid line, its position on the rails in the list.
    void Player(int slot, float x, int sock = 0) {
        positions[slot] = {x, 1.0f, sock == 0 ? 0.0f : 100.0f};
        // The look-at target is 0.5 above the player's position, which is why the tests expect a
        // look-at y of 1.5.
        targets[slot] = {x, 1.5f, positions[slot].z};
        SockPosUpdate(rails, &positions[slot], -1, 0, &onRails[slot]);
        ASSERT_EQ(onRails[slot].sock, sock);
        SockRailListAdd(&onRails[slot]);
    }
    int Target(int count, int modeChanged = 0) {
        // A place no rail could give: finding it in the result's eye shows that the current eye
        // was handed back because there was no target.
        const ZeVec3 current = {-50.0f, -50.0f, -50.0f};
        camera.sock = -1;
        return SockCameraTarget(rails, &current, modeChanged, targets, positions, count, &camera, &result);
    }
    // A floor at height y under the whole rail.
    void Floor(float y) {
        // The table is installed by address and used after this method returns, so it must be
        // static. Its entries report no scene objects, leaving the terrain file as the one source
        // of ground.
        static constexpr TerrainEngineReads reads = {
            [](const ZeGScn*) { return 0; }, [](ZeGScn*, int) -> ZeMtx* { return nullptr; },
            [](ZeGScn*, int) -> uint32_t* { return nullptr; }, [](ZeMtx*) { return 0; }};
        TerrainEngineReadsInstall(&reads);
        TerFileBuilder builder;
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-20, -20, 40, 20, y)}});
        dir.Write("lvl.ter", builder.Build());
        // Floor can run twice in a test, so the previous terrain is let go before its buffer is
        // replaced.
        TerrainSetCurrent(nullptr);
        if (terrainBuffer) ZE_FREE(terrainBuffer);
        terrainBuffer = static_cast<uint8_t*>(ZE_ALLOC(1 << 20));
        // TerrainSetup gets the address of this cursor, so terrainBuffer itself keeps the start
        // that ZE_FREE needs.
        uint8_t* fill = terrainBuffer;
        TerrainData* block = TerrainSetup(0, &fill, terrainBuffer + (1 << 20), 0, "lvl", nullptr, 0, TERRAIN_MAXTERLIST,
                                          TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS);
        ASSERT_NE(block, nullptr) << reports.All();
        TerrainSetCurrent(block);
        TerrainLevelReset();
        TerrainReset();
    }

    SockSys* rails;
    ZeVec3 positions[2], targets[2];
    SockPos onRails[3];
    SockPos camera{};
    SockCameraResult result{};
    uint8_t* terrainBuffer = nullptr;
};

void ExpectNear(const ZeVec3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace

// Player x 5 is halfway through segment 2, x 4 to 6, and the eye is the camera spline's point at
// the same fraction. The blend time and seek are the sock's own, here unset by any text.
TEST_F(RailsTargetTest, OnePlayerOnAStraightRail) {
    Make();
    Player(0, 5.0f);
    ASSERT_EQ(Target(1), 1);
    ExpectNear(result.eye, 5.0f, 4.0f, -6.0f);
    ExpectNear(result.lookAt, 5.0f, 1.5f, 0.0f);
    EXPECT_FLOAT_EQ(result.blendTime, 0.5f);
    EXPECT_FLOAT_EQ(result.positionSeek, 5.0f);
    EXPECT_EQ(camera.sock, 0);
    EXPECT_EQ(camera.segment, 2);
}

TEST_F(RailsTargetTest, PullBackAndApproach) {
    Make("sock_start sock=0 pull_back=2 sock_end");
    Player(0, 5.0f);
    ASSERT_EQ(Target(1), 1);
    // Back from the rail point along the look direction.
    const ZeVec3 rail = {5.0f, 4.0f, -6.0f}, look = {5.0f, 1.5f, 0.0f};
    ZeVec3 direction;
    ZeVec3Sub(&direction, &look, &rail);
    ZeVec3Normalise(&direction, &direction);
    ExpectNear(result.eye, rail.x - 2.0f * direction.x, rail.y - 2.0f * direction.y, rail.z - 2.0f * direction.z);

    // One player: the approach stops 1.0 short of the look-at point.
    top = buffer;
    ZeGScnFreeAll();
    // The listed position refers to the rails just discarded; left in, it would be counted beside
    // the new one.
    SockRailListClear();
    Make("sock_start sock=0 approach_one=100 sock_end");
    Player(0, 5.0f);
    ASSERT_EQ(Target(1), 1);
    // Eye and look-at point are 6.5 apart (2.5 in y, 6 in z), so an approach of 100 would carry
    // the eye far past the player without the stop.
    EXPECT_NEAR(ZeVec3Dist(&result.eye, &result.lookAt, nullptr), 1.0f, 1e-4f);
}

TEST_F(RailsTargetTest, ClearanceOverTheFloor) {
    Make("sock_start sock=0 clearance=1.5 sock_end");
    Floor(3.0f);
    Player(0, 5.0f);
    ASSERT_EQ(Target(1), 1);
    // Floor 3 plus clearance 1.5 is 4.5, above the rail's own height of 4, so the eye is lifted.
    // With the floor at -10 the sum is -8.5 and the rail height stands.
    ExpectNear(result.eye, 5.0f, 4.5f, -6.0f);
    // A floor below the eye by more than the clearance leaves it.
    Floor(-10.0f);
    ASSERT_EQ(Target(1), 1);
    EXPECT_FLOAT_EQ(result.eye.y, 4.0f);
}

TEST_F(RailsTargetTest, DisjointPositionsAreSkippedUnlessTheModeChanged) {
    Make("sock_start sock=1 blend_time=1.5 sock_end");
    Player(0, 5.0f);
    Player(1, 3.0f, 1);
    ASSERT_EQ(rails->socks[0].disjointMask & 2u, 2u);
    // Player 1 is on the list but not in the count. The target starts from sock 0, whose mask
    // marks sock 1 as disjoint, so that position adds nothing.
    ASSERT_EQ(Target(1), 1);
    EXPECT_FLOAT_EQ(result.blendTime, 0.5f);
    ExpectNear(result.eye, 5.0f, 4.0f, -6.0f);
    // With the mode changed both listed positions are averaged: x (5 + 3) / 2 = 4, z (-6 + 94) / 2
    // = 44, and blend time (0.5 + 1.5) / 2 = 1.
    ASSERT_EQ(Target(1, 1), 1);
    EXPECT_FLOAT_EQ(result.blendTime, 1.0f);
    ExpectNear(result.eye, 4.0f, 4.0f, 44.0f);
}

TEST_F(RailsTargetTest, TwoPlayersLookAtTheirMidpoint) {
    Make("sock_start sock=0 approach_two=3 sock_end");
    Player(0, 4.0f);
    Player(1, 8.0f);
    ASSERT_EQ(Target(2), 1);
    ExpectNear(result.lookAt, 6.0f, 1.5f, 0.0f);
    // The averaged rail eye (6, 4, -6) moves 3 / (1 + 4) toward the look-at point.
    const ZeVec3 eye = {6.0f, 4.0f, -6.0f};
    const float distance = ZeVec3Dist(&eye, &result.lookAt, nullptr);
    // The 4 in the divisor is the distance between the players, so the approach weakens as they
    // part. Here the eye goes from 6.5 away to 5.9.
    EXPECT_NEAR(ZeVec3Dist(&result.eye, &result.lookAt, nullptr), distance - 0.6f, 1e-4f);
}

TEST_F(RailsTargetTest, NoTargetWithoutAPositionAPlayerOrARail) {
    Make();
    const ZeVec3 current = {-50.0f, -50.0f, -50.0f};
    positions[0] = {5.0f, 1.0f, 0.0f};
    targets[0] = positions[0];
    // No position on the list.
    EXPECT_EQ(Target(1), 0);
    ExpectNear(result.eye, current.x, current.y, current.z);
    // The camera's sock is found from the player's position, so it is set even though the empty
    // list gives no target.
    EXPECT_EQ(camera.sock, 0);
    // No player.
    Player(0, 5.0f);
    EXPECT_EQ(Target(0), 0);
    ExpectNear(result.eye, current.x, current.y, current.z);
    // With no players there is nothing to average, and the look-at point must not come out of a
    // division by zero.
    EXPECT_TRUE(std::isfinite(result.lookAt.x));
    // The players away from every rail.
    positions[0] = {5.0f, 1.0f, 50.0f};
    // The list still holds the position from x 5; it is the player's new place, 50 off the rail,
    // that leaves the camera without a sock.
    EXPECT_EQ(Target(1), 0);
    EXPECT_EQ(camera.sock, -1);
    ExpectNear(result.eye, current.x, current.y, current.z);
}

TEST_F(RailsTargetTest, TheListHoldsSixtyFourPositions) {
    Make();
    SockPos position{};
    SockSnap(rails, &position, 0, 0, 0.0f);
    // The same position is added over and over: duplicates are not merged, and each takes a place.
    for (int i = 0; i < SOCK_RAIL_LIST_SIZE; ++i) ASSERT_EQ(SockRailListAdd(&position), 1);
    EXPECT_EQ(SockRailListAdd(&position), 0);
    EXPECT_EQ(SockRailListAdd(&position), 0);
    // Two adds were refused but the report is made once, so a full list does not repeat it on each
    // further add.
    EXPECT_EQ(reports.Count("positions on rails are taken"), 1) << reports.All();
    EXPECT_EQ(SockRailListCount(), SOCK_RAIL_LIST_SIZE);
}
