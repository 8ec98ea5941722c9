// The mixer's cost: 200 playing voices (duplicates of a few samples, as the sound device plays them,
// at their own rates, volumes and pans) mixed into one second of 44.1 kHz stereo output.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/backend.h"
#include "platform/dsound.h"

namespace {

// Returns a one-second 16-bit PCM buffer holding a repeating pattern; the caller owns the
// reference and must release it.
IDirectSoundBuffer8* MakeSample(IDirectSound8* device, int channels, int rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = 16;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = 0xB2;
    desc.dwBufferBytes = format.nAvgBytesPerSec;  // one second
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer8* buffer = nullptr;
    device->CreateSoundBuffer(&desc, &buffer, nullptr);
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    // DSBLOCK_ENTIREBUFFER makes the lock ignore the zero size, so the first region spans the
    // whole buffer and the second stays empty.
    buffer->Lock(0, 0, &a, &na, &b, &nb, DSBLOCK_ENTIREBUFFER);
    auto* samples = static_cast<int16_t*>(a);
    // The arithmetic is unsigned, so values below 1000 wrap and the cast brings them back as
    // negatives: i = 0 gives -1000, i = 1 gives -963.
    for (DWORD i = 0; i < na / 2; ++i) samples[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    buffer->Unlock(a, na, b, nb);
    return buffer;
}

void BM_Mix200VoicesOneSecond(benchmark::State& state) {
    PlatBackEndSelect(PLAT_SOUND, "null");
    IDirectSound8* device = nullptr;
    if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    IDirectSoundBuffer8* samples[3] = {MakeSample(device, 1, 22050), MakeSample(device, 1, 44100),
                                       MakeSample(device, 2, 44100)};
    std::vector<IDirectSoundBuffer8*> voices;
    for (int i = 0; i < 200; ++i) {
        IDirectSoundBuffer8* voice = nullptr;
        // A duplicate shares its source's sample data but keeps its own position, rate, volume and
        // pan.
        device->DuplicateSoundBuffer(samples[i % 3], &voice);
        // Rates run from 20,000 to 49,850 Hz.
        voice->SetFrequency(static_cast<DWORD>(20000 + i * 150));
        // Negation comes before the remainder, so the volume stays within -2999 to 0 hundredths of
        // a decibel: i = 100 gives -3700 % 3000 = -700.
        voice->SetVolume(-(i * 37) % 3000);
        voice->SetPan((i * 97) % 4000 - 2000);
        // Looping keeps all 200 voices playing however many iterations run; a one-second sample
        // would otherwise run out.
        voice->Play(0, 0, DSBPLAY_LOOPING);
        voices.push_back(voice);
    }
    std::vector<int16_t> out(44100 * 2);
    for (auto _ : state) {
        PlatSoundMix(device, out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
    }
    for (IDirectSoundBuffer8* voice : voices) voice->Release();
    for (IDirectSoundBuffer8* sample : samples) sample->Release();
    device->Release();
    PlatBackEndSelect(PLAT_SOUND, nullptr);
}
BENCHMARK(BM_Mix200VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
