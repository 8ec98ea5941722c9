// The path-connection controllers' frame update, built into ai_bench: a level's full set of 32 over a
// line path of 33 named nodes and a scene of 32 animated doors, 24 of them driven by two frame ranges each
// (8 of those also checking that the door is seen) and 8 by the level object holding the door. Each frame
// every door changes between open and closed, so every controller applies its masks: the update's worst
// frame. Instruction target in instr_targets.txt.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "bench_device.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr int kDoors = AI_CNX_CONTROLLERS;
// Doors below this index get frame ranges; the other 32 - 24 = 8 get none.
constexpr int kRanged = 24;  // the rest follow their level objects

struct CnxBench {
    TempDir dir;
    ReportCapture reports;
    std::string file, text;
    std::vector<uint8_t> buffer, memory;
    AISysLevel level{};
    AIPathCnxControllerSet* set = nullptr;
    // An entry stays null where a controller could not be made or no animation or level object was
    // found; Doors skips it.
    ZeGScnInstAnim* anims[kDoors] = {};
    LevelObject* objects[kDoors] = {};
    int made = 0;

    CnxBench() {
        BenchRenderTierStart(dir.Path().c_str());
        ZeRndrInit(0);
        GameFlowReset();
        WorldsReset();
        LevelTableAreasFill();
        WorldSetLevel(&WorldA, 2);
        WorldInfo = &WorldA;
        AISysGameHooksSet(nullptr);
        std::vector<FixtureThing> things;
        LevelTextDesc desc;
        for (int i = 0; i < kDoors; ++i) {
            // This name ties the parts together: the scene's thing, the obstacle's obj= and name=,
            // and later the controller's door all use it, so the spelling must agree in each
            // place.
            const std::string name = "door" + std::to_string(i);
            things.push_back({name, {float(i) * 2.0f, 0, 0}, true});
            desc.blocks.push_back({"obstacle", {{"obj=", Quoted(name)}, {"name=", Quoted(name)}}});
        }
        dir.Write("level.gsc", WriteGsc(FixtureThingScene(things)).bytes);
        // The scene is put into the world before the obstacles are configured, as each of their
        // blocks refers to one of its things by name.
        WorldA.scene = ZeGScnLoad(&WorldA.memCursor, WorldA.memEnd, "level.gsc");
        text = WriteLevelText(desc).text;
        const ConfigRange range = ConfigTextRange(text.data(), int(text.size()));
        ConfigureObstacles(&WorldA, range);

        // 33 nodes in a line give 32 connections, one for each door: door 0 governs n0 to n1 and
        // door 31 governs n31 to n32. The controllers ask for the ends by name, so the nodes are
        // named before the file is written.
        Ai2Path line = Ai2LinePath(kDoors + 1, "line");
        for (size_t i = 0; i < line.nodes.size(); ++i) line.nodes[i].name = std::string("n").append(std::to_string(i));
        Ai2Description d;
        d.paths = {line};
        file = Ai2Write(d).bytes;
        buffer.assign(AI_LEVEL_BUFFER_SIZE, 0);
        level.bufferStart = buffer.data();
        level.bufferEnd = buffer.data() + buffer.size();
        level.bufferSize = int(buffer.size());
        uint8_t* c = nullptr;
        uint8_t* e = nullptr;
        AIFileParse(&level, reinterpret_cast<const uint8_t*>(file.data()), int(file.size()), "b.ai2", &c, &e);

        memory.assign(16384, 0);
        uint8_t* cursor = memory.data();
        set = AIPathCnxControllerSetCreate(&cursor, memory.data() + memory.size(), kDoors);
        LevelObject* object = WorldA.levelObjects;
        // The level objects are walked in step with the doors, which relies on their lying in the
        // order of the text's blocks. The walk is in the loop header so that a skipped controller
        // still moves it on; if the objects run out, the pointer stays null.
        for (int i = 0; i < kDoors; ++i, object = object ? LevelObjectNext(object) : nullptr) {
            const std::string from = std::string("n").append(std::to_string(i)), to = std::string("n").append(std::to_string(i + 1));
            const std::string door = "door" + std::to_string(i);
            AIPathCnxController* controller = AIPathCnxControllerCreate(set, &WorldA, &level, nullptr, from.c_str(),
                                                                        to.c_str(), door.c_str(), -1, 0);
            if (!controller) continue;
            ++made;
            // The two masks differ, so a door's change between open and closed gives its
            // connection another mask.
            controller->onMask = AICNX_NEVER;
            controller->offMask = AICNX_WALK;
            if (i < kRanged) {
                // The ranges are chosen around the two frames that Doors sets: 3 lies inside 2 to
                // 4, while 5 falls in the gap before the second range begins at 6.
                AIPathCnxControllerAddFrames(controller, 2.0f, 4.0f);
                AIPathCnxControllerAddFrames(controller, 6.0f, -1.0f);
                if (i < 8) controller->flags |= AICNXCTL_CHECK_VISIBLE | AICNXCTL_BOTH_WAYS;
            }
            anims[i] = ZeSpecialAnimation(&controller->obstacle);
            objects[i] = object;
        }
    }
    // The world lets go of its level objects before the reset, and the scene is freed while the
    // renderer is still up. The members are destroyed after this body, so the temporary folder
    // outlasts the render tier started on it.
    ~CnxBench() {
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = 0;
        GameFlowReset();
        ZeGScnFreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    // Every door open (frame 3, its level object opened) or closed (frame 5).
    void Doors(bool open) {
        // Both the animation time and the level object's flag are set for each door, so a
        // controller sees the change whichever of the two it follows. Only the one flag bit is
        // touched; the object's other flags stay.
        for (int i = 0; i < kDoors; ++i) {
            if (anims[i]) anims[i]->time = open ? 3.0f : 5.0f;
            if (objects[i]) objects[i]->flags = open ? objects[i]->flags | LOF_FULLY_OPENED
                                                     : objects[i]->flags & ~LOF_FULLY_OPENED;
        }
    }
};

void BM_CnxControllers32(benchmark::State& state) {
    CnxBench bench;
    bool open = false;
    for (auto _ : state) {
        // The doors are switched with the clock stopped, so the time is that of the update alone.
        // The first iteration opens them, the second closes them, and so on.
        state.PauseTiming();
        open = !open;
        bench.Doors(open);
        state.ResumeTiming();
        AIPathCnxControllersUpdate(bench.set);
    }
    // This should read 32. A lower figure means some controllers were not made, and the time then
    // covers less work than the target assumes.
    state.counters["controllers"] = float(bench.made);
}
BENCHMARK(BM_CnxControllers32)->Unit(benchmark::kNanosecond);

}  // namespace
