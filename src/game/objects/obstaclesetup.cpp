// Level objects at load time: the look-ups by name and index, the run-time defaults of a configured
// record, and the pairing of interface doors with their panels (see obstacle.h). Touches only the world
// being loaded.
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "game/objects/obstacle.h"
#include "game/world/worldinfo.h"

namespace {
constexpr float PAIR_BOX = 0.2f;  // the half-size of the box about a door's anchor
}  // namespace

// --- Look-ups ---

LevelObject* FindLevelObject(struct WorldInfo* world, const char* name) {
    if (!world || !name) return nullptr;
    LevelObject* object = world->levelObjects;
    // Stops at the count or at a null object, whichever comes first. Names are compared without
    // case and the first match in list order wins, so a later record with the same name is not
    // reached.
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        if (ZeStrICmp(object->name, name) == 0) return object;
    return nullptr;
}

// Returns the first obstacle in list order that has a part box holding the point, not the nearest
// one. Active and disabled obstacles are passed over.
LevelObject* ObstacleHitAt(struct WorldInfo* world, const ZeVec3* point, float grow) {
    if (!world || !point) return nullptr;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object)) {
        if (object->kind != LEVEL_OBJECT_OBSTACLE || object->active || (object->flags & LOF_DISABLED)) continue;
        for (int p = 0; p < object->partCount; ++p) {
            const LevelObjectPart& part = object->parts[p];
            // The half-width serves both x and z, the half-height y, and the edges count as
            // inside. With halfWidth 1 and grow 0.5, a part centred at x 10 covers 8.5 to 11.5.
            const float w = part.halfWidth + grow, h = part.halfHeight + grow;
            if (point->x >= part.centre.x - w && point->x <= part.centre.x + w && point->y >= part.centre.y - h &&
                point->y <= part.centre.y + h && point->z >= part.centre.z - w && point->z <= part.centre.z + w)
                return object;
        }
    }
    return nullptr;
}

// Compares addresses, so the result is the object's place in this world's walk order; null
// arguments or an object of another world give -1.
int LevelObjectIndex(struct WorldInfo* world, const LevelObject* wanted) {
    if (!world || !wanted) return -1;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        if (object == wanted) return i;
    return -1;
}

// --- Set-up ---

void LevelObjectInit(LevelObject* object) {
    if (!object) return;
    object->requiredCharacter = LEVEL_OBJECT_ANY_CHARACTER;
    object->opener = nullptr;
    object->active = 0;
    object->state = 0;
    // Both countdowns are copied from the record's configured times, so startWait, closeDelay and
    // partCount must be filled in before this call.
    object->openCountdown = object->startWait;
    object->closeCountdown = object->closeDelay;
    for (int i = 0; i < object->partCount; ++i) {
        object->parts[i].keyId = -1;
        object->parts[i].forceObject = nullptr;
        object->parts[i].linked = 0;
    }
}

void LevelObjectsPair(struct WorldInfo* world) {
    if (!world) return;
    LevelObject* door = world->levelObjects;
    for (int i = 0; door && i < world->levelObjectCount; ++i, door = LevelObjectNext(door)) {
        // The part count is tested here because the anchor below is read from part 0.
        if (door->kind != LEVEL_OBJECT_DOOR || !(door->flags & LOF_INTERFACE_LOCK) || door->partCount == 0) continue;
        ZeVec3 anchor;
        ZeSpecialGetPosition(&door->parts[0].special, &anchor);
        LevelObject* nearest = nullptr;
        // The box is the real limit: a centre in its corner gives 3 * 0.2 * 0.2 = 0.12, well under
        // this starting value. On a tie the earlier object stays.
        float best = 1.0f;
        LevelObject* other = world->levelObjects;
        for (int j = 0; j < world->levelObjectCount; ++j, other = LevelObjectNext(other)) {
            if (other == door) continue;
            const ZeVec3& c = other->centre;
            if (c.x < anchor.x - PAIR_BOX || c.x > anchor.x + PAIR_BOX || c.y < anchor.y - PAIR_BOX ||
                c.y > anchor.y + PAIR_BOX || c.z < anchor.z - PAIR_BOX || c.z > anchor.z + PAIR_BOX)
                continue;
            const float d2 = ZeVec3DistSqr(&c, &anchor, nullptr);
            if (d2 < best) {
                best = d2;
                nearest = other;
            }
        }
        // The result is just a flag on the neighbour; the door keeps no pointer to it, and a door
        // with nothing in its box changes nothing.
        if (nearest) nearest->flags |= LOF_PAIRED_PANEL;
    }
}
