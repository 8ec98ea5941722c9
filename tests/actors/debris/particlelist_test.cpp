// The particle list reader: record sizes and versions, budgets, slots, placements started and released,
// and bad files refused whole.
#include <algorithm>
#include <set>

#include "debris_fixture.h"
#include "support/capacity_cases.h"

namespace {

PtlDescription LevelList(int version, int placements) {
    PtlDescription d;
    d.version = version;
    PtlType glass = PtlSparkType("glass");
    glass.renderKind = DEBRIS_GLASS;
    d.types = {PtlSparkType("spark"), glass};
    d.withPlacements = true;
    for (int i = 0; i < placements; ++i) {
        PtlPlacement p;
        p.position[0] = float(i);
        p.position[1] = 2.0f;
        p.type = i % 3 == 0 ? "spark" : i % 3 == 1 ? "glass" : "missing";
        p.phase = 0.5f;
        p.switchId = 7;
        p.bounceFactor = 0.25f;
        p.group = 3;
        p.priority = 1234;
        p.dynamicPriority = 1;
        d.placements.push_back(p);
    }
    return d;
}

}  // namespace

class ListTest : public DebrisTest {};

TEST_F(ListTest, TypeRecordsAreReadWhatEverTheirSounds) {
    PtlType sounding = PtlSparkType("sounding");
    sounding.sounds = {{"hiss", 4, 0}, {"pop", 3, 9}};
    sounding.life = 3.0f;
    PtlType after = PtlSparkType("after");
    after.life = 7.0f;
    after.ghosts = 2;
    after.starPoints = 5;
    after.rampTime = 1.5f;
    PtlDescription d;
    d.types = {sounding, after};
    const PtlFile file = PtlWrite(d);
    EXPECT_EQ(file.At("t1.name") - file.At("t0.name"), PtlTypeSize(2));
    EXPECT_EQ(file.At("end") - file.At("t1.name"), PtlTypeSize(0));
    ASSERT_EQ(LoadFile(file, PARTICLE_LIST_GENERAL), 0);
    const DebrisType* s = Type(DebrisTypeFind("sounding"));
    const DebrisType* a = Type(DebrisTypeFind("after"));
    ASSERT_TRUE(s && a);
    EXPECT_EQ(s->life, 3.0f);
    EXPECT_EQ(s->sounds[0].control, 4);
    EXPECT_EQ(s->sounds[1].control, 3);
    EXPECT_EQ(s->sounds[1].stored, 9);
    EXPECT_EQ(s->sounds[0].index, -1) << "no such sound is configured";
    EXPECT_EQ(s->sounds[2].index, -1);
    EXPECT_EQ(a->life, 7.0f);
    EXPECT_EQ(a->ghosts, 2);
    EXPECT_EQ(a->starPoints, 5);
    EXPECT_EQ(a->rampTime, 1.5f);
    // Stored as the writer wrote them, the in-memory offsets included.
    EXPECT_EQ(a->textureRect[2], DEBRIS_TEXTURE_OFFSET + 256.0f);
    EXPECT_EQ(a->storedFloat, 40000.0f);
    EXPECT_EQ(a->list, PARTICLE_LIST_GENERAL);
    EXPECT_EQ(a->listSlot, 0);
}

TEST_F(ListTest, PlacementsOfEveryVersionTakeTheirFieldsOrTheirDefaults) {
    struct Case {
        int version;
        size_t size;
        float phase, factor;
        uint16_t group, priority;
        int32_t switchId;
    } cases[] = {
        {5, 36, 0.0f, 0.9f, 0, 0, -1},     {7, 36, 0.0f, 0.9f, 0, 0, -1},   {8, 40, 0.5f, 0.9f, 0, 0, -1},
        {9, 52, 0.5f, 0.9f, 0, 0, 7},      {12, 60, 0.5f, 0.9f, 0, 0, 7},   {13, 64, 0.5f, 0.25f, 0, 0, 7},
        {15, 66, 0.5f, 0.25f, 3, 0, 7},    {20, 66, 0.5f, 0.25f, 3, 0, 7},  {22, 68, 0.5f, 0.25f, 3, 0, 7},
        {27, 71, 0.5f, 0.25f, 3, 1234, 7}, {34, 71, 0.5f, 0.25f, 3, 1234, 7},
    };
    for (const Case& c : cases) {
        Setup();
        const PtlFile file = PtlWrite(LevelList(c.version, 3));
        EXPECT_EQ(file.At("p1.position") - file.At("p0.position"), c.size) << c.version;
        ASSERT_EQ(LoadFile(file, PARTICLE_LIST_LEVEL), 2) << c.version;
        const DebrisPlacement* p = ParticleListState.placements;
        EXPECT_EQ(ParticleListState.placementCount, 3);
        EXPECT_EQ(ParticleListState.orphanCount, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].position.x, float(i)) << c.version;
            EXPECT_EQ(p[i].emitter, DEBRIS_PLACEMENT_WAITING);
            EXPECT_EQ(p[i].listSlot, 2);
            EXPECT_NEAR(p[i].phase, c.phase, 1e-6f) << c.version;
            EXPECT_EQ(p[i].bounceFactor, c.factor) << c.version;
            EXPECT_EQ(p[i].groupId, c.group) << c.version;
            EXPECT_EQ(p[i].switchId, c.switchId) << c.version;
        }
        EXPECT_EQ(p[0].type, DebrisTypeFind("spark"));
        EXPECT_EQ(p[2].type, -1);
        if (c.version >= 27) {
            EXPECT_EQ(p[0].priority, c.priority);
        } else {
            // Before version 27 the priority follows the type's render kind; an orphan has 30000.
            EXPECT_EQ(p[0].priority, 30000) << c.version;
            EXPECT_EQ(p[1].priority, 20000) << c.version;
            EXPECT_EQ(p[2].priority, 30000) << c.version;
        }
    }
}

// The reader's fixed tables filled through loads to their capacity and one past: 512 placements (the rest
// dropped and reported), the type table (T - 1 types of a table of T, the entry 0 being no type; one more is
// dropped with the editor's warning, and the placements are still read), and the six level list slots (a
// seventh level list finds none and is refused).
TEST_F(ListTest, TheReadersTablesAtTheirCapacityAndOnePast) {
    const std::vector<CapacityCase> cases = {
        {"the placements", DEBRIS_PLACEMENTS, "the placement table is full",
         [](int n) {
             ASSERT_EQ(LoadFile(PtlWrite(LevelList(34, n)), PARTICLE_LIST_LEVEL), 2);
             EXPECT_EQ(ParticleListState.placementCount, DEBRIS_PLACEMENTS);
             EXPECT_EQ(ParticleListState.placements[511].position.x, 511.0f);
         },
         {512, 513, 600}},
        // A General list of n - 2 types, then a level list of two (spark, glass) and two placements.
        {"the types of a table of 8", 7, "the type table is full",
         [this](int n) {
             Setup(64, 16, 8);
             ParticleListState.overflowWarning = 0;  // the warning's display countdown, left by a case before
             PtlDescription general;
             for (int i = 0; i < n - 2; ++i) general.types.push_back(PtlSparkType("t" + std::to_string(i)));
             ASSERT_EQ(LoadFile(PtlWrite(general), PARTICLE_LIST_GENERAL), 0);
             EXPECT_EQ(ParticleListState.overflowWarning, 0);
             ASSERT_EQ(LoadFile(PtlWrite(LevelList(34, 2)), PARTICLE_LIST_LEVEL), 2);
             EXPECT_EQ(ParticleListState.overflowWarning, n > 7 ? 300 : 0);
             EXPECT_EQ(DebrisTypeFind("spark") == -1, n > 8);
             EXPECT_EQ(DebrisTypeFind("glass") == -1, n > 7);
             EXPECT_EQ(ParticleListState.typesLoaded, 1 + std::min(n, 7)) << "the entry 0 counted";
             EXPECT_EQ(ParticleListState.placementCount, 2);
         },
         {7, 8, 9}},
        {"the level list slots", PARTICLE_LIST_SLOTS - 2, "no list slot is free",
         [](int n) {
             const PtlFile level = PtlWrite(LevelList(34, 1));
             for (int i = 0; i < n; ++i) EXPECT_EQ(LoadFile(level, PARTICLE_LIST_LEVEL), i < 6 ? 2 + i : -1) << i;
             EXPECT_EQ(ParticleListState.currentLevel, 7);
         }},
    };
    RunCapacityCases(cases, reports, [this] { Setup(); });
}

TEST_F(ListTest, LevelSlotsAreTakenLowestFirstAndComeBack) {
    // Every level slot taken (the table's test fills them and tries one more).
    const PtlFile level = PtlWrite(LevelList(34, 1));
    for (int i = 0; i < 6; ++i) ASSERT_EQ(LoadFile(level, PARTICLE_LIST_LEVEL), 2 + i);
    const int typesBefore = ParticleListState.typesLoaded;
    ParticleListClear(4);
    EXPECT_EQ(ParticleListState.typesLoaded, typesBefore - 2);
    EXPECT_EQ(DebrisTypeFindInSlot("spark", 4), -1);
    EXPECT_EQ(LoadFile(level, PARTICLE_LIST_LEVEL), 4);
    // Seven levels in turn, each list going with its world: every one finds a slot.
    Setup();
    for (int i = 0; i < 7; ++i) {
        const int slot = LoadFile(level, PARTICLE_LIST_LEVEL);
        EXPECT_EQ(slot, 2) << i;
        ParticleListStart(slot);
        Update(3);
        ParticleListClear(slot);
    }
    EXPECT_EQ(ParticleListState.placementCount, 0);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
    // The General and Char lists have slots of their own.
    Setup();
    EXPECT_EQ(LoadFile(level, PARTICLE_LIST_CHAR), 1);
    EXPECT_EQ(LoadFile(level, PARTICLE_LIST_GENERAL), 0);
    EXPECT_EQ(ParticleListState.placementCount, 0) << "only level lists carry placements";
}

TEST_F(ListTest, VersionsOutsideFiveToThirtyFourLoadNothing) {
    for (int version : {4, 35, -1}) {
        PtlDescription d = LevelList(34, 2);
        PtlFile file = PtlWrite(d);
        file.PutInt("version", version);
        reports.Clear();
        EXPECT_EQ(LoadFile(file, PARTICLE_LIST_LEVEL), -1) << version;
        EXPECT_TRUE(reports.Has("is not one of 5 to 34")) << version;
        EXPECT_EQ(DebrisTypeFind("spark"), -1);
        EXPECT_EQ(ParticleListState.slots[2].inUse, 0);
    }
}

TEST_F(ListTest, BudgetsFollowTheLifeAndThePeriods) {
    struct Case {
        int rate;
        float life, on, randomOn, off;
        int ghosts;
        int budget;
    } cases[] = {
        {60, 1.0f, 1.0f, 0.0f, 0.0f, 0, 60},
        {60, 0.0f, 1.0f, 0.0f, 0.0f, 2, 3},  // no life: ghosts + 1
        {30, 2.0f, 0.0f, 0.0f, 0.0f, 0, 60},  // no times: it always emits
        {10, 2.0f, 1.0f, 0.0f, 2.0f, 0, 10},
        {10, 3.0f, 0.5f, 0.0f, 0.5f, 0, 15},
        {10, 3.0f, 0.25f, 0.25f, 0.5f, 1, 30},  // the random on time counts whole
        {30000, 100.0f, 1.0f, 0.0f, 0.0f, 10, 65535},
        {60, 1.0f, 1.0f, 0.0f, 0.0f, -3, 60},  // ghosts below 0 count as none
        {60, 1.0e30f, 1.0e-30f, 0.0f, 1.0f, 0, 60},  // a walk of 10^30 periods is counted, not walked
    };
    for (const Case& c : cases) {
        DebrisType t = DebrisTypeTemplate;
        t.rate = static_cast<int16_t>(c.rate);
        t.life = c.life;
        t.onTime = c.on;
        t.randomOnTime = c.randomOn;
        t.offTime = c.off;
        t.ghosts = static_cast<int16_t>(c.ghosts);
        EXPECT_EQ(DebrisTypeBudget(&t), c.budget) << c.rate << " " << c.life << " " << c.on << " " << c.off;
    }
    // A live placement emitter of the type is given the new budget.
    ASSERT_EQ(LoadFile(PtlWrite(LevelList(34, 1)), PARTICLE_LIST_LEVEL), 2);
    ParticleListStart(2);
    const int32_t h = ParticleListState.placements[0].emitter;
    Update(1);
    EXPECT_EQ(Emitter(h)->slots, 15) << "30 a second, on half of its life";
    Type(Emitter(h)->type)->life = 2.0f;
    DebrisTypeUpdateBudget(Emitter(h)->type);
    EXPECT_EQ(Emitter(h)->slots, 30);
}

// A placement binds to a type of its own list: a Level list's placement whose type is found only in the
// General or Char list is an orphan, counted, and starts no emitter. The orphan count is the latest
// placement list's: a second Level list's load counts its own orphans only, and a General or Char list
// (no placements) leaves it alone.
TEST_F(ListTest, PlacementsBindInTheirOwnListAndTheOrphanCountIsTheLatestLists) {
    PtlDescription general;
    general.types = {PtlSparkType("shared")};
    ASSERT_EQ(LoadFile(PtlWrite(general), PARTICLE_LIST_GENERAL), 0);
    PtlDescription chars;
    chars.types = {PtlSparkType("worn")};
    ASSERT_EQ(LoadFile(PtlWrite(chars), PARTICLE_LIST_CHAR), 1);
    PtlDescription level;
    level.types = {PtlSparkType("own")};
    level.withPlacements = true;
    for (const char* name : {"own", "shared", "worn", "missing"}) {
        PtlPlacement p;
        p.type = name;
        level.placements.push_back(p);
    }
    ASSERT_EQ(LoadFile(PtlWrite(level), PARTICLE_LIST_LEVEL), 2);
    const DebrisPlacement* p = ParticleListState.placements;
    EXPECT_EQ(p[0].type, DebrisTypeFindInSlot("own", 2));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(p[i].type, -1) << i;
    EXPECT_EQ(ParticleListState.orphanCount, 3);
    ParticleListStart(2);
    EXPECT_NE(Emitter(p[0].emitter), nullptr);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(p[i].emitter, DEBRIS_PLACEMENT_WAITING) << i;

    // A second level list (another world's) with one orphan: the count is its own.
    level.placements.resize(2);
    ASSERT_EQ(LoadFile(PtlWrite(level), PARTICLE_LIST_LEVEL), 3);
    EXPECT_EQ(ParticleListState.orphanCount, 1);
    EXPECT_EQ(LoadFile(PtlWrite(general), PARTICLE_LIST_GENERAL), 0);
    EXPECT_EQ(ParticleListState.orphanCount, 1);
}

TEST_F(ListTest, StartingAndReleasingTheSlotsPlacements) {
    int scene = 0;
    const int slot = LoadFile(PtlWrite(LevelList(34, 3)), PARTICLE_LIST_LEVEL, &scene);
    ASSERT_EQ(slot, 2);
    ParticleListStart(slot);
    EXPECT_EQ(ParticleListState.slots[slot].active, 1);
    const DebrisPlacement* p = ParticleListState.placements;
    for (int i = 0; i < 2; ++i) {
        const DebrisEmitter* e = Emitter(p[i].emitter);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->releaseFlag, 0);
        EXPECT_EQ(e->priority, 1234);
        EXPECT_EQ(e->userByte, 1);
        EXPECT_EQ(e->switchId, 7);
        EXPECT_EQ(e->bounceFactor, 0.25f);
        EXPECT_EQ(e->groupId, 3);
        EXPECT_EQ(e->scene, &scene);
        EXPECT_EQ(e->position.x, float(i));
    }
    EXPECT_EQ(p[2].emitter, DEBRIS_PLACEMENT_WAITING) << "an orphan has no emitter";
    // The mode end's release of flagged emitters leaves the placements' alone.
    DebrisEmittersReleaseFlagged();
    EXPECT_NE(Emitter(p[0].emitter), nullptr);
    // The mode end releases them; the next start makes them again.
    ParticlePlacementsRelease(slot);
    EXPECT_EQ(p[0].emitter, DEBRIS_PLACEMENT_WAITING);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
    ParticleListStart(slot);
    EXPECT_NE(Emitter(p[0].emitter), nullptr);
    // Clearing the slot frees its placements and takes its types away.
    ParticleListClear(slot);
    EXPECT_EQ(p[0].emitter, DEBRIS_NO_EMITTER);
    EXPECT_EQ(DebrisTypeFind("spark"), -1);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
    EXPECT_EQ(BlocksInUse(), 0);
}

TEST_F(ListTest, BadFilesAreRefusedWholeWithTheFieldNamed) {
    PtlDescription d = LevelList(34, 2);
    d.types[0].sounds = {{"hiss", 4, 0}};
    const PtlFile file = PtlWrite(d);
    // One byte short at each field: the file before every field but the first, cut one byte early.
    for (const auto& [field, offset] : file.offsets) {
        if (offset == 0) continue;
        reports.Clear();
        // Exactly the cut's bytes: a read past them shows under the address sanitizer.
        const ExactBlock cut = ExactBytes(file.bytes.substr(0, offset - 1));
        EXPECT_EQ(ParticleListLoadMemory(cut.data(), int(cut.size()), "cut.ptl", PARTICLE_LIST_LEVEL, nullptr),
                  -1)
            << field;
        EXPECT_TRUE(reports.Has("cut.ptl")) << field;
        EXPECT_EQ(ParticleListState.typesLoaded, 1) << field;
        EXPECT_EQ(ParticleListState.placementCount, 0) << field;
    }
    struct Case {
        const char* field;
        int32_t value;
        const char* named;
    } cases[] = {
        {"type count", -1, "type count"},
        {"type count", 1000000, "type 2"},
        {"type count", 0x7FFFFFFF, "type 2"},
        {"t0.sound count", 5, "type 0"},
        {"t0.sound count", -1, "type 0"},
        {"placement count", -2, "placement count"},
        {"placement count", 3, "placement records"},
        {"placement count", 0x7FFFFFFF, "placement records"},
    };
    for (const Case& c : cases) {
        PtlFile bad = file;
        bad.PutInt(c.field, c.value);
        reports.Clear();
        EXPECT_EQ(LoadFile(bad, PARTICLE_LIST_LEVEL), -1) << c.field << " " << c.value;
        EXPECT_TRUE(reports.Has(c.named)) << c.field << " " << c.value << "\n" << reports.All();
        EXPECT_EQ(ParticleListState.typesLoaded, 1);
    }
}

TEST_F(ListTest, IndexBytesOutOfTheirTablesAreReportedAndReadSafely) {
    PtlDescription d = LevelList(34, 1);
    PtlType odd = PtlSparkType("odd");
    odd.emitShape = 13;
    odd.motion = 7;
    odd.drawFlag = 5;
    odd.spheres = 9;
    d.types.push_back(odd);
    d.types.push_back(odd);  // a second of the same faults: reported once
    d.placements[0].type = "odd";
    d.placements[0].switchId = 300;
    ASSERT_EQ(LoadFile(PtlWrite(d), PARTICLE_LIST_LEVEL), 2);
    for (const char* what : {"emit shape 13", "motion 7", "draw flag 5", "sphere count 9", "switch id 300"})
        EXPECT_EQ(reports.Count(what), 1) << what;
    const int type = DebrisTypeFind("odd");
    DebrisType* t = Type(type);
    // The stored bytes stay for a later save.
    EXPECT_EQ(t->emitShape, 13);
    EXPECT_EQ(t->drawFlag, 5);
    EXPECT_EQ(DebrisTypeSpheres(t), 8);
    ParticleListStart(2);
    const int32_t h = ParticleListState.placements[0].emitter;
    DebrisEmitter* e = Emitter(h);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->emit, &DebrisEmitNormal);
    EXPECT_EQ(e->motion, nullptr);
    EXPECT_EQ(e->switchId, -1);
    Update(10);
    EXPECT_EQ(e->node->head, &DebrisSys.drawLists[0]) << "hangs in list 0";
}
