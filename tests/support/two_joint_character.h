// The base fixture of the window tests that draw the two-joint character (two_joint_model.h) as a game
// character of type 0: the program's window on the OpenGL back end with the render tier over a fresh
// folder, the character hooks and type tables, a fresh game flow and pads, an empty object table and a
// buffer the scene, model, clip and anything else the test carves come from. Skipped without a display.
// Header-only: it stands on the actors tier, which the support library does not link.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "actors/animslot.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/character_tables.h"
#include "support/gl_level_window.h"
#include "support/scene_files.h"
#include "support/two_joint_model.h"

class TwoJointCharacterWindow : public ::testing::Test {
protected:
    explicit TwoJointCharacterWindow(int bufferBytes) : bufferBytes_(bufferBytes) {}

    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        ASSERT_NO_FATAL_FAILURE(GlSceneWindowOpen(dir.Path(), &window));
        buffer = static_cast<uint8_t*>(ZE_ALLOC(bufferBytes_));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        savedHooks = ZeHooks;
        CharacterTypesStart();
        CharacterObjectsStart(table);
    }
    void TearDown() override {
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
        }
        GlSceneWindowClose(window);
    }

    // The two-joint character of type 0, carved from the buffer at top: the two quads' scene (the red quad
    // on joint 0, the green one on joint 1) kept in `scene`, the model in the character system's slot 0
    // with a still clip that lifts joint 1 to (3, 2, 0) for each of animSlots, and AddCreature's character
    // at start, active and drawn whatever the view. Null (the test failed) when any of it is refused.
    GameObject* AddTwoJointCharacter(const ZeVec3& start, std::initializer_list<int> animSlots, int respawnable) {
        dir.Write("quads.gsc", WriteGsc(TwoQuadScene()).bytes);
        uint8_t* const end = buffer + bufferBytes_;
        scene = ZeGScnLoad(&top, end, "quads.gsc");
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
        for (int slot : animSlots) {
            sys->slots[0].clips[slot] = ZeAnimDataRecord(root, 0);
            sys->slots[0].entries[slot] = &entry;
        }
        sys->idMap[0] = 0;
        CreatureStartPositionSet(&start);
        GameObject* character = AddCreature(0, respawnable);
        EXPECT_NE(character, nullptr) << reports.All();
        if (!character) return nullptr;
        character->stateFlags |= GOS_ACTIVE;
        character->kindFlags |= GOK_NO_VIEW_TEST;
        return character;
    }

    HWND window = nullptr;
    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;  // the buffer's first free byte
    ZeGScn* scene = nullptr;
    ZeHookIndex savedHooks{};
    CharacterAnimEntry entry{};
    GameObject table[GAME_OBJECT_COUNT];

private:
    int bufferBytes_;
};
