// The parts' fixed lists filled to their capacity and one past: the ids of collecting parts that landed in
// one frame, and the effect particle kinds kept with their types. The one past is reported and kept out;
// nothing is written outside a list (the address sanitizer watches the module's arrays).
#include "actors/parts/parts_fixture.h"

namespace {

class PartsCaps : public PartsTest {};

// Parts that report their collect id when they land, all landing in the same frame.
TEST_F(PartsCaps, TheLandedListHoldsFourIdsAFrame) {
    Ground();
    for (const int landing : {int(PART_LANDED_IDS), PART_LANDED_IDS + 1}) {
        SCOPED_TRACE(landing);
        PartsReset();
        reports.Clear();
        for (int i = 0; i < landing; ++i) {
            PartSpawnDesc desc = At({float(i), 0.15f, 0}, {0, -0.3f, 0});
            desc.flags = PARTF_REPORT_COLLECT | PARTF_NO_BOUNCE;
            Part* part = Spawn(desc);
            ASSERT_NE(part, nullptr);
            part->state |= PARTS_END_WITH_STOP;
            part->collectId = int16_t(100 + i);
        }
        int16_t ids[PART_LANDED_IDS] = {};
        int landed = 0;
        for (int frame = 0; frame < 60 && landed == 0; ++frame) {
            Frames(1);
            landed = PartLandedCollectIds(ids);
        }
        ASSERT_EQ(landed, PART_LANDED_IDS);
        for (int i = 0; i < PART_LANDED_IDS; ++i) EXPECT_EQ(ids[i], 100 + i);
        EXPECT_EQ(reports.Has("the landed list is full"), landing > PART_LANDED_IDS) << reports.All();
    }
}

// Sixteen kinds keep their debris type after one look-up; a seventeenth is looked up on every spawn.
TEST_F(PartsCaps, TheParticleKindsListKeepsSixteenKinds) {
    constexpr int KINDS = 16;
    const ZeVec3 at = {0, 1, 0};
    for (int kind = 0; kind <= KINDS; ++kind) DebrisTypes()["particle_" + std::to_string(kind)] = 30 + kind;
    reports.Clear();
    for (int kind = 0; kind <= KINDS; ++kind) EffectParticleSpawn(kind, &at, nullptr, 0.075f, 1.0f);
    EXPECT_TRUE(reports.Has("the kinds list holds 16; kind 16")) << reports.All();
    // The types are forgotten by the name table: the kept kinds still find theirs, the one past finds none.
    for (int kind = 0; kind <= KINDS; ++kind) DebrisTypes().erase("particle_" + std::to_string(kind));
    Calls().clear();
    for (int kind = 0; kind <= KINDS; ++kind) EffectParticleSpawn(kind, &at, nullptr, 0.075f, 1.0f);
    const std::vector<PartCall> counts = Of("count");
    ASSERT_EQ(counts.size(), size_t(KINDS));
    for (int kind = 0; kind < KINDS; ++kind) EXPECT_EQ(counts[kind].type, 30 + kind);
    EXPECT_EQ(reports.Count("the kinds list holds"), 1) << "reported once until the kinds are forgotten";
}

}  // namespace
