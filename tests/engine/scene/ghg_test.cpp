// GHG models (".ghg") and model images (".hgp") on the null device.
#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zexscn.h"
#include "scene_fixture.h"

namespace {

// The bytes a geometry device object holds (vertex or index buffer).
std::vector<uint8_t> BufferBytes(uint32_t handle, int offset, int bytes) {
    // The vector starts zero-filled and keeps the requested length, so a failed Lock, or a handle
    // that is neither kind of buffer, gives zeros and not an empty result.
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    void* data = nullptr;
    // The caller does not say which kind of buffer the handle names. The vertex lookup goes first
    // and the index lookup runs only when that gives null.
    if (IDirect3DVertexBuffer9* v = ZeGeomVertexBufferOf(handle)) {
        if (v->Lock(UINT(offset), UINT(bytes), &data, 0) == D3D_OK)
            memcpy(out.data(), data, size_t(bytes)), v->Unlock();
    } else if (IDirect3DIndexBuffer9* i = ZeGeomIndexBufferOf(handle)) {
        if (i->Lock(UINT(offset), UINT(bytes), &data, 0) == D3D_OK)
            memcpy(out.data(), data, size_t(bytes)), i->Unlock();
    }
    return out;
}

}  // namespace

// Adds to SceneTest what models need: a texture animation program that exists before a load, so
// the sample's animation record has something to bind to, and a way to load the image form. The
// tests release their own models. The counts checked at their ends show whether a load, failed or
// not, left anything behind.
class ModelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The text is 36 characters long, so 37 takes in its terminating zero. The number has to
        // change with the text.
        program = ZeTexAnimAssembleText("flicker", "scriptname flicker_script\ntex 0\nend\n", 37, nullptr, nullptr);
        // A fatal failure here skips the test body, but TearDown still runs, with program null.
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override {
        // Models must be gone by now, because a loaded model's animation instance points at this
        // program.
        ZeTexAnimProgramFree(program);
        SceneTest::TearDown();
    }
    ZeHGobj* LoadHgp(const std::string& bytes) {
        // The bytes go into model.hgp, yet the read below asks for model.ghg: the loader itself
        // turns to the image form. GhgAndHgpLoadEqualModels confirms this through the
        // ZE_HGOBJ_IMAGE flag.
        dir.Write("model.hgp", bytes);
        return ZeHGobjReadPc("model.ghg");
    }
    // Owned by the fixture from SetUp to TearDown; models only refer to it.
    ZeTexAnimProgram* program = nullptr;
};

TEST_F(ModelTest, SampleModelLoads) {
    // The load advances top, the fixture's buffer cursor. The old value lets the checks below
    // place the record between the two positions.
    uint8_t* before = top;
    ZeHGobj* model = LoadGhg(WriteGhg(FixtureSampleModel()).bytes);
    ASSERT_NE(model, nullptr) << reports.All();
    EXPECT_EQ(reports.Count("ZEERROR") + reports.Count("ZEWARNING"), 0) << reports.All();
    EXPECT_EQ(uintptr_t(model) % 16, 0u);
    EXPECT_GT(top, reinterpret_cast<uint8_t*>(model));
    EXPECT_GT(reinterpret_cast<uint8_t*>(model), before);
    EXPECT_EQ(model->one, 1);
    ASSERT_EQ(model->materialCount, 2);
    ZeMtl* m0 = model->materials.get()[0].get();
    ZeMtl* m1 = model->materials.get()[1].get();
    // The layer links arrive as numbers in the file and must come out as pointers: none for
    // material 0, and material 0 itself for material 1.
    EXPECT_EQ(m0->layer.get(), nullptr);
    EXPECT_EQ(m1->layer.get(), m0);
    EXPECT_TRUE(Linked(m0) && Linked(m1));
    EXPECT_EQ(model->jointCount, 4);
    EXPECT_EQ(model->joints.get()[3].parent, 2);
    EXPECT_EQ(model->locatorCount80, 2);
    EXPECT_EQ(model->locatorCount, 2);
    ASSERT_EQ(model->layerCount, 1);
    const ZeHGobjLayer& layer = model->layers.get()[0];
    EXPECT_STREQ(layer.name.get(), "body");
    // rigid1 is a table of references whose entries may be null, as entry 1 is here, while
    // skinned1 refers to a single object directly.
    ZeGobj* rigid = layer.rigid1.get()[0].get();
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(layer.rigid1.get()[1].get(), nullptr);
    ZeGobj* skinned = layer.skinned1.get();
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(model->vertexBufferCount, 2);
    const ZeGeom* g0 = rigid->geoms.get();
    const ZeGeom* g1 = skinned->geoms.get();
    // Each geometry has a vertex buffer of its own, but both draw from the model's one index
    // buffer. That is why the second primitive needs a start index.
    EXPECT_EQ(g0->vertexBuffer, model->vertexBuffers.get()[0]);
    EXPECT_EQ(g1->vertexBuffer, model->vertexBuffers.get()[1]);
    EXPECT_EQ(g0->indexBuffer, model->indexBuffer);
    EXPECT_EQ(g1->material.get(), m1);
    const ZePrim* strip = g0->prims.get();
    EXPECT_EQ(strip->d3dType, D3DPT_TRIANGLESTRIP);
    // A strip of n indices makes n - 2 triangles, so its 4 indices give 2.
    EXPECT_EQ(strip->primitiveCount, 2);
    const ZePrim* list = g1->prims.get();
    EXPECT_EQ(list->d3dType, D3DPT_TRIANGLELIST);
    // A list uses three indices for each triangle, so 2 triangles take 6.
    EXPECT_EQ(list->primitiveCount, 2);
    // The list's indices follow the strip's 4 in the shared index buffer.
    EXPECT_EQ(list->startIndex, 4);
    ASSERT_EQ(model->texAnimCount, 1);
    const ZeTexAnimSet* set = model->texAnimRecords.get();
    EXPECT_EQ(set->programOrMaterial.get(), m0);
    // The loader marks a texture id by setting its top bit, so this is id 0 with the mark. Ids are
    // signed 16-bit values, and without the cast the comparison would be of -32768 with 32768.
    EXPECT_EQ(set->ids.get()[0], int16_t(0x8000));
    EXPECT_STREQ(set->name.get(), "glow");
    EXPECT_EQ(set->instance->program.get(), program);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 1);
    // Release has to undo three things the load did outside the model's own memory: link the
    // materials, register the animation and create the device buffers.
    ZeHGobjRelease(model);
    EXPECT_FALSE(Linked(m0) || Linked(m1));
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    // Compared with the count from before the load and not with zero, so objects that existed
    // earlier do not matter.
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// One model written as ".ghg" and as ".hgp": equal objects, boxes, draw fields and buffer bytes.
TEST_F(ModelTest, GhgAndHgpLoadEqualModels) {
    // Both writers get the same description, so a difference found below comes from the writing or
    // loading of one form.
    const FixtureModel description = FixtureSampleModel();
    ZeHGobj* ghg = LoadGhg(WriteGhg(description).bytes);
    ASSERT_NE(ghg, nullptr) << reports.All();
    ZeHGobj* hgp = LoadHgp(WriteHgp(description).bytes);
    ASSERT_NE(hgp, nullptr) << reports.All();
    // Shows that the second model really came through the image path; otherwise the test could
    // compare the .ghg form with itself.
    EXPECT_TRUE(hgp->release & ZE_HGOBJ_IMAGE);
    EXPECT_EQ(hgp->textureCount, 1);
    EXPECT_EQ(memcmp(ghg->copiedValues, hgp->copiedValues, sizeof ghg->copiedValues), 0);
    // A braced list in a range-for needs a single element type, so only members of the same type
    // can share this loop.
    for (auto field : {&ZeHGobj::jointCount, &ZeHGobj::layerCount, &ZeHGobj::locatorCount80})
        EXPECT_EQ(ghg->*field, hgp->*field);
    EXPECT_EQ(ghg->locatorCount, hgp->locatorCount);
    EXPECT_EQ(ghg->materialCount, hgp->materialCount);
    // The two models have separate materials, so pointers cannot be compared across them. The
    // links are checked against the image model's own table.
    EXPECT_EQ(hgp->materials.get()[1].get()->layer.get(), hgp->materials.get()[0].get());
    EXPECT_EQ(hgp->texAnimRecords->programOrMaterial.get(), hgp->materials.get()[0].get());
    const ZeHGobjLayer& a = ghg->layers.get()[0];
    const ZeHGobjLayer& b = hgp->layers.get()[0];
    EXPECT_STREQ(b.name.get(), "body");
    const ZeGobj* objectsA[] = {a.rigid1.get()[0].get(), a.skinned1.get()};
    const ZeGobj* objectsB[] = {b.rigid1.get()[0].get(), b.skinned1.get()};
    for (int o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        // The 24 bytes are boxMin and the boxMax after it, three floats each, so the check relies
        // on the two members being adjacent.
        EXPECT_EQ(memcmp(&objectsA[o]->boxMin, &objectsB[o]->boxMin, 24), 0);
        const ZeGeom* ga = objectsA[o]->geoms.get();
        const ZeGeom* gb = objectsB[o]->geoms.get();
        EXPECT_EQ(ga->vertexCount, gb->vertexCount);
        const ZePrim* pa = ga->prims.get();
        const ZePrim* pb = gb->prims.get();
        for (auto field : {&ZePrim::d3dType, &ZePrim::firstVertex, &ZePrim::minIndex, &ZePrim::vertexCount,
                           &ZePrim::startIndex, &ZePrim::primitiveCount})
            EXPECT_EQ(pa->*field, pb->*field);
        // A vertex takes 36 bytes, so the sample's 4 vertices make 144. The offset is 0 because
        // each geometry has its own vertex buffer.
        EXPECT_EQ(BufferBytes(ga->vertexBuffer, 0, ga->vertexCount * 36),
                  BufferBytes(gb->vertexBuffer, 0, gb->vertexCount * 36));
        // Indices are 16-bit, hence the factor 2. The skinned list starts at index 4 and has 6
        // indices, so bytes 8 to 19 of the shared buffer are compared.
        EXPECT_EQ(BufferBytes(ga->indexBuffer, pa->startIndex * 2, pa->indexCount * 2),
                  BufferBytes(gb->indexBuffer, pb->startIndex * 2, pb->indexCount * 2));
    }
    ZeHGobjRelease(hgp);
    ZeHGobjRelease(ghg);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
}

TEST_F(ModelTest, VersionsAndFileTest) {
    // The first character is the lowest byte, so the value is 0x3032455A and a little-endian file
    // holds the text ZE20 at that place.
    const int32_t system = int32_t('Z' | 'E' << 8 | '2' << 16 | '0' << 24);
    // The report is a printf format that takes the file's version, then the system's. Null means
    // the load must report nothing.
    struct Case {
        int32_t version;
        const char* report;
    } cases[] = {
        {system, nullptr},
        {system - 1, "GHG file is out of date - needs to be reconverted (FILE VER:%d SYS VER:%d)"},
        {system + 1, "GHG loader is out of date - need newer 3d system (FILE VER:%d SYS VER:%d)"},
    };
    for (const Case& c : cases) {
        reports.Clear();
        FixtureModel m = FixtureSampleModel();
        m.version = c.version;
        ZeHGobj* model = LoadGhg(WriteGhg(m).bytes);
        // A version that does not match is reported but not refused: the model still loads, so it
        // must be released below.
        ASSERT_NE(model, nullptr) << reports.All();
        if (c.report) {
            char text[200];
            snprintf(text, sizeof text, c.report, c.version, system);
            EXPECT_TRUE(reports.Has(text)) << reports.All();
        } else {
            EXPECT_EQ(reports.Count("ZEERROR") + reports.Count("ZEWARNING"), 0) << reports.All();
        }
        ZeHGobjRelease(model);
    }
    // The explicit length is needed because the text begins with zero bytes, at which a plain C
    // string would end. Seven bytes are one short of the size word and the version word that open
    // a .ghg file.
    dir.Write("seven.ghg", std::string("\0\0\0\0ZE2", 7));
    dir.Write("good.ghg", WriteGhg(FixtureSampleModel()).bytes);
    EXPECT_EQ(ZeGHGFileTest("seven.ghg"), 0);
    EXPECT_EQ(ZeGHGFileTest("missing.ghg"), 0);
    EXPECT_EQ(ZeGHGFileTest("good.ghg"), 1);
    reports.Clear();
    EXPECT_EQ(ZeHGobjReadPc("missing.ghg"), nullptr);
    EXPECT_TRUE(reports.Has("Failed to load a HGO<missing.ghg>")) << reports.All();
}

// A link of 0 or -1 is null; one naming no material (70000) is reported and null, never a raw integer
// left in a reference slot.
TEST_F(ModelTest, MaterialLinks) {
    // The values 0 and -1 both mean no link and pass silently.
    for (int32_t link : {0, -1, 70000}) {
        reports.Clear();
        FixtureModel m = FixtureSampleModel();
        m.materials[1].link = link;
        ZeHGobj* model = LoadGhg(WriteGhg(m).bytes);
        // A bad link does not fail the load; it only costs the material its layer.
        ASSERT_NE(model, nullptr) << reports.All();
        EXPECT_EQ(model->materials.get()[1].get()->layer.get(), nullptr);
        // The comparison works both ways: the report must appear for 70000 and must be absent for
        // 0 and -1.
        EXPECT_EQ(reports.Has("names no material"), link == 70000) << reports.All();
        ZeHGobjRelease(model);
    }
}

TEST_F(ModelTest, LocatorMatrices) {
    ZeHGobj* model = LoadGhg(WriteGhg(FixtureSampleModel()).bytes);
    ASSERT_NE(model, nullptr) << reports.All();
    ZeMtx joints[4], a, b, out;
    // The translation sits in row 3, the row-vector convention, so products apply from left to
    // right: locator, then joint, then B.
    auto translation = [](ZeMtx* m, float x, float y, float z) {
        ZeMtxIdentity(m);
        m->m[3][0] = x, m->m[3][1] = y, m->m[3][2] = z;
    };
    // The joints lie at z 0, 10, 20 and 30. Locators move along x, A also along x but by 100, and
    // B along y, so the translation of a result tells which matrices went into it.
    for (int j = 0; j < 4; ++j) translation(&joints[j], 0.0f, 0.0f, float(10 * j));
    translation(&a, 100.0f, 0.0f, 0.0f);
    translation(&b, 0.0f, 1000.0f, 0.0f);
    // Locator 0 (joint 255, at x 1): its own matrix; with A: combined with A.
    ZeHGobjLocatorMatrix(model, 0, joints, &out);
    EXPECT_EQ(out.m[3][0], 1.0f);
    EXPECT_EQ(out.m[3][2], 0.0f);
    // The locator's 1 plus A's 100 gives x 101, while y staying 0 shows that B took no part.
    ZeHGobjLocatorWorldMatrix(model, 0, &a, joints, &out, &b);
    EXPECT_EQ(out.m[3][0], 101.0f);
    EXPECT_EQ(out.m[3][1], 0.0f);
    // Locator 1 (joint 3, at x 2): times joint 3's matrix, then B.
    ZeHGobjLocatorMatrix(model, 1, joints, &out);
    EXPECT_EQ(out.m[3][0], 2.0f);
    EXPECT_EQ(out.m[3][2], 30.0f);
    // Here x stays 2, so A is left out; the 1000 in y comes from B and the 30 in z from joint 3.
    ZeHGobjLocatorWorldMatrix(model, 1, &a, joints, &out, &b);
    EXPECT_EQ(out.m[3][0], 2.0f);
    EXPECT_EQ(out.m[3][1], 1000.0f);
    EXPECT_EQ(out.m[3][2], 30.0f);
    ZeHGobjRelease(model);
}

TEST_F(ModelTest, DuplicateIsIndependent) {
    ZeHGobj* model = LoadGhg(WriteGhg(FixtureSampleModel()).bytes);
    ASSERT_NE(model, nullptr) << reports.All();
    ZeHGobj* copy = ZeHGobjDuplicate(model);
    ASSERT_NE(copy, nullptr);
    // The copy registers a texture animation of its own beside the model's.
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 2);
    EXPECT_NE(copy->joints.get(), model->joints.get());
    EXPECT_NE(copy->texAnimRecords.get(), model->texAnimRecords.get());
    EXPECT_STREQ(copy->texAnimRecords->name.get(), "glow");
    // Both objects are fetched up front, so the edits below go through the copy's pointer and the
    // checks through the source's.
    ZeGobj* source = model->layers.get()[0].skinned1.get();
    ZeGobj* object = copy->layers.get()[0].skinned1.get();
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object, source);
    EXPECT_EQ(object->geoms->material.get(), model->materials.get()[1].get());  // the copy takes the material over
    // Each edit writes a value unlike the source's, at a different depth: the joint array, an
    // object, a primitive inside its geometry and an entry of the rigid table. A level that was
    // shared and not copied would show the edit in the model.
    copy->joints.get()[1].parent = 7;
    object->boxMax.x = 99.0f;
    object->geoms->prims->primitiveCount = 0;
    copy->layers.get()[0].rigid1.get()[0] = nullptr;
    EXPECT_EQ(model->joints.get()[1].parent, 0);
    EXPECT_EQ(source->boxMax.x, 1.0f);
    EXPECT_EQ(source->geoms->prims->primitiveCount, 2);
    EXPECT_NE(model->layers.get()[0].rigid1.get()[0].get(), nullptr);
    // The copy goes first, because its geometries still point at the model's materials. Only its
    // own animation is unregistered, taking the count from 2 to 1.
    ZeHGobjFreeDuplicate(copy);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 1);
    ZeHGobjRelease(model);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

TEST_F(ModelTest, ImageModelReleaseLeavesNothing) {
    // Taken before the load, since textures may already be live. The image brings one texture of
    // its own, so the count rises by exactly 1 and must fall back on release.
    const int textures = ZeTexLiveCount();
    ZeHGobj* model = LoadHgp(WriteHgp(FixtureSampleModel()).bytes);
    ASSERT_NE(model, nullptr) << reports.All();
    ZeMtl* m0 = model->materials.get()[0].get();
    EXPECT_TRUE(Linked(m0));
    EXPECT_EQ(ZeTexLiveCount(), textures + 1);
    ZeHGobjRelease(model);  // frees the record and its image block (ASan reports a leak otherwise)
    EXPECT_EQ(ZeTexLiveCount(), textures);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// A child joint before its parent, a parent past the count: the pose builders rely on the order.
TEST_F(ModelTest, JointOrderIsChecked) {
    // In the first set joint 1 names joint 2, which comes after it; in the second, joint 3 names
    // joint 9 of 4. The 255 marks a joint with no parent. Both cases give the same report.
    for (std::vector<int> parents : {std::vector<int>{255, 2, 0, 1}, std::vector<int>{255, 0, 1, 9}}) {
        FixtureModel m = FixtureSampleModel();
        m.parents = parents;
        reports.Clear();
        uint8_t* before = top;
        EXPECT_EQ(LoadGhg(WriteGhg(m).bytes), nullptr);
        EXPECT_TRUE(reports.Has("parents must precede their children")) << reports.All();
        // A refused load puts the cursor back, so the buffer space it had taken is free for the
        // next load.
        EXPECT_EQ(top, before);
        EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    }
}

TEST_F(ModelTest, BufferOverflowIsReported) {
    const std::string bytes = WriteGhg(FixtureSampleModel()).bytes;
    dir.Write("model.ghg", bytes);
    // Room for the file, the record and 4 of the material table's 8 bytes.
    auto align16 = [](uint8_t* p) { return reinterpret_cast<uint8_t*>((uintptr_t(p) + 15) & ~uintptr_t(15)); };
    // Repeats the loader's layout: the file at the first 16-byte boundary of the buffer, then the
    // record at the next boundary after the file. If that layout changes, this sum must change
    // with it.
    uint8_t* record = align16(align16(buffer) + bytes.size());
    uint8_t* cursor = buffer;
    reports.Clear();
    // The third argument is the end of the usable space. Two material references of 4 bytes need
    // 8, only 4 are left after the record, and so the report names 4 bytes.
    EXPECT_EQ(ZeGHGLoad("model.ghg", &cursor, record + sizeof(ZeHGobj) + 4), nullptr);
    EXPECT_TRUE(reports.Has("ZeGHGReadEx - buffer overflow by 4 bytes")) << reports.All();
    // The loader gets the cursor by address, so this shows that a failed load does not leave it
    // advanced.
    EXPECT_EQ(cursor, buffer);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

TEST_F(ModelTest, DeviceFailuresFailTheLoad) {
    const std::string ghg = WriteGhg(FixtureSampleModel()).bytes;
    const std::string hgp = WriteHgp(FixtureSampleModel()).bytes;
    for (NullD3DCall call : {NULLD3D_CREATEVERTEXBUFFER, NULLD3D_CREATEINDEXBUFFER, NULLD3D_LOCK}) {
        // The failure is armed afresh before each load, so that both loaders meet it, and cleared
        // afterwards so that the next round tests its own call alone.
        NullD3DFailCall(call, D3DERR_INVALIDCALL, 1);
        EXPECT_EQ(LoadGhg(ghg), nullptr);
        NullD3DFailCall(call, D3DERR_INVALIDCALL, 1);
        EXPECT_EQ(LoadHgp(hgp), nullptr);
        NullD3DFailCall(call, D3D_OK, 0);
        // Whatever was created before the failing call must have been given back.
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    }
}

// Every recorded field of both writers' maps corrupted, and both files cut short: each a report and no
// model (or a model, for fields whose values are free), never a fault or an access outside the file.
TEST_F(ModelTest, CorruptFieldsAndTruncationsAreRefused) {
    const FixtureFile files[] = {WriteGhg(FixtureSampleModel()), WriteHgp(FixtureSampleModel())};
    // The values aim at different checks: a negative number, the largest int, to which no size can
    // be added without overflow, an offset that is not a multiple of 4, and zero, which reads as
    // null in a reference.
    const int32_t values[] = {-1, 0x7FFFFFFF, 0x10000, 3, 0xFF, 0};
    for (int kind = 0; kind < 2; ++kind) {
        const FixtureFile& file = files[kind];
        auto load = [&](const std::string& bytes) { return kind ? LoadHgp(bytes) : LoadGhg(bytes); };
        for (const auto& [name, offset] : file.fields) {
            for (int32_t value : values) {
                SCOPED_TRACE(name + " = " + std::to_string(value));
                // A fresh copy for each value, so that only one corruption is present at a time.
                std::string bytes = file.bytes;
                // Put32 overwrites four bytes, so a field closer than that to the end of the file
                // is skipped.
                if (offset + 4 > bytes.size()) continue;
                Put32(bytes, offset, value);
                uint8_t* before = top;
                // Either outcome is accepted. A model must release cleanly, and a refusal must
                // leave the cursor where it was; the counts below hold for both.
                if (ZeHGobj* model = load(bytes))
                    ZeHGobjRelease(model);
                else
                    EXPECT_EQ(top, before);
                EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
                EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
            }
        }
        // The step grows with the cut: 1, 2, 3 and so on to 8, then 10, 12, 14, 16, 19. The
        // headers are cut at nearly each byte and the long data more sparsely.
        for (size_t cut = 1; cut < file.bytes.size(); cut += 1 + cut / 8) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            std::string bytes = file.bytes.substr(0, cut);
            // A .ghg file starts with its size. Setting it to the cut keeps the two in agreement,
            // so the loader has to notice the missing content itself. Below 4 bytes there is no
            // whole size word to set.
            if (kind == 0 && cut >= 4) Put32(bytes, 0, int32_t(cut));  // the image ends at the cut
            if (ZeHGobj* model = load(bytes)) ZeHGobjRelease(model);
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
            EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
        }
    }
}

// Every index the model loaders check, at its edge, in both forms: the last valid value loads, one past it is
// refused. The sample has 4 joints and geometries of 4 vertices.
TEST_F(ModelTest, BoundsLoadTheirLastValueAndRefuseTheNext) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? ".hgp" : ".ghg");
        auto write = [kind](const FixtureModel& m) { return kind ? WriteHgp(m).bytes : WriteGhg(m).bytes; };
        // Turns a name and a setter into a LoaderEdge. The setter is a plain function pointer, so
        // the lambdas passed in cannot capture anything.
        auto edge = [write](const char* what, void (*set)(FixtureModel&, int)) {
            // Captures by value, because the builder is called after edge has returned and its
            // parameters are gone. With past at 0 the field gets its last valid value, with 1 the
            // next one.
            return LoaderEdge{what, [write, set](int past) {
                                  FixtureModel m = FixtureSampleModel();
                                  set(m, past);
                                  return write(m);
                              }};
        };
        const std::vector<LoaderEdge> edges = {
            edge("the last joint's parent is the joint before it",
                 [](FixtureModel& m, int past) {
                     // Joint 3 may name joint 2; with past at 1 it would name itself, and a parent
                     // has to come earlier.
                     m.parents = {255, 0, 1, 2 + past};
                 }),
            edge("a locator on the last joint",
                 [](FixtureModel& m, int past) {
                     // Joint 255 ties the first locator to no joint. The second goes from joint 3,
                     // the last of 4, to joint 4.
                     m.locatorJoints = {255, 3 + past};
                 }),
            edge("an index of the rigid geometry's last vertex",
                 [](FixtureModel& m, int past) { m.rigidGeometry.indices.back() = uint16_t(3 + past); }),
            edge("an index of the skinned geometry's last vertex",
                 [](FixtureModel& m, int past) { m.skinnedGeometry.indices.back() = uint16_t(3 + past); }),
        };
        // The loader is chosen by kind here just as the writer was above, and ZeHGobjRelease
        // disposes of the models that load.
        ExpectEdges(
            edges, [this, kind](const std::string& bytes) { return kind ? LoadHgp(bytes) : LoadGhg(bytes); },
            ZeHGobjRelease);
    }
}

// An object reached from two slots is fixed up once; a level-of-detail chain that loops is refused.
TEST_F(ModelTest, SharedObjectsAndLoopingChains) {
    FixtureModel m = FixtureSampleModel();
    FixtureFile file = WriteGhg(m);
    std::string shared = file.bytes;
    // Copying the stored reference makes both slots name the same object.
    Put32(shared, file.fields.at("LAYER.skinned2"), Get32(shared, file.fields.at("LAYER.skinned1")));
    ZeHGobj* model = LoadGhg(shared);
    ASSERT_NE(model, nullptr) << reports.All();
    const ZeHGobjLayer& layer = model->layers.get()[0];
    EXPECT_EQ(layer.skinned2.get(), layer.skinned1.get());
    // A second fix-up would treat the finished pointer as a file reference again, so a correct
    // material and primitive count show that the object was handled once.
    EXPECT_EQ(layer.skinned1->geoms->material.get(), model->materials.get()[1].get());
    EXPECT_EQ(layer.skinned1->geoms->prims->primitiveCount, 2);
    // Release meets the object through both slots too, and must free what it holds only once.
    ZeHGobjRelease(model);
    std::string looping = file.bytes;
    // The object becomes its own next level, the shortest possible loop; following the chain
    // without a check would never end.
    Put32(looping, file.fields.at("SKINNED.nextLod"), Get32(looping, file.fields.at("LAYER.skinned1")));
    reports.Clear();
    EXPECT_EQ(LoadGhg(looping), nullptr);
    EXPECT_TRUE(reports.Has("loops")) << reports.All();
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
}

// Two material table entries naming one record (or overlapping records): linking both would corrupt the
// render plane's list, so the model is refused.
TEST_F(ModelTest, MaterialRecordsSharingBytesAreRefused) {
    // Counts the materials linked in plane 0. The limit of 1000 ends the walk if the list has been
    // turned into a ring, so the test fails and does not hang.
    auto planeLength = [] {
        int length = 0;
        for (const ZeMtl* m = ZeMtlGetPlaneHeads()[0]; m && length < 1000; m = m->next.get()) ++length;
        return length;
    };
    // The plane may hold other materials already, so later lengths are compared with this one.
    const int before = planeLength();
    for (int kind = 0; kind < 2; ++kind) {
        const FixtureFile file = kind ? WriteHgp(FixtureSampleModel()) : WriteGhg(FixtureSampleModel());
        // Shift 0 makes both entries name the same record; shift 4 makes the second begin inside
        // the first.
        for (int32_t shift : {0, 4}) {
            SCOPED_TRACE(testing::Message() << (kind ? "hgp" : "ghg") << " shift " << shift);
            std::string bytes = file.bytes;
            Put32(bytes, file.fields.at("MTL[1].offset"), Get32(bytes, file.fields.at("MTL[0].offset")) + shift);
            reports.Clear();
            EXPECT_EQ(kind ? LoadHgp(bytes) : LoadGhg(bytes), nullptr);
            EXPECT_TRUE(reports.Has("share")) << reports.All();
            // No material of a refused model may stay linked, not even the first, which is valid
            // by itself.
            EXPECT_EQ(planeLength(), before);
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        }
    }
}

// Records reached through references may not share bytes: an object 8 bytes into another would have
// the loader's writes into one change the references of the other.
TEST_F(ModelTest, OverlappingRecordsAreRefused) {
    const FixtureFile file = WriteGhg(FixtureSampleModel());
    std::string bytes = file.bytes;
    // Unlike the shared object in SharedObjectsAndLoopingChains, which starts at the same place in
    // both slots, this one starts 8 bytes into the other and is refused.
    Put32(bytes, file.fields.at("LAYER.skinned2"), Get32(bytes, file.fields.at("LAYER.skinned1")) + 8);
    reports.Clear();
    EXPECT_EQ(LoadGhg(bytes), nullptr);
    EXPECT_TRUE(reports.Has("shares bytes with another record")) << reports.All();
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    // A texture-id array inside a material: marking the ids would write into the linked record.
    const FixtureFile image = WriteHgp(FixtureSampleModel());
    bytes = image.bytes;
    // The id array is moved to 4 bytes into material 0, so the overlap is between records of two
    // different kinds.
    Put32(bytes, image.fields.at("TAS[0].ids"), Get32(bytes, image.fields.at("MTL[0].offset")) + 4);
    reports.Clear();
    EXPECT_EQ(LoadHgp(bytes), nullptr);
    EXPECT_TRUE(reports.Has("shares bytes with another record")) << reports.All();
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
}

// A geometry's vertex count must fit its vertex buffer: copies and tangent streams size by it.
TEST_F(ModelTest, GeometryVertexCountMustFitItsBuffer) {
    const FixtureFile file = WriteGhg(FixtureSampleModel());
    // The buffer holds 4 vertices, so 5 is the first count too many. The last value is about 1.07
    // billion, which times 36 bytes no longer fits in 32 bits, so a check made on a 32-bit product
    // could be fooled.
    for (int32_t count : {5, -1, 0x3F800000}) {
        SCOPED_TRACE(count);
        std::string bytes = file.bytes;
        Put32(bytes, file.fields.at("RIGID.geom.vertexCount"), count);
        reports.Clear();
        EXPECT_EQ(LoadGhg(bytes), nullptr);
        // Only the common part of the report is matched, as the same words must appear for all
        // three counts.
        EXPECT_TRUE(reports.Has("passes its")) << reports.All();
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}
