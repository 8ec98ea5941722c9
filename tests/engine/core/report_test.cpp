#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zefile_pc.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "platform/paths.h"
#include "support/capture.h"

namespace {

// Each test gets its own user folder and a fresh log.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatUserRootSet(dir.Path().c_str());
        ZeConsoleEchoSet(0);
        ZeConsoleCreate(1);
        ZeTraceFilterSet(nullptr);
    }
    void TearDown() override {
        ZeConsoleDestroy();
        ZeTraceFilterSet(nullptr);
        ZeConsoleEchoSet(~0u);
        PlatUserRootSet(nullptr);
    }
    std::string Log() const { return TempDir::Read(dir.File("Log.txt")); }
    TempDir dir;
};

TEST_F(ReportTest, LogStartsWithBanner) { EXPECT_EQ(Log(), "-- Log Started --\n\n"); }

TEST_F(ReportTest, EachChannelWritesItsLineLayout) {
    ZeTraceAt("zefile", 12)("x %d", 5);
    ZeWarningAt("zefile", 7)("ZeFileOpen - size seek failed - retrying");
    ZeErrorAt("zedat", 3)("ZeDatFileOpen - No free dat handles");
    ZeConsoleD3DWarning("d3dSetTexture", "D3DERR_INVALIDCALL", "Invalid call");
    EXPECT_EQ(Log(),
              "-- Log Started --\n\n"
              "ZEDEBUG: x 5 - File: zefile - Line: 12\r\n"
              "ZEWARNING: ZeFileOpen - size seek failed - retrying - File: zefile - Line: 7\r\n"
              "ZEERROR: File: zedat\nLine: 3\n\nDescription: ZeDatFileOpen - No free dat handles\r\n"
              "ZED3DWARNING: d3dSetTexture, DirectDescription: D3DERR_INVALIDCALL, Invalid call\r\n");
}

// Quiet drops every report and console line before it is made (the fuzz build runs quiet).
TEST_F(ReportTest, QuietDropsReportsUntilItIsTurnedOff) {
    ReportCapture capture;
    ZeConsoleQuietSet(1);
    ZeTraceAt("zefile", 1)("dropped");
    ZeWarningAt("zefile", 2)("dropped");
    ZeErrorAt("zedat", 3)("dropped");
    ZeConsoleD3DWarning("dropped", "D3DERR_INVALIDCALL", "Invalid call");
    ZeConsoleQuietSet(0);
    ZeErrorAt("zedat", 4)("kept");
    EXPECT_FALSE(capture.Has("dropped"));
    EXPECT_EQ(Log(), "-- Log Started --\n\nZEERROR: File: zedat\nLine: 4\n\nDescription: kept\r\n");
}

// Lines reported before the log opens (the options') are written to it after the banner once it opens;
// a console made without a log drops them.
TEST_F(ReportTest, LinesHeldBeforeTheLogOpensAreWrittenAfterItsBanner) {
    ZeConsoleDestroy();
    ZeConsoleHoldEarlyLines();
    ZeWarningAt("zeoptions", 7)("ZeOptionsParse - unknown option \"-bogus\" skipped");
    ZeConsoleCreate(1);
    ZeTraceAt("pcapi", 9)("after");
    const std::string log = Log();
    EXPECT_EQ(log.find("-- Log Started --\n\n"
                       "ZEWARNING: ZeOptionsParse - unknown option \"-bogus\" skipped - File: zeoptions - Line: 7\r\n"),
              0u)
        << log;
    EXPECT_NE(log.find("ZEDEBUG: after - File: pcapi - Line: 9\r\n"), std::string::npos) << log;
    // Held lines are written once; a create without logging drops what it holds.
    ZeConsoleDestroy();
    ZeConsoleHoldEarlyLines();
    ZeWarningAt("zeoptions", 7)("held");
    ZeConsoleCreate(0);
    ZeConsoleDestroy();
    ZeConsoleCreate(1);
    EXPECT_EQ(Log().find("held"), std::string::npos) << Log();
}

// A long run's log keeps its start and its newest lines, so it cannot fill a disk: here with a head of
// 300 bytes and a tail of 400, over 1,000 lines of about 40 bytes. The file holds the banner and the first
// whole lines, one line saying how many bytes were dropped (exactly those of the lines missing), then the
// newest lines in order up to the last, every one whole.
TEST_F(ReportTest, ALongLogKeepsItsStartAndItsNewestLines) {
    constexpr int kHead = 300, kTail = 400, kLines = 1000;
    ZeConsoleDestroy();
    ZeConsoleLogLimitsSet(kHead, kTail);
    ZeConsoleCreate(1);
    ZeConsoleLogLimitsSet(0, 0);
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        ZeTraceAt("f", i)("line %04d", i);
        lines.push_back("ZEDEBUG: line " + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) +
                        " - File: f - Line: " + std::to_string(i) + "\r\n");
    }
    const std::string log = Log();
    const std::string banner = "-- Log Started --\n\n";
    ASSERT_EQ(log.compare(0, banner.size(), banner), 0) << log;
    EXPECT_LE(log.size(), size_t(kHead + 160 + 2 * kTail)) << log;
    // The head: lines from the first on, up to the drop line.
    size_t at = banner.size();
    int next = 0;
    while (next < kLines && log.compare(at, lines[next].size(), lines[next]) == 0) at += lines[next++].size();
    EXPECT_GT(next, 0) << log;
    EXPECT_LE(at, size_t(kHead)) << log;
    const size_t dropEnd = log.find("\r\n", at);
    ASSERT_NE(dropEnd, std::string::npos) << log;
    const std::string drop = log.substr(at, dropEnd + 2 - at);
    // The newest lines: the rest of the file, in order up to the last.
    const std::string rest = log.substr(dropEnd + 2);
    int first = kLines;
    for (size_t tail = 0; first > 0 && tail < rest.size();) tail += lines[--first].size();
    std::string expected;
    for (int i = first; i < kLines; ++i) expected += lines[i];
    ASSERT_EQ(rest, expected) << log;
    EXPECT_GE(rest.size(), size_t(kTail) - lines.back().size()) << log;
    size_t droppedBytes = 0;
    for (int i = next; i < first; ++i) droppedBytes += lines[i].size();
    EXPECT_EQ(drop, "-- " + std::to_string(droppedBytes) +
                        " bytes of lines dropped here: the log keeps the start of the run and its newest lines --\r\n");
}

TEST_F(ReportTest, TraceFilterDropsOtherSourcesButNeverErrorsOrWarnings) {
    ZeTraceFilterSet("zefpar");
    ReportCapture capture;
    ZeTraceAt("src/engine/core/zefile.cpp", 1)("dropped");
    ZeTraceAt("src/engine/core/zefpar.cpp", 2)("kept");
    ZeWarningAt("src/engine/core/zefile.cpp", 3)("warning kept");
    ZeErrorAt("src/engine/core/zefile.cpp", 4)("error kept");
    EXPECT_FALSE(capture.Has("dropped"));
    EXPECT_TRUE(capture.Has("ZEDEBUG: kept"));
    EXPECT_TRUE(capture.Has("warning kept"));
    EXPECT_TRUE(capture.Has("error kept"));
    // The filter is case-sensitive.
    ZeTraceFilterSet("ZEFPAR");
    ZeTraceAt("src/engine/core/zefpar.cpp", 5)("upper");
    EXPECT_FALSE(capture.Has("upper"));
}

TEST_F(ReportTest, OverlongMessageIsCutToTheSharedBuffer) {
    ReportCapture capture;
    std::string text(5000, 'a');
    ZeTraceAt("zefile", 1)("%s", text.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0],
              "ZEDEBUG: " + std::string(ZE_REPORT_MESSAGE_SIZE - 1, 'a') + " - File: zefile - Line: 1\r\n");
}

TEST_F(ReportTest, FailedLogCreateWarnsAndReportingGoesOn) {
    ZeConsoleDestroy();
    // A file where the folder should be: the log cannot be created there.
    std::string blocker = dir.Write("blocker", "x");
    PlatUserRootSet(blocker.c_str());
    ReportCapture capture;
    ZeConsoleCreate(1);
    EXPECT_TRUE(capture.Has("ZEWARNING: failed to create log file!!"));
    ZeErrorAt("f", 1)("still reported");
    EXPECT_TRUE(capture.Has("still reported"));
}

// A log on a full disk (every write of the file fails): the failure is said once on standard error, and
// reporting goes on.
TEST_F(ReportTest, ALogThatCannotBeWrittenSaysSoOnceOnStandardError) {
    ZeConsoleDestroy();
    ReportCapture capture;
    testing::internal::CaptureStderr();
    ZePcFileFailSet(ZE_PC_FAIL_WRITE, -1);
    ZeConsoleCreate(1);
    for (int i = 0; i < 3; ++i) ZeErrorAt("f", i)("line %d", i);
    ZePcFileFailSet(ZE_PC_FAIL_WRITE, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string news = "cannot be written";
    size_t count = 0;
    for (size_t at = said.find(news); at != std::string::npos; at = said.find(news, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << said;
    EXPECT_TRUE(said.find("the log file Log.txt cannot be written (is the disk full?)") != std::string::npos) << said;
    EXPECT_EQ(capture.Count("line "), 3);
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A log write that fails and reports (the log's handle is no longer open): the report is not written back
// into the log, which would recurse without end; it goes to standard error, and every line still reaches
// the listener.
TEST_F(ReportTest, AReportFromAFailingLogWriteDoesNotComeBackIntoTheLog) {
    ZeFileClose(ZeConsoleGet()->log);  // behind the console's back
    const std::string logBefore = Log();
    ReportCapture capture;
    testing::internal::CaptureStderr();
    ZeErrorAt("f", 1)("first line");
    ZeConsoleD3DWarning("d3dSetTexture", "D3DERR_INVALIDCALL", "Invalid call");
    ZeTraceAt("f", 3)("third line");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capture.Count("first line"), 1);
    EXPECT_EQ(capture.Count("d3dSetTexture"), 1);
    EXPECT_EQ(capture.Count("third line"), 1);
    EXPECT_FALSE(capture.Has("is not open")) << capture.All();
    EXPECT_EQ(Occurrences(said, "ZeFileWrite - file "), 3u) << said;
    EXPECT_EQ(Occurrences(said, "cannot be written"), 1u) << said;
    EXPECT_EQ(Log(), logBefore);
}

// The same while another thread reports: a direct console line whose log write reports takes the
// reporters' lock from inside the console's output, the other thread's report takes them the other way
// round. With one lock neither waits on the other.
TEST_F(ReportTest, ReportsFromAFailingLogWriteOnTwoThreadsDoNotDeadlock) {
    ZeFileClose(ZeConsoleGet()->log);
    ReportCapture capture;
    testing::internal::CaptureStderr();
    enum { kLines = 300 };
    std::thread reporter([] {
        for (int i = 0; i < kLines; ++i) ZeErrorAt("worker", i)("worker line %d", i);
    });
    for (int i = 0; i < kLines; ++i) ZeConsoleD3DWarning("main line", "D3DERR_INVALIDCALL", "Invalid call");
    reporter.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capture.Count("worker line"), kLines);
    EXPECT_EQ(capture.Count("main line"), kLines);
    EXPECT_EQ(Occurrences(said, "ZeFileWrite - file "), size_t(2 * kLines));
}

}  // namespace
