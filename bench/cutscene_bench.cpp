// Cut scenes on their hot paths: one frame of ZeGCutUpdateAll over 8 playing instances (2 animated
// cameras, 32 rigid entries, 8 characters and 16 locators among them), the load and fix-up of a 1 MB
// ".cut" image from memory, and ConfigureCutScene over a 32 KB text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/scene/zegscn.h"
#include "game/config/configcut.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/cut_file.h"
#include "support/scene_files.h"

namespace {

// Scene describes a cut scene, CutFileBuild turns it into bytes, and Fixture::Load copies those
// bytes into one large buffer and loads them there. Everything that is loaded takes its room from
// that buffer by moving the shared cursor fill forward, so the fixture has to outlive whatever was
// loaded through it. The update benchmark prepares its playing instances once and times only the
// frames. The load benchmark rewinds the cursor each round, and the text benchmark needs no
// fixture at all.
constexpr int kInstances = 8;
constexpr int kBufferBytes = 8 << 20;

// A cut scene of the given entries, each animated by a record whose channels follow keyed curves.
CutFile Scene(int cameras, int rigid, int characters, int locators, float length = 600.0f) {
    CutFile f;
    f.length = length;
    f.cameraSystem = true;
    PackedCurve line;
    line.keyType = 1;
    // The default length of 600 gives 40 keys, at frames 1, 16, 31 and so on up to 586, each with
    // its own frame number as its value.
    for (int frame = 1; frame <= int(length); frame += 15) line.keys.push_back(PackedKey{frame, float(frame), 1.0f});
    f.curves = {line};
    // The order matters because entries refer to records by index: rigid entries use 0, characters
    // 1 and locators 2.
    f.records = {CutPackedRecord(length, 9, {}, {{0, 0}, {1, 0}, {4, 0}}),
                 CutPackedRecord(length, 13, {}, {{0, 0}, {2, 0}}),
                 CutPackedRecord(length, 11, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {{1, 0}})};
    for (int i = 0; i < cameras; ++i) f.cameras.push_back(CutCamera{CutMatrix{}, 1, 0});
    // With no cameras, -1 stands for no start camera, as index 0 would name an entry that does not
    // exist.
    f.startCamera = cameras ? 0 : -1;
    f.hasCuts = cameras > 1;
    // The second cut names camera 1, so cuts are written only for two or more cameras. At length
    // 600 they fall at 1 and 300.
    if (f.hasCuts) f.cuts = {{1.0f, length / 2}, {0, 1}};
    f.rigidSystem = rigid > 0;
    for (int i = 0; i < rigid; ++i) {
        CutRigid entry;
        // Binding goes by name: "rigid0" to "rigid3" match the specials of LevelScene.
        entry.name = "rigid" + std::to_string(i);
        entry.anim = 0;
        f.rigid.push_back(entry);
    }
    f.characterSystem = characters > 0;
    for (int i = 0; i < characters; ++i) {
        CutCharacter entry;
        entry.name = "character" + std::to_string(i);
        entry.anim = 1;
        f.characters.push_back(entry);
    }
    f.locatorSystem = locators > 0;
    if (locators) f.locatorTypes = {{"sparks", 0x1}};
    for (int i = 0; i < locators; ++i) {
        CutLocator locator;
        locator.anim = 2;
        locator.direction = i % 9;
        f.locators.push_back(locator);
    }
    return f;
}

struct Fixture {
    uint8_t* buffer = nullptr;
    // The next free byte of buffer. The loaders receive its address and advance it.
    uint8_t* fill = nullptr;
    ZeGCutInstance* instances[kInstances] = {};

    Fixture() {
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        fill = buffer;
    }
    ~Fixture() {
        // Slots stay null when a benchmark stops early. The instances were built by placement new
        // in ZE_ALLOC memory, so each needs an explicit destructor call before ZE_FREE. The buffer
        // goes last because the instances' creation also drew on it.
        for (ZeGCutInstance* instance : instances)
            if (instance) {
                ZeGCutInstDestroy(instance);
                instance->~ZeGCutInstance();
                ZE_FREE(instance);
            }
        ZE_FREE(buffer);
    }
    ZeGCutDef* Load(const std::string& bytes) {
        // Rounds the cursor up to a multiple of 16, for example 0x1003 to 0x1010. The image must
        // fit in what is left of the buffer, because the copy is made before the loader is given
        // the end.
        uint8_t* at = reinterpret_cast<uint8_t*>((uintptr_t(fill) + 15) & ~uintptr_t(15));
        memcpy(at, bytes.data(), bytes.size());
        return ZeGCutLoadInPlace("cutscenes\\bench.cut", int(bytes.size()), &fill, buffer + kBufferBytes, 0);
    }
};

// The level scene on the null device whose specials "rigid0" to "rigid3" the rigid entries bind to.
struct LevelScene {
    TempDir dir;
    ZeGScn* scene = nullptr;

    explicit LevelScene(Fixture* fixture) {
        // The back end is chosen before the device core starts, and the data root is set before
        // the scene is loaded by its relative name.
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeMtlInit();
        ZeTexInit();
        PlatDataRootSet(dir.Path().c_str());
        dir.Write(
            "level.gsc",
            WriteGsc(FixtureThingScene(
                         {{"rigid0", {0, 0, 0}}, {"rigid1", {1, 0, 0}}, {"rigid2", {2, 0, 0}}, {"rigid3", {3, 0, 0}}}))
                .bytes);
        scene = ZeGScnLoad(&fixture->fill, fixture->buffer + kBufferBytes, "level.gsc");
    }
    ~LevelScene() {
        ZeGScnFreeAll();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
        // Clears the data root while dir still exists, since members are destroyed after this
        // body.
        PlatDataRootSet(nullptr);
    }
};

// Per instance i: instances 0 and 1 have an animated camera; the 32 rigid entries, 8 characters and 16
// locators are spread over the 8 (4, 1 and 2 each). The rigid entries move the level scene's specials;
// the characters' pose hook moves nothing, and the locators' debris effect is not loaded (no debris
// system yet).
void BM_UpdateAll(benchmark::State& state) {
    Fixture fixture;
    // Declared after the fixture, so it is destroyed first, while the buffer holding its scene is
    // still allocated.
    LevelScene level(&fixture);
    if (!level.scene) {
        state.SkipWithError("the level scene did not load");
        return;
    }
    for (int i = 0; i < kInstances; ++i) {
        ZeGCutDef* def = fixture.Load(CutFileBuild(Scene(i < 2 ? 2 : 0, 4, 1, 2)).bytes);
        if (!def) {
            state.SkipWithError("the cut scene did not load");
            return;
        }
        ZeGCutFixUp(def, level.scene, nullptr, nullptr, 0);
        // Without a bound entry the frames would leave out the work of moving the specials, and
        // the timing would look too good.
        if (!(def->rigid->entries.get()[0].flags & ZE_GCUTRIGID_BOUND)) {
            state.SkipWithError("the rigid entries did not bind");
            return;
        }
        auto* instance = static_cast<ZeGCutInstance*>(ZE_ALLOC(sizeof(ZeGCutInstance)));
        new (instance) ZeGCutInstance{};
        instZeGCutCreate(def, instance, "bench", nullptr, nullptr, &fixture.fill, fixture.buffer + kBufferBytes);
        // A scene lasts 600 and each round advances by 1, so a long run passes its end. Looping
        // keeps all eight instances playing.
        instance->flagsA |= ZE_GCUTA_LOOP;
        instZeGCutStart(instance);
        fixture.instances[i] = instance;
    }
    for (auto _ : state) {
        ZeGCutUpdateAll(0, 0, 1.0f);
        benchmark::DoNotOptimize(ZeGCutCameraMatrix);
    }
}
BENCHMARK(BM_UpdateAll)->Unit(benchmark::kMicrosecond);

// A 1 MB image: 6,000 rigid entries with visibility keys and 2,500 keyed records in its animation data.
void BM_LoadAndFixUp1MB(benchmark::State& state) {
    CutFile file = Scene(4, 6000, 64, 200);
    for (CutRigid& entry : file.rigid) {
        entry.hasVisibility = true;
        entry.visibility = {{1.0f, 50.0f, 100.0f}, {1, 0, 1}};
    }
    // Resizing keeps the first three records, so the entries' indices stay valid. The 2,497 added
    // ones only enlarge the animation data.
    file.records.resize(2500, CutPackedRecord(600.0f, 9, {}, {{0, 0}}));
    const std::string bytes = CutFileBuild(file).bytes;
    state.counters["bytes"] = double(bytes.size());
    Fixture fixture;
    for (auto _ : state) {
        // Starts each round at the front of the buffer. Otherwise images of about 1 MB would fill
        // its 8 MB after a few rounds. The copy in Load is part of the measured time.
        fixture.fill = fixture.buffer;
        ZeGCutDef* def = fixture.Load(bytes);
        if (!def) {
            state.SkipWithError("the cut scene did not load");
            return;
        }
        // No scene is passed, so this measures the fix-up without rigid entries finding specials
        // to bind to.
        ZeGCutFixUp(def, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(def);
    }
}
BENCHMARK(BM_LoadAndFixUp1MB)->Unit(benchmark::kMicrosecond);

void BM_ConfigureCutScene32KB(benchmark::State& state) {
    std::string text;
    const char* lines[] = {"fpsec=25 ",
                           "lock_fog=on ",
                           "blobshadow_alpha=100 ",
                           "render_group=3 ",
                           "go_through_door=\"door_a\" ",
                           "rotate=90 ",
                           "sfx_start no_fog sfx_end ",
                           "; a comment line of some length to fill the text\n"};
    // Repeats the eight pieces until the text is within 64 characters of the size limit, leaving
    // space for the 41 characters added below. The comment piece ends in a line break, so it does
    // not swallow the settings of the next cycle.
    for (int i = 0; text.size() < CUT_SCENE_TEXT_SIZE - 64; ++i) text += lines[i % 8];
    text += "next_cut_scene=\"cut07\" goto_level=\"c01_a\"";
    CutSceneInfo row = CutSceneTable[3];
    for (auto _ : state) {
        // Restores the row so that every round configures the same starting values. Working on a
        // copy leaves the table itself unchanged.
        row = CutSceneTable[3];
        ConfigureCutSceneText(ConfigRange{text.data(), text.data() + text.size()}, &row);
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_ConfigureCutScene32KB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
