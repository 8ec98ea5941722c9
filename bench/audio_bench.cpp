// The game audio's costs: name look-ups, plays (in range with the voice start on the null device, and
// beyond the far distance), a loop kept alive, the frame's music steps during a cross-fade, reading a full
// configuration, building a full level list, and loading effects from the bank.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zehooks.h"
#include "engine/pc/zesound.h"
#include "engine/render/zecamera.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/audio_files.h"
#include "support/capture.h"

namespace {

constexpr int kSamples = 800;
constexpr int kGroups = 100;
constexpr int kBankEffects = 100;

// One configuration of 800 samples in 100 groups, its bank and a device, for every benchmark.
struct AudioWorld {
    TempDir dir;
    std::vector<uint8_t> carve = std::vector<uint8_t>(4096);
    std::vector<std::string> names;

    AudioWorld() {
        ZeConsoleEchoSet(0);
        std::vector<AudioCfgSample> samples;
        for (int i = 0; i < kSamples; ++i) {
            names.push_back("Effect_" + std::to_string(i));
            // 100 files of their own (the bank's), the rest sharing them; every tenth loops.
            samples.push_back({names.back(), "fx" + std::to_string(i % kBankEffects), i % 10 == 9 ? "loop" : ""});
        }
        std::vector<AudioCfgGroup> groups;
        for (int g = 0; g < kGroups; ++g) groups.push_back({names[8 * g], {names[8 * g + 1]}});
        // 50 KB effects: 25,600 samples of 16 bits.
        AudioFilesWrite(dir.Path(), AudioConfigText(samples, groups), AudioBankImage(samples, 22050, 1161, 1000));
        PlatBackEndSelect(PLAT_SOUND, "null");
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.File("user").c_str());
        ZeHookIndex hooks{};
        hooks.sound.listenerPosition = ZeCameraGetPos;
        hooks.sound.frameTime = [] { return 1.0f / 60.0f; };
        hooks.sound.positionalDistances = [](float* nearDistance, float* farDistance) {
            *nearDistance = SfxNearDistance;
            *farDistance = SfxFarDistance;
        };
        ZeHooksInstall(hooks);
        ZeSoundInit(0, 0);
        Init();
    }
    int Init() {
        MusicTrackTableSet(MusicTrackTable);
        uint8_t* cursor = carve.data();
        return AudioInit(&cursor, carve.data() + carve.size(), "Audio\\Audio.cfg");
    }
    void LoadAll() {
        SfxSampleSet all{};
        for (int row = 0; row < AUDIO_FILE_ROWS; ++row) SfxSampleSetAdd(&all, row);
        ZeSoundLoadSampleSet(all.words, SFX_SAMPLE_SET_WORDS);
    }
};

AudioWorld& World() {
    static AudioWorld world;
    return world;
}

void BM_SfxFindByName(benchmark::State& state) {
    AudioWorld& world = World();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SfxFindByName(world.names[i].c_str()));
        if (++i == world.names.size()) i = 0;
    }
}
BENCHMARK(BM_SfxFindByName);

// The play and the voice's start; the voice is released after each so that the next finds a free one.
void BM_PlaySfxByNameInRange(benchmark::State& state) {
    AudioWorld& world = World();
    world.LoadAll();
    const float at[3] = {0.0f, 0.0f, 5.0f};
    const char* name = world.names[1].c_str();
    for (auto _ : state) {
        PlaySfxByName(name, at);
        ZeSoundVoiceRelease(0);
    }
}
BENCHMARK(BM_PlaySfxByNameInRange);

void BM_PlaySfxByNameBeyondFar(benchmark::State& state) {
    AudioWorld& world = World();
    const float at[3] = {0.0f, 0.0f, 50.0f};
    const char* name = world.names[1].c_str();
    for (auto _ : state) PlaySfxByName(name, at);
}
BENCHMARK(BM_PlaySfxByNameBeyondFar);

// A loop asked for again at its place, beside 150 other voices.
void BM_LoopRefresh(benchmark::State& state) {
    AudioWorld& world = World();
    world.LoadAll();
    ZeSoundStopAllVoices();
    for (int i = 0; i < 150; ++i) PlaySfxByName(world.names[i % 9].c_str(), nullptr);
    const float at[3] = {0.0f, 0.0f, 5.0f};
    const char* name = world.names[9].c_str();
    PlaySfxLoop(name, at, 1.0f);
    for (auto _ : state) PlaySfxLoop(name, at, 1.0f);
    ZeSoundStopAllVoices();
}
BENCHMARK(BM_LoopRefresh);

// The music step and the level's choice in a frame of a slow cross-fade (kept from ending).
void BM_MusicStepsDuringCrossFade(benchmark::State& state) {
    World();
    MusicTrackTableSet(MusicTrackTable);
    MusicState.state = MUSIC_FADE_SLOW;
    MusicState.current = 0;
    MusicState.other = 2;
    MusicState.track = 1;
    WorldInfo->levelNumber = 2;
    for (auto _ : state) {
        MusicState.fade = 0.5f;
        MusicUpdate(1.0f / 60.0f);
        if (!DynamicMusicUpdate()) DynamicMusicFightStep();
    }
    MusicStop();
}
BENCHMARK(BM_MusicStepsDuringCrossFade);

void BM_AudioLoadConfig800Samples(benchmark::State& state) {
    AudioWorld& world = World();
    for (auto _ : state) benchmark::DoNotOptimize(world.Init());
    state.counters["samples"] = AudioSampleCount;
    state.counters["groups"] = SfxGroupCount;
}
BENCHMARK(BM_AudioLoadConfig800Samples)->Unit(benchmark::kMillisecond);

// A status level with a full world list (512 sounds).
void BM_LevelSfxListBuildFull(benchmark::State& state) {
    World();
    struct WorldInfo* world = WorldInfo;
    world->levelInfo = LevelInfoGet(6);
    world->levelNumber = 6;
    world->soundListCount = 0;
    for (int i = 0; i < WORLD_SOUND_LIST_SIZE; ++i) LevelSfxAdd(world, nullptr, 0, i);
    for (auto _ : state) LevelSfxListBuild(world);
    world->soundListCount = 0;
}
BENCHMARK(BM_LevelSfxListBuildFull)->Unit(benchmark::kMicrosecond);

// 100 effects of 50 KB each read from the bank (in the file cache) and made into sample buffers.
void BM_Load100EffectsFromBank(benchmark::State& state) {
    World();
    SfxSampleSet hundred{}, none{};
    for (int row = AUDIO_STREAMED_ROWS; row < AUDIO_STREAMED_ROWS + kBankEffects; ++row) SfxSampleSetAdd(&hundred, row);
    ZeSoundStopAllVoices();
    ZeSoundLoadSampleSet(none.words, SFX_SAMPLE_SET_WORDS);
    for (auto _ : state) {
        ZeSoundLoadSampleSet(hundred.words, SFX_SAMPLE_SET_WORDS);
        state.PauseTiming();
        state.counters["bytes"] = static_cast<double>(ZeSoundDevice.sampleBytes);
        ZeSoundLoadSampleSet(none.words, SFX_SAMPLE_SET_WORDS);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load100EffectsFromBank)->Unit(benchmark::kMillisecond);

// The scheduled sounds' step over 32 requests that all still wait: each one's delay counted down. Goal
// 0.2 us a frame.
void BM_SfxGameStep32Waiting(benchmark::State& state) {
    AudioWorld& world = World();
    FrameTime = 1.0f / 60.0f;
    SfxScheduleClear();
    for (int i = 0; i < SFX_SCHEDULED_MAX; ++i) SfxPlayScheduled(world.names[i].c_str(), 1.0e9f, 2, 0.5f, nullptr);
    if (SfxScheduledCount() != SFX_SCHEDULED_MAX) state.SkipWithError("the queue is not full");
    for (auto _ : state) SfxGameStep();
    if (SfxScheduledCount() != SFX_SCHEDULED_MAX) state.SkipWithError("a request was played");
    SfxScheduleClear();
}
BENCHMARK(BM_SfxGameStep32Waiting);

}  // namespace

BENCHMARK_MAIN();
