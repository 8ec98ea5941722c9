// Editable animated objects: curves from waypoints, the switch types, travel, the drawn instance, the
// terrain body, attachments and sounds.
#include <cfloat>
#include <cmath>
#include <string>

#include "editors/objects/objects_fixture.h"

namespace {

class ObjectEditTest : public ObjectsTest {
protected:
    // A new lift at (10, 1, 0) with the given waypoints after the first.
    int Lift(std::vector<ZeVec3> more = {}, std::vector<int> times = {}) {
        const ZeVec3 at{10, 1, 0};
        const int slot = ObjectEditNew(0, &at, 0.05f);
        EXPECT_GE(slot, 0);
        ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
        for (size_t k = 0; k < more.size(); ++k) {
            s.waypointPositions[k + 1] = more[k];
            s.waypointSpeeds[k + 1] = 0.5f;
            s.waypointTimes[k] = k < times.size() ? times[k] : 4;
            s.totalTime += s.waypointTimes[k];
        }
        s.waypointCount = 1 + int(more.size());
        ObjectEditSetup(slot);
        return slot;
    }
    const ZeAnimCurve* Curve(int slot, int channel) {
        const ZeAnim* set = ObjectEditCurveSet(slot);
        const ZeAnimChannelSet* channels = set->nodes.get()[0]->sets.get()[0].get();
        return channels->curves.get()[channel].get();
    }
    float Value(int slot, int channel) {
        const ZeAnim* set = ObjectEditCurveSet(slot);
        return set->nodes.get()[0]->sets.get()[0]->values.get()[channel];
    }
    static uint32_t Mask(const ZeAnimCurve* curve) {
        return uint32_t(curve->mask[0]) | uint32_t(curve->mask[1]) << 8 | uint32_t(curve->mask[2]) << 16 |
               uint32_t(curve->mask[3]) << 24;
    }
};

TEST_F(ObjectEditTest, SetupTurnsThreeWaypointsIntoCurves) {
    const int slot = Lift({{12, 1, 0}, {12, 3, 0}}, {4, 6});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    s.waypointSpeeds[0] = 0.5f;
    s.waypointSpeeds[1] = 1.0f;
    s.waypointRotations[1].y = s.waypointRotations[2].y = 1.0f;
    ObjectEditSetup(slot);
    EXPECT_FLOAT_EQ(ObjectEditDuration(slot), 11.0f);
    struct Key {
        float time, inverse, tangent, value;
    };
    struct Case {
        int channel;
        Key keys[3];
    };
    const Case cases[] = {
        {0, {{1, 0.25f, 0.5f, 0}, {5, 1 / 6.0f, 2, 2}, {11, 0, 0, 2}}},
        {1, {{1, 0.25f, 0, 0}, {5, 1 / 6.0f, 2, 0}, {11, 0, 0.5f, 2}}},
        {4, {{1, 0.25f, 0.25f, 0}, {5, 1 / 6.0f, 1, 1}, {11, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        const ZeAnimCurve* curve = Curve(slot, c.channel);
        ASSERT_NE(curve, nullptr) << c.channel;
        EXPECT_EQ(Value(slot, c.channel), ZE_ANIM_ANIMATED);
        ASSERT_EQ(curve->count, 3);
        EXPECT_EQ(Mask(curve), 0x411u) << "bits 0, 4 and 10";
        for (int j = 0; j < 3; ++j) {
            const ZeAnimKey& key = curve->keys.get()[j];
            EXPECT_FLOAT_EQ(key.time, c.keys[j].time) << c.channel << " " << j;
            EXPECT_FLOAT_EQ(key.invDuration, c.keys[j].inverse) << c.channel << " " << j;
            EXPECT_FLOAT_EQ(key.slope, c.keys[j].tangent) << c.channel << " " << j;
            EXPECT_FLOAT_EQ(key.value, c.keys[j].value) << c.channel << " " << j;
        }
    }
    for (int channel : {2, 3, 5}) {
        EXPECT_EQ(Curve(slot, channel), nullptr) << channel;
        EXPECT_EQ(Value(slot, channel), 0.0f) << channel;
    }
    // Turning: its terrain instance turns with it.
    const int instance = s.terrainInstance;
    ASSERT_NE(instance, -1);
    EXPECT_EQ(block->instances[instance].type, TERRAIN_PLATFORM);
    EXPECT_TRUE(block->followed[0].flags & TERRAIN_PLATFORM_ROTATES);
    EXPECT_EQ(block->followed[0].matrix.get(), &ObjectEditAnimAt(slot)->matrix);

    // The turn made constant at a non-zero angle: no curve, waypoint 0's value, still turning.
    s.waypointRotations[0].y = 1.0f;
    ObjectEditSetup(slot);
    EXPECT_EQ(Curve(slot, 4), nullptr);
    EXPECT_FLOAT_EQ(Value(slot, 4), 1.0f);
    EXPECT_TRUE(block->followed[0].flags & TERRAIN_PLATFORM_ROTATES);
    s.waypointRotations[0].y = s.waypointRotations[1].y = s.waypointRotations[2].y = 0.0f;
    ObjectEditSetup(slot);
    EXPECT_FALSE(block->followed[0].flags & TERRAIN_PLATFORM_ROTATES);

    // A fourth waypoint: curves of four keys.
    s.waypointPositions[3] = ZeVec3{10, 3, 0};
    s.waypointTimes[2] = 5;
    s.waypointCount = 4;
    ObjectEditSetup(slot);
    EXPECT_EQ(Curve(slot, 0)->count, 4);
    EXPECT_EQ(Mask(Curve(slot, 0)), 0x8411u);  // a key at 16: bit 15
    EXPECT_FLOAT_EQ(ObjectEditDuration(slot), 16.0f);
}

TEST_F(ObjectEditTest, OneWaypointNeverMovesAndHasNoAnimation) {
    const int slot = Lift();
    EXPECT_EQ(ObjectEditRuntimeAt(slot)->anim, nullptr);
    EXPECT_EQ(ObjectEditCurveSet(slot), nullptr);
    for (int frame = 0; frame < 5; ++frame) ObjectEditorObjectsUpdate(1.0f);
    const ZeMtx& m = ObjectEditRuntimeAt(slot)->matrix;
    EXPECT_FLOAT_EQ(m.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 1.0f);
    EXPECT_EQ(Instance(0).overrideMatrix.get(), &ObjectEditRuntimeAt(slot)->matrix);
    // Its body stands where it is, not turning.
    const int instance = ObjectEditSettingsAt(slot)->terrainInstance;
    ASSERT_NE(instance, -1);
    EXPECT_EQ(block->followed[0].matrix.get(), &ObjectEditRuntimeAt(slot)->matrix);
    EXPECT_FALSE(block->followed[0].flags & TERRAIN_PLATFORM_ROTATES);
}

TEST_F(ObjectEditTest, AnObjectTravelsAlongItsPathAndItsInstanceIsDrawnThere) {
    const int slot = Lift({{10, 3, 0}}, {10});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    s.animSpeed = 1.0f;
    s.continuousAtStart = 0;
    ObjectEditSetup(slot);
    ObjectEditAnim& a = *ObjectEditAnimAt(slot);
    a.time = 1.0f;
    // Its instance's former override (none) is kept, and it is drawn at the animated matrix.
    EXPECT_EQ(Instance(0).overrideMatrix.get(), &a.matrix);
    float lastY = 1.0f;
    for (int frame = 0; frame < 10; ++frame) {
        ObjectEditorObjectsUpdate(1.0f);
        EXPECT_FLOAT_EQ(a.matrix.m[3][0], 10.0f) << frame;
        EXPECT_GE(a.matrix.m[3][1], lastY) << frame;
        lastY = a.matrix.m[3][1];
    }
    EXPECT_FLOAT_EQ(lastY, 3.0f) << "up at the second waypoint: waypoint 0 plus the evaluated position";
    EXPECT_FALSE(a.flags & SCENERY_RUNNING);
    // The terrain sees it there.
    TerrainUpdate();
    const ZeVec3 above{10, 5, 0};
    EXPECT_NEAR(GroundProbe(&above, nullptr, 10, -1), 3.1f, 1e-5f);
    // Removed, the instance gets its former override back and the body goes.
    ObjectEditRemove(slot);
    EXPECT_EQ(Instance(0).overrideMatrix.get(), nullptr);
    EXPECT_NEAR(GroundProbe(&above, nullptr, 10, -1), 0.0f, 1e-5f);
    // An animated instance's override (its animation state's matrix) comes back too.
    const ZeVec3 at{0, 0, 0};
    const int door = ObjectEditNew(1, &at, 0.05f);
    EXPECT_EQ(Instance(1).overrideMatrix.get(), &ObjectEditRuntimeAt(door)->matrix);
    ObjectEditClear();
    EXPECT_EQ(Instance(1).overrideMatrix.get(), &SceneAnim(0).matrix);
}

TEST_F(ObjectEditTest, TypesGiveABodyNoneOrAReportedOutsider) {
    EXPECT_EQ(ObjectEditTypeModel(0), 0);
    EXPECT_EQ(ObjectEditTypeModel(3), -1);  // scene object 7: no collision model
    EXPECT_EQ(ObjectEditTypeModel(4), -2);
    const ZeVec3 at{0, 0, 0};
    const int crate = ObjectEditNew(3, &at, 0.05f);
    EXPECT_EQ(ObjectEditSettingsAt(crate)->terrainInstance, -1);
    ReportCapture capture;
    const int outsider = ObjectEditNew(9, &at, 0.05f);
    ASSERT_GE(outsider, 0);
    ObjectEditSetup(outsider);
    EXPECT_EQ(capture.Count("type 9 is not an instance of the level scene"), 1);
    EXPECT_EQ(ObjectEditSettingsAt(outsider)->terrainInstance, -1);
    // One object an instance.
    const int first = ObjectEditNew(2, &at, 0.05f);
    const int second = ObjectEditNew(2, &at, 0.05f);
    EXPECT_EQ(Instance(2).overrideMatrix.get(), &ObjectEditRuntimeAt(first)->matrix);
    EXPECT_TRUE(capture.Has("instance 2 already moves with another object"));
    EXPECT_EQ(ObjectEditRuntimeAt(second)->instance, -1);
    // Capacity.
    while (ObjectEditNew(3, &at, 0.05f) >= 0) {
    }
    EXPECT_TRUE(capture.Has("all 64 objects are in use"));
}

// The switch table, frame by frame. A two-waypoint object of duration 5 at a speed of 1 starts each case
// stopped at time 1. Inputs by frame: 's' sets its global switch (5) before the frame, 'n' puts player 1
// within the radius (3), 't' stands player 1 on it; '.' none of them (the switch keeps its value).
TEST_F(ObjectEditTest, TheSwitchTypesDecideWhenAnObjectRuns) {
    struct Case {
        const char* name;
        int type;
        int continuous, oscillate;
        float delay;
        const char* inputs;
        const char* running;  // 'R' running after the frame
        int switchAfter;      // the global switch's byte at the end
    };
    const Case cases[] = {
        {"none", 0, 1, 0, 0, "........", "RRRRRRRR", 0},
        {"switch", 1, 1, 0, 0, "..s.....", "..RRRRRR", 1},
        {"one cycle clears its switch", 2, 0, 0, 0, "s.....s.", "RRR...RR", 1},
        {"switch continuous", 3, 0, 0, 0, "..s.....", "..RRRRRR", 1},
        {"proximity", 4, 1, 0, 0, ".nn..n..", ".RR..R..", 0},
        {"proximity one cycle", 5, 1, 0, 0, "n.......", "RRR.....", 0},
        {"proximity continuous", 6, 0, 0, 0, ".n......", ".RRRRRRR", 0},
        // Runs while stood on and 9 frames after: in the game the update reads where the characters stood
        // at the end of the last frame, so 10 frames after the one where the player steps off.
        {"terrain", 7, 1, 0, 0, "tt...........", "RRRRRRRRRRR..", 0},
        {"terrain one cycle with a delay", 8, 1, 0, 2, "t.......", "RRRRR...", 0},
        {"terrain continuous", 9, 0, 0, 0, ".t......", ".RRRRRRR", 0},
        {"oscillating once: forward, back, stop", 2, 0, 1, 0, "s.........", "RRRRRRR...", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectEditClear();
        memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
        PlayerSlots[0] = nullptr;
        const int slot = Lift({{10, 3, 0}}, {4});
        ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
        s.animSpeed = 1.0f;
        s.switchType = c.type;
        s.switchId = 5;
        s.switchVar = c.type >= 4 && c.type <= 6 ? 3.0f : 0.0f;
        s.switchDelay = c.delay;
        s.continuousAtStart = c.continuous;
        s.oscillate = c.oscillate;
        ObjectEditSetup(slot);
        ObjectEditAnim& a = *ObjectEditAnimAt(slot);
        a.time = 1.0f;
        a.flags &= ~SCENERY_RUNNING;
        GameObject* player = Player(0, ZeVec3{100, 0, 0});
        player->groundContact = 1;
        const int number = block->instances[s.terrainInstance].code;
        std::string got;
        for (const char* in = c.inputs; *in; ++in) {
            if (*in == 's') DebrisGlobalSwitches[5] = 1;
            const ZeVec3 top = ObjectEditPosition(slot);  // the box's top is 0.1 above it
            player->pos = *in == 'n'   ? ZeVec3{11, 1, 0}
                          : *in == 't' ? ZeVec3{top.x, top.y + 0.1f, top.z}
                                       : ZeVec3{100, 0, 0};
            player->platformId = int16_t(*in == 't' ? number : -1);
            ObjectEditorObjectsUpdate(1.0f);
            TerrainUpdate();  // the terrain follows the moved matrix, as each frame's tick does
            got += (a.flags & SCENERY_RUNNING) ? 'R' : '.';
        }
        EXPECT_EQ(got, c.running);
        EXPECT_EQ(DebrisGlobalSwitches[5], c.switchAfter);
    }
}

TEST_F(ObjectEditTest, ADelayRestsAtTheStartAndOscillationRunsBack) {
    const int slot = Lift({{10, 5, 0}}, {4});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    s.animSpeed = 1.0f;
    s.switchType = SCENERY_TERRAIN_ONE_CYCLE;
    s.switchDelay = 2.0f;
    ObjectEditSetup(slot);
    ObjectEditAnim& a = *ObjectEditAnimAt(slot);
    GameObject* player = Player(1, ZeVec3{10, 1, 0});  // player 2 counts too
    player->groundContact = 1;
    player->platformId = int16_t(block->instances[s.terrainInstance].code);
    const float heights[] = {1, 1, 2, 3, 4, 5, 5};  // resting two frames, then up to waypoint 1
    player->pos = ZeVec3{10, 1.1f, 0};  // on the box's top
    for (float expected : heights) {
        ObjectEditorObjectsUpdate(1.0f);
        player->platformId = -1;
        EXPECT_NEAR(a.matrix.m[3][1], expected, 0.01f);
    }
    // Continuous and oscillating: up, then down, for ever.
    s.switchType = SCENERY_SWITCH_NONE;
    s.continuousAtStart = 1;
    s.oscillate = 1;
    ObjectEditSetup(slot);
    a.time = 1.0f;
    a.flags &= ~SCENERY_BACKWARDS;
    std::string path;
    for (int frame = 0; frame < 16; ++frame) {
        ObjectEditorObjectsUpdate(1.0f);
        path += char('0' + int(lroundf(a.matrix.m[3][1])));
    }
    EXPECT_EQ(path, "2345432123454321");
    EXPECT_LT(s.previousSampleTime, 0.0f) << "negated while oscillating";
}

TEST_F(ObjectEditTest, ParticleAttachmentsEmitByRateAndStep) {
    const int slot = Lift({{10, 3, 0}}, {20});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    SceneryAttachments& set = s.attachments;
    set.particleCount = 3;
    const int rates[3] = {2, -3, 0};
    for (int i = 0; i < 3; ++i) {
        SceneryNameCopy(set.particleNames[i], "spark");
        set.particleTypes[i] = -1;
        set.particleRates[i] = rates[i];
        set.particleOffsets[i] = ZeVec3{0, 1, 0};
    }
    set.particleAnglesA[0] = 0x4000;
    // Step 0 (the level start) emits nothing.
    ObjectEditorObjectsUpdate(0.0f);
    EXPECT_TRUE(emits.empty());
    EXPECT_EQ(set.particleTypes[0], spark);
    // Frames 0 to 5: rate 2 every frame, rate -3 on frames 0 and 3.
    int exact2 = 0, exact1 = 0;
    for (int frame = 0; frame < 6; ++frame) {
        emits.clear();
        ObjectEditorObjectsUpdate(1.0f);
        for (const EmitRecord& e : emits) {
            EXPECT_EQ(e.type, spark);
            EXPECT_EQ(e.seconds, -1.0f);
            (e.count == 2 ? exact2 : exact1) += 1;
        }
    }
    EXPECT_EQ(exact2, 6);
    EXPECT_EQ(exact1, 2);
    // A step of 2 is two frames' worth.
    emits.clear();
    ObjectEditorObjectsUpdate(2.0f);
    EXPECT_EQ(emits.size(), 2u + 1u);  // frames 6 and 7: rate 2 twice, rate -3 once (frame 6)
    // The point is the offset placed by the object's matrix; the emission turns by the first angle first.
    const EmitRecord& e = emits[0];
    const ZeMtx& m = ObjectEditAnimAt(slot)->matrix;
    EXPECT_NEAR(e.point.y, m.m[3][1] + 1.0f, 1e-5f);
    EXPECT_NEAR(e.emission.m[0][1], 1.0f, 1e-5f) << "x turned a quarter about z";
    // While the editor places this object's attachments they sit at waypoint 0.
    ObjectEditHeldSlot = slot;
    emits.clear();
    ObjectEditorObjectsUpdate(1.0f);
    EXPECT_NEAR(emits[0].point.y, 2.0f, 1e-5f);
    ObjectEditHeldSlot = -1;
}

TEST_F(ObjectEditTest, UnknownNamesAreRemovedAndStaleIdsLookedUpAgain) {
    const int slot = Lift({{10, 3, 0}}, {20});
    SceneryAttachments& set = ObjectEditSettingsAt(slot)->attachments;
    set.particleCount = 3;
    const char* names[3] = {"nothing", "smoke", ""};
    for (int i = 0; i < 3; ++i) {
        SceneryNameCopy(set.particleNames[i], names[i]);
        set.particleTypes[i] = -1;
        set.particleRates[i] = 1;
    }
    ObjectEditorObjectsUpdate(1.0f);
    ASSERT_EQ(set.particleCount, 2);
    EXPECT_STREQ(set.particleNames[0], "smoke");
    EXPECT_EQ(set.particleTypes[0], smoke);
    EXPECT_EQ(set.particleTypes[1], -1) << "an empty name emits nothing";
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].type, smoke);
    // An id that names another type now (a list reloaded) is looked up again by the name.
    set.particleTypes[0] = spark;
    emits.clear();
    ObjectEditorObjectsUpdate(1.0f);
    EXPECT_EQ(set.particleTypes[0], smoke);
    EXPECT_EQ(emits[0].type, smoke);
    // Only-on-moving: nothing while stopped.
    set.particleOnlyOnMoving[0] = 1;
    ObjectEditAnimAt(slot)->flags &= ~SCENERY_RUNNING;
    ObjectEditSettingsAt(slot)->switchType = SCENERY_SWITCH;
    emits.clear();
    ObjectEditorObjectsUpdate(1.0f);
    EXPECT_TRUE(emits.empty());
}

TEST_F(ObjectEditTest, SoundsPlayByIntervalAndByTrigger) {
    const int slot = Lift({{10, 3, 0}}, {4});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    s.animSpeed = 1.0f;
    s.oscillate = 1;
    ObjectEditSetup(slot);
    ObjectEditAnimAt(slot)->time = 1.0f;
    SceneryAttachments& set = s.attachments;
    set.soundCount = 4;
    const int types[4] = {-1, 3, 4, 5};
    const int modes[4] = {1, 1, 1, 0};
    const float values[4] = {1, 50, 0.5f, 3.5f};
    for (int i = 0; i < 4; ++i) {
        set.soundTypes[i] = types[i];
        set.soundModes[i] = modes[i];
        set.soundValues[i] = values[i];
    }
    SceneryNameCopy(set.soundNames[0], "bell");  // a named sound: no name has a sound here
    std::vector<std::vector<int>> played;
    for (int frame = 0; frame < 110; ++frame) {
        sounds.clear();
        ObjectEditorObjectsUpdate(1.0f);
        std::vector<int> now;
        for (const SoundRecord& r : sounds) now.push_back(r.sound);
        played.push_back(now);
    }
    EXPECT_EQ(set.soundCount, 3) << "the named one removed, the others shifted down";
    EXPECT_EQ(set.soundTypes[0], 3);
    int every50 = 0, half = 0, trigger = 0;
    std::vector<int> triggerFrames;
    for (size_t f = 0; f < played.size(); ++f)
        for (int sound : played[f]) {
            every50 += sound == 3;
            half += sound == 4;
            if (sound == 5) triggerFrames.push_back(int(f));
        }
    trigger = int(triggerFrames.size());
    EXPECT_EQ(every50, 2);  // frames 49 and 99
    EXPECT_EQ(half, 0);     // an interval below 1 plays nothing
    // Forward past 3.5 once a cycle, and back past it: the path of 8 frames (4 up, 4 down) crosses it twice.
    EXPECT_GE(trigger, 26);
    ASSERT_GE(triggerFrames.size(), 2u);
    EXPECT_NE(triggerFrames[1] - triggerFrames[0], 1) << "not once a frame while past the trigger";
}

TEST_F(ObjectEditTest, ResetPutsObjectsBackToTheirStartOffset) {
    const int slot = Lift({{10, 3, 0}}, {10});
    ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
    s.startOffset = 3;
    s.attachments.particleTypes[0] = spark;
    ObjectEditAnim& a = *ObjectEditAnimAt(slot);
    a.flags |= SCENERY_RUNNING | SCENERY_BACKWARDS;
    a.time = 7.0f;
    ObjectEditResetAnims();
    EXPECT_EQ(a.flags & (SCENERY_RUNNING | SCENERY_BACKWARDS), 0u);
    EXPECT_TRUE(a.flags & SCENERY_DELAYING);
    EXPECT_EQ(a.delayTimer, 0.0f);
    EXPECT_EQ(a.time, 3.0f);
    EXPECT_EQ(s.attachments.particleTypes[0], -1);
    // Its first running frame leaves the delay at once: time from the offset on.
    s.animSpeed = 1.0f;
    ObjectEditSetup(slot);
    ObjectEditorObjectsUpdate(1.0f);
    EXPECT_FALSE(a.flags & SCENERY_DELAYING);
    EXPECT_FLOAT_EQ(a.time, 5.0f);
}

TEST_F(ObjectEditTest, PlayerDistanceTakesTheNearerPlayer) {
    const int slot = Lift();
    EXPECT_EQ(ObjectEditPlayerDistance(slot), FLT_MAX);
    Player(0, ZeVec3{10, 1, 5});
    EXPECT_FLOAT_EQ(ObjectEditPlayerDistance(slot), 5.0f);
    Player(1, ZeVec3{13, 1, 0});
    EXPECT_FLOAT_EQ(ObjectEditPlayerDistance(slot), 3.0f);
}

}  // namespace
