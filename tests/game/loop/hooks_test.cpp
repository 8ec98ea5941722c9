// What the game installs in the hook index.
#include <gtest/gtest.h>

#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "game/loop/main.h"
#include "support/capture.h"

namespace {

TEST(GameHooks, TheSoundListenerStandsAtTheCurrentCamera) {
    ReportCapture reports;  // there is no device here to take the camera's transforms
    GameHooksInstall();
    ASSERT_NE(ZeHooks.sound.listenerPosition, nullptr);
    ZeCamera camera{};
    ZeMtxIdentity(&camera.matrix);
    const ZeVec3 position = {4, 5, 6};
    ZeMtxTranslate(&camera.matrix, &position);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 100.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
    ZeVec3 listener = {};
    ZeHooks.sound.listenerPosition(&listener);
    EXPECT_EQ(listener.x, 4.0f);
    EXPECT_EQ(listener.y, 5.0f);
    EXPECT_EQ(listener.z, 6.0f);
    ZeHooksReset();
}

}  // namespace
