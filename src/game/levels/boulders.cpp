// Rolling boulders and level 103 (see boulder.h).
#include "game/levels/boulder.h"

#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/config/chartype.h"
#include "game/levels/storyhelpers.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"

namespace {

constexpr float kSpawnInterval = 8.0f;
constexpr float kVelocityAge = 1.0f;
constexpr uint8_t kSoundFlag = 0x1;  // the part's user byte: the boulder's loop sound plays
constexpr int kLevel103CutScene = 81;
constexpr uint32_t kStopOpen = LOF_TRIGGERED;  // the stop's flag byte's top bit

// The three arrays share one index: entry i of each belongs to the same boulder, and a null part
// marks its place as free. Level103Init fills in the balls and their animations, Level103Update
// starts them in turn, and the part callbacks find their way back to a ball through BoulderIndex.
struct BoulderState {
    Part* parts[BOULDERS];
    ZeSpecial balls[BOULDERS];
    ZeGScnInstAnim* anims[BOULDERS];
    float spawnTimer;
    int next;
    ZeSpecial bit;
    ZeSpecial podCuts[4];
};
BoulderState s;

// Gives the part's place, or -1 when it is not a boulder. Null is ruled out inside the loop, since
// it would otherwise match a free place.
int BoulderIndex(const Part* part) {
    for (int i = 0; i < BOULDERS; ++i)
        if (part && s.parts[i] == part) return i;
    return -1;
}

void BoulderForget(Part* part) {
    const int i = BoulderIndex(part);
    if (i >= 0) s.parts[i] = nullptr;
}

// Where ball i is now: its instance is drawn at its animation's pose while it has one, and the special's own
// record stays where the scene placed it.
const ZeMtx* BallMatrix(int i) { return s.anims[i] ? &s.anims[i]->matrix : ZeSpecialMatrix(&s.balls[i]); }

// The part's end frees its place, however it ends.
void BoulderKilled(Part* part, int) { BoulderForget(part); }

// Ball i shows and plays from frame 1; a part without gravity that ignores the terrain follows it.
void BoulderStart(int i) {
    // A ball without an animation starts nothing, yet Level103Update still passes the turn on and
    // waits out its interval.
    ZeGScnInstAnim* anim = s.anims[i];
    if (!anim) return;
    ZeSpecialSetVisible(&s.balls[i], 1);
    // BoulderObjectCallback takes a stopped animation whose time is past 1.0 as finished, so the
    // time is set back and bit 0x1 is set before the part exists.
    anim->time = 1.0f;
    anim->flags = (anim->flags & ~0x2u) | 0x1u;
    anim->speed = anim->baseSpeed;
    // Posed at its first frame at once: the part starts where the ball now shows, not where it last stopped.
    ZeGScnAnimPose(anim->clip, anim->time, &anim->matrix);
    const ZeMtx* matrix = BallMatrix(i);
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = matrix;
    desc.gravity = 0.0f;
    desc.flags = PARTF_IGNORE_TERRAIN | PARTF_KEEP_OFF_SCREEN | PARTF_SLOT_KEPT;
    desc.radius = desc.impactSetting = ZeSpecialGetOriginRadius(&s.balls[i]);
    desc.callbacks.perFrame = BoulderObjectCallback;
    desc.callbacks.kill = BoulderKilled;
    desc.userByte = kSoundFlag;
    // BoulderObjectCallback kills a part it does not find in s.parts, so this entry must be in
    // place before the part's first frame.
    s.parts[i] = PartSpawn(&desc);
}

}  // namespace

// A part still alive from before loses its place here, and its next per-frame call then kills it.
void BouldersClear() { memset(&s, 0, sizeof s); }

Part* BoulderPart(int i) { return i >= 0 && i < BOULDERS ? s.parts[i] : nullptr; }

void BoulderObjectCallback(Part* part) {
    const int i = BoulderIndex(part);
    if (i < 0) {
        PartKill(part, 0);
        return;
    }
    const ZeMtx* ball = BallMatrix(i);
    const ZeGScnInstAnim* anim = s.anims[i];
    if (!ball || !anim) {
        PartKill(part, 0);
        return;
    }
    // The old position comes from previousMatrix, the new one is read after the ball's matrix has
    // been copied in. Their difference over FrameTime is the velocity: 0.5 units in 0.02 seconds
    // give 25 units a second.
    const ZeVec3 previous = {part->previousMatrix.m[3][0], part->previousMatrix.m[3][1], part->previousMatrix.m[3][2]};
    part->matrix = *ball;
    const ZeVec3 now = PartPosition(part);
    // No velocity from a frame without time: the ball may have been moved, but not over a duration.
    if (part->age >= kVelocityAge && FrameTime > 0.0f)
        part->velocity = ZeVec3{(now.x - previous.x) / FrameTime, (now.y - previous.y) / FrameTime,
                                (now.z - previous.z) / FrameTime};
    else
        part->velocity = ZeVec3{};
    // A clear bit 0x1 alone is not the end: the time must also have moved past the 1.0 that
    // BoulderStart sets.
    if (!(anim->flags & 0x1) && anim->time > 1.0f) {
        PartKill(part, 0);
        return;
    }
    if (part->userByte & kSoundFlag) SoundLoopAt(GAME_SOUND_BoulderLoop, &now);
}

void BoulderHit(Part* part) {
    // The index is taken before PartKill, because the kill callback BoulderKilled empties the
    // place and the part could then not be found.
    const int i = BoulderIndex(part);
    if (i < 0) return;
    if (ZeGScnInstAnim* anim = s.anims[i]) anim->flags &= ~0x1u;
    ZeSpecialSetVisible(&s.balls[i], 0);
    part->userByte &= static_cast<uint8_t>(~kSoundFlag);
    PartKill(part, 1);
    s.parts[i] = nullptr;
}

// --- Level 103 ---

void Level103Init() {
    LevelForceSlots[0] = ForceFindNamed("pod_a1");
    SpecialFind("bit1", &s.bit);
    const char* balls[BOULDERS] = {"ball1", "ball2", "ball3"};
    for (int i = 0; i < BOULDERS; ++i) {
        SpecialFind(balls[i], &s.balls[i]);
        LevelSpecials[i] = s.balls[i];
        ZeSpecialSetVisible(&s.balls[i], 1);
        s.anims[i] = ZeSpecialAnimation(&s.balls[i]);
        s.parts[i] = nullptr;
    }
    // With the timer at zero, ball 0 can start on the first update unless the stop is open.
    s.spawnTimer = 0.0f;
    s.next = 0;
    LevelObjectSlots[0] = ObjectFindNamed("ball_stop");
    const char* cuts[4] = {"pod_cut1", "pod_cut2", "pod_cut3", "pod_cut4"};
    for (int i = 0; i < 4; ++i) SpecialFind(cuts[i], &s.podCuts[i]);
}

void Level103Update() {
    if (LevelGoalReached(1, 0, 0, 2.0f)) StoryLevelEndByCutScene(kLevel103CutScene);
    // The frame that brings the timer to zero or below still returns here, so the start comes one
    // frame later.
    if (s.spawnTimer > 0.0f) {
        s.spawnTimer -= FrameTime;
        return;
    }
    const LevelObject* stop = LevelObjectSlots[0];
    // An open stop or a part still in this place holds the turn. Neither next nor the timer
    // changes, so the same ball starts on the first frame that allows it. A stop that was not
    // found holds nothing back.
    if ((stop && (stop->flags & kStopOpen)) || s.parts[s.next]) return;
    BoulderStart(s.next);
    s.next = (s.next + 1) % BOULDERS;
    s.spawnTimer = kSpawnInterval;
}

// --- The script action ---

namespace {

enum { RANGE, ATTACK_TIME };
constexpr float kJumpInterval = 0.5f;
constexpr uint32_t kJumpPress = 0x05;

int HoldsWeaponKind(const GameObject* object) {
    for (int category = 0; category <= 2; ++category)
        if (CharacterInCategory(object, category)) return 1;
    return 0;
}

// The range serves as the first best distance, so a boulder exactly at the range still counts, and
// of two at equal distance the later one wins. Null means that none is in range.
Part* NearestBoulder(const ZeVec3& from, float range) {
    Part* best = nullptr;
    float bestDistance = range;
    for (Part* part : s.parts) {
        if (!part || !(part->state & PARTS_ALIVE)) continue;
        const ZeVec3 at = PartPosition(part);
        const float distance = ZeVec3Dist(&at, &from, nullptr);
        if (distance <= bestDistance) best = part, bestDistance = distance;
    }
    return best;
}

}  // namespace

int GameAIActBoulderSection(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* texts,
                            int count, int started, float frameTime) {
    GameObject* object = character ? character->gameObject : nullptr;
    if (!object) return 1;
    if (started) {
        character->actionFloats[RANGE] = 1.0f;
        character->actionFloats[ATTACK_TIME] = 1.0f;
        for (int i = 0; i < count; ++i) {
            // The index stays -1 for a text that matches neither key, and the whole text is then
            // read as the speed override.
            int which = -1;
            const char* const keys[] = {"boulder_range", "attack_time", nullptr};
            const char* value = AIScriptArgValue(texts[i], keys, &which);
            if (which == 0)
                character->actionFloats[RANGE] = AIScriptParamValue(instance, value);
            else if (which == 1)
                character->actionFloats[ATTACK_TIME] = AIScriptParamValue(instance, value);
            else
                character->speedOverride = AIScriptParamValue(instance, texts[i]);
        }
    }
    CharacterPad* pad = object->control.pad;
    bool changing = false;
    if (FreePlay && !HoldsWeaponKind(object)) {
        changing = true;
        // The scratch value counts down between presses: from 0, a frame of 0.02 seconds takes it
        // to -0.02, which presses at once and sets it to 0.5.
        instance->actionScratch -= frameTime;
        if (instance->actionScratch < 0.0f) {
            instance->actionScratch = kJumpInterval;
            if (pad) pad->pressed |= kJumpPress;
        }
    }
    object->flagsA |= GOA_KEEP_WEAPON_OUT;
    const Part* boulder = NearestBoulder(object->pos, character->actionFloats[RANGE]);
    if (!boulder) {
        AICharacterSteer(character, &character->aiPos, 0.0f, nullptr, AIF_STEER_FOLLOW_PATH, character->range);
        return 0;
    }
    // lookAt keeps a pointer, so the target is stored in the character; a local would be gone
    // after the return.
    character->actionPoint = PartPosition(boulder);
    character->lookAt = &character->actionPoint;
    if (!changing && pad) pad->pressed |= PAD_ACTION;
    return 0;
}
