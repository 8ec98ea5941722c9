// Animated scenery: the switch types on a scene's animation states, the scene slots, the attachments by
// rate, and the parameter file.
#include <cmath>
#include <limits>

#include "editors/objects/animparams.h"
#include "editors/objects/animparamsfile.h"
#include "editors/objects/objects_fixture.h"
#include "engine/core/zefile_pc.h"
#include "support/objects_file.h"

namespace {

// Checks how parameter records drive a scene's animated objects: by switches, by the player's
// distance, and through particles attached to them. Records in AnimParamsTable belong to a scene
// slot and take effect only once the slot has parameters and AnimParamsApply has run;
// AnimObjectsAttachmentsUpdate then works on the scene frame by frame. The fixture puts its scene
// in slot 0 and points the editors' files at chapter01/c01_a. The file tests decode bytes built
// field by field and encode the table again to compare it. Table, slots, switches and file
// location are global, so the fixture clears what a test leaves behind.
class AnimParamsTest : public ObjectsTest {
protected:
    // The base has to run first, since the slot and the file location both take the scene it
    // provides.
    void SetUp() override {
        ObjectsTest::SetUp();
        AnimParamsClear();
        AnimParamsSceneSet(0, scene);
        AnimParamsFrameCounter = 0.0f;
        EditorFileLocationsSet("chapter01", "c01_a", scene);
    }
    // The slot and the file location give up their scene pointers before the base takes the scene
    // down.
    void TearDown() override {
        AnimParamsClear();
        AnimParamsSceneSet(0, nullptr);
        EditorFileLocationsSet(nullptr, nullptr, nullptr);
        ObjectsTest::TearDown();
    }
    // Gives the number of records taken, or -1 when the file is refused.
    int Decode(const FieldFile& file) {
        const ExactBlock exact = ExactBytes(file.bytes);
        return AnimParamsDecode(exact.data(), int(exact.size()), "test.anm", scene);
    }
    // Turns the current table into file bytes, which makes it a snapshot: two equal strings mean
    // that nothing the file stores has changed. The static buffer is shared by all calls, so the
    // result is copied out; a failed encode gives an empty string.
    static std::string Encoded() {
        static uint8_t out[ANIM_FILE_MAX];
        const int bytes = AnimParamsEncode(out, int(sizeof out));
        return bytes < 0 ? std::string() : std::string(reinterpret_cast<const char*>(out), size_t(bytes));
    }
};

// The switch types on door01's animation state, frame by frame: 's' sets global switch 5 before the
// frame, 'o' clears it, 'n' puts player 1 within the radius (3), '.' none.
TEST_F(AnimParamsTest, TheSwitchTypesDriveTheScenesAnimationState) {
    struct Case {
        int type;
        bool runningBefore;
        // One character a frame, matched by the character at the same place in the expected
        // string, where R is running. A switch set by 's' stays set until an 'o', but the player
        // is near only in the frames marked 'n'.
        const char* inputs;
        const char* running;
        bool continuous;  // the continuous bit at the end
    };
    // Types 1 to 3 show the pattern with the switch. Type 1 runs just while it is set, so ".so"
    // gives ".R."; type 3 keeps running after it is cleared and gives ".RR" with the continuous
    // bit. Types 4 to 6 answer to the player's distance: type 4 stops when the player leaves,
    // types 5 and 6 go on.
    const Case cases[] = {
        {0, true, "...", "RRR", false},    // left alone
        {0, false, "...", "...", false},
        {1, false, ".so", ".R.", false},
        {2, false, ".s.", ".RR", false},   // a cycle started
        {3, false, ".so", ".RR", true},
        {4, false, ".n.", ".R.", false},
        {5, false, "n..", "RRR", false},
        {6, false, ".n.", ".RR", true},
        {7, false, "...", "...", false},   // terrain types do nothing to scenery
        {8, true, "...", "RRR", false},
        {9, false, "...", "...", false},
        {10, true, "...", "...", false},   // forced: held at its first frame
        {11, false, "...", "RRR", false},
        {12, false, "...", "RRR", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AnimParamsClear();
        // A switch left on by the previous row would start this one a frame early.
        memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
        const int record = AnimParamsNew(0);
        ASSERT_GE(record, 0);
        AnimObjectParams& r = AnimParamsTable[record];
        r.switchType = c.type;
        // Each row gets both a switch id and a radius; the type decides which of them counts.
        r.switchId = 5;
        r.switchVar = 3.0f;
        // Set by hand because no file was decoded here, and apply passes over a slot without it.
        AnimSceneSlots[0].hasParams = 1;
        AnimParamsApply();
        ZeGScnInstAnim& e = SceneAnim(0);
        // Neither the start of the clip nor 1.0, so a restart can be told from a time left alone.
        e.time = 7.0f;
        // Assigning the whole word also removes the continuous bit that an earlier row may have
        // set.
        e.flags = c.runningBefore ? uint32_t(SCENERY_RUNNING) : 0u;
        Player(0, ZeVec3{100, 0, 0});
        std::string got;
        for (const char* in = c.inputs; *in; ++in) {
            if (*in == 's') DebrisGlobalSwitches[5] = 1;
            if (*in == 'o') DebrisGlobalSwitches[5] = 0;
            // Object 0 stands at x 4, so x 5 is within the radius of 3 and x 100 far outside it.
            PlayerSlots[0]->pos = *in == 'n' ? ZeVec3{5, 0, 0} : ZeVec3{100, 0, 0};
            AnimObjectsAttachmentsUpdate(1.0f);
            got += (e.flags & SCENERY_RUNNING) ? 'R' : '.';
        }
        EXPECT_EQ(got, c.running);
        EXPECT_EQ(bool(e.flags & SCENERY_CONTINUOUS), c.continuous);
        // A cycle starts at 1.0; the override holds the first frame; the terrain types leave the time.
        const float time = c.type == 2 || c.type == 10 ? 1.0f : 7.0f;
        // Types 8, 11 and 12 run for three frames and still show 7.0: this update sets the flags
        // but does not advance the time of a running object.
        if (c.type == 2 || c.type >= 7) {
            EXPECT_EQ(e.time, time);
        }
    }
}

TEST_F(AnimParamsTest, OnlyAppliedSlotsRunAndTheEditorHoldsItsRecordAtTheStart) {
    const int record = AnimParamsNew(1);
    ASSERT_GE(record, 0);
    AnimParamsTable[record].switchType = SCENERY_OVERRIDE_PLAY;
    ZeGScnInstAnim& e = SceneAnim(1);
    e.time = 4.0f;
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_FALSE(e.flags & SCENERY_RUNNING) << "no file gave the slot parameters: not applied";
    AnimSceneSlots[0].hasParams = 1;
    AnimParamsApply();
    EXPECT_EQ(AnimSceneSlots[0].applied, 1);
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_TRUE(e.flags & SCENERY_RUNNING);
    // The held record is still set to play by override, yet its time goes from 4.0 to 1.0 on the
    // next update, so holding wins over the switch type.
    AnimParamsHeldRecord = record;
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_EQ(e.time, 1.0f);
    // The scene's slot dropped: its records go.
    AnimParamsDropScene(0);
    EXPECT_EQ(AnimParamsCount, 0);
    // The held index must go with the records, or it would go on naming a freed entry. Object -1
    // marks the entry as free.
    EXPECT_EQ(AnimParamsHeldRecord, -1);
    EXPECT_EQ(AnimParamsTable[record].object, -1);
}

TEST_F(AnimParamsTest, AttachmentsEmitByTheSecondAndOnlyWhileShown) {
    const int record = AnimParamsNew(0);
    AnimObjectParams& r = AnimParamsTable[record];
    r.attachments.particleCount = 2;
    SceneryNameCopy(r.attachments.particleNames[0], "spark");
    SceneryNameCopy(r.attachments.particleNames[1], "smoke");
    // No particle type is known yet; it has to be found from the name before the first emit.
    r.attachments.particleTypes[0] = r.attachments.particleTypes[1] = -1;
    r.attachments.particleRates[0] = 20;
    r.attachments.particleRates[1] = 30;
    r.attachments.particleOnlyOnMoving[1] = 1;
    r.attachments.particleOffsets[0] = ZeVec3{0, 1, 0};
    AnimSceneSlots[0].hasParams = 1;
    AnimParamsApply();
    ZeGScnInstAnim& e = SceneAnim(0);
    // Not running, so the second attachment, marked as only on moving, must stay silent.
    e.flags = 0;
    AnimObjectsAttachmentsUpdate(1.0f);
    ASSERT_EQ(emits.size(), 1u) << "the only-on-moving one waits";
    EXPECT_EQ(emits[0].type, spark);
    // The count handed on is the rate for a whole second, and the frame's length goes beside it:
    // 20 a second over 1/60 second is a third of a particle, which a whole count per frame could
    // not express.
    EXPECT_EQ(emits[0].count, 20);
    EXPECT_FLOAT_EQ(emits[0].seconds, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(emits[0].point.x, 4.0f);
    EXPECT_FLOAT_EQ(emits[0].point.y, 1.0f);
    e.flags = SCENERY_RUNNING;
    e.time = 5.0f;
    emits.clear();
    AnimObjectsAttachmentsUpdate(2.0f);
    ASSERT_EQ(emits.size(), 2u);
    // An update of 2.0 is two frames long, so it emits for 2/60 second.
    EXPECT_FLOAT_EQ(emits[1].seconds, 2.0f / 60.0f);
    // The running flag is still set here; reaching the last frame is enough to count as not
    // moving.
    e.time = CLIP_FRAMES;  // at its end: no longer moving
    emits.clear();
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_EQ(emits.size(), 1u);
    // Hidden, nothing.
    Instance(1).flags = 0;
    emits.clear();
    AnimObjectsAttachmentsUpdate(1.0f);
    EXPECT_TRUE(emits.empty());
}

TEST_F(AnimParamsTest, ParameterFilesRoundTripAndBadOnesAreRefused) {
    AnmFileDesc d;
    AnmRecordDesc one;
    one.object = 1;
    one.switchType = 12;
    one.switchVar = 2;
    one.particles = {SceneryParticleDesc{"spark", 20, 1}};
    // Sixteen characters fill the name field with no room for a terminator, which is why the check
    // below compares 16 bytes and not a string.
    one.sounds = {ScenerySoundDesc{"0123456789abcdef", 1, 50}};
    one.gravity = -0.02f;
    one.tension = 0.3f;
    one.damping = 0.1f;
    AnmRecordDesc two;
    two.object = 0;
    // The highest id that is accepted; 256 is refused further down.
    two.switchId = 255;
    // The records name object 1 before object 0, and the table must keep the file's order.
    d.records = {one, two};
    const FieldFile file = AnmFile(d);
    ASSERT_EQ(file.bytes.size(), size_t(ANIM_FILE_HEADER + 2 * ANIM_FILE_RECORD));
    ASSERT_EQ(Decode(file), 2);
    EXPECT_EQ(AnimParamsCount, 2);
    EXPECT_EQ(AnimSceneSlots[0].hasParams, 1);
    const AnimObjectParams& r = AnimParamsTable[0];
    EXPECT_EQ(r.object, 1);
    EXPECT_EQ(r.switchType, 12);
    EXPECT_EQ(r.attachments.particleRates[0], 20);
    EXPECT_EQ(r.attachments.particleTypes[0], -1);
    EXPECT_EQ(memcmp(r.attachments.soundNames[0], "0123456789abcdef", 16), 0);
    EXPECT_EQ(r.sceneSlot, 0);
    EXPECT_TRUE(Encoded() == file.bytes);
    // An empty table (the full one has a test of its own).
    EXPECT_EQ(Decode(AnmFile(AnmFileDesc{})), 0);
    EXPECT_EQ(AnimParamsCount, 0);
    EXPECT_EQ(AnimSceneSlots[0].hasParams, 0);
    EXPECT_TRUE(Encoded() == AnmFile(AnmFileDesc{}).bytes);
    // Puts the good table back, so that each refusal below can be shown to leave it as it was.
    ASSERT_EQ(Decode(file), 2);
    const std::string before = Encoded();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const char* field;
        int value;
        bool asNan;
        const char* report;
    };
    // Each row spoils one field of the good file. The scene has two animated objects, so index 2
    // is the first outside; naming object 1 in the second record repeats the first one's; and a
    // count of 3 is within the limit but does not fit the bytes present.
    const Case cases[] = {
        {"bad tag", "tag", 0x4E415158, false, "not a scenery parameter file"},
        {"bad version", "version", 9, false, "not a scenery parameter file"},
        {"count 65", "count", 65, false, "record count 65"},
        {"count -1", "count", -1, false, "record count -1"},
        {"count past the records", "count", 3, false, "bytes where 3 records"},
        {"an object outside the list", "r0.object", 2, false, "record 0: scene object"},
        {"an object named twice", "r1.object", 1, false, "record 1: scene object (named twice)"},
        {"particles 9", "r0.particle count", 9, false, "record 0: particle count"},
        {"switch type 13", "r1.switch type", 13, false, "record 1: switch type"},
        {"switch id 256", "r1.switch id", 256, false, "record 1: switch id"},
        {"an offset not a number", "r0.particle offsets", 0, true, "record 0: particle offsets"},
        {"tension not a number", "r1.tension", 0, true, "record 1: bounce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that only one field is wrong at a time.
        FieldFile bad = file;
        if (c.asNan)
            bad.PutFloat(c.field, nan);
        else
            bad.PutInt(c.field, c.value);
        ReportCapture capture;
        EXPECT_EQ(Decode(bad), -1);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
        EXPECT_TRUE(capture.Has("test.anm"));
        EXPECT_TRUE(Encoded() == before);
    }
    // One byte short and one byte over: the length has to match the record count exactly.
    for (std::string bytes : {file.bytes.substr(0, file.bytes.size() - 1), file.bytes + std::string(1, '\0')}) {
        const ExactBlock exact = ExactBytes(bytes);
        EXPECT_EQ(AnimParamsDecode(exact.data(), int(exact.size()), "test.anm", scene), -1);
        EXPECT_TRUE(Encoded() == before);
    }
}

TEST_F(AnimParamsTest, SixtyFourRecordsFitAndASixtyFifthIsRefused) {
    // A scene of 64 animated objects (the fixture's two, then 62 more entries over the same clip).
    auto* anims = static_cast<ZeGScnInstAnim*>(ZE_ALLOC(64 * int(sizeof(ZeGScnInstAnim))));
    memset(static_cast<void*>(anims), 0, 64 * sizeof(ZeGScnInstAnim));
    ZeGScnInstAnim* old = scene->instanceAnims.get();
    for (int i = 0; i < 64; ++i) {
        anims[i] = old[i % 2];
        anims[i].instance = 1 + i % 2;
    }
    scene->instanceAnims = anims;
    scene->instanceAnimCount = 64;
    AnmFileDesc full;
    for (int i = 0; i < 64; ++i) {
        AnmRecordDesc rec;
        rec.object = i;
        full.records.push_back(rec);
    }
    EXPECT_EQ(Decode(AnmFile(full)), 64);
    EXPECT_EQ(AnimParamsCount, 64);
    ReportCapture capture;
    AnimParamsClear();
    // The table is filled a second time, now through AnimParamsNew, to reach the limit on the
    // editor's own path as well.
    for (int i = 0; i < 64; ++i) ASSERT_GE(AnimParamsNew(i), 0);
    EXPECT_EQ(AnimParamsNew(0), -1);
    EXPECT_TRUE(capture.Has("all 64 parameter records are in use"));
    // The scene gets its own list and count back before the larger one is freed, so the fixture's
    // teardown never meets the temporary array.
    scene->instanceAnims = old;
    scene->instanceAnimCount = 2;
    ZE_FREE(anims);
}

TEST_F(AnimParamsTest, SaveAndLoadUseTheLevelsFileLocation) {
    ASSERT_EQ(AnimParamsNew(1), 0);
    AnimParamsTable[0].switchType = 11;
    ReportCapture capture;
    AnimParamsSave(nullptr, nullptr, 0);
    EXPECT_TRUE(capture.Has("Saved OK"));
    const std::string saved = TempDir::Read(user.File("levels/chapter01/c01_a.anm"));
    EXPECT_TRUE(saved == Encoded());
    // Emptied first, so the switch type 11 found afterwards can only come from the file.
    AnimParamsClear();
    AnimParamsLoad(nullptr, nullptr, 0);
    EXPECT_TRUE(capture.Has("Loaded OK"));
    EXPECT_EQ(AnimParamsTable[0].switchType, 11);
    // Loading also applies the records; no separate AnimParamsApply is needed.
    EXPECT_EQ(AnimSceneSlots[0].applied, 1);
    // A save whose write or close fails says so and keeps the saved file whole.
    AnimParamsTable[0].switchType = 3;
    for (int operation : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        ZePcFileFailSet(operation, -1);
        capture.Clear();
        AnimParamsSave(nullptr, nullptr, 0);
        // The forced failure is lifted right after the save, so it cannot reach the next pass or
        // the load below.
        ZePcFileFailSet(operation, 0);
        EXPECT_TRUE(capture.Has("File Save Error")) << operation << capture.All();
        EXPECT_FALSE(capture.Has("Saved OK")) << operation;
        EXPECT_TRUE(TempDir::Read(user.File("levels/chapter01/c01_a.anm")) == saved) << operation;
    }
    // A missing file keeps the table.
    EditorFileLocationsSet("chapter01", "c01_b", scene);
    AnimParamsLoad(nullptr, nullptr, 0);
    EXPECT_TRUE(capture.Has("File Load Error")) << capture.All();
    EXPECT_EQ(AnimParamsCount, 1);
}

}  // namespace
