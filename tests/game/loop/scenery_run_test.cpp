// The moving scenery in the whole program, headless: the level's ".obj" makes a lift of its instance
// "lift01" that rises while player 1 stands on it, carrying them, and stops ten frames after they walk
// off; its ".anm" gives the scene's animated object a spark emitter. Both files are read at the level's
// start and nothing is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/gameobject_record.h"
#include "editors/objects/animeditor.h"
#include "editors/objects/animparams.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objecteditor.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/zepad.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/objects_file.h"
#include "support/ptl_file.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

constexpr int kLiftInstance = 3;  // after the sample scene's three
constexpr int kLeaveFrame = 150;  // player 1 walks forward, off the lift

class SceneryRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelFolder level = StoryLevel("start_x=0 start_y=1 start_z=0\n");
        FixtureScene scene = FixtureSampleScene();
        scene.instances.push_back({{0, 0, 0}, 0, 0x5, "lift01"});
        level.scene = WriteGsc(scene).bytes;
        // The floor, and collision model 0 (the lift's scene object): a 2 x 0.2 x 2 box's top.
        level.terrain = TerFileBuilder()
                            .Piece(0, {0, 0, 0}, {{TerFloor(-20, -20, 20, 20, 0)}})
                            .Models({{{TerFloor(-1, -1, 1, 1, 0.2f)}}})
                            .Build();
        ObjectsFileDesc objects;
        ObjectDesc lift;
        lift.type = kLiftInstance;
        lift.waypoints = {WaypointDesc{{0, 0, 0}, 0.5f, {0, 0, 0}, 10}, WaypointDesc{{0, 2, 0}}};
        lift.animSpeed = 0.05f;
        lift.oscillate = 1;
        lift.continuousAtStart = 1;
        lift.switchType = 7;  // Terrain
        lift.particles = {SceneryParticleDesc{"spark", -3}};
        objects.objects = {lift};
        level.files["c01_a.obj"] = ObjectsFile(objects).bytes;
        AnmFileDesc params;
        AnmRecordDesc door;
        door.object = 0;  // the sample scene's animated object
        door.switchType = 12;
        door.particles = {SceneryParticleDesc{"spark", 20, 1}};
        params.records = {door};
        level.files["c01_a.anm"] = AnmFile(params).bytes;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        PtlDescription general;
        general.types = {PtlSparkType("spark")};
        dir.Write("stuff/general.ptl", PtlWrite(general).bytes);
        WriteCharacterType(0, kStoryBody);
    }
};

TEST_F(SceneryRun, TheLiftRisesCarryingPlayerOneAndStopsTenFramesAfterTheyLeave) {
    struct Sample {
        float lift, player;
        bool standing;
    };
    std::vector<Sample> samples;
    int sparkType = -2, doorSparkType = -2;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        if (!ObjectEditInUse(0)) return;
        const ObjectEditSettings& s = *ObjectEditSettingsAt(0);
        const GameObject* player = PlayerSlots[0];
        int stood = -1;
        TerrainStoodOn(&stood, nullptr, nullptr);
        samples.push_back({ObjectEditAnimAt(0)->matrix.m[3][1], player->pos.y,
                           stood != -1 && stood == s.terrainInstance});
        sparkType = s.attachments.particleCount ? s.attachments.particleTypes[0] : -3;
        doorSparkType = AnimParamsTable[0].attachments.particleCount ? AnimParamsTable[0].attachments.particleTypes[0] : -3;
    };
    ReportCapture capture;
    const std::string pads = std::to_string(kLeaveFrame) + " key 0x11 down\n";  // forward, off the lift
    RunStory(400, pads);
    EXPECT_FALSE(capture.Has("ObjectEditRead")) << capture.All();
    EXPECT_FALSE(capture.Has("AnimParamsRead"));
    ASSERT_GT(samples.size(), 200u);
    EXPECT_GT(sparkType, 0) << "the lift's spark attachment found its type";
    EXPECT_GT(doorSparkType, 0) << "the door's spark attachment found its type";
    // It waits until player 1 lands on it, then rises carrying them.
    int first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].standing) {
            if (first < 0) first = int(i);
            last = int(i);
        }
    ASSERT_GE(first, 0) << "player 1 never stood on the lift";
    EXPECT_FLOAT_EQ(samples[size_t(first)].lift, 0.0f);
    ASSERT_GT(last, first + 60);
    EXPECT_GT(samples[size_t(last)].lift, 0.4f);
    const float gap = samples[size_t(first) + 5].player - samples[size_t(first) + 5].lift;
    for (int i = first + 5; i <= last; ++i)
        EXPECT_NEAR(samples[size_t(i)].player - samples[size_t(i)].lift, gap, 0.05f) << "frame " << i;
    // After they leave it rises for ten frames more (it reads where they stood last frame), then stops.
    const size_t stop = size_t(last) + 11;
    ASSERT_LT(stop + 20, samples.size());
    EXPECT_GT(samples[stop - 1].lift, samples[size_t(last)].lift);
    for (size_t i = stop; i < stop + 20; ++i) EXPECT_EQ(samples[i].lift, samples[stop].lift) << "frame " << i;
}

}  // namespace

namespace {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

EdUiItem* ItemOf(EdUiWindow* window, const char* label) {
    for (EdUiItem* item = window ? window->first : nullptr; item; item = item->next)
        if (item->label && strcmp(item->label, label) == 0) return item;
    return nullptr;
}

// Presses an item of a window as the toolkit does: selected, then its callback.
void PressItem(EdUiWindow* window, const char* label) {
    EdUiItem* item = ItemOf(window, label);
    ASSERT_NE(item, nullptr) << label;
    EdUiItemSelect(window, item);
    if (const EdUiButton* button = EdUiAsButton(item); button && button->callback) button->callback(window, item, 0);
}

// The editors' work in a running level, each mode's update run every frame as the mode manager runs it: the
// Object Editor speeds the lift up and saves; the Anim Editor makes the scene's object play and saves, then
// dumps a cube map, whose six faces the main routine writes after their frames.
TEST_F(SceneryRun, TheEditorsSaveBothFilesAndDumpSixFacesThatTheNextRunPlays) {
    int frame = 0;
    ZePad pad{};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        if (frame == 5) {
            ObjectEditorDef.open();
            ObjectEditorDef.enter();
            ObjectEditor.selected = 0;
            PressItem(ObjectEditor.options, "Anim Properties...");
            EdUiWindow* page = ObjectEditor.options->child;
            ASSERT_NE(page, nullptr);
            EdUiFloatItemSet(ItemOf(page, "Anim Speed"), 0.08f, 0, 1);
            PressItem(ObjectEditor.options, "Save Objects");
            ObjectEditorDef.closeWindow();
        }
        if (frame == 6) {
            AnimEditorDef.open();
            AnimEditorDef.enter();
            AnimEditor.object = 0;
            AnimEditObjectStep(-1.0f);
            ASSERT_EQ(AnimEditor.record, 0);
            PressItem(AnimEditor.options, "Switch Properties...");
            PressItem(AnimEditor.options->child, "Switch Type...");
            PressItem(AnimEditor.options->child->child, "Override Play");
            PressItem(AnimEditor.options, "Save Params");
            PressItem(AnimEditor.options, "Dump Cube Map");
        }
        if (frame > 6 && AnimEditor.cubeCounter > 0) AnimEditorDef.update(1.0f / 60.0f, &pad);
        if (frame == 80) AnimEditorDef.closeWindow();
    };
    ReportCapture capture;
    RunStory(120, "");
    EXPECT_EQ(capture.Count("Saved OK"), 2) << capture.All();
    for (int face = 1; face <= 6; ++face)
        EXPECT_TRUE(FileExists(dir.File("dump/cub000_" + std::to_string(face) + ".bmp"))) << face;
    EXPECT_FALSE(FileExists(dir.File("dump/cub000_7.bmp")));
    EXPECT_FALSE(FileExists(dir.File("dump/cub001_1.bmp")));
    // The next run plays both files as saved.
    float speed = 0.0f;
    int type = -1;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !ObjectEditInUse(0)) return;
        speed = ObjectEditSettingsAt(0)->animSpeed;
        type = AnimParamsTable[0].switchType;
    };
    RunStory(20, "");
    EXPECT_FLOAT_EQ(speed, 0.08f);
    EXPECT_EQ(type, SCENERY_OVERRIDE_PLAY);
}

}  // namespace
