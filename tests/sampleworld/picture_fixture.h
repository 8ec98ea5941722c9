// The set-up the sample world's picture tests share: skipped without a display; the world written into a
// fresh data folder beside a fresh user folder; the render options of the test's render path set for the
// test and given back after it; and the options of a run with the program's window over those folders, and
// that run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/zeconsole.h"
#include "engine/render/zeapieffects.h"
#include "platform/backend.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"

// Base is ::testing::Test, or ::testing::TestWithParam<P> for a table of cases.
template <class Base = ::testing::Test>
class SampleWorldWindowTest : public Base {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        ZeConsoleInstallPlatformHook();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), SampleWorldFiles()));
        for (int i = 0; i < 2; ++i) {
            savedOptions_[i] = ZeWin32GetRenderOption(kFloatOptions[i]);
            ZeWin32SetRenderOption(kFloatOptions[i], FloatTargets());
        }
    }
    void TearDown() override {
        if (!PlatDisplayPresent()) return;
        for (int i = 0; i < 2; ++i) ZeWin32SetRenderOption(kFloatOptions[i], savedOptions_[i]);
    }

    // The value of render options 12 (glow) and 17 (floating-point frame and tone mapping) for the test:
    // off, so that a pixel keeps the hue of what covers it, unless the test draws a render path.
    virtual int FloatTargets() const { return 0; }

    // A run of frames in the program's window at the size the pixels are read back from, over the test's
    // folders, starting on the named level (null: the options' currentLevel).
    GameRunOptions WindowRun(int frames, const char* level = nullptr) const {
        GameRunOptions options = WindowRunOptions(frames, level);
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        return options;
    }

    // The run above in English, which must end well and report no error. With keys, the null input takes
    // the keys the test sets (a pads script, even an empty one, puts them there).
    void RunWindowed(int frames, const char* level, bool keys = false) const {
        ReportCapture capture;
        GameRunOptions options = WindowRun(frames, level);
        options.language = 0;
        const std::string pads = keys ? user.Write("pads.txt", "") : "";
        if (keys) options.padsFile = pads.c_str();
        EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }

    TempDir data, user;

private:
    static constexpr int kFloatOptions[2] = {12, 17};
    int savedOptions_[2] = {};
};

// A render path the pictures are drawn through: glow and the floating-point frame with its tone mapping
// on (1) or off (0).
struct RenderPath {
    const char* name;
    int floatTargets;
};

class SampleWorldRenderPathTest : public SampleWorldWindowTest<::testing::TestWithParam<RenderPath>> {
protected:
    int FloatTargets() const override { return GetParam().floatTargets; }
};

// Both paths, for INSTANTIATE_TEST_SUITE_P(RenderPaths, Suite, kRenderPaths, RenderPathName).
inline const auto kRenderPaths = ::testing::Values(RenderPath{"FloatingPointFrame", 1}, RenderPath{"DirectFrame", 0});
inline std::string RenderPathName(const ::testing::TestParamInfo<RenderPath>& info) { return info.param.name; }
