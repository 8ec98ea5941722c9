// The game's options record: 12 bytes kept twice, the working copy that the options menu edits and the
// saved copy that the game uses and that is stored with a saved game. Closing the options menu with its
// last item copies the working copy into the saved copy.
#pragma once

#include <cstddef>
#include <cstdint>

struct OptionsRecord {
    uint8_t music;      // 0: option item 0, non-zero plays music, zero the levels' ambience pieces
    uint8_t soundTest;  // 1: option item 1's switch (with the sound-position test)
    uint8_t levelA;     // 2: level value A, set per level by the level tuning
    uint8_t levelB;     // 3: level value B, set per level by the level tuning
    uint8_t heartDrop;  // 4: option item 2's level, 0 to 10, read by the heart drops
    uint8_t item3;      // 5: option item 3's switch
    int8_t live[2];     // 6, 7: copied (sign-extended) into two game-wide integers
    uint8_t item4;      // 8: option item 4's switch (shown only in area 13)
    uint8_t changed;    // 9
    uint8_t spare[2];   // 10, 11
};
static_assert(sizeof(OptionsRecord) == 12, "the options record is 12 bytes");
static_assert(offsetof(OptionsRecord, levelA) == 2 && offsetof(OptionsRecord, heartDrop) == 4 &&
                  offsetof(OptionsRecord, live) == 6 && offsetof(OptionsRecord, item4) == 8,
              "the menu and the saves address the options by byte");

extern OptionsRecord OptionsWorking;
extern OptionsRecord OptionsSaved;

// The music switch the game plays by: byte 0 of the saved copy (1 at start).
inline uint8_t& MusicOption = OptionsSaved.music;

// Both copies back to their values at program start.
void OptionsReset();
// Applies an options record to the running game: the music's volume scale is level value A in tenths (at
// most 1; the streams take it at once when it changed), the sound effects' is level value B.
void OptionsApply(const OptionsRecord* record);
