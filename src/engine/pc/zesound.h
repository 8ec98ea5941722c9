// The sound device: sound effects from the sound bank played through 200 voices, positional voices
// attenuated by their distance to the listener, and two stream tracks (music and cut-scene audio) that
// the sound thread refills every 10 ms (on a device without an output, the frame service at each frame).
//
// Units: the game's volumes run from 0 to 16,383 and index the volume table, which turns them into
// device volumes (hundredths of a decibel, 0 loudest, -10,000 silent). Pitch units: 4096 plays at
// 48,000 Hz (3763 at about 44,100 Hz). A sample index is a row of the audio file table.
//
// Threads: voices and samples belong to the main thread. The stream tracks are shared with the sound
// thread; every stream entry point and the thread's update take the sound lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/pc/zewavloader.h"
#include "platform/dsound.h"
#include "platform/threads.h"

// A row of the audio file table: the sound device plays files by their row. The game's audio module
// fills the table from the audio configuration and hands it over (ZeSoundSetFileTable); the static
// table of streamed pieces uses the same layout.
struct AudioFileRow {
    const char* name;  // the file's name with ".wav" appended; null in the end row
    int32_t rate;      // playback rate in pitch units: 4096 plays at 48,000 Hz, 3763 at 44,100 Hz
    int32_t kind;      // streamed rows: 0 music (loops), 1 cut-scene audio (plays once)
    int32_t id;        // the row number for streamed rows, 4096 + n for the n-th sound-effect file;
                       // the volume (16383) in the static streamed-audio table; -1 in the end row
};

// Rows 0 to 245 are the streamed pieces, in left/right pairs ("_L" then "_R"); sound effects follow.
enum {
    AUDIO_FILE_ROWS = 800,
    AUDIO_STREAMED_ROWS = 246,
};

enum {
    ZE_SOUND_VOICES = 200,
    ZE_SOUND_SAMPLES = 800,
    ZE_SOUND_TRACKS = 2,
    ZE_SOUND_VOLUMES = 16384,                       // volume table entries: game volumes 0 to 16,383
    ZE_SOUND_MAX_VOLUME = ZE_SOUND_VOLUMES - 1,
    ZE_SOUND_BANK_BUFFER_SIZE = 4 * 1024 * 1024,    // the shared read buffer for one bank member
    ZE_SOUND_NAME_SIZE = 64,
    ZE_SOUND_PATH_SIZE = 260,
    ZE_SOUND_UPDATE_MS = 10,                        // the sound thread's period
    ZE_SOUND_SAMPLE_SET_WORDS = 50,                 // 800 bits
};

// Device volume lost per second by a looping positional voice nobody refreshes, and the volume below
// which it is released.
constexpr float ZE_SOUND_FADE_PER_SECOND = 3500.0f;
constexpr LONG ZE_SOUND_FADE_RELEASE = -7000;
// A 3D loop request within this distance of a live loop of the same row refreshes that loop.
constexpr float ZE_SOUND_LOOP_MATCH_DISTANCE = 0.5f;

struct ZeSoundVoice {
    IDirectSoundBuffer8* buffer;  // the duplicate of the sample's buffer; null while the voice is free
    int32_t sample;
    ZeVec3 position;       // the voice's own copy of its position (callers' positions may be temporaries
                           // or live in level memory that is dropped)
    uint8_t positional;    // 1: attenuated by its distance to the listener
    uint8_t refreshed;     // set by a request since the last voice update
    int8_t priority;       // 0 none; a request of higher priority may take the voice when all are busy
    uint8_t reserved;
    float nearDistance;
    float farDistance;
    int32_t levels;        // the full volume (0..16,383) at or inside the near distance
    uint32_t serial;       // start order: the oldest of equal priority is taken first
};

// A sample slot of the sound layer (one per audio file row).
struct ZeSoundSample {
    IDirectSoundBuffer8* buffer;  // the static buffer the voices duplicate
    char name[ZE_SOUND_NAME_SIZE];
    uint32_t bytes;
    int32_t loaded;  // 1 once the buffer holds the sample
};

struct ZeSoundStream {
    IDirectSoundBuffer8* buffer;  // the ring buffer
    ZeWavReader readers[2];       // the file, or the left and right files of a pair
    int32_t readerCount;          // 1: the file as it is; 2: two mono files as left and right
    WAVEFORMATEX format;          // of the ring buffer
    uint32_t chunkSize;           // bytes per refill: four seconds
    uint32_t bufferSize;          // twelve seconds
    uint32_t writeOffset;
    uint32_t refillPoint;         // where the last refill fell due: a whole number of chunks into the ring
    uint32_t bytesStreamed;       // bytes read from the file(s) since the start
    uint32_t bytesPlayed;         // bytes the play cursor has passed since the start
    uint32_t lastPlayCursor;
    char name[ZE_SOUND_PATH_SIZE];
    float length;                 // seconds: data bytes / bytes per second
    float startOffset;            // seconds skipped at the first update
    int32_t entry;                // the file table row it plays, -1 when started by name
    int32_t volume;               // device volume
    uint8_t loop;
    uint8_t started;
    uint8_t firstUpdate;
    uint8_t playRequested;
    uint8_t volumeUpdate;
    uint8_t offsetPending;
    uint8_t opening;              // from the start until the first refill
    uint8_t exhausted;            // a one-shot track has read its last byte
};


struct ZeSoundDeviceState {
    IDirectSound8* dsound;
    DSCAPS caps;
    DWORD speakerConfig;
    IDirectSoundBuffer8* primary;
    IDirectSound3DListener8* listener;
    ZeSoundVoice voices[ZE_SOUND_VOICES];
    ZeSoundSample samples[ZE_SOUND_SAMPLES];
    int32_t liveVoices;
    uint32_t sampleBytes;  // total bytes of samples loaded
    ZeSoundStream streams[ZE_SOUND_TRACKS];
    HANDLE thread;
    std::atomic<int32_t> threadStop;
    CRITICAL_SECTION lock;  // the sound lock
    int32_t volumeTable[ZE_SOUND_VOLUMES];
    int32_t settings[2];
    int32_t bankOpen;
    const AudioFileRow* fileTable;
    uint32_t voiceSerial;
    int32_t initialised;
};

// The one sound device.
extern ZeSoundDeviceState ZeSoundDevice;


// The hardware start-up's sound steps: its first platform set-up step brings the device up
// (ZeSoundInit); the stream-list token hands over the two settings the device keeps.
void ZeSoundSetup(float first, float second, int third);
void ZeSoundStreamListSetup(int first, int second);

// Start-up: the lock, the volume table, the device with its primary buffer and listener and (for a device
// with an output) the sound thread, then the sound bank "Audio\_SoundFX\sfx.dat". The two settings are kept.
void ZeSoundInit(int setting0, int setting1);
// Shut-down: stops the sound thread (it finishes its pass and leaves the lock free), releases the
// voices, samples, tracks, listener, primary buffer and device. Also run at exit when still up.
void ZeSoundShutdown();

// Samples.
void ZeSoundLoadSample(const char* name, int sample);
void ZeSoundReleaseSample(int sample);
// The audio file table whose rows name the samples and streamed pieces (index = row).
void ZeSoundSetFileTable(const AudioFileRow* table);
// Holds the set's sound-effect rows in memory (800 bits in 50 words, row r = bit r % 16 of word r / 16)
// and releases other loaded rows that no voice plays. Streamed rows are never loaded.
void ZeSoundLoadSampleSet(const uint16_t* set, int words);

// Voices.
int ZeSoundStartVoice(int sample);  // voice index, or -1
void ZeSoundVoicePlay(int voice, int loop, LONG volume);
void ZeSoundVoiceSetFrequency(int voice, DWORD hertz);
void ZeSoundVoiceRelease(int voice);
// Fades and releases unrefreshed positional loops, sets refreshed ones by distance, reaps stopped voices.
void ZeSoundVoiceUpdate();
void ZeSoundStopAllVoices();
// Stops and releases every positional looping voice: run when a level's memory is dropped, so that no
// loop of that level plays on.
void ZeSoundStopPositionalVoices();

// The game's plays. Volumes 0..16,383, pitch in pitch units; the four vibration values are taken and
// not used on this platform. Nothing plays while the game's sound is off or there is no device.
void ZeSoundPlay(int row, int left, int right, int pitch, int vibrationTime, int vibrationStrength,
                 int vibration2, float vibration3, int priority = 0);
void ZeSoundPlay3D(const ZeVec3* position, int row, int left, int right, int pitch, int vibrationTime,
                   int vibrationStrength, int vibration2, float vibration3);
void ZeSoundPlay3DPriority(const ZeVec3* position, int row, int left, int right, int pitch, int vibrationTime,
                           int vibrationStrength, int vibration2, int vibration3, int priority);
void ZeSoundPlay3DLoop(const ZeVec3* position, int row, int left, int right, int pitch, int vibrationTime,
                       int vibrationStrength, int vibration2, float vibration3);

// Stream tracks. A start plays one WAV file; a pair plays two mono files as left and right (one of
// them missing: the other alone). The start is made under the sound lock; the next streams' pass fills the
// buffer and plays it unless paused. offset: seconds skipped; volume: device volume.
void ZeSoundStreamStart(int track, const char* name, float offset, int paused, int loop, LONG volume);
void ZeSoundStreamStartPair(int track, const char* left, const char* right, float offset, int paused, int loop,
                            LONG volume);
// Starts from a token list (see zesound.cpp).
void ZeSoundStreamStartList(int track, const int* tokens);
void ZeSoundStreamStop(int track);
void ZeSoundStreamPlay(int track);
void ZeSoundStreamPause(int track);
// 2 while opening (from the start until the first refill), 1 while its buffer plays, else 0.
int ZeSoundStreamStatus(int track);
// Stops whichever track plays the file table row; returns 1.
int ZeSoundStreamStopId(int entry);
// volume 0..16,383.
void ZeSoundStreamSetVolume(int track, int volume);
// One pass of the sound thread over both tracks: refills the ones that are due.
void ZeSoundUpdateStreams();
// The sound thread: ZeSoundUpdateStreams every 10 ms until shut-down. Only a device with an output has
// one; on a device that follows the game's clock the frame service makes the passes.
DWORD ZeSoundThread(void* parameter);
// Both tracks, then all voices.
void ZeSoundStopAll();

// The per-frame service: a device without an output follows the game's clock (ZeFrameClockMs) and makes
// the streams' pass, then the voice update runs.
void ZeSoundUpdate();
void ZeSoundRestoreStereo();
void ZeSoundHoldOffMusic();

// The game volume (clamped to 0..16,383) as a device volume.
LONG ZeSoundVolume(int volume);
// The device frequency of a pitch: pitch x 48,000 / 4,096 Hz, clamped to 100..200,000.
DWORD ZeSoundPitchHertz(int pitch);
