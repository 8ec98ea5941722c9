// The AI character update's steering: the command the script's actions leave (go towards, move away,
// circle, follow the path) turned into a move target, the movement range around an anchor, the move point
// the movement code walks to, the restart, and the speed of the movement modes. The per-frame update and
// the separation pass are declared with the AI system (aisys.h).
#pragma once

#include "engine/core/VuMath.h"

struct AISysLevel;
struct AICharacter;
struct AIPathPos;
struct GameObject;

// The move radius of a character that has none: twice its body radius.
constexpr float AI_MOVE_RADIUS_FACTOR = 2.0f;
// The movement range's margin beyond which a character outside its range turns back.
constexpr float AI_RANGE_RETURN_MARGIN = 0.5f;
// How far round its circle command 3 moves a character each frame (units along the arc).
constexpr float AI_CIRCLE_STEP = 1.0f;
// The movement code stands the character still within this distance of its aim.
constexpr float AI_AIM_STILL = 0.05f;
// Command 4 counts a node as reached within its radius less the body's radius (the part of its circle every
// connection's hull shares), and never within less than this, which stays beyond AI_AIM_STILL.
constexpr float AI_FOLLOW_REACH_MIN = 0.1f;

// The object's speed (units a second) in its AI movement mode, with the overrides: the AI record's speed
// override, else the object's run or walk override, else its type's run, walk or tiptoe speed. With
// flagsA bit 21 the rail speed of its sock times its push factor.
float AICharacterModeSpeed(GameObject* object);
// Turns this frame's steering command into the move target (the game's steering hook may take over).
void AICharacterApplySteering(AISysLevel* level, AICharacter* character, GameObject* object, float frameTime);
// The foot point the AI measures a character from: the body's centre lowered to its low point.
ZeVec3 AICharacterFootPoint(const GameObject* object);
