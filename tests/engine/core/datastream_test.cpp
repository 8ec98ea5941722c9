/*
 * Checks the data stream calls by writing and reading whole files through temporary data and user
 * folders. The calls take no handle: they share one open stream and its error state, so each test
 * opens, transfers and closes in that order. An error is sticky until the stream is closed, where
 * it turns the result to 0, and the next open starts without it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/datastream.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zefile_pc.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "support/capture.h"

namespace {

std::string Bytes(int size) {
    std::string bytes(size, 0);
    // Adding i / 4096 keeps blocks distinct: i * 13 alone repeats every 256 bytes, but byte 0 is 0
    // and byte 4096 is 1, so a block repeated or skipped shows up.
    for (int i = 0; i < size; ++i) bytes[i] = (char)(i * 13 + i / 4096);
    return bytes;
}

class DataStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        ZeConsoleInstallPlatformHook();
        // The source outlives a test, and OneStreamAtATime leaves it on the host.
        DataStreamSetSource(DATASTREAM_SOURCE_FILES);
    }
    void TearDown() override {
        // Some tests end with their stream open, which would make the next test's open return 0.
        DataStreamClose();
        ZePcFileFailSet(ZE_PC_FAIL_WRITE, 0);
        PlatReportHookSet(nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    TempDir data;
    TempDir user;
    ReportCapture capture;
};

TEST_F(DataStreamTest, WritesFlushBlocksAndReadsRefillThem) {
    const std::string raw = Bytes(9000);
    ASSERT_EQ(DataStreamOpen("editor\\placement.dat", 1), 1);
    DataStreamWriteInt(-2);
    // Values too wide are cut to their low bits: 0x12345 is stored as 45 23, 0x1FF as FF.
    DataStreamWriteShort(0x12345);
    DataStreamWriteByte(0x1FF);
    DataStreamWrite(raw.data(), (int)raw.size());
    float pi = 3.25f;
    DataStreamWrite(&pi, 4);
    EXPECT_EQ(DataStreamClose(), 1);

    std::string file = TempDir::Read(user.File("editor/placement.dat"));
    ASSERT_EQ(file.size(), 4u + 2 + 1 + 9000 + 4);
    EXPECT_EQ(file.substr(0, 7), std::string("\xFE\xFF\xFF\xFF\x45\x23\xFF", 7));

    ASSERT_EQ(DataStreamOpen("EDITOR/Placement.dat", 0), 1);
    EXPECT_EQ(DataStreamReadInt(), -2);
    EXPECT_EQ(DataStreamReadShort(), 0x2345);
    EXPECT_EQ(DataStreamReadByte(), 255);
    std::string back(9000, 0);
    EXPECT_EQ(DataStreamRead(back.data(), 9000), 9000);
    EXPECT_EQ(back, raw);
    EXPECT_EQ(DataStreamReadFloat(), 3.25f);
    EXPECT_EQ(DataStreamError(), 0);
    EXPECT_EQ(DataStreamClose(), 1);
}

TEST_F(DataStreamTest, ReadingTenThousandBytesCrossesTwoBlockEnds) {
    const std::string raw = Bytes(12000);
    data.Write("ai.bin", raw);
    ASSERT_EQ(DataStreamOpen("ai.bin", 0), 1);
    std::string got(10000, 0);
    EXPECT_EQ(DataStreamRead(got.data(), 10000), 10000);
    EXPECT_EQ(got, raw.substr(0, 10000));
    char next[4];
    DataStreamRead(next, 4);
    EXPECT_EQ(std::string(next, 4), raw.substr(10000, 4));
    EXPECT_EQ(DataStreamRead(next, 0), 0);
    EXPECT_EQ(DataStreamRead(next, -5), 0);
}

TEST_F(DataStreamTest, TheEndOfTheDataIsAnErrorNotAHangOrStaleBytes) {
    for (int size : {0, 10, 4096, 4100, 8192}) {
        const std::string raw = Bytes(size);
        data.Write("short.bin", raw);
        ASSERT_EQ(DataStreamOpen("short.bin", 0), 1) << size;
        // The 'x' fill proves that the read itself zeroes the 50 bytes it cannot supply.
        std::string got(size + 50, 'x');
        EXPECT_EQ(DataStreamRead(got.data(), size + 50), size);
        EXPECT_EQ(got.substr(0, size), raw);
        EXPECT_EQ(got.substr(size), std::string(50, 0)) << size;
        EXPECT_NE(DataStreamError(), 0);
        EXPECT_EQ(DataStreamReadInt(), 0);
        EXPECT_EQ(DataStreamClose(), 0);
    }
    EXPECT_TRUE(capture.Has("DataStreamRead - read past the end of the data"));
}

TEST_F(DataStreamTest, OneStreamAtATime) {
    data.Write("a.bin", "abcd");
    EXPECT_EQ(DataStreamOpen("missing.bin", 0), 0);
    ASSERT_EQ(DataStreamOpen("a.bin", 0), 1);
    // The refused open leaves the first stream in place, so the write below reaches a read stream
    // and sets its error.
    EXPECT_EQ(DataStreamOpen("a.bin", 0), 0);
    EXPECT_TRUE(capture.Has("DataStreamOpen - a stream is already open"));
    DataStreamWriteInt(1);  // not a write stream
    EXPECT_NE(DataStreamError(), 0);
    EXPECT_EQ(DataStreamClose(), 0);
    DataStreamSetSource(DATASTREAM_SOURCE_HOST);
    ASSERT_EQ(DataStreamOpen("A.BIN", 0), 1);
    EXPECT_EQ(DataStreamError(), 0);
    EXPECT_EQ(DataStreamReadInt(), 0x64636261);
    EXPECT_EQ(DataStreamClose(), 1);
}

TEST_F(DataStreamTest, AFailedWriteKeepsTheOldFile) {
    user.Write("stuff/general.ptl", "old");
    ASSERT_EQ(DataStreamOpen("stuff\\general.ptl", 1), 1);
    // 5000 bytes exceed one 4096-byte block, so a flush meets the single armed failure before the
    // close. Later writes could succeed, yet the close must still return 0 and keep "old".
    const std::string raw = Bytes(5000);
    ZePcFileFailSet(ZE_PC_FAIL_WRITE, 1);
    DataStreamWrite(raw.data(), (int)raw.size());
    EXPECT_NE(DataStreamError(), 0);
    EXPECT_EQ(DataStreamClose(), 0);
    EXPECT_EQ(TempDir::Read(user.File("stuff/general.ptl")), "old");
}

}  // namespace
