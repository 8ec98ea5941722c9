// Force powers and weapon effects: the force lightning that flies from a caster to its target, the force
// freeze and its first-time hint, the marker that frames the object a player is about to use the force
// on, the colours, trails and lights of saber blades, the zip-up points and the per-player combat factors.
#pragma once

#include "engine/core/VuMath.h"

struct CharacterControl;
struct GameObject;
struct Part;

// The lightning bolt's motion callback.
void ForceLightningPartMotion(Part* part, float frameTime);
// The distance from the part to its target's aim point (0 when not positive or without a target).
float ForceLightningReach(const Part* part);
// The lightning cast of a caster whose lightning target lives: action 39 and a bolt every 0.25 s.
void ForceLightningCast(GameObject* caster);
// Records the frozen object (held 3.0 s and stunned as long) and shows the first-time hint.
void ForceFreezeNotify(GameObject* object, GameObject* frozen);
// Counts the freeze down and lets the frozen target go at its end (or when it is gone).
void ForceFreezeUpdate(GameObject* object);
// Lets go of the frozen target.
void ForceFreezeRelease(GameObject* object);
// The per-frame update of the force marker of a player's character.
void ForceTargetMarkerUpdate(GameObject* object, int playerWord);
// The marker's centre and size from its current target's box.
void ForceMarkerPlace(CharacterControl* control);
// Draws the players' force markers.
void ForceMarkersDraw();
// A character's aim point: its contact position, or its head (the head locator, else half its height above
// the contact position) for second 1.
ZeVec3 CharacterAimPoint(const GameObject* object, int second);
// The per-frame colour and trail step of one blade. -> the blade's length while a blade bit is set, else 0.
float SaberBladeUpdate(GameObject* object, int blade);
// Adds the lights of a character's drawn blades.
void SaberBladeLights(GameObject* object);
// The colour index of a class colour (red, green, blue): 1 red, 2 green, 4 green weakest, else 3.
int BladeColourIndex(const unsigned char rgb[3]);
// Whether the zip-up points show: a character of the party can ride them (in free play, any character
// the player may choose).
bool ZipUpPointsShown();
// Resets the two per-player combat factors (each level start of the creatures).
void PlayerCombatFactorsReset();
extern float PlayerCombatFactor[2];
extern int PlayerCombatWords[2][2];
