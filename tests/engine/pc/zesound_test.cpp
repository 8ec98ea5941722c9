#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/core/zetimer.h"
#include "engine/pc/zesound.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/sound/sound_null.h"
#include "support/archive_builder.h"
#include "support/capture.h"
#include "support/wav.h"

namespace {

float s_frameTime = 0.05f;
int s_active = 1;
int s_soundOff = 0;
ZeVec3 s_listener = {0.0f, 0.0f, 0.0f};

const ZeSoundHooks kHooks = {
    [] { return s_active; },
    [] { return s_frameTime; },
    [](ZeVec3* out) { *out = s_listener; },
    [] { return s_soundOff; },
    [](float* nearDistance, float* farDistance) {
        *nearDistance = 2.0f;
        *farDistance = 12.0f;
    },
};

WAVEFORMATEX MonoFormat(int rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = format.nSamplesPerSec * 2;
    format.wBitsPerSample = 16;
    return format;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatBackEndSelect(PLAT_SOUND, "null");
        PlatDataRootSet(dir_.Path().c_str());
        PlatUserRootSet(dir_.File("user").c_str());
        s_frameTime = 0.05f;
        s_active = 1;
        s_soundOff = 0;
        s_listener = {0.0f, 0.0f, 0.0f};
        ZeHookIndex hooks{};
        hooks.sound = kHooks;
        ZeHooksInstall(hooks);
        ZeSoundInit(0, 0);
        ASSERT_NE(ZeSoundDevice.dsound, nullptr);
    }
    void TearDown() override {
        ZeSoundShutdown();
        ZeSoundSetFileTable(nullptr);
        ZeHooksReset();
        PlatBackEndSelect(PLAT_SOUND, nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Puts a sample of the given length (22,050 Hz mono) in a slot, as a load from the bank would.
    void GiveSample(int row, int milliseconds = 1000, int rate = 22050) {
        const WAVEFORMATEX format = MonoFormat(rate);
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = 0xB2;
        desc.dwBufferBytes = static_cast<DWORD>(rate * 2 * milliseconds / 1000);
        desc.lpwfxFormat = &format;
        ASSERT_EQ(ZeSoundDevice.dsound->CreateSoundBuffer(&desc, &ZeSoundDevice.samples[row].buffer, nullptr), DS_OK);
        ZeSoundDevice.samples[row].loaded = 1;
    }
    void Advance(DWORD milliseconds) { PlatSoundClockAdvance(ZeSoundDevice.dsound, milliseconds); }
    LONG VoiceVolume(int voice) {
        LONG volume = 1;
        ZeSoundDevice.voices[voice].buffer->GetVolume(&volume);
        return volume;
    }
    int LiveVoicesOf(int sample) {
        int count = 0;
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices) count += voice.buffer && voice.sample == sample;
        return count;
    }

    TempDir dir_;
};

TEST_F(SoundTest, VolumeTableAndPitchUnits) {
    const int32_t* table = ZeSoundDevice.volumeTable;
    EXPECT_EQ(table[16383], 0);
    EXPECT_EQ(table[0], -10000);
    EXPECT_EQ(table[8192], -602);
    EXPECT_EQ(table[1638], -2000);
    EXPECT_EQ(table[1], -8429);
    for (int v = 1; v < ZE_SOUND_VOLUMES; ++v) ASSERT_LE(table[v - 1], table[v]) << v;
    EXPECT_EQ(ZeSoundVolume(40000), 0);
    EXPECT_EQ(ZeSoundVolume(-3), -10000);

    struct Case {
        int pitch;
        DWORD hertz;
    } cases[] = {{4096, 48000}, {3763, 44098}, {1882, 22055}, {0, DSBFREQUENCY_MIN}, {100000, DSBFREQUENCY_MAX}};
    for (const Case& c : cases) EXPECT_EQ(ZeSoundPitchHertz(c.pitch), c.hertz) << c.pitch;

    // Pitch 3763 plays a 44.1 kHz sample at about its own rate.
    GiveSample(300, 100, 44100);
    ZeSoundPlay(300, 16383, 16383, 3763, 0, 0, 0, 0.0f);
    DWORD hertz = 0;
    ZeSoundDevice.voices[0].buffer->GetFrequency(&hertz);
    EXPECT_NEAR(hertz / 44100.0, 1.0, 0.001);
}

TEST_F(SoundTest, PlayTurnsVolumesIntoDeviceVolumeAndPan) {
    GiveSample(300);
    ZeSoundPlay(300, 16383, 1638, 1882, 0, 0, 0, 0.0f);
    LONG pan = 0;
    ZeSoundDevice.voices[0].buffer->GetPan(&pan);
    EXPECT_EQ(VoiceVolume(0), 0);
    EXPECT_EQ(pan, -2000);  // the right side 20 dB down
    DWORD status = 0;
    ZeSoundDevice.voices[0].buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);

    s_soundOff = 1;
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    EXPECT_EQ(ZeSoundDevice.liveVoices, 1);
}

TEST_F(SoundTest, VoicesTakeTheFirstFreeSlot) {
    GiveSample(300);
    EXPECT_EQ(ZeSoundStartVoice(300), 0);
    EXPECT_EQ(ZeSoundStartVoice(300), 1);
    EXPECT_EQ(ZeSoundStartVoice(300), 2);
    ZeSoundVoiceRelease(1);
    EXPECT_EQ(ZeSoundDevice.liveVoices, 2);
    EXPECT_EQ(ZeSoundStartVoice(300), 1);

    // No sample in the slot, a row outside the table, or an inactive window: nothing starts.
    EXPECT_EQ(ZeSoundStartVoice(301), -1);
    EXPECT_EQ(ZeSoundStartVoice(-1), -1);
    EXPECT_EQ(ZeSoundStartVoice(ZE_SOUND_SAMPLES), -1);
    s_active = 0;
    EXPECT_EQ(ZeSoundStartVoice(300), -1);
    s_active = 1;

    // A voice that plays already is not started again.
    ZeSoundVoicePlay(0, 0, 0);
    ReportCapture reports;
    ZeSoundVoicePlay(0, 0, 0);
    EXPECT_TRUE(reports.Has("Description: ff"));

    PlatSoundNullFail(PLAT_SOUND_FAIL_DUPLICATE);
    EXPECT_EQ(ZeSoundStartVoice(300), -1);
    EXPECT_TRUE(reports.Has("Failed to create duplicate buffer"));
    PlatSoundNullFail(0);
}

TEST_F(SoundTest, FullVoiceTableReapsStoppedVoicesOrDropsTheRequest) {
    GiveSample(300, 100);
    for (int i = 0; i < ZE_SOUND_VOICES; ++i) ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    EXPECT_EQ(ZeSoundDevice.liveVoices, ZE_SOUND_VOICES);
    {
        ReportCapture reports;
        EXPECT_EQ(ZeSoundStartVoice(300), -1);
        EXPECT_TRUE(reports.Has("Out of sound instances. Sound request will be ignored"));
    }
    Advance(100);  // every voice has played out
    EXPECT_EQ(ZeSoundStartVoice(300), 0);
    EXPECT_EQ(ZeSoundDevice.liveVoices, 1);
}

// The update reaches every live voice wherever it sits in the table, past slots freed before it, and
// leaves the ones still playing.
TEST_F(SoundTest, UpdateEndsVoicesPastFreedSlots) {
    GiveSample(300, 1000);
    GiveSample(301, 100);
    for (int sample : {300, 300, 300, 301, 300}) ZeSoundPlay(sample, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ASSERT_EQ(ZeSoundDevice.liveVoices, 5);
    ZeSoundVoiceRelease(0);
    ZeSoundVoiceRelease(1);
    Advance(200);  // the short voice in slot 3 has played out
    ZeSoundVoiceUpdate();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 2);
    EXPECT_NE(ZeSoundDevice.voices[2].buffer, nullptr);
    EXPECT_EQ(ZeSoundDevice.voices[3].buffer, nullptr);
    EXPECT_NE(ZeSoundDevice.voices[4].buffer, nullptr);
    Advance(1000);
    ZeSoundVoiceUpdate();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 0);
}

// Headless, the null device plays by the game's clock: a voice ends after its length in game time,
// however fast the frames run, and a stream of short sounds (footsteps) never fills the voice table.
TEST_F(SoundTest, OnTheNullDeviceVoicesEndByTheGamesClock) {
    ZeFrameTimeFixedSet(1.0f / 60.0f);
    auto frame = [] {
        ZeFrameTimeNext(1.0f / 60.0f, 1.0f);
        ZeSoundUpdate();
    };
    GiveSample(300, 100);
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundUpdate();
    ZeSoundUpdate();  // steps that call the service again in one frame move no time
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 1) << "83 ms of a 100 ms sound";
    frame();
    frame();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 0) << "117 ms played";

    ReportCapture reports;
    for (int i = 0; i < 3 * ZE_SOUND_VOICES; ++i) {
        ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
        frame();
    }
    EXPECT_EQ(reports.Count("Out of sound instances"), 0);
    EXPECT_LE(ZeSoundDevice.liveVoices, 7);
    ZeFrameTimeFixedSet(0.0f);
}

TEST_F(SoundTest, AHigherPriorityTakesTheOldestVoiceOfLowerPriority) {
    GiveSample(300);
    GiveSample(301);
    for (int i = 0; i < ZE_SOUND_VOICES; ++i)
        ZeSoundPlay(i < 100 ? 300 : 301, 16383, 16383, 1882, 0, 0, 0, 0.0f, i < 100 ? 3 : 1);
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f, 5);  // the 201st request
    EXPECT_EQ(ZeSoundDevice.voices[100].priority, 5);       // the oldest of the priority-1 voices
    EXPECT_EQ(ZeSoundDevice.voices[100].sample, 300);
    EXPECT_EQ(ZeSoundDevice.voices[101].priority, 1);
    EXPECT_EQ(ZeSoundDevice.liveVoices, ZE_SOUND_VOICES);

    // Without a priority, or with none above any live voice's, the request is dropped.
    ReportCapture reports;
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f, 1);
    EXPECT_EQ(reports.Count("Out of sound instances"), 2);
    EXPECT_EQ(LiveVoicesOf(301), 99);
}

TEST_F(SoundTest, PositionalVoicesFollowTheDistanceLaw) {
    GiveSample(300);
    // near 2, far 12: full at or inside 2, silent at or beyond 12, linear in the table index between.
    struct Case {
        float distance;
        LONG volume;
    } cases[] = {{1.0f, 0}, {2.0f, 0}, {4.5f, ZeSoundVolume(12287)}, {7.0f, ZeSoundVolume(8191)}, {11.99f, ZeSoundVolume(16)}};
    for (const Case& c : cases) {
        const ZeVec3 at = {0.0f, c.distance, 0.0f};
        ZeSoundPlay3D(&at, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
        ASSERT_EQ(ZeSoundDevice.liveVoices, 1) << c.distance;
        EXPECT_EQ(VoiceVolume(0), c.volume) << c.distance;
        ZeSoundStopAllVoices();
    }
    const ZeVec3 far = {12.0f, 0.0f, 0.0f};
    ZeSoundPlay3D(&far, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    EXPECT_EQ(ZeSoundDevice.liveVoices, 0);

    // The caller's position is copied: changing or dropping it later changes nothing.
    ZeVec3 temporary = {0.0f, 0.0f, 7.0f};
    ZeSoundPlay3DPriority(&temporary, 300, 8192, 8192, 1882, 0, 0, 0, 0, 2);
    temporary = {100.0f, 100.0f, 100.0f};
    EXPECT_EQ(ZeSoundDevice.voices[0].position.z, 7.0f);
    EXPECT_EQ(ZeSoundDevice.voices[0].priority, 2);
    EXPECT_EQ(VoiceVolume(0), ZeSoundVolume(4096));  // half the distance, half of the start volume
}

TEST_F(SoundTest, ALoopAskedForEveryFrameKeepsOneVoiceAndFollowsTheListener) {
    GiveSample(300);
    const ZeVec3 at = {7.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 10; ++frame) {
        ZeSoundPlay3DLoop(&at, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
        ZeSoundUpdate();
    }
    EXPECT_EQ(ZeSoundDevice.liveVoices, 1);
    EXPECT_EQ(VoiceVolume(0), ZeSoundVolume(8191));

    // Within half a unit it is the same loop, moved; the listener comes closer.
    const ZeVec3 moved = {7.4f, 0.0f, 0.0f};
    ZeSoundPlay3DLoop(&moved, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    s_listener = {6.4f, 0.0f, 0.0f};
    ZeSoundUpdate();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 1);
    EXPECT_EQ(VoiceVolume(0), 0);
    // Farther away, another loop of the same sound starts.
    const ZeVec3 other = {8.0f, 0.0f, 0.0f};
    ZeSoundPlay3DLoop(&other, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    EXPECT_EQ(ZeSoundDevice.liveVoices, 2);
}

TEST_F(SoundTest, ALoopNobodyAsksForFallsSilentAfterTwoSeconds) {
    GiveSample(300);
    const ZeVec3 at = {1.0f, 0.0f, 0.0f};  // inside near: full volume
    ZeSoundPlay3DLoop(&at, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundUpdate();  // takes the request's mark
    EXPECT_EQ(VoiceVolume(0), 0);
    for (int frame = 0; frame < 40; ++frame) ZeSoundUpdate();  // 2.0 s at 0.05 s a frame
    ASSERT_EQ(ZeSoundDevice.liveVoices, 1);
    EXPECT_EQ(VoiceVolume(0), -7000);
    ZeSoundUpdate();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 0);
}

TEST_F(SoundTest, VolumeIndexNeverPassesTheTable) {
    GiveSample(300);
    // Volumes above the range are taken as the loudest; just outside near the index stays inside.
    const ZeVec3 at = {2.0001f, 0.0f, 0.0f};
    ZeSoundPlay3DLoop(&at, 300, 40000, 40000, 1882, 0, 0, 0, 0.0f);
    EXPECT_EQ(ZeSoundDevice.voices[0].levels, ZE_SOUND_MAX_VOLUME);
    ZeSoundDevice.voices[0].levels = ZE_SOUND_VOLUMES;  // as if a caller had set the table's size
    ZeSoundDevice.voices[0].refreshed = 1;
    ZeSoundUpdate();
    EXPECT_EQ(VoiceVolume(0), 0);
}

TEST_F(SoundTest, DroppingALevelStopsItsPositionalLoops) {
    GiveSample(300);
    const ZeVec3 at = {3.0f, 0.0f, 0.0f};
    ZeSoundPlay3DLoop(&at, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundPlay3D(&at, 300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    ZeSoundStopPositionalVoices();
    EXPECT_EQ(ZeSoundDevice.liveVoices, 2);
    EXPECT_EQ(ZeSoundDevice.voices[0].buffer, nullptr);
}

// The sound bank: an archive in the data folder whose members are WAV files.
void WriteBank(const TempDir& dir, std::vector<ArchiveMember> members, void (*damage)(ArchiveImage&) = nullptr) {
    ArchiveImage bank = BuildArchive(members);
    if (damage) damage(bank);
    dir.Write("Audio/_SoundFX/sfx.dat", bank.bytes);
}

TEST_F(SoundTest, SamplesLoadFromTheBankAndPlay) {
    ZeSoundShutdown();
    WriteBank(dir_, {{"Boom.wav", WavImage(1, 22050, 16, Pcm16({1000, 2000, 3000, 4000}))}});
    ZeSoundInit(0, 0);
    ASSERT_EQ(ZeSoundDevice.bankOpen, 1);
    ZeSoundLoadSample("BOOM.WAV", 300);  // found whatever the case
    const ZeSoundSample& sample = ZeSoundDevice.samples[300];
    ASSERT_NE(sample.buffer, nullptr);
    EXPECT_EQ(sample.loaded, 1);
    EXPECT_EQ(ZeSoundDevice.sampleBytes, 8u);

    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    std::vector<int16_t> out(4);
    PlatSoundMix(ZeSoundDevice.dsound, out.data(), 2);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 1000);
    EXPECT_NEAR(out[2], 1500, 2);  // 22,055 Hz into 44,100: half a sample on

    ZeSoundReleaseSample(300);
    EXPECT_EQ(ZeSoundDevice.sampleBytes, 0u);
}

TEST_F(SoundTest, SampleLoadingTrustsNothingItWasNotGiven) {
    ZeSoundShutdown();
    const std::string good = WavImage(1, 22050, 16, Pcm16({1, 2, 3, 4}));
    WriteBank(dir_,
              {{"Junk.wav", "not a wave at all"},
               {"Tiny.wav", WavImage(1, 22050, 16, Pcm16({1}))},
               {"Big.wav", good},
               {"Past.wav", good}},
              [](ArchiveImage& bank) {
                  bank.PutWord(bank.entriesAt + 16 * 2 + 4, ZE_SOUND_BANK_BUFFER_SIZE + 1);  // Big's stored size
                  bank.PutWord(bank.entriesAt + 16 * 3, 1 << 20);                           // Past's offset
              });
    ZeSoundInit(0, 0);
    ASSERT_EQ(ZeSoundDevice.bankOpen, 1);
    struct Case {
        const char* name;
        const char* report;
    } cases[] = {
        {"Nope.wav", "sound failed to load: Nope.wav (not in the sound bank)"},
        {"Junk.wav", "sound failed to load: Junk.wav"},
        {"Tiny.wav", "Sound file id<300> is too small."},
        {"Big.wav", "do not fit the 4194304-byte read buffer"},
        {"Past.wav", "sound failed to load: Past.wav (the bank could not be read)"},
    };
    for (const Case& c : cases) {
        ReportCapture reports;
        ZeSoundLoadSample(c.name, 300);
        EXPECT_TRUE(reports.Has(c.report)) << c.name << ": " << reports.All();
        EXPECT_EQ(ZeSoundDevice.samples[300].loaded, 0) << c.name;
        EXPECT_EQ(ZeSoundDevice.samples[300].buffer, nullptr) << c.name;
    }
    ReportCapture reports;
    ZeSoundLoadSample("Tiny.wav", ZE_SOUND_SAMPLES);
    ZeSoundLoadSample("Tiny.wav", -1);
    EXPECT_EQ(reports.Count("is outside 0 to 799"), 2);
}

TEST_F(SoundTest, SampleSetsLoadWantedRowsAndReleaseTheRest) {
    std::vector<AudioFileRow> table(AUDIO_STREAMED_ROWS, AudioFileRow{"stream.wav", 3763, 0, 0});
    table.push_back({"Wanted.wav", 1882, 0, 4096});
    table.push_back({"Unwanted.wav", 1882, 0, 4097});
    table.push_back({"Busy.wav", 1882, 0, 4098});
    table.push_back({nullptr, 0, 0, -1});
    ZeSoundSetFileTable(table.data());
    GiveSample(247);
    GiveSample(248);
    ZeSoundStartVoice(248);
    uint16_t set[ZE_SOUND_SAMPLE_SET_WORDS] = {};
    set[0] = 1;                   // a streamed row: never loaded
    set[246 / 16] |= 1 << (246 % 16);
    ReportCapture reports;
    ZeSoundLoadSampleSet(set, ZE_SOUND_SAMPLE_SET_WORDS);
    EXPECT_TRUE(reports.Has("sound failed to load: Wanted.wav"));  // the bank (absent here) is asked for it
    EXPECT_FALSE(reports.Has("stream.wav"));
    EXPECT_EQ(ZeSoundDevice.samples[247].buffer, nullptr);  // released
    EXPECT_NE(ZeSoundDevice.samples[248].buffer, nullptr);  // a voice still plays it
}

// ---------------------------------------------------------------------------------------------------
// Stream tracks.

// 16-bit stereo frames whose left sample is the frame number (mod 32768) and right its negation.
std::string NumberedStereo(int frames) {
    std::vector<int16_t> samples(frames * 2);
    for (int i = 0; i < frames; ++i) {
        samples[i * 2] = static_cast<int16_t>(i % 32768);
        samples[i * 2 + 1] = static_cast<int16_t>(-(i % 32768));
    }
    return Pcm16(samples);
}

int16_t RingSample(int track, DWORD offset) {
    IDirectSoundBuffer8* ring = ZeSoundDevice.streams[track].buffer;
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    int16_t sample = 0;
    if (ring->Lock(offset, 2, &a, &na, &b, &nb, 0) == DS_OK) {
        memcpy(&sample, a, 2);
        ring->Unlock(a, na, b, nb);
    }
    return sample;
}

TEST_F(SoundTest, StreamOfAStereoFileRefillsFourSecondsAtATime) {
    dir_.Write("Audio/_Music/Ten.wav", WavImage(2, 44100, 16, NumberedStereo(441000)));  // 10 s
    ZeSoundStreamStart(0, "Audio\\_Music\\Ten.wav", 0.0f, 0, 1, 0);
    const ZeSoundStream& stream = ZeSoundDevice.streams[0];
    EXPECT_EQ(stream.chunkSize, 705600u);
    EXPECT_EQ(stream.bufferSize, 2116800u);
    EXPECT_FLOAT_EQ(stream.length, 10.0f);

    ZeSoundUpdateStreams();  // the first pass fills two chunks and plays
    EXPECT_EQ(stream.writeOffset, 1411200u);
    EXPECT_EQ(stream.bytesStreamed, 1411200u);
    EXPECT_EQ(ZeSoundStreamStatus(0), 1);

    struct Step {
        DWORD milliseconds;
        uint32_t writeOffset;  // after the pass
        uint32_t streamed;
    } steps[] = {
        {3990, 1411200, 1411200},  // not yet four seconds played
        {10, 0, 2116800},          // four seconds: one chunk at the end of the ring
        {4000, 705600, 2822400},   // the 10-second file runs out and starts again inside this chunk
        {4000, 705600, 2822400},   // the cursor is at 0 exactly: the pass waits for it to move on
        {10, 1411200, 3528000},
    };
    for (const Step& step : steps) {
        Advance(step.milliseconds);
        ZeSoundUpdateStreams();
        EXPECT_EQ(stream.writeOffset, step.writeOffset) << step.milliseconds;
        EXPECT_EQ(stream.bytesStreamed, step.streamed) << step.milliseconds;
    }
    // Ring offset 0 holds second 12 of the stream: second 2 of the file (frame 88,200).
    EXPECT_EQ(RingSample(0, 0), 88200 % 32768);
    EXPECT_EQ(RingSample(0, 2), -(88200 % 32768));

    ZeSoundStreamSetVolume(0, 8192);
    ZeSoundUpdateStreams();
    LONG volume = 0;
    stream.buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -602);
}

// Forty minutes of a looping track on the device that follows the game's clock, one pass a frame of 1/60 s
// (17 ms): each refill falls due up to a frame after the cursor crossed its point, yet the writing stays a
// chunk or more ahead of the cursor all along, and the refills keep the cursor's pace: one at the start,
// then one line "time to update stream audio track 0" for every four seconds played.
TEST_F(SoundTest, ALongStreamKeepsItsWritingAheadOfTheCursor) {
    dir_.Write("Audio/_Music/Ten.wav", WavImage(2, 44100, 16, NumberedStereo(441000)));
    ReportCapture reports;
    ZeSoundStreamStart(0, "Audio\\_Music\\Ten.wav", 0.0f, 0, 1, 0);
    const ZeSoundStream& stream = ZeSoundDevice.streams[0];
    ZeSoundUpdateStreams();
    constexpr DWORD kFrameMs = 17;
    constexpr int kFrames = 141200;  // 2,400.4 s: past the 600th chunk's end, clear of the next
    uint32_t leastAhead = stream.bufferSize, mostAhead = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Advance(kFrameMs);
        ZeSoundUpdateStreams();
        DWORD play = 0;
        stream.buffer->GetCurrentPosition(&play, nullptr);
        const uint32_t ahead = (stream.writeOffset + stream.bufferSize - play) % stream.bufferSize;
        leastAhead = std::min(leastAhead, ahead);
        mostAhead = std::max(mostAhead, ahead);
    }
    // A refill falls due a pass after its point at most, two when the cursor stood on the ring's start.
    constexpr uint32_t kPassBytes = (kFrameMs * 44100 / 1000 + 1) * 4;
    EXPECT_GE(leastAhead, stream.chunkSize - 2 * kPassBytes) << "the cursor gained on the writing";
    EXPECT_LE(mostAhead, 2 * stream.chunkSize);
    const uint64_t playedBytes = uint64_t(kFrames) * kFrameMs * 44100 / 1000 * 4;
    EXPECT_EQ(reports.Count("time to update stream audio track 0"), 1 + int(playedBytes / stream.chunkSize));
}

TEST_F(SoundTest, StreamStatusIsOpeningUntilTheFirstFillAndPausedStartsWait) {
    dir_.Write("one.wav", WavImage(1, 22050, 16, Pcm16(std::vector<int16_t>(22050, 5))));
    EnterCriticalSection(&ZeSoundDevice.lock);  // keep the sound thread out until checked
    ZeSoundStreamStart(1, "one.wav", 0.0f, 1, 1, 0);
    EXPECT_EQ(ZeSoundStreamStatus(1), 2);
    LeaveCriticalSection(&ZeSoundDevice.lock);
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundStreamStatus(1), 0);  // filled, waiting to be played
    ZeSoundStreamPlay(1);
    EXPECT_EQ(ZeSoundStreamStatus(1), 1);
    ZeSoundStreamPause(1);
    EXPECT_EQ(ZeSoundStreamStatus(1), 0);
    EXPECT_NE(ZeSoundDevice.streams[1].buffer, nullptr);
    ZeSoundStreamStop(1);
    EXPECT_EQ(ZeSoundDevice.streams[1].buffer, nullptr);

    ReportCapture reports;
    ZeSoundStreamStart(1, "absent.wav", 0.0f, 0, 1, 0);
    EXPECT_TRUE(reports.Has("ZeSoundStreamStart - no format for absent.wav"));
    EXPECT_EQ(ZeSoundStreamStatus(1), 0);
}

TEST_F(SoundTest, ShortLoopsWrapInsideOneRefillAndEmptyLoopsDoNotHang) {
    // One second of 22,050 Hz mono: the first refill (eight seconds) holds eight rounds of it.
    std::vector<int16_t> ramp(22050);
    for (int i = 0; i < 22050; ++i) ramp[i] = static_cast<int16_t>(i);
    dir_.Write("short.wav", WavImage(1, 22050, 16, Pcm16(ramp)));
    ZeSoundStreamStart(0, "short.wav", 0.0f, 0, 1, 0);
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundDevice.streams[0].bytesStreamed, 8u * 44100);
    EXPECT_EQ(RingSample(0, 44100), 0);
    EXPECT_EQ(RingSample(0, 7 * 44100 + 200), 100);

    dir_.Write("empty.wav", WavImage(1, 22050, 16, ""));
    ZeSoundStreamStart(0, "empty.wav", 0.0f, 0, 1, 0);
    ZeSoundUpdateStreams();  // returns: nothing to loop over
    EXPECT_EQ(ZeSoundDevice.streams[0].bytesStreamed, 0u);
    EXPECT_EQ(RingSample(0, 0), 0);
}

TEST_F(SoundTest, ATrackThatPlaysOnceReportsItsEnd) {
    dir_.Write("once.wav", WavImage(2, 44100, 16, NumberedStereo(44100)));  // one second
    ZeSoundStreamStart(0, "once.wav", 0.0f, 0, 0, 0);
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundStreamStatus(0), 1);
    Advance(999);
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundStreamStatus(0), 1);
    Advance(1);
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundStreamStatus(0), 0);

    dir_.Write("silent.wav", WavImage(2, 44100, 16, ""));
    ZeSoundStreamStart(0, "silent.wav", 0.0f, 0, 0, 0);
    ZeSoundUpdateStreams();
    ZeSoundUpdateStreams();
    EXPECT_EQ(ZeSoundStreamStatus(0), 0);
}

TEST_F(SoundTest, APairOfMonoFilesPlaysAsLeftAndRight) {
    dir_.Write("Audio/_Music/Tune_L.wav", WavImage(1, 44100, 16, Pcm16({100, 101, 102})));
    dir_.Write("Audio/_Music/Tune_R.wav", WavImage(1, 44100, 16, Pcm16({-100, -101})));
    ZeSoundStreamStartPair(0, "Audio\\_Music\\Tune_L.wav", "Audio\\_Music\\Tune_R.wav", 0.0f, 0, 0, 0);
    const ZeSoundStream& stream = ZeSoundDevice.streams[0];
    EXPECT_EQ(stream.readerCount, 2);
    EXPECT_EQ(stream.format.nChannels, 2);
    EXPECT_EQ(stream.chunkSize, 4u * 176400);
    ZeSoundUpdateStreams();
    const int16_t expected[6] = {100, -100, 101, -101, 102, 0};  // the shorter side ends in silence
    for (int i = 0; i < 6; ++i) EXPECT_EQ(RingSample(0, i * 2), expected[i]) << i;

    // One file of the pair missing: the other plays alone, in mono.
    ZeSoundStreamStartPair(1, "Audio\\_Music\\Gone_L.wav", "Audio\\_Music\\Tune_R.wav", 0.0f, 0, 0, 0);
    EXPECT_EQ(ZeSoundDevice.streams[1].readerCount, 1);
    EXPECT_EQ(ZeSoundDevice.streams[1].format.nChannels, 1);
}

TEST_F(SoundTest, An8BitPairInterleavesPastItsReadPiecesAndEndsInSilenceOrLoops) {
    // Left runs 5000 frames (longer than one read piece), right 4500; 8-bit silence is 0x80.
    std::string left(5000, '\0'), right(4500, '\0');
    for (int i = 0; i < 5000; ++i) left[i] = static_cast<char>(i % 251);
    for (int i = 0; i < 4500; ++i) right[i] = static_cast<char>(255 - i % 251);
    dir_.Write("P_L.wav", WavImage(1, 22050, 8, left));
    dir_.Write("P_R.wav", WavImage(1, 22050, 8, right));
    // One stereo frame of the ring is two bytes: its left sample low, its right high.
    const auto frame = [](int track, int index) {
        const auto bits = static_cast<uint16_t>(RingSample(track, static_cast<DWORD>(index) * 2));
        return std::pair<int, int>(bits & 0xff, bits >> 8);
    };
    ZeSoundStreamStartPair(0, "P_L.wav", "P_R.wav", 0.0f, 0, 1, 0);
    ZeSoundStreamStartPair(1, "P_L.wav", "P_R.wav", 0.0f, 0, 0, 0);
    ZeSoundUpdateStreams();
    struct Case {
        int track, index, left, right;
    } cases[] = {
        {0, 0, 0, 255},           {0, 4095, 4095 % 251, 255 - 4095 % 251},
        {0, 4096, 4096 % 251, 255 - 4096 % 251}, {0, 4600, 4600 % 251, 0x80},
        {0, 4999, 4999 % 251, 0x80}, {0, 5000, 0, 255},  // the loop starts again
        {1, 4999, 4999 % 251, 0x80}, {1, 5000, 0x80, 0x80},  // played once: silence follows
        {1, 170000, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame(c.track, c.index), std::make_pair(c.left, c.right)) << c.track << " " << c.index;
    }
    EXPECT_EQ(ZeSoundDevice.streams[0].bytesStreamed, 8u * 44100);
    EXPECT_EQ(ZeSoundDevice.streams[1].bytesStreamed, 2u * 5000);
}

TEST_F(SoundTest, StreamStartOffsetSkipsTheFirstSeconds) {
    dir_.Write("ten.wav", WavImage(2, 44100, 16, NumberedStereo(441000)));
    ZeSoundStreamStart(0, "ten.wav", 2.5f, 0, 0, 0);
    ZeSoundUpdateStreams();
    EXPECT_EQ(RingSample(0, 0), 110250 % 32768);
}

TEST_F(SoundTest, TokenListStartsATableRowPair) {
    dir_.Write("Audio/_Music/Piece_L.wav", WavImage(1, 44100, 16, Pcm16({7, 7})));
    dir_.Write("Audio/_Music/Piece_R.wav", WavImage(1, 44100, 16, Pcm16({-7, -7})));
    std::vector<AudioFileRow> table = {
        {"Audio\\_Music\\Piece_L.wav", 3763, 0, 0},
        {"Audio\\_Music\\Piece_R.wav", 3763, 0, 1},
        {nullptr, 0, 0, -1},
    };
    ZeSoundSetFileTable(table.data());
    int tokens[] = {2, 0, 3, 0, 5, 99, 6, 8192, 12, 10, 0, 0, 1};
    const double offset = 0.0;
    memcpy(&tokens[10], &offset, sizeof offset);
    ZeSoundStreamStartList(1, tokens);
    const ZeSoundStream& stream = ZeSoundDevice.streams[1];
    EXPECT_EQ(stream.entry, 0);
    EXPECT_EQ(stream.readerCount, 2);
    EXPECT_EQ(stream.loop, 1);  // music rows loop
    EXPECT_EQ(stream.volume, -602);
    EXPECT_EQ(ZeSoundStreamStopId(0), 1);
    EXPECT_EQ(stream.buffer, nullptr);

    ReportCapture reports;
    const int unknown[] = {13, 3, 0, 1};  // an unknown token, and no volume: nothing starts
    ZeSoundStreamStartList(1, unknown);
    EXPECT_TRUE(reports.Has("unhandled case"));
    EXPECT_EQ(stream.buffer, nullptr);
}

// A device that follows the game's clock has no sound thread: the frame service makes the streams' pass, so
// a stream opens at the frame after its start however long the frames take.
TEST_F(SoundTest, OnADeviceThatFollowsTheClockTheFrameOpensTheStream) {
    EXPECT_EQ(ZeSoundDevice.thread, nullptr);
    dir_.Write("one.wav", WavImage(1, 22050, 16, Pcm16(std::vector<int16_t>(22050 * 10, 5))));
    ZeSoundStreamStart(0, "one.wav", 0.0f, 0, 1, 0);
    Sleep(30);  // time a thread would have had for its passes
    EXPECT_EQ(ZeSoundStreamStatus(0), 2);
    EXPECT_EQ(ZeSoundDevice.streams[0].bytesStreamed, 0u);
    ZeSoundUpdate();
    EXPECT_EQ(ZeSoundStreamStatus(0), 1);
    EXPECT_EQ(ZeSoundDevice.streams[0].bytesStreamed, 2u * ZeSoundDevice.streams[0].chunkSize);
}

// On a device with an output (SDL's dummy driver here) the sound thread makes the passes; the shut-down
// stops it after its pass, with the sound lock free.
// The sound system started on SDL's dummy audio driver over a fresh data folder; skipped where SDL gives no
// audio. TearDown shuts it down (a test may have done so already).
class SoundSdl : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        PlatDataRootSet(dir.Path().c_str());
        if (!PlatBackEndSelect(PLAT_SOUND, "sdl")) GTEST_SKIP() << "no SDL audio here";
        ZeSoundInit(0, 0);
        PlatBackEndSelect(PLAT_SOUND, nullptr);
        if (!ZeSoundDevice.dsound) GTEST_SKIP() << "no SDL audio here";
    }
    void TearDown() override {
        ZeSoundShutdown();
        PlatDataRootSet(nullptr);
    }

    TempDir dir;
};

TEST_F(SoundSdl, ShutDownStopsTheThreadWithTheLockFree) {
    dir.Write("one.wav", WavImage(1, 22050, 16, Pcm16(std::vector<int16_t>(22050, 5))));
    EXPECT_NE(ZeSoundDevice.thread, nullptr);
    ZeSoundStreamStart(0, "one.wav", 0.0f, 0, 1, 0);
    for (int i = 0; i < 400 && ZeSoundStreamStatus(0) == 2; ++i) Sleep(5);  // the thread opens it
    EXPECT_NE(ZeSoundStreamStatus(0), 2);
    ZeSoundShutdown();
    EXPECT_EQ(ZeSoundDevice.thread, nullptr);
    bool free = false;
    std::thread other([&] {
        free = TryEnterCriticalSection(&ZeSoundDevice.lock);
        if (free) LeaveCriticalSection(&ZeSoundDevice.lock);
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST_F(SoundTest, WithoutADeviceNothingPlays) {
    ZeSoundShutdown();
    PlatSoundNullFail(PLAT_SOUND_FAIL_CREATE_DEVICE);
    ReportCapture reports;
    ZeSoundInit(0, 0);
    PlatSoundNullFail(0);
    EXPECT_EQ(ZeSoundDevice.dsound, nullptr);
    EXPECT_EQ(ZeSoundDevice.thread, nullptr);
    EXPECT_EQ(ZeSoundStartVoice(300), -1);
    ZeSoundPlay(300, 16383, 16383, 1882, 0, 0, 0, 0.0f);
    dir_.Write("one.wav", WavImage(1, 22050, 16, Pcm16({1, 2})));
    ZeSoundStreamStart(0, "one.wav", 0.0f, 0, 1, 0);
    EXPECT_EQ(ZeSoundStreamStatus(0), 0);
    ZeSoundUpdate();
}

// With SDL available: a generated WAV streams through the mixer into SDL's dummy audio driver, whose
// callback pulls the mixer from its own thread. A constant signal makes the check of the mixed samples
// independent of how far the callback has got.
TEST_F(SoundSdl, AGeneratedWavPlaysThroughTheMixerIntoTheDummyDriver) {
    dir.Write("tone.wav", WavImage(1, 22050, 16, Pcm16(std::vector<int16_t>(22050, 12000))));
    EXPECT_STREQ(PlatBackEndName(PLAT_SOUND), "sdl");
    ZeSoundStreamStart(0, "tone.wav", 0.0f, 0, 1, ZeSoundVolume(8192));
    DWORD play = 0;
    for (int i = 0; i < 400 && play == 0; ++i) {
        Sleep(5);
        EnterCriticalSection(&ZeSoundDevice.lock);
        if (ZeSoundDevice.streams[0].buffer) ZeSoundDevice.streams[0].buffer->GetCurrentPosition(&play, nullptr);
        LeaveCriticalSection(&ZeSoundDevice.lock);
    }
    EXPECT_GT(play, 0u) << "the dummy driver's callback consumed nothing";
    std::vector<int16_t> out(512 * 2);
    PlatSoundMix(ZeSoundDevice.dsound, out.data(), 512);
    for (int16_t sample : out) ASSERT_NEAR(sample, 6000, 2);
}

}  // namespace
