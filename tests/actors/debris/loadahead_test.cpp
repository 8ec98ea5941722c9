// A level's particle list loaded ahead on the loader's worker while the playing level's placements emit
// and draw: the load commits whole into a slot of its own and leaves the running effects as they were
// (the thread sanitizer build checks the tables' lock and the published types between the two threads).
#include <thread>

#include "debris_fixture.h"

namespace {

PtlDescription Fountains(const std::string& name, int placements) {
    PtlDescription d;
    PtlType fountain = PtlSparkType(name);
    fountain.onTime = 1.0f;
    fountain.offTime = 0.0f;
    d.types = {fountain};
    d.withPlacements = true;
    for (int i = 0; i < placements; ++i) {
        PtlPlacement p;
        p.type = name;
        p.position[0] = float(i);
        d.placements.push_back(p);
    }
    return d;
}

}  // namespace

class LoadAhead : public DebrisTest {};

TEST_F(LoadAhead, ALevelListLoadsOnTheWorkerWhileTheOtherLevelEmits) {
    const int playing = LoadFile(PtlWrite(Fountains("playing", 4)), PARTICLE_LIST_LEVEL);
    ASSERT_EQ(playing, 2);
    ParticleListStart(playing);
    Update(30);
    const PtlFile next = PtlWrite(Fountains("next", 6));
    int loaded = -1;
    std::thread worker([&] { loaded = LoadFile(next, PARTICLE_LIST_LEVEL); });
    for (int frame = 0; frame < 120; ++frame) {
        DebrisUpdate(0);
        DebrisDrawList(nullptr, 1);
        DebrisTypeFind("next");
    }
    worker.join();
    ASSERT_EQ(loaded, 3);
    EXPECT_NE(DebrisTypeFindInSlot("next", 3), -1);
    EXPECT_EQ(ParticleListState.placementCount, 10);
    int waiting = 0, running = 0;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        if (p.listSlot == 3 && p.emitter == DEBRIS_PLACEMENT_WAITING) ++waiting;
        if (p.listSlot == 2 && DebrisEmitterGet(p.emitter)) ++running;
    }
    EXPECT_EQ(waiting, 6);  // the next level's placements wait for its start
    EXPECT_EQ(running, 4);
}
