// The per-frame update of one AI character: its place on the path network, its script's step, the
// steering command turned into a move target, the movement range, and the move point the movement code
// walks to. The commands' handlers (move away, circle, follow the path) live here; going towards a point
// on a path is the go-to-point step's.
#include "actors/ai/aisteer.h"

#include "actors/ai/aigotopoint.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/camera/socksys.h"
#include "game/config/chartype.h"
#include "game/world/worldinfo.h"

namespace {

// The AI flags the update clears every frame before the script runs.
constexpr uint32_t kPerFrameFlags = 0x8 | 0x200 | AIF_INTERMEDIATE | AIF_SPECIAL;
// The flags the steering of one frame sets; cleared before the steering runs again.
constexpr uint32_t kSteeringFlags = 0xC0F00000u;
// A connection word that stops every character.
constexpr uint32_t kStopWord = 0xD8000000u;
constexpr float kRadian = 10430.378f;  // binary angle units a radian

bool PlayerDriven(const GameObject* object) {
    return (object->stateFlags & GOS_PLAYER) && !(object->stateFlags & GOS_SCRIPT_OVERRIDE);
}

const AILevelCharacter* PlacementOf(const AISysLevel* level, const AICharacter* c) {
    const int index = c->levelCharacterIndex;
    if (!level || index == 0xff || index >= level->levelCharacterCount || !level->levelCharacters) return nullptr;
    return &level->levelCharacters[index];
}

// The anchor of the movement range: the placement (mode 1) or the current locator (mode 2); its path
// position when asked.
bool RangeAnchor(const AISysLevel* level, const AICharacter* c, ZeVec3* at, const AIPathPos** pathPos) {
    switch ((c->flags & AIF_RANGE_MODE_MASK) >> AIF_RANGE_MODE_SHIFT) {
        case 1:
            if (const AILevelCharacter* placement = PlacementOf(level, c)) {
                *at = placement->pos;
                if (pathPos) *pathPos = &placement->pathPos;
                return true;
            }
            return false;
        case 2:
            if (c->currentLocator) {
                *at = c->currentLocator->pos;
                if (pathPos) *pathPos = &c->currentLocator->pathPos;
                return true;
            }
            return false;
        default: return false;
    }
}

int NodeAheadIndex(const AIPathPos& p) { return p.direction ? p.cnx->a : p.cnx->b; }

// The flag word of a connection for travel leaving node `from`.
uint32_t WordLeaving(const AIPathCnx* cnx, int from) { return cnx->flags[cnx->a == from ? 0 : 1]; }
// The other end of a connection.
int OtherEnd(const AIPathCnx* cnx, int node) { return cnx->a == node ? cnx->b : cnx->a; }

float DistSqrXZ(const ZeVec3& a, const ZeVec3& b) { return ZeVec3DistSqrXZ(&a, &b, nullptr); }

// Enters a connection of the path leaving node `from`, heading for its other end.
void EnterLeaving(AICharacter* c, const ZeVec3& pos, AIPathCnx* cnx, int from) {
    AICharacterRouteEnter(c, &pos, cnx, cnx->a == from ? 0 : 1);
}

// Command 2: away from the target point. Stands once the range is reached; otherwise heads for the end
// of its connection farther from the target, and at that node for the plain connection leading farthest
// from it.
void SteerAway(AICharacter* c, const ZeVec3& pos) {
    const AIPathPos& p = c->pathRecord;
    const ZeVec3& target = c->targetPoint;
    if (c->steerRange > 0.0f && DistSqrXZ(pos, target) >= c->steerRange * c->steerRange) return;
    AIPath* path = p.path;
    const int far = DistSqrXZ(path->nodes[p.cnx->a].pos, target) >= DistSqrXZ(path->nodes[p.cnx->b].pos, target)
                        ? p.cnx->a
                        : p.cnx->b;
    const AIPathNode& node = path->nodes[far];
    if (DistSqrXZ(pos, node.pos) >= node.radiusSq) {
        if (NodeAheadIndex(p) != far) EnterLeaving(c, pos, p.cnx, OtherEnd(p.cnx, far));
        c->moveTarget = node.pos;
        return;
    }
    // At that node: the plain connection whose other end lies farthest from the target, when it leads
    // farther than the node itself.
    AIPathCnx* best = nullptr;
    float bestDist = DistSqrXZ(node.pos, target);
    for (int k = 0; k < node.cnxCount; ++k) {
        AIPathCnx* cnx = node.cnxList[k];
        if (!cnx || (WordLeaving(cnx, far) & ~AICNX_NO_SPECIAL) != 0) continue;
        const float d = DistSqrXZ(path->nodes[OtherEnd(cnx, far)].pos, target);
        if (d > bestDist) {
            bestDist = d;
            best = cnx;
        }
    }
    if (!best) {
        c->moveTarget = node.pos;
        return;
    }
    EnterLeaving(c, pos, best, far);
    c->moveTarget = path->nodes[OtherEnd(best, far)].pos;
}

// The point pulled into the current connection's corridor: the node circles shrunk by the body's radius
// and the band between them.
ZeVec3 IntoCorridor(const AIPathPos& p, const ZeVec3& point, float bodyRadius) {
    const AIPathNode& a = p.path->nodes[p.cnx->a];
    const AIPathNode& b = p.path->nodes[p.cnx->b];
    const float sx = b.pos.x - a.pos.x, sz = b.pos.z - a.pos.z;
    const float span2 = sx * sx + sz * sz;
    float t = span2 > 0.0f ? ((point.x - a.pos.x) * sx + (point.z - a.pos.z) * sz) / span2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const ZeVec3 centre = {a.pos.x + sx * t, point.y, a.pos.z + sz * t};
    float width = a.radius + (b.radius - a.radius) * t - bodyRadius;
    if (width < 0.0f) width = 0.0f;
    const float dx = point.x - centre.x, dz = point.z - centre.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 <= width * width) return point;
    const float k = MoveScale(width, ZeFSqrt(d2));
    return {centre.x + dx * k, point.y, centre.z + dz * k};
}

// Command 3: round the target point on the circle of the steering range (the present distance without
// one), a fixed step along the arc each frame, the other way round with the clockwise flag.
void SteerCircle(AICharacter* c, const GameObject* object, const ZeVec3& pos) {
    const ZeVec3& centre = c->targetPoint;
    const float dx = pos.x - centre.x, dz = pos.z - centre.z;
    const float distance = ZeFSqrt(dx * dx + dz * dz);
    const float radius = c->steerRange > 0.0f ? c->steerRange : distance;
    if (radius <= 0.0f) return;
    const int step = static_cast<int>(AI_CIRCLE_STEP / radius * kRadian);
    const int angle = ZeAngleAdd(ZeAtan2Angle(dx, dz), (c->flags & AIF_CLOCKWISE) ? -step : step);
    const ZeVec3 onCircle = {centre.x + ZeSin(angle) * radius, pos.y, centre.z + ZeCos(angle) * radius};
    c->moveTarget = IntoCorridor(c->pathRecord, onCircle, object->radius);
}

// The neighbour of node `at` that command 4 takes next: the next higher-numbered one (wrapping round),
// passing over the node it came from unless that is the only one. Null when the node has no open
// connection.
AIPathCnx* NextAlongPath(const AIPath* path, int at, int cameFrom) {
    const AIPathNode& node = path->nodes[at];
    AIPathCnx* best = nullptr;
    AIPathCnx* back = nullptr;
    int bestRank = 0x7fffffff;
    for (int k = 0; k < node.cnxCount; ++k) {
        AIPathCnx* cnx = node.cnxList[k];
        if (!cnx || (WordLeaving(cnx, at) & kStopWord)) continue;
        const int other = OtherEnd(cnx, at);
        if (other == cameFrom) {
            back = cnx;
            continue;
        }
        // Ranked by how far past `at` the number lies, counting round the path's nodes.
        const int rank = (other - at + path->nodeCount) % path->nodeCount;
        if (rank < bestRank) {
            bestRank = rank;
            best = cnx;
        }
    }
    return best ? best : back;
}

// Command 4: along the path, node by node. Inside the node ahead's circle, shrunk by the body's radius, (or
// the range) the next connection is entered; a flagged one is handed to the game's traversal. The shrunk
// circle is where the next connection's hull holds the character: turning in the rim beyond it, the
// placement would put the character back on the connection it came along, heading for the node behind.
void SteerFollowPath(AICharacter* c, GameObject* object, const ZeVec3& pos, float frameTime) {
    AIPathPos& p = c->pathRecord;
    AIPath* path = p.path;
    const int ahead = NodeAheadIndex(p);
    const AIPathNode& node = path->nodes[ahead];
    const float d2 = DistSqrXZ(pos, node.pos);
    float reach = node.radius - object->radius;
    if (reach < AI_FOLLOW_REACH_MIN) reach = AI_FOLLOW_REACH_MIN;
    if (d2 < reach * reach || d2 < c->steerRange * c->steerRange) {
        const int cameFrom = c->followWord ? c->followWord - 1 : -1;
        AIPathCnx* next = NextAlongPath(path, ahead, cameFrom);
        if (!next) return;  // stands: nowhere to go
        EnterLeaving(c, pos, next, ahead);
        c->followWord = ahead + 1;
    }
    const uint32_t word = p.cnx->flags[p.direction] & ~AICNX_NO_SPECIAL;
    const AISysGameHooks* hooks = AISysGameHooksGet();
    if (word && hooks->cnxTraversal && hooks->cnxTraversal(c, object, frameTime)) {
        c->flags |= AIF_GAME_TRAVERSAL | AIF_INTERMEDIATE;
        return;
    }
    c->moveTarget = path->nodes[NodeAheadIndex(p)].pos;
}

// A member of a moving group whose script set no command steers to its place in the formation: beside
// its sub-group's point, by its column, across the point's heading.
void SteerToGroupPlace(AICharacter* c) {
    const AIGroup* group = c->group;
    if (!group || !(group->flags & AIGROUP_MOVING) || (c->flags & AIF_STEER_MASK)) return;
    if (c->subGroup >= AI_GROUP_POINTS || !group->subGroupSize) return;
    const AIGroupPoint& point = group->points[c->subGroup];
    if (!point.memberMask || !point.cnx) return;
    const int columns = group->subGroupSize;
    const float column = float(c->groupSlot - columns * c->subGroup) - float(columns - 1) * 0.5f;
    const ZeVec3 across = {column * group->xSpacing, 0.0f, 0.0f};
    ZeVec3 offset;
    ZeVec3RotateY(&offset, &across, point.heading);
    ZeVec3 place;
    ZeVec3Add(&place, &point.pos, &offset);
    AIPathPos pathPos{};
    pathPos.path = point.path;
    pathPos.cnx = point.cnx;
    pathPos.direction = point.direction;
    pathPos.fraction = point.fraction;
    pathPos.flags = AIPOS_VALID;
    AICharacterSteer(c, &place, 0.0f, &pathPos, AIF_STEER_TOWARDS, 0.0f);
}

// The return to the anchor and the range: keeps a creature within its movement range.
void MovementRange(AISysLevel* level, AICharacter* c, const GameObject* object, const ZeVec3& pos) {
    if (!(c->flags & AIF_RANGE_MODE_MASK) || c->jumpNode || c->moveRange <= 0.0f || !(object->kindFlags & GOK_CREATURE))
        return;
    ZeVec3 anchor;
    if (!RangeAnchor(level, c, &anchor, nullptr)) return;
    const float d = DistSqrXZ(anchor, pos);
    const float range2 = c->moveRange * c->moveRange;
    if (c->flags & AIF_RETURNING) {
        if (range2 > d) c->flags &= ~AIF_RETURNING;
        return;
    }
    if (range2 >= d) return;
    const float outer = c->moveRange + AI_RANGE_RETURN_MARGIN;
    if (d > outer * outer) {
        c->flags |= AIF_RETURNING;
        return;
    }
    // At the edge: a step that leads further out is not taken.
    const ZeVec3 step = {c->moveTarget.x - pos.x, 0.0f, c->moveTarget.z - pos.z};
    const ZeVec3 home = {anchor.x - pos.x, 0.0f, anchor.z - pos.z};
    if (ZeVec3Dot(&step, &home) < 0.0f) {
        c->moveTarget = pos;
        c->moveTargetSlack = 0.0f;
    }
}

// The move point: the move radius ahead on the way to the move target, or the target itself
// (held off by the slack) once it is that near.
void MovePointSet(AICharacter* c, const ZeVec3& pos, int flat) {
    const float r = c->moveTargetSlack != 0.0f ? c->moveRadius : 0.0f;
    ZeVec3 v;
    ZeVec3Sub(&v, &c->moveTarget, &pos);
    const float d = flat ? ZeFSqrt(v.x * v.x + v.z * v.z) : ZeFSqrt(ZeVec3Dot(&v, &v));
    ZeVec3 scaled;
    if (r + c->moveRadius + c->moveTargetSlack < d) {
        ZeVec3Scale(&scaled, &v, MoveScale(c->moveRadius, d));
        ZeVec3Add(&c->movePoint, &pos, &scaled);
    } else {
        ZeVec3Scale(&scaled, &v, MoveScale(r + c->moveTargetSlack, d));
        ZeVec3Sub(&c->movePoint, &c->moveTarget, &scaled);
    }
}

// The character's place on the path network.
void PathBookkeeping(AISysLevel* level, GameObject* object, AICharacter* c, int onGround) {
    AIPathPos& p = c->pathRecord;
    const bool keep =
        (c->flags & AIF_SPECIAL) || ((object->stateFlags & GOS_AT_REST) && c->routeProgress && !object->groundObject);
    if (keep) {
        if (!p.path) return;
        if (p.cnx) {
            // The refresh itself passes over nodes without special objects and nodes refreshed already.
            AIPathNodeRefresh(level, p.path, p.cnx->a);
            AIPathNodeRefresh(level, p.path, p.cnx->b);
        }
        if (c->currentNode >= 0 && c->currentNode < p.path->nodeCount)
            p.path->occupiedNow[c->currentNode >> 6] |= uint64_t(1) << (c->currentNode & 63);
    } else if (p.path) {
        AICharacterPathPlace(level, object, c, 1, onGround);
    } else {
        c->trackedPos = c->aiPos;
    }
}

}  // namespace

ZeVec3 AICharacterFootPoint(const GameObject* object) { return {object->pos.x, object->lowPoint, object->pos.z}; }

float AICharacterModeSpeed(GameObject* object) {
    if (!object) return 0.0f;
    if (object->flagsA & GOA_CURRENT_SPEED)
        return SockRailSpeed(WorldInfo ? WorldInfo->rails : nullptr, object->railPos.sock) * object->pushFactor;
    const AICharacter& c = object->ai;
    if (c.speedOverride > 0.0f) return c.speedOverride;
    const CharacterParams* params = object->type ? object->type->params.get() : nullptr;
    switch (c.moveMode) {
        case AIMOVE_RUN:
            if (object->runSpeedOverride > 0.0f) return object->runSpeedOverride;
            return params ? params->runSpeed : 0.0f;
        case AIMOVE_WALK:
            if (object->walkSpeedOverride > 0.0f) return object->walkSpeedOverride;
            return params ? params->walkSpeed : 0.0f;
        case AIMOVE_TIPTOE: return params ? params->tiptoeSpeed : 0.0f;
        default: return 0.0f;
    }
}

void AICharacterSteer(AICharacter* character, const ZeVec3* target, float radius, const AIPathPos* pathPos, int mode,
                      float range) {
    if (!character || !target) return;
    character->flags = (character->flags & ~AIF_STEER_MASK) | (uint32_t(mode) & AIF_STEER_MASK);
    character->targetPoint = *target;
    character->targetSlack = radius;
    character->steerRange = range;
    if (pathPos)
        character->targetPathPos = *pathPos;
    else
        character->targetPathPos = AIPathPos{};
}

void AICharacterApplySteering(AISysLevel* level, AICharacter* c, GameObject* object, float frameTime) {
    c->flags &= ~AIF_NOT_ON_GOAL;
    const AISysGameHooks* hooks = AISysGameHooksGet();
    if (hooks->steering && hooks->steering(level, c, object)) {
        c->flags |= AIF_GAME_STEERING | AIF_INTERMEDIATE;
        return;
    }
    const ZeVec3 pos = c->aiPos;
    c->moveTarget = pos;
    c->moveTargetSlack = 0.0f;
    const int command = c->flags & AIF_STEER_MASK;
    if (!c->pathRecord.path || !c->pathRecord.cnx) {
        if (command == AIF_STEER_TOWARDS) {
            c->moveTarget = c->targetPoint;
            c->moveTargetSlack = c->targetSlack;
        }
        return;
    }
    switch (command) {
        case AIF_STEER_TOWARDS: AICharacterGoToPointStep(level, c, object, frameTime); break;
        case AIF_STEER_AWAY: SteerAway(c, pos); break;
        case AIF_STEER_CIRCLE: SteerCircle(c, object, pos); break;
        case AIF_STEER_FOLLOW_PATH: SteerFollowPath(c, object, pos, frameTime); break;
        default: break;  // 6 and 0: the game's mode sets no target here
    }
    c->flags &= ~AIF_STEER_MASK;
}

void AISysUpdateCharacter(AISysLevel* level, GameObject* object, AICharacter* c, int onGround, float frameTime,
                          AISysUpdateHook hook, int flat) {
    if (!level || !object || !c) return;
    // The foot point, then the place on the path network.
    c->aiPos = AICharacterFootPoint(object);
    PathBookkeeping(level, object, c, onGround);
    // This frame's flags.
    c->lookAt = nullptr;
    c->flags &= ~kPerFrameFlags;
    object->aiSteered = 0;
    // The script's "Initialise" state runs once, at no time, before the first step.
    if (!(c->flags & AIF_INITIALISED)) {
        AIScriptInstance* instance = &c->instance;
        if (instance->currentScript && AIScriptStateFind(instance->currentScript, "Initialise")) {
            AIScriptState* previous = AIScriptSetStateByName(instance, "Initialise");
            AIScriptStep(level, object, c, instance, 0.0f);
            AIScriptStateRestore(instance, previous);
        }
        c->flags |= AIF_INITIALISED;
    }
    if (PlayerDriven(object)) {
        // A player's character: no script; it stands where it is as far as the AI is concerned.
        c->routeProgress = 0;
        c->jumpNode = nullptr;
        c->moveTarget = c->aiPos;
        c->flags &= ~kSteeringFlags;
        c->flags2 &= ~AIF2_ONTO_FLAGGED;
    } else {
        // The game's override.
        const AISysGameHooks* hooks = AISysGameHooksGet();
        if (hooks->updateOverride && hooks->updateOverride(object)) return;
        // The script's step.
        if (!(hook && hook(level, object, c)) && c->instance.currentScript)
            AIScriptStep(level, object, c, &c->instance, frameTime);
        SteerToGroupPlace(c);
        // The steering's flags; the way back to the anchor.
        c->flags &= ~kSteeringFlags;
        c->flags2 &= ~AIF2_ONTO_FLAGGED;
        c->blockedByFlags = 0;
        if (c->flags & AIF_RETURNING) {
            ZeVec3 anchor;
            const AIPathPos* anchorPos = nullptr;
            if (RangeAnchor(level, c, &anchor, &anchorPos))
                AICharacterSteer(c, &anchor, 0.0f, anchorPos, AIF_STEER_TOWARDS, 0.0f);
            else
                c->flags &= ~AIF_RETURNING;
        }
        // The command, then the movement range.
        AICharacterApplySteering(level, c, object, frameTime);
        MovementRange(level, c, object, c->aiPos);
    }
    // The move point.
    MovePointSet(c, c->aiPos, flat);
}

void AICharacterPathStart(AISysLevel* level, GameObject* object, AICharacter* c) {
    if (!object || !c) return;
    const AILevelCharacter* own = PlacementOf(level, c);
    AIPath* path =
        own && own->pathPos.path ? own->pathPos.path : (level && level->pathSet ? level->pathSet->levelPath : nullptr);
    if (!path) return;
    AICharacterSetPath(c, path);
    AICharacterPathPlace(level, object, c, 255, object->groundContact);
}

void AICharacterRestart(AISysLevel* level, GameObject* object, AICharacter* c, int placement, int flag) {
    if (!object || !c) return;
    if (placement != 0xff) c->levelCharacterIndex = uint8_t(placement);
    c->flags &= ~(AIF_STEER_MASK | kPerFrameFlags | kSteeringFlags | AIF_INITIALISED);
    c->flags2 &= ~AIF2_ONTO_FLAGGED;
    c->steerRange = 0.0f;
    c->targetPathPos = AIPathPos{};
    c->routeProgress = 0;
    c->jumpNode = nullptr;
    c->targetNode = nullptr;
    c->specialRoute = AI_ROUTE_NONE;
    object->aiSteered = 0;
    object->jumpKind = 0;
    object->jumpPhase = 0;
    object->jumpTimer = 0.0f;
    object->jumpNode = nullptr;
    c->aiPos = AICharacterFootPoint(object);
    c->moveTarget = c->aiPos;
    c->movePoint = c->aiPos;
    c->moveTargetSlack = 0.0f;
    if (c->moveRadius == 0.0f) c->moveRadius = AI_MOVE_RADIUS_FACTOR * object->radius;
    AICharacterPathStart(level, object, c);
    if (flag != 1) return;
    const AILevelCharacter* own = PlacementOf(level, c);
    if (c->instance.ownScript) {
        AIScriptRestart(&c->instance);
    } else if (own) {
        if (AIScript* script = AIScriptFind(level, own->scriptName))
            AIScriptAssign(level, c, &c->instance, const_cast<AILevelCharacter*>(own), script, nullptr);
    }
}
