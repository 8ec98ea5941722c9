// Characters on the null back ends: the character types with their content, the model interface over a
// test buffer, a game-object table of 64, a data folder with type 0's model and clips, and a terrain
// built from the terrain writer's faces.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/animslot.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "actors/movement.h"
#include "actors/partyswap.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/scene/apiobject.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "support/anim_files.h"
#include "support/character_tables.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"

class ActorsTest : public RenderTest {
protected:
    static constexpr int BUFFER_BYTES = 8 << 20;
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override {
        RenderTest::SetUp();
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        end = buffer + BUFFER_BYTES;
        savedHooks = ZeHooks;
        ASSERT_TRUE(CharacterTypesStart());
        APICharacterSysReset();
        APICharacterSysInit(&top, end, CHARACTER_TYPE_COUNT, 8, ANIMSLOT_COUNT, 16, CharacterTypeTable);
        CharacterObjectsStart(table);
        GameRandReset();
        CreatureLevel = CreatureLevelValues{};
        FrameTime = DT;
        TerrainSetCurrent(nullptr);
        TerrainLevelReset();
    }
    void TearDown() override {
        TerrainSetCurrent(nullptr);
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        // A swap a case asked for names that case's objects, which go with it.
        CharacterSwap = CharacterSwapRecord{};
        APICharacterSysReset();
        CharacterTypeTableInit();
        ZeHooks = savedHooks;
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }

    // A keyed clip of the model's four joints, each lifted by lift, of the given length in frames.
    static std::string Clip(float lift, float length = 30.0f) {
        AniClip clip;
        clip.name = "clip";
        clip.length = length;
        AniNode node;
        for (int j = 0; j < 4; ++j) node.sets.push_back({9, 1, {0, lift, 0, 0, 0, 0, 1, 1, 1}});
        clip.nodes.push_back(node);
        return AniFile(clip);
    }

    // Writes the type's model and a clip for each named slot, then loads the type.
    void LoadType(int type, const std::vector<int>& slots) {
        char folder[64];
        snprintf(folder, sizeof folder, "chars/type%03d/", type);
        char model[64];
        snprintf(model, sizeof model, "chars/type%03d/type%03d.ghg", type, type);
        dir.Write(model, WriteGhg(FixtureSampleModel()).bytes);
        for (int slot : slots) dir.Write(std::string(folder) + AnimSlotNames[slot] + ".ani", Clip(0.1f * slot));
        const uint8_t list[] = {static_cast<uint8_t>(type), 1, 255};
        APICharacterSysGet()->keep = 1;  // the types loaded before stay
        APICharacterLoadModels(list, 0, &top, end, 1);
        ASSERT_NE(APICharacterSlotOf(type), nullptr);
    }

    // A character of the type at the position, active.
    GameObject* Make(int type, ZeVec3 at = {0, 0, 0}) {
        CreatureStartPositionSet(&at);
        GameObject* object = AddCreature(type, 1);
        if (object) object->stateFlags |= GOS_ACTIVE;
        return object;
    }

    // Makes "lvl.ter" of the faces current.
    TerrainData* Ground(const TerRun& run) {
        return TerrainGroundStart(dir, run, &top, end);
    }

    // Runs n frames of the character: its movement step, then its creature update.
    void Frames(GameObject* object, int n) {
        for (int i = 0; i < n; ++i) {
            object->lastPos = object->pos;
            CharacterMoveStep(object);
            CreatureUpdate(object);
            if (object->frameCounter < 255) ++object->frameCounter;
        }
    }

    GameObject table[GAME_OBJECT_COUNT];
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    uint8_t* end = nullptr;
    ZeHookIndex savedHooks{};
};
