// Bodies of the combat steps that are not built yet: no bolt flies, no thrown piece hits, no shock wave
// grows, no melee step or force effect acts, and nothing claims otherwise.
#include "actors/combat/forceback.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/melee.h"
#include "actors/combat/shockwave.h"
#include "actors/combat/thrown.h"
#include "actors/gameobject_record.h"

// pending: shock waves (the combat issue)
ShockWave* ShockWaveSlots() {
    static ShockWave slots[SHOCK_WAVE_SLOTS];  // never started
    return slots;
}
int ShockWaveStart(GameObject*, ShockWaveCallback, const ZeVec3*, float, float, int, int, int) { return -1; }
void TimedRampSlotsUpdate() {}
void ShockWaveRingHit(ShockWave*) {}
void ShockWaveHit(ShockWave*) {}
float ShockWaveRadius(const ShockWave*) { return 0.0f; }
void ShockWavesReset() {}

// pending: thrown pieces (the combat issue)
void ThrownPieceHitTest(Part*) {}
void ThrownPieceDeflect(Part*, GameObject*, float, float, int, int) {}
void ForceObjectPartLanded(Part*) {}
void ThrownPieceRelease(Part*, int) {}

// pending: melee combat (the combat issue)
void UpdateMeleeAttack(GameObject*, int, int, int, int, int) {}
void MeleeBlockUpdate(GameObject*, int, int) {}
void MeleeCounterStart(GameObject*) {}
void MeleeRecoveryStrike(GameObject*) {}
void MeleeArmRaise(GameObject*) {}
void MeleeAttackStart(GameObject*, float, int, int) {}
void MeleeHit(GameObject*, int) {}
void CharacterJumpStart(GameObject*, float, int) {}
void SaberThrowUpdate(GameObject*, int, int, int, int, int) {}
void SaberLaunch(GameObject*, int) {}
void ThrownSaberMotion(Part*, float) {}
void ThrownSaberRelease(Part*) {}
void ThrownSaberEnd(Part*, int) {}
void AnimSlotHoldTimer(GameObject*) {}
void CharacterWeaponStep(GameObject*, int) {}
void CharacterBlasterStep(GameObject*, int) {}

// pending: force powers and weapon effects (the combat issue)
float PlayerCombatFactor[2] = {1.0f, 1.0f};
int PlayerCombatWords[2][2];
int ForceFreezeHintShown;
void ForceLightningPartMotion(Part*, float) {}
float ForceLightningReach(const Part*) { return 0.0f; }
void ForceLightningCast(GameObject*) {}
void ForceFreezeNotify(GameObject*, GameObject*) {}
void ForceFreezeUpdate(GameObject*) {}
void ForceFreezeRelease(GameObject* object) {
    if (object && object->controlPtr) object->controlPtr->frozenTarget = nullptr;
}
void ForceTargetMarkerUpdate(GameObject*, int) {}
void ForceMarkersDraw() {}
ZeVec3 CharacterAimPoint(const GameObject* object, int) { return object ? object->at : ZeVec3{0, 0, 0}; }
float SaberBladeUpdate(GameObject*, int) { return 0.0f; }
void SaberBladeLights(GameObject*) {}
int BladeColourIndex(const unsigned char*) { return 3; }
void PlayerCombatFactorsReset() {}

// pending: the force push-back (the second game-vocabulary issue); nobody is pushed
void ForceBackUpdate() {}
