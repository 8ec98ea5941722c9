// Playing cut scenes: the start, the per-frame update with the timed events, the end actions, the
// letterbox and the draws, the streaming job, and the level's set-up and release.
#include <strings.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/gameobject_record.h"
#include "engine/core/bgprocxbx.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/core/zemissing.h"
#include "engine/pc/zesound.h"
#include "engine/render/ze2d.h"
#include "engine/render/zerndr.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/config/configcut.h"
#include "game/config/configlevel.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/objects/obstacle.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

// Entry 0 is the running full cut scene's id and entry 1 the first other running one in slot
// order. Both are set back to -1 at the start of CutScenesUpdate and refilled there, so an entry
// holds for one update.
int32_t CutScenePlayingIds[2] = {-1, -1};
uint8_t CutSceneStartedFlags[CUT_SCENE_COUNT];
// Play counts by id for full cut scenes. CutScenePlay raises both rows together and stops at 255,
// so a count can't wrap round to "not seen".
uint8_t CutSceneSeen[2][CUT_SCENE_COUNT];
int32_t CutSceneQueued = -1;
// Bits raised when a cut scene's time passes a set frame (TimedEvents), and cleared or raised
// again by its start and end. Some bits are shared: 37 and 91 use 0x2, 49 and 84 use 0x10.
uint32_t CutSceneEventBits = 0;
uint8_t CutSceneEndBytes[2];
// From 0 (no bars) to 1 (full bars). A full cut scene's start sets it to 1, and CutSceneOff eases
// it down once none runs.
float CutSceneLetterboxAmount = 0.0f;
// The music calls go through this table so that they can be swapped. Each entry is tested before
// use and may be null; without a ready entry no cut scene waits for music.
CutSceneMusicServices CutSceneMusic = {CutSceneMusicStart, CutSceneNoMusicStart, CutSceneMusicReady};
CutSceneEventHooks CutSceneEvents;
// Set to 1 on the update where full cut scenes stop playing. CutScenesUpdate doesn't set it back
// to 0.
int32_t CutSceneEndedWord = 0;
CutScenePlacementAngles CutScenePlacements = {0, 0};
CutSceneEndWords CutSceneEnd;

namespace {

// This is a cut-scene id, not a slot index, so it goes through SlotOf before use. It is -1 when
// there is none.
int s_fullId = -1;  // the current full cut scene
int s_waitingForMusic = 0;
// Armed when a full cut scene with music starts. CutScenesUpdate holds the cut scene only while
// this is set, and clears it together with s_waitingForMusic when the clock is let go.
int s_musicWait = 0;
int s_nextRequested = -1;  // the cut scene requested at the end of one
int s_cameraOnly = 0;
int s_running = 0;  // a full cut scene runs this frame
// The last update's playing state, kept so that CutScenesUpdate can see the change from playing to
// not playing.
int s_playingBefore = 0;
int s_wipe = 0;  // a wipe-out end, until the next mode start
int s_lockFog = 0;
ZeGCutInstance* s_ending = nullptr;
float s_letterboxRate = 0.0f;
// 1 from just before the streaming job is posted until its done callback. The release stores pair
// with the acquire loads, so a thread that reads 0 also sees what the job wrote.
std::atomic<int32_t> s_jobInFlight{0};

struct WorldInfo* PlayWorld() {
    return WorldInfo;
}

// Looks an id up through the world's id-to-slot bytes. An id the level doesn't list holds 0xFF
// there, which fails the test against the slot count and gives null.
CutSceneSlot* SlotOf(struct WorldInfo* world, int id) {
    if (!world || id < 0 || id >= CUT_SCENE_COUNT || !world->cutSceneSlots) return nullptr;
    const int slot = world->cutSceneSlotOfId[id];
    return slot < world->cutSceneCount ? &world->cutSceneSlots[slot] : nullptr;
}

// Running, or started and waiting for its first update.
bool Running(const ZeGCutInstance* instance) {
    return instance && (instance->flagsA & (ZE_GCUTA_RUNNING | ZE_GCUTA_START_REQUESTED));
}
bool HasEnded(const ZeGCutInstance* instance) { return CutSceneEnded(instance); }
// The hold bit is separate from the bits Running tests, so a held cut scene still counts as
// running. That is how CutScenesUpdate finds it again and resumes it after the full one.
void Suspend(ZeGCutInstance* instance) { instance->flagsA |= ZE_GCUTA_HOLD; }
void Resume(ZeGCutInstance* instance) { instance->flagsA &= ~ZE_GCUTA_HOLD; }

// The game steps around a full cut scene: the letterbox comes in at once and eases out in 0.5 s.
void CutSceneEnter() { ZeFlowNote("CutSceneEnter"); }
void CutSceneOn() { s_letterboxRate = 0.0f; }
void CutSceneActive() { s_running = 1; }
void CutSceneOff(int ease) {
    if (ease && CutSceneLetterboxAmount > 0.0f) {
        // FrameTime is in seconds: at 1/60 s each update takes off 1/30, so the bars go from 1 to
        // 0 in about 30 updates.
        CutSceneLetterboxAmount -= FrameTime / 0.5f;
        if (CutSceneLetterboxAmount < 0.0f) CutSceneLetterboxAmount = 0.0f;
    }
}

// Placement of the cut scenes whose position depends on the level.
bool Placement(const CutSceneSlot& slot, int id, int slotIndex, ZeMtx* out) {
    const int level = CurrentLevel;
    auto place = [&](float x, float y, float z, int degrees) {
        ZeMtxIdentity(out);
        // Turns degrees into units of 65536 to the turn: 90 gives 16384. The product is taken in
        // 64 bits because an int would overflow from 32768 degrees up.
        ZeMtxRotateB(out, static_cast<int>(int64_t(degrees) * 65536 / 360));
        const ZeVec3 p = {x, y, z};
        ZeMtxTranslate(out, &p);
    };
    // The row's own rotation is tested first and wins over the cases by id below. It is already in
    // 65536ths of a turn, so it isn't converted, and no translation is added.
    if (slot.info.rotation) {
        ZeMtxIdentity(out);
        ZeMtxRotateB(out, slot.info.rotation);
        return true;
    }
    if (id == 30 || id == 31) {
        if (level == 29)
            place(350.0f, 0.25f, -15.0f, CutScenePlacements.angle3031);
        else if (level == 27)
            place(138.0f, 0.15f, 178.0f, 90);
        else
            place(140.0f, -7.2f, 52.0f, 90);
        return true;
    }
    if (id == 58) {
        if (level == 76)
            place(10.0f, -1.0f, -20.0f, CutScenePlacements.angle58);
        else
            place(0.0f, -1.0f, -150.0f, CutScenePlacements.angle58);
        return true;
    }
    // Sets the cut scene high above the origin, 100 units further up for each slot, so that two
    // slots don't share a place: slot 2 sits at y = 1200.
    if (slot.info.flags & CUTF_TRANSLATE) {
        ZeMtxIdentity(out);
        const ZeVec3 p = {0.0f, 1000.0f + 100.0f * slotIndex, 0.0f};
        ZeMtxTranslate(out, &p);
        return true;
    }
    // With no placement the caller clears ZE_GCUTA_PLACED, so a matrix left from an earlier start
    // isn't used.
    return false;
}

// Clears the bits that TimedEvents will raise, so that a second showing begins from the same state
// as the first.
void StartEvents(int id) {
    switch (id) {
        case 37:
        case 91: CutSceneEventBits &= ~0x2u; break;
        case 49: CutSceneEventBits &= ~0x10u; break;
        case 80: CutSceneEventBits &= ~0x4u; break;
        case 84: CutSceneEventBits &= ~(0x8u | 0x10u); break;
        case 5:
        case 59:
        case 69:
            if (CutSceneEvents.start) CutSceneEvents.start(id);
            break;
        default: break;
    }
}

// Leaves the event bits in their final state however far the time got: 49 and 91 end with their
// bit set even if the timed frame was never crossed, while 37, 80 and 84 end with theirs cleared.
void EndEvents(int id) {
    switch (id) {
        case 5:
            if (CutSceneEvents.routine) CutSceneEvents.routine(3, 1), CutSceneEvents.routine(4, 1);
            break;
        case 26:
        case 69: CutSceneEndBytes[0] = 1; break;
        case 37: CutSceneEventBits &= ~0x2u; break;
        case 45:
            if (CutSceneEvents.routine) CutSceneEvents.routine(5, 1);
            break;
        case 49: CutSceneEventBits |= 0x10u; break;
        case 57: CutSceneEndBytes[1] = 1; break;
        case 80: CutSceneEventBits &= ~0x4u; break;
        case 84: CutSceneEventBits &= ~(0x8u | 0x10u); break;
        case 91: CutSceneEventBits |= 0x2u; break;
        default: break;
    }
}

// A frame the time reached since the last frame: previous < frame <= time.
bool Crossed(float previous, float time, float frame) { return previous < frame && time >= frame; }

// Runs before this update's advance, so the instance's time is the one the last ZeGCutUpdateAll
// left. previous is the time seen one update earlier; a frame between the two fires once, even
// when a long frame jumps past it.
void TimedEvents(int id, CutSceneSlot& slot, float previous) {
    ZeGCutInstance* instance = slot.instance;
    const float t = instance->time;
    switch (id) {
        case 22: {
            // A ramp up and down over the frames: 0 at frame 1, 1 at frame 111, and 0 again at
            // 221. The max keeps it at 0 after that instead of letting it go negative.
            float s = 1.0f - std::fabs(std::max(111.0f - t, -110.0f)) / 110.0f;
            if (const float* camera = GameCameraMatrix()) {
                const ZeVec3 at = {camera[12], camera[13], camera[14]};
                const ZeVec3 centre = {-110.0f, -10.0f, -455.0f};
                const float d = ZeVec3Dist(&at, &centre, nullptr);
                if (d < 750.0f) s *= 1.0f - d / 750.0f;
            }
            PadRumbleAllPlayers(GameRand() / 65536.0f * s, 0.0f);
            GameCameraShake(GameCamera, 2.0f * s, 0.1f, 1.25f);
            break;
        }
        case 37:
            if (Crossed(previous, t, 1082.0f)) CutSceneEventBits |= 0x2u;
            break;
        case 49:
            if (Crossed(previous, t, 271.0f)) CutSceneEventBits |= 0x10u;
            break;
        // The outside state word can hold this cut scene. At state 1 the first update at frame 20
        // or later stores the time and moves to state 2. While it stays 2, the time is pinned and
        // the rate zeroed on each update, and the break skips the sounds. Without a state word
        // nothing is held.
        case 51: {
            int32_t* state = CutSceneEvents.state51;
            static float held = 0.0f;
            if (state && *state == 1 && t >= 20.0f) {
                held = t;
                *state = 2;
            }
            if (state && *state == 2) {
                instance->time = held;
                // Overrides the rate CutScenesUpdate has just set, so TimedEvents has to be called
                // after that assignment and before ZeGCutUpdateAll.
                instance->rate = 0.0f;
                break;
            }
            static const ZeVec3 kSpots[3] = {
                {4.12f, -1.5f, -10.44f}, {12.68f, -1.5f, -10.44f}, {15.11f, -1.5f, -10.44f}};
            // Two sounds, at frames 65 and 155, each played at the three spots. A sound without a
            // name is skipped.
            for (int k = 0; k < 2; ++k) {
                const float frame = k == 0 ? 65.0f : 155.0f;
                if (!CutSceneEvents.sounds51[k] || !Crossed(previous, t, frame)) continue;
                const int sound = SfxFindByName(CutSceneEvents.sounds51[k]);
                for (const ZeVec3& spot : kSpots) PlaySfxAt(sound, &spot.x);
            }
            break;
        }
        case 80:
            if (Crossed(previous, t, 68.0f)) CutSceneEventBits |= 0x4u;
            break;
        case 84:
            if (Crossed(previous, t, 149.0f)) CutSceneEventBits |= 0x8u;
            if (Crossed(previous, t, 338.0f)) CutSceneEventBits |= 0x10u;
            break;
        case 91:
            if (Crossed(previous, t, 398.0f)) CutSceneEventBits |= 0x2u;
            break;
        default: break;
    }
}

// The door of that name in the world being played: its level becomes the next.
void UseDoor(const char* name) {
    struct WorldInfo* world = PlayWorld();
    for (int i = 0; world && world->levelDoors && i < world->levelDoorCount; ++i) {
        const LevelDoor& door = world->levelDoors[i];
        // The compare ignores case and is limited to the field's size, so a name that fills the
        // field without a terminator isn't read past its end. The first match wins; with no match
        // NextLevel stays as it was.
        if (strncasecmp(door.name, name, sizeof door.name) == 0) {
            NextLevel = door.targetLevel;
            return;
        }
    }
    ZE_WARNING("CutScenesUpdate - no door <%s> to leave by", name);
}

void EndActions(CutSceneSlot& slot) {
    const int id = slot.id;
    ZE_TRACE("CutScene - cut scene %d ends", id);
    EndEvents(id);
    const CutSceneInfo& row = slot.info;
    // A row with a target level takes this branch alone: its next cut scene, new mode, door and
    // wipe are not looked at.
    if (row.gotoLevel >= 0) {
        const LevelInfo* target = LevelInfoGet(row.gotoLevel);
        const AreaInfo* area = CurrentAreaInfo;
        // Area 21 is not entered through the row's level number. From an area flagged as ending it
        // becomes the credits level; otherwise LevelEndPickNext chooses.
        if (target && target->area == 21 && area && (area->flags & AREAF_ENDING)) {
            NextLevel = LEVEL_CREDITS;
            CutSceneEnd.credits[0] = CutSceneEnd.credits[1] = 1;
        } else if (target && target->area == 21) {
            LevelEndPickNext();
        } else {
            NextLevel = row.gotoLevel;
        }
        CutSceneEnd.levelFinished = 1;
        if (row.flags & CUTF_SNAP_OUT) CutSceneEnd.snapOut = 1;
        if (StreamLevel != -1) {
            LevelLoadAheadStep();
            ZeSoundUpdate();
        }
    } else {
        // The follow-up is only noted here, and only if this world has a slot for it.
        // CutScenesUpdate starts it after these end actions are done.
        if (row.next >= 0 && row.next < CUT_SCENE_COUNT && SlotOf(PlayWorld(), row.next)) s_nextRequested = row.next;
        // The three endings exclude each other, in this order: new mode, door, wipe. A row with
        // both a door name and the wipe flag uses the door.
        if (row.flags & CUTF_NEW_MODE) {
            CutSceneEnd.levelFinished = 1;
            NextMode = CurrentMode;
        } else if (row.doorName[0]) {
            UseDoor(row.doorName);
        } else if (row.flags & CUTF_WIPE_OUT) {
            ScreenFade = 1.0f;
            ScreenFadeRate = -1.0f;
            CutSceneEnd.levelFinished = 2;
            WipeRequested = 1;
            s_wipe = 1;
            PlaySfxByName("WipeScreen", nullptr);
        }
    }
    // Has to be cleared before control returns to CutScenesUpdate, which starts the requested cut
    // scene only while no full one is current.
    s_fullId = -1;
    s_ending = slot.instance;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

int CutScenePlaying() { return s_running || s_fullId >= 0; }

int CutSceneWaitsForMusic() { return s_waitingForMusic; }

// True for a full cut scene unless its row is camera-only. With none current SlotOf gets -1 and
// the answer is 0.
int CutSceneOwnsView() {
    CutSceneSlot* slot = SlotOf(PlayWorld(), s_fullId);
    return slot && !(slot->info.flags & CUTF_CAMERA_ONLY);
}

int CutSceneAllowsSky() {
    CutSceneSlot* slot = SlotOf(PlayWorld(), s_fullId);
    return slot && (slot->info.flags & CUTF_DRAW_WORLD);
}

int CutSceneWipeFlag() { return s_wipe; }

// A null instance means the current full cut scene, which is how callers without an instance, such
// as CutSceneRigidReflect, get its shadow and reflection settings. Otherwise the slots are
// searched, and an instance of another world gives null.
const CutSceneSlot* CutSceneSlotOf(const ZeGCutInstance* instance) {
    struct WorldInfo* world = PlayWorld();
    if (!instance) return SlotOf(world, s_fullId);
    for (int i = 0; world && world->cutSceneSlots && i < world->cutSceneCount; ++i)
        if (world->cutSceneSlots[i].instance == instance) return &world->cutSceneSlots[i];
    return nullptr;
}

// Starts a cut scene from its beginning, also when it is already running. Returns 0 and changes
// nothing when the level has no slot or instance for the id.
int CutScenePlay(int id) {
    struct WorldInfo* world = PlayWorld();
    CutSceneSlot* slot = SlotOf(world, id);
    if (!slot || !slot->instance) return 0;
    ZeGCutInstance* instance = slot->instance;
    instZeGCutReset(instance);
    // Done at each start because the cast models may not have been loaded when the level's cut
    // scenes were set up.
    CutSceneCharactersBind(instance);
    ZeMtx placement;
    if (Placement(*slot, id, static_cast<int>(slot - world->cutSceneSlots), &placement)) {
        instance->placement = placement;
        instance->flagsA |= ZE_GCUTA_PLACED;
    } else {
        instance->flagsA &= ~ZE_GCUTA_PLACED;
    }
    // Cut-scene frames per update: at 30 frames per second and a FrameTime of 1/60 s the rate is
    // 0.5.
    instance->rate = FrameTime * slot->rateFactor;
    // The previous time for the first TimedEvents call. A value left from an earlier showing would
    // make early frames look already passed.
    slot->time = 0.0f;
    instZeGCutStart(instance);
    if (slot->info.flags & CUTF_LOOPING)
        instance->flagsA |= ZE_GCUTA_LOOP;
    else
        instance->flagsA &= ~ZE_GCUTA_LOOP;
    const bool full = (slot->info.flags & CUTF_FULL) != 0;
    const int mode = slot->info.musicMode ? 13 : 11;
    if (slot->info.music >= 0) {
        if (CutSceneMusic.start) CutSceneMusic.start(slot->info.music, mode, instance);
        // A rate of 0 is part of the waiting test in CutScenesUpdate. A full cut scene stays at 0
        // until its music is ready; another one gets its rate back on the next update that doesn't
        // hold it.
        instance->rate = 0.0f;
        if (full) {
            s_waitingForMusic = 1;
            s_musicWait = 1;
            if (!SoundDisabled) AudioStopVoices();
        }
    } else {
        if (!SoundDisabled) AudioStopVoices();
        if (CutSceneMusic.noMusicStart) CutSceneMusic.noMusicStart(instance, mode);
        // Drops a wait left by an earlier full cut scene, which would otherwise keep
        // CutSceneWaitsForMusic true and the characters' clips still.
        if (full) s_waitingForMusic = s_musicWait = 0;
    }
    CutSceneStartedFlags[id] = 1;
    ZE_TRACE("CutScene - cut scene %d starts", id);
    if (full) {
        CutSceneEnter();
        for (auto& seen : CutSceneSeen)
            if (seen[id] < 255) ++seen[id];
        // One full cut scene runs at a time: another full one is finished, and the rest are held
        // so that they can go on later from where they stopped.
        for (int i = 0; i < world->cutSceneCount; ++i) {
            CutSceneSlot& other = world->cutSceneSlots[i];
            if (&other == slot || !Running(other.instance)) continue;
            other.instance->rate = 0.0f;
            if (other.info.flags & CUTF_FULL)
                instZeGCutFinish(other.instance);
            else
                Suspend(other.instance);
        }
        CutSceneOn();
        CutSceneLetterboxAmount = 1.0f;
        s_fullId = id;
        s_lockFog = (slot->info.flags & CUTF_LOCK_FOG) != 0;
    }
    StartEvents(id);
    return 1;
}

// Steps the cut scenes once per frame. The order matters: find the full one, set the rates, fire
// the timed events, advance the instances, then handle the end and a follow-up.
void CutScenesUpdate(int paused) {
    struct WorldInfo* world = PlayWorld();
    const int playingBefore = s_playingBefore;
    s_running = 0;
    s_cameraOnly = 0;
    s_ending = nullptr;
    CutScenePlayingIds[0] = CutScenePlayingIds[1] = -1;
    if (!world || !world->cutSceneSlots) {
        CutSceneOff(1);
        s_playingBefore = 0;
        return;
    }
    // The full cut scene, in slot order.
    CutSceneSlot* full = nullptr;
    // The full cut scene is looked for in a pass of its own because it may sit in a later slot
    // than the ones it has to hold.
    for (int i = 0; i < world->cutSceneCount && !full; ++i) {
        CutSceneSlot& slot = world->cutSceneSlots[i];
        if (!Running(slot.instance)) continue;
        if (slot.info.flags & CUTF_FULL)
            full = &slot;
        else if (slot.info.flags & CUTF_CAMERA_ONLY)
            s_cameraOnly = 1;
    }
    if (full)
        CutSceneActive();
    else
        CutSceneOff(1);
    for (int i = 0; i < world->cutSceneCount; ++i) {
        CutSceneSlot& slot = world->cutSceneSlots[i];
        ZeGCutInstance* instance = slot.instance;
        if (!Running(instance)) continue;
        // Keeps the time of the last update before slot.time takes the present one; the pair is
        // the span TimedEvents tests.
        const float last = slot.time;
        slot.time = instance->time;
        // Held cut scenes skip the events and the new rate, and are marked again on each update
        // while the full one runs.
        if (full && &slot != full) {
            instance->rate = 0.0f;
            Suspend(instance);
            if (CutScenePlayingIds[1] < 0) CutScenePlayingIds[1] = slot.id;
            continue;
        }
        if (&slot == full)
            CutScenePlayingIds[0] = slot.id;
        else if (CutScenePlayingIds[1] < 0)
            CutScenePlayingIds[1] = slot.id;
        // The wait needs each of these: sound and music on, a track in the row, a clock not yet
        // started, the wait armed, and a ready call that still says no. With sound or music off
        // the cut scene starts at once instead of waiting for a stream.
        const bool waits = &slot == full && !SoundDisabled && !MusicDisabled && slot.info.music >= 0 &&
                           instance->rate == 0.0f && s_musicWait && CutSceneMusic.ready && !CutSceneMusic.ready();
        if (waits) {
            s_waitingForMusic = 1;
        } else {
            // Worked out anew on each update because FrameTime varies; this keeps the cut scene at
            // its own speed at any frame rate.
            instance->rate = FrameTime * slot.rateFactor;
            if (&slot == full && s_waitingForMusic) s_waitingForMusic = s_musicWait = 0;
        }
        // Undoes the hold a full cut scene left on the others, once none runs.
        Resume(instance);
        TimedEvents(slot.id, slot, last);
    }
    ZeGCutUpdateAll(paused, 0, 1.0f);
    if (full && HasEnded(full->instance)) EndActions(*full);
    if (s_nextRequested >= 0 && s_fullId < 0) {
        // The request is taken out before the start, so that it is tried once even if CutScenePlay
        // returns 0.
        const int next = s_nextRequested;
        s_nextRequested = -1;
        CutScenePlay(next);
    }
    // Read after the follow-up has started: a chain of full cut scenes counts as one unbroken
    // showing, and CutSceneEndedWord is set at the end of the last.
    const int playingNow = full != nullptr && s_fullId >= 0;
    if (playingBefore && !playingNow) CutSceneEndedWord = 1;
    s_playingBefore = playingNow;
}

void CutSceneLetterbox(struct WorldInfo*) {
    // The frame is begun last in this test, so a return for lack of bars leaves no frame open
    // without its ZeRndrEndFrame.
    if (CutSceneLetterboxAmount <= 0.0f || !ZeRndrBeginFrame(1)) return;
    // The share of the 3616-high 2D screen that each bar covers: 0.1 gives 361 units, and the
    // larger share 769.
    const float f = (CurrentLevel == 119 || s_fullId == 95) ? 0.212766f : 0.1f;
    // Maps the amount to a quarter turn, so the height follows a sine and the bars leave slowly at
    // first. At 0.5 the angle is 0x2000, the sine about 0.707, and a 361 bar is 255 high.
    const int quarter = static_cast<int>(CutSceneLetterboxAmount * 0x4000);
    const int h = static_cast<int>(static_cast<float>(static_cast<int>(f * 3616.0f)) * ZeSin(quarter));
    // A cinema letterbox: opaque black bars. The 2D layer's default material takes the vertex colour as it is
    // (white would stay white) and its alpha on the 0 to 128 scale, so 0x80 over black covers whole.
    constexpr uint32_t kBars = 0x80000000u;
    ZeRndrRect2d(0, 0, 10240, h, kBars, nullptr);
    ZeRndrRect2d(0, 3616 - h, 10240, h, kBars, nullptr);
    ZeRndrEndFrame();
}

void CutSceneItemsDraw() {
    struct WorldInfo* world = PlayWorld();
    if (!world || !world->cutSceneSlots) return;
    for (int i = 0; i < world->cutSceneCount; ++i) {
        ZeGCutInstance* instance = world->cutSceneSlots[i].instance;
        if (!instance || !(instance->flagsA & ZE_GCUTA_PLAYING)) continue;
        // A mirrored instance is drawn backwards from its end: with length 100 and time 30 it is
        // posed at 70.
        const float t =
            (instance->flagsA & ZE_GCUTA_MIRRORED) ? instance->def->length - instance->time : instance->time;
        instZeGCutRigidDrawPass(instance, t, 1);
        instZeGCutCharDrawOnly(instance, t);
        instZeGCutLocatorsPass(instance, t, 1);
    }
}

void CutSceneModeEnd(struct WorldInfo* world) {
    // The streaming job has to be over before the instances are reset, so that nothing loads in
    // the background meanwhile.
    CutScenesStreamWait();
    if (world && world->cutSceneSlots)
        for (int i = 0; i < world->cutSceneCount; ++i)
            if (world->cutSceneSlots[i].instance) instZeGCutReset(world->cutSceneSlots[i].instance);
    CutSceneLetterboxAmount = 0.0f;
    s_fullId = -1;
}

void CutSceneModeStart() { s_wipe = 0; }

// ---------------------------------------------------------------------------------------------------
// Streaming.

void BGLoadStreamCutScene(BgRequest*) {
    // Tested again here because the job runs later than it was posted, and the pending work may be
    // gone by then.
    if (!ZeGCutStreamPending()) return;
    ZE_TRACE("BGLoadStreamCutScene Serviced at %d", ModeFrameCount);
    ZeGCutStreamNext();
}

void CutSceneStreamDone(BgRequest*) { s_jobInFlight.store(0, std::memory_order_release); }

void CutSceneModuleStep() {
    // One job at a time, and each loads one step. More pending work is posted by later calls,
    // after the done callback has cleared the flag.
    if (!ZeGCutStreamPending() || s_jobInFlight.load(std::memory_order_acquire)) return;
    // Set before posting: the job may finish before bgPostRequest returns, and a 1 stored after
    // that would stay for good and hang CutScenesStreamWait.
    s_jobInFlight.store(1, std::memory_order_release);
    if (!bgPostRequest(BGLoadStreamCutScene, CutSceneStreamDone, nullptr, 0))
        s_jobInFlight.store(0, std::memory_order_release);
}

void CutScenesStreamWait() {
    // Raised while waiting and lowered afterwards, so that streaming works again for the next
    // level. The loop runs no callbacks itself, so CutSceneStreamDone has to come from another
    // thread than the one waiting.
    ZeGCutStreamAbort(1);
    while (s_jobInFlight.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZeGCutStreamAbort(0);
}

// ---------------------------------------------------------------------------------------------------
// The level.

void CutSceneLevelSetup(struct WorldInfo* world) {
    if (!world) return;
    // Marks each id as unlisted. The fill byte has to match CUT_SCENE_NONE, which the duplicate
    // test further down compares with.
    memset(world->cutSceneSlotOfId, 0xFF, sizeof world->cutSceneSlotOfId);
    world->cutSceneCount = 0;
    world->cutSceneSlots = nullptr;
    const uint8_t* list = world->levelInfo ? world->levelInfo->cutScenes : nullptr;
    if (!list || list[0] == CUT_SCENE_NONE) return;
    // The whole array is carved at once because the definitions and instances follow from the same
    // cursor, so it couldn't grow later.
    world->cutSceneSlots = static_cast<CutSceneSlot*>(
        ZeCarve(&world->memCursor, world->memEnd, CUT_SCENE_SLOTS * sizeof(CutSceneSlot), 16));
    if (!world->cutSceneSlots) return;
    for (int n = 0; list[n] != CUT_SCENE_NONE; ++n) {
        const int id = list[n];
        if (world->cutSceneCount == CUT_SCENE_SLOTS) {
            ZE_ERROR("CutSceneLevelSetup - level %d lists more than %d cut scenes", world->levelNumber,
                     CUT_SCENE_SLOTS);
            break;
        }
        if (id >= CUT_SCENE_COUNT) continue;
        CutSceneSlot& slot = world->cutSceneSlots[world->cutSceneCount];
        // Clears what a failed entry may have left: the count rises only at the end of the loop,
        // so a cut scene that can't be loaded has its slot used by the next one.
        slot = CutSceneSlot{};
        // A copy of the table's row, so the text file's changes and the later back fill stay with
        // this level.
        slot.info = CutSceneTable[id];
        char name[128];
        snprintf(name, sizeof name, "cutscenes\\%s.txt", slot.info.name);
        ConfigureCutSceneRow(name, &slot.info);
        snprintf(name, sizeof name, "cutscenes\\%s.cut", slot.info.name);
        // A listed cut scene whose file is missing is reported once by name, as the level's other files
        // are, and the level plays without it.
        if (!ZeMissingFileReport("CutSceneLevelSetup", name, ZE_MISSING_WARNING)) continue;
        ZeGCutDef* def = ZeGCutLoad(name, &world->memCursor, world->memEnd, 0);
        if (!def) continue;
        ZeGCutFixUp(def, world->scene, nullptr, nullptr, 0);
        ZeGCutInstance* instance =
            static_cast<ZeGCutInstance*>(ZeCarve(&world->memCursor, world->memEnd, sizeof(ZeGCutInstance), 16));
        if (!instance) continue;
        // Carved memory is raw, so the instance is constructed in place before instZeGCutCreate
        // fills it.
        new (instance) ZeGCutInstance{};
        if (!instZeGCutCreate(def, instance, slot.info.name, nullptr, nullptr, &world->memCursor, world->memEnd))
            continue;
        slot.instance = instance;
        slot.def = def;
        slot.rateFactor = slot.info.framesPerSecond;
        slot.id = static_cast<int8_t>(id);
        // An id listed twice gets two slots, but the lookup keeps the first.
        if (world->cutSceneSlotOfId[id] == CUT_SCENE_NONE)
            world->cutSceneSlotOfId[id] = static_cast<uint8_t>(world->cutSceneCount);
        ++world->cutSceneCount;
    }
}

// Destroys the instances but frees no memory, since the slots were carved from the world's own
// block. The count and the id bytes are cleared too, so SlotOf gives null until the next set-up.
void CutScenesRelease(struct WorldInfo* world) {
    CutScenesStreamWait();
    if (!world || !world->cutSceneSlots) return;
    for (int i = 0; i < world->cutSceneCount; ++i) {
        CutSceneSlot& slot = world->cutSceneSlots[i];
        if (slot.instance) ZeGCutInstDestroy(slot.instance);
        slot.instance = nullptr;
    }
    // Releasing a world other than the one being played must not end the full cut scene in
    // progress.
    if (world == PlayWorld()) s_fullId = -1;
    world->cutSceneCount = 0;
    world->cutSceneSlots = nullptr;
    memset(world->cutSceneSlotOfId, 0xFF, sizeof world->cutSceneSlotOfId);
}

void ConfigCutScenesBackFill(struct WorldInfo* world) {
    if (!world || !world->cutSceneSlots || !world->levelInfo) return;
    for (int i = 0; i < world->cutSceneCount; ++i) {
        CutSceneInfo& row = world->cutSceneSlots[i].info;
        // Passes the slot's own four values by address. LookOf reads them when drawing and takes
        // 255 for the alpha, or a negative distance, as the level's setting.
        ConfigCutSceneBackFill(world->levelInfo, &row.blobShadowAlpha, &row.blobFadeNear, &row.blobFadeFar,
                               &row.reflectRange);
    }
}

// True when the finished bit is set, or when the instance has run and no longer does. One that
// never started has neither and isn't ended; null gives 0.
int CutSceneEnded(const ZeGCutInstance* instance) {
    return instance && ((instance->flagsA & ZE_GCUTA_FINISHED) ||
                        ((instance->flagsA & ZE_GCUTA_HAS_RUN) && !(instance->flagsA & ZE_GCUTA_RUNNING)));
}
