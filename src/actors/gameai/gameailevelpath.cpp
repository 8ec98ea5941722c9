// The script words that move characters between AI paths: onto the level path (one character, or the
// whole party when a script names a new level path), and back from the level path to the path a creature
// was placed on, walking the level path to that path's entry node first.
#include "actors/ai/aigotopoint.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/world/gameflow.h"

namespace {

constexpr int STEER_TOWARDS = 1;
constexpr int PATH_PLACE_WHOLE_PATH = 255;

AIPath* LevelPath(AISysLevel* level) { return level && level->pathSet ? level->pathSet->levelPath : nullptr; }

bool OnPathAndConnection(const AICharacter* character) {
    return character->pathRecord.path && character->pathRecord.cnx;
}

// The path of the creature's placement, null for a character the level did not place.
AIPath* OriginalPath(AISysLevel* level, const AICharacter* character) {
    const int placement = character->levelCharacterIndex;
    if (!level || !level->levelCharacters || placement == 0xff || placement >= level->levelCharacterCount)
        return nullptr;
    return level->levelCharacters[placement].pathPos.path;
}

AIPathNode* EntryNode(AIPath* path) {
    for (int i = 0; path->nodes && i < path->nodeCount; ++i)
        if (path->nodes[i].flags & AINODE_ENTRY) return &path->nodes[i];
    return nullptr;
}

// Where the entry node lies on the level path: on the connection its route index names, at the sideways
// offset and fraction of the node's position in that connection's frame (from its node a, turned back by
// its direction). False when the index names no connection of the level path.
bool EntryPlace(AIPath* levelPath, const AIPathNode& entry, AIPathPos* place) {
    if (!levelPath->cnxs || !levelPath->nodes || entry.keptWord >= levelPath->cnxCount) return false;
    AIPathCnx* cnx = &levelPath->cnxs[entry.keptWord];
    if (cnx->a >= levelPath->nodeCount) return false;
    ZeVec3 offset, turned;
    ZeVec3Sub(&offset, &entry.pos, &levelPath->nodes[cnx->a].pos);
    ZeVec3RotateY(&turned, &offset, -static_cast<ZeAngle>(cnx->direction));
    *place = AIPathPos{};
    place->path = levelPath;
    place->cnx = cnx;
    place->flags = AIPOS_VALID;
    place->lateral = turned.x;
    place->fraction = cnx->spanLength > 0.0f ? turned.z / cnx->spanLength : 0.0f;
    return true;
}

}  // namespace

int GameAIActGoToLevelPath(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const*, int, int,
                           float) {
    GameObject* object = GameAIScriptCharacter(character);
    AIPath* levelPath = LevelPath(level);
    if (!object || !levelPath) return 1;
    if (!OnPathAndConnection(character)) return 0;
    // A character that had no connection when the line started moves over once it has one.
    if (character->pathRecord.path != levelPath) {
        AICharacterSetPath(character, levelPath);
        AICharacterPathPlace(level, object, character, PATH_PLACE_WHOLE_PATH, 1);
    }
    return OnPathAndConnection(character) ? 1 : 0;
}

int GameAIActSetLevelPath(AISysLevel* level, AIScriptInstance*, AICharacter*, char* const* args, int count, int,
                          float) {
    static const char* const keywords[] = {"name", nullptr};
    const char* name = nullptr;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keywords)) name = value[0] ? value : nullptr;
    if (!name || !level || !level->pathSet || !AILevelPathSetByName(level, name)) return 1;
    for (GameObject* member : PlayerSlots) {
        if (!member || !(member->stateFlags & GOS_USED)) continue;
        AICharacterSetPath(&member->ai, level->pathSet->levelPath);
        AICharacterPathPlace(level, member, &member->ai, PATH_PLACE_WHOLE_PATH, member->groundContact);
    }
    return 1;
}

int GameAIActGoToOriginalPath(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                              int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    AIPath* levelPath = LevelPath(level);
    AIPath* original = object && levelPath ? OriginalPath(level, character) : nullptr;
    if (!original) return 0;
    if (started) {
        if (character->pathRecord.path == original) return 1;
        const AISysGameHooks* hooks = AISysGameHooksGet();
        for (int i = 0; i < count; ++i)
            if (hooks->movementMode) hooks->movementMode(args[i], &character->moveMode);
        character->actionWords[1] = 0;
        character->actionTarget = nullptr;
        // Only a path its characters may come back to over the level path, from a place on the level path.
        if (character->pathRecord.path != levelPath || !character->pathRecord.cnx ||
            !(original->kept & AIPATH_FROM_LEVEL_PATH))
            return 0;
        AIPathNode* entry = EntryNode(original);
        AIPathPos place;
        // No entry node, or one naming no connection of the level path: there is no way back to walk.
        if (!entry || !EntryPlace(levelPath, *entry, &place)) return 1;
        character->actionTarget = entry;
        character->goalPos = place;
        AICharacterSteer(character, &entry->pos, 0.0f, &character->goalPos, STEER_TOWARDS, character->range);
        return 0;
    }
    auto* entry = static_cast<AIPathNode*>(character->actionTarget);
    if (!entry) return 0;
    if (ZeVec3DistSqrXZ(&object->pos, &entry->pos, nullptr) < entry->radiusSq) {
        // Arrived: the character's place is cleared (its connection's occupancy too) and it joins its own
        // path on a connection of the entry node.
        AICharacterSetPath(character, original);
        if (entry->cnxCount && entry->cnxList) AICharacterRouteEnter(character, &object->pos, entry->cnxList[0], 0);
        character->actionTarget = nullptr;
        return 1;
    }
    AICharacterSteer(character, &entry->pos, 0.0f, &character->goalPos, STEER_TOWARDS, character->range);
    return 0;
}
