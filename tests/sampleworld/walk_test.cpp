// The sample world played headless with scripted input: what a player sees happen, checked on the game's
// own records as the frames go by.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actors/gameobject.h"
#include "engine/pc/zesound.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "game/camera/gamecamera.h"
#include "game/objects/objectsounds.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/winuser.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

constexpr int LEVEL_C01_A = 2;

// Counts the coin sounds the level objects start, keeps the names of those the sample world's audio
// configuration lacks, and plays every sound as the game does.
ObjectSoundServices s_gameSounds;
int s_coinSounds = 0;
std::vector<std::string> s_unconfiguredSounds;
void CountingPlayByName(const char* name, const float* position) {
    if (std::string(name) == "TamoSingle") ++s_coinSounds;
    if (SfxFindByName(name) < 0) s_unconfiguredSounds.push_back(name);
    s_gameSounds.playByName(name, position);
}

class SampleWorldRun : public SampleWorldGame {
protected:
    // Runs the level with the pads script; onStep sees every flow note (a "Frame" note after each frame).
    int Run(int level, int frames, const std::string& pads, const std::function<void(const std::string&, int)>& onStep,
            const char* levelOption = nullptr) {
        FlowRecorder recorder;
        recorder.onStep = onStep;
        return SampleWorldGame::Run(frames, pads, levelOption, level);
    }
};

// Player 1 holds W (forward) from frame 30 to frame 600. The door over the start opens as the level
// starts and stays open; the character runs along +z through it, collects the coin on the way, climbs
// the ramp at the ramp's height and stands on the platform, stopped by the wall.
TEST_F(SampleWorldRun, PlayerOneWalksThroughTheDoorOverTheCoinUpTheRamp) {
    const Story& s = STORY;
    ZeVec3 startPos{}, endPos{};
    bool started = false, doorOpenEarly = false;
    int rampSamples = 0, coinsCollected = 0, framesOffTheRail = 0, framesOffTheRailCamera = 0;
    float worstRampError = 0.0f;
    ZeVec3 startEye{}, endEye{}, endForward{};
    uint32_t collected = 0;
    ReportCapture capture;
    s_gameSounds = ObjectSounds;
    s_coinSounds = 0;
    s_unconfiguredSounds.clear();
    ObjectSounds.playByName = CountingPlayByName;
    const int result =
        Run(LEVEL_C01_A, 640, "30 key 0x11 down\n600 key 0x11 up\n", [&](const std::string& step, int value) {
            if (step == "PickupCollected") ++coinsCollected;
            if (step != "Frame") return;
            const GameObject* p = PlayerSlots[0];
            if (!p) return;
            if (value == 25) {
                started = true;
                startPos = p->pos;
                startEye = GameCamera->eye;
            }
            // The character rides sock 0 the whole way and the camera follows it on the rail.
            if (value >= 25) {
                if (p->railPos.sock != 0) ++framesOffTheRail;
                if (GameCamera->mode != CAMERA_MODE_RAILS || GameCamera->railPos.sock != 0) ++framesOffTheRailCamera;
            }
            if (value == 60) {
                const LevelObject* door = FindLevelObject(WorldInfo, "door01");
                doorOpenEarly = door && (door->flags & LOF_FINISHED);
            }
            // On the ramp (away from its ends, where the feet meet the floor or the platform's edge).
            if (p->pos.z > s.rampStartZ + 1.0f && p->pos.z < s.rampEndZ - 1.0f) {
                const float expected = (p->pos.z - s.rampStartZ) / (s.rampEndZ - s.rampStartZ) * s.platformHeight;
                worstRampError = std::max(worstRampError, std::fabs(p->pos.y - expected));
                ++rampSamples;
            }
            endPos = p->pos;
            endEye = GameCamera->eye;
            endForward = GameCamera->forward;
            collected = p->control.collected;
        });
    ObjectSounds = s_gameSounds;
    ASSERT_EQ(result, 0) << capture.All();
    ASSERT_TRUE(started) << "no player character by frame 25\n" << capture.All();
    EXPECT_NEAR(startPos.z, s.start.z, 0.5f);
    EXPECT_TRUE(doorOpenEarly) << "the door over the start did not open";
    EXPECT_GE(coinsCollected, 1);
    EXPECT_GT(collected, 0u) << "the coin counter did not go up";
    EXPECT_EQ(s_coinSounds, coinsCollected) << "a coin's sound for each coin";
    EXPECT_GT(rampSamples, 30);
    EXPECT_LT(worstRampError, 0.3f) << "the character left the ramp's surface";
    EXPECT_GT(endPos.z, s.rampEndZ) << "the character did not get past the ramp";
    EXPECT_LT(endPos.z, s.wallZ) << "the character went through the wall";
    EXPECT_NEAR(endPos.y, s.platformHeight, 0.1f) << "the character is not standing on the platform";
    EXPECT_NEAR(endPos.x, s.start.x, 0.5f);
    EXPECT_EQ(framesOffTheRail, 0) << "the character left the camera rail";
    EXPECT_EQ(framesOffTheRailCamera, 0) << "the camera left its rail";
    // The camera stays behind the character (the camera spline's distance back) and looks along +z.
    EXPECT_NEAR(startEye.z, startPos.z - s.cameraBack, 1.0f);
    EXPECT_NEAR(endEye.z, endPos.z - s.cameraBack, 1.0f);
    EXPECT_GT(endForward.z, 0.5f);
    EXPECT_TRUE(s_unconfiguredSounds.empty()) << s_unconfiguredSounds.front();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

// Player 1 walks forward and jumps (J): the jump and the landing are heard, each from a voice of its own
// configured sample, and no sound the level asks for is missing from the world's audio configuration.
TEST_F(SampleWorldRun, TheJumpAndTheLandingAreHeard) {
    const char* const names[] = {"Jump", "FS_JLandS"};
    int rows[2] = {-1, -1};
    std::set<int> heardRows;
    bool jumped = false;
    ReportCapture capture;
    const std::string pads = "30 key 0x11 down\n90 key 0x24 down\n94 key 0x24 up\n200 key 0x11 up\n";
    const int result = Run(LEVEL_C01_A, 240, pads, [&](const std::string& step, int) {
        if (step != "Frame" || !PlayerSlots[0]) return;
        if (PlayerSlots[0]->controlPtr && PlayerSlots[0]->controlPtr->jumpState) jumped = true;
        for (int i = 0; i < 2; ++i) {
            const int sample = SfxFindByName(names[i]);
            rows[i] = sample < 0 ? -1 : static_cast<int>(AudioSampleTable[sample].flags & SFX_FILE_MASK);
        }
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices)
            if (voice.buffer) heardRows.insert(voice.sample);
    });
    ASSERT_EQ(result, 0) << capture.All();
    ASSERT_TRUE(jumped) << "the character did not jump";
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(rows[i], 0) << names[i] << " is not configured";
        EXPECT_TRUE(heardRows.count(rows[i])) << names[i] << " was not heard";
    }
    EXPECT_FALSE(capture.Has("not found")) << capture.All();
    EXPECT_FALSE(capture.Has("LevelSfxListBuild - no sound")) << capture.All();
}

// Player 1 walks left (A) to the pad, then forward (W) onto it: its trigger opens the locked door.
TEST_F(SampleWorldRun, StandingOnThePadOpensTheLockedDoor) {
    const Story& s = STORY;
    bool lockedAtFirst = false, openAtEnd = false;
    int fired = 0;
    ZeVec3 endPos{};
    ReportCapture capture;
    // About 4 units a second once running: left to x = -6, then forward to z = 0.
    const std::string pads = "30 key 0x1e down\n112 key 0x1e up\n112 key 0x11 down\n190 key 0x11 up\n";
    const int result = Run(LEVEL_C01_A, 330, pads, [&](const std::string& step, int value) {
        if (step == "DoorTriggerFired") ++fired;
        if (step != "Frame" || !PlayerSlots[0]) return;
        const LevelObject* door = FindLevelObject(WorldInfo, "door02");
        if (!door) return;
        if (value == 20) lockedAtFirst = (door->flags & LOF_LOCKED) != 0;
        openAtEnd = (door->flags & LOF_FINISHED) != 0;
        endPos = PlayerSlots[0]->pos;
    });
    ASSERT_EQ(result, 0) << capture.All();
    EXPECT_TRUE(lockedAtFirst);
    EXPECT_NEAR(endPos.x, s.pad01.x, s.padRange) << "the character did not reach the pad";
    EXPECT_NEAR(endPos.z, s.pad01.z, s.padRange) << "the character did not reach the pad";
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(openAtEnd);
}

// Each cut-scene level plays its cut scene, whole or streamed in parts, and its text leads into the
// story level. The streamed parts load on the background worker, and a part late on a busy machine holds
// the cut scene for as many frames as it takes: the run may take up to 1,200 frames, and ends 30 frames
// into the story level.
TEST_F(SampleWorldRun, TheCutSceneLevelsLeadIntoTheStoryLevel) {
    struct CutSceneLevel {
        const char* name;
        int row;
    };
    constexpr int kFramesIntoTheStoryLevel = 30;
    for (const CutSceneLevel& intro : {CutSceneLevel{"c01_intro", 0}, CutSceneLevel{"c01_intro2", 1}}) {
        SCOPED_TRACE(intro.name);
        std::vector<int> started;
        int storyFrames = -1;  // frames run since the story level started, -1 before
        ReportCapture capture;
        const int result = Run(
            LEVEL_C01_A, 1200, "",
            [&](const std::string& step, int value) {
                if (step == "LevelStart") {
                    started.push_back(value);
                    if (value == LEVEL_C01_A) storyFrames = 0;
                } else if (step == "Frame" && storyFrames >= 0 && ++storyFrames == kFramesIntoTheStoryLevel) {
                    PostQuitMessage(0);  // as the frame limit ends a headless run
                }
            },
            intro.name);
        ASSERT_EQ(result, 0) << capture.All();
        EXPECT_EQ(started, (std::vector<int>{intro.row, LEVEL_C01_A})) << capture.All();
        EXPECT_EQ(capture.Count("CutScene - cut scene"), 2) << "the cut scene's start and end";
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }
}

// The game's own state at the end of a frame: where the players are, what the game counts (the mode's
// frames, the music's state and counters) and what they scored.
struct FrameState {
    int32_t level, mode, modeFrames;
    ZeVec3 positions[2];
    uint32_t collected[2];
    int16_t musicState, musicPiece, musicSettle, musicHold;
    float musicFade, screenFade;

    static FrameState Now() {
        FrameState s{};
        s.level = CurrentLevel;
        s.mode = CurrentMode;
        s.modeFrames = ModeFrameCount;
        for (int i = 0; i < 2; ++i)
            if (const GameObject* p = PlayerSlots[i]) {
                s.positions[i] = p->pos;
                s.collected[i] = p->control.collected;
            }
        s.musicState = MusicState.state;
        s.musicPiece = MusicState.current;
        s.musicSettle = MusicState.settle;
        s.musicHold = MusicState.hold;
        s.musicFade = MusicState.fade;
        s.screenFade = ScreenFade;
        return s;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << "level " << level << " mode " << mode << " mode frames " << modeFrames << " screen fade " << screenFade;
        for (int i = 0; i < 2; ++i)
            out << "; player " << i + 1 << " at (" << positions[i].x << ", " << positions[i].y << ", " << positions[i].z
                << ") collected " << collected[i];
        out << "; music state " << musicState << " piece " << musicPiece << " settle " << musicSettle << " hold "
            << musicHold << " fade " << musicFade;
        return out.str();
    }
    bool operator==(const FrameState& o) const {
        auto same = [](const ZeVec3& a, const ZeVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return level == o.level && mode == o.mode && modeFrames == o.modeFrames && same(positions[0], o.positions[0]) &&
               same(positions[1], o.positions[1]) && collected[0] == o.collected[0] && collected[1] == o.collected[1] &&
               musicState == o.musicState && musicPiece == o.musicPiece && musicSettle == o.musicSettle &&
               musicHold == o.musicHold && musicFade == o.musicFade && screenFade == o.screenFade;
    }
};

// A fixed-step run depends on its inputs alone: two runs with the same pads script give the same state on
// every frame, although the second one's first frames are slow, as on a loaded machine, which gives the
// threads beside the game (sound, background loads) more time per frame.
TEST_F(SampleWorldRun, TwoRunsWithTheSameInputsAgreeFrameByFrame) {
    const std::string pads = "30 key 0x11 down\n120 key 0x24 down\n124 key 0x24 up\n400 key 0x11 up\n";
    constexpr int kFrames = 480;
    std::vector<FrameState> runs[2];
    for (int run = 0; run < 2; ++run) {
        ReportCapture capture;
        runs[run].reserve(kFrames);
        const int result = Run(LEVEL_C01_A, kFrames, pads, [&](const std::string& step, int frame) {
            if (step != "Frame") return;
            if (run == 1 && frame < 30) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runs[run].push_back(FrameState::Now());
        });
        ASSERT_EQ(result, 0) << capture.All();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GT(runs[0].back().positions[0].z, runs[0].front().positions[0].z + 1.0f) << "player 1 did not walk";
    for (size_t frame = 0; frame < runs[0].size(); ++frame)
        ASSERT_TRUE(runs[0][frame] == runs[1][frame])
            << "frame " << frame << ":\n  " << runs[0][frame].Describe() << "\n  " << runs[1][frame].Describe();
}

}  // namespace
