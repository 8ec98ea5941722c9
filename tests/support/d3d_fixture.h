// A device core on the null Direct3D back end for the device-layer tests: D3DCoreTest leaves the making
// to each case and releases the device after it; SharedD3DCoreTest makes it once for its suite's cases
// (support/shared_d3d_device.h).
#pragma once

#include <gtest/gtest.h>

#include "engine/pc/pcapi.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapieffects.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "support/capture.h"
#include "support/shared_d3d_device.h"

class D3DCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "null"));
        // The render options are the player's settings and outlive a device: a case that switched one
        // off (or a device that could not carry it) must not hand that to the next case.
        ZeWin32RenderOptionsDefault();
        NullD3DResetScript();
        NullD3DClearLog();
        NullD3DRecordDraws(1);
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

class SharedD3DCoreTest : public D3DCoreTest {
protected:
    static void TearDownTestSuite() {
        SharedD3DDeviceRelease();
        EXPECT_EQ(ZeD3DDevice, nullptr);
    }
    // Makes the device or takes back the suite's, as a freshly made one.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(D3DCoreTest::SetUp());
        ASSERT_TRUE(SharedD3DDeviceTake());
    }
    // The device stays for the next case.
    void TearDown() override {
        ZeHooksReset();
        NullD3DResetScript();
    }
};
