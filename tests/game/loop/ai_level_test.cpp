// A headless run of a story level over a data folder holding its ".ai2" file: the load names the file
// and its counts; a missing or corrupt file is reported once and the run goes on.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/zeconsole.h"
#include "platform/paths.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"

namespace {

constexpr int LEVEL_C01_A = 2;  // "levels\chapter01\c01_a"
const char* const AI_FILE = "levels/chapter01/ai/c01_a.ai2";
const char* const AI_NAME = "levels\\chapter01\\ai\\c01_a.ai2";

class AILevelRunTest : public GameRunTest {
protected:
    int Run() {
        GameRunOptions options;
        options.frames = 60;
        options.currentLevel = LEVEL_C01_A;
        return RunGameHeadless(options);
    }
    // Reports about the AI file other than the file layer's own open traces.
    int AIReports(const ReportCapture& capture) const {
        return capture.Count(std::string("AISysLoadLevel: ") + AI_NAME);
    }
};

TEST_F(AILevelRunTest, TheLevelsAIDataIsLoadedAndNamedInTheLog) {
    dir.Write(AI_FILE, Ai2Write(Ai2SampleLevel(14)).bytes);
    ReportCapture capture;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(capture.Has(std::string(AI_NAME) + ": version 14, 2 paths, 2 trigger areas, 2 locators, 2 characters"))
        << capture.All();
    EXPECT_EQ(AIReports(capture), 1);  // the trace alone
    EXPECT_FALSE(capture.Has("AISysBufferAlloc"));
}

TEST_F(AILevelRunTest, AMissingOrCorruptFileIsReportedOnceAndTheRunGoesOn) {
    ReportCapture capture;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(capture.Count(std::string(AI_NAME) + " not found"), 1);

    Ai2File corrupt = Ai2Write(Ai2SampleLevel(14));
    corrupt.PutShort("p0.n2.cnx0", 99);
    dir.Write(AI_FILE, corrupt.bytes);
    capture.Clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(AIReports(capture), 1);
    EXPECT_TRUE(capture.Has("connection number: out of range"));
}

}  // namespace
