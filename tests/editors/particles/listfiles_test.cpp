// Saving one list with its backup, loading all three again, and restarting the placements: over temporary
// data and user folders, with file failures injected.
#include <thread>

#include "particles_fixture.h"

namespace {

PtlDescription Level(const char* type, int placements, float x = 0) {
    PtlDescription d;
    d.types = {PtlSparkType(type)};
    d.withPlacements = true;
    for (int i = 0; i < placements; ++i) {
        PtlPlacement p;
        p.position[0] = x + float(i);
        p.type = type;
        d.placements.push_back(p);
    }
    return d;
}

PtlDescription Shared(const char* type) {
    PtlDescription d;
    d.types = {PtlSparkType(type)};
    return d;
}

int LivePlacements() {
    int live = 0;
    for (const DebrisPlacement& p : ParticleListState.placements) live += DebrisEmitterGet(p.emitter) != nullptr;
    return live;
}

}  // namespace

class ListFilesTest : public ParticlesTest {
protected:
    std::string Saved(int kind) {
        reports.Clear();
        ParticleListSave(kind);
        for (const char* message : {"Saved OK - Backup Failed", "Saved OK", "File Save Error"})
            if (reports.Has(message)) return message;
        return "(no message)";
    }
    std::string LoadedAll() {
        reports.Clear();
        ParticleListsLoadAll();
        for (const char* message : {"Loaded OK", "File Load Error"})
            if (reports.Has(message)) return message;
        return "(no message)";
    }
    std::string UserBytes(const char* name) const { return TempDir::Read(UserFile(name)); }
};

TEST_F(ListFilesTest, SavesBackUpTheFileTheyReplace) {
    const std::string inData = PtlWrite(Level("spark", 2)).bytes;
    data.Write("levels/chapter01/c01_a.ptl", inData);
    const int slot = ParticleListLoad(kLevelFile, PARTICLE_LIST_LEVEL, nullptr);
    ASSERT_EQ(slot, 2);
    WorldA.particlePlacementSet = WorldA.debrisTypeSet = slot;

    // The first save: the data folder's file is the backup, the user folder gets both.
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "Saved OK");
    const std::string first = UserBytes(kLevelFile);
    EXPECT_EQ(first, Encode(PARTICLE_LIST_LEVEL, 2));
    EXPECT_EQ(UserBytes("levels\\chapter01\\c01_a.bak"), inData);
    EXPECT_EQ(TempDir::Read(DataFile(kLevelFile)), inData) << "the data folder is never written";

    // The second: the backup is the first save.
    ParticleListState.placements[0].position.x = 42.0f;
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "Saved OK");
    const std::string second = UserBytes(kLevelFile);
    EXPECT_NE(second, first);
    EXPECT_EQ(UserBytes("levels\\chapter01\\c01_a.bak"), first);

    // A failed write or close: an error, the file and the backup whole.
    ParticleListState.placements[0].position.x = 43.0f;
    for (int operation : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        ZePcFileFailSet(operation, -1);
        EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "File Save Error") << operation;
        ZePcFileFailSet(operation, 0);
        EXPECT_EQ(UserBytes(kLevelFile), second) << operation;
        EXPECT_EQ(UserBytes("levels\\chapter01\\c01_a.bak"), first) << operation;
    }

    // No backup wanted: the backup stays as it was.
    EditorNoBackup = 1;
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "Saved OK");
    EditorNoBackup = 0;
    EXPECT_EQ(UserBytes(kLevelFile), Encode(PARTICLE_LIST_LEVEL, 2));
    EXPECT_EQ(UserBytes("levels\\chapter01\\c01_a.bak"), first);
}

TEST_F(ListFilesTest, AFirstSaveWithNoFileAnywhereMakesIt) {
    PtlDescription general = Shared("glow");
    ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
    EXPECT_EQ(Saved(PARTICLE_LIST_GENERAL), "Saved OK - Backup Failed");
    EXPECT_EQ(UserBytes("stuff\\general.ptl"), Encode(PARTICLE_LIST_GENERAL, -1));
    EXPECT_FALSE(Exists(UserFile("stuff\\general.bak")));
    EXPECT_EQ(Saved(PARTICLE_LIST_GENERAL), "Saved OK");
    EXPECT_EQ(UserBytes("stuff\\general.bak"), UserBytes("stuff\\general.ptl"));
}

TEST_F(ListFilesTest, SavesThatWouldLoseOrCrossListsAreRefused) {
    ASSERT_EQ(Load(Shared("glow"), PARTICLE_LIST_GENERAL), 0);
    EXPECT_EQ(Saved(PARTICLE_LIST_CLIPBOARD), "File Save Error");
    EXPECT_EQ(Saved(PARTICLE_LIST_WHOLE), "File Save Error");
    // The played world has no Level list.
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "File Save Error");
    EXPECT_TRUE(reports.Has("no slot"));

    // Empty location records give the General and Level lists one path.
    ASSERT_EQ(LoadPlayed(Level("spark", 1)), 2);
    EditorFileLocations[0] = EditorFileLocations[1] = EditorFileLocation{};
    EXPECT_EQ(Saved(PARTICLE_LIST_GENERAL), "File Save Error");
    EXPECT_TRUE(reports.Has("same path"));
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "File Save Error");
    EXPECT_EQ(Saved(PARTICLE_LIST_CHAR), "File Save Error") << "Char has no slot";
    EXPECT_FALSE(Exists(UserFile("particle.ptl")));

    // A list loaded short: its types did not all fit the table.
    EditorFileLocationsSet("chapter01", "c01_a", nullptr);
    Tables(3);
    PtlDescription three = Level("spark", 1);
    three.types.push_back(PtlSparkType("two"));
    three.types.push_back(PtlSparkType("three"));
    ASSERT_EQ(LoadPlayed(three), 2);
    EXPECT_EQ(Saved(PARTICLE_LIST_LEVEL), "File Save Error");
    EXPECT_TRUE(reports.Has("dropped"));
    EXPECT_FALSE(Exists(UserFile(kLevelFile)));
}

TEST_F(ListFilesTest, LoadAllReloadsEachGoodListAndKeepsTheRest) {
    const std::string general = PtlWrite(Shared("glow")).bytes;
    data.Write("stuff/general.ptl", general);
    data.Write("stuff/char.ptl", PtlWrite(Shared("aura")).bytes);
    data.Write("levels/chapter01/c01_a.ptl", PtlWrite(Level("spark", 2)).bytes);
    ASSERT_EQ(ParticleListLoad("stuff\\general.ptl", PARTICLE_LIST_GENERAL, nullptr), 0);
    ASSERT_EQ(ParticleListLoad("stuff\\char.ptl", PARTICLE_LIST_CHAR, nullptr), 1);
    // Another world's list loaded ahead into slot 2; the played one into 3, then slot 2 freed.
    ASSERT_EQ(Load(Level("ahead", 1, 50), PARTICLE_LIST_LEVEL), 2);
    WorldB.particlePlacementSet = WorldB.debrisTypeSet = 2;
    ASSERT_EQ(ParticleListLoad(kLevelFile, PARTICLE_LIST_LEVEL, nullptr), 3);
    WorldA.particlePlacementSet = WorldA.debrisTypeSet = 3;
    ParticleListStart(3);
    Type("glow")->life = 9.0f;
    Type("spark")->life = 9.0f;

    // Three good lists: each comes back; the other world's stays.
    EXPECT_EQ(LoadedAll(), "Loaded OK");
    EXPECT_EQ(Type("glow")->life, 1.0f);
    EXPECT_EQ(Type("spark")->life, 1.0f);
    EXPECT_EQ(WorldA.particlePlacementSet, 3);
    EXPECT_EQ(WorldB.particlePlacementSet, 2);
    EXPECT_NE(Type("ahead"), nullptr);
    EXPECT_EQ(ParticleListState.placementCount, 3);
    EXPECT_EQ(LivePlacements(), 2) << "the played level's placements run; the one ahead waits";

    // A General cut short in the user folder: kept as it is, the others reload.
    Type("glow")->life = 9.0f;
    user.Write("stuff/general.ptl", general.substr(0, general.size() - 1));
    EXPECT_EQ(LoadedAll(), "File Load Error");
    EXPECT_EQ(Type("glow")->life, 9.0f);
    EXPECT_EQ(DebrisTypeGet(DebrisTypeFind("glow"))->listSlot, 0);

    // The other world gone and the level's file missing: its list stays; the General and Char lists load.
    ParticleListSlotClear(2);
    EXPECT_EQ(WorldB.particlePlacementSet, -1);
    user.Write("stuff/general.ptl", general);
    remove(DataFile(kLevelFile).c_str());
    EXPECT_EQ(LoadedAll(), "Loaded OK");
    EXPECT_EQ(WorldA.particlePlacementSet, 3);
    EXPECT_NE(Type("spark"), nullptr);

    // With its file back the level's list moves to the lowest free slot, and the world follows it.
    data.Write("levels/chapter01/c01_a.ptl", PtlWrite(Level("spark", 2)).bytes);
    EXPECT_EQ(LoadedAll(), "Loaded OK");
    EXPECT_EQ(WorldA.particlePlacementSet, 2);
    EXPECT_EQ(WorldA.debrisTypeSet, 2);
    EXPECT_FALSE(ParticleListState.slots[3].inUse);
    EXPECT_EQ(LivePlacements(), 2);
}

// A load binds a placement in its own list only: the others are orphans, counted, and start nothing. The
// editor's restart binds by name in the placement's own list, then the General and Char lists, and the
// orphan count becomes the placements it leaves unbound.
TEST_F(ListFilesTest, ALoadBindsInTheOwnListAndTheRestartThenInGeneralAndChar) {
    PtlDescription general = Shared("gen");
    general.types.push_back(PtlSparkType("own"));  // the level has its own of that name
    ASSERT_EQ(Load(general, PARTICLE_LIST_GENERAL), 0);
    ASSERT_EQ(Load(Shared("chr"), PARTICLE_LIST_CHAR), 1);
    PtlDescription level = Level("own", 0);
    for (const char* name : {"own", "gen", "chr", "none"}) {
        PtlPlacement p;
        p.type = name;
        level.placements.push_back(p);
    }
    ASSERT_EQ(LoadPlayed(level), 2);
    ParticleListStart(2);
    struct Case {
        const char* name;
        int loaded, restarted;  // the slot of the type it binds to at the load and after a restart; -1 none
    } cases[] = {{"own", 2, 2}, {"gen", -1, 0}, {"chr", -1, 1}, {"none", -1, -1}};
    for (int restart = 0; restart < 3; ++restart) {
        const int emitters = DebrisSys.emittersInUse;
        if (restart) ParticlePlacementsRestart();
        for (int i = 0; i < 4; ++i) {
            const DebrisPlacement& p = ParticleListState.placements[i];
            const DebrisType* t = DebrisTypeGet(p.type);
            SCOPED_TRACE(testing::Message() << cases[i].name << ", restart " << restart);
            const int slot = restart ? cases[i].restarted : cases[i].loaded;
            EXPECT_EQ(t ? int(t->listSlot) : -1, slot);
            EXPECT_EQ(DebrisEmitterGet(p.emitter) != nullptr, slot >= 0);
            if (slot < 0) {
                EXPECT_EQ(p.emitter, DEBRIS_PLACEMENT_WAITING);
            }
        }
        if (restart > 1) {
            EXPECT_EQ(DebrisSys.emittersInUse, emitters) << "the old emitters were released";
        }
        EXPECT_EQ(ParticleListState.orphanCount, restart ? 1 : 3);
    }
}

// A level list loaded ahead commits on the worker while the editor saves the played one: every save is
// the played list whole (run under `make tsan` too).
TEST_F(ListFilesTest, ASaveWhileALevelListCommitsOnTheWorkerWritesThePlayedListWhole) {
    ASSERT_EQ(LoadPlayed(Level("spark", 4)), 2);
    const std::string expected = Encode(PARTICLE_LIST_LEVEL, 2);
    const std::string ahead = PtlWrite(Level("ahead", 20, 100)).bytes;
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i) Load(ahead, PARTICLE_LIST_LEVEL);
    });
    const std::string path = UserFile(kLevelFile);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(ParticleListWrite(kLevelFile, PARTICLE_LIST_LEVEL), 1);
        EXPECT_EQ(TempDir::Read(path), expected) << i;
    }
    worker.join();
    EXPECT_EQ(ParticleListState.placementCount, 4 + 4 * 20);
}
