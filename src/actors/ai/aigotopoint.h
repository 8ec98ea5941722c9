// Going to a point on the AI path network: which end of the character's connection leads more cheaply
// to the connection that holds the target, walking ahead through connections it already stands in,
// stopping at blocked ones, keeping the steering range and rounding corners. The result is the
// character's move target and slack.
#pragma once

#include "engine/core/VuMath.h"

struct AISysLevel;
struct AICharacter;
struct AIPathCnx;
struct GameObject;

// Steering command 1 on a path, once per frame.
void AICharacterGoToPointStep(AISysLevel* level, AICharacter* character, GameObject* object, float frameTime);
// Makes the connection the character's current one, travelled in that direction (0 from node a towards
// node b): the fraction and lateral offset of the position, the occupancy bit moved; a change clears the
// route progress.
void AICharacterRouteEnter(AICharacter* character, const ZeVec3* position, AIPathCnx* cnx, int direction);
// Sets the character's special route anew: the next of 0 to 15, then none (255), after the current one,
// among its usable routes that hold the node ahead. The route step counts the changes.
void AICharacterRouteChoose(AICharacter* character);
// The two corner points of the circle of the node at which the next connection is entered (shrunk by the
// body's radius), seen from the object. -> non-zero while the object is outside that circle.
int AICharacterCornerPoints(AISysLevel* level, AICharacter* character, GameObject* object, AIPathCnx* last,
                            AIPathCnx* next);
