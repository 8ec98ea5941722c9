// Debris tables, types and emitters: the trash area, the set-up's derived fields, allocation, handles and
// release, phase, creation, type look-up and the level's reset.
#include <cmath>

#include "debris_fixture.h"

// Covers the life of a debris emitter and the storage behind it: laying out blocks, working out a
// type's packed fields, creating, phasing and releasing emitters, and sweeping them at a level
// reset. The emitter tests load types, create emitters from them and read back DebrisSys or the
// emitter a handle names. A handle holds a generation above its low 16 bits and a table index in
// them, so two handles can share an index and still differ. Tests of start times set the clock
// before creating, because the emitter takes its times from it.
TEST_F(DebrisTest, TrashAreaLaysOutWhatFitsAndReportsTheShortfall) {
    const int blocks = 4;
    const size_t need = blocks * DEBRIS_BLOCK_BYTES + DEBRIS_GLASS_BLOCKS * DEBRIS_GLASS_BLOCK_BYTES;
    struct Case {
        size_t room;
        int ordinary, glass;
        const char* report;
    } cases[] = {
        {need, blocks, DEBRIS_GLASS_BLOCKS, nullptr},
        {need - 1, blocks, DEBRIS_GLASS_BLOCKS - 1, "trash buffer is too small by 1 bytes"},
        {size_t(2 * DEBRIS_BLOCK_BYTES + 5), 2, 0, "too small by"},
    };
    // Aligning from data() + 1 uses up at most 16 bytes of the 64 spare ones, so the largest case
    // still ends inside the vector. The 0xEE fill means the set-up itself has to write the fields
    // checked below.
    std::vector<uint8_t> trash(need + 64, 0xEE);
    for (const Case& c : cases) {
        reports.Clear();
        // An unaligned start is aligned up to 16 before the room is measured.
        uint8_t* start = trash.data() + 1;
        uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + 15) & ~uintptr_t(15));
        uint8_t* cursor = start;
        // The end is counted from the aligned start, so room is exactly what the set-up can use.
        // At need - 1 the four ordinary blocks still fit, one glass block is lost and the report
        // names 1 missing byte. At two blocks plus 5 bytes nothing is left for a third block or
        // for glass.
        DebrisTrashableSetup(&cursor, aligned + c.room, blocks);
        EXPECT_EQ(DebrisSys.blocksLaidOut, c.ordinary) << c.room;
        EXPECT_EQ(DebrisSys.glassBlocksLaidOut, c.glass) << c.room;
        EXPECT_LE(cursor, aligned + c.room) << "nothing is written past the end";
        EXPECT_EQ(c.report != nullptr, reports.Has("DebrisTrashableSetup")) << c.room;
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
        // Every block laid out is free, its slots dead.
        for (int i = 0; i < c.ordinary; ++i) {
            DebrisBlock* b = DebrisSys.blocks[i];
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
            EXPECT_EQ(b->slotCount, DEBRIS_BLOCK_SLOTS);
            EXPECT_EQ(b->Slots()[31].birth, DEBRIS_FREE_BIRTH);
        }
        // The first case fills the whole glass table, so the shorter set-ups after it have to
        // clear the entries past their count. A pointer left over would name a block that no
        // longer fits.
        for (int i = c.glass; i < DEBRIS_GLASS_BLOCKS; ++i) EXPECT_EQ(DebrisSys.glassBlocks[i], nullptr);
    }
}

TEST_F(DebrisTest, PreparationDerivesTheAnimationRateAndOffsets) {
    // The null template as set up: its first alpha key over a life of 1, its rectangle offset.
    const DebrisType* null = &DebrisSys.types[0];
    EXPECT_STREQ(null->name, "null");
    EXPECT_EQ(null->alpha[0].value, 64.0f);
    EXPECT_EQ(null->textureRect[0], DEBRIS_TEXTURE_OFFSET);
    EXPECT_EQ(null->textureRect[2], DEBRIS_TEXTURE_OFFSET + 256.0f);
    EXPECT_EQ(null->animDivisor, 1);
    struct Case {
        int16_t frames;
        int8_t start, divisor;
        float rate;
        uint32_t low;
    } cases[] = {
        {30, 2, 0, 1800.0f, 30},   // divisor 0 becomes 1
        {10, 0, 3, 200.0f, 1014},  // (start - 1) x frames = -10, kept to 10 bits
        {0, 5, 1, 0.0f, 0},
    };
    // The rate is frames x 60 / divisor: 30 x 60 / 1 = 1800 and 10 x 60 / 3 = 200. The life of 2
    // has no part in it, but it divides the first alpha key: 64 / 2 = 32.
    for (const Case& c : cases) {
        DebrisType t = DebrisTypeTemplate;
        t.animFrames = c.frames;
        t.animStart = c.start;
        t.animDivisor = c.divisor;
        t.life = 2.0f;
        t.alpha[0].value = 64.0f;
        DebrisTypePrepare(&t);
        uint32_t bits, expected;
        // One float carries two values, so it is compared as bits, with the low 11 masked apart
        // from the rest. They hold (start - 1) x frames: start 2 with 30 frames gives 30, and -10
        // becomes 1024 - 10 = 1014. A plain float comparison would fail wherever those bits are
        // set.
        memcpy(&bits, &t.animRate, 4);
        memcpy(&expected, &c.rate, 4);
        EXPECT_EQ(bits & ~0x7FFu, expected & ~0x7FFu) << c.frames;
        EXPECT_EQ(bits & 0x7FFu, c.low) << c.frames;
        EXPECT_EQ(t.alpha[0].value, 32.0f);
    }
}

TEST_F(DebrisTest, ReleaseTouchesOnlyTheLiveEmitterItsHandleNames) {
    const int type = LoadOne(PtlSparkType());
    int32_t live = -1, stale = -1;
    DebrisEmitterCreate(&stale, type, 0, 0, 0);
    // Release overwrites the handle it is given, so a copy is released and stale keeps the old
    // value for the table below.
    int32_t copy = stale;
    ASSERT_EQ(DebrisEmitterRelease(&copy), 1);
    // The index is taken again: the old handle is stale and names nothing.
    DebrisEmitterCreate(&live, type, 1, 2, 3);
    ASSERT_EQ(live & 0xFFFF, stale & 0xFFFF);
    ASSERT_NE(live, stale);
    const int32_t freeHandle = DebrisEmitterHandleOf(5);
    struct Case {
        const char* name;
        int32_t handle;
        int32_t after;
        int released;
        bool reported;
    } cases[] = {
        {"none", DEBRIS_NO_EMITTER, DEBRIS_NO_EMITTER, 0, false},
        {"free", freeHandle, DEBRIS_NO_EMITTER, 0, false},
        {"stale", stale, DEBRIS_NO_EMITTER, 0, false},
        {"waiting placement", DEBRIS_PLACEMENT_WAITING, DEBRIS_PLACEMENT_WAITING, 0, false},
        {"out of range", 1 << 16 | 500, 1 << 16 | 500, 0, true},
        {"negative", -7, -7, 0, true},
    };
    // A handle to a free or reused emitter is quietly set to DEBRIS_NO_EMITTER, while the waiting
    // mark stays as it is. A value that cannot name an emitter also stays, but is reported: 1 <<
    // 16 | 500 has an ordinary generation, and it is the index 500 that is refused.
    for (const Case& c : cases) {
        reports.Clear();
        int32_t h = c.handle;
        EXPECT_EQ(DebrisEmitterRelease(&h), c.released) << c.name;
        EXPECT_EQ(h, c.after) << c.name;
        EXPECT_EQ(reports.Has("DebrisEmitterRelease"), c.reported) << c.name;
        // The live emitter has the same index as the stale handle, so a release that looked at the
        // index alone would remove it here.
        ASSERT_NE(Emitter(live), nullptr) << c.name << " touched the live emitter";
    }
    EXPECT_EQ(Emitter(live)->position.y, 2.0f);
    int32_t h = live;
    EXPECT_EQ(DebrisEmitterRelease(&h), 1);
    EXPECT_EQ(h, DEBRIS_NO_EMITTER);
    EXPECT_EQ(Emitter(live), nullptr);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
}

TEST_F(DebrisTest, GenerationsStepAndWrapWithinFifteenBits) {
    const int type = LoadOne(PtlSparkType());
    // The largest 15-bit generation gives the handle 32767 x 65536 + 0 = 2147418112. One more
    // would reach the sign bit and make the handle negative, like the -1 of a failed creation, so
    // the generation goes back to 1. It skips 0 because generation 0 with index 0 would give the
    // handle 0.
    DebrisSys.emitters[0].generation = 32767;
    int32_t h = -1;
    DebrisEmitterCreate(&h, type, 0, 0, 0);
    EXPECT_EQ(h, 32767 << 16 | 0);
    DebrisEmitterRelease(&h);
    DebrisEmitterCreate(&h, type, 0, 0, 0);
    EXPECT_EQ(h, 1 << 16 | 0);
    EXPECT_GT(h, 0);
}

TEST_F(DebrisTest, PhaseStartsTheCycleAtTheLatestStepNotAfterNow) {
    PtlType spark = PtlSparkType();
    spark.onTime = 1.0f;
    spark.offTime = 2.0f;
    PtlType random = spark;
    random.name = "random";
    random.randomOffTime = 0.5f;
    PtlType still = spark;
    still.name = "still";
    still.onTime = still.offTime = 0.0f;
    PtlType glass = spark;
    glass.name = "glass";
    glass.renderKind = DEBRIS_GLASS;
    // With no off time the period is 1, and phase 0.5 would put the start at 9.5. For Glass the
    // cycle starts at 10 all the same, and the phase shows in rotorY instead.
    glass.offTime = 0.0f;
    glass.emitVariation[1] = 100.0f;
    glass.emitVariation[2] = 10.0f;
    const std::vector<int> types = Load({spark, random, still, glass});
    struct Case {
        int type;
        float phase;
        float start;
        int16_t rotorY;
    } cases[] = {
        {types[0], 0.5f, 9.5f, 0}, {types[0], 2.9f, 8.9f, 0}, {types[0], 0.0f, 9.0f, 0},
        {types[0], -4.0f, 8.0f, 0},  // phases outside one period step back the same way
        {types[1], 0.5f, 10.0f, 0},  // random times: now
        {types[2], 0.5f, 10.0f, 0},  // no period: now
        {types[3], 0.5f, 10.0f, 3000},  // Glass with no off time: the phase turns the rotor
        {types[0], 1.0e9f, 10.0f, 0},  // a huge phase (1 past a multiple of 3) is stepped back at once
    };
    // On time 1 and off time 2 make a period of 3, with steps at phase + 3k. Phase 2.9 gives 2.9,
    // 5.9, 8.9 and 11.9, so at time 10 the start is 8.9; phase -4 reaches 2, 5 and 8. Near 1.0e9
    // neighbouring floats are 64 apart, so taking off 3 again and again would never change the
    // value, and the remainder has to be found in one go.
    for (const Case& c : cases) {
        Clock() = 10.0f;
        int32_t h = -1;
        DebrisEmitterCreate(&h, c.type, 0, 0, 0);
        DebrisEmitterSetPhase(h, c.phase);
        const DebrisEmitter* e = Emitter(h);
        EXPECT_NEAR(e->cycleStart, c.start, 1e-3f) << c.type << " " << c.phase;
        EXPECT_LE(e->cycleStart, 10.0f);
        EXPECT_EQ(e->previousCycleStart, -10.0f);
        // The factor 0.999 leaves room for float rounding in the end time.
        EXPECT_GE(e->cycleEnd, e->cycleStart + 0.999f * Type(c.type)->onTime);
        EXPECT_EQ(e->rotorY, c.rotorY);
        DebrisEmitterRelease(&h);
    }
}

TEST_F(DebrisTest, CreationMakesAWheelEmitterAtThePoint) {
    PtlType kinds[5];
    const uint8_t renderKinds[5] = {0, 2, 3, 7, 5};
    // Render kinds 2, 3 and 7 have priorities of their own, while kinds 0 and 5 share 30000.
    const uint16_t priorities[5] = {30000, 50000, 40000, 20000, 30000};
    std::vector<PtlType> list;
    for (int i = 0; i < 5; ++i) {
        kinds[i] = PtlSparkType("kind" + std::to_string(i));
        kinds[i].renderKind = renderKinds[i];
        list.push_back(kinds[i]);
    }
    const std::vector<int> types = Load(list);
    // With a clock other than 0 the checks can tell times taken from it from fields that were
    // merely cleared.
    Clock() = 3.0f;
    for (int i = 0; i < 5; ++i) {
        int32_t h = -1;
        EXPECT_EQ(DebrisEmitterCreate(&h, types[i], 1, 2, 3), h);
        const DebrisEmitter* e = Emitter(h);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->priority, priorities[i]) << int(renderKinds[i]);
        EXPECT_EQ(e->active, 1);
        EXPECT_EQ(e->onMode, 1);
        EXPECT_EQ(e->cyclesLeft, 0);
        EXPECT_EQ(e->releaseFlag, 1);
        EXPECT_EQ(e->rampStart, 3.0f);
        EXPECT_EQ(e->lastEmission, 3.0f);
        EXPECT_EQ(e->position.z, 3.0f);
        EXPECT_EQ(e->emission.m[3][0], 1.0f);
        EXPECT_NE(DebrisEmitterFindWheelSlot(e), nullptr);
        // A wheel emitter never takes one of its type's attached slots.
        for (int16_t slot : Type(types[i])->attached) EXPECT_EQ(slot, -1);
    }
    // Type 0 is the template, and -1 and 999 name no loaded type. The handle starts at 5 to show
    // that a failed creation writes -1 over it, so a caller is not left holding an old handle.
    for (int type : {0, -1, 999}) {
        int32_t h = 5;
        EXPECT_EQ(DebrisEmitterCreate(&h, type, 0, 0, 0), -1);
        EXPECT_EQ(h, -1);
    }
    // This set-up has room for one emitter, so the second creation must fail. The type is loaded
    // afterwards so that its index belongs to the tables then in force.
    Setup(64, 1, 8);
    const int spark = LoadOne(PtlSparkType());
    int32_t first = -1, second = 5;
    DebrisEmitterCreate(&first, spark, 0, 0, 0);
    EXPECT_EQ(DebrisEmitterCreate(&second, spark, 0, 0, 0), -1) << "no free emitter";
    EXPECT_EQ(second, -1);
}

TEST_F(DebrisTest, TypesAreFoundByTheirFirstSixteenCharacters) {
    // The first name is exactly 16 characters long, so a look-up ignores letters beyond it. The
    // 15-letter form is a different name, as a prefix is not enough.
    Load({PtlSparkType("abcdefghijklmnop"), PtlSparkType("smoke"), PtlSparkType("smoke")});
    const int first = DebrisTypeFind("smoke");
    EXPECT_GT(first, 0);
    EXPECT_EQ(DebrisTypeFind("abcdefghijklmnopXYZ"), DebrisTypeFind("abcdefghijklmnop"));
    EXPECT_EQ(DebrisTypeFind("abcdefghijklmno"), -1);
    EXPECT_EQ(DebrisTypeFind("null"), -1) << "the template is never found";
    EXPECT_EQ(DebrisTypeFind(nullptr), -1);
    EXPECT_EQ(DebrisTypeFindInSlot("smoke", 0), first);
    EXPECT_EQ(DebrisTypeFindInSlot("smoke", 2), -1);
    // The lowest of two of one name.
    int count = 0;
    for (int i = 1; i < DebrisSys.typeCount; ++i)
        if (Type(i) && strcmp(Type(i)->name, "smoke") == 0) {
            ++count;
            EXPECT_GE(i, first);
        }
    EXPECT_EQ(count, 2);
}

TEST_F(DebrisTest, LevelResetKeepsThePlacementsAndDropsEverythingElse) {
    PtlDescription level;
    level.types = {PtlSparkType()};
    level.withPlacements = true;
    level.placements.resize(1);
    level.placements[0].type = "spark";
    const int slot = LoadFile(PtlWrite(level), PARTICLE_LIST_LEVEL);
    ASSERT_EQ(slot, 2);
    const int type = DebrisTypeFind("spark");
    ParticleListStart(slot);
    const int32_t placed = ParticleListState.placements[0].emitter;
    ASSERT_NE(Emitter(placed), nullptr);
    int32_t part = -1, released = -1, once = -1;
    DebrisEmitterCreate(&part, type, 0, 0, 0);
    DebrisEmitterCreate(&released, type, 0, 0, 0);
    const ZeVec3 at{0, 0, 0};
    DebrisEmitOnce(&once, type, &at, 1);
    // Prewarming has to come before the release, which takes the handle away. Particles can
    // outlive their emitter in the blocks, and the reset has to clear such orphans too.
    DebrisEmitterPrewarm(released, 0.0f);
    DebrisEmitterRelease(&released);
    ASSERT_GT(BlocksInUse(), 0);
    Update(2);
    DebrisLevelReset();
    EXPECT_NE(Emitter(placed), nullptr) << "the placed effect runs on";
    EXPECT_EQ(Emitter(part), nullptr);
    EXPECT_EQ(Emitter(once), nullptr);
    // The placed effect may still have nodes here, so the lists need not be empty; what must be
    // gone is a node without an emitter.
    for (DebrisDrawNode* list : DebrisSys.drawLists)
        for (DebrisDrawNode* n = list; n; n = n->next) EXPECT_NE(n->emitter, nullptr) << "an orphan shows";
    EXPECT_EQ(DebrisSys.emittersInUse, 1);
}

TEST_F(DebrisTest, WithoutEffectsTheKillVolumesHoldNothing) {
    const float at[3] = {0, 0, 0};
    // The refresh and both tests use the same point, so a volume held there would be found; -1
    // means none.
    DebrisKillVolumesRefresh(at, 50.0f);
    EXPECT_EQ(DebrisKillVolumeTest(at, 1, 1.0f), -1);
    EXPECT_EQ(DebrisKillVolumeTest2(at, 1, 1.0f), -1);
}
