// Characters that fight on the null back ends: the characters' fixture with a floor and a wall at x = 5
// (facing -x), the playing world on a level of its own (its number, area and flags set by the test), the
// combat pools emptied, and the sounds written down by name.
#pragma once

#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/combat/shockwave.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "game/objects/objectsounds.h"
#include "game/world/levelinfo.h"

class CombatTest : public ActorsTest {
protected:
    static constexpr float WALL_X = 5.0f;

    void SetUp() override {
        ActorsTest::SetUp();
        Ground({{TerFloor(-20, -20, 20, 20, 0.0f),
                 TerQuad({WALL_X, 0, -20}, {WALL_X, 0, 20}, {WALL_X, 4, 20}, {WALL_X, 4, -20})}});
        level = LevelInfo{};
        WorldInfo->levelInfo = &level;
        WorldInfo->levelNumber = 2;
        WorldInfo->areaNumber = 1;
        CombatLevelReset(WorldInfo);
        PartsReset();
        savedSounds = ObjectSounds;
        ObjectSounds.playByName = [](const char* name, const float*) { Played().push_back(name); };
        ObjectSounds.playNamedVolume = [](const char* name, const float*, float) { Played().push_back(name); };
        ObjectSounds.playLoop = [](const char* name, const float*, float) {
            Played().push_back(std::string("loop:") + name);
        };
        Played().clear();
    }
    void TearDown() override {
        ObjectSounds = savedSounds;
        CombatLevelReset(WorldInfo);
        PartsReset();
        WorldInfo->levelInfo = nullptr;
        ActorsTest::TearDown();
    }

    static std::vector<std::string>& Played() {
        static std::vector<std::string> played;
        return played;
    }
    static int PlayedCount(const std::string& name) {
        int count = 0;
        for (const std::string& played : Played()) count += played == name;
        return count;
    }

    // An aim matrix facing along yaw (0: +z, 16384: +x).
    static ZeMtx Aim(int yaw, int pitch = 0) {
        ZeMtx m;
        const int angles[3] = {pitch, yaw, 0};
        ZeMtxFromAngles(&m, angles);
        return m;
    }

    // A character of the type at the position, its contact position at its centre; a player of party
    // slot 0 with player set.
    GameObject* Fighter(int type, ZeVec3 at, bool player = false) {
        GameObject* object = Make(type, at);
        if (!object) return nullptr;
        object->at = object->pos;
        object->health = 3;
        if (player) {
            object->stateFlags |= GOS_PLAYER;
            object->partySlot = 0;
            PlayerSlots[0] = object;
        }
        return object;
    }

    // Frames of the combat step only.
    void CombatFrames(int n) {
        for (int i = 0; i < n; ++i) CombatUpdate();
    }

    LevelInfo level{};
    ObjectSoundServices savedSounds{};
};
