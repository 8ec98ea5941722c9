// What the editors' tests start from: the data and user folders in throw-away folders, the console's echo
// off, a fresh game flow and worlds, and world A playing level 2 (chapter one's c01_a) as the world the
// editors work on.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/zeconsole.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"

class EditorWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        GameFlowReset();
        WorldsReset();
        WorldSetLevel(&WorldA, 2);
        WorldInfo = &WorldA;
    }

    TempDir data;
    TempDir user;
};
