// The moving scenery over a level's life: the level's ".obj" and ".anm" read at its start, a bad one
// reported while the level runs, and everything let go with the world.
#include <cstdio>
#include <cstring>
#include <string>

#include "editors/objects/animparams.h"
#include "editors/objects/objectedit.h"
#include "engine/render/zerndrrec.h"
#include "game/world/levels_fixture.h"
#include "support/capture.h"
#include "support/objects_file.h"

namespace {

class LevelsSceneryTest : public LevelsTest {
protected:
    // The level's file beside its other files in the data folder: "<level path>.<extension>".
    void WriteBeside(const struct WorldInfo* world, const char* extension, const std::string& bytes) {
        std::string path = std::string(world->levelPath) + "." + extension;
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_TRUE(LevelFolderWriteFile(dir.Path(), path, bytes));
    }
    static std::string Lift() {
        ObjectsFileDesc d;
        ObjectDesc o;
        o.slot = 3;
        o.type = 0;  // "red_quad"
        o.waypoints = {WaypointDesc{{-2, 0, 0}, 0.5f, {0, 0, 0}, 10}, WaypointDesc{{-2, 2, 0}}};
        d.objects = {o};
        return ObjectsFile(d).bytes;
    }
    static std::string GreenQuadPlays() {
        AnmFileDesc d;
        AnmRecordDesc r;
        r.object = 0;  // the scene's one animated object: "green_quad"
        r.switchType = 12;
        d.records = {r};
        return AnmFile(d).bytes;
    }
};

TEST_F(LevelsSceneryTest, TheLevelsFilesAreReadAtItsStartAndGoWithItsWorld) {
    WriteTypical(2);
    struct WorldInfo* world = Load(2);
    ASSERT_NE(world->scene, nullptr);
    WriteBeside(world, "obj", Lift());
    WriteBeside(world, "anm", GreenQuadPlays());
    StartLevel(world);
    ASSERT_TRUE(ObjectEditInUse(3));
    ZeGScnInst& quad = world->scene->instances.get()[0];
    EXPECT_EQ(quad.overrideMatrix.get(), &ObjectEditAnimAt(3)->matrix);
    EXPECT_EQ(AnimParamsCount, 1);
    EXPECT_EQ(AnimSceneSlots[0].scene, world->scene);
    EXPECT_EQ(AnimSceneSlots[0].applied, 1);
    // The level's frames move it; the record plays its object.
    for (int frame = 0; frame < 3; ++frame) {
        ObjectEditorObjectsUpdate(1.0f);
        AnimObjectsAttachmentsUpdate(1.0f);
    }
    EXPECT_GT(ObjectEditAnimAt(3)->matrix.m[3][1], 0.0f);
    EXPECT_TRUE(world->scene->instanceAnims.get()[0].flags & SCENERY_RUNNING);
    // The world goes: so do the objects and the scene's records, before the scene is freed.
    WorldRelease(world);
    EXPECT_FALSE(ObjectEditInUse(3));
    EXPECT_EQ(AnimParamsCount, 0);
    EXPECT_EQ(AnimSceneSlots[0].scene, nullptr);
}

TEST_F(LevelsSceneryTest, MissingOrBadFilesLeaveTheLevelWithoutThem) {
    WriteTypical(2);
    struct WorldInfo* world = Load(2);
    StartLevel(world);
    EXPECT_EQ(world->started, 1);
    EXPECT_FALSE(ObjectEditInUse(3));
    EXPECT_EQ(AnimParamsCount, 0);
    // Objects left from the last level do not outlive its start: a bad file gives none, reported.
    WriteBeside(world, "obj", Lift().substr(0, 100));
    WriteBeside(world, "anm", GreenQuadPlays() + "x");
    ReportCapture capture;
    StartLevel(world);
    EXPECT_EQ(world->started, 1);
    EXPECT_TRUE(capture.Has("ObjectEditRead")) << capture.All();
    EXPECT_TRUE(capture.Has("AnimParamsRead"));
    EXPECT_EQ(AnimParamsCount, 0);
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) EXPECT_FALSE(ObjectEditInUse(slot));
}

TEST_F(LevelsSceneryTest, ALevelStartedAgainWithoutItsFilesKeepsNothingOfTheLastStart) {
    WriteTypical(2);
    struct WorldInfo* world = Load(2);
    ASSERT_NE(world->scene, nullptr);
    ZeGScnInst& quad = world->scene->instances.get()[0];
    const ZeMtx* former = quad.overrideMatrix.get();
    WriteBeside(world, "obj", Lift());
    WriteBeside(world, "anm", GreenQuadPlays());
    StartLevel(world);
    ASSERT_TRUE(ObjectEditInUse(3));
    ASSERT_EQ(AnimParamsCount, 1);
    for (const char* extension : {"obj", "anm"}) {
        std::string path = dir.Path() + "/" + world->levelPath + "." + extension;
        for (char& c : path)
            if (c == '\\') c = '/';
        ASSERT_EQ(std::remove(path.c_str()), 0) << path;
    }
    StartLevel(world);
    EXPECT_EQ(world->started, 1);
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) EXPECT_FALSE(ObjectEditInUse(slot)) << slot;
    EXPECT_EQ(AnimParamsCount, 0);
    EXPECT_EQ(quad.overrideMatrix.get(), former) << "the instance's own matrix given back";
    // Its frames move nothing.
    ObjectEditorObjectsUpdate(1.0f);
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_EQ(quad.overrideMatrix.get(), former);
    WorldRelease(world);
}

}  // namespace
