// The frame's AI pass (GameObjectsInteract): the sides, each character's AI step and the buttons its
// decisions press, the character pairs, the separation of AI characters and the target pass. Runs once per
// frame before any object moves.
#pragma once

#include <cstdint>

struct GameObject;

enum {
    INTERACT_LIST_MAX = 64,  // each side list and the AI list
};

// The pairs tested per frame (2 at start).
extern int32_t CharPairBudget;

// The pass's constants.
constexpr float INTERACT_AWARENESS_BONUS = 2.0f;  // reachBonus while someone noticed the object
constexpr float INTERACT_STUCK_LIMIT = 0.1f;      // seconds of stuckTime before a stuck jump
constexpr float INTERACT_DEFENSIVE_TIME = 4.0f;   // the defensive timer's restart
constexpr float INTERACT_ATTACK_RANGE = 2.0f;     // the attack range, times the factor below
constexpr float INTERACT_ATTACK_FACTOR = 4.0f;
constexpr float INTERACT_SIDE_STICK = 0.85f;       // a player's stick within this on both axes is at rest
constexpr float INTERACT_CYCLE_ON_SCREEN = 0.25f;  // the free-play cycle's step while on screen

void GameObjectsInteract();

// The lists of the last pass (read by the tests and the contact pass's callers).
struct InteractLists {
    int32_t goodieCount, baddieCount, aiCount, neutralCount;
    GameObject* goodies[INTERACT_LIST_MAX];
    GameObject* baddies[INTERACT_LIST_MAX];
    GameObject* ai[INTERACT_LIST_MAX];
};
extern InteractLists InteractLastLists;
