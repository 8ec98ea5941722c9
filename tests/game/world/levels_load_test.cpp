// The level loader: its steps in order by kind of level, the titles scene by language, the free-play AI
// folder, every abort check, missing and corrupt files, and a share of level memory too small.
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/pc/pcapi.h"
#include "game/world/movies.h"
#include "levels_fixture.h"
#include "support/capture.h"

namespace {

using Names = std::vector<std::string>;

// A story level's steps, all of them, in order (an empty data folder: no rails, no level text).
const Names kStorySteps = {
    "ConfigLevelTextLoad",
    "LevelSceneLoad",
    "TerrainSetup",
    "LevelVehicleModelLoad",
    "StatusSceneObjectsFind",
    "VehicleSceneLoad",
    "SpecialSlotsLoad",
    "CutSceneLevelSetup",
    "SockSysCreate",
    "ConfigureLevel",
    "SockSysBuildInfo",
    "LevelObjectsPair",
    "BuildHubChapterList",
    "ForceArenaInit",
    "SpecialObjectsReadLevel",
    "AISysLoadLevel",
    "AIPathCnxControllerSetCreate",
    "CharPairsCreate",
    "GameAIScriptRegister",
    "ObjectControllerPoolCreate",
    "GameObjectTableCreate",
    "TurretSysCreate",
    "LoadLights",
    "ParticleListLoad",
    "PartFileRead",
    "WorldEffectListsBuild",
    "ForceObjectsReset",
    "ConfigureRippleEffects",
    "ConfigureForceSfx",
    "InitPickups",
    "DogfightLevelLoad",
    "RaceLevelLoad",
};

// The order of what remains is kept, so comparing the result with the recorded steps checks their
// order as well as their presence. A skipped name that is not in the list has no effect.
Names Without(const Names& all, const Names& skipped) {
    Names kept;
    for (const std::string& name : all)
        if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) kept.push_back(name);
    return kept;
}

// kStorySteps serves as the full ordered set, and each row names what its kind of level leaves
// out; even the story row drops the three steps in noModels. A new loader step has to be added
// there at its right place, and to the skipped list of each kind that does not run it.
TEST_F(LevelsTest, StepsInOrderByKindOfLevel) {
    const Names rails = {"SockSysCreate", "SockSysBuildInfo"};
    const Names force = {"ForceArenaInit", "SpecialObjectsReadLevel", "ForceObjectsReset"};
    const Names ai = {"AISysLoadLevel", "AIPathCnxControllerSetCreate", "CharPairsCreate", "GameAIScriptRegister"};
    const Names objects = {"ObjectControllerPoolCreate", "TurretSysCreate", "InitPickups"};
    const Names blocks = {"DogfightLevelLoad", "RaceLevelLoad"};
    // Flattens several groups into one list; their order does not matter, because Without only
    // looks names up.
    auto join = [](std::initializer_list<Names> parts) {
        Names all;
        for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Names noModels = {"LevelVehicleModelLoad", "StatusSceneObjectsFind", "BuildHubChapterList"};
    struct Case {
        const char* kind;
        int level;
        Names skipped;
    };
    // The vehicle and status rows spell their lists out because each runs one of the noModels
    // steps: LevelVehicleModelLoad for the first, StatusSceneObjectsFind for the second.
    const Case cases[] = {
        {"story", 2, noModels},
        {"vehicle (no pickups in its chapter)", 27, {"StatusSceneObjectsFind", "BuildHubChapterList", "InitPickups"}},
        {"hub", LEVEL_HUB, {"LevelVehicleModelLoad", "StatusSceneObjectsFind"}},
        {"titles", LEVEL_TITLES, join({noModels, {"TerrainSetup"}})},
        // A cut-scene level has a scene (and its lights) for its cut scene to play in.
        {"cut scene", 0, join({noModels, rails, force, ai, objects, blocks, {"TerrainSetup", "VehicleSceneLoad"}})},
        // A status level has a scene (and its lights) for the award and piece objects its screen shows.
        {"status", 6,
         join({{"LevelVehicleModelLoad", "BuildHubChapterList", "TerrainSetup"},
               rails,
               force,
               ai,
               objects,
               blocks})},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        struct WorldInfo* world = Load(c.level);
        EXPECT_EQ(LoadSteps(), Without(kStorySteps, c.skipped)) << c.kind;
        EXPECT_EQ(world->loaded, 1) << c.kind;
        // Each case loads into world A again, so the level is released and then freed before the
        // next one.
        WorldRelease(world);
        WorldFree(world, -1);
    }
}

TEST_F(LevelsTest, TitlesSceneByLanguage) {
    // Indexed by LanguageIndex. Languages 0 and 5 share the plain scene.
    const char* const scenes[7] = {"titles",         "titles_french", "titles_german", "titles_italian",
                                   "titles_spanish", "titles",        "titles_dutch"};
    const int saved = LanguageIndex;
    for (int language = 0; language < 7; ++language) {
        ReportCapture capture;
        // A missing file is reported once until the record is forgotten; without this, language 5
        // would find no report, as language 0 already named the same file.
        ZeReportedFilesForget();
        LanguageIndex = language;
        Load(LEVEL_TITLES);
        // The data folder is empty, so the missing-file report is what tells which scene the
        // loader asked for.
        EXPECT_TRUE(capture.Has(std::string("\"levels\\titles\\") + scenes[language] + ".gsc\"")) << language;
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
    }
    LanguageIndex = saved;
}

TEST_F(LevelsTest, FreePlayTakesTheAiFreePlayFolderOnlyWhenItExists) {
    struct Case {
        int freePlay;
        bool folder;
        bool freePlayData;
    };
    // The free-play folder is taken only when both conditions hold: {0, true} has the folder
    // without free play, {1, false} free play without the folder, and both fall back to "ai".
    const Case cases[] = {{0, true, false}, {1, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        TempDir data;
        PlatDataRootSet(data.Path().c_str());
        // The file is there only to make the folder exist.
        if (c.folder) data.Write("levels/chapter01/ai_freeplay/keep.txt", "x");
        ReportCapture capture;
        ZeReportedFilesForget();
        FreePlay = c.freePlay;
        Load(2);
        EXPECT_TRUE(capture.Has(c.freePlayData ? "from its \"ai_freeplay\" folder" : "from its \"ai\" folder"))
            << c.freePlay << c.folder;
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
    }
    FreePlay = 0;
    // The root was last set to a folder that lived for one loop pass, so it goes back to the
    // fixture's own.
    PlatDataRootSet(dir.Path().c_str());
}

// At each abort check in turn: the world ends unloaded and freed, its cursor back at its share's start,
// and the scenes that were live before are all that are live.
TEST_F(LevelsTest, EveryAbortCheckLeavesTheWorldUnloaded) {
    WriteTypical(2);
    int checks = 0;
    // The filter sees each step's name and result and may replace the result. This one only counts
    // the abort checks of an undisturbed load, so the loop below covers a newly added check
    // without any edit.
    recorder.filter = [&](const std::string& step, int result) {
        if (step == "LevelLoadAbort") ++checks;
        return result;
    };
    Load(2);
    ASSERT_EQ(WorldA.loaded, 1);
    WorldRelease(&WorldA);
    WorldFree(&WorldA, -1);
    // Guards against a loop that tests next to nothing because the checks were no longer recorded.
    ASSERT_GT(checks, 15);
    // Taken after the full load was released and freed, so it is the cursor of an empty share and
    // the baseline for each aborted load.
    uint8_t* const shareStart = WorldA.memCursor;
    const int liveBefore = ZeGScnLiveCount();
    for (int abortAt = 0; abortAt < checks; ++abortAt) {
        int seen = 0;
        recorder.filter = [&](const std::string& step, int result) {
            if (step != "LevelLoadAbort") return result;
            // seen is compared before it is raised, so abortAt 0 aborts at the first check and
            // abortAt 3 at the fourth.
            return seen++ == abortAt ? 1 : result;
        };
        recorder.Clear();
        Load(2);
        // The loader must ask no further check once one has said abort; a higher count would mean
        // it carried on.
        EXPECT_EQ(seen, abortAt + 1) << abortAt;
        EXPECT_EQ(WorldA.loaded, 0) << abortAt;
        EXPECT_EQ(WorldA.levelNumber, -1) << abortAt;
        EXPECT_EQ(WorldA.memCursor, shareStart) << abortAt;
        EXPECT_EQ(WorldA.scene, nullptr) << abortAt;
        EXPECT_EQ(ZeGScnLiveCount(), liveBefore) << abortAt;
        // The aborted load releases the world itself, once, which is why this loop has no release
        // or free of its own.
        EXPECT_EQ(recorder.Count("WorldRelease"), 1) << abortAt;
    }
    // The scene load's check stops before the vehicle models.
    recorder.filter = [&](const std::string& step, int result) {
        // Answers abort at the first check after LevelSceneLoad was recorded. It reads the
        // recorder's own count, so the recorder must be cleared before the load.
        return step == "LevelLoadAbort" && recorder.Count("LevelSceneLoad") ? 1 : result;
    };
    recorder.Clear();
    // Level 27 is a vehicle level, which would otherwise run LevelVehicleModelLoad; with level 2
    // the zero count would prove nothing.
    Load(27);
    EXPECT_EQ(recorder.Count("LevelVehicleModelLoad"), 0);
    EXPECT_EQ(WorldA.loaded, 0);
}

TEST_F(LevelsTest, AnEmptyDataFolderReportsEachMissingFileOnceAndTheLevelsStart) {
    // One capture spans all four loads, and the reported files are not forgotten in between, so a
    // count of 1 below means the second pass stayed silent.
    ReportCapture capture;
    for (int pass = 0; pass < 2; ++pass)
        for (int level : {int(LEVEL_TITLES), 2}) {
            struct WorldInfo* world = Load(level);
            ASSERT_EQ(world->loaded, 1) << level;
            StartLevel(world);
            EXPECT_EQ(world->started, 1) << level;
            EXPECT_TRUE(capture.Has("Finished level load for level:"));
            WorldRelease(world);
            WorldFree(world, -1);
        }
    for (const char* file :
         {"levels\\titles\\titles.gsc", "levels\\chapter01\\c01_a.gsc", "levels\\chapter01\\c01_a.ter",
          "levels\\chapter01\\c01_a.rtl", "stuff\\vehicle_things.gsc", "levels\\chapter01\\c01_a_specials.bin"})
        EXPECT_EQ(capture.Count(std::string("\"") + file + "\""), 1) << file << "\n" << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR"));
    // The failed steps are named after the finish trace, at every load.
    EXPECT_EQ(capture.Count("loaded without: scene, terrain"), 2);
}

// One corrupt file per kind: its reader reports it, that piece is absent, the level loads and starts.
TEST_F(LevelsTest, ACorruptFileOfEachKindLeavesItsPieceOutAndTheLevelStarts) {
    struct Case {
        const char* suffix;
        std::string bytes;
        const char* report;
        std::function<bool(const struct WorldInfo&)> absent;
    };
    // The specials bytes need the explicit length of 8: without it the string would end at the
    // first zero byte. Their first byte, 0x13, is the 19 that the report names.
    const Case cases[] = {
        {".gsc", "ZE20garbage", "", [](const struct WorldInfo& w) { return w.scene == nullptr; }},
        {".ter", std::string(40, '\x7f'), "terrainfile",
         [](const struct WorldInfo& w) { return w.terrain == nullptr; }},
        {".rtl", std::string(30000, 'x'), "RtlLoadLightSet",
         [](const struct WorldInfo& w) { return w.lights == nullptr; }},
        {"_specials.bin", std::string("\x13\0\0\0\0\0\0\0", 8), "version 19",
         [](const struct WorldInfo& w) { return w.specialObjectCount == 0; }},
        {"_settings.txt", std::string(70000, ' '), "c01_a_settings.txt",
         [](const struct WorldInfo& w) { return w.settingsSize == 0; }},
    };
    for (const Case& c : cases) {
        TempDir data;
        PlatDataRootSet(data.Path().c_str());
        const uint8_t top[3] = {1, 2, 3}, bottom[3] = {4, 5, 6};
        LevelFolder level = LevelFolderTypical("chapter01", "c01_a", top, bottom);
        ASSERT_FALSE(LevelFolderWrite(data.Path(), level).empty());
        // The whole typical level is written first and one file is then replaced, so the missing
        // piece can be put down to that file alone.
        data.Write(std::string("levels/chapter01/c01_a") + c.suffix, c.bytes);
        ReportCapture capture;
        // Each case uses the same file names, so reports from the case before must not silence
        // this one.
        ZeReportedFilesForget();
        struct WorldInfo* world = Load(2);
        EXPECT_EQ(world->loaded, 1) << c.suffix;
        EXPECT_TRUE(c.absent(*world)) << c.suffix;
        EXPECT_TRUE(capture.Has(c.report)) << c.suffix << "\n" << capture.All();
        StartLevel(world);
        EXPECT_EQ(world->started, 1) << c.suffix;
        WorldRelease(world);
        WorldFree(world, -1);
    }
    PlatDataRootSet(dir.Path().c_str());
}

// A share too small: each carve that does not fit is reported and refused; nothing is written behind
// the share's end.
TEST_F(LevelsTest, AShareTooSmallIsReportedAndNothingIsWrittenPastIt) {
    WriteTypical(2);
    for (int size : {4096, 60000, 200000}) {
        ReportCapture capture;
        // Load() is not used because the end has to be moved between the two calls: WorldSetLevel
        // comes first, then the smaller memEnd, then LoadLevel.
        WorldSetLevel(&WorldA, 2);
        uint8_t* const end = WorldA.memCursor + size;
        WorldA.memEnd = end;
        // Paints the 64 KB behind the shortened end; with a size of 4096 that is bytes 4096 to
        // 69631 from the cursor. A write further out would go unnoticed.
        memset(end, 0xA5, 65536);
        LoadLevel(&WorldA);
        // Refused carves do not fail the load; the level counts as loaded with pieces left out.
        EXPECT_EQ(WorldA.loaded, 1) << size;
        EXPECT_LE(WorldA.memCursor, end) << size;
        // The sizes run out at different places in the loader, and each place has its own wording,
        // so one of the four is enough.
        EXPECT_TRUE(capture.Has("Buffer overflow") || capture.Has("Ran out of buffer space") ||
                    capture.Has("no room") || capture.Has("overrun"))
            << size << "\n"
            << capture.All();
        bool intact = true;
        for (int i = 0; i < 65536; ++i) intact = intact && end[i] == 0xA5;
        EXPECT_TRUE(intact) << size;
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
    }
}

TEST_F(LevelsTest, ATypicalLevelLoadsWhole) {
    WriteTypical(2);
    ReportCapture capture;
    struct WorldInfo* world = Load(2);
    ASSERT_EQ(world->loaded, 1);
    EXPECT_NE(world->scene, nullptr);
    EXPECT_NE(world->terrain, nullptr);
    EXPECT_NE(world->lights, nullptr);
    EXPECT_GT(world->settingsSize, 0);
    // Matches the two records WriteTypical writes by default.
    EXPECT_EQ(world->specialObjectCount, 2);
    EXPECT_EQ(world->specialObjectType6Count, 1);
    EXPECT_EQ(world->hasBackExit, 1);
    // The background interleaves the two colours by channel: top red 10 is at index 0 and bottom
    // red 40 at index 1.
    EXPECT_EQ(world->levelInfo->settings.background[0], 10);
    EXPECT_EQ(world->levelInfo->settings.background[1], 40);
    // The cast list: the row's two groups as pairs, the first flagged.
    EXPECT_EQ(world->castList[0], 255);
    EXPECT_FALSE(capture.Has("ZEERROR"));
}

TEST_F(LevelsTest, TheCastListTakesBothGroupsFlaggingTheFirst) {
    // Each group ends at a 255. The first gives 5 and 7 with flag 1, the second gives 9 with flag
    // 0; its leading 0 yields no pair, and a single 255 closes the list.
    const uint8_t cast[8] = {5, 7, 255, 0, 9, 255, 0, 0};
    // The row is changed before the load that reads it; the fixture's teardown puts the saved
    // level table back.
    memcpy(LevelTable[2].cast, cast, sizeof cast);
    struct WorldInfo* world = Load(2);
    const uint8_t expected[] = {5, 1, 7, 1, 9, 0, 255};
    EXPECT_EQ(memcmp(world->castList, expected, sizeof expected), 0);
}

TEST_F(LevelsTest, LevelNamesAndNumbersFromTheCommandLine) {
    struct Case {
        const char* text;
        int level;
    };
    // A number must lie in 0 to 126, and a name must match in full, though in either case: "C02_B"
    // finds level 9 while "c02_" finds none. "0009" is refused although 9 is a level. Whatever is
    // not found, null and empty text included, gives -1.
    const Case cases[] = {{"0", 0}, {"126", 126},  {"c02_b", 9}, {"C02_B", 9}, {"127", -1}, {"nosuch", -1},
                          {"", -1}, {nullptr, -1}, {"-1", -1},   {"0009", -1}, {"c02_", -1}};
    // The message swaps null for a word, because a null char pointer must not be streamed.
    for (const Case& c : cases) EXPECT_EQ(LevelFromName(c.text), c.level) << (c.text ? c.text : "null");
}

}  // namespace
