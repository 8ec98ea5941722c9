// Object contacts: after every object has moved, the contact pass finds the objects whose bodies overlap
// and answers each overlap: mark the contact, push the two apart, or kill and rumble.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;

// The range a pair's mean push velocity is clamped to, before the push factor (push speeds 1.0 to 5.0).
constexpr float CONTACT_PUSH_MIN = 0.7f;
constexpr float CONTACT_PUSH_MAX = 3.5f;
constexpr float CONTACT_PUSH_FACTOR = 1.4285715f;

// A response: 1 for a contact that already existed, 2 for a new one.
typedef int (*ContactResponse)(GameObject* a, GameObject* b);

// Walks every pair of the list (not linked to each other) whose boxes overlap: touching pairs (the
// ellipsoid test) get the response, the others lose each other's contact bits. -> count.
int GameObjectsOverlapWalk(int count, GameObject* const* list, const ZeVec3* minima, const ZeVec3* maxima,
                           ContactResponse response);
// The player's contact: rumble on an existing contact, a shake and the touch reaction on a new one.
int GameObjectsCollide(GameObject* a, GameObject* b);
// The push apart of two objects in contact.
int GameObjectsPushApart(GameObject* a, GameObject* b);
// The contact bookkeeping alone.
int GameObjectsContactTest(GameObject* a, GameObject* b);
// The frame's contact pass over every used, active, living object with a control record.
void GameObjectsContactPass();

// What a player's touch does to the character: hurt deals it one point from the other, knock pushes it
// away from the other; neither does nothing.
void CharacterTouchReaction(GameObject* character, GameObject* other, int hurt, int knock);
// Knocks the character back from a point. -> 0 when nothing happens (a knock value of 1.0, a character
// that carries something or holds a grabbed one, a down character); 2 when mayThrow is set, the
// character stands and ground lies within 5.0 below the point 3.0 beyond it (away from the point): it is
// thrown there (the big jump); else 1: pushed away from the point by the touch reaction's push x (1 -
// knock value) for one frame.
int CharacterKnockBack(GameObject* character, const ZeVec3* from, int mayThrow);
