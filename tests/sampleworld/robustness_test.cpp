// The sample world played over copies of itself with one file damaged at a time: every file of the
// world cut short, corrupted and missing in turn. The game never crashes (the sanitizers watch every
// read), a missing file it opens is reported by name, and the run either goes on or ends with an error
// report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "game/loop/game_run.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"

namespace {

enum class Damage { Cut, Corrupt, Missing };

constexpr int LEVEL_C01_A = 2;
constexpr int FRAMES = 20;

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

class SampleWorldDamaged : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        files = SampleWorldFiles();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), files));
    }
    int Play() const {
        GameRunOptions options;
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        options.frames = FRAMES;
        options.currentLevel = LEVEL_C01_A;
        return RunGameHeadless(options);
    }
    void Put(const SampleWorldFile& file, const std::string& bytes) const { data.Write(file.path, bytes); }

    TempDir data, user;
    std::vector<SampleWorldFile> files;
};

TEST_P(SampleWorldDamaged, EveryFile) {
    const Damage damage = GetParam();
    // The clean run: what the game opens, and that it plays without an error.
    std::string opened;
    {
        ReportCapture clean;
        ASSERT_EQ(Play(), 0) << clean.All();
        ASSERT_FALSE(clean.Has("ZEERROR")) << clean.All();
        opened = Lower(clean.All());
    }
    for (const SampleWorldFile& file : files) {
        SCOPED_TRACE(file.path);
        switch (damage) {
            case Damage::Cut: Put(file, Cut(file.bytes)); break;
            case Damage::Corrupt: Put(file, Corrupt(file.bytes)); break;
            case Damage::Missing: ASSERT_EQ(std::remove(data.File(file.path).c_str()), 0); break;
        }
        ReportCapture capture;
        const int result = Play();
        const std::string reports = Lower(capture.All());
        if (result != 0) {
            EXPECT_TRUE(capture.Has("ZEERROR")) << "the run failed without saying why\n" << capture.All();
        }
        const std::string name = GameName(file.path);
        if (damage == Damage::Missing && opened.find(name) != std::string::npos) {
            EXPECT_NE(reports.find(name), std::string::npos) << "the missing file is not named\n" << capture.All();
        }
        Put(file, file.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Robustness, SampleWorldDamaged,
                         ::testing::Values(Damage::Cut, Damage::Corrupt, Damage::Missing),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             switch (info.param) {
                                 case Damage::Cut: return "Cut";
                                 case Damage::Corrupt: return "Corrupt";
                                 default: return "Missing";
                             }
                         });

}  // namespace
