/*
 * Exercises sound buffers, their software mixing and the PCM stream on the null backend, where a
 * test moves time itself and can predict exact results. The fixture selects that backend, creates
 * a device and keeps the buffers it must release. A typical test creates a buffer, fills it
 * through Lock and Unlock, starts it, then either advances the clock or mixes frames and compares
 * cursors, status or samples. Mixed output is interleaved 16-bit stereo, so frame i has its left
 * sample at 2 * i and its right one after it. Mixing also moves the play position, so successive
 * mixes continue where the last one stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/dsound.h"
#include "platform/sound/sound_null.h"

namespace {

// Derives the dependent fields so that they agree: two channels of 16 bits at 44,100 Hz give a
// block of 4 bytes and 176,400 bytes per second. Nothing is checked here, which lets a test ask
// for three channels or 24 bits and see the device refuse them.
WAVEFORMATEX Format(int channels, int rate, int bits) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = static_cast<WORD>(bits);
    return format;
}

// Owns the device and the buffers listed in buffers_. A test that releases a listed buffer itself
// must also remove it from the list, or TearDown releases it a second time.
class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the device is created, and the name is checked afterwards
        // to prove that the tests run on the null backend.
        PlatBackEndSelect(PLAT_SOUND, "null");
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), DS_OK);
        ASSERT_STREQ(PlatBackEndName(PLAT_SOUND), "null");
    }
    void TearDown() override {
        // Buffers go before the device that created them. The failure switch and the backend
        // choice belong to no device, so they are reset here to keep one test's settings from
        // reaching the next.
        for (IDirectSoundBuffer8* buffer : buffers_) buffer->Release();
        device_->Release();
        PlatSoundNullFail(0);
        PlatBackEndSelect(PLAT_SOUND, nullptr);
    }

    HRESULT Create(const WAVEFORMATEX& format, DWORD bytes, IDirectSoundBuffer8** out, DWORD flags = 0xB2) {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        HRESULT result = device_->CreateSoundBuffer(&desc, out, nullptr);
        // Only a successful creation is recorded, so TearDown never meets a null pointer from a
        // refused request.
        if (result == DS_OK) buffers_.push_back(*out);
        return result;
    }

    // A buffer of 16-bit samples (interleaved when stereo).
    IDirectSoundBuffer8* Samples(int channels, int rate, const std::vector<int16_t>& samples) {
        IDirectSoundBuffer8* buffer = nullptr;
        // Two bytes per sample. EXPECT is used because the ASSERT macros return without a value
        // and cannot stand in a function that returns a pointer.
        EXPECT_EQ(Create(Format(channels, rate, 16), static_cast<DWORD>(samples.size() * 2), &buffer), DS_OK);
        void *a = nullptr, *b = nullptr;
        DWORD na = 0, nb = 0;
        // With DSBLOCK_ENTIREBUFFER the size argument is ignored, and locking from offset 0 puts
        // the whole buffer in the first region, so one copy of na bytes is enough.
        EXPECT_EQ(buffer->Lock(0, 0, &a, &na, &b, &nb, DSBLOCK_ENTIREBUFFER), DS_OK);
        memcpy(a, samples.data(), na);
        buffer->Unlock(a, na, b, nb);
        return buffer;
    }

    // Returns two samples per frame, whatever the channel count of the source buffers. Each call
    // consumes frames from the playing buffers.
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(frames * 2);
        PlatSoundMix(device_, out.data(), frames);
        return out;
    }

    // The cursor is a byte offset, not a frame number, so expected values are frames times the
    // block size.
    DWORD PlayCursor(IDirectSoundBuffer8* buffer) {
        DWORD play = 0, write = 0;
        buffer->GetCurrentPosition(&play, &write);
        return play;
    }

    IDirectSound8* device_ = nullptr;
    std::vector<IDirectSoundBuffer8*> buffers_;
};

TEST_F(SoundDeviceTest, CreationRefusesWhatTheOriginalRefuses) {
    struct Case {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    };
    WAVEFORMATEX badTag = Format(1, 22050, 16);
    badTag.wFormatTag = 3;
    WAVEFORMATEX badAverage = Format(2, 44100, 16);
    badAverage.nAvgBytesPerSec = 0;
    // Each row breaks one rule, apart from the DSBSIZE_MIN row, which shows that the lower size
    // limit itself is accepted. Size errors give DSERR_INVALIDPARAM and format errors give
    // DSERR_BADFORMAT.
    const Case cases[] = {
        {Format(1, 22050, 16), 0, DSERR_INVALIDPARAM},
        {Format(1, 22050, 16), DSBSIZE_MIN - 1, DSERR_INVALIDPARAM},
        {Format(1, 22050, 16), DSBSIZE_MIN, DS_OK},
        {Format(1, 22050, 16), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
        {Format(3, 22050, 16), 64, DSERR_BADFORMAT},
        {Format(2, 22050, 24), 64, DSERR_BADFORMAT},
        {Format(1, 50, 16), 64, DSERR_BADFORMAT},
        {badTag, 64, DSERR_BADFORMAT},
        {badAverage, 64, DSERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer8* buffer = nullptr;
        EXPECT_EQ(Create(c.format, c.bytes, &buffer), c.expected) << c.bytes << " bytes";
        // A refused creation must also leave the output pointer null.
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK);
    }

    DSBUFFERDESC primary = {};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    primary.dwBufferBytes = 64;
    IDirectSoundBuffer8* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&primary, &buffer, nullptr), DSERR_INVALIDPARAM);
    // The byte count is put back to zero first, so the second refusal can only come from the wrong
    // structure size.
    primary.dwBufferBytes = 0;
    primary.dwSize = 0;
    EXPECT_EQ(device_->CreateSoundBuffer(&primary, &buffer, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(SoundDeviceTest, PrimaryBufferGivesItsListener) {
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = 0x11;
    IDirectSoundBuffer8* primary = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    buffers_.push_back(primary);
    IDirectSound3DListener8* listener = nullptr;
    ASSERT_EQ(primary->GetListener(&listener), DS_OK);
    EXPECT_EQ(listener->Release(), 1u);  // the primary buffer keeps its own reference
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    EXPECT_EQ(primary->Lock(0, 4, &a, &na, &b, &nb, 0), DSERR_INVALIDCALL);

    DSCAPS caps = {};
    caps.dwSize = sizeof caps;
    EXPECT_EQ(device_->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, DSBFREQUENCY_MAX);
    DWORD speakers = 0;
    EXPECT_EQ(device_->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_STEREO);
}

TEST_F(SoundDeviceTest, LockPastTheEndWrapsIntoASecondRegion) {
    IDirectSoundBuffer8* buffer = nullptr;
    ASSERT_EQ(Create(Format(2, 44100, 16), 100, &buffer), DS_OK);
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    // From offset 80 of 100 only 20 bytes remain, so the other 20 come from the start. The first
    // pointer therefore lies 80 bytes after the second.
    ASSERT_EQ(buffer->Lock(80, 40, &a, &na, &b, &nb, 0), DS_OK);
    EXPECT_EQ(na, 20u);
    EXPECT_EQ(nb, 20u);
    EXPECT_EQ(static_cast<uint8_t*>(a) - static_cast<uint8_t*>(b), 80);
    EXPECT_EQ(buffer->Unlock(a, na, b, nb), DS_OK);

    ASSERT_EQ(buffer->Lock(0, 40, &a, &na, &b, &nb, 0), DS_OK);
    EXPECT_EQ(na, 40u);
    EXPECT_EQ(nb, 0u);
    EXPECT_EQ(b, nullptr);
    // The limits: a lock may not be longer than the buffer, its offset must be below the size, and
    // a range that wraps needs somewhere to return the second region. Unlock in turn refuses a
    // pointer from outside the buffer.
    EXPECT_EQ(buffer->Lock(0, 101, &a, &na, &b, &nb, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(100, 1, &a, &na, &b, &nb, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(80, 40, &a, &na, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    int outside = 0;
    EXPECT_EQ(buffer->Unlock(&outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

// A new buffer is silent, also where a released one of the same size held sound: small, and as large as
// a stream's twelve seconds.
TEST_F(SoundDeviceTest, NewBuffersAreSilent) {
    for (DWORD bytes : {DWORD(100), DWORD(44100 * 4 * 12)}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 2; ++round) {
            // Created directly rather than through Create, because the buffer is released within
            // the round and must not be in the fixture's list. The second round asks for the same
            // size again, when reused memory could still hold the 0x5A pattern.
            IDirectSoundBuffer8* buffer = nullptr;
            DSBUFFERDESC desc = {};
            const WAVEFORMATEX format = Format(2, 44100, 16);
            desc.dwSize = sizeof desc;
            desc.dwBufferBytes = bytes;
            desc.lpwfxFormat = &format;
            ASSERT_EQ(device_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
            void *a = nullptr, *b = nullptr;
            DWORD na = 0, nb = 0;
            ASSERT_EQ(buffer->Lock(0, 0, &a, &na, &b, &nb, DSBLOCK_ENTIREBUFFER), DS_OK);
            const auto* first = static_cast<const uint8_t*>(a);
            EXPECT_EQ(std::find_if(first, first + na, [](uint8_t v) { return v != 0; }), first + na);
            memset(a, 0x5A, na);  // what the next round must not hear
            buffer->Unlock(a, na, b, nb);
            buffer->Release();
        }
    }
}

TEST_F(SoundDeviceTest, NullClockMovesCursorsAndSetsStatus) {
    // One second of 44.1 kHz 16-bit stereo.
    IDirectSoundBuffer8* looping = nullptr;
    IDirectSoundBuffer8* once = nullptr;
    ASSERT_EQ(Create(Format(2, 44100, 16), 176400, &looping), DS_OK);
    ASSERT_EQ(Create(Format(2, 44100, 16), 176400, &once), DS_OK);
    looping->Play(0, 0, DSBPLAY_LOOPING);
    once->Play(0, 0, 0);
    DWORD status = 0;
    looping->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    once->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);

    // A quarter of 176,400 bytes is 44,100. After another second the total is 220,500 bytes, which
    // wraps to 44,100 again in the looping buffer and passes the end of the other one.
    PlatSoundClockAdvance(device_, 250);
    EXPECT_EQ(PlayCursor(looping), 44100u);
    EXPECT_EQ(PlayCursor(once), 44100u);
    PlatSoundClockAdvance(device_, 1000);  // 1.25 s: the loop wraps, the one-shot ends
    EXPECT_EQ(PlayCursor(looping), 44100u);
    once->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    // Parts of a frame carry over: 441 steps of 1 ms at 22,050 Hz are 9,724.05 frames.
    looping->SetFrequency(22050);
    looping->SetCurrentPosition(0);
    // One step is 22.05 frames. Dropping the fraction at each step would give 22 * 441 = 9,702
    // frames instead of 9,724.
    for (int i = 0; i < 441; ++i) PlatSoundClockAdvance(device_, 1);
    EXPECT_EQ(PlayCursor(looping), 9724u * 4);
    DWORD frequency = 0;
    looping->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);
    looping->Stop();
    // A stopped buffer keeps its position while the clock runs on.
    PlatSoundClockAdvance(device_, 100);
    EXPECT_EQ(PlayCursor(looping), 9724u * 4);
}

TEST_F(SoundDeviceTest, DuplicatesShareSamplesButPlayOnTheirOwn) {
    IDirectSoundBuffer8* original = Samples(1, 44100, {1000, 1000, 1000, 1000});
    IDirectSoundBuffer8* copy = nullptr;
    ASSERT_EQ(device_->DuplicateSoundBuffer(original, &copy), DS_OK);
    buffers_.push_back(copy);

    // The bytes are shared: a write through the original is heard through the duplicate.
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    original->Lock(0, 8, &a, &na, &b, &nb, 0);
    const int16_t loud[4] = {2000, 2000, 2000, 2000};
    memcpy(a, loud, 8);
    original->Unlock(a, na, b, nb);

    // Volume is in hundredths of a decibel: -6.02 dB is a factor of about 0.5, so 2000 becomes
    // about 1000. The tolerance of 2 allows for rounding. Volume and play state belong to each
    // buffer, so the source stays stopped and at volume 0.
    copy->SetVolume(-602);  // about half
    copy->Play(0, 0, DSBPLAY_LOOPING);
    DWORD status = 0;
    original->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    std::vector<int16_t> out = Mix(8);
    for (int16_t sample : out) EXPECT_NEAR(sample, 1000, 2);
    LONG volume = 0;
    original->GetVolume(&volume);
    EXPECT_EQ(volume, 0);

    // Released originals leave the duplicate's bytes alive.
    original->Release();
    // The source was recorded first, so it is the front entry; without this TearDown would release
    // it again.
    buffers_.erase(buffers_.begin());
    out = Mix(4);
    EXPECT_NEAR(out[0], 1000, 2);

    // Makes the duplication fail on request; the output must then stay null. TearDown clears the
    // setting.
    PlatSoundNullFail(PLAT_SOUND_FAIL_DUPLICATE);
    IDirectSoundBuffer8* failed = nullptr;
    EXPECT_EQ(device_->DuplicateSoundBuffer(copy, &failed), DSERR_OUTOFMEMORY);
    EXPECT_EQ(failed, nullptr);
}

TEST_F(SoundDeviceTest, MixerAppliesVolumePanAndFrequency) {
    // Stereo input, left 8000 and right -8000, at the output rate: copied sample for sample.
    IDirectSoundBuffer8* stereo = Samples(2, 44100, {8000, -8000, 8000, -8000, 8000, -8000, 8000, -8000});
    stereo->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out, (std::vector<int16_t>{8000, -8000, 8000, -8000, 8000, -8000, 8000, -8000}));

    // Pan right by 20 dB: the left side drops to a tenth, the right stays.
    stereo->SetPan(2000);
    out = Mix(2);
    EXPECT_EQ(out[0], 800);
    EXPECT_EQ(out[1], -8000);
    stereo->SetPan(DSBPAN_CENTER);
    stereo->SetVolume(DSBVOLUME_MIN);
    out = Mix(2);
    EXPECT_EQ(out[0], 0);
    // Volume can only attenuate, so 0 is its highest value. The pan and frequency values each lie
    // one step outside their range.
    EXPECT_EQ(stereo->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(stereo->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(stereo->SetFrequency(99), DSERR_INVALIDPARAM);
    // Stopped so that its samples do not add to the mixes below.
    stereo->Stop();

    // A mono ramp at half the output rate: every second output frame falls between two inputs.
    IDirectSoundBuffer8* ramp = Samples(1, 22050, {0, 100, 200, 300});
    ramp->Play(0, 0, 0);
    out = Mix(8);
    // The read position advances half an input frame per output frame, so position 0.5 gives (0 +
    // 100) / 2 = 50. At 3.5 there is no following sample in a buffer that does not loop, and the
    // last value, 300, is held.
    const int16_t expected[8] = {0, 50, 100, 150, 200, 250, 300, 300};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i * 2], expected[i]) << i;
        EXPECT_EQ(out[i * 2 + 1], expected[i]) << i;
    }
    DWORD status = 1;
    ramp->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // played through once and stopped

    // Two loud buffers sum and clip.
    IDirectSoundBuffer8* loud1 = Samples(1, 44100, {30000, 30000});
    IDirectSoundBuffer8* loud2 = Samples(1, 44100, {30000, 30000});
    loud1->Play(0, 0, DSBPLAY_LOOPING);
    loud2->Play(0, 0, DSBPLAY_LOOPING);
    // The sum of 60,000 must saturate at 32,767; wrapping round in 16 bits would turn it negative.
    out = Mix(1);
    EXPECT_EQ(out[0], 32767);
}

TEST_F(SoundDeviceTest, EightBitSamplesMixOnTheSixteenBitScale) {
    IDirectSoundBuffer8* buffer = nullptr;
    ASSERT_EQ(Create(Format(1, 44100, 8), 4, &buffer), DS_OK);
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    buffer->Lock(0, 4, &a, &na, &b, &nb, 0);
    // Eight-bit samples are unsigned with silence at 128. Subtracting 128 and multiplying by 256
    // turns 192 into 16,384 and 64 into -16,384.
    const uint8_t bytes[4] = {128, 192, 64, 128};
    memcpy(a, bytes, 4);
    buffer->Unlock(a, na, b, nb);
    buffer->Play(0, 0, 0);
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 64 * 256);
    EXPECT_EQ(out[4], -64 * 256);
}

TEST_F(SoundDeviceTest, PcmStreamQueuesAheadOfTheCursorAndPlaysSilenceWhenDry) {
    const WAVEFORMATEX format = Format(1, 44100, 16);
    // The capacity is in bytes, and a mono 16-bit frame takes two. The stream is heard in the mix
    // without a separate call to start it.
    PlatPcmStream* stream = PlatPcmStreamCreate(device_, &format, 8);  // four frames
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(PlatPcmStreamWritable(stream), 8u);
    const int16_t first[3] = {100, 200, 300};
    EXPECT_EQ(PlatPcmStreamWrite(stream, first, 6), 6u);
    EXPECT_EQ(PlatPcmStreamWritable(stream), 2u);
    const int16_t more[2] = {400, 500};
    // The 500 does not fit and is dropped, so it must not appear in the output below.
    EXPECT_EQ(PlatPcmStreamWrite(stream, more, 4), 2u);  // only the room left, in whole frames

    std::vector<int16_t> out = Mix(2);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(PlatPcmStreamWritable(stream), 4u);
    const int16_t tail[2] = {600, 700};
    EXPECT_EQ(PlatPcmStreamWrite(stream, tail, 4), 4u);  // wraps to the ring's start
    out = Mix(3);
    // The even indexes pick the left samples. 300 and 400 come from the end of the ring and 600
    // from its start, so order survives the wrap.
    EXPECT_EQ((std::vector<int16_t>{out[0], out[2], out[4]}), (std::vector<int16_t>{300, 400, 600}));
    EXPECT_EQ(PlatPcmStreamWritable(stream), 6u);
    out = Mix(1);
    EXPECT_EQ(out[0], 700);

    // Nothing more written: the consumed ring is cleared and the mixer plays silence, not old sound.
    EXPECT_EQ(PlatPcmStreamWritable(stream), 8u);
    out = Mix(3);
    for (int16_t sample : out) EXPECT_EQ(sample, 0);
    // The fixture does not track streams, so the test releases this one itself, before TearDown
    // releases the device.
    PlatPcmStreamRelease(stream);
}

}  // namespace
