// The in-game editors' per-frame and load paths. The moving scenery's goals, at 12,500 instructions a
// microsecond: full tables (64 objects, 64 scenery records, 256 attachments) take about 740,000
// instructions (59 us), under a fifth of a 334 us frame; the Object Editor's markers add under 20 us; the
// files' decoders run once a load. The Particle Positioner's frame over 512 placements (its update without a
// window and the overlay's markers) takes about 410,000 (33 us), a tenth of the busiest frame; a held
// slider's store with its budget over 512 placements under 1 % of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "bench_device.h"
#include "editors/objects/animparams.h"
#include "editors/objects/animparamsfile.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objecteditor.h"
#include "editors/objects/objectfile.h"
#include "editors/toolkit/edui.h"
#include "editors/particles/particlepositioner.h"
#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
#include "editors/lights/rtledit.h"
#include "editors/parts/parteditor.h"
#include "editors/toolkit/edmode.h"
#include "engine/pc/zepad.h"
#include "game/world/worldinfo.h"
#include "support/par_file.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "support/objects_file.h"
#include "support/ptl_file.h"

namespace {

// The debris tables with types "spark" and "smoke", set up once.
struct Debris {
    Debris() {
        ZeConsoleEchoSet(0);
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), nullptr, 64, 16, 32);
        ParticleListsReset();
        PtlDescription types;
        types.types = {PtlSparkType("spark"), PtlSparkType("smoke")};
        const PtlFile file = PtlWrite(types);
        ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()),
                               "bench.ptl", 0, nullptr);
    }
    std::vector<uint8_t> memory;
};
Debris& DebrisReady() {
    static Debris debris;
    return debris;
}

// An object of eight waypoints whose positions and turns all change: six animated channels.
void EightWaypoints(ObjectEditSettings& s, float x) {
    s.waypointCount = 8;
    s.totalTime = 0;
    for (int k = 0; k < 8; ++k) {
        s.waypointPositions[k] = ZeVec3{x + float(k), float(k % 3), float(k % 2)};
        s.waypointRotations[k] = ZeVec3{0.1f * float(k), 0.2f * float(k), 0.05f * float(k)};
        s.waypointSpeeds[k] = 0.5f;
        s.waypointTimes[k] = k < 7 ? 4 : 0;
        if (k < 7) s.totalTime += 4;
    }
}

void ObjectsMake(int count, bool emitting) {
    ZeConsoleEchoSet(0);  // the objects' types name no scene instance: reported once each
    ObjectEditClear();
    for (int i = 0; i < count; ++i) {
        const ZeVec3 at{float(i), 0, 0};
        const int slot = ObjectEditNew(i, &at, 0.1f);
        ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
        EightWaypoints(s, float(i));
        if (emitting) {
            s.attachments.particleCount = 1;
            SceneryNameCopy(s.attachments.particleNames[0], "spark");
            s.attachments.particleTypes[0] = -1;
            s.attachments.particleRates[0] = 2;
        }
        ObjectEditSetup(slot);
    }
}

void BM_ObjectsUpdate64(benchmark::State& state) {
    ObjectsMake(64, false);
    for (auto _ : state) ObjectEditorObjectsUpdate(1.0f);
    state.SetItemsProcessed(state.iterations() * 64);
    ObjectEditClear();
}
BENCHMARK(BM_ObjectsUpdate64);

void BM_ObjectsUpdateEmitting(benchmark::State& state) {
    DebrisReady();
    ObjectsMake(1, true);
    for (auto _ : state) {
        ObjectEditorObjectsUpdate(1.0f);
        state.PauseTiming();
        DebrisLevelReset();  // the particles go, so every frame emits into the same room
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    ObjectEditClear();
}
BENCHMARK(BM_ObjectsUpdateEmitting);

void BM_ObjectEditSetup8(benchmark::State& state) {
    ObjectsMake(1, false);
    for (auto _ : state) ObjectEditSetup(0);
    state.SetItemsProcessed(state.iterations());
    ObjectEditClear();
}
BENCHMARK(BM_ObjectEditSetup8);

// A scene of 64 animated objects, each with a record whose particle attachment waits for it to move.
struct AnimatedScene {
    AnimatedScene() {
        DebrisReady();
        scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
        memset(static_cast<void*>(scene), 0, sizeof *scene);
        instances = static_cast<ZeGScnInst*>(ZE_ALLOC(64 * int(sizeof(ZeGScnInst))));
        anims = static_cast<ZeGScnInstAnim*>(ZE_ALLOC(64 * int(sizeof(ZeGScnInstAnim))));
        memset(static_cast<void*>(anims), 0, 64 * sizeof(ZeGScnInstAnim));
        clip = ZeAnimSetCreate(1);
        clip->length = 30.0f;
        for (int i = 0; i < 64; ++i) {
            memset(static_cast<void*>(&instances[i]), 0, sizeof(ZeGScnInst));
            ZeMtxIdentity(&instances[i].matrix);
            instances[i].flags = 1;
            ZeMtxIdentity(&anims[i].matrix);
            anims[i].instance = i;
            anims[i].clip = clip;
            anims[i].time = 1.0f;
        }
        scene->instances = instances;
        scene->instanceCount = 64;
        scene->instanceAnims = anims;
        scene->instanceAnimCount = 64;
        AnimParamsClear();
        AnimParamsSceneSet(0, scene);
        for (int i = 0; i < 64; ++i) {
            const int record = AnimParamsNew(i);
            AnimObjectParams& r = AnimParamsTable[record];
            r.switchType = SCENERY_PROXIMITY;
            r.switchVar = 2.0f;
            r.attachments.particleCount = 1;
            SceneryNameCopy(r.attachments.particleNames[0], "smoke");
            r.attachments.particleTypes[0] = -1;
            r.attachments.particleRates[0] = 30;
            r.attachments.particleOnlyOnMoving[0] = 1;
        }
        AnimSceneSlots[0].hasParams = 1;
        AnimParamsApply();
    }
    ~AnimatedScene() {
        AnimParamsClear();
        AnimParamsSceneSet(0, nullptr);
        ZeAnimFree(clip);
        ZE_FREE(anims);
        ZE_FREE(instances);
        ZE_FREE(scene);
    }
    ZeGScn* scene;
    ZeGScnInst* instances;
    ZeGScnInstAnim* anims;
    ZeAnim* clip;
};

void BM_AnimAttachmentsUpdate64(benchmark::State& state) {
    AnimatedScene scene;
    for (auto _ : state) AnimObjectsAttachmentsUpdate(1.0f);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AnimAttachmentsUpdate64);

// Full files: 64 objects of eight waypoints and sixteen attachments; 64 scenery records.
void BM_ObjectsDecode(benchmark::State& state) {
    ObjectsFileDesc d;
    for (int slot = 0; slot < 64; ++slot) {
        ObjectDesc o;
        o.slot = slot;
        for (int k = 0; k < 8; ++k) {
            WaypointDesc w;
            w.position[1] = float(k);
            w.time = 3;
            o.waypoints.push_back(w);
        }
        for (int i = 0; i < 8; ++i) {
            o.particles.push_back(SceneryParticleDesc{"spark", 1});
            o.sounds.push_back(ScenerySoundDesc{"", 1, 50});
        }
        d.objects.push_back(o);
    }
    const FieldFile file = ObjectsFile(d);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    for (auto _ : state) benchmark::DoNotOptimize(ObjectEditDecode(bytes, int(file.bytes.size()), "bench.obj"));
    state.counters["file_bytes"] = double(file.bytes.size());
    ObjectEditClear();
}
BENCHMARK(BM_ObjectsDecode);

void BM_AnmDecode(benchmark::State& state) {
    AnimatedScene scene;
    AnmFileDesc d;
    for (int i = 0; i < 64; ++i) {
        AnmRecordDesc r;
        r.object = i;
        for (int a = 0; a < 8; ++a) {
            r.particles.push_back(SceneryParticleDesc{"smoke", 30});
            r.sounds.push_back(ScenerySoundDesc{"", 0, 2});
        }
        d.records.push_back(r);
    }
    const FieldFile file = AnmFile(d);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(AnimParamsDecode(bytes, int(file.bytes.size()), "bench.anm", scene.scene));
    state.counters["file_bytes"] = double(file.bytes.size());
}
BENCHMARK(BM_AnmDecode);

// The Object Editor's draw of 64 objects on the null device: a marker each, the selection and the cursor.
void BM_ObjectEditorDraw(benchmark::State& state) {
    DebrisReady();  // the particle lists as the game starts them: no placements to mark
    BenchNullDeviceStart();
    ZeMtlInit();
    ZeRndrInit(0);
    BenchCameraAlongZ();
    ObjectsMake(64, false);
    ObjectEditorDef.open();
    ObjectEditorDef.enter();
    ObjectEditor.selected = 0;
    ZedxFw_BeginScene(1);
    for (auto _ : state) {
        ObjectEditorDef.draw();
        state.PauseTiming();
        ZeRndrFlush();
        state.ResumeTiming();
    }
    d3dEndScene();
    state.SetItemsProcessed(state.iterations() * 64);
    ObjectEditorDef.closeWindow();
    ObjectEditClear();
    ZeRndrRelease();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_ObjectEditorDraw);

// The PART Editor's frame over 32 emitters on the null device: the pad's control, the refresh and the
// markers of all 32 (a box and a direction line each).
void BM_PartEditorFrame32(benchmark::State& state) {
    BenchNullDeviceStart();
    ZeMtlInit();
    ZeRndrInit(0);
    BenchCameraAlongZ();
    ParDescription file;
    file.types.push_back(ParBoxType("box", 9999));
    for (int i = 0; i < 32; ++i) {
        ParEmitter e;
        e.type = "box";
        e.position[0] = float(i);
        file.emitters.push_back(e);
    }
    const ParFile bytes = ParWrite(file);
    PartTypesReset();
    PartFileReadImage(reinterpret_cast<const uint8_t*>(bytes.bytes.data()), int(bytes.bytes.size()), "bench.par", 0,
                      nullptr);
    PartEditorDef.open();
    PartEditorDef.enter();
    PartEditor.selected = 3;
    ZePad pad{};
    ZedxFw_BeginScene(1);
    for (auto _ : state) {
        PartEditorDef.update(1.0f / 60.0f, &pad);
        PartEditorMarkersDraw();
        state.PauseTiming();
        ZeRndrFlush();
        state.ResumeTiming();
    }
    d3dEndScene();
    state.SetItemsProcessed(state.iterations() * 32);
    PartEditorDef.closeWindow();
    PartTypesReset();
    ZeRndrRelease();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_PartEditorFrame32);

// The light editor's markers of a full set: 128 point lights, each with a radius and a larger fall-off
// sphere and a direction line (97 lines a light).
void BM_RtlMarkers128(benchmark::State& state) {
    BenchNullDeviceStart();
    ZeMtlInit();
    ZeRndrInit(0);
    BenchCameraAlongZ();
    static RtlLightSet set;
    memset(&set, 0, sizeof set);
    for (int i = 0; i < RTL_LIGHTS; ++i) {
        RtlLight& l = set.lights[i];
        l.kind = RTL_POINT;
        l.position = ZeVec3{float(i % 16), 0, float(i / 16)};
        l.inner = 1;
        l.outer = 3;
        l.direction = ZeVec3{0, -1, 0};
        l.colourA = ZeVec3{1, 0, 0};
    }
    RtlEdit.set = &set;
    int lines = 0;
    ZedxFw_BeginScene(1);
    for (auto _ : state) {
        lines = RtlLightMarkersDraw();
        state.PauseTiming();
        ZeRndrFlush();
        state.ResumeTiming();
    }
    d3dEndScene();
    RtlEdit.set = nullptr;
    state.counters["lines"] = double(lines);
    ZeRndrRelease();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_RtlMarkers128);

// 512 placements of "spark" waiting in a grid, the first with a live emitter.
void PlacementsFill512() {
    DebrisReady();
    ParticleLists& s = ParticleListState;
    const int spark = DebrisTypeFind("spark");
    for (int i = 0; i < DEBRIS_PLACEMENTS; ++i) {
        DebrisPlacement& p = s.placements[i];
        p = DebrisPlacement{};
        p.position = ZeVec3{float(i % 32), 0.0f, float(i / 32)};
        p.type = spark;
        p.emitter = DEBRIS_PLACEMENT_WAITING;
        memcpy(p.typeName, "spark", 6);
    }
    s.placementCount = DEBRIS_PLACEMENTS;
    ParticlePlacementStart(&s.placements[0]);
}

void PlacementsClear() {
    for (int i = 0; i < DEBRIS_PLACEMENTS; ++i) ParticlePlacementDelete(i);
}

EdUiItem* ItemNamed(EdUiWindow* window, const char* label) {
    for (EdUiItem* item = window ? window->first : nullptr; item; item = item->next)
        if (item->label && strcmp(item->label, label) == 0) return item;
    return nullptr;
}

// The Particle Positioner's frame with no window open over 512 placements on the null device: the pad
// step, the orphan count, the kept selection and the markers.
void BM_PositionerFrame512(benchmark::State& state) {
    BenchNullDeviceStart();
    ZeMtlInit();
    ZeRndrInit(0);
    BenchCameraAlongZ();
    PlacementsFill512();
    ParticlePositionerDef.open();
    ParticlePositionerDef.enter();
    ParticlePositioner.selected = 0;
    ZePad pad{};
    ZedxFw_BeginScene(1);
    for (auto _ : state) {
        ParticlePositionerDef.update(1.0f / 60.0f, &pad);
        ParticlePositionerDef.draw();
        state.PauseTiming();
        ZeRndrFlush();
        state.ResumeTiming();
    }
    d3dEndScene();
    state.SetItemsProcessed(state.iterations() * DEBRIS_PLACEMENTS);
    ParticlePositionerDef.closeWindow();
    PlacementsClear();
    ZeRndrRelease();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_PositionerFrame512);

// A held "Particle Life" slider: each store recomputes the type's budget and hands it to the live
// emitters of its 512 placements.
void BM_PageStoreBudget512(benchmark::State& state) {
    PlacementsFill512();
    ParticlePositionerDef.open();
    ParticlePositioner.selected = 0;
    EdUiWindow* options = ParticlePositioner.options;
    auto open = [](EdUiWindow* window, const char* label) -> EdUiWindow* {
        EdUiItem* item = ItemNamed(window, label);
        if (!item) return nullptr;
        static_cast<EdUiButton*>(item)->callback(window, item, 0);
        return window->child;
    };
    EdUiWindow* page = open(open(options, "Emitter Settings..."), "Particle Life...");
    EdUiItem* slider = ItemNamed(page, "Particle Life");
    if (!slider) {
        state.SkipWithError("no Particle Life slider");
        return;
    }
    float life = 1.0f;
    for (auto _ : state) {
        life = life == 1.0f ? 2.0f : 1.0f;
        EdUiFloatItemSet(slider, life, 0, 0);
        EdUiAsSlider(slider)->callback(page, slider, 0);
    }
    state.SetItemsProcessed(state.iterations() * DEBRIS_PLACEMENTS);
    ParticlePositionerDef.closeWindow();
    PlacementsClear();
}
BENCHMARK(BM_PageStoreBudget512);

}  // namespace

BENCHMARK_MAIN();
