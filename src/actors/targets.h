// The target pass: keeps every character's awareness of its opponents and chooses its nearest opponent
// and its target, a budget of pair tests per frame over the goodies; and the attack alert the combat code
// raises when a player attacks.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct AISysLevel;
struct GameObject;

constexpr float TARGET_BIAS = 0.5f;        // the current opponent counts this much nearer
constexpr float TARGET_ALERT_TIME = 5.0f;  // seconds an alert lasts
enum { TARGET_PASS_BUDGET = 32 };          // pair tests per frame

// The attack alert: set by the combat code when a player attacks, read once by the next target pass.
struct AttackAlert {
    GameObject* attacker;
    ZeVec3 position;
    int32_t set;
};
extern AttackAlert GameObjectsAttackAlert;
void GameObjectsAttackAlertSet(GameObject* attacker, const ZeVec3* position);

// One frame of the pass: the AI data (its cursor and changed flag), the AI list, the two side lists, the
// union of the awareness masks of the AI list, and the frame time.
void GameObjectsTargetPass(AISysLevel* level, int count, GameObject* const* list, int goodieCount,
                           GameObject* const* goodies, int baddieCount, GameObject* const* baddies,
                           uint64_t awarenessUnion, float frameTime);

// Whether g notices b, which it has in its pairs mask, at the offset from g to b: heard (within g's
// alertRadius), in front of g, or g sees behind itself.
int CharacterSightTest(const GameObject* g, const GameObject* b, const ZeVec3* offset);
