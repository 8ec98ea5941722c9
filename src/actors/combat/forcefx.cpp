// Force powers and weapon effects: the lightning and its cast, the freeze and its hint, the force marker,
// the blades' colours, trails and lights, the zip-up points and the per-player combat factors.
#include "actors/combat/forcefx.h"

#include "actors/chartypes.h"
#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/render/zerndr.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zespecial.h"
#include "frontend/hud/hud.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Runs the frame steps of lightning, freeze, force marker, blades and zip-up points, keeping their
// state mostly in each character's control record. A lightning cast spawns parts whose move
// callback homes in on the target and deals the damage. The marker's update fades its level and
// stores a centre and size, which the draw step reads later. Blades are updated one at a time,
// blade 0 first, because its call sets the light bits the other blades read.
float PlayerCombatFactor[2] = {1.0f, 1.0f};
int PlayerCombatWords[2][2];

namespace {

constexpr float LIGHTNING_INTERVAL = 0.25f;  // seconds between the bolts of a cast
constexpr float LIGHTNING_LIFE = 2.0f;
// Compared with a squared distance, so it stands for half a unit; LIGHTNING_REACH below is a plain
// distance.
constexpr float LIGHTNING_LEFT_SQ = 0.25f;  // squared distance from the caster that counts as left
constexpr float LIGHTNING_REACH = 0.25f;    // a bolt this near its target's aim point strikes
constexpr const char* LIGHTNING_PARTICLES = "lightning";
constexpr const char* LIGHTNING_LOOP = "ForceLightningLoop";
constexpr float FREEZE_TIME = 3.0f;
constexpr int FREEZE_HINT = 619;
constexpr float MARKER_FADE_CLEAR = -0.1f;
constexpr float MARKER_DELAY = 0.2f;
constexpr int MARKER_SLOT = 282;  // + the player word
constexpr int ZIPUP_MARKER_SLOT = 284;
constexpr int BLADE_OVERRIDE_CLASS = 35, BLADE_OVERRIDE_INDEX = 4;
constexpr int BLADE_SPECIAL_CLASS = 15, BLADE_SPECIAL_INDEX = 2;
constexpr float BLADE_LIGHT_INNER = 0.5f, BLADE_LIGHT_OUTER = 1.5f;

ZeVec3 Lerp(const ZeVec3& a, const ZeVec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The lightning's aim point on its target by the part's target-point bits: one of the three low bits moves
// it halfway to the head, two or three take the head.
ZeVec3 LightningAim(const Part* part) {
    const ZeVec3 body = CharacterAimPoint(part->target, 0), head = CharacterAimPoint(part->target, 1);
    // Of the eight possible values, 0 aims at the body, the three with one bit (1, 2, 4) halfway
    // up, and the four others (3, 5, 6, 7) at the head.
    const int bits = part->targetPoints & 7;
    const int count = (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1);
    return count == 0 ? body : count == 1 ? Lerp(body, head, 0.5f) : head;
}

// Compares addresses only and never reads through the pointer, so a target kept from a world no
// longer loaded can be asked about. It says nothing of the object's own state.
bool ForceObjectInWorld(const void* target) {
    int count = 0;
    const ForceObject* list = ForceObjectList(WorldInfo, &count);
    const ForceObject* object = static_cast<const ForceObject*>(target);
    return list && object >= list && object < list + count;
}

// A marker target still in play: a live character, or a force object of the playing world.
bool MarkerTargetValid(const void* target, int kind) {
    if (!target) return false;
    // The kind tells what the untyped target points to, so the two must always be changed
    // together; a character target read as a force object would fail the range test and be
    // dropped.
    if (kind == COMBAT_MARKER_CHARACTER || kind == COMBAT_MARKER_BOXED)
        return CombatLive(static_cast<const GameObject*>(target));
    return ForceObjectInWorld(target);
}

// Leaves markerDelay alone; the update sets it itself after clearing.
void MarkerClear(CharacterControl& control) {
    control.markerLevel = control.markerTargetLevel = control.markerHold = 0.0f;
    control.markerTarget = control.markerNext = nullptr;
    control.markerKind = control.markerNextKind = COMBAT_MARKER_NONE;
}

// Only widens, so min and max must already hold a real point before the first call.
void BoxGrow(ZeVec3* min, ZeVec3* max, const ZeVec3& p) {
    min->x = p.x < min->x ? p.x : min->x;
    min->y = p.y < min->y ? p.y : min->y;
    min->z = p.z < min->z ? p.z : min->z;
    max->x = p.x > max->x ? p.x : max->x;
    max->y = p.y > max->y ? p.y : max->y;
    max->z = p.z > max->z ? p.z : max->z;
}

void ForceObjectBox(const ForceObject* object, ZeVec3* min, ZeVec3* max) {
    *min = {object->centre.x - object->extents.x * 0.5f, object->centre.y - object->extents.y * 0.5f,
            object->centre.z - object->extents.z * 0.5f};
    *max = {object->centre.x + object->extents.x * 0.5f, object->centre.y + object->extents.y * 0.5f,
            object->centre.z + object->extents.z * 0.5f};
}

// The marker's box of a force object: its own, or for one of several pieces the box round the visible
// pieces' centres (round their average centre when any piece is loose); no visible piece: its own box.
void MarkerForceBox(const ForceObject* object, ZeVec3* min, ZeVec3* max) {
    ForceObjectBox(object, min, max);
    const ForceCluster* cluster = object->cluster;
    if (!cluster || cluster->count <= 1) return;
    int visible = 0;
    bool loose = false;
    ZeVec3 sum = {0, 0, 0}, lo = {0, 0, 0}, hi = {0, 0, 0};
    for (int m = 0; m < cluster->count; ++m) {
        const ForceObject* piece = cluster->members[m];
        if (piece->flags & (FOF_USED_UP | FOF_DISABLED)) continue;  // hidden or broken off
        if (piece->flags & FOF_IN_USE) loose = true;
        // The first visible piece seeds the box. Growing from the zeros instead would stretch it
        // to the world's origin.
        if (visible++ == 0) lo = hi = piece->centre;
        BoxGrow(&lo, &hi, piece->centre);
        ZeVec3Add(&sum, &sum, &piece->centre);
    }
    if (!visible) return;
    if (loose) {
        // Loose pieces can drift far apart, so the box keeps the object's own extents and only
        // follows the average centre. Pieces at x 1 and 3 with an x extent of 2 give 1 to 3, and
        // pieces at x 0 and 4 give the same.
        const ZeVec3 average = {sum.x / visible, sum.y / visible, sum.z / visible};
        const ZeVec3 half = {object->extents.x * 0.5f, object->extents.y * 0.5f, object->extents.z * 0.5f};
        *min = {average.x - half.x, average.y - half.y, average.z - half.z};
        *max = {average.x + half.x, average.y + half.y, average.z + half.z};
        return;
    }
    *min = lo;
    *max = hi;
}

// The size of a box for the marker: its largest extent, where an extent more than three times the middle
// one counts as the average of the three.
float MarkerSizeOf(const ZeVec3& min, const ZeVec3& max) {
    float e[3] = {max.x - min.x, max.y - min.y, max.z - min.z};
    float sorted[3] = {e[0], e[1], e[2]};
    // Two bubble passes are enough to order three values; only the middle one is read from the
    // result.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2 - i; ++j)
            if (sorted[j] > sorted[j + 1]) {
                const float t = sorted[j];
                sorted[j] = sorted[j + 1];
                sorted[j + 1] = t;
            }
    const float middle = sorted[1], average = (e[0] + e[1] + e[2]) / 3.0f;
    float largest = 0.0f;
    // Keeps one long side from blowing the marker up. Extents 1, 1 and 10 have the middle 1 and
    // the average 4; 10 is above 3, so it counts as 4 and the size is 4. Extents 2, 3 and 5 stay
    // as they are and give 5.
    for (float extent : e) {
        if (extent > 3.0f * middle) extent = average;
        if (extent > largest) largest = extent;
    }
    return largest;
}

// Alpha goes in the top byte, then red, green and blue: 255, 128, 0 with alpha 64 packs to
// 0x40FF8000.
uint32_t PackColour(const uint8_t* rgb, uint8_t alpha) {
    return (uint32_t{alpha} << 24) | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

int TypeClass(const GameObject* object, int alternative) {
    // Preset to -1 so that a type without a colour class ends up as class 0.
    int colourClass = -1, effect = -1;
    CharacterColourClass(object->typeNumber, &colourClass, &effect, alternative);
    return colourClass < 0 ? 0 : colourClass;
}

// The two ends of blade b: the locators of the type's streak pair b; false without the pair.
bool BladeEnds(const GameObject* object, int blade, ZeVec3* a, ZeVec3* b) {
    if (!object->type || blade < 0 || blade > 3) return false;
    const uint8_t* pair = object->type->params->streakLocators[blade];
    if (pair[0] == CHARACTER_LOCATOR_NONE || pair[1] == CHARACTER_LOCATOR_NONE) return false;
    // CombatLocatorPoint would answer the contact position for a locator out of range, and the
    // blade would then run into the character's body; such a pair counts as no blade instead.
    if (pair[0] >= CONTROL_LOCATORS || pair[1] >= CONTROL_LOCATORS) return false;
    *a = CombatLocatorPoint(object, pair[0]);
    *b = CombatLocatorPoint(object, pair[1]);
    return true;
}

}  // namespace

// --- The lightning ---

ZeVec3 CharacterAimPoint(const GameObject* object, int second) {
    if (!object) return {0.0f, 0.0f, 0.0f};
    if (!second) return object->at;
    // Without a usable head locator the head is taken to be half the height above the contact
    // position.
    const int head = object->type ? int{object->type->params->headLocator} : int{CHARACTER_LOCATOR_NONE};
    if (head != CHARACTER_LOCATOR_NONE && head < CONTROL_LOCATORS) return CombatLocatorPoint(object, head);
    return {object->at.x, object->at.y + object->height * 0.5f, object->at.z};
}

// The distance a bolt still has to go. A missing target answers 0, the same as having arrived, so
// the motion step ends bolts without a target before it asks.
float ForceLightningReach(const Part* part) {
    if (!part || !part->target) return 0.0f;
    const ZeVec3 aim = LightningAim(part);
    const ZeVec3 position = PartPosition(part);
    return ZeVec3Dist(&position, &aim, nullptr);
}

void ForceLightningPartMotion(Part* part, float dt) {
    // Checked at the start of every step, because either character can die or leave play while the
    // bolt flies. The bolt then ends without damage, with 0 passed to PartKill where a strike
    // passes 1.
    if (part->source && !CombatLive(part->source)) part->source = nullptr;
    if (part->target && !CombatLive(part->target)) part->target = nullptr;
    if (!part->source || !part->target) {
        PartKill(part, 0);
        return;
    }
    const ZeVec3 start = PartPosition(part);
    if (!(part->flags & PARTF_THROWN) && ZeVec3DistSqr(&start, &part->source->at, nullptr) > LIGHTNING_LEFT_SQ)
        part->flags |= PARTF_THROWN;  // it has left the caster
    const ZeVec3 aim = LightningAim(part);
    ZeVec3 offset;
    const float distance = ZeVec3Dist(&aim, &start, &offset);
    // The velocity is worked out afresh each step from where the aim point is now, so the bolt
    // turns after a moving target and nothing of its earlier velocity carries over.
    ZeVec3Scale(&part->velocity, &offset, MoveScale(GameCombatTuning.lightningSpeed, distance));
    const ZeVec3 end = {start.x + part->velocity.x * dt, start.y + part->velocity.y * dt,
                        start.z + part->velocity.z * dt};
    PartSetPosition(part, end);
    ObjectSounds.playLoop(LIGHTNING_LOOP, &end.x, 1.0f);
    // The particles of the step, spread evenly along it; the fraction of a particle is kept for the next.
    const int type = DebrisTypeFind(LIGHTNING_PARTICLES);
    if (type >= 0 && part->source->controlPtr) {
        // At 150 a second and steps of 1/60 s, 2.5 particles are due each step: the first emits 2
        // and keeps 0.5, the next reaches 3 and emits 3. The remainder lives in the caster's
        // control record, so all bolts of one caster share it.
        float& carried = part->source->controlPtr->lightningParticles;
        carried += GameCombatTuning.lightningRate * dt;
        const int count = static_cast<int>(carried);
        carried -= static_cast<float>(count);
        for (int k = 0; k < count; ++k) {
            // Counting from k + 1 leaves out the start, which the step before ended on: two
            // particles land halfway and at the end. With a count of 0 the loop does not run, so
            // nothing divides by zero.
            const ZeVec3 point = Lerp(start, end, static_cast<float>(k + 1) / static_cast<float>(count));
            DebrisEmitCount(type, &point, 1, nullptr, nullptr);
        }
    }
    // Measured again from the new position. The bolt ends whether or not the damage counted:
    // CharacterDamage spares a target hit within the last second, so a bolt every 0.25 s does not
    // mean a point every 0.25 s.
    if (ForceLightningReach(part) < LIGHTNING_REACH) {
        CharacterDamage(part->source, part->target, 1);
        PartKill(part, 1);
    }
}

// Meant to be called each frame while a cast may be running; it starts, continues or ends the cast
// according to lightningTarget.
void ForceLightningCast(GameObject* caster) {
    if (!caster || !caster->controlPtr) return;
    CharacterControl& control = *caster->controlPtr;
    if (control.lightningTarget && !CombatLive(control.lightningTarget)) control.lightningTarget = nullptr;
    if (!control.lightningTarget || !CombatLive(caster)) {
        // Only its own action is cleared, so another action that has begun in the meantime is not
        // cut short.
        if (control.action == ACTION_LIGHTNING) control.action = ACTION_NONE;
        control.lightningTarget = nullptr;
        return;
    }
    control.action = ACTION_LIGHTNING;
    // Ending a cast leaves the timer as it is, so a new cast first waits out the rest of the last
    // interval.
    control.lightningTimer -= FrameTime;
    if (control.lightningTimer > 0.0f) return;
    // Set before the spawn, so a cast that finds no free part also waits the full interval before
    // it tries again.
    control.lightningTimer = LIGHTNING_INTERVAL;
    const ZeVec3 still = {0.0f, 0.0f, 0.0f};
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.positionSource = &caster->at;
    // A bolt starts at rest because its move callback sets the velocity itself on every step.
    desc.velocity = &still;
    desc.gravity = 0.0f;
    desc.flags = PARTF_IGNORE_TERRAIN | PARTF_KEEP_OFF_SCREEN;
    desc.life = LIGHTNING_LIFE;
    desc.callbacks.move = ForceLightningPartMotion;
    Part* part = PartSpawn(&desc);
    if (!part) return;  // no slot: this bolt is not cast
    // Both links must be in place before the part first moves, since the motion step kills a bolt
    // that lacks either.
    part->source = caster;
    part->target = control.lightningTarget;
    part->targetPoints = static_cast<uint8_t>(GameRand() & 7);
}

// --- The freeze ---

void ForceFreezeNotify(GameObject* object, GameObject* frozen) {
    if (!object || !object->controlPtr || !frozen) return;
    CharacterControl& control = *object->controlPtr;
    // One frozen target at a time: a further call while one is held is ignored and does not
    // lengthen the freeze.
    if (control.action == ACTION_GRABBING || control.frozenTarget) return;
    control.frozenTarget = frozen;
    control.freezeTime = FREEZE_TIME;
    CreatureStun(frozen, FREEZE_TIME);
    // The hint, in story play with one player, until the level marks it complete.
    if (!FreePlay && !LeadCharacter2) {
        static const HudMessage* const hint = HudMessageFind(FREEZE_HINT);  // looked up once
        if (hint && !HintIsComplete(FREEZE_HINT)) ShowMessageText(FREEZE_HINT, 0);
    }
}

void ForceFreezeUpdate(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    if (!control.frozenTarget) return;
    control.freezeTime -= FrameTime;
    // The release drops only this character's link and timer. The stun was given its own equal
    // time when the freeze began and is not ended here.
    if (control.freezeTime <= 0.0f || !CombatLive(control.frozenTarget)) ForceFreezeRelease(object);
}

void ForceFreezeRelease(GameObject* object) {
    if (!object || !object->controlPtr) return;
    object->controlPtr->frozenTarget = nullptr;
    object->controlPtr->freezeTime = 0.0f;
}

// --- The force marker ---

void ForceTargetMarkerUpdate(GameObject* object, int playerWord) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    control.markerPlayer = static_cast<int16_t>(playerWord);
    // A dead character, or a ScreenFade above -0.1, wipes the marker and restarts the delay, so it
    // can come back no sooner than 0.2 s after play resumes.
    if (object->lifeState != LIFE_ALIVE || ScreenFade > MARKER_FADE_CLEAR) {
        MarkerClear(control);
        control.markerDelay = MARKER_DELAY;
        return;
    }
    if (control.markerDelay > 0.0f) {
        control.markerDelay -= FrameTime;
        return;
    }
    // The old target is kept while the marker fades, for many frames, so it has to be checked
    // again before anything reads it.
    if (!MarkerTargetValid(control.markerTarget, control.markerKind)) {
        control.markerTarget = nullptr;
        control.markerKind = COMBAT_MARKER_NONE;
    }
    // The search: the force object the character would take now.
    control.markerNext = control.forceCandidate;
    control.markerNextKind = control.forceCandidate ? COMBAT_MARKER_FORCE : COMBAT_MARKER_NONE;
    // The target changes only once the level is at zero: the marker fades out where it was before
    // it appears on the next object, and never jumps between them.
    if (control.markerLevel <= 0.0f) {
        control.markerTarget = control.markerNext;
        control.markerKind = control.markerNextKind;
    }
    const float full = GameCombatTuning.markerFull;
    if (control.markerTarget && control.markerTarget == control.markerNext) {
        control.markerTargetLevel = full;
    } else if (control.markerLevel >= full && control.markerHold > 0.0f) {
        control.markerHold -= FrameTime;
        control.markerTargetLevel = full;
    } else {
        control.markerTargetLevel = 0.0f;
    }
    const bool wasFull = control.markerLevel >= full;
    if (control.markerLevel < control.markerTargetLevel) {
        // Rises by 1 a second and falls by half that: with a full level of 0.1, fading in takes
        // 0.1 s, and after the 0.333 s hold fading out takes 0.2 s. The clamps stop the level from
        // overshooting and swinging about its goal.
        control.markerLevel += FrameTime;
        if (control.markerLevel > control.markerTargetLevel) control.markerLevel = control.markerTargetLevel;
    } else if (control.markerLevel > control.markerTargetLevel) {
        control.markerLevel -= FrameTime * 0.5f;
        if (control.markerLevel < control.markerTargetLevel) control.markerLevel = control.markerTargetLevel;
    }
    if (control.markerLevel < 0.0f) control.markerLevel = 0.0f;
    // The hold is refilled only on the frame the level arrives at full. A target lost and found
    // again while the level stays full goes on with what was left.
    if (!wasFull && control.markerLevel >= full) control.markerHold = GameCombatTuning.markerHold;
    if (control.markerLevel <= 0.0f || playerWord < 0 || playerWord > 1 || !GameSpecialSlot(MARKER_SLOT + playerWord))
        return;
    ForceMarkerPlace(&control);
}

void ForceMarkerPlace(CharacterControl* marker) {
    CharacterControl& control = *marker;
    if (!control.markerTarget) return;
    ZeVec3 min, max;
    if (control.markerKind == COMBAT_MARKER_CHARACTER) {
        const GameObject* character = static_cast<const GameObject*>(control.markerTarget);
        min = max = character->at;
        // The box spans just the contact position and the head, so it can be flat on two axes.
        // With extents 0, 0.9 and 0 the middle one is 0, so the height counts as the average 0.3
        // and the size becomes 0.3375.
        BoxGrow(&min, &max, CharacterAimPoint(character, 1));
    } else if (control.markerKind == COMBAT_MARKER_BOXED) {
        CombatObjectBox(static_cast<const GameObject*>(control.markerTarget), &min, &max);
    } else {
        MarkerForceBox(static_cast<const ForceObject*>(control.markerTarget), &min, &max);
    }
    control.markerCentre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
    // The factor enlarges the marker a little and the next line caps it: 0.8 becomes 0.9, while
    // 1.0 would become 1.125 and is held at 1.0.
    const float size = MarkerSizeOf(min, max) * GameCombatTuning.markerSizeFactor;
    control.markerSize = size > 1.0f ? 1.0f : size;
}

void ForceMarkersDraw() {
    for (int p = 0; p < 2; ++p) {
        const GameObject* character = PlayerSlots[p];
        if (!character || !character->controlPtr) continue;
        const CharacterControl& control = *character->controlPtr;
        const ZeSpecial* marker = GameSpecialSlot(MARKER_SLOT + p);
        // markerPlayer is the slot number of the last update. A character that has since moved to
        // the other slot is not drawn until it is updated there.
        if (!marker || control.markerLevel <= 0.0f || !control.markerTarget || control.markerPlayer != p) continue;
        ZeMtx matrix;
        ZeMtxIdentity(&matrix);
        const ZeVec3 scale = {control.markerSize, control.markerSize, control.markerSize};
        ZeMtxPreScale(&matrix, &scale);
        ZeMtxTranslate(&matrix, &control.markerCentre);
        const float full = GameCombatTuning.markerFull;
        // The level becomes an opacity relative to full: 0.05 of 0.1 draws at one half. A full
        // level of 0 would divide by zero, so it draws opaque.
        ZeSpecialDrawAlpha(const_cast<ZeSpecial*>(marker), &matrix, full > 0.0f ? control.markerLevel / full : 1.0f);
    }
}

// --- Blades ---

int BladeColourIndex(const unsigned char rgb[3]) {
    // Only strict comparisons count. Red alone on top gives 1, green alone on top 2, green alone
    // at the bottom 4, and everything else 3, ties and greys included: 0, 0, 255 gives 3, while
    // 160, 0, 255 gives 4.
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    if (r > g && r > b) return 1;
    if (g > r && g > b) return 2;
    if (g < r && g < b) return 4;
    return 3;
}

// Updates one blade and answers its length, or 0 when it does not show. Call it for blade 0 before
// the others in a frame: only that call changes bladeLit, which all the blades share.
float SaberBladeUpdate(GameObject* object, int blade) {
    if (!object || !object->controlPtr) return 0.0f;
    CharacterControl& control = *object->controlPtr;
    // A blade not yet fully out shows nothing and leaves no trail.
    if (control.weaponScale < 1.0f) {
        if (blade == 0) control.bladeLit = 0;
        return 0.0f;
    }
    if (blade == 0) {
        const int action = control.action;
        if (action == ACTION_MELEE && control.queued) control.deflectDone = 1;
        const bool trails = (action == 0 && (control.jumpState == 2 || control.jumpState == 4)) || action == 4 ||
                            action == 19 || (action == 14 && object->typeNumber != 6) || action == 15 ||
                            (action == 36 && control.subState == 1);
        control.bladeLit |= BLADE_SHOWS;
        if (trails)
            control.bladeLit |= BLADE_TRAILS;
        else if (action != ACTION_MELEE)
            control.bladeLit &= static_cast<uint8_t>(~BLADE_TRAILS);
    }
    ZeVec3 a, b;
    if (!BladeEnds(object, blade, &a, &b)) return 0.0f;
    if (control.bladeLit & BLADE_TRAILS) {
        int colourClass;
        int index = 0;
        const bool marked = object->markByte != 0xff;
        // The order decides: the override beats the special blades, which beat the type's own
        // colour class. An index left at 0 is worked out from the colour below.
        if (GameCombatTuning.bladeColourOverride) {
            colourClass = BLADE_OVERRIDE_CLASS;
            index = BLADE_OVERRIDE_INDEX;
        } else if ((object->typeNumber == 74 && (blade == 1 || blade == 2)) ||
                   (object->typeNumber == 117 && (object->flagsA & GOA_BOSS)) || marked) {
            colourClass = BLADE_SPECIAL_CLASS;
            index = BLADE_SPECIAL_INDEX;
        } else {
            colourClass = TypeClass(object, 0);
        }
        const uint8_t* rgb = CharacterClassColour(colourClass);
        // Zero means not yet chosen. Once set, the index stays, even if the trail colour picked
        // above changes later.
        if (!control.bladeColour[blade])
            control.bladeColour[blade] = static_cast<uint8_t>(index ? index : BladeColourIndex(rgb));
        if ((object->stateFlags & GOS_PLAYER) || object->typeNumber == 113) {
            // The type pointer needs no check here, since BladeEnds has already turned away an
            // object without one.
            const CharacterParams& params = *object->type->params;
            const uint32_t colour = PackColour(rgb, params.streakColour[3]);
            TrailSegmentAdd(&control.bladeTrails[blade][0], &a, &b, colour, 1, params.streakTime, 0, nullptr, nullptr);
            // A second trail mirrors the blade in the surface below: with the surface at 1.0, an
            // end at 1.5 is mirrored to 0.5. Both ends must be above it, or part of the reflection
            // would rise over the surface.
            if (object->surfaceY != GAME_OBJECT_NO_HEIGHT && a.y > object->surfaceY && b.y > object->surfaceY) {
                const ZeVec3 ma = {a.x, 2.0f * object->surfaceY - a.y, a.z};
                const ZeVec3 mb = {b.x, 2.0f * object->surfaceY - b.y, b.z};
                TrailSegmentAdd(&control.bladeTrails[blade][1], &ma, &mb, colour, 1, params.streakTime, 0, nullptr,
                                nullptr);
            }
        }
    }
    return (control.bladeLit & (BLADE_SHOWS | BLADE_TRAILS)) ? ZeVec3Dist(&a, &b, nullptr) : 0.0f;
}

void SaberBladeLights(GameObject* object) {
    if (!object || !object->controlPtr || !object->controlPtr->weaponOut) return;
    const int type = object->typeNumber;
    const int blades = type == 74 ? 4 : type == 8 ? 2 : 1;
    for (int blade = 0; blade < blades; ++blade) {
        ZeVec3 a, b;
        if (!BladeEnds(object, blade, &a, &b)) continue;
        int colourClass = TypeClass(object, type == 117 && (object->flagsA & GOA_BOSS));
        // Type 74 carries two colours, the outer pair of blades (0 and 3) in class 2 and the inner
        // pair in class 1.
        if (type == 74) colourClass = blade == 0 || blade == 3 ? 2 : 1;
        const uint8_t* rgb = CharacterClassColour(colourClass);
        const ZeVec3 colour = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
        const ZeVec3 middle = Lerp(a, b, 0.5f);
        // Three lights along each blade, at its ends and middle, so a type 74 with all its blades
        // adds twelve a frame.
        const ZeVec3* points[3] = {&a, &middle, &b};
        for (const ZeVec3* point : points) RtlFrameLightAdd(point, &colour, BLADE_LIGHT_INNER, BLADE_LIGHT_OUTER);
    }
}

// --- Zip-ups ---

void ZipUpsUpdate() {
    if (!WorldInfo || !WorldInfo->zipUps) return;
    for (int i = 0; i < WorldInfo->zipUpCount; ++i) {
        ZipUp& zip = WorldInfo->zipUps[i];
        // Worked out anew on each call, so a zip-up closes again if its force object loses the
        // completed flag. One without a force object is always open.
        zip.state = !zip.forceObject || (zip.forceObject->flags & FOF_COMPLETED) ? 1 : 0;
    }
}

bool ZipUpPointsShown() {
    // One player character able to zip up is enough; in free play an unlocked type with the
    // ability will do as well, even if nobody is playing it.
    for (const GameObject* character : PlayerSlots)
        if (character && character->type && (character->type->flags & CHARF_ZIPUP)) return true;
    if (!FreePlay) return false;
    for (int i = 0; i < UnlockedCharacterCount; ++i) {
        const int type = UnlockedCharacters[i];
        // The bound is tested first because the unlocked number indexes the type table.
        if (type < CHARACTER_TYPE_COUNT && (CharacterTypeTable[type].flags & CHARF_ZIPUP)) return true;
    }
    return false;
}

void ZipUpPointsDraw(struct WorldInfo* world) {
    // Only the playing world is drawn, because ZipUpsUpdate refreshes the states of that world
    // alone.
    if (!world || !world->zipUps || !world->zipUpCount || world != WorldInfo) return;
    const ZeSpecial* marker = GameSpecialSlot(ZIPUP_MARKER_SLOT);
    if (!marker || !ZipUpPointsShown()) return;
    for (int i = 0; i < world->zipUpCount; ++i) {
        const ZipUp& zip = world->zipUps[i];
        if (!zip.state || !zip.spline) continue;
        ZeMtx matrix;
        ZeMtxIdentity(&matrix);
        const ZeVec3 first = ZeSplinePoint(zip.spline, 0);
        ZeMtxTranslate(&matrix, &first);
        ZeSpecialDrawAlpha(const_cast<ZeSpecial*>(marker), &matrix, 1.0f);
    }
}

// --- The per-player factors ---

void PlayerCombatFactorsReset() {
    // Puts both players back to the values the arrays start with, so nothing carries over from
    // earlier play.
    for (int p = 0; p < 2; ++p) {
        PlayerCombatWords[p][0] = PlayerCombatWords[p][1] = 0;
        PlayerCombatFactor[p] = 1.0f;  // the models carry no value that would vary it
    }
}
