// Terrain queries: the face caches of the point gather, the sweep's lists and segments, turned platform
// faces, the ground probe and the sight line.
#include <algorithm>
#include <cmath>
#include <random>

#include "game/terrain/terrain_fixture.h"
#include "support/test_seed.h"

namespace {

// The movers the tests gather into.
class TerrainQueryTest : public TerrainTest {
protected:
    // -> the start of the list gathered.
    const TerrainFaceListEntry* Gather(float x, float z, uint8_t mask = 0xFF) {
        // The gather is given no mover and fills the list of the current one, so this mover has to
        // be made current first. The end pointer it returns is dropped: readers of the list stop
        // at the header whose count is 0.
        TerrainMoverSetCurrent(&mover);
        const float at[3] = {x, 0, z};
        TerrainGatherFaces(at, mask);
        return mover.faces;
    }
    // Counts caches filled at exactly this centre. The test using it never calls TerrainUpdate, so
    // a cache filled by one of its probes still has age 8. Comparing floats with == works because
    // a centre holds the probe's own coordinates unchanged.
    int CachesAt(float x, float z) const {
        int count = 0;
        for (int c = 0; c < TERRAIN_FACE_CACHES_USED; ++c) {
            const TerrainFaceCache& cache = TerrainCurrent()->caches[c];
            count += cache.age == 8 && cache.centreX == x && cache.centreZ == z;
        }
        return count;
    }
    TerrainMover mover;
};

// The fine test of the point gather: what a probe at (x, z) must be able to see.
bool FineTakes(const TerrainInstance& instance, const TerrainFace* face, float x, float z) {
    // An unused slot is turned away before its box is read, whatever that box still holds.
    if (instance.type == TERRAIN_UNUSED) return false;
    // The coarse step uses the instance's world box grown by 0.1 in x and z. Height is not tested
    // here or below, so a face far above or beneath the probe still counts as near.
    if (!(instance.boxMin.x <= x + 0.1f && instance.boxMin.z <= z + 0.1f && instance.boxMax.x >= x - 0.1f &&
          instance.boxMax.z > z - 0.1f))
        return false;
    // Face boxes are relative to their instance, so the probe is moved into that space. With an
    // instance at x 4 and a probe at 4.5, lx is 0.5.
    const float lx = x - instance.position.x, lz = z - instance.position.z;
    // Entries 0 and 1 of the box are the x range, 4 and 5 the z range. The lower bounds accept a
    // face that just touches the 0.1 reach and the upper bounds do not, so the four comparisons
    // are not interchangeable.
    return face->box[0] <= lx + 0.1f && face->box[1] > lx - 0.1f && face->box[4] <= lz + 0.1f &&
           face->box[5] > lz - 0.1f;
}

// The probes build on each other: each relies on the caches that the ones before it filled, so
// their order cannot be changed.
TEST_F(TerrainQueryTest, ACacheServesProbesStrictlyWithinOneUnitOfItsCentre) {
    TerFileBuilder builder;
    // The large floor is in reach of each probe whose list is checked here. Only the narrow face
    // in the second piece tells a list served from a cache apart from a fresh gather.
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-3, -3, 3, 3, 0)}})
        .Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(1.02f, -0.5f, 1.08f, 0.5f, 1)}});
    ASSERT_NE(Load(builder), nullptr);
    Gather(0, 0);
    EXPECT_EQ(CachesAt(0, 0), 1);
    // 0.99 from the centre is served by that cache, which covers only its 1.0 box: the small face at
    // 1.02..1.08 is missed although it lies within the probe's 0.1 reach.
    std::vector<ListedFace> served = ListedFaces(Gather(0.99f, 0));
    // No cache centred on 0.99 shows that the probe was served by the existing one and did not
    // fill another.
    EXPECT_EQ(CachesAt(0.99f, 0), 0);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].instance, 0);
    // Exactly 1.0 away is a miss: a cache of its own, which sees the small face.
    served = ListedFaces(Gather(1.0f, 0));
    EXPECT_EQ(CachesAt(1.0f, 0), 1);
    EXPECT_EQ(served.size(), 2u);
    // Once every cache is young a miss gathers straight into the list and fills none.
    for (int i = 2; i < TERRAIN_FACE_CACHES_USED; ++i) Gather(10.0f * i, 0);
    // This probe is 2.5 away in z from the first two centres and much farther from the others in
    // x, so no cache can serve it. The large floor reaches to 3 and is listed; the narrow face
    // ends at x 1.08 and is not.
    served = ListedFaces(Gather(2.5f, 2.5f));
    EXPECT_EQ(CachesAt(2.5f, 2.5f), 0);
    EXPECT_EQ(served.size(), 1u);
}

// Checks the lists in both directions against a plain search of all faces: nothing listed may fail
// the fine test or the mask, and nothing that the serving cache must hold may be absent.
TEST_F(TerrainQueryTest, CacheServedListsHoldEveryNearFaceOfTheCacheAndNothingFarther) {
    const unsigned seed = TestSeed(0x5EED0004u);
    // The seed in use is printed with any failure, so that the same faces and probes can be
    // produced again.
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    TerFileBuilder builder;
    // Sixteen pieces stand 4 units apart. A face starts at up to 4 in its piece and is up to 0.65
    // wide, so some hang over into the next piece and a probe near a border has to look at several
    // instances.
    for (int px = 0; px < 4; ++px)
        for (int pz = 0; pz < 4; ++pz) {
            TerGroup group;
            for (int i = 0; i < 12; ++i) {
                const float x = unit(random) * 4.0f, z = unit(random) * 4.0f, size = 0.05f + unit(random) * 0.6f;
                TerFace face = TerFloor(x, z, x + size, z + size, unit(random));
                // Masks are 0, 1 or 2. A face with mask 0 is for every mover; the others need a
                // bit in common with the probe's mask, which is 1 or 2.
                face.mask = uint8_t(random() % 3);
                group.push_back(face);
            }
            builder.Piece(TERRAIN_FIXED, ZeVec3{px * 4.0f, 0, pz * 4.0f}, {group});
        }
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    for (int probe = 0; probe < 400; ++probe) {
        // Without ageing, the caches would all stay young after the first few misses and later
        // probes would gather directly. An update at every seventh probe gives a mix of served,
        // newly cached and direct gathers.
        if (probe % 7 == 0) TerrainUpdate();  // caches age
        // Probes run to 17 while the faces end before 16.65, so some land beside the terrain,
        // where an empty list is right.
        const float x = unit(random) * 17.0f, z = unit(random) * 17.0f;
        const uint8_t mask = uint8_t(1 + random() % 2);
        const std::vector<ListedFace> served = ListedFaces(Gather(x, z, mask));
        const TerrainFaceCache* cache = nullptr;
        // Looks for the serving cache after the gather, so one that this very probe filled is
        // found as well. If none covers the probe the pointer stays null, which means the list was
        // gathered directly from the level.
        for (int c = 0; c < TERRAIN_FACE_CACHES_USED && !cache; ++c) {
            const TerrainFaceCache& candidate = block->caches[c];
            if (candidate.age > 0 && std::fabs(x - candidate.centreX) < 1 && std::fabs(z - candidate.centreZ) < 1)
                cache = &candidate;
        }
        for (const ListedFace& listed : served) {
            EXPECT_TRUE(FineTakes(block->instances[listed.instance], listed.face, x, z)) << x << " " << z;
            EXPECT_TRUE(listed.face->mask == 0 || (listed.face->mask & mask));
        }
        for (int i = 0; i < block->pieceCount; ++i) {
            const TerrainInstance& instance = block->instances[i];
            const TerrainFaceGroup* group = instance.data.get();
            // The faces lie in memory straight behind their group header, so group + 1 is the
            // address of the first one.
            const TerrainFace* faces = reinterpret_cast<const TerrainFace*>(group + 1);
            for (int f = 0; f < group->faceCount; ++f) {
                const TerrainFace* face = &faces[f];
                if (!FineTakes(instance, face, x, z) || (face->mask && !(face->mask & mask))) continue;
                // Fixed pieces are not turned, so adding the position is enough to bring a face
                // box into world space.
                const float minX = face->box[0] + instance.position.x, maxX = face->box[1] + instance.position.x;
                const float minZ = face->box[4] + instance.position.z, maxZ = face->box[5] + instance.position.z;
                // A direct gather must hold every near face. A served one is only held to the
                // faces lying wholly within 1 unit of the cache's centre; a face crossing that
                // border may be present or absent without failing the test.
                const bool inside = !cache || (minX > cache->centreX - 1 && maxX < cache->centreX + 1 &&
                                               minZ > cache->centreZ - 1 && maxZ < cache->centreZ + 1);
                if (!inside) continue;
                // Compares addresses, not contents: these lists must refer to the level's own
                // faces.
                const bool listed = std::any_of(served.begin(), served.end(),
                                                [&](const ListedFace& l) { return l.face == face; });
                EXPECT_TRUE(listed) << "probe " << probe << " at " << x << " " << z << " piece " << i;
            }
        }
    }
}

TEST_F(TerrainQueryTest, AFullListStopsAtFiveHundredAndEightEntriesAndIsStillEnded) {
    TerGroup many;
    // All 600 faces lie within 0.1 of the probe at the origin, so only the room in the list can
    // limit how many are taken. Their heights differ but play no part in the gather.
    for (int i = 0; i < 600; ++i) many.push_back(TerFloor(-0.05f, -0.05f, 0.05f, 0.05f, float(i) * 0.001f));
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {many});
    ASSERT_NE(Load(builder), nullptr);
    TerrainMoverSetCurrent(&mover);
    const float at[3] = {0, 0, 0};
    const TerrainFaceListEntry* end = TerrainGatherFaces(at, 0xFF);
    // The group's header takes one of the 508 entries, which leaves 507 for faces. The ending
    // header sits at index 508, after the counted room, so the array needs at least one entry more
    // than TERRAIN_FACE_LIST_ROOM.
    EXPECT_EQ(end - mover.faces, TERRAIN_FACE_LIST_ROOM);
    EXPECT_EQ(mover.faces[0].header.count, TERRAIN_FACE_LIST_ROOM - 1);
    EXPECT_EQ(end->header.count, 0);
    // The sweep stops the same way.
    const ZeVec3 centre{0, 0.3f, 0};
    // Init sets up the same mover again without making it current; the sweep reaches it because it
    // was made current above.
    TerrainMoverInit(&mover, &centre, 0.2f, 1.0f);
    TerrainSweep(0, 0xFF, 0);
    EXPECT_EQ(mover.listEnd - mover.faces, TERRAIN_FACE_LIST_ROOM);
}

TEST_F(TerrainQueryTest, ASphereGetsTheLevelsOwnFacesAndAnEllipsoidSquashedCopies) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 2, 0}, {{TerFloor(-1, -1, 1, 1, 0.5f)}});
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    const TerrainFace* own = TerrainGroupFacesOf(block, 0);
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // A mover's y is world y divided by its scale, so both rounds start at world height 4: the
        // centre is 4 for the sphere and 2 for the ellipsoid. The face at world height 2.5 then
        // lies at 1.25 for the ellipsoid, within its path from 2 down to 0.
        const ZeVec3 centre{0, 4.0f / scale, 0};
        TerrainMoverInit(&mover, &centre, 0.5f, scale);
        mover.step = ZeVec3{0, -2, 0};
        TerrainMoverSetCurrent(&mover);
        TerrainSweep(0, 0xFF, 0);
        const std::vector<ListedFace> listed = ListedFaces(mover.faces);
        ASSERT_EQ(listed.size(), 1u);
        if (scale == 1.0f) {
            // With scale 1 nothing has to be squashed, so the list must point at the very face in
            // the level block and not at an equal copy.
            EXPECT_EQ(listed[0].face, own);
        } else {
            EXPECT_NE(listed[0].face, own);
            // Corner y (0.5 + 2) / 2 - 2, the normal still up and of unit length.
            EXPECT_FLOAT_EQ(listed[0].face->corners[1][1], 2.5f / 2.0f - 2.0f);
            EXPECT_FLOAT_EQ(listed[0].face->normal0[1], 1.0f);
            EXPECT_EQ(own->corners[1][1], 0.5f);  // the level's face is untouched
        }
    }
}

TEST_F(TerrainQueryTest, ATurnedPlatformsFacesAreItsFileCornersTurnedByItsMatrix) {
    // The heights 0, 0.2, 0.4 and 0.2 make a parallelogram: opposite corners add up to 0.4 either
    // way. The quad is therefore flat, which the check of its second normal needs.
    const TerFace quad = TerQuad(ZeVec3{-1, 0, -1}, ZeVec3{1, 0.2f, -1}, ZeVec3{1, 0.4f, 1}, ZeVec3{-1, 0.2f, 1});
    const TerFace triangle = TerTriangle(ZeVec3{0, 0, 0}, ZeVec3{0.5f, 0, 0}, ZeVec3{0, 0.3f, 0.5f});
    TerFileBuilder builder;
    builder.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{quad, triangle}}, 5, TERRAIN_PLATFORM_ROTATES);
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    ZeMtx& matrix = sceneStore.matrices[5];
    ZeMtxIdentity(&matrix);
    // A quarter turn is 0x4000, so these are 11.25 and 50.625 degrees. Turning about two axes
    // makes a wrong order of rotation or a transposed matrix visible in the corners.
    ZeMtxRotateA(&matrix, 0x0800);
    ZeMtxRotateB(&matrix, 0x2400);
    matrix.m[3][0] = 10.0f;
    matrix.m[3][1] = 1.0f;
    // The matrix has to be final before these calls. The expected corners are computed from it
    // below and must match the one the platform's faces were turned with.
    TerrainReset();
    TerrainUpdate();
    const std::vector<ListedFace> listed = ListedFaces(Gather(10.0f, 0.0f));
    ASSERT_EQ(listed.size(), 2u);
    const TerrainFace* file = TerrainGroupFacesOf(block, 0);
    for (int f = 0; f < 2; ++f) {
        const TerrainFace* turned = listed[f].face;
        EXPECT_EQ(listed[f].instance, 0);
        for (int c = 0; c < 4; ++c) {
            const int from = f == 1 && c == 3 ? 2 : c;  // a triangle's corner 3 is its corner 2
            const ZeVec3 corner{file[f].corners[from][0], file[f].corners[from][1], file[f].corners[from][2]};
            ZeVec3 expected;
            // Only the rotation is applied. Turned corners stay relative to the platform, so its
            // place at (10, 1, 0) must not show up in them.
            ZeVec3MtxRotate(&expected, &corner, &matrix);
            EXPECT_NEAR(turned->corners[c][0], expected.x, 1e-5f);
            EXPECT_NEAR(turned->corners[c][1], expected.y, 1e-5f);
            EXPECT_NEAR(turned->corners[c][2], expected.z, 1e-5f);
        }
        const ZeVec3 normal{file[f].normal0[0], file[f].normal0[1], file[f].normal0[2]};
        ZeVec3 expected;
        // The matrix only turns and does not scale, so the rotation used for corners is also right
        // for normals, which keep unit length.
        ZeVec3MtxRotate(&expected, &normal, &matrix);
        EXPECT_NEAR(turned->normal0[0], expected.x, 1e-5f);
        EXPECT_NEAR(turned->normal0[1], expected.y, 1e-5f);
        EXPECT_NEAR(turned->normal0[2], expected.z, 1e-5f);
        EXPECT_EQ(turned->surface, file[f].surface);
    }
    // The quad is flat: its second triangle faces the same way as its first.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(listed[0].face->normal1[i], listed[0].face->normal0[i], 1e-5f);
    // A single triangle has no second normal. The y of that slot holds the mark instead, so code
    // must test for it before using normal1 as a direction.
    EXPECT_EQ(listed[1].face->normal1[1], TERRAIN_SINGLE_TRIANGLE_MARK);
}

TEST_F(TerrainQueryTest, ThePathScanAddsNoMoreThanThirtyTwoSegments) {
    std::vector<ZeVec3> zigzag;
    // The points swing between x 0 and 0.5 while z creeps from 0 to 0.99, giving 99 segments
    // packed around the mover, far more than the 32 that may be kept.
    for (int i = 0; i < 100; ++i) zigzag.push_back(ZeVec3{(i % 2) * 0.5f, 0, 0.01f * i});
    TerFileBuilder builder;
    // The first number is the kind read back from the segments below. The second path lies some 70
    // units from the mover, so it is out of reach.
    builder.Path(zigzag, 3, 0).Path({ZeVec3{50, 0, 50}, ZeVec3{51, 0, 50}}, 3, 0);
    ASSERT_NE(Load(builder), nullptr);
    const ZeVec3 centre{0.25f, 0, 0.5f};
    TerrainMoverInit(&mover, &centre, 0.5f, 1.0f);
    TerrainMoverSetCurrent(&mover);
    TerrainSweep(0, 0xFF, 0);
    EXPECT_EQ(TerrainSegmentCount(), TERRAIN_SEGMENT_ENTRIES);
    EXPECT_EQ(TerrainSegments()[0].kind, 3);
    // Far from every path: none.
    const ZeVec3 far{-40, 0, -40};
    // The mover is still current after being set up again. A count of 0 also shows that each sweep
    // starts its segments afresh and keeps none of the 32 from before.
    TerrainMoverInit(&mover, &far, 0.5f, 1.0f);
    TerrainSweep(0, 0xFF, 0);
    EXPECT_EQ(TerrainSegmentCount(), 0);
}

TEST_F(TerrainQueryTest, TheGroundProbeFindsTheHighestFaceBelowWithinItsRange) {
    TerFace water = TerFloor(-2, -2, 2, 2, 2);
    water.surface = 24;
    // This face lies below the others and has its own mask, so the table can see it appear or
    // vanish as the second height while the first stays the same.
    TerFace tagged = TerFloor(-2, -2, 2, 2, -1);
    tagged.mask = 4;
    tagged.surface = 9;
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-2, -2, 2, 2, 0)}})
        .Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{water}})
        .Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{tagged}})
        .Piece(TERRAIN_FIXED, ZeVec3{0, 1, 0},
               {{TerQuad(ZeVec3{3, 0, -1}, ZeVec3{5, 2, -1}, ZeVec3{5, 2, 1}, ZeVec3{3, 0, 1})}});  // a ramp
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    // The height is that of the highest face found, second is the next one below it, and kind is
    // the surface of the highest. Where nothing is found, both heights are TERRAIN_NO_GROUND and
    // the kind is -1.
    struct Case {
        ZeVec3 point;
        float range;
        int mask;
        const TerrainInstance* skip;
        float height, second;
        int kind;
    } cases[] = {
        {{0, 5, 0}, 10, -1, nullptr, 2, 0, 24},
        {{0, 2, 0}, 10, -1, nullptr, 2, 0, 24},                        // level with the point counts
        {{0, 1.9f, 0}, 10, -1, nullptr, 0, -1, 0},
        {{0, 5, 0}, 3.5f, -1, nullptr, 2, TERRAIN_NO_GROUND, 24},       // the floor lies out of range
        {{0, 5, 0}, 1.0f, -1, nullptr, TERRAIN_NO_GROUND, TERRAIN_NO_GROUND, -1},
        {{0, 5, 0}, 10, -1, &block->instances[1], 0, -1, 0},           // the water skipped
        {{0, 0.5f, 0}, 10, 2, nullptr, 0, TERRAIN_NO_GROUND, 0},        // the tagged face needs bit 4
        {{0, 0.5f, 0}, 10, 4, nullptr, 0, -1, 0},
        {{4, 9, 0}, 20, -1, nullptr, 2, TERRAIN_NO_GROUND, 0},          // halfway up the ramp
        {{6, 9, 0}, 20, -1, nullptr, TERRAIN_NO_GROUND, TERRAIN_NO_GROUND, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << " " << c.point.y << " range " << c.range);
        // The probe has to run first: the second height and the surface kind are kept from the
        // last probe and are read back by the two calls after it.
        EXPECT_FLOAT_EQ(GroundProbe(&c.point, c.skip, c.range, c.mask), c.height);
        EXPECT_FLOAT_EQ(TerrainSecondHeight(), c.second);
        EXPECT_EQ(TerrainLastSurfaceKind(), c.kind);
    }
    EXPECT_FLOAT_EQ(TerrainHeightProbe(&cases[0].point, nullptr, 10, -1), 2.0f);
}

TEST_F(TerrainQueryTest, TheSightLineIsBlockedByFixedFacesAndShownPlatformsWithinItsRange) {
    // A wall across x at z 5 (x -2 to 2, y 0 to 3); a face for tagged movers only at z 10; a platform
    // (scene instance 6) standing at z 15, moved by its matrix; a turning platform (instance 7) whose
    // quad, flat in its file, stands up at x 20 once turned a quarter about z.
    TerFace tagged = TerQuad(ZeVec3{-2, 0, 10}, ZeVec3{-2, 3, 10}, ZeVec3{2, 3, 10}, ZeVec3{2, 0, 10});
    tagged.mask = 4;
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerQuad({-2, 0, 5}, {-2, 3, 5}, {2, 3, 5}, {2, 0, 5})}})
        .Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{tagged}})
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerQuad({-2, 0, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 0, 0})}}, 6)
        .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-2, -2, 2, 2, 0)}}, 7, TERRAIN_PLATFORM_ROTATES);
    TerrainData* block = Load(builder);
    ASSERT_NE(block, nullptr);
    // This platform does not rotate, so moving it takes only the z entry of the matrix. Its file
    // quad at z 0 now has to be met at z 15.
    sceneStore.matrices[6].m[3][2] = 15.0f;
    ZeMtx& turned = sceneStore.matrices[7];
    // The quad is 4 wide in x. After the quarter turn that width stands along y, from -1 to 3
    // around the platform's height of 1, while z still runs from -2 to 2.
    ZeMtxRotateC(&turned, 0x4000);
    turned.m[3][0] = 20.0f;
    turned.m[3][1] = 1.0f;
    TerrainReset();
    TerrainUpdate();
    // The offset is relative to the start, not an end point, and the range cuts it short: an
    // offset of 8 with range 4.9 ends at z 4.9, just before the wall at 5.
    struct Case {
        ZeVec3 from, offset;
        float range;
        int mask;
        const TerrainInstance* skip;
        // The two lines at the turned platform differ only in z: 0.5 crosses the quad, while 3.5
        // passes outside its edge at 2.
        int blocked;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 8}, 100, -1, nullptr, 1},                 // through the wall
        {{0, 1, 8}, {0, 0, -8}, 100, -1, nullptr, 1},                // from the other side
        {{0, 1, 0}, {0, 0, 4.9f}, 100, -1, nullptr, 0},              // stops short of it
        {{0, 1, 0}, {0, 0, 8}, 4.9f, -1, nullptr, 0},                // clipped short of it
        {{0, 4, 0}, {0, 0, 8}, 100, -1, nullptr, 0},                 // over it
        {{3, 1, 0}, {0, 0, 8}, 100, -1, nullptr, 0},                 // beside it
        {{0, 1, 0}, {0, 0, 8}, 100, -1, &block->instances[0], 0},    // the wall left out
        {{0, 1, 7}, {0, 0, 6}, 100, 0, nullptr, 0},                  // the tagged face stops tagged movers only
        {{0, 1, 7}, {0, 0, 6}, 100, 4, nullptr, 1},
        {{0, 1, 12}, {0, 0, 6}, 100, -1, nullptr, 1},                // the moved platform
        {{0, 1, 1}, {0, 0, -2}, 100, -1, nullptr, 0},                // ... and not where its file put it
        {{18, 1.5f, 0.5f}, {4, 0, 0}, 100, -1, nullptr, 1},          // the turned platform
        {{18, 1.5f, 3.5f}, {4, 0, 0}, 100, -1, nullptr, 0},
        {{0, 1, 0}, {0, 0, 0}, 100, -1, nullptr, 0},                 // no length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << " " << c.from.y << " " << c.from.z << " along "
                                          << c.offset.x << " " << c.offset.z << " range " << c.range);
        EXPECT_EQ(TerrainSightLineTest(&c.from, &c.offset, c.skip, c.mask, c.range), c.blocked);
    }
    // A hidden platform blocks nothing; without terrain nothing does.
    sceneStore.flags[6] = 0;
    // Case 9 is the line through the moved platform and case 0 the one through the wall, so new
    // rows must not shift these places. No update follows the change of the flag, so the query
    // itself has to look at it.
    EXPECT_EQ(TerrainSightLineTest(&cases[9].from, &cases[9].offset, nullptr, -1, 100), 0);
    // Comes last because the fixture's terrain is no longer current afterwards.
    TerrainSetCurrent(nullptr);
    EXPECT_EQ(TerrainSightLineTest(&cases[0].from, &cases[0].offset, nullptr, -1, 100), 0);
}

}  // namespace
