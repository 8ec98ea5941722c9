// A loading thread makes textures, materials, scripts and sets while the main thread draws frames: the
// texture table, the plane lists, the program list and the registrations are shared through the engine
// lock. Run under ThreadSanitizer (make tsan) and under valgrind's thread checkers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/core/zepool.h"
#include "support/images.h"
#include "support/render_fixture.h"

namespace {

class RenderThreads : public RenderTest {};

// The worker publishes a material only once its texture, program and registered set exist, and the
// main thread then queues one item for each published material in every frame. The engine's own
// tables are touched from both sides without the test's mutex, so their locking is what gets
// exercised.
TEST_F(RenderThreads, AWorkerLoadsTexturesAndLinksMaterialsWhileFramesDraw) {
    dir.Write("pic.dds", BuildDds(2, 2, 1, "A8R8G8B8", false, std::string(16, '\x7F')));
    ZeMtl record{};
    record.flags = 5 << 4;
    record.sortId = 3;
    record.attrib.word1 = 1u << 20;  // atst 1
    const std::string script = "rate 1 0\ntop:\ntexadj 1 0 1\ngoto top";

    constexpr int kRounds = 120;
    std::mutex handoff;
    std::vector<ZeMtl*> ready;
    std::vector<ZeTexAnimSet*> sets;
    std::vector<ZeTexAnimProgram*> programs;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            const int tid = ZeTexLoadDDS("pic.dds");
            ZeTexDesc desc{};
            desc.type = 3;
            desc.width = desc.height = 2;
            const int scratch = ZeTexCreate(&desc);
            ZeMtl* material;
            {
                // A loader sets a linked material's fields under the lock the frame's walks take.
                ZeEngineLock();
                material = ZeMtlCreate(1, i % 16);
                material->tid = static_cast<int16_t>(tid);
                material->sortId = static_cast<int16_t>(i);
                material->uMode = 2;
                material->uSpeed = 0.5f;
                material->attrib.setAtst(1);
                ZeMtlRefresh(material);
                ZeEngineUnlock();
            }
            ZeFileHandle file = ZeMemFileOpen(&record, sizeof record);
            ZeMtl* read = ZeMtlRead(file);
            ZeFileClose(file);
            ZeMtlRelink(read, ZeMtlGetPlane(read));
            ZeMtlDelete(read);
            ZeTexDelete(scratch);
            ZeTexAnimProgram* program =
                ZeTexAnimAssembleText("worker.ats", script.data(), static_cast<int>(script.size()), nullptr, nullptr);
            const int16_t frames[2] = {static_cast<int16_t>(tid), static_cast<int16_t>(tid)};
            ZeTexAnimSet* set = ZeTexAnimSetNew(nullptr, nullptr, material, program, frames, 2);
            ZeTexAnimRegister(set);
            // The guard is taken last in the round, so it covers only the three hand-over pushes
            // and never waits on an engine call.
            std::lock_guard<std::mutex> hold(handoff);
            ready.push_back(material);
            sets.push_back(set);
            programs.push_back(program);
        }
        // Set after the last push, so a main thread that reads true and then copies the list gets
        // all 120 materials.
        done = true;
    });

    // Sized once for all rounds, because the queue is given pointers to these items and a growing
    // vector would move them.
    std::vector<ZeRndrGeomItem> items(kRounds);
    int frames = 0;
    size_t queued = 0;
    for (bool finished = false; !finished;) {
        // Read before the hand-off: the last frame sees everything the worker made.
        finished = done && frames >= 5;
        std::vector<ZeMtl*> materials;
        {
            std::lock_guard<std::mutex> hold(handoff);
            // Working on a copy lets the frame be drawn without holding up the worker's next push.
            materials = ready;
        }
        for (size_t i = 0; i < materials.size(); ++i) {
            items[i] = ZeRndrGeomItem{};
            ZeMtlAddItem(materials[i], &items[i]);
        }
        ZeMtlAnimateUV(1.0f / 60, 0xFFFF);
        ZeTexAnimStep(1.0f / 60, 0xFFFF);
        Drawn().clear();
        ZeMtlFlushPlanes();
        queued = materials.size();
        // Holds for every frame: the worker's short-lived materials have no items, and a flush
        // that kept old items would draw too many.
        EXPECT_EQ(Drawn().size(), queued);
        ++frames;
    }
    worker.join();
    EXPECT_EQ(queued, static_cast<size_t>(kRounds));
    // 120 materials are kept and the one read back in each round is deleted again; the other 2 are
    // not made by this test.
    EXPECT_EQ(ZeMtlGetLiveCount(), 2 + kRounds);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), ZE_TEXANIM_NODES);
    // With 64 nodes and 120 sets, 120 - 64 = 56 registrations are turned away, each with one
    // report.
    EXPECT_EQ(reports.Count("all 64 registration nodes are in use"), kRounds - ZE_TEXANIM_NODES);
    // The sets turned away are unregistered too, so that call must accept a set without a node.
    // Sets go before the programs they were built on.
    for (ZeTexAnimSet* set : sets) {
        ZeTexAnimUnregister(set);
        ZeTexAnimSetFree(set);
    }
    for (ZeTexAnimProgram* program : programs) ZeTexAnimProgramFree(program);
}

}  // namespace
