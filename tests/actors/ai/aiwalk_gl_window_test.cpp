// An AI character walking along its path, drawn through the OpenGL back end into the program's window (run
// under Xvfb by ctest; skipped without a display): the two-joint character of type 0 on a floor, steered
// each frame towards the far node of a line across the camera's view, shows its red body in the picture's
// left third at frame 1 and in its right third at frame 300.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/animslot.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "actors/movement.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"
#include "support/two_joint_character.h"
#include "support/two_joint_model.h"

namespace {

constexpr uint32_t kClear = 0xFF404040u;
constexpr int kBufferBytes = 8 << 20;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kFrom = -7.0f, kTo = 7.0f;  // the line's two nodes along x, across the camera's view

class AIWalkGlWindow : public TwoJointCharacterWindow {
protected:
    AIWalkGlWindow() : TwoJointCharacterWindow(kBufferBytes) {}
    void SetUp() override {
        TwoJointCharacterWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AISysGameHooksSet(nullptr);
        FrameTime = kDt;
    }
    void TearDown() override {
        AISysGameHooksSet(nullptr);
        TerrainSetCurrent(nullptr);
        TwoJointCharacterWindow::TearDown();
    }

    // The two-joint character of type 0 (its red quad on joint 0) standing at x on the floor, with the
    // still clip for idling, walking and running.
    GameObject* Walker(float x) {
        CharacterTypeTable[0].params->acceleration = 8.0f;
        return AddTwoJointCharacter({x, 0.5f, 0.0f}, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN}, 1);
    }
    // The floor, and the line of two nodes along x loaded by the real reader.
    void Ground() {
        TerrainGroundStart(dir, {{TerFloor(-20, -20, 20, 20, 0.0f)}}, &top, buffer + kBufferBytes);
        Ai2Path line = Ai2LinePath(2);
        line.nodes[0].x = kFrom;
        line.nodes[1].x = kTo;
        line.cnxs[0].travel = line.cnxs[0].span = kTo - kFrom;
        Ai2Description d;
        d.paths = {line};
        ASSERT_EQ(ai.Load(Ai2Write(d).bytes, "walk.ai2"), 1);
    }
    // One frame: the path's frame start, the steering towards the far node, the AI update, the movement.
    void Step(GameObject* o) {
        AISysLevel* level = ai.level.get();
        AIPath* path = level->pathSet->levelPath;
        AIPathPos goal{};
        goal.path = path;
        goal.cnx = &path->cnxs[0];
        goal.fraction = 1.0f;
        goal.flags = AIPOS_VALID;
        CharacterPadClearUndriven(o->control.pad);
        AIPathsFrameStart(level);
        AICharacterSteer(&o->ai, &path->nodes[1].pos, 0.0f, &goal, AIF_STEER_TOWARDS, 0.0f);
        AISysUpdateCharacter(level, o, &o->ai, o->groundContact, kDt, nullptr, 0);
        o->lastPos = o->pos;
        CharacterMoveStep(o);
        CreatureUpdate(o);
        if (o->frameCounter < 255) ++o->frameCounter;
    }
    // Draws the characters and gives the centre x of the red body's pixels (-1 when none show).
    float RedCentreX() {
        CreaturesMatrixUpdate();
        GlWindowCameraAlongZ(-10.0f);
        GlWindowFrame(kClear, [] { GameObjectsDraw(); });
        float x = -1.0f, y = -1.0f;
        return GlWindowColourCentre(255, 0, 0, &x, &y) ? x : -1.0f;
    }

    TestAILevel ai;
};

TEST_F(AIWalkGlWindow, TheWalkerCrossesThePictureFromItsLeftThirdToItsRightThird) {
    ASSERT_NO_FATAL_FAILURE(Ground());
    GameObject* o = Walker(kFrom + 0.5f);
    ASSERT_NE(o, nullptr);
    o->ai.moveMode = AIMOVE_RUN;
    AICharacterRestart(ai.level.get(), o, &o->ai, 0xff, 0);
    float first = -1.0f, last = -1.0f;
    for (int frame = 1; frame <= 300; ++frame) {
        Step(o);
        if (frame == 1) first = RedCentreX();
        if (frame == 300) last = RedCentreX();
    }
    EXPECT_GE(first, 0.0f) << "the body shows at frame 1";
    EXPECT_LT(first, kGlWindowWidth / 3.0f) << "at x " << o->pos.x;
    EXPECT_GT(last, 2.0f * kGlWindowWidth / 3.0f) << "at x " << o->pos.x;
}

}  // namespace
