/*
 * Checks the WAV reader on small files built in memory and written to a temporary folder that
 * stands as the data root. The fixture holds one reader, which the tests open, read and seek, and
 * which is closed after each test. Samples are ramps whose values equal their indexes, so a value
 * read back shows where the reader stood. The tests cover reading to the end and rewinding,
 * seeking by time, and refusing malformed files with a report.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/pc/zewavloader.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/wav.h"

namespace {

class WavReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir_.Path().c_str());
        PlatUserRootSet(dir_.File("user").c_str());
    }
    void TearDown() override {
        ZeWavClose(&reader_);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // Shrinks the result to the bytes delivered, so a short read at the end of the data shows as
    // fewer samples; the reader must still return S_OK there.
    std::vector<int16_t> ReadSamples(uint32_t count) {
        std::vector<int16_t> samples(count);
        uint32_t got = 0;
        EXPECT_EQ(ZeWavRead(&reader_, samples.data(), count * 2, &got), S_OK);
        samples.resize(got / 2);
        return samples;
    }

    TempDir dir_;
    ZeWavReader reader_ = {};
};

std::vector<int16_t> Ramp(int count) {
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i);
    return samples;
}

TEST_F(WavReaderTest, ReadsFormatAndDataThroughTheSystemsNames) {
    // An odd-sized chunk before the data is skipped with its pad byte.
    dir_.Write("Audio/_Music/Piece_L.wav",
               WavRiff(WavChunk("fmt ", WavFormatBody(2, 44100, 16)) + WavChunk("LIST", "abc") +
                       WavChunk("data", Pcm16(Ramp(8)))));
    ASSERT_EQ(ZeWavOpen(&reader_, "AUDIO\\_music\\piece_l.WAV"), S_OK);  // any case, "\\" separators
    EXPECT_EQ(reader_.format.nChannels, 2);
    // 44,100 frames of 2 channels at 2 bytes each: 176,400 bytes a second.
    EXPECT_EQ(reader_.format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(ZeWavDataSize(&reader_), 16u);
    EXPECT_EQ(ReadSamples(5), (std::vector<int16_t>{0, 1, 2, 3, 4}));
    // Only 3 of the 8 samples are left, so the read comes back short.
    EXPECT_EQ(ReadSamples(5), (std::vector<int16_t>{5, 6, 7}));
    EXPECT_TRUE(ReadSamples(5).empty());
    EXPECT_EQ(ZeWavRewind(&reader_), S_OK);
    EXPECT_EQ(ReadSamples(2), (std::vector<int16_t>{0, 1}));
}

TEST_F(WavReaderTest, SeekByTimeSkipsWholeFramesInsideTheData) {
    // 1,000 Hz mono 16-bit: 2,000 bytes a second.
    dir_.Write("seek.wav", WavImage(1, 1000, 16, Pcm16(Ramp(1000))));
    ASSERT_EQ(ZeWavOpen(&reader_, "seek.wav"), S_OK);
    ReportCapture reports;
    // 0.25 s of 2,000 bytes a second is 500 bytes, which is sample 250.
    EXPECT_EQ(ZeWavSeekTime(&reader_, 0.25f), S_OK);
    EXPECT_TRUE(reports.Has("Starting Offset thing"));
    EXPECT_EQ(ReadSamples(1), (std::vector<int16_t>{250}));
    // 500 bytes skipped and 2 read.
    EXPECT_EQ(reader_.bytesLeft, 2000u - 502u);
    // Seeks count from the current position, so the next sample is still 251, not 0.
    EXPECT_EQ(ZeWavSeekTime(&reader_, 0.0005f), S_OK);  // one byte: not half a frame
    EXPECT_EQ(ReadSamples(1), (std::vector<int16_t>{251}));
    EXPECT_EQ(ZeWavSeekTime(&reader_, 5.0f), S_OK);  // past the end: nothing left, nothing beyond the data
    EXPECT_EQ(reader_.bytesLeft, 0u);
    EXPECT_TRUE(ReadSamples(1).empty());

    ZeWavClose(&reader_);
    EXPECT_EQ(ZeWavSeekTime(&reader_, 1.0f), CO_E_NOTINITIALIZED);

    // A memory source is not moved.
    const std::string image = WavImage(1, 1000, 16, Pcm16(Ramp(10)));
    ASSERT_EQ(ZeWavOpenMemory(&reader_, image.data(), static_cast<int32_t>(image.size())), S_OK);
    // 0.002 s would be 4 bytes, or sample 2, if the seek moved; sample 0 shows it did not.
    EXPECT_EQ(ZeWavSeekTime(&reader_, 0.002f), S_OK);
    EXPECT_EQ(ReadSamples(1), (std::vector<int16_t>{0}));
}

TEST_F(WavReaderTest, DamagedFilesAreReportedAndRefused) {
    const std::string format = WavChunk("fmt ", WavFormatBody(1, 22050, 16));
    const std::string data = WavChunk("data", Pcm16(Ramp(4)));
    std::string floatFormat = WavFormatBody(1, 22050, 16);
    // The format tag is the body's first field, low byte first; 3 marks IEEE float, where PCM is
    // 1.
    floatFormat[0] = 3;
    std::string wrongAverage = WavFormatBody(1, 22050, 16);
    // Byte 8 is the low byte of the average bytes per second: 44,100 (0xAC44) becomes 44,032
    // (0xAC00), which disagrees with the rate and sample size.
    wrongAverage[8] = 0;
    struct Case {
        const char* what;
        std::string bytes;
        const char* report;
    };
    const Case cases[] = {
        {"not RIFF", "RIFX" + WavRiff(format + data).substr(4), "not a RIFF WAVE"},
        {"too short", "RIFF", "not a RIFF WAVE"},
        {"RIFF size past the file", WavRiff(format + data, 1000), "does not fit"},
        {"chunk past the file", WavRiff(format + WavChunk("data", Pcm16(Ramp(4)), 9999)), "runs past the end"},
        {"truncated data", WavRiff(format + data).substr(0, 50), "does not fit"},
        {"short format", WavRiff(WavChunk("fmt ", WavFormatBody(1, 22050, 16).substr(0, 14)) + data), "too short"},
        {"float samples", WavRiff(WavChunk("fmt ", floatFormat) + data), "is not played"},
        {"inconsistent rate", WavRiff(WavChunk("fmt ", wrongAverage) + data), "is not played"},
        {"no data", WavRiff(format), "no data chunk"},
        {"no format", WavRiff(data), "no format chunk"},
    };
    for (const Case& c : cases) {
        dir_.Write("bad.wav", c.bytes);
        ReportCapture reports;
        EXPECT_EQ(ZeWavOpen(&reader_, "bad.wav"), E_FAIL) << c.what;
        EXPECT_TRUE(reports.Has(c.report)) << c.what << ": " << reports.All();
        // The next case opens the same reader without closing it, so a refused open must itself
        // leave no file and no data size behind.
        EXPECT_EQ(reader_.file, nullptr) << c.what;
        EXPECT_EQ(ZeWavDataSize(&reader_), 0u) << c.what;
    }
    ReportCapture reports;
    EXPECT_EQ(ZeWavOpen(&reader_, "missing.wav"), E_FAIL);
    EXPECT_TRUE(reports.Has("cannot open missing.wav"));
}

}  // namespace
