// The hub's doors as a player meets them, on the real window (run under Xvfb by ctest, each case in a process
// of its own; skipped without a display): player 1 walks from the hub's start to a door with the keys alone,
// stands before it, and the words under the picture read back with OCR: the door's name letter for letter
// where it leads somewhere, or that it is closed. A door that leads somewhere then takes the player there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "frontend/hub/hubpages.h"
#include "frontend/menus/menu.h"
#include "game/levels/hub.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"
#include "support/ocr.h"

namespace {

// Key codes of player 1's default map: walk forward, left, back, right.
enum { KEY_W = 0x11, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20 };

// The size the doors' words are read at: large enough to read back.
constexpr int kWidth = 1280, kHeight = 1024;

// The sample world's texts the doors print: the episodes' names and what lies behind their doors, chapter
// one's name, and the word of a door that is closed.
enum {
    TEXT_EPISODE_1 = 500, TEXT_EPISODE_1_WING = 501, TEXT_EPISODE_2 = 530, TEXT_EPISODE_2_WING = 531,
    TEXT_EPISODE_3 = 560, TEXT_EPISODE_3_WING = 561,
    TEXT_CHAPTER_1 = 502, TEXT_CLOSED = 682,
};
constexpr int LEVEL_C01_INTRO = 0;  // chapter one's first level (its door's level="c01_intro")

// What the game holds when the hub starts: a new game (chapter one open), a game that has reached episode
// two or three (the episode's first chapter open), or one that has played chapter one and found two of its
// pieces.
enum Progress { NEW_GAME, EPISODE_TWO_REACHED, EPISODE_THREE_REACHED, CHAPTER_ONE_PLAYED };
constexpr int AREA_EPISODE_2_FIRST = 7, AREA_EPISODE_3_FIRST = 13;  // the episodes' first chapters

// A stretch of the walk: the key held until the player has passed until along the key's way (x for A and
// D, z for W and S).
struct Leg {
    int key;
    float until;
};

// Where a door leads once its words are read: nowhere (the player stays), on through the door into a
// level, or, waiting in it, to the chapter's pages. Or the player walks away from it (right, across the
// floor), and its words are read again: they have gone.
enum Onward { STAYS, WALKS_THROUGH, WAITS_FOR_PAGES, WALKS_AWAY };

struct DoorVisit {
    const char* name;
    int language;
    Progress progress;
    std::vector<Leg> walk;
    int nameText;   // the door's name, read letter for letter (-1: a closed door names nothing)
    int wordsText;  // the words under it: what lies behind the door, or that it is closed
    Onward onward;
};

// The walk to episode door e: left clear of the doors' row, forward until 2 short of the door, left to it.
std::vector<Leg> ToEpisodeDoor(int e) {
    const ZeVec3 door = HUB.episodeDoors[e];
    return {{KEY_A, door.x + 4.0f}, {KEY_W, door.z - 2.0f}, {KEY_A, door.x}};
}

const DoorVisit kVisits[] = {
    // Episode one's door opens in a new game: the episode's name, and that its wing is closed.
    {"EpisodeOne", 0, NEW_GAME, ToEpisodeDoor(0), TEXT_EPISODE_1, TEXT_EPISODE_1_WING, STAYS},
    // Episode two's and three's doors stay shut in a new game, and say so.
    {"EpisodeTwoShut", 0, NEW_GAME, ToEpisodeDoor(1), -1, TEXT_CLOSED, STAYS},
    {"EpisodeThreeShut", 0, NEW_GAME, ToEpisodeDoor(2), -1, TEXT_CLOSED, STAYS},
    // Once a chapter of episode two is open, its door opens and names the episode.
    {"EpisodeTwoReached", 0, EPISODE_TWO_REACHED, ToEpisodeDoor(1), TEXT_EPISODE_2, TEXT_EPISODE_2_WING, STAYS},
    {"EpisodeThreeReached", 0, EPISODE_THREE_REACHED, ToEpisodeDoor(2), TEXT_EPISODE_3, TEXT_EPISODE_3_WING, STAYS},
    // The closed word goes once the player has walked away from the door.
    {"EpisodeTwoShutLeft", 0, NEW_GAME, ToEpisodeDoor(1), -1, TEXT_CLOSED, WALKS_AWAY},
    // The closed word in the other languages' own words.
    {"EpisodeThreeShutInFrench", 1, NEW_GAME, ToEpisodeDoor(2), -1, TEXT_CLOSED, STAYS},
    {"EpisodeTwoShutInGerman", 2, NEW_GAME, ToEpisodeDoor(1), -1, TEXT_CLOSED, STAYS},
    // Chapter one's door behind the start names the chapter, and walking on through it starts the chapter.
    {"ChapterOne", 0, NEW_GAME, {{KEY_S, HUB.chapterDoorZ + 2.5f}}, TEXT_CHAPTER_1, -1, WALKS_THROUGH},
    // Its control door right of the start is shut until the chapter has pieces; then it names the chapter
    // and, waited in, opens the chapter's pages.
    {"ControlDoorShut", 0, NEW_GAME, {{KEY_D, HUB.controlDoor.x}}, -1, TEXT_CLOSED, STAYS},
    {"ControlDoorOpen", 0, CHAPTER_ONE_PLAYED, {{KEY_D, HUB.controlDoor.x}}, TEXT_CHAPTER_1, -1, WAITS_FOR_PAGES},
};

// A box of the window at kWidth x kHeight round a stretch of the screen (-1 to 1 across, y up).
OcrBox ScreenBox(float left, float top, float right, float bottom) {
    const auto column = [](float x) { return int((x + 1.0f) / 2.0f * kWidth); };
    const auto row = [](float y) { return int((1.0f - y) / 2.0f * kHeight); };
    return {column(left), row(top), column(right), row(bottom)};
}

// The picture with the doors' words alone: the pixels of their colours (white, and the episodes' orange whose
// blue blinks) white, every other pixel black; the floor, the walls and the sky under the words drop out.
std::vector<uint32_t> WordsAlone(const std::vector<uint32_t>& picture) {
    std::vector<uint32_t> words(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        const int red = int(picture[i] >> 16 & 0xFF), green = int(picture[i] >> 8 & 0xFF);
        words[i] = red >= 200 && green >= 150 ? 0xFFFFFF : 0;
    }
    return words;
}

// Whether the player has passed until along the key's way.
bool Passed(const GameObject& player, const Leg& leg) {
    switch (leg.key) {
        case KEY_A: return player.pos.x <= leg.until;
        case KEY_D: return player.pos.x >= leg.until;
        case KEY_W: return player.pos.z >= leg.until;
        default: return player.pos.z <= leg.until;
    }
}

class SampleWorldHubDoors : public SampleWorldWindowTest<::testing::TestWithParam<DoorVisit>> {
protected:
    void SetUp() override {
        SampleWorldWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_OCR_AVAILABLE();
    }
};

// The player walks to the door and stands before it; a second later the lower part of the picture, where
// the doors' words print, is read. A door that leads on is then followed.
TEST_P(SampleWorldHubDoors, TheDoorSaysWhereItLeadsOrThatItIsClosed) {
    constexpr int START = 60;        // frames into the hub: the fade-in over
    constexpr int LOOK_AFTER = 60;   // frames the player stands before the door before the look
    constexpr int ONWARD = 600;      // frames the way on may take
    constexpr float AWAY = 5.0f;     // how far the player walks away from the door (twice its words' reach)
    const DoorVisit visit = GetParam();
    FlowRecorder recorder;
    int frame = 0, leg = 0, arrived = -1, looked = -1, reached = -1, pagesArea = -1, away = -1;
    float arrivedX = 0.0f;
    std::string read, readAway;
    std::vector<uint32_t> picture;  // the picture the look read
    const OcrBox box = ScreenBox(-0.95f, -0.45f, 0.95f, -0.95f);
    OcrOptions options;
    options.scale = 2;
    options.blacklist = "|";  // the font's l and I are bare strokes
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB && frame == 0) {
            if (visit.progress == EPISODE_TWO_REACHED) GameState.areas[AREA_EPISODE_2_FIRST].unlocked = 1;
            if (visit.progress == EPISODE_THREE_REACHED) GameState.areas[AREA_EPISODE_3_FIRST].unlocked = 1;
            if (visit.progress == CHAPTER_ONE_PLAYED) {
                GameState.areas[0].completed = 1;
                GameState.areas[0].piecesCollected = 2;
            }
        }
        if (step == "StartLevel" && value != LEVEL_HUB && looked >= 0 && reached < 0) {
            reached = value;
            ZeD3DCoreRequestClose();
        }
        if (step != "Frame" || CurrentLevel != LEVEL_HUB || reached >= 0) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        if (!player || frame < START) return;
        // The walk, a leg at a time, and on through the door after the look.
        while (leg < int(visit.walk.size()) && Passed(*player, visit.walk[size_t(leg)])) ++leg;
        const bool walking = leg < int(visit.walk.size());
        const bool onward = looked >= 0 && visit.onward == WALKS_THROUGH;
        const bool leaving = looked >= 0 && visit.onward == WALKS_AWAY && player->pos.x < arrivedX + AWAY;
        for (int key : {KEY_W, KEY_A, KEY_S, KEY_D})
            PlatInputNullKeySet(key, (walking && visit.walk[size_t(leg)].key == key) ||
                                         (onward && visit.walk.back().key == key) || (leaving && key == KEY_D));
        if (walking) return;
        if (arrived < 0) {
            arrived = frame;
            arrivedX = player->pos.x;
        }
        if (frame == arrived + LOOK_AFTER - 10) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        if (looked < 0 && frame == arrived + LOOK_AFTER) {
            looked = frame;
            ASSERT_EQ(ZeScreenWidth, kWidth);
            GlWindowReadBackBuffer();
            picture = GlWindowPixels(kWidth, kHeight);
            read = OcrRead(WordsAlone(picture), kWidth, kHeight, box, options);
        }
        if (looked < 0) return;
        // (leaving was settled before this frame's look: the walk away starts on the next frame)
        if (visit.onward == WALKS_AWAY && frame > looked && !leaving && away < 0) away = frame;
        if (visit.onward == WALKS_AWAY && away >= 0 && frame == away + LOOK_AFTER) {
            GlWindowReadBackBuffer();
            readAway = OcrRead(WordsAlone(GlWindowPixels(kWidth, kHeight)), kWidth, kHeight, box, options);
            ZeD3DCoreRequestClose();
        }
        if (visit.onward == WAITS_FOR_PAGES && GameMenuOpenId() == HUB_PAGE_CHAPTER) {
            pagesArea = HubSelectedArea();
            ZeD3DCoreRequestClose();
        }
        if (visit.onward == STAYS || frame > looked + ONWARD) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the walk goes
    GameRunOptions run = WindowRun(START + 3000, "hub");
    run.padsFile = pads.c_str();
    run.language = visit.language;
    ASSERT_EQ(RunGameHeadless(run), 0) << capture.All();
    ASSERT_GE(looked, 0) << "the player did not reach the door (leg " << leg << " of " << visit.walk.size() << ")";
    const std::string where = std::string(visit.name) + ", read: " + read;
    if (visit.nameText >= 0) {
        const std::string name = SampleTextOf(visit.nameText, visit.language);
        ASSERT_NE(name, "") << "the sample world has no text " << visit.nameText;
        EXPECT_TRUE(OcrHasFigure(read, "", name)) << "the door's name \"" << name << "\": " << where;
    }
    if (visit.wordsText >= 0) {
        const std::string words = SampleTextOf(visit.wordsText, visit.language);
        ASSERT_NE(words, "") << "the sample world has no text " << visit.wordsText;
        EXPECT_TRUE(OcrHasPhrase(read, words)) << "\"" << words << "\": " << where;
        if (visit.onward == WALKS_AWAY) {
            EXPECT_GE(away, 0) << "the player did not walk away from the door";
            EXPECT_FALSE(OcrHasPhrase(readAway, words)) << "\"" << words << "\" " << AWAY
                                                        << " away from the door, read: " << readAway;
        }
    }
    if (HasFailure()) OcrWriteInput(WordsAlone(picture), kWidth, kHeight, box, options, user.File("door.pgm"));
    if (visit.onward == WALKS_THROUGH) {
        EXPECT_EQ(reached, LEVEL_C01_INTRO) << "the level the door led to";
    }
    if (visit.onward == WAITS_FOR_PAGES) {
        EXPECT_EQ(pagesArea, 0) << "the chapter whose pages opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, SampleWorldHubDoors, ::testing::ValuesIn(kVisits),
                         [](const ::testing::TestParamInfo<DoorVisit>& info) { return std::string(info.param.name); });

}  // namespace
