// Shock waves: four slots of growing spheres and rings, their update and their two tests.
#include "actors/combat/shockwave.h"

#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/terrain/terrainhit.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

// Keeps up to four waves that grow from a point and act on what they reach. ShockWaveStart fills a
// slot whose time has run out, and TimedRampSlotsUpdate then advances each running wave and calls
// its callback, which may be ShockWaveHit for a sphere or ShockWaveRingHit for a ring. Both tests
// take the current size from ShockWaveRadius and record their victims in the wave's hit mask, so a
// wave that touches a character over many frames hurts it once. A slot counts as free as soon as
// its time reaches its duration.
constexpr float KNOCKBACK = 2.0f;
constexpr int AREA_STOPS = 10;  // its waves take a point, stop the character and show an effect
constexpr int AREA_STOP_EFFECT = 64;
constexpr int LEVEL_ALL_SIDES = 114;
constexpr int TYPE_NEUTRAL_HIT = 43;  // the one neutral type rings hit

// Zeroed slots have time and duration both 0 and so already count as finished, free for
// ShockWaveStart.
ShockWave s_waves[SHOCK_WAVE_SLOTS];

// One bit for each object index: index 5 is the bit of value 32. The mask has 64 bits, so indices
// have to stay below 64.
bool InMask(const ShockWave* wave, const GameObject* object) { return (wave->hitMask >> object->index) & 1u; }
void Mark(ShockWave* wave, const GameObject* object) { wave->hitMask |= uint64_t{1} << object->index; }

// A character just hit or just respawned takes no damage while either timer runs.
bool Timed(const GameObject* object) { return object->hitTimer > 0.0f || object->respawnGlow > 0.0f; }

// The object lies in the wave's box and touches its sphere.
bool Touches(const ShockWave* wave, const GameObject* object, float radius) {
    ZeVec3 min, max;
    CombatObjectBox(object, &min, &max);
    const ZeVec3& c = wave->centre;
    // The cheap box test comes first and the sphere test settles the corners: with radius 1, a
    // point 0.9 off in both x and z passes the box but lies 1.27 from the centre.
    if (max.x < c.x - radius || min.x > c.x + radius || max.y < c.y - radius || min.y > c.y + radius ||
        max.z < c.z - radius || min.z > c.z + radius)
        return false;
    const HitShape body = {HIT_SHAPE_BOX, {}, 0.0f, min, max};
    return SphereHitTest(&c, radius, &body);
}

// Party members are hit by owners outside the party and the others by party owners; everyone in level
// 114.
bool OtherSide(const GameObject* owner, const GameObject* object) {
    if (WorldInfo && WorldInfo->levelNumber == LEVEL_ALL_SIDES) return true;
    // A party slot of 0xff means outside the party. Owner 0 and object 0xff are opponents; two
    // objects with 0xff, or two party members, are not.
    return (owner->partySlot != 0xff) != (object->partySlot != 0xff);
}

}  // namespace

ShockWave* ShockWaveSlots() { return s_waves; }

void ShockWavesReset() {
    for (ShockWave& wave : s_waves) wave = ShockWave{};
}

// Grows linearly: radius 1.5 over 0.4 s is 0.375 after 0.1 s. A wave without a duration has its
// full radius, which also avoids a division by zero.
float ShockWaveRadius(const ShockWave* wave) {
    return wave->duration > 0.0f ? wave->radius * wave->time / wave->duration : wave->radius;
}

int ShockWaveStart(GameObject* owner, ShockWaveCallback callback, const ZeVec3* centre, float radius, float duration,
                   int ringAngle, int ringEffect, int knockback) {
    if (!centre) return -1;
    for (int slot = 0; slot < SHOCK_WAVE_SLOTS; ++slot) {
        ShockWave& wave = s_waves[slot];
        // A wave started with duration 0 counts as finished at once: the update passes over it and
        // the next start may take its slot.
        if (wave.time < wave.duration) continue;  // still growing
        wave = ShockWave{};
        wave.owner = owner;
        wave.callback = callback;
        // The centre is copied, so the caller's vector may be a local; the owner is kept as a
        // pointer and checked again on each update.
        wave.centre = *centre;
        wave.radius = radius;
        wave.duration = duration;
        wave.ringAngle = static_cast<uint16_t>(ringAngle);
        wave.ringEffect = static_cast<uint8_t>(ringEffect);
        wave.knockback = static_cast<uint8_t>(knockback ? 1 : 0);
        return slot;
    }
    ZE_WARNING("ShockWaveStart: all %d shock waves are busy", SHOCK_WAVE_SLOTS);
    return -1;
}

void TimedRampSlotsUpdate() {
    for (ShockWave& wave : s_waves) {
        if (wave.time >= wave.duration) continue;  // finished: left as it is
        wave.time += FrameTime;
        // The step that completes the growth makes no callback, so the last test is just short of
        // full size. With a duration of 0.4 s and steps of 0.125 s there are three calls, at
        // 0.125, 0.25 and 0.375 s.
        if (wave.time >= wave.duration) {
            wave.time = wave.duration;
            continue;
        }
        // Cleared before the callback so that it does not see a dead owner. A ring then does
        // nothing more but keeps its slot until its time is out.
        if (wave.owner && !CombatLive(wave.owner)) wave.owner = nullptr;
        if (wave.callback) wave.callback(&wave);
    }
}

// Takes no notice of the owner: each live character in the sphere is affected, the owner included,
// and the damage is dealt without an attacker.
void ShockWaveHit(ShockWave* wave) {
    if (!wave || !GameObjectTable) return;
    const float radius = ShockWaveRadius(wave);
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!CombatLive(object)) continue;
        const bool mayDamage = !Timed(object) && !(object->flagsB & GOB_INVULNERABLE) && !InMask(wave, object);
        // A knock-back wave still pushes characters it may not hurt, such as those it has already
        // hit; other waves can skip them before the costlier touch test.
        if (!wave->knockback && !mayDamage) continue;
        if (!Touches(wave, object, radius)) continue;
        if (wave->knockback) {
            ZeVec3 away = {object->pos.x - wave->centre.x, 0.0f, object->pos.z - wave->centre.z};
            // A character exactly at the centre has no direction away from it, so a random one is
            // taken.
            if (ZeVec3Normalise(&away, &away) <= 0.0f) {
                const int angle = GameRand();
                away = {ZeSin(angle), 0.0f, ZeCos(angle)};
            }
            // The push is set, not added, so repeated calls while the wave grows do not pile it
            // up.
            object->push.x = away.x * KNOCKBACK;
            object->push.z = away.z * KNOCKBACK;
        }
        if (!mayDamage) continue;
        // Marked before the outcome is known, so a shield or a character without health also uses
        // up the wave's one hit.
        Mark(wave, object);
        const bool player = object->stateFlags & GOS_PLAYER;
        int result = DAMAGE_NONE;
        if (CharacterShieldBlock(object)) {
            result = CharacterDamage(nullptr, object, 1);
        } else if (object->health > 0) {
            int amount = 1;
            if (!wave->knockback) {
                const bool stops = WorldInfo && WorldInfo->areaNumber == AREA_STOPS;
                // Waves without knock-back pass 1 for a player under onePointRule and for everyone
                // in area 10, otherwise -1.
                amount = (player && GameCombatTuning.onePointRule) || stops ? 1 : -1;
                if (stops) {
                    object->vel.x = object->vel.z = 0.0f;
                    EffectSpawn(WorldInfo->effects, AREA_STOP_EFFECT, &object->pos);
                }
            }
            result = CharacterDamage(nullptr, object, amount);
        }
        if (result != DAMAGE_NONE && result != DAMAGE_KILLED && player) PlayerHitFeedback(object, 0.5f);
    }
}

void ShockWaveRingHit(ShockWave* wave) {
    if (!wave || !wave->owner) return;  // a ring needs its owner
    GameObject* owner = wave->owner;
    const float radius = ShockWaveRadius(wave);
    // The ring effects round the centre.
    const int count = GameCombatTuning.ringCount;
    if (count > 0 && WorldInfo) {
        const float height = wave->duration > 0.0f ? GameCombatTuning.ringHeight * wave->time / wave->duration : 0.0f;
        for (int k = 0; k < count; ++k) {
            // Spreads the effects evenly over 65536 steps: a count of 8 puts them 8192 steps, or
            // 45 degrees, apart, starting at ringAngle.
            const int angle = wave->ringAngle + k * (65536 / count);
            const ZeVec3 point = {wave->centre.x + radius * ZeSin(angle), wave->centre.y + height,
                                  wave->centre.z + radius * ZeCos(angle)};
            EffectSpawn(WorldInfo->effects, wave->ringEffect, &point);
        }
    }
    // The first opponent the ring reaches.
    const int device = CombatDevice(owner);
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        // The mask is tested first, so opponents hit on earlier frames are passed over and the
        // next one gets its turn.
        if (InMask(wave, object) || !CombatLive(object) || object == owner || !OtherSide(owner, object)) continue;
        if (Timed(object) || (object->flagsB & GOB_INVULNERABLE)) continue;
        if ((object->kindFlags & GOK_NEUTRAL) && object->typeNumber != TYPE_NEUTRAL_HIT) continue;
        if (!Touches(wave, object, radius)) continue;
        Mark(wave, object);
        if (object->carryState) {
            // A carrying character takes the carried hit in place of shield and damage. Otherwise
            // a blocking shield ends the test before any damage is dealt, and the rumble comes
            // only with a kill.
            CharacterCarriedHit(owner, object, object->control.stanceByte);
        } else if (!CharacterShieldBlock(object) && CharacterDamage(owner, object, 1) == DAMAGE_KILLED) {
            PadRumble(device, 0.5f);
        }
        PadShake(device, 0.1f);
        // One opponent a call: the world and the parts are tested only on frames where no
        // character was hit.
        return;
    }
    // The world.
    const ZeVec3 box[2] = {{wave->centre.x - radius, wave->centre.y - radius, wave->centre.z - radius},
                           {wave->centre.x + radius, wave->centre.y + radius, wave->centre.z + radius}};
    if (WaveHitWorld(owner, &wave->centre, 1, radius, box, 0, 0, 2)) PadShake(device, 0.1f);
    // Boulders and thrown force objects, as a full-width bolt at the centre.
    Bolt probe{};
    // A temporary bolt lets the ring reuse the bolts' part test. All three points are the centre,
    // so it has no length and its reach comes from the radius and the box.
    probe.shooter = owner;
    probe.position = wave->centre;
    probe.fullWidth = 1;
    probe.active = 1;
    probe.impactEffect = static_cast<int8_t>(wave->ringEffect);
    const ZeVec3 points[3] = {wave->centre, wave->centre, wave->centre};
    BoltHitParts(&probe, points, &box[0], &box[1], radius);
}
