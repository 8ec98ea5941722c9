// Object contacts: the overlap walk over the frame's objects, the contact bookkeeping, the player's
// contact (rumble, shake, the touch reaction, the kill of objects that die on touching a player), the
// push apart of two bodies in contact, and the knock-back of a character from a point.
#include "actors/contacts.h"

#include <cmath>

#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/gameobject.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameservices.h"

namespace {

constexpr float RUMBLE_MAX = 0.7f;
constexpr float TOUCH_SHAKE = 0.1f;
constexpr float TOUCH_KNOCK = 2.0f;
constexpr float THROW_DISTANCE = 3.0f;      // a throw lands this far beyond the character
constexpr float THROW_GROUND_RANGE = 5.0f;  // and only where ground lies this far below that point
constexpr float KNOCK_BLOCKED = 1.0f;       // the knock value that blocks every knock-back

GameObject* OwnerOf(GameObject* object) { return object->owner ? object->owner : object; }
bool PlayerControlled(const GameObject* object) { return (object->stateFlags & GOS_PLAYER) != 0; }
int DeviceOf(const GameObject* object) {
    const CharacterControl* control = object->controlPtr;
    return control && control->pad ? control->pad->device : 0;
}

// The bookkeeping every response starts with. -> 1 when the contact already existed, 2 when it is new.
int Bookkeeping(GameObject* a, GameObject* b) {
    const bool existed = (a->contactSet & b->contactBits) || (b->contactSet & a->contactBits);
    a->contactSet |= b->contactBits;
    b->contactSet |= a->contactBits;
    return existed ? 1 : 2;
}

// The direction from the object of the lower index to the other, for two objects at one x and z.
float NudgeSign(const GameObject* a, const GameObject* b) { return a->index < b->index ? 1.0f : -1.0f; }

// The push of an existing contact: apart along the line between them at the pair's mean velocity.
void PushStep(GameObject* a, GameObject* b) {
    float dx = b->viewPos.x - a->viewPos.x;
    float dz = b->viewPos.z - a->viewPos.z;
    const bool coincide = dx == 0.0f && dz == 0.0f;
    if (coincide && a->pairVel[0] == 0.0f && a->pairVel[1] == 0.0f && b->pairVel[0] == 0.0f && b->pairVel[1] == 0.0f) {
        // Nothing says which way: the lower index goes toward -x, the higher toward +x.
        const float sign = NudgeSign(a, b);
        a->push.x = -sign;
        b->push.x = sign;
        a->push.z = b->push.z = 0.0f;
        return;
    }
    const float meanX = (a->pairVel[0] + b->pairVel[0]) * 0.5f;
    const float meanZ = (a->pairVel[1] + b->pairVel[1]) * 0.5f;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    } else {
        dx = NudgeSign(a, b);
        dz = 0.0f;
    }
    float speed = std::sqrt(meanX * meanX + meanZ * meanZ);
    speed = std::fmin(std::fmax(speed, CONTACT_PUSH_MIN), CONTACT_PUSH_MAX) * CONTACT_PUSH_FACTOR;
    const bool aCreated = a->kindFlags & GOK_CREATED, bCreated = b->kindFlags & GOK_CREATED;
    auto setVelocity = [](GameObject* object, float x, float z) {
        object->vel.x = object->push.x = x;
        object->vel.z = object->push.z = z;
    };
    if (aCreated && !bCreated) {
        setVelocity(b, meanX + 2.0f * speed * dx, meanZ + 2.0f * speed * dz);
    } else if (bCreated && !aCreated) {
        setVelocity(a, meanX - 2.0f * speed * dx, meanZ - 2.0f * speed * dz);
    } else {
        setVelocity(a, meanX - speed * dx, meanZ - speed * dz);
        setVelocity(b, meanX + speed * dx, meanZ + speed * dz);
    }
}

bool Solid(const GameObject* object) { return (object->kindFlags & GOK_SOLID) != 0; }

// The contact pass's choice: a pair with exactly one player-controlled owner is the player's contact
// (pushed too once it lasts, unless solid); every other pair is pushed apart.
int ContactPassResponse(GameObject* a, GameObject* b) {
    if (PlayerControlled(OwnerOf(a)) != PlayerControlled(OwnerOf(b))) {
        const int result = GameObjectsCollide(a, b);
        if (result == 1 && !Solid(a) && !Solid(b)) PushStep(a, b);
        return result;
    }
    return GameObjectsPushApart(a, b);
}

bool BoxesOverlap(const ZeVec3& minA, const ZeVec3& maxA, const ZeVec3& minB, const ZeVec3& maxB) {
    return minA.x <= maxB.x && minB.x <= maxA.x && minA.y <= maxB.y && minB.y <= maxA.y && minA.z <= maxB.z &&
           minB.z <= maxA.z;
}

}  // namespace

int GameObjectsOverlapWalk(int count, GameObject* const* list, const ZeVec3* minima, const ZeVec3* maxima,
                           ContactResponse response) {
    if (!response || !list || !minima || !maxima) return count;
    for (int i = 1; i < count; ++i) {
        GameObject* b = list[i];
        for (int j = 0; j < i; ++j) {
            GameObject* a = list[j];
            if (a->linkedTo == b || b->linkedTo == a) continue;
            bool touches = false;
            if (BoxesOverlap(minima[j], maxima[j], minima[i], maxima[i])) {
                const float h = a->contactRadius + b->contactRadius;
                const float heights = a->contactHeight + b->contactHeight;
                const float dx = a->pos.x - b->pos.x, dz = a->pos.z - b->pos.z;
                float dy = a->pos.y - b->pos.y;
                // The vertical difference in units of the horizontal radii; two flat bodies are not scaled.
                if (h != heights && heights != 0.0f) dy *= h / heights;
                touches = h * h > dx * dx + dy * dy + dz * dz;
            }
            if (touches) {
                response(a, b);
            } else {
                a->contactSet &= ~b->contactBits;
                b->contactSet &= ~a->contactBits;
            }
        }
    }
    return count;
}

int GameObjectsContactTest(GameObject* a, GameObject* b) { return Bookkeeping(a, b); }

int GameObjectsCollide(GameObject* a, GameObject* b) {
    GameObject* owners[2] = {OwnerOf(a), OwnerOf(b)};
    if (Bookkeeping(a, b) == 1) {
        for (GameObject* owner : owners)
            if (PlayerControlled(owner)) PadRumble(DeviceOf(owner), RUMBLE_MAX * float(GameRand()) / 65536.0f);
        return 1;
    }
    for (int p = 0; p < 2; ++p) {
        GameObject* player = owners[p];
        GameObject* other = owners[1 - p];
        if (!PlayerControlled(player)) continue;
        PadShake(DeviceOf(player), TOUCH_SHAKE);
        if (other->flagsB & GOB_DIES_ON_PLAYER) {
            CharacterTouchReaction(player, other, 1, 1);
            GameObjectKill(other, 2);
        } else {
            CharacterTouchReaction(player, other, 0, 0);
        }
    }
    return 2;
}

int GameObjectsPushApart(GameObject* a, GameObject* b) {
    const int result = Bookkeeping(a, b);
    if (Solid(a) || Solid(b) || result == 2) return result;
    PushStep(a, b);
    return 1;
}

void GameObjectsContactPass() {
    static GameObject* list[GAME_OBJECT_COUNT];
    static ZeVec3 minima[GAME_OBJECT_COUNT], maxima[GAME_OBJECT_COUNT];
    if (!GameObjectTable) return;
    int count = 0;
    for (int i = 0; i < GameObjectsUsed && i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        const uint32_t live = GOS_USED | GOS_ACTIVE;
        if ((object->stateFlags & live) != live || object->lifeState != LIFE_ALIVE || !object->controlPtr) continue;
        // A craft parked for a player who is not playing is undrawn: nothing bumps into it.
        if (CraftParked(object)) continue;
        object->viewPos = object->pos;
        object->pairVel[0] = object->vel.x;
        object->pairVel[1] = object->vel.z;
        const ZeVec3 half{object->contactRadius, object->contactHeight, object->contactRadius};
        minima[count] = ZeVec3{object->pos.x - half.x, object->pos.y - half.y, object->pos.z - half.z};
        maxima[count] = ZeVec3{object->pos.x + half.x, object->pos.y + half.y, object->pos.z + half.z};
        list[count++] = object;
    }
    GameObjectsOverlapWalk(count, list, minima, maxima, ContactPassResponse);
}

namespace {

// The horizontal unit direction from the point to the character; fallback when they share x and z.
ZeVec3 AwayFrom(const GameObject* character, const ZeVec3& from, const ZeVec3& fallback) {
    float dx = character->pos.x - from.x, dz = character->pos.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < 0.001f) return fallback;
    return ZeVec3{dx / length, 0.0f, dz / length};
}

bool Carries(const CharacterControl& control) { return control.carry || control.heldObject || control.grabbed; }

}  // namespace

void CharacterTouchReaction(GameObject* character, GameObject* other, int hurt, int knock) {
    if (!character || !other) return;
    if (hurt) CharacterDamage(other, character, 1);
    if (knock) {
        const ZeVec3 away = AwayFrom(character, other->pos, ZeVec3{-NudgeSign(character, other), 0.0f, 0.0f});
        character->push.x = TOUCH_KNOCK * away.x;
        character->push.z = TOUCH_KNOCK * away.z;
    }
}

int CharacterKnockBack(GameObject* character, const ZeVec3* from, int mayThrow) {
    CharacterControl* control = character ? character->controlPtr : nullptr;
    if (!control || !from || control->knock == KNOCK_BLOCKED || Carries(*control) ||
        character->lifeState != LIFE_ALIVE)
        return 0;
    // A point straight under or over the character knocks it back the way it faces from.
    const ZeVec3 away = AwayFrom(character, *from, ZeVec3{-character->facing.x, 0.0f, -character->facing.z});
    if (mayThrow && (character->groundContact & 3)) {
        ZeVec3 landing = {character->pos.x + THROW_DISTANCE * away.x, character->pos.y,
                          character->pos.z + THROW_DISTANCE * away.z};
        const float ground = GroundProbe(&landing, nullptr, THROW_GROUND_RANGE, -1);
        if (ground != TERRAIN_NO_GROUND) {
            landing.y = ground - character->scale * character->bottomNow;
            CharacterBigJump(nullptr, character, &landing, 0, 1.0f);
            return 2;
        }
        // No ground to land on: the character is only pushed.
    }
    const float push = TOUCH_KNOCK * (1.0f - control->knock);
    character->push.x = push * away.x;
    character->push.z = push * away.z;
    return 1;
}
