// The dogfight level's block, its callbacks, its reset, the doors, the shots, the shake and the quad
// strip. The fighters' own flight is in dogfightfighters.cpp.
#include "game/levels/dogfight.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/debris/debris.h"
#include "actors/craft.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/levels/levelsteps.h"
#include "game/objects/obstacle.h"
#include "game/terrain/terrainhit.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

// Runs the dogfight level around one block in the world's own memory, which holds the splines,
// launchers, fighters, shots and timers. DogfightLevelLoad makes the block and DogfightLevelInit
// resets it and loads the splines. Each update then reads the players' progress, moves the shots,
// launches fighters from splines whose progress value has been reached, updates the fighters and
// opens the doors. The progress must be read before a reset or an update step, since both choose
// by it. On a world without a block the level callbacks that work on it return at once.
const DogfightContent DogfightContentNames = {
    {"dogfight_fighter0", "dogfight_fighter1", "dogfight_fighter2", "dogfight_fighter3", "dogfight_wingman",
     "dogfight_shot", "dogfight_shot_heavy"},
    "door_to_b",
    "door_to_c",
    "dogfight_blast",
    "dogfight_trail",
    {"DogfightGun1", "DogfightGun2", "DogfightGun3"},
    {"DogfightEngine1", "DogfightEngine2", "DogfightEngine3"},
    "DogfightWingman",
};

namespace {

constexpr float GUN_SOUND_RANGE_SQ = 40000.0f;  // 200 units
constexpr float STRIP_K1 = 3.75f;
constexpr float STRIP_K2 = 2.4f;
// Keeps the divisor 1 - ratio at 0.05 or more, which limits the strip's half extents to 3.75 /
// 0.05 = 75 and 2.4 / 0.05 = 48.
constexpr float STRIP_RATIO_MAX = 0.95f;
constexpr float HINT_DELAY = 3.0f;
constexpr int STRIP_KIND = 5;

DogfightBlock* Block() { return WorldInfo ? WorldInfo->dogfight : nullptr; }

ZeVec3 Xyz(const ZeVec4& v) { return {v.x, v.y, v.z}; }

// The scene set-up of the reset: the specials the level draws with (missing ones stay empty).
void SceneSetUp(DogfightBlock* block) {
    for (int i = 0; i < DOGFIGHT_SPECIALS; ++i) {
        // Emptied before the search so that no special of an earlier scene stays behind; the draw
        // skips a special whose scene is null.
        block->specials[i] = ZeSpecial{};
        if (WorldInfo && WorldInfo->scene)
            ZeSpecialFind(WorldInfo->scene, &block->specials[i], DogfightContentNames.specials[i], 0);
    }
    block->doorB = WorldInfo ? FindLevelObject(WorldInfo, DogfightContentNames.doorB) : nullptr;
    block->doorC = WorldInfo ? FindLevelObject(WorldInfo, DogfightContentNames.doorC) : nullptr;
    block->blastType = DebrisTypeFind(DogfightContentNames.blast);
    block->trailType = DebrisTypeFind(DogfightContentNames.trail);
}

// The shot step: shots fly by their motion and end at the end of their life, on level geometry or on a
// living player's craft, which takes one point of damage (a craft parked for a player who is not playing
// is out of the fight).
void ShotsUpdate(DogfightShot* shots, float dt) {
    for (int i = 0; i < DOGFIGHT_SHOTS; ++i) {
        DogfightShot& shot = shots[i];
        if (!shot.active) continue;
        shot.life -= dt;
        if (shot.life <= 0.0f) {
            shot.active = 0;
            continue;
        }
        const ZeVec3 from = {shot.matrix.m[3][0], shot.matrix.m[3][1], shot.matrix.m[3][2]};
        const ZeVec3 step = {shot.motion.x * dt, shot.motion.y * dt, shot.motion.z * dt};
        float fraction = 1.0f;
        // The whole step is swept before the shot moves, so a fast shot can't jump over thin
        // geometry between two frames.
        if (TerrainSphereSweep(&from, &step, 0.2f, &fraction, nullptr)) {
            shot.active = 0;
            continue;
        }
        ZeVec3 to;
        ZeVec3Add(&to, &from, &step);
        shot.matrix.m[3][0] = to.x;
        shot.matrix.m[3][1] = to.y;
        shot.matrix.m[3][2] = to.z;
        // The loop also ends when the shot is spent, so one shot damages one player at most, the
        // first slot before the second.
        for (int slot = 0; slot < 2 && shot.active; ++slot) {
            GameObject* player = PlayerSlots[slot];
            if (!player || player->lifeState != LIFE_ALIVE || CraftParked(player)) continue;
            if (ZeVec3DistSqr(&to, &player->pos, nullptr) < 1.0f) {
                CharacterDamage(nullptr, player, 1);
                shot.active = 0;
            }
        }
    }
}

// The launchers' step: a spline with points and fighters to launch goes to a free launcher once the
// first player's progress reaches its value; a launcher puts one fighter in the air every half second.
void LaunchersUpdate(DogfightBlock* block, float dt) {
    for (int s = 0; s < DOGFIGHT_SPLINES; ++s) {
        FlightSpline& spline = block->splines[s];
        // currentInt is the number of fighters still to launch. Zero means that there are none or
        // that a launcher has already taken them.
        if (spline.pointCount <= 0 || spline.currentInt <= 0 || block->progress[0] < spline.currentValue) continue;
        DogfightLauncher* free = nullptr;
        for (DogfightLauncher& launcher : block->launchers)
            if (!launcher.spline) {
                free = &launcher;
                break;
            }
        if (!free) {
            if (!(block->fullReported & DOGFIGHT_FULL_LAUNCHERS))
                ZE_WARNING("DogfightLaunch - all %d launchers are busy; spline %d waits", DOGFIGHT_LAUNCHERS, s);
            block->fullReported |= DOGFIGHT_FULL_LAUNCHERS;
            // Later splines would find no free launcher either. This one keeps its currentInt, so
            // it tries again on the next frame.
            break;
        }
        *free = {&spline, spline.currentInt, 0.0f};
        // Cleared once handed over, or the same spline would take another launcher on the next
        // frame.
        spline.currentInt = 0;
    }
    for (DogfightLauncher& launcher : block->launchers) {
        if (!launcher.spline) continue;
        launcher.timer -= dt;
        if (launcher.timer > 0.0f) continue;
        // The interval is added, not set, so the time overrun carries into the next launch. A new
        // launcher's timer of 0 falls to -0.02 on a frame of 0.02 seconds: its first fighter
        // leaves in that same frame, and the timer becomes 0.48 with a half-second interval.
        launcher.timer += DOGFIGHT_LAUNCH_INTERVAL;
        DogfightFighter* fighter = nullptr;
        for (DogfightFighter& record : block->fighters)
            if (!record.active) {
                fighter = &record;
                break;
            }
        if (!fighter) {
            if (!(block->fullReported & DOGFIGHT_FULL_FIGHTERS))
                ZE_WARNING("DogfightLaunch - all %d fighter records are flying; a launch is dropped", DOGFIGHT_FIGHTERS);
            block->fullReported |= DOGFIGHT_FULL_FIGHTERS;
        } else {
            FlightSpline* spline = launcher.spline;
            *fighter = DogfightFighter{};
            ZeMtxIdentity(&fighter->matrix);
            const ZeVec4& first = spline->points[0];
            fighter->matrix.m[3][0] = first.x;
            fighter->matrix.m[3][1] = first.y;
            fighter->matrix.m[3][2] = first.z;
            // The fighter starts on the spline's first point with that same point as its target.
            fighter->target = {first.x, first.y, first.z, first.w};
            fighter->spline = spline;
            // A spline without a positive second value gives a speed of 20.
            fighter->speed = spline->secondValue > 0.0f ? spline->secondValue : 20.0f;
            // Kinds 84 and 85 both give the first type; by the low two bits alone 85 would give
            // the second. Other kinds go by those bits: 86 & 3 is 2, so the type is
            // DOGFIGHT_TYPE_FIRST + 2.
            fighter->type = spline->kind == 84 || spline->kind == 85
                                ? int16_t(DOGFIGHT_TYPE_FIRST)
                                : int16_t(DOGFIGHT_TYPE_FIRST + (spline->kind & 3));
            fighter->hitCounter = 1;
            fighter->wingmenLeft = 1;
            fighter->fireTimer = 1.0f;
            fighter->active = 1;
        }
        // A launch dropped for want of a record counts as well, so the launcher comes free after
        // its full number of turns.
        if (--launcher.left <= 0) launcher = DogfightLauncher{};
    }
}

// The players' progress along the rails.
void ProgressRead(DogfightBlock* block) {
    for (int slot = 0; slot < 2; ++slot) block->progress[slot] = LevelRailProgress(PlayerSlots[slot]);
}

}  // namespace

// Takes a block from the front of the world's free memory, aligned to 16 bytes. The cursor moves
// past it only on success, and nothing here gives memory back.
void* DogfightArenaAlloc(int size, struct WorldInfo* world) {
    if (!world || size < 0) return nullptr;
    // Rounds up to the next multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays as it is.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(world->memCursor) + 15) & ~uintptr_t(15);
    const uintptr_t end = reinterpret_cast<uintptr_t>(world->memEnd);
    // at > end is tested before the subtraction, since end - at is unsigned and would wrap to a
    // huge size that lets the request through.
    if (!world->memCursor || at > end || end - at < uintptr_t(size)) {
        ZE_ERROR("Out of mem for Dalv S Level");
        return nullptr;
    }
    world->memCursor = reinterpret_cast<uint8_t*>(at + uintptr_t(size));
    return reinterpret_cast<void*>(at);
}

void DogfightLevelLoad(struct WorldInfo* world) {
    if (!world) return;
    // Cleared first, so another level or a failed allocation leaves null, which Block() hands on
    // and its callers test for.
    world->dogfight = nullptr;
    if (world->levelNumber != DOGFIGHT_LEVEL) return;
    void* memory = DogfightArenaAlloc(int(sizeof(DogfightBlock)), world);
    if (!memory) {
        world->loadFailures |= LOADSTEP_LEVEL_BLOCK;
        return;
    }
    // Placement new builds the block in the world's memory, so it must not be deleted on its own.
    world->dogfight = new (memory) DogfightBlock{};
}

void DogfightReset(DogfightBlock* block) {
    if (!block) return;
    // The fixed points: A moved beyond B by a tenth of their distance.
    block->pointB = {-1456.9f, 326.5f, -394.0f, 0.0f};
    const ZeVec3 a = {-141.0f, -121.0f, -1034.0f};
    const ZeVec3 b = Xyz(block->pointB);
    ZeVec3 offset;
    ZeVec3Sub(&offset, &a, &b);
    // The offset from B to A is (1315.9, -447.5, -640). Scaled by 1.1 and added to B, it puts A at
    // about (-9.41, -165.75, -1098), with a length of about 1683.2.
    ZeVec3Scale(&offset, &offset, 1.1f);
    block->pointA = {b.x + offset.x, b.y + offset.y, b.z + offset.z, 0.0f};
    const ZeVec3 zero = {0.0f, 0.0f, 0.0f};
    block->length = ZeVec3Dist(&offset, &zero, nullptr);
    block->inverseLength = block->length > 0.0f ? 1.0f / block->length : 0.0f;
    block->counter = 0;
    // The progress markers and the wingmen's side from the players' progress.
    const float lead = block->progress[0] > block->progress[1] ? block->progress[0] : block->progress[1];
    // The larger threshold is tested first, since a lead beyond C is beyond B as well.
    if (lead > DOGFIGHT_PROGRESS_C) {
        block->marker1 = 131.1f;
        block->marker2 = 209.4467f;
    } else if (lead > DOGFIGHT_PROGRESS_B) {
        block->marker1 = 59.2f;
        block->marker2 = 94.57852f;
    } else {
        block->marker1 = block->marker2 = 0.0f;
    }
    // Follows marker2, so it must come after the choice above: 94.57852 gives about 151.1, less
    // about 1.6 times FrameTime.
    block->marker3 = lead > DOGFIGHT_PROGRESS_B ? (block->marker2 - FrameTime) * 94.97742f / 59.449684f : 0.0f;
    // Goes by the first player's progress alone, unlike the markers, which take the leading
    // player's.
    block->wingmanOffset = block->progress[0] > DOGFIGHT_PROGRESS_C ? 2.0f : -3.0f;
    // The launchers, the shots, the scene, the fighters, the splines and the random shake.
    for (DogfightLauncher& launcher : block->launchers) launcher = DogfightLauncher{};
    for (DogfightShot& shot : block->shots) shot = DogfightShot{};
    SceneSetUp(block);
    // Clearing these fields is enough to free a record, because a launch overwrites the whole of
    // it.
    for (DogfightFighter& fighter : block->fighters) {
        fighter.active = 0;
        fighter.damageTimer = 0;
        fighter.fired = 0;
    }
    SplineCopyCurrent(block->splines, DOGFIGHT_SPLINES);
    // A random value of 0.5 gives 8 seconds until the next shake.
    block->shakeCountdown = ZeRandFloat() * 10.0f + 3.0f;
}

void DogfightLevelInit() {
    DogfightBlock* block = Block();
    if (!block) return;
    // These four are cleared here and not in DogfightReset, so a reset within the level neither
    // repeats the hint or the reports nor restarts the clock.
    block->fullReported = 0;
    block->hintShown = 0;
    block->musicFlagSet = 0;
    block->clock = 0.0f;
    ProgressRead(block);
    DogfightReset(block);
    // LaunchersUpdate passes over a spline without points, so nothing launches from old data if
    // the file gives none.
    for (FlightSpline& spline : block->splines) spline.pointCount = 0;
    if (WorldInfo->levelNumber == DOGFIGHT_LEVEL) {
        // The splines of the world being started (the loader's next world may already be another).
        char name[WORLD_PATH_SIZE + 8];
        snprintf(name, sizeof name, "%s%s", WorldInfo->levelPath, ".FSP");
        FspLoadSplinesFile(name, block->splines, DOGFIGHT_SPLINES);
    }
    // The copy made within DogfightReset ran before the file was loaded, so it is repeated for the
    // new splines.
    SplineCopyCurrent(block->splines, DOGFIGHT_SPLINES);
}

void DogfightLevelReset() {
    DogfightBlock* block = Block();
    if (!block) return;
    ProgressRead(block);
    DogfightReset(block);
}

void DogfightLevelUpdate() {
    DogfightBlock* block = Block();
    if (!block) return;
    // The level's step: the players' progress.
    ProgressRead(block);
    DogfightFightersUpdate(block);
    // The clock advances in DogfightFightersUpdate just above, so the hint comes on the first
    // frame at 3 seconds or more, once per level start and not in free play.
    if (!block->hintShown && !FreePlay && !HintIsComplete(DOGFIGHT_HINT) && block->clock >= HINT_DELAY) {
        ShowMessageText(DOGFIGHT_HINT, 0);
        block->hintShown = 1;
    }
}

void DogfightMusicHook() { DynamicMusicLevel.flag = 0; }

void DogfightLevelDraw() {
    DogfightBlock* block = Block();
    if (!block) return;
    for (const DogfightFighter& fighter : block->fighters) {
        if (!fighter.active) continue;
        // The mask keeps the index within the four fighter specials, whatever the type's distance
        // from the first one.
        const int which = fighter.type == DOGFIGHT_TYPE_WINGMAN
                              ? int(DOGFIGHT_SPECIAL_WINGMAN)
                              : DOGFIGHT_SPECIAL_FIGHTER0 + ((fighter.type - DOGFIGHT_TYPE_FIRST) & 3);
        if (block->specials[which].scene) ZeSpecialDraw(&block->specials[which], &fighter.matrix);
    }
    for (const DogfightShot& shot : block->shots) {
        if (!shot.active) continue;
        const ZeSpecial& special = block->specials[shot.heavy ? DOGFIGHT_SPECIAL_SHOT_HEAVY : DOGFIGHT_SPECIAL_SHOT];
        if (special.scene) ZeSpecialDraw(&special, &shot.matrix);
    }
    if (block->stripSource && block->stripSwitch)
        DogfightQuadStripAdjust(8, 4, STRIP_KIND, &block->strip, block->stripSource);
}

void DogfightFightersUpdate(DogfightBlock* block) {
    if (!block) return;
    const float dt = FrameTime;
    // The timers, the music's turn once the first player passes 435, the shots, the launchers.
    block->clock += dt;
    // musicFlagSet lets this happen once per level start, so the flag is not raised again after
    // DogfightMusicHook has cleared it.
    if (block->progress[0] > DOGFIGHT_PROGRESS_C && !block->musicFlagSet) {
        block->musicFlagSet = 1;
        DynamicMusicLevel.flag = 1;
    }
    block->ramp += dt * block->rampRate;
    // Shots move before the fighters are updated, so a shot added by a fighter below first moves
    // on the next frame. A fighter launched here gets its first update in this same frame.
    ShotsUpdate(block->shots, dt);
    LaunchersUpdate(block, dt);
    // The fighters in table order.
    for (DogfightFighter& fighter : block->fighters)
        if (fighter.active) DogfightFighterUpdate(block, &fighter, block->shots);
    // The doors (an open door stays open; opening it again does nothing).
    const float lead = block->progress[0] > block->progress[1] ? block->progress[0] : block->progress[1];
    // One door is opened per frame at most. Past C the B door gets its call only if there is no C
    // door.
    if (lead > DOGFIGHT_PROGRESS_C && block->doorC)
        OpenLevelObject(nullptr, block->doorC, 0, 1, 0);
    else if (lead > DOGFIGHT_PROGRESS_B && block->doorB)
        OpenLevelObject(nullptr, block->doorB, 0, 1, 0);
    // The shake.
    if (WorldInfo && WorldInfo->areaNumber == DOGFIGHT_AREA_SHAKE) DogfightProximityShake();
}

int DogfightShotSpawn(const ZeMtx* matrix, int, DogfightShot* shots, const ZeVec4* motion, float life, int heavy,
                      int type) {
    if (!matrix || !shots || !motion) return 0;
    DogfightShot* shot = nullptr;
    for (int i = 0; i < DOGFIGHT_SHOTS && !shot; ++i)
        if (!shots[i].active) shot = &shots[i];
    DogfightBlock* block = Block();
    // With the table full the shot is dropped without a sound and the result is 0; the warning is
    // given once until DogfightLevelInit clears its bit.
    if (!shot) {
        if (block && !(block->fullReported & DOGFIGHT_FULL_SHOTS))
            ZE_WARNING("DogfightShotSpawn - all %d shots are flying; a shot is dropped", DOGFIGHT_SHOTS);
        if (block) block->fullReported |= DOGFIGHT_FULL_SHOTS;
        return 0;
    }
    const ZeVec3 origin = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    if (GameCamera && type >= DOGFIGHT_TYPE_FIRST && type <= DOGFIGHT_TYPE_LAST &&
        ZeVec3DistSqr(&GameCamera->position, &origin, nullptr) < GUN_SOUND_RANGE_SQ) {
        // The first two fighter types have a gun sound each, and the remaining types up to
        // DOGFIGHT_TYPE_LAST share the third.
        const int sound = type == DOGFIGHT_TYPE_FIRST ? 0 : type == DOGFIGHT_TYPE_FIRST + 1 ? 1 : 2;
        PlaySfxByName(DogfightContentNames.gunSounds[sound], &origin.x);
    }
    shot->life = life;
    shot->matrix = *matrix;
    // A quarter turn in place about the shot's own x axis.
    ZeMtxRotateA(&shot->matrix, 16384);
    // The position is put back after the rotation, so the shot starts exactly where the given
    // matrix lies.
    shot->matrix.m[3][0] = origin.x;
    shot->matrix.m[3][1] = origin.y;
    shot->matrix.m[3][2] = origin.z;
    shot->motion = *motion;
    shot->heavy = heavy;
    shot->type = int16_t(type);
    shot->active = 1;
    return 1;
}

void DogfightProximityShake() {
    DogfightBlock* block = Block();
    if (!block) return;
    const GameObject* first = PlayerSlots[0];
    // The second slot stands in when the first is empty or not flagged as a player. If it is null
    // too, the probes are left out, but the timed shake below still runs.
    const GameObject* source = first && (first->stateFlags & GOS_PLAYER) ? first : PlayerSlots[1];
    if (source) {
        // Twelve probes: along each axis both ways, and the same six turned by 45 degrees.
        ZeMtx turn;
        const int angles[3] = {8192, 8192, 0};
        ZeMtxFromAngles(&turn, angles);
        float nearest = DOGFIGHT_SHAKE_RANGE;
        for (int i = 0; i < 12; ++i) {
            // Pairs of i share an axis and the odd one points backwards: i = 9 gives 9 % 6 = 3, so
            // axis 1 with sign -1, and it is turned because i is at least 6.
            const int axis = (i % 6) / 2;
            const float sign = i % 2 ? -1.0f : 1.0f;
            ZeVec3 probe = {axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
            if (i >= 6) ZeVec3MtxRotate(&probe, &probe, &turn);
            ZeVec3Scale(&probe, &probe, DOGFIGHT_SHAKE_RANGE);
            float fraction = 1.0f;
            if (TerrainSphereSweep(&source->pos, &probe, 0.5f, &fraction, nullptr)) {
                // The sweep's fraction is the part of the probe covered before the hit, so half of
                // it means half the range.
                const float distance = DOGFIGHT_SHAKE_RANGE * fraction;
                if (distance < nearest) nearest = distance;
            }
        }
        float shake[3], rumble;
        // If no probe hit, nearest still equals the range and DogfightShakeValues returns 0, so
        // there is no shake.
        if (DogfightShakeValues(nearest, block->shakeOffset, shake, &rumble)) {
            if (GameCamera) GameCameraShake(GameCamera, shake[0], shake[1], shake[2]);
            PadRumbleAllPlayers(rumble, 0.0f);
        }
    }
    // Counts down whether or not geometry is near; below zero it gives a fixed shake and draws a
    // new wait.
    block->shakeCountdown -= FrameTime;
    if (block->shakeCountdown < 0.0f) {
        if (GameCamera) GameCameraShake(GameCamera, 0.2f, 2.0f, 1.0f);
        PadRumbleAllPlayers(0.3f, 0.0f);
        block->shakeCountdown = ZeRandFloat() * 10.0f + 3.0f;
    }
}

int DogfightShakeValues(float distance, float offset, float shake[3], float* rumble) {
    // Written as a negated less-than so that a NaN distance is turned away too. The outputs are
    // not touched then.
    if (!(distance < DOGFIGHT_SHAKE_RANGE)) return 0;
    // s rises from 0 at the range's edge to 1 at contact. At half the range, shake[0] is 0.25 plus
    // the offset, shake[2] is 3.5 and the rumble 0.25; from s = 0.7 on the rumble stays at 0.35.
    const float s = 1.0f - distance / DOGFIGHT_SHAKE_RANGE;
    shake[0] = s * 0.5f + offset;
    shake[1] = 0.2f;
    shake[2] = s * 5.0f + 1.0f;
    *rumble = s * 0.5f < 0.35f ? s * 0.5f : 0.35f;
    return 1;
}

void DogfightQuadStripAdjust(int rows, int columns, int kind, const DogfightStripRecord* record,
                             DogfightStripSource* source) {
    if (kind != STRIP_KIND || !record || !source || rows <= 0 || columns <= 0) return;
    for (ZeVec3* stream : source->corners)
        if (!stream) return;
    const int quads = source->quadCount;
    const int first = record->firstQuad;
    if (first < 0 || first >= quads) return;
    // The diagonals run from corner 0 to corner 2 and from corner 3 to corner 1; the signs used to
    // rebuild the corners rely on these directions.
    auto diagonals = [&](int q, ZeVec3* d1, ZeVec3* d2) {
        ZeVec3Sub(d1, &source->corners[2][q], &source->corners[0][q]);
        ZeVec3Sub(d2, &source->corners[1][q], &source->corners[3][q]);
    };
    ZeVec3 firstD1, firstD2;
    diagonals(first, &firstD1, &firstD2);
    const ZeVec3 zero = {0.0f, 0.0f, 0.0f};
    // Measured before the loop, because the loop rewrites the first quad's corners as well and the
    // later quads still need its old size.
    const float firstLength1 = ZeVec3Dist(&firstD1, &zero, nullptr);
    const float firstLength2 = ZeVec3Dist(&firstD2, &zero, nullptr);
    if (!(firstLength1 > 0.0f) || !(firstLength2 > 0.0f)) return;
    const int count = rows * columns;
    // The window is centred on the first quad. With 8 rows, 4 columns and first = 10 it runs from
    // -6 to 26. The end is worked out before the start is raised to 0, so the window gets shorter
    // and does not shift.
    int start = first - count / 2;
    int end = start + count;
    if (start < 0) start = 0;
    if (end > quads) end = quads;
    for (int q = start; q < end; ++q) {
        ZeVec3 centre = zero;
        for (ZeVec3* stream : source->corners) ZeVec3Add(&centre, &centre, &stream[q]);
        ZeVec3Scale(&centre, &centre, 0.25f);
        ZeVec3 d1, d2;
        diagonals(q, &d1, &d2);
        // The ratio is the quad's diagonal against the first quad's, times the record's scale.
        float ratio1 = ZeVec3Normalise(&d1, &d1) * record->scale / firstLength1;
        float ratio2 = ZeVec3Normalise(&d2, &d2) * record->scale / firstLength2;
        if (ratio1 > STRIP_RATIO_MAX) ratio1 = STRIP_RATIO_MAX;
        if (ratio2 > STRIP_RATIO_MAX) ratio2 = STRIP_RATIO_MAX;
        // A longer diagonal gives a smaller divisor and so a wider quad: a ratio of 0.5 gives a =
        // 7.5 and b = 4.8.
        const float a = STRIP_K1 / (1.0f - ratio1);
        const float b = STRIP_K2 / (1.0f - ratio2);
        // Each row holds the signs of d1 and d2 for one corner: corner 0 is centre - a * d1 + b *
        // d2 and corner 2 lies opposite. The corners are overwritten in place, which is why the
        // centre and diagonals are read first.
        const float signs[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
        for (int c = 0; c < 4; ++c)
            source->corners[c][q] = {centre.x + signs[c][0] * a * d1.x + signs[c][1] * b * d2.x,
                                     centre.y + signs[c][0] * a * d1.y + signs[c][1] * b * d2.y,
                                     centre.z + signs[c][0] * a * d1.z + signs[c][1] * b * d2.z};
    }
}

int DogfightBoltHit(const ZeVec3* points, float radius) {
    DogfightBlock* block = Block();
    if (!block || !points) return 0;
    // A negative radius counts as 0, so the reach is never less than DOGFIGHT_BOLT_HIT_RANGE.
    const float reach = DOGFIGHT_BOLT_HIT_RANGE + (radius > 0.0f ? radius : 0.0f);
    for (DogfightFighter& fighter : block->fighters) {
        if (!fighter.active) continue;
        const ZeVec3 position = {fighter.matrix.m[3][0], fighter.matrix.m[3][1], fighter.matrix.m[3][2]};
        // Any of the three points within reach is enough. The first such fighter in table order
        // takes the hit, even if another is nearer, and damageTimer marks it.
        for (int i = 0; i < 3; ++i)
            if (ZeVec3DistSqr(&points[i], &position, nullptr) < reach * reach) {
                fighter.damageTimer = 1;
                return 1;
            }
    }
    return 0;
}
