// Playing sound effects: what voice a play starts on the null device, and what the mixer makes of it.
#include <cmath>

#include "engine/core/zerand.h"
#include "frontend/audio/audio_fixture.h"

namespace {

// The tests play samples by name or index and read the result back from the voice that was
// started: its frequency, volume, pan, priority and position. SetUp configures one sample for each
// property under test and loads all files, so a play depends only on its own arguments and the
// sample's keys. LastVoice finds the newest live voice, so checks that expect silence stop the
// earlier voices first. Later tests step ZeSoundUpdate to age a loop, and mix a few frames to
// measure the levels that come out.
class AudioPlay : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(Start(
                      {
                          {"Plain", "plain", ""},
                          {"Quiet", "quiet", "volume 8000"},
                          {"Right", "right", "pan 1.0"},
                          {"LeftHalf", "lefthalf", "pan -0.5"},
                          {"HalfLeft", "halfleft", "pan 0.5"},
                          {"Urgent", "urgent", "pri 5"},
                          {"Wide", "wide", "far 30"},
                          {"Loop", "loop", "loop"},
                          {"Wobble", "wobble", "pitch_rnd 0.5 volume_rnd -0.5"},
                          {"Off", "off", "disable"},
                          {"A", "a", ""},
                          {"B", "b", ""},
                          {"C", "c", ""},
                          {"Fast", "fast", "pitch 44100"},
                      },
                      {{"A", {"B", "C"}}}),
                  1);
        // Every file row is marked and loaded at once, in place of the request that a level would
        // make.
        SfxSampleSet all{};
        for (int row = 0; row < AUDIO_FILE_ROWS; ++row) SfxSampleSetAdd(&all, row);
        ZeSoundLoadSampleSet(all.words, SFX_SAMPLE_SET_WORDS);
    }

    struct Heard {
        bool playing = false;
        DWORD hertz = 0;
        LONG volume = 0, pan = 0;
        int row = -1;
    };
    // The values come from the sound buffer itself, so they show what the device was told and not
    // what the caller asked for.
    static Heard Last() {
        Heard heard;
        const ZeSoundVoice* voice = LastVoice();
        if (!voice) return heard;
        heard.playing = true;
        heard.row = voice->sample;
        voice->buffer->GetFrequency(&heard.hertz);
        voice->buffer->GetVolume(&heard.volume);
        voice->buffer->GetPan(&heard.pan);
        return heard;
    }
};

// A pitch of 44100 is 3763 in the device's units, so the default 22050 becomes 1881 after integer
// division. ZeSoundPitchHertz then gives the frequency the buffer should report.
const DWORD kPlainHertz = ZeSoundPitchHertz(22050 * 3763 / 44100);

TEST_F(AudioPlay, WhatAPlayStarts) {
    const float inRange[3] = {0.0f, 0.0f, 1.0f};
    // The volume falls evenly from near to far: (15 - 8.5) / (15 - 2) is 0.5, and half of 16383 is
    // 8191 after truncation.
    const float halfway[3] = {0.0f, 0.0f, 8.5f};  // near 2, far 15: half the volume
    // At 16 units this lies just past the default far distance of 15, but well inside the 30 of
    // "Wide". The same point therefore tests both silence and a widened range.
    const float beyond[3] = {0.0f, 16.0f, 0.0f};
    struct Case {
        const char* label;
        const char* name;
        const float* position;
        float volume, pitch;
        bool plays;
        DWORD hertz;
        // A level of -1 skips the volume check, for a row that only has to be heard.
        int level;  // the voice's volume as a game volume
        // Pan is in DirectSound's hundredths of a decibel: 10000 silences the left side, and a
        // negative value lowers the right. For pan -0.5 the right side drops to half, hence the
        // volume of level 8191.
        LONG pan;
    } cases[] = {
        {"plain", "Plain", nullptr, 1.0f, 1.0f, true, kPlainHertz, 16383, 0},
        {"pitch scale", "Plain", nullptr, 1.0f, 0.5f, true, ZeSoundPitchHertz(940), 16383, 0},
        {"pitch scale above 1", "Plain", nullptr, 1.0f, 2.0f, true, kPlainHertz, 16383, 0},
        {"pitch units", "Fast", nullptr, 1.0f, 1.0f, true, ZeSoundPitchHertz(3763), 16383, 0},
        {"volume scale", "Plain", nullptr, 0.5f, 1.0f, true, kPlainHertz, 8191, 0},
        {"volume scale above 1", "Plain", nullptr, 3.0f, 1.0f, true, kPlainHertz, 16383, 0},
        {"sample volume", "Quiet", nullptr, 1.0f, 1.0f, true, kPlainHertz, 8000, 0},
        {"pan 1", "Right", nullptr, 1.0f, 1.0f, true, kPlainHertz, 16383, 10000},
        {"pan -0.5", "LeftHalf", nullptr, 1.0f, 1.0f, true, kPlainHertz, 16383, ZeSoundVolume(8191)},
        {"inside near", "Plain", inRange, 1.0f, 1.0f, true, kPlainHertz, 16383, 0},
        {"between near and far", "Plain", halfway, 1.0f, 1.0f, true, kPlainHertz, 8191, 0},
        {"beyond far", "Plain", beyond, 1.0f, 1.0f, false, 0, 0, 0},
        {"far scale 30", "Wide", beyond, 1.0f, 1.0f, true, kPlainHertz, -1, 0},
        {"disabled", "Off", nullptr, 1.0f, 1.0f, false, 0, 0, 0},
        {"unknown name", "Nobody", nullptr, 1.0f, 1.0f, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, a case that should play nothing would find the voice of the case before
        // it.
        StopVoices();
        PlaySfxEx(SfxFindByName(c.name), c.position, c.volume, c.pitch);
        const Heard heard = Last();
        ASSERT_EQ(heard.playing, c.plays);
        // The distances are checked before the early continue, so they must be unchanged after a
        // refused play too.
        EXPECT_EQ(SfxNearDistance, 2.0f);
        EXPECT_EQ(SfxFarDistance, 15.0f);
        if (!c.plays) continue;
        EXPECT_EQ(heard.row, RowOf(c.name));
        EXPECT_EQ(heard.hertz, c.hertz);
        if (c.level >= 0) {
            // One hundredth of a decibel is allowed for rounding.
            EXPECT_NEAR(heard.volume, ZeSoundVolume(c.level), 1);
        }
        EXPECT_EQ(heard.pan, c.pan);
        EXPECT_EQ(LastVoice()->positional, c.position != nullptr);
    }
    // The far scale widened the distances for its own play only: far 15 x 30 / 15, near 2 x 0 / 2.
    PlaySfxByName("Wide", beyond);
    EXPECT_EQ(LastVoice()->farDistance, 30.0f);
    EXPECT_EQ(LastVoice()->nearDistance, 0.0f);
    EXPECT_EQ(SfxFarDistance, 15.0f);
}

TEST_F(AudioPlay, PriorityLoopsAndGroups) {
    PlaySfxByName("Urgent", nullptr);
    EXPECT_EQ(LastVoice()->priority, 5);
    const float at[3] = {0.0f, 0.0f, 3.0f};
    PlaySfxAt(SfxFindByName("Urgent"), at);
    EXPECT_EQ(LastVoice()->priority, 5);

    // A loop without a position is kept one unit in front of the camera.
    StopVoices();
    CameraAt(1.0f, 2.0f, 3.0f);
    PlaySfxByName("Loop", nullptr);
    const ZeSoundVoice* loop = LastVoice();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->position.x, 1.0f);
    EXPECT_EQ(loop->position.y, 2.0f);
    EXPECT_EQ(loop->position.z, 4.0f);
    DWORD status = 0;
    loop->buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);

    // A group head plays its members in turn, itself first.
    StopVoices();
    // The fourth play wraps round to the head. Voices are not stopped between plays, because
    // LastVoice picks the newest by its serial.
    const int expected[] = {RowOf("A"), RowOf("B"), RowOf("C"), RowOf("A")};
    for (int row : expected) {
        PlaySfxByName("A", nullptr);
        EXPECT_EQ(LastVoice()->sample, row);
    }

    // Indices from scripts and data outside the configured samples are traced and play nothing.
    StopVoices();
    ReportCapture reports;
    // These are a negative index, the first one past the configured samples, the last slot of the
    // 800-entry table, which is unused here, and one beyond the table.
    for (int index : {-1, AudioSampleCount, 799, 5000}) PlaySfxEx(index, nullptr, 1.0f, 1.0f);
    EXPECT_EQ(LiveVoices(), 0);
    EXPECT_EQ(reports.Count("PlaySfxEx - no sample"), 4);
}

TEST_F(AudioPlay, RandomnessStaysInItsBounds) {
    // A fixed seed gives the same sequence of plays on each run.
    ZeRandStateSet(12345);
    const int pitch = 22050 * 3763 / 44100;
    bool higher = false, lower = false;
    for (int i = 0; i < 200; ++i) {
        StopVoices();
        PlaySfxByName("Wobble", nullptr);
        const Heard heard = Last();
        ASSERT_TRUE(heard.playing);
        // Up to half again higher, or a quarter lower; the volume down to half.
        EXPECT_GE(heard.hertz, ZeSoundPitchHertz(pitch * 3 / 4) - 1);
        // With pitch_rnd 0.5 the range is uneven: 1881 may rise to 2821 but fall only to 1410. The
        // extra 1 Hz covers rounding.
        EXPECT_LE(heard.hertz, ZeSoundPitchHertz(pitch * 3 / 2) + 1);
        EXPECT_GE(heard.volume, ZeSoundVolume(8191) - 1);
        EXPECT_LE(heard.volume, 0);
        higher |= heard.hertz > kPlainHertz;
        lower |= heard.hertz < kPlainHertz;
    }
    // Bounds alone would also hold if the pitch never changed, so the 200 plays must include both
    // a higher and a lower one.
    EXPECT_TRUE(higher && lower);
}

TEST_F(AudioPlay, ALoopLivesWhileItIsCalled) {
    const float at[3] = {0.0f, 0.0f, 4.0f};
    for (int frame = 0; frame < 30; ++frame) {
        PlaySfxLoop("Loop", at, 0.8f);
        ZeSoundUpdate();
    }
    // Thirty calls leave a single voice: each call after the first keeps the running loop alive
    // instead of starting another.
    EXPECT_EQ(LiveVoices(), 1);
    DWORD hertz = 0;
    LastVoice()->buffer->GetFrequency(&hertz);
    // The third argument scales the pitch: 0.8 turns the default of 1881 units into 1505.
    EXPECT_EQ(hertz, ZeSoundPitchHertz(static_cast<int>(22050 * 0.8f * 3763 / 44100)));
    PlaySfxLoop("Plain", at, 1.0f);  // not a looping sample: nothing
    EXPECT_EQ(LiveVoices(), 1);
    // Without calls it fades out within 2 s.
    frameTime = 0.1f;
    // Nineteen steps of 0.1 s make 1.9 s, still within the limit. Two more pass 2 s, with one to
    // spare for the rounding of the float sum.
    for (int i = 0; i < 19; ++i) ZeSoundUpdate();
    EXPECT_EQ(LiveVoices(), 1);
    ZeSoundUpdate();
    ZeSoundUpdate();
    EXPECT_EQ(LiveVoices(), 0);
}

TEST_F(AudioPlay, TheMixerHearsPanAndDistance) {
    // The effect files hold a constant level; pan 0.5 lowers the left to half.
    PlaySfxByName("HalfLeft", nullptr);
    auto [left, right] = MixMeans();
    // This shows that sound is really coming out before the ratio is taken, and keeps the division
    // away from zero.
    ASSERT_GT(right, 1000.0);
    EXPECT_NEAR(left / right, 0.5, 0.005);

    // Halfway between near and far both sides carry half of the full level.
    StopVoices();
    PlaySfxByName("Plain", nullptr);
    const double full = MixMeans().first;
    StopVoices();
    // The point lies 30% of the way from near 2 to far 15, at 5.9 units, so 70% of the full level
    // remains.
    const float at[3] = {0.0f, 0.0f, 2.0f + 13.0f * 0.3f};
    PlaySfxByName("Plain", at);
    auto [l, r] = MixMeans();
    EXPECT_NEAR(l / full, 0.7, 0.007);
    EXPECT_NEAR(r / full, 0.7, 0.007);
}

TEST_F(AudioPlay, SoundOffPlaysNothing) {
    // The fixture's soundOff hook reads this switch. Plays without a position, with one, and of a
    // looping sample must all be refused.
    SoundDisabled = 1;
    PlaySfxByName("Plain", nullptr);
    const float at[3] = {0.0f, 0.0f, 1.0f};
    PlaySfxByName("Plain", at);
    PlaySfxByName("Loop", nullptr);
    EXPECT_EQ(LiveVoices(), 0);
}

}  // namespace
