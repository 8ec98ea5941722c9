// Terrain set-up: the file's checks, face patching, paths, cells, platforms, the tick's bob.
#include <cmath>
#include <functional>

#include "engine/scene/zegscn.h"
#include "game/terrain/terrain_fixture.h"

namespace {

// Writes a value into the file's bytes at a byte offset. The copy goes through memcpy because the
// offset may suit no alignment of T. T sets how many bytes change, so callers spell it out:
// Poke<int16_t> with -1 changes two bytes and leaves the field after them alone. at + sizeof(T)
// must stay inside the string; nothing here checks it.
template <class T>
void Poke(std::string& bytes, int at, T value) {
    memcpy(&bytes[at], &value, sizeof value);
}
// The reading half of Poke, under the same rule for the offset. The edge test uses it to raise a
// stored count by one without knowing its value.
template <class T>
T Peek(const std::string& bytes, int at) {
    T value;
    memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// Reads the y of one path point straight from memory. Points follow the header, 12 bytes each, and
// y lies 4 bytes in, so point 2 is read at byte 28 after the header. memcpy is needed because a
// path can start on a 2-byte boundary. The point number is not checked against the path's count.
float PathY(const TerrainPathHeader* path, int point) {
    float y;
    memcpy(&y, reinterpret_cast<const uint8_t*>(path + 1) + point * 12 + 4, 4);
    return y;
}

// The smallest file that loads: four bytes for the first word and four for a table without
// entries. It must give a real block rather than null, and the queries must then run over it and
// find nothing.
TEST_F(TerrainTest, TheEightByteEmptyFileMakesABlockWithNothingInIt) {
    std::string empty(8, '\0');
    Poke<int32_t>(empty, 0, 2);  // the table right after the first word: 0 entries, flags 0
    TerrainData* block = Load(empty, Scene());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->pieceCount, 0);
    EXPECT_EQ(block->cellCount, 0);
    EXPECT_EQ(block->cells[TERRAIN_PLATFORM_CELL].count, 0);
    EXPECT_EQ(block->pathHead, nullptr);
    // Even with nothing in it the block takes room in the buffer, so the fill pointer has moved
    // on.
    EXPECT_GT(fill, buffer);
    const ZeVec3 point{0, 10, 0};
    EXPECT_EQ(GroundProbe(&point, nullptr, 100.0f, -1), TERRAIN_NO_GROUND);
    TerrainMover mover;
    TerrainMoverInit(&mover, &point, 0.5f, 1.0f);
    // The sweep works on the current mover, so the step and TerrainMoverSetCurrent come before it,
    // and the contact test comes after it.
    mover.step = ZeVec3{0, -20, 0};
    TerrainMoverSetCurrent(&mover);
    TerrainSweep(1, 0xFF, 0);
    EXPECT_TRUE(ListedFaces(mover.faces).empty());
    EXPECT_EQ(TerrainContactTest(), TERRAIN_HIT_NONE);
}

// A file that isn't there is an ordinary outcome, unlike a corrupt one: null comes back with no
// ZEERROR in the log, and the room in the buffer is as it was before the call.
TEST_F(TerrainTest, AMissingFileGivesNoTerrainAndPutsTheFillPointerBack) {
    ReportCapture capture;
    EXPECT_EQ(TerrainSetup(0, &fill, buffer + BUFFER_BYTES, 0, "absent", Scene(), 0, 16, 16, 4), nullptr);
    EXPECT_EQ(fill, buffer);
    EXPECT_FALSE(capture.Has("ZEERROR"));
}

// Each case gives a face's surface, mask, flags and derived bytes as stored and as they must be
// after loading. A mask from 240 up becomes a special value, mask - 239, kept above the two steep
// bits of derived: 240 gives 1 << 2 and 255 gives 16 << 2, and the mask itself turns to 0. Surface
// 255 takes its kind from the mask and sets 0x80. Otherwise bit 7 of the surface moves to flag
// 0x40, so 0x85 becomes 5 and flags 0x01 become 0x41.
TEST_F(TerrainTest, FaceFlagBytesArePatchedAtSetUp) {
    struct Case {
        uint8_t in[4];
        // The y of the face's two normals. The first decides steep bit 1 and the second steep bit
        // 2, which is why the two cases with 0.707 and 0.708 swapped expect 1 and 2.
        float normal0Y, normal1Y;
        int16_t fileFlags;
        uint8_t out[4];
    } cases[] = {
        {{255, 3, 0, 0}, 1.0f, 1.0f, 0, {3, 0, 0x80, 0}},         // the kind moves from byte 97
        {{10, 240, 0, 0}, 1.0f, 1.0f, 0, {10, 0, 0, 1 << 2}},     // 240: special value 1
        {{10, 255, 0, 0}, 1.0f, 1.0f, 0, {10, 0, 0, 16 << 2}},    // 255: special value 16
        {{10, 239, 0, 0}, 1.0f, 1.0f, 0, {10, 239, 0, 0}},        // a plain mask
        {{255, 240, 0, 0}, 1.0f, 1.0f, 0, {0, 0, 0x80, 1 << 2}},  // special first, then the moved kind
        {{0x85, 7, 0x01, 0}, 1.0f, 1.0f, 0, {5, 7, 0x41, 0}},     // bit 7 of the kind
        {{1, 0, 0, 0}, 0.707f, 0.708f, 0, {1, 0, 0, 1}},          // steep at 0.707, not at 0.708
        {{1, 0, 0, 0}, 0.708f, 0.707f, 0, {1, 0, 0, 2}},
        {{1, 0, 0, 3}, 1.0f, 1.0f, 0, {1, 0, 0, 0}},  // the file's steep bits are replaced
        {{1, 0, 0, 3}, 0.0f, 0.0f, 1, {1, 0, 0, 3}},  // file flags set: kept as they are
    };
    // The {255, 240} case fixes the order of the steps. The special mask is handled first and
    // leaves 0, and that 0 is what the surface then takes. The other way round the surface would
    // end as 240.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.in[0]) << " " << int(c.in[1]) << " " << c.normal0Y);
        TerFace face = TerFloor(0, 0, 1, 1, 0);
        face.surface = c.in[0];
        face.mask = c.in[1];
        face.flags = c.in[2];
        face.derived = c.in[3];
        TerFileBuilder builder;
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{face}}).FileFlags(c.fileFlags);
        std::string bytes = builder.Build();
        // The first face lies right behind the header of its group, and the group opens the block.
        const int faceAt = builder.BlockOffset(0) + int(sizeof(TerrainFaceGroup));
        // The normals are written into the finished bytes, so they can hold exact values near the
        // steep limit although the face itself is a flat floor. The two y values sit 12 bytes
        // apart, one normal of three floats.
        Poke(bytes, faceAt + 76, c.normal0Y);
        Poke(bytes, faceAt + 88, c.normal1Y);
        // Every case loads at the start of the buffer again; otherwise the blocks would pile up in
        // it.
        fill = buffer;
        TerrainData* block = Load(bytes, Scene());
        ASSERT_NE(block, nullptr);
        const TerrainFace* loaded = TerrainGroupFacesOf(block, 0);
        EXPECT_EQ(loaded->surface, c.out[0]);
        EXPECT_EQ(loaded->mask, c.out[1]);
        EXPECT_EQ(loaded->flags, c.out[2]);
        EXPECT_EQ(loaded->derived, c.out[3]);
    }
}

// Set-up stores a run's box in the y of the run's first four points: min x, max x, min z, max z.
// That works because a run of sixteen segments has points to spare, and it means those y values no
// longer hold heights. The fifth point keeps its own y, here 3.
TEST_F(TerrainTest, PathRunsOfSixteenSegmentsGetBoxesAndAShorterRunItsMarker) {
    std::vector<ZeVec3> seventeen, eighteen;
    for (int i = 0; i < 18; ++i) {
        // x grows by one per point and z cycles through -10 to -6, so each edge of the box has its
        // own value and a swapped pair would show. The longer path is moved by 100 in x to tell
        // the two boxes apart.
        const ZeVec3 p{float(i), 3.0f, float(i % 5) - 10.0f};
        if (i < 17) seventeen.push_back(p);
        eighteen.push_back(ZeVec3{p.x + 100.0f, p.y, p.z});
    }
    TerFileBuilder builder;
    builder.Path(seventeen, 1, 0).Path(eighteen, 2, 4);
    const std::string bytes = builder.Build();
    // On the second pass the memory still holds the patched points and links of the first load, so
    // anything the set-up fails to write afresh would show up here.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        fill = buffer;  // the second load goes into the same memory
        TerrainData* block = Load(bytes, Scene());
        ASSERT_NE(block, nullptr);
        const TerrainPathHeader* longer = block->pathHead;  // the last linked comes first
        ASSERT_NE(longer, nullptr);
        ASSERT_NE(longer->link, 0u);
        // A link is an offset from ze_arenaBase, with 0 ending the list, so it has to be added to
        // the base before use.
        const TerrainPathHeader* shorter = reinterpret_cast<const TerrainPathHeader*>(ze_arenaBase + longer->link);
        EXPECT_EQ(shorter->link, 0u);
        // The loaded count is that of segments, one less than the points: 17 points give 16 and 18
        // give 17.
        EXPECT_EQ(shorter->count, 16);
        EXPECT_EQ(longer->count, 17);
        EXPECT_EQ(longer->kind, 2);
        EXPECT_EQ(longer->mask, 4);
        for (const TerrainPathHeader* path : {shorter, longer}) {
            const float base = path == longer ? 100.0f : 0.0f;
            EXPECT_EQ(PathY(path, 0), base + 0.0f);   // min x
            // The longer path ends at x = 117, but its first run covers points 0 to 16, so its box
            // stops at 116. The last point belongs to the next run.
            EXPECT_EQ(PathY(path, 1), base + 16.0f);  // max x
            EXPECT_EQ(PathY(path, 2), -10.0f);        // min z
            EXPECT_EQ(PathY(path, 3), -6.0f);         // max z
            EXPECT_EQ(PathY(path, 4), 3.0f);
        }
        // Point 16 opens a second run of a single segment. That is too short to hold a box, so the
        // marker in its first y says there is none, and point 17 keeps its height.
        EXPECT_EQ(PathY(longer, 16), TERRAIN_RUN_UNBOXED);
        EXPECT_EQ(PathY(longer, 17), 3.0f);
    }
}

// The floors reach from 0 to 70 in x and z, and the level is cut into seven columns by seven rows,
// numbered row * 7 + column. The piece at (34, 34) has its centre in column 3, row 3, which is
// cell 24. Cells without pieces are left out, so the five that remain are packed together.
TEST_F(TerrainTest, FixedPiecesArePackedIntoTheCellsOfTheirCentres) {
    TerFileBuilder builder;
    const float spots[][2] = {{0, 0}, {69, 0}, {34, 34}, {0, 69}, {69, 69}, {0.5f, 0.2f}};
    for (const auto& spot : spots)
        builder.Piece(TERRAIN_FIXED, ZeVec3{spot[0], 0, spot[1]}, {{TerFloor(0, 0, 1, 1, 0)}});
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    // Cells 0 (pieces 0 and 5), 6, 24, 42 and 48, in cell order, each with the box of its pieces.
    ASSERT_EQ(block->cellCount, 5);
    // First index into the instance list, number of pieces, and first piece. Cell 0 holds two
    // pieces, so the next cell starts at 2.
    const int expected[][3] = {{0, 2, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 3}, {5, 1, 4}};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(block->cells[c].first, expected[c][0]);
        EXPECT_EQ(block->cells[c].count, expected[c][1]);
        EXPECT_EQ(block->instanceList[block->cells[c].first], expected[c][2]);
    }
    // Piece 5 comes right after piece 0, although it is last in the file: the list is grouped by
    // cell, not by file order.
    EXPECT_EQ(block->instanceList[1], 5);
    EXPECT_EQ(block->cells[0].minX, 0.0f);
    // Cell 0 covers floors ending at x = 1 and x = 1.5 and at z = 1 and z = 1.2, so its box takes
    // the larger of each.
    EXPECT_EQ(block->cells[0].maxX, 1.5f);
    EXPECT_EQ(block->cells[0].maxZ, 1.2f);
    EXPECT_EQ(block->lowestFloor, 0);
    EXPECT_FLOAT_EQ(block->instances[2].boxMin.x, 34.0f);  // fixed boxes are in world space
    // The distance from the piece's own origin to the far corner (1, 0, 1) of its floor, not half
    // the floor's diagonal.
    EXPECT_FLOAT_EQ(block->instances[2].radius, std::sqrt(2.0f));
}

// The pieces are upright walls, all in the plane x = 5, so the level's width in x is 0. A column
// found by dividing by that width would not be a usable number; column 0 is the answer expected
// instead. In z the walls still spread over rows.
TEST_F(TerrainTest, ALevelOfNoExtentInXPutsEveryPieceInColumnZero) {
    TerFileBuilder builder;
    for (float z : {0.0f, 34.0f, 69.0f})
        builder.Piece(TERRAIN_FIXED, ZeVec3{5, 0, z},
                      {{TerQuad(ZeVec3{0, 0, 0}, ZeVec3{0, 1, 0}, ZeVec3{0, 1, 1}, ZeVec3{0, 0, 1})}});
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->cellCount, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(block->cells[c].count, 1);
        EXPECT_EQ(block->cells[c].minX, 5.0f);
    }
    // Rows 0, 3 and 6 of column 0: the probe finds nothing on a wall, but the sweep reaches each piece.
    for (float z : {0.5f, 34.5f, 69.5f}) {
        TerrainMover mover;
        // The mover starts at x = 4 and steps 2 to x = 6, so its path crosses the wall at x = 5,
        // halfway up and halfway along it.
        const ZeVec3 start{4.0f, 0.5f, z};
        TerrainMoverInit(&mover, &start, 0.4f, 1.0f);
        mover.step = ZeVec3{2.0f, 0, 0};
        TerrainMoverSetCurrent(&mover);
        TerrainSweep(0, 0xFF, 0);
        EXPECT_EQ(TerrainContactTest(), TERRAIN_HIT_FACE) << z;
    }
}

// Six pieces go in and two platforms come out. A refused piece keeps its place in the instance
// array, marked TERRAIN_UNUSED, so the pieces after it keep their numbers, while the platform
// records are packed without gaps.
TEST_F(TerrainTest, PlatformsBindToSceneInstancesOrAreRefusedWithTheirTraces) {
    const TerRun floor = {{TerFloor(-1, -1, 1, 1, 0)}};
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, floor)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 7, 1)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, SCENE_INSTANCES)  // out of range
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, -1)               // out of range
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 3)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 4);  // one past maxplatforms
    {
        ReportCapture capture;
        // The last three arguments are maxterlist, maxter and maxplatforms. With room for two
        // platforms, pieces 1 and 4 use it up and piece 5 is refused. The two pieces out of range
        // take no room.
        TerrainData* block = Load(builder.Build(), Scene(), 16, 16, 2);
        ASSERT_NE(block, nullptr);
        // The log is matched letter for letter, so the spelling here has to follow the message in
        // the code.
        EXPECT_EQ(capture.Count("out of range instance for platform availble for scene  lvl!!!!!!!!!!!!!******"), 2);
        EXPECT_EQ(capture.Count("insuffecient platforms availble for scene  lvl!!!!!!!!!!!!!******"), 1);
        const TerrainCell& part = block->cells[TERRAIN_PLATFORM_CELL];
        // The platforms' part of the instance list starts behind the fixed pieces. There is one of
        // those, in slot 0.
        EXPECT_EQ(part.first, 1);
        ASSERT_EQ(part.count, 2);
        EXPECT_EQ(block->instanceList[1], 1);
        EXPECT_EQ(block->instanceList[2], 4);
        for (int i : {2, 3, 5}) EXPECT_EQ(block->instances[i].type, TERRAIN_UNUSED);
        // For a platform, code is its index in the platform records: piece 4 is the second one
        // bound, so it gets 1.
        EXPECT_EQ(block->instances[1].code, 0);
        EXPECT_EQ(block->instances[4].code, 1);
        const TerrainPlatform& first = block->platforms[0];
        EXPECT_EQ(first.sceneInstance, 7);
        EXPECT_EQ(first.instance, 1);
        EXPECT_EQ(first.flags, TERRAIN_PLATFORM_ROTATES);
        // The platform points at the scene's own matrix and flags rather than holding copies.
        EXPECT_EQ(first.matrix.get(), &sceneStore.matrices[7]);
        EXPECT_EQ(first.sceneFlags.get(), &sceneStore.flags[7]);
        EXPECT_EQ(block->platforms[1].flags, 0);
        EXPECT_EQ(block->instances[0].type, TERRAIN_FIXED);
    }
    {
        ReportCapture capture;
        fill = buffer;
        // Without a scene no platform can be bound, so all five are refused, each with one trace,
        // whatever instance number it names. The fixed piece is untouched and the load still
        // succeeds.
        TerrainData* block = Load(builder.Build(), nullptr, 16, 16, 2);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(capture.Count("no graphical scene to go with platforms availble for scene  lvl!!!!!!!!!!!!!******"),
                  5);
        EXPECT_EQ(block->cells[TERRAIN_PLATFORM_CELL].count, 0);
        EXPECT_EQ(block->instances[0].type, TERRAIN_FIXED);
    }
}

// Without reads of its own the terrain binds platforms to the scene's instance records: the override
// matrix when one is set, else the instance's own, and the instance's flags word.
TEST_F(TerrainTest, TheBuiltInReadsBindPlatformsToTheSceneRecords) {
    auto* scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
    auto* instances = static_cast<ZeGScnInst*>(ZE_ALLOC(3 * int(sizeof(ZeGScnInst))));
    auto* override = static_cast<ZeMtx*>(ZE_ALLOC(int(sizeof(ZeMtx))));
    // Zeroed records matter here: instance 2 is left with no override matrix, which is what makes
    // the terrain fall back on the instance's own.
    memset(scene, 0, sizeof *scene);
    memset(instances, 0, 3 * sizeof *instances);
    instances[1].overrideMatrix = override;
    scene->instanceCount = 3;
    scene->instances = instances;
    // This has to come before the load, as the platforms are bound while the block is being made.
    TerrainEngineReadsInstall(nullptr);
    const TerRun floor = {{TerFloor(-1, -1, 1, 1, 0)}};
    TerFileBuilder builder;
    builder.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 1)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 2)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, floor, 3);  // past the scene's instances
    {
        ReportCapture capture;
        TerrainData* block = Load(builder.Build(), scene);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(capture.Count("out of range instance for platform availble for scene  lvl!!!!!!!!!!!!!******"), 1);
        ASSERT_EQ(block->cells[TERRAIN_PLATFORM_CELL].count, 2);
        EXPECT_EQ(block->platforms[0].matrix.get(), override);
        EXPECT_EQ(block->platforms[0].sceneFlags.get(), &instances[1].flags);
        EXPECT_EQ(block->platforms[1].matrix.get(), &instances[2].matrix);
        EXPECT_EQ(block->platforms[1].sceneFlags.get(), &instances[2].flags);
    }
    // The platforms point into the scene's records, so the terrain is let go before those are
    // freed.
    TerrainSetCurrent(nullptr);
    ZE_FREE(override);
    ZE_FREE(instances);
    ZE_FREE(scene);
}

// lowestFloor is a whole number, and -3e10 is far below the least 32-bit value, about -2.1e9.
// Converting such a float straight to an int is undefined in C++, so the value has to be limited
// first.
TEST_F(TerrainTest, AFloorBelowTheIntRangeIsClampedToIt) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, -3e10f, 0}, {{TerFloor(0, 0, 1, 1, 0)}});
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->lowestFloor, INT32_MIN);
}

// More platforms in view than the near list holds: queries inside the view box walk every platform
// rather than miss those left out.
TEST_F(TerrainTest, AFullNearListSendsQueriesToEveryPlatform) {
    // Eight more than the list holds, so some platforms must be left out. Piece i is bound to
    // scene instance i, so count may not exceed the number of scene instances in the fixture.
    const int count = TERRAIN_NEAR_PLATFORMS + 8;
    TerFileBuilder builder;
    for (int i = 0; i < count; ++i)
        builder.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-0.05f, -0.05f, 0.05f, 0.05f, 0)}}, i);
    TerrainData* block = Load(builder.Build(), Scene(), count, count, count);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < count; ++i) {
        // Lays the platforms out in rows of ten, 0.4 apart. Each floor is 0.1 wide, so none
        // overlap and a probe can hit just one. Platform 23 lands at x = 3 * 0.4 - 2 = -0.8, z =
        // 0.8.
        sceneStore.matrices[i].m[3][0] = float(i % 10) * 0.4f - 2.0f;
        sceneStore.matrices[i].m[3][2] = float(i / 10) * 0.4f;
    }
    ZeMtx camera;
    ZeMtxIdentity(&camera);
    CameraSet(&camera);
    // The near list is built from the camera and the scene matrices, so both are set before this
    // update.
    TerrainUpdate();
    EXPECT_EQ(block->nearCount, TERRAIN_NEAR_PLATFORMS);
    // Zero tells the queries that the list is not the whole set of platforms in view.
    EXPECT_EQ(block->nearComplete, 0);
    // A point one unit above the last platform. The probe finds its floor at height 0 even though
    // the near list was full.
    const ZeVec3 last{float((count - 1) % 10) * 0.4f - 2.0f, 1.0f, float((count - 1) / 10) * 0.4f};
    EXPECT_EQ(GroundProbe(&last, nullptr, 5.0f, -1), 0.0f);
    CameraSet(nullptr);
}

// Too many pieces is reported but is not a failure: the load goes on with the first maxter of
// them, here two of three.
TEST_F(TerrainTest, MoreThanMaxterPiecesIsReportedAndTheFirstAreKept) {
    TerFileBuilder builder;
    for (int i = 0; i < 3; ++i) builder.Piece(TERRAIN_FIXED, ZeVec3{float(i), 0, 0}, {{TerFloor(0, 0, 1, 1, 0)}});
    ReportCapture capture;
    TerrainData* block = Load(builder.Build(), Scene(), 2, 2, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(capture.Has("lvl.ter holds more than maxter (2) pieces"));
    EXPECT_EQ(block->pieceCount, 2);
    EXPECT_EQ(block->instances[1].position.x, 1.0f);
}

TEST_F(TerrainTest, ALandedPlatformBobsForOneHundredAndTwentyEightFrames) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-1, -1, 1, 1, 0)}}, 0);
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    TerrainPlatform& platform = block->platforms[0];
    // The motion's values are written straight into the platform, and the flag stands in for a
    // mover landing on it.
    platform.push = -0.01f;
    platform.stiffness = 0.2f;
    platform.damping = 0.1f;
    platform.flags |= TERRAIN_PLATFORM_LANDED;
    TerrainUpdate();  // the landing starts the countdown
    EXPECT_EQ(platform.bobCountdown, TERRAIN_BOB_FRAMES);
    std::vector<float> offsets;
    // Two updates more than the countdown lasts, so offsets[128] and offsets[129] are taken after
    // it has ended.
    for (int frame = 0; frame < TERRAIN_BOB_FRAMES + 2; ++frame) {
        TerrainUpdate();
        offsets.push_back(platform.offset);
    }
    // Four frames of push, then the spring swings it back and forth with a shrinking reach.
    const struct {
        // Frames are counted from the first update after the one that began the countdown. The
        // offset falls to about -0.068 at frame 4, swings up to 0.037 by frame 9, and is down to
        // about -0.0001 at frame 127.
        int frame;
        float offset;
    } golden[] = {{0, -0.00999999978f}, {1, -0.0269899983f},    {2, -0.0468101501f}, {3, -0.0650671348f},
                  {4, -0.06806162f},    {5, -0.0566810966f},    {9, 0.0372866094f},  {15, -0.0162446406f},
                  {31, -0.0164943244f}, {127, -0.000102697122f}};
    for (const auto& point : golden) EXPECT_NEAR(offsets[point.frame], point.offset, 1e-6f) << point.frame;
    // While the push lasts, every frame takes the platform lower than the one before.
    for (int frame = 1; frame < 4; ++frame) EXPECT_LT(offsets[frame], offsets[frame - 1]);
    EXPECT_EQ(platform.bobCountdown, 0);
    EXPECT_EQ(offsets[128], offsets[127]);  // still once the countdown ends
    EXPECT_FLOAT_EQ(block->instances[0].position.y, sceneStore.matrices[0].m[3][1]);
}

// Every check of a read value against the loaded length: a report naming the file, null, the fill
// pointer back.
TEST_F(TerrainTest, CorruptFilesAreReportedAndNothingIsMade) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(0, 0, 1, 1, 0)}})
        .Path({ZeVec3{0, 0, 0}, ZeVec3{1, 0, 0}, ZeVec3{1, 0, 1}})
        .Models({{{TerFloor(0, 0, 1, 1, 0)}}});
    // The blocks lie in the order they were added: piece, path, models. This copy stays as built;
    // each case spoils a copy of its own, so one case can't hide behind the damage of another.
    const std::string good = builder.Build();
    const int table = builder.TableOffset();
    const int piece = builder.BlockOffset(0), path = builder.BlockOffset(1), models = builder.BlockOffset(2);
    // The blocks touch, so the piece's end is the path's start. The word 20 bytes before it marks
    // the end of the face groups; with 0 written there the reader finds no end inside the block.
    const int pieceEnd = path;
    struct Case {
        const char* what;
        // Changes one thing in a sound file. The model cases rely on the block's layout: a count,
        // then one offset per model from the block's start, so with one model the first run begins
        // at byte 8 and its face count lies at byte 10.
        std::function<void(std::string&)> spoil;
        const char* message;
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(6); }, "lvl.ter is truncated"},
        {"table past the end", [](std::string& b) { Poke<int32_t>(b, 0, 0x7FFFFFFF); }, "entry table at"},
        {"table inside the first word", [](std::string& b) { Poke<int32_t>(b, 0, 1); }, "entry table at"},
        {"negative entry count", [&](std::string& b) { Poke<int16_t>(b, table, -1); }, "entries do not fit"},
        {"entries past the end", [&](std::string& b) { Poke<int16_t>(b, table, 1000); }, "entries do not fit"},
        {"negative block size", [&](std::string& b) { Poke<int32_t>(b, builder.EntryOffset(0), -2); }, "runs past"},
        {"block into the table", [&](std::string& b) { Poke<int32_t>(b, builder.EntryOffset(2), 100000); },
         "runs past"},
        {"face count past the block", [&](std::string& b) { Poke<int16_t>(b, piece + 2, 500); }, "face groups"},
        {"negative face count", [&](std::string& b) { Poke<int16_t>(b, piece + 2, -3); }, "face groups"},
        {"run without its end", [&](std::string& b) { Poke<int16_t>(b, pieceEnd - 20, 0); }, "face groups"},
        {"path of no points", [&](std::string& b) { Poke<uint16_t>(b, path + 4, 0); }, "path does not fit"},
        {"path points past the block", [&](std::string& b) { Poke<uint16_t>(b, path + 4, 40); }, "path does not fit"},
        {"model count past the block", [&](std::string& b) { Poke<int32_t>(b, models, 1000); }, "model table"},
        {"negative model count", [&](std::string& b) { Poke<int32_t>(b, models, -1); }, "model table"},
        {"model outside the block", [&](std::string& b) { Poke<int32_t>(b, models + 4, 100000); }, "model table"},
        {"model at an odd offset", [&](std::string& b) { Poke<int32_t>(b, models + 4, 9); }, "model table"},
        {"model run past the block", [&](std::string& b) { Poke<int16_t>(b, models + 8 + 2, 50); }, "model table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.spoil(bytes);
        fill = buffer;
        ReportCapture capture;
        EXPECT_EQ(Load(bytes, Scene()), nullptr);
        // The failure can come after some of the file has been dealt with, so the pointer has to
        // go back all the way, not just to the last block.
        EXPECT_EQ(fill, buffer);
        EXPECT_TRUE(capture.Has(c.message)) << capture.All();
        EXPECT_TRUE(capture.Has("lvl.ter")) << capture.All();
    }
    // The unspoiled file still loads after all the refusals, which shows that each one came from
    // its spoiled value and that nothing stayed behind in the terrain's state.
    fill = buffer;
    EXPECT_NE(Load(good, Scene()), nullptr);
}

// Every count and size the set-up checks against the file, at its edge: the file as built has each at its
// last valid value and loads; each raised by one is refused.
TEST_F(TerrainTest, CountsAndSizesAtTheirEdgeLoadAndOnePastIsRefused) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(0, 0, 1, 1, 0)}})
        .Path({ZeVec3{0, 0, 0}, ZeVec3{1, 0, 0}, ZeVec3{1, 0, 1}})
        .Models({{{TerFloor(0, 0, 1, 1, 0)}}});
    const std::string good = builder.Build();
    fill = buffer;
    // The refusals below prove something just because this passes: if the file didn't load as
    // built, every raised value would seem to be caught.
    ASSERT_NE(Load(good, Scene()), nullptr) << "every edge at its last valid value";
    const int table = builder.TableOffset(), piece = builder.BlockOffset(0), path = builder.BlockOffset(1);
    struct Edge {
        const char* what;
        // Adds one to the stored value rather than writing a fixed one, so the case stays at the
        // edge if the builder's file changes. The path's count, for example, goes from 3 points to
        // 4.
        std::function<void(std::string&)> raise;
        const char* message;
    } edges[] = {
        {"the entry count", [&](std::string& b) { Poke<int16_t>(b, table, int16_t(Peek<int16_t>(b, table) + 1)); },
         "entries do not fit"},
        {"the last block's size (it ends at the table)",
         [&](std::string& b) {
             Poke<int32_t>(b, builder.EntryOffset(2), Peek<int32_t>(b, builder.EntryOffset(2)) + 1);
         },
         "runs past"},
        {"a face count", [&](std::string& b) { Poke<int16_t>(b, piece + 2, int16_t(Peek<int16_t>(b, piece + 2) + 1)); },
         "face groups"},
        {"a path's point count",
         [&](std::string& b) { Poke<uint16_t>(b, path + 4, uint16_t(Peek<uint16_t>(b, path + 4) + 1)); },
         "path does not fit"},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.what);
        std::string bytes = good;
        edge.raise(bytes);
        fill = buffer;
        ReportCapture capture;
        EXPECT_EQ(Load(bytes, Scene()), nullptr);
        EXPECT_EQ(fill, buffer);
        EXPECT_TRUE(capture.Has(edge.message)) << capture.All();
    }
}

TEST_F(TerrainTest, LimitsAndRoomAreCheckedBeforeAnythingIsMade) {
    TerFileBuilder builder;
    TerGroup many;
    // The faces are there for their bulk. At about 100 bytes each, a thousand make a file of some
    // 100,000 bytes, which the last case needs.
    for (int i = 0; i < 1000; ++i) many.push_back(TerFloor(float(i), 0, float(i) + 1, 1, 0));
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {many});
    data.Write("lvl.ter", builder.Build());
    struct Case {
        const char* what;
        // room is how much of the buffer the set-up is told about. 4096 bytes can't hold even the
        // block; 150000 hold the block but not the file after it, so the two cases stop at
        // different checks. The first case has plenty of room and fails on 8 being less than 16.
        int room, maxTerList, maxTer;
        const char* message;
    } cases[] = {
        {"maxterlist below maxter", BUFFER_BYTES, 8, 16,
         "maxterlist is smaller than maxter it should be at least as big"},
        {"no room for the block", 4096, 16, 16, "Buffer too small"},
        {"no room for the file", 150000, 16, 16, "Terrain buffer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture capture;
        fill = buffer;
        // Calls the set-up directly, because the end of the buffer has to vary from case to case.
        EXPECT_EQ(TerrainSetup(0, &fill, buffer + c.room, 0, "lvl", Scene(), 0, c.maxTerList, c.maxTer, 4), nullptr);
        EXPECT_EQ(fill, buffer);
        EXPECT_TRUE(capture.Has(c.message)) << capture.All();
    }
}

// Blocks at 2 mod 4: every record of the file is read at a 2-byte boundary (the sanitizers watch).
TEST_F(TerrainTest, BlocksAtTwoModFourAreReadCleanly) {
    TerFileBuilder builder;
    // A first block of just two bytes pushes every later one off the 4-byte boundary.
    builder.Raw(7, std::string(2, '\0'))
        .Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-5, -5, 5, 5, 0)}})
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 1, 0}, {{TerFloor(-1, -1, 1, 1, 0)}}, 2, 1)
        .Path({ZeVec3{-3, 0, -3}, ZeVec3{3, 0, -3}})
        .Models({{{TerFloor(-1, -1, 1, 1, 0), TerTriangle(ZeVec3{0, 0, 0}, ZeVec3{1, 0, 0}, ZeVec3{0, 1, 0})}}});
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    // The piece's data is used where it lies in the loaded file, so the odd boundary is still
    // there at run time and all later reads have to cope with it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->instances[0].data.get()) % 4, 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->pathHead) % 4, 2u);
    ZeMtx turned;
    ZeMtxIdentity(&turned);
    ZeMtxRotateB(&turned, 0x1000);
    turned.m[3][0] = 2.0f;
    sceneStore.matrices[2].m[3][1] = 1.0f;  // the platform's scene instance
    // Makes an instance of model 0 from the file, so the queries also read the model block. It is
    // created, enabled and then updated before anything is asked of the terrain.
    const int dynamic = TerrainInstanceCreate(&turned, 0);
    ASSERT_GE(dynamic, 0);
    TerrainInstanceEnable(dynamic);
    TerrainUpdate();
    // The point is above both the fixed floor at 0 and the platform, which its scene matrix has
    // lifted to 1; the probe gives the higher one.
    const ZeVec3 point{0.5f, 3, 0.5f};
    EXPECT_FLOAT_EQ(GroundProbe(&point, nullptr, 10.0f, -1), 1.0f);  // the platform above the floor
    TerrainMover mover;
    const ZeVec3 centre{0, 3, -2};
    TerrainMoverInit(&mover, &centre, 0.5f, 2.0f);
    // The step goes from z = -2 to z = -4 and so crosses the path, which runs along z = -3. That
    // gives the sweep path segments to collect as well as faces.
    mover.step = ZeVec3{0.2f, -2.0f, -2.0f};
    TerrainMoverSetCurrent(&mover);
    TerrainSweep(1, 0xFF, 0);
    EXPECT_GT(TerrainSegmentCount(), 0);
    EXPECT_NE(TerrainContactTest(), TERRAIN_HIT_NONE);
}

}  // namespace
