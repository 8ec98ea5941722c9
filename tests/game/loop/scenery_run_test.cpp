// The moving scenery in the whole program, headless: the level's ".obj" makes a lift of its instance
// "lift01" that rises while player 1 stands on it, carrying them, and stops ten frames after they walk
// off, sparking every third frame; its ".anm" plays door01 once, sparking while it opens. Both files are
// read at the level's start and nothing is reported. The editors, driven by player 1's keys, save both
// files and dump a cube map.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject_record.h"
#include "editors/objects/animeditor.h"
#include "editors/objects/animparams.h"
#include "editors/objects/attachments.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/sceneryswitch.h"
#include "engine/pc/d3dinput.h"
#include "engine/scene/zeanim.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/controls_text.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/objects_file.h"
#include "support/ptl_file.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

constexpr int kLiftInstance = 3;  // after the sample scene's three
constexpr int kDoor01 = 0, kDoor02 = 1;  // the scene's animated objects
constexpr int kLeaveFrame = 150;  // player 1 walks forward, off the lift

class SceneryRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelFolder level = StoryLevel("start_x=0 start_y=1 start_z=0\n");
        // The lift, and two animated doors posed where they stand by clips from there, both stopped: door01
        // until its record plays it once, door02 until the editors' script gives it a looping record.
        FixtureScene scene = FixtureSampleScene();
        scene.instances.push_back({{0, 0, 0}, 0, 0x5, "lift01"});
        scene.instances.push_back({{4, 0, 0}, 0, 0x5, "door01"});
        scene.instances.push_back({{-4, 0, 0}, 1, 0x5, "door02"});
        scene.clips = 2;
        scene.clipOrigins = {{4, 0, 0}, {-4, 0, 0}};
        scene.instanceAnims = {{kLiftInstance + 1, 0, 0x0, 0.1f, 0.0f}, {kLiftInstance + 2, 1, 0x0, 0.1f, 0.0f}};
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
        door.object = kDoor01;
        door.switchType = SCENERY_OVERRIDE_PLAY;  // opens once
        door.particles = {SceneryParticleDesc{"spark", 20, 1}};  // 20 a second, only while it moves
        params.records = {door};
        level.files["c01_a.anm"] = AnmFile(params).bytes;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        PtlDescription general;
        general.types = {PtlSparkType("spark")};
        dir.Write("stuff/general.ptl", PtlWrite(general).bytes);
        WriteCharacterType(0, kStoryBody);
    }
};

// Where the attachments emitted, by frame: the lift's sparks by count, the doors' by rate. Each call goes on
// to the debris system.
struct EmitLog {
    int frame = 0;
    std::vector<int> liftFrames, door01Frames;
    SceneryEmitters game{};
};
EmitLog* s_emits;

void CountRecorded(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation) {
    if (std::fabs(point->x) < 0.5f && std::fabs(point->z) < 0.5f) s_emits->liftFrames.push_back(s_emits->frame);
    s_emits->game.count(type, point, count, emission, orientation);
}

void RateRecorded(int type, const ZeVec3* point, int rate, float seconds, const ZeMtx* emission,
                  const ZeMtx* orientation) {
    if (point->x > 3.0f) s_emits->door01Frames.push_back(s_emits->frame);
    s_emits->game.rate(type, point, rate, seconds, emission, orientation);
}

TEST_F(SceneryRun, TheLiftRisesCarryingPlayerOneAndStopsTenFramesAfterTheyLeave) {
    struct Sample {
        float lift, player;
        bool standing;
        bool doorMoving;  // door01 runs and has not reached its clip's end
    };
    std::vector<Sample> samples;
    EmitLog emits;
    emits.game = SceneryEmit;
    s_emits = &emits;
    const SceneryEmitters recorders = {CountRecorded, RateRecorded};
    SceneryEmittersInstall(&recorders);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        if (!ObjectEditInUse(0)) return;
        const ObjectEditSettings& s = *ObjectEditSettingsAt(0);
        const GameObject* player = PlayerSlots[0];
        int stood = -1;
        TerrainStoodOn(&stood, nullptr, nullptr);
        const ZeGScnInstAnim* door = AnimParamsObject(0);
        samples.push_back({ObjectEditAnimAt(0)->matrix.m[3][1], player->pos.y,
                           stood != -1 && stood == s.terrainInstance,
                           door && (door->flags & SCENERY_RUNNING) && door->time < door->clip->length});
        emits.frame = int(samples.size());
    };
    ReportCapture capture;
    const std::string pads = std::to_string(kLeaveFrame) + " key 0x11 down\n";  // forward, off the lift
    RunStory(400, pads);
    SceneryEmittersInstall(nullptr);
    s_emits = nullptr;
    EXPECT_FALSE(capture.Has("ObjectEditRead")) << capture.All();
    EXPECT_FALSE(capture.Has("AnimParamsRead"));
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_GT(samples.size(), 200u);
    // The lift sparks every third frame, waiting or moving.
    ASSERT_GT(emits.liftFrames.size(), samples.size() / 3 - 2);
    for (size_t i = 1; i < emits.liftFrames.size(); ++i)
        EXPECT_EQ(emits.liftFrames[i] - emits.liftFrames[i - 1], 3) << "emission " << i;
    // door01 sparks on every frame it opens, and not once it has opened.
    int doorMovingFrames = 0, doorLastMoving = -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].doorMoving) {
            ++doorMovingFrames;
            doorLastMoving = int(i);
        }
    ASSERT_GT(doorMovingFrames, 60) << "door01 never opened";
    ASSERT_LT(doorLastMoving + 100, int(samples.size())) << "door01 is still opening";
    ASSERT_FALSE(emits.door01Frames.empty());
    EXPECT_NEAR(int(emits.door01Frames.size()), doorMovingFrames, 1);
    EXPECT_LE(emits.door01Frames.back(), doorLastMoving + 1) << "door01 sparked once it had opened";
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

enum {
    KEY_F9 = 67,
    KEY_J = 36,   // cross
    KEY_G = 34,   // triangle
    KEY_K = 37,   // square
    KEY_O = 24,   // down
    KEY_3 = 4,    // R1
    KEY_C = 46,   // select, bound by the test's controls file
    KEY_F1 = 59,  // start
};

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// Taps of one key, every six frames from the frame given.
std::string Taps(int frame, int key, int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += Tap(frame + 6 * i, key);
    return script;
}

// The editors' work in a running level, by player 1's keys: the Object Editor takes the lift, turns its
// "Anim Speed" up and saves; the Anim Editor gives door02 a record that plays it on a loop, saves, and dumps
// a cube map whose six faces the main routine writes after their frames. The next run plays both files.
TEST_F(SceneryRun, TheEditorsSaveBothFilesAndDumpSixFacesThatTheNextRunPlays) {
    // The default map puts select on R2's key (with start): the chords need a key of their own.
    ControlsCodes codes;
    for (int player = 0; player < 2; ++player)
        for (int i = 0; i < 24; ++i) codes[size_t(player)][size_t(i)] = ZeControlMapDefaults[player].code[i];
    codes[0][21] = KEY_C;
    dir.Write("controls.txt", ControlsTextWrite(codes).text);

    // F9; cross enters the Object Editor (the chooser's first row); cross takes the lift under the cursor;
    // square opens the options; down, cross: "Anim Properties..."; R1 steps "Anim Speed" up; triangle back;
    // five down to "Save Objects", cross; triangle closes "Saved OK", triangle the options; start leaves.
    std::string pads = Tap(10, KEY_F9) + Tap(20, KEY_J) + Tap(30, KEY_J) + Tap(40, KEY_K) + Tap(50, KEY_O) +
                       Tap(60, KEY_J) + Tap(70, KEY_3) + Tap(80, KEY_G) + Taps(90, KEY_O, 5) + Tap(130, KEY_J) +
                       Tap(140, KEY_G) + Tap(150, KEY_G) + Tap(160, KEY_F1);
    // Two down to the Anim Editor, cross; select with R1 twice: door01, then door02; cross gives it a record;
    // square, three down to "Switch Properties...", cross, cross on "Switch Type...", twelve down to
    // "Override PlayCont", cross; triangle back to the options; down to "Save Params", cross; triangle
    // closes "Saved OK"; two down to "Dump Cube Map", cross; after the faces start leaves, triangle closes.
    pads += Taps(170, KEY_O, 2) + Tap(190, KEY_J) + "200 key " + std::to_string(KEY_C) + " down\n" +
            Taps(202, KEY_3, 2) + "216 key " + std::to_string(KEY_C) + " up\n" + Tap(220, KEY_J) + Tap(230, KEY_K) +
            Taps(240, KEY_O, 3) + Tap(260, KEY_J) + Tap(270, KEY_J) + Taps(280, KEY_O, 12) + Tap(360, KEY_J) +
            Tap(370, KEY_G) + Tap(380, KEY_O) + Tap(390, KEY_J) + Tap(400, KEY_G) + Taps(410, KEY_O, 2) +
            Tap(430, KEY_J) + Tap(520, KEY_F1) + Tap(530, KEY_G);
    float savedSpeed = 0.0f;
    int savedObject = -1, savedType = -1, openAtEnd = -1;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        if (value == 135 && ObjectEditInUse(0)) savedSpeed = ObjectEditSettingsAt(0)->animSpeed;
        if (value == 395 && AnimEditor.record >= 0) {
            savedObject = AnimParamsTable[AnimEditor.record].object;
            savedType = AnimParamsTable[AnimEditor.record].switchType;
        }
        openAtEnd = EditorOpen;
    };
    ReportCapture capture;
    ASSERT_EQ(RunStory(560, pads), 0);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(capture.Count("Saved OK"), 2) << capture.All();
    EXPECT_GT(savedSpeed, 0.05f) << "the lift's speed was not turned up";
    EXPECT_EQ(savedObject, kDoor02);
    EXPECT_EQ(savedType, SCENERY_OVERRIDE_PLAYCONT);
    EXPECT_EQ(openAtEnd, 0);
    EXPECT_TRUE(FileExists(dir.File("levels/chapter01/c01_a.obj")));
    EXPECT_TRUE(FileExists(dir.File("levels/chapter01/c01_a.anm")));
    for (int face = 1; face <= 6; ++face)
        EXPECT_TRUE(FileExists(dir.File("dump/cub000_" + std::to_string(face) + ".bmp"))) << face;
    EXPECT_FALSE(FileExists(dir.File("dump/cub000_7.bmp")));
    EXPECT_FALSE(FileExists(dir.File("dump/cub001_1.bmp")));

    // The next run reads both files as saved: the lift at its new speed, door02 looping.
    float speed = 0.0f;
    int type = -1, door02Wraps = 0;
    float door02Time = 0.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !ObjectEditInUse(0)) return;
        speed = ObjectEditSettingsAt(0)->animSpeed;
        const int record = AnimParamsFind(kDoor02);
        type = record >= 0 ? AnimParamsTable[record].switchType : -1;
        if (const ZeGScnInstAnim* door = record >= 0 ? AnimParamsObject(record) : nullptr) {
            door02Wraps += door->time < door02Time;
            door02Time = door->time;
        }
    };
    ASSERT_EQ(RunStory(300, ""), 0);
    EXPECT_FLOAT_EQ(speed, savedSpeed);
    EXPECT_EQ(type, SCENERY_OVERRIDE_PLAYCONT);
    EXPECT_GE(door02Wraps, 2) << "door02 does not loop";
}

}  // namespace
