// Scene images (".zep") on the null device, against the ".gsc" form of the same description.
#include <cstring>
#include <vector>

#include "engine/render/zetexanim.h"
#include "engine/scene/zeanim.h"
#include "scene_fixture.h"
#include "support/capture.h"

namespace {

std::vector<uint8_t> VertexBytes(uint32_t handle, int offset, int bytes) {
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    void* data = nullptr;
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(handle);
    if (buffer && buffer->Lock(UINT(offset), UINT(bytes), &data, 0) == D3D_OK) {
        memcpy(out.data(), data, out.size());
        buffer->Unlock();
    }
    return out;
}

std::vector<uint8_t> IndexBytes(uint32_t handle, int offset, int bytes) {
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    void* data = nullptr;
    IDirect3DIndexBuffer9* buffer = ZeGeomIndexBufferOf(handle);
    if (buffer && buffer->Lock(UINT(offset), UINT(bytes), &data, 0) == D3D_OK) {
        memcpy(out.data(), data, out.size());
        buffer->Unlock();
    }
    return out;
}

FixtureGeometry Geometry(int vertices, int kind, int indices) {
    FixtureGeometry g;
    g.kind = kind;
    g.material = -1;
    for (int v = 0; v < vertices; ++v) g.vertices.push_back({float(v), float(v % 2), 0.0f, 0, 0, 1, 0xFFFFFFFF, 0, 0});
    for (int i = 0; i < indices; ++i) g.indices.push_back(uint16_t(i % vertices));
    return g;
}

}  // namespace

class ImageTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        program = ZeTexAnimAssembleText("flicker", "scriptname flicker_script\ntex 0\nend\n", 37, nullptr, nullptr);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override {
        ZeGScnFreeAll();
        ZeTexAnimProgramFree(program);
        SceneTest::TearDown();
    }
    ZeGScn* LoadZep(const std::string& bytes) {
        dir.Write("scene.zep", bytes);
        return ZeGScnRead("scene.zes");
    }
    ZeTexAnimProgram* program = nullptr;
};

// One description as ".gsc" and as ".zep": equal objects, boxes, draw fields, buffer bytes and records.
TEST_F(ImageTest, GscAndZepLoadEqualScenes) {
    FixtureScene description = FixtureSampleScene();
    description.objects[0].geometries.push_back(Geometry(6, 2, 6));
    description.objects[0].geometries.back().material = 1;
    ZeGScn* gsc = LoadGsc(WriteGsc(description).bytes);
    ASSERT_NE(gsc, nullptr) << reports.All();
    ZeGScn* zep = LoadZep(WriteZep(description).bytes);
    ASSERT_NE(zep, nullptr) << reports.All();
    EXPECT_TRUE(zep->release & ZE_GSCN_IMAGE);
    EXPECT_EQ(ZeGScnLiveCount(), 2);
    EXPECT_EQ(zep->materialCount, gsc->materialCount);
    EXPECT_EQ(zep->textureCount, gsc->textureCount);
    EXPECT_EQ(zep->materials.get()[1].get()->layer.get(), zep->materials.get()[0].get());
    EXPECT_EQ(zep->materials.get()[0].get()->sceneTextures.get(), zep->textures.get());
    EXPECT_TRUE(Linked(zep->materials.get()[0].get()));
    ASSERT_EQ(zep->objectCount, gsc->objectCount);
    for (int o = 0; o < gsc->objectCount; ++o) {
        SCOPED_TRACE(o);
        const ZeGobj* a = gsc->objects.get()[o].get();
        const ZeGobj* b = zep->objects.get()[o].get();
        EXPECT_EQ(a->kind, b->kind);
        EXPECT_EQ(memcmp(&a->boxMin, &b->boxMin, 24), 0);
        const ZeGeom* ga = a->geoms.get();
        const ZeGeom* gb = b->geoms.get();
        for (; ga && gb; ga = ga->next.get(), gb = gb->next.get()) {
            EXPECT_EQ(ga->vertexCount, gb->vertexCount);
            EXPECT_EQ(ga->material.get() - gsc->materials.get()[0].get(),
                      gb->material.get() - zep->materials.get()[0].get());
            const ZePrim* pa = ga->prims.get();
            const ZePrim* pb = gb->prims.get();
            for (auto field : {&ZePrim::d3dType, &ZePrim::firstVertex, &ZePrim::minIndex, &ZePrim::vertexCount,
                               &ZePrim::startIndex, &ZePrim::primitiveCount})
                EXPECT_EQ(pa->*field, pb->*field);
            EXPECT_EQ(VertexBytes(ga->vertexBuffer, pa->firstVertex * 36, ga->vertexCount * 36),
                      VertexBytes(gb->vertexBuffer, pb->firstVertex * 36, gb->vertexCount * 36));
            EXPECT_EQ(IndexBytes(ga->indexBuffer, pa->startIndex * 2, pa->indexCount * 2),
                      IndexBytes(gb->indexBuffer, pb->startIndex * 2, pb->indexCount * 2));
        }
        EXPECT_EQ(ga, nullptr);
        EXPECT_EQ(gb, nullptr);
        if (a->faceOns) {
            ASSERT_NE(b->faceOns.get(), nullptr);
            EXPECT_EQ(a->faceOns->itemCount, b->faceOns->itemCount);
            EXPECT_EQ(memcmp(a->faceOns->items.get(), b->faceOns->items.get(), a->faceOns->itemCount * 24), 0);
        }
    }
    ASSERT_EQ(zep->instanceCount, gsc->instanceCount);
    for (int i = 0; i < gsc->instanceCount; ++i) {
        const ZeGScnInst& a = gsc->instances.get()[i];
        const ZeGScnInst& b = zep->instances.get()[i];
        EXPECT_EQ(memcmp(&a.matrix, &b.matrix, 64), 0);
        EXPECT_EQ(a.object, b.object);
    }
    ASSERT_EQ(zep->specialCount, 2);
    EXPECT_STREQ(zep->specials.get()[1].name.get(), "backdoor");
    EXPECT_EQ(zep->specials.get()[1].instance.get(), &zep->instances.get()[1]);
    ASSERT_EQ(zep->splineCount, 1);
    EXPECT_STREQ(zep->splines->name.get(), "path_one");
    EXPECT_EQ(reinterpret_cast<float*>(zep->splines->points.get())[3], 1.0f);
    ASSERT_EQ(zep->texAnimCount, 1);
    EXPECT_EQ(zep->texAnims->programOrMaterial.get(), zep->materials.get()[0].get());
    EXPECT_EQ(zep->texAnims->ids.get()[1], int16_t(0x8001));
    EXPECT_EQ(zep->texAnims->instance->program.get(), program);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 2);
    ASSERT_EQ(zep->animCount, 1);
    const ZeAnimNode* nodeA = gsc->animLibrary.get()[0]->nodes.get()[0].get();
    const ZeAnimNode* nodeB = zep->animLibrary.get()[0]->nodes.get()[0].get();
    EXPECT_EQ(nodeA->animatedCount, nodeB->animatedCount);
    EXPECT_EQ(nodeB->curves->keys.get(), nodeB->keys.get());
    EXPECT_EQ(zep->bounds.count, 3);
    EXPECT_EQ(zep->array84.get(), nullptr);  // header index 8 is 0: the array stays null
    const ZeGScnPortalSet* portals = ZeGScnPortals(zep);
    EXPECT_EQ(portals->constant256, 256);
    EXPECT_EQ(portals->rooms.get()[1].instanceCount, 2);
    EXPECT_EQ(portals->rooms.get()[1].instances.get()[0], 1);
    EXPECT_EQ(portals->portals->vertices.get(), portals->vertices.get());
    const int textures = ZeTexLiveCount();
    ZeMtl* m0 = zep->materials.get()[0].get();
    ZeGScnFree(zep);
    EXPECT_FALSE(Linked(m0));
    EXPECT_EQ(ZeTexLiveCount(), textures - 2);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 1);
    ZeGScnFree(gsc);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    EXPECT_EQ(ZeGScnLiveCount(), 0);
}

// Vertex entries of 3600, 7200 and 36 bytes: one buffer of 10,836 bytes, first vertices 0, 100 and 300;
// a strip of 10 indices draws 8 triangles, a list of 12 draws 4, a block of none reports "cnt=0".
TEST_F(ImageTest, VertexEntriesAndPrimitiveCounts) {
    FixtureScene s;
    FixtureObject object;
    object.geometries = {Geometry(100, 3, 10), Geometry(200, 2, 12), Geometry(1, 2, 0)};
    s.objects = {object};
    ZeGScn* scene = LoadZep(WriteZep(s).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_NE(ZeGeomVertexBufferOf(scene->vertexBuffer), nullptr);
    ZeGeomVertexBufferOf(scene->vertexBuffer)->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 10836u);
    const ZeGeom* g = scene->objects.get()[0]->geoms.get();
    const int first[] = {0, 100, 300}, primitives[] = {8, 4, 0};
    for (int k = 0; k < 3; ++k, g = g->next.get()) {
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->prims->firstVertex, first[k]);
        EXPECT_EQ(g->prims->primitiveCount, primitives[k]);
    }
    EXPECT_EQ(reports.Count("cnt=0"), 1) << reports.All();
}

// Blocks without indices gather none: the scene has no index buffer and no geometry names one (the handle
// the walk gave them is freed).
TEST_F(ImageTest, BlocksWithoutIndicesLeaveNoIndexBuffer) {
    FixtureScene s;
    FixtureObject object;
    object.geometries = {Geometry(4, 3, 0), Geometry(4, 2, 0)};
    s.objects = {object, object};
    ZeGScn* scene = LoadZep(WriteZep(s).bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    EXPECT_EQ(scene->indexBuffer, 0u);
    int geometries = 0;
    for (int o = 0; o < scene->objectCount; ++o)
        for (const ZeGeom* g = scene->objects.get()[o]->geoms.get(); g; g = g->next.get(), ++geometries)
            EXPECT_EQ(g->indexBuffer, 0u);
    EXPECT_EQ(geometries, 4);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects + 1);  // the vertex buffer
    ZeGScnFree(scene);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// A level-of-detail chain that comes back to an object met before is refused (a later walk of the chain,
// such as the clearing of index buffers in a scene without indices, would never end).
TEST_F(ImageTest, ALevelOfDetailChainThatLoopsIsRefused) {
    FixtureScene s;
    FixtureObject object;
    object.geometries = {Geometry(4, 3, 0)};
    s.objects = {object, object};
    s.objects[0].flags = 2;  // the first object's next level of detail is the second
    FixtureFile file = WriteZep(s);
    std::string bytes = file.bytes;
    Put32(bytes, file.fields.at("OBJ[1].nextLod"), Get32(bytes, file.fields.at("OBJ[0].nextLod")));
    EXPECT_EQ(LoadZep(bytes), nullptr);
    EXPECT_TRUE(reports.Has("level-of-detail chain loops")) << reports.All();
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// The vertex buffer holds the entries in entry order wherever their bytes lie in the image: entries in
// order, out of order, and two entries naming the same bytes.
TEST_F(ImageTest, VertexEntriesAreCopiedInEntryOrder) {
    FixtureScene s;
    FixtureObject object;
    for (int k = 0; k < 3; ++k) {
        object.geometries.push_back(Geometry(4, 3, 4));
        for (auto& v : object.geometries.back().vertices) v.z = float(k + 1);
    }
    s.objects = {object};
    const FixtureFile file = WriteZep(s);
    const auto at = [&](int e) { return Get32(file.bytes, file.fields.at("VTX[" + std::to_string(e) + "].offset")); };
    struct Case {
        const char* what;
        int source[3];  // the entry whose bytes each entry names
    } cases[] = {{"in order", {0, 1, 2}}, {"reversed", {2, 1, 0}}, {"one named twice", {0, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = file.bytes;
        for (int e = 0; e < 3; ++e)
            Put32(bytes, file.fields.at("VTX[" + std::to_string(e) + "].offset"), at(c.source[e]));
        ZeGScn* scene = LoadZep(bytes);
        ASSERT_NE(scene, nullptr) << reports.All();
        const std::vector<uint8_t> buffer = VertexBytes(scene->vertexBuffer, 0, 3 * 4 * 36);
        for (int e = 0; e < 3; ++e) {
            for (int v = 0; v < 4; ++v) {
                float z;
                memcpy(&z, buffer.data() + (e * 4 + v) * 36 + 8, 4);
                EXPECT_EQ(z, float(c.source[e] + 1)) << "entry " << e << " vertex " << v;
            }
        }
        ZeGScnFree(scene);
    }
}

// The vertex bytes of a file are read straight into the vertex buffer before the fix-up, wherever its
// entries name one run of bytes; the image never holds that run. A reference reaching the run (a record,
// the name table, a name) is refused, so nothing reads bytes the file did not fill. Record 0 laid over the
// entries rewrites one as its words are fixed up (its second word lands on the first entry's size): the
// entries no longer name the bytes read, so the load is refused too.
TEST_F(ImageTest, ReferencesToTheVertexRunAreRefused) {
    const FixtureFile file = WriteZep(FixtureSampleScene());
    const int32_t entries = Get32(file.bytes, file.fields.at("HDR.vertices"));
    const int32_t run = Get32(file.bytes, file.fields.at("VTX[0].offset"));
    const struct Case {
        const char* what;
        const char* slot;
        int32_t value;
        const char* report;
    } cases[] = {
        {"record 0 over the vertex entries", "HDR.record0", entries, "the vertex entries were overwritten"},
        {"a material over the entries, reaching the run", "MTL[0].offset", entries, "reach the vertex run"},
        {"an object inside the run", "OBJTABLE[0].offset", run + 36, "reach the vertex run"},
        {"the name table at the run", "HDR.names", run, "reach the vertex run"},
        {"a special's name inside the run", "SPEC[0].name", run + 4, "does not name a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = file.bytes;
        Put32(bytes, file.fields.at(c.slot), c.value);
        {
            ReportCapture reports;
            EXPECT_EQ(LoadZep(bytes), nullptr);
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        EXPECT_EQ(ZeGScnLiveCount(), 0);
    }
}

TEST_F(ImageTest, ReadRefusesNamesAndBadImages) {
    dir.Write("scene.zep", WriteZep(FixtureSampleScene()).bytes);
    EXPECT_EQ(ZeGScnRead("scene.gsc"), nullptr);
    EXPECT_EQ(ZeGScnRead((std::string(100, 'a') + ".zep").c_str()), nullptr);
    EXPECT_EQ(ZeGScnRead("missing.zep"), nullptr);
    dir.Write("bad.zep", std::string(40, '\0'));
    EXPECT_EQ(ZeGScnRead("bad.zep"), nullptr);  // an image that cannot be read is no scene, not an empty one
    EXPECT_EQ(ZeGScnLiveCount(), 0);
    // The scene-load entry takes the image beside a ".gsc" name.
    dir.Write("scene.gsc", WriteGsc(FixtureScene{}).bytes);
    uint8_t* before = top;
    ZeGScn* scene = ZeGScnLoadScene(&top, end, "scene.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();
    EXPECT_TRUE(scene->release & ZE_GSCN_IMAGE);
    EXPECT_EQ(top, before);
    EXPECT_EQ(scene->objectCount, 3);
}

// Every recorded field corrupted, and the image cut short: each a report and no scene (or a scene, for
// fields whose values are free), never a fault or a read past the image.
TEST_F(ImageTest, CorruptFieldsAndTruncationsAreRefused) {
    const FixtureFile file = WriteZep(FixtureSampleScene());
    const int32_t values[] = {-1, 0x7FFFFFFF, 0x10000, 3, 2, 0};
    for (const auto& [name, offset] : file.fields) {
        for (int32_t value : values) {
            SCOPED_TRACE(name + " = " + std::to_string(value));
            std::string bytes = file.bytes;
            if (offset + 4 > bytes.size()) continue;
            Put32(bytes, offset, value);
            if (ZeGScn* scene = LoadZep(bytes)) ZeGScnFree(scene);
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
            EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
            EXPECT_EQ(ZeGScnLiveCount(), 0);
        }
    }
    for (size_t cut = 1; cut < file.bytes.size(); cut += 1 + cut / 8) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        if (ZeGScn* scene = LoadZep(file.bytes.substr(0, cut))) ZeGScnFree(scene);
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    }
}

// A record laid over a table whose entries were already checked: fixing the record up (a material) or
// filling it (a channel set's curve table, over its clip's one-entry node table) would rewrite those
// entries, so the load is refused.
TEST_F(ImageTest, ARecordOverACheckedTableIsRefused) {
    const FixtureFile file = WriteZep(FixtureSampleScene());
    struct Case {
        const char* what;
        size_t slot;        // the reference moved onto the table
        const char* table;  // the field holding the table's reference
        const char* report;
    } cases[] = {
        {"a material over the material table", file.fields.at("MTL[0].offset"), "HDR.materials", "material"},
        {"a curve table over a node table", file.fields.at("ALIB[0].channels") - 4, "ALIB[0].nodeTable",
         "two kinds of record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = file.bytes;
        Put32(bytes, c.slot, Get32(bytes, file.fields.at(c.table)));
        {
            ReportCapture reports;
            EXPECT_EQ(LoadZep(bytes), nullptr);
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        EXPECT_EQ(ZeGScnLiveCount(), 0);
    }
}

// The specials laid over the instances, so that a special's instance reference is an instance's object
// field: the field passes its check as the word 0x10000 (object 0) and names that same instance, whose
// fix-up would rewrite the checked object index into an arena offset (an object far past the table). The
// arrays used in place are records of their own, so the overlay is refused.
TEST_F(ImageTest, ASpecialOverAnInstanceCannotRewriteItsObject) {
    FixtureScene s = FixtureSampleScene();
    s.specials.resize(1);
    const FixtureFile file = WriteZep(s);
    std::string bytes = file.bytes;
    const size_t instances = 64 + size_t(Get32(bytes, file.fields.at("HDR.instances")));
    const std::string copy = bytes.substr(instances, 3 * 80);
    const int32_t moved = 0x10000;  // offsets count from the byte after the header
    bytes.resize(64 + size_t(moved), '\0');
    bytes += copy;
    Put32(bytes, 64 + size_t(moved) + 64, moved);  // object 0; as a special's reference, instance 0
    Put32(bytes, 64 + size_t(moved) + 68, 0);      // flags; as a special's name, none
    Put32(bytes, file.fields.at("HDR.instances"), moved);
    Put32(bytes, file.fields.at("HDR.specials"), moved);
    ZeGScn* scene = LoadZep(bytes);
    EXPECT_EQ(scene, nullptr);
    if (scene) {
        for (int i = 0; i < scene->instanceCount; ++i)
            EXPECT_LT(scene->instances.get()[i].object, scene->objectCount) << "instance " << i;
        ZeGScnFree(scene);
    }
    EXPECT_TRUE(reports.Has("specials")) << reports.All();
    EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
}

// Every index and reference the image fix-up checks, at its edge: the last valid value loads, one past it
// is refused.
TEST_F(ImageTest, BoundsLoadTheirLastValueAndRefuseTheNext) {
    const FixtureScene sample = FixtureSampleScene();  // 3 objects, 3 instances
    const FixtureFile file = WriteZep(sample);
    // A special names its instance by the instance record's offset: 80 bytes per instance.
    const int32_t firstInstance =
        Get32(file.bytes, file.fields.at("SPEC[0].instance")) - 80 * sample.specials[0].instance;
    const std::vector<LoaderEdge> edges = {
        FieldEdge(file, "INST[0].object", 2),
        FieldEdge(file, "SPEC[0].instance", firstInstance + 80 * 2, 80),
        // The array at header index 8 holds the count at scene offset 80 of entries of a byte at least:
        // laid over the image's last 16 bytes, 16 of them fit and 17 run past its end.
        {"the count of the array beside scene offset 80",
         [file](int past) {
             std::string bytes = file.bytes;
             Put32(bytes, file.fields.at("HDR.array"), int32_t(bytes.size()) - 64 - 16);
             Put32(bytes, file.fields.at("REC.count80"), 16 + past);
             return bytes;
         }},
        {"an index of a geometry's last vertex",
         [sample](int past) {
             FixtureScene s = sample;
             FixtureGeometry& g = s.objects[0].geometries[0];
             g.indices.back() = uint16_t(g.vertices.size() - 1 + size_t(past));
             return WriteZep(s).bytes;
         }},
    };
    ExpectEdges(
        edges, [this](const std::string& bytes) { return LoadZep(bytes); }, ZeGScnFree);
}

// References that readers follow later: a geometry's bone list is fixed up and must lie whole in the image,
// and a positive count needs its array (an animation's nodes, the splines).
TEST_F(ImageTest, BoneListsAndCountedArraysAreCheckedWhereTheyAreFixed) {
    const FixtureFile file = WriteZep(FixtureSampleScene());
    const size_t skin = file.fields.at("OBJ[0].geom[0].vertexType") + 4;
    const int32_t data = int32_t(file.bytes.size()) - 64;  // offsets count from the byte after the header
    // A bone list of one bone over the animation's node count (1) and the word after it loads.
    std::string bytes = file.bytes;
    Put32(bytes, skin, int32_t(file.fields.at("ALIB[0].nodes")) - 64);
    ZeGScn* scene = LoadZep(bytes);
    ASSERT_NE(scene, nullptr) << reports.All();
    ASSERT_NE(scene->objects.get()[0]->geoms->skin.get(), nullptr);
    EXPECT_EQ(scene->objects.get()[0]->geoms->skin->boneCount, 1);
    ZeGScnFree(scene);
    struct Case {
        const char* what;
        const char* field;
        int32_t value;
        const char* report;
    } cases[] = {
        {"a bone list past the image", nullptr, data + 64, "outside the image"},
        {"a bone list running past the image", nullptr, data - 2, "bones runs past the image"},
        {"an animation's nodes", "ALIB[0].nodeTable", 0, "animation nodes: 1 records and no array"},
        {"the splines", "REC.splines", 0, "splines: 1 records and no array"},
        {"the array beside scene offset 80", "REC.count80", 1, "array: 1 records and no array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        bytes = file.bytes;
        Put32(bytes, c.field ? file.fields.at(c.field) : skin, c.value);
        if (!c.field) bytes[bytes.size() - 2] = 9;  // the bone count where the last list starts
        EXPECT_EQ(LoadZep(bytes), nullptr);
        EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
    }
}

TEST_F(ImageTest, DeviceFailuresFailTheLoad) {
    const std::string bytes = WriteZep(FixtureSampleScene()).bytes;
    for (NullD3DCall call : {NULLD3D_CREATEVERTEXBUFFER, NULLD3D_CREATEINDEXBUFFER, NULLD3D_LOCK}) {
        NullD3DFailCall(call, D3DERR_INVALIDCALL, 1);
        EXPECT_EQ(LoadZep(bytes), nullptr);
        NullD3DFailCall(call, D3D_OK, 0);
        EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    }
}
