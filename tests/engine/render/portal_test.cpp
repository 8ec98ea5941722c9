// Portals on synthetic rooms: the block reader, the room of a point with overlaps and priorities, and the
// per-frame walk (switch off, one room, views through portals, a back-facing portal, a portal across the
// near plane, the frustum limit, bad indices).
#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeportal.h"
#include "engine/render/zeviewport.h"
#include "support/d3d_fixture.h"
#include "support/portal_block.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A camera at position looking along forward (+z or +x).
ZeCamera MakeCamera(ZeVec3 position, bool alongX = false, float farPlane = 100.0f) {
    ZeCamera c{};
    ZeMtxIdentity(&c.matrix);
    if (alongX) {
        c.matrix.m[0][0] = 0, c.matrix.m[0][2] = -1;
        c.matrix.m[2][0] = 1, c.matrix.m[2][2] = 0;
    }
    c.matrix.m[3][0] = position.x, c.matrix.m[3][1] = position.y, c.matrix.m[3][2] = position.z;
    c.fov = kPi / 2;
    c.aspect = 1.0f;
    c.nearPlane = 1.0f;
    c.farPlane = farPlane;
    c.viewScale = {1, 1, 1};
    return c;
}

class PortalTest : public SharedD3DCoreTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SharedD3DCoreTest::SetUp());
        ZeViewportInit();
        ZeCameraStackReset();
        ZePortalSetEnable(1);
        ZePortalSetViewPoint(nullptr);
        ZePortalSetDebugInstance(-1);
        ZePortalFrustumsReset();
        reports.Clear();
    }
    void TearDown() override {
        if (block) ZE_FREE(block);
        if (instances) ZE_FREE(instances);
        SharedD3DCoreTest::TearDown();
    }

    // Loads the block into arena memory and makes the scene over it with count instances whose spheres
    // (and boxes around them) are given.
    bool Load(const std::vector<uint8_t>& bytes, const std::vector<ZePortalSphere>& bounds = {}) {
        block = static_cast<uint8_t*>(ZE_ALLOC(int(bytes.size()) + 16));
        memcpy(block, bytes.data(), bytes.size());
        if (!ZePortalSetFromBlock(&set, block, uint32_t(bytes.size()))) return false;
        spheres = bounds;
        boxes.clear();
        for (const ZePortalSphere& s : spheres)
            boxes.push_back({{s.centre.x - s.radius, s.centre.y - s.radius, s.centre.z - s.radius, 0},
                             {s.centre.x + s.radius, s.centre.y + s.radius, s.centre.z + s.radius, 0}});
        int count = int(spheres.size());
        instances = static_cast<uint8_t*>(ZE_ALLOC(count * ZE_PORTAL_INSTANCE_SIZE + 16));
        memset(instances, 0, size_t(count) * ZE_PORTAL_INSTANCE_SIZE);
        scene = ZePortalScene{};
        scene.set = &set;
        scene.instances = instances;
        scene.instanceCount = count;
        scene.spheres = spheres.data();
        scene.boxes = boxes.data();
        scene.boundsCount = count;
        scene.maxDepth = 16;
        return true;
    }
    uint32_t& Flags(int instance) {
        return *reinterpret_cast<uint32_t*>(instances + instance * ZE_PORTAL_INSTANCE_SIZE + ZE_PORTAL_INSTANCE_FLAGS);
    }
    // The instances marked visible, as a bit mask.
    unsigned Visible() {
        unsigned mask = 0;
        for (int i = 0; i < scene.instanceCount; ++i)
            if (Flags(i) & ZE_PORTAL_INST_VISIBLE) mask |= 1u << i;
        return mask;
    }
    int Update(const ZeCamera& camera) {
        ZeCameraSet(&camera);
        ZePortalFrustumsReset();
        return ZePortalUpdateVisibility(&scene);
    }

    uint8_t* block = nullptr;
    uint8_t* instances = nullptr;
    ZePortalSet set{};
    ZePortalScene scene{};
    std::vector<ZePortalSphere> spheres;
    std::vector<ZePortalBox> boxes;
};

// A corridor along +z: rooms 0, 1 and 2 of 10 units each, joined by 2 x 2 portals at z = 10 and 20 (each
// portal's first room on its +z side); room 3 beside them has no portals. Instances: 0 in room 0, 1 in
// room 1 on the axis, 2 in room 1 far to the side, 3 in room 2, 4 in room 3.
std::vector<uint8_t> Corridor(uint8_t priority0 = 0, uint8_t priority1 = 0) {
    std::vector<PortalBlockRoom> rooms(4);
    rooms[0].planes = PortalBoxPlanes({-5, -5, 0}, {5, 5, 10});
    rooms[0].instances = {0};
    rooms[0].portals = {0};
    rooms[0].priority = priority0;
    rooms[1].planes = PortalBoxPlanes({-5, -5, 10}, {5, 5, 20});
    rooms[1].instances = {1, 2};
    rooms[1].portals = {0, 1};
    rooms[1].priority = priority1;
    rooms[2].planes = PortalBoxPlanes({-5, -5, 20}, {5, 5, 30});
    rooms[2].instances = {3};
    rooms[2].portals = {1};
    rooms[3].planes = PortalBoxPlanes({20, -5, 0}, {30, 5, 10});
    rooms[3].instances = {4};
    std::vector<PortalBlockPortal> portals = {PortalSquareZ(10, -1, -1, 1, 1, 1, 0),
                                              PortalSquareZ(20, -1, -1, 1, 1, 2, 1)};
    return PortalBlockWrite(rooms, portals);
}

const std::vector<ZePortalSphere> kCorridorBounds = {
    {{0, 0, 5}, 0.5f}, {{0, 0, 15}, 0.5f}, {{4, 0, 11}, 0.5f}, {{0, 0, 25}, 0.5f}, {{25, 0, 5}, 0.5f}};

TEST_F(PortalTest, BlockReaderFixesUpRoomsAndPortals) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    EXPECT_EQ(set.roomCount, 4);
    EXPECT_EQ(set.portalCount, 2);
    EXPECT_EQ(set.constant256, 256);
    const ZePortalRoom& room1 = set.rooms.get()[1];
    ASSERT_EQ(room1.instanceCount, 2);
    EXPECT_EQ(room1.instances.get()[1], 2);
    EXPECT_EQ(room1.portals.get()[1], 1);
    EXPECT_FLOAT_EQ(room1.planes.get()[4].w, -10.0f);
    EXPECT_EQ(set.rooms.get()[3].portals.get(), nullptr);
    EXPECT_FLOAT_EQ(set.portals.get()[1].vertices.get()[2].z, 20.0f);
}

TEST_F(PortalTest, BlockReaderRefusesBadBlocks) {
    const std::vector<uint8_t> good = Corridor();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    {
        std::vector<uint8_t> b = good;
        int16_t negative = -2;
        memcpy(&b[4 + 2 * 1], &negative, 2);  // room count
        cases.push_back({"negative count", b});
    }
    {
        // Room 0 claims more instance indices than the array holds.
        std::vector<PortalBlockRoom> rooms(1);
        rooms[0].planes = PortalBoxPlanes({0, 0, 0}, {1, 1, 1});
        rooms[0].instances = {0, 1};
        std::vector<uint8_t> b = PortalBlockWrite(rooms, {});
        int16_t count = 40;
        size_t roomOffset = b.size() - 24;
        memcpy(&b[roomOffset + 12], &count, 2);
        cases.push_back({"room run outside", b});
    }
    {
        // A portal whose vertices start past the vertex array.
        std::vector<uint8_t> b = Corridor();
        int32_t first = 1000;
        memcpy(&b[b.size() - 32 + 16], &first, 4);
        cases.push_back({"portal vertices outside", b});
    }
    {
        // An odd count of instance indices puts the planes off 4-byte alignment.
        std::vector<uint8_t> b(16 + 2 + 16, 0);
        int32_t version = 1;
        memcpy(&b[0], &version, 4);
        int16_t counts[6] = {0, 0, 1, 1, 0, 0};
        memcpy(&b[4], counts, sizeof counts);
        cases.push_back({"misaligned", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        uint8_t* bytes = static_cast<uint8_t*>(ZE_ALLOC(int(c.bytes.size()) + 1));
        memcpy(bytes, c.bytes.data(), c.bytes.size());
        ZePortalSet out;
        EXPECT_EQ(ZePortalSetFromBlock(&out, bytes, uint32_t(c.bytes.size())), 0);
        EXPECT_EQ(out.roomCount, 0);
        EXPECT_TRUE(reports.Has("Portal set")) << reports.All();
        ZE_FREE(bytes);
    }
    // A newer version is reported and still read.
    std::vector<uint8_t> newer = Corridor();
    int32_t version = 2;
    memcpy(&newer[0], &version, 4);
    reports.Clear();
    EXPECT_TRUE(Load(newer, kCorridorBounds));
    EXPECT_TRUE(reports.Has("Portal code out of date, update code."));
}

TEST_F(PortalTest, SwitchOffMarksEveryInstanceAndReturnsZero) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    ZePortalSetEnable(0);
    EXPECT_EQ(Update(MakeCamera({0, 0, 2})), 0);
    EXPECT_EQ(Visible(), 0x1Fu);
    EXPECT_EQ(ZePortalRoomSeen(&scene, 3), 1) << "no walk: every room counts as seen";
    ZePortalSetEnable(1);
}

TEST_F(PortalTest, GameSwitchesWriteThePortalRecords) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    EXPECT_EQ(ZePortalEnable(0), 1);
    EXPECT_EQ(ZePortalEnable(1), 0);
    ZePortal* portals = set.portals.get();
    portals[0].id = 7;
    portals[1].id = 3;
    portals[1].flags = 0x10;
    ZePortalSetRoomFlag(&set, 7, 1);
    EXPECT_EQ(portals[0].flags, ZE_PORTAL_FLAG_ON);
    EXPECT_EQ(portals[1].flags, 0x10u);
    ZePortalSetAllFlags(&set);
    EXPECT_EQ(portals[0].flags, ZE_PORTAL_FLAG_ON | ZE_PORTAL_FLAG_ALL);
    EXPECT_EQ(portals[1].flags, 0x10u | ZE_PORTAL_FLAG_ON | ZE_PORTAL_FLAG_ALL);
    ZePortalSetRoomFlag(&set, 3, 0);
    EXPECT_EQ(portals[1].flags, 0u);
    EXPECT_EQ(portals[0].flags, ZE_PORTAL_FLAG_ON | ZE_PORTAL_FLAG_ALL);
    ZePortalSetRecordValue(&set, -42);
    EXPECT_EQ(set.recordValue, -42);
    ZePortalSetRoomFlag(nullptr, 7, 1);
    ZePortalSetAllFlags(nullptr);
    ZePortalSetRecordValue(nullptr, 1);
}

TEST_F(PortalTest, WalkMarksWhatThePortalsShow) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    // From room 0 along the corridor: room 0, the axis of rooms 1 and 2; not the side of room 1, nor room 3.
    EXPECT_EQ(Update(MakeCamera({0, 0, 2})), 1);
    EXPECT_EQ(ZePortalCurrentRoom(), 0);
    EXPECT_EQ(Visible(), 0x1u | 0x2u | 0x8u);
    EXPECT_TRUE(set.rooms.get()[2].flags & ZE_PORTAL_ROOM_REACHED);
    EXPECT_FALSE(set.rooms.get()[3].flags & ZE_PORTAL_ROOM_REACHED);
    const ZeVec3 axis = {0, 0, 15}, side = {4, 0, 11};
    EXPECT_TRUE(ZePortalSphereVisible(&scene, &axis, 0.5f, 1));
    EXPECT_FALSE(ZePortalSphereVisible(&scene, &side, 0.5f, 1));
    EXPECT_FALSE(ZePortalSphereVisible(&scene, &side, 0.5f, 3));
    const struct {
        int room, seen;
    } rooms[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 1}};
    for (const auto& r : rooms) EXPECT_EQ(ZePortalRoomSeen(&scene, r.room), r.seen) << "room " << r.room;

    // Room 3 has no portals: only its own instance.
    EXPECT_EQ(Update(MakeCamera({25, 0, 2})), 1);
    EXPECT_EQ(ZePortalCurrentRoom(), 3);
    EXPECT_EQ(Visible(), 0x10u);

    // A view point in no room shows everything, as with portals off (marking nothing would show an empty
    // world); every room counts as seen.
    EXPECT_EQ(Update(MakeCamera({50, 0, 2})), 0);
    EXPECT_EQ(Visible(), 0x1Fu);
    for (int room = -1; room < 4; ++room) EXPECT_EQ(ZePortalRoomSeen(&scene, room), 1) << room;
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(PortalTest, AlwaysVisibleAndAnimatedInstancesSkipCulling) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    Flags(2) |= ZE_PORTAL_INST_ALWAYS;
    uint32_t animated = 1;
    memcpy(instances + 4 * ZE_PORTAL_INSTANCE_SIZE + ZE_PORTAL_INSTANCE_ANIMATED, &animated, 4);
    // Instance 4 is animated but its room is never reached.
    EXPECT_EQ(Update(MakeCamera({0, 0, 2})), 1);
    EXPECT_EQ(Visible(), 0x1u | 0x2u | 0x4u | 0x8u);
}

TEST_F(PortalTest, PriorityRuleHidesAPortalFromTheLowerRoomsSide) {
    // Room 0 below room 1 in priority: seen from room 0's side (s < 0, room 0 the portal's second room)
    // the portal is hidden; with equal priorities it is entered.
    struct Case {
        uint8_t priority0, priority1;
        unsigned visible;
    };
    const Case cases[] = {{0, 1, 0x1u}, {0, 0, 0xBu}, {1, 0, 0xBu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.priority0) << " " << int(c.priority1));
        ASSERT_TRUE(Load(Corridor(c.priority0, c.priority1), kCorridorBounds));
        EXPECT_EQ(Update(MakeCamera({0, 0, 2})), 1);
        EXPECT_EQ(Visible(), c.visible);
        ZE_FREE(block);
        ZE_FREE(instances);
        block = instances = nullptr;
    }
}

TEST_F(PortalTest, PortalAcrossTheNearPlaneIsEnteredWithACopyOfTheFrustum) {
    // Looking along +x from (0, 0, 9.5): the portal at z = 10 spans x from -1 to 3 and crosses the near
    // plane x = 1.
    std::vector<PortalBlockRoom> rooms(2);
    rooms[0].planes = PortalBoxPlanes({-5, -5, 0}, {10, 5, 10});
    rooms[0].instances = {0};
    rooms[0].portals = {0};
    rooms[1].planes = PortalBoxPlanes({-5, -5, 10}, {10, 5, 20});
    rooms[1].instances = {1, 2};
    rooms[1].portals = {0};
    ASSERT_TRUE(Load(PortalBlockWrite(rooms, {PortalSquareZ(10, -1, -1, 3, 1, 1, 0)}),
                     {{{5, 0, 5}, 0.5f}, {{5, 0, 12}, 0.5f}, {{-4, 0, 15}, 0.5f}}));
    EXPECT_EQ(Update(MakeCamera({0, 0, 9.5f}, true)), 1);
    ASSERT_EQ(scene.frustumCount, 2);
    const ZePortalFrustum* copy = ZePortalFindFrustum(&scene, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->planeCount, ZECAMERA_PLANE_COUNT);
    EXPECT_EQ(memcmp(copy->planes, ZeCameraGetFrustum(), sizeof(ZeVec4) * ZECAMERA_PLANE_COUNT), 0);
    // Culled against the camera's own frustum: ahead is seen, behind the camera is not.
    EXPECT_EQ(Visible(), 0x1u | 0x2u);
}

TEST_F(PortalTest, SixteenthFrustumIsRefusedOnceReportedAndTheWalkGoesOn) {
    // A corridor of 20 rooms with wide portals: every portal is in view.
    const int count = 20;
    std::vector<PortalBlockRoom> rooms(count);
    std::vector<PortalBlockPortal> portals;
    std::vector<ZePortalSphere> bounds;
    for (int i = 0; i < count; ++i) {
        rooms[i].planes = PortalBoxPlanes({-50, -50, float(10 * i)}, {50, 50, float(10 * i + 10)});
        rooms[i].instances = {int16_t(i)};
        if (i > 0) rooms[i].portals.push_back(int16_t(i - 1));
        if (i < count - 1) {
            rooms[i].portals.push_back(int16_t(i));
            portals.push_back(PortalSquareZ(float(10 * i + 10), -4, -4, 4, 4, int16_t(i + 1), int16_t(i)));
        }
        bounds.push_back({{0, 0, float(10 * i + 5)}, 0.5f});
    }
    ASSERT_TRUE(Load(PortalBlockWrite(rooms, portals), bounds));
    EXPECT_EQ(Update(MakeCamera({0, 0, 2}, false, 1000.0f)), 1);
    EXPECT_EQ(reports.Count("Portal max frustra exceeded."), 1) << reports.All();
    EXPECT_EQ(scene.frustumCount, ZE_PORTAL_MAX_FRUSTA);
    // The start frustum and 14 portal frusta reach rooms 0 to 14; room 15 would need the 16th.
    EXPECT_EQ(Visible(), (1u << 15) - 1);
    // The next walk outgrows the list again and says nothing more: one report per scene, not per frame.
    reports.Clear();
    EXPECT_EQ(Update(MakeCamera({0, 0, 2}, false, 1000.0f)), 1);
    EXPECT_FALSE(reports.Has("Portal max frustra exceeded.")) << reports.All();
    EXPECT_EQ(Visible(), (1u << 15) - 1);

    // The scene's own depth limit stops the walk earlier, without a report.
    scene.maxDepth = 3;
    reports.Clear();
    EXPECT_EQ(Update(MakeCamera({0, 0, 2}, false, 1000.0f)), 1);
    EXPECT_EQ(Visible(), 0xFu);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(PortalTest, PushAndCopyStayInsideTheStack) {
    ASSERT_TRUE(Load(Corridor(), kCorridorBounds));
    // 4,096 bytes: a push of many planes fails without touching the list.
    EXPECT_EQ(ZePortalPushFrustum(&scene, 300), nullptr);
    EXPECT_TRUE(reports.Has("Portal frustrum stack overflow."));
    EXPECT_EQ(scene.frustumCount, 0);
    ZePortalFrustum* a = ZePortalPushFrustum(&scene, 200);
    ASSERT_NE(a, nullptr);
    a->planes[199] = {1, 2, 3, 4};
    EXPECT_EQ(ZePortalCopyFrustum(&scene, a), nullptr);  // no room for another 200 planes
    ZePortalFrustum* b = ZePortalPushFrustum(&scene, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(reinterpret_cast<uint8_t*>(b), reinterpret_cast<uint8_t*>(a->planes + 200));
}

TEST_F(PortalTest, BadIndicesAreSkippedWithOneReport) {
    std::vector<PortalBlockRoom> rooms(2);
    rooms[0].planes = PortalBoxPlanes({-5, -5, 0}, {5, 5, 10});
    rooms[0].instances = {0, 99, -3};
    rooms[0].portals = {0, 7, 1, -1};
    rooms[1].planes = PortalBoxPlanes({-5, -5, 10}, {5, 5, 20});
    rooms[1].instances = {1, 50};
    rooms[1].portals = {0};
    std::vector<PortalBlockPortal> portals = {PortalSquareZ(10, -1, -1, 1, 1, 1, 0),
                                              PortalSquareZ(10, 2, 2, 3, 3, 9, 0)};
    ASSERT_TRUE(Load(PortalBlockWrite(rooms, portals), {{{0, 0, 5}, 0.5f}, {{0, 0, 15}, 0.5f}}));
    EXPECT_EQ(Update(MakeCamera({0, 0, 2})), 1);
    EXPECT_EQ(Visible(), 0x3u);
    EXPECT_EQ(reports.Count("Portal data"), 1) << reports.All();
}

TEST_F(PortalTest, RoomOfAPointWithOverlaps) {
    // Rooms 0 and 1 overlap in z 8 to 10 and share portal 0 at z = 9 (first room 1 on its +z side).
    struct Case {
        const char* name;
        uint32_t flags0;
        ZeVec3 point;
        int room;
        int16_t portalFirstRoom = 1;
    };
    const Case cases[] = {
        {"overlap allowed, +z side", ZE_PORTAL_ROOM_MAY_OVERLAP, {0, 0, 9.5f}, 1},
        {"overlap allowed, -z side", ZE_PORTAL_ROOM_MAY_OVERLAP, {0, 0, 8.5f}, 0},
        {"first hit ends the search", 0, {0, 0, 9.5f}, 0},
        {"one room only", ZE_PORTAL_ROOM_MAY_OVERLAP, {0, 0, 5}, 0},
        {"no room", ZE_PORTAL_ROOM_MAY_OVERLAP, {0, 0, 50}, -1},
        {"shared portal names a room the set lacks", ZE_PORTAL_ROOM_MAY_OVERLAP, {0, 0, 9.5f}, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PortalBlockRoom> rooms(2);
        rooms[0].planes = PortalBoxPlanes({-5, -5, 0}, {5, 5, 10});
        rooms[0].portals = {0};
        rooms[0].flags = c.flags0;
        rooms[1].planes = PortalBoxPlanes({-5, -5, 8}, {5, 5, 20});
        rooms[1].portals = {0};
        ASSERT_TRUE(Load(PortalBlockWrite(rooms, {PortalSquareZ(9, -1, -1, 1, 1, c.portalFirstRoom, 0)})));
        EXPECT_EQ(ZePortalFindRoom(&set, &c.point), c.room);
        ZE_FREE(block);
        ZE_FREE(instances);
        block = instances = nullptr;
    }
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    // A third containing room: equal priorities are reported; a higher one replaces the lower room, and
    // giving up a room that may not overlap is reported.
    for (uint8_t thirdPriority : {uint8_t(0), uint8_t(5)}) {
        std::vector<PortalBlockRoom> rooms(3);
        for (int i = 0; i < 3; ++i) {
            rooms[i].planes = PortalBoxPlanes({-5, -5, 0}, {5, 5, 10});
            rooms[i].portals = {0};
        }
        rooms[0].flags = ZE_PORTAL_ROOM_MAY_OVERLAP;
        rooms[0].priority = 1;
        rooms[2].priority = thirdPriority;
        ASSERT_TRUE(Load(PortalBlockWrite(rooms, {PortalSquareZ(5, -1, -1, 1, 1, 2, 0)})));
        reports.Clear();
        const ZeVec3 point = {0, 0, 6};
        int16_t room = ZePortalFindRoom(&set, &point);
        EXPECT_EQ(reports.Count("Overlapping portal rooms."), 1) << int(thirdPriority);
        // The two kept rooms (0 and 1, or 0 and 2) share the portal, whose +z side is room 2.
        EXPECT_EQ(room, 2);
        ZE_FREE(block);
        ZE_FREE(instances);
        block = instances = nullptr;
    }
}

}  // namespace
