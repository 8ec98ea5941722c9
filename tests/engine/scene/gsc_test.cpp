// The scene buffer and ".gsc" scenes on the null device.
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>

#include "engine/render/zeapieffects.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zeanim.h"
#include "scene_fixture.h"
#include "support/blocks.h"

// Tests the scene buffer's allocators, then scene files written in memory, loaded on the null
// device and checked through the resulting pointers, counts and reports. Most tests take the
// sample scene, change the scene description or patch the written bytes at an offset from the
// writer's field map, and load the result. The fixture supplies the buffer with its moving top,
// the collected reports and the baseline count of device objects. Successful loads move the top,
// while refused ones must leave top, device objects and registrations as they were. Settings
// outside the fixture, such as the stride table and render options, are put back by the test that
// changes them.
TEST_F(SceneTest, BufferAlignsAndReportsOverruns) {
    uint8_t* start = buffer;
    // Starting 3 bytes in makes the alignment visible: 3 rounds up to 16, and 10 bytes more put
    // the cursor at 26.
    uint8_t* cursor = start + 3;
    ZeGScnBufferSet(&cursor, start + 256);
    auto* a = static_cast<uint8_t*>(ZeGScnBufferAllocAligned(16, 10));
    EXPECT_EQ(a, start + 16);
    EXPECT_EQ(cursor, start + 26);
    // Peeking gives the aligned address without taking it: the cursor is still at 26 after the
    // next request fails.
    EXPECT_EQ(uintptr_t(ZeGScnBufferPeekAligned(128)) % 128, 0u);
    // A refused request must not move the cursor, or one failure would lose the space for smaller
    // requests after it.
    EXPECT_EQ(ZeGScnBufferAllocAligned(4, 1000), nullptr);
    EXPECT_TRUE(reports.Has("ZeGScnBufferAllocAligned failed, scene buffer overrun. "));
    EXPECT_EQ(cursor, start + 26);
    // The temporary area grows down from the end and stops above the top.
    auto* t = static_cast<uint8_t*>(ZeGScnBufferAllocTemp(16, 40));
    // 256 - 40 is 216, which rounds down to 208 for 16-byte alignment.
    EXPECT_EQ(t, start + 208);
    // The top aligns from 26 to 28, and 28 + 200 = 228. That fits below 256 but not below the
    // temporary area at 208, so the two areas limit each other.
    EXPECT_EQ(ZeGScnBufferAllocAligned(4, 200), nullptr);
    // From the other side, 208 - 200 = 8 lies below the top at 26.
    EXPECT_EQ(ZeGScnBufferAllocTemp(4, 200), nullptr);
    EXPECT_TRUE(reports.Has("Temp buffer underrun"));
    ZeGScnBufferResetTemp();
    // A reset gives the whole temporary area back by returning its top to the buffer's end.
    EXPECT_EQ(ZeGScnBufferTempTop(), start + 256);
    // An external area takes the temporary allocations.
    uint8_t area[64];
    ZeGScnBufferSetTempArea(area, area + 64);
    ZeGScnBufferResetTemp();
    EXPECT_EQ(static_cast<uint8_t*>(ZeGScnBufferAllocTemp(4, 32)), area + 32);
    // The first 32 bytes left the temporary top at area + 32, so these would start exactly at
    // area. An allocation that reaches the very start of the area is refused.
    EXPECT_EQ(ZeGScnBufferAllocTemp(4, 32), nullptr);
    // The area is a local array, so the allocator must let go of it before this test returns.
    ZeGScnBufferSetTempArea(nullptr, nullptr);
}

TEST_F(SceneTest, SampleSceneLoadsEveryBlock) {
    // The program exists before the load because the scene's texture animation is expected to find
    // it. The length 37 is the text's 36 characters plus the terminating null.
    ZeTexAnimProgram* program =
        ZeTexAnimAssembleText("flicker", "scriptname flicker_script\ntex 0\nend\n", 37, nullptr, nullptr);
    ASSERT_NE(program, nullptr);
    uint8_t* before = top;
    ZeGScn* scene = LoadGsc(WriteGsc(FixtureSampleScene()).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    // A load takes its memory by moving top, so the scene lives in the caller's buffer.
    EXPECT_GT(top, before);
    EXPECT_EQ(scene->materialCount, 3);
    ZeMtl* m0 = scene->materials.get()[0].get();
    ZeMtl* m1 = scene->materials.get()[1].get();
    EXPECT_EQ(m0->layer.get(), nullptr);
    EXPECT_EQ(m1->layer.get(), m0);  // link 1: the first material
    EXPECT_TRUE(Linked(m0) && Linked(m1));
    EXPECT_EQ(ZeMtlGetPlane(m0), 0);
    EXPECT_EQ(m0->sceneTextures.get(), scene->textures.get());
    EXPECT_EQ(scene->textureCount, 2);
    EXPECT_EQ(scene->objectCount, 3);
    EXPECT_EQ(scene->instanceCount, 3);
    EXPECT_STREQ(ZeGScnInstanceName(scene, 1), "green_quad");
    EXPECT_EQ(scene->specialCount, 2);
    EXPECT_STREQ(scene->specials.get()[1].name.get(), "backdoor");
    EXPECT_EQ(scene->specials.get()[1].instance.get(), &scene->instances.get()[1]);
    ASSERT_EQ(scene->splineCount, 1);
    EXPECT_EQ(scene->splines.get()[0].stride, 12);
    // With a stride of 12 bytes, float 3 is the x of the second point.
    EXPECT_EQ(reinterpret_cast<float*>(scene->splines.get()[0].points.get())[3], 1.0f);
    // Geometry: the shared buffers and the draw fields in place.
    ZeGobj* red = scene->objects.get()[0].get();
    ZeGeom* geometry = red->geoms.get();
    ASSERT_NE(geometry, nullptr);
    // Geometries hold the scene's own buffers and differ only in the ranges they draw, so
    // releasing the buffers belongs to the scene and not to each geometry.
    EXPECT_EQ(geometry->vertexBuffer, scene->vertexBuffer);
    EXPECT_EQ(geometry->indexBuffer, scene->indexBuffer);
    EXPECT_EQ(geometry->material.get(), m0);
    const ZePrim* strip = geometry->prims.get();
    EXPECT_EQ(strip->d3dType, D3DPT_TRIANGLESTRIP);
    // A strip of n indices draws n - 2 triangles, so the quad's 4 indices give 2.
    EXPECT_EQ(strip->primitiveCount, 2);
    const ZePrim* second = scene->objects.get()[1].get()->geoms->prims.get();
    // The first object's quad takes vertices 0 to 3 and indices 0 to 3 of the shared buffers, so
    // this one starts at 4 in both.
    EXPECT_EQ(second->firstVertex, 4);
    EXPECT_EQ(second->startIndex, 4);
    EXPECT_EQ(scene->objects.get()[2].get()->faceOns->itemCount, 2);
    // Texture animation, the animation library, instance animation, portals, bounds, prelighting.
    ASSERT_EQ(scene->texAnimCount, 1);
    ZeTexAnimSet* set = scene->texAnims.get();
    // The ids are signed 16-bit values, so 0x8001 reads back as -32767. Without the cast the
    // comparison would be with 32769 and fail.
    EXPECT_EQ(set->ids.get()[1], int16_t(0x8001));
    EXPECT_EQ(set->programOrMaterial.get(), m0);
    EXPECT_EQ(set->instance->program.get(), program);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 1);
    ASSERT_EQ(scene->animCount, 1);
    ZeAnim* clip = scene->animLibrary.get()[0].get();
    ZeAnimNode* node = clip->nodes.get()[0].get();
    EXPECT_EQ(node->animatedCount, 1);
    ZeAnimChannelSet* channels = node->sets.get()[0].get();
    // The file's references must become pointers into the same arrays: the channel's first curve
    // is the node's first curve, not a copy of it.
    EXPECT_EQ(channels->curves.get()[0].get(), node->curves.get());
    EXPECT_EQ(node->curves->keys.get(), node->keys.get());
    ASSERT_EQ(scene->instanceAnimCount, 1);
    ZeGScnInstAnim* anim = ZeGScnInstanceAnim(scene, 1);
    ASSERT_NE(anim, nullptr);
    // The instance points at the matrix inside its animation record, so a change to that matrix
    // reaches the instance without a copy.
    EXPECT_EQ(scene->instances.get()[1].overrideMatrix.get(), &anim->matrix);
    EXPECT_EQ(anim->matrix.m[3][0], 2.0f);
    EXPECT_EQ(anim->time, 1.0f);
    EXPECT_EQ(anim->delayTimer, 2.0f);
    EXPECT_EQ(anim->clip, clip);
    ZeGScnPortalSet* portals = ZeGScnPortals(scene);
    EXPECT_EQ(portals->constant256, 256);
    EXPECT_EQ(portals->rooms.get()[1].instanceCount, 2);
    EXPECT_EQ(portals->rooms.get()[1].instances.get()[0], 1);
    // The first portal's vertices begin where the shared vertex array begins.
    EXPECT_EQ(portals->portals->vertices.get(), portals->vertices.get());
    EXPECT_EQ(scene->bounds.count, 3);
    EXPECT_EQ(scene->prelight.values[2], 3.0f);
    EXPECT_EQ(ZeGScnLiveCount(), 1);
    ZeTexAnimProgramFree(program);
}

// Compares the counts around a load and a free. Some baselines are taken before the load and must
// be met again, while the texture count is taken after it and must fall by the sample's two.
TEST_F(SceneTest, ReleaseLeavesNothingRegistered) {
    // Counted before the load, since materials that do not belong to the scene may already be
    // live.
    const int planeMaterials = ZeMtlGetLiveCount();
    ZeGScn* scene = LoadGsc(WriteGsc(FixtureSampleScene()).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    ZeMtl* m0 = scene->materials.get()[0].get();
    const int textures = ZeTexLiveCount();
    EXPECT_GT(ZeGeomDeviceObjectCount(), baseObjects);
    ZeGScnFree(scene);
    EXPECT_FALSE(Linked(m0));
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeTexLiveCount(), textures - 2);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    EXPECT_EQ(ZeGScnLiveCount(), 0);
    EXPECT_EQ(ZeMtlGetLiveCount(), planeMaterials);
}

// Runs small variations of the sample through one load and release. Each case gets a fresh scene
// and its written file and may rewrite either, but only the file's bytes are loaded.
TEST_F(SceneTest, FixtureTable) {
    struct Case {
        const char* name;
        void (*edit)(FixtureScene&, FixtureFile&);
        bool loads;
        const char* report;
    };
    const Case cases[] = {
        {"empty root",
         [](FixtureScene& s, FixtureFile& f) {
             // A root without any blocks is still a valid scene.
             s = FixtureScene{};
             f = WriteGsc(s);
         },
         true, nullptr},
        {"version 0",
         [](FixtureScene& s, FixtureFile& f) {
             // A version mismatch is reported but does not stop the load, in either direction.
             s.version = 0;
             f = WriteGsc(s);
         },
         true, "GSC File out of date - need newer \"scene.gsc\" file"},
        {"version 2",
         [](FixtureScene& s, FixtureFile& f) {
             s.version = 2;
             f = WriteGsc(s);
         },
         true, "Loader out of date - need newer 3D"},
        {"blocks in any order",
         [](FixtureScene& s, FixtureFile& f) {
             // Blocks come before the ones they refer to: IABL precedes both INST and ALIB, and
             // the name table is last. The loader therefore cannot rely on a target having been
             // read already.
             s.order = {"PLGT", "IABL", "INID", "SPEC", "INST", "OBJ0", "ALIB", "TAS0",
                        "SST0", "VBIB", "TST0", "MS00", "BNDS", "PORT", "NTBL"};
             f = WriteGsc(s);
         },
         true, nullptr},
        {"second TAS0",
         [](FixtureScene& s, FixtureFile& f) {
             // A smaller scene with just the materials, textures and animations supplies a
             // well-formed TAS0 block to copy.
             FixtureScene one;
             one.materials = s.materials;
             one.textureColours = s.textureColours;
             one.texAnims = s.texAnims;
             std::string tas = WriteGsc(one).bytes;
             f = WriteGsc(s);
             // The second set: the first file's TAS0 block again, appended inside the root.
             const size_t at = tas.find("TAS0");
             int32_t size;
             // The size follows the four-character tag and counts the whole block, header
             // included, so it can be used directly as the length to cut from the tag on.
             memcpy(&size, &tas[at + 4], 4);
             std::string block = tas.substr(at, size_t(size));
             f.bytes += block;
             int32_t root = int32_t(f.bytes.size());
             // The root's own size, at byte 4, must grow with the file, or the appended block
             // would lie outside the root and not be read.
             memcpy(&f.bytes[4], &root, 4);
         },
         true, "More than one texanimset - ignoring"},
        {"size 0", [](FixtureScene&, FixtureFile& f) { f.bytes.clear(); }, false, nullptr},
        {"not a scene", [](FixtureScene&, FixtureFile& f) { f.bytes = "ZE21" + f.bytes.substr(4); }, false,
         "not a scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a report from an earlier case could satisfy the check below.
        reports.Clear();
        FixtureScene scene = FixtureSampleScene();
        FixtureFile file = WriteGsc(scene);
        c.edit(scene, file);
        uint8_t* before = top;
        ZeGScn* loaded = LoadGsc(file.bytes);
        EXPECT_EQ(loaded != nullptr, c.loads) << reports.All();
        // A null report means that the case does not check the reports, not that there must be
        // none.
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
        if (loaded) {
            ZeGScnFree(loaded);
        } else {
            // A refused file must give back all the buffer space it used.
            EXPECT_EQ(top, before);
        }
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

// Blocks may start at any byte: with a filler block of 1, 2 or 3 bytes first, every block of the sample
// sits at that many bytes past a multiple of 4, and the scene loads as the aligned file does.
TEST_F(SceneTest, BlocksAtAnyOffsetLoadAsTheAlignedFileDoes) {
    const FixtureFile aligned = WriteGsc(FixtureSampleScene());
    for (int shift : {1, 2, 3}) {
        SCOPED_TRACE(shift);
        reports.Clear();
        const std::string filler = Block("FILL", std::string(size_t(shift), '\0'));
        // The first 16 bytes stay in front, and the filler goes between them and the first block,
        // so all the sample's blocks shift together.
        std::string bytes = aligned.bytes.substr(0, 16) + filler + aligned.bytes.substr(16);
        // The root's size must cover the inserted bytes, or the last block would run past the
        // root's end.
        Put32(bytes, aligned.fields.at("ROOT.size"), int32_t(bytes.size()));
        ZeGScn* scene = LoadGsc(bytes);
        ASSERT_NE(scene, nullptr) << reports.All();
        // Some problems are reported while the scene still loads, so a scene that is not null does
        // not prove a clean read.
        EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
        EXPECT_EQ(scene->materialCount, 3);
        EXPECT_EQ(scene->objectCount, 3);
        EXPECT_EQ(scene->objects.get()[2].get()->faceOns->itemCount, 2);
        EXPECT_EQ(scene->instanceCount, 3);
        // The block may start off a multiple of 4, but its records are read through typed pointers
        // and must be aligned in memory.
        EXPECT_EQ(uintptr_t(scene->instances.get()) % 4, 0u);
        EXPECT_STREQ(ZeGScnInstanceName(scene, 1), "green_quad");
        EXPECT_EQ(scene->specials.get()[1].instance.get(), &scene->instances.get()[1]);
        EXPECT_STREQ(scene->specials.get()[1].name.get(), "backdoor");
        EXPECT_EQ(reinterpret_cast<float*>(scene->splines.get()[0].points.get())[3], 1.0f);
        EXPECT_EQ(scene->texAnims.get()->ids.get()[1], int16_t(0x8001));
        EXPECT_EQ(scene->animCount, 1);
        EXPECT_EQ(ZeGScnInstanceAnim(scene, 1)->matrix.m[3][0], 2.0f);
        EXPECT_EQ(ZeGScnPortals(scene)->rooms.get()[1].instanceCount, 2);
        EXPECT_EQ(scene->bounds.count, 3);
        EXPECT_EQ(scene->prelight.values[2], 3.0f);
        ZeGScnFree(scene);
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

// The table matches by part of the name: "a_wide_path" contains "wide" and gets 16 bytes a point,
// while "narrow" matches no row and falls back to 12.
TEST_F(SceneTest, SplineStridesComeFromTheGameTable) {
    // The row with a null name ends the table.
    static const ZeGScnStrideRow table[] = {{"wide", 16}, {nullptr, 0}};
    ZeGScnSetSplineStrideTable(table);
    FixtureScene s = FixtureSampleScene();
    s.splines = {{"a_wide_path", {1, 2, 3, 4, 5, 6}}, {"narrow", {7, 8, 9}}};
    ZeGScn* scene = LoadGsc(WriteGsc(s).bytes);
    // Reset before the assertion, which returns from the test on failure and would leave the table
    // set for later tests.
    ZeGScnSetSplineStrideTable(nullptr);
    ASSERT_NE(scene, nullptr) << reports.All();
    const ZeSpline& wide = scene->splines.get()[0];
    EXPECT_EQ(wide.stride, 16);
    EXPECT_EQ(reinterpret_cast<float*>(wide.points.get())[4], 4.0f);  // the second slot starts 16 bytes on
    EXPECT_EQ(scene->splines.get()[1].stride, 12);
}

// Each object's radius from the origin and from its box's centre: the farthest of the box's eight
// corners, for boxes off the origin, across it, flat, and with a coordinate that is not a number (its
// corners are left out; a box without a corner that is a number has radius 0).
TEST_F(SceneTest, ObjectRadiiReachTheFarthestCorner) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row is the box's minimum, then its maximum. For the second box the farthest corner from
    // the origin is (5, 7, 11), a square of 195; from the centre (3.5, 5, 7.5) it is 18.5. In the
    // last box the squares overflow to infinity, and the radii must then be infinite too.
    const float boxes[][6] = {
        {-1, -1, -1, 1, 1, 1},      {2, 3, 4, 5, 7, 11},    {-9, 0.5f, -2, -3, 6, 8}, {-4, -4, 0, -4, 4, 0},
        {1e-3f, 0, 0, 1e-3f, 0, 0}, {nan, -2, -3, 4, 5, 6}, {nan, -2, -3, nan, 5, 6}, {1e20f, 0, 0, 3e20f, 1, 1},
    };
    FixtureScene s = FixtureSampleScene();
    s.instanceAnims.clear();
    while (s.objects.size() < std::size(boxes)) s.objects.push_back(s.objects.back());
    for (size_t i = 0; i < std::size(boxes); ++i) {
        // Flag 2 would chain an object to the next one and mix their boxes, and here each box must
        // be measured alone.
        s.objects[i].flags = 0;
        memcpy(s.objects[i].boxMin, boxes[i], 12);
        memcpy(s.objects[i].boxMax, boxes[i] + 3, 12);
    }
    ZeGScn* scene = LoadGsc(WriteGsc(s).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(i);
        const float* lo = boxes[i];
        const float* hi = boxes[i] + 3;
        // A minimum that is not a number makes the centre so too. Every distance from the centre
        // is then lost and that radius is 0, even where the radius from the origin is not: the
        // sixth box still has corners at x = 4, with a square of 77.
        const float centre[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
        float origin = 0.0f, fromCentre = 0.0f;
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose minimum or maximum for x, y and z: c = 5 is maximum x,
            // minimum y, maximum z.
            const float p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
            const float o = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            const float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
            const float d = dx * dx + dy * dy + dz * dz;
            // A comparison with a value that is not a number is false, so such corners drop out
            // and the start value 0 remains if none counts.
            if (o > origin) origin = o;
            if (d > fromCentre) fromCentre = d;
        }
        const ZeGobj* object = scene->objects.get()[i].get();
        // The comparison is exact, so the loader's arithmetic must yield the same floats as this
        // loop, not just close ones.
        EXPECT_EQ(object->radiusSqr, origin);
        EXPECT_EQ(object->radius, std::sqrt(origin));
        EXPECT_EQ(object->centreRadiusSqr, fromCentre);
        EXPECT_EQ(object->centreRadius, std::sqrt(fromCentre));
    }
}

TEST_F(SceneTest, LevelOfDetailChainsShareTheHeadsBox) {
    FixtureScene s = FixtureSampleScene();
    s.instanceAnims.clear();
    // Flag 2 links an object to the one after it, so the first two flags make a chain of all three
    // objects.
    s.objects[0].flags = 2;
    s.objects[0].lodDistance = 10.0f;
    s.objects[1].boxMax[0] = 5.0f;
    // The chain runs into the last object: its box is not taken.
    s.objects[1].flags = 2;
    s.objects[2].boxMax[1] = 50.0f;
    ZeGScn* scene = LoadGsc(WriteGsc(s).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    ZeGobj* head = scene->objects.get()[0].get();
    ZeGobj* member = scene->objects.get()[1].get();
    EXPECT_EQ(head->nextLod.get(), member);
    EXPECT_EQ(member->nextLod.get(), scene->objects.get()[2].get());
    // The head takes in the second object's x of 5, but not the last object's y of 50, so its y
    // stays 1.
    EXPECT_EQ(head->boxMax.x, 5.0f);
    EXPECT_EQ(head->boxMax.y, 1.0f);
    EXPECT_EQ(member->centre.x, head->centre.x);
    EXPECT_EQ(member->centreRadius, head->centreRadius);
    // The chain's radius is added before squaring, so the stored value is (10 + radius) squared
    // and not 100.
    const float d = 10.0f + head->centreRadius;
    EXPECT_FLOAT_EQ(head->lodDistanceSqr, d * d);
}

// Every recorded field of the writer's map corrupted, and the file cut at every block boundary: each
// gives a report and no scene (or a scene, for fields whose values are free), never a fault.
TEST_F(SceneTest, CorruptFieldsAndTruncationsAreRefused) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    // A negative value, one that overflows when added to or multiplied, one too large for this
    // small file, one past the last index of three records, and zero.
    const int32_t values[] = {-1, 0x7FFFFFFF, 0x10000, 3, 0};
    for (const auto& [name, offset] : file.fields) {
        for (int32_t value : values) {
            SCOPED_TRACE(name + " = " + std::to_string(value));
            std::string bytes = file.bytes;
            // Four bytes are written whatever the field's width, so a field too near the end is
            // skipped.
            if (offset + 4 > bytes.size()) continue;
            Put32(bytes, offset, value);
            uint8_t* before = top;
            ZeGScn* scene = LoadGsc(bytes);
            // Either outcome is allowed, since some fields accept these values. What must hold in
            // both cases is that nothing is left behind.
            if (scene)
                ZeGScnFree(scene);
            else
                EXPECT_EQ(top, before);
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
            EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
        }
    }
    for (size_t cut : file.blockStarts) {
        // The cuts fall just before a block, between its tag and its size, and shortly after its
        // header. The root's size is not corrected, so it claims more bytes than the file has.
        for (size_t at : {cut - 1, cut + 4, cut + 12}) {
            // Cuts below 8 would not leave the root its tag and size. The first test also drops a
            // cut of 0 - 1, which wraps to a huge unsigned value.
            if (at >= file.bytes.size() || at < 8) continue;
            SCOPED_TRACE("cut at " + std::to_string(at));
            std::string bytes = file.bytes.substr(0, at);
            ZeGScn* scene = LoadGsc(bytes);
            EXPECT_EQ(scene, nullptr);
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        }
    }
}

// Unlike the sweep above, each value here is certain to be wrong, so the load must fail and must
// also say something.
TEST_F(SceneTest, KnownBadFieldsEachGiveAReport) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    struct Case {
        const char* field;
        int32_t value;
    };
    // Counts of 0x40000000 are chosen because, times a 4-byte entry, they make 2 to the 32nd,
    // which wraps to 0 in 32 bits and would pass a careless size check. Others simply point past
    // the sample's few records, such as instance 7 of 3.
    const Case cases[] = {
        {"OBJ0.count", 0x40000000},
        {"MS00.count", 0x40000000},
        {"INST.count", 0x7FFFFFFF},
        {"INST[0].override", 64},
        {"SPEC[0].instance", 7},
        {"TAS0[0].start", 30},
        {"OBJ0[0].geom[0].material", 9},
        {"VBIB.vertexSize", 0x1000},
        {"OBJ0[0].geom[0].prim.startIndex", 7},
        {"OBJ0[0].geom[0].prim.firstVertex", 9},
        {"INID[0].name", 9999},
        {"ALIB[0].keyCount", 1000},
        {"PORT.portal.vertices", 3},
        {"PLGT.groups", 5},
        {"IABL[0].clip", 1},
        {"OBJ0[0].geom[0].vertexType", 7},
        {"MS00.size", 0x7FFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        reports.Clear();
        // Stops with the field's name if the writer no longer records it, before at() would throw.
        ASSERT_TRUE(file.fields.count(c.field));
        std::string bytes = file.bytes;
        Put32(bytes, file.fields.at(c.field), c.value);
        EXPECT_EQ(LoadGsc(bytes), nullptr);
        EXPECT_FALSE(reports.Lines().empty());
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

// A room's planes (byte 14: their count, from the room's record on) must lie in the plane records, which
// the portal walk reads: the fixture's second room starts at the last of its two records, so one plane
// loads and two are refused.
TEST_F(SceneTest, ARoomsPlanesMustLieInThePlaneRecords) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    const size_t at = file.fields.at("PORT.room[1].instances") + 14;
    for (const int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        std::string bytes = file.bytes;
        // Just one byte is written, as Put32 would overwrite the three bytes after it as well.
        bytes[at] = char(planes);
        reports.Clear();
        ZeGScn* scene = LoadGsc(bytes);
        // The room's planes start at record 1 of 2: one plane ends at 2 and fits, two would end at
        // 3.
        EXPECT_EQ(scene != nullptr, planes == 1) << reports.All();
        if (scene) ZeGScnFree(scene);
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

// Every index and range the parser checks, at its edge: the last valid value loads, one past it is refused.
TEST_F(SceneTest, BoundsLoadTheirLastValueAndRefuseTheNext) {
    const FixtureScene sample = FixtureSampleScene();  // 3 materials, 3 objects, 3 instances, 1 clip, 2 ids
    const FixtureFile file = WriteGsc(sample);
    // Read from the written file, so that this edge follows the size of the name table the writer
    // produced.
    const int32_t names = Get32(file.bytes, file.fields.at("NTBL.count"));
    // The number given is the last valid value, and the refused one is that plus one. With 3
    // instances, 2 loads and 3 does not.
    const std::vector<LoaderEdge> edges = {
        FieldEdge(file, "SPEC[0].instance", 2),
        FieldEdge(file, "INST[0].object", 2),
        FieldEdge(file, "OBJ0[0].geom[0].material", 2),
        FieldEdge(file, "IABL[0].instance", 2),
        FieldEdge(file, "IABL[0].clip", 0),
        FieldEdge(file, "TAS0[0].start", 0),
        FieldEdge(file, "INID[0].name", names - 1),
        {"an index of a geometry's last vertex",
         [sample](int past) {
             FixtureScene s = sample;
             FixtureGeometry& g = s.objects[0].geometries[0];
             // With past 0 this is the last vertex, 3 of the quad's 4, and with past 1 it is 4,
             // one beyond. The index is changed in the scene before writing, not patched in the
             // bytes.
             g.indices.back() = uint16_t(g.vertices.size() - 1 + size_t(past));
             return WriteGsc(s).bytes;
         }},
    };
    ExpectEdges(
        edges, [this](const std::string& bytes) { return LoadGsc(bytes); }, ZeGScnFree);
}

// Scene files carry no bone lists: a geometry's skin word is cleared, never followed as a reference.
TEST_F(SceneTest, ASkinWordInASceneFileIsNotFollowed) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    std::string bytes = file.bytes;
    // The skin word is the four bytes after the vertex type. The value lies far outside the file,
    // so following it as a reference could not succeed.
    Put32(bytes, file.fields.at("OBJ0[0].geom[0].vertexType") + 4, 0x7FFFFFF0);
    ZeGScn* scene = LoadGsc(bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    EXPECT_EQ(scene->objects.get()[0]->geoms->skin.get(), nullptr);
}

// An animation record that a reference reaches again as another kind of record is refused: its fields
// were fixed up for the first kind only, and the pose would follow the rest raw.
TEST_F(SceneTest, AnAnimationRecordReachedAsAnotherKindIsRefused) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    const size_t payload = file.fields.at("ALIB.count");
    const size_t clip = file.fields.at("ALIB[0].nodeTable") - 12;  // the clip's file position
    const int32_t clipOffset = Get32(file.bytes, file.fields.at("ALIB[0].offset"));
    // References in this block count from the start of its payload, so the table's file position
    // is turned into such an offset.
    const int32_t tableOffset = int32_t(file.fields.at("ALIB[0].offset") - payload);
    // Each case overwrites the reference at one file position with an offset that is valid in
    // itself but leads to a record of another kind. A range check alone would accept it.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* report;
    } cases[] = {
        {"the node table is the clip table", file.fields.at("ALIB[0].nodeTable"), tableOffset, "read as two kinds"},
        {"the node is the clip", clip + 16, clipOffset, "shares bytes"},
        {"the channel set is the clip", clip + 40, clipOffset, "read as two kinds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        std::string bytes = file.bytes;
        Put32(bytes, c.at, c.value);
        EXPECT_EQ(LoadGsc(bytes), nullptr);
        EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

// Makes the device refuse one kind of call at a time. Whatever the load had created before the
// refused call must be released again.
TEST_F(SceneTest, BufferFailuresFailTheLoad) {
    const FixtureFile file = WriteGsc(FixtureSampleScene());
    for (NullD3DCall call : {NULLD3D_CREATEVERTEXBUFFER, NULLD3D_CREATEINDEXBUFFER, NULLD3D_LOCK}) {
        NullD3DFailCall(call, D3DERR_INVALIDCALL, 1);
        EXPECT_EQ(LoadGsc(file.bytes), nullptr);
        // Puts the call back to normal, so that the next round tests only its own failure.
        NullD3DFailCall(call, D3D_OK, 0);
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

TEST_F(SceneTest, GscFileTestAndReadNames) {
    // Three bytes are too few for the four-character tag.
    dir.Write("short.gsc", "ZE2");
    dir.Write("good.gsc", WriteGsc(FixtureScene{}).bytes);
    EXPECT_EQ(ZeGScnFileTest("short.gsc"), 0);
    EXPECT_EQ(ZeGScnFileTest("good.gsc"), 1);
    EXPECT_EQ(ZeGScnRead("scene.gsc"), nullptr);
    // The name is 124 characters long, 120 plus the extension, and must give null like the other
    // unusable names.
    EXPECT_EQ(ZeGScnRead(std::string(120, 'a').append(".zep").c_str()), nullptr);
    EXPECT_EQ(ZeGScnRead("missing.zes"), nullptr);
}

// Tangents are built during the load, so the option must be set before it. They appear as a device
// object of their own on the geometry whose material has the effect kind set here, and the other
// object's geometry has none in either round.
TEST_F(SceneTest, TangentsOnlyUnderOption4) {
    FixtureScene s = FixtureSampleScene();
    s.materials[0].fxKind = 135;
    s.materials[1].link = -1;  // a link would copy the effect byte
    for (int option : {0, 1}) {
        ZeWin32SetRenderOption(4, option);
        ZeGScn* scene = LoadGsc(WriteGsc(s).bytes);
        ASSERT_NE(scene, nullptr) << reports.All();
        ZeGeom* geometry = scene->objects.get()[0].get()->geoms.get();
        EXPECT_EQ(geometry->deviceObject != 0, option == 1);
        if (option) {
            IDirect3DVertexBuffer9* tangents = ZeGeomVertexBufferOf(geometry->deviceObject);
            ASSERT_NE(tangents, nullptr);
            void* data = nullptr;
            // 48 bytes are the quad's 4 vertices with a three-float tangent of 12 bytes each.
            ASSERT_EQ(tangents->Lock(0, 48, &data, 0), D3D_OK);
            const float* t = static_cast<const float*>(data);
            EXPECT_FLOAT_EQ(t[0], 1.0f);  // u grows along x
            EXPECT_FLOAT_EQ(t[1], 0.0f);
            tangents->Unlock();
        }
        EXPECT_EQ(scene->objects.get()[1].get()->geoms->deviceObject, 0u);
        ZeGScnFree(scene);
    }
    // The option outlives the test, so it is turned off for the ones that follow.
    ZeWin32SetRenderOption(4, 0);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// Two loads run at once, each with its own buffer and top, while the counts and registrations are
// shared. Both scenes must arrive complete and be counted once each.
TEST_F(SceneTest, WorkerLoadBesideMainThreadLoad) {
    const std::string bytes = WriteGsc(FixtureSampleScene()).bytes;
    dir.Write("a.gsc", bytes);
    dir.Write("b.gsc", bytes);
    uint8_t* other = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    uint8_t* otherTop = other;
    ZeGScn* worker = nullptr;
    std::thread thread([&] { worker = ZeGScnLoad(&otherTop, other + BUFFER_BYTES, "b.gsc"); });
    ZeGScn* main = ZeGScnLoad(&top, end, "a.gsc");
    // The join must come before the assertions: it makes the worker's result readable here, and an
    // early return with an unjoined thread would end the whole process.
    thread.join();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(ZeGScnLiveCount(), 2);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 2);
    ZeGScnFree(worker);
    ZeGScnFree(main);
    // The worker's scene lives in this memory, so the memory may go only after that scene has been
    // freed.
    ZE_FREE(other);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// A file that fills the room up to the temporary top leaves no room for the scene ("GSC File too
// large"); one larger than the room does not load. Neither gives a scene or moves the top.
TEST_F(SceneTest, FileTooLargeForTheBufferGivesNoScene) {
    const std::string bytes = WriteGsc(FixtureSampleScene()).bytes;
    dir.Write("big.gsc", bytes);
    // The file is read at the next multiple of 128, so the room is measured from there and not
    // from the buffer's start. An address ending in 0x10 becomes one ending in 0x80.
    uint8_t* load = reinterpret_cast<uint8_t*>((uintptr_t(buffer) + 127) & ~uintptr_t(127));
    for (size_t room : {bytes.size(), bytes.size() / 2}) {
        SCOPED_TRACE(room);
        reports.Clear();
        uint8_t* cursor = buffer;
        EXPECT_EQ(ZeGScnLoad(&cursor, load + room, "big.gsc"), nullptr);
        EXPECT_EQ(cursor, buffer);
        // With exactly the file's size the file is read, and the scene then finds no space, which
        // gives this report. At half the size the load fails earlier, without it.
        EXPECT_EQ(reports.Has("GSC File too large"), room == bytes.size()) << reports.All();
        EXPECT_EQ(ZeGScnLiveCount(), 0);
    }
}

TEST_F(SceneTest, MaterialLinksNameOneBasedMaterials) {
    FixtureScene s = FixtureSampleScene();
    // Links count from 1, so 3 names materials[2], and -1 means no link.
    s.materials[0].link = 3;
    s.materials[1].link = -1;
    s.materials[2].link = 4;  // names no material: reported, null
    reports.Clear();
    ZeGScn* scene = LoadGsc(WriteGsc(s).bytes);
    // A bad link is reported but does not fail the load; the material just has no layer.
    ASSERT_NE(scene, nullptr) << reports.All();
    ZePtr32<ZeMtl>* materials = scene->materials.get();
    EXPECT_EQ(materials[0]->layer.get(), materials[2].get());
    EXPECT_EQ(materials[1]->layer.get(), nullptr);
    EXPECT_EQ(materials[2]->layer.get(), nullptr);
    EXPECT_TRUE(reports.Has("names no material")) << reports.All();
}
