// Character movement: turns a character's pad and action into its facing and wanted horizontal velocity,
// and moves the velocity toward it (the vertical part belongs to the jump and steering steps).
#pragma once

#include <cstdint>

struct GameObject;

// The speed rule of a type: 0 for type 1, 1 for 15, 2 for 29 and 30, 3 for 67, 4 for 77, 5 (no change)
// for every other type.
int MovementClass(int typeNumber);
// One movement step. -> the force aim angle while a force object is held, else 0.
int MoveCharacter(int zero, int animSpeed, GameObject* object);
// The movement step of the frame update: the AI's pad for a character the AI drives, MoveCharacter, the
// AI's look-at facing and the straight move of action 36.
void CharacterMoveStep(GameObject* object);
// The slope factor of plain movement: s = (surface height - low point) / outer radius: 0 below 0, 0.7
// above 0.5, else 1 - 0.6 s; 1 with no outer radius.
float MovementSlopeFactor(float surfaceHeight, float lowPoint, float outerRadius);
// x and z of *velocity moved toward *wanted by min(1, frameTime x acceleration) of the way.
struct ZeVec3;
void MovementSeek(ZeVec3* velocity, const ZeVec3* wanted, float frameTime, float acceleration);
// The grip a slide leaves: by r = current speed / wanted speed (above 1 folded back as 2 - r).
float MovementGripTarget(float currentSpeed, float wantedSpeed);
