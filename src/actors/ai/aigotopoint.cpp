// Steering command 1 on the path network: see aigotopoint.h.
#include "actors/ai/aigotopoint.h"

#include <cmath>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aipathhull.h"
#include "actors/ai/aipathroute.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zemath.h"

namespace {

constexpr float ARRIVAL_HEIGHT = 0.5f;        // a target further above or below is not reached
constexpr float NODE_REACHED_SQ = 1.0f;       // near the node ahead with nothing beyond it: stand
constexpr uint32_t CNX_STOPS = 0xD8000000u;   // never, no special handling, disabled, too long
constexpr int ROUTE_CHOICES = AI_ROUTES_MAX + 1;  // routes 0 to 15 and none
constexpr uint16_t PAIR_ONTO_FLAGGED = 1u << 11;  // the separation priority's mark of the same

bool CnxOfPath(const AIPath* path, const AIPathCnx* cnx) {
    return path && cnx && cnx >= path->cnxs && cnx < path->cnxs + path->cnxCount;
}

int SharedNode(const AIPathCnx* x, const AIPathCnx* y) {
    if (!x || !y) return -1;
    if (x->a == y->a || x->a == y->b) return x->a;
    if (x->b == y->a || x->b == y->b) return x->b;
    return -1;
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

void MoveTo(AICharacter* c, const ZeVec3& point, float slack) {
    c->moveTarget = point;
    c->moveTargetSlack = slack;
}

// A route's index among the choices 0 to 16 (16: none).
int ChoiceIndex(int route) { return route >= 0 && route < AI_ROUTES_MAX ? route : AI_ROUTES_MAX; }

// The step's context: the character's path and the goal.
struct Step {
    AISysLevel* level;
    AICharacter* c;
    GameObject* object;
    float frameTime;
    AIPath* path;
    AIPathCnx* goal;
    float goalFraction;

    int Holds(AIPathCnx* cnx, const ZeVec3& point) const {
        return AIPathConnectionTest(level, &point, path, cnx, frameTime, c->pathRecord.cnx, c->specialRoute,
                                    object->index, nullptr, nullptr, object->radius);
    }
    bool OnRoute(int route) const { return AIRouteValid(path, route); }
};

struct EndChoice {
    int goalEnd = -1;  // the goal's node to head for
    int direction = 0;
};

// Which end of the current connection leads more cheaply to the goal connection, and to which of its
// ends. The node ahead wins ties (only a strictly smaller cost replaces the best).
EndChoice ChooseEnd(const Step& s) {
    const AIPathPos& record = s.c->pathRecord;
    const AIPathCnx* cur = record.cnx;
    const int dir = record.direction & 1;
    const float f = Clamp01(record.fraction);
    const float toA = f * cur->travelLength, toB = (1.0f - f) * cur->travelLength;
    const float fromGoalA = std::fabs(s.goalFraction * s.goal->travelLength);
    const float fromGoalB = std::fabs((1.0f - s.goalFraction) * s.goal->travelLength);
    const int ahead = dir ? cur->a : cur->b, behind = dir ? cur->b : cur->a;
    const int route = s.c->specialRoute;
    const bool routed = s.OnRoute(route);
    const uint16_t bit = routed ? uint16_t(1u << route) : 0;
    const bool goalOffRoute = routed && !(s.goal->routeMask & bit);

    EndChoice choice;
    float best = AI_PATH_FAR;
    auto cost = [&](int end, int goalEnd, int direction) {
        if (goalOffRoute) {
            const AIPathNode& node = s.path->nodes[goalEnd];
            if ((node.routeMask & bit) && !(node.routeExitMask & bit)) return;
        }
        const float d = AIPathNodeDistanceToPathNode(s.path, end, goalEnd, route, 0);
        if (d >= AI_PATH_FAR) return;
        const float total = d + (end == cur->a ? toA : toB) + (goalEnd == s.goal->a ? fromGoalA : fromGoalB);
        if (total < best) {
            best = total;
            choice.goalEnd = goalEnd;
            choice.direction = direction;
        }
    };
    if (!(cur->flags[dir] & AICNX_NO_SPECIAL)) {
        cost(ahead, s.goal->a, dir);
        cost(ahead, s.goal->b, dir);
    }
    if (!(cur->flags[dir ^ 1] & AICNX_NO_SPECIAL)) {
        cost(behind, s.goal->a, dir ^ 1);
        cost(behind, s.goal->b, dir ^ 1);
    }
    return choice;
}

// Not yet on the goal connection: enter it when it holds the AI position, else choose an end (trying
// the character's other routes when none leads there) and walk ahead through the connections the
// character already stands in. -> false when the character stands this frame.
bool HeadForGoal(const Step& s) {
    AICharacter* c = s.c;
    AIPathPos& record = c->pathRecord;
    const ZeVec3& pos = s.object->pos;
    if (s.Holds(s.goal, c->aiPos)) {
        const AIPathCnx* cur = record.cnx;
        const bool aOnCurrent = s.goal->a == cur->a || s.goal->a == cur->b;
        AICharacterRouteEnter(c, &pos, s.goal, aOnCurrent ? 0 : 1);
    }
    if (record.cnx == s.goal) return true;

    c->flags |= AIF_NO_END_YET;
    EndChoice choice = ChooseEnd(s);
    uint32_t tried = 0;
    for (int retry = 0; choice.goalEnd < 0 && retry < ROUTE_CHOICES; ++retry) {
        if (!s.OnRoute(c->specialRoute)) break;
        tried |= 1u << ChoiceIndex(c->specialRoute);
        AICharacterRouteChoose(c);
        if (tried & (1u << ChoiceIndex(c->specialRoute))) return false;
        choice = ChooseEnd(s);
    }
    // No end leads to the goal and no route is left: stand rather than enter an unset connection.
    if (choice.goalEnd < 0) return false;
    c->flags &= ~AIF_NO_END_YET;

    c->targetNode = &s.path->nodes[choice.goalEnd];
    AICharacterRouteEnter(c, &pos, record.cnx, choice.direction);
    for (int step = 0; step < s.path->nodeCount; ++step) {
        int direction = 0;
        AIPathCnx* next = AIPathNextConnection(c, &direction);
        if (!next) {
            const uint32_t words = s.goal->flags[0] | s.goal->flags[1];
            if (step == 0 && !(words & CNX_STOPS) && s.Holds(s.goal, c->aiPos))
                AICharacterRouteEnter(c, &pos, s.goal, 0);
            break;
        }
        if (record.cnx == s.goal || !s.Holds(next, c->aiPos)) break;
        AICharacterRouteEnter(c, &pos, next, direction);
        if (record.cnx != next || record.direction != direction) break;
    }
    return true;
}

// On the goal connection: the target point, or the point at the steering range from it.
void OnGoal(const Step& s, const ZeVec3& v, float d2) {
    AICharacter* c = s.c;
    const float q = c->steerRange;
    if (q == 0.0f) {
        MoveTo(c, c->targetPoint, c->targetSlack);
    } else if (d2 < q * q) {
        MoveTo(c, s.object->pos, 0.0f);
    } else {
        const float k = q / std::sqrt(d2);
        const ZeVec3 point{c->targetPoint.x - v.x * k, c->targetPoint.y, c->targetPoint.z - v.z * k};
        MoveTo(c, point, q > c->targetSlack ? 0.0f : c->targetSlack);
    }
}

// The connection after the current one: the goal when the two share a node (unless the goal lies off
// the character's route at a node the route may not be left at), else the table's.
AIPathCnx* NextAfter(const Step& s, int* direction) {
    const AIPathCnx* cur = s.c->pathRecord.cnx;
    const AIPathCnx* goal = s.goal;
    int shared = -1;
    if (cur->a == goal->a || cur->b == goal->a) {
        shared = goal->a;
        *direction = 0;
    } else if (cur->a == goal->b || cur->b == goal->b) {
        shared = goal->b;
        *direction = 1;
    }
    if (shared >= 0) {
        const int route = s.c->specialRoute;
        const bool refused = s.OnRoute(route) && !(goal->routeMask & (1u << route)) &&
                             !(s.path->nodes[shared].routeExitMask & (1u << route));
        if (!refused) return s.goal;
    }
    return AIPathNextConnection(s.c, direction);
}

// Follows the next connection: straight at the aim when the current connection holds it, else round the
// corner of the entry node's circle.
void Follow(const Step& s, AIPathCnx* next, int direction) {
    AICharacter* c = s.c;
    const ZeVec3& pos = s.object->pos;
    const AIPathNode& entry = s.path->nodes[direction ? next->b : next->a];
    ZeVec3 aim = c->targetPoint;
    if (next != s.goal) {
        aim = entry.pos;
        c->flags |= AIF_INTERMEDIATE;
    }
    if (s.Holds(c->pathRecord.cnx, aim)) {
        MoveTo(c, aim, 0.0f);
        return;
    }
    if (!AICharacterCornerPoints(s.level, c, s.object, c->pathRecord.cnx, next)) {
        MoveTo(c, entry.pos, 0.0f);
        return;
    }
    const ZeAngle aimAngle = ZeAtan2Angle(aim.x - pos.x, aim.z - pos.z);
    const ZeAngle first = ZeAtan2Angle(c->corners[0].x - pos.x, c->corners[0].z - pos.z);
    const ZeAngle second = ZeAtan2Angle(c->corners[1].x - pos.x, c->corners[1].z - pos.z);
    if ((c->flags & AIF_CORNER_USABLE) && ZeAngleDiff(aimAngle, first) < 0) {
        MoveTo(c, c->corners[0], 0.0f);
        c->flags |= AIF_INTERMEDIATE;
    } else if (ZeAngleDiff(aimAngle, second) > 0) {
        MoveTo(c, c->corners[1], 0.0f);
        c->flags |= AIF_INTERMEDIATE;
    } else {
        MoveTo(c, aim, 0.0f);
    }
}

}  // namespace

void AICharacterGoToPointStep(AISysLevel* level, AICharacter* c, GameObject* object, float frameTime) {
    if (!c || !object) return;
    AIPathPos& record = c->pathRecord;
    const ZeVec3& pos = object->pos;
    MoveTo(c, pos, 0.0f);

    // The offset from the object's foot to the target; the distance is measured flat.
    const ZeVec3 v{c->targetPoint.x - pos.x, c->targetPoint.y - object->lowPoint, c->targetPoint.z - pos.z};
    const float d2 = v.x * v.x + v.z * v.z;
    const float q = c->steerRange;

    // Arrival. On a platform only while both ends of the connection ride on specials.
    bool arrivalTested = true;
    if (object->platformId != -1) {
        const AIPathCnx* cur = record.cnx;
        arrivalTested = CnxOfPath(record.path, cur) && ZeSpecialValid(&record.path->nodes[cur->a].special) &&
                        ZeSpecialValid(&record.path->nodes[cur->b].special);
    }
    if (arrivalTested && q != 0.0f && v.y > -ARRIVAL_HEIGHT && v.y < ARRIVAL_HEIGHT && d2 < q * q) return;

    const AIPathPos& target = c->targetPathPos;
    if (target.path != record.path || !CnxOfPath(record.path, target.cnx) || !CnxOfPath(record.path, record.cnx)) {
        MoveTo(c, c->targetPoint, 0.0f);
        return;
    }
    const Step s{level, c, object, frameTime, record.path, target.cnx, target.fraction};

    if (record.cnx != s.goal && !HeadForGoal(s)) return;

    const AISysGameHooks* hooks = AISysGameHooksGet();
    if (hooks && hooks->cnxTraversal) {
        if (record.cnx != s.goal) c->flags |= AIF_NOT_ON_GOAL;
        if (hooks->cnxTraversal(c, object, frameTime)) {
            c->flags |= AIF_GAME_TRAVERSAL | AIF_INTERMEDIATE;
            return;
        }
    }

    // The way ahead is closed: back to the node it came from.
    AIPathCnx* cur = record.cnx;
    const uint32_t word = cur->flags[record.direction & 1];
    if (word & CNX_STOPS) {
        MoveTo(c, s.path->nodes[record.direction ? cur->b : cur->a].pos, 0.0f);
        c->flags |= AIF_PATH_BLOCKED;
        c->blockedByFlags = word;
        return;
    }

    const int route = c->specialRoute;
    if (cur == s.goal && (!s.OnRoute(route) || (s.goal->routeMask & (1u << route)))) {
        OnGoal(s, v, d2);
        return;
    }

    int direction = 0;
    AIPathCnx* next = NextAfter(s, &direction);
    if (next) {
        const uint32_t nextWord = next->flags[direction & 1];
        if ((nextWord & ~AICNX_NO_SPECIAL) != 0) {
            if (nextWord & CNX_STOPS) {
                c->flags |= AIF_PATH_BLOCKED;
                c->blockedByFlags = nextWord;
                return;
            }
            if (nextWord & c->allowedCnxFlags) {
                object->pairFlags |= PAIR_ONTO_FLAGGED;
                c->flags2 |= AIF2_ONTO_FLAGGED;
            } else {
                c->flags |= AIF_FLAGGED_REFUSED | AIF_PATH_BLOCKED;
                c->blockedByFlags = nextWord;
                next = nullptr;
            }
        }
    }
    if (!next) {
        const AIPathNode& ahead = s.path->nodes[record.direction ? cur->a : cur->b];
        const float dx = ahead.pos.x - pos.x, dz = ahead.pos.z - pos.z;
        MoveTo(c, dx * dx + dz * dz < NODE_REACHED_SQ ? pos : ahead.pos, 0.0f);
        return;
    }
    Follow(s, next, direction);
}

void AICharacterRouteEnter(AICharacter* character, const ZeVec3* position, AIPathCnx* cnx, int direction) {
    if (!character || !cnx) return;
    AIPathPos& record = character->pathRecord;
    if (cnx != record.cnx) {
        AIOccupancyMove(character, record.cnx, cnx);
        character->routeProgress = 0;
    }
    record.cnx = cnx;
    record.direction = uint8_t(direction & 1);
    if (position && CnxOfPath(record.path, cnx)) {
        AIPathHull hull;
        AIPathHullTest(record.path, cnx, 0.0f, *position, &hull);
        record.fraction = hull.fraction;
        record.lateral = hull.lateral;
    }
}

void AICharacterRouteChoose(AICharacter* character) {
    if (!character) return;
    const AIPathPos& record = character->pathRecord;
    const AIPath* path = record.path;
    const AIPathCnx* cur = CnxOfPath(path, record.cnx) ? record.cnx : nullptr;
    const int ahead = cur ? (record.direction ? cur->a : cur->b) : -1;
    const int start = ChoiceIndex(character->specialRoute) + 1;
    int chosen = AI_ROUTE_NONE;
    for (int i = 0; i < ROUTE_CHOICES; ++i) {
        const int index = (start + i) % ROUTE_CHOICES;
        if (index == AI_ROUTES_MAX) break;  // none: always usable
        const uint16_t bit = uint16_t(1u << index);
        if (!(character->usableRoutes & bit) || !AIRouteValid(path, index)) continue;
        if (ahead >= 0 && !(path->nodes[ahead].routeMask & bit)) continue;
        chosen = index;
        break;
    }
    if (chosen != character->specialRoute) {
        character->specialRoute = uint8_t(chosen);
        ++character->routeStep;
    }
}

int AICharacterCornerPoints(AISysLevel*, AICharacter* character, GameObject* object, AIPathCnx* last,
                            AIPathCnx* next) {
    if (!character || !object || !next) return 0;
    const AIPath* path = character->pathRecord.path;
    if (!CnxOfPath(path, next)) return 0;
    const ZeVec3& pos = object->pos;
    int entry = SharedNode(last, next);
    if (entry < 0) {
        // No node in common: the end of the next connection nearer the object.
        const ZeVec3& a = path->nodes[next->a].pos;
        const ZeVec3& b = path->nodes[next->b].pos;
        const float da = (a.x - pos.x) * (a.x - pos.x) + (a.z - pos.z) * (a.z - pos.z);
        const float db = (b.x - pos.x) * (b.x - pos.x) + (b.z - pos.z) * (b.z - pos.z);
        entry = da <= db ? next->a : next->b;
    }
    const AIPathNode& node = path->nodes[entry];
    float radius = node.radius - object->radius;
    if (radius < 0.0f) radius = 0.0f;
    if (radius > 0.0f)
        character->flags |= AIF_CORNER_USABLE;
    else
        character->flags &= ~AIF_CORNER_USABLE;
    const float dx = node.pos.x - pos.x, dz = node.pos.z - pos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    character->corners[0] = character->corners[1] = node.pos;
    if (d <= radius) return 0;
    // The two tangent points of the circle seen from the object: the first on the negative-angle side.
    const float towards = std::atan2(dx, dz);
    const float half = std::asin(radius / d);
    const float reach = std::sqrt(d * d - radius * radius);
    for (int i = 0; i < 2; ++i) {
        const float angle = towards + (i == 0 ? -half : half);
        character->corners[i].x = pos.x + reach * std::sin(angle);
        character->corners[i].z = pos.z + reach * std::cos(angle);
    }
    return 1;
}
