// The game audio in a headless run of the program over a data folder with the audio files: the titles
// level's music steady on its piece at the options' music volume, heard in both channels, and the global
// samples held.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/zeconsole.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zesound.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/audio_files.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"

namespace {

constexpr int kFrames = 240;
constexpr int16_t kLeft = 6000, kRight = 2000;

class AudioRun : public GameRunTest {};

TEST_F(AudioRun, TheTitlesMusicPlaysSteadyAndTheGlobalSamplesAreHeld) {
    const std::vector<AudioCfgSample> samples = {
        {"WipeScreen", "wipe", "global"}, {"MenuBack", "menuback", "global"}, {"Later", "later", ""}};
    AudioFilesWrite(dir.Path(), AudioConfigText(samples, {}), AudioBankImage(samples));
    AudioStreamPairWrite(dir.Path(), MusicTrackTable[0].name, MusicTrackTable[1].name, kLeft, kRight);

    ReportCapture capture;
    FlowRecorder recorder;
    bool checked = false;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || frame != kFrames - 1) return;
        checked = true;
        EXPECT_EQ(MusicCurrentState(), MUSIC_STEADY);
        EXPECT_EQ(MusicCurrentPiece(), 0);
        const int track = MusicState.track;
        EXPECT_EQ(ZeSoundStreamStatus(track), 1);
        EnterCriticalSection(&ZeSoundDevice.lock);
        // The titles' level value A is 8: the music plays at 0.8 of its row's volume, -1.94 dB.
        EXPECT_EQ(ZeSoundDevice.streams[track].volume, -194);
        LeaveCriticalSection(&ZeSoundDevice.lock);
        ZeSoundUpdateStreams();
        int16_t out[2 * 64];
        PlatSoundMix(ZeSoundDevice.dsound, out, 64);
        EXPECT_NEAR(out[2 * 40], kLeft * 0.8f, kLeft / 100);
        EXPECT_NEAR(out[2 * 40 + 1], kRight * 0.8f, kRight / 100);
        for (const char* name : {"WipeScreen", "MenuBack"}) {
            const int row = static_cast<int>(AudioSampleTable[SfxFindByName(name)].flags & SFX_FILE_MASK);
            EXPECT_EQ(ZeSoundDevice.samples[row].loaded, 1) << name;
        }
        const int later = static_cast<int>(AudioSampleTable[SfxFindByName("Later")].flags & SFX_FILE_MASK);
        EXPECT_EQ(ZeSoundDevice.samples[later].loaded, 0);
    };
    GameRunOptions options;
    options.frames = kFrames;
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_TRUE(checked);
    for (const std::string& line : capture.Lines()) {
        const bool audioFile = line.find("Audio") != std::string::npos || line.find(".wav") != std::string::npos;
        EXPECT_FALSE(audioFile && line.find("cannot open") != std::string::npos) << line;
        EXPECT_EQ(line.find("sound failed to load"), std::string::npos) << line;
    }
}

// A story level of the first chapter starts its quiet piece (its music word), the level's rows set at
// its start.
TEST_F(AudioRun, TheFirstStoryLevelStartsItsQuietPiece) {
    AudioFilesWrite(dir.Path(), AudioConfigText({{"WipeScreen", "wipe", "global"}}, {}), AudioBankImage({}));
    AudioStreamPairWrite(dir.Path(), MusicTrackTable[14].name, MusicTrackTable[15].name, kLeft, kRight);

    FlowRecorder recorder;
    bool checked = false;
    constexpr int kStoryFrames = 120;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || frame != kStoryFrames - 1) return;
        checked = true;
        EXPECT_EQ(MusicCurrentState(), MUSIC_STEADY);
        EXPECT_EQ(MusicCurrentPiece(), 14);
        EXPECT_EQ(DynamicMusicLevel.dynamicRow, 0);
        EXPECT_EQ(DynamicMusicLevel.ambienceRow, 2);
    };
    GameRunOptions options;
    options.frames = kStoryFrames;
    options.currentLevel = 2;
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
