// The editable objects' file: written by the fixture writer and by the game, read back, refused when bad,
// written safely, and the options window's save and load by location mode.
#include <cmath>
#include <limits>

#include "editors/objects/objectfile.h"
#include "editors/objects/objects_fixture.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"
#include "game/world/levels.h"
#include "support/objects_file.h"

namespace {

// Compares the game's object file code with an independent writer. Descriptions become file bytes
// through ObjectsFile, the bytes are decoded into the editor's slots, and the slots are then
// checked field by field or encoded again and compared byte for byte. That second encoding also
// serves as a snapshot, to show that a refused file changed nothing. The slots, EditorDataLocation
// and the file failure switches are global, so a test's state lives outside the fixture and has to
// be put back after it.
class ObjectFileTest : public ObjectsTest {
protected:
    // The failure switches and the location outlive the test object, and a failed ASSERT can leave
    // a test before its own resets run. Putting them back here keeps a forced write failure or an
    // odd location mode out of the next test. The base class goes last, as it frees the scene and
    // the terrain.
    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_WRITE | ZE_PC_FAIL_CLOSE, 0);
        EditorDataLocation = EditorDataPlace{};
        ObjectsTest::TearDown();
    }
    // Fills the lists to 8 entries and makes many values depend on the slot or the entry, so that
    // data landing in the wrong slot or at the wrong index shows up as a mismatch.
    static ObjectDesc Full(int slot) {
        ObjectDesc o;
        o.slot = slot;
        o.type = slot % 4;
        o.animSpeed = 0.01f * float(slot + 1);
        o.oscillate = slot & 1;
        o.continuousAtStart = 1;
        o.animPause = 1.5f;
        for (int k = 0; k < 8; ++k) {
            WaypointDesc w;
            w.position[0] = float(slot);
            w.position[1] = float(k);
            w.position[2] = -float(k) * 0.5f;
            w.speed = 0.125f * float(k);
            w.rotation[1] = 0.25f * float(k);
            // The last waypoint's time does not count towards the total, so eight waypoints give 3
            // + 6 x 4 = 27. That must stay at 31 or below, or the reader refuses the file.
            w.time = k == 0 ? 3 : 4;
            o.waypoints.push_back(w);
        }
        o.startOffset = 7;
        o.switchType = 8;
        o.switchId = slot;
        o.switchVar = 2.5f;
        o.switchDelay = 1.25f;
        for (int i = 0; i < 8; ++i) {
            SceneryParticleDesc p;
            // This name is exactly 16 characters and fills its field with no room for a
            // terminator. The last sound name below does the same, while the other sounds have
            // empty names.
            p.name = i == 0 ? "sixteen-chars-ab" : "spark";
            // Runs from -4 to 3, so negative, zero and positive rates are all stored.
            p.rate = i - 4;
            p.onlyOnMoving = i & 1;
            p.offset[0] = float(i);
            p.angleA = int16_t(-1000 * i);
            // The largest value is 3000 x 7 = 21000, which still fits 16 signed bits; a bigger
            // step could wrap and spoil the comparison.
            p.angleB = int16_t(3000 * i);
            o.particles.push_back(p);
            ScenerySoundDesc s;
            s.name = i == 7 ? "0123456789abcdef" : "";
            s.mode = i & 1;
            s.value = 1.0f + float(i);
            s.offset[2] = float(i);
            o.sounds.push_back(s);
        }
        o.gravity = -0.05f;
        o.tension = 0.5f;
        o.damping = 0.25f;
        return o;
    }
    // Every stored field of the slot against the description.
    static void ExpectSlot(const ObjectDesc& o) {
        SCOPED_TRACE(o.slot);
        const ObjectEditSettings& s = *ObjectEditSettingsAt(o.slot);
        EXPECT_TRUE(ObjectEditInUse(o.slot));
        EXPECT_EQ(s.type, o.type);
        EXPECT_EQ(s.animSpeed, o.animSpeed);
        EXPECT_EQ(s.oscillate, o.oscillate);
        EXPECT_EQ(s.continuousAtStart, o.continuousAtStart);
        EXPECT_EQ(s.animPause, o.animPause);
        EXPECT_EQ(s.waypointCount, int(o.waypoints.size()));
        EXPECT_EQ(s.startOffset, o.startOffset);
        int total = 0;
        for (size_t k = 0; k < o.waypoints.size(); ++k) {
            EXPECT_EQ(s.waypointPositions[k].x, o.waypoints[k].position[0]);
            EXPECT_EQ(s.waypointPositions[k].y, o.waypoints[k].position[1]);
            EXPECT_EQ(s.waypointPositions[k].z, o.waypoints[k].position[2]);
            EXPECT_EQ(s.waypointSpeeds[k], o.waypoints[k].speed);
            EXPECT_EQ(s.waypointRotations[k].y, o.waypoints[k].rotation[1]);
            // A time belongs to the stretch between a waypoint and the next one, so the last
            // waypoint's time is neither compared nor added to the total.
            if (k + 1 < o.waypoints.size()) {
                EXPECT_EQ(s.waypointTimes[k], o.waypoints[k].time);
                total += o.waypoints[k].time;
            }
        }
        EXPECT_EQ(s.totalTime, total) << "worked out again";
        EXPECT_EQ(s.switchType, o.switchType);
        EXPECT_EQ(s.switchId, o.switchId);
        EXPECT_EQ(s.switchVar, o.switchVar);
        EXPECT_EQ(s.switchDelay, o.switchDelay);
        const SceneryAttachments& a = s.attachments;
        // The counts are asserted because the loops below index by the description's sizes. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(a.particleCount, int(o.particles.size()));
        ASSERT_EQ(a.soundCount, int(o.sounds.size()));
        for (size_t i = 0; i < o.particles.size(); ++i) {
            // A 16-character name has no terminator in its field, so the length is bounded at 16
            // before the string is made.
            EXPECT_EQ(std::string(a.particleNames[i], strnlen(a.particleNames[i], 16)), o.particles[i].name);
            // Decoding brings in the name only. The type stays -1 until something looks the name
            // up, and the same goes for the sound types below.
            EXPECT_EQ(a.particleTypes[i], -1);
            EXPECT_EQ(a.particleRates[i], o.particles[i].rate);
            EXPECT_EQ(a.particleOnlyOnMoving[i], o.particles[i].onlyOnMoving);
            EXPECT_EQ(a.particleOffsets[i].x, o.particles[i].offset[0]);
            EXPECT_EQ(a.particleAnglesA[i], o.particles[i].angleA);
            EXPECT_EQ(a.particleAnglesB[i], o.particles[i].angleB);
        }
        for (size_t i = 0; i < o.sounds.size(); ++i) {
            EXPECT_EQ(std::string(a.soundNames[i], strnlen(a.soundNames[i], 16)), o.sounds[i].name);
            EXPECT_EQ(a.soundTypes[i], -1);
            EXPECT_EQ(a.soundModes[i], o.sounds[i].mode);
            EXPECT_EQ(a.soundValues[i], o.sounds[i].value);
            EXPECT_EQ(a.soundOffsets[i].z, o.sounds[i].offset[2]);
        }
        EXPECT_EQ(s.playerGravity, o.gravity);
        EXPECT_EQ(s.tension, o.tension);
        EXPECT_EQ(s.damping, o.damping);
        // Decoding alone does not place the object in the terrain. The instance gets its number in
        // ObjectEditSetupAll, which the round trip test calls later.
        EXPECT_EQ(s.terrainInstance, -1);
        EXPECT_EQ(s.previousSampleTime, 0.0f);
    }
    // Passes on the reader's own result: the number of objects read, which is 0 for a file without
    // any, or -1 for a refused file. The name given here is the one the refusal tests look for in
    // the reports.
    static int Decode(const FieldFile& file) {
        const ExactBlock exact = ExactBytes(file.bytes);
        return ObjectEditDecode(exact.data(), int(exact.size()), "test.obj");
    }
    // Copies the encoded slots out of the shared static buffer, so a string kept from an earlier
    // call is not changed by a later one. A failed encode gives an empty string, which then fails
    // the comparison with real file bytes.
    static std::string Encoded() {
        static uint8_t out[OBJECT_FILE_MAX];
        const int bytes = ObjectEditEncode(out, int(sizeof out));
        return bytes < 0 ? std::string() : std::string(reinterpret_cast<const char*>(out), size_t(bytes));
    }
};

TEST_F(ObjectFileTest, FilesRoundTripThroughTheGamesReaderAndWriter) {
    ObjectsFileDesc one;
    ObjectDesc lift;
    lift.slot = 5;
    lift.waypoints = {WaypointDesc{{10, 1, 0}, 0.5f, {0, 0, 0}, 10}, WaypointDesc{{10, 3, 0}, 0.5f, {0, 0, 0}, 1}};
    lift.particles = {SceneryParticleDesc{"spark", -3}};
    one.objects = {lift};
    ObjectsFileDesc full;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) full.objects.push_back(Full(slot));
    // The first description has no objects. Its file is still valid: it is the header alone,
    // decodes to 0 and leaves no slot in use.
    const ObjectsFileDesc* cases[] = {new ObjectsFileDesc(), &one, &full};
    for (const ObjectsFileDesc* d : cases) {
        const FieldFile file = ObjectsFile(*d);
        // Only slots in use take up room in the file, so its length follows from the number of
        // objects.
        ASSERT_EQ(file.bytes.size(), size_t(OBJECT_FILE_HEADER + OBJECT_FILE_SLOT * d->objects.size()));
        ASSERT_EQ(Decode(file), int(d->objects.size()));
        for (const ObjectDesc& o : d->objects) ExpectSlot(o);
        // Counting over the whole range also catches a slot marked in use that the file never
        // named, which ExpectSlot would not visit.
        int used = 0;
        for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) used += ObjectEditInUse(slot);
        EXPECT_EQ(used, int(d->objects.size()));
        // The game writes the same bytes back.
        EXPECT_TRUE(Encoded() == file.bytes);
    }
    delete cases[0];
    // Through a file in the user folder, then set up: the lift stands in the terrain and the scene.
    ASSERT_EQ(Decode(ObjectsFile(one)), 1);
    EXPECT_EQ(ObjectEditWrite("levels\\chapter01\\c01_a.obj"), 1);
    // The decode just before this write found all slots in use from the previous case. A file
    // equal to the one-object description therefore also shows that decoding empties the slots its
    // file leaves out.
    EXPECT_EQ(TempDir::Read(user.File("levels/chapter01/c01_a.obj")), ObjectsFile(one).bytes);
    // Emptied first, so that slot 5 can only come back from the file just written.
    ObjectEditClear();
    EXPECT_EQ(ObjectEditRead("levels\\chapter01\\c01_a.obj"), 1);
    ObjectEditSetupAll();
    EXPECT_NE(ObjectEditSettingsAt(5)->terrainInstance, -1);
    // The scene instance points into the slot's animation record instead of holding a copy of the
    // matrix, so the record has to stay in place for as long as the instance refers to it.
    EXPECT_EQ(Instance(0).overrideMatrix.get(), &ObjectEditAnimAt(5)->matrix);
}

// Each case damages one field of a file that is otherwise good, so the refusal can only come from
// that field. The slots hold a decoded object beforehand, and a refusal must leave them exactly as
// they were.
TEST_F(ObjectFileTest, BadFilesAreRefusedAndTheObjectsKept) {
    ObjectsFileDesc base;
    ObjectDesc o = Full(3);
    // With three waypoints the counted times are 3 and 4. Writing 30 over the first gives 30 + 4 =
    // 34, past the limit of 31, although 30 alone would be under it.
    o.waypoints.resize(3);
    base.objects = {o};
    ASSERT_EQ(Decode(ObjectsFile(base)), 1);
    const std::string before = Encoded();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const char* field;
        int value;         // written as an int at the field (unless the float is set)
        float floatValue;  // a float written instead when not zero
        const char* report;
    };
    // The fixture's full object decodes with 8 waypoints, particles and sounds, so a count of 9 is
    // the first one too many. The report text is checked as well, which ties each refusal to the
    // intended check and slot.
    const Case cases[] = {
        {"bad tag", "tag", 0x424F5158, 0, "not an objects file"},
        {"bad version", "version", 2, 0, "not an objects file"},
        {"waypoints 9", "o3.waypoint count", 9, 0, "slot 3: waypoint count"},
        {"waypoints -1", "o3.waypoint count", -1, 0, "slot 3: waypoint count"},
        {"particles 9", "o3.particle count", 9, 0, "slot 3: particle count"},
        {"sounds -1", "o3.sound count", -1, 0, "slot 3: sound count"},
        {"a used time below 1", "o3.times", 0, 0, "slot 3: waypoint times"},
        {"a total over 31", "o3.times", 30, 0, "slot 3: total time"},
        {"switch type 10", "o3.switch type", 10, 0, "slot 3: switch type"},
        {"switch id 256", "o3.switch id", 256, 0, "slot 3: switch id"},
        {"switch id -2", "o3.switch id", -2, 0, "slot 3: switch id"},
        {"a position not a number", "o3.positions", 0, nan, "slot 3: waypoint positions"},
        {"a speed infinite", "o3.anim speed", 0, std::numeric_limits<float>::infinity(), "slot 3: anim speed"},
        {"a sound value not a number", "o3.values", 0, nan, "slot 3: sound values"},
        {"damping not a number", "o3.damping", 0, nan, "slot 3: bounce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldFile file = ObjectsFile(base);
        // A float value of 0 marks a case that writes its int instead. A float case therefore
        // cannot ask for 0 itself.
        if (c.floatValue != 0.0f || std::isnan(c.floatValue))
            file.PutFloat(c.field, c.floatValue);
        else
            file.PutInt(c.field, c.value);
        // A fresh capture for each case, so that a report left by an earlier one cannot satisfy
        // the checks.
        ReportCapture capture;
        EXPECT_EQ(Decode(file), -1);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
        EXPECT_TRUE(capture.Has("test.obj"));
        // Comparing the full encoding catches a reader that stores the fields before the bad one
        // and only then gives up.
        EXPECT_TRUE(Encoded() == before);
    }
    // Cut short, a byte over, a mask naming more slots than the file holds.
    FieldFile file = ObjectsFile(base);
    // The length has to match exactly: one missing byte is refused, and so is a single extra zero
    // after complete data.
    for (std::string bytes : {file.bytes.substr(0, file.bytes.size() - 1), file.bytes + std::string(1, '\0'),
                              file.bytes.substr(0, 15)}) {
        ReportCapture capture;
        const ExactBlock exact = ExactBytes(bytes);
        EXPECT_EQ(ObjectEditDecode(exact.data(), int(exact.size()), "test.obj"), -1);
        EXPECT_TRUE(capture.Has("test.obj"));
        EXPECT_TRUE(Encoded() == before);
    }
    // Eight mask bits are set while the file still carries the data of one slot, so the length no
    // longer agrees with the mask.
    file.Put("mask", "\xff", 1);
    EXPECT_EQ(Decode(file), -1);
    EXPECT_TRUE(Encoded() == before);
}

TEST_F(ObjectFileTest, AFailedWriteOrCloseKeepsTheOldFile) {
    ObjectsFileDesc one;
    one.objects = {Full(0)};
    // Holds the path of the file, not its contents; the checks below read the file again through
    // it.
    const std::string old = user.Write("lvl.obj", "old bytes");
    ASSERT_EQ(Decode(ObjectsFile(one)), 1);
    for (int operation : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        ZePcFileFailSet(operation, -1);
        ReportCapture capture;
        EXPECT_EQ(ObjectEditWrite("lvl.obj"), 0) << operation;
        // Switched off before the next operation is tried, so that each round meets one kind of
        // failure only.
        ZePcFileFailSet(operation, 0);
        EXPECT_EQ(TempDir::Read(old), "old bytes") << operation;
    }
    // The same call now succeeds, which shows that the switches caused the failures and that the
    // failed attempts left nothing behind to block a later save.
    EXPECT_EQ(ObjectEditWrite("lvl.obj"), 1);
    EXPECT_EQ(TempDir::Read(old), ObjectsFile(one).bytes);
}

TEST_F(ObjectFileTest, SaveAndLoadTakeTheirFileFromTheLocationMode) {
    ObjectsFileDesc one;
    one.objects = {Full(2)};
    ASSERT_EQ(Decode(ObjectsFile(one)), 1);
    struct Case {
        int mode;
        const char* file;  // in the user folder, or null: no file touched
    };
    // In mode 1 the path is a folder and Objects.dat is added to it. In modes 2 and 3 the path is
    // a file name without its ending, and .obj is added. Modes 0 and 4 name no file, so both
    // saving and loading report an error.
    const Case cases[] = {{0, nullptr}, {1, "levels/chapter01/Objects.dat"}, {2, "levels/chapter01/c01_a.obj"},
                          {3, "levels/chapter01/c01_a.obj"}, {4, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EditorDataLocation.mode = c.mode;
        snprintf(EditorDataLocation.path, sizeof EditorDataLocation.path, c.mode == 1 ? "levels\\chapter01"
                                                                                       : "levels\\chapter01\\c01_a");
        ReportCapture capture;
        // The arguments are null and zero, so the place to save can only come from
        // EditorDataLocation.
        ObjectEditSave(nullptr, nullptr, 0);
        EXPECT_TRUE(capture.Has(c.file ? "Saved OK" : "File Save Error")) << capture.All();
        if (c.file) {
            EXPECT_EQ(TempDir::Read(user.File(c.file)), ObjectsFile(one).bytes);
        }
        // With the slots emptied, slot 2 is in use afterwards only if the load really read the
        // file.
        ObjectEditClear();
        ObjectEditLoad(nullptr, nullptr, 0);
        EXPECT_TRUE(capture.Has(c.file ? "Loaded OK" : "File Load Error"));
        EXPECT_EQ(ObjectEditInUse(2), c.file != nullptr);
        // Here the load failed and the slots are still empty, so the object is decoded again to
        // give the next case something to save.
        if (!c.file) {
            ASSERT_EQ(Decode(ObjectsFile(one)), 1);
        }
    }
    // A missing or a bad file: the load fails and the objects stay.
    EditorDataLocation.mode = 2;
    snprintf(EditorDataLocation.path, sizeof EditorDataLocation.path, "levels\\nowhere");
    ReportCapture capture;
    ObjectEditLoad(nullptr, nullptr, 0);
    EXPECT_TRUE(capture.Has("File Load Error"));
    EXPECT_TRUE(ObjectEditInUse(2));
    // This file can be opened but ends after four bytes, so the failure now comes from its
    // contents. The capture still holds the error of the missing file, hence the count of 2 below.
    user.Write("levels/nowhere.obj", "TQOB");
    ObjectEditLoad(nullptr, nullptr, 0);
    EXPECT_EQ(capture.Count("File Load Error"), 2);
    EXPECT_TRUE(ObjectEditInUse(2));
}

}  // namespace
