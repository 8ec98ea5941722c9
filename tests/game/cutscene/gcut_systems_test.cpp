// The sub-systems a playing copy drives: the camera system's cuts and blends, the debris directions, and
// the binding of rigid entries, locator types and triggers at fix-up.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/cutscene/gcut_fixture.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"

namespace {

constexpr float kPi = 3.14159265f;

// A turn of `degrees` about y with the position.
CutMatrix TurnedAt(float degrees, float x, float y, float z) {
    const float c = std::cos(degrees * kPi / 180.0f), s = std::sin(degrees * kPi / 180.0f);
    CutMatrix m = CutTranslation(x, y, z);
    // Row 0 becomes (c, 0, -s) and row 2 (s, 0, c). At 90 degrees the x axis points along -z and
    // the z axis along +x.
    m.m[0] = c;
    m.m[2] = -s;
    m.m[8] = s;
    m.m[10] = c;
    return m;
}

// The angle (degrees) between the x axis and the matrix's first row: its turn about y.
float TurnOf(const ZeMtx& m) { return std::atan2(-m.m[0][2], m.m[0][0]) * 180.0f / kPi; }

TEST_F(GCutTest, ACutLessThanAFrameAheadShowsTheFrameBeforeItUnblended) {
    // Camera 0 follows the time (x = t); camera 1 stands at x = 500; the cut to it comes at 50.5.
    CutFile file = TimedCameraFile(100.0f);
    file.cameras.push_back(CutCamera{CutTranslation(500, 0, 0), 0, -1});
    file.hasCuts = true;
    // Times and cameras are parallel lists: camera 0 from frame 1, camera 1 from 50.5.
    file.cuts = {{1.0f, 50.5f}, {0, 1}};
    ZeGCutDef* def = Load(file);
    ASSERT_NE(def, nullptr) << reports.All();
    ZeGCutInstance* instance = Create(def);
    ASSERT_NE(instance, nullptr);
    instZeGCutStart(instance);
    // At 49.4 the cut is 1.1 frames away and the camera plays normally. At 50.0 and 50.4 it is
    // less than one frame away, so camera 0 is held at 50.5 - 1 = 49.5 instead of being shown
    // between the two cameras. At 51.0 the cut has passed.
    const struct {
        float t;
        float x;
    } frames[] = {{1.0f, 1.0f}, {40.0f, 40.0f}, {49.4f, 49.4f}, {50.0f, 49.5f}, {50.4f, 49.5f}, {51.0f, 500.0f}};
    for (const auto& frame : frames) {
        // The camera system is called directly, without ZeGCutUpdateAll to move the instance's
        // time, so the test sets the previous time itself.
        instance->previousTime = frame.t;
        instZeGCutCamSysUpdate(instance, frame.t);
        EXPECT_NEAR(ZeGCutCameraMatrix.m[3][0], frame.x, 1e-3f) << "t = " << frame.t;
    }
}

TEST_F(GCutTest, BlendsTurnFromTheSourceOnTheShorterArcKeepingThePosition) {
    // Camera 0 faces along z at the origin; camera 1 is turned 90 degrees at x = 10, blended in from
    // camera 0 by an event at 10. The cut to camera 1 comes at 10.
    struct Case {
        const char* name;
        float duration;
        float t;
        float turn;  // degrees
    };
    // The share of the blend done is (t - 10) / |duration|. At 20 with a duration of 20 it is 0.5,
    // giving 45 of the 90 degrees. A negative duration runs the other way, from camera 1 towards
    // the source: at 15 the share is 0.25 and the turn 90 * 0.75 = 67.5. Once the time is used up,
    // either kind rests on camera 1 at 90.
    const Case cases[] = {
        {"at the start", 20.0f, 10.0f, 0.0f},
        {"halfway halves the angle", 20.0f, 20.0f, 45.0f},
        {"past the end rests on the camera", 20.0f, 40.0f, 90.0f},
        {"0.01 switches at once", 0.01f, 10.0f, 90.0f},
        {"0 switches at once", 0.0f, 10.0f, 90.0f},
        {"reversed, a quarter in", -20.0f, 15.0f, 67.5f},
        {"reversed, run out", -20.0f, 31.0f, 90.0f},
    };
    for (const Case& c : cases) {
        CutFile file;
        file.cameraSystem = true;
        file.cameras = {CutCamera{CutMatrix{}, 0, -1}, CutCamera{TurnedAt(90.0f, 10, 0, 0), 0, -1}};
        file.hasCuts = true;
        file.cuts = {{1.0f, 10.0f}, {0, 1}};
        file.hasBlends = true;
        file.blends = {CutBlend{0, 10.0f, c.duration, 1}};
        // Each case loads over the one before. That is allowed only because the previous instance
        // is destroyed at the end of the loop body and nothing refers to the old definition any
        // more.
        fill = buffer;
        ZeGCutDef* def = Load(file);
        ASSERT_NE(def, nullptr) << c.name << reports.All();
        ZeGCutInstance* instance = Create(def);
        ASSERT_NE(instance, nullptr) << c.name;
        instZeGCutStart(instance);
        // An update before the cut makes camera 0 current first, so the second update really
        // crosses the cut and meets the blend event.
        instZeGCutCamSysUpdate(instance, 1.0f);
        instance->previousTime = c.t;
        instZeGCutCamSysUpdate(instance, c.t);
        EXPECT_NEAR(TurnOf(ZeGCutCameraMatrix), c.turn, 0.05f) << c.name;
        // Only the rotation is blended. The position is camera 1's x of 10 from the first blended
        // frame, though the source stands at 0.
        EXPECT_NEAR(ZeGCutCameraMatrix.m[3][0], 10.0f, 1e-4f) << c.name;
        // The blended rotation stays a rotation.
        const float* row = ZeGCutCameraMatrix.m[0];
        // Blending matrix entries one by one would shorten the row: halfway through a 90 degree
        // turn its squared length would be 0.5, not 1.
        EXPECT_NEAR(row[0] * row[0] + row[1] * row[1] + row[2] * row[2], 1.0f, 1e-4f) << c.name;
        // Create put the instance on the fixture's list, and TearDown destroys and frees whatever
        // is there. It is taken off here so that this does not happen twice.
        ZeGCutInstDestroy(instance);
        instances.pop_back();
        instance->~ZeGCutInstance();
        ZE_FREE(instance);
    }
}

TEST_F(GCutTest, ACurrentCameraBeyondTheCountIsReportedAndLeavesTheMatrix) {
    ZeGCutDef* def = Load(TimedCameraFile(100.0f));
    ASSERT_NE(def, nullptr);
    ZeGCutInstance* instance = Create(def);
    instZeGCutStart(instance);
    // Cleared first, so that it can only be 1 afterwards if the update published a matrix.
    ZeGCutCameraValid = 0;
    // The file has a single camera, so 0 is the one valid index.
    instance->camera->current = 5;
    instZeGCutCamSysUpdate(instance, 10.0f);
    EXPECT_TRUE(reports.Has("instZeGCutCamSysUpdate: internal error"));
    EXPECT_EQ(ZeGCutCameraValid, 0);
}

TEST(GCutDebrisDirection, UpAndDownStayWorldAxesTheOthersTurnWithTheLocator) {
    // The locator turned 90 degrees about y: its -x points along +z, its +z along +x.
    ZeMtx turned;
    // The position is not zero, so a result that took it in by mistake would miss the expected
    // unit axes.
    const CutMatrix m = TurnedAt(90.0f, 3, 4, 5);
    memcpy(&turned, m.m, sizeof turned);
    // With this turn, codes 3 and 4 are the locator's -x and +x, and 7 and 8 its +z and -z. Codes
    // 0, 1 and 6 give up, 2 and 5 down, and codes outside the known ones, such as 9 and -1, fall
    // back to up.
    const struct {
        int code;
        ZeVec3 direction;
    } cases[] = {{0, {0, 1, 0}}, {1, {0, 1, 0}}, {2, {0, -1, 0}}, {3, {0, 0, 1}}, {4, {0, 0, -1}}, {5, {0, -1, 0}},
                 {6, {0, 1, 0}}, {7, {1, 0, 0}}, {8, {-1, 0, 0}}, {9, {0, 1, 0}}, {-1, {0, 1, 0}}};
    for (const auto& c : cases) {
        ZeVec3 out{};
        ZeGCutDebrisDirection(c.code, &turned, &out);
        EXPECT_NEAR(out.x, c.direction.x, 1e-5f) << "code " << c.code;
        EXPECT_NEAR(out.y, c.direction.y, 1e-5f) << "code " << c.code;
        EXPECT_NEAR(out.z, c.direction.z, 1e-5f) << "code " << c.code;
    }
}

TEST(GCutDebrisEmission, WholeParticlesLeaveTheAccumulatorAndTheFractionCarries) {
    // The counts can be traced by adding the rate, rounding up and carrying the rest, which may be
    // negative. At 2.5: emit 3 and carry -0.5, then reach 2.0, emit 2 and carry 0. At 0.25 one
    // particle leaves -0.75, which takes three more frames to pay off.
    const struct {
        float rate;
        std::vector<int> counts;
    } cases[] = {
        {2.5f, {3, 2, 3, 2}},     {1.0f, {1, 1, 1, 1}}, {0.5f, {1, 0, 1, 0}},
        {0.25f, {1, 0, 0, 0, 1}}, {1e9f, {4096, 4096}},  // a damaged rate is capped and its backlog dropped
    };
    for (const auto& c : cases) {
        // One accumulator serves all frames of a case, since the carried fraction is what is being
        // tested; a new one for each case keeps them apart.
        float accumulator = 0.0f;
        std::vector<int> counts;
        for (size_t f = 0; f < c.counts.size(); ++f) counts.push_back(ZeGCutEmitCount(&accumulator, c.rate));
        EXPECT_EQ(counts, c.counts) << "rate " << c.rate;
    }
    // After a capped frame the excess must be gone. A low rate then emits 1, as it would from an
    // empty accumulator, where a kept backlog would give a full 4096 again.
    float accumulator = 0.0f;
    ZeGCutEmitCount(&accumulator, 1e9f);
    EXPECT_EQ(ZeGCutEmitCount(&accumulator, 0.5f), 1);
}

// --- Fix-up against scenes loaded on the null device.

class GCutFixUp : public RenderTest {
protected:
    static constexpr int kBytes = 1 << 20;

    void SetUp() override {
        RenderTest::SetUp();
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        memset(buffer, 0, kBytes);
        fill = buffer;
        end = buffer + kBytes;
        ZeGCutGameHooks = {};
    }
    void TearDown() override {
        // The order matters: the instance and the scenes were built in the buffer, so both are
        // released before it is freed, and the base fixture goes last. The hooks are global and
        // would otherwise carry over to the next test.
        if (instance) ZeGCutInstDestroy(instance);
        ZeGCutGameHooks = {};
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }
    ZeGScn* Scene(const char* name, const std::vector<FixtureThing>& things) {
        dir.Write(name, WriteGsc(FixtureThingScene(things)).bytes);
        ZeGScn* scene = ZeGScnLoad(&fill, end, name);
        EXPECT_NE(scene, nullptr) << reports.All();
        return scene;
    }
    ZeGCutDef* Load(const CutFile& file) {
        dir.Write("scene.cut", CutFileBuild(file).bytes);
        ZeGCutDef* def = ZeGCutLoad("scene.cut", &fill, end, 0);
        EXPECT_NE(def, nullptr) << reports.All();
        return def;
    }
    static ZeMtx MatrixOf(ZeGScn* scene, const char* name) {
        // An object that is not found gives an all-zero matrix, which the non-zero positions
        // expected by the tests expose. A handle may refer to either of two object forms; objNew
        // is used when it is set.
        ZeSpecial handle{};
        if (!ZeSpecialFind(scene, &handle, name, 0)) return {};
        return handle.objNew ? handle.objNew->matrix : handle.obj->matrix;
    }

    uint8_t* buffer = nullptr;
    uint8_t* fill = nullptr;
    uint8_t* end = nullptr;
    // The instance's memory belongs to the fixture, so it is destroyed but never passed to
    // ZE_FREE. The pointer below is set only after a successful create, which keeps TearDown away
    // from storage that was never set up.
    ZeGCutInstance storage{};
    ZeGCutInstance* instance = nullptr;
};

TEST_F(GCutFixUp, RigidEntriesBindByNameInEitherSceneAndMoveTheirObjects) {
    ZeGScn* level = Scene("level.gsc", {{"box", {0, 0, 0}}, {"crate", {1, 0, 0}}});
    ZeGScn* shared = Scene("shared.gsc", {{"lamp", {0, 2, 0}}});
    ASSERT_TRUE(level && shared);
    CutFile file;
    file.rigidSystem = true;
    const struct {
        const char* name;
        CutMatrix matrix;
    } named[] = {
        {"box", CutTranslation(5, 0, 0)}, {"lamp", CutTranslation(0, 7, 0)}, {"ghost", CutTranslation(9, 9, 9)}};
    for (const auto& entry : named) {
        CutRigid rigid;
        rigid.name = entry.name;
        rigid.matrix = entry.matrix;
        file.rigid.push_back(rigid);
    }
    for (CutRigid& entry : file.rigid) entry.flags = ZE_GCUTRIGID_VISIBLE;
    ZeGCutDef* def = Load(file);
    ASSERT_NE(def, nullptr);
    // Each name may be found in either scene: box is in the first and lamp in the second. The
    // ghost is in neither; it is reported and left unbound, and the other entries still bind and
    // play.
    ZeGCutFixUp(def, level, shared, nullptr, 0);
    const ZeGCutRigidEntry* entries = def->rigid->entries.get();
    EXPECT_EQ(entries[0].scene.get(), level);
    EXPECT_EQ(entries[1].scene.get(), shared);
    EXPECT_FALSE(entries[2].flags & ZE_GCUTRIGID_BOUND);
    EXPECT_TRUE(reports.Has("cannot fixup rigid object <ghost>"));
    ASSERT_EQ(instZeGCutCreate(def, &storage, "scene", nullptr, nullptr, &fill, end), 1) << reports.All();
    instance = &storage;
    instZeGCutStart(instance);
    // The first update after a start leaves the time at 1 but still places the bound objects.
    ZeGCutUpdateAll(0, 0, 1.0f);
    EXPECT_FLOAT_EQ(MatrixOf(level, "box").m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(MatrixOf(shared, "lamp").m[3][1], 7.0f);
    // The crate has no entry in the cut-scene, so it must keep the place its scene gave it.
    EXPECT_FLOAT_EQ(MatrixOf(level, "crate").m[3][0], 1.0f);
}

TEST_F(GCutFixUp, LocatorTypesBindByTheirKindAndTriggersByName) {
    // The table ends at the row with a null name. A game type's bound value is its row number, so
    // spark gives 1, and the differing capital does not matter.
    static const ZeGCutLocTypeRow rows[] = {{"Dust", nullptr}, {"Spark", nullptr}, {nullptr, nullptr}};
    ZeGCutGameHooks.locatorTypes = rows;
    // The hook's answer is stored as it is, so door becomes 7, and -1 means the name is unknown.
    ZeGCutGameHooks.locatorLookup = [](const char* name) { return strcmp(name, "door") == 0 ? 7 : -1; };
    CutFile file;
    file.locatorSystem = true;
    file.locatorTypes = {{"smoke", ZE_GCUTLOCTYPE_DEBRIS},
                         {"spark", ZE_GCUTLOCTYPE_GAME},
                         {"rain", ZE_GCUTLOCTYPE_GAME},
                         {"door", ZE_GCUTLOCTYPE_LOOKUP},
                         {"wall", ZE_GCUTLOCTYPE_LOOKUP}};
    file.locators = {CutLocator{}};
    file.triggerSystem = true;
    file.triggers = {"beta", "gamma"};
    ZeGCutDef* def = Load(file);
    ASSERT_NE(def, nullptr);
    // Trigger names are read from the start of fixed-size records, and a trigger binds to the
    // record's index: beta is in the second record, so it gets 1.
    uint8_t source[2 * ZE_GCUT_TRIGGER_SOURCE_RECORD] = {};
    strcpy(reinterpret_cast<char*>(source), "alpha");
    strcpy(reinterpret_cast<char*>(source + ZE_GCUT_TRIGGER_SOURCE_RECORD), "beta");
    ZeGCutFixUp(def, nullptr, nullptr, source, 2);
    const ZeGCutLocType* types = def->locators->types.get();
    // The debris type keeps -1 because it is not looked up by name, while rain and wall are looked
    // up and not found.
    const struct {
        const char* name;
        int bound;
    } expected[] = {{"smoke", -1}, {"spark", 1}, {"rain", -1}, {"door", 7}, {"wall", -1}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(types[i].bound, expected[i].bound) << expected[i].name;
    EXPECT_TRUE(def->flags & ZE_GCUTDEF_GAME_LOOKUP);
    EXPECT_TRUE(reports.Has("cannot fixup locator <rain>"));
    const ZeGCutTrigRecord* triggers = def->triggers->records.get();
    EXPECT_EQ(triggers[0].bound, 1);
    EXPECT_EQ(triggers[1].bound, -1);
    EXPECT_TRUE(reports.Has("Unable to find trigger <gamma>"));
}

}  // namespace
