// A device core on the null Direct3D back end for the device-layer tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/pcapi.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "support/capture.h"

class D3DCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "null"));
        NullD3DResetScript();
        NullD3DClearLog();
        ZeD3DCoreSetClientSize(1024, 768, 0);
        ZeD3DCoreSetWindowed(1);
        ZeD3DCoreSetWindowActive(1);
    }
    void TearDown() override {
        ZeD3DCoreRelease();
        EXPECT_EQ(ZeD3DDevice, nullptr);
        ZeHooksReset();
        NullD3DResetScript();
    }
    // The device's render target 0 (a reference the caller releases).
    IDirect3DSurface9* Target0() {
        IDirect3DSurface9* surface = nullptr;
        ZeD3DDevice->GetRenderTarget(0, &surface);
        return surface;
    }

    ReportCapture reports;
};
