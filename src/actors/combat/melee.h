// Melee combat: the three-hit combo with alternating stances, deflection of bolts and counters against
// melee attackers, the raised arm, the lunge, the thrown saber, the weapon's drawing and putting away and
// the blaster step. The control routines of the character types call these once a frame.
#pragma once

struct GameObject;
struct Part;

// The per-frame melee step: the attack press, the recovery after the window, the counter during the
// window, the special press and the recovery after the last hit.
void UpdateMeleeAttack(GameObject* object, int attackPressed, int recoveryAfterWindow, int counterInWindow,
                       int specialPressed, int recoveryAfterLast);
// The deflect and counter step.
void MeleeBlockUpdate(GameObject* object, int threatTest, int recoveryAllowed);
// Enters the deflect or counter state against the threat found (nothing without one).
void MeleeCounterStart(GameObject* object);
// State 28 with its sound and a 0.3 s timer.
void MeleeRecoveryStrike(GameObject* object);
// The raised arm (state 7), timed by the type's animation slot 18.
void MeleeArmRaise(GameObject* object);
// The attack start: the weapon level, with face 1 the facing turned to the nearest opponent within 2.0,
// with counter 1 to the countered attacker; a player's start alerts the attacked side.
void MeleeAttackStart(GameObject* object, float level, int face, int counter);
// Applies a hit of kind 1 or 2 to the opponents in reach and in front.
void MeleeHit(GameObject* object, int kind);
// The jump start: state 0, a fresh jump (two jumps left) at the vertical speed.
void CharacterJumpStart(GameObject* object, float verticalSpeed, int keepAnimation);
// The throw step.
void SaberThrowUpdate(GameObject* object, int throwPressed, int flagA, int flagB, int throwKind, int flagC);
// Launches the thrown saber (mode 1 to 3); nothing when no part slot is free.
void SaberLaunch(GameObject* object, int mode);
// The thrown saber's part callbacks: its motion, its landing and its end.
void ThrownSaberMotion(Part* part, float frameTime);
void ThrownSaberRelease(Part* part);
void ThrownSaberEnd(Part* part, int how);
// The time spent in holding animations.
void AnimSlotHoldTimer(GameObject* object);
// Starts drawing the weapon (action 8) for the draw animation's length, or 0.3 s without one.
void MeleeWeaponDraw(GameObject* object);
// The weapon step: ACTION with the weapon away and no action draws it; the draw and the put-away run out.
void CharacterWeaponStep(GameObject* object, int actionPressed);
// The blaster step of a blaster type: fires a bolt on ACTION when the fire timer is out.
void CharacterBlasterStep(GameObject* object, int actionPressed);
