// Music and cut-scene audio: the table of streamed pieces (each a pair of mono WAV files, left and right)
// and the state machine that starts pieces on the sound device's two stream tracks, waits while a stream
// opens, cross-fades from one track to the other, returns to a paused piece and holds back starts that
// come too soon after the last. A piece is named by the row of its left channel.
//
// Main thread only; every stream call takes the sound lock itself.
#pragma once

#include <cstdint>

#include "engine/pc/zesound.h"
#include "frontend/audio/dynamicmusic.h"

// Music states.
enum {
    MUSIC_IDLE = 0,  // 0 to 3
    MUSIC_STEADY = 4,
    MUSIC_RETURN_SLOW = 5,  // fading back to a paused piece
    MUSIC_RETURN_FAST = 6,
    MUSIC_FADE_SLOW = 7,  // cross-fading to a new piece
    MUSIC_WAIT_SLOW = 8,  // waiting while the new piece's stream opens
    MUSIC_FADE_FAST = 9,
    MUSIC_WAIT_FAST = 10,
    MUSIC_START = 11,  // 11 to 13: starting on the current track
    MUSIC_START_READY = 12,
    MUSIC_START_HELD = 13,
};

enum {
    MUSIC_SETTLE_FRAMES = 64,  // a start within this many frames of the last is held
    MUSIC_SETTLE_MAX = 128,
    MUSIC_HOLD_MAX = 64,
    MUSIC_HOLD_FRAMES = 8,
    MUSIC_CUT_SCENE_ROW = 118,  // rows from here on are cut-scene audio
};

struct MusicStateRecord {
    int16_t state;
    int16_t requested;  // -1 none
    int16_t track;      // the current stream track, 0 or 1
    int16_t current;    // the piece on the current track, -1 none
    int16_t settle;     // frames since the last start, up to 128
    int16_t other;      // the piece on the other track, -1 none
    int16_t pending;    // 1 while a start waits for the settle counter
    int16_t hold;       // up to 64
    int16_t opening;    // the track whose opening is awaited
    uint8_t streamFlags[2];
    float startPosition;        // seconds into the next piece opened; cleared by the open
    float fade;                 // 0..1
    const uint8_t* holdSource;  // a flag byte whose bit 1 holds back a start in states 11 to 13; none is set
};

// The static table of streamed pieces: 246 rows in left/right pairs and an end row. Rows 0 to 117 are
// music ("Audio\_Music\"), 118 to 245 cut-scene audio ("Audio\_CutScenes\"). A row's id word holds its
// volume (16383).
extern const AudioFileRow* const MusicTrackTable;

extern MusicStateRecord MusicState;
extern float MusicVolumeScale;  // 1.0

// Installs a table (and counts its rows up to the end row); the audio start-up copies its rows.
void MusicTrackTableSet(const AudioFileRow* table);
const AudioFileRow* MusicTrackTableGet();
int MusicTrackRowCount();

// Asks for a piece. Ignored while sound or music is off, for negative pieces and rows past the table's
// end, and in states other than the steady and starting ones.
void MusicStart(int piece);
void MusicUpdate(float frameTime);
// Swaps back to the paused piece on the other track: mode 1 at once, 3 with a fast fade, else slowly.
void MusicReturn(int mode);
// Opens a piece's pair on a stream track at the start position (see music.cpp).
void MusicTrackOpen(int piece, int zero, float startPosition, int track, int flag);
// Start a piece now, without the settle hold, ending any fade, wait or start under way: mode 1 with a
// fast cross-fade, mode 0 as a cut once the stream is open.
void MusicPlayNowEx(int piece, int mode);
void MusicPlayNow(int piece, int mode);
// Drops a held start and sets both tracks' volumes again.
void MusicRefresh();
// Sets both tracks' volumes again from the pieces, the fade and MusicVolumeScale.
void MusicVolumesApply();
// Seconds into the next piece opened.
void MusicSetStartTime(float seconds);
int MusicCurrentPiece();
// The music state (4: steady).
int MusicCurrentState();
// Both tracks stopped, idle, no pieces, nothing pending.
void MusicStop();
// The level pass: the level's music word, or its ambience piece while the music option is off.
void MusicLevelStart(int word);

// A cut scene's music: start a piece in state 11 or 13 (the cut scene waits for ready), start without
// music (the level's music plays on), and ready once the piece plays.
void CutSceneMusicStart(int music, int mode, void* instance);
void CutSceneNoMusicStart(void* instance, int mode);
int CutSceneMusicReady();
// For the cut scenes' music status hook: 2 while the opening track opens, else 0.
int CutSceneMusicStatus();
