/*
 * Checks movie playback from the token list down to the frame loop. The first cases feed
 * ZeFmvPlayV lists it must refuse and read the captured reports, so no movie is needed. The tile
 * and wait cases work on zeroed structs with sums that can be followed by hand. The fixtures then
 * play synthetic movies through the null video back end, where callbacks and counters shared at
 * file level show how far the loop got. FmvWindow adds a headless window to FmvPlay, so that a
 * close message or the quit flag can end a play early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/pc/dsplay_bink.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/videotiles.h"
#include "engine/pc/zefmv.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/video.h"
#include "platform/video/video_null.h"
#include "program_window.h"
#include "support/capture.h"

namespace {

TEST(FmvTokens, OrdinalSuffixes) {
    const struct {
        int position;
        const char* text;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {10, "10th"},   {11, "11th"},
                 {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"},   {23, "23rd"},   {101, "101st"},
                 {111, "111th"}, {112, "112th"}, {113, "113th"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::to_string(c.position) + ZeFmvOrdinalSuffix(c.position), c.text);
}

// Plays a list of accepted tokens (0) with an invalid token at the given position.
int PlayWithBadTokenAt(int position, int bad) {
    int t[24];
    // Positions count from 1 and the array from 0: position 3 gives 0, 0, bad, then ZE_FMV_END in
    // the other slots. The end tokens behind the bad one stop a reader that wrongly carries on, so
    // positions up to 23 keep a terminated list.
    for (int i = 0; i < 24; ++i) t[i] = i + 1 < position ? 0 : i + 1 == position ? bad : ZE_FMV_END;
    return ZeFmvPlayV(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14],
                      t[15], t[16], t[17], t[18], t[19], t[20], t[21], t[22], t[23]);
}

TEST(FmvTokens, AnInvalidTokenIsReportedWithItsPosition) {
    ReportCapture reports;
    const struct {
        int position;
        int token;
        const char* text;
    } cases[] = {{1, 11, "Invalid 1st token '11' for ZeFmvPlayV"},  {2, -1, "Invalid 2nd token '-1' for ZeFmvPlayV"},
                 {3, 11, "Invalid 3rd token '11' for ZeFmvPlayV"},  {4, 12, "Invalid 4th token '12' for ZeFmvPlayV"},
                 {11, 99, "Invalid 11th token '99' for ZeFmvPlayV"}, {12, 99, "Invalid 12th token '99' for ZeFmvPlayV"},
                 {13, 99, "Invalid 13th token '99' for ZeFmvPlayV"}, {21, 99, "Invalid 21st token '99' for ZeFmvPlayV"}};
    for (const auto& c : cases) {
        // Cleared for each case, because the counts below must cover a single call.
        reports.Clear();
        EXPECT_EQ(PlayWithBadTokenAt(c.position, c.token), 0);
        EXPECT_EQ(reports.Count(c.text), 1) << reports.All();
        EXPECT_EQ(reports.Count("ZeFmvPlayV"), 1) << "reading ends at the bad token: " << reports.All();
    }
}

TEST(FmvTokens, ValuesOfIgnoredTokensAreSkipped) {
    ReportCapture reports;
    // 4, 5 and 6 take one value and 8 two; values that look like tokens must not be read as tokens.
    EXPECT_EQ(ZeFmvPlayV(4, 11, 5, 12, 6, 13, 8, 14, 15, 3, 9, 10, 0, 77, ZE_FMV_END), 0);
    // Positions count tokens, not arguments: 4, 5, 6, 8, 3, 9, 10 and 0 are the first eight, so 77
    // is the 9th token although it is the 14th argument.
    EXPECT_EQ(reports.Count("Invalid 9th token '77' for ZeFmvPlayV"), 1) << reports.All();
}

TEST(VideoTiles, LayoutOf640By480In256PixelTiles) {
    VideoTileImage image = {};
    image.bytesPerPixel = 4;
    ASSERT_TRUE(VideoTilesLayout(&image, 640, 480, 256));
    // 640 * 4 bytes give the pitch. 640 is 2 * 256 + 128 and 480 is 256 + 224. The edge width 128
    // stays as it is, while the edge height 224 grows to 256. With the edge column and row that
    // makes 3 * 2 tiles.
    EXPECT_EQ(image.pitch, 2560);
    EXPECT_EQ(image.fullAcross, 2);
    EXPECT_EQ(image.fullDown, 1);
    EXPECT_EQ(image.remainderX, 128);
    EXPECT_EQ(image.remainderY, 224);
    EXPECT_EQ(image.edgeWidth, 128);
    EXPECT_EQ(image.edgeHeight, 256);
    ASSERT_EQ(image.tileCount, 6);
    VideoTile tiles[6];
    // The caller supplies the tile array, so the layout must come first to give tileCount. The
    // ASSERT on 6 keeps the placing step from running with a count that the array was not sized
    // for.
    image.tiles = tiles;
    VideoTilesPlace(&image);
    // {x, y, width, height, texture width, texture height}, row by row.
    const int expected[6][6] = {{0, 0, 256, 256, 256, 256},   {256, 0, 256, 256, 256, 256},
                                {512, 0, 128, 256, 128, 256}, {0, 256, 256, 224, 256, 256},
                                {256, 256, 256, 224, 256, 256}, {512, 256, 128, 224, 128, 256}};
    for (int i = 0; i < 6; ++i) {
        const VideoTile& t = tiles[i];
        EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height, t.textureWidth, t.textureHeight}),
                  (std::vector<int>(expected[i], expected[i] + 6)))
            << "tile " << i;
    }
}

TEST(VideoTiles, LayoutPitchAndEdgesRoundUp) {
    VideoTileImage image = {};
    image.bytesPerPixel = 3;
    ASSERT_TRUE(VideoTilesLayout(&image, 100, 37, 32));
    EXPECT_EQ(image.pitch, 304);  // 300 rounded up to a multiple of 16
    // 100 is 3 * 32 + 4, and 4 is already a power of two; 37 is 32 + 5, and 5 goes up to 8.
    EXPECT_EQ(image.edgeWidth, 4);
    EXPECT_EQ(image.edgeHeight, 8);  // remainder 5
    EXPECT_EQ(image.tileCount, 4 * 2);
    // The same struct is laid out again, so the edge sizes 4 and 8 of the first layout must be
    // reset, not kept.
    ASSERT_TRUE(VideoTilesLayout(&image, 512, 256, 256));  // no remainders: no edge tiles
    EXPECT_EQ(image.edgeWidth, 0);
    EXPECT_EQ(image.tileCount, 2);
}

TEST(VideoTiles, LayoutRefusesBadSizes) {
    ReportCapture reports;
    VideoTileImage image = {};
    image.bytesPerPixel = 4;
    // Each call spoils one argument: the tile size twice, then the width, then the height. One
    // report per refusal makes the four counted at the end.
    EXPECT_FALSE(VideoTilesLayout(&image, 640, 480, 200));
    EXPECT_FALSE(VideoTilesLayout(&image, 640, 480, 8));
    EXPECT_FALSE(VideoTilesLayout(&image, 0, 480, 256));
    EXPECT_FALSE(VideoTilesLayout(&image, 640, 5000, 256));
    EXPECT_EQ(reports.Count("VideoTilesOpen"), 4);
}

TEST(VideoDisplay, WaitGathersMicrosecondsAndSleepsWholeMilliseconds) {
    VideoDisplay display = {};
    VideoDisplayWait(&display, 500);
    VideoDisplayWait(&display, 500);
    EXPECT_EQ(display.waitedMicroseconds, 1000);  // 1,000 is not yet enough to sleep
    // The struct began zeroed, so the wait itself has filled in the counter's frequency.
    EXPECT_GT(display.counterFrequency, 0);
    VideoDisplayWait(&display, 500);  // 1,500: sleeps 1 ms and keeps the half millisecond
    EXPECT_EQ(display.waitedMicroseconds, 500);
    EXPECT_GE(display.waitCorrection, -1000);  // the overrun of the sleep, paid back by the next waits
    display.waitCorrection = 2000;
    // The 500 left over plus 2,000 make 2,500. Taking off the correction leaves 500, which is
    // under the sleeping limit, so the whole sum stays gathered.
    VideoDisplayWait(&display, 2000);  // 2,500 less 2,000 overrun: not due
    EXPECT_EQ(display.waitedMicroseconds, 2500);
}

}  // namespace

namespace {

// The callback takes no arguments, so its count and its answer have to live outside it. SetUp
// resets both for each test.
int s_calls = 0;
int s_answer = 0;
int CountingCallback() {
    ++s_calls;
    return s_answer;
}

// Movies of the null video back end's synthetic kind, found by name under a scratch data folder.
class FmvPlay : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.File("user").c_str());
        dir.Write("movies/intro.bik", "any bytes: the synthetic movie plays whatever the file");
        // A failed ASSERT in SetUp skips the test body, so no test plays on another back end;
        // TearDown still runs.
        ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
        // The third value is the number of frames: 4 here, 1000 in FmvWindow.
        PlatVideoSyntheticMovie movie = {16, 16, 4, 0, 1000, 1, 0, 0};
        PlatVideoNullSetMovie(&movie);
        s_calls = 0;
        s_answer = 0;
    }
    // The movie, the back end and both roots outlast the fixture object, so they are put back here
    // before the scratch folder object is destroyed.
    void TearDown() override {
        PlatVideoNullSetMovie(nullptr);
        PlatBackEndSelect(PLAT_VIDEO, nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    TempDir dir;
    ReportCapture reports;
};

TEST_F(FmvPlay, PlaysTheNamedMovieWithItsCallbackToTheEnd) {
    // The list names a .pss with a backslash while the file on disk is movies/intro.bik, so this
    // also covers the change of extension and separator.
    EXPECT_EQ(ZeFmvPlayV(ZE_FMV_CALLBACK, CountingCallback, ZE_FMV_NAME, "movies\\intro.pss", ZE_FMV_END), 1)
        << reports.All();
    EXPECT_GE(s_calls, 3);  // after every pass but the last, which draws frame 4 and ends
    EXPECT_EQ(ZeFmvMovieSkipped(), 0);
}

TEST_F(FmvPlay, TakesTheGamesListWithItsIgnoredTokens) {
    int cursor = 0, end = 0;
    // Reads as 2 with the name, 3, 4 with the value 3, 7 with the callback, 10, 0, 8 with two
    // addresses, and 1 as the end.
    EXPECT_EQ(ZeFmvPlayV(2, "movies\\intro.pss", 3, 4, 3, 7, CountingCallback, 10, 0, 8, &cursor, &end, 1), 1)
        << reports.All();
    EXPECT_GE(s_calls, 3);
}

TEST_F(FmvPlay, CallbackOneStopsTheMovieAndTwoMarksItSkipped) {
    s_answer = ZE_FMV_CALLBACK_STOP;
    // A movie stopped by its callback still returns 1; 0 is for a movie that did not play.
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 2, "movies\\intro", 1), 1);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(ZeFmvMovieSkipped(), 0);

    // The count runs on across calls, so it is reset before the second movie.
    s_calls = 0;
    s_answer = ZE_FMV_CALLBACK_SKIPPED;
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 2, "movies\\intro", 1), 1);
    EXPECT_GE(s_calls, 3);  // the movie goes on to its end
    EXPECT_EQ(ZeFmvMovieSkipped(), 1);

    s_answer = 0;
    EXPECT_EQ(ZeFmvPlayV(2, "movies\\intro", 1), 1);
    EXPECT_EQ(ZeFmvMovieSkipped(), 0);  // cleared by the next call
}

TEST_F(FmvPlay, ExtensionIsReplacedOnlyInTheFileName) {
    dir.Write("Movies.V2/Intro.bik", "x");
    // The only dot in this name belongs to the folder; cutting there would lose the file name. The
    // file was also written with capitals, so the search must ignore case.
    EXPECT_EQ(ZeFmvPlayV(2, "movies.v2\\intro", 1), 1) << reports.All();
    // Only the last extension goes, giving intro.old.bik. Cutting at the first dot of the file
    // name would find Intro.bik and return 1.
    EXPECT_EQ(ZeFmvPlayV(2, "movies.v2\\intro.old.pss", 1), 0);
    EXPECT_TRUE(reports.Has("cannot find the movie \"movies.v2\\intro.old.bik\"")) << reports.All();
}

TEST_F(FmvPlay, NoMovieEndsTheCallAtOnce) {
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 2, "movies\\absent.pss", 1), 0);
    EXPECT_TRUE(reports.Has("cannot find the movie \"movies\\absent.bik\""));
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 1), 0);  // no name
    // The file still exists, but the back end now has no movie to give, so the failure moves from
    // finding to opening.
    PlatVideoNullSetMovie(nullptr);
    reports.Clear();
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 2, "movies\\intro.pss", 1), 0);
    EXPECT_TRUE(reports.Has("cannot open")) << reports.All();
    EXPECT_EQ(s_calls, 0);
}

}  // namespace

namespace {

HWND s_window = nullptr;
int ClosingCallback() {
    // Posting only queues the message, so the callback returns normally and the close waits for
    // the player's message pump. The test for exactly 2 posts it once.
    if (++s_calls == 2) PostMessageA(s_window, WM_CLOSE, 0, 0);
    return 0;
}

// A movie of a second's frames in a headless window that the user closes while it plays.
class FmvWindow : public FmvPlay {
protected:
    void SetUp() override {
        // The base must run first: it selects the back end and sets the short movie, which the
        // longer one then replaces.
        FmvPlay::SetUp();
        PlatVideoSyntheticMovie movie = {16, 16, 1000, 0, 1000, 1, 0, 0};
        PlatVideoNullSetMovie(&movie);
        ASSERT_NO_FATAL_FAILURE(ProgramWindowCreate(&s_window));
        // A flag left at 1 would end the movie before its first callback.
        ze_quit_flag = 0;
    }
    void TearDown() override {
        PlatWindowShutdown();
        PlatHeadlessSet(0);
        ze_quit_flag = 0;
        FmvPlay::TearDown();
    }
};

TEST_F(FmvWindow, ClosingTheWindowEndsTheMovie) {
    EXPECT_EQ(ZeFmvPlayV(7, ClosingCallback, 2, "movies\\intro.pss", 1), 1);
    EXPECT_EQ(s_calls, 2);  // the pump after the second call took the close
    EXPECT_EQ(ze_quit_flag, 1);
}

TEST_F(FmvWindow, AQuittingProgramEndsTheMovieAtItsFirstPass) {
    ze_quit_flag = 1;
    // Returns 1 even so, because the movie was opened and a frame shown.
    EXPECT_EQ(ZeFmvPlayV(7, CountingCallback, 2, "movies\\intro.pss", 1), 1);
    EXPECT_EQ(s_calls, 0);  // the first frame is shown, then the loop ends
}

}  // namespace
