// The AI system's own condition rows (see aiconditions.h).
#include "actors/ai/aiconditions.h"

#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"

namespace {

constexpr float kTrue = 1.0f;
constexpr float kFalse = 0.0f;
constexpr float kNoCharacter = -1.0f;  // a row that needs a character and names no default
// Angles divide a full turn into 65536 parts, so a difference of 16384 becomes 90 degrees.
constexpr float kDegreesPerAngle = 360.0f / 65536.0f;
constexpr float kBelowMargin = 0.1f;

float Truth(bool value) { return value ? kTrue : kFalse; }

// Passes a missing object on as a null point, which Dist, DistXZ and NearestPlayer turn into
// AI_MAXF.
const ZeVec3* PosOf(const GameObject* object) { return object ? &object->pos : nullptr; }

float Dist(const ZeVec3* a, const ZeVec3* b) { return a && b ? ZeVec3Dist(a, b, nullptr) : AI_MAXF; }
float DistXZ(const ZeVec3* a, const ZeVec3* b) { return a && b ? ZeVec3DistXZ(a, b, nullptr) : AI_MAXF; }

// The smaller of the two players' distances to a point, one root at the end.
float NearestPlayer(const AISysLevel* level, const ZeVec3* point) {
    if (!point) return AI_MAXF;
    float best = AI_MAXF;
    // Kept apart from best so that the first player found counts even if its squared distance
    // exceeds AI_MAXF, and so that no root is taken of AI_MAXF when neither player exists.
    bool any = false;
    for (const GameObject* player : {level->player1, level->player2})
        if (player) {
            const float d2 = ZeVec3DistSqr(&player->pos, point, nullptr);
            if (!any || d2 < best) best = d2;
            any = true;
        }
    return any ? ZeFSqrt(best) : AI_MAXF;
}

// A named locator wins over the character's current one. The result can be null, and with a named
// locator no character is needed.
AILocator* LocatorOf(AICharacter* character, intptr_t param) {
    if (param) return reinterpret_cast<AILocator*>(param);
    return character ? character->currentLocator : nullptr;
}

AITriggerArea* AreaOf(AICharacter* character, intptr_t param) {
    if (param) return reinterpret_cast<AITriggerArea*>(param);
    return character ? character->currentArea : nullptr;
}

bool Inside(const AITriggerArea* area, const GameObject* object) {
    // The occupancy word holds one bit per object index. The 64-bit one is needed for indices
    // above 31, and the mask keeps the shift below 64, beyond which it would be undefined: index
    // 40 tests bit 40.
    return area && object && (area->occupancy & (uint64_t(1) << (object->index & 63)));
}

const AILevelCharacter* PlacementOf(const AISysLevel* level, const AICharacter* character) {
    // 0xff marks a character that was not made from a placement. The count test then keeps a stale
    // or wrong index from reading past the array.
    if (!level || !character || character->levelCharacterIndex == 0xff ||
        character->levelCharacterIndex >= level->levelCharacterCount)
        return nullptr;
    return &level->levelCharacters[character->levelCharacterIndex];
}

// The node's number on the level path; -1 when the node is not one of the level path's.
int LevelNodeNumber(const AISysLevel* level, const AIPathNode* node) {
    const AIPath* path = level && level->pathSet ? level->pathSet->levelPath : nullptr;
    // The range is half open: with 10 nodes, the numbers 0 to 9 can come back, and a pointer just
    // past the last node gives -1.
    if (!path || !node || node < path->nodes || node >= path->nodes + path->nodeCount) return -1;
    return int(node - path->nodes);
}

// The character's current node on the level path is the named node (the node numbers of other paths
// say nothing about it).
bool OnLevelNode(const AISysLevel* level, const AICharacter* character, intptr_t param) {
    const int number = LevelNodeNumber(level, reinterpret_cast<const AIPathNode*>(param));
    // The order matters: number >= 0 proves that level and its pathSet exist before they are read.
    // It also keeps a character whose currentNode is -1 from matching a node that was not found.
    return character && number >= 0 && character->pathRecord.path == level->pathSet->levelPath &&
           character->currentNode == number;
}

const AICharacter* AIOf(const GameObject* object) { return object ? &object->ai : nullptr; }

// Gives the rows one signature so that they fit the table. Inside a row, c is the character, which
// may be null, and p is the parser's result, zero when there is none.
#define ROW(name)                                                                                        \
    float name([[maybe_unused]] AISysLevel* level, [[maybe_unused]] AIScriptInstance* instance,          \
               [[maybe_unused]] AICharacter* c, const char*, [[maybe_unused]] intptr_t p)

ROW(LocatorRange) {
    const AILocator* locator = LocatorOf(c, p);
    // Measured from aiPos, whereas NodeRange and the player ranges measure from the object's own
    // position, so the two kinds need not agree for one character.
    return c && c->gameObject && locator ? Dist(&c->aiPos, &locator->pos) : AI_MAXF;
}
ROW(LocatorRangeXZ) {
    const AILocator* locator = LocatorOf(c, p);
    return c && c->gameObject && locator ? DistXZ(&c->aiPos, &locator->pos) : AI_MAXF;
}
ROW(Timer) {
    return instance ? instance->stateTimer : kNoCharacter;
}
ROW(Random) {
    return ZeRandFloat();
}
ROW(GotLocator) {
    return c ? Truth(c->currentLocator) : kNoCharacter;
}
ROW(CurrentLocatorIs) {
    // Compares p directly, without LocatorOf, whose fallback would compare the current locator
    // with itself. A zero p is false even when the character has no locator.
    return c ? Truth(p && c->currentLocator && reinterpret_cast<AILocator*>(p) == c->currentLocator) : kNoCharacter;
}
ROW(InTriggerArea) {
    return c ? Truth(Inside(AreaOf(c, p), c->gameObject)) : kNoCharacter;
}
ROW(PlayerRange) {
    // Rows that read the players use level unchecked, so the caller must supply one.
    return c ? Dist(PosOf(level->player1), PosOf(c->gameObject)) : AI_MAXF;
}
ROW(NearestPlayerRange) {
    return c ? NearestPlayer(level, PosOf(c->gameObject)) : AI_MAXF;
}
ROW(InLevelNode) {
    return c ? Truth(OnLevelNode(level, c, p)) : kNoCharacter;
}
ROW(PlayerInLevelNode) {
    return Truth(OnLevelNode(level, AIOf(level->player1), p));
}
ROW(EitherPlayerInLevelNode) {
    return Truth(OnLevelNode(level, AIOf(level->player1), p) || OnLevelNode(level, AIOf(level->player2), p));
}
ROW(NodeRange) {
    const AIPathNode* node = reinterpret_cast<const AIPathNode*>(p);
    return c && node ? Dist(&node->pos, PosOf(c->gameObject)) : AI_MAXF;
}
ROW(GotTriggerArea) {
    return c ? Truth(c->currentArea) : kNoCharacter;
}
ROW(PlayerInTriggerArea) {
    // Needs no character if the area is named. Without a name or a character, AreaOf gives null
    // and the answer is false.
    return Truth(Inside(AreaOf(c, p), level->player1));
}
ROW(Player2InTriggerArea) {
    return Truth(Inside(AreaOf(c, p), level->player2));
}
ROW(EitherPlayerInTriggerArea) {
    const AITriggerArea* area = AreaOf(c, p);
    return Truth(Inside(area, level->player1) || Inside(area, level->player2));
}
ROW(BaddyInTriggerArea) {
    const AITriggerArea* area = AreaOf(c, p);
    // Reads a flag kept on the area instead of the occupancy bits, so it tells that one is inside
    // but not which object.
    return Truth(area && (area->flags & AIAREA_BADDY_INSIDE));
}
ROW(GoodyInTriggerArea) {
    const AITriggerArea* area = AreaOf(c, p);
    return Truth(area && (area->flags & AIAREA_GOODY_INSIDE));
}
ROW(OpponentInTriggerArea) {
    return c ? Truth(Inside(AreaOf(c, p), c->opponent)) : kNoCharacter;
}
ROW(GotOpponent) {
    return c ? Truth(c->opponent) : kNoCharacter;
}
ROW(OpponentIsAThreat) {
    return c ? Truth(c->opponent && (c->flags & AIF_OPPONENT_THREAT)) : kNoCharacter;
}
ROW(OpponentOnSamePath) {
    // The null test on the path keeps two characters that are both off the network from counting
    // as sharing one.
    return c ? Truth(c->opponent && c->pathRecord.path && c->opponent->ai.pathRecord.path == c->pathRecord.path)
             : kNoCharacter;
}
ROW(OpponentRange) {
    // Returns the distance stored in the record, not one measured now, so it is only as fresh as
    // the last store. The opponent test keeps a leftover distance from being used.
    return c && c->opponent ? c->opponentDist : AI_MAXF;
}
ROW(NearestOpponentRange) {
    return c && c->nearestOpponent ? c->nearestOpponentDist : AI_MAXF;
}
ROW(YawToOpponent) {
    // With nothing to turn to, the answer is -180, the far end of the scale, rather than 0, which
    // would read as facing the opponent.
    if (!c || !c->opponent || !c->gameObject) return -180.0f;
    const GameObject* self = c->gameObject;
    const float dx = c->opponent->pos.x - self->pos.x;
    const float dz = c->opponent->pos.z - self->pos.z;
    // Only x and z enter the heading, so a height difference does not change the angle. The result
    // is signed.
    return float(ZeAngleDiff(ZeAtan2Angle(dx, dz), self->yaw)) * kDegreesPerAngle;
}
ROW(OpponentBelow) {
    if (!c) return kNoCharacter;
    // The margin stops small height differences from counting: at height 5.0, an opponent at 4.95
    // is not below, but one at 4.8 is.
    return Truth(c->opponent && c->gameObject && c->gameObject->pos.y - kBelowMargin > c->opponent->pos.y);
}
ROW(OriginRange) {
    const AILevelCharacter* placement = PlacementOf(level, c);
    // A character without a placement gets 0 here, so it reads as being at home, while the two
    // origin rows that follow give AI_MAXF in that case.
    return placement && c->gameObject ? Dist(&c->aiPos, &placement->pos) : 0.0f;
}
ROW(OpponentToOrigin) {
    const AILevelCharacter* placement = PlacementOf(level, c);
    return placement && c->opponent ? Dist(&c->opponent->pos, &placement->pos) : AI_MAXF;
}
ROW(PlayerToOrigin) {
    const AILevelCharacter* placement = PlacementOf(level, c);
    return placement ? Dist(PosOf(level->player1), &placement->pos) : AI_MAXF;
}
ROW(OpponentToLocator) {
    if (!c) return kNoCharacter;
    const AILocator* locator = LocatorOf(c, p);
    return locator ? Dist(PosOf(c->opponent), &locator->pos) : AI_MAXF;
}
ROW(OpponentToLocatorXZ) {
    if (!c) return kNoCharacter;
    const AILocator* locator = LocatorOf(c, p);
    return locator ? DistXZ(PosOf(c->opponent), &locator->pos) : AI_MAXF;
}
ROW(OpponentToLocatorY) {
    if (!c) return kNoCharacter;
    const AILocator* locator = LocatorOf(c, p);
    // A signed height, not a distance: an opponent at 3 and a locator at 5 give -2. The fallback
    // AI_MAXF therefore reads as far above.
    return locator && c->opponent ? c->opponent->pos.y - locator->pos.y : AI_MAXF;
}
ROW(PlayerToLocator) {
    const AILocator* locator = LocatorOf(c, p);
    return locator ? Dist(PosOf(level->player1), &locator->pos) : AI_MAXF;
}
ROW(NearestPlayerToLocator) {
    const AILocator* locator = LocatorOf(c, p);
    return locator ? NearestPlayer(level, &locator->pos) : AI_MAXF;
}
ROW(OnPath) {
    // Tests the current action's goal, not pathRecord, so it does not tell whether the character
    // itself stands on a path.
    return c ? Truth(c->goalPos.flags & AIPOS_VALID) : kNoCharacter;
}
ROW(PathBlocked) {
    return c ? Truth(c->flags & AIF_PATH_BLOCKED) : kNoCharacter;
}
ROW(InterruptID) {
    return instance ? float(instance->interruptId) : -1.0f;
}

#undef ROW

}  // namespace

intptr_t AIConditionLocatorParse(AISysLevel* level, const char* text) {
    // A zero result makes the locator rows that go through LocatorOf use the character's current
    // locator.
    return text ? reinterpret_cast<intptr_t>(AILocatorFind(level, text)) : 0;
}

intptr_t AIConditionAreaParse(AISysLevel* level, const char* text) {
    return text ? reinterpret_cast<intptr_t>(AITriggerAreaFind(level, text)) : 0;
}

intptr_t AIConditionNodeParse(AISysLevel* level, const char* text) {
    if (!text || !level || !level->pathSet) return 0;
    // Searches the level path alone, which matches LevelNodeNumber, where nodes of other paths are
    // refused.
    return reinterpret_cast<intptr_t>(AIPathNodeFind(level->pathSet->levelPath, text));
}

// A row holds the script name, the function and the parser for its parameter. A null parser marks
// a row that ignores p. The casts in the rows are unchecked, so a parser must yield the type its
// row expects: a locator, an area or a node. The row of nulls ends the table and must stay last.
const AIConditionDef AISysConditionTable[] = {
    {"LocatorRange", LocatorRange, AIConditionLocatorParse},
    {"LocatorRangeXZ", LocatorRangeXZ, AIConditionLocatorParse},
    {"Timer", Timer, nullptr},
    {"Random", Random, nullptr},
    {"GotLocator", GotLocator, nullptr},
    {"CurrentLocatorIs", CurrentLocatorIs, AIConditionLocatorParse},
    {"InTriggerArea", InTriggerArea, AIConditionAreaParse},
    {"PlayerRange", PlayerRange, nullptr},
    {"NearestPlayerRange", NearestPlayerRange, nullptr},
    {"InLevelNode", InLevelNode, AIConditionNodeParse},
    {"PlayerInLevelNode", PlayerInLevelNode, AIConditionNodeParse},
    {"EitherPlayerInLevelNode", EitherPlayerInLevelNode, AIConditionNodeParse},
    {"NodeRange", NodeRange, AIConditionNodeParse},
    {"GotTriggerArea", GotTriggerArea, nullptr},
    {"PlayerInTriggerArea", PlayerInTriggerArea, AIConditionAreaParse},
    {"Player2InTriggerArea", Player2InTriggerArea, AIConditionAreaParse},
    {"EitherPlayerInTriggerArea", EitherPlayerInTriggerArea, AIConditionAreaParse},
    {"BaddyInTriggerArea", BaddyInTriggerArea, AIConditionAreaParse},
    {"GoodyInTriggerArea", GoodyInTriggerArea, AIConditionAreaParse},
    {"OpponentInTriggerArea", OpponentInTriggerArea, AIConditionAreaParse},
    {"GotOpponent", GotOpponent, nullptr},
    {"OpponentIsAThreat", OpponentIsAThreat, nullptr},
    {"OpponentOnSamePath", OpponentOnSamePath, nullptr},
    {"OpponentRange", OpponentRange, nullptr},
    {"NearestOpponentRange", NearestOpponentRange, nullptr},
    {"YawToOpponent", YawToOpponent, nullptr},
    {"OpponentBelow", OpponentBelow, nullptr},
    {"OriginRange", OriginRange, nullptr},
    {"OpponentToOrigin", OpponentToOrigin, nullptr},
    {"PlayerToOrigin", PlayerToOrigin, nullptr},
    {"OpponentToLocator", OpponentToLocator, AIConditionLocatorParse},
    {"OpponentToLocatorXZ", OpponentToLocatorXZ, AIConditionLocatorParse},
    {"OpponentToLocatorY", OpponentToLocatorY, AIConditionLocatorParse},
    {"PlayerToLocator", PlayerToLocator, AIConditionLocatorParse},
    {"NearestPlayerToLocator", NearestPlayerToLocator, AIConditionLocatorParse},
    {"OnPath", OnPath, nullptr},
    {"PathBlocked", PathBlocked, nullptr},
    {"InterruptID", InterruptID, nullptr},
    {nullptr, nullptr, nullptr},
};
