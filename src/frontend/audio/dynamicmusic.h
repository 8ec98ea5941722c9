// The level's music choice: the quiet and action pieces of the story levels (the action piece entered at
// one of several cue times in turn), the ambience pieces the music option plays instead, and the special
// levels' own rules. It starts pieces through the music layer (music.h). Main thread.
#pragma once

#include <cstdint>

enum {
    DYNAMIC_MUSIC_ROWS = 13,
    DYNAMIC_MUSIC_CUES = 5,
    AMBIENCE_ROWS = 24,
    DYNAMIC_MUSIC_LEVEL54_STEPS = 16,
};

// A story chapter's quiet and action pieces and the cue times (seconds) the action piece is entered at.
struct DynamicMusicRow {
    int16_t quiet;
    int16_t action;
    int32_t cueCount;  // 3..5
    float cues[DYNAMIC_MUSIC_CUES];
};

// A level's music piece and the ambience piece the music option plays instead.
struct AmbienceRow {
    int16_t music;
    int16_t ambience;
};

// Both tables end with a row of -1 pieces.
extern const DynamicMusicRow DynamicMusicTable[DYNAMIC_MUSIC_ROWS + 1];
extern const AmbienceRow AmbienceTable[AMBIENCE_ROWS + 1];

// The level's music state. The rows come from the level's first music word at the level start; the
// level words are the per-level logic's to set (all 0 at each level start).
struct DynamicMusicLevelState {
    int32_t dynamicRow;   // -1 none
    int32_t ambienceRow;  // -1 none
    int32_t action;       // 1 while the players count as fighting
    int32_t lastAction;   // the action value of the last choice
    int32_t cueIndex;
    int32_t cachedOption;  // the music option of the last choice (1 at start)
    int32_t chosen;        // set once a choice was made on the level
    // Level words.
    int32_t fighting;      // the level's own fighting flag
    int32_t level54Music;  // level 54's music flag
    int32_t level54Steps;  // frames its progress test has failed, up to 16
    int32_t marker;        // levels 47, 66 and 88: -1 keeps the level's music
    int32_t phaseStarted;  // level 55: the phase's piece has started
    int32_t flag;          // levels 47, 86 and 88: the level's music flag
};
extern DynamicMusicLevelState DynamicMusicLevel;

// The tests of the special levels' progress, answered by the per-level logic through the query hook
// (unset: every answer 0).
enum DynamicMusicTest {
    DYNAMIC_MUSIC_RACE_EVENT = 1,    // levels 27 to 29: 1, 2 or 3 for the race's three events, else 0
    DYNAMIC_MUSIC_OPPONENTS_LEFT,    // level 47: the opponents left
    DYNAMIC_MUSIC_LEVEL54_PROGRESS,  // level 54
    DYNAMIC_MUSIC_LEVEL55_PHASE,     // level 55: 1 while its first phase runs
    DYNAMIC_MUSIC_LEVEL55_ACTION,    // level 55: the phase's fight
    DYNAMIC_MUSIC_LEVEL86_HOOK,      // level 86: run as the level's flag switches its music
    DYNAMIC_MUSIC_HUB_OUTSIDE,       // the hub: 1 while the player is outside
};
typedef int (*DynamicMusicQuery)(int test);
void DynamicMusicQuerySet(DynamicMusicQuery query);

// The level-sound step, every frame during play: 1 when a special level asks to keep the current music.
int DynamicMusicUpdate();
// The switch between the quiet and the action piece on the story levels without rules of their own, run
// after DynamicMusicUpdate answered 0 (main thread, the frame update).
void DynamicMusicFightStep();
// The same with the action value given.
void DynamicMusicActionApply(int action);
// 1 when either player counts as fighting.
int DynamicMusicActionTest();
// The level start (every level): clears the level words and takes the level's rows from the starting
// world's first music word; the cue index and the last action start again.
void DynamicMusicReset();
// The options menu closed: switches between music and ambience when the music option changed.
void MusicOptionChanged();
// The piece a level's music word plays: its ambience piece while the music option is off.
int DynamicMusicLevelPiece(int word);
