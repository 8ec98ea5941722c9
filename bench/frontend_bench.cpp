// The front end's text and save costs: the save layer's idle frame step, the CRC-32 of a block, a full
// language file and a credits file read from memory (once a run each), the credits' draw of 600 lines with
// only the visible ones printed, the save menu's frame, and a start-up pass on the null device (alone in its
// frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/core/zetimer.h"
#include "engine/pc/zepad.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/startup.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/credits.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/language_text.h"

namespace {

constexpr int kTextLines = 1251;
constexpr int kCreditLines = 600;


// A language file of every id, each text about 40 characters, some quoted.
TextFile FullLanguageFile() {
    std::vector<std::pair<int, std::string>> texts;
    for (int id = 1; id <= kTextLines; ++id)
        texts.push_back({id, "Text number " + std::to_string(id) + (id % 3 ? ", with a comma" : "_without_blanks")});
    return LanguageTextWrite(texts);
}

TextFile CreditsFile(int lines) {
    std::vector<CreditsLine> credits;
    for (int i = 0; i < lines; ++i)
        credits.push_back({std::to_string(i % 5), "Credit line " + std::to_string(i) + " Somebody"});
    return CreditsTextWrite(credits);
}

void BM_SaveLayerStepIdle(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    std::vector<uint8_t> block(784), tables(1024);
    uint8_t* cursor = tables.data();
    SaveLayerInit(block.data(), static_cast<int>(block.size()), &cursor, tables.data() + tables.size());
    SaveLayer.status = SAVE_STATUS_IDLE;
    SaveLayer.cardState = SAVE_CARD_USABLE;
    for (auto _ : state) SaveLayerStep(1.0f / 60.0f);
    benchmark::DoNotOptimize(SaveLayer.status);
}
BENCHMARK(BM_SaveLayerStepIdle);

void BM_SaveChecksum4K(benchmark::State& state) {
    std::vector<uint8_t> block(4096);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) benchmark::DoNotOptimize(SaveChecksum(block.data(), static_cast<int>(block.size())));
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_SaveChecksum4K);

void BM_GameTextLoadFull(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    const TextFile file = FullLanguageFile();
    std::vector<uint8_t> share(1 << 17);
    for (auto _ : state) {
        uint8_t* cursor = share.data();
        GameTextLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "bench", &cursor,
                           share.data() + share.size());
    }
    benchmark::DoNotOptimize(GameTextTable[kTextLines]);
    GameTextClear();
}
BENCHMARK(BM_GameTextLoadFull)->Unit(benchmark::kMicrosecond);

void BM_CreditsLoad600(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    const TextFile file = CreditsFile(kCreditLines);
    std::vector<uint8_t> buffer(CREDIT_LINE_COUNT * sizeof(CreditLine) + (1 << 16));
    for (auto _ : state) {
        uint8_t* cursor = buffer.data();
        uint8_t* end = buffer.data() + buffer.size();
        CreditsLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "bench", &cursor, &end);
    }
    benchmark::DoNotOptimize(CreditsHeight);
}
BENCHMARK(BM_CreditsLoad600)->Unit(benchmark::kMicrosecond);

// clock: 60 s is half way through the page's two minutes (about a dozen lines on the screen); 200 s is
// past its end (every line has left the top: the walk over the records alone).
void CreditsDraw600(benchmark::State& state, float clock) {
    BenchNull2D render;
    const TextFile file = CreditsFile(kCreditLines);
    std::vector<uint8_t> buffer(CREDIT_LINE_COUNT * sizeof(CreditLine) + (1 << 16));
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    CreditsLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "bench", &cursor, &end);
    CreditsDraw(CreditLines, clock, 128);
    ZeRndr2DFlush();
    for (auto _ : state) {
        CreditsDraw(CreditLines, clock, 128);
        state.PauseTiming();
        ZeRndr2DFlush();
        NullD3DClearLog();
        state.ResumeTiming();
    }
}
void BM_CreditsDraw600(benchmark::State& state) { CreditsDraw600(state, 60.0f); }
BENCHMARK(BM_CreditsDraw600);
void BM_CreditsDraw600NoneShown(benchmark::State& state) { CreditsDraw600(state, 200.0f); }
BENCHMARK(BM_CreditsDraw600NoneShown);

// The save menu 1000 on the null device: the interface's update and the menu's draw of one frame, its six
// slots, "Cancel" and the title printed.
void BM_SaveSlotMenuFrame(benchmark::State& state) {
    BenchNull2D render;
    TempDir dir;
    PlatUserRootSet(dir.Path().c_str());
    PlatDataRootSet(dir.Path().c_str());
    GameMenuInterfaceReset();
    std::vector<uint8_t> block(784), tables(1024);
    uint8_t* cursor = tables.data();
    SaveLayerInit(block.data(), static_cast<int>(block.size()), &cursor, tables.data() + tables.size());
    static const GameMenuDef base[1] = {{30, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}};
    GameMenuInit(base, 1, 0, nullptr, 0);
    GameMenuPush(30, 0);
    GameMenuPush(1000, -1);
    // The glyphs of the menu's texts go into the text atlas at the first draw, outside the measurement.
    GameMenuDraw(0);
    ZeRndr2DFlush();
    for (auto _ : state) {
        GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
        GameMenuDraw(0);
        state.PauseTiming();
        ZeRndr2DFlush();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    GameMenuReset();
    GameMenuInterfaceReset();
    PlatUserRootSet(nullptr);
    PlatDataRootSet(nullptr);
}
BENCHMARK(BM_SaveSlotMenuFrame);

// One start-up pass in the legal screen's still part on the null device (alone in its frame): input, the
// save layer's step, the clock, the frame's begin, clear, camera and end, and the present.
void BM_StartupPass(benchmark::State& state) {
    BenchNull2D render;
    TempDir dir;
    PlatUserRootSet(dir.Path().c_str());
    PlatDataRootSet(dir.Path().c_str());
    ZeFrameTimeFixedSet(1.0f / 60.0f);
    ReferenceFrameTime = FrameTime = 1.0f / 60.0f;
    SoundDisabled = 1;
    CurrentLevel = -1;
    LanguageIndex = 0;
    LanguageGiven = 1;
    uint8_t* tables = static_cast<uint8_t*>(ZE_ALLOC(1 << 16));
    uint8_t* cursor = tables;
    StartupEnter(&cursor, tables + (1 << 16));
    while (StartupSequence.state != STARTUP_LEGAL && StartupPass()) {
    }
    for (auto _ : state) {
        StartupSequence.clock = 1.0f;
        StartupPass();
    }
    StartupLeave();
    ZE_FREE(tables);
    ZeFrameTimeFixedSet(0.0f);
    SoundDisabled = 0;
    CurrentLevel = LEVEL_TITLES;
    PlatUserRootSet(nullptr);
    PlatDataRootSet(nullptr);
}
BENCHMARK(BM_StartupPass);

}  // namespace
BENCHMARK_MAIN();
