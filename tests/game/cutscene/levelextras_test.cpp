// The level text's extras over a small scene (splines and newer-form specials made in the arena), the
// world's level objects, and force objects from a test double.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/config/configcut.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"

namespace {

// The range only points into the string, so the text must outlive the reader call. A temporary
// passed within the call's own expression lives just long enough.
ConfigRange Text(const std::string& text) { return {text.data(), text.data() + text.size()}; }

// Force objects of the double: "f0" .. "f3"; f0, f1 and f2 share group 5 of the shared-sounds kind.
ForceObject s_forces[4];
// Unknown names such as "nothing" and "zz" give null, which is how the tests provoke a failed
// lookup. The names must be set first, as SetUp does, because strcmp reads each one.
ForceObject* FindForce(struct WorldInfo*, const char* name, const ZeSpecial*) {
    for (ForceObject& force : s_forces)
        if (strcmp(force.name, name) == 0) return &force;
    return nullptr;
}
ForceObject* ForceAt(struct WorldInfo*, int index) { return index < 4 ? &s_forces[index] : nullptr; }
// Only f3 is without a group (-1); every other pointer counts as a member of group 5.
int ForceGroup(struct WorldInfo*, const ForceObject* object) { return object == &s_forces[3] ? -1 : 5; }
int GroupKind(struct WorldInfo*, int group) { return group == 5 ? FORCE_GROUP_SHARED_SOUNDS : 0; }

// Sounds by a fixed rule: "none" is unknown, any other name has its length as its index.
std::vector<int> s_levelSounds;
// For example "boom" gives 4 and "ab" gives 2, so an expected index can be read off the level
// text.
int FindSound(const char* name) { return strcmp(name, "none") == 0 ? -1 : static_cast<int>(strlen(name)); }
// Keeps the samples in call order, repeats included, so a test can check both which sounds were
// added and how often.
void AddSound(struct WorldInfo*, const float*, int, int sample) { s_levelSounds.push_back(sample); }

class Extras : public ::testing::Test {
protected:
    static constexpr int kBytes = 1 << 16;

    void SetUp() override {
        memory = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        // The records below are laid over raw memory without constructors, so every field that is
        // not set explicitly relies on this zero fill.
        memset(memory, 0, kBytes);
        uint8_t* at = memory;
        // Hands out consecutive blocks, each rounded up to 16 bytes so that the next starts
        // aligned: a request for 20 takes 32. The carved blocks and the readers' records must fit
        // in kBytes together.
        auto carve = [&](size_t bytes) {
            uint8_t* block = at;
            at += (bytes + 15) & ~size_t(15);
            return block;
        };
        // The scene: three splines, "tube_a" and "zip" of 3 points, "long" of 4.
        scene = reinterpret_cast<ZeGScn*>(carve(sizeof(ZeGScn)));
        ZeSpline* splines = reinterpret_cast<ZeSpline*>(carve(3 * sizeof(ZeSpline)));
        const char* names[3] = {"tube_a", "zip", "long"};
        for (int i = 0; i < 3; ++i) {
            char* name = reinterpret_cast<char*>(carve(16));
            strcpy(name, names[i]);
            // Each spline gets room for four points, so the same twelve values can be copied for
            // all; only the count tells them apart.
            float* points = reinterpret_cast<float*>(carve(4 * sizeof(ZeVec3)));
            // The second point lies (3, 4, 0) from the first, a distance of 5. The third differs
            // from it in y and z, so a mix-up of the two shows in the checks.
            const float values[12] = {0, 0, 0, 3, 4, 0, 3, 9, 5, 7, 7, 7};
            memcpy(points, values, sizeof values);
            // "long" gets a fourth point to break the rule that tubes and zip-ups need exactly
            // three.
            splines[i].count = i == 2 ? 4 : 3;
            splines[i].stride = sizeof(ZeVec3);
            splines[i].name = name;
            splines[i].points = reinterpret_cast<uint8_t*>(points);
        }
        scene->splineCount = 3;
        scene->splines = splines;
        // Five level objects "t0" .. "t4" of two parts each, every part a visible newer-form special,
        // and the door "door".
        const size_t objectBytes = (sizeof(LevelObject) + 2 * sizeof(LevelObjectPart) + 15) & ~size_t(15);
        // One block holds six records of equal stride, each a header followed directly by its two
        // parts and padding.
        objects = reinterpret_cast<LevelObject*>(carve(6 * objectBytes));
        for (int i = 0; i < 6; ++i) {
            // Stepped in bytes, because plain indexing by sizeof(LevelObject) would land inside
            // the previous record's parts.
            LevelObject* object = reinterpret_cast<LevelObject*>(reinterpret_cast<uint8_t*>(objects) + i * objectBytes);
            // For the last object the format has no conversion, so the extra argument is ignored.
            snprintf(object->name, sizeof object->name, i == 5 ? "door" : "t%d", i);
            object->recordSize = static_cast<uint16_t>(objectBytes);
            object->partCount = 2;
            object->parts = reinterpret_cast<LevelObjectPart*>(object + 1);
            for (int p = 0; p < 2; ++p) {
                ZeSpecialObjNew* record = reinterpret_cast<ZeSpecialObjNew*>(carve(sizeof(ZeSpecialObjNew)));
                // Bit 2 is the visibility bit that PartVisible tests.
                record->flags = 2;
                object->parts[p].special.scene = scene;
                object->parts[p].special.objNew = record;
            }
        }
        world = {};
        world.scene = scene;
        world.levelObjects = objects;
        world.levelObjectCount = 6;
        world.debrisTypeSet = -1;
        world.emitterSet = -1;
        // The readers place their records from the first byte behind the scene data up to the end
        // of the block.
        world.memCursor = at;
        world.memEnd = memory + kBytes;
        for (int i = 0; i < 4; ++i) {
            // The array is static and outlives each test, so sounds and marks from an earlier one
            // must go. The name is set afterwards because this assignment wipes it.
            s_forces[i] = {};
            s_forces[i].name = names4[i];
        }
        // The services are globals shared with other tests, so they are saved before being
        // replaced and put back in TearDown.
        savedForce = ConfigForce;
        ConfigForce = {FindForce, ForceAt, ForceGroup, GroupKind};
        savedSounds = ConfigSounds;
        ConfigSounds = {FindSound, AddSound};
        s_levelSounds.clear();
        FreePlay = 0;
    }
    // Also resets FreePlay, which the door trigger test leaves at 1.
    void TearDown() override {
        ConfigForce = savedForce;
        ConfigSounds = savedSounds;
        FreePlay = 0;
        ZE_FREE(memory);
    }
    // Walks the records from the first one. The index must be below the six objects made in SetUp,
    // as nothing here checks it.
    bool PartVisible(int object, int part) const {
        LevelObject* o = objects;
        for (int i = 0; i < object; ++i) o = LevelObjectNext(o);
        return o->parts[part].special.objNew->flags & 2;
    }

    const char* names4[4] = {"f0", "f1", "f2", "f3"};
    uint8_t* memory = nullptr;
    ZeGScn* scene = nullptr;
    LevelObject* objects = nullptr;
    struct WorldInfo world;
    ConfigForceServices savedForce;
    ConfigSoundServices savedSounds;
    ReportCapture reports;
};

TEST_F(Extras, BlowUpsKeepTheirFoundTargetsAndOptions) {
    const std::string text =
        "blowup_start force_name=\"f0\" obj=\"t1\",obstacle_trigger,off obj=\"missing\",obstacle_trigger "
        "obj=\"f2\",force_trigger,on obj=\"nowhere\" sfx=\"boom\" magnitude=-2 gravity=-9 add_push_explosion "
        "explode_radius=-1.5 zindle blowup_end "
        "blowup_start force_name=\"nothing\" blowup_end "
        "blowup_start force_name=\"f3\" sphere magnitude=3 blowup_end";
    // Three blocks are read but two records result: the force object "nothing" does not exist, so
    // its block leaves none.
    EXPECT_EQ(ConfigureBlupUps(&world, Text(text)), 1);
    ASSERT_EQ(world.blowUpCount, 2);
    BlowUp* first = world.blowUps;
    EXPECT_EQ(first->forceObject, &s_forces[0]);
    // Of four obj entries only "t1" and "f2" are found, one as a level object and one as a force
    // object. The other two take no slot.
    ASSERT_EQ(first->targetCount, 2);
    // The record is sized by the targets kept, not by the entries in the text.
    EXPECT_EQ(first->recordSize, sizeof(BlowUp) + 2 * sizeof(BlowUpTarget));
    const BlowUpTarget* targets = BlowUpTargets(first);
    EXPECT_EQ(targets[0].kind, BLOWUP_TARGET_LEVEL_OBJECT);
    EXPECT_EQ(targets[0].flags, BLOWUP_TARGET_OBSTACLE | BLOWUP_TARGET_OFF);
    EXPECT_EQ(targets[1].kind, BLOWUP_TARGET_FORCE_OBJECT);
    EXPECT_EQ(targets[1].forceObject, &s_forces[2]);
    EXPECT_EQ(targets[1].flags, BLOWUP_TARGET_FORCE | BLOWUP_TARGET_ON);
    EXPECT_EQ(first->sound, 4);
    // The three negative inputs end differently: magnitude -2 becomes 1, gravity keeps its sign,
    // and radius -1.5 becomes 1.5.
    EXPECT_EQ(first->magnitude, 1.0f);
    EXPECT_EQ(first->gravity, -9.0f);
    EXPECT_EQ(first->explodeRadius, 1.5f);
    // Two words of the text, add_push_explosion and zindle, account for all three flags.
    EXPECT_EQ(first->flags, BLOWUP_ADD_EXPLOSION | BLOWUP_PUSH_EXPLOSION | BLOWUP_COLLECTIBLE);
    EXPECT_EQ(s_levelSounds, std::vector<int>{4});
    EXPECT_EQ(world.collectibleBlowUpCount, 1);
    // Records vary in length with their targets, so the second is reached through BlowUpNext
    // rather than by indexing.
    BlowUp* second = BlowUpNext(first);
    EXPECT_EQ(second->forceObject, &s_forces[3]);
    EXPECT_EQ(second->flags, BLOWUP_SPHERE);
    EXPECT_EQ(second->magnitude, 3.0f);
    // This block gives no explode_radius, so 0.75 is what a record has without one.
    EXPECT_EQ(second->explodeRadius, 0.75f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world.memCursor) % 16, 0u);
}

TEST_F(Extras, TubesAndZipUpsNeedThreePointSplines) {
    const std::string text =
        "tube_start spline=\"tube_a\" speed=2 trigger_force=\"f1\" trigger_chain=3,4 tube_end "
        "tube_start spline=\"long\" tube_end "
        "zipup_start spline=\"zip\" force=\"f2\" trigger_chain=65,1 zipup_end "
        "zipup_start spline=\"tube_a\" trigger_chain=1,2,3 zipup_end";
    // The text holds two tube blocks, but "long" has four points and makes no tube.
    EXPECT_EQ(ConfigureTubes(&world, Text(text)), 1);
    ASSERT_EQ(world.tubeCount, 1);
    const Tube& tube = world.tubes[0];
    EXPECT_STREQ(tube.name, "tube_a");
    EXPECT_EQ(tube.point2X, 3.0f);
    EXPECT_EQ(tube.point2Y, 4.0f);
    EXPECT_EQ(tube.point2Z, 0.0f);
    EXPECT_EQ(tube.point3Y, 9.0f);
    EXPECT_EQ(tube.length, 5.0f);
    EXPECT_EQ(tube.speed, 2.0f);
    EXPECT_EQ(tube.trigger, &s_forces[1]);
    // The text counts chains from one and the record from zero: 3,4 is stored as group 2, phase 3.
    EXPECT_EQ(tube.chainGroup, 2);
    EXPECT_EQ(tube.chainPhase, 3);
    // The same text serves both readers, so each must pass over the other's blocks.
    EXPECT_EQ(ConfigureZipUps(&world, Text(text)), 1);
    // A bad trigger_chain costs a zip-up only its chain, not its record.
    ASSERT_EQ(world.zipUpCount, 2);
    EXPECT_EQ(world.zipUps[0].forceObject, &s_forces[2]);
    EXPECT_EQ(world.zipUps[0].chainGroup, -1);  // 65 is out of range
    EXPECT_EQ(world.zipUps[1].chainGroup, -1);  // three numbers
    // Without a scene there are no splines to look up, and the reader returns 0 instead of 1.
    world.scene = nullptr;
    EXPECT_EQ(ConfigureZipUps(&world, Text(text)), 0);
}

TEST_F(Extras, DoorTriggersInFreePlayKeepTheirCount) {
    const std::string text =
        "doortrigger_start door=\"door\" trigger=\"t0\" trigger=\"t1\" trigger=\"t2\" trigger=\"t3\" trigger=\"t4\" "
        "force_name=\"zz\" force_name=\"f1\" force_name=\"f2\" force_name=\"f3\" no_finish freeplay_count=2 "
        "doortrigger_end";
    // The same text is read in both modes, and the count of 1 each time shows that a new read
    // replaces the old total.
    for (int freePlay : {0, 1}) {
        FreePlay = freePlay;
        for (int o = 0; o < 5; ++o)
            for (int p = 0; p < 2; ++p) {
                // Makes all trigger parts visible again, so that each pass sees only the hiding
                // done by its own read.
                LevelObject* object = objects;
                for (int i = 0; i < o; ++i) object = LevelObjectNext(object);
                object->parts[p].special.objNew->flags = 2;
            }
        EXPECT_EQ(ConfigureDoorTriggers(&world, Text(text)), 1);
        ASSERT_EQ(world.doorTriggerCount, 1);
        DoorTrigger* trigger = world.doorTriggers;
        EXPECT_EQ(trigger->triggerCount, freePlay ? 2 : 5);
        EXPECT_EQ(trigger->recordSize, sizeof(DoorTrigger) + trigger->triggerCount * sizeof(LevelObject*));
        // "zz" is unknown and takes no slot, so f1 moves up to the first.
        EXPECT_EQ(trigger->forceObjects[0], &s_forces[1]);
        EXPECT_EQ(trigger->forceObjects[1], &s_forces[2]);
        EXPECT_EQ(trigger->flags, DOOR_TRIGGER_NO_FINISH);
        EXPECT_EQ(trigger->freePlayCount, freePlay ? 2 : 0);
        // With freeplay_count=2 in free play, t0 and t1 stay visible and t2 to t4 are hidden;
        // otherwise all five stay.
        for (int o = 0; o < 5; ++o) EXPECT_EQ(PartVisible(o, 1), !freePlay || o < 2) << o;
        // Each trigger object is marked, so that its claim timer never opens it.
        for (int t = 0; t < trigger->triggerCount; ++t)
            EXPECT_TRUE(DoorTriggerObjects(trigger)[t]->flags & LOF_TRIGGER_PART) << t;
    }
    FreePlay = 1;
    ConfigureDoorTriggers(&world,
                          Text("doortrigger_start door=\"door\" trigger=\"t0\" freeplay_count=-1 doortrigger_end"));
    // A negative count does not cut the list: the single trigger stays.
    EXPECT_EQ(world.doorTriggers->triggerCount, 1);
}

TEST_F(Extras, AForceGroupSharesItsFirstMembersSounds) {
    const std::string text =
        "forcesfx_start forcename=\"f1\" processsfx=\"ab\" forcesfx_end "
        "forcesfx_start forcename=\"f0\" processsfx=\"abc\" completesfx=\"abcd\" returnsfx=\"none\" "
        "forcename=\"f3\" returnsfx=\"abcde\" forcesfx_end";
    // The f1 block comes first on purpose, so that f1 rather than f0 supplies the group. In the
    // second block, a sound belongs to the forcename before it.
    EXPECT_EQ(ConfigureForceSfx(&world, Text(text)), 1);
    EXPECT_EQ(s_forces[1].sounds[FORCE_SFX_PROCESS], 2);    // its own
    EXPECT_EQ(s_forces[1].sounds[FORCE_SFX_COMPLETE], -1);  // the group was marked by f1 already
    // A member named in its own block keeps its own sound, 3, despite the group's 2.
    EXPECT_EQ(s_forces[0].sounds[FORCE_SFX_PROCESS], 3);
    EXPECT_EQ(s_forces[0].sounds[FORCE_SFX_COMPLETE], 4);
    EXPECT_EQ(s_forces[0].sounds[FORCE_SFX_RETURN], -1);
    EXPECT_EQ(s_forces[2].sounds[FORCE_SFX_PROCESS], 2);  // from f1, the group's first
    EXPECT_EQ(s_forces[3].sounds[FORCE_SFX_RETURN], 5);
    // Sounds are added in text order; the unknown "none" adds nothing, and f2's shared sound is
    // not added again.
    EXPECT_EQ(s_levelSounds, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(Extras, OneRecordTooManyIsDroppedWithItsReport) {
    struct Case {
        const char* text;
        int (*reader)(struct WorldInfo*, ConfigRange);
        const char* message;
        size_t recordBytes;
        // Points into the fixture's world, so it shows the count as the reader leaves it.
        int32_t* count;
    };
    const Case cases[] = {
        {"tube_start spline=\"tube_a\" tube_end tube_start spline=\"tube_a\" tube_end", ConfigureTubes,
         "Ran out of buffer space in ConfigureTubes.", sizeof(Tube), &world.tubeCount},
        {"zipup_start spline=\"zip\" zipup_end zipup_start spline=\"zip\" zipup_end", ConfigureZipUps,
         "Ran out of buffer space in ConfigureZipUps.", sizeof(ZipUp), &world.zipUpCount},
        {"blowup_start force_name=\"f0\" blowup_end blowup_start force_name=\"f1\" blowup_end", ConfigureBlupUps,
         "Ran out of buffer space in ConfigureBlupUps.", sizeof(BlowUp), &world.blowUpCount},
        {"doortrigger_start door=\"door\" doortrigger_end doortrigger_start door=\"door\" doortrigger_end",
         ConfigureDoorTriggers, "Ran out of buffer space in ConfigureDoorTriggers.", sizeof(DoorTrigger),
         &world.doorTriggerCount},
    };
    uint8_t* const start = world.memCursor;
    for (const Case& c : cases) {
        world.memCursor = start;
        // Room for one and a half bare records: the first fits and the second cannot. The blowup
        // and door texts name no targets or triggers, so their records are just the struct.
        world.memEnd = start + c.recordBytes + c.recordBytes / 2;
        // Cleared for each case, so that an earlier reader's message cannot satisfy this check.
        reports.Clear();
        // Running out of space still returns 1; only the report and the count tell of the dropped
        // record.
        EXPECT_EQ(c.reader(&world, Text(c.text)), 1);
        EXPECT_EQ(*c.count, 1) << c.message;
        EXPECT_TRUE(reports.Has(c.message)) << c.message;
        EXPECT_LE(world.memCursor, world.memEnd);
    }
}

}  // namespace
