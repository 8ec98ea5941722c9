// The sample world as a whole game, through the whole program headless: the start-up screens and the
// titles the way `make run` starts, with every file the loaders look for present (no warning, no error).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
#include "game/levels/dalv.h"
#include "game/levels/skimdash.h"
#include "engine/pc/pcapi.h"
#include "frontend/hub/shoptables.h"
#include "game/world/gameflow.h"
#include "platform/input/input_null.h"
#include "platform/winuser.h"
#include "game/world/worldinfo.h"
#include "game/world/levelinfo.h"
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

// The race with the rival: run along the course (W held) and the finish is reached within the lap time (the
// next race then loads, the vehicle model again in a new world); stand at the start and the time runs out,
// the race starting again.
TEST_F(SampleWorldWholeGame, TheRaceIsWonByRunningToTheFinishAndLostByStanding) {
    struct RaceSample {
        int won = 0, finished = 0, timedOut = 0, attempts = 0;
    };
    RaceSample last;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != RACE_LEVEL_MINES || !WorldInfo || !WorldInfo->race) return;
        last.won |= Race.won;
        last.finished |= WorldInfo->race->mode.finished;
        last.timedOut |= WorldInfo->race->mode.timedOut;
        last.attempts = WorldInfo->race->lapAttempts;
    };
    // 3 s of countdown, then the lap time of 15 s.
    ASSERT_EQ(Run(1500, "10 key 0x11 down\n", "c04_race3"), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(last.won && last.finished);
    EXPECT_FALSE(last.timedOut);
    last = RaceSample{};
    ASSERT_EQ(Run(1500, "", "c04_race3"), 0);
    EXPECT_FALSE(last.won || last.finished);
    EXPECT_EQ(last.attempts, 1) << "the time ran out once and the race started again";
}

// The dogfight: the fighters launch from their flight spline and fly at the craft, whose pilot (the chapter's
// party: the heavy blaster's type) fires ahead with K and hits one.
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

// Key codes of player 1's default map.
constexpr int kKeyJ = 0x24, kKeyUp = 0x32;  // cross; the d-pad's up (M)
constexpr int kChapterOneStatus = 6;         // "c01_status"
constexpr int kSaveMessageMenu = 1010;       // the save and load menus' message page

std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 3) + " key " +
           std::to_string(key) + " up\n";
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
// short is refused with the damaged-save message, its file stays as it was and the titles go on.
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
    const std::string cut = file.substr(0, file.size() / 2);
    user.Write("tqv_0", cut);
    ASSERT_EQ(Run(at + 400, pads, nullptr, -1, 0), 0);
    ZeTextSetListener(nullptr, nullptr);
    const std::string damaged = SaveMenuMessageTable[SAVE_MSG_LOAD_CORRUPTED];
    EXPECT_NE(std::find(printed.begin(), printed.end(), damaged), printed.end()) << "the damaged save's message";
    EXPECT_NE(capture.All().find("tqv_0"), std::string::npos) << "the refused file is named";
    EXPECT_EQ(TempDir::Read(user.File("tqv_0")), cut) << "the slot's file is left as it was";
    EXPECT_EQ(samples.back().level, LEVEL_TITLES) << "the titles go on";
}

// The way through the game: the start-up screens and the title menu's New Game, the hub, chapter one's door
// behind the start (S held), the chapter's first cut scene, its story level walked back (S) over the chapter's
// piece and through its exit, the status screen's page (J to go on), the hub again; there the shop's counter
// ahead (W held): on the shop's code page the first shop character's code "BAAAAA" (right three times,
// cross, up, cross), then back twice; the change offers to save and slot 0 takes it (cross, up to "Yes",
// cross). A second run loads slot 0 from the title menu and finds the same progress, coins and characters.
// Keys go down and up as the game gets to each place.
TEST_F(SampleWorldWholeGame, ThePlayThroughGoesIntoChapterOneBackToTheHubAndIsSavedAndLoaded) {
    constexpr int kKeyS = 0x1f, kKeyW = 0x11, kKeyRight = 49, kKeyBack = 0x22;
    struct Press {
        int at, key;  // frames after the place was reached
    };
    std::vector<int> levels;
    int levelFrame = 0, lastLevel = -2, hubVisits = 0, shopAt = -1, saveAt = -1, savedAt = -1;
    bool statusShown = false;
    std::vector<Press> presses;
    const auto press = [&](int key, bool down) { PlatInputNullKeySet(key, down ? 1 : 0); };
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "LevelStart") levels.push_back(value);
        if (step != "Frame") return;
        if (CurrentLevel != lastLevel) {
            lastLevel = CurrentLevel;
            levelFrame = 0;
            hubVisits += CurrentLevel == LEVEL_HUB ? 1 : 0;
        }
        ++levelFrame;
        const int menu = GameMenuOpenId();
        const GameObject* player = PlayerSlots[0];
        statusShown |= CurrentLevel == kChapterOneStatus && menu == MENU_ID_STATUS;
        press(kKeyS, (CurrentLevel == LEVEL_HUB && hubVisits == 1 && menu == -1 && levelFrame > 30) ||
                         (CurrentLevel == kStoryLevel && levelFrame > 60));
        press(kKeyW, CurrentLevel == LEVEL_HUB && hubVisits == 2 && menu == -1 && shopAt < 0 && player &&
                         player->pos.z < 2.5f);
        if (CurrentLevel == LEVEL_TITLES && menu == MENU_ID_TITLE && levelFrame == kTitleMenuFrames)
            presses = {{levelFrame, kKeyJ}};
        if (CurrentLevel == kChapterOneStatus && levelFrame % 90 == 0) presses = {{levelFrame, kKeyJ}};
        if (CurrentLevel == LEVEL_HUB && hubVisits == 2) {
            if (shopAt < 0 && menu != -1 && menu < MENU_ID_SAVE_SLOTS) {
                shopAt = levelFrame;
                const int s = levelFrame + 10;
                presses = {{s, kKeyRight},      {s + 12, kKeyRight}, {s + 24, kKeyRight}, {s + 40, kKeyJ},
                           {s + 60, kKeyUp},    {s + 72, kKeyJ},     {s + 90, kKeyBack},  {s + 110, kKeyBack}};
            }
            if (saveAt < 0 && menu == MENU_ID_SAVE_SLOTS) {
                saveAt = levelFrame;
                presses = {{levelFrame + 30, kKeyJ}, {levelFrame + 54, kKeyUp}, {levelFrame + 66, kKeyJ}};
            }
            // The save's message: closed with cross.
            if (savedAt < 0 && menu == kSaveMessageMenu) {
                savedAt = levelFrame;
                presses = {{levelFrame + 30, kKeyJ}};
            }
            if (savedAt >= 0 && levelFrame == savedAt + 90) {
                ze_quit_flag = 1;
                PostQuitMessage(0);
            }
        }
        for (const Press& p : presses) {
            if (levelFrame == p.at) press(p.key, true);
            if (levelFrame == p.at + 2) press(p.key, false);
        }
    };
    const int shopCharacter = CharacterUnlockTable[ShopFirstRow].type;
    ASSERT_EQ(Run(6000, "", nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(levels, (std::vector<int>{LEVEL_TITLES, LEVEL_HUB, 0, kStoryLevel, kChapterOneStatus, LEVEL_HUB}));
    EXPECT_TRUE(statusShown) << "the status screen's page over the chapter's status level";
    EXPECT_GE(GameState.areas[0].piecesCollected, 1) << "the chapter's piece";
    EXPECT_TRUE(ShopCharacterCodeUnlocked(shopCharacter)) << "the code entered in the shop";
    ASSERT_GE(savedAt, 0) << "the save's message";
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
