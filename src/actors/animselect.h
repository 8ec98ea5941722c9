// Character animation choice: the animation routines of the character types (called by CreatureUpdate
// after the control routine) choose the wanted slot (curSlot) from the action, the stick, the weapon and
// the fall; the draw routines of types 7, 10 and 44; the panel animation and the party member in front.
#pragma once

#include "actors/animslot.h"
#include "actors/control.h"

struct GameObject;

extern const CharacterRoutine CharacterAnimRoutines[ANIM_ROUTINE_COUNT];
extern const CharacterRoutine CharacterDrawRoutines[DRAW_ROUTINE_COUNT];
CharacterRoutine CharacterAnimRoutineOf(const CharacterType* type);
CharacterRoutine CharacterDrawRoutineOf(const CharacterType* type);

// The common choice (the plain characters' routine).
void CharacterAnimCommon(GameObject* object);
// Plain movement: idle (1) at or below the rest speed with the stick at rest, tiptoe (5) below the mean
// of the tiptoe and walk speeds, walk (0) below the mean of walk and run, else run (4); the pad's
// animation speed follows the horizontal speed over the slot's own speed.
void LocomotionAnimSelect(GameObject* object);
void MovingAnimSelect(GameObject* object);
void AnimSelectPrepare(GameObject* object);
// Sets actionAnim from stanceByte (3: 75, 2: 76, 1: 77; other values leave it).
void PanelAnimSelect(GameObject* object);
// The party slot (0 to 7) of the nearest party character in front of the object within 0.7, -1 none.
int PartyCharacterInFront(const GameObject* object);
void ThrustEffectsType7(GameObject* object);
void ThrustEffectsType10(GameObject* object);
