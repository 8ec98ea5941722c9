// Where on the path network a point or a character stands: the connection test, the bounded locate
// search and the placement of a character on its connection.
#include <cstring>
#include <initializer_list>

#include "actors/ai/aipath.h"
#include "actors/ai/aipathhull.h"
#include "actors/ai/aipathroute.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"

namespace {

AIPathTestedSet s_scratch;

bool CnxOfPath(const AIPath* path, const AIPathCnx* cnx) {
    return path && cnx && cnx >= path->cnxs && cnx < path->cnxs + path->cnxCount;
}

int SharedNode(const AIPathCnx* x, const AIPathCnx* y) {
    if (!x || !y) return -1;
    if (x->a == y->a || x->a == y->b) return x->a;
    if (x->b == y->a || x->b == y->b) return x->b;
    return -1;
}

// A connection outside route r is only taken where it joins the current connection at a node the
// route may be left at.
bool RouteAllows(const AIPath* path, const AIPathCnx* cnx, const AIPathCnx* current, int route) {
    if (!AIRouteValid(path, route)) return true;
    const uint16_t bit = uint16_t(1u << route);
    if ((cnx->routeMask & bit) || cnx == current) return true;
    const int shared = SharedNode(cnx, current);
    return shared >= 0 && (path->nodes[shared].routeExitMask & bit);
}

// Whether the node may follow a special object: only such nodes move or change when refreshed.
bool MayRide(const AIPathNode& node) { return node.special.obj || node.special.objNew; }

void RefreshEnds(AISysLevel* level, AIPath* path, const AIPathCnx* cnx) {
    AIPathNodeRefresh(level, path, cnx->a);
    AIPathNodeRefresh(level, path, cnx->b);
}

void StorePlace(AIPathPos* pos, const AIPathHull& hull) {
    pos->flags = uint16_t((pos->flags & ~AIPOS_NARROW) | AIPOS_VALID | (hull.narrow ? AIPOS_NARROW : 0));
    pos->fraction = hull.fraction;
    pos->lateral = hull.lateral;
}

// Outside the box round both node circles: no corridor test needed (a sweep rejects most connections
// here).
inline bool OutsideBox(const AIPath* path, const AIPathCnx* cnx, const ZeVec3& p) {
    const AIPathNode& a = path->nodes[cnx->a];
    const AIPathNode& b = path->nodes[cnx->b];
    const float r = a.radius > b.radius ? a.radius : b.radius;
    const float minX = (a.pos.x < b.pos.x ? a.pos.x : b.pos.x) - r, maxX = (a.pos.x > b.pos.x ? a.pos.x : b.pos.x) + r;
    const float minZ = (a.pos.z < b.pos.z ? a.pos.z : b.pos.z) - r, maxZ = (a.pos.z > b.pos.z ? a.pos.z : b.pos.z) + r;
    return p.x < minX || p.x > maxX || p.z < minZ || p.z > maxZ;
}

ZeVec3 FootPoint(const GameObject* object) { return ZeVec3{object->pos.x, object->lowPoint, object->pos.z}; }

// The character moves to another connection: its occupancy bit follows, it heads away from the node the
// two share, and its route progress starts again.
void PlaceChange(AICharacter* character, AIPathCnx* to) {
    AIPathPos& record = character->pathRecord;
    AIPathCnx* from = record.cnx;
    AIOccupancyMove(character, from, to);
    const int shared = SharedNode(from, to);
    if (shared >= 0) record.direction = shared == to->a ? 0 : 1;
    record.cnx = to;
    character->routeProgress = 0;
}

}  // namespace

// --- Tested sets ---

AIPathTestedSet* AIPathTestedSetScratch() {
    AIPathTestedSetClear(&s_scratch);
    return &s_scratch;
}

int AIPathTestedSetMark(AIPathTestedSet* set, int a, int b) {
    if (a > b) {
        const int t = a;
        a = b;
        b = t;
    }
    const int index = (a & 255) * 256 + (b & 255);
    uint64_t& word = set->bits[index >> 6];
    const uint64_t bit = uint64_t(1) << (index & 63);
    if (word & bit) return 1;
    if (!word) {
        if (set->markCount < AIPathTestedSet::MARKS) set->marked[set->markCount] = uint16_t(index >> 6);
        ++set->markCount;
    }
    word |= bit;
    return 0;
}

void AIPathTestedSetClear(AIPathTestedSet* set) {
    if (set->markCount > AIPathTestedSet::MARKS) {
        memset(set->bits, 0, sizeof set->bits);
    } else {
        for (int i = 0; i < set->markCount; ++i) set->bits[set->marked[i]] = 0;
    }
    set->markCount = 0;
}

// --- Connection test and locate ---

namespace {

// Whether the box alone rejects the point, for a connection whose ends cannot move (a sweep rejects most
// connections so, before any other work). Ends that may ride on special objects are refreshed first,
// since the refresh may move them; the rest of the test does that.
bool FixedAndOutsideBox(const AIPath* path, const AIPathCnx* cnx, const ZeVec3& point) {
    return !MayRide(path->nodes[cnx->a]) && !MayRide(path->nodes[cnx->b]) && OutsideBox(path, cnx, point);
}

// The connection test after the tested set and the fixed ends' box.
int ConnectionHolds(AISysLevel* level, const ZeVec3& point, AIPath* path, AIPathCnx* cnx, AIPathCnx* currentCnx,
                    int route, AIPathPos* pos, float bodyRadius) {
    if (!RouteAllows(path, cnx, currentCnx, route)) return 0;
    if (MayRide(path->nodes[cnx->a]) || MayRide(path->nodes[cnx->b])) {
        RefreshEnds(level, path, cnx);
        if (OutsideBox(path, cnx, point)) return 0;
    }
    AIPathHull hull;
    AIPathHullTest(path, cnx, bodyRadius, point, &hull);
    if (!hull.inside) return 0;
    if (pos) {
        pos->path = path;
        pos->cnx = cnx;
        pos->direction = 0;
        StorePlace(pos, hull);
    }
    return 1;
}

}  // namespace

int AIPathConnectionTest(AISysLevel* level, const ZeVec3* point, AIPath* path, AIPathCnx* cnx, float,
                         AIPathCnx* currentCnx, int route, int, AIPathPos* pos, AIPathTestedSet* tested,
                         float bodyRadius) {
    if (!point || !CnxOfPath(path, cnx)) return 0;
    if (tested && AIPathTestedSetMark(tested, cnx->a, cnx->b)) return 0;
    if (FixedAndOutsideBox(path, cnx, *point)) return 0;
    return ConnectionHolds(level, *point, path, cnx, currentCnx, route, pos, bodyRadius);
}

int AIPathLocate(AISysLevel* level, const ZeVec3* point, AIPath* path, AIPathPos* pos, int stepLimit) {
    if (!pos) return 0;
    pos->flags &= uint16_t(~AIPOS_VALID);
    if (!path) path = level && level->pathSet ? level->pathSet->levelPath : nullptr;
    if (!path || !point) return 0;
    if (pos->path != path) {
        pos->path = path;
        pos->cnx = nullptr;
        pos->sweepNode = 0;
    }
    const int n = path->nodeCount;
    if (!n || !path->cnxCount || !path->nodes) return 0;
    AIPathTestedSet* tested = AIPathTestedSetScratch();
    // A box rejection gives the same answer at the connection's other node, so the tested set is only
    // marked past it.
    auto test = [&](AIPathCnx* cnx) {
        if (!CnxOfPath(path, cnx) || FixedAndOutsideBox(path, cnx, *point)) return 0;
        if (AIPathTestedSetMark(tested, cnx->a, cnx->b)) return 0;
        return ConnectionHolds(level, *point, path, cnx, nullptr, AI_ROUTE_NONE, pos, 0.0f);
    };
    if (!CnxOfPath(path, pos->cnx)) pos->cnx = nullptr;
    if (AIPathCnx* current = pos->cnx) {
        if (test(current)) return 1;
        const AIPathNode& start = path->nodes[current->a];
        for (int k = 0; k < start.cnxCount && start.cnxList; ++k)
            if (test(start.cnxList[k])) return 1;
    }
    const int rounds = stepLimit < n ? stepLimit : n;
    int sweep = pos->sweepNode < n ? pos->sweepNode : 0;
    for (int i = 0; i < rounds; ++i) {
        const AIPathNode& node = path->nodes[sweep];
        for (int k = 0; k < node.cnxCount && node.cnxList; ++k)
            if (test(node.cnxList[k])) {
                pos->sweepNode = uint16_t(sweep);
                return 1;
            }
        sweep = (sweep + 1) % n;
    }
    pos->sweepNode = uint16_t(sweep);
    return 0;
}

// --- Placing a character ---

int AICharacterConnectionFit(AICharacter* character, GameObject* object, AIPathCnx* cnx, int direction, float* best,
                             AIPathTestedSet* tested) {
    if (!character || !object || !best) return 0;
    AIPathPos& record = character->pathRecord;
    AIPath* path = record.path;
    if (!CnxOfPath(path, cnx)) return 0;
    if (tested && AIPathTestedSetMark(tested, cnx->a, cnx->b)) return 0;
    if (const uint32_t allowed = character->allowedCnxFlags) {
        const uint32_t word = direction < 0 ? cnx->flags[0] | cnx->flags[1] : cnx->flags[direction & 1];
        if ((word && !(word & allowed)) || (word & (AICNX_NEVER | AICNX_DISABLED | AICNX_TOO_LONG))) return 0;
    }
    if (!(object->stateFlags & GOS_PLAYER) && !RouteAllows(path, cnx, record.cnx, character->specialRoute)) return 0;
    RefreshEnds(nullptr, path, cnx);
    AIPathHull hull;
    AIPathHullTest(path, cnx, object->radius, FootPoint(object), &hull);
    if (hull.inside) {
        StorePlace(&record, hull);
        character->trackedPos = object->pos;
        character->currentNode = -1;
        for (int end : {int(cnx->a), int(cnx->b)}) {
            const AIPathNode& node = path->nodes[end];
            const float dx = object->pos.x - node.pos.x, dz = object->pos.z - node.pos.z;
            if (dx * dx + dz * dz <= node.radiusSq) {
                character->currentNode = int16_t(end);
                path->occupiedNow[end >> 6] |= uint64_t(1) << (end & 63);
                break;
            }
        }
        return 1;
    }
    if (hull.outside < *best) {
        *best = hull.outside;
        character->trackedPos = hull.nearest;
        character->trackedPos.y = object->pos.y;
        character->currentNode = -1;
        record.fraction = hull.fraction;
        record.lateral = hull.lateral;
    }
    return 0;
}

int AICharacterPathPlace(AISysLevel*, GameObject* object, AICharacter* character, int depth, int onGround) {
    if (!character || !object) return 0;
    AIPathPos& record = character->pathRecord;
    AIPath* path = record.path;
    if (!path) {
        character->trackedPos = object->pos;
        return 0;
    }
    if (!CnxOfPath(path, record.cnx)) record.cnx = nullptr;
    AIPathCnx* current = record.cnx;
    if (!path->nodeCount || !path->cnxCount) {
        record.flags &= uint16_t(~AIPOS_VALID);
        character->trackedPos = object->pos;
        return 0;
    }
    AIPathTestedSet* tested = AIPathTestedSetScratch();
    float best = AI_PATH_FAR;
    AIPathCnx* fit = nullptr;
    AIPathCnx* closest = nullptr;
    auto tryOne = [&](AIPathCnx* cnx, int direction) {
        const float before = best;
        if (AICharacterConnectionFit(character, object, cnx, direction, &best, tested)) {
            fit = cnx;
            return true;
        }
        if (best < before) closest = cnx;
        return false;
    };

    if (!onGround) {
        // In the air only the current connection counts; a miss keeps the place as it was.
        if (!current) return 0;
        const AIPathPos kept = record;
        const ZeVec3 keptTracked = character->trackedPos;
        const int16_t keptNode = character->currentNode;
        if (tryOne(current, record.direction)) return 1;
        record = kept;
        character->trackedPos = keptTracked;
        character->currentNode = keptNode;
        return 0;
    }
    if (current && depth < 255) {
        if (!tryOne(current, record.direction))
            for (int end : {int(current->a), int(current->b)}) {
                const AIPathNode& node = path->nodes[end];
                for (int k = 0; !fit && k < node.cnxCount && node.cnxList; ++k) tryOne(node.cnxList[k], -1);
                if (fit) break;
            }
    } else {
        for (int c = 0; c < path->cnxCount && !tryOne(&path->cnxs[c], -1); ++c) {
        }
    }
    AIPathCnx* place = fit ? fit : closest;
    if (place && place != current) PlaceChange(character, place);
    if (!fit) record.flags &= uint16_t(~AIPOS_VALID);
    return fit ? 1 : 0;
}
