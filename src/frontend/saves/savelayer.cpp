/*
 * Turns requests to load, save, autosave and format into calls on a save device, advanced once per
 * SaveLayerStep. Callers set request flags in the shared SaveLayer state, and a request reaches
 * the device only while its status is idle, so one operation runs at a time. A save copies the
 * live block into a staging buffer, adds a 4-byte checksum and writes both; a load reads into
 * staging and replaces the live block only after the checks pass. SaveLayerInit has to run first,
 * because it resets all the state and carves the staging buffer.
 */
#include "frontend/saves/savelayer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "frontend/audio/audio.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"

SaveSlotInfo SaveSlots;
SaveLayerState SaveLayer;

namespace {

constexpr float kBusyTime = 1.5f;
constexpr float kFurtherBusyTime = 0.666f;
// The indicator shows for this long before the write starts, and kNoticeTime follows the write, so
// an autosave message stands for about 3 s.
constexpr float kAutosaveDelay = 1.5f;
constexpr float kNoticeTime = 1.5f;

const SaveDevice* s_device = &SaveFileDevice;

// A timer falls by the frame's seconds, so that a message held for 1.5 s stands 1.5 s however fast the
// frames run. A timer set to whole frames runs out in that many: what rounding leaves of the last frame
// counts as run out.
void Fall(float& timer, float seconds) {
    timer -= seconds;
    // At 60 frames a second a remainder below about 0.00017 s becomes exactly 0, as does a
    // negative one, so tests against 0 stay reliable.
    if (timer < seconds * 0.01f) timer = 0.0f;
}

// The first timer of a pair falls while above 0; the second only once the first has run out.
void FallPair(float& first, float& second, float seconds) {
    if (first > 0.0f) Fall(first, seconds);
    else if (second > 0.0f) Fall(second, seconds);
}

int CardReady(int needFormatted) {
    return SaveLayer.cardState == SAVE_CARD_USABLE && (!needFormatted || SaveLayer.formatted);
}

// A manual save or load that succeeded: its slot becomes the autosave slot, and when that changed the
// slot or autosave was off, the notice (menu 1010) follows.
void AutosaveSlotTake() {
    // Has to compare before the next line overwrites the old slot, or a change would never be
    // noticed.
    if (SaveLayer.autosaveSlot != SaveLayer.chosenSlot || !SaveLayer.autosaveSwitch) SaveLayer.noticePending = 1;
    SaveLayer.autosaveSlot = SaveLayer.chosenSlot;
}

// The word stored with a save: one more than the greatest any slot holds, so that the slot saved last is
// known in a later run (the load list starts on it).
int32_t SaveNumberNext() {
    SaveSlotScan();
    // Starting at 0 gives the first save the number 1 and passes over negative words such as the
    // -1 stored without a describe hook. Slots holding 3, 7 and 5 give 8.
    int32_t newest = 0;
    for (const SaveSlotInfo::Slot& slot : SaveSlots.slots)
        if (slot.present && slot.summary > newest) newest = slot.summary;
    // At INT32_MAX the number stays put, since adding one would overflow.
    return newest < INT32_MAX ? newest + 1 : newest;
}

// A request the card cannot take now (the probe found no usable card) fails at once instead of waiting.
int CardRefuses(int needFormatted, int32_t* requested, int32_t* failed, const char* what) {
    // The probe refreshes cardState. If it finds the card gone it may also raise cardRemoved,
    // which CardStep handles in the next step.
    SaveCardProbe();
    if (CardReady(needFormatted)) return 0;
    ZE_WARNING("SaveLayer - the save folder cannot be used: %s slot %d fails", what, SaveLayer.chosenSlot);
    *requested = 0;
    *failed = 1;
    return 1;
}

void TimersStep(float seconds) {
    // A negative step would lengthen the timers instead of running them down.
    if (seconds <= 0.0f) return;
    FallPair(SaveLayer.loadBusy, SaveLayer.loadResult, seconds);
    FallPair(SaveLayer.saveBusy, SaveLayer.saveResult, seconds);
    if (SaveLayer.autosaveDelay > 0.0f) {
        Fall(SaveLayer.autosaveDelay, seconds);
    } else if (SaveLayer.autosaveNotice > 0.0f) {
        Fall(SaveLayer.autosaveNotice, seconds);
        if (SaveLayer.autosaveNotice <= 0.0f) SaveLayer.savingIndicator = 0;
    }
    FallPair(SaveLayer.formatBusy, SaveLayer.formatResult, seconds);
}

void CardStep() {
    if (SaveLayer.cardState != SAVE_CARD_USABLE) SaveLayer.freshlyFormatted = 0;
    // cardRemoved is a one-time signal, cleared below once handled. autosaveWriting is left alone,
    // so an autosave already handed to SaveStep still ends through AutosaveEnd.
    if (!SaveLayer.cardRemoved) return;
    SaveLayer.autosaveActive = 0;
    SaveLayer.savingIndicator = 0;
    SaveLayer.autosaveRequest = 0;
    SaveLayer.autosaveDelay = 0.0f;
    SaveLayer.autosaveNotice = 0.0f;
    SaveLayer.disabledByRemoval = 1;
    SaveLayer.cardRemoved = 0;
}

void LoadFinish() {
    SaveLayer.loadRunning = 0;
    if (SaveLayer.error == SAVE_ERROR_FAILED) {
        SaveLayer.loadFailed = 1;
        return;
    }
    const uint8_t* staged = SaveLayer.staging;
    const int length = SaveLayer.blockLength;
    uint32_t stored;
    // Copied rather than read through a pointer, because the block's length need not be a multiple
    // of 4.
    memcpy(&stored, staged + length, 4);
    if (SaveLayer.error == SAVE_ERROR_DAMAGED || s_device->checksum(staged, length) != stored) {
        if (SaveLayer.error != SAVE_ERROR_DAMAGED)
            ZE_WARNING("SaveLayer - slot %d does not match its checksum; it is not loaded", SaveLayer.chosenSlot);
        SaveLayer.loadCorrupted = 1;
        // With -1, SaveAutosaveWrite refuses and AutosaveStep drops requests until a slot is set
        // again, for instance by a successful manual save or load.
        SaveLayer.autosaveSlot = -1;
        return;
    }
    // Nothing live changes before the block passed its checks.
    if (SaveLayer.blockLoaded) SaveLayer.blockLoaded(SaveLayer.staging);
    // The hook above has already run on the staged copy while block still held the old data.
    memcpy(SaveLayer.block, SaveLayer.staging, SaveLayer.blockLength);
    SaveLayer.loaded = 1;
    AutosaveSlotTake();
    ZE_TRACE("SaveLayer - slot %d loaded", SaveLayer.chosenSlot);
}

// Returns 1 when the step ends here.
int LoadStep() {
    if (SaveLayer.loadRequested && SaveLayer.status == SAVE_STATUS_IDLE) {
        // A refusal returns 0, so the rest of the step still runs; only a missing buffer ends it.
        if (CardRefuses(1, &SaveLayer.loadRequested, &SaveLayer.loadFailed, "loading")) return 0;
        SaveLayer.loadBusy = kBusyTime;
        if (!SaveLayer.staging || SaveLayer.blockLength <= 0) {
            SaveLayer.loadFailed = 1;
            SaveLayer.loadRequested = SaveLayer.loadRunning = 0;
            return 1;
        }
        memset(SaveLayer.staging, 0, SaveLayer.blockLength + 4);
        SaveLayer.error = SAVE_ERROR_NONE;
        s_device->read(SaveLayer.chosenSlot, SaveLayer.staging, SaveLayer.blockLength + 4);
        SaveLayer.loadRequested = 0;
        SaveLayer.loadCorrupted = 0;
        // A device that accepted the read has left idle, and LoadFinish runs in a later step once
        // it is idle again. Still idle means that nothing was started.
        if (SaveLayer.status != SAVE_STATUS_IDLE) SaveLayer.loadRunning = 1;
        else SaveLayer.loadFailed = 1;
    }
    if (SaveLayer.loadRunning && SaveLayer.status == SAVE_STATUS_IDLE) LoadFinish();
    return 0;
}

// Works in two stages: a request starts the delay, and when that has run out the autosave becomes
// an ordinary save request for SaveStep. A new request during the delay restarts it.
void AutosaveStep() {
    if (SaveLayer.autosaveRequest) {
        SaveLayer.autosaveRequest = 0;
        if (SaveLayer.autosaveSlot >= 0 && SaveLayer.autosaveSlot < SAVE_SLOT_COUNT) {
            SaveLayer.autosaveActive = 1;
            SaveLayer.savingIndicator = 1;
            SaveLayer.autosaveDelay = kAutosaveDelay;
        }
    }
    // A manual save already requested or running goes first, and autosaveWriting keeps the same
    // autosave from being queued twice.
    if (SaveLayer.autosaveActive && !SaveLayer.saveRequested && !SaveLayer.saveRunning &&
        !SaveLayer.autosaveWriting && SaveLayer.autosaveDelay <= 0.0f) {
        SaveLayer.chosenSlot = SaveLayer.autosaveSlot;
        SaveLayer.saveRequested = 1;
        SaveLayer.saveFailed = 0;
        SaveLayer.autosaveWriting = 1;
    }
}

// The autosave is over (written, failed or refused): its notice shows for a while.
void AutosaveEnd() {
    SaveLayer.autosaveWriting = 0;
    SaveLayer.autosaveActive = 0;
    // TimersStep clears savingIndicator when this runs out.
    SaveLayer.autosaveNotice = kNoticeTime;
    ZE_TRACE("SaveLayer - autosave to slot %d %s", SaveLayer.chosenSlot,
             SaveLayer.saveFailed ? "failed" : "written");
}

void SaveFinish() {
    SaveLayer.saveRunning = 0;
    // A success does not clear saveFailed, so whoever requests a save must clear it beforehand, as
    // AutosaveStep does.
    if (SaveLayer.error != SAVE_ERROR_NONE) SaveLayer.saveFailed = 1;
    SaveSlotScan();
    if (SaveLayer.autosaveWriting) {
        AutosaveEnd();
        return;
    }
    if (!SaveLayer.saveFailed) AutosaveSlotTake();
    ZE_TRACE("SaveLayer - slot %d %s", SaveLayer.chosenSlot, SaveLayer.saveFailed ? "not saved" : "saved");
}

int SaveStep() {
    if (SaveLayer.saveRequested && SaveLayer.status == SAVE_STATUS_IDLE) {
        if (CardRefuses(1, &SaveLayer.saveRequested, &SaveLayer.saveFailed, "saving")) {
            // Without this autosaveActive would stay set and SaveLayerBusy would report 1 from
            // then on.
            if (SaveLayer.autosaveWriting) AutosaveEnd();
            return 0;
        }
        SaveLayer.saveBusy = kBusyTime;
        if (!SaveLayer.staging || SaveLayer.blockLength <= 0) {
            SaveLayer.saveFailed = 1;
            SaveLayer.saveRequested = SaveLayer.saveRunning = 0;
            if (SaveLayer.autosaveWriting) AutosaveEnd();
            return 1;
        }
        const int32_t word = SaveLayer.describe ? SaveLayer.describe() : -1;
        // The hook runs before the copy, so that its changes to the live block are part of the
        // save.
        if (SaveLayer.blockSaving) SaveLayer.blockSaving(SaveLayer.block);
        memcpy(SaveLayer.staging, SaveLayer.block, SaveLayer.blockLength);
        const uint32_t sum = s_device->checksum(SaveLayer.staging, SaveLayer.blockLength);
        // The sum sits directly behind the block, where LoadFinish looks for it: a 1000-byte block
        // is staged as 1004 bytes with the sum at offset 1000.
        memcpy(SaveLayer.staging + SaveLayer.blockLength, &sum, 4);
        SaveLayer.error = SAVE_ERROR_NONE;
        s_device->write(SaveLayer.chosenSlot, SaveLayer.staging, SaveLayer.blockLength + 4, word);
        SaveLayer.saveRequested = 0;
        if (SaveLayer.status != SAVE_STATUS_IDLE) {
            SaveLayer.saveRunning = 1;
        } else {
            SaveLayer.saveFailed = 1;
            if (SaveLayer.autosaveWriting) AutosaveEnd();
        }
        SaveLayer.freshlyFormatted = 0;
    }
    if (SaveLayer.saveRunning && SaveLayer.status == SAVE_STATUS_IDLE) SaveFinish();
    return 0;
}

void FurtherStep() {
    // Unlike a load or save, this request does not probe or fail when the card is not ready; it
    // stays pending.
    if (SaveLayer.furtherRequested && SaveLayer.status == SAVE_STATUS_IDLE && CardReady(1)) {
        s_device->further(0);
        SaveLayer.furtherRequested = 0;
        SaveLayer.furtherRunning = 1;
        SaveLayer.saveBusy = kFurtherBusyTime;
    }
    if (SaveLayer.furtherRunning && SaveLayer.status == SAVE_STATUS_IDLE) SaveLayer.furtherRunning = 0;
}

void FormatStep() {
    // Passes 0 because a card that is not yet formatted must be accepted here.
    if (SaveLayer.formatRequested && SaveLayer.status == SAVE_STATUS_IDLE && CardReady(0)) {
        SaveLayer.error = SAVE_ERROR_NONE;
        s_device->format();
        SaveLayer.formatRunning = 1;
        SaveLayer.formatRequested = SaveLayer.formatFailed = SaveLayer.freshlyFormatted = 0;
        SaveLayer.formatBusy = kBusyTime;
        return;
    }
    // The file device shows this status for a single step. It cannot be missed, since LoadStep and
    // SaveStep end a step early only while the status is idle.
    if (SaveLayer.formatRunning && SaveLayer.status == SAVE_STATUS_FORMATTED) {
        SaveLayer.formatRunning = 0;
        if (SaveLayer.error != SAVE_ERROR_NONE) SaveLayer.formatFailed = 1;
        else SaveLayer.freshlyFormatted = 1;
    }
}

}  // namespace

void SaveDeviceSet(const SaveDevice* device) { s_device = device ? device : &SaveFileDevice; }

const SaveDevice* SaveDeviceGet() { return s_device; }

void SaveLayerInit(void* block, int length, uint8_t** cursor, uint8_t* end) {
    // Wipes hooks and switches too, so blockSaving, blockLoaded and autosaveSwitch must be set
    // after this call.
    SaveLayer = SaveLayerState{};
    SaveSlots = SaveSlotInfo{};
    SaveLayer.freeSpace = SAVE_FREE_SPACE;
    SaveLayer.saveSpace = SAVE_SPACE_PER_SAVE;
    SaveLayer.newFileSpace = SAVE_SPACE_NEW_FILE;
    SaveLayer.slotCount = SAVE_SLOT_COUNT;
    SaveLayer.status = SAVE_STATUS_IDLE;
    SaveLayer.autosaveSlot = -1;
    SaveLayer.describe = SaveNumberNext;
    SaveLayer.block = block;
    // A null block or a length of 0 or less gives 0, which makes each load and save request fail.
    SaveLayer.blockLength = block && length > 0 ? length : 0;
    if (SaveLayer.blockLength && cursor)
        SaveLayer.staging = static_cast<uint8_t*>(ZeCarve(cursor, end, SaveLayer.blockLength + 4, 16));
    if (!SaveLayer.staging) ZE_WARNING("SaveLayerInit - no staging buffer: nothing can be saved or loaded");
    // The save menus' accept and refuse sounds, and the autosave's message in place of the menus.
    GameMenuSoundIds[MENU_SOUND_ACCEPT] = SfxFindByName("MenuSelect");
    GameMenuSoundIds[MENU_SOUND_REFUSE] = SfxFindByName("MenuNoEntry");
    GameMenuMessageHook = SaveMessageDraw;
}

void SaveLayerStep(float seconds) {
    // Comes first so that work done inside last step's device call reaches the status before the
    // requests below test it.
    s_device->step();
    TimersStep(seconds);
    CardStep();
    if (LoadStep()) return;
    // Runs before SaveStep, so an autosave that is due can be written in the same step.
    AutosaveStep();
    if (SaveStep()) return;
    FurtherStep();
    FormatStep();
}

int SaveLayerBusy() {
    // The busy, result and notice timers are not counted, so a message may still be showing when
    // this returns 0.
    const SaveLayerState& s = SaveLayer;
    return s.loadRequested || s.loadRunning || s.saveRequested || s.saveRunning || s.formatRequested ||
                   s.formatRunning || s.furtherRequested || s.furtherRunning || s.autosaveRequest ||
                   s.autosaveActive || s.autosaveDelay > 0.0f
               ? 1
               : 0;
}

void SaveCardProbe() { s_device->probe(); }

int SaveAutosaveWrite() {
    if (!SaveLayer.autosaveSwitch || SaveLayer.autosaveSlot < 0 || SaveLayer.autosaveSlot >= SAVE_SLOT_COUNT) return 0;
    SaveCardProbe();
    if (!CardReady(1)) return 0;
    // Returning 1 means only that the request was taken; the write follows after the delay and can
    // still fail.
    SaveLayer.autosaveRequest = 1;
    return 1;
}

// Slot 3 gives "tqv_3". Any 32-bit number fits the 16-byte buffers used by the file device: 4
// characters, at most 11 for the number, and the terminator.
void SaveSlotName(char* out, int size, int slot) { snprintf(out, size, "tqv_%d", slot); }

void SaveSingleFileName(char* out, int size, int) { snprintf(out, size, "tqv.bin"); }
