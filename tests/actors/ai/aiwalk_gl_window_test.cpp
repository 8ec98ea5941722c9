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
#include "support/two_joint_model.h"

namespace {

constexpr uint32_t kClear = 0xFF404040u;
constexpr int kBufferBytes = 8 << 20;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kFrom = -7.0f, kTo = 7.0f;  // the line's two nodes along x, across the camera's view

class AIWalkGlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpen(true, &window));
        GlWindowRenderStart(dir.Path().c_str());
        ZeGScnModuleReset(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        savedHooks = ZeHooks;
        ZeHookIndex hooks{};
        CharacterTypeHooksFill(&hooks.character);
        ZeHooksInstall(hooks);
        CharacterTypeTableInit();
        CharacterTypesContentInit();
        GameFlowReset();
        WorldsReset();
        CharacterPadsReset();
        AISysGameHooksSet(nullptr);
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObjectTable = table;
        GameObjectsUsed = 0;
        FrameTime = kDt;
    }
    void TearDown() override {
        AISysGameHooksSet(nullptr);
        TerrainSetCurrent(nullptr);
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        if (buffer) {
            if (APICharacterSysGet()) APICharacterSysGet()->slots[0].model = nullptr;  // this test's memory
            APICharacterSysReset();
            ZeGScnFreeAll();
            ZE_FREE(buffer);
        }
        if (window) {
            ZeHooks = savedHooks;
            CharacterTypeTableInit();
            GlWindowRenderStop();
            PlatWindowShutdown();
        }
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // The two-joint character of type 0 (its red quad on joint 0) standing at x on the floor.
    GameObject* Walker(float x) {
        dir.Write("quads.gsc", WriteGsc(TwoQuadScene()).bytes);
        uint8_t* const end = buffer + kBufferBytes;
        ZeGScn* scene = ZeGScnLoad(&top, end, "quads.gsc");
        EXPECT_NE(scene, nullptr) << reports.All();
        if (!scene) return nullptr;
        ZeHGobj* model = TwoJointModel(&top, end, scene);
        const float values[2][9] = {{0, 0, 0, 0, 0, 0, 1, 1, 1}, {3, 2, 0, 0, 0, 0, 1, 1, 1}};
        const ZeAnimDataRoot* root = TwoJointClip(&top, end, values);
        EXPECT_TRUE(model && root) << reports.All();
        if (!model || !root) return nullptr;
        APICharacterSysReset();
        APICharacterSysInit(&top, end, CHARACTER_TYPE_COUNT, 1, ANIMSLOT_COUNT, 0, CharacterTypeTable);
        APICharacterSys* sys = APICharacterSysGet();
        entry = CharacterAnimEntry{};
        entry.flags = CHARANIMENTRY_PACKED;
        sys->slots[0].id = 0;
        sys->slots[0].model = model;
        for (int slot : {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN}) {
            sys->slots[0].clips[slot] = ZeAnimDataRecord(root, 0);
            sys->slots[0].entries[slot] = &entry;
        }
        sys->idMap[0] = 0;
        CharacterTypeTable[0].params->acceleration = 8.0f;
        const ZeVec3 start = {x, 0.5f, 0.0f};
        CreatureStartPositionSet(&start);
        GameObject* character = AddCreature(0, 1);
        EXPECT_NE(character, nullptr) << reports.All();
        if (!character) return nullptr;
        character->stateFlags |= GOS_ACTIVE;
        character->kindFlags |= GOK_NO_VIEW_TEST;
        return character;
    }
    // The floor, and the line of two nodes along x loaded by the real reader.
    void Ground() {
        dir.Write("lvl.ter", TerFileBuilder().Piece(0, {0, 0, 0}, {{TerFloor(-20, -20, 20, 20, 0.0f)}}).Build());
        TerrainSetCurrent(TerrainSetup(0, &top, buffer + kBufferBytes, 0, "lvl", nullptr, 0, TERRAIN_MAXTERLIST,
                                       TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS));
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
        EXPECT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        GameObjectsDraw();
        ZeRndrEndFrame();
        EXPECT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
        float x = -1.0f, y = -1.0f;
        return GlWindowColourCentre(255, 0, 0, &x, &y) ? x : -1.0f;
    }

    HWND window = nullptr;
    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    ZeHookIndex savedHooks{};
    CharacterAnimEntry entry{};
    TestAILevel ai;
    GameObject table[GAME_OBJECT_COUNT];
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
