// The scripts' scheduled sounds: start delays, repeats at most once a frame, the queue's limit and its
// emptying, and the script row that fills it.
#include <string>
#include <vector>

#include "actors/gameai/gameaiactions.h"
#include "frontend/audio/audio_fixture.h"

namespace {

class SfxSchedule : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(Start({{"DoorOpen", "door", ""}, {"Other", "other", ""}}), 1);
        SfxSampleSet all{};
        for (int row = 0; row < AUDIO_FILE_ROWS; ++row) SfxSampleSetAdd(&all, row);
        ZeSoundLoadSampleSet(all.words, SFX_SAMPLE_SET_WORDS);
        SfxScheduleClear();
        FrameTime = 0.125f;  // exact in binary: the delays below count whole frames
    }
    void TearDown() override {
        SfxScheduleClear();
        AudioTest::TearDown();
    }
    // Runs the frames; the frames (from 1) on which a new play started.
    std::vector<int> PlayedFrames(int frames) {
        std::vector<int> played;
        for (int frame = 1; frame <= frames; ++frame) {
            const ZeSoundVoice* before = LastVoice();
            const uint32_t serial = before ? before->serial : 0;
            SfxGameStep();
            const ZeSoundVoice* after = LastVoice();
            if (after && (!before || after->serial != serial)) played.push_back(frame);
            StopVoices();
        }
        return played;
    }
    // Runs the script row with the words.
    static int Row(std::vector<std::string> words) {
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        return GameAIActPlaySfx(nullptr, nullptr, nullptr, args.data(), int(args.size()), 1, FrameTime);
    }
};

TEST_F(SfxSchedule, PlaysStartAfterTheDelayAndRepeatAtMostOnceAFrame) {
    SfxPlayScheduled("DoorOpen", 0.0f, 3, 0.5f, nullptr);
    EXPECT_EQ(PlayedFrames(16), (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(SfxScheduledCount(), 0);

    SfxPlayScheduled("DoorOpen", 0.25f, 1, 0.0f, nullptr);
    EXPECT_EQ(PlayedFrames(4), (std::vector<int>{2}));
    // A repeat delay of 0 plays once a frame, never several times in one.
    SfxPlayScheduled("DoorOpen", 0.0f, 3, 0.0f, nullptr);
    EXPECT_EQ(PlayedFrames(5), (std::vector<int>{1, 2, 3}));
    // Nothing is queued for an unknown name or a count below 1.
    SfxPlayScheduled("Nothing", 0.0f, 1, 0.0f, nullptr);
    SfxPlayScheduled("DoorOpen", 0.0f, 0, 0.0f, nullptr);
    SfxPlayScheduled("DoorOpen", 0.0f, -2, 0.0f, nullptr);
    EXPECT_EQ(SfxScheduledCount(), 0);
}

TEST_F(SfxSchedule, AFullQueueDropsAndReportsAndTheQueueEmptiesWhenAllSoundsStop) {
    ReportCapture reports;
    for (int i = 0; i < SFX_SCHEDULED_MAX; ++i) SfxPlayScheduled("DoorOpen", 5.0f, 1, 0.0f, nullptr);
    EXPECT_EQ(SfxScheduledCount(), SFX_SCHEDULED_MAX);
    EXPECT_FALSE(reports.Has("dropped"));
    SfxPlayScheduled("Other", 5.0f, 1, 0.0f, nullptr);
    EXPECT_EQ(SfxScheduledCount(), SFX_SCHEDULED_MAX);
    EXPECT_EQ(reports.Count("dropped"), 1);
    AudioStopAll();
    EXPECT_EQ(SfxScheduledCount(), 0);
}

TEST_F(SfxSchedule, TheScriptRowPlaysAtAPositionOnlyWhenAllThreeCoordinatesAreGiven) {
    // The listener is at the origin; y 16 is beyond the far distance, where a positioned sound is silent.
    EXPECT_EQ(Row({"name=DoorOpen", "x=0", "y=16"}), 1);
    EXPECT_EQ(PlayedFrames(1), (std::vector<int>{1}));
    Row({"name=DoorOpen", "x=0", "y=16", "z=0"});
    EXPECT_EQ(SfxScheduledCount(), 1);
    EXPECT_TRUE(PlayedFrames(1).empty());
    // Start delay, play count and repeat delay.
    Row({"name=DoorOpen", "playcount=2", "repdelay=0.5", "startdelay=0.25"});
    EXPECT_EQ(PlayedFrames(12), (std::vector<int>{2, 6}));
    // A count that is no integer plays once; a bare "name" is no name.
    Row({"name=DoorOpen", "playcount=1e30"});
    EXPECT_EQ(SfxScheduledCount(), 1);
    SfxScheduleClear();
    Row({"name", "playcount=2"});
    EXPECT_EQ(SfxScheduledCount(), 0);
}

}  // namespace
