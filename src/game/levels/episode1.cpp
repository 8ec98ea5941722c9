// The story levels of the first episode (see episode1.h). Each row looks its objects up at init into the
// shared level slots and its own state below, and runs its steps from the level's callbacks.
#include "game/levels/episode1.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/scene/zegscn.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/levelcontent.h"
#include "game/levels/storyhelpers.h"
#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

// --- Constants of the rows ---

constexpr const char* kLevel2Handles[12] = {"handle_lod4",  "handle_lod29", "handle_lod11", "handle_lod31",
                                            "handle_lod17", "handle_lod33", "handle_lod36", "handle_lod35",
                                            "handle_lod38", "handle_lod37", "handle_lod40", "handle_lod39"};
// Level2Init looks the twelve handles up into slots 0 to 11, so the coin door takes the next one.
constexpr int kCoinDoorSlot = 12;
// Half-open range of animation frames: 35.0 is inside, 36.0 is not.
constexpr float kCoinDoorWindow[2] = {35.0f, 36.0f};
constexpr int kWeaponCutScene = 5;

constexpr int kSpawnPairs = 32;
// 255 marks the end of the list and is never used as a type; Level8Spawn goes back to the first
// entry when it meets it.
constexpr int16_t kWildlife[] = {46, 11, 52, 11, 255};
constexpr float kSpawnSpacing = 0.5f;
constexpr int kLiveCreaturesMax = 4;
constexpr int kSpawnTypes[2] = {31, 2};
constexpr float kTreeFallFrame = 241.0f, kTreeDownFrame = 322.0f;

// Distances along the rail, one per column in slot order; a player has to be strictly beyond a
// value to open that column.
constexpr float kColumnDistances[4] = {5.245f, 5.71f, 6.1f, 7.8f};
constexpr int kColumnRail = 1;
constexpr int kHintText = 629;
constexpr int kHintCharacterType = 9;

constexpr const char* kWindows[15] = {"window_a14", "window_a15", "window_a17", "window_b14", "window_b15",
                                      "window_b17", "window_e14", "window_e15", "window_e17", "window_f14",
                                      "window_f15", "window_f17", "window_g14", "window_g15", "window_g17"};

constexpr float kLevel41Delay = 3.0f;
constexpr float kTimerSlack = 1.0e-4f;
constexpr int kLevel41Next = 42;

constexpr int kBossType45 = 8;
constexpr float kRackFrame = 80.0f, kHoverFrame = 24.0f;
constexpr float kEngineDelay = 2.0f;
constexpr int kEngineDebrisKind = 1, kEngineEffect = 46;

constexpr const char* kLevel46Switches[10] = {"a2", "a3", "a4", "a5", "a8", "a9", "a12", "a13", "a16", "a17"};
constexpr const char* kLevel48Pots[8] = {"pot_shot",  "pot_shot8",  "pot_shot1", "pot_shot9",
                                         "pot_shot2", "pot_shot10", "pot_shot3", "pot_shot11"};
constexpr const char* kThrowObjects[3] = {"throw_object1", "throw_object2", "throw_object3"};
constexpr const char* kPipes[3] = {"form_pipe_1_c_1", "form_pipe_2_c_1", "form_pipe_3_c_1"};
constexpr const char* kPipeSpecials[3] = {"form_pipe_1_b_1", "form_pipe_2_b_1", "form_pipe_3_b_1"};
constexpr int kBossType49 = 8;
constexpr int kLevel49CutScene = 37;

constexpr uint32_t kDoorFinished = LOF_FINISHED;
constexpr uint32_t kObjectSwitched = 0x1000;  // a level object that is fully opened

// --- The module's per-level state ---

struct Level8State {
    // Only pairs 0 to count - 1 are filled, and the spawner picks inside that range.
    int16_t count;
    AILocator* origins[kSpawnPairs];
    AILocator* targets[kSpawnPairs];
    float timer;
    // Index of the next entry in kWildlife; it keeps its place while the spawner is using the
    // other types.
    int16_t typeIndex;
    ZeSpecial branch, treebit;
    uint8_t treeFallLatch;
};

struct Level45State {
    // Indexed by the RACK_0 to SLOT3_STOPPED enum further down; Level45Init clears them all.
    uint8_t latches[10];
    ZeSpecial racks[2], fighters[2], doors[2];
    ScriptMessage* onTheRun;
    ScriptMessage* hits;
};

// One instance serves every row, so fields such as sounds and latches mean something different in
// each level and have to be filled by the row's own init. EpisodeOneClear wipes it with memset, so
// members must stay plain data for which all zero bytes is a valid empty state.
struct EpisodeOneState {
    int sounds[6];  // the row's one-shot sounds, by its own order
    uint8_t coinWindow;
    ZeSpecial special;  // rows 3, 4 (the field), 37 (the shutter)
    Level8State level8;
    AITriggerArea* hintArea;
    ZeSpecial ring, gateLifts[2];
    uint32_t gateLatches;  // row 19: bits 0 and 2 the rise latches, 1 and 3 the lower latches
    ZeSpecial gates[3], lift;
    ZeSpecial lifts39[2], shutter39;
    // One bit per sounding object; a row's objects must not share a bit.
    uint32_t latches;  // rows 38 and 39
    ScriptMessage* guardsTotal;
    ScriptMessage* guardsToRescue;
    Level45State level45;
    ZeSpecial paths47[2];
    // Taken from the first path at init, while the sound itself is triggered by the second path.
    ZeVec3 path47Position;
    uint8_t path47Latch;
    uint8_t gatesOn[4];
    ScriptMessage* stage49;
    ScriptMessage* showHearts49;
};
EpisodeOneState s;

// The step timer runs on; whole frames of time are met at their frame (a sum of frame times falls short).
int TimerPassed(float seconds) {
    // Each call adds a frame to the timer, so a step may call this only once per update and only
    // while it is waiting. Callers put the step test first in an && so that the timer stands still
    // in other steps.
    LevelTimer += FrameTime;
    return LevelTimer >= seconds - kTimerSlack;
}

// Stores each object as its index in the world's force object list, or -1 when the name or the
// list is not found. At most 16 names are taken. ForceHandlesReset later turns the indices back
// into objects.
void ForceHandlesTake(const char* const* names, int count) {
    int listCount = 0;
    const ForceObject* list = WorldInfo ? ForceObjectList(WorldInfo, &listCount) : nullptr;
    for (int i = 0; i < count && i < 16; ++i) {
        const ForceObject* object = ForceFindNamed(names[i]);
        LevelForceHandles[i] = object && list ? static_cast<int32_t>(object - list) : -1;
    }
}

// Restarts the objects ForceHandlesTake recorded. The count has to match the one given there,
// because entries beyond it were not written by that call; -1 entries are skipped.
void ForceHandlesReset(int count) {
    for (int i = 0; i < count && i < 16; ++i)
        if (WorldInfo && LevelForceHandles[i] >= 0)
            ForceObjectRestart(WorldInfo, ForceObjectAt(WorldInfo, LevelForceHandles[i]));
}

// A null object gives the zero position instead of a failure.
ZeVec3 ForcePosition(const ForceObject* object) {
    ZeVec3 position{};
    if (object) ZeSpecialGetPosition(&object->special, &position);
    return position;
}

ZeVec3 SpecialPosition(const ZeSpecial& special) {
    ZeVec3 position{};
    ZeSpecialGetPosition(&special, &position);
    return position;
}

// A latch byte's one-shot: plays once the first time condition holds.
void OnceAt(uint8_t* latch, int condition, int sound, const ZeVec3& position) {
    // The latch is never cleared here, so a second play needs its owner to reset the byte.
    if (*latch || !condition) return;
    *latch = 1;
    SoundPlayAt(sound, position);
}

}  // namespace

// Needed as well as the row inits, since some of them reset only part of their state: Level2Init,
// for one, leaves coinWindow untouched.
void EpisodeOneClear() { memset(&s, 0, sizeof s); }

void LevelExitLateUpdate() {
    if (WorldInfo) LevelBackExitChoose(WorldInfo->levelNumber);
}

// --- The coin door (rows 2 and 94) ---

void CoinDoorStep(const ForceObject* door, uint8_t* windowByte, int riseSound) {
    // Works with two latches: the window byte notes that the current pass through the window was
    // handled, and bit 0 of LevelSoundLatches, when clear, asks for the sound. Without an
    // animation, or with its flag bit 0 clear, neither changes.
    const ZeGScnInstAnim* anim = door ? door->anim : nullptr;
    if (!anim || !(anim->flags & 0x1)) return;
    const float frame = anim->time;
    // At frame 35.2 with the byte at 0, the byte becomes 1 and bit 0 is cleared, so the sound
    // plays below in the same call. At 35.7 the byte blocks a repeat. Only a frame under 35 rearms
    // it, so coming back from 40 to 35.5 stays silent.
    if (frame >= kCoinDoorWindow[0] && frame < kCoinDoorWindow[1] && !*windowByte) {
        *windowByte = 1;
        LevelSoundLatches &= ~1u;
    } else if (frame < kCoinDoorWindow[0]) {
        *windowByte = 0;
    }
    // Setting the bit again at once keeps the request to a single play.
    if (!(LevelSoundLatches & 1u)) {
        LevelSoundLatches |= 1u;
        SoundPlayAt(riseSound, ForcePosition(door));
    }
}

// --- Row 2 ---

void Level2Init() {
    ForceSlotsFind(kLevel2Handles, 12, 0);
    LevelForceSlots[kCoinDoorSlot] = ForceFindNamed("coin_door");
    // Bit 0 starts set, or CoinDoorStep would play the rise sound on its first pass, before the
    // door reaches its window.
    LevelSoundLatches = 1;
    s.sounds[0] = SoundRoleId(GAME_SOUND_CoinDoorRise);
    if (WorldInfo && CutSceneSeenInArea(kWeaponCutScene))
        if (ZeGCutInstance* instance = CutSceneFindById(WorldInfo, kWeaponCutScene)) instZeGCutFinish(instance);
}

void Level2Update() {
    PickupGroupReleaseOnce(0, LevelGoalReached(6, 0, 0, 0.0f));
    PickupGroupReleaseOnce(1, LevelGoalReached(6, 6, 1, 0.0f));
    CoinDoorStep(LevelForceSlots[kCoinDoorSlot], &s.coinWindow, s.sounds[0]);
}

// --- Rows 3 and 4: the force field ---

void Level3Init() { SpecialFind("force_field_move_a", &s.special); }

// The loop is requested on each late update in which the field is visible; no stop call is made
// when it disappears.
void Level3LateUpdate() {
    if (ZeSpecialVisible(&s.special)) SoundLoopAtSpecial(GAME_SOUND_ForceFieldLoop, &s.special);
}

void Level4Init() { SpecialFind("pad_gate1c", &s.special); }

void Level4LateUpdate() {
    ExitChooseByArea(nullptr, 2, 5 + (FreePlay ? 1 : 0));
    // Opposite to row 3: the loop sounds while the special is hidden. The validity test keeps a
    // special that was not found from being taken for a hidden one.
    if (ZeSpecialValid(&s.special) && !ZeSpecialVisible(&s.special))
        SoundLoopAtSpecial(GAME_SOUND_ForceFieldLoop, &s.special);
}

// --- Row 8: targets, the creature spawner, the falling tree ---

void Level8Init() {
    LevelForceSlots[0] = ForceFindNamed("target_a1");
    LevelForceSlots[1] = ForceFindNamed("trunk2_exp2");
    // Clears the count, the timer and the tree latch before the look-ups below, so the count grows
    // from 0.
    s.level8 = Level8State{};
    for (int n = 0; n < kSpawnPairs; ++n) {
        char origin[24], target[24];
        snprintf(origin, sizeof origin, "origin_%d", n);
        snprintf(target, sizeof target, "target_%d", n);
        AILocator* from = LocatorFindNamed(origin);
        AILocator* to = LocatorFindNamed(target);
        // The first number lacking either locator ends the search, which keeps the filled pairs
        // contiguous. With origin_0 to origin_5 but only target_0 to target_4, the count ends at
        // 5.
        if (!from || !to) break;
        s.level8.origins[n] = from;
        s.level8.targets[n] = to;
        s.level8.count = static_cast<int16_t>(n + 1);
    }
    SpecialFind("branch1", &s.level8.branch);
    SpecialFind("treebit_1a", &s.level8.treebit);
    LevelStep[0] = 0;
    LevelSoundLatches = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_TreeFall);
}

namespace {

// Makes at most one creature per call, at a random origin, and sends it towards the target with
// the same number. The number of live creatures chooses what is made: below four it is the next
// wildlife entry, from four on it is one of two other types under their own script.
void Level8Spawn() {
    Level8State& l = s.level8;
    l.timer += FrameTime;
    // The count test also protects the modulo below from a zero divisor. The spacing must be
    // exceeded, so a timer at exactly 0.5 waits for another frame.
    if (l.count < 1 || l.timer <= kSpawnSpacing) return;
    const int i = GameRand() % l.count;
    int type;
    const char* script;
    if (GameObjectsLiveCreatures < kLiveCreaturesMax) {
        // The end mark is tested before the entry is read, so the types run 46, 11, 52, 11 and
        // then 46 again: after the fourth, the index is 4, finds 255 and returns to 0.
        if (kWildlife[l.typeIndex] == 255) l.typeIndex = 0;
        type = kWildlife[l.typeIndex++];
        script = "Wildlife";
    } else {
        type = kSpawnTypes[GameRand() & 1];
        const CharacterType& row = CharacterTypeTable[type];
        // A type without a name passes a null script.
        script = row.name ? row.name.get() : nullptr;
    }
    const AILocator* origin = l.origins[i];
    GameObject* creature = GameCreatureCreate(type, &origin->pos.x, origin->yaw, script,
                                              const_cast<AIPathPos*>(&origin->pathPos), nullptr, 0);
    // A creature that was not made gets no goal.
    if (creature) creature->ai.currentLocator = l.targets[i];
    // Restarts from zero even when no creature was made, so a failed attempt is also followed by
    // the full spacing.
    l.timer = 0.0f;
}

}  // namespace

void Level8Update() {
    for (int i = 0; i < 2; ++i) {
        ForceObject* target = LevelForceSlots[i];
        // Slot i is tied to pickup group i, and the group's released flag doubles as the one-shot
        // guard for the whole block.
        if (!ForceHit(target) || PickupGroupReleased[i]) continue;
        PickupGroupReleased[i] = 1;
        PickupGroupRelease(i);
        target->flags |= FOF_COMPLETED;
        ForceObjectHit(nullptr, target, 0, nullptr, 0);
    }
    Level8Spawn();
    Level8State& l = s.level8;
    const float branchFrame = SpecialFrame(&l.branch);
    // The frame test is outside OnceAt, so the branch's position is only looked up once the frame
    // is reached; the latch still limits the sound to one play.
    if (branchFrame >= kTreeFallFrame) OnceAt(&l.treeFallLatch, 1, s.sounds[0], SpecialPosition(l.branch));
    // Bit 0 follows the piece's animation in both directions, set while it plays and cleared on
    // any other update.
    if (SpecialPlaying(&l.treebit)) {
        LevelSoundLatches |= 1u;
        SoundLoopAtSpecial(GAME_SOUND_TreeLiftLoop, &l.treebit);
    } else {
        LevelSoundLatches &= ~1u;
    }
    // Testing for at least the frame means that a long frame which skips 322 still triggers the
    // shake, and LevelStep keeps it to one time.
    if (branchFrame >= kTreeDownFrame && LevelStep[0] == 0) {
        GameCameraShake(GameCamera, 0.3f, 2.0f, 0.0f);
        PadRumbleAllPlayers(0.8f, 0.0f);
        LevelStep[0] = 1;
    }
}

// --- Row 9: the force columns and the hint ---

void Level9Init() {
    const char* names[4] = {"column1", "column2", "column3", "column4"};
    ObjectSlotsFind(names, 4, 0);
}

void Level9ModeStart() { s.hintArea = AreaFindNamed("TollyHint"); }

// Two separate jobs: opening the columns as players advance along the rail, then showing or
// withdrawing the hint, which depends on the first column's state after that pass.
void Level9Update() {
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    for (int c = 0; c < 4; ++c) {
        LevelObject* column = LevelObjectSlots[c];
        if (!column || column->active) continue;
        for (int p = 0; p < 2; ++p) {
            GameObject* player = PlayerCharacter(p);
            if (!player || !(player->stateFlags & GOS_PLAYER) || player->railPos.sock != kColumnRail) continue;
            // Each column is tested by itself. A player at distance 6.0 opens the columns at 5.245
            // and 5.71, while those at 6.1 and 7.8 stay shut.
            if (SockDistanceAlong(rails, &player->railPos) <= kColumnDistances[c]) continue;
            LevelObjectTrigger(column, player);
            OpenLevelObject(nullptr, column, 0, 1, 0);
            // One player beyond the distance is enough; without the break the other player could
            // trigger the same column again in this pass.
            break;
        }
    }
    if (FreePlay || !s.hintArea) return;
    const LevelObject* first = LevelObjectSlots[0];
    // A first column that was not found counts as not done, so the hint is never completed in that
    // case.
    const bool firstDone = first && first->active;
    if (!firstDone) {
        if (InArea(s.hintArea, GameObjectFindByType(kHintCharacterType, 0, 1))) ShowMessageText(kHintText, 0);
    } else if (HintCurrentId() == kHintText) {
        // Reached only while this hint is the current one, so a different message on screen is not
        // hidden.
        HideMessageText();
        HintSetComplete(kHintText);
    }
}

// --- Rows 11 and 20: look-ups only ---

void Level11Init() {
    const char* names[3] = {"statue_a", "statue_b", "statue_c"};
    ForceSlotsFind(names, 3, 0);
}

void Level20Init() {
    const char* names[3] = {"left_nipple", "middle_nipple", "right_nipple"};
    ObjectSlotsFind(names, 3, 0);
    // Copies from the slots, so it has to come after ObjectSlotsFind has filled them.
    for (int i = 0; i < OBSTACLE_DOOR_SET; ++i) ObstacleDoorSet[i] = LevelObjectSlots[i];
}

// --- Row 19: the ring platform and two gate lifts ---

void Level19Init() {
    SpecialFind("ring_plat3c", &s.ring);
    SpecialFind("gate_lift1a", &s.gateLifts[0]);
    SpecialFind("gate_lift2a", &s.gateLifts[1]);
    s.gateLatches = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_GateRise);
    s.sounds[1] = SoundRoleId(GAME_SOUND_GateLower);
}

void Level19LateUpdate() {
    LevelExitLateUpdate();
    const char* column = GameSoundNames[GAME_SOUND_ColumnLoop];
    // The second frame window is tried only when the call for the first returns zero.
    if (!LevelSoundWindow(&s.ring, 6.0f, 27.0f, column)) LevelSoundWindow(&s.ring, 38.0f, 59.0f, column);
    for (int g = 0; g < 2; ++g) {
        const ZeSpecial& lift = s.gateLifts[g];
        LevelSpecialAnim anim;
        if (!LevelSpecialAnimGet(&lift, &anim)) continue;
        const float f = anim.frame;
        // Gate 0 gets bits 1 and 2, gate 1 gets bits 4 and 8, so the two lifts cannot disturb each
        // other's latches.
        const uint32_t rise = 1u << (2 * g), lower = 2u << (2 * g);
        // A rise sounds in frames 6 to 27 and a lowering in 38 to 59. Each latch is cleared in the
        // rest ranges before its own movement: 1 to 5 or 60 to 64 for the rise, 28 to 37 for the
        // lowering. Clearing and playing ranges of one latch do not overlap, so it cannot be
        // cleared and fired on the same frame, and each cycle sounds afresh.
        if ((f >= 1.0f && f <= 5.0f) || (f >= 60.0f && f <= 64.0f)) s.gateLatches &= ~rise;
        if (f >= 28.0f && f <= 37.0f) s.gateLatches &= ~lower;
        if (!(s.gateLatches & rise) && f >= 6.0f && f <= 27.0f) {
            s.gateLatches |= rise;
            SoundPlayAt(s.sounds[0], SpecialPosition(lift));
        }
        if (!(s.gateLatches & lower) && f >= 38.0f && f <= 59.0f) {
            s.gateLatches |= lower;
            SoundPlayAt(s.sounds[1], SpecialPosition(lift));
        }
    }
}

// --- Row 37: windows, pickup group 10 ---

void Level37Init() {
    LevelForceSlots[0] = ForceFindNamed("statue");
    SpecialFind("shutter2", &s.special);
    // Fifteen names fit within the sixteen handles ForceHandlesTake will fill; more than one
    // further window would be dropped.
    ForceHandlesTake(kWindows, 15);
}

// Uses the handles recorded by Level37Init, which therefore has to run first.
void Level37ModeStart() { ForceHandlesReset(15); }

void Level37Update() { PickupGroupReleaseOnce(10, LevelGoalReached(1, 0, 0, 0.0f)); }

void Level37LateUpdate() {
    LevelExitLateUpdate();
    if (SpecialPlaying(&s.special)) SoundLoopAtSpecial(GAME_SOUND_ColumnLoop, &s.special);
}

// --- Rows 38 and 39: portcullises and lifts ---

namespace {

// The caller gives each gate its own bit in s.latches, and the row's init must have put the end
// sound in s.sounds[0], as both rows 38 and 39 do.
void PortcullisSounds(const ZeSpecial& gate, uint32_t bit) {
    LevelSoundLoop(&gate, GameSoundNames[GAME_SOUND_PortcullisLoop]);
    LevelSoundEnd(&gate, s.sounds[0], &s.latches, bit);
}

}  // namespace

void Level38Init() {
    SpecialFind("gate", &s.gates[0]);
    SpecialFind("gate1", &s.gates[1]);
    SpecialFind("gate2", &s.gates[2]);
    SpecialFind(StoryContent.level38Lift, &s.lift);
    s.latches = 0;
    LevelSoundLatches = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_PortcullisEnd);
    s.sounds[1] = SoundRoleId(GAME_SOUND_PlatformStart);
}

void Level38LateUpdate() {
    LevelExitLateUpdate();
    // The gates use bits 1, 2 and 4 and the lift below uses 8, all in the same latch word.
    const uint32_t bits[3] = {1u, 2u, 4u};
    for (int g = 0; g < 3; ++g) PortcullisSounds(s.gates[g], bits[g]);
    LevelSoundStart(&s.lift, s.sounds[1], &s.latches, 8u);
}

void Level39Init() {
    SpecialFind(StoryContent.level39Lifts[0], &s.lifts39[0]);
    SpecialFind(StoryContent.level39Lifts[1], &s.lifts39[1]);
    SpecialFind("shutter", &s.shutter39);
    s.latches = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_PortcullisEnd);
    s.sounds[1] = SoundRoleId(GAME_SOUND_PlatformStart);
}

void Level39Update() {
    LevelSoundStart(&s.lifts39[0], s.sounds[1], &s.latches, 1u);
    // While this lift is hidden the call is skipped altogether, so its latch bit stays as it was.
    if (ZeSpecialVisible(&s.lifts39[1])) LevelSoundStart(&s.lifts39[1], s.sounds[1], &s.latches, 2u);
    PortcullisSounds(s.shutter39, 4u);
}

// --- Row 40: platforms and rays ---

void Level40Init() {
    const char* names[3] = {"platform1", "platform2", "platform3"};
    ForceSlotsFind(names, 3, 0);
    // The same three objects are kept twice: as slots, and as handles so that Level40ModeStart can
    // restart them.
    ForceHandlesTake(names, 3);
    SpecialFind("ray2a", &LevelSpecials[0]);
    SpecialFind("ray3a", &LevelSpecials[1]);
    // The fade entries are taken from LevelSpecials, so both look-ups have to be done before this.
    FadeSpecials[0] = LevelSpecials[0];
    FadeSpecials[1] = LevelSpecials[1];
}

void Level40ModeStart() { ForceHandlesReset(3); }

// --- Row 41: the rescue counter and the exit door ---

void Level41Init() { LevelObjectSlots[0] = ObjectFindNamed(StoryContent.level41ExitDoor); }

void Level41ModeStart() {
    s.guardsTotal = LevelVarDeclare("TotalGuards");
    s.guardsToRescue = LevelVarDeclare("GuardsToRescue");
}

// Step 0 waits for the door to finish, step 1 counts the delay and step 2 is the end state. The
// else makes the count begin on the update after the door finishes: at 30 frames a second, 90
// further updates reach the three seconds.
void Level41Update() {
    if (LevelStep[0] == 0) {
        const LevelObject* door = LevelObjectSlots[0];
        // Without a door the level stays in step 0 and this exit never fires.
        if (door && (door->flags & kDoorFinished)) {
            LevelStep[0] = 1;
            LevelTimer = 0.0f;
        }
    } else if (LevelStep[0] == 1 && TimerPassed(kLevel41Delay)) {
        // The step moves on before the call, so the level end is requested only once.
        LevelStep[0] = 2;
        StoryLevelEnd(kLevel41Next);
    }
}

void Level41Draw() { LevelCounterIconsDraw(s.guardsTotal, s.guardsToRescue, 18, 6); }

// --- Row 45: the boss's flight, the hangar ---

void Level45Init() {
    Level45State& l = s.level45;
    l = Level45State{};
    for (int i = 0; i < 2; ++i) {
        SpecialFind(StoryContent.level45Racks[i], &l.racks[i]);
        SpecialFind(StoryContent.level45Fighters[i], &l.fighters[i]);
        SpecialFind(StoryContent.level45DoorHalves[i], &l.doors[i]);
    }
    // Slots 0 and 1 are left for Level45Engines, which fills them later; the starfighter must stay
    // out of them.
    LevelForceSlots[3] = ForceFindNamed("starfighter_1");
    l.onTheRun = LevelVarDeclare("DruzzOnTheRun");
    l.hits = LevelVarDeclare("Hits");
    s.sounds[0] = SoundRoleId(GAME_SOUND_RackPlatform);
    s.sounds[1] = SoundRoleId(GAME_SOUND_FighterPowerUp);
    s.sounds[2] = SoundRoleId(GAME_SOUND_HangarDoor);
    s.sounds[3] = SoundRoleId(GAME_SOUND_FighterTakeOff);
}

namespace {

// RACK_0 and RACK_1, and likewise DOOR_0 and DOOR_1, must stay consecutive because the update adds
// a loop index to the first of each pair.
enum { RACK_0, RACK_1, POWER_UP, HOVER, DOOR_0, DOOR_1, TAKE_OFF, SLOT3_STOPPED };

void Level45Engines() {
    const char* engines[2] = {"engine_1b", "engine_2b"};
    for (int i = 0; i < 2; ++i) {
        // The engines are looked up when the step runs, not at init, and an engine that is not
        // found leaves its slot null.
        ForceObject* engine = LevelForceSlots[i] = ForceFindNamed(engines[i]);
        if (!engine || !WorldInfo) continue;
        const ZeVec3 position = ForcePosition(engine);
        LevelDebrisEmit(WorldInfo->levelDebris, kEngineDebrisKind, &position);
        EffectSpawn(WorldInfo->effects, kEngineEffect, &position);
    }
}

}  // namespace

// Two strands run side by side. LevelStep waits for the script variable and, two seconds later,
// changes the object chains and blows debris from the engines; the latches follow the hangar
// animations and do not depend on that step.
void Level45Update() {
    Level45State& l = s.level45;
    if (LevelStep[0] == 0 && VarValue(l.onTheRun) != 0.0f) {
        LevelStep[0] = 1;
        LevelTimer = 0.0f;
    } else if (LevelStep[0] == 1 && TimerPassed(kEngineDelay)) {
        LevelStep[0] = 2;
        if (WorldInfo) {
            SetLevelObjectChainPhase(WorldInfo, 1, 10, 1);
            SetLevelObjectChainPhase(WorldInfo, 5, 10, 1);
        }
        Level45Engines();
    }
    for (int r = 0; r < 2; ++r)
        OnceAt(&l.latches[RACK_0 + r], SpecialPlaying(&l.racks[r]) && SpecialFrame(&l.racks[r]) >= kRackFrame,
               s.sounds[0], SpecialPosition(l.racks[r]));
    const ZeSpecial& fighter = l.fighters[0];
    OnceAt(&l.latches[POWER_UP], SpecialPlaying(&fighter), s.sounds[1], SpecialPosition(fighter));
    // Once set, the latch keeps the hover loop going even if the animation stops. The take-off
    // test stops a fighter that is still animating from setting it again after the take-off
    // cleared it.
    if (SpecialPlaying(&fighter) && SpecialFrame(&fighter) >= kHoverFrame && !l.latches[TAKE_OFF]) l.latches[HOVER] = 1;
    if (l.latches[HOVER]) SoundLoopAtSpecial(GAME_SOUND_FighterHoverLoop, &fighter);
    for (int d = 0; d < 2; ++d)
        OnceAt(&l.latches[DOOR_0 + d], SpecialPlaying(&l.doors[d]), s.sounds[2], SpecialPosition(l.doors[d]));
    // Both door latches are required because the halves are also not playing before they ever
    // move; latched and stopped together means they have opened and come to rest.
    if (l.latches[DOOR_0] && l.latches[DOOR_1] && !SpecialPlaying(&l.doors[0]) && !SpecialPlaying(&l.doors[1]) &&
        !l.latches[TAKE_OFF]) {
        l.latches[TAKE_OFF] = 1;
        // Ends the hover loop from the next update on, as this update's request was already made
        // above.
        l.latches[HOVER] = 0;
        SoundPlayAt(s.sounds[3], SpecialPosition(l.fighters[1]));
    }
    const ForceObject* slot3 = LevelForceSlots[3];
    // Latched, so the loop carries on even if the special starts moving again.
    if (slot3 && SpecialStoppedBeyondStart(&slot3->special)) l.latches[SLOT3_STOPPED] = 1;
    if (l.latches[SLOT3_STOPPED] && slot3) SoundLoopAtSpecial(GAME_SOUND_FighterHoverLoop, &slot3->special);
}

void Level45Draw() {
    const Level45State& l = s.level45;
    // The hearts show only while the variable that starts the sequence in Level45Update is still
    // exactly zero.
    if (!l.onTheRun || l.onTheRun->value != 0.0f || !l.hits) return;
    GameObject* boss = GameObjectFindByType(kBossType45, 1, 1);
    if (!boss) return;
    // The hits the script counts stand for the boss's hearts: a value outside 0..3 (or not a number) is
    // clamped before it becomes a count, and the boss's own values come back after the draw.
    float hits = l.hits->value;
    // Written as a negated comparison because every comparison with NaN is false: NaN and -1 both
    // become 0, where a plain less-than test would let NaN through. After the upper limit and the
    // cast, 2.7 gives 2 hearts and 5 gives 3.
    if (!(hits >= 0.0f)) hits = 0.0f;
    if (hits > 3.0f) hits = 3.0f;
    const int8_t health = boss->health;
    const uint8_t maxHealth = boss->maxHealth;
    // The boss object itself is changed for the draw, so no return may be added between here and
    // the restoring lines, or the game would go on with the script's count as its health.
    boss->health = static_cast<int8_t>(hits);
    boss->maxHealth = 3;
    HudBossHeartsDraw(boss);
    boss->health = health;
    boss->maxHealth = maxHealth;
}

// --- Row 46: ten switches ---

void Level46Init() { ObjectSlotsFind(kLevel46Switches, 10, 0); }

void Level46Update() {
    // With group 10 released the switches are no longer polled, and the opening calls below are
    // not repeated.
    if (PickupGroupReleased[10]) return;
    // Notes that at least one switch exists. Missing ones are ignored, so eight found switches
    // need only those eight turned, but with none found the loop would pass unopposed and release
    // the pickups at once.
    int any = 0;
    for (int i = 0; i < 10; ++i) {
        const LevelObject* object = LevelObjectSlots[i];
        if (!object) continue;
        if (!(object->flags & kObjectSwitched)) return;
        any = 1;
    }
    if (!any) return;
    for (int i = 0; i < 10; ++i)
        if (LevelObjectSlots[i]) OpenLevelObject(nullptr, LevelObjectSlots[i], 0, 1, 1);
    PickupGroupReleaseOnce(10, 1);
}

// --- Row 47: the floating platform ---

void Level47Init() {
    SpecialFind("path_1a", &s.paths47[0]);
    SpecialFind("path_1b", &s.paths47[1]);
    // Has to follow the look-up of the first path. The position is read once, so the sound stays
    // at this place wherever the path moves later.
    s.path47Position = SpecialPosition(s.paths47[0]);
    s.path47Latch = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_FloatingPlatform);
}

void Level47LateUpdate() {
    LevelExitLateUpdate();
    OnceAt(&s.path47Latch, SpecialPlaying(&s.paths47[1]), s.sounds[0], s.path47Position);
}

// --- Row 48: laser gates ---

void Level48Init() {
    ForceSlotsFind(kLevel48Pots, 8, 0);
    // EpisodeOneClear leaves these at zero, which means off, so each gate has to be switched on
    // here.
    for (uint8_t& gate : s.gatesOn) gate = 1;
}

void Level48Update() {
    for (int k = 0; k < 4; ++k) {
        // Gate k belongs to neighbouring slots: 0 and 1, then 2 and 3, up to 6 and 7. The order of
        // names in kLevel48Pots therefore decides the pairs, pot_shot with pot_shot8 first.
        const ForceObject* a = LevelForceSlots[2 * k];
        const ForceObject* b = LevelForceSlots[2 * k + 1];
        // Both pots must be completed, and nothing in the update turns a gate back on. If the
        // second pot is missing the gate keeps humming; if the first is missing there is no
        // position and no sound.
        if (s.gatesOn[k] && a && b && (a->flags & FOF_COMPLETED) && (b->flags & FOF_COMPLETED)) s.gatesOn[k] = 0;
        if (s.gatesOn[k] && a) {
            const ZeVec3 position = ForcePosition(a);
            SoundLoopAt(GAME_SOUND_LaserGateLoop, &position);
        }
    }
}

// --- Row 49: the boss's end, pipes, building sounds ---

void Level49Init() {
    s.stage49 = LevelVarDeclare("Stage");
    s.showHearts49 = LevelVarDeclare("ShowHearts");
    for (int i = 0; i < 3; ++i) {
        SpecialFind(kThrowObjects[i], &LevelSpecials[i]);
        // The model is only asked for when the special was found; otherwise the entry is set to
        // null so that no earlier model remains.
        ForceLandingModels[i] = LevelSpecials[i].scene ? PartModelOfSpecial(&LevelSpecials[i]) : nullptr;
        // Entries 0 to 2 hold the throw objects and 3 to 5 the pipe specials, an offset
        // Level49Update relies on.
        SpecialFind(kPipeSpecials[i], &LevelSpecials[3 + i]);
    }
    ForceSlotsFind(kPipes, 3, 0);
    LevelSoundLatches = 0;
    s.sounds[0] = SoundRoleId(GAME_SOUND_PipeBend);
    s.sounds[1] = SoundRoleId(GAME_SOUND_BuildClick);
}

void Level49Update() {
    // The boss check comes last, so it is only made at stage 3 and before the ending has been
    // requested.
    if (VarValue(s.stage49) == 3.0f && LevelStep[0] == 0 && LevelBossCheck(kBossType49)) {
        LevelStep[0] = 1;
        StoryLevelEndByCutScene(kLevel49CutScene);
    }
    for (int i = 0; i < 3; ++i) {
        if (const ForceObject* pipe = LevelForceSlots[i])
            LevelSoundStart(&pipe->special, s.sounds[0], &LevelSoundLatches, 1u << i);
        const ZeSpecial& build = LevelSpecials[3 + i];
        // Pipes use bits 1, 2 and 4 of LevelSoundLatches, so the clicks take 8, 16 and 32.
        const uint32_t click = 8u << i;
        if (SpecialPlaying(&build)) SoundLoopAtSpecial(GAME_SOUND_BuildLoop, &build);
        // Back at its start the build is rearmed; when it next stops beyond the start it clicks
        // once more.
        if (SpecialFrame(&build) <= 1.0f) LevelSoundLatches &= ~click;
        if (SpecialStoppedBeyondStart(&build) && !(LevelSoundLatches & click)) {
            LevelSoundLatches |= click;
            SoundPlayAt(s.sounds[1], SpecialPosition(build));
        }
    }
}

void Level49Draw() { LevelBossHeartsDraw(kBossType49, s.showHearts49); }
