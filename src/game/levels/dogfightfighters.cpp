// The dogfight's computer fighters: flight along a spline or in formation, damage, the fall and the
// blast, the engine sounds, the lock on a player, wingmen and firing.
#include <cmath>

#include "actors/debris/debris.h"
#include "actors/craft.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "frontend/audio/audio.h"
#include "game/camera/gamecamera.h"
#include "game/levels/dogfight.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float KICK_STRENGTH = 10.0f;
constexpr float TARGET_REACHED_SQ = 25.0f;  // 5 units
constexpr float SPLINE_STEP = 0.01f;
constexpr float WINGMAN_CHANCE = 0.2f;
constexpr float WINGMAN_SPEED_BONUS = 10.0f;
constexpr float SOUND_RANGE_SQ = 40000.0f;  // 200 units
constexpr float AIM_COS_LIMIT = 0.8660254f;  // 30 degrees

ZeVec3 Position(const DogfightFighter* f) { return {f->matrix.m[3][0], f->matrix.m[3][1], f->matrix.m[3][2]}; }
void SetPosition(DogfightFighter* f, const ZeVec3& p) {
    f->matrix.m[3][0] = p.x;
    f->matrix.m[3][1] = p.y;
    f->matrix.m[3][2] = p.z;
}
ZeVec3 Row(const ZeMtx& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }
ZeVec3 Xyz(const ZeVec4& v) { return {v.x, v.y, v.z}; }

bool KindSpline(const DogfightFighter* f) { return f->spline && (f->spline->kind == 84 || f->spline->kind == 85); }

// The blast: a burst of the level's blast debris (none while the game is paused) and effect 21.
void Blast(const DogfightBlock* block, const ZeVec3& at) {
    if (!WorldInfo) return;
    if (!GamePaused) PartDebrisSpawn(block->blastType, &at, 1);
    EffectSpawn(WorldInfo->effects, 21, &at);
}

// Turns the matrix in place (its position kept) by a turn about x, then one about z.
void SpinInPlace(ZeMtx* m, int angleX, int angleZ) {
    const ZeVec3 position = Row(*m, 3);
    ZeMtxRotateA(m, angleX);
    ZeMtxRotateC(m, angleZ);
    m->m[3][0] = position.x;
    m->m[3][1] = position.y;
    m->m[3][2] = position.z;
}

// The attitude step: the matrix's rows from the velocity (forward), the world's up and no roll; the
// attitude field keeps the forward direction.
void Attitude(DogfightFighter* f) {
    ZeVec3 forward;
    const ZeVec3 velocity = Xyz(f->velocity);
    if (!(ZeVec3Normalise(&forward, &velocity) > 0.0f)) return;
    const ZeVec3 up = {0.0f, 1.0f, 0.0f};
    ZeVec3 right = {up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                    up.x * forward.y - up.y * forward.x};
    if (!(ZeVec3Normalise(&right, &right) > 0.0f)) return;  // straight up or down: the old frame stays
    const ZeVec3 newUp = {forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                          forward.x * right.y - forward.y * right.x};
    const ZeVec3 rows[3] = {right, newUp, forward};
    for (int r = 0; r < 3; ++r) {
        f->matrix.m[r][0] = rows[r].x;
        f->matrix.m[r][1] = rows[r].y;
        f->matrix.m[r][2] = rows[r].z;
        f->matrix.m[r][3] = 0.0f;
    }
    f->attitude = {forward.x, forward.y, forward.z, 0.0f};
}

// The player's craft a fighter may lock on: within 75 units and in front of it (never one parked for a
// player who is not playing).
bool Lockable(const DogfightFighter* f, const GameObject* player) {
    if (!player || player->lifeState != LIFE_ALIVE || CraftParked(player)) return false;
    const ZeVec3 position = Position(f);
    ZeVec3 offset;
    if (ZeVec3DistSqr(&player->pos, &position, &offset) > DOGFIGHT_LOCK_RANGE * DOGFIGHT_LOCK_RANGE) return false;
    const ZeVec3 forward = Row(f->matrix, 2);
    return ZeVec3Dot(&offset, &forward) > 0.0f;
}

// The lock step: 1 + the slot of the first (else the second) player's character in reach.
int LockStep(const DogfightFighter* f) {
    for (int slot = 0; slot < 2; ++slot)
        if (Lockable(f, PlayerSlots[slot])) return slot + 1;
    return 0;
}

// The aim step: 2 without a target (or with one parked since the lock) or with the target outside 30
// degrees of forward, 1 beyond the range, 0 with the fighter's matrix and the unit direction to the target.
int AimStep(const DogfightFighter* f, ZeMtx* matrix, ZeVec3* direction, float range) {
    const GameObject* target = f->lock >= 1 && f->lock <= 2 ? PlayerSlots[f->lock - 1] : nullptr;
    if (!target || target->lifeState != LIFE_ALIVE || CraftParked(target)) return 2;
    const ZeVec3 position = Position(f);
    ZeVec3 offset;
    const float distance = ZeVec3Dist(&target->pos, &position, &offset);
    if (distance > range) return 1;
    ZeVec3 unit;
    if (!(ZeVec3Normalise(&unit, &offset) > 0.0f)) return 2;
    ZeVec3 forward = Row(f->matrix, 2);
    ZeVec3Normalise(&forward, &forward);
    if (ZeVec3Dot(&unit, &forward) < AIM_COS_LIMIT) return 2;
    *matrix = f->matrix;
    *direction = unit;
    return 0;
}

// The engine's loop sound by the fighter's place in front of the camera.
void EngineSound(const DogfightFighter* f) {
    int sound;
    if (f->type == DOGFIGHT_TYPE_FIRST)
        sound = 0;
    else if (f->type >= DOGFIGHT_TYPE_FIRST + 1 && f->type <= DOGFIGHT_TYPE_LAST && f->hitCounter > 0)
        sound = f->type == DOGFIGHT_TYPE_FIRST + 1 ? 1 : 2;
    else
        return;
    float value = 1.25f;
    if (GameCamera) {
        const ZeVec3 position = Position(f);
        ZeVec3 offset;
        ZeVec3Sub(&offset, &position, &GameCamera->position);
        const float d = ZeVec3Dot(&offset, &GameCamera->forward);
        value = d >= 0.0f ? 1.25f : d >= -2.0f ? 1.0f + d / 4.0f : 0.5f;
    }
    const ZeVec3 position = Position(f);
    PlaySfxLoop(DogfightContentNames.loopSounds[sound], &position.x, value);
}

// A wingman: a copy of the fighter in a free record, faster, beside it along its up direction.
void WingmanSpawn(DogfightBlock* block, DogfightFighter* f) {
    DogfightFighter* free = nullptr;
    for (DogfightFighter& record : block->fighters)
        if (!record.active) {
            free = &record;
            break;
        }
    if (!free) {
        if (!(block->fullReported & DOGFIGHT_FULL_FIGHTERS))
            ZE_WARNING("DogfightWingman - all %d fighter records are flying; no wingman", DOGFIGHT_FIGHTERS);
        block->fullReported |= DOGFIGHT_FULL_FIGHTERS;
        return;
    }
    --f->wingmenLeft;
    *free = *f;
    free->speed += WINGMAN_SPEED_BONUS;
    free->type = DOGFIGHT_TYPE_WINGMAN;
    ZeVec3 up = Row(free->matrix, 1), position = Position(free);
    ZeVec3Scale(&up, &up, block->wingmanOffset);
    ZeVec3Add(&position, &position, &up);
    SetPosition(free, position);
    if (GameCamera && ZeVec3DistSqr(&GameCamera->position, &position, nullptr) < SOUND_RANGE_SQ)
        PlaySfxByName(DogfightContentNames.wingmanSound, &position.x);
}

}  // namespace

void DogfightFighterUpdate(DogfightBlock* block, DogfightFighter* f, DogfightShot* shots) {
    if (!block || !f) return;
    const float dt = FrameTime;
    // The wingmen fly above their leaders once the first player has passed 435.
    if (block->progress[0] > DOGFIGHT_PROGRESS_C) block->wingmanOffset = 2.0f;
    const bool kindSpline = KindSpline(f);
    // Damage, and the kill step when the hit counter reaches 0.
    bool lowered = false;
    if (f->damageTimer) {
        --f->damageTimer;
        lowered = true;
        if (kindSpline)
            f->hitCounter = 0;
        else
            --f->hitCounter;
        if (f->hitCounter == 0) {
            f->fallTime = kindSpline ? 1.0f : 2.0f;
            ZeVec3 kick = {0.0f, 1.0f, 0.0f};
            if (f->followed) {
                const ZeVec3 mine = Position(f), theirs = Position(f->followed);
                ZeVec3Sub(&kick, &mine, &theirs);
            }
            const ZeVec3 zero = {0.0f, 0.0f, 0.0f};
            const float length = ZeVec3Dist(&kick, &zero, nullptr);
            if (length != 0.0f) {
                const float r = float(GameRand());
                ZeVec3Scale(&kick, &kick, (r * (KICK_STRENGTH + 1.0f) / 65535.0f) / length);
                f->velocity.x += kick.x;
                f->velocity.y += kick.y;
                f->velocity.z += kick.z;
            }
            for (float& spin : f->spin) spin = float(GameRand()) * 65536.0f / 65535.0f - 32768.0f;
            if (!kindSpline) Blast(block, Position(f));
        }
    }
    // A second hit after the kill ends the fall at once.
    if (lowered && f->hitCounter == -2) f->fallTime = 0.0f;
    // Falling: spinning with a trail until the fall time runs out, then the blast.
    if (f->hitCounter <= 0 && !kindSpline) {
        f->fallTime -= dt;
        if (f->fallTime <= 0.0f) {
            Blast(block, Position(f));
            f->active = 0;
            return;
        }
        SpinInPlace(&f->matrix, int(dt * f->spin[0] * 4.0f), int(dt * f->spin[1] * 4.0f));
        ZeVec3 position = Position(f);
        const ZeVec3 velocity = Xyz(f->velocity);
        ZeVec3 step;
        ZeVec3Scale(&step, &velocity, dt);
        ZeVec3Add(&position, &position, &step);
        SetPosition(f, position);
        if (block->trailType >= 0) DebrisEmitSimple(block->trailType, &position, 60, dt, nullptr, nullptr, nullptr);
        return;
    }
    // In formation: the followed record's frame.
    if (f->followed) {
        const DogfightFighter* leader = f->followed;
        const ZeVec3 offset = Xyz(f->formationOffset);
        f->matrix = leader->matrix;
        f->velocity = leader->velocity;
        ZeVec3 position;
        ZeVec3MtxTransform(&position, &offset, &leader->matrix);
        SetPosition(f, position);
        f->fireTimer -= dt;
        if (!(f->fireTimer > 0.0f)) f->fireTimer = 1.0f;
        return;
    }
    // Without a spline it stays where it is.
    if (!f->spline) return;
    // Along the spline: the target point moves on while the fighter is within 5 units of it.
    ZeVec3 position = Position(f);
    ZeVec3 target = Xyz(f->target);
    float distanceSq = ZeVec3DistSqr(&target, &position, nullptr);
    if (!(f->fallTime < 0.0f)) f->fallTime -= dt;
    bool finished = false;
    while (distanceSq < TARGET_REACHED_SQ) {
        f->t += SPLINE_STEP;
        if (f->t > 1.0f) {
            f->t -= 1.0f;
            finished = true;
            break;
        }
        SplineEvaluate(f->spline, &f->target, f->t);
        if (f->type == DOGFIGHT_TYPE_WINGMAN) {
            const ZeVec3 up = Row(f->matrix, 1);
            f->target.x += up.x * block->wingmanOffset;
            f->target.y += up.y * block->wingmanOffset;
            f->target.z += up.z * block->wingmanOffset;
        }
        target = Xyz(f->target);
        distanceSq = ZeVec3DistSqr(&target, &position, nullptr);
    }
    EngineSound(f);
    // A finished path ends the fighter; otherwise it flies at its speed toward the target.
    if (finished) {
        f->active = 0;
        return;
    }
    const float distance = std::sqrt(distanceSq);
    if (distance != 0.0f) {
        const float scale = f->speed / distance;
        f->velocity = {(target.x - position.x) * scale, (target.y - position.y) * scale,
                       (target.z - position.z) * scale, 0.0f};
        position = {position.x + f->velocity.x * dt, position.y + f->velocity.y * dt,
                    position.z + f->velocity.z * dt};
        SetPosition(f, position);
        Attitude(f);
    }
    // The hold after a lost aim.
    f->matrix.m[3][3] = 1.0f;
    if (f->stop) return;
    if (f->holdTimer > 0.0f) {
        f->holdTimer -= dt;
        if (!(f->holdTimer > 0.0f)) {
            f->holdTimer = 0.0f;
            f->aimValue = 2.0f;
        }
        return;
    }
    // The lock; wingmen never fire.
    if (!f->lock) f->lock = int16_t(LockStep(f));
    if (!f->lock || f->type == DOGFIGHT_TYPE_WINGMAN) return;
    // After a shot the aim value falls; the fire timer runs down before the next.
    if (f->fired && f->aimValue > 0.0f) f->aimValue -= 2.0f * dt;
    if (f->fireTimer > 0.0f) {
        f->fireTimer -= dt;
        return;
    }
    // The aim.
    f->fireTimer = (ZeRandFloat() + 1.0f) * 0.2f;
    ZeMtx aimMatrix;
    ZeVec3 direction;
    const int aim = AimStep(f, &aimMatrix, &direction, DOGFIGHT_LOCK_RANGE);
    if (aim == 1 && f->fired) f->stop = 1;
    if (aim != 0) return;
    // Maybe a wingman, then the shot.
    if (f->wingmenLeft > 0 && !kindSpline && ZeRandFloat() < WINGMAN_CHANCE) WingmanSpawn(block, f);
    const ZeVec4 motion = {direction.x * DOGFIGHT_SHOT_SPEED, direction.y * DOGFIGHT_SHOT_SPEED,
                           direction.z * DOGFIGHT_SHOT_SPEED, 0.0f};
    DogfightShotSpawn(&aimMatrix, 0, shots, &motion, DOGFIGHT_SHOT_LIFE, f->type == DOGFIGHT_TYPE_FIRST ? 1 : 0,
                      f->type);
    f->fired = 1;
}
