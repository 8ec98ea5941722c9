// Game audio: the named sound effects of "Audio\Audio.cfg" (samples, groups, the name hash), the audio
// file table the sound device plays rows of, the sample sets that say which effect files are held in
// memory, the play operations the whole game calls, and the audio steps of the main routine.
//
// Everything here runs on the main thread, except LevelSfxAdd, which a level load on the background
// worker may call: it touches only the world it is given.
#pragma once

#include <cstdint>

#include "engine/pc/zesound.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/audio/sfxset.h"

struct LevelInfo;
struct WorldInfo;
struct ZeFPar;

enum {
    SFX_SAMPLES = 800,
    SFX_NAME_SIZE = 32,         // characters of a sample name that are kept, hashed and compared
    SFX_FILE_NAME_SLOTS = 801,  // file-name store slots of 64 characters
    SFX_FILE_NAME_SIZE = 64,
    SFX_EFFECT_FILE_NAME_MAX = 48,  // characters of an effect file's name, ".wav" included
    SFX_GROUPS = 100,
    SFX_GROUP_MEMBERS = 256,
    SFX_HASH_BUCKETS = 256,
    SFX_EFFECT_RATE = 1882,     // pitch units of an effect file: 22,050 Hz
    SFX_EFFECT_FILE_ID = 4096,  // the n-th effect file's id is 4096 + n
};

// AudioSample flags.
enum : uint32_t {
    SFX_FILE_MASK = 0x7fff,  // the file row
    SFX_FILE_NONE = 0x7fff,  // no file row
    SFX_LOOP = 0x8000,
    SFX_PICK_RANDOM = 0x10000,  // a group head's members are picked at random, not in turn
    SFX_GLOBAL = 0x20000,       // the file is held in memory in every level
    SFX_DISABLED = 0x40000,
    SFX_COMMENT = 0x80000,
    SFX_SECTION_OPEN = 0x100000,
    SFX_SECTION_DONE = 0x200000,
};

// A configured sound effect.
struct AudioSample {
    const char* name;  // its slot of the name store; null until "name"
    uint32_t flags;
    int32_t pitch;    // playback rate in Hz
    int8_t priority;  // 0 none
    int16_t next;     // the next sample of the same hash bucket, -1 at the end
    int16_t volume;   // 0..16383
    int16_t group;    // the group this sample heads, -1 none
    uint16_t category;
    float pan;                  // -1 left .. 1 right
    float pitchRandom;          // 0..1
    float volumeRandom;         // -1..0
    float nearScale, farScale;  // 0..250; both 0: the level's distances
    float vibrationTime;        // the four vibration values go with every play (no pad effect here)
    int32_t vibrationStrength;
    float vibration2, vibration3;
    const char* fileName;  // the WAV file's name (".wav" appended), or null
};

// A sample group: its members in SfxGroupMembers from first on, the head first.
struct SfxGroup {
    int16_t first;
    int16_t count;
    int16_t cursor;
};

static_assert(int(SFX_SAMPLE_SET_WORDS) == int(ZE_SOUND_SAMPLE_SET_WORDS), "a sample set is what the device loads");

// The tables, filled once by AudioInit.
extern AudioSample AudioSampleTable[SFX_SAMPLES];
extern AudioSample AudioSampleConfigured[SFX_SAMPLES];
extern int32_t AudioSampleCount;
extern AudioFileRow AudioFileTable[AUDIO_FILE_ROWS + 1];  // the rows and the end row
extern int32_t AudioFileRowCount;
extern int32_t AudioFileRefCount[AUDIO_FILE_ROWS];
extern SfxGroup SfxGroups[SFX_GROUPS];
extern int32_t SfxGroupCount;
extern int16_t SfxGroupMembers[SFX_GROUP_MEMBERS];
extern int32_t SfxGroupMemberCount;
extern SfxSampleSet SfxGlobalSet;  // the rows of global samples
extern SfxSampleSet SfxLoadedSet;  // what the next request hands to the sound device
extern float AudioConfigValue;     // the "Audio" section's number; nothing reads it
extern float SfxVolumeScale;       // 1.0
// The near and far distances of positional sound effects (the level tuning sets them).
extern float SfxNearDistance;
extern float SfxFarDistance;

// Start-up: carves the name hash from the cursor, copies the streamed rows of the installed track table
// (MusicTrackTableSet) into the file table, reads the configuration and marks the global samples to be
// loaded at the first mode start. 1 when the configuration was read; 0 when it could not be opened or
// the carve did not fit (reported; nothing is found or played then).
int AudioInit(uint8_t** cursor, uint8_t* end, const char* configName);
// Forgets the tables and the name hash (their carve is going away): nothing is found until the next
// AudioInit.
void AudioTablesForget();
// Reads the configuration file into the tables and hands the file table to the sound device; 0 (with a
// warning) when the file cannot be opened.
int AudioLoadConfig(const char* configName);
// The same over an open parser (a file's, or text in memory); the caller closes the parser.
void AudioLoadConfigFrom(ZeFPar* parser);

int SfxFindByName(const char* name);
// The lowest sample whose name starts with the first n characters of name; -1 (traced) when none.
int SfxFindByPrefix(const char* name, int n);
void SfxHashInit();
uint32_t SfxNameHash(const char* name);
// A group member for a play: in turn from the cursor, or at random with the pick-mode bit.
int SfxGroupPick(int group, int randomPick);
// Walks a list of sample indices ended by -1 (other negatives skipped), calling back for each and for
// every member of a group it heads.
void SfxListForEach(const int16_t* list, void (*callback)(int sample));
void SfxSampleSetAnd(SfxSampleSet* destination, const SfxSampleSet* source);
void SfxSampleSetAdd(SfxSampleSet* set, int row);
int SfxSampleSetHas(const SfxSampleSet* set, int row);
// Marks a sample's file for the level: its row joins the level set and SfxLoadedSet, and a request is
// raised so that the next mode start loads it.
void SfxMarkCallback(int sample);
// The level's sample set (built by LevelSfxListBuild).
extern SfxSampleSet SfxLevelSet;

// Plays.
// Volume and pitch scales; above 1.0 they act as 1.0. An index outside the configured samples is traced.
void PlaySfxEx(int sample, const float* position, float volume, float pitch);
void PlaySfxAt(int sample, const float* position);
// Unknown names play nothing and report nothing.
void PlaySfxByName(const char* name, const float* position);
void PlaySfxNamedVolume(const char* name, const float* position, float volume);
// A looping sound kept going while called every frame (value: its pitch scale); once the calls stop the
// sound device fades it out within 2 s.
void PlaySfxLoop(const char* name, const float* position, float value);
// The level uses a sound (at a position, or null): it joins the world's sound list once and its file
// row the world's sample set.
void LevelSfxAdd(struct WorldInfo* world, const float* position, int zero, int sample);

// The main routine's steps.
void AudioStopAll();
void AudioStopVoices();
// The audio module's pending request (set at program start), run at a mode start while it is set: the
// sound device holds the files of SfxLoadedSet.
extern int32_t AudioRequestPending;
void AudioRequestStep();
void SfxModuleStep();
// The scripts' scheduled sounds: count plays of the named sound, the first after startDelay seconds, then
// one every repeatDelay seconds (at most one a frame), at the position (copied) or none. Up to
// SFX_SCHEDULED_MAX requests wait; a full queue reports and drops the request, an unknown name or a count
// below 1 queues nothing. SfxGameStep (after the world update) plays the due ones; the queue empties at
// each level start (SfxScheduleClear) and with AudioStopAll.
enum { SFX_SCHEDULED_MAX = 32 };
void SfxPlayScheduled(const char* name, float startDelay, int count, float repeatDelay, const float* position);
void SfxScheduleClear();
int SfxScheduledCount();
void SfxGameStep();
void SfxEventStep(LevelInfo* level, int paused);
