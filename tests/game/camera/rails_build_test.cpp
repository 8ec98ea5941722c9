// Building the rails from a written scene: which socks are made, their segments, lengths, normals and
// disjoint masks, and the memory checks before every carve.
#include <cmath>
#include <cstring>

#include "engine/core/zemath.h"
#include "game/camera/rails_fixture.h"

namespace {

// Flattens the points into the x, y, z run that FixtureSpline stores. The name is taken whole, so
// a test can write upper-case names or a point count that RailSplines would not produce.
FixtureSpline Line(const std::string& name, std::vector<ZeVec3> points) {
    FixtureSpline spline{name, {}};
    for (const ZeVec3& p : points) spline.points.insert(spline.points.end(), {p.x, p.y, p.z});
    return spline;
}

}  // namespace

// Each set of splines that makes or does not make a sock, one sock each beside a full sock 4 that must not be
// disturbed.
TEST_F(RailsTest, WhichSplineSetsMakeASock) {
    // spec writes the regular splines of sock 3 and extra adds hand-made ones beside them; a spec
    // flag set to false leaves room for the hand-made spline of that name. The four bools are the
    // expected state of sock 3, and the last three are not looked at when enabled is false.
    struct Case {
        const char* name;
        RailSpec spec;
        std::vector<FixtureSpline> extra;
        std::string text;
        bool enabled;
        bool thin;
        bool looped;
        bool mid;
    };
    // Losing b or having a single camera point stops the sock from being made. Losing d leaves a
    // thin sock, and a mid spline of two points against the others' five is dropped while the sock
    // itself stays whole.
    const Case cases[] = {
        {"no b spline", {.sock = 3, .b = false}, {}, "", false, false, false, false},
        {"a one-point camera spline",
         {.sock = 3, .camera = false},
         {Line("sock_cam_03", {{0, 4, -6}})},
         "",
         false,
         false,
         false,
         false},
        {"c without d",
         {.sock = 3, .cd = false},
         {Line("sock_c_03", {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}, {6, 0, 1}, {8, 0, 1}})},
         "",
         true,
         true,
         false,
         false},
        {"a mid spline of another count",
         {.sock = 3},
         {Line("sock_mid_03", {{0, 1, 0}, {8, 1, 0}})},
         "",
         true,
         false,
         false,
         false},
        {"a mid spline", {.sock = 3, .mid = true}, {}, "", true, false, false, true},
        {"upper-case names",
         {.sock = 3, .camera = false},
         {Line("SOCK_CAM_03", {{0, 4, -6}, {2, 4, -6}, {4, 4, -6}, {6, 4, -6}, {8, 4, -6}})},
         "",
         true,
         false,
         false,
         false},
        {"looped", {.sock = 3}, {}, "sock_start sock=3 looped sock_end", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewinding top lets each case build in the same level buffer, and the scenes loaded by
        // the last case are released before their memory is written again.
        top = buffer;
        ZeGScnFreeAll();
        ZeGScn* scene = LoadRails({c.spec, {.sock = 4, .z = 20.0f}}, c.extra);
        ASSERT_NE(scene, nullptr);
        SockSys* rails = Build(scene, c.text);
        ASSERT_NE(rails, nullptr);
        EXPECT_EQ(SockIsEnabled(rails, 3), c.enabled ? 1 : 0);
        EXPECT_EQ(SockIsEnabled(rails, 4), 1);
        // Sock 4 is always built, so the count is 2 when sock 3 is made and 1 when it is not.
        EXPECT_EQ(rails->enabledCount, c.enabled ? 2 : 1);
        const Sock& sock = rails->socks[3];
        if (!c.enabled) {
            // A sock that was not made has no segment array, so the checks below, which read
            // segments[1], must not be reached.
            EXPECT_EQ(sock.segments, nullptr);
            continue;
        }
        // Five points give four segments. The looped case expects 4 as well: its closing segment
        // is not part of segmentCount and sits at index 4, just past the counted ones.
        EXPECT_EQ(sock.segmentCount, 4);
        EXPECT_EQ((sock.flags & SOCKF_THIN) != 0, c.thin);
        EXPECT_EQ(sock.looped != 0, c.looped);
        EXPECT_EQ(sock.splines[SOCK_SPLINE_MID] != nullptr, c.mid);
        EXPECT_STREQ(sock.numberText, "03");
        // No case's text sets these two, so they are the values a sock has without a block of its
        // own.
        EXPECT_FLOAT_EQ(sock.blendTime, 0.5f);
        EXPECT_FLOAT_EQ(sock.positionSeek, 5.0f);
        const SockSegment& segment = sock.segments[1];
        if (c.thin) {
            // Mid points from a and b only, no face normals.
            EXPECT_FLOAT_EQ(segment.midStart.y, 2.0f);
            EXPECT_EQ(segment.normals[SOCK_FACE_AB].y, 0.0f);
            EXPECT_EQ(sock.splines[SOCK_SPLINE_C], nullptr);
        } else {
            // The corner heights 2, 2, 0 and 0 average to 1, and the mid spline written by
            // RailSplines also lies at y 1. A thin sock averages just the two upper corners, which
            // gives the 2 above.
            EXPECT_FLOAT_EQ(segment.midStart.y, 1.0f);
        }
        // On an open sock of four segments a snap to segment 4 is pulled back to 3; here it has to
        // stay on the closing segment, whose next segment is the first one.
        if (c.looped) {
            SockPos position;
            SockSnap(rails, &position, 3, 4, 0.5f);
            EXPECT_EQ(position.segment, 4);
            EXPECT_EQ(position.nextSegment, 0);
        }
    }
}

TEST_F(RailsTest, SegmentLengthsAndDistancesAlong) {
    std::vector<FixtureSpline> zigzag;
    RailSplines({.sock = 1, .z = 20.0f}, &zigzag);
    // The mid spline is placed about 20 above the tube and zigzags by 1 in y, so lengths taken
    // from the corner splines (2 a step) cannot pass for lengths taken from it. Each step is 2
    // along x and 1 in y, which is sqrt(5).
    zigzag.push_back(Line("sock_mid_01", {{0, 21, 20}, {2, 22, 20}, {4, 21, 20}, {6, 22, 20}, {8, 21, 20}}));
    SockSys* rails =
        Build(LoadRails({{.sock = 0}, {.sock = 2, .z = 40.0f}}, zigzag), "sock_start sock=2 looped sock_end");
    ASSERT_NE(rails, nullptr);
    const Sock& plain = rails->socks[0];
    EXPECT_FLOAT_EQ(plain.totalLength, 8.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(plain.segments[i].length, 2.0f);
        // distanceAlong is the length before the segment's start, so the four segments have 0, 2,
        // 4 and 6.
        EXPECT_FLOAT_EQ(plain.segments[i].distanceAlong, 2.0f * i);
    }
    // With a mid spline the lengths are its steps.
    const Sock& mid = rails->socks[1];
    EXPECT_NEAR(mid.totalLength, 4.0f * std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(mid.segments[2].length, std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(mid.segments[2].distanceAlong, 2.0f * std::sqrt(5.0f), 1e-5f);
    // A looped sock counts its closing segment.
    EXPECT_FLOAT_EQ(rails->socks[2].totalLength, 16.0f);
    // The closing segment runs from the last point at x 8 straight back to x 0, so it is 8 long
    // and the total is 4 * 2 + 8 = 16.
    EXPECT_FLOAT_EQ(rails->socks[2].segments[4].length, 8.0f);
}

// A square tube along +x: every face normal is a unit vector pointing into the tube.
TEST_F(RailsTest, SquareTubeNormalsPointInward) {
    SockSys* rails = BuildRails({{.sock = 0, .points = 3}});
    ASSERT_NE(rails, nullptr);
    const SockSegment& segment = rails->socks[0].segments[0];
    // The faces are in array order: the plane at the segment's start, the four sides from ab round
    // to da, then the plane at its end. Side ab is the top at y 2, so its inward normal points
    // down.
    const ZeVec3 expected[SOCK_FACES] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int face = 0; face < SOCK_FACES; ++face) {
        SCOPED_TRACE(face);
        EXPECT_NEAR(segment.normals[face].x, expected[face].x, 1e-6f);
        EXPECT_NEAR(segment.normals[face].y, expected[face].y, 1e-6f);
        EXPECT_NEAR(segment.normals[face].z, expected[face].z, 1e-6f);
    }
    // The box is that of the first segment alone: x stops at 2 although the sock goes on to 4,
    // while y and z span the tube's corners.
    EXPECT_FLOAT_EQ(segment.boxMin.x, 0.0f);
    EXPECT_FLOAT_EQ(segment.boxMax.x, 2.0f);
    EXPECT_FLOAT_EQ(segment.boxMin.z, -1.0f);
    EXPECT_FLOAT_EQ(segment.boxMax.y, 2.0f);
    const Sock& sock = rails->socks[0];
    // Three points cover x 0 to 4, so the centre is at 2 and the radius is the 2 from there to
    // either end of the mid line.
    EXPECT_FLOAT_EQ(sock.radius, 2.0f);
    EXPECT_FLOAT_EQ(sock.centre.x, 2.0f);
    // The camera spline runs along +x, level: yaw a quarter turn, pitch 0; the last point keeps it.
    EXPECT_EQ(sock.cameraAngles[0], 0);
    EXPECT_EQ(sock.cameraAngles[1], 0x4000);
    // There are two angles a point, pitch then yaw, so index 5 is the yaw of the third point. No
    // point follows it to give a direction, hence the value kept from the one before.
    EXPECT_EQ(sock.cameraAngles[5], 0x4000);
}

TEST_F(RailsTest, DisjointMasks) {
    // An L-shaped sock whose box overlaps sock 0's while none of its segments does.
    const float l = 1.0f;
    // The path runs along z 6 from x 4 to 12, then turns down x 12 to z -6. Its whole box, x 4 to
    // 13 and z -6 to 7, covers part of sock 0 (x 0 to 8, z -1 to 1). Taken one by one, the first
    // segment stays at z 5 or more and the second at x 11 or more, so neither meets it.
    std::vector<FixtureSpline> bent = {
        Line("sock_cam_05", {{4, 4, 6}, {12, 4, 6}, {12, 4, -6}}),
        Line("sock_a_05", {{4, 2, 6 - l}, {12, 2, 6 - l}, {12 - l, 2, -6}}),
        Line("sock_b_05", {{4, 2, 6 + l}, {12, 2, 6 + l}, {12 + l, 2, -6}}),
        Line("sock_c_05", {{4, 0, 6 + l}, {12, 0, 6 + l}, {12 + l, 0, -6}}),
        Line("sock_d_05", {{4, 0, 6 - l}, {12, 0, 6 - l}, {12 - l, 0, -6}}),
    };
    struct Case {
        const char* name;
        RailSpec other;
        std::vector<FixtureSpline> extra;
        bool disjoint;
    };
    // Sock 0 spans z -1 to 1 and y 0 to 2. An offset of 2 in z puts the other tube at 1 to 3,
    // sharing the plane z 1, and that already counts as meeting. Height separates full tubes but
    // not thin rails. In the last case the spec writes a far sock 9 so that its names do not clash
    // with the hand-made sock 5.
    const Case cases[] = {
        {"far apart", {.sock = 5, .z = 100.0f}, {}, true},
        {"boxes that only touch", {.sock = 5, .z = 2.0f}, {}, false},
        {"overlapping tubes", {.sock = 5, .z = 1.0f}, {}, false},
        {"stacked full tubes", {.sock = 5, .y = 10.0f}, {}, true},
        {"stacked thin rails", {.sock = 5, .y = 10.0f, .cd = false}, {}, false},
        {"boxes overlap, segments do not", {.sock = 9, .z = 300.0f}, bent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        top = buffer;
        ZeGScnFreeAll();
        // Sock 0 takes the other sock's cd flag, so the thin case compares two thin rails and not
        // a thin one with a full tube.
        RailSpec first{.sock = 0, .cd = c.other.cd};
        SockSys* rails = Build(LoadRails({first, c.other}, c.extra));
        ASSERT_NE(rails, nullptr);
        ASSERT_EQ(SockIsEnabled(rails, 5), 1);
        // The relation has to be recorded on both sides, bit 5 in sock 0 and bit 0 in sock 5, and
        // a sock is never marked disjoint from itself.
        EXPECT_EQ((rails->socks[0].disjointMask >> 5) & 1, c.disjoint ? 1u : 0u);
        EXPECT_EQ((rails->socks[5].disjointMask >> 0) & 1, c.disjoint ? 1u : 0u);
        EXPECT_EQ(rails->socks[0].disjointMask & 1u, 0u);
    }
}

TEST_F(RailsTest, NonFiniteSplinesMakeNoSock) {
    std::vector<FixtureSpline> splines;
    RailSplines({.sock = 2}, &splines);
    // RailSplines writes the camera spline first, so splines[1] is a, and value 4 is the y of its
    // second point (1 * 3 + 1). One such value drops sock 2 while sock 1 is still built.
    splines[1].points[4] = NAN;
    ZeGScn* scene = LoadRails({{.sock = 1, .z = 30.0f}}, splines);
    SockSys* rails = Build(scene, "sock_start sock=2 looped sock_end");
    ASSERT_NE(rails, nullptr);
    EXPECT_EQ(SockIsEnabled(rails, 2), 0);
    EXPECT_EQ(SockIsEnabled(rails, 1), 1);
}

TEST_F(RailsTest, CreateRefusesMemoryThatWouldReachTheEnd) {
    ZeGScn* scene = LoadRails({{.sock = 0}});
    uint8_t* rails = static_cast<uint8_t*>(ZE_ALLOC(64 << 10));
    const size_t size = sizeof(SockSys) + SOCK_COUNT * sizeof(Sock);
    uint8_t* cursor = rails;
    // The pattern shows whether a refused create wrote anything before it checked the size.
    memset(rails, 0xAB, 64 << 10);
    // An end exactly at the last byte needed is refused: the carve has to stop short of the end,
    // so at least one byte must be left over. The call with size + 1 below is the smallest that
    // passes, and it moves the cursor by size alone.
    EXPECT_EQ(SockSysCreate(&cursor, rails + size, scene), nullptr);
    EXPECT_TRUE(reports.Has("Not enough memory to create SOCK system. Eejit.")) << reports.All();
    EXPECT_EQ(cursor, rails);
    EXPECT_EQ(rails[0], 0xAB);
    EXPECT_NE(SockSysCreate(&cursor, rails + size + 1, scene), nullptr);
    EXPECT_EQ(cursor, rails + size);
    ZE_FREE(rails);
}

// The build's three carves (camera angles, mid angles, segments), each given one byte too few: the report,
// the sock left off, nothing written from the end on.
TEST_F(RailsTest, BuildChecksEveryCarveFirst) {
    // The mid spline is needed here, since without it the second of the three carves would have
    // nothing to store.
    ZeGScn* scene = LoadRails({{.sock = 0, .mid = true}});
    constexpr int AREA = 64 << 10;
    uint8_t* area = static_cast<uint8_t*>(ZE_ALLOC(AREA));
    // Rounds an address up to a multiple of to, which must be a power of two: 13 with 4 gives 16 &
    // ~3 = 16.
    auto align = [](uintptr_t at, uintptr_t to) { return (at + to - 1) & ~(to - 1); };
    uint8_t* start = area;
    // This first create is made to learn where the cursor stands after it; the ends of the three
    // carves are worked out from that address.
    SockSys* probe = SockSysCreate(&start, area + AREA, scene);
    ASSERT_NE(probe, nullptr);
    // Five points with two 16-bit angles each take 5 * 4 bytes. The sums here repeat the build's
    // own order, alignment and sizes, so a change to any of those has to be made here too.
    const uintptr_t cameraEnd = align(uintptr_t(start), 4) + 5 * 4;
    const uintptr_t midEnd = align(cameraEnd, 4) + 5 * 4;
    // Room is taken for five segments though the open sock uses four, one for each point, the last
    // being where a looped sock keeps its closing segment.
    const uintptr_t segmentsEnd = align(midEnd, 16) + 5 * sizeof(SockSegment);
    for (uintptr_t carveEnd : {cameraEnd, midEnd, segmentsEnd}) {
        SCOPED_TRACE(carveEnd - uintptr_t(start));
        reports.Clear();
        uint8_t* cursor = area;
        SockSys* rails = SockSysCreate(&cursor, area + AREA, scene);
        ASSERT_EQ(cursor, start);
        uint8_t* end = reinterpret_cast<uint8_t*>(carveEnd);
        // These guard bytes are filled again for each end, since the area is reused and a later
        // carve's end lies beyond the earlier ones.
        memset(end, 0xCD, 256);
        SockSysBuildInfo(rails, &cursor, end);
        EXPECT_TRUE(reports.Has("Buffer too small to generate SOCK information.")) << reports.All();
        EXPECT_EQ(SockIsEnabled(rails, 0), 0);
        EXPECT_EQ(rails->enabledCount, 0);
        EXPECT_LE(cursor, end);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(end[i], 0xCD);
    }
    reports.Clear();
    uint8_t* cursor = area;
    SockSys* rails = SockSysCreate(&cursor, area + AREA, scene);
    // One byte beyond the last carve is enough, which shows that the ends above failed by that
    // single byte and not by a wider gap.
    SockSysBuildInfo(rails, &cursor, reinterpret_cast<uint8_t*>(segmentsEnd + 1));
    EXPECT_FALSE(reports.Has("Buffer too small")) << reports.All();
    EXPECT_EQ(SockIsEnabled(rails, 0), 1);
    ZE_FREE(area);
}

TEST_F(RailsTest, EnableAndDisableKeepTheCount) {
    SockSys* rails = BuildRails({{.sock = 0}, {.sock = 1, .z = 10.0f}});
    ASSERT_NE(rails, nullptr);
    EXPECT_EQ(rails->enabledCount, 2);
    // The repeated call must not lower the count a second time; the doubled SockEnable below
    // checks the same for raising it.
    SockDisable(rails, 1);
    SockDisable(rails, 1);
    EXPECT_EQ(SockIsEnabled(rails, 1), 0);
    EXPECT_EQ(rails->enabledCount, 1);
    SockEnable(rails, 7);  // never built: stays off
    EXPECT_EQ(SockIsEnabled(rails, 7), 0);
    SockEnable(rails, 1);
    SockEnable(rails, 1);
    EXPECT_EQ(rails->enabledCount, 2);
    // Valid numbers are 0 to 31, so 32 is the first past the end. These calls must leave the
    // records and the count alone.
    for (int n : {-1, 32, 100}) {
        SockEnable(rails, n);
        SockDisable(rails, n);
        EXPECT_EQ(SockIsEnabled(rails, n), 0);
    }
    EXPECT_EQ(SockIsEnabled(nullptr, 0), 0);
    EXPECT_EQ(rails->enabledCount, 2);
}

TEST_F(RailsTest, SockBlockKeys) {
    // The playtype before the first sock_start belongs to no block and must not reach a sock; sock
    // 7's playType of 0 is checked for that at the end.
    std::string text = "playtype=twist sock_start sock=6 playtype=pivot looped orientation ";
    // Each key gets its own value, index + 0.5, so a key that stored into another key's field
    // would show up as a wrong number.
    for (int i = 0; i < SOCK_FIELD_COUNT; ++i) text += std::string(SockBlockKeys[i].key) + std::to_string(i) + ".5 ";
    // A block without a sock number and one with a number out of range are both dropped. Their 9s
    // would otherwise show in sock 7's current speed or blend time.
    text += "sock_end  sock_start current_speed=9 sock_end  sock_start sock=40 blend_time=9 sock_end ";
    text += "sock_start sock=7 height_clamp blend_time=2 angle_seek=-3 sock_end";
    SockSys* rails = BuildRails({{.sock = 6}, {.sock = 7, .z = 10.0f}}, text);
    ASSERT_NE(rails, nullptr);
    Sock& sock = rails->socks[6];
    for (int i = 0; i < SOCK_FIELD_COUNT; ++i) {
        SCOPED_TRACE(SockBlockKeys[i].key);
        EXPECT_FLOAT_EQ(*SockFieldAddress(&sock, SockBlockKeys[i].field), float(i) + 0.5f);
    }
    EXPECT_EQ(sock.playType, 2);
    EXPECT_EQ(sock.looped, 1);
    EXPECT_EQ(sock.flags, SOCKF_ORIENTATION);
    Sock& other = rails->socks[7];
    EXPECT_EQ(other.flags, SOCKF_HEIGHT_CLAMP);
    EXPECT_FLOAT_EQ(other.blendTime, 2.0f);
    // The text gives -3; the seek is stored without its sign.
    EXPECT_FLOAT_EQ(other.angleSeek, 3.0f);
    EXPECT_EQ(other.currentSpeed, 0.0f);
    EXPECT_EQ(other.playType, 0);
    EXPECT_EQ(other.looped, 0);
}

TEST_F(RailsTest, LevelValuesReachEverySock) {
    SockSys* rails = BuildRails({{.sock = 0}});
    SockSysLevelValueSet(rails, SOCK_LEVEL_CURRENT_SPEED, 3.0f);
    SockSysLevelValueSet(rails, SOCK_LEVEL_PLAY_TYPE, 2.0f);
    SockSysLevelValueSet(rails, SOCK_LEVEL_BURN_OUT_FLARE, 0.25f);
    // Sock 31 was never built, yet its record takes the level values like the others.
    for (int n : {0, 31}) {
        EXPECT_FLOAT_EQ(rails->socks[n].currentSpeed, 3.0f);
        EXPECT_EQ(rails->socks[n].playType, 2);
        EXPECT_FLOAT_EQ(rails->socks[n].burnOut[2], 0.25f);
    }
    EXPECT_FLOAT_EQ(SockRailSpeed(rails, 0), 3.0f);
    // The record of sock 31 holds 3.0 from the call above, but the speed is read as 0 because the
    // sock is not enabled.
    EXPECT_EQ(SockRailSpeed(rails, 31), 0.0f);  // not a sock
    SockSysLevelValueSet(nullptr, SOCK_LEVEL_CURRENT_SPEED, 1.0f);
}
