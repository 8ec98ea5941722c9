// AI formations: the level's pool of groups, their members and sub-groups, and the per-frame pass that
// moves each sub-group's path point along the path network, swinging it round corners about a pivot at
// the group's half width and turning the whole group round at a dead end.
#include "actors/ai/aigroup.h"

#include <cstring>

#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"

namespace {

constexpr int kHalfTurn = 0x8000;

// A group of the pool is in use while it has a row size.
bool InUse(const AIGroup& group) { return group.subGroupSize != 0; }

int NodeAhead(const AIGroupPoint& e) { return e.direction ? e.cnx->a : e.cnx->b; }
int OtherEnd(const AIPathCnx* cnx, int node) { return cnx->a == node ? cnx->b : cnx->a; }
uint32_t WordLeaving(const AIPathCnx* cnx, int node) { return cnx->flags[cnx->a == node ? 0 : 1]; }
// The heading of travel along a connection: its direction, half a turn more from node b.
int HeadingAlong(const AIPathCnx* cnx, int fromB) { return ZeAngleAdd(cnx->direction, fromB ? kHalfTurn : 0); }

bool OnRoute(uint16_t mask, int route) { return route < AI_ROUTES_MAX && ((mask >> route) & 1); }

// The point's fraction: its position projected on its connection.
void FractionUpdate(AIGroupPoint& e) {
    if (!e.path || !e.cnx) return;
    const ZeVec3& a = e.path->nodes[e.cnx->a].pos;
    const ZeVec3& b = e.path->nodes[e.cnx->b].pos;
    const float sx = b.x - a.x, sz = b.z - a.z;
    const float span2 = sx * sx + sz * sz;
    e.fraction = span2 > 0.0f ? ((e.pos.x - a.x) * sx + (e.pos.z - a.z) * sz) / span2 : 0.0f;
}

// The side the next connection turns to.
void TurnSideSet(AIGroupPoint& e) {
    const int current = HeadingAlong(e.cnx, e.direction);
    const int next = HeadingAlong(e.next, e.nextEntry);
    if (ZeAngleDiff(next, current) < 0)
        e.flags |= AIGPOINT_TURN_SIDE;
    else
        e.flags &= ~AIGPOINT_TURN_SIDE;
}

void NextSet(AIGroupPoint& e, AIPathCnx* next, int ahead) {
    e.next = next;
    if (!next) return;
    e.nextEntry = next->a == ahead ? 0 : 1;
    if (WordLeaving(next, ahead) == 0) TurnSideSet(e);
}

// The wandering point's next connection: from a random slot, the first of the node's connections that leads on,
// keeps to the leader's special route, ends at a node wide enough for the group and is open that way; the
// point's own connection (it turns back) when none does.
AIPathCnx* WanderChoice(const AIGroup& g, const AIGroupPoint& e, int ahead, const GameObject* leader) {
    const AIPathNode& node = e.path->nodes[ahead];
    const int count = node.cnxCount;
    if (count == 0) return e.cnx;
    const int route = leader ? leader->ai.specialRoute : 255;
    const int start = static_cast<int>(static_cast<unsigned>(ZeRandInt()) % unsigned(count));
    for (int k = 0; k < count; ++k) {
        AIPathCnx* candidate = node.cnxList[(start + k) % count];
        if (!candidate || candidate == e.cnx) continue;
        if (route != 255 && !OnRoute(candidate->routeMask, route) && !OnRoute(node.routeExitMask, route)) continue;
        if (e.path->nodes[OtherEnd(candidate, ahead)].radius <= g.halfWidth) continue;
        if (WordLeaving(candidate, ahead) != 0) continue;
        return candidate;
    }
    return e.cnx;
}

// The following point's next connection: the table's way from the node ahead towards the leader's goal node.
AIPathCnx* FollowChoice(const AIGroupPoint& e, int ahead, const GameObject* leader) {
    if (!leader) return nullptr;
    const AIPathPos& goal = leader->ai.goalPos;
    if (!(goal.flags & AIPOS_VALID) || goal.path != e.path || !goal.cnx || !e.path->next) return nullptr;
    const int goalNode = goal.fraction > 0.5f ? goal.cnx->b : goal.cnx->a;
    const int slot = e.path->next[ahead * e.path->nodeCount + goalNode];
    const AIPathNode& node = e.path->nodes[ahead];
    if (slot == AI_NEXT_NONE || slot >= node.cnxCount) return nullptr;
    AIPathCnx* next = node.cnxList[slot];
    return next && WordLeaving(next, ahead) == 0 ? next : nullptr;
}

// The heading eases towards the connection's, the point moves on at the leader's speed and takes
// the leader's height.
void MoveOn(const AIGroup& g, AIGroupPoint& e, GameObject* leader) {
    const int wanted = HeadingAlong(e.cnx, e.direction);
    int d = ZeAngleDiff(wanted, e.heading);
    if (d > g.maxTurn) d = g.maxTurn;
    if (d < -g.maxTurn) d = -g.maxTurn;
    e.heading = ZeAngleAdd(e.heading, d);
    const AISysGameHooks* hooks = AISysGameHooksGet();
    const float s = hooks->movementSpeed && leader ? hooks->movementSpeed(leader) : 0.0f;
    const ZeVec3 ahead = {0.0f, 0.0f, s};
    ZeVec3 step;
    ZeVec3RotateY(&step, &ahead, e.heading);
    ZeVec3Add(&e.pos, &e.pos, &step);
    if (leader) e.pos.y = leader->lowPoint;
    FractionUpdate(e);
}

bool Eligible(const GameObject* o) {
    return o && (o->stateFlags & GOS_USED) && (o->stateFlags & GOS_ACTIVE) && o->lifeState == LIFE_ALIVE;
}

// The whole group turns round; the lead passes to the first living member in the new order.
void TurnRound(AIGroup& g) {
    for (int i = 0; i < g.subGroupCount && i < AI_GROUP_POINTS; ++i) {
        AIGroupPoint& p = g.points[i];
        p.heading = ZeAngleAdd(p.heading, kHalfTurn);
        p.next = nullptr;
        p.direction ^= 1;
        p.flags &= ~AIGPOINT_TURNING;
    }
    g.flags ^= AIGROUP_REVERSE;
    const bool reverse = (g.flags & AIGROUP_REVERSE) != 0;
    g.leader = nullptr;
    for (int k = 0; k < AI_GROUP_MEMBERS && !g.leader; ++k) {
        GameObject* member = g.members[reverse ? AI_GROUP_MEMBERS - 1 - k : k];
        if (Eligible(member)) g.leader = member;
    }
}

// The travel of a point with a next connection.
int Travel(AIGroup& g, AIGroupPoint& e, int ahead, GameObject* leader) {
    const ZeVec3 side = {(e.flags & AIGPOINT_TURN_SIDE) ? -g.halfWidth : g.halfWidth, 0.0f, 0.0f};
    ZeVec3 arm;
    ZeVec3RotateY(&arm, &side, e.heading);
    ZeVec3 pivot;
    ZeVec3Add(&pivot, &e.pos, &arm);
    if (!(e.flags & AIGPOINT_TURNING)) {
        const AIPathNode& node = e.path->nodes[ahead];
        if (e.next == e.cnx) {
            if (ZeVec3DistSqrXZ(&e.pos, &node.pos, nullptr) < node.radiusSq) {
                TurnRound(g);
                return 1;
            }
        } else if (ZeSegmentDistSqr(&e.path->nodes[e.next->a].pos, &e.path->nodes[e.next->b].pos, &pivot) <=
                   g.halfWidth * g.halfWidth) {
            e.flags |= AIGPOINT_TURNING;
        }
        if (!(e.flags & AIGPOINT_TURNING)) {
            if (g.flags & AIGROUP_HOLD) return 0;
            MoveOn(g, e, leader);
            return 0;
        }
    }
    // Turning: the heading swings towards the next connection's about the pivot.
    const int target = HeadingAlong(e.next, e.nextEntry);
    int d = ZeAngleDiff(target, e.heading);
    if (d >= -g.maxTurn && d <= g.maxTurn) {
        e.flags &= ~AIGPOINT_TURNING;
        e.cnx = e.next;
        e.direction = e.nextEntry;
        e.next = nullptr;
    } else {
        d = d > 0 ? g.maxTurn : -g.maxTurn;
    }
    e.heading = ZeAngleAdd(e.heading, d);
    ZeVec3 swung;
    ZeVec3RotateY(&swung, &side, e.heading);
    ZeVec3Sub(&e.pos, &pivot, &swung);
    FractionUpdate(e);
    return 0;
}

int PointStep(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader, bool follow) {
    AIGroupPoint& e = *point;
    if (!e.cnx || !e.path) return 0;
    const int node = NodeAhead(e);
    FractionUpdate(e);
    if (!e.next) {
        AIPathCnx* next;
        if (ahead)
            next = ahead->cnx == e.cnx ? ahead->next : ahead->cnx;
        else
            next = follow ? FollowChoice(e, node, leader) : WanderChoice(*group, e, node, leader);
        NextSet(e, next, node);
    }
    if (!e.next) {
        if (!follow) return 0;
        if (e.direction == 0 ? e.fraction > 1.0f : e.fraction < 0.0f) return 1;
        MoveOn(*group, e, leader);
        return 0;
    }
    return Travel(*group, e, node, leader);
}

}  // namespace

AIGroup* AIGroupCreate(AISysLevel* level, int columns, float xSpacing, float zSpacing, float speed) {
    if (!level) return nullptr;
    if (columns < 1 || columns > AI_GROUP_MEMBERS) {
        ZE_WARNING("AIGroupCreate: %d columns; a row holds 1 to %d", columns, int(AI_GROUP_MEMBERS));
        return nullptr;
    }
    for (AIGroup& group : level->groups) {
        if (InUse(group)) continue;
        memset(&group, 0, sizeof(group));
        group.subGroupSize = uint8_t(columns);
        const int made = int(&group - level->groups) + 1;
        if (made > level->groupsMade) level->groupsMade = uint8_t(made);
        group.maxTurn = AI_GROUP_MAX_TURN;
        group.halfWidth = float(columns) * xSpacing * 0.5f;
        group.xSpacing = xSpacing;
        group.zSpacing = zSpacing;
        group.speed = speed;
        return &group;
    }
    ZE_WARNING("AIGroupCreate: all %d groups of the level are in use", int(AI_GROUP_POOL));
    return nullptr;
}

int AIGroupJoin(AIGroup* group, GameObject* object) {
    if (!group || !object || !InUse(*group)) return -1;
    int slot = 0;
    while (slot < AI_GROUP_MEMBERS && group->members[slot]) ++slot;
    if (slot == AI_GROUP_MEMBERS) {
        ZE_WARNING("AIGroupJoin: the group's %d members are all taken", int(AI_GROUP_MEMBERS));
        return -1;
    }
    const int sub = slot / group->subGroupSize;
    if (sub >= AI_GROUP_POINTS) {
        ZE_WARNING("AIGroupJoin: slot %d would open sub-group %d; a group has %d", slot, sub + 1, int(AI_GROUP_POINTS));
        return -1;
    }
    group->members[slot] = object;
    group->memberMask |= 1u << slot;
    ++group->memberCount;
    if (!group->leader) group->leader = object;
    if (group->subGroupCount < sub + 1) group->subGroupCount = uint8_t(sub + 1);
    AIGroupPoint& point = group->points[sub];
    if (!point.memberMask) {
        // The sub-group's first member places its point: on its path, where it stands, facing its way;
        // a later point starts one row further back than the point before it.
        const AIPathPos& at = object->ai.pathRecord;
        point.path = at.path;
        point.cnx = at.cnx;
        point.direction = at.direction;
        point.next = nullptr;
        point.flags = 0;
        point.heading = object->facingNow;
        point.pos = {object->pos.x, object->lowPoint, object->pos.z};
        if (sub > 0 && group->points[sub - 1].memberMask) {
            const AIGroupPoint& before = group->points[sub - 1];
            const ZeVec3 back = {0.0f, 0.0f, -group->zSpacing};
            ZeVec3 offset;
            ZeVec3RotateY(&offset, &back, before.heading);
            ZeVec3Add(&point.pos, &before.pos, &offset);
            point.heading = before.heading;
        }
        FractionUpdate(point);
    }
    point.memberMask |= uint8_t(1u << (slot - sub * group->subGroupSize));
    object->ai.group = group;
    object->ai.groupSlot = uint8_t(slot);
    object->ai.subGroup = uint8_t(sub);
    return slot;
}

void AIGroupRelease(AISysLevel*, AIGroup* group) {
    if (!group) return;
    for (GameObject* member : group->members)
        if (member && member->ai.group == group) member->ai.group = nullptr;
    memset(group, 0, sizeof(*group));
}

void AIGroupPathStep(AIGroup* group, AIGroupPointStep step) {
    if (!group) return;
    if (!step || !(group->flags & AIGROUP_MOVING)) {
        group->flags &= ~AIGROUP_HOLD;
        return;
    }
    const bool reverse = (group->flags & AIGROUP_REVERSE) != 0;
    AIGroupPoint* before = nullptr;
    bool turning = false;
    for (int k = 0; k < AI_GROUP_POINTS; ++k) {
        AIGroupPoint* point = &group->points[reverse ? AI_GROUP_POINTS - 1 - k : k];
        if (!point->memberMask) continue;
        if (step(group, point, before, group->leader)) break;
        if (point->flags & AIGPOINT_TURNING) turning = true;
        before = point;
    }
    if (turning)
        group->flags |= AIGROUP_HOLD;
    else
        group->flags &= ~AIGROUP_HOLD;
}

int AIGroupPointWander(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader) {
    return PointStep(group, point, ahead, leader, false);
}

int AIGroupPointFollow(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader) {
    return PointStep(group, point, ahead, leader, true);
}

void AIGroupsUpdate(AISysLevel* level) {
    if (!level) return;
    // Groups are made in the lowest free records: none past the highest one made is in use.
    for (int g = 0; g < level->groupsMade && g < AI_GROUP_POOL; ++g) {
        AIGroup& group = level->groups[g];
        if (!InUse(group)) continue;
        if (!group.leader) {
            group.flags &= ~AIGROUP_HOLD;
            continue;
        }
        // Follow while the leader's goal lies on the points' path, else wander.
        const AIPath* path = nullptr;
        for (const AIGroupPoint& p : group.points)
            if (p.memberMask && !path) path = p.path;
        const AIPathPos& goal = group.leader->ai.goalPos;
        const bool follow = path && (goal.flags & AIPOS_VALID) && goal.path == path;
        AIGroupPathStep(&group, follow ? AIGroupPointFollow : AIGroupPointWander);
    }
}
