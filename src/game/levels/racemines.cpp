// The mines of row 29: the rival's thrown mine parts end where they come to rest and become mines, which grow
// to their full size over a second, vanish once behind the camera and knock out what they touch.
#include "actors/craft.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/camera/gamecamera.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float GROWTH_LIMIT = 1.0f;
constexpr float GROWTH_TIME = 1.0f;
constexpr uint8_t MARK_CLEAR = 0xff;  // a character the mines knock out
constexpr uint8_t MARK_RACER = 5;     // a computer racer

// The hit step of a racer: it leaves the race at once.
void RacerHit(GameObject* racer) {
    if (racer->markByte != MARK_RACER) return;
    GameObjectKill(racer, 3);
    racer->removed = 1;
}

}  // namespace

void RaceMinePartEnded(Part* part, int) {
    if (!part || !WorldInfo || !WorldInfo->race) return;
    if (Race.mineQueueCount >= RACE_MINE_QUEUE) {
        if (!(Race.fullReported & RACE_FULL_QUEUE))
            ZE_WARNING("RaceMinePartEnded - more than %d mine parts ended in one frame; one is dropped", RACE_MINE_QUEUE);
        Race.fullReported |= RACE_FULL_QUEUE;
        return;
    }
    Race.mineQueue[Race.mineQueueCount++] = PartPosition(part);
}

void RaceMinesDrop() {
    for (int q = 0; q < Race.mineQueueCount; ++q) {
        RaceMine* free = nullptr;
        for (RaceMine& mine : Race.mines)
            if (!mine.active) {
                free = &mine;
                break;
            }
        if (!free) {
            if (!(Race.fullReported & RACE_FULL_MINES))
                ZE_WARNING("RaceMinesDrop - all %d mines are live; a mine is dropped", RACE_MINES);
            Race.fullReported |= RACE_FULL_MINES;
            break;
        }
        const ZeVec3& at = Race.mineQueue[q];
        *free = RaceMine{1, at.x, at.y, at.z, 0.0f, 0.0f, {int16_t(GameRand()), int16_t(GameRand())}};
        ++Race.liveMines;
    }
    Race.mineQueueCount = 0;
}

void RaceMineEffects(const ZeVec3* position) {
    if (!position) return;
    if (Race.mineEffect != -1 && WorldInfo) EffectSpawn(WorldInfo->effects, Race.mineEffect, position);
    if (Race.mineDebris != -1) PartDebrisSpawn(Race.mineDebris, position, 1);
}

void RaceMinesUpdate() {
    // The candidates: used and active objects, in table order, but the excluded racer and a craft parked for
    // a player who is not playing.
    GameObject* candidates[64];
    int count = 0;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed && i < 64; ++i) {
        GameObject* object = &GameObjectTable[i];
        if ((object->stateFlags & (GOS_USED | GOS_ACTIVE)) != (GOS_USED | GOS_ACTIVE)) continue;
        if (object == Race.excluded || CraftParked(object)) continue;
        candidates[count++] = object;
    }
    // Each mine grows, or goes once it is behind the camera; what it touches is hit.
    const float dt = FrameTime;
    for (RaceMine& mine : Race.mines) {
        if (!mine.active) continue;
        const ZeVec3 at = {mine.x, mine.y, mine.z};
        if (GameCamera) {
            ZeVec3 offset;
            ZeVec3Sub(&offset, &at, &GameCamera->position);
            if (ZeVec3Dot(&GameCamera->forward, &offset) < 0.0f) {
                mine = RaceMine{};
                --Race.liveMines;
                continue;
            }
        }
        mine.age += dt;
        mine.size = mine.age * GROWTH_LIMIT / GROWTH_TIME;
        if (mine.size > GROWTH_LIMIT) mine.size = GROWTH_LIMIT;
        const float radius = mine.size * Race.mineBaseRadius;
        for (int c = 0; c < count;) {
            GameObject* candidate = candidates[c];
            const float reach = radius + candidate->radius;
            if (!(ZeVec3DistSqrXZ(&at, &candidate->pos, nullptr) < reach * reach)) {
                ++c;
                continue;
            }
            RaceMineEffects(&at);
            bool leaves;
            if (candidate->markByte == MARK_CLEAR) {
                GameObjectFallKill(candidate, 3, 1, 0);
                leaves = true;
            } else {
                RacerHit(candidate);
                leaves = candidate->removed != 0;
            }
            if (leaves) {
                for (int k = c + 1; k < count; ++k) candidates[k - 1] = candidates[k];
                --count;
            } else {
                ++c;
            }
        }
    }
}

void RaceMinesDraw() {
    const ZeSpecial& special = Race.mineSpecial;
    if (!special.scene || !ZeSpecialValid(&special)) return;
    for (const RaceMine& mine : Race.mines) {
        if (!mine.active) continue;
        ZeMtx matrix;
        const int angles[3] = {mine.angles[0], mine.angles[1], 0};
        ZeMtxFromAngles(&matrix, angles);
        const ZeVec3 scale = {mine.size, mine.size, mine.size};
        ZeMtxPreScale(&matrix, &scale);
        const ZeVec3 at = {mine.x, mine.y, mine.z};
        ZeMtxTranslate(&matrix, &at);
        ZeSpecialDraw(&special, &matrix);
    }
}
