// Look-ups, distances, next connections, putting a character on a path, blocking and moving nodes.
#include "actors/ai/aipath.h"

#include <cmath>
#include <cstring>

#include "actors/ai/aipathroute.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"

namespace {

// A null path or name ends the loop at once and gives -1, so callers need no check of their own.
// When two nodes share a name, the lower index is the answer.
int NodeNumber(const AIPath* path, const char* name) {
    for (int i = 0; path && name && i < path->nodeCount; ++i)
        if (path->nodes[i].name && ZeStrICmp(path->nodes[i].name, name) == 0) return i;
    return -1;
}

// A distance walk longer than the node count goes round in circles: reported once per path.
void CycleReport(AIPath* path, int from, int to) {
    // The flag belongs to the path, so a later cycle between two other nodes of the same path
    // stays unreported.
    if (path->cycleWarned) return;
    path->cycleWarned = 1;
    ZE_WARNING("AIPathNodeDistanceToPathNode: path <%s> goes round in circles between nodes %d and %d", path->name,
               from, to);
}

// Walks the table (route given: its table at row route-local c, column route-local t) from node to node,
// summing the travel lengths.
float Walk(AIPath* path, int from, int to, const AISpecialRoute* route, uint16_t avoid) {
    // Both tables use the path's full node count as their row width, the route's table too: with
    // 10 nodes, the step from node 3 towards node 7 is read at 37. The value read is a slot in the
    // current node's cnxList, not an index into the path's connections.
    const int n = path->nodeCount;
    float sum = 0.0f;
    int c = from;
    const AIPathCnx* last = nullptr;
    // A way that visits no node twice needs at most n - 1 steps, so n steps without arriving mean
    // that the table loops.
    for (int step = 0; step < n; ++step) {
        int slot;
        if (route) {
            const int lc = AIRouteLocal(route, c), lt = AIRouteLocal(route, to);
            const int t = AIRouteNodeCount(route);
            // A local number at or past the route's count has no row or column in its table, and a
            // column of n or more would read from the next row.
            if (lc >= t || lt >= t || lt >= n) {
                ZE_WARNING("AIPathNodeDistanceToPathNode: Problem with special route <%s>. Check nodes %d and %d",
                           route->name ? route->name : "", c, to);
                return AI_PATH_FAR;
            }
            slot = route->table[lc * n + lt];
        } else {
            slot = path->next[c * n + to];
        }
        const AIPathNode& node = path->nodes[c];
        if (slot == AI_NEXT_NONE || slot >= node.cnxCount || !node.cnxList) return AI_PATH_FAR;
        const AIPathCnx* cnx = node.cnxList[slot];
        // One shared route bit is enough to close a connection. The table holds a single way to
        // each target, so no detour is tried and the whole distance becomes AI_PATH_FAR.
        if (!cnx || (cnx->routeMask & avoid)) return AI_PATH_FAR;
        if (cnx == last) return sum;
        sum += cnx->travelLength;
        // A connection is stored once for both ways, so the far end is whichever of a and b is not
        // the current node.
        c = cnx->a == c ? cnx->b : cnx->a;
        last = cnx;
        if (c == to) return sum;
    }
    CycleReport(path, from, to);
    return AI_PATH_FAR;
}

// Declared early because ViaExits and Distance call each other.
float Distance(AIPath* path, int from, int to, int route, uint16_t avoid);

// The cheapest way from a node on route r to a node off it: through one of the route's exits.
float ViaExits(AIPath* path, int from, int to, int route) {
    const AISpecialRoute& r = path->routes[route];
    const uint16_t bit = uint16_t(1u << route);
    float best = AI_PATH_FAR;
    for (int i = 0; i < AIRouteExitCount(&r); ++i) {
        const int e = r.exitNodes[i];
        // An exit off the route, or one whose mask names the route while the route's list lacks it (a bad
        // file): reaching it along the route would come back here without end.
        if (e >= path->nodeCount || !(path->nodes[e].routeMask & bit) || AIRouteLocal(&r, e) >= AIRouteNodeCount(&r))
            continue;
        // The exit was just checked to be on the route, so this call cannot lead back into
        // ViaExits.
        const float first = Distance(path, from, e, route, 0);
        if (first >= AI_PATH_FAR) continue;
        // The second leg uses the ordinary table but refuses this route's connections. Legs of 12
        // and 5 make 17, which replaces a best of 20; on a tie the earlier exit stays.
        const float second = Distance(path, e, to, AI_ROUTE_NONE, bit);
        if (second < AI_PATH_FAR && first + second < best) best = first + second;
    }
    return best;
}

// The start and the target choose the way: the route's table when both lie on the route, ViaExits
// when only the start does, the ordinary table when no route is given. Bad indices, a missing
// table or a start off the route all give AI_PATH_FAR, so callers test for that one value.
float Distance(AIPath* path, int from, int to, int route, uint16_t avoid) {
    if (!path || from < 0 || to < 0 || from >= path->nodeCount || to >= path->nodeCount) return AI_PATH_FAR;
    if (from == to) return 0.0f;
    if (!path->next) return AI_PATH_FAR;
    if (route != AI_ROUTE_NONE) {
        if (!AIRouteValid(path, route)) return AI_PATH_FAR;
        const uint16_t bit = uint16_t(1u << route);
        if (!(path->nodes[from].routeMask & bit)) return AI_PATH_FAR;
        const AISpecialRoute& r = path->routes[route];
        if (!(path->nodes[to].routeMask & bit) || AIRouteLocal(&r, to) >= AIRouteNodeCount(&r))
            return ViaExits(path, from, to, route);
        return Walk(path, from, to, &r, avoid);
    }
    // The cache holds lengths of unrestricted walks, so a walk with an avoid mask must neither
    // read nor fill it.
    if (avoid) return Walk(path, from, to, nullptr, avoid);
    AIPathNode& node = path->nodes[from];
    if (node.cacheTarget[0] == to) return node.cacheDist[0];
    if (node.cacheTarget[1] == to) return node.cacheDist[1];
    const float d = Walk(path, from, to, nullptr, 0);
    // The newest target goes into entry 0 and pushes the previous one to entry 1: after walks to
    // 4, 9 and 2 the node remembers 2 and 9. A failed walk is remembered as well, as AI_PATH_FAR.
    node.cacheTarget[1] = node.cacheTarget[0];
    node.cacheDist[1] = node.cacheDist[0];
    node.cacheTarget[0] = uint8_t(to);
    node.cacheDist[0] = d;
    return d;
}

// Membership is decided by address: the connection must lie inside this path's own array. Its end
// numbers may index this path's nodes only once that holds.
bool CnxOfPath(const AIPath* path, const AIPathCnx* cnx) {
    return path && cnx && cnx >= path->cnxs && cnx < path->cnxs + path->cnxCount;
}

}  // namespace

// --- Look-ups ---

AIPath* AIPathFind(AISysLevel* level, const char* name) {
    AIPathSet* set = level ? level->pathSet : nullptr;
    for (int i = 0; set && name && i < set->count; ++i)
        if (set->paths[i] && ZeStrICmp(set->paths[i]->name, name) == 0) return set->paths[i];
    return nullptr;
}

AIPathNode* AIPathNodeFind(AIPath* path, const char* name) {
    const int n = NodeNumber(path, name);
    return n < 0 ? nullptr : &path->nodes[n];
}

AIPathCnx* AIPathCnxFind(AIPathSet* set, AIPath* path, const char* from, const char* to, int* direction) {
    // Cleared before the look-up, so a failed search also leaves 0 here; the returned pointer
    // alone tells whether a connection was found.
    if (direction) *direction = 0;
    if (!path) path = set ? set->levelPath : nullptr;
    const int a = NodeNumber(path, from), b = NodeNumber(path, to);
    if (a < 0 || b < 0) return nullptr;
    for (int c = 0; c < path->cnxCount; ++c) {
        AIPathCnx& cnx = path->cnxs[c];
        if (cnx.a == a && cnx.b == b) return &cnx;
        if (cnx.a == b && cnx.b == a) {
            if (direction) *direction = 1;
            return &cnx;
        }
    }
    return nullptr;
}

// --- Distances and next connections ---

float AIPathNodeDistanceToPathNode(AIPath* path, int from, int to, int route, uint16_t avoidMask) {
    return Distance(path, from, to, route, avoidMask);
}

// Works from the node the character is heading for, not the one it left. The ordinary table gives
// a first answer, which a valid special route may replace with one from its own table. Null means
// that no next connection is known.
AIPathCnx* AIPathNextConnection(AICharacter* character, int* direction) {
    if (direction) *direction = 0;
    if (!character) return nullptr;
    AIPath* path = character->pathRecord.path;
    const AIPathCnx* current = character->pathRecord.cnx;
    if (!CnxOfPath(path, current) || !path->next || !character->targetNode) return nullptr;
    // The node number comes from the pointer's place in this path's array, so the range check
    // below turns away a target outside it.
    const int target = int(character->targetNode - path->nodes);
    const int n = path->nodeCount;
    if (target < 0 || target >= n) return nullptr;
    const int ahead = character->pathRecord.direction ? current->a : current->b;
    const AIPathNode& node = path->nodes[ahead];
    const int slot = path->next[ahead * n + target];
    AIPathCnx* ordinary = slot < node.cnxCount && node.cnxList ? node.cnxList[slot] : nullptr;
    AIPathCnx* answer = ordinary;
    const int route = character->specialRoute;
    if (AIRouteValid(path, route)) {
        const uint16_t bit = uint16_t(1u << route);
        const AISpecialRoute& r = path->routes[route];
        if (!(node.routeMask & bit)) return nullptr;
        // At an exit whose ordinary connection already leaves the route, the ordinary answer
        // stands. Elsewhere the route's own table decides, which keeps the character on the route.
        if (!((node.routeExitMask & bit) && ordinary && !(ordinary->routeMask & bit))) {
            int goal = target;
            // The route's table has no column for a target off the route, so the exit with the
            // smallest total distance, along the route and then on to the target, becomes the
            // goal.
            if (!(path->nodes[target].routeMask & bit) || AIRouteLocal(&r, target) >= AIRouteNodeCount(&r)) {
                goal = -1;
                float best = AI_PATH_FAR;
                for (int i = 0; i < AIRouteExitCount(&r); ++i) {
                    const int e = r.exitNodes[i];
                    if (e >= n || !(path->nodes[e].routeMask & bit)) continue;
                    const float first = Distance(path, ahead, e, route, 0);
                    const float second = first < AI_PATH_FAR ? Distance(path, e, target, AI_ROUTE_NONE, bit) : first;
                    if (second < AI_PATH_FAR && first + second < best) {
                        best = first + second;
                        goal = e;
                    }
                }
                if (goal < 0) return nullptr;
            }
            const int t = AIRouteNodeCount(&r);
            const int la = AIRouteLocal(&r, ahead), lg = AIRouteLocal(&r, goal);
            if (la >= t || lg >= t || lg >= n) return nullptr;
            const int routeSlot = r.table[la * n + lg];
            answer = routeSlot < node.cnxCount && node.cnxList ? node.cnxList[routeSlot] : nullptr;
        }
    }
    // Entering at node b means travelling towards a, which is direction 1, the same sense as
    // pathRecord.direction above.
    if (answer && direction) *direction = answer->b == ahead ? 1 : 0;
    return answer;
}

// --- Putting characters on paths ---

void AICharacterSetPath(AICharacter* character, AIPath* path) {
    if (!character) return;
    AIPathPos& record = character->pathRecord;
    if (record.path == path) return;
    // This has to come before the record is reset, since the reset loses the connection whose
    // occupancy bit must be cleared.
    AIOccupancyMove(character, record.cnx, nullptr);
    record = AIPathPos{};
    record.path = path;
    character->usableRoutes = 0;
    character->currentNode = -1;
    character->specialRoute = AI_ROUTE_NONE;
    character->routeProgress = 0;
    for (int r = 0; path && r < path->routeCount && r < AI_ROUTES_MAX; ++r) {
        const AISpecialRoute& route = path->routes[r];
        // A route is usable when it shares a category with the character, or when the top bit of
        // categoryMask2 is set, which opens it whatever the character's categories.
        if ((route.categoryMask & character->categoryMask) || (route.categoryMask2 >> 63))
            character->usableRoutes |= uint16_t(1u << r);
    }
}

void AIOccupancyMove(AICharacter* character, AIPathCnx* from, AIPathCnx* to) {
    const GameObject* object = character ? character->gameObject : nullptr;
    // Occupancy is one 64-bit word per connection, so an object with an index of 64 or more is not
    // tracked, and shifting by it would be undefined.
    if (!object || object->index >= 64) return;
    const uint64_t bit = uint64_t(1) << object->index;
    // Clearing comes before setting, so a move from a connection to itself leaves the bit set.
    if (from) from->occupancy &= ~bit;
    if (to) to->occupancy |= bit;
}

// --- Run-time changes ---

void AIPathNodeRefresh(AISysLevel*, AIPath* path, int n) {
    if (!path || n < 0 || n >= path->nodeCount) return;
    AIPathNode& node = path->nodes[n];
    if (!ZeSpecialValid(&node.special)) return;
    // One bit per node limits the work to once a frame; AIPathsFrameStart clears the set. Node 70
    // is bit 6 of word 1.
    uint64_t& word = path->refreshed[n >> 6];
    const uint64_t bit = uint64_t(1) << (n & 63);
    if (word & bit) return;
    word |= bit;

    const bool visible = ZeSpecialVisible(&node.special) != 0;
    if (node.flags & AINODE_INACTIVE) {
        if (!visible) return;
        node.flags &= uint8_t(~AINODE_INACTIVE);
        for (int k = 0; k < node.cnxCount && node.cnxList; ++k) {
            AIPathCnx* cnx = node.cnxList[k];
            const int other = cnx->a == n ? cnx->b : cnx->a;
            // A connection comes back only when both its ends are active; if the other end is
            // still inactive, that node's own return enables it.
            if (path->nodes[other].flags & AINODE_INACTIVE) continue;
            cnx->flags[0] &= ~AICNX_DISABLED;
            cnx->flags[1] &= ~AICNX_DISABLED;
        }
    } else if (!visible) {
        const AISysGameHooks* hooks = AISysGameHooksGet();
        // The game's hook can keep a node with an invisible special in use. Without a hook, or
        // when it answers 0, the node and both directions of its connections are shut, and its
        // position stays as it was.
        if (!(hooks && hooks->specialNode && hooks->specialNode(&node.special))) {
            node.flags |= AINODE_INACTIVE;
            for (int k = 0; k < node.cnxCount && node.cnxList; ++k) {
                node.cnxList[k]->flags[0] |= AICNX_DISABLED;
                node.cnxList[k]->flags[1] |= AICNX_DISABLED;
            }
            return;
        }
    }

    const ZeMtx* matrix = ZeSpecialMatrix(&node.special);
    if (!matrix) return;
    ZeVec3 pos;
    ZeVec3MtxTransform(&pos, &node.specialOffset, matrix);
    const bool moved = pos.x != node.pos.x || pos.y != node.pos.y || pos.z != node.pos.z;
    node.pos = pos;
    node.lowY = pos.y + node.lowRel;
    node.highY = pos.y + node.highRel;
    // Moving one node changes the length and heading of each connection that ends there. The span
    // is horizontal only, and it must be stored before the too-long test, which reads it.
    for (int k = 0; k < node.cnxCount && node.cnxList; ++k) {
        AIPathCnx* cnx = node.cnxList[k];
        const AIPathNode& a = path->nodes[cnx->a];
        const AIPathNode& b = path->nodes[cnx->b];
        const float dx = b.pos.x - a.pos.x, dz = b.pos.z - a.pos.z;
        cnx->spanLength = std::sqrt(dx * dx + dz * dz);
        cnx->direction = uint16_t(ZeAtan2Angle(dx, dz));
        AIPathCnxTooLongUpdate(path, cnx);
    }
    const ZeGScnInstAnim* anim = ZeSpecialAnimation(&node.special);
    const bool running = anim && anim->clip && anim->speed != 0.0f;
    // A running animation counts as moving even in a frame where the position happens to be
    // unchanged.
    if (moved || running)
        node.flags |= AINODE_MOVING;
    else
        node.flags &= uint8_t(~AINODE_MOVING);
}

int AIPathBlock(AIPathSet* set, AIPath* path, const char* from, const char* to, int block) {
    int direction = 0;
    AIPathCnx* cnx = AIPathCnxFind(set, path, from, to, &direction);
    if (!cnx) return 0;
    // Each direction has its own flag word, so blocking one way leaves the other open. Unblocking
    // restores the loaded state: a connection loaded with AICNX_NEVER keeps it.
    uint32_t& word = cnx->flags[direction & 1];
    if (block)
        word |= AICNX_NEVER;
    else
        word = (word & ~AICNX_NEVER) | (cnx->loadedFlags[direction & 1] & AICNX_NEVER);
    return 1;
}

void AIPathCnxTooLongUpdate(AIPath* path, AIPathCnx* cnx) {
    if (!path || !cnx) return;
    if (cnx->maxLength <= 0.0f) {
        // No maximum: the bit as loaded.
        for (int d = 0; d < 2; ++d) cnx->flags[d] = (cnx->flags[d] & ~AICNX_TOO_LONG) | (cnx->loadedFlags[d] & AICNX_TOO_LONG);
        return;
    }
    // The maximum applies to the gap between the node circles, so both radii are added: a maximum
    // of 10 with radii 2 and 3 allows a span of 15, and 15.5 sets the bit.
    const float reach = cnx->maxLength + path->nodes[cnx->a].radius + path->nodes[cnx->b].radius;
    for (uint32_t& word : cnx->flags)
        word = reach < cnx->spanLength ? (word | AICNX_TOO_LONG) : (word & ~AICNX_TOO_LONG);
}

void AIPathsFrameStart(AISysLevel* level) {
    if (!level) return;
    for (int p = 0; level->pathSet && p < level->pathSet->count; ++p) {
        AIPath* path = level->pathSet->paths[p];
        if (!path) continue;
        // The set gathered since the last start is copied before it is cleared, so occupied holds
        // a complete set for the whole frame while occupiedNow fills again.
        memcpy(path->occupied, path->occupiedNow, sizeof path->occupied);
        memset(path->occupiedNow, 0, sizeof path->occupiedNow);
        memset(path->refreshed, 0, sizeof path->refreshed);
    }
    for (int i = 0; level->levelNodes && i < level->levelNodeCount; ++i) {
        AILevelNode& node = level->levelNodes[i];
        // A level node without a valid special is always active; one with a special follows its
        // visibility.
        node.active = !ZeSpecialValid(&node.special) || ZeSpecialVisible(&node.special) ? 1 : 0;
    }
}
