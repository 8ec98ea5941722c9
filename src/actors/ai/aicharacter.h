// The AI system's record of one character, embedded in its GameObject. Its first fields are the script
// instance that runs the character's script. The AI issue lays out the whole record; the fields here are
// those the game flow, the lighting and the object passes read and write.
#pragma once

#include <cstdint>

struct GameObject;
struct AILocator;
struct AIGroup;

struct AIScriptInstance {
    void* ownScript;
    void* currentScript;
    void* state;
    void* action;
    uint32_t words[28];      // the rest of the instance (parameters, timers, reference stack, flags)
};

struct AICharacter {
    AIScriptInstance instance;
    GameObject* opponent;
    AILocator* currentLocator;
    AIGroup* group;
    uint8_t groupSlot;
    uint8_t levelCharacterIndex;  // 0xff: not a level creature
    uint8_t spawnState;           // 0 not yet in play, 1 waiting, 2 in play, 3 never spawned
    uint8_t stateByte;            // set to 4 at a level start
    int32_t unlimitedRespawn;
    AILocator* respawnLocator;
    float speedOverride;          // 0: the type's own speed
    uint8_t controlSystem;        // 0 default, 1 rotational
    uint8_t pathPosValid;
    uint8_t pad[2];
    uint64_t awarenessMask;
    float blinkTimer;
    float darkening;
    float brightening;
    int32_t handle;               // -1 none; released at shut-down
};
