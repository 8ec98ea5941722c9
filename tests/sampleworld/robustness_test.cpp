// The sample world played over copies of itself with one file damaged at a time: every file of the
// world that the game reads cut short, corrupted and missing in turn, in a run of the story level, and in
// runs of the arena, the race, the dogfight and the start (the start-up screens to the titles), each of its
// own folders' files (the files every level reads are damaged in the story's run).
// The game never crashes (the sanitizers watch every read), a missing file it opens is reported by name, a
// file of the formats that can tell (Watched below), cut short or emptied, is never used without a word (a
// warning or an error names it, or one the clean run did not make shows), and the run either goes on or ends
// with an error report. The files the story level never opens are
// damaged all at once, to show they are left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/zefile.h"
#include "game/world/levelinfo.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"
#include "support/open_watch.h"

namespace {

enum class Damage { Cut, Corrupt, Missing };

constexpr int LEVEL_C01_A = 2;
constexpr int LEVEL_ARENA = 73;        // "c09_arena"
constexpr int LEVEL_RACE_MINES = 29;   // "c04_race3"
constexpr int LEVEL_DOGFIGHT = 86;     // "c12_dogfight"
constexpr int FROM_THE_START = -1;     // no level chosen: the start-up screens, then the titles
constexpr int FRAMES = 20;
constexpr int START_FRAMES = 440;      // the start-up screens' 410 passes and the titles' first frames

// The name as the game writes it in its reports: back slashes, any case.
std::string GameName(const std::string& path) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '\\');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

std::string Lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool Said(const std::string& line) { return line.rfind("ZEWARNING", 0) == 0 || line.rfind("ZEERROR", 0) == 0; }

// The warnings and errors of a run.
std::set<std::string> Reports(const ReportCapture& capture) {
    std::set<std::string> said;
    for (const std::string& line : capture.Lines())
        if (Said(line)) said.insert(line);
    return said;
}

// Whether a run said anything of a damaged file (name in the game's writing of names): a warning or an
// error names it, or one that the clean run did not make shows what it did.
bool SaidAWord(const ReportCapture& capture, const std::string& name, const std::set<std::string>& clean) {
    for (const std::string& line : capture.Lines()) {
        if (!Said(line)) continue;
        if (Lower(line).find(name) != std::string::npos || !clean.count(line)) return true;
    }
    return false;
}

// The formats that were once used damaged without a word: the language texts and credits, the legal
// scenes, the light sets, the levels' settings texts and the AI scripts. Cut short or emptied, each is
// reported. (Some other formats cannot tell: a list cut at a line's end reads as a shorter list.)
bool Watched(const std::string& path) {
    auto endsWith = [&](const char* end) {
        const size_t length = strlen(end);
        return path.size() >= length && path.compare(path.size() - length, length, end) == 0;
    };
    const bool stuffText = path.rfind("stuff/", 0) == 0 && endsWith(".txt");
    const bool legal = path.rfind("stuff/pc_legal", 0) == 0 && endsWith(".gsc");
    return stuffText || legal || endsWith(".rtl") || endsWith("_settings.txt") || endsWith(".scp");
}

// Half the file.
std::string Cut(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// Sixteen bytes inverted in the header and sixteen in the middle: the counts, offsets and sizes a reader
// trusts go wrong, and so does the data after them.
std::string Corrupt(const std::string& bytes) {
    std::string out = bytes;
    for (size_t start : {size_t(4), out.size() / 2})
        for (size_t i = start; i < start + 16 && i < out.size(); ++i) out[i] = char(~out[i]);
    return out;
}

// Each damage runs as shards, tests that ctest runs side by side: the files the clean run read are dealt
// out in turn, with one more item for the files it never opened (damaged all at once). Every shard writes
// the world and plays it clean first, so more shards repeat that work more than they gain side by side:
// two for a level's own folders, more for the story level, which damages every file of the world. The
// ctest entries are made with the same counts (ZE_DAMAGE_SHARDS, ZE_STORY_DAMAGE_SHARDS).
constexpr int kShards = ZE_DAMAGE_SHARDS;
constexpr int kStoryShards = ZE_STORY_DAMAGE_SHARDS;

// The level played, and the folders whose files it damages ("" every file).
struct DamagedLevel {
    const char* name;  // of the test ("" for the story level)
    int level;
    std::vector<std::string> folders;
    int frames = FRAMES;
    int language = -1;  // -lang (-1: none given)
    int shards = kShards;
};
const DamagedLevel kStory = {"", LEVEL_C01_A, {""}, FRAMES, -1, kStoryShards};
const DamagedLevel kArena = {"Arena", LEVEL_ARENA, {"levels/chapter09/"}};
const DamagedLevel kRace = {"Race", LEVEL_RACE_MINES, {"levels/chapter04/", "vehicle"}};
const DamagedLevel kDogfight = {"Dogfight", LEVEL_DOGFIGHT, {"levels/chapter12/"}};
const DamagedLevel kHub = {"Hub", LEVEL_HUB, {"levels/hub/"}};
// The way the game starts, in English: the language texts and credits, the legal screen, the font, the
// movies and the titles.
const DamagedLevel kStart = {"Start", FROM_THE_START, {"stuff/", "movies/", "levels/titles/"}, START_FRAMES, 0};

struct DamageShard {
    Damage damage;
    int shard;
    DamagedLevel level;
};

class SampleWorldDamaged : public GameRunTest, public ::testing::WithParamInterface<DamageShard> {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // Every file the clean run opens is named in its reports, so a missing one must be named too.
        ZeFileSetOpenTraces(1);
        files = SampleWorldFiles();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), files));
    }
    void TearDown() override {
        ZeFileSetOpenTraces(0);
        GameRunTest::TearDown();
    }
    int Play() const {
        GameRunOptions options;
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        options.frames = GetParam().level.frames;
        options.currentLevel = GetParam().level.level;
        options.language = GetParam().level.language;
        return RunGameHeadless(options);
    }
    void Put(const SampleWorldFile& file, const std::string& bytes) const { data.Write(file.path, bytes); }
    void DamageFile(const SampleWorldFile& file) const {
        switch (GetParam().damage) {
            case Damage::Cut: Put(file, Cut(file.bytes)); break;
            case Damage::Corrupt: Put(file, Corrupt(file.bytes)); break;
            case Damage::Missing: ASSERT_EQ(std::remove(data.File(file.path).c_str()), 0); break;
        }
    }

    TempDir data, user;
    std::vector<SampleWorldFile> files;
};

TEST_P(SampleWorldDamaged, EveryFile) {
    const Damage damage = GetParam().damage;
    // The clean run: what the game opens, and that it plays without an error.
    std::string opened;
    std::set<std::string> read, cleanReports;
    {
        ReportCapture clean;
        FileOpenWatch watch(data.Path());
        ASSERT_EQ(Play(), 0) << clean.All();
        ASSERT_FALSE(clean.Has("ZEERROR")) << clean.All();
        ASSERT_TRUE(watch.Complete()) << "the files the game opens cannot be told";
        opened = Lower(clean.All());
        read = watch.Opened();
        cleanReports = Reports(clean);
    }
    // A file counts as read when the game opened it or named it: damaging any other changes nothing the
    // game sees, which the last item below shows for all of them together.
    const std::vector<std::string>& folders = GetParam().level.folders;
    const bool everyFile = folders.size() == 1 && folders[0].empty();
    std::vector<const SampleWorldFile*> items, untouched;
    for (const SampleWorldFile& file : files) {
        bool inFolder = false;
        for (const std::string& folder : folders) inFolder = inFolder || file.path.compare(0, folder.size(), folder) == 0;
        if (!inFolder) continue;
        const bool named = opened.find(GameName(file.path)) != std::string::npos;
        (named || read.count(file.path) ? items : untouched).push_back(&file);
    }
    ASSERT_FALSE(items.empty()) << "the clean run read none of the world's files";
    const size_t shards = static_cast<size_t>(GetParam().level.shards);
    for (size_t item = static_cast<size_t>(GetParam().shard); item < items.size(); item += shards) {
        const SampleWorldFile& file = *items[item];
        const std::string name = GameName(file.path);
        // A file of the formats below, cut short or emptied, that the game reads is never used without a word.
        const bool mustSay = damage == Damage::Cut && read.count(file.path) && Watched(file.path);
        for (const bool emptied : {false, true}) {
            if (emptied && !mustSay) break;
            SCOPED_TRACE(file.path + (emptied ? ", emptied" : ""));
            if (emptied) {
                Put(file, "");
            } else {
                ASSERT_NO_FATAL_FAILURE(DamageFile(file));
            }
            ReportCapture capture;
            const int result = Play();
            const std::string reports = Lower(capture.All());
            if (result != 0) {
                EXPECT_TRUE(capture.Has("ZEERROR")) << "the run failed without saying why\n" << capture.All();
            }
            if (damage == Damage::Missing && opened.find(name) != std::string::npos) {
                EXPECT_NE(reports.find(name), std::string::npos) << "the missing file is not named\n" << capture.All();
            }
            if (mustSay) {
                EXPECT_TRUE(SaidAWord(capture, name, cleanReports)) << "the damaged file is used without a word\n"
                                                                     << capture.All();
            }
        }
        Put(file, file.bytes);
    }
    // The files the clean run never opened, damaged together: the game still opens none of them, names
    // none of them and plays as cleanly as before.
    const bool lastShard = items.size() % shards == static_cast<size_t>(GetParam().shard);
    if (!everyFile || !lastShard || untouched.empty()) return;
    SCOPED_TRACE("the files the clean run never opened");
    for (const SampleWorldFile* file : untouched) ASSERT_NO_FATAL_FAILURE(DamageFile(*file));
    ReportCapture capture;
    FileOpenWatch watch(data.Path());
    EXPECT_EQ(Play(), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_TRUE(watch.Complete()) << "the files the game opens cannot be told";
    const std::string reports = Lower(capture.All());
    for (const SampleWorldFile* file : untouched) {
        EXPECT_EQ(watch.Opened().count(file->path), 0u) << file->path << " is opened after all";
        EXPECT_EQ(reports.find(GameName(file->path)), std::string::npos) << file->path << " is named after all";
    }
}

std::vector<DamageShard> EveryDamageShard() {
    std::vector<DamageShard> all;
    for (const DamagedLevel& level : {kStory, kArena, kRace, kDogfight, kHub, kStart})
        for (Damage damage : {Damage::Cut, Damage::Corrupt, Damage::Missing})
            for (int shard = 0; shard < level.shards; ++shard) all.push_back({damage, shard, level});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Robustness, SampleWorldDamaged, ::testing::ValuesIn(EveryDamageShard()),
                         [](const ::testing::TestParamInfo<DamageShard>& info) {
                             const char* name = info.param.damage == Damage::Cut       ? "Cut"
                                                : info.param.damage == Damage::Corrupt ? "Corrupt"
                                                                                       : "Missing";
                             return info.param.level.name + std::string(name) + std::to_string(info.param.shard);
                         });

}  // namespace
