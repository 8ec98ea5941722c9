// The tests and patterns the per-level logic is built from: level goals over force slots, beaten bosses,
// cut scenes started once, declared script variables, latched sounds on animated specials, boss hearts
// and counter icon rows.
#include <cstring>

#include "actors/ai/aiscriptvars.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/scene/zeanim.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/objects/force.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

// With a delay of 0.5, a summed time of 0.49995 already counts as met.
constexpr float kClockSlack = 1.0e-4f;

struct GoalRecord {
    uint8_t latched;
    float since;  // LevelClock's time when the goal first held
};

// One per character type that has been asked about. Entries are only added, never removed singly,
// so a pointer to one stays good while the level runs.
struct BossLatch {
    int16_t type;
    uint8_t seen;
    uint8_t beaten;
};

// What the tests remember from the level start on (cleared with the shared level state).
struct LevelPatternState {
    GoalRecord goals[LEVEL_GOAL_RECORDS];
    BossLatch bosses[LEVEL_BOSS_LATCHES];
    int32_t bossCount;
    uint8_t cutStarted[CUT_SCENE_COUNT];
    uint8_t goalRangeReported;
    uint8_t bossesFullReported;
};
LevelPatternState s_state;

// With a count, the test covers exactly that many slots: first 2 and count 3 test slots 2, 3 and
// 4. A count of 0 means an open run from first up to the next empty slot.
int GoalHolds(int count, int first) {
    const int last = count > 0 ? first + count : LEVEL_FORCE_SLOTS;
    int found = 0;
    for (int i = first; i < last; ++i) {
        const ForceObject* object = LevelForceSlots[i];
        if (!object) {
            // A gap inside a counted range is skipped; in an open run it marks the end.
            if (count > 0) continue;
            break;
        }
        if (!(object->flags & FOF_DONE)) return 0;
        found = 1;
    }
    // Still 0 when no slot held an object, so a goal over nothing is not reached.
    return found;
}

// Finds the type's latch or appends a fresh one. Null when the table is full, which is warned
// about once until the next clear.
BossLatch* BossLatchOf(int type) {
    for (int i = 0; i < s_state.bossCount; ++i)
        if (s_state.bosses[i].type == type) return &s_state.bosses[i];
    if (s_state.bossCount >= LEVEL_BOSS_LATCHES) {
        if (!s_state.bossesFullReported)
            ZE_WARNING("BossDefeated - all %d boss latches are used; type %d is not remembered", LEVEL_BOSS_LATCHES,
                       type);
        s_state.bossesFullReported = 1;
        return nullptr;
    }
    BossLatch* latch = &s_state.bosses[s_state.bossCount++];
    *latch = BossLatch{static_cast<int16_t>(type), 0, 0};
    return latch;
}

int TruncatedCount(const ScriptMessage* variable, int cap) {
    // Written as a negated test so that NaN gives 0 too, like zero and negative values.
    if (!variable || !(variable->value > 0.0f)) return 0;
    // The cap is applied before the cast, because converting a float beyond int's range is
    // undefined. With a cap of 10, 3.7 gives 3 and 25 gives 10.
    const float value = variable->value < static_cast<float>(cap) ? variable->value : static_cast<float>(cap);
    return static_cast<int>(value);
}

}  // namespace

// Goal records hold LevelClock times, so they must not outlive a reset of that clock: a goal
// latched at 300 would wait until the new clock had passed 300 plus its delay.
void LevelPatternsClear() { memset(&s_state, 0, sizeof s_state); }

// --- Goals ---

int LevelGoalReached(int count, int first, int slot, float delay) {
    const bool rangeOk = first >= 0 && count >= 0 && first + count <= LEVEL_FORCE_SLOTS && first < LEVEL_FORCE_SLOTS;
    if (!rangeOk || slot < 0 || slot >= LEVEL_GOAL_RECORDS) {
        if (!s_state.goalRangeReported)
            ZE_WARNING("LevelGoalReached - slots %d to %d, record %d: outside the %d slots or the %d records", first,
                       first + count - 1, slot, LEVEL_FORCE_SLOTS, LEVEL_GOAL_RECORDS);
        s_state.goalRangeReported = 1;
        return 0;
    }
    GoalRecord& goal = s_state.goals[slot];
    // The first success is final: objects that change back later neither undo the goal nor restart
    // its delay. Each goal therefore needs a record slot of its own.
    if (!goal.latched && GoalHolds(count, first)) {
        goal.latched = 1;
        goal.since = LevelClock.time;
    }
    // The clock sums frame times: a delay of whole frames is met at its frame, not one later.
    return goal.latched && LevelClock.time - goal.since >= delay - kClockSlack ? 1 : 0;
}

// --- Bosses ---

int BossDefeated(int type, int) {
    BossLatch* latch = BossLatchOf(type);
    if (!latch) return 0;
    if (latch->beaten) return 1;
    const GameObject* boss = GameObjectFindByType(type, 0, 1);
    if (boss) {
        latch->seen = 1;
        if (boss->lifeState != LIFE_ALIVE || boss->health <= 0) latch->beaten = 1;
    } else if (latch->seen) {
        latch->beaten = 1;
    }
    return latch->beaten;
}

int LevelBossCheck(int type) { return BossDefeated(type, 0); }

// --- Cut scenes ---

int CutSceneStart(int id) {
    if (id < 0 || id >= CUT_SCENE_COUNT) return 0;
    if (s_state.cutStarted[id]) return 1;
    const ZeGCutInstance* instance = WorldInfo ? CutSceneFindById(WorldInfo, id) : nullptr;
    // A scene already playing counts as started but is not recorded, so a call after it ends can
    // play it again.
    if (instance && (instance->flagsA & ZE_GCUTA_PLAYING)) return 1;
    const int started = CutScenePlay(id);
    // A failed start leaves the mark clear, so the next call tries again.
    if (started) s_state.cutStarted[id] = 1;
    return started;
}

// --- Variables ---

ScriptMessage* LevelVarDeclare(const char* name) {
    // Looked up first so that declaring an existing variable keeps its value; only a new one
    // starts at 0.
    ScriptMessage* variable = ScriptVarFind(AIBuffer, name, 0);
    return variable ? variable : ScriptVarSet(AIBuffer, name, 0.0f, nullptr);
}

// --- HUD patterns ---

void LevelBossHeartsDraw(int type, const ScriptMessage* variable) {
    if (!variable || variable->value != 1.0f) return;
    if (GameObject* boss = GameObjectFindByType(type, 1, 1)) HudBossHeartsDraw(boss);
}

void LevelCounterIconsDraw(const ScriptMessage* total, const ScriptMessage* left, int icon, int cap) {
    // Keeps both local arrays within bounds whatever the caller passes.
    if (cap > LEVEL_ICON_ROW_MAX) cap = LEVEL_ICON_ROW_MAX;
    const int shown = TruncatedCount(total, cap);
    const int todo = TruncatedCount(left, cap);
    int icons[LEVEL_ICON_ROW_MAX], states[LEVEL_ICON_ROW_MAX];
    for (int i = 0; i < shown; ++i) {
        icons[i] = icon;
        // The icons still to do come first: total 5 and left 2 give states 0, 0, 1, 1, 1.
        states[i] = i < todo ? 0 : 1;
    }
    if (shown > 0) HudIconRowDraw(icons, states, shown);
}

// --- Sound patterns ---

int LevelSpecialAnimGet(const ZeSpecial* special, LevelSpecialAnim* out) {
    const ZeGScnInstAnim* anim = special ? ZeSpecialAnimation(special) : nullptr;
    // The output is left untouched here, so callers must test the result before reading it.
    if (!anim) return 0;
    out->frame = anim->time;
    out->playing = (anim->flags & 0x1) != 0;
    out->lastFrame = anim->clip ? anim->clip->length : 1.0f;
    return 1;
}

namespace {

void PlayAt(const ZeSpecial* special, int sound) {
    if (sound < 0) return;
    ZeVec3 position;
    ZeSpecialGetPosition(special, &position);
    PlaySfxAt(sound, &position.x);
}

void LoopAt(const ZeSpecial* special, const char* loop) {
    if (!loop) return;
    ZeVec3 position;
    ZeSpecialGetPosition(special, &position);
    PlaySfxLoop(loop, &position.x, 1.0f);
}

}  // namespace

// Standing at either end of the animation clears the bit and rearms the sound; a pause and resume
// in between stays silent. Sounds sharing a latch word need separate bits.
void LevelSoundStart(const ZeSpecial* special, int sound, uint32_t* latches, uint32_t bit) {
    LevelSpecialAnim anim;
    if (!latches || !LevelSpecialAnimGet(special, &anim)) return;
    if (anim.frame <= 1.0f || anim.frame >= anim.lastFrame) *latches &= ~bit;
    if (anim.playing && !(*latches & bit)) {
        PlayAt(special, sound);
        *latches |= bit;
    }
}

void LevelSoundLoop(const ZeSpecial* special, const char* loop) {
    LevelSpecialAnim anim;
    if (LevelSpecialAnimGet(special, &anim) && anim.playing) LoopAt(special, loop);
}

void LevelSoundEnd(const ZeSpecial* special, int sound, uint32_t* latches, uint32_t bit) {
    LevelSpecialAnim anim;
    if (!latches || !LevelSpecialAnimGet(special, &anim)) return;
    // Only the beginning rearms this sound, so an animation resting on its last frame plays it
    // once.
    if (anim.frame <= 1.0f) *latches &= ~bit;
    if (!anim.playing && anim.frame >= anim.lastFrame && !(*latches & bit)) {
        PlayAt(special, sound);
        *latches |= bit;
    }
}

// Both limits are inclusive and the playing state is ignored: an animation halted inside the
// window still loops its sound. The result is 1 there even with a null loop name.
int LevelSoundWindow(const ZeSpecial* special, float a, float b, const char* loop) {
    LevelSpecialAnim anim;
    if (!LevelSpecialAnimGet(special, &anim) || anim.frame < a || anim.frame > b) return 0;
    LoopAt(special, loop);
    return 1;
}

// Plays on the first call at or past the frame, so a jump from 28 to 31 still triggers a cue at
// 30. The bit is never cleared here; a repeat needs the caller to clear it.
void LevelSoundCue(const ZeSpecial* special, float frame, int sound, uint32_t* latches, uint32_t bit) {
    LevelSpecialAnim anim;
    if (!latches || !LevelSpecialAnimGet(special, &anim)) return;
    if (anim.frame >= frame && !(*latches & bit)) {
        PlayAt(special, sound);
        *latches |= bit;
    }
}
