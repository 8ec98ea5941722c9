// The game's traversal of flagged AI path connections: long jumps, jumps with their take-off, waits on
// moving platforms and the landing check, zip-ups and glides, obstacles that open and close, hatches and
// the game's own move; and the jump steering that keeps a started jump on its target node. Both press
// buttons on the character's pad and set the object's AI-steered bits, so that the movement code walks to
// the move target.
#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/world/gameflow.h"

namespace {

// The level whose obstacles hold back the slow types of free play.
constexpr int kSlowTypeLevel = 66;

// Tuning values of the traversal.
constexpr float kArrival = 0.1f;      // radius of arrival at a waiting or take-off point
constexpr float kStuckLimit = 0.1f;   // seconds stuck before a take-off point counts as reached
constexpr float kTakeOffJump = 0.8f;  // the most the far node may lie beyond its radius, by jump kind
constexpr float kTakeOffJump2 = 1.2f;
constexpr float kTakeOffJump3 = 1.5f;
constexpr float kHeightTolerance = 0.05f;
constexpr float kJumpSteerStuck = 2.0f;  // seconds stuck before a jump is given up
constexpr float kJumpPhaseTime = 1.0f;
constexpr float kMoveToTime = 0.5f;  // the game's move along a connection

constexpr uint32_t kStopWord = AICNX_NEVER | AICNX_NO_SPECIAL | AICNX_DISABLED | AICNX_TOO_LONG;
constexpr uint32_t kRefused = AICNX_NEVER | AICNX_DISABLED | AICNX_TOO_LONG;
constexpr uint32_t kJumps = AICNX_JUMP | AICNX_JUMP2 | AICNX_JUMP3;
constexpr uint32_t kPadJump = PAD_JUMP;
constexpr uint32_t kPadAction = PAD_SPECIAL;  // the action button of the traversal
constexpr int8_t kActionHatch = ACTION_HATCH;
constexpr int8_t kActionMoveTo = 36;
constexpr int kGlidingType = 15;  // its jumps are game moves; its zip-up point sits lower by its height

// The pieces of one traversal: the connection, the node behind and ahead, the words.
struct Leg {
    AIPath* path;
    AIPathCnx* cnx;
    int nearIndex, farIndex;
    AIPathNode* nearNode;
    AIPathNode* farNode;
    uint32_t word;    // the flag word for the direction of travel
    uint32_t masked;  // with the character's allowed flags
};

bool PlayerDriven(const GameObject* o) {
    return (o->stateFlags & GOS_PLAYER) && !(o->stateFlags & GOS_SCRIPT_OVERRIDE);
}

void Press(GameObject* object, uint32_t button) {
    if (CharacterPad* pad = object->controlPtr ? object->controlPtr->pad : nullptr) {
        pad->held |= button;
        pad->pressed |= button;
    }
}

float DistSqrXZ(const ZeVec3& a, const ZeVec3& b) { return ZeVec3DistSqrXZ(&a, &b, nullptr); }

bool Occupied(const AIPath* path, int node) { return (path->occupied[node >> 6] >> (node & 63)) & 1; }
bool Moving(const AIPathNode& node) { return (node.flags & AINODE_MOVING) != 0; }
// Whether the two nodes ride the same scene object.
bool SameRide(const AIPathNode& a, const AIPathNode& b) {
    return a.special.scene == b.special.scene && a.special.obj == b.special.obj && a.special.objNew == b.special.objNew;
}

// The point on the way from the near node towards the far one at the given distance (never past it).
ZeVec3 Along(const Leg& leg, float distance) {
    ZeVec3 v;
    ZeVec3Sub(&v, &leg.farNode->pos, &leg.nearNode->pos);
    const float span = ZeFSqrt(v.x * v.x + v.z * v.z);
    float k = span > 0.0f ? distance / span : 0.0f;
    if (k > 1.0f) k = 1.0f;
    ZeVec3 out;
    ZeVec3Scale(&v, &v, k);
    ZeVec3Add(&out, &leg.nearNode->pos, &v);
    return out;
}

int Steered(GameObject* object) {
    object->aiSteered |= GOSTEER_TRAVERSAL;
    return 1;
}

void TargetSet(AICharacter* c, const ZeVec3& point) {
    c->moveTarget = point;
    c->moveTargetSlack = 0.0f;
}

// The distance from the character to the far node beyond its radius (horizontal).
float BeyondFar(const AICharacter* c, const Leg& leg) {
    return ZeFSqrt(DistSqrXZ(c->aiPos, leg.farNode->pos)) - leg.farNode->radius;
}

// Another live, active character near the far node (and at its height) that is not behind this one.
bool FarNodeCrowded(const AICharacter* c, const GameObject* object, const Leg& leg) {
    const AIPathNode& far = *leg.farNode;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        const GameObject* other = &GameObjectTable[i];
        if (other == object || !(other->stateFlags & GOS_USED) || !(other->stateFlags & GOS_ACTIVE) ||
            other->lifeState != LIFE_ALIVE)
            continue;
        const float reach = 2.0f * far.radius + other->ai.moveRadius;
        if (DistSqrXZ(other->ai.aiPos, far.pos) >= reach * reach) continue;
        if (ZeFAbs(other->ai.aiPos.y - far.pos.y) > kHeightTolerance) continue;
        if (other->ai.routeProgress >= c->routeProgress) return true;
    }
    return false;
}

// Whether this frame's stuck check lets the character count its take-off point as reached.
bool AtTakeOff(const AICharacter* c, const GameObject* object, const ZeVec3& point, float stuckCheck) {
    if (DistSqrXZ(c->aiPos, point) < kArrival * kArrival) return true;
    return stuckCheck != 0.0f && object->stuckTime > kStuckLimit;
}

// Jumps (bits 0x1, 0x2, 0x20): walk to the take-off point, wait for a moving far node, then jump.
int TraverseJump(AICharacter* c, GameObject* object, const Leg& leg, float stuckCheck) {
    if (!(c->pathRecord.flags & AIPOS_VALID)) {
        c->routeProgress = 0;
        return 0;
    }
    const float takeOffDistance = leg.masked & AICNX_JUMP3   ? kTakeOffJump3
                                  : leg.masked & AICNX_JUMP2 ? kTakeOffJump2
                                                             : kTakeOffJump;
    if (DistSqrXZ(c->aiPos, leg.farNode->pos) < leg.farNode->radiusSq) {
        c->routeProgress = 0;
        return 0;  // landed: ordinary following goes on
    }
    const ZeVec3 takeOff = Along(leg, leg.nearNode->radius);
    if (!(leg.word & AICNX_IGNORE_FAR_OCCUPANCY) && leg.farIndex != c->currentNode &&
        Occupied(leg.path, leg.farIndex)) {
        if (GameAICnxLeave(c)) return 0;
        c->routeProgress = 1;
    } else if (c->routeProgress == 0) {
        if (leg.word & AICNX_WALK) {
            c->routeProgress = 1;
            c->flags |= AIF_NO_STUCK_JUMP;
        } else {
            // Not before the take-off point: the share of the connection behind it.
            const float span = ZeFSqrt(DistSqrXZ(leg.nearNode->pos, leg.farNode->pos));
            const float along = c->pathRecord.direction ? 1.0f - c->pathRecord.fraction : c->pathRecord.fraction;
            if (span > 0.0f && along * span < leg.nearNode->radius) return 0;
            c->routeProgress = 1;
        }
    }
    ZeVec3 target = takeOff;
    const bool there = AtTakeOff(c, object, takeOff, stuckCheck);
    if (stuckCheck != 0.0f && there) target = c->aiPos;
    TargetSet(c, target);
    const bool eitherMoves = Moving(*leg.nearNode) || Moving(*leg.farNode);
    switch (c->routeProgress) {
        case 1:
            if (!there) break;
            if (!(leg.word & AICNX_IGNORE_FAR_OCCUPANCY) && Occupied(leg.path, leg.farIndex)) {
                if (GameAICnxLeave(c)) return 0;
                break;
            }
            if (!(leg.word & AICNX_WALK) && eitherMoves && !SameRide(*leg.nearNode, *leg.farNode))
                c->routeProgress = 2;
            else
                c->routeProgress = 4;
            break;
        case 2:
            if (leg.word & AICNX_NO_WAIT_MOVING) {
                c->routeProgress = 4;
            } else if (!eitherMoves || BeyondFar(c, leg) > takeOffDistance) {
                c->routeProgress = 3;
                object->jumpDistance = Moving(*leg.farNode) ? 0.0f : BeyondFar(c, leg);
            }
            break;
        case 3:
            if (leg.word & AICNX_NO_WAIT_MOVING) {
                c->routeProgress = 4;
            } else if (!eitherMoves || BeyondFar(c, leg) < takeOffDistance) {
                // The jump waits while the gap still closes.
                const float beyond = BeyondFar(c, leg);
                if (beyond < object->jumpDistance)
                    object->jumpDistance = beyond;
                else
                    c->routeProgress = 4;
            }
            break;
        case 4:
            if (!(leg.masked & (AICNX_JUMP2 | AICNX_JUMP3))) {
                c->routeProgress = 5;
                object->flagsA &= ~GOA_JUMP_HELD;
            } else if (!object->controlPtr || object->controlPtr->jumpTimer <= 0.0f) {
                c->routeProgress = 5;
                object->flagsA |= GOA_JUMP_HELD;
            }
            break;
        case 5:
            if (GameAICnxLeave(c)) return 0;
            if (!(leg.word & AICNX_IGNORE_FAR_OCCUPANCY) && FarNodeCrowded(c, object, leg)) {
                c->routeProgress = 1;
            } else {
                c->jumpNode = leg.farNode;
                Press(object, kPadJump);
            }
            break;
        default: break;
    }
    return Steered(object);
}

// Obstacles: wait on this side until the obstacle opens, then go for the other node.
int TraverseObstacle(AICharacter* c, GameObject* object, const Leg& leg) {
    const AIPathPos& p = c->pathRecord;
    const bool nearA = p.fraction < 0.5f;
    AIPathNode* side = &leg.path->nodes[nearA ? leg.cnx->a : leg.cnx->b];
    AIPathNode* other = &leg.path->nodes[nearA ? leg.cnx->b : leg.cnx->a];
    ZeVec3 v;
    ZeVec3Sub(&v, &other->pos, &side->pos);
    const float span = ZeFSqrt(v.x * v.x + v.z * v.z);
    float keep = side->radius - c->moveRadius;
    if (keep < 0.0f) keep = 0.0f;
    ZeVec3 wait = side->pos;
    if (span > 0.0f) {
        ZeVec3Scale(&v, &v, keep / span);
        ZeVec3Add(&wait, &wait, &v);
    }
    const ZeVec3 lateral = {p.lateral, 0.0f, 0.0f};
    ZeVec3 sideways;
    ZeVec3RotateY(&sideways, &lateral, leg.cnx->direction);
    ZeVec3Add(&wait, &wait, &sideways);
    TargetSet(c, wait);
    if (FreePlay && SlowTypeStopsAtObstacle(object)) {
        c->flags |= AIF_PATH_BLOCKED;
        TargetSet(c, c->aiPos);
        return Steered(object);
    }
    if (DistSqrXZ(c->aiPos, wait) >= kArrival * kArrival) {
        c->routeProgress = 0;
        return Steered(object);
    }
    if (&leg.path->nodes[leg.farIndex] == side) return 0;  // heading back to its own side
    if ((p.flags & AIPOS_VALID) && p.cnx == leg.cnx && span > 0.0f) {
        const float fromSide = nearA ? p.fraction : 1.0f - p.fraction;
        if (fromSide * span > side->radius) c->routeProgress = 0;
    }
    if (c->routeProgress == 0 && !leg.cnx->open)
        c->routeProgress = 1;
    else if (c->routeProgress == 1 && leg.cnx->open)
        c->jumpNode = other;
    return Steered(object);
}

// Hatches: wait at the node behind, then the hatch action lifts the character until its feet are above
// the node ahead, which it then makes for.
int TraverseHatch(AICharacter* c, GameObject* object, const Leg& leg) {
    CharacterControl* control = object->controlPtr;
    // Through and standing at the node ahead: ordinary following goes on, as after a jump.
    if (c->routeProgress == 0 && (object->groundContact & 1) && c->aiPos.y > leg.farNode->lowY &&
        DistSqrXZ(c->aiPos, leg.farNode->pos) < leg.farNode->radiusSq)
        return 0;
    TargetSet(c, leg.nearNode->pos);
    if (Occupied(leg.path, leg.farIndex) && !(leg.word & AICNX_IGNORE_FAR_OCCUPANCY)) {
        if (control && control->action == kActionHatch) control->action = ACTION_NONE;  // a lift under way stops
        GameAICnxLeave(c);
        c->routeProgress = 0;
        return Steered(object);
    }
    switch (c->routeProgress) {
        case 0:
            // Waiting at the near node with the node ahead free: the lift starts.
            if (control && control->action <= ACTION_MOVE && DistSqrXZ(c->aiPos, leg.nearNode->pos) < kArrival * kArrival)
                control->action = kActionHatch;
            if (control && control->action == kActionHatch) c->routeProgress = 1;
            break;
        case 1:
            if (object->vel.y > 0.0f && object->lowPoint > leg.farNode->pos.y) {
                if (control && control->action == kActionHatch) control->action = ACTION_NONE;
                c->routeProgress = 2;
            }
            break;
        default:
            c->jumpNode = leg.farNode;
            TargetSet(c, leg.farNode->pos);
            c->routeProgress = 0;
            break;
    }
    return Steered(object);
}

// The game's move: straight to the far node in a set time.
int TraverseGameMove(AICharacter* c, GameObject* object, const Leg& leg) {
    if (leg.word & AICNX_WALK) {
        TargetSet(c, leg.farNode->pos);
        c->flags |= AIF_NO_STUCK_JUMP;
        return Steered(object);
    }
    if (GameAICnxLeave(c)) return 0;
    GameAIMoveTo(object, &leg.farNode->pos, kMoveToTime);
    object->jumpKind = 2;
    c->jumpNode = leg.farNode;
    TargetSet(c, leg.farNode->pos);
    return Steered(object);
}

bool LegOf(AICharacter* c, Leg* leg) {
    AIPathPos& p = c->pathRecord;
    if (!p.path || !p.cnx) return false;
    leg->path = p.path;
    leg->cnx = p.cnx;
    leg->farIndex = p.direction ? p.cnx->a : p.cnx->b;
    leg->nearIndex = p.direction ? p.cnx->b : p.cnx->a;
    leg->nearNode = &p.path->nodes[leg->nearIndex];
    leg->farNode = &p.path->nodes[leg->farIndex];
    leg->word = p.cnx->flags[p.direction ? 1 : 0];
    leg->masked = leg->word & c->allowedCnxFlags;
    return true;
}

void DropJump(AICharacter* c, GameObject* object) {
    c->jumpNode = nullptr;
    object->jumpKind = 0;
    object->jumpPhase = 0;
}

}  // namespace

int SlowTypeStopsAtObstacle(const GameObject* character) {
    return character && WorldInfo && WorldInfo->levelNumber == kSlowTypeLevel &&
                   CharacterTypeExtraOf(character->typeNumber)->speedFactor < 1.0f
               ? 1
               : 0;
}

int GameAICnxLeave(AICharacter* character) {
    GameObject* object = character ? character->gameObject : nullptr;
    if (!object) return 0;
    const int action = object->controlPtr ? int(object->controlPtr->action) : int(ACTION_NONE);
    const bool leave = PlayerDriven(object) || object->lifeState != LIFE_ALIVE ||
                       (action >= ACTION_FIRST_SPECIAL && action != kActionMoveTo);
    if (!leave) return 0;
    character->routeProgress = 0;
    character->jumpNode = nullptr;
    return 1;
}

void GameAIMoveTo(GameObject* object, const ZeVec3* point, float time) { CharacterMoveTo(object, point, time); }

int GameAIConnectionTraverse(AICharacter* c, GameObject* object, float stuckCheck) {
    Leg leg;
    if (!c || !object || !LegOf(c, &leg)) return 0;
    // A plain word (or one closed to special characters): the blocked path's way out.
    if (leg.word == 0 || (leg.word & AICNX_NO_SPECIAL)) {
        if ((c->flags & AIF_NOT_ON_GOAL) && !(object->kindFlags & GOK_CREATURE) && FreePlay > 0 &&
            !(leg.word & kStopWord))
            GameAICnxLeave(c);
        return 0;
    }
    // Refused: the character stops in front of it.
    if (leg.masked == 0 || (leg.word & kRefused)) {
        TargetSet(c, c->aiPos);
        return Steered(object);
    }
    const bool onConnection = (c->pathRecord.flags & AIPOS_VALID) != 0;
    // The long jump.
    if ((leg.masked & AICNX_LONG_JUMP) && onConnection) {
        if (leg.word & AICNX_WALK) {
            float keep = leg.nearNode->radius - c->moveRadius;
            TargetSet(c, Along(leg, keep > 0.0f ? keep : 0.0f));
            c->flags |= AIF_NO_STUCK_JUMP;
            return Steered(object);
        }
        if (DistSqrXZ(c->aiPos, leg.farNode->pos) <= leg.farNode->radiusSq) {
            if (GameAICnxLeave(c)) return 0;
            c->jumpNode = leg.farNode;
            c->routeProgress = 0;
            Press(object, kPadJump);
        }
        TargetSet(c, leg.farNode->pos);
        return Steered(object);
    }
    const bool gliding = object->typeNumber == kGlidingType;
    // Jumps.
    if ((leg.masked & kJumps) && !gliding) return TraverseJump(c, object, leg, stuckCheck);
    // Zip-ups and glides.
    if (leg.masked & (AICNX_ZIP_UP | AICNX_GLIDE)) {
        if (object->jumpTimer == 0.0f) {
            const bool inAir = object->controlPtr && object->controlPtr->jumpState != 0;
            if (!inAir) {
                if (GameAICnxLeave(c)) return 0;
                TargetSet(c, leg.farNode->pos);
                Press(object, kPadAction);
            } else {
                TargetSet(c, leg.nearNode->pos);
                object->jumpKind = 1;
                object->jumpPhase = 0;
                object->jumpTimer = 0.0f;
                object->jumpNode = leg.nearNode;
                c->jumpNode = leg.farNode;
            }
        }
        return Steered(object);
    }
    // Obstacles, hatches, then the game's move.
    if (leg.masked & AICNX_OBSTACLE) return TraverseObstacle(c, object, leg);
    if (leg.masked & AICNX_HATCH) return TraverseHatch(c, object, leg);
    if ((leg.masked & AICNX_GAME_MOVED) || (gliding && (leg.masked & kJumps))) return TraverseGameMove(c, object, leg);
    return 0;
}

int GameAIJumpSteer(AISysLevel* level, AICharacter* c, GameObject* object) {
    if (!c || !object) return 0;
    // The jump timer runs down every frame.
    object->jumpTimer = object->jumpTimer > FrameTime ? object->jumpTimer - FrameTime : 0.0f;
    AIPathNode* node = c->jumpNode;
    if (!node) return 0;
    // The leave test drops the target.
    if (GameAICnxLeave(c)) {
        DropJump(c, object);
        return 0;
    }
    CharacterControl* control = object->controlPtr;
    AIPath* path = c->pathRecord.path;
    const int nodeIndex =
        path && node >= path->nodes && node < path->nodes + path->nodeCount ? int(node - path->nodes) : -1;
    if (object->jumpKind == 1) {
        // A jump by node: airborne, then landed on the node or timed out.
        if (object->jumpPhase == 0) {
            if (!control || control->jumpState == 0) {
                object->jumpPhase = 1;
                object->jumpTimer = kJumpPhaseTime;
            } else {
                TargetSet(c, node->pos);
            }
        } else if (c->currentNode == nodeIndex || object->jumpTimer <= 0.0f) {
            DropJump(c, object);
            object->jumpTimer = kJumpPhaseTime;
            return 0;
        } else {
            TargetSet(c, node->pos);
        }
    } else if (object->jumpKind == 2) {
        // The game's move: its point follows the node.
        if (!control || control->action != kActionMoveTo) {
            DropJump(c, object);
            return 0;
        }
        control->zipUpPoint = node->pos;
        if (object->typeNumber == kGlidingType) control->zipUpPoint.y -= object->height;
        TargetSet(c, node->pos);
    } else {
        // A jump across a connection.
        const AIPathCnx* cnx = c->pathRecord.cnx;
        const uint32_t word = cnx ? cnx->flags[c->pathRecord.direction ? 1 : 0] & c->allowedCnxFlags : 0;
        if (c->routeProgress == 5) {
            if (control && control->action > 0) {
                if (control->pad) control->pad->held |= kPadJump;
            } else {
                c->routeProgress = 0;
            }
        }
        if (path && nodeIndex >= 0 && Moving(*node)) AIPathNodeRefresh(level, path, nodeIndex);
        const bool onNode = c->currentNode == nodeIndex && !Moving(*node);
        const bool below = !object->groundContact && c->aiPos.y < node->lowY;
        if (object->stuckTime > kJumpSteerStuck || onNode || below) {
            DropJump(c, object);
            return 0;
        }
        if (!(word & AICNX_HATCH)) {
            if (word & AICNX_LONG_JUMP) {
                Press(object, kPadJump);
            } else if ((object->flagsA & GOA_JUMP_HELD) && object->vel.y < 0.0f) {
                Press(object, kPadJump);
                object->flagsA &= ~GOA_JUMP_HELD;
            }
        }
        TargetSet(c, node->pos);
    }
    object->aiSteered |= GOSTEER_JUMP;
    return 1;
}
