/*
 * Tests the Bink-style movie calls over two back ends: the null one, which plays made-up movies
 * with predictable pixels and samples, and the FFmpeg one, which reads files written by the test.
 * A test picks a back end and, where needed, a movie and a sound system before BinkOpen, then
 * steps with BinkDoFrame and BinkNextFrame and closes the movie. Sound goes to a CaptureOutput,
 * whose limit can be changed during play to imitate a slow or stalled output. Back end, movie and
 * sound system are shared settings, so the fixture resets them around tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "platform/backend.h"
#include "platform/dsound.h"
#include "platform/threads.h"
#include "platform/video.h"
#include "platform/video/video_null.h"
#include "support/capture.h"
#include "support/movie_writer.h"

namespace {

// Collects what a movie's sound output is given; takes at most `accept` frames per write (-1: all).
struct SoundCapture {
    int rate = 0;
    int channels = 0;
    int accept = -1;
    std::vector<int16_t> samples;
};

// Keeps only a pointer to the test's SoundCapture, which must therefore outlive the movie. A
// change to accept counts from the next write.
class CaptureOutput : public BinkSoundOutput {
public:
    explicit CaptureOutput(SoundCapture* capture) : capture_(capture) {}
    int Write(const int16_t* samples, int frames) override {
        // A short return tells the caller how much was taken: with accept at 600, an offer of 1000
        // frames returns 600 and 400 stay with the caller.
        if (capture_->accept >= 0 && frames > capture_->accept) frames = capture_->accept;
        // Frames are counted per time step and samples per channel, so 882 stereo frames append
        // 1764 values.
        capture_->samples.insert(capture_->samples.end(), samples, samples + frames * capture_->channels);
        return frames;
    }

private:
    SoundCapture* capture_;
};

// Has the signature BinkSetSoundSystem expects; the parameter registered there comes back here,
// and the rate and channel count are noted for the test to check.
BinkSoundOutput* OpenCapture(void* parameter, int rate, int channels) {
    SoundCapture* capture = static_cast<SoundCapture*>(parameter);
    capture->rate = rate;
    capture->channels = channels;
    return new CaptureOutput(capture);
}

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        BinkSetSoundSystem(nullptr, nullptr);
    }
    // These settings outlive a test; without the reset the next one would start with this one's
    // movie, back end or sound output.
    void TearDown() override {
        PlatVideoNullSetMovie(nullptr);
        PlatBackEndSelect(PLAT_VIDEO, nullptr);
        BinkSetSoundSystem(nullptr, nullptr);
    }
    // Sets up a silent movie at 1000 pictures a second. A nonzero declared count that differs from
    // frames gives a movie whose header promises more or fewer pictures than it has. An ASSERT
    // that fails here leaves only this helper, not the calling test.
    static void UseSynthetic(uint32_t width, uint32_t height, uint32_t frames, uint32_t declared = 0) {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
        PlatVideoSyntheticMovie movie = {width, height, frames, declared, 1000, 1, 0, 0};
        PlatVideoNullSetMovie(&movie);
    }
    ReportCapture reports;
};

TEST_F(Video, BackEndsAreChosenByNameOrByTheSharedChooser) {
    // Every open starts the chosen back end: headless with nothing named, the null one.
    PlatHeadlessSet(1);
    // A null name withdraws an earlier choice and leaves the decision to the shared chooser.
    PlatBackEndSelect(PLAT_VIDEO, nullptr);
    EXPECT_EQ(BinkOpen("missing.bik", 0), nullptr);
    EXPECT_STREQ(PlatBackEndName(PLAT_VIDEO), "null");
    // A name given by call is taken even headless, and stays when a wrong name follows.
    EXPECT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "ffmpeg"));
    // An unknown name is refused and reported, and must not disturb the choice made just before.
    EXPECT_FALSE(PlatBackEndSelect(PLAT_VIDEO, "quicktime"));
    EXPECT_TRUE(reports.Has("video: there is no back end named \"quicktime\""));
    EXPECT_EQ(BinkOpen("missing.bik", 0), nullptr);
    EXPECT_STREQ(PlatBackEndName(PLAT_VIDEO), "ffmpeg");
    // The log names the back end a movie starts whenever it differs from the one before, as for the others.
    EXPECT_TRUE(reports.Has("video: using the ffmpeg back end")) << reports.All();
    PlatHeadlessSet(0);
}

TEST_F(Video, NullBackEndOpensNoMovieWithoutASyntheticOne) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    EXPECT_EQ(BinkOpen("movies/intro.bik", 0), nullptr);
    EXPECT_TRUE(reports.Has("cannot open \"movies/intro.bik\""));
    // Closing a null movie has to be harmless, so callers need not check a failed open.
    BinkClose(nullptr);
}

TEST_F(Video, SyntheticMovieStepsThroughItsFramesCountedFromOne) {
    UseSynthetic(8, 4, 3);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 8u);
    EXPECT_EQ(movie->height, 4u);
    EXPECT_EQ(movie->frames, 3u);
    uint32_t pixel = 0;
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(movie->frameNum, frame);
        ASSERT_TRUE(BinkDoFrame(movie));
        // After the buffer come its row size in bytes and its row count, then the target position
        // (0, 0), the source position (5, 2), the size 1 x 1 and the surface type.
        ASSERT_TRUE(BinkCopyToBufferRect(movie, &pixel, 4, 1, 0, 0, 5, 2, 1, 1, BINK_SURFACE_32A));
        EXPECT_EQ(pixel, PlatVideoSyntheticPixel(frame, 5, 2));
        // On the third pass there is no further frame, so this call leaves frameNum at 3.
        BinkNextFrame(movie);
    }
    EXPECT_EQ(movie->frameNum, 3u);  // stays on the last frame
    BinkClose(movie);
}

// The movie has 2 pictures but declares 10. Two steps lead to frame 3, where BinkDoFrame finds no
// picture, still succeeds, and lowers frames from 10 to 3. A player loop that compares frameNum
// with frames therefore stops instead of waiting for seven more.
TEST_F(Video, MovieEndingBeforeItsDeclaredCountEndsAtTheCurrentFrame) {
    UseSynthetic(4, 4, 2, 10);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    BinkNextFrame(movie);
    BinkNextFrame(movie);
    EXPECT_TRUE(BinkDoFrame(movie));
    EXPECT_EQ(movie->frameNum, 3u);
    EXPECT_EQ(movie->frames, 3u);
    uint32_t pixel = 0;
    ASSERT_TRUE(BinkCopyToBufferRect(movie, &pixel, 4, 1, 0, 0, 1, 1, 1, 1, BINK_SURFACE_32A));
    EXPECT_EQ(pixel, PlatVideoSyntheticPixel(2, 1, 1));  // the last picture stays
    EXPECT_TRUE(reports.Has("the movie ended at frame 2 of the 10"));
    BinkClose(movie);
}

TEST_F(Video, DeclaredSizesOutOfBoundsFailTheOpen) {
    struct Case {
        PlatVideoSyntheticMovie movie;
        const char* report;
    };
    // Each row spoils one value of an otherwise acceptable movie: width, height, frame count, and
    // a frame rate that is zero or too high.
    const Case cases[] = {
        {{5000, 16, 1, 0, 25, 1, 0, 0}, "declares a picture of 5000 x 16"},
        {{16, 0, 1, 0, 25, 1, 0, 0}, "declares a picture of 16 x 0"},
        {{16, 16, 0, 0, 25, 1, 0, 0}, "declares 0 frames"},
        {{16, 16, 1, 0, 0, 1, 0, 0}, "declares a frame rate of 0/1"},
        {{16, 16, 1, 0, 5000, 1, 0, 0}, "declares a frame rate of 5000/1"},
    };
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    for (const Case& c : cases) {
        // Without this a row could pass on a report left by the row before it.
        reports.Clear();
        PlatVideoNullSetMovie(&c.movie);
        EXPECT_EQ(BinkOpen("bad", 0), nullptr) << c.report;
        EXPECT_TRUE(reports.Has(c.report)) << reports.All();
    }
}

TEST_F(Video, CopyConvertsToEverySurfaceType) {
    UseSynthetic(4, 4, 1);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    // Pixel (3, 2) of frame 1 is 0xFF030201: red 3, green 2, blue 1. Use a brighter pixel too.
    const uint32_t source = PlatVideoSyntheticPixel(1, 3, 2);
    // The expected values below are worked out from this pixel, so a change in the synthetic
    // pattern stops the test here.
    ASSERT_EQ(source, 0xFF030201u);
    struct Case {
        uint32_t type;
        int bytes;
        uint32_t expected;
    };
    // The last row adds a copy flag to the type; the flag must change neither the pixel size nor
    // the result. In the 4444 row each colour is below 16 and shifts to 0, which leaves only the
    // alpha bits, 0xF000.
    const Case cases[] = {
        {BINK_SURFACE_32, 4, 0xFF030201u},
        {BINK_SURFACE_32A, 4, 0xFF030201u},
        {BINK_SURFACE_24, 3, 0x030201u},
        {BINK_SURFACE_565, 2, 0x0000u},   // 3 >> 3, 2 >> 2, 1 >> 3 are all 0
        {BINK_SURFACE_555, 2, 0x8000u},   // the X bit is written as 1
        {BINK_SURFACE_5551, 2, 0x8000u},  // opaque
        {BINK_SURFACE_4444, 2, 0xF000u},
        {BINK_SURFACE_32 | BINK_COPY_ALL, 4, 0xFF030201u},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {0};
        ASSERT_EQ(BinkSurfaceBytes(c.type), c.bytes);
        ASSERT_TRUE(BinkCopyToBufferRect(movie, out, 4, 1, 0, 0, 3, 2, 1, 1, c.type)) << c.type;
        uint32_t value = 0;
        // Copies just the bytes of one pixel into a zeroed value, so the low bytes line up on a
        // little-endian machine: 01 02 03 reads as 0x030201.
        memcpy(&value, out, c.bytes);
        EXPECT_EQ(value, c.expected) << "surface type " << (c.type & BINK_SURFACE_TYPE_MASK);
    }
    BinkClose(movie);
}

TEST_F(Video, CopyPacksBrightChannelsIntoSixteenBitTypes) {
    // A white-ish frame: frame 0xF8 on pixel (0xF8, 0xFC) gives red 0xF8, green 0xFC, blue 0xF8.
    UseSynthetic(256, 256, 0xF8);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    // Starts at frame 1, so 247 steps lead to frame 248, which is 0xF8.
    for (int i = 1; i < 0xF8; ++i) BinkNextFrame(movie);
    ASSERT_TRUE(BinkDoFrame(movie));
    uint16_t value = 0;
    ASSERT_TRUE(BinkCopyToBufferRect(movie, &value, 2, 1, 0, 0, 0xF8, 0xFC, 1, 1, BINK_SURFACE_565));
    // 0xF8 >> 3 is 31 and 0xFC >> 2 is 63, the largest values of 5 and 6 bits, so all sixteen bits
    // are set.
    EXPECT_EQ(value, 0xFFFF);
    ASSERT_TRUE(BinkCopyToBufferRect(movie, &value, 2, 1, 0, 0, 0xF8, 0xFC, 1, 1, BINK_SURFACE_555));
    EXPECT_EQ(value, 0xFFFF);
    ASSERT_TRUE(BinkCopyToBufferRect(movie, &value, 2, 1, 0, 0, 0xF8, 0xFC, 1, 1, BINK_SURFACE_4444));
    EXPECT_EQ(value, 0xFFFF);
    BinkClose(movie);
}

TEST_F(Video, CopyClipsToTheFrameAndRefusesRectanglesTheBufferCannotHold) {
    UseSynthetic(10, 6, 1);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    // A 4 x 4 tile at (8, 4) of a 10 x 6 frame: only 2 x 2 pixels exist; the rest stays untouched.
    uint32_t tile[6][4];  // rows 0 and 5 are guards
    memset(tile, 0xAB, sizeof tile);
    // The target starts at row 1 of the array and has 4 rows of 16 bytes, which is 4 pixels each.
    // From column 8 of 10 and row 4 of 6, two columns and two rows remain to copy.
    ASSERT_TRUE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 0, 0, 8, 4, 4, 4, BINK_SURFACE_32A));
    EXPECT_EQ(tile[1][0], PlatVideoSyntheticPixel(1, 8, 4));
    EXPECT_EQ(tile[2][1], PlatVideoSyntheticPixel(1, 9, 5));
    EXPECT_EQ(tile[1][2], 0xABABABABu);
    // This row would show frame row 6, one past the last, so it keeps its fill.
    EXPECT_EQ(tile[3][0], 0xABABABABu);
    EXPECT_EQ(tile[0][0], 0xABABABABu);
    EXPECT_EQ(tile[5][3], 0xABABABABu);

    // Rectangles the buffer cannot hold write nothing.
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 0, 2, 0, 0, 4, 4, BINK_SURFACE_32A));  // too low
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 1, 0, 0, 0, 4, 4, BINK_SURFACE_32A));  // too wide
    // 0xFFFFFFFF plus a width of 2 wraps to 1 in 32 bits and would look as if it fitted; the check
    // has to refuse it all the same.
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 0xFFFFFFFFu, 0, 0, 0, 2, 1, BINK_SURFACE_32A));
    // A negative row size would step backwards out of the buffer, so it is refused too.
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], -16, 4, 0, 0, 0, 0, 1, 1, BINK_SURFACE_32A));
    EXPECT_TRUE(reports.Has("does not fit a buffer of 4 rows of 16 bytes"));
    // The frame's last column is 9; a source starting at 10 has nothing left after clipping, and
    // the call returns false.
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 0, 0, 10, 0, 1, 1, BINK_SURFACE_32A));  // off the frame
    EXPECT_FALSE(BinkCopyToBufferRect(movie, tile[1], 16, 4, 0, 0, 0, 0, 1, 1, 6));
    EXPECT_TRUE(reports.Has("no copy to surface type 6"));
    EXPECT_EQ(tile[1][2], 0xABABABABu);
    EXPECT_EQ(tile[5][0], 0xABABABABu);
    BinkClose(movie);
}

TEST_F(Video, FirstFrameIsDueAtOnceAndTheNextOneAFrameTimeLater) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    // A whole second per frame leaves a slow machine ample time to reach the second BinkWait
    // before frame 2 is due.
    PlatVideoSyntheticMovie slow = {4, 4, 2, 0, 1, 1, 0, 0};  // one frame a second
    PlatVideoNullSetMovie(&slow);
    BinkMovie* movie = BinkOpen("any", 0);
    ASSERT_NE(movie, nullptr);
    // Zero means the frame may be shown now, nonzero that its time has not come.
    EXPECT_EQ(BinkWait(movie), 0);
    BinkNextFrame(movie);
    EXPECT_NE(BinkWait(movie), 0);
    BinkClose(movie);
}

TEST_F(Video, SoundGoesToTheSoundSystemsOutput) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    PlatVideoSyntheticMovie movie = {4, 4, 4, 0, 25, 1, 22050, 2};
    PlatVideoNullSetMovie(&movie);
    SoundCapture capture;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* bink = BinkOpen("any", 0);
    ASSERT_NE(bink, nullptr);
    EXPECT_EQ(capture.rate, 22050);
    EXPECT_EQ(capture.channels, 2);
    // BinkOpen has already decoded frame 1 and passed its sound on, so three steps are enough for
    // all four frames.
    for (int i = 0; i < 3; ++i) {
        BinkNextFrame(bink);
        BinkDoFrame(bink);
    }
    // 4 frames of 22050 / 25 = 882 sound frames each, 2 samples per frame.
    ASSERT_EQ(capture.samples.size(), 4u * 882 * 2);
    // The sample value depends on the frame number, so the two ends show that the sound runs from
    // frame 1 to frame 4.
    EXPECT_EQ(capture.samples.front(), PlatVideoSyntheticSample(1));
    EXPECT_EQ(capture.samples.back(), PlatVideoSyntheticSample(4));
    BinkClose(bink);
}

// Each picture adds 500 frames to a hold of at most 1000. Frame 3 would make it 1500, so frame 1's
// sound goes; frame 4 pushes out frame 2's. The output then takes frames 3 and 4 in one go, 1000
// samples in all.
TEST_F(Video, SoundAnOutputCannotTakeIsHeldAndTheOldestDropped) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    // 1000 Hz mono at 2 frames per second: 500 sound frames per picture; the hold keeps a second (1000).
    PlatVideoSyntheticMovie movie = {4, 4, 4, 0, 2, 1, 1000, 1};
    PlatVideoNullSetMovie(&movie);
    SoundCapture capture;
    capture.accept = 0;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* bink = BinkOpen("any", 0);  // decodes frame 1
    ASSERT_NE(bink, nullptr);
    for (int i = 0; i < 2; ++i) {  // frames 2 and 3: frame 1's sound is dropped
        BinkNextFrame(bink);
        BinkDoFrame(bink);
    }
    EXPECT_TRUE(capture.samples.empty());
    capture.accept = -1;  // the output catches up at frame 4 (frame 2's sound dropped first)
    BinkNextFrame(bink);
    BinkDoFrame(bink);
    ASSERT_EQ(capture.samples.size(), 1000u);
    EXPECT_EQ(capture.samples.front(), PlatVideoSyntheticSample(3));
    EXPECT_EQ(capture.samples.back(), PlatVideoSyntheticSample(4));
    // Sound was dropped twice, yet the report is made only once for the movie.
    EXPECT_EQ(reports.Count("the sound output fell behind"), 1);
    BinkClose(bink);
}

// After the last picture no BinkDoFrame follows, so BinkSoundPlaying itself has to offer the held
// sound again. It returns 1 as long as something is left and 0 once the output has taken
// everything.
TEST_F(Video, SoundHeldAtTheLastPictureIsOfferedUntilTheOutputHasTakenIt) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    PlatVideoSyntheticMovie movie = {4, 4, 2, 0, 2, 1, 1000, 1};  // 500 sound frames per picture
    PlatVideoNullSetMovie(&movie);
    SoundCapture capture;
    capture.accept = 0;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* bink = BinkOpen("any", 0);
    ASSERT_NE(bink, nullptr);
    BinkNextFrame(bink);
    BinkDoFrame(bink);  // the last picture: its sound and frame 1's are held
    EXPECT_EQ(BinkSoundPlaying(bink), 1);
    EXPECT_TRUE(capture.samples.empty());
    capture.accept = 600;
    // 600 of the 1000 held frames go out here and 400 remain, so the answer is still 1; the next
    // call delivers the rest.
    EXPECT_EQ(BinkSoundPlaying(bink), 1);
    capture.accept = -1;
    EXPECT_EQ(BinkSoundPlaying(bink), 0);
    ASSERT_EQ(capture.samples.size(), 1000u);
    EXPECT_EQ(capture.samples.back(), PlatVideoSyntheticSample(2));
    BinkClose(bink);

    // Without a sound track there is nothing to wait for.
    BinkSetSoundSystem(nullptr, nullptr);
    // The synthetic movie is the same as before; with no sound system set there is no output to
    // feed, so the answer is 0 from the start.
    bink = BinkOpen("any", 0);
    EXPECT_EQ(BinkSoundPlaying(bink), 0);
    BinkClose(bink);
}

TEST_F(Video, AnOutputThatPlaysNothingEndsTheSoundWithOneReport) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    PlatVideoSyntheticMovie movie = {4, 4, 1, 0, 2, 1, 1000, 1};
    PlatVideoNullSetMovie(&movie);
    SoundCapture capture;
    capture.accept = 0;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* bink = BinkOpen("any", 0);
    ASSERT_NE(bink, nullptr);
    int passes = 0;
    // The cap makes a sound that never ends fail the test after some five seconds instead of
    // hanging it.
    while (BinkSoundPlaying(bink) && passes < 1000) {
        Sleep(5);
        ++passes;
    }
    EXPECT_LT(passes, 1000);  // about 100 passes of 5 ms: the output has stopped
    // Once given up, the sound stays ended, and asking again adds no second report.
    EXPECT_EQ(BinkSoundPlaying(bink), 0);
    EXPECT_EQ(reports.Count("the sound output played nothing"), 1);
    BinkClose(bink);
}

// Movies written through FFmpeg's encoders and read back through the FFmpeg back end.
class VideoFfmpeg : public Video {
protected:
    void SetUp() override {
        // The base set-up must run first, as it installs the message hook and clears the sound
        // system; the inherited TearDown undoes the back-end choice.
        Video::SetUp();
        ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "ffmpeg"));
    }
    TempDir dir;
};

// The file is named .bik but holds what FFmpeg's encoders wrote, so it opens only if the back end
// goes by the data and not by the extension.
TEST_F(VideoFfmpeg, ReadsAGeneratedMovieByItsContentWhateverItsName) {
    const std::string path = dir.File("intro.bik");
    TestMovie written;
    written.width = 48;
    written.height = 20;
    written.frames = 7;
    written.rate = 30;
    written.soundRate = 8000;
    written.soundChannels = 1;
    // The writer returns an empty string on success; any other text appears in the failure
    // message.
    ASSERT_EQ(WriteTestMovie(path, written), "");
    SoundCapture capture;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* movie = BinkOpen(path.c_str(), 0);
    ASSERT_NE(movie, nullptr) << reports.All();
    EXPECT_EQ(movie->width, 48u);
    EXPECT_EQ(movie->height, 20u);
    EXPECT_EQ(movie->frames, 7u);  // counted: this container stores no frame count
    // Only the quotient is checked, as the same rate can be stored as different fractions, such as
    // 30/1 or 30000/1000.
    EXPECT_EQ((double)movie->frameRate / movie->frameRateDiv, 30.0);
    uint32_t pixels[2] = {};
    for (uint32_t frame = 1; frame <= 7; ++frame) {
        ASSERT_TRUE(BinkDoFrame(movie));
        // Reads the last two pixels of the bottom row of a 48 x 20 picture, where a wrong row size
        // or a lost edge would show.
        ASSERT_TRUE(BinkCopyToBufferRect(movie, pixels, 8, 1, 0, 0, 46, 19, 2, 1, BINK_SURFACE_32));
        EXPECT_EQ(pixels[0], PlatVideoSyntheticPixel(frame, 46, 19)) << "frame " << frame;
        EXPECT_EQ(pixels[1], PlatVideoSyntheticPixel(frame, 47, 19)) << "frame " << frame;
        BinkNextFrame(movie);
    }
    // Playing to the end must not correct the count, which shows that the number found at opening
    // was right.
    EXPECT_EQ(movie->frames, 7u);
    EXPECT_EQ(capture.rate, 8000);
    EXPECT_EQ(capture.channels, 1);
    ASSERT_FALSE(capture.samples.empty());
    EXPECT_EQ(capture.samples.front(), PlatVideoSyntheticSample(1));
    BinkClose(movie);
}

// The sound of a movie runs on past its last picture's packet in the file: a two-second movie's sound is
// played whole once the pictures are done.
TEST_F(VideoFfmpeg, SoundIsPlayedToItsEndAfterTheLastPicture) {
    const std::string path = dir.File("two_seconds.mkv");
    TestMovie written;
    written.frames = 40;
    written.rate = 20;
    written.soundRate = 8000;
    written.soundChannels = 1;
    ASSERT_EQ(WriteTestMovie(path, written), "");
    SoundCapture capture;
    BinkSetSoundSystem(OpenCapture, &capture);
    BinkMovie* movie = BinkOpen(path.c_str(), 0);
    ASSERT_NE(movie, nullptr) << reports.All();
    ASSERT_EQ(movie->frames, 40u);
    for (;;) {
        ASSERT_TRUE(BinkDoFrame(movie));
        // Leaves before BinkNextFrame, so the loop ends with the last picture decoded and only
        // sound left to play.
        if (movie->frameNum == movie->frames) break;
        BinkNextFrame(movie);
    }
    int passes = 0;
    while (BinkSoundPlaying(movie) && passes < 100) ++passes;
    EXPECT_LT(passes, 100);
    // 40 pictures at 20 a second last 2 seconds, and 8000 mono samples a second make 16000.
    ASSERT_EQ(capture.samples.size(), 16000u);  // 2 s at 8000 Hz
    EXPECT_EQ(capture.samples.back(), PlatVideoSyntheticSample(40));
    // Reaching the end of the file is normal, so it must produce neither an error nor a warning.
    EXPECT_EQ(reports.Count("ZEERROR: video:") + reports.Count("ZEWARNING: video:"), 0) << reports.All();
    BinkClose(movie);
}

TEST_F(VideoFfmpeg, TakesTheFrameCountAContainerStores) {
    const std::string path = dir.File("count.avi");
    TestMovie written;
    written.frames = 4;
    written.container = "avi";
    ASSERT_EQ(WriteTestMovie(path, written), "");
    BinkMovie* movie = BinkOpen(path.c_str(), 0);
    ASSERT_NE(movie, nullptr) << reports.All();
    EXPECT_EQ(movie->frames, 4u);
    BinkClose(movie);
}

TEST_F(VideoFfmpeg, MissingDamagedAndTruncatedMoviesAreReportedWithoutACrash) {
    EXPECT_EQ(BinkOpen(dir.File("absent.bik").c_str(), 0), nullptr);
    EXPECT_TRUE(reports.Has("cannot open"));

    reports.Clear();
    const std::string junk = dir.Write("junk.bik", std::string(4096, '\x5A'));
    EXPECT_EQ(BinkOpen(junk.c_str(), 0), nullptr);
    EXPECT_FALSE(reports.Lines().empty());

    // A movie cut in half opens (or is refused) and plays to an end without reading past its data.
    const std::string whole = dir.File("whole.bik");
    TestMovie written;
    written.frames = 12;
    ASSERT_EQ(WriteTestMovie(whole, written), "");
    const std::string bytes = TempDir::Read(whole);
    // Cuts at half the file, seven bytes before its end, and after only 64 bytes, so that data
    // runs out in the middle, at the very end and near the start.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 7, (size_t)64}) {
        const std::string truncated = dir.Write("cut.bik", bytes.substr(0, cut));
        BinkMovie* movie = BinkOpen(truncated.c_str(), 0);
        // Refusing a cut file is as good a result as playing it; only what does open is checked
        // further.
        if (!movie) continue;
        // The written movie has 12 frames, so 100 steps are more than enough; the guard ends the
        // loop if frames is never lowered to the point where the data ran out.
        for (int guard = 0; guard < 100 && movie->frameNum < movie->frames; ++guard) {
            BinkDoFrame(movie);
            BinkNextFrame(movie);
        }
        BinkDoFrame(movie);
        EXPECT_EQ(movie->frameNum, movie->frames);
        BinkClose(movie);
    }
}

}  // namespace

namespace {

// Sends the movie's sound through a DirectSound stream and reads the mixer's output directly, with
// the null sound back end in place of a real device. The sound object is handed to the movie as
// the opener's parameter, so the movie is closed before the object is released.
TEST_F(Video, SoundPlaysThroughTheDirectSoundDevicesMixer) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_SOUND, "null"));
    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
    PlatVideoSyntheticMovie movie = {4, 4, 3, 0, 25, 1, 22050, 2};
    PlatVideoNullSetMovie(&movie);
    BinkSetSoundSystem(BinkOpenDirectSound, sound);
    BinkMovie* bink = BinkOpen("any", 0);  // frame 1's sound goes to the stream
    ASSERT_NE(bink, nullptr);
    int16_t mixed[2 * 32];
    PlatSoundMix(sound, mixed, 32);
    EXPECT_EQ(mixed[0], PlatVideoSyntheticSample(1));
    // 32 stereo frames fill 64 values, so index 63 is the right channel of the last one.
    EXPECT_EQ(mixed[63], PlatVideoSyntheticSample(1));
    BinkClose(bink);
    PlatSoundMix(sound, mixed, 32);  // the stream is gone with the movie
    EXPECT_EQ(mixed[0], 0);
    // A count of 0 shows that the closed movie left no reference to the sound object behind.
    EXPECT_EQ(sound->Release(), 0u);
    // The fixture's TearDown resets only the video back end, so the sound choice has to be
    // withdrawn here.
    PlatBackEndSelect(PLAT_SOUND, nullptr);
}

}  // namespace
