// Special objects and splines over a loaded scene (older form) and newer-form sets built in memory.
#include "engine/core/zerand.h"
#include "engine/render/rndr_fixture.h"
#include "engine/scene/zespecial.h"
#include "support/scene_files.h"

class SpecialTest : public RndrTest {
protected:
    static constexpr int BUFFER_BYTES = 1 << 20;

    void SetUp() override {
        RndrTest::SetUp();
        ZeGScnModuleReset(0);
        ZeSpecialSetTrace(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        top = buffer;
        FixtureScene s = FixtureSampleScene();
        s.texAnims.clear();
        s.instances[0].translate[2] = 10.0f;
        s.specials = {{0, "Door_A"}, {1, "backdoor"}, {0, "Window"}};
        s.splines = {{"path_one", {0, 0, 0, 1, 0, 0, 2, 0, 0}}, {"Path_Two", {5, 6, 7}}};
        dir_.Write("scene.gsc", WriteGsc(s).bytes);
        scene = ZeGScnLoad(&top, buffer + BUFFER_BYTES, "scene.gsc");
        ASSERT_NE(scene, nullptr) << reports.All();
        reports.Clear();
    }
    void TearDown() override {
        ZeSpecialSetTrace(0);
        // The queued items refer to the scene's materials: drop them before the scene goes.
        ZeMtlClearBuckets();
        if (ZeRndrInFrame()) ZeRndrEndFrame();
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RndrTest::TearDown();
    }

    // A newer-form set of three records (names "Lamp", "lamp_post", "Crate"), each with level entries of
    // 1, 2 and 3 geometries whose material indices are 0, 1, 2 and 7 (past the table of three).
    ZeSpecialSetNew* AttachNewSet() {
        auto* set = New<ZeSpecialSetNew>();
        auto* records = New<ZeSpecialObjNew>(3);
        auto* materials = New<ZePtr32<ZeMtl>>(3);
        auto* indices = New<int32_t>(4);
        const int32_t table[4] = {0, 1, 7, 2};
        std::memcpy(indices, table, sizeof table);
        for (int m = 0; m < 3; ++m) materials[m] = Material();
        static const char* names[3] = {"Lamp", "lamp_post", "Crate"};
        for (int r = 0; r < 3; ++r) {
            char* name = New<char>(16);
            std::strcpy(name, names[r]);
            records[r].name = name;
            ZeMtxIdentity(&records[r].matrix);
            records[r].matrix.m[3][0] = float(r);
            for (int l = 0; l < 3; ++l) {
                records[r].levels[l].count = l + 1;
                records[r].levels[l].indices = indices;
            }
        }
        records[1].distances[0] = 10.0f;
        records[1].distances[1] = 20.0f;
        set->count = 3;
        set->records = records;
        set->materials = materials;
        set->materialCount = 3;
        scene->newSpecials = reinterpret_cast<uint8_t*>(set);
        return set;
    }

    ZeSpecialObj* Older(int i) { return &scene->specials.get()[i]; }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    ZeGScn* scene = nullptr;
};

TEST_F(SpecialTest, FindsIgnoreCaseAndMissesZeroTheHandle) {
    ZeSpecial handle{};
    EXPECT_EQ(ZeSpecialFind(scene, &handle, "door_a"), 1);
    EXPECT_EQ(handle.scene.get(), scene);
    EXPECT_EQ(handle.obj.get(), Older(0));
    EXPECT_EQ(handle.objNew.get(), nullptr);
    // A null scene leaves the handle as it was; a miss zeroes it, without a trace in the older form.
    EXPECT_EQ(ZeSpecialFind(nullptr, &handle, "backdoor"), 0);
    EXPECT_EQ(handle.obj.get(), Older(0));
    ZeSpecialSetTrace(1);
    EXPECT_EQ(ZeSpecialFind(scene, &handle, "door"), 0);
    EXPECT_EQ(handle.scene.get(), nullptr);
    EXPECT_EQ(handle.obj.get(), nullptr);
    EXPECT_FALSE(reports.Has("Unable to find")) << reports.All();

    ZeSpecial found[4];
    EXPECT_EQ(ZeSpecialFindMulti(scene, found, "DOOR", 4, 1), 2);
    EXPECT_EQ(found[0].obj.get(), Older(0));
    EXPECT_EQ(found[1].obj.get(), Older(1));
    EXPECT_TRUE(reports.Has("ZeSpecialFind: Unable to find special object <DOOR>"));  // fewer than the maximum
    reports.Clear();
    EXPECT_EQ(ZeSpecialFindMulti(scene, found, "o", 2, 1), 2);
    EXPECT_FALSE(reports.Has("Unable to find"));
    EXPECT_EQ(ZeSpecialFindMulti(nullptr, found, "o", 2, 1), 0);
    EXPECT_TRUE(reports.Has("ZeSpecialFindMulti scene is NULL"));
    EXPECT_EQ(ZeSpecialCount(scene), 3);

    // The newer form: the find reports with its flag and the trace switch.
    AttachNewSet();
    reports.Clear();
    EXPECT_EQ(ZeSpecialFind(scene, &handle, "LAMP_POST", 1), 1);
    EXPECT_EQ(handle.obj.get(), nullptr);
    EXPECT_EQ(handle.objNew.get(), &reinterpret_cast<ZeSpecialSetNew*>(scene->newSpecials.get())->records.get()[1]);
    EXPECT_EQ(ZeSpecialFind(scene, &handle, "door_a", 0), 0);
    EXPECT_FALSE(reports.Has("Unable to find"));
    EXPECT_EQ(ZeSpecialFind(scene, &handle, "door_a", 1), 0);
    EXPECT_TRUE(reports.Has("ZeSpecialFind: Unable to find special object <door_a>"));
    EXPECT_EQ(ZeSpecialFindMulti(scene, found, "lamp", 4, 0), 2);
    const ZeSpecialObjNew* records = reinterpret_cast<ZeSpecialSetNew*>(scene->newSpecials.get())->records.get();
    EXPECT_EQ(found[0].objNew.get(), &records[0]);
    EXPECT_EQ(found[1].objNew.get(), &records[1]);
}

TEST_F(SpecialTest, OlderFormStateReachesTheInstanceAndItsObjectChain) {
    ZeSpecial door{}, back{};
    ASSERT_TRUE(ZeSpecialFind(scene, &door, "Door_A") && ZeSpecialFind(scene, &back, "backdoor"));
    ZeGScnInst* instance = ZeSpecialGetInstance(&door);
    ASSERT_EQ(instance, &scene->instances.get()[0]);
    // Only bit 0 of the argument counts.
    ZeSpecialSetVisible(&door, 2);
    EXPECT_EQ(instance->flags & 1u, 0u);
    ZeSpecialSetVisible(&door, 3);
    EXPECT_EQ(instance->flags & 1u, 1u);

    // Position: the special's own matrix row 3.
    Older(0)->matrix.m[3][0] = 4.0f;
    Older(0)->matrix.m[3][2] = -1.0f;
    ZeVec3 position;
    ZeSpecialGetPosition(&door, &position);
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, -1.0f);
    EXPECT_EQ(ZeSpecialPosition(&door), reinterpret_cast<ZeVec3*>(&Older(0)->matrix.m[3][0]));
    EXPECT_EQ(ZeSpecialPosition(nullptr), nullptr);
    // Animation: the instance's state, none for an instance without one.
    EXPECT_EQ(ZeSpecialAnimation(&back), ZeGScnInstanceAnim(scene, 1));
    EXPECT_EQ(ZeSpecialAnimation(&door), nullptr);

    // A chain of three levels: the box goes into all three and is read from the last.
    ZeGobj* objects[3] = {scene->objects.get()[0].get(), New<ZeGobj>(), New<ZeGobj>()};
    objects[0]->nextLod = objects[1];
    objects[1]->nextLod = objects[2];
    const ZeVec3 low{-3.0f, -2.0f, -1.0f}, high{3.0f, 2.0f, 1.0f};
    ZeSpecialSetBounds(&door, &low, &high);
    for (ZeGobj* object : objects) EXPECT_EQ(object->boxMax.y, 2.0f);
    objects[2]->boxMin.x = -9.0f;
    ZeVec3 min{}, max{};
    ZeSpecialGetBounds(&door, &min, &max);
    EXPECT_EQ(min.x, -9.0f);
    // The last level's geometries: one, whose material is found; past the chain gives null.
    ZeMtl* material = Material();
    objects[2]->geoms = Part(material);
    EXPECT_EQ(ZeSpecialGetGeomCount(&door), 1);
    EXPECT_EQ(ZeSpecialGetMaterial(&door, 0), material);
    EXPECT_EQ(ZeSpecialGetMaterial(&door, 1), nullptr);
    objects[0]->nextLod = nullptr;
    objects[0]->radius = 2.5f;
    EXPECT_FLOAT_EQ(ZeSpecialGetOriginRadius(&door), 2.5f);
}

// The second material operation writes bits 5 and 6 of each material's second attribute word and leaves
// the flags word, whose bits 4-11 are the render plane, alone.
TEST_F(SpecialTest, MaterialFlagsGoToTheAttributeWordNotThePlane) {
    ZeSpecial door{};
    ASSERT_EQ(ZeSpecialFind(scene, &door, "Door_A"), 1);
    ZeMtl* material = ZeSpecialGetMaterial(&door, 0);
    ASSERT_NE(material, nullptr);
    const uint16_t flags = material->flags;
    material->attrib.word2 = 0x60;
    ZeSpecialObjectMaterialOp2(&door, 2, 3);
    EXPECT_EQ(material->attrib.word2 & 0x60u, 0x40u);
    ZeSpecialObjectMaterialOp2(&door, 1, 0);
    EXPECT_EQ(material->attrib.word2 & 0x60u, 0x20u);
    EXPECT_EQ(material->flags, flags);
}

TEST_F(SpecialTest, NewerFormRecordsKeepTheirOwnState) {
    ZeSpecialSetNew* set = AttachNewSet();
    ZeSpecial lamp{}, post{};
    ASSERT_TRUE(ZeSpecialFind(scene, &lamp, "lamp") && ZeSpecialFind(scene, &post, "Lamp_Post"));
    ZeSpecialSetVisible(&post, 1);
    EXPECT_EQ(set->records.get()[1].flags, 2u);
    ZeSpecialSetVisible(&post, 2);
    EXPECT_EQ(set->records.get()[1].flags, 0u);
    EXPECT_EQ(ZeSpecialGetOriginRadius(&post), 0.0f);
    EXPECT_TRUE(reports.Has("ZeSpecialGetOriginRadius: New system does not work with this yet, see Dorvin."));
    // Two distances before the first 0.0: level entry 2, three geometries; index 7 lies past the table.
    EXPECT_EQ(ZeSpecialGetGeomCount(&post), 3);
    EXPECT_EQ(ZeSpecialGetMaterial(&post, 1), set->materials.get()[1].get());
    EXPECT_EQ(ZeSpecialGetMaterial(&post, 2), nullptr);
    EXPECT_EQ(ZeSpecialGetMaterial(&post, 3), nullptr);
    EXPECT_EQ(ZeSpecialGetGeomCount(&lamp), 1);
    EXPECT_EQ(ZeSpecialGetInstance(&lamp), nullptr);
    EXPECT_EQ(ZeSpecialAnimation(&lamp), nullptr);
    ZeVec3 position;
    ZeSpecialGetPosition(&post, &position);
    EXPECT_EQ(position.x, 1.0f);
    // Not drawn on this platform, but answered.
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    const ZeMtx at = At(0, 0, 10);
    EXPECT_NE(ZeSpecialDraw(&post, &at), 0);
    EXPECT_EQ(QueuedCount(), 0);
    // The first record and stepping.
    ZeSpecial walk{};
    ASSERT_EQ(ZeSpecialGetFirst(scene, &walk, 1), 1);  // the older form comes first
    EXPECT_EQ(walk.obj.get(), Older(0));
    ZeSpecialNext(&walk);
    EXPECT_EQ(walk.obj.get(), Older(1));
}

TEST_F(SpecialTest, DrawQueuesTheSceneObjectAtTheGivenMatrix) {
    ZeSpecial door{}, none{};
    ASSERT_EQ(ZeSpecialFind(scene, &door, "Door_A"), 1);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeSpecialDraw(&none, nullptr), 0);
    const ZeMtx at = At(1.5f, 0.0f, 12.0f);
    EXPECT_NE(ZeSpecialDraw(&door, &at), 0);
    ASSERT_EQ(QueuedCount(), 1);
    ASSERT_NE(QueuedItem(0)->matrix, nullptr);
    EXPECT_EQ(QueuedItem(0)->matrix->m[3][0], 1.5f);
    EXPECT_EQ(QueuedItem(0)->matrix->m[3][2], 12.0f);
    // Behind the camera: not drawn.
    const ZeMtx behind = At(0.0f, 0.0f, -20.0f);
    EXPECT_EQ(ZeSpecialDraw(&door, &behind), 0);
}

// The per-object material table is set with its owner; a null owner sets it to none.
TEST_F(SpecialTest, TheObjectMaterialTableNeedsAnOwner) {
    ZeMtl* table[2] = {nullptr, Material()};
    int owner = 0;
    ZeRndrSetObjectMaterialTable(&owner, table);
    EXPECT_EQ(ZeRndrObjectMtlTable(), table);
    EXPECT_EQ(ZeRndrObjectMaterialTableOwner(), &owner);
    ZeRndrSetObjectMaterialTable(nullptr, table);
    EXPECT_EQ(ZeRndrObjectMtlTable(), nullptr);
    ZeMtl* fallback = Material();
    ZeRndrSetDefaultMaterial(fallback);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeSpecial door{};
    ASSERT_EQ(ZeSpecialFind(scene, &door, "Door_A"), 1);
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    ASSERT_NE(ZeSpecialDraw(&door, &at), 0);
    EXPECT_EQ(QueuedMaterial(0), fallback);
    ZeRndrSetDefaultMaterial(nullptr);
}

TEST_F(SpecialTest, SplinesAreFoundIgnoringCaseAndGiveBlendedRandomPoints) {
    ZeSpline* path = ZeSplineFind(scene, "PATH_ONE");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(ZeSplineFind(scene, "path"), nullptr);
    ZeSpline* found[2];
    EXPECT_EQ(ZeSplineFindMulti(scene, "path", found, 2), 2);
    EXPECT_EQ(ZeSplineFindMulti(scene, "path", found, 0), 0);
    // The classic generator seeded with 1 gives 41 then 18467: i = 41 % 3 = 2, j wraps to 0,
    // t = 18467 / 32768.
    ZeCRandSeed(1);
    ZeVec3 point{};
    ZeSplineRandomPoint(path, &point);
    EXPECT_NEAR(point.x, 2.0f - 2.0f * (18467.0f / 32768.0f), 1e-5f);
    EXPECT_EQ(point.y, 0.0f);
    // One point: that point whatever the numbers.
    ZeSpline* single = ZeSplineFind(scene, "path_two");
    ASSERT_NE(single, nullptr);
    for (int i = 0; i < 3; ++i) {
        ZeSplineRandomPoint(single, &point);
        EXPECT_EQ(point.x, 5.0f);
        EXPECT_EQ(point.z, 7.0f);
    }
    // An empty spline reports and leaves the output alone.
    ZeSpline empty = *single;
    empty.count = 0;
    point = {9.0f, 9.0f, 9.0f};
    ZeSplineRandomPoint(&empty, &point);
    EXPECT_EQ(point.x, 9.0f);
    EXPECT_TRUE(reports.Has("has no points"));
    EXPECT_EQ(ZeSplineList(scene), 2);
    EXPECT_TRUE(reports.Has("Spline 1) <Path_Two>"));
}
