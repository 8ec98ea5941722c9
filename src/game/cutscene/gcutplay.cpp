// Playing cut scenes: the instance list, the per-frame update, start, reset, finish and rewind, and the
// streaming of parts on the background worker.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/pc/zesound.h"
#include "game/cutscene/gcutscn.h"

namespace {

// New instances go in at the head, so one linked during the ZeGCutUpdateAll walk lies behind the
// walk and is not reached by it until the next frame.
ZeGCutInstance* s_head = nullptr;
// Wraps from 255 to 1, so an instance whose tag bits are still 0 can't match the current frame
// once ZeGCutUpdateAll has run.
int s_frameTag = 0;  // 1-255
int s_late = 0;      // a part was late: the music was held and sound silenced
// The music channels the late routine holds: the first two words start as 1 and 2.
int s_musicChannels[3] = {1, 2, 0};

// Shared with the worker.
std::atomic<ZeGCutInstance*> s_pending{nullptr};
// s_pending above is a one-place mailbox: the update fills it by compare-exchange from null, so a
// waiting request is not replaced, and the loser tries again on its next update. This flag makes
// the worker drop what it finds there.
std::atomic<int32_t> s_abort{0};

// The acquire load pairs with the release in ZeGCutStreamNext that clears ZE_GCUTDEF_LINK_PENDING:
// whoever sees the bit clear also sees the linked first part. The const_cast is there because the
// atomic_ref needs a non-const object; nothing is written.
uint32_t DefFlags(const ZeGCutDef* def) {
    return std::atomic_ref<uint32_t>(const_cast<ZeGCutDef*>(def)->flags).load(std::memory_order_acquire);
}

bool Streamed(const ZeGCutDef* def) {
    return def->version == ZE_GCUT_VERSION_STREAMED && (DefFlags(def) & ZE_GCUTDEF_STREAMED);
}

int LoopCount(const ZeGCutInstance* instance) {
    return static_cast<int>((instance->flagsA & ZE_GCUTA_LOOP_COUNT) >> ZE_GCUTA_LOOP_COUNT_SHIFT);
}
// The count is not masked, so it must fit its field or it would spill into neighbouring flags. The
// callers here just lower a count above zero.
void LoopCountSet(ZeGCutInstance* instance, int count) {
    instance->flagsA = (instance->flagsA & ~ZE_GCUTA_LOOP_COUNT) | (uint32_t(count) << ZE_GCUTA_LOOP_COUNT_SHIFT);
}

// The start routine: running and playing, the request taken, time 1.0, the systems reset.
void Start(ZeGCutInstance* instance) {
    // Clearing HAS_RUN matters for timing: the next pass of instZeGCutUpdate then shows the start
    // time without adding a step to it.
    ZeGCutInstanceLink(instance);
    instance->flagsA = (instance->flagsA | ZE_GCUTA_RUNNING | ZE_GCUTA_PLAYING) &
                       ~(ZE_GCUTA_START_REQUESTED | ZE_GCUTA_HAS_RUN | ZE_GCUTA_FINISHED);
    instance->time = instance->previousTime = 1.0f;
    ZeGCutSystemsReset(instance);
}

// Restarts the systems at the start, keeping the instance running; the caller adds the overshoot.
void Restart(ZeGCutInstance* instance) {
    // HAS_RUN is left set, unlike in Start, so the next update adds its step as usual.
    instance->time = instance->previousTime = 1.0f;
    ZeGCutSystemsReset(instance);
}

// The music of the instance: the platform's playing-id query answers 0 here, so no stream is stopped;
// the stereo mode comes back when asked for.
void MusicStop(ZeGCutInstance* instance) {
    if (instance->musicSlot == 0 && (instance->flagsB & ZE_GCUTB_RESTORE_STEREO)) {
        ZeSoundRestoreStereo();
        instance->flagsB &= ~ZE_GCUTB_RESTORE_STEREO;
    }
}

void DriveSystems(ZeGCutInstance* instance, float time) {
    // Mirroring is applied to the time handed to the systems; instance->time itself keeps counting
    // the normal way. With a length of 100, time 1 is shown as 99 and time 99 as 1.
    const float t = (instance->flagsA & ZE_GCUTA_MIRRORED) ? instance->def->length - time : time;
    instZeGCutCamSysUpdate(instance, t);
    instZeGCutRigidUpdate(instance, t);
    instZeGCutRigidDrawPass(instance, t, 0);
    instZeGCutCharPose(instance, t);
    instZeGCutLocatorsPass(instance, t, 0);
}

// Starts a chained instance with the overshoot, updates it at once and clears the chain.
void StartChained(ZeGCutInstance* instance, float overshoot, int paused, int skipPermitted, float step) {
    // The chained instance must not be null. Its first update adds no step, so an overshoot of 0.5
    // shows it at 1.5. That update also stamps the frame tag, which keeps ZeGCutUpdateAll from
    // updating it again if the walk reaches it later.
    ZeGCutInstance* chained = instance->chained;
    instance->chained = nullptr;
    Start(chained);
    chained->time += overshoot;
    instZeGCutUpdate(chained, paused, skipPermitted, step);
}

void Late(ZeGCutInstance* instance) {
    // Parks the time on the end mark, so the next unheld forward step reaches StreamedEnd again
    // and retries. s_late lets the music and voices be silenced once per delay, while the trace
    // repeats on each late update.
    instance->time = instance->def->length - 1.0f;
    if (!s_late) {
        if (ZeGCutGameHooks.musicChannel) {
            for (int channel : s_musicChannels)
                if (channel) ZeGCutGameHooks.musicChannel(channel, 0, 0);
            ZeGCutGameHooks.musicChannel(3, 0, 0);
        }
        ZeSoundStopAllVoices();
        s_late = 1;
    }
    ZE_TRACE("Streaming cutscene %s could not load in time, use bigger chunks.",
             instance->def->name ? instance->def->name.get() : instance->name);
}

// The end of a streamed part.
void StreamedEnd(ZeGCutInstance* instance) {
    ZeGCutDef* def = instance->def;
    const float L = def->length;
    // Without a further part the scene ends here. A failed load is treated like the last part:
    // what is already playing runs to its end and then the scene finishes or holds.
    if (instance->partNumber >= def->partCount || instance->partFailed.load(std::memory_order_acquire)) {
        if (instance->flagsB & ZE_GCUTB_HOLD_AT_END) {
            instance->time = L - 1.0f;
            instance->flagsA |= ZE_GCUTA_FINISHED;
        } else {
            instZeGCutFinish(instance);
            instance->partTimeOffset = 0.0f;
        }
        return;
    }
    if (!instance->partLoaded.load(std::memory_order_acquire)) {
        Late(instance);
        return;
    }
    if (s_late) {
        if (ZeGCutGameHooks.musicChannel)
            for (int channel = 1; channel <= 3; ++channel) ZeGCutGameHooks.musicChannel(channel, 1, 0);
        s_late = 0;
    }
    // With a length of 100 and time 99.5 the overshoot is 0.5, and the next part starts at 1.5. An
    // overshoot longer than a whole part is dropped.
    float overshoot = instance->time - (L - 1.0f);
    if (overshoot > L) overshoot = 0.0f;
    // The worker sets partLoaded before it clears loadInFlight, so both can be seen set for a
    // moment. Waiting one more update leaves partLoaded set and the switch is tried again.
    if (instance->loadInFlight.load(std::memory_order_acquire) ||
        instance->streamTarget.load(std::memory_order_acquire)) {
        Late(instance);
        return;
    }
    // The buffer just loaded holds the next part: link it, and load the one after into the other.
    const int playing = instance->bufferSelect.load(std::memory_order_relaxed);
    // bufferSelect is 1 while B plays and 0 while A plays. Part 1 plays from B, so part 2 is found
    // in A; after the switch A plays and B is offered for part 3.
    uint8_t* loaded = playing ? instance->streamA : instance->streamB;
    uint8_t* other = playing ? instance->streamB : instance->streamA;
    // The link comes before the other buffer is offered, because until then the definition still
    // uses the part that has just played there.
    ZeGCutPartLink(def, ZeGCutPartImage(loaded));
    instance->partNumber++;
    // L was read before the link, so the offset grows by the length of the part that has ended.
    instance->partTimeOffset += L;
    instance->bufferSelect.store(!playing, std::memory_order_relaxed);
    instance->partLoaded.store(0, std::memory_order_relaxed);
    // Stored last and with release: a worker that takes this buffer sees partLoaded already back
    // at 0, so its own later 1 can't be wiped out.
    instance->streamTarget.store(other, std::memory_order_release);
    Restart(instance);
    instance->time += overshoot;
}

}  // namespace

ZeGCutInstance* ZeGCutInstances() { return s_head; }

// Linking twice is harmless thanks to the linked mark, so both the start request and Start call
// it.
void ZeGCutInstanceLink(ZeGCutInstance* instance) {
    if (instance->linked) return;
    instance->linked = 1;
    instance->prev = nullptr;
    instance->next = s_head;
    if (s_head) s_head->prev = instance;
    s_head = instance;
}

void ZeGCutInstanceUnlink(ZeGCutInstance* instance) {
    // A null prev normally means the instance is the head, so the head moves on to its successor.
    // The links are cleared afterwards, so an instance can be linked again later.
    if (!instance->linked) return;
    instance->linked = 0;
    if (instance->prev)
        instance->prev->next = instance->next;
    else if (s_head == instance)
        s_head = instance->next;
    if (instance->next) instance->next->prev = instance->prev;
    instance->next = instance->prev = nullptr;
}

// Records a request that the next update acts on. HAS_RUN has to go, since the update refuses to
// start a stopped instance that still has it. An instance already running is not sent back to the
// start by this.
void instZeGCutStart(ZeGCutInstance* instance) {
    if (!instance) return;
    ZeGCutInstanceLink(instance);
    instance->flagsA = (instance->flagsA & ~(ZE_GCUTA_HAS_RUN | ZE_GCUTA_FINISHED)) | ZE_GCUTA_START_REQUESTED;
}

// Puts time and playback options back but leaves RUNNING, PLAYING and the loop count alone, so a
// running instance carries on from the start. The chain and the end callback are dropped and must
// be set again.
void instZeGCutReset(ZeGCutInstance* instance) {
    if (!instance || !instance->def) return;
    instance->time = instance->previousTime = 1.0f;
    instance->flagsB &= ~(ZE_GCUTB_HOLD_AT_END | ZE_GCUTB_CAMERA_CUT);
    instance->flagsA &= ~(ZE_GCUTA_LOOP | ZE_GCUTA_FINISHED);
    instance->chained = nullptr;
    instance->endCallback = nullptr;
    // A ping-pong scene on its way back has a negative rate; the size of the rate is kept.
    if (instance->rate < 0.0f) instance->rate = -instance->rate;
    ZeGCutSystemsReset(instance);
    // Game locator types hear the reset.
    if (ZeGCutLocSys* locators = instance->def->locators.get()) {
        const ZeGCutLocTypeRow* rows = ZeGCutGameHooks.locatorTypes;
        for (int i = 0; rows && i < locators->count; ++i) {
            ZeGCutLocEntry* entry = locators->entries.get() + i;
            // Two lookups: the entry's type picks a row in the scene's type table, and that row's
            // bound picks the game's callback row. A negative bound means no game row, and without
            // a game table the loop does not run.
            const ZeGCutLocType& type = locators->types.get()[entry->type];
            if ((type.flags & ZE_GCUTLOCTYPE_GAME) && type.bound >= 0 && rows[type.bound].callback)
                rows[type.bound].callback(instance, locators, instance->locators + i, entry, 1.0f, nullptr);
        }
    }
    MusicStop(instance);
}

// Stops at the full length, not at the length minus 1 where playback detects the end, and poses
// camera and rigid parts there; a mirrored scene is posed at 0. HAS_RUN stays set, so a new start
// request is needed to play again. The chain and end callback are not touched.
void instZeGCutFinish(ZeGCutInstance* instance) {
    if (!instance || !instance->def) return;
    const float L = instance->def->length;
    instance->time = instance->previousTime = L;
    instance->flagsA = (instance->flagsA | ZE_GCUTA_FINISHED | ZE_GCUTA_HAS_RUN) &
                       ~(ZE_GCUTA_RUNNING | ZE_GCUTA_PLAYING | ZE_GCUTA_START_REQUESTED);
    const float t = (instance->flagsA & ZE_GCUTA_MIRRORED) ? 0.0f : L;
    instZeGCutCamSysUpdate(instance, t);
    instZeGCutRigidUpdate(instance, t);
    if (ZeGCutLocSys* locators = instance->def->locators.get())
        for (int i = 0; i < locators->count; ++i)
            instance->locators[i].accumulator = 0, instance->locators[i].fired = 0;
    MusicStop(instance);
}

// The counterpart of finish for scenes that run back to their beginning: it stops the instance at
// the first frame, which for a mirrored scene of length 100 is 99. FINISHED is left as it was.
void instZeGCutRewind(ZeGCutInstance* instance) {
    if (!instance || !instance->def) return;
    instance->time = instance->previousTime = 1.0f;
    instance->flagsA =
        (instance->flagsA | ZE_GCUTA_HAS_RUN) & ~(ZE_GCUTA_RUNNING | ZE_GCUTA_PLAYING | ZE_GCUTA_START_REQUESTED);
    ZeGCutSystemsReset(instance);
    const float t = (instance->flagsA & ZE_GCUTA_MIRRORED) ? instance->def->length - 1.0f : 1.0f;
    instZeGCutCamSysUpdate(instance, t);
    instZeGCutRigidUpdate(instance, t);
}

// Finishing comes first because it needs the definition, which is cleared at the end; after that,
// updates of this instance return at once. The instance's own memory is not freed here.
void ZeGCutInstDestroy(ZeGCutInstance* instance) {
    if (!instance) return;
    if (instance->def) {
        if (instance->flagsA & ZE_GCUTA_RUNNING) instZeGCutFinish(instance);
        instZeGCutCharRelease(instance);
    }
    // A failed compare-exchange writes the slot's current value into its first argument, so a copy
    // is passed to keep the instance pointer intact. A request by another instance stays in the
    // slot.
    ZeGCutInstance* expected = instance;
    s_pending.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    ZeGCutInstanceUnlink(instance);
    if (ZeGCutGameHooks.musicRelease) {
        if (instance->musicA >= 0) ZeGCutGameHooks.musicRelease(instance->musicA);
        if (instance->musicB >= 0) ZeGCutGameHooks.musicRelease(instance->musicB);
    }
    instance->def = nullptr;
}

// keyIndex counts the keys already passed, from 0 to count, so the current value is that of key
// keyIndex - 1. With times 10, 20, 30 and index 1, time 25 passes the key at 20: the index becomes
// 2, the value is the second one and 1 is returned. Times must ascend. Without a change the value
// is left untouched and 0 is returned.
int StateAnimEvaluate(uint8_t* value, int32_t* keyIndex, const ZeGCutKeyedByte* keys, float time) {
    if (!keys || keys->count <= 0) return 0;
    const float* T = keys->times.get();
    const uint8_t* V = keys->values.get();
    int32_t k = *keyIndex;
    // The index comes from the caller and is used to read both arrays, so it is first brought into
    // range.
    if (k < 0) k = 0;
    if (k > keys->count) k = keys->count;
    int changed = 0;
    while (k < keys->count && time >= T[k]) {
        *value = V[k];
        ++k;
        changed = 1;
    }
    if (!changed) {
        // Time ran backwards, as in a ping-pong scene. From index 2 in the example above, time 15
        // steps back to index 1 and the first value. Before the first key there is no earlier
        // value, so the first one is used.
        while (k > 0 && time < T[k - 1]) {
            --k;
            changed = 1;
            if (k == 0) {
                ZE_TRACE("StateAnimEvaluate problem, see Tosk");
                *value = V[0];
            } else {
                *value = V[k - 1];
            }
        }
    }
    *keyIndex = k;
    return changed;
}

// Updates each linked instance at most once per frame by comparing tags, which skips those already
// updated through a chain. ZeGCutFrame is cleared first because the updates collect their skip and
// special-frame results in it.
void ZeGCutUpdateAll(int paused, int skipPermitted, float step) {
    s_frameTag = s_frameTag >= 255 ? 1 : s_frameTag + 1;
    ZeGCutFrame = {};
    const uint32_t tag = uint32_t(s_frameTag) << ZE_GCUTA_FRAME_TAG_SHIFT;
    for (ZeGCutInstance* instance = s_head; instance;) {
        // Read before the update, which can run game callbacks that may unlink the current
        // instance and clear its next pointer.
        ZeGCutInstance* next = instance->next;
        if ((instance->flagsA & ZE_GCUTA_FRAME_TAG) != tag)
            instZeGCutUpdate(instance, paused, paused ? 0 : skipPermitted, step);
        instance = next;
    }
}

// The order of checks matters: tag, disabled, first part, trigger box, music wait, start, stream
// request, skip, time, then the systems. An early return leaves the later stages untouched for
// this frame. The paused argument does not hold time back here, so the step passed in decides how
// far time moves.
void instZeGCutUpdate(ZeGCutInstance* instance, int paused, int skipPermitted, float step) {
    ZeGCutDef* def = instance ? instance->def : nullptr;
    if (!def) return;
    // The frame tag; a disabled instance and one whose first part is still to come stop here (the
    // latter asks for that part first: nothing else would).
    instance->flagsA = (instance->flagsA & ~ZE_GCUTA_FRAME_TAG) | (uint32_t(s_frameTag) << ZE_GCUTA_FRAME_TAG_SHIFT);
    instance->flagsB &= ~ZE_GCUTB_CAMERA_CUT;
    if (instance->flagsA & ZE_GCUTA_DISABLED) return;
    const bool streamed = Streamed(def);
    if (DefFlags(def) & ZE_GCUTDEF_LINK_PENDING) {
        ZeGCutInstance* none = nullptr;
        if (streamed && !instance->partFailed.load(std::memory_order_acquire) &&
            !instance->loadInFlight.load(std::memory_order_acquire))
            s_pending.compare_exchange_strong(none, instance, std::memory_order_acq_rel);
        return;
    }
    // Read after the pending check, since for a streamed scene the definition is not ready until
    // the worker has linked the first part.
    const float L = def->length;
    // The trigger box.
    if (ZeGCutGameHooks.triggerBox && ZeGCutGameHooks.playerPosition && (DefFlags(def) & ZE_GCUTDEF_GAME_LOOKUP) &&
        (instance->flagsB & ZE_GCUTB_TRIGGER_ARMED)) {
        // The comparisons are strict, so a player exactly on a face is outside. The trigger is
        // tested before the start check, so it also works for scenes that are not running, and the
        // hook is called on each such update while it stays armed.
        ZeVec3 p;
        if (ZeGCutGameHooks.playerPosition(&p) && p.x > instance->triggerMin.x && p.x < instance->triggerMax.x &&
            p.y > instance->triggerMin.y && p.y < instance->triggerMax.y && p.z > instance->triggerMin.z &&
            p.z < instance->triggerMax.z)
            ZeGCutGameHooks.triggerBox(instance);
    }
    // Waiting for the music.
    instance->flagsA &= ~ZE_GCUTA_MUSIC_WAIT;
    if (instance->musicA >= 0 && !(instance->flagsA & ZE_GCUTA_RUNNING)) {
        if (instance->flagsB & ZE_GCUTB_START_DELAY) {
            // Takes 1 from the whole word, which relies on the delay sitting in the lowest bits of
            // flagsB; the non-zero test above prevents a borrow from other flags. A delay of 3
            // holds the instance back for three updates.
            instance->flagsB -= 1;
            return;
        }
        // With a second track the slot after musicSlot is the one asked about; a status above 1
        // keeps the instance waiting.
        const int slot = instance->musicB >= 0 ? instance->musicSlot + 1 : instance->musicSlot;
        if (ZeGCutGameHooks.musicStatus && ZeGCutGameHooks.musicStatus(slot) > 1) {
            instance->flagsA |= ZE_GCUTA_MUSIC_WAIT;
            return;
        }
    }
    // The start.
    if (!(instance->flagsA & ZE_GCUTA_RUNNING)) {
        if ((instance->flagsA & ZE_GCUTA_HAS_RUN) || !(instance->flagsA & ZE_GCUTA_START_REQUESTED)) return;
        Start(instance);
    }
    // The stream request.
    if (streamed) {
        ZeGCutInstance* none = nullptr;
        // Asks for a part when none is waiting, more are to come, no load has failed and a buffer
        // is free. The worker takes streamTarget as it begins, which turns this condition off.
        // During the last part the queued instance is offered to the worker instead.
        if (!instance->partLoaded.load(std::memory_order_acquire) && instance->partNumber != def->partCount &&
            !instance->partFailed.load(std::memory_order_acquire) &&
            instance->streamTarget.load(std::memory_order_acquire)) {
            s_pending.compare_exchange_strong(none, instance, std::memory_order_acq_rel);
        } else if (instance->queued && instance->partNumber >= def->partCount) {
            s_pending.compare_exchange_strong(none, instance->queued, std::memory_order_acq_rel);
        }
    }
    // Prepare (nothing to do); only a playing instance goes on.
    if (!(instance->flagsA & ZE_GCUTA_PLAYING)) return;
    const bool hold = (instance->flagsA & ZE_GCUTA_HOLD) != 0;
    // Skips the game asked for, on a skippable instance.
    if ((instance->flagsB & ZE_GCUTB_SKIP_REQUESTED) && (instance->flagsB & ZE_GCUTB_SKIPPABLE)) {
        if (!skipPermitted) {
            // A refused request is dropped as well as reported, so it can't take effect later when
            // skipping is allowed.
            ZeGCutFrame.skipRefused = 1;
            instance->flagsB &= ~ZE_GCUTB_SKIP_REQUESTED;
        } else if (!streamed) {
            // Backs off by one step so that the step added below lands on the end mark: with
            // length 100, step 1 and rate 1, time becomes 98 and then 99. The normal end handling
            // then runs, with callback, loops and chain. A streamed scene keeps its request, so
            // each following part is cut short too.
            instance->time = L - 1.0f - step * instance->rate;
            ZeGCutFrame.skipTaken = 1;
            instance->flagsB &= ~ZE_GCUTB_SKIP_REQUESTED;
        }
    }
    if (instance->flagsB & ZE_GCUTB_SPECIAL_FRAME) ZeGCutFrame.specialFrame = 1;
    // Time.
    if (!(instance->flagsA & ZE_GCUTA_HAS_RUN)) {
        // The first unheld update shows the starting time without advancing; a held instance stays
        // in this state until the hold is lifted.
        if (!hold) instance->flagsA |= ZE_GCUTA_HAS_RUN;
    } else if (!hold) {
        instance->time += step * instance->rate;
        if (streamed && (instance->flagsB & ZE_GCUTB_SKIP_REQUESTED) && skipPermitted) {
            // Fast-forward: to the end of this part (the last part finishes).
            if (instance->time < L - 1.0f) instance->time = L - 1.0f;
            ZeGCutFrame.skipTaken = 1;
        }
        // A snapshot taken before the end callback runs. The loop count and chain are read from
        // the instance afterwards, so a callback can still change those, but a change to the LOOP
        // flag does not affect this end.
        const uint32_t a = instance->flagsA;
        if (instance->time < 1.0f) {
            const float under = 1.0f - instance->time;
            if ((a & ZE_GCUTA_PING_PONG) && (a & ZE_GCUTA_LOOP)) {
                instance->rate = -instance->rate;
                if (instance->rate < 0) instance->rate = -instance->rate;
                // Reflects the time about 1.0, so 0.75 becomes 1.25 and no time is lost at the
                // turn. The rate is positive again by now, whichever sign it had.
                instance->time = 2.0f - instance->time;
            } else if ((a & ZE_GCUTA_PING_PONG) && LoopCount(instance) > 0) {
                LoopCountSet(instance, LoopCount(instance) - 1);
                Restart(instance);
                instance->time += under;
                if (instance->rate < 0) instance->rate = -instance->rate;
            } else if (a & ZE_GCUTA_PING_PONG) {
                // A ping-pong scene without loops left is over once it is back at the start, so
                // this is where its chain begins, not at the far end.
                if (instance->chained) {
                    StartChained(instance, under, paused, skipPermitted, step);
                    instZeGCutRewind(instance);
                    return;
                }
                instZeGCutRewind(instance);
                return;
            } else if (a & ZE_GCUTA_CLAMP) {
                instance->time = 1.0f;
            } else {
                // Running backwards without ping-pong or clamp stops the scene at its start.
                // Rewind has already posed it, hence the return.
                instZeGCutRewind(instance);
                return;
            }
        } else if (instance->time >= L - 1.0f) {
            if (streamed) {
                StreamedEnd(instance);
                // Finished scenes were posed by instZeGCutFinish and must not be driven again. A
                // late, held or newly switched part goes on to the systems with its corrected
                // time.
                if (!(instance->flagsA & ZE_GCUTA_RUNNING)) return;
            } else if (a & ZE_GCUTA_PING_PONG) {
                // Reflects about the end mark: with length 100, time 99.5 becomes 98.5. Turning
                // round takes precedence over holding and does not call the end callback.
                instance->time = (L - 1.0f) - (instance->time - (L - 1.0f));
                if (instance->rate > 0) instance->rate = -instance->rate;
            } else if (instance->flagsB & ZE_GCUTB_HOLD_AT_END) {
                instance->time = L - 1.0f;
                instance->flagsA |= ZE_GCUTA_FINISHED;
            } else {
                if (instance->endCallback) {
                    // Cleared before the call, so it fires once and the callback may install a new
                    // one without having it wiped. With loops left it fires at the first end
                    // reached, not after the last loop.
                    void (*callback)(ZeGCutInstance*) = instance->endCallback;
                    instance->endCallback = nullptr;
                    callback(instance);
                }
                const float over = instance->time - (L - 1.0f);
                // Counted loops come first, then the chain, then endless looping. A count of 2
                // gives three passes in all before the chain is looked at.
                if (LoopCount(instance) > 0) {
                    LoopCountSet(instance, LoopCount(instance) - 1);
                    Restart(instance);
                    instance->time += over;
                } else if (instance->chained) {
                    ZeGCutInstance* chained = instance->chained;
                    // Finishing first lets the chained instance pose the systems after this one's
                    // final pose. The chain is kept in a local and put back because StartChained
                    // takes it from the instance.
                    instZeGCutFinish(instance);
                    instance->chained = chained;
                    StartChained(instance, over, paused, skipPermitted, step);
                    return;
                } else if (a & ZE_GCUTA_LOOP) {
                    Restart(instance);
                    instance->time += over;
                } else {
                    instZeGCutFinish(instance);
                    return;
                }
            }
        }
    }
    // The sub-systems.
    instance->previousTime = instance->time;
    DriveSystems(instance, instance->time);
}

// ---------------------------------------------------------------------------------------------------
// Streaming.

int ZeGCutPartName(const char* name, int n, char* out, int size) {
    if (!name || n < 1 || n > ZE_GCUT_PARTS_MAX || size <= 0) return 0;
    // The number goes between stem and extension: intro.cut with 2 gives intro2.cut. A dot before
    // the last backslash belongs to a folder and is ignored. A name that does not fit the buffer
    // returns 0.
    const char* dot = strrchr(name, '.');
    const char* slash = strrchr(name, '\\');
    const size_t stem = dot && (!slash || dot > slash) ? size_t(dot - name) : strlen(name);
    const int written = snprintf(out, size, "%.*s%d.cut", static_cast<int>(stem), name, n);
    return written > 0 && written < size;
}

ZeGCutInstance* ZeGCutStreamPending() { return s_pending.load(std::memory_order_acquire); }

// Stays in force until called with 0. It is looked at before a load begins, so a load under way is
// completed.
void ZeGCutStreamAbort(int abort) { s_abort.store(abort, std::memory_order_release); }

// Handles at most one part per call. An aborted request leaves streamTarget in place, so the
// update can post it again.
void ZeGCutStreamNext() {
    ZeGCutInstance* instance = s_pending.load(std::memory_order_acquire);
    if (!instance) return;
    if (s_abort.load(std::memory_order_acquire)) {
        s_pending.store(nullptr, std::memory_order_release);
        return;
    }
    ZeGCutDef* def = instance->def;
    const int n = instance->partNumber + 1;
    char name[256];
    // The exchange takes ownership of the buffer, so the same one can't be handed out twice. A
    // null result means there is nothing to fill, and the slot is just cleared.
    uint8_t* target = instance->streamTarget.exchange(nullptr, std::memory_order_acq_rel);
    if (target && def && def->name && ZeGCutPartName(def->name.get(), n, name, sizeof name)) {
        instance->loadInFlight.store(1, std::memory_order_release);
        uint8_t* fill = target;
        // The buffer must hold at least chunkSize plus the slack, as this end is the limit given
        // to the loader.
        uint8_t* end = target + def->chunkSize + ZE_GCUT_STREAM_SLACK;
        ZeGCutDef* part = ZeGCutLoad(name, &fill, end, 1);
        if (part && ZeGCutPartShapeMatches(def, part)) {
            if (instance->partNumber == 0 && (DefFlags(def) & ZE_GCUTDEF_LINK_PENDING)) {
                // The first part: it plays from buffer B at once, and buffer A takes the next.
                ZeGCutPartLink(def, part);
                instance->partNumber = 1;
                instance->bufferSelect.store(1, std::memory_order_relaxed);
                instance->streamTarget.store(instance->streamA, std::memory_order_release);
                // Cleared last, with release: the update treats the scene as ready as soon as this
                // bit is gone, so the link, part number and buffer choice must be in place before.
                std::atomic_ref<uint32_t>(def->flags).fetch_and(~ZE_GCUTDEF_LINK_PENDING, std::memory_order_release);
            } else {
                // Later parts are just announced. StreamedEnd links them on the update's side,
                // because the current part is still playing from the definition.
                instance->partLoaded.store(1, std::memory_order_release);
            }
        } else {
            if (part) ZE_ERROR("ZeGCutStreamNext - part <%s> does not match its cutscene", name);
            // Stops further part requests for this instance, and StreamedEnd ends the scene after
            // the part now playing.
            instance->partFailed.store(1, std::memory_order_release);
        }
        instance->loadInFlight.store(0, std::memory_order_release);
    } else if (target) {
        ZE_ERROR("ZeGCutStreamNext - no name for part %d of a cutscene", n);
        instance->partFailed.store(1, std::memory_order_release);
    }
    // Emptied last, so no new request can be posted while this one is still being worked on.
    s_pending.store(nullptr, std::memory_order_release);
}
