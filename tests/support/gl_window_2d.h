// The suite of window tests that draw the 2D layer and text into the program's window: skipped without a
// display; on the suite's kept window, the render tier started over a throw-away data and user folder
// (GlWindowRenderStart) with the font of the 2D layer; all of it released after each case. A fixture that
// adds its own set-up calls SetUp first and stops when it skipped or failed
// (IsSkipped() || HasFatalFailure()); its TearDown releases its own part, then calls this one.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zetext.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"

class GlWindow2DSuite : public GlWindowSuite {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(true, &window_));
        GlWindowRenderStart(dir_.Path().c_str());
        ZeFontInit(nullptr, nullptr);
    }
    void TearDown() override {
        if (window_) {
            ZeFontResetPrintState();
            ZeTextFontRelease();
            ZeRndr2DReleaseBuffer();
            GlWindowRenderStop();
            window_ = nullptr;
        }
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    HWND window_ = nullptr;  // null while no device was started over the window
    TempDir dir_;
};
