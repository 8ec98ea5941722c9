// The separation pass over the frame's AI characters: move points of overlapping characters pushed apart
// by their separation priorities, shared avoid timers, and move points walked round the round obstacles
// (the active level nodes and the dynamic obstacles). The flat twin measures in the horizontal plane only.
#include <cmath>

#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"

namespace {

constexpr float kAvoidMinimum = 0.5f;  // seconds an obstacle's turn side is kept
constexpr float kTurnPerFrame = 0.1f;  // units along the grown circle a frame
constexpr float kRadian = 10430.378f;  // binary angle units a radian

bool PushAll(const uint8_t* flags, int i) { return flags && flags[i]; }
bool PlayerDriven(const GameObject* o) { return (o->stateFlags & GOS_PLAYER) != 0; }
bool Baddie(const GameObject* o) { return (o->kindFlags & GOK_BADDIE) != 0; }

// The body's height extent at its centre.
float BodyLow(const GameObject* o) { return o->pos.y + o->scale * o->bottomNow; }
float BodyHigh(const GameObject* o) { return o->pos.y + o->scale * o->topNow; }

bool HeightsOverlap(float lowA, float highA, float lowB, float highB) { return lowA <= highB && lowB <= highA; }

// Whether two move points lie within the sum of the move radii on both horizontal axes. Every pair the
// pass touches passes this test first; it is the cheap one, so the others are left for the few near pairs.
bool MovePointsNear(const AICharacter& ca, const AICharacter& cb) {
    const float gap = ca.moveRadius + cb.moveRadius;
    return !(std::fabs(ca.movePoint.x - cb.movePoint.x) >= gap) && !(std::fabs(ca.movePoint.z - cb.movePoint.z) >= gap);
}

// One pair whose move points are near: the pushed one's move point leaves the other's by the overlap, when
// its priority allows.
void SeparatePair(GameObject* a, GameObject* b, bool pushAllA, bool pushAllB, bool flat) {
    AICharacter& ca = a->ai;
    AICharacter& cb = b->ai;
    bool bMovable = (ca.pushMask >> (b->index & 63) & 1) || pushAllA || PlayerDriven(a);
    bool aMovable = (cb.pushMask >> (a->index & 63) & 1) || pushAllB || PlayerDriven(b);
    if (a->linkedTo == b || b->linkedTo == a) aMovable = bMovable = true;
    GameObject* pushed;
    GameObject* pusher;
    if (b->pairFlags < a->pairFlags) {
        if (aMovable) return;
        pushed = b;
        pusher = a;
    } else if (b->pairFlags > a->pairFlags) {
        if (bMovable) return;
        pushed = a;
        pusher = b;
    } else {
        return;
    }
    const float gap = ca.moveRadius + cb.moveRadius;
    const float dx = pushed->ai.movePoint.x - pusher->ai.movePoint.x;
    const float dz = pushed->ai.movePoint.z - pusher->ai.movePoint.z;
    if (!flat && !HeightsOverlap(BodyLow(a), BodyHigh(a), BodyLow(b), BodyHigh(b))) return;
    const float distance = ZeFSqrt(dx * dx + dz * dz);
    if (distance < gap && pushed->pushedPriority < pusher->pairFlags) {
        if (distance > 0.0f) {
            const float k = (gap - distance) / distance;
            pushed->ai.movePoint.x += dx * k;
            pushed->ai.movePoint.z += dz * k;
        } else {
            // On the same spot there is no way apart: the pushed one steps aside along x.
            pushed->ai.movePoint.x += gap;
        }
        pushed->pushedPriority = pusher->pairFlags;
    }
    // The avoid timers and turn sides are shared, the larger one winning.
    AICharacter& larger = ca.avoidTimer >= cb.avoidTimer ? ca : cb;
    AICharacter& smaller = &larger == &ca ? cb : ca;
    smaller.avoidTimer = larger.avoidTimer;
    smaller.flags = (smaller.flags & ~AIF_TURN_SIDE) | (larger.flags & AIF_TURN_SIDE);
    if (Baddie(a) != Baddie(b)) {
        ca.flags = (ca.flags | AIF_SEPARATION_B) & ~AIF_SEPARATION_A;
        cb.flags = (cb.flags | AIF_SEPARATION_B) & ~AIF_SEPARATION_A;
    }
}

// Walks the move point round one obstacle when its circle, grown by the move radius, holds it.
void AvoidObstacle(GameObject* o, const AILevelNode& obstacle, bool flat) {
    AICharacter& c = o->ai;
    const float grown = obstacle.radius + c.moveRadius;
    if (grown <= 0.0f) return;  // a circle of no size (a bad radius in the file) is no obstacle
    const float dx = c.movePoint.x - obstacle.centre.x, dz = c.movePoint.z - obstacle.centre.z;
    if (dx * dx + dz * dz >= grown * grown) return;
    if (!flat && !HeightsOverlap(BodyLow(o), BodyHigh(o), obstacle.lowY, obstacle.highY)) return;
    const int toObject = ZeAtan2Angle(o->pos.x - obstacle.centre.x, o->pos.z - obstacle.centre.z);
    const int toPoint = ZeAtan2Angle(dx, dz);
    bool negative;
    if (c.avoidTimer > 0.0f) {
        negative = (c.flags & AIF_TURN_SIDE) != 0;
    } else {
        negative = ZeAngleDiff(toPoint, toObject) < 0;
        if (!(obstacle.flags & AILNODE_NO_AVOID_REFRESH)) {
            c.avoidTimer = kAvoidMinimum;
            c.flags = negative ? (c.flags | AIF_TURN_SIDE) : (c.flags & ~AIF_TURN_SIDE);
        }
    }
    const int limit = static_cast<int>(kTurnPerFrame / grown * kRadian);
    const int angle = ZeAngleAdd(toObject, negative ? -limit : limit);
    c.movePoint.x = obstacle.centre.x + ZeSin(angle) * grown;
    c.movePoint.z = obstacle.centre.z + ZeCos(angle) * grown;
}

void AvoidObstacleAll(int count, GameObject* const* objects, const AILevelNode& obstacle, bool flat) {
    for (int i = 0; i < count; ++i)
        if (!(objects[i]->stateFlags & GOS_IGNORE_ANTINODES)) AvoidObstacle(objects[i], obstacle, flat);
}

bool DynamicTakesPart(const AILevelNode& node) { return node.active && node.radius > 0.0f; }

void Separate(AISysLevel* level, int count, GameObject* const* objects, const uint8_t* flags, float frameTime,
              bool flat) {
    if (!objects) return;
    for (int i = 0; i < count; ++i) {
        AICharacter& c = objects[i]->ai;
        c.avoidTimer = c.avoidTimer > frameTime ? c.avoidTimer - frameTime : 0.0f;
    }
    for (int i = 0; i < count; ++i) {
        GameObject* a = objects[i];
        for (int j = i + 1; j < count; ++j) {
            GameObject* b = objects[j];
            if (MovePointsNear(a->ai, b->ai)) SeparatePair(a, b, PushAll(flags, i), PushAll(flags, j), flat);
        }
    }
    if (!level) return;
    // An object's walk round an obstacle depends on that object and obstacle alone, so the obstacles make
    // the outer loop: each object still meets them in order (level nodes, then dynamic ones), and an
    // inactive obstacle is passed over once instead of once an object.
    for (int n = 0; n < level->levelNodeCount && level->levelNodes; ++n)
        if (level->levelNodes[n].active) AvoidObstacleAll(count, objects, level->levelNodes[n], flat);
    for (const AILevelNode& obstacle : level->dynamicObstacles)
        if (DynamicTakesPart(obstacle)) AvoidObstacleAll(count, objects, obstacle, flat);
}

}  // namespace

void AICharactersSeparate(AISysLevel* level, int count, GameObject* const* objects, const uint8_t* flags,
                          float frameTime) {
    Separate(level, count, objects, flags, frameTime, false);
}

void AICharactersSeparateFlat(AISysLevel* level, int count, GameObject* const* objects, const uint8_t* flags,
                              float frameTime) {
    Separate(level, count, objects, flags, frameTime, true);
}
