// Light sets: loading and upgrading ".rtl" files and refusing what does not fit, the light numbers, the
// animated kinds with a seeded generator, gathering (falloff, order, threshold, masks, shadow light,
// antilights), building (directions, antilight factor, ambient clamp, scale, matrix), the dynamic pool
// with one-frame lights, and light groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zerand.h"
#include "engine/core/zefile_pc.h"
#include "engine/render/zecamera.h"
#include "engine/scene/rtl.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/capture.h"

namespace {

// 262,144 bytes hold twelve sets of 20,356 bytes with their alignment gaps. That covers the test
// with the most loads in a row, UserIdsFilterByAssociateAndExcludeMasks, which makes nine from one
// cursor.
enum { kBufferBytes = 1 << 18 };

// Fills in only the kind, the place, the two radii and colour A. Flags, masks, timers, group and
// colour B keep the defaults of RtlFileLight, so a test sets just the ones it is about on the
// returned copy.
RtlFileLight Light(uint8_t kind, ZeVec3 position, float inner, float outer, ZeVec3 colour = {1, 1, 1}) {
    RtlFileLight light;
    light.kind = kind;
    light.position[0] = position.x;
    light.position[1] = position.y;
    light.position[2] = position.z;
    light.inner = inner;
    light.outer = outer;
    light.colourA[0] = colour.x;
    light.colourA[1] = colour.y;
    light.colourA[2] = colour.z;
    return light;
}

// Gives each test its own directory as both data and user root, one buffer from which light sets
// are taken in turn, a capture of the reports and a known random seed. Pointers to loaded sets
// point into the buffer and end with the test.
class Rtl : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        // The pattern makes any write visible: a refused load can be checked byte by byte, and
        // fields that should be zero cannot pass just because the memory was zero already.
        memset(buffer, 0xAB, kBufferBytes);
        // Deliberately off a 16-byte boundary, so the first load has to align: a set asked for at
        // buffer + 4 lands at buffer + 16.
        cursor = buffer + 4;
        end = buffer + kBufferBytes;
        RtlModuleReset();
        // AnimatedKindsFollowTheSeededGenerator starts its own copy of the state from the same
        // 1234; the two values must be changed together.
        ZeRandStateSet(1234);
    }
    void TearDown() override {
        uint8_t* none = nullptr;
        // The dynamic pool may lie inside the buffer, as in the pool test, and the module outlives
        // the fixture. The pool is therefore set to no lights before the buffer is freed.
        RtlInitDynamicLights(&none, nullptr, 0);
        ZE_FREE(buffer);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Every call overwrites the same file but loads at the advanced cursor, so a set from an
    // earlier call keeps its own memory. Expects the default version to be the current one, 4;
    // errors come back as null.
    RtlLightSet* Load(const std::vector<RtlFileLight>& lights, int version = 4) {
        dir.Write("level.rtl", RtlFile(version, lights));
        return RtlLoadLightSet("level.rtl", &cursor, end);
    }

    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer;
    // Next free byte of the buffer. The loader gets its address, moves it behind a set it accepts
    // and leaves it alone when it refuses a file.
    uint8_t* cursor;
    uint8_t* end;
};

// The tolerance is absolute and applies to each component separately. Callers widen it where
// angles and matrices turn the expected vector, or where a random duration enters the result.
void ExpectVec(const ZeVec3& v, float x, float y, float z, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

// --- Loading ---

TEST_F(Rtl, CurrentSetsAreNumberedAndMultipliersRaised) {
    RtlFileLight a = Light(RTL_POINT, {1, 2, 3}, 1, 5);
    // Below 1, so loading raises it to 1; the 2.0 of the second light must come through unchanged.
    a.multiplier = 0.5f;
    RtlFileLight b = Light(RTL_AMBIENT, {0, 0, 0}, 0, 9);
    b.multiplier = 2.0f;
    dir.Write("two.rtl", RtlFile(4, {a, b}));
    RtlLightSet* set = RtlLoadLightSet("two.rtl", &cursor, end);
    ASSERT_NE(set, nullptr) << reports.All();
    EXPECT_EQ(reinterpret_cast<uint8_t*>(set), buffer + 16);
    // The cursor stops right behind the set, at 16 + 20,356 = 20,372, and is not rounded up. The
    // next load does its own aligning.
    EXPECT_EQ(cursor, buffer + 16 + sizeof(RtlLightSet));
    EXPECT_EQ(set->version, 4);
    EXPECT_EQ(set->lights[0].multiplier, 1.0f);
    EXPECT_EQ(set->lights[1].multiplier, 2.0f);
    EXPECT_EQ(set->lights[0].position.z, 3.0f);
    // The lights after the two are zero, so the set ends there.
    EXPECT_EQ(set->lights[2].kind, 0);
    EXPECT_EQ(set->fog[31].radius, 0.0f);
    // Numbers rise by one through the whole array, unused lights included. The sum is an int in
    // C++, so it is cut back to 16 bits before the comparison.
    for (int i = 1; i < RTL_LIGHTS; ++i)
        EXPECT_EQ(uint16_t(set->lights[i].number), uint16_t(set->lights[i - 1].number + 1)) << i;
    EXPECT_EQ(reports.Count("ZEERROR"), 0) << reports.All();
}

TEST_F(Rtl, OlderVersionsAreUpgraded) {
    std::vector<RtlFileLight> lights;
    // All 64 lights of the old layout are filled, so the last one shows that the whole old array
    // survives the upgrade.
    for (int i = 0; i < 64; ++i) lights.push_back(Light(RTL_POINT, {float(i), 0, 0}, 1, 2));
    RtlFileFog fog;
    fog.kind = 7;
    fog.radius = 3.0f;
    fog.position[1] = 4.0f;
    // Both versions are written with the same fog records, so any difference in the result comes
    // from the version alone: 3 keeps its records, 2 has them partly replaced.
    for (int version : {2, 3}) {
        std::vector<RtlFileFog> fogs(RTL_FOG_VOLUMES, fog);
        dir.Write("old.rtl", RtlFile(version, lights, fogs));
        RtlLightSet* set = RtlLoadLightSet("old.rtl", &cursor, end);
        ASSERT_NE(set, nullptr) << version;
        EXPECT_EQ(set->version, 4);
        EXPECT_EQ(set->lights[63].position.x, 63.0f);
        // In the old layout the fog records begin at 8,964, which is exactly where light 64 begins
        // in the new one (4 + 64 x 140). A kind other than 0 here would mean that fog bytes were
        // left behind and are being read as lights.
        for (int i = 64; i < RTL_LIGHTS; ++i) EXPECT_EQ(set->lights[i].kind, 0) << version << " " << i;
        // The 32 records now lie at 17,924.
        if (version == 3) {
            for (const RtlFogVolume& volume : set->fog) {
                EXPECT_EQ(volume.kind, 7);
                EXPECT_EQ(volume.radius, 3.0f);
                EXPECT_EQ(volume.position.y, 4.0f);
            }
        } else {
            // A version 2 file gets a default first volume of kind 1 and radius 10, whatever the
            // file held there.
            EXPECT_EQ(set->fog[0].kind, 1);
            EXPECT_EQ(set->fog[0].radius, 10.0f);
            ExpectVec(set->fog[0].position, 0, 0, 0, "the first record's vector");
            // The other volumes are only switched off by kind 0. Their radius of 3 is still the
            // one from the file, so kind, not radius, tells whether a volume is in use.
            for (int i = 1; i < RTL_FOG_VOLUMES; ++i) {
                EXPECT_EQ(set->fog[i].kind, 0);
                EXPECT_EQ(set->fog[i].radius, 3.0f);
            }
        }
    }

    // Version 1: reported, used as loaded, no numbering.
    RtlFileLight one = Light(RTL_POINT, {0, 0, 0}, 1, 2);
    // Less than 1 on purpose: a version 1 set skips the raising of multipliers, so 0.25 must still
    // be there after the load.
    one.multiplier = 0.25f;
    dir.Write("v1.rtl", RtlFile(1, {one}));
    reports.Clear();
    RtlLightSet* set = RtlLoadLightSet("v1.rtl", &cursor, end);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(reports.Count("Out of date light set V1 - v1.rtl - Please delete"), 1);
    // The version field is brought up to 4 even though the contents were not upgraded, so it
    // cannot be used later to tell such a set apart.
    EXPECT_EQ(set->version, 4);
    EXPECT_EQ(set->lights[0].multiplier, 0.25f);
    EXPECT_EQ(set->lights[0].number, 0);
}

TEST_F(Rtl, MissingLongerOrRoomlessFilesAreRefusedWithNothingWritten) {
    // The last argument sets the size of the file: 20,357 bytes, one more than a set.
    dir.Write("long.rtl", RtlFile(4, {}, {}, int(sizeof(RtlLightSet)) + 1));
    dir.Write("fits.rtl", RtlFile(4, {}));
    struct Case {
        const char* name;
        int room;  // bytes from the aligned cursor to the end
        const char* report;
    };
    const Case cases[] = {
        {"missing.rtl", kBufferBytes - 16, "missing.rtl is missing, empty or longer"},
        {"long.rtl", kBufferBytes - 16, "long.rtl is missing, empty or longer"},
        {"fits.rtl", int(sizeof(RtlLightSet)) - 1, "no room for the light set fits.rtl"},
    };
    // Refused loads leave the cursor at buffer + 4, so each case aligns to buffer + 16 again. That
    // is why the end handed over is counted from there and not from the cursor.
    for (const Case& c : cases) {
        reports.Clear();
        memset(buffer, 0xAB, kBufferBytes);
        uint8_t* const before = cursor;
        EXPECT_EQ(RtlLoadLightSet(c.name, &cursor, buffer + 16 + c.room), nullptr) << c.name;
        EXPECT_EQ(cursor, before) << c.name;
        EXPECT_EQ(reports.Count(c.report), 1) << c.name << "\n" << reports.All();
        // Only the case without room demands that the entire buffer is untouched. For the other
        // two just the cursor is checked, since they have room enough for a set.
        if (c.room < int(sizeof(RtlLightSet))) {
            for (int i = 0; i < kBufferBytes; ++i) ASSERT_EQ(buffer[i], 0xAB) << c.name << " byte " << i;
        }
    }
    // Room for exactly one set is enough; together with the case one byte smaller this pins down
    // the limit.
    EXPECT_NE(RtlLoadLightSet("fits.rtl", &cursor, buffer + 16 + sizeof(RtlLightSet)), nullptr);
}

// A file that its version tells is damaged is refused whole with what is wrong, and nothing is taken from
// the buffer: the level goes on as without a light file. Versions 2 and 3 keep 64 lights (8,964 bytes) and
// the fog volumes behind them (11,396 in all, which version 2 files may lack); version 4 sets are 20,356
// bytes. A light in use whose floats hold no number (a huge word written over one) is damage too.
TEST_F(Rtl, DamagedFilesAreRefusedWhole) {
    const std::string whole = RtlFile(4, {Light(RTL_AMBIENT, {0, 0, 0}, 0, 9), Light(RTL_POINT, {1, 2, 3}, 1, 5)});
    // Works on its own copy and overwrites as many bytes as the word has, so the length of the
    // file stays the same and only the contents are damaged. Words with zero bytes need a
    // std::string with an explicit length, or the literal would end at the first zero.
    auto with = [](std::string bytes, size_t at, std::string word) { return bytes.replace(at, word.size(), word); };
    const std::string old = RtlFile(3, {Light(RTL_POINT, {1, 2, 3}, 1, 5)});
    // Offsets in the cases count a 4-byte version and then 140 bytes per light, so 4 + 140 + 64 is
    // a float in light 1. Words are little-endian: 00 00 80 7F is infinity, and FF FF FF 7F is a
    // NaN. Changing byte 0 changes the version, so 0x84 reads as 132.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: loaded
    } cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), "it holds 10178 bytes where a version 4 set holds 20356"},
        {"one byte short", whole.substr(0, whole.size() - 1), "it holds 20355 bytes where a version 4 set holds"},
        {"an unknown version byte", with(whole, 0, "\x84"), "its version 132 is none of 1 to 4"},
        {"version 0", with(whole, 0, std::string(1, '\0')), "its version 0 is none of 1 to 4"},
        {"version 5", with(whole, 0, "\x05"), "its version 5 is none of 1 to 4"},
        {"no whole version word", whole.substr(0, 3), "it has no version"},
        {"a huge word at offset 4", with(whole, 4, "\xFF\xFF\xFF\x7F"), "light 0 holds a value that is not a number"},
        {"an infinite radius of light 1", with(whole, 4 + 140 + 64, std::string("\x00\x00\x80\x7F", 4)),
         "light 1 holds a value that is not a number"},
        {"version 3 cut short", old.substr(0, 11000), "it holds 11000 bytes where a version 3 set holds 11396"},
        {"version 3 whole", old, nullptr},
        {"version 2 without its fog volumes", with(old, 0, "\x02").substr(0, 8964), nullptr},
        {"version 2 cut inside its lights", with(old, 0, "\x02").substr(0, 8963),
         "where a version 2 set holds 8964 to 11396"},
        {"version 2 grown", with(old, 0, "\x02") + "x", "where a version 2 set holds 8964 to 11396"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("bad.rtl", c.bytes);
        reports.Clear();
        // Taken anew for each case, because the cases that load in between move the cursor on.
        uint8_t* const before = cursor;
        RtlLightSet* set = RtlLoadLightSet("bad.rtl", &cursor, end);
        if (!c.reason) {
            EXPECT_NE(set, nullptr) << reports.All();
            EXPECT_EQ(reports.Count("ZEERROR"), 0) << reports.All();
            continue;
        }
        EXPECT_EQ(set, nullptr);
        EXPECT_EQ(cursor, before);
        EXPECT_EQ(reports.Count("bad.rtl is not a light set: "), 1) << reports.All();
        // The general line and the particular reason must each appear once, so a file with several
        // faults is still reported with a single reason.
        EXPECT_EQ(reports.Count(c.reason), 1) << reports.All();
    }
}

TEST_F(Rtl, LightNumbersPassFrom65535To1) {
    dir.Write("level.rtl", RtlFile(4, {}));
    bool wrapped = false;
    uint16_t previous = 0;
    // Each load uses up 128 numbers, so 520 loads use 66,560. That is more than the 65,535
    // available, and the wrap is reached wherever the counter stands at the start.
    for (int load = 0; load < 520 && !wrapped; ++load) {
        // Every load goes to the start of the buffer again; 520 sets in a row would not fit.
        uint8_t* at = buffer;
        RtlLightSet* set = RtlLoadLightSet("level.rtl", &at, end);
        ASSERT_NE(set, nullptr);
        for (const RtlLight& light : set->lights) {
            // 0 is left out when the counter wraps. It stays the number of lights that were never
            // numbered, such as those of a version 1 set.
            ASSERT_NE(light.number, 0);
            if (previous == 65535) {
                EXPECT_EQ(light.number, 1);
                wrapped = true;
            }
            previous = light.number;
        }
    }
    // Without this the test would also pass if 65535 never came up and the check inside the loop
    // never ran.
    EXPECT_TRUE(wrapped);
}

TEST_F(Rtl, SavingWritesTheWholeSetOrKeepsTheOldFile) {
    RtlFileLight a = Light(RTL_POINT, {1, 2, 3}, 1, 5, {1, 0, 0});
    a.group = 1;
    RtlFileFog fog;
    fog.kind = 1;
    fog.radius = 4;
    dir.Write("level.rtl", RtlFile(4, {a, Light(RTL_AMBIENT, {0, 0, 0}, 0, 9)}, {fog}));
    RtlLightSet* set = RtlLoadLightSet("level.rtl", &cursor, end);
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(RtlSaveLightSet(set, "saved.rtl"));
    const std::string saved = TempDir::Read(dir.File("saved.rtl"));
    ASSERT_EQ(saved.size(), 20356u);
    // The file is a plain image of the set in memory, light numbers included.
    EXPECT_EQ(memcmp(saved.data(), set, saved.size()), 0);
    RtlLightSet* again = RtlLoadLightSet("saved.rtl", &cursor, end);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < RTL_LIGHTS; ++i) {
        EXPECT_NE(again->lights[i].number, set->lights[i].number) << i;  // each load numbers afresh
        // The numbers are the one expected difference between the two sets. Copying them over lets
        // a single memcmp compare all the rest.
        again->lights[i].number = set->lights[i].number;
    }
    EXPECT_EQ(memcmp(again, set, sizeof *set), 0);

    // A failed write or close: 0, and the old file stays whole.
    set->lights[0].inner = 2;
    for (int failing : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        // The set was changed just before, so a save that got through in spite of the failure
        // would show up as different bytes in the file.
        ZePcFileFailSet(failing, -1);
        EXPECT_FALSE(RtlSaveLightSet(set, "saved.rtl"));
        // Switched off before the file is read back, so that each pass tests one kind of failure
        // alone.
        ZePcFileFailSet(failing, 0);
        EXPECT_EQ(TempDir::Read(dir.File("saved.rtl")), saved);
    }
    EXPECT_FALSE(RtlSaveLightSet(nullptr, "saved.rtl"));
}

// --- Animation ---

TEST_F(Rtl, PointFlickerHoldsColourAForItsHighTimeThenColourBForItsLowTime) {
    RtlFileLight flicker = Light(RTL_POINT_FLICKER, {0, 0, 0}, 1, 2, {1, 0, 0});
    flicker.colourB[2] = 1.0f;
    flicker.highTime = 10.0f;
    flicker.lowTime = 3.0f;
    // The timer starts with a full high time. Steps of 1 then give ten frames of colour A, three
    // of colour B and A again for the four left: 10 + 3 + 4 = 17.
    flicker.timer = 10.0f;
    RtlLightSet* set = Load({flicker});
    ASSERT_NE(set, nullptr);
    std::string shown;
    for (int frame = 0; frame < 17; ++frame) {
        RtlAnimateLights(set, 1.0f);
        // Colour A is pure red and B pure blue, so one component is enough to tell them apart. A
        // mixture or an unset colour becomes '?' and breaks the string.
        shown += set->lights[0].colour.x == 1.0f ? 'A' : set->lights[0].colour.z == 1.0f ? 'B' : '?';
    }
    EXPECT_EQ(shown, "AAAAAAAAAABBBAAAA");
    EXPECT_EQ(RtlFrameTime(), 1.0f);
}

TEST_F(Rtl, AnimatedKindsFollowTheSeededGenerator) {
    // Each light alone, the generator's state stepped alongside.
    RtlFileLight blend = Light(RTL_POINT_BLEND, {0, 0, 0}, 1, 2, {1, 1, 1});
    // The blend rises from colour B, which is black here, to colour A over 4 units, so the first
    // step of 1 gives a quarter of A.
    blend.blendDuration = 4.0f;
    blend.lowTime = 2.0f;
    blend.randomLowTime = 1.0f;
    RtlLightSet* set = Load({blend});
    ASSERT_NE(set, nullptr);
    uint32_t state = 1234;
    const RtlLight& b = set->lights[0];
    RtlAnimateLights(set, 1.0f);
    ExpectVec(b.colour, 0.25f, 0.25f, 0.25f, "blend rising");
    for (int frame = 2; frame <= 4; ++frame) RtlAnimateLights(set, 1.0f);
    ExpectVec(b.colour, 1, 1, 1, "blend at its duration");
    EXPECT_EQ(b.timer, 0.0f);
    // The sign of the duration carries the direction: negative means falling back to colour B. Its
    // length is the low time plus a random share. The local state must make the same draws in the
    // same order as the module, so one more draw in the animation would break this.
    const float fall = -(2.0f + ZeRandFloatSeeded(&state) * 1.0f);
    EXPECT_FLOAT_EQ(b.blendDuration, fall);
    RtlAnimateLights(set, 1.0f);
    // One unit into the fall, 1 / fall of the colour is lost. With a draw of 0.5, fall is -2.5 and
    // the colour 1 - 0.4 = 0.6.
    ExpectVec(b.colour, 1 + 1 / fall, 1 + 1 / fall, 1 + 1 / fall, "blend falling", 1e-4f);

    // A blend of duration 0 shows colour A, never a division's NaN.
    RtlFileLight still = Light(RTL_POINT_BLEND, {0, 0, 0}, 1, 2, {0.5f, 0.5f, 0.5f});
    set = Load({still});
    for (int frame = 0; frame < 3; ++frame) {
        RtlAnimateLights(set, 1.0f);
        ExpectVec(set->lights[0].colour, 0.5f, 0.5f, 0.5f, "duration 0");
    }

    RtlFileLight ramp = Light(RTL_RAMP_FLICKER, {0, 0, 0}, 1, 2, {1, 1, 1});
    ramp.rampSpeed = 0.25f;
    // Runs out on the second step. The first step shows position 0 and then moves to 0.25; the
    // second shows 0.25 and moves to 0.5. The colour always belongs to the position before the
    // move.
    ramp.timer = 2.0f;
    ramp.lowTime = 5.0f;
    ramp.highTime = 0.5f;
    ramp.randomHighTime = 1.0f;
    set = Load({ramp});
    // The blends above have already drawn from the generator, so module and local copy are both
    // started again from one new seed.
    ZeRandStateSet(99);
    state = 99;
    const RtlLight& r = set->lights[0];
    RtlAnimateLights(set, 1.0f);
    ExpectVec(r.colour, 1, 1, 1, "ramp at 0");
    EXPECT_EQ(r.rampPosition, 0.25f);
    RtlAnimateLights(set, 1.0f);
    ExpectVec(r.colour, 0.75f, 0.75f, 0.75f, "ramp at 0.25");
    EXPECT_EQ(r.timer, 5.0f);  // restarted at the low time, the speed turned negative
    EXPECT_FLOAT_EQ(r.rampSpeed, -(ZeRandFloatSeeded(&state) * 1.0f + 0.5f));
    RtlAnimateLights(set, 1.0f);
    EXPECT_EQ(r.rampPosition, 0.0f);  // 0.5 less at least 0.5: clamped

    RtlFileLight flicker = Light(RTL_POINT_FLICKER, {0, 0, 0}, 1, 2, {1, 1, 1});
    flicker.randomLowTime = 4.0f;
    flicker.lowTime = 1.0f;
    set = Load({flicker});
    ZeRandStateSet(7);
    state = 7;
    RtlAnimateLights(set, 1.0f);
    // The timer starts at 0, so the first step ends the high phase at once. The low time is stored
    // as a negative number, which is how the flicker remembers its phase.
    EXPECT_FLOAT_EQ(set->lights[0].timer, -(1.0f + ZeRandFloatSeeded(&state) * 4.0f));
}

TEST_F(Rtl, AnimationStopsAtTheFirstLightOfKindZero) {
    RtlFileLight flicker = Light(RTL_POINT_FLICKER, {0, 0, 0}, 1, 2, {1, 0, 0});
    flicker.timer = 5.0f;
    // Kind 0 ends a set, so the second flicker lies behind the end although its data is valid. Its
    // timer and current colour must stay as loaded.
    RtlLightSet* set = Load({flicker, RtlFileLight{}, flicker});
    ASSERT_NE(set, nullptr);
    RtlAnimateLights(set, 1.0f);
    EXPECT_EQ(set->lights[0].colour.x, 1.0f);
    EXPECT_EQ(set->lights[2].colour.x, 0.0f);
    EXPECT_EQ(set->lights[2].timer, 5.0f);
}

// --- Gathering ---

TEST_F(Rtl, GatheringKeepsTheThreeStrongestInOrder) {
    // Point lights along x with inner 2 and outer 6, the character at the origin.
    const float distances[] = {4, 3, 4, 7, 1, 5.9f};
    std::vector<RtlFileLight> lights;
    // Strength falls linearly from 1 at the inner radius to 0 at the outer: (6 - d) / (6 - 2). The
    // six distances give 0.5, 0.75, 0.5, 0, 1 and 0.025.
    for (float d : distances) lights.push_back(Light(RTL_POINT, {d, 0, 0}, 2, 6));
    lights.push_back(Light(RTL_POINT, {0, 0, 3}, 6, 6));  // outer not beyond inner: full strength
    RtlLightSet* set = Load(lights);
    ASSERT_NE(set, nullptr);
    // Must start zeroed: the threshold is read by the gathering, and clearing the record does not
    // reset it.
    RtlCharacterLights record{};
    const ZeVec3 origin{0, 0, 0};
    RtlGatherLights(&record, &origin, set, -1);
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(record.lights[0], &set->lights[4]);  // inside the inner radius: 1.0
    EXPECT_EQ(record.lights[1], &set->lights[6]);  // 1.0 too, gathered later
    EXPECT_EQ(record.lights[2], &set->lights[1]);  // 0.75
    EXPECT_EQ(record.strengths[2], 0.75f);

    // Ties keep the earlier light first; a threshold keeps weaker lights out.
    RtlCharacterLightsClear(&record);
    record.threshold = 0.4f;
    const ZeVec3 far{0, 0, -100};
    RtlGatherLights(&record, &origin, nullptr, -1);  // no pool: nothing
    EXPECT_EQ(record.count, 0);
    // The strengths are 0.5, 0.5, 0.25 and 0. With the threshold at 0.4 only the first two get in,
    // and the third slot stays empty.
    RtlLightSet* ties = Load({Light(RTL_POINT, {4, 0, 0}, 2, 6), Light(RTL_POINT, {0, 4, 0}, 2, 6),
                              Light(RTL_POINT, {0, 0, 5}, 2, 6), Light(RTL_AMBIENT, far, 0, 1)});
    RtlGatherLights(&record, &origin, ties, -1);
    ASSERT_EQ(record.count, 2);
    EXPECT_EQ(record.lights[0], &ties->lights[0]);
    EXPECT_EQ(record.lights[1], &ties->lights[1]);
    EXPECT_EQ(record.threshold, 0.4f);
    RtlCharacterLightsClear(&record);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.threshold, 0.4f);
}

TEST_F(Rtl, KindsAmbientCameraAntilightsAndTheShadowLight) {
    RtlFileLight shadowWeak = Light(RTL_POINT, {0, 5, 0}, 0, 10);  // 0.5
    shadowWeak.flags = RTL_FLAG_SHADOW;
    RtlFileLight shadowStrong = Light(RTL_DIRECTIONAL, {0, 2, 0}, 0, 10);  // 0.8
    shadowStrong.flags = RTL_FLAG_SHADOW;
    shadowStrong.direction[1] = -1.0f;
    RtlFileLight ignored = Light(RTL_POINT, {0, 0, 0}, 5, 10);
    // Its strength would be 1, so without the flag it would take a place among the three.
    ignored.flags = RTL_FLAG_IGNORED;
    // The indices checked below follow from this order: 0 and 1 cast shadows, 2 is ignored, 3 is
    // the camera light, 4 and 5 are ambient with 5 out of reach, and 6 to 10 are the antilights.
    std::vector<RtlFileLight> lights = {shadowWeak, shadowStrong, ignored, Light(RTL_CAMERA_DIRECTIONAL, {0, 0, 900}, 0, 1),
                                        Light(RTL_AMBIENT, {0, 0, 0}, 0, 3), Light(RTL_AMBIENT, {0, 0, 9}, 0, 3)};
    // Strengths 1, 0.75, 0.5, 0.25 and 0 at the origin. Four of them reach it, one more than the
    // record has room for.
    for (int i = 0; i < 5; ++i) lights.push_back(Light(RTL_ANTILIGHT, {float(i), 0, 0}, 0, 4));
    RtlLightSet* set = Load(lights);
    ASSERT_NE(set, nullptr);
    RtlCharacterLights record{};
    const ZeVec3 origin{0, 0, 0};
    RtlGatherLights(&record, &origin, set, -1);
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(record.lights[0], &set->lights[3]);  // camera-directional: 2.0 wherever it is
    EXPECT_EQ(record.strengths[0], 2.0f);
    EXPECT_EQ(record.lights[1], &set->lights[4]);  // ambient within its radius: 1.0
    EXPECT_EQ(record.lights[2], &set->lights[1]);
    // Of the lights flagged for shadows the strongest wins, 0.8 against 0.5, even though the
    // weaker one comes first in the set.
    EXPECT_EQ(record.shadowLight, &set->lights[1]);
    EXPECT_FLOAT_EQ(record.shadowStrength, 0.8f);
    ExpectVec(record.shadowDirection, 0, 1, 0, "directional: its direction negated");
    EXPECT_EQ(record.shadowNumber, set->lights[1].number);
    // Antilights: the first three that reach; the one at the position has strength 1, at 4 none.
    ASSERT_EQ(record.antilightCount, 3);
    EXPECT_EQ(record.antilights[0], &set->lights[6]);
    EXPECT_EQ(record.antilightStrengths[1], 0.75f);

    // A point shadow light: its direction is from the light to the position.
    RtlCharacterLightsClear(&record);
    const ZeVec3 low{0, -3, 0};
    // Leaves light 0 as the only one with the shadow flag. It is 8 units away and has strength
    // 0.2.
    set->lights[1].flags = 0;
    RtlGatherLights(&record, &low, set, -1);
    EXPECT_EQ(record.shadowLight, &set->lights[0]);
    // The length of 8 shows that the direction is stored without being normalised.
    ExpectVec(record.shadowDirection, 0, -8, 0, "position - light position");
}

TEST_F(Rtl, UserIdsFilterByAssociateAndExcludeMasks) {
    struct Case {
        uint16_t associate, exclude;
        int userId;
        bool gathered;
    };
    // The low bits of the id select one mask bit: id 3 tests 1 << 3. An exclude bit always
    // refuses, even when the associate mask has it too. A non-zero associate mask admits only its
    // own ids, and adding 16 also refuses lights that have no associate mask. An id of -1 passes
    // even a light with an exclude mask.
    const Case cases[] = {
        {0, 0, -1, true},           {0, 0, 3, true},           {0, 1 << 3, 3, false},
        {1 << 3, 0, 3, true},       {1 << 4, 0, 3, false},     {0, 0, 3 | 16, false},
        {1 << 3, 0, 3 | 16, true},  {0, 1 << 3, -1, true},     {1 << 2, 1 << 2, 2, false},
    };
    for (const Case& c : cases) {
        RtlFileLight light = Light(RTL_POINT, {1, 0, 0}, 0, 5);
        light.associate = c.associate;
        light.exclude = c.exclude;
        RtlFileLight anti = Light(RTL_ANTILIGHT, {1, 0, 0}, 0, 5);
        anti.exclude = 0xFFFF;  // antilights are never filtered
        RtlLightSet* set = Load({light, anti});
        ASSERT_NE(set, nullptr);
        RtlCharacterLights record{};
        const ZeVec3 origin{0, 0, 0};
        RtlGatherLights(&record, &origin, set, c.userId);
        EXPECT_EQ(record.count, c.gathered ? 1 : 0) << c.associate << " " << c.exclude << " " << c.userId;
        EXPECT_EQ(record.antilightCount, 1);
    }
}

// --- Building ---

TEST_F(Rtl, BuildingGivesDirectionsColoursAndTheAmbient) {
    RtlFileLight point = Light(RTL_POINT, {0, 0, 4}, 2, 6, {0.5f, 0.25f, 1.0f});  // strength 1 at 2 units
    point.multiplier = 2.0f;
    // 2 units away with an outer radius of 100, so its strength is 1 - 2 / 100 = 0.98. That puts
    // it behind the ambient light, although it comes earlier in the set.
    RtlFileLight directional = Light(RTL_DIRECTIONAL, {0, 0, 0}, 0, 100, {0.2f, 0.2f, 0.2f});
    directional.direction[0] = 1.0f;
    RtlFileLight ambient = Light(RTL_AMBIENT, {0, 0, 0}, 0, 100, {0.6f, 0.9f, 0.1f});
    ambient.angleX = 0x4000;  // (0, 0, 1) turned a quarter about x
    RtlLightSet* set = Load({point, directional, ambient});
    ASSERT_NE(set, nullptr);
    ZeMtx camera;
    // Building turns the ambient light's direction by the current camera, so the expected vector
    // is turned by the same matrix. The test then holds for any camera left behind by earlier
    // code.
    ZeCameraGetMtx(&camera);
    const ZeVec3 position{0, 0, 2};
    RtlCharacterLights record{};
    RtlGatherLights(&record, &position, set, -1);
    ASSERT_EQ(record.count, 3);
    ASSERT_EQ(record.lights[0], &set->lights[0]);
    ASSERT_EQ(record.lights[2], &set->lights[1]);
    EXPECT_FLOAT_EQ(record.strengths[2], 0.98f);
    RtlBuildLights(&record, &position, 1.0f, nullptr);
    ExpectVec(record.directions[0], 0, 0, 1, "towards the point light");
    ExpectVec(record.colours[0], 1.0f, 0.5f, 2.0f, "colour x weight 1 x multiplier 2");
    ZeVec3 expected{0, -1, 0}, turned;
    ZeVec3MtxRotate(&turned, &expected, &camera);
    ExpectVec(record.directions[1], turned.x, turned.y, turned.z, "ambient's angles, then the camera", 2e-4f);
    ExpectVec(record.colours[1], 0.6f, 0.9f, 0.1f, "weight 1");
    ExpectVec(record.directions[2], 1, 0, 0, "the light's direction");
    ExpectVec(record.colours[2], 0.196f, 0.196f, 0.196f, "weight 0.98");
    ExpectVec(record.ambient, 1.0f, 1.0f, 1.0f, "clamped at 1");

    // Scale and matrix: colours and ambient scaled, directions turned.
    ZeMtx turn;
    const int angles[3] = {0, 0x4000, 0};
    ZeMtxFromAngles(&turn, angles);
    // Builds again from the record gathered before, since building leaves the chosen lights and
    // strengths in place.
    RtlBuildLights(&record, &position, 0.5f, &turn);
    ExpectVec(record.colours[0], 0.5f, 0.25f, 1.0f, "scaled");
    // Shows the order of the two steps: a sum above 1 that was scaled first would come out above
    // 0.5.
    ExpectVec(record.ambient, 0.5f, 0.5f, 0.5f, "clamped, then scaled");
    ZeVec3 z{0, 0, 1};
    ZeVec3MtxRotate(&turned, &z, &turn);
    ExpectVec(record.directions[0], turned.x, turned.y, turned.z, "turned by the matrix", 2e-4f);

    // A light exactly at the position lights from above; no position gives no colour; unchosen slots
    // are dark and point up.
    const ZeVec3 at{0, 0, 4};
    RtlCharacterLightsClear(&record);
    RtlGatherLights(&record, &at, set, -1);
    RtlBuildLights(&record, &at, 1.0f, nullptr);
    // Light and position coincide, so there is no difference vector to normalise, and straight up
    // is used in its place.
    ExpectVec(record.directions[0], 0, 1, 0, "at the light");
    RtlBuildLights(&record, nullptr, 1.0f, nullptr);
    ExpectVec(record.colours[0], 0, 0, 0, "no position");
    RtlCharacterLights empty{};
    RtlBuildLights(&empty, &at, 1.0f, nullptr);
    for (int i = 0; i < RTL_CHOSEN; ++i) {
        ExpectVec(empty.colours[i], 0, 0, 0, "none");
        ExpectVec(empty.directions[i], 0, 1, 0, "none");
    }
    ExpectVec(empty.ambient, 0, 0, 0, "none");
}

TEST_F(Rtl, AntilightsDimTheLightsTheyShareAnIdWith) {
    RtlFileLight lit = Light(RTL_POINT, {0, 1, 0}, 5, 10, {1, 1, 1});
    lit.associate = 0x0002;
    RtlFileLight other = Light(RTL_POINT, {0, -1, 0}, 5, 10, {1, 1, 1});
    other.associate = 0x0004;
    RtlFileLight anti = Light(RTL_ANTILIGHT, {0, 0, 0}, 0, 4);  // strength 0.75 at 1 unit
    anti.associate = 0x0002;
    // Without an associate mask it dims every light, whereas the first antilight reaches only
    // lights that share a bit with it.
    RtlFileLight antiAll = Light(RTL_ANTILIGHT, {0, 0, 0}, 0, 2);  // 0.5
    RtlLightSet* set = Load({lit, other, anti, antiAll});
    ASSERT_NE(set, nullptr);
    RtlCharacterLights record{};
    const ZeVec3 position{1, 0, 0};
    RtlGatherLights(&record, &position, set, -1);
    ASSERT_EQ(record.antilightCount, 2);
    // Only the strongest matching antilight counts: 1 - 0.75 = 0.25. Multiplying both would give
    // 0.25 x 0.5 = 0.125.
    EXPECT_FLOAT_EQ(RtlAntilightFactor(&record, &set->lights[0], 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(RtlAntilightFactor(&record, &set->lights[1], 1.0f), 0.5f);
    // The light's own strength is a plain factor on top: 0.5 x (1 - 0.5) = 0.25.
    EXPECT_FLOAT_EQ(RtlAntilightFactor(&record, &set->lights[1], 0.5f), 0.25f);
}

TEST_F(Rtl, AnimatedKindsKeepTheirCurrentColourWhenBuilt) {
    RtlFileLight flicker = Light(RTL_POINT_FLICKER, {0, 1, 0}, 5, 10, {1, 0, 0});
    flicker.colourB[1] = 1.0f;
    flicker.timer = -5.0f;  // in its low phase
    RtlLightSet* set = Load({flicker});
    ASSERT_NE(set, nullptr);
    // This step fills in the current colour, which building then uses. At 0.1 it is far too short
    // to end the low phase of 5.
    RtlAnimateLights(set, 0.1f);
    RtlCharacterLights record{};
    const ZeVec3 origin{0, 0, 0};
    RtlGatherLights(&record, &origin, set, -1);
    RtlBuildLights(&record, &origin, 1.0f, nullptr);
    ExpectVec(record.colours[0], 0, 1, 0, "colour B shown");
    ExpectVec(record.ambient, 1, 0, 0, "the ambient takes colour A");
}

// --- The dynamic pool ---

TEST_F(Rtl, DynamicLightsOneFrameLightsAndTheReset) {
    uint8_t* at = buffer + 3;
    // Returns the number asked for even though nothing was set up, so the result does not tell
    // success. The report, the unmoved pointer and the refused new light below do.
    EXPECT_EQ(RtlInitDynamicLights(&at, buffer + 100, 16), 16);
    EXPECT_EQ(reports.Count("Buffer not big enough for 16 dynamic lights"), 1);
    EXPECT_EQ(at, buffer + 3);
    EXPECT_EQ(RtlDynamicLightNew(), -1);

    at = buffer + 3;
    EXPECT_EQ(RtlInitDynamicLights(&at, end, 4), 4);
    EXPECT_EQ(at, buffer + 16 + 4 * sizeof(RtlLight));
    const int id = RtlDynamicLightNew();
    ASSERT_EQ(id, 0);
    RtlDynamicLightSetType(id, RTL_POINT);
    const ZeVec3 colour{0.2f, 0.4f, 0.6f};
    RtlDynamicLightSetColour(id, &colour, 0);
    RtlDynamicLightSetStrength(id, 0.0f, 1.25f);
    RtlDynamicLight(id)->position = ZeVec3{1, 0, 0};
    const ZeVec3 blade{0, 0, 1};
    // A one-frame light takes the lowest free slot of the same pool, hence 1 and then 2 after the
    // light at 0.
    EXPECT_EQ(RtlFrameLightAdd(&blade, &colour, 0.0f, 2.0f), 1);
    EXPECT_EQ(RtlFrameLightAdd(&blade, &colour, 0.0f, 2.0f), 2);
    EXPECT_EQ(RtlDynamicLightsInUse(), 3);

    RtlCharacterLights record{};
    const ZeVec3 origin{0, 0, 0};
    // No set is given, so all that is gathered comes from the dynamic pool.
    RtlGatherLights(&record, &origin, nullptr, -1);
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(record.lights[0], RtlDynamicLight(1));  // the one-frame lights, 1 unit inside 2: 0.5
    EXPECT_EQ(record.lights[2], RtlDynamicLight(id));  // 1 unit inside 1.25: 0.2
    EXPECT_FLOAT_EQ(record.strengths[2], 0.2f);

    // The next animation step frees the one-frame lights only.
    RtlAnimateLights(nullptr, 1.0f / 60);
    EXPECT_EQ(RtlDynamicLightsInUse(), 1);
    EXPECT_EQ(RtlDynamicLight(id)->kind, RTL_POINT);
    // Taking a slot is enough to occupy it, even before a type is set; otherwise the same id would
    // be handed out again.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(RtlDynamicLightNew(), i);
    EXPECT_EQ(RtlDynamicLightNew(), -1);
    EXPECT_EQ(RtlFrameLightAdd(&blade, &colour, 0, 1), -1);
    EXPECT_EQ(reports.Count("RtlFrameLightAdd - all 4 dynamic lights are in use"), 1);

    // Bad ids are reported; the module reset frees the one-frame lights and keeps the others.
    RtlDynamicLightSetType(4, RTL_POINT);
    EXPECT_EQ(RtlDynamicLight(-1), nullptr);
    EXPECT_EQ(reports.Count("no dynamic light"), 2);
    // Setting the kind to none gives the slot back, and the next light added gets id 2.
    RtlDynamicLightSetType(2, RTL_NONE);
    EXPECT_EQ(RtlFrameLightAdd(&blade, &colour, 0, 1), 2);
    RtlModuleReset();
    // Lights 0, 1 and 3 remain, as they were taken with RtlDynamicLightNew and not for one frame.
    EXPECT_EQ(RtlDynamicLightsInUse(), 3);
    EXPECT_EQ(RtlDynamicLight(2)->kind, RTL_NONE);
    EXPECT_EQ(RtlDynamicLightNew(), 2);
    EXPECT_EQ(RtlDynamicLight(2)->poolFlags, 0);  // taken again, it is no longer a one-frame light
}

// --- Light groups ---

TEST_F(Rtl, GroupsAreFoundByTheirIdInDecimal) {
    std::vector<RtlFileLight> lights(6, Light(RTL_POINT, {0, 0, 0}, 1, 2));
    lights[1].group = 3;
    lights[4].group = 3;
    lights[2].group = 12;
    RtlFileLight hidden = Light(RTL_POINT, {0, 0, 0}, 1, 2);
    // This light lies behind the one that ends the set, so its group 9 must not be found, neither
    // by name nor by number.
    hidden.group = 9;
    lights.push_back(RtlFileLight{});  // ends the set
    lights.push_back(hidden);
    RtlLightSet* set = Load(lights);
    ASSERT_NE(set, nullptr);
    struct Case {
        const char* name;
        int group;
    };
    // A name has to be a decimal number as a whole, so "3a" is not read as 3. Group 0 is what
    // lights without a group carry, and so it is not found either.
    const Case cases[] = {{"3", 3}, {"12", 12}, {"9", -1}, {"5", -1}, {"0", -1},
                          {"", -1}, {"abc", -1}, {"3a", -1}, {"300", -1}};
    for (const Case& c : cases) EXPECT_EQ(RtlLightGroupFind(set, c.name), c.group) << c.name;
    EXPECT_EQ(RtlLightGroupFind(nullptr, "3"), -1);
    RtlLightGroup group;
    // Returns how many lights belong to the group and stores their indices in the set, in
    // ascending order.
    ASSERT_EQ(RtlLightGroupGet(set, 3, &group), 2);
    EXPECT_EQ(group.lights[0], 1);
    EXPECT_EQ(group.lights[1], 4);
    EXPECT_EQ(RtlLightGroupGet(set, 9, &group), 0);
}

}  // namespace
