// The level's light set, the character lighting callback and the fade nodes.
#include "game/world/rtlif.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemissing.h"
#include "engine/render/zerndr.h"
#include "engine/scene/rtl.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

// --- Lights ---

int32_t LightsOff;
float HitFlashGreen = 1.0f;
float HitFlashBlue = 1.0f;

namespace {

// The default lights: down, left and back, no colour, and a full white ambient. The level scene's lit
// materials are drawn under them (and characters while the lights are off): a material shows its own
// colour, as it does in the frame drawn without the tone map; an ambient of half would draw the world at
// half its colour, which only the tone map's exposure brought back up.
const ZeVec3 kDefaultDirections[3] = {{0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
const float kDefaultColours[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1.0f, 1.0f, 1.0f, 1}};

enum { CHARACTER_ID_ONE_LIGHT = 36 };
constexpr float kHitFlashTime = 0.4f;
constexpr float kHitFlashRed = 2.0f;
constexpr float kProtectionTime = 2.5f;
constexpr float kForceGlow = 0.5f;  // the brightening at the force glow's full

void DefaultLightsSet() { ZeRndrSetLights(kDefaultDirections, kDefaultColours); }

// The tint of a character this frame: hit flash, else blink, else protection pulse; then darkening,
// brightening and the force glow.
void TintOf(const GameObject& character, float tint[3]) {
    tint[0] = tint[1] = tint[2] = 1.0f;
    const AICharacter& ai = character.ai;
    if (character.hitTimer > 0.0f) {
        const float f = character.hitTimer / kHitFlashTime;
        tint[0] = 1.0f + (kHitFlashRed - 1.0f) * f;
        tint[1] = 1.0f + (HitFlashGreen - 1.0f) * f;
        tint[2] = 1.0f + (HitFlashBlue - 1.0f) * f;
    } else if ((character.stateFlags & GOS_PLAYER) && ai.blinkTimer > 0.0f && ai.blinkTimer < 2.0f &&
               std::fmod(ai.blinkTimer, 0.4f) < 0.2f) {
        static const float kCarrying[3] = {1.7f, 2.0f, 1.4f};
        static const float kEmpty[3] = {1.4f, 1.85f, 2.0f};
        memcpy(tint, character.carryState == 1 ? kCarrying : kEmpty, sizeof kCarrying);
    } else if (character.respawnGlow > 0.0f && character.carryState != 255) {
        const float phase = std::fmod(kProtectionTime - character.respawnGlow, 0.5f) / 0.5f;
        tint[0] = tint[1] = tint[2] = 1.0f + ZeSin(static_cast<ZeAngle>(phase * 65536.0f));
    }
    if (ai.darkening > 0.0f) {
        const float scale = ai.darkening >= 1.0f ? 0.666f : 1.0f - 0.334f * ai.darkening;
        for (int c = 0; c < 3; ++c) tint[c] *= scale;
    }
    if (ai.brightening > 0.0f) {
        const float scale = ai.brightening >= 1.0f ? 1.5f : 1.0f + 0.5f * ai.brightening;
        for (int c = 0; c < 3; ++c) tint[c] *= scale;
    }
    // The force glow: up to half as bright again while the force power is used.
    if (character.controlPtr && character.controlPtr->forceGlow > 0.0f) {
        const float scale = 1.0f + kForceGlow * character.controlPtr->forceGlow;
        for (int c = 0; c < 3; ++c) tint[c] *= scale;
    }
}

}  // namespace

void LoadLights(struct WorldInfo* world) {
    if (!world) return;
    world->lights = nullptr;
    char name[WORLD_PATH_SIZE + 8];
    snprintf(name, sizeof name, "%s.rtl", world->levelPath);
    if (!ZeMissingFileReport("LoadLights", name, ZE_MISSING_WARNING)) return;
    world->lights = RtlLoadLightSet(name, &world->memCursor, world->memEnd);
    if (world->memCursor >= world->memEnd) ZE_ERROR("Ran out of buffer space in LoadLights.");
}

namespace {

// A drawn object gathers its lights again once it is this far from where it last gathered; at most
// kGathersPerFrame gather in one frame, those that have waited longest first.
constexpr float kRegatherDistance = 0.25f;
constexpr int kGathersPerFrame = 8;

void Gather(GameObject* object) {
    GameObjectLight& record = object->lightRec;
    RtlCharacterLightsClear(&record.chosen);
    if (WorldInfo && WorldInfo->lights) RtlGatherLights(&record.chosen, &object->pos, WorldInfo->lights, -1);
    record.gatheredAt = object->pos;
    record.gatherWait = 0;
}

// The chosen lights' colours and directions at the object's position (the lights' current colours).
void Build(GameObject* object) {
    GameObjectLight& record = object->lightRec;
    RtlBuildLights(&record.chosen, &object->pos, 1.0f, nullptr);
    for (int i = 0; i < RTL_CHOSEN; ++i) {
        record.direction[i] = record.chosen.directions[i];
        record.colour[i] = record.chosen.colours[i];
    }
    record.ambient = record.chosen.ambient;
}

}  // namespace

void LightRecordSetUp(GameObject* object) {
    if (!object) return;
    object->lightRec.chosen.threshold = 0.0f;
    Gather(object);
    Build(object);
}

void CharacterLightsUpdate() {
    GameObject* due[GAME_OBJECT_COUNT];
    int dueCount = 0;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed && i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        // Drawn this frame; a disabled character keeps the lights it was frozen with.
        if (!(object->stateFlags & GOS_USED) || (object->kindFlags & GOK_NOT_PLACED) || object->disabled) continue;
        ZeVec3 moved;
        ZeVec3Sub(&moved, &object->pos, &object->lightRec.gatheredAt);
        if (ZeVec3Dot(&moved, &moved) >= kRegatherDistance * kRegatherDistance) {
            ++object->lightRec.gatherWait;
            due[dueCount++] = object;
        }
    }
    // The longest waiting first; equal waits keep the table's order.
    for (int taken = 0; taken < dueCount && taken < kGathersPerFrame; ++taken) {
        int longest = taken;
        for (int j = taken + 1; j < dueCount; ++j)
            if (due[j]->lightRec.gatherWait > due[longest]->lightRec.gatherWait) longest = j;
        GameObject* chosen = due[longest];
        for (int j = longest; j > taken; --j) due[j] = due[j - 1];
        due[taken] = chosen;
        Gather(chosen);
    }
    for (int i = 0; GameObjectTable && i < GameObjectsUsed && i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        if ((object->stateFlags & GOS_USED) && !(object->kindFlags & GOK_NOT_PLACED) && !object->disabled)
            Build(object);
    }
}

void CharacterLightingCallback(void* context) {
    const GameObject* character = context ? *static_cast<GameObject* const*>(context) : nullptr;
    if (LightsOff || !character) {
        DefaultLightsSet();
        return;
    }
    const GameObjectLight& light = character->lightRec;
    float colours[4][4];
    for (int i = 0; i < 3; ++i) {
        colours[i][0] = light.colour[i].x;
        colours[i][1] = light.colour[i].y;
        colours[i][2] = light.colour[i].z;
        colours[i][3] = 1.0f;
    }
    if (character->disabled) {
        // A disabled character keeps the lights it was frozen with.
        colours[3][0] = light.storedAmbient.x;
        colours[3][1] = light.storedAmbient.y;
        colours[3][2] = light.storedAmbient.z;
        colours[3][3] = 1.0f;
        ZeRndrSetLights(light.direction, colours);
        return;
    }
    colours[3][0] = light.ambient.x;
    colours[3][1] = light.ambient.y;
    colours[3][2] = light.ambient.z;
    colours[3][3] = 1.0f;
    float tint[3];
    TintOf(*character, tint);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            if (tint[c] != 1.0f) colours[i][c] *= tint[c];
    if (character->typeNumber == CHARACTER_ID_ONE_LIGHT)
        for (int i = 1; i < 3; ++i) colours[i][0] = colours[i][1] = colours[i][2] = 0.0f;
    ZeRndrSetLights(light.direction, colours);
}

void LightingStep() { DefaultLightsSet(); }

// --- Fade nodes ---

FadeNodePool* GameFadeNodePool;

namespace {

// Inserts node before head in a circular list (at its end); returns the new head.
FadeNode* ListAppend(FadeNode* head, FadeNode* node) {
    if (!head) {
        node->next = node->previous = node;
        return node;
    }
    node->next = head;
    node->previous = head->previous;
    head->previous->next = node;
    head->previous = node;
    return head;
}

// Unlinks node from the circular list at head; returns the new head (null when it was the last).
FadeNode* ListRemove(FadeNode* head, FadeNode* node) {
    FadeNode* next = node->next == node ? nullptr : node->next;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = node->previous = nullptr;
    return head == node ? next : head;
}

uint8_t Lerp8(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(static_cast<int>(from + (static_cast<float>(to) - from) * t));
}

void Interpolate(FadeNode* node) {
    // A node of duration 0 is at its end at once.
    const float t = node->duration > 0.0f ? node->time / node->duration : 1.0f;
    if (node->flags & FADE_VALUE) node->value = node->startValue + (node->endValue - node->startValue) * t;
    if (node->flags & FADE_ALPHA) node->alpha = Lerp8(node->startAlpha, node->endAlpha, t);
    if (node->flags & FADE_COLOUR)
        for (int c = 0; c < 3; ++c) node->colour[c] = Lerp8(node->startColour[c], node->endColour[c], t);
    if (node->flags & FADE_MOVE) ZeVec3Add(&node->position, &node->position, &node->velocity);
}

}  // namespace

void FadeNodePoolInit(FadeNodePool* pool, int count) {
    pool->activeCount = 0;
    pool->firstActive = pool->cursor = pool->firstFree = nullptr;
    pool->finishedCount = 0;
    pool->count = count;
    for (int i = 0; i < count; ++i) {
        memset(&pool->nodes[i], 0, sizeof(FadeNode));
        pool->firstFree = ListAppend(pool->firstFree, &pool->nodes[i]);
    }
}

FadeNodePool* FadeNodePoolCreate(uint8_t** cursor, uint8_t* end, int count) {
    if (count < 0 || count > FADE_NODE_COUNT) {
        ZE_ERROR("FadeNodePoolCreate - %d nodes asked for, at most %d", count, int(FADE_NODE_COUNT));
        return nullptr;
    }
    auto* pool = static_cast<FadeNodePool*>(ZeCarve(cursor, end, sizeof(FadeNodePool), 16));
    if (!pool) return nullptr;
    auto* nodes = static_cast<FadeNode*>(ZeCarve(cursor, end, static_cast<int>(sizeof(FadeNode)) * count, 16));
    if (!nodes) return nullptr;
    pool->nodes = nodes;
    FadeNodePoolInit(pool, count);
    return pool;
}

FadeNode* FadeNodeNew(FadeNodePool* pool) {
    if (!pool || !pool->firstFree) return nullptr;
    FadeNode* node = pool->firstFree;
    pool->firstFree = ListRemove(pool->firstFree, node);
    memset(node, 0, sizeof *node);
    node->inUse = 1;
    pool->firstActive = ListAppend(pool->firstActive, node);
    ++pool->activeCount;
    return node;
}

void FadeNodeRelease(FadeNodePool* pool, FadeNode* node) {
    if (!pool || !node || !node->inUse) return;
    if (pool->cursor == node) pool->cursor = node->next == node ? nullptr : node->next;
    pool->firstActive = ListRemove(pool->firstActive, node);
    node->inUse = 0;
    --pool->activeCount;
    pool->firstFree = ListAppend(pool->firstFree, node);
}

void UpdateFadeNodes(FadeNodePool* pool) {
    if (!pool || !pool->firstActive) return;
    pool->finishedCount = 0;
    FadeNode* node = pool->firstActive;
    for (int i = 0, count = pool->activeCount; i < count; ++i) {
        pool->cursor = node->next;
        if (node->time > node->duration) {
            pool->finished[pool->finishedCount++] = node;
        } else if (node->delay > 0.0f) {
            node->delay -= FrameTime;
            node->time += FrameTime;
        } else {
            Interpolate(node);
            node->time += FrameTime;
        }
        node = pool->cursor;
    }
    for (int i = 0; i < pool->finishedCount; ++i) FadeNodeRelease(pool, pool->finished[i]);
    pool->finishedCount = 0;
    pool->cursor = nullptr;
}

void FadeNodesDraw(FadeNodePool* pool) {
    if (!pool || !pool->firstActive) return;
    FadeNode* node = pool->firstActive;
    for (int i = 0, count = pool->activeCount; i < count; ++i, node = node->next)
        if (node->owner.draw) node->owner.draw(node);
}
