// The options record: 12 bytes, a working copy the game reads and writes and a saved copy the save
// layer keeps. Byte meanings are shared by the front end, the game audio and the game flow.
#pragma once

#include <cstdint>

enum {
    OPTIONS_RECORD_SIZE = 12,
    OPTION_MUSIC = 0,    // music on (starts at 1)
    OPTION_LEVEL_A = 2,  // the level values the sound tuning sets by area
    OPTION_LEVEL_B = 3,
    OPTION_HEART_DROP = 4,  // the menu's level 0..10
    OPTION_LIVE_0 = 6,      // two signed bytes copied into the live settings
    OPTION_LIVE_1 = 7,
    OPTION_CHANGED = 9,
};

extern uint8_t OptionsRecord[OPTIONS_RECORD_SIZE];
extern uint8_t OptionsRecordSaved[OPTIONS_RECORD_SIZE];

// Applies an options record to the running game (the front end's apply steps).
void OptionsApply(const uint8_t* record);
