// The path, locator and snap rows of the game's script words: choosing a character's locators, placing it
// at once at a locator, a point, its placement or a point on a camera rail, placing it ahead of player 1
// on the level path, its big jumps, and the hub's locator rows.
#include <cstdio>
#include <cstring>

#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/control.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "game/camera/socksys.h"
#include "game/levels/hub.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

constexpr int THIRD_TURN = 0x10000 / 3;
constexpr float PARTY_CIRCLE_RADIUS = 1.0f;

// The value of a keyword word when it carries one; "name" alone (an empty value) names nothing.
const char* NonEmpty(const char* value) { return value && value[0] ? value : nullptr; }

// The locator words of a line: the base name ("name", value after it), "personal", "indexed" and a
// random count ("random", value after it; below 1 none).
GameAILocatorName LocatorWords(AIScriptInstance* instance, char* const* args, int count) {
    static const char* const keywords[] = {"name", "random", nullptr};
    GameAILocatorName name{nullptr, 0, 0};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keywords, &which);
        if (which == 0 && NonEmpty(value)) name.base = value;
        if (which == 1) name.random = GameAIArgInt(instance, NonEmpty(value));
        if (AIScriptArgIs(args[i], "personal")) name.options |= AILOCNAME_PERSONAL;
        if (AIScriptArgIs(args[i], "indexed")) name.options |= AILOCNAME_INDEXED;
    }
    if (name.random >= 1) name.options |= AILOCNAME_RANDOM;
    return name;
}

// The nearest of base_0, base_1 ... (up to the first number without a locator) to a point, by squared
// distance. A numbered name too long for a stored one ends the search.
AILocator* NearestNumbered(AISysLevel* level, const char* base, const ZeVec3* from) {
    AILocator* best = nullptr;
    float bestDist = 0.0f;
    for (int n = 0; n <= level->locatorCount; ++n) {
        char name[AI_LOCATOR_NAME_SIZE];
        const int length = snprintf(name, sizeof name, "%s_%d", base, n);
        if (length < 0 || length > AI_NAME_SIZE) break;
        AILocator* locator = AILocatorFind(level, name);
        if (!locator) break;
        const float dist = ZeVec3DistSqr(&locator->pos, from, nullptr);
        if (!best || dist < bestDist) {
            best = locator;
            bestDist = dist;
        }
    }
    return best;
}

// Puts the character at the locator: its position and yaw, and the locator's place on the path network.
void SnapToLocatorOf(GameObject* target, const AILocator* locator, int probeGround) {
    GameAISnap(target, &locator->pos, locator->yaw, probeGround);
    target->ai.pathRecord = locator->pathPos;
}

bool InHub() { return CurrentLevel == LEVEL_HUB; }

}  // namespace

int GameAIActSetPath(AISysLevel* level, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    // The path is looked up and not used: the row changes nothing.
    static const char* const keywords[] = {"path", nullptr};
    for (int i = 0; level && i < count; ++i)
        if (const char* name = NonEmpty(AIScriptArgValue(args[i], keywords))) AIPathFind(level, name);
    return 1;
}

int GameAIActDumpCollectables(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (object && object->controlPtr) object->controlPtr->collected = 0;
    return 1;
}

int GameAIActSnapToLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    const GameAILocatorName name = LocatorWords(instance, args, count);
    AILocator* locator = name.base ? GameAILocatorFind(level, &name, target) : target->ai.currentLocator;
    if (locator) SnapToLocatorOf(target, locator, !GameAIArgHas(args, count, "dont_check_terrain"));
    return 1;
}

int GameAIActSetLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    const GameAILocatorName name = LocatorWords(instance, args, count);
    if (name.base && GameAIArgHas(args, count, "nearest"))
        target->ai.currentLocator = NearestNumbered(level, name.base, &target->ai.aiPos);
    else
        target->ai.currentLocator = GameAILocatorFind(level, &name, target);
    return 1;
}

int GameAIActSetCounterLocator(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                               int, float) {
    if (character && InHub()) character->currentLocator = HubCounterLocatorPick(GameAIArgHas(args, count, "Obrin"));
    return 1;
}

int GameAIActSetTableLocator(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    if (character && InHub()) character->currentLocator = HubTableLocatorPick();
    return 1;
}

int GameAIActCallObrin(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (object && InHub()) HubCallObrin(object);
    return 1;
}

int GameAIActSnapToOrigin(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                          int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    const int placement = target ? target->ai.levelCharacterIndex : 0xff;
    // Only an AI-placed creature has an origin; a player character stays where it is.
    if (!level || placement == 0xff || placement >= level->levelCharacterCount || !level->levelCharacters) return 1;
    const AILevelCharacter& origin = level->levelCharacters[placement];
    GameAISnap(target, &origin.pos, origin.yaw, !GameAIArgHas(args, count, "dont_check_terrain"));
    target->ai.pathRecord.flags &= static_cast<uint16_t>(~AIPOS_VALID);
    return 1;
}

int GameAIActSetDoomedEscapeLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    char* const* args, int count, int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    target->flagsB &= ~GOB_DOOMED_ESCAPE;
    target->ai.escapeLocator = nullptr;
    const GameAILocatorName name = LocatorWords(instance, args, count);
    if (!name.base) return 1;
    target->ai.escapeLocator = GameAILocatorFind(level, &name, target);
    if (target->ai.escapeLocator && GameAIArgHas(args, count, "take_damage")) target->flagsB |= GOB_DOOMED_ESCAPE;
    return 1;
}

int GameAIActSnapToPosition(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int, float) {
    // "roty" is one keyword of its own: a word starting "roty" never sets y.
    static const char* const keywords[] = {"x", "y", "z", "roty", nullptr};
    GameObject* target = GameAIScriptCharacter(character);
    ZeVec3 p = {0.0f, 0.0f, 0.0f};
    int yaw = 0;
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "player1") || AIScriptArgIs(args[i], "player")) target = LeadCharacter;
        if (AIScriptArgIs(args[i], "player2")) target = LeadCharacter2;
        int which = -1;
        const char* value = NonEmpty(AIScriptArgValue(args[i], keywords, &which));
        if (which == 0) p.x = GameAIArgNumber(instance, value);
        if (which == 1) p.y = GameAIArgNumber(instance, value);
        if (which == 2) p.z = GameAIArgNumber(instance, value);
        // Whole degrees, then the turn cut to a whole binary angle (wrapped first, so any number converts).
        if (which == 3) yaw = GameAIDegreesToAngle(static_cast<float>(GameAIArgInt(instance, value)));
    }
    if (target) GameAISnap(target, &p, yaw, !GameAIArgHas(args, count, "dont_check_terrain"));
    return 1;
}

int GameAIActSnapToSockPosition(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                                int count, int, float) {
    // The longest keyword wins: "distance_from_end=2" is never "distance". "roty", "dx" and "dy" are read
    // by the scripts' writers and not used.
    static const char* const keywords[] = {"sock", "distance", "distance_from_end", nullptr};
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    int sock = 0;
    float distance = 0.0f;
    bool fromEnd = false, party = false;
    GameObject* target = GameAIScriptCharacter(character);
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = NonEmpty(AIScriptArgValue(args[i], keywords, &which));
        if (which == 0) sock = GameAIArgInt(instance, value);
        if (which == 1) distance = GameAIArgNumber(instance, value);
        if (which == 2) {
            distance = GameAIArgNumber(instance, value);
            fromEnd = true;
        }
        if (AIScriptArgIs(args[i], "player1") || AIScriptArgIs(args[i], "player")) target = LeadCharacter;
        if (AIScriptArgIs(args[i], "player2")) target = LeadCharacter2;
        if (AIScriptArgIs(args[i], "party")) party = true;
    }
    const Sock* record = sock >= 0 && sock < SOCK_COUNT ? SockGet(rails, sock) : nullptr;
    if (!record || record->segmentCount < 1) return 1;
    SockPos position{};
    if (fromEnd) {
        // From the end the distance is measured backwards along the rail.
        SockSnap(rails, &position, sock, record->segmentCount - 1, 1.0f);
        distance = -distance;
    } else {
        SockSnap(rails, &position, sock, 0, 0.0f);
    }
    if (position.sock < 0) return 1;
    SockMoveAlong(rails, &position, distance, &position);
    if (position.sock < 0) return 1;
    const ZeVec3 point = GameAISockPoint(&position);
    const int yaw = GameAISockYaw(&position);
    if (!party) {
        if (target) GameAISnap(target, &point, yaw, 1);
        return 1;
    }
    int angle = ZeRandInt() & 0xffff;
    for (int slot = 0; slot < 8; ++slot) {
        GameObject* member = PlayerSlots[slot];
        if (!member || !(member->stateFlags & GOS_USED)) continue;
        ZeVec3 at = point;
        if (slot >= 2) {
            // Later members stand round the point, a third of a turn apart, in the rail's frame.
            const ZeVec3 circle = {ZeSin(angle) * PARTY_CIRCLE_RADIUS, 0.0f, ZeCos(angle) * PARTY_CIRCLE_RADIUS};
            const ZeVec3 offset = GameAISockTurn(circle, &position, HALF_TURN);
            ZeVec3Add(&at, &at, &offset);
            angle += THIRD_TURN;
        }
        GameAISnap(member, &at, yaw, 1);
    }
    return 1;
}

int GameAIActResetDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int,
                              float) {
    for (int i = 0; WorldInfo && i + 1 < count; ++i)
        if (AIScriptArgIs(args[i], "name")) DoorTriggerReset(WorldInfo, args[++i]);
    return 1;
}

namespace {

constexpr uint32_t AHEAD_BLOCKING_FLAGS = 0xC000003Fu;  // never, no-special and the jump kinds
constexpr float AHEAD_LATER_DISTANCE = 10.0f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Walks a place on the path network distance units ahead in its direction of travel, turning at each
// node into a random usable connection other than the one it came along. The walk stops where the
// distance runs out, at a node with no way on, or after as many crossings as the path has connections.
void WalkAhead(AIPathPos* pos, float distance) {
    AIPath* path = pos->path;
    if (!path || !path->nodes || !path->cnxs) return;
    for (int crossings = 0; pos->cnx && distance > 0.0f && crossings <= path->cnxCount; ++crossings) {
        AIPathCnx* cnx = pos->cnx;
        const bool towardsB = pos->direction == 0;
        const float length = cnx->spanLength;
        const float left = (towardsB ? 1.0f - Clamp01(pos->fraction) : Clamp01(pos->fraction)) * length;
        if (distance <= left) {
            // It fits, so left and length are above 0.
            pos->fraction += (towardsB ? distance : -distance) / length;
            return;
        }
        distance -= left;
        pos->fraction = towardsB ? 1.0f : 0.0f;
        const int nodeIndex = towardsB ? cnx->b : cnx->a;
        if (nodeIndex >= path->nodeCount) return;
        const AIPathNode& node = path->nodes[nodeIndex];
        if (!node.cnxCount || !node.cnxList) return;
        const int start = ZeRandInt() % node.cnxCount;
        AIPathCnx* next = nullptr;
        for (int j = 0; j < node.cnxCount && !next; ++j) {
            AIPathCnx* candidate = node.cnxList[(start + j) % node.cnxCount];
            if (!candidate || candidate == cnx) continue;
            const int away = candidate->a == nodeIndex ? 0 : 1;  // 0: it leaves the node from its end a
            if (candidate->flags[away] & AHEAD_BLOCKING_FLAGS) continue;
            next = candidate;
        }
        if (!next) return;
        pos->cnx = next;
        pos->direction = next->a == nodeIndex ? 0 : 1;
        pos->fraction = pos->direction == 0 ? 0.0f : 1.0f;
    }
}

}  // namespace

int GameAIActPlaceAheadOfPlayer(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                                int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    GameObject* player = LeadCharacter;
    if (!object || !player) return 1;
    float distance = AHEAD_LATER_DISTANCE;
    bool forwards = false;
    if (started) {
        static const char* const keywords[] = {"distance", nullptr};
        distance = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (const char* value = AIScriptArgValue(args[i], keywords))
                distance = GameAIArgNumber(instance, NonEmpty(value));
            if (AIScriptArgIs(args[i], "forwards")) forwards = true;
        }
    }
    AIPathPos& pos = object->ai.pathRecord;
    pos = player->ai.pathRecord;
    WalkAhead(&pos, distance);
    if (!forwards) pos.direction ^= 1;
    if (!pos.cnx || !pos.path || !pos.path->nodes || pos.cnx->a >= pos.path->nodeCount) return 1;
    pos.flags |= AIPOS_VALID;
    const AIPathCnx& cnx = *pos.cnx;
    const ZeVec3 along = {0.0f, 0.0f, Clamp01(pos.fraction) * cnx.spanLength};
    ZeVec3 offset;
    ZeVec3RotateY(&offset, &along, cnx.direction);
    ZeVec3Add(&object->ai.aiPos, &pos.path->nodes[cnx.a].pos, &offset);
    // It faces its way along the connection: the connection's direction, or half a turn from it.
    const int yaw = cnx.direction + (pos.direction ? int(HALF_TURN) : 0);
    object->yaw = static_cast<int16_t>(yaw);
    object->facingNow = object->facingWanted = static_cast<uint16_t>(yaw);
    return 1;
}

namespace {


bool BigJumping(const GameObject* object) { return object->controlPtr && object->controlPtr->action == ACTION_BIG_JUMP; }

// "jump_factor=": the flight time's factor, 1.0 without one; below 0 it is 0.
float JumpFactor(AIScriptInstance* instance, char* const* args, int count) {
    static const char* const keywords[] = {"jump_factor", nullptr};
    float factor = 1.0f;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keywords)) factor = GameAIArgNumber(instance, NonEmpty(value));
    return factor < 0.0f ? 0.0f : factor;
}

}  // namespace

int GameAIActBigJumpToLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    if (started) {
        const GameAILocatorName name = LocatorWords(instance, args, count);
        AILocator* locator = name.base ? GameAILocatorFind(level, &name, object) : character->currentLocator;
        if (locator) {
            CharacterBigJump(nullptr, object, &locator->pos, 0, JumpFactor(instance, args, count));
            character->pathRecord = locator->pathPos;
            character->aiPos = locator->pos;
        }
    }
    return BigJumping(object) ? 0 : 1;
}

int GameAIActBigJump(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    if (started && count) {
        static const char* const keywords[] = {"tgt_character", nullptr};
        GameObject* target = nullptr;
        for (int i = 0; i < count; ++i)
            if (const char* name = NonEmpty(AIScriptArgValue(args[i], keywords)))
                target = GameCharacterFind(level, name, 0);
        if (target && target != object) {
            // The jump starts where the character stands and lands where the target came into play.
            CharacterBigJump(nullptr, object, &target->spawnPos, GameAIArgHas(args, count, "slam"),
                             JumpFactor(instance, args, count));
            character->pathRecord = target->ai.pathRecord;
            character->aiPos = target->ai.aiPos;
        }
    }
    return BigJumping(object) ? 0 : 1;
}
