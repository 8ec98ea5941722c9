// The collectable and door-trigger search of the game's script words: a character's nearest free pickup
// and the route to it, found a step per frame (the condition LocatedCollectable), walking to it
// (GoToCollectable), and claiming and walking to the nearest free part of a door trigger
// (GoToDoorTrigger). All three share the character's CollectSearch record.
#include <cfloat>
#include <cmath>

#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/objects/levelextras.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/worldinfo.h"

namespace {

constexpr uint32_t PICKUP_CLAIMED = 1u << 0;      // no route found, or taken: the search passes it by
constexpr uint32_t PICKUP_ROUTE_KNOWN = 1u << 1;  // routeStep holds where the search found it
constexpr float DOOR_TRIGGER_CLAIM_TIME = 0.25f;
constexpr int STEER_TOWARDS = 1;

AIPath* LevelPath(AISysLevel* level) { return level && level->pathSet ? level->pathSet->levelPath : nullptr; }

// The route search starts where the character stands on the level path, else from the level path's first
// node.
void RouteStartFrom(AISysLevel* level, const AICharacter& ai, CollectSearch* search) {
    search->routeStart = AIPathPos{};
    if ((ai.pathRecord.flags & AIPOS_VALID) && ai.pathRecord.path && ai.pathRecord.path == LevelPath(level))
        search->routeStart = ai.pathRecord;
    search->routeStart.path = LevelPath(level);
}

// One step of the route search toward the point: the found flag and the sweep node reached.
void RouteStep(AISysLevel* level, CollectSearch* search, const ZeVec3* point) {
    AIPathLocate(level, point, LevelPath(level), &search->routeStart, 1);
    search->routeFound = (search->routeStart.flags & AIPOS_VALID) ? 1 : 0;
    search->stepCounter = search->routeStart.sweepNode;
}

void DropTarget(CollectSearch* search) {
    search->target = nullptr;
    search->targetKind = COLLECT_TARGET_PICKUP;
}

Pickup* Pickups(int* count) {
    PickupLists* lists = WorldInfo ? WorldInfo->pickups : nullptr;
    *count = lists ? (lists->total < PICKUP_LEVEL_RECORDS ? lists->total : PICKUP_LEVEL_RECORDS) : 0;
    return lists ? lists->records : nullptr;
}

// The nearest present, unclaimed pickup to a point. Each axis's squared difference is compared with the
// best squared distance before the full distance is taken, so a pickup nearer than one unit is never
// passed by.
Pickup* NearestPickup(const ZeVec3& from) {
    int count = 0;
    Pickup* records = Pickups(&count);
    Pickup* best = nullptr;
    float bestDist = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        Pickup* pickup = &records[i];
        if (pickup->kind == PICKUP_EMPTY || !pickup->active || (pickup->claimFlags & PICKUP_CLAIMED)) continue;
        const float dx = pickup->position.x - from.x;
        if (dx * dx >= bestDist) continue;
        const float dz = pickup->position.z - from.z;
        if (dz * dz >= bestDist) continue;
        const float dy = pickup->position.y - from.y;
        if (dy * dy >= bestDist) continue;
        const float dist = dx * dx + dy * dy + dz * dz;
        if (dist < bestDist) {
            best = pickup;
            bestDist = dist;
        }
    }
    return best;
}

// A new pickup target: a known route gives its first step as the limit, else the search starts where the
// character stands.
void TargetPickup(AISysLevel* level, const AICharacter& ai, CollectSearch* search, Pickup* pickup) {
    search->target = pickup;
    search->targetKind = COLLECT_TARGET_PICKUP;
    search->giveUp = 0;
    search->routeFound = 0;
    if (pickup->claimFlags & PICKUP_ROUTE_KNOWN) {
        // The sweep starts at the node where the first search found it, so a known route is found at once;
        // coming round to that node again without finding it ends the search.
        search->routeStart = AIPathPos{};
        search->routeStart.path = LevelPath(level);
        search->routeStart.sweepNode = static_cast<uint16_t>(pickup->routeStep);
        search->stepLimit = pickup->routeStep;
    } else {
        RouteStartFrom(level, ai, search);
        search->stepLimit = search->routeStart.sweepNode;
    }
    search->stepCounter = search->stepLimit;
}

}  // namespace

float GameAICondLocatedCollectable(AISysLevel* level, AIScriptInstance*, AICharacter* character, const char*,
                                   intptr_t) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 0.0f;
    CollectSearch* search = &object->collectSearch;
    if (search->target && search->giveUp) DropTarget(search);
    if (search->target && search->targetKind != COLLECT_TARGET_PICKUP) DropTarget(search);
    if (search->target) {
        Pickup* pickup = static_cast<Pickup*>(search->target);
        if (!(pickup->claimFlags & PICKUP_CLAIMED)) {
            if (search->routeFound) return 1.0f;
            RouteStep(level, search, &pickup->position);
            if (search->routeFound) {
                pickup->claimFlags |= PICKUP_ROUTE_KNOWN;
                pickup->routeStep = search->stepCounter;
                return 1.0f;
            }
            if (search->stepCounter != search->stepLimit) return 0.0f;
            // Come round the whole network without finding it: nobody will, so the search passes it by.
            pickup->claimFlags |= PICKUP_CLAIMED;
            DropTarget(search);
        }
    }
    if (Pickup* nearest = NearestPickup(object->at))
        if (nearest != search->target) TargetPickup(level, object->ai, search, nearest);
    return 0.0f;
}

int GameAIActGoToCollectable(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 0;
    if (started) {
        // Movement words set the pace; a number is the arrival range, kept for the later calls.
        const AISysGameHooks* hooks = AISysGameHooksGet();
        character->range = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (hooks && hooks->movementMode && hooks->movementMode(args[i], &character->moveMode)) continue;
            character->range = GameAIArgNumber(instance, args[i]);
        }
    }
    CollectSearch* search = &object->collectSearch;
    if (search->target && search->targetKind != COLLECT_TARGET_PICKUP) DropTarget(search);
    Pickup* pickup = static_cast<Pickup*>(search->target);
    if (pickup && search->routeFound) {
        const float reach = pickup->kind >= 0 && pickup->kind < PICKUP_KINDS ? PickupKinds[pickup->kind].reach : 0.0f;
        AICharacterSteer(character, &pickup->position, reach, &search->routeStart, STEER_TOWARDS, character->range);
    }
    return 0;
}

int GameAIActGoToDoorTrigger(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !instance) return 1;
    CollectSearch* search = &object->collectSearch;
    if (started) {
        DropTarget(search);
        character->actionTarget = nullptr;
        for (int i = 0; i < count; ++i) {
            if (AIScriptArgIs(args[i], "name") && i + 1 < count) character->actionTarget = FindDoorTrigger(WorldInfo, args[++i]);
            static const char* const keywords[] = {"waittime", nullptr};
            if (const char* value = AIScriptArgValue(args[i], keywords))
                instance->actionScratch = GameAIArgNumber(instance, value[0] ? value : nullptr);
        }
    }
    DoorTrigger* trigger = static_cast<DoorTrigger*>(character->actionTarget);
    if (!trigger) return 1;
    if (trigger->door && (trigger->door->flags & LOF_TRIGGERED)) {
        // The door is open: a held part is kept for the wait time, then let go.
        if (!search->target || instance->actionScratch <= 0.0f) {
            character->actionTarget = nullptr;
            return 1;
        }
        instance->actionScratch -= frameTime;
        if (instance->actionScratch < 0.0f) {
            instance->actionScratch = 0.0f;
            character->actionTarget = nullptr;
            return 1;
        }
    }
    LevelObject** parts = DoorTriggerObjects(trigger);
    if (!search->target) {
        LevelObject* nearest = nullptr;
        float bestDist = FLT_MAX;
        for (int i = 0; i < trigger->triggerCount; ++i) {
            LevelObject* part = parts[i];
            if (!part || (part->opener && part->opener != object) || part->openCountdown != 0.0f) continue;
            const float dist = ZeVec3DistSqrXZ(&object->pos, &part->centre, nullptr);
            if (dist < bestDist) {
                nearest = part;
                bestDist = dist;
            }
        }
        if (nearest) {
            search->target = nearest;
            search->targetKind = COLLECT_TARGET_DOOR_TRIGGER;
            search->routeFound = 0;
            RouteStartFrom(level, *character, search);
        }
    }
    if (!search->target) return 1;
    if (search->targetKind != COLLECT_TARGET_DOOR_TRIGGER) {
        DropTarget(search);
        return 1;
    }
    LevelObject* part = static_cast<LevelObject*>(search->target);
    if (part->opener && part->opener != object) {
        DropTarget(search);
        return 1;
    }
    // The claim keeps other characters off this part; it never opens the part or its door.
    part->openCountdown = DOOR_TRIGGER_CLAIM_TIME;
    if (search->routeFound)
        AICharacterSteer(character, &part->centre, 0.0f, &search->routeStart, STEER_TOWARDS, 0.0f);
    else
        RouteStep(level, search, &part->centre);
    return 1;
}
