// The sample world as a whole game, through the whole program headless: the start-up screens and the
// titles the way `make run` starts, with every file the loaders look for present (no warning, no error).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/menus/apisave.h"
#include "frontend/menus/menu.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gamestate.h"
#include "support/save_file.h"
#include "frontend/menus/menus.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/render/zetext.h"
#include "actors/combat/bolts.h"
#include "actors/combat/thrown.h"
#include "game/levels/boulder.h"
#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/levels/dogfight.h"
#include "game/levels/racelevels.h"
#include "engine/pc/zesound.h"
#include "frontend/audio/audio.h"
#include "game/objects/force.h"
#include "game/objects/pickups.h"
#include "game/world/levels.h"
#include "sampleworld/layout.h"
#include "engine/pc/pcapi.h"
#include "frontend/hub/shoptables.h"
#include "game/world/gameflow.h"
#include "platform/input/input_null.h"
#include "platform/winuser.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "route_driver.h"
#include "sample_run.h"
#include "support/flowrecorder.h"

namespace {

// A frame as the game found it.
struct GameSample {
    int level = -1;
    int menu = -1;
};

class SampleWorldWholeGame : public SampleWorldGame {
protected:
    void SetUp() override {
        SampleWorldGame::SetUp();
        // Each run's party is its chapter's, not the status an earlier run left at its level end.
        for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
        recorder.onStep = [this](const std::string& step, int) {
            if (step == "Frame") samples.push_back({CurrentLevel, GameMenuOpenId()});
        };
    }
    // The warnings and errors the run reported.
    std::string Reported() const {
        std::string lines;
        for (const std::string& line : capture.Lines())
            if (line.find("ZEWARNING") != std::string::npos || line.find("ZEERROR") != std::string::npos) lines += line;
        return lines;
    }

    FlowRecorder recorder;
    ReportCapture capture;
    std::vector<GameSample> samples;
};

// Frames of the start-up screens (about 410) and of the titles until the menu takes input (3 s).
constexpr int kStartupFrames = 420;
constexpr int kTitleMenuFrames = 200;
constexpr int kBoulderLevel = 103;  // "c15_d"

TEST_F(SampleWorldWholeGame, StartsAtTheStartUpScreensThenTheTitleMenuWithNothingMissing) {
    ASSERT_EQ(Run(kStartupFrames + kTitleMenuFrames, "", nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(recorder.InOrder({"StartupScreensRun", "StartupLegalScene", "StartupMovie", "LevelStart"}));
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back().level, LEVEL_TITLES);
    EXPECT_EQ(samples.back().menu, MENU_ID_TITLE);
}

// Each language's run prints the title menu's items from that language's file (the texts the sample world
// gives each language differ from English for every item but "Video").
TEST_F(SampleWorldWholeGame, TheTitleMenuPrintsTheTextsOfTheLanguageGiven) {
    static std::vector<std::string> printed;
    ZeTextSetListener([](const char* text, float, float, float, int, int, int, int, int, void*) { printed.push_back(text); },
                      nullptr);
    const int items[] = {701, 757, 712, 911, 912, 910};
    for (int language = 0; language < 7; ++language) {
        printed.clear();
        ASSERT_EQ(Run(kStartupFrames + kTitleMenuFrames, "", nullptr, -1, language), 0);
        EXPECT_EQ(Reported(), "") << "language " << language;
        for (int item : items) {
            const std::string text = SampleTextOf(item, language);
            ASSERT_NE(text, "");
            EXPECT_NE(std::find(printed.begin(), printed.end(), text), printed.end())
                << "language " << language << ", text " << item << " \"" << text << "\"";
        }
        if (language > 0) {
            EXPECT_EQ(std::find(printed.begin(), printed.end(), SampleTextOf(701, 0)), printed.end())
                << "language " << language << " printed the English new-game item";
        }
    }
    ZeTextSetListener(nullptr, nullptr);
}

// The first race: drive the craft down the course (W held) and the finish gate is reached within the lap
// time (the next race then loads, the vehicle model again in a new world); stand at the start and the time
// runs out, the race starting again.
TEST_F(SampleWorldWholeGame, TheRaceIsWonByDrivingToTheFinishAndLostByStanding) {
    struct RaceSample {
        int won = 0, finished = 0, timedOut = 0, attempts = 0;
    };
    RaceSample last;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != RACE_LEVEL_COLLAPSE || !WorldInfo || !WorldInfo->race) return;
        last.won |= Race.won;
        last.finished |= WorldInfo->race->mode.finished;
        last.timedOut |= WorldInfo->race->mode.timedOut;
        last.attempts = WorldInfo->race->lapAttempts;
    };
    // 3 s of countdown, then the lap time.
    const int frames = int((3.0f + COURSE.lapTime) / kStep) + 60;
    ASSERT_EQ(Run(frames, "10 key 0x11 down\n", "c04_race1"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(last.won && last.finished);
    EXPECT_FALSE(last.timedOut);
    last = RaceSample{};
    ASSERT_EQ(Run(frames, "", "c04_race1"), 0);
    EXPECT_FALSE(last.won || last.finished);
    EXPECT_EQ(last.attempts, 1) << "the time ran out once and the race started again";
}

// The dogfight: the fighters launch from their flight spline and fly at the player's fighter craft (the
// chapter's party), which fires ahead with K and hits one.
TEST_F(SampleWorldWholeGame, TheDogfightsFightersLaunchAndOneIsShotDown) {
    int mostFlying = 0, hit = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        int flying = 0;
        for (const DogfightFighter& f : WorldInfo->dogfight->fighters) {
            flying += f.active ? 1 : 0;
            hit += f.active && f.damageTimer ? 1 : 0;
        }
        if (flying > mostFlying) mostFlying = flying;
    };
    std::string pads;
    for (int frame = 30; frame < 600; frame += 20)
        pads += std::to_string(frame) + " key 0x25 down\n" + std::to_string(frame + 5) + " key 0x25 up\n";
    ASSERT_EQ(Run(600, pads, "c12_dogfight"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_GE(mostFlying, 2);
    EXPECT_GT(hit, 0);
}

// The fighter craft fires bolts of its own kind: once K is pressed the craft's laser is heard (never before),
// and every bolt it fires is drawn with the fighter levels' bolt and glow, the models the sample world gives
// them. Another kind of bolt sounds like a blaster and is drawn with other models, or none.
TEST_F(SampleWorldWholeGame, TheFighterCraftFiresItsOwnBoltsWithTheirModelsAndSound) {
    constexpr int FIRST_PRESS = 60;
    int heardBefore = 0, heard = 0, boltFrames = 0, otherFrames = 0;
    std::string firstOther;  // where a bolt was first drawn with other models
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo) return;
        const int sample = SfxFindByName("FighterLaser");
        const int row = sample < 0 ? -1 : int(AudioSampleTable[sample].flags & SFX_FILE_MASK);
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices)
            if (voice.buffer && row >= 0 && voice.sample == row) ++(frame <= FIRST_PRESS ? heardBefore : heard);
        ZeSpecial core{}, glow{};
        ZeSpecialFind(WorldInfo->vehicleScene, &core, BOLT_LOOK.fighterLevelPair[0], 0);
        ZeSpecialFind(WorldInfo->vehicleScene, &glow, BOLT_LOOK.fighterLevelPair[1], 0);
        for (int i = 0; i < BOLT_POOL_SIZE; ++i) {
            const Bolt& bolt = BoltPool()[i];
            if (!bolt.active || bolt.shooter != PlayerSlots[0]) continue;
            ++boltFrames;
            const int pair = BoltDrawPair(&bolt);
            const ZeSpecial *drawnCore = GameSpecialSlot(pair), *drawnGlow = GameSpecialSlot(pair + 1);
            if (!core.obj || !glow.obj || !drawnCore || drawnCore->obj.get() != core.obj.get() || !drawnGlow ||
                drawnGlow->obj.get() != glow.obj.get()) {
                if (!otherFrames++) firstOther = "frame " + std::to_string(frame) + ": slots " + std::to_string(pair);
            }
        }
    };
    std::string pads;
    for (int frame = FIRST_PRESS; frame < 240; frame += 30)
        pads += std::to_string(frame) + " key 0x25 down\n" + std::to_string(frame + 5) + " key 0x25 up\n";
    ASSERT_EQ(Run(240, pads, "c12_dogfight"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(heardBefore, 0) << "the craft's laser was heard before K was pressed";
    EXPECT_GT(heard, 0) << "K was pressed and the craft's laser was not heard";
    EXPECT_GT(boltFrames, 0) << "the craft fired no bolt";
    EXPECT_EQ(otherFrames, 0) << "bolts drawn with models other than the fighter levels' "
                              << BOLT_LOOK.fighterLevelPair[0] << " and " << BOLT_LOOK.fighterLevelPair[1]
                              << ", first at " << firstOther;
}

// The boulder section: a ball starts rolling over the level within its first seconds.
TEST_F(SampleWorldWholeGame, TheBoulderSectionRollsABoulder) {
    int mostRolling = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != kBoulderLevel) return;
        int rolling = 0;
        for (int i = 0; i < BOULDERS; ++i) rolling += BoulderPart(i) != nullptr;
        mostRolling = std::max(mostRolling, rolling);
    };
    ASSERT_EQ(Run(300, "", "c15_d"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_GE(mostRolling, 1);
}

// The story levels of the other families: each runs clean from `-level`, shows its feature at a frame and
// ends the run in the level given (c05_f's exit leads through chapter five's outro and status screen to the
// hub).
TEST_F(SampleWorldWholeGame, EachStoryLevelShowsItsFamilysFeature) {
    struct Case {
        const char* name;
        int level;
        int frames;
        const char* pads;
        const char* feature;
        std::function<bool(const std::string& step)> seen;  // called at each step while the level plays
        int last;                                             // the level at the run's last frame
    };
    auto frameOnly = [](bool (*check)()) {
        return [check](const std::string& step) { return step == "Frame" && check(); };
    };
    const Case cases[] = {
        // The leader walks up to the exit door, which opens for good (the level ends 3 s later).
        {"c05_f", 41, 1200, SampleWorldWalkPads, "the exit door opened by the walk",
         frameOnly([] {
             const LevelObject* door = LevelObjectSlots[0];
             return door && door == FindLevelObject(WorldInfo, "exit_door") && (door->flags & LOF_FINISHED) != 0;
         }),
         LEVEL_HUB},
        // The level's thrown objects land as the models of its three specials.
        {"c06_e", 49, 60, "", "the three landing models",
         frameOnly([] { return ForceLandingModels[0] && ForceLandingModels[1] && ForceLandingModels[2]; }), 49},
        // The leader stands in water: ripples splash around it.
        {"c07_e", 58, 60, "", "a ripple splashed", [](const std::string& step) { return step == "RippleSplash"; },
         58},
        // The goal and the boulders' stop are the logic's.
        {"c15_d", kBoulderLevel, 60, "", "the goal pod_a1 and the stop ball_stop",
         frameOnly([] {
             return LevelForceSlots[0] && std::string(LevelForceSlots[0]->name) == "pod_a1" && LevelObjectSlots[0] &&
                    LevelObjectSlots[0] == FindLevelObject(WorldInfo, "ball_stop");
         }),
         kBoulderLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        bool seen = false;
        int last = -1;
        recorder.onStep = [&](const std::string& step, int) {
            if (step == "Frame") last = CurrentLevel;
            if (CurrentLevel == c.level && WorldInfo && c.seen(step)) seen = true;
        };
        ASSERT_EQ(Run(c.frames, c.pads, c.name), 0);
        EXPECT_EQ(Reported(), "");
        EXPECT_TRUE(seen) << c.feature;
        EXPECT_EQ(last, c.last);
    }
}

// Key codes of player 1's default map.
constexpr int kKeyJ = 0x24, kKeyUp = 0x32;  // cross; the d-pad's up (M)
constexpr int kChapterOneStatus = 6;         // "c01_status"

std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 3) + " key " +
           std::to_string(key) + " up\n";
}

// Chapter one's goal: six handles to break, pickup group 0 released once all six are broken.
const char* const kHandles[6] = {"handle_lod4", "handle_lod29", "handle_lod11", "handle_lod31", "handle_lod17",
                                 "handle_lod33"};
constexpr int kKeyD = 0x20, kKeyG = 0x22, kKeyU = 0x16;  // right; the swap to the next character; the special power
constexpr int kGoalGroup = 0;
constexpr int kFacingRight = 16384, kFacingSlack = 1500;  // yaw: +x, within 8 degrees
constexpr int kFiveHeld = 60;                              // frames with five handles broken
constexpr int kKeyS = 0x1F;                                // back
constexpr float kDoorApproach = 2.2f;  // player 1 lets go of back this far short of the coin door

// The handles broken (used up), -1 when the level has not got all six.
int HandlesBroken() {
    int broken = 0;
    for (const char* name : kHandles) {
        const ForceObject* handle = WorldInfo ? ForceObjectFind(WorldInfo, name, nullptr) : nullptr;
        if (!handle) return -1;
        broken += (handle->flags & FOF_USED_UP) ? 1 : 0;
    }
    return broken;
}

// The level's coins of the goal's group that lie in place; those that show and may be taken (none until
// the level releases the group).
int GoalCoins(bool shownOnly) {
    const PickupLists* lists = WorldInfo ? WorldInfo->pickups : nullptr;
    if (shownOnly && !PickupGroupReleased[kGoalGroup]) return 0;
    int coins = 0;
    for (int i = 0; lists && i < PICKUP_LEVEL_RECORDS; ++i) {
        const Pickup& record = lists->records[i];
        coins += record.kind != PICKUP_EMPTY && record.group == kGoalGroup && record.active && record.visible;
    }
    return coins;
}

// Played as it is, the level finds its goal's handles and its coin door in the world's files, keeps the
// goal's coins back, and nothing the loaders look for is missing.
TEST_F(SampleWorldWholeGame, ChapterOnesGoalIsFoundAndHoldsItsCoinsBack) {
    bool found = false;
    int placed = 0, mostShown = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        found = true;
        for (int slot : {0, 1, 2, 3, 4, 5, 12}) found = found && LevelForceSlots[slot] != nullptr;
        placed = GoalCoins(false);
        mostShown = std::max(mostShown, GoalCoins(true));
    };
    ASSERT_EQ(Run(300, "", "c01_a"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(found) << "the level did not find its six handles and its coin door";
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(mostShown, 0);
}

// Player 1 swaps to the party's bladed character, turns right (the six handles in front) and presses the
// special power whenever no force action runs: each press takes the nearest handle left, which breaks
// after its hold. While five are broken the goal's coins stay back; once the sixth breaks both show.
TEST_F(SampleWorldWholeGame, BreakingTheSixHandlesReleasesTheGoalsCoins) {
    const Story& s = STORY;
    bool arrived = false;
    int framesWithFive = 0, shownWithFive = 0, sixthAt = -1, shownAfter = 0;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        const GameObject* player = PlayerSlots[0];
        if (player->typeNumber != s.bladedType) return;
        arrived = arrived || std::abs(player->yaw - kFacingRight) < kFacingSlack;
        const int broken = HandlesBroken();
        const bool forcing = player->controlPtr && player->controlPtr->action == ACTION_FORCE;
        PlatInputNullKeySet(kKeyD, !arrived);
        // A second's pause with five broken before the last.
        const bool pause = broken == 5 && framesWithFive < kFiveHeld;
        PlatInputNullKeySet(kKeyU, arrived && broken >= 0 && broken < 6 && !forcing && !pause);
        if (broken == 5) {
            ++framesWithFive;
            shownWithFive += GoalCoins(true);
        }
        if (broken == 6 && sixthAt < 0) sixthAt = frame;
        if (sixthAt >= 0 && frame > sixthAt + 1) shownAfter = GoalCoins(true);
    };
    const int result = Run(900, Tap(10, kKeyG), "c01_a");
    PlatInputNullKeySet(kKeyD, 0);
    PlatInputNullKeySet(kKeyU, 0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Reported(), "");
    ASSERT_TRUE(arrived) << "player 1 never turned to the handles";
    EXPECT_GE(framesWithFive, kFiveHeld);
    EXPECT_EQ(shownWithFive, 0) << "the goal's coins showed with five handles broken";
    ASSERT_GE(sixthAt, 0) << "the sixth handle was never broken";
    EXPECT_EQ(shownAfter, 2) << "the goal's coins did not show once all six were broken";
}

// The coin door: player 1 swaps to the bladed character, steps back (S) until the door is in reach before
// it, and holds the special power. The door's clip plays through, the door rising, and the level plays the
// door's sound once as the clip passes its frame 35.
TEST_F(SampleWorldWholeGame, TheSpecialPowerLiftsTheCoinDoorWithItsSound) {
    const Story& s = STORY;
    bool arrived = false;
    float lastFrame = 0.0f, risen = 0.0f;
    int heardAt = -1, heardFrames = 0;
    float heardClipFrame = -1.0f;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != kStoryLevel || !PlayerSlots[0] || !WorldInfo) return;
        const GameObject* player = PlayerSlots[0];
        if (player->typeNumber != s.bladedType) return;
        arrived = arrived || player->pos.z <= s.coinDoor.z + kDoorApproach;
        PlatInputNullKeySet(kKeyS, !arrived);
        PlatInputNullKeySet(kKeyU, arrived);
        const ForceObject* door = ForceObjectFind(WorldInfo, "coin_door", nullptr);
        if (!door || !door->anim) return;
        lastFrame = door->anim->time;
        risen = door->anim->matrix.m[3][1] - s.coinDoor.y;
        const int sample = SfxFindByName("CoinDoorRise");
        const int row = sample < 0 ? -1 : int(AudioSampleTable[sample].flags & SFX_FILE_MASK);
        bool heard = false;
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices) heard = heard || (voice.buffer && voice.sample == row);
        if (heard && heardAt < 0) {
            heardAt = frame;
            heardClipFrame = door->anim->time;
        }
        heardFrames += heard;
    };
    const int result = Run(600, Tap(10, kKeyG), "c01_a");
    PlatInputNullKeySet(kKeyS, 0);
    PlatInputNullKeySet(kKeyU, 0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Reported(), "");
    ASSERT_TRUE(arrived) << "player 1 never got to the door";
    EXPECT_GE(lastFrame, s.coinDoorFrames - 1.0f) << "the door's clip did not play through";
    EXPECT_NEAR(risen, s.coinDoorRise, 0.01f);
    ASSERT_GE(heardAt, 0) << "the door's sound was not heard";
    EXPECT_GE(heardClipFrame, 35.0f) << "heard before the door's clip reached frame 35";
}

// The way a player starts: the start-up screens, the title menu, New Game (its first item, J), the hub.
TEST_F(SampleWorldWholeGame, NewGameOnTheTitleMenuGoesToTheHub) {
    const int select = kStartupFrames + kTitleMenuFrames;
    ASSERT_EQ(Run(select + 300, Tap(select, kKeyJ), nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().level, LEVEL_TITLES) << "the frame loop starts with the titles";
    EXPECT_EQ(samples.back().level, LEVEL_HUB);
}

// The same inputs give the same game: two runs of chapter one's story level with the same walk, and of the
// arena, sampled every tenth frame (every object's type, place, health and life, and the level), agree.
TEST_F(SampleWorldWholeGame, TwoRunsWithTheSameInputsAgreeAtEverySampledFrame) {
    struct Sample {
        int frame, level;
        std::vector<float> values;
        bool operator==(const Sample&) const = default;
    };
    std::vector<Sample> runs[2];
    int run = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || value % 10 != 0) return;
        Sample sample{value, CurrentLevel, {}};
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            const GameObject& o = GameObjectTable[i];
            if (!(o.stateFlags & GOS_USED)) continue;
            sample.values.insert(sample.values.end(), {float(i), float(o.typeNumber), o.pos.x, o.pos.y, o.pos.z,
                                                       float(o.health), float(o.lifeState)});
        }
        runs[run].push_back(sample);
    };
    const std::string walk = "30 key 0x11 down\n200 key 0x1e down\n260 key 0x1e up\n300 key 0x25 down\n"
                             "303 key 0x25 up\n400 key 0x11 up\n";
    for (const char* level : {"c01_a", "c09_arena"}) {
        for (run = 0; run < 2; ++run) {
            runs[run].clear();
            ASSERT_EQ(Run(600, walk, level), 0);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size()) << level;
        EXPECT_GE(runs[0].size(), 50u) << level;
        for (size_t i = 0; i < runs[0].size(); ++i)
            ASSERT_TRUE(runs[0][i] == runs[1][i]) << level << ": the runs part at frame " << runs[0][i].frame;
    }
}

// A saved game: slot 0 written as the game writes it, loaded from the title menu ("Load Game" is its current
// item when a save exists), starts in the hub with the saved coins and chapter progress; the same slot cut
// short is marked damaged on the list and refused there (no question is asked, the log names its file), its
// file stays as it was and the titles go on.
TEST_F(SampleWorldWholeGame, TheTitleMenuLoadsSlotZeroAndRefusesItCutShort) {
    GameStateBlock saved;
    GameStateNew(&saved);
    saved.coinTotal = 4321;
    saved.areas[0].piecesCollected = 3;
    const std::string file = SaveFileWrite(std::string(reinterpret_cast<const char*>(&saved), sizeof saved)).bytes;
    // Cross opens the slots, cross takes slot 0, up to "Yes" and cross load it; three seconds on, cross closes
    // the notice of the new autosave slot and the titles start the game.
    const int at = kStartupFrames + kTitleMenuFrames;
    const std::string pads = Tap(at, kKeyJ) + Tap(at + 12, kKeyJ) + Tap(at + 24, kKeyUp) + Tap(at + 36, kKeyJ) +
                             Tap(at + 240, kKeyJ);
    static std::vector<std::string> printed;
    printed.clear();
    ZeTextSetListener([](const char* text, float, float, float, int, int, int, int, int, void*) { printed.push_back(text); },
                      nullptr);
    user.Write("tqv_0", file);
    ASSERT_EQ(Run(at + 400, pads, nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(samples.back().level, LEVEL_HUB);
    EXPECT_EQ(GameState.coinTotal, 4321);
    EXPECT_EQ(GameState.areas[0].piecesCollected, 3);

    samples.clear();
    printed.clear();
    const std::string cut = file.substr(0, file.size() / 2);
    user.Write("tqv_0", cut);
    ASSERT_EQ(Run(at + 400, pads, nullptr, -1, 0), 0);
    ZeTextSetListener(nullptr, nullptr);
    const auto shown = [&](int message) {
        return std::find(printed.begin(), printed.end(), std::string(SaveMenuMessageTable[message])) != printed.end();
    };
    EXPECT_TRUE(shown(SAVE_MSG_DAMAGED)) << "the slot is marked damaged";
    EXPECT_FALSE(shown(SAVE_MSG_CONFIRM_LOAD)) << "the damaged slot was offered";
    EXPECT_NE(capture.All().find("\"tqv_0\" would not load"), std::string::npos) << "the refused file is named";
    EXPECT_EQ(TempDir::Read(user.File("tqv_0")), cut) << "the slot's file is left as it was";
    EXPECT_EQ(samples.back().level, LEVEL_TITLES) << "the titles go on";
}

// A visit to the shop with slot 0 loaded from the title menu (it becomes the autosave slot): walked up to the
// counter (W held), the shop opens on its hints; cross opens them, right five times to the sixth hint (10
// coins), cross buys it; right to the seventh (20 coins), cross; back twice leaves the shop, and the change is
// saved to the autosave slot at once. The program's runs are the same frame for frame, so the keys go at fixed
// frames; the run of the killed save plays the same visit in a child program.
constexpr int kShopVisitFrames = 1700;
constexpr int kShopOpenBy = 1300;  // the first key of the visit
constexpr int kCheapHint = 5, kDearHint = 6;

std::string ShopVisitPads() {
    constexpr int kKeyW = 0x11, kKeyRight = 49, kKeyBack = 0x22;
    const int at = kStartupFrames + kTitleMenuFrames;
    std::string pads = Tap(at, kKeyJ) + Tap(at + 12, kKeyJ) + Tap(at + 24, kKeyUp) + Tap(at + 36, kKeyJ) +
                       Tap(at + 240, kKeyJ);
    pads += "870 key " + std::to_string(kKeyW) + " down\n" + std::to_string(kShopOpenBy - 20) + " key " +
            std::to_string(kKeyW) + " up\n";
    const int keys[] = {kKeyJ, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
                        kKeyJ, kKeyRight, kKeyJ,     kKeyBack,  kKeyBack};
    int frame = kShopOpenBy;
    for (int key : keys) {
        pads += Tap(frame, key);
        frame += 20;
    }
    return pads;
}

// Slot 0's file holding a new game with these coins.
std::string SlotWithCoins(int coins) {
    GameStateBlock saved;
    GameStateNew(&saved);
    saved.coinTotal = coins;
    return SaveFileWrite(std::string(reinterpret_cast<const char*>(&saved), sizeof saved)).bytes;
}

// The game-state block a slot file holds (a new game's when the file is too short).
GameStateBlock SlotState(const std::string& file) {
    GameStateBlock state;
    GameStateNew(&state);
    if (file.size() >= SAVE_FILE_HEADER_SIZE + sizeof state)
        std::memcpy(&state, file.data() + SAVE_FILE_HEADER_SIZE, sizeof state);
    return state;
}

// With 25 coins the sixth hint is bought, the seventh refused for want of coins and left on offer; 15 coins
// are left, and the autosave slot holds them.
TEST_F(SampleWorldWholeGame, TheShopSellsWhatTheCoinsPayForAndRefusesTheRest) {
    constexpr int kShopMenu = 12;
    ASSERT_EQ(ShopHintPrices[kCheapHint], 10);
    ASSERT_EQ(ShopHintPrices[kDearHint], 20);
    user.Write("tqv_0", SlotWithCoins(25));
    int frame = 0, shopAt = -1;
    bool leftShop = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        ++frame;
        const int menu = GameMenuOpenId();
        if (CurrentLevel == LEVEL_HUB && menu == kShopMenu && shopAt < 0) shopAt = frame;
        leftShop |= shopAt >= 0 && CurrentLevel == LEVEL_HUB && menu == -1;
    };
    ASSERT_EQ(Run(kShopVisitFrames, ShopVisitPads(), nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    ASSERT_GE(shopAt, 0) << "the shop did not open at the counter";
    EXPECT_LT(shopAt, kShopOpenBy) << "the shop opened after the visit's first key";
    EXPECT_TRUE(ShopHintOwned(kCheapHint));
    EXPECT_FALSE(ShopHintOwned(kDearHint)) << "bought without the coins";
    EXPECT_EQ(GameState.coinTotal, 15) << "the one price taken";
    EXPECT_TRUE(leftShop) << "back twice leaves the shop";
    EXPECT_EQ(SlotState(TempDir::Read(user.File("tqv_0"))).coinTotal, 15) << "the change saved to the autosave slot";
}

// A save killed in the middle of its write: the program itself plays the shop's visit as a child process and
// is killed (SIGKILL) halfway through writing the temporary that the autosave of slot 0 goes to. Slot 0's file
// is the old one, whole; the temporary lies beside it cut short; the next run loads slot 0 with its old coins.
TEST_F(SampleWorldWholeGame, ASaveKilledMidWriteLeavesTheSlotsOldFileWhole) {
    const std::string old = SlotWithCoins(25);
    user.Write("tqv_0", old);
    const std::string pads = user.Write("visit.pads", ShopVisitPads());
    char step[32];
    std::snprintf(step, sizeof step, "%.9g", kStep);
    const std::string frames = std::to_string(kShopVisitFrames);
    std::vector<std::string> args = {ZE_PROGRAM_FILE, "-headless", "-data", data.Path(), "-user", user.Path(),
                                     "-lang", "0", "-step", step, "-pads", pads, "-frames", frames};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes before the sanitizers' runtime; a killed program has no leaks to report.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && asan[0] ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0:detect_leaks=0");
    env.push_back(std::string("LD_PRELOAD=") + ZE_KILL_MID_WRITE_FILE);
    env.push_back("ZE_KILL_WRITING=tqv_0");
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, ZE_PROGRAM_FILE, nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the program was not killed at the save (status " << status << ")\n"
        << TempDir::Read(user.File("Log.txt"));

    EXPECT_EQ(TempDir::Read(user.File("tqv_0")), old) << "slot 0's old file";
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(user.Path()))
        if (entry.path().filename().string().rfind("tqv_0.tmp-", 0) == 0) temporaries.push_back(entry.path().string());
    ASSERT_EQ(temporaries.size(), 1u) << "the save's temporary";
    EXPECT_LT(TempDir::Read(temporaries[0]).size(), old.size()) << "killed before the temporary was whole";

    const int at = kStartupFrames + kTitleMenuFrames;
    const std::string load = Tap(at, kKeyJ) + Tap(at + 12, kKeyJ) + Tap(at + 24, kKeyUp) + Tap(at + 36, kKeyJ) +
                             Tap(at + 240, kKeyJ);
    ASSERT_EQ(Run(at + 400, load, nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(samples.back().level, LEVEL_HUB);
    EXPECT_EQ(GameState.coinTotal, 25);
}

// The way through the game as the route driver plays it: the start-up screens and the title menu's New Game,
// the hub, chapter one's door behind the start, the chapter's first cut scene, its story level walked over the
// coin ahead and back over the chapter's piece through its exit, the status screen's choice and its save to
// slot 0, the hub again; there the shop's counter ahead (W held): on the shop's code page the first shop
// character's code "BAAAAA" (right three times, cross, up, cross), then back twice; the change is autosaved
// to slot 0, the slot the status screen's save chose. A second run loads slot 0 from the title menu and finds
// the same progress, coins and characters.
TEST_F(SampleWorldWholeGame, ThePlayThroughGoesIntoChapterOneBackToTheHubAndIsSavedAndLoaded) {
    constexpr int kKeyW = 0x11, kKeyRight = 49, kKeyBack = 0x22;
    struct Press {
        int at, key;  // frames after the place was reached
    };
    std::vector<int> levels;
    RouteDriver driver;
    driver.slot = 0;
    int shopAt = -1, savedAt = -1, coinsBeforeTheShop = -1;
    bool statusShown = false, autosaveStarted = false;
    std::vector<Press> presses;
    const auto press = [&](int key, bool down) { PlatInputNullKeySet(key, down ? 1 : 0); };
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "LevelStart") levels.push_back(value);
        if (step != "Frame") return;
        driver.Frame();
        const int levelFrame = driver.LevelFrame();
        const int menu = GameMenuOpenId();
        const GameObject* player = PlayerSlots[0];
        statusShown |= CurrentLevel == kChapterOneStatus && menu == MENU_ID_STATUS;
        if (CurrentLevel != LEVEL_HUB || driver.hubVisits != 2) return;
        press(kKeyW, menu == -1 && shopAt < 0 && player && player->pos.z < 2.5f);
        if (shopAt < 0 && menu != -1 && menu < MENU_ID_SAVE_SLOTS) {
            shopAt = levelFrame;
            coinsBeforeTheShop = GameState.coinTotal;
            const int s = levelFrame + 10;
            presses = {{s, kKeyRight},   {s + 12, kKeyRight}, {s + 24, kKeyRight}, {s + 40, kKeyJ},
                       {s + 60, kKeyUp}, {s + 72, kKeyJ},     {s + 90, kKeyBack},  {s + 110, kKeyBack}};
        }
        // The change's autosave: written once it starts and ends.
        autosaveStarted |= shopAt >= 0 && SaveLayer.autosaveWriting;
        if (savedAt < 0 && autosaveStarted && !SaveLayer.autosaveWriting) savedAt = levelFrame;
        if (savedAt >= 0 && levelFrame == savedAt + 90) {
            ze_quit_flag = 1;
            PostQuitMessage(0);
        }
        for (const Press& p : presses) {
            if (levelFrame == p.at) press(p.key, true);
            if (levelFrame == p.at + 2) press(p.key, false);
        }
    };
    const int shopCharacter = CharacterUnlockTable[ShopFirstRow].type;
    ASSERT_EQ(std::string(CharacterUnlockTable[ShopFirstRow].code), "BAAAAA");
    ASSERT_EQ(Run(6000, "", nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(levels, (std::vector<int>{LEVEL_TITLES, LEVEL_HUB, 0, kStoryLevel, kChapterOneStatus, LEVEL_HUB}));
    EXPECT_TRUE(statusShown) << "the status screen's page over the chapter's status level";
    EXPECT_GE(GameState.areas[0].piecesCollected, 1) << "the chapter's piece";
    EXPECT_TRUE(ShopCharacterCodeUnlocked(shopCharacter)) << "the code entered in the shop";
    EXPECT_EQ(GameState.characters[shopCharacter], shopCharacter) << "the code's character is available";
    EXPECT_EQ(GameState.coinTotal, coinsBeforeTheShop) << "a code costs no coins";
    EXPECT_TRUE(driver.saveConfirmed) << "the status screen's save";
    ASSERT_GE(savedAt, 0) << "the change's autosave";
    const std::string file = TempDir::Read(user.File("tqv_0"));
    ASSERT_FALSE(file.empty()) << "slot 0 was not written";
    const GameStateBlock played = GameState;

    // The next run: the title menu's current item is Load Game; cross, slot 0, up to "Yes", cross; the notice
    // of the autosave slot closed with cross, the game starts in the hub.
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "Frame") samples.push_back({CurrentLevel, GameMenuOpenId()});
    };
    samples.clear();
    const int at = kStartupFrames + kTitleMenuFrames;
    const std::string load = Tap(at, kKeyJ) + Tap(at + 12, kKeyJ) + Tap(at + 24, kKeyUp) + Tap(at + 36, kKeyJ) +
                             Tap(at + 240, kKeyJ);
    ASSERT_EQ(Run(at + 400, load, nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(samples.back().level, LEVEL_HUB);
    EXPECT_EQ(GameState.coinTotal, played.coinTotal);
    EXPECT_EQ(GameState.areas[0].piecesCollected, played.areas[0].piecesCollected);
    EXPECT_EQ(0, std::memcmp(GameState.characters, played.characters, sizeof played.characters));
    EXPECT_TRUE(ShopCharacterCodeUnlocked(shopCharacter));
}

}  // namespace
