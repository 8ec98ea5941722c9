// The save layer: the game's progress in six save slots, behind the face of a memory card that the save
// and load menus (frontend/menus/apisave.h) drive. The menus set request flags and read result flags and
// timers; the layer's frame step (SaveLayerStep, once a frame from the menu step and once each start-up
// pass) runs the device step, then the state step, which starts one operation at a time and finishes it.
//
// The device is one record of routines (SaveDevice); the file device (savefile.cpp) keeps each slot in a
// file "tqv_N" of the user folder, and tests install a scripted one. What the device works on is the
// game-state block, given as a pointer and a byte length, staged with its checksum in a buffer of
// length + 4 bytes.
#pragma once

#include <cstdint>

enum {
    SAVE_SLOT_COUNT = 6,
    SAVE_CARD_USABLE = 2,      // card state: the save folder can be written
    SAVE_STATUS_IDLE = 1,      // operation status: idle, or the last operation finished
    SAVE_STATUS_RUNNING = 2,
    SAVE_STATUS_FORMATTED = 3, // formatting finished
    SAVE_ERROR_NONE = 0,       // the error word of a finished operation
    SAVE_ERROR_FAILED = 1,     // missing, unreadable or not written
    SAVE_ERROR_DAMAGED = 2,    // a slot file whose size or header is wrong: read as a checksum mismatch
    SAVE_FREE_SPACE = 2048,    // the free space the file device reports, in units
    SAVE_SPACE_PER_SAVE = 2,
    SAVE_SPACE_NEW_FILE = 50,  // also the "%iKB" of the start-up warning
    SAVE_FILE_HEADER_SIZE = 16,
};

// What the scan found of each slot.
struct SaveSlotInfo {
    struct Slot {
        int32_t summary;  // the slot file's first word
        int32_t present;
        int32_t damaged;  // present, but a load would refuse it (its size, header or checksum is wrong)
    } slots[SAVE_SLOT_COUNT];
    int32_t anyPresent;
};
extern SaveSlotInfo SaveSlots;

// The layer's state. Flags are 0 or 1; timers are seconds and fall by the frame's time while above 0.
struct SaveLayerState {
    // The card.
    int32_t cardState;     // SAVE_CARD_USABLE when a usable card is present
    int32_t formatted;
    int32_t freeSpace;
    int32_t saveSpace;     // what one save needs
    int32_t newFileSpace;  // what a new save file needs
    int32_t slotCount;
    int32_t checking;      // a card probe runs
    int32_t cardRemoved;   // raised for one step when a usable card went away
    int32_t status;        // SAVE_STATUS_*
    int32_t error;         // SAVE_ERROR_* of the finished operation
    // Loading.
    int32_t loadRequested, loadRunning, loadFailed, loadCorrupted;
    float loadBusy, loadResult;
    // Saving.
    int32_t saveRequested, saveRunning, saveFailed;
    float saveBusy, saveResult;
    // Formatting.
    int32_t formatRequested, formatRunning, formatFailed, freshlyFormatted;
    float formatBusy, formatResult;
    // The further card operation (uses the save busy timer).
    int32_t furtherRequested, furtherRunning;
    // Autosave.
    int32_t autosaveSlot;    // -1 none
    int32_t autosaveSwitch;
    int32_t noticePending;   // a manual save or load set the autosave slot: menu 1010 follows
    int32_t autosaveRequest;
    int32_t autosaveActive;
    float autosaveDelay;
    float autosaveNotice;       // seconds the autosave's result stays on screen
    int32_t savingIndicator;    // read by the status screen
    int32_t disabledByRemoval;
    int32_t autosaveWriting;    // the save under way is the autosave
    // The menus' choice and the result the title menu acts on.
    int32_t chosenSlot;
    int32_t loaded;  // a load succeeded; cleared by the title menu
    // What is saved.
    int32_t (*describe)();  // the word stored with a save; null: -1
    void* block;
    int32_t blockLength;
    uint8_t* staging;  // blockLength + 4 bytes: the block and its checksum
    // The block's owner: told before the block is copied for a save, and given a loaded block that passed
    // its checksum to check before it replaces the live one (null: nothing to do).
    void (*blockSaving)(void* block);
    void (*blockLoaded)(void* staged);
};
extern SaveLayerState SaveLayer;

// The device routines. They work on SaveLayer: read and write set status and error as they start and
// finish; the step moves the status on once a frame.
struct SaveDevice {
    // Looks for the card: sets cardState, formatted, freeSpace and checking; a usable card that went away
    // raises cardRemoved.
    void (*probe)();
    // Reads slot's file into buffer (length bytes: the block and its checksum).
    void (*read)(int slot, void* buffer, int length);
    // Writes buffer (length bytes) as slot's file with the summary word.
    void (*write)(int slot, const void* buffer, int length, int32_t word);
    uint32_t (*checksum)(const void* buffer, int length);
    void (*further)(int value);
    void (*format)();
    int (*query)();
    // The frame's device step: finished work reaches the status.
    void (*step)();
};
// The file device (the default).
extern const SaveDevice SaveFileDevice;
// Installs a device (null: the file device back).
void SaveDeviceSet(const SaveDevice* device);
const SaveDevice* SaveDeviceGet();

// Checks a slot file's size and header (the first available bytes of a file of fileSize bytes) for a staged
// length (the block and its checksum): SAVE_ERROR_NONE, SAVE_ERROR_DAMAGED for a wrong size, magic, version
// or length, SAVE_ERROR_FAILED when the header could not be read; reason says why.
int SaveFileHeaderCheck(const void* header, int available, int fileSize, int length, char* reason, int reasonSize);
// CRC-32 (reflected polynomial 0xEDB88320, start and final xor 0xFFFFFFFF).
uint32_t SaveChecksum(const void* buffer, int length);
// The slot file's name ("tqv_0" to "tqv_5"), and the single-file name the layer also knows ("tqv.bin").
void SaveSlotName(char* out, int size, int slot);
void SaveSingleFileName(char* out, int size, int number);

// Sets the layer up for the block (start-up, before the start-up screens): every flag cleared, the card
// values at their start, the autosave slot -1, the staging buffer (length + 4) carved from [*cursor, end),
// the accept and refuse sounds of the menus set.
void SaveLayerInit(void* block, int length, uint8_t** cursor, uint8_t* end);
// The frame step: the device step, then the state step. Timers fall by seconds, the frame's time.
void SaveLayerStep(float seconds);
// 1 while any request or operation runs or an autosave is active or delayed.
int SaveLayerBusy();
// Runs the device's probe (the start-up check, the flow entries, before each load and save).
void SaveCardProbe();
// Fills SaveSlots from the slot files of the user folder. -> the slots that hold a save. Each file is read
// through and checked as a load of the layer's block would check it (nothing is written or staged), so
// the lists can mark a slot that would not load.
int SaveSlotScan();
// The save offer's autosave: when the switch is on, an autosave slot is set and the card is usable, raises
// the autosave request and returns 1; else 0.
int SaveAutosaveWrite();
