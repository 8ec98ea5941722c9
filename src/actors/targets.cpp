// The target pass and the attack alert.
#include "actors/targets.h"

#include "actors/gameobject.h"

AttackAlert GameObjectsAttackAlert = {};

void GameObjectsAttackAlertSet(GameObject* attacker, const ZeVec3* position) {
    GameObjectsAttackAlert.attacker = attacker;
    GameObjectsAttackAlert.position = position ? *position : ZeVec3{0.0f, 0.0f, 0.0f};
    GameObjectsAttackAlert.set = 1;
}
