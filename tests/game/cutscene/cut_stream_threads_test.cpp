// Streaming on the real background worker: the parts load one ahead while the frames go on, a late part
// is waited for, and a world release waits for a part load it stopped. Run under ThreadSanitizer by
// `make tsan`.
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/bgprocxbx.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcut_fixture.h"

namespace {

std::atomic<int> s_gate{1};

void GateWork(BgRequest*) {
    while (!s_gate.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class CutStreamThreads : public GCutTest {
protected:
    void SetUp() override {
        GCutTest::SetUp();
        bgInit();
        s_gate.store(1);
    }
    void TearDown() override {
        s_gate.store(1);
        CutScenesStreamWait();
        bgShutdown();
        GCutTest::TearDown();
    }
    ZeGCutInstance* Streamed(int parts) {
        CutFile base = TimedCameraFile(100.0f, 0.0f);
        base.version = 2;
        base.flags = 0x1;
        base.chunkSize = 8192;
        base.partCount = uint8_t(parts);
        WriteFile(base, "cutscenes\\threads.cut");
        for (int n = 1; n <= parts; ++n) {
            CutFile part = TimedCameraFile(100.0f, 1000.0f * n);
            part.version = 2;
            WriteFile(part, ("cutscenes\\threads" + std::to_string(n) + ".cut").c_str());
        }
        ZeGCutDef* def = ZeGCutLoad("cutscenes\\threads.cut", &fill, end, 0);
        return def ? Create(def, "threads") : nullptr;
    }
    // One frame of the game: the stream job is posted when a part is wanted, then the instances move.
    void Frame() {
        CutSceneModuleStep();
        ZeGCutUpdateAll(0, 0, 10.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int Part() const { return static_cast<int>(ZeGCutCameraMatrix.m[3][0] / 1000.0f); }
};

TEST_F(CutStreamThreads, FivePartsPlayToTheEnd) {
    ZeGCutInstance* instance = Streamed(5);
    ASSERT_NE(instance, nullptr) << reports.All();
    instZeGCutStart(instance);
    std::vector<int> parts;
    for (int f = 0; f < 100000; ++f) {
        Frame();
        if (parts.empty() || parts.back() != Part()) parts.push_back(Part());
        if (!(instance->flagsA & ZE_GCUTA_RUNNING) && (instance->flagsA & ZE_GCUTA_HAS_RUN)) break;
    }
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(instance->flagsA & ZE_GCUTA_FINISHED);
}

TEST_F(CutStreamThreads, ALatePartIsWaitedForThenPlayed) {
    ZeGCutInstance* instance = Streamed(1);
    ASSERT_NE(instance, nullptr);
    // The worker is held on a gate before the stream job, so part 1 cannot arrive in time.
    s_gate.store(0);
    ASSERT_NE(bgPostRequest(GateWork, nullptr, nullptr, 0), nullptr);
    instZeGCutStart(instance);
    for (int f = 0; f < 15; ++f) Frame();
    EXPECT_NEAR(ZeGCutCameraMatrix.m[3][0], 99.0f, 1e-3f);
    EXPECT_TRUE(reports.Has("could not load in time"));
    s_gate.store(1);
    for (int f = 0; f < 100000 && Part() == 0; ++f) Frame();
    EXPECT_EQ(Part(), 1);
}

TEST_F(CutStreamThreads, AReleaseWaitsForAPartLoadAndStopsIt) {
    ZeGCutInstance* instance = Streamed(2);
    ASSERT_NE(instance, nullptr);
    s_gate.store(0);
    ASSERT_NE(bgPostRequest(GateWork, nullptr, nullptr, 0), nullptr);
    instZeGCutStart(instance);
    Frame();
    Frame();  // the job is posted behind the gate
    ASSERT_NE(ZeGCutStreamPending(), nullptr);
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s_gate.store(1, std::memory_order_release);
    });
    CutScenesStreamWait();
    opener.join();
    EXPECT_EQ(ZeGCutStreamPending(), nullptr);
    EXPECT_EQ(instance->partLoaded.load(), 0);
    EXPECT_EQ(instance->loadInFlight.load(), 0);
}

}  // namespace
