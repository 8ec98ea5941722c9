// Force objects over a written scene and special-object list (support/force_scene.h) on the null back
// ends, in world A's level memory: the list read the way the loader reads it, then the arena, the reset
// and the restart. Frame() runs one frame the way the game loop does: the update,
// then the scene's clocks.
#pragma once

#include <string>
#include <vector>

#include "actors/gameobject_record.h"
#include "engine/scene/zegscn.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/levels_fixture.h"
#include "game/world/movies.h"
#include "support/force_scene.h"
#include "support/levelsave.h"

class ForceTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        LevelSaveTableReset();
        ForceModuleReset();
        FrameTime = 1.0f / 60.0f;
        WorldSetLevel(&WorldA, 2);
    }

    // The scene, the list, the arena and the reset, as the level load does them; then the restart.
    void Load(const std::vector<ForcePiece>& pieces, const std::vector<SpecialListEntry>& list, bool restart = true) {
        dir.Write("force.gsc", WriteGsc(ForceScene(pieces)).bytes);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "force.gsc");
        ASSERT_NE(WorldA.scene, nullptr);
        ForceArenaInit(&WorldA);
        const SpecialListFile file = SpecialListWrite(18, list);
        SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                static_cast<int>(file.bytes.size()), "force.bin");
        ForceObjectsReset(&WorldA);
        if (restart) ForceObjectsRestart(&WorldA);
    }
    void Frame() {
        ForceObjectsUpdate(&WorldA);
        ZeGScnAnimateScene(WorldA.scene, FrameTime * 60.0f);
    }
    // Frames until done answers true (at most limit); the frames run.
    template <typename Done>
    int FramesUntil(Done done, int limit = 600) {
        int frames = 0;
        while (!done() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    ForceObject* Find(const char* name) { return ForceObjectFind(&WorldA, name, nullptr); }
    ForceArena& Arena() { return *WorldA.forceArena; }
    static float Y(const ForceObject* object) { return object->instance->matrix.m[3][1]; }
    static bool Shown(const ZeGScnInst* instance) { return instance && (instance->flags & ZE_GSCN_INST_SHOWN); }
    // A character with its control record and pad; a player's slot makes it player 0 or 1.
    struct Character {
        GameObject object{};
        CharacterPad pad{};
        std::vector<float> attention = std::vector<float>(FORCE_OBJECTS_MAX, 0.0f);
        Character(float x, float y, float z, int slot = 0xff) {
            object.controlPtr = &object.control;
            object.control.pad = &pad;
            object.control.action = ACTION_NONE;
            object.control.attention = attention.data();
            object.pos = {x, y, z};
            object.partySlot = static_cast<uint8_t>(slot);
            object.typeNumber = 3;
            if (slot == 0 || slot == 1) object.stateFlags |= GOS_PLAYER;
        }
    };
};
