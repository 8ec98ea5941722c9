#include "frontend/menus/apisave.h"

// The built-in texts, worded for the save folder that stands in for a memory card. Slots 2, 35, 43 and
// 44 are printf formats; a translation of 2 or 35 must keep the conversion (gametext.cpp checks it).
#define SAVE_MESSAGE_TEXTS(X) \
    X("Yes") \
    X("No") \
    X("Please make sure the save folder has at least %iKB free, or you will be unable to Save.") \
    X("The save folder cannot be written.") \
    X("No Save data present in the save folder") \
    X("Saving game...") \
    X("Game Saved") \
    X("Failed to Save") \
    X("Loading game...") \
    X("Game Loaded") \
    X("Failed to Load") \
    X("Load Corrupted") \
    X("The save folder is ready") \
    X("OK") \
    X("Cancel") \
    X("Overwriting data...") \
    X("Failed to Overwrite") \
    X("Failed to prepare the save folder") \
    X("Do not close the game or switch off the computer while it saves.") \
    X("Save Game") \
    X("Preparing the save folder...") \
    X("The save folder cannot be written.") \
    X("Insufficient space in the save folder.") \
    X("Checking the save folder") \
    X("The save folder is not prepared") \
    X("Prepare the save folder?") \
    X("Confirm Save?") \
    X("Do you wish to overwrite previous Save?") \
    X("Saving") \
    X("Load Game") \
    X("Confirm Load?") \
    X("Slot") \
    X("Present") \
    X("Empty") \
    X("No Space") \
    X("Autosave will now use Game %i in the save folder") \
    X("Do not close the game or switch off the computer whenever you see the saving sign on screen.") \
    X("The save folder can no longer be written.") \
    X("Autosave has now been disabled.") \
    X("Autosave will be re-enabled when you Load or Save any game.") \
    X("Do you want to start the game?") \
    X("No Save data present") \
    X("There is not enough free space to save games. Continue without saving, or free some space first.") \
    X("%d%s units free in the save folder") \
    X("%d%s units free in the save folder")
#define SAVE_MESSAGE_ENTRY(text) text,

namespace {
const char* const kSaveMessageBuiltIns[SAVE_MESSAGE_COUNT] = {SAVE_MESSAGE_TEXTS(SAVE_MESSAGE_ENTRY)};
}  // namespace

const char* SaveMenuMessageTable[SAVE_MESSAGE_COUNT] = {SAVE_MESSAGE_TEXTS(SAVE_MESSAGE_ENTRY)};

void SaveMenuMessagesReset() {
    for (int slot = 0; slot < SAVE_MESSAGE_COUNT; ++slot) SaveMenuMessageTable[slot] = kSaveMessageBuiltIns[slot];
}
