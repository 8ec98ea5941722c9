// Playing copies: their time through loops, ping-pong, clamps, holds, chains, loop counts, end callbacks,
// mirroring, start delays, music waits and skips; and the streaming of parts with a synchronous worker.
#include "game/cutscene/gcut_fixture.h"

namespace {

constexpr float kL = 100.0f;  // length: time runs from 1 to 99

// Frames at step 10: the first update after a start does not advance.
struct TimeCase {
    const char* name;
    uint32_t flagsA;
    uint32_t flagsB;
    float rate;
    int loopCount;
    int frames;
    float time;  // after the frames
    bool running;
};

TEST_F(GCutTest, TimeThroughTheEnds) {
    const TimeCase cases[] = {
        // 1 -> 91 at frame 10; frame 11: 101 -> loops to 1 + 2 = 3.
        {"loop", ZE_GCUTA_LOOP, 0, 1.0f, 0, 11, 3.0f, true},
        // 101 reflects to 97 with the rate turned back; three more frames: 67.
        {"ping-pong at the end", ZE_GCUTA_PING_PONG, 0, 1.0f, 0, 14, 67.0f, true},
        // Backwards from 1: -9 reflects to 11 (2 - t) with the rate positive again.
        {"ping-pong at the start with loop", ZE_GCUTA_PING_PONG | ZE_GCUTA_LOOP, 0, -1.0f, 0, 2, 11.0f, true},
        {"clamp at the start", ZE_GCUTA_CLAMP, 0, -1.0f, 0, 3, 1.0f, true},
        {"hold", ZE_GCUTA_HOLD, 0, 1.0f, 0, 5, 1.0f, true},
        {"hold at the end", 0, ZE_GCUTB_HOLD_AT_END, 1.0f, 0, 15, 99.0f, true},
        {"finish", 0, 0, 1.0f, 0, 11, kL, false},
        // Two loops, then the end: 1 -> 101 (3) -> 103 (5) -> 105 finishes on frame 31.
        {"loop count", 0, 0, 1.0f, 2, 31, kL, false},
        {"loop count not yet spent", 0, 0, 1.0f, 2, 30, 95.0f, true},
        // Backwards past the start without ping-pong: rewound, stopped at 1.
        {"rewind", 0, 0, -1.0f, 0, 2, 1.0f, false},
    };
    ZeGCutDef* def = Load(TimedCameraFile(kL));
    ASSERT_NE(def, nullptr) << reports.All();
    ZeGCutInstance* instance = Create(def);
    ASSERT_NE(instance, nullptr);
    for (const TimeCase& c : cases) {
        instZeGCutReset(instance);
        instance->flagsA = c.flagsA;
        instance->flagsB = c.flagsB;
        instance->flagsA |= uint32_t(c.loopCount) << ZE_GCUTA_LOOP_COUNT_SHIFT;
        instance->rate = c.rate;
        instZeGCutStart(instance);
        for (int f = 0; f < c.frames; ++f) ZeGCutUpdateAll(0, 0, 10.0f);
        EXPECT_FLOAT_EQ(instance->time, c.time) << c.name;
        EXPECT_EQ((instance->flagsA & ZE_GCUTA_RUNNING) != 0, c.running) << c.name;
    }
}

TEST_F(GCutTest, TheEndCallbackRunsOnceAndTheChainedInstanceMovesOnceAFrame) {
    ZeGCutDef* def = Load(TimedCameraFile(kL));
    ASSERT_NE(def, nullptr);
    ZeGCutInstance* a = Create(def, "a");
    ZeGCutInstance* b = Create(def, "b");
    static int calls;
    calls = 0;
    instZeGCutStart(a);
    a->endCallback = [](ZeGCutInstance*) { ++calls; };
    a->chained = b;
    // a reaches 101 on frame 11: it finishes and b starts with the overshoot of 2.
    for (int f = 0; f < 11; ++f) ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(a->flagsA & ZE_GCUTA_FINISHED);
    EXPECT_TRUE(b->flagsA & ZE_GCUTA_RUNNING);
    // b was created after a, so it is walked first: it must not have moved again in that frame.
    EXPECT_FLOAT_EQ(b->time, 3.0f);
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_FLOAT_EQ(b->time, 13.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(GCutTest, MirroredPlayShowsTheSubSystemsTheTimeFromTheEnd) {
    ZeGCutDef* def = Load(TimedCameraFile(kL));
    ASSERT_NE(def, nullptr);
    ZeGCutInstance* instance = Create(def);
    instZeGCutStart(instance);
    ZeGCutUpdateAll(0, 0, 10.0f);
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_NEAR(ZeGCutCameraMatrix.m[3][0], 11.0f, 1e-3f);
    EXPECT_EQ(ZeGCutCameraValid, 1);
    instance->flagsA |= ZE_GCUTA_MIRRORED;
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_NEAR(ZeGCutCameraMatrix.m[3][0], kL - 21.0f, 1e-3f);
}

TEST_F(GCutTest, StartDelayAndMusicHoldTheStart) {
    ZeGCutDef* def = Load(TimedCameraFile(kL));
    ASSERT_NE(def, nullptr);
    ZeGCutInstance* instance = Create(def);
    static int status;
    status = 0;
    ZeGCutGameHooks.musicStatus = [](int) { return status; };
    instance->musicA = 120;
    instance->flagsB |= 2;  // two frames of delay
    instZeGCutStart(instance);
    ZeGCutUpdateAll(0, 0, 10.0f);
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_FALSE(instance->flagsA & ZE_GCUTA_RUNNING);
    status = 2;  // the stream is being prepared
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_FALSE(instance->flagsA & ZE_GCUTA_RUNNING);
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_MUSIC_WAIT);
    status = 1;
    ZeGCutUpdateAll(0, 0, 10.0f);
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_RUNNING);
    EXPECT_FALSE(instance->flagsA & ZE_GCUTA_MUSIC_WAIT);
    EXPECT_FLOAT_EQ(instance->time, 1.0f);
}

TEST_F(GCutTest, SkipsAreTakenOnlyWhenPermitted) {
    ZeGCutDef* def = Load(TimedCameraFile(kL));
    ASSERT_NE(def, nullptr);
    ZeGCutInstance* instance = Create(def);
    instZeGCutStart(instance);
    ZeGCutUpdateAll(0, 1, 10.0f);
    instance->flagsB |= ZE_GCUTB_SKIPPABLE | ZE_GCUTB_SKIP_REQUESTED;
    ZeGCutUpdateAll(1, 1, 10.0f);  // paused: no permission
    EXPECT_EQ(ZeGCutFrame.skipRefused, 1);
    EXPECT_FLOAT_EQ(instance->time, 11.0f);
    instance->flagsB |= ZE_GCUTB_SKIP_REQUESTED;
    ZeGCutUpdateAll(0, 1, 10.0f);
    // To one step before the end: this frame's step reaches the end and finishes it.
    EXPECT_EQ(ZeGCutFrame.skipTaken, 1);
    EXPECT_FALSE(instance->flagsA & ZE_GCUTA_RUNNING);
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_FINISHED);
}

// --- Streaming with the worker's job run in place.

class GCutStream : public GCutTest {
protected:
    // The file and its parts: part n's camera x runs from 1000 n + 1.
    ZeGCutInstance* Streamed(int parts, std::vector<int> missing = {}) {
        CutFile base = TimedCameraFile(kL, 0.0f);
        base.version = 2;
        base.flags = 0x1;
        base.chunkSize = 8192;
        base.partCount = uint8_t(parts);
        WriteFile(base, "cutscenes\\long.cut");
        for (int n = 1; n <= parts; ++n) {
            if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
            CutFile part = TimedCameraFile(kL, 1000.0f * n);
            part.version = 2;
            WriteFile(part, ("cutscenes\\long" + std::to_string(n) + ".cut").c_str());
        }
        ZeGCutDef* def = ZeGCutLoad("cutscenes\\long.cut", &fill, end, 0);
        EXPECT_NE(def, nullptr) << reports.All();
        return def ? Create(def, "long") : nullptr;
    }
    // One frame; the job runs when asked and allowed.
    void Frame(bool worker = true) {
        ZeGCutUpdateAll(0, 0, 10.0f);
        if (worker && ZeGCutStreamPending()) ZeGCutStreamNext();
    }
    float CameraX() const { return ZeGCutCameraMatrix.m[3][0]; }
};

TEST_F(GCutStream, PartsPlayInOrderAndTheLastFinishes) {
    ZeGCutInstance* instance = Streamed(3);
    ASSERT_NE(instance, nullptr);
    instZeGCutStart(instance);
    std::vector<int> partsSeen;
    for (int f = 0; f < 60; ++f) {
        Frame();
        const int part = static_cast<int>(CameraX() / 1000.0f);
        if (partsSeen.empty() || partsSeen.back() != part) partsSeen.push_back(part);
        if (!(instance->flagsA & ZE_GCUTA_RUNNING)) break;
    }
    EXPECT_EQ(partsSeen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_FINISHED);
    EXPECT_EQ(instance->partNumber, 3);
}

TEST_F(GCutStream, ALatePartHoldsTheLastFrameForExactlyThatFrame) {
    ZeGCutInstance* instance = Streamed(1);
    ASSERT_NE(instance, nullptr);
    instZeGCutStart(instance);
    for (int f = 0; f < 10; ++f) Frame(false);  // 1 .. 91, no part asked for yet
    EXPECT_NEAR(CameraX(), 91.0f, 1e-3f);
    Frame(false);  // 101: the part is not there
    EXPECT_NEAR(CameraX(), 99.0f, 1e-3f);
    EXPECT_TRUE(reports.Has("Streaming cutscene cutscenes\\long.cut could not load in time"));
    ZeGCutStreamNext();
    Frame();  // 109: part 1 at 1 + 10
    EXPECT_NEAR(CameraX(), 1011.0f, 1e-3f);
}

TEST_F(GCutStream, AFailedPartEndsTheStreamAfterThePartsPlayed) {
    ZeGCutInstance* instance = Streamed(3, {2});
    ASSERT_NE(instance, nullptr);
    instZeGCutStart(instance);
    for (int f = 0; f < 40; ++f) {
        Frame();
        if (!(instance->flagsA & ZE_GCUTA_RUNNING)) break;
    }
    EXPECT_TRUE(reports.Has("Could not read from cutscene <cutscenes\\long2.cut>")) << reports.All();
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_FINISHED);
    EXPECT_EQ(instance->partNumber, 1);
}

TEST_F(GCutStream, AFileWhoseFirstPartIsStillToLinkWaitsForIt) {
    CutFile base = TimedCameraFile(kL, 0.0f);
    base.version = 2;
    base.flags = 0x1 | 0x8;
    base.chunkSize = 8192;
    base.partCount = 1;
    WriteFile(base, "cutscenes\\late.cut");
    CutFile part = TimedCameraFile(kL, 1000.0f);
    part.version = 2;
    WriteFile(part, "cutscenes\\late1.cut");
    ZeGCutDef* def = ZeGCutLoad("cutscenes\\late.cut", &fill, end, 0);
    ASSERT_NE(def, nullptr) << reports.All();
    ASSERT_NE(def->bufferB.get(), nullptr);
    ZeGCutInstance* instance = Create(def, "late");
    instZeGCutStart(instance);
    Frame(false);
    EXPECT_FALSE(instance->flagsA & ZE_GCUTA_RUNNING);
    ZeGCutStreamNext();
    Frame();
    Frame();
    EXPECT_NEAR(CameraX(), 1011.0f, 1e-3f);
    EXPECT_EQ(instance->partNumber, 1);
}

}  // namespace
