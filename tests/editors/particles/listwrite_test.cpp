// The particle list writer against the ptl_file writer: lists of every placement version loaded, encoded
// and compared byte for byte with the version-34 file of what they hold, then loaded and encoded again.
#include "particles_fixture.h"

namespace {

PtlType General() {
    PtlType spark = PtlSparkType("spark");
    spark.renderKind = DEBRIS_ALPHA;
    spark.sounds = {{"Hiss", 3, 9}, {"ZD-Loop", 4, 0}};
    return spark;
}

PtlType Bouncer() {
    PtlType bouncer = PtlSparkType("bouncer");
    bouncer.renderKind = DEBRIS_SUBTRACTIVE;
    bouncer.emitShape = DEBRIS_SHAPE_BOUNCE_Y;
    bouncer.ghosts = -2;  // widened with its sign
    bouncer.reservedWords[3] = 77;
    return bouncer;
}

PtlPlacement Placed(const char* type, float x) {
    PtlPlacement p;
    p.position[0] = x;
    p.position[1] = 1.5f;
    p.position[2] = -2.0f;
    p.emitRotation[0] = 100;
    p.emitRotation[1] = 200;
    p.rotation[0] = 300;
    p.rotation[1] = 400;
    p.rotationExtra = 500;
    p.phase = 0.5f;  // 30 frames in versions 8 to 33
    p.type = type;
    p.switchType = 1;
    p.switchId = 7;
    p.switchVar = 2.0f;
    p.bounce[0] = 3;
    p.bounce[1] = 4;
    p.planeOffset = 0.25f;
    p.bounceFactor = 0.5f;
    p.group = 3;
    p.priority = 1234;
    p.dynamicPriority = 1;
    return p;
}

PtlDescription LevelList(int version) {
    PtlDescription d;
    d.version = version;
    d.types = {Bouncer()};
    d.withPlacements = true;
    d.placements = {Placed("bouncer", 1), Placed("spark", 2), Placed("missing", 3)};
    return d;
}

// What a placement of the version holds once read: the fields the version lacks take their defaults.
PtlPlacement AsRead(PtlPlacement p, int version, uint16_t priorityByKind) {
    if (version < 7) p.emitRotation[0] = p.emitRotation[1] = 0;
    if (version < 22) p.rotationExtra = 0;
    if (version < 8) p.phase = 0;
    if (version < 9) p.switchType = 0, p.switchId = -1, p.switchVar = 0;
    if (version < 12) p.bounce[0] = p.bounce[1] = 0, p.planeOffset = 0;
    if (version < 13) p.bounceFactor = 0.9f;
    if (version < 15) p.group = 0;
    if (version < 27) p.priority = priorityByKind, p.dynamicPriority = 0;
    return p;
}

// Each type's budget as the reader computes it.
void ReaderBudgets(PtlDescription* d) {
    for (PtlType& t : d->types) {
        const DebrisType* loaded = DebrisTypeGet(DebrisTypeFind(t.name.c_str()));
        ASSERT_NE(loaded, nullptr) << t.name;
        t.budget = loaded->budget;
    }
}

}  // namespace

class ListWriteTest : public ParticlesTest {};

TEST_F(ListWriteTest, ListsOfEveryVersionRoundTripByteForByte) {
    struct Case {
        int kind;
        int version;  // of the Level list
    } cases[] = {{PARTICLE_LIST_GENERAL, 34}, {PARTICLE_LIST_CHAR, 34}, {PARTICLE_LIST_LEVEL, 8},
                 {PARTICLE_LIST_LEVEL, 12},   {PARTICLE_LIST_LEVEL, 20}, {PARTICLE_LIST_LEVEL, 27},
                 {PARTICLE_LIST_LEVEL, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " version " << c.version);
        Tables();
        PtlDescription general;
        general.types = {General()};
        ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
        ASSERT_EQ(Load(PtlDescription{}, PARTICLE_LIST_CHAR), 1);
        PtlDescription expected;
        int slot = -1;
        if (c.kind == PARTICLE_LIST_GENERAL) {
            expected = general;
        } else if (c.kind == PARTICLE_LIST_LEVEL) {
            const PtlDescription level = LevelList(c.version);
            slot = LoadPlayed(level);
            ASSERT_EQ(slot, 2);
            expected.types = level.types;
            expected.withPlacements = true;
            // Priorities by render kind: the level's own subtractive type; the General list's type and a
            // missing one are not the level list's own, so the load leaves them orphans.
            const uint16_t byKind[] = {40000, 30000, 30000};
            for (size_t i = 0; i < level.placements.size(); ++i)
                expected.placements.push_back(AsRead(level.placements[i], c.version, byKind[i]));
            EXPECT_EQ(ParticleListState.orphanCount, 2);
        }
        ReaderBudgets(&expected);
        const std::string encoded = Encode(c.kind, slot);
        EXPECT_EQ(encoded, PtlWrite(expected).bytes);

        Tables();
        ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
        ASSERT_EQ(Load(encoded, c.kind), c.kind == PARTICLE_LIST_LEVEL ? 2 : c.kind == PARTICLE_LIST_CHAR ? 1 : 0);
        if (c.kind == PARTICLE_LIST_GENERAL) {
            ParticleListClear(0);
            ASSERT_EQ(Load(encoded, c.kind), 0);
        }
        EXPECT_EQ(Encode(c.kind, slot), encoded);
    }
}

TEST_F(ListWriteTest, SoundsAreWrittenInSlotOrderByTheirSamplesNames) {
    PtlDescription list;
    list.types = {PtlSparkType("quiet")};
    ASSERT_EQ(Load(list, PARTICLE_LIST_GENERAL), 0);
    DebrisType* t = Type("quiet");
    t->sounds[1] = {Sample("Pop"), 3, 5};
    t->sounds[3] = {Sample("Twenty-Char-Sample-X"), 4, 0};
    t->sounds[2] = {AudioSampleCount + 5, 4, 0};  // outside the loaded table: written as none, reported
    const std::string first = Encode(PARTICLE_LIST_GENERAL, -1);
    EXPECT_TRUE(reports.Has("not loaded"));
    const PtlFile expectedFile = [&] {
        PtlDescription e = list;
        e.types[0].budget = t->budget;
        e.types[0].sounds = {{"Pop", 3, 5}, {"Twenty-Char-Sample-X", 4, 0}};  // cut to 16 by the writer
        return PtlWrite(e);
    }();
    EXPECT_EQ(first, expectedFile.bytes);
    EXPECT_EQ(first.substr(expectedFile.At("t0.s1.name"), 16), "Twenty-Char-Samp");

    // Loaded again they sit in slots 0 and 1, and stay there; the cut name finds its sample.
    ParticleListClear(0);
    ASSERT_EQ(Load(first, PARTICLE_LIST_GENERAL), 0);
    t = Type("quiet");
    EXPECT_EQ(t->sounds[0].index, Sample("Pop"));
    EXPECT_EQ(t->sounds[0].stored, 5);
    EXPECT_EQ(t->sounds[1].index, Sample("Twenty-Char-Sample-X"));
    EXPECT_EQ(t->sounds[2].index, -1);
    EXPECT_EQ(t->sounds[3].index, -1);
    EXPECT_EQ(Encode(PARTICLE_LIST_GENERAL, -1), first);
}

TEST_F(ListWriteTest, LevelListsWriteThePlayedSlotOnlyAndKeepDeletedTypesNames) {
    PtlDescription general;
    general.types = {General()};
    ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
    ASSERT_EQ(LoadPlayed(LevelList(34)), 2);
    // A level loaded ahead into the next slot, with a type of the same name.
    PtlDescription ahead;
    ahead.types = {PtlSparkType("bouncer"), PtlSparkType("ahead")};
    ahead.withPlacements = true;
    ahead.placements = {Placed("ahead", 9)};
    ASSERT_EQ(Load(ahead, PARTICLE_LIST_LEVEL), 3);

    const std::string played = Encode(PARTICLE_LIST_LEVEL, 2);
    Tables();
    ASSERT_EQ(Load(played, PARTICLE_LIST_LEVEL), 2);
    EXPECT_EQ(ParticleListState.placementCount, 3);
    EXPECT_EQ(DebrisTypeFind("ahead"), -1);

    // Without the placements: the same types and no count.
    Tables();
    ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
    ASSERT_EQ(LoadPlayed(LevelList(34)), 2);
    EXPECT_EQ(Encode(PARTICLE_LIST_LEVEL_TYPES, 2).size(), 8 + PtlTypeSize(0));
    EXPECT_EQ(Encode(PARTICLE_LIST_GENERAL, 2).size(), 8 + PtlTypeSize(2)) << "General carries no placement count";
    EXPECT_EQ(Encode(PARTICLE_LIST_CHAR, 2).size(), 8u) << "nor does Char";

    // The level's own type deleted: its placement is an orphan that keeps the name, and joins the two the
    // load left.
    ASSERT_EQ(ParticleListState.orphanCount, 2);
    ParticleTypeFree(DebrisTypeFind("bouncer"));
    EXPECT_EQ(ParticleListState.orphanCount, 3);
    const std::string orphaned = Encode(PARTICLE_LIST_LEVEL, 2);
    ASSERT_EQ(orphaned.size(), 8 + 4 + 3 * PtlPlacementSize(34));
    EXPECT_EQ(Name16(orphaned.data() + 12 + 26), "bouncer");
    EXPECT_EQ(Name16(orphaned.data() + 12 + 71 + 26), "spark");
}

TEST_F(ListWriteTest, WriteReplacesTheFileOnlyWhenEveryByteAndTheCloseSucceed) {
    ASSERT_EQ(LoadPlayed(LevelList(34)), 2);
    const std::string path = UserFile(kLevelFile);
    const std::string old = user.Write("levels/chapter01/c01_a.ptl", "old bytes");
    for (int operation : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        ZePcFileFailSet(operation, -1);
        EXPECT_EQ(ParticleListWrite(kLevelFile, PARTICLE_LIST_LEVEL), 0) << operation;
        ZePcFileFailSet(operation, 0);
        EXPECT_EQ(TempDir::Read(old), "old bytes") << operation;
    }
    EXPECT_EQ(ParticleListWrite(kLevelFile, PARTICLE_LIST_LEVEL), 1);
    EXPECT_EQ(TempDir::Read(old), Encode(PARTICLE_LIST_LEVEL, 2));
}
