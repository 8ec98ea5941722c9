// The dogfight on the real window (run under Xvfb by ctest; skipped without a display): the whole program
// on the sample world's "c12_dogfight", the window read back every few frames. The player flies the
// chapter's fighter craft. What a player must see is counted in pixels of colours only that thing has on
// the course: the craft's yellow, wider than high as the chase camera sees it from behind; the fighters'
// green coming into view within the first seconds; the red of the craft's bolts on the lines ahead of its
// two guns as K is pressed again and again; the orange of a hit fighter's blast; and the hint printed
// once the level has run three seconds reads as the dogfight's. A second run flies the craft with W, D, S
// and A in turn: it turns toward each key's way and flies off that way, level, and glides on once let
// go. The dogfight flown to its end leads on to the chapter's status screen, which shows the chapter's
// results (read with OCR), and to the hub. Player 2 joins with F2 and flies the second craft with the arrow
// keys. Drawn without the glow and the floating-point frame, so that a pixel keeps the hue of what covers
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/pausemenus.h"
#include "game/levels/dogfight.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "status_play.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/ocr.h"

namespace {

// The window: large enough to read the hint back.
constexpr int kWidth = 1024, kHeight = 768;
// The "Frame" note of frame n comes before its update: the window then holds frame n - 1.
constexpr int FIRST_LOOK = 30;       // the level's fade-in is over
constexpr int FIRST_PRESS = 60;      // K is first pressed here, then every PRESS_EVERY frames
constexpr int PRESS_EVERY = 12;
constexpr int LOOK_EVERY = 6;        // a bolt lives 60 frames, a blast particle 48
constexpr int FIGHTERS_BY = 180;     // the fighters must show within 3 s
constexpr int HINT_LOOK = 270;       // the hint shows from 3 s for 10 s
constexpr int LAST_FRAME = 300;      // the first fighter is hit about 4 s in
constexpr int KEY_W = 0x11, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20, KEY_K = 0x25;
// Player 2's start (F2) and ahead (the up arrow), as the README's table of keys lists them.
constexpr int KEY_F2 = 0x3C, KEY_UP = 0xC8;

// The craft's yellow as the course's light leaves it: red and green alike and high, little blue. Nothing
// else on the course is yellow (the fighters are green, their shots cyan, the blast orange, the bolts and
// posts red and white, the floor grey-blue).
bool CraftYellow(GlWindowPixel p) {
    return p.r > 150 && p.g > 150 && p.r > p.b + 80 && p.g > p.b + 80 && std::abs(p.r - p.g) < 50;
}
// Player 2's craft's magenta as the course's light leaves it: red full, much blue, little green.
bool SecondCraftMagenta(GlWindowPixel p) { return p.r > 180 && p.b > 150 && p.g + 80 < p.b; }
// The fighters' green as the course's light leaves it: much more green than red or blue.
bool FighterGreen(GlWindowPixel p) { return p.g > p.r + 50 && p.g > p.b + 50; }
// The bolt's unlit red core.
bool BoltRed(GlWindowPixel p) { return p.r > 200 && p.g < 100 && p.b < 100; }
// A hit fighter's orange blast: red full, green about half, little blue. The posts' red has as much green
// as blue, the craft's yellow as much green as red.
bool BlastOrange(GlWindowPixel p) { return p.r > 180 && p.r > p.g + 60 && p.g > p.b + 40; }

GlWindowPixel At(const std::vector<uint32_t>& picture, int x, int y) {
    const uint32_t c = picture[size_t(y) * kWidth + x];
    return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

// Where the frame's camera puts a world point, in the window's pixels; false behind the camera.
bool ToWindow(const ZeVec3& world, float* x, float* y) {
    ZeVec4 screen;
    ZeCameraToScreen4(&screen, &world, 1, nullptr);
    if (screen.w <= 0.0f) return false;
    *x = screen.x / screen.w;
    *y = screen.y / screen.w;
    return true;
}

// The craft as the window shows it: its yellow pixels, their middle and the box round them.
struct CraftSeen {
    int pixels = 0;
    float x = 0.0f, y = 0.0f;
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    // Wider than high: its wings across the view.
    bool Wide() const { return pixels > 0 && right - left + 1 >= 2 * (bottom - top + 1); }
    std::string Describe() const {
        return std::to_string(pixels) + " pixels about " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
               " in " + std::to_string(right - left + 1) + " x " + std::to_string(bottom - top + 1);
    }
};
CraftSeen FindCraft(const std::vector<uint32_t>& picture, bool (*colour)(GlWindowPixel) = CraftYellow) {
    CraftSeen seen;
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (colour(At(picture, x, y))) {
                ++seen.pixels;
                sx += x, sy += y;
                seen.left = std::min(seen.left, x), seen.right = std::max(seen.right, x);
                seen.top = std::min(seen.top, y), seen.bottom = std::max(seen.bottom, y);
            }
    if (seen.pixels) seen.x = float(sx / seen.pixels), seen.y = float(sy / seen.pixels);
    return seen;
}

// The window's pixels near the line a bolt takes from one of the craft's guns straight ahead over reach
// units: within a bolt's glow of it (some pixels either side, however near the bolt is).
struct BoltLane {
    float x0, y0, x1, y1;
    bool valid = false;
};
BoltLane LaneAhead(const GameObject* craft, int gun, float reach) {
    BoltLane lane;
    if (!craft) return lane;
    // The gun on the craft's model, where the frame drew the craft.
    ZeVec3 muzzle;
    ZeVec3MtxTransform(&muzzle, &DOGFIGHT.guns[gun], &craft->matrix);
    const ZeVec3 far = {muzzle.x + craft->facing.x * reach, muzzle.y, muzzle.z + craft->facing.z * reach};
    lane.valid = ToWindow(muzzle, &lane.x0, &lane.y0) && ToWindow(far, &lane.x1, &lane.y1);
    return lane;
}
bool InLane(const BoltLane& lane, int x, int y) {
    if (!lane.valid) return false;
    const float top = std::min(lane.y0, lane.y1), bottom = std::max(lane.y0, lane.y1);
    if (y < top || y > bottom) return false;
    const float t = bottom > top ? (float(y) - lane.y0) / (lane.y1 - lane.y0) : 0.0f;
    const float centre = lane.x0 + (lane.x1 - lane.x0) * t;
    return std::fabs(float(x) - centre) <= 12.0f;
}

struct Counts {
    int green = 0, orange = 0;
    int laneRed[2] = {0, 0};  // ahead of each gun
};
Counts Count(const std::vector<uint32_t>& picture, const BoltLane lanes[2]) {
    Counts counts;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const GlWindowPixel p = At(picture, x, y);
            counts.green += FighterGreen(p);
            counts.orange += BlastOrange(p);
            for (int gun = 0; gun < 2; ++gun) counts.laneRed[gun] += BoltRed(p) && InLane(lanes[gun], x, y);
        }
    return counts;
}

constexpr int DOGFIGHT_HINT_TEXT = 618;
// What the hint tells the player, round the key that fires (K in player 1's keys): the key read exactly.
constexpr const char* HINT_BEFORE_KEY = "Press";
constexpr const char* HINT_FIRE_KEY = "K";
constexpr const char* HINT_AFTER_KEY = "to fire at the fighters.";

// The dogfight's hint read where the HUD printed it (on the message box's backing), in the picture of the
// frame that printed it: white letters on the dark.
std::string ReadHint(const std::vector<uint32_t>& picture, int width, int height, const PrintedText& printed,
                     const std::string& keptAs) {
    if (printed.Empty()) return "";
    OcrOptions options;
    options.pageMode = printed.bottom < printed.top - 0.2f ? 6 : 7;
    options.text = 1;
    // Within the backing (its margins are a quarter line), so that the floor round it is not read.
    const OcrBox box = printed.Pixels(width, height, 0.1f);
    const std::string read = OcrRead(picture, width, height, box, options);
    OcrWriteInput(picture, width, height, box, options, keptAs);
    return read;
}

class SampleWorldDogfightPicture : public SampleWorldWindowTest<> {
protected:
    // A run of the dogfight in the window with the keys given ({frame, key, down}).
    void Run(int frames, const std::vector<std::vector<int>>& keys) {
        std::string pads;
        for (const std::vector<int>& key : keys)
            pads += std::to_string(key[0]) + " key " + std::to_string(key[1]) + (key[2] ? " down\n" : " up\n");
        const std::string padsFile = user.Write("pads.txt", pads);
        ReportCapture capture;
        GameRunOptions options = WindowRun(frames, "c12_dogfight");
        options.language = 0;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.padsFile = padsFile.c_str();
        ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }
    // The picture the window holds at a "Frame" note of the dogfight, or nothing.
    static bool Look(const std::string& step, std::vector<uint32_t>* picture) {
        if (step != "Frame" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return false;
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        *picture = WindowPicture(&width, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return width == kWidth && height == kHeight;
    }
    FlowRecorder recorder;
};

TEST_F(SampleWorldDogfightPicture, TheFightersComeIntoViewTheBoltsLeaveTheCraftsGunsAndAHitFighterBlowsUp) {
    ASSERT_OCR_AVAILABLE();
    CraftSeen craftFirst;    // the craft at the first look
    Counts beforeK;          // the most of each before K is first pressed
    int mostGreenEarly = 0;  // fighters' pixels by FIGHTERS_BY
    int mostLaneRed[2] = {0, 0}, mostOrange = 0;
    int firstHit = -1;  // the frame a fighter was first hit, for the messages
    std::string hint;
    PrintedText printed{SampleTextOf(DOGFIGHT_HINT_TEXT, 0)};
    ZeTextSetListener(PrintedText::Listen, &printed);
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        // What the last frame printed is in the picture the window holds; this frame prints anew.
        const PrintedText hintLines = printed;
        printed.Clear();
        if (CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        for (const DogfightFighter& f : WorldInfo->dogfight->fighters)
            if (f.active && f.damageTimer && firstHit < 0) firstHit = frame;
        if (frame < FIRST_LOOK || (frame % LOOK_EVERY != 0 && frame != HINT_LOOK)) return;
        std::vector<uint32_t> picture;
        if (!Look(step, &picture)) return;
        if (frame == FIRST_LOOK) craftFirst = FindCraft(picture);
        const BoltLane lanes[2] = {LaneAhead(PlayerSlots[0], 0, 20.0f), LaneAhead(PlayerSlots[0], 1, 20.0f)};
        const Counts counts = Count(picture, lanes);
        for (int gun = 0; gun < 2; ++gun) {
            if (frame <= FIRST_PRESS) beforeK.laneRed[gun] = std::max(beforeK.laneRed[gun], counts.laneRed[gun]);
            mostLaneRed[gun] = std::max(mostLaneRed[gun], counts.laneRed[gun]);
        }
        if (frame <= FIRST_PRESS) beforeK.orange = std::max(beforeK.orange, counts.orange);
        if (frame <= FIGHTERS_BY) mostGreenEarly = std::max(mostGreenEarly, counts.green);
        mostOrange = std::max(mostOrange, counts.orange);
        if (frame == HINT_LOOK) hint = ReadHint(picture, kWidth, kHeight, hintLines, user.File("hint.pgm"));
    };
    std::vector<std::vector<int>> keys;
    for (int frame = FIRST_PRESS; frame < LAST_FRAME; frame += PRESS_EVERY)
        keys.insert(keys.end(), {{frame, KEY_K, 1}, {frame + 4, KEY_K, 0}});
    Run(LAST_FRAME, keys);
    ZeTextSetListener(nullptr, nullptr);
    // The player's craft, its wings across the view.
    EXPECT_GE(craftFirst.pixels, 300) << "no craft in view: " << craftFirst.Describe();
    EXPECT_TRUE(craftFirst.Wide()) << "no wings across the view: " << craftFirst.Describe();
    // Nothing of the bolts' red ahead of the craft's guns, nor of the blast's orange, before K.
    EXPECT_EQ(beforeK.laneRed[0], 0);
    EXPECT_EQ(beforeK.laneRed[1], 0);
    EXPECT_EQ(beforeK.orange, 0);
    EXPECT_GE(mostGreenEarly, 100) << "no fighter came into view in the first " << FIGHTERS_BY / 60 << " s";
    // The guns fire in turn: bolts leave each.
    EXPECT_GE(mostLaneRed[0], 8) << "no bolt was seen leaving the craft's left gun";
    EXPECT_GE(mostLaneRed[1], 8) << "no bolt was seen leaving the craft's right gun";
    EXPECT_GE(mostOrange, 100) << "no hit fighter was seen to blow up (first hit at frame " << firstHit << ")";
    // The hint tells the player what to do here.
    EXPECT_TRUE(OcrHasFigure(hint, HINT_BEFORE_KEY, HINT_FIRE_KEY, HINT_AFTER_KEY, 3)) << "read: " << hint;
}

// The craft under each key in turn: it turns toward the key's way as the camera sees it and flies off that
// way, gathering speed slowly (so each leg lasts a second or more: the way it flew before bends round to
// the new one), then glides on once let go. Over the last half second of each leg the craft's middle in the
// window goes from the place where the frame's camera puts the point it was at: beyond it (W), right of it
// (D), nearer the camera (S), left of it (A, and after it is let go). At every look the craft is drawn at
// its flying height: where the camera puts its place at the height it started at.
TEST_F(SampleWorldDogfightPicture, TheCraftFliesLevelTheWayOfEachKeyAndGlidesOnOnceLetGo) {
    struct Leg {
        const char* what;
        int key;  // 0: none held
        int from, to;
        int dx, dy;  // the way the craft must be seen to go: -1, 0 or 1 (0: not looked at)
    };
    const Leg legs[] = {
        {"W flies it ahead", KEY_W, 40, 110, 0, -1},
        {"D turns it right", KEY_D, 110, 180, 1, 0},
        {"S turns it back toward the camera", KEY_S, 180, 280, 0, 1},
        {"A turns it left", KEY_A, 280, 350, -1, 0},
        {"let go, it glides on left", 0, 350, 380, -1, 0},
    };
    constexpr int WINDOW = 30;  // the last frames of each leg, over which the craft is seen to go its way
    // Pixels the craft must be seen to have gone each leg's way over the window: across the view, and
    // along it (the chase camera looks down the course from behind, so a unit flown away from it or toward
    // it moves the craft some ten pixels up or down the window, a unit across some sixty).
    constexpr float ACROSS = 40.0f, ALONG = 10.0f;
    constexpr float LEVEL = 20.0f;  // pixels from its place at its flying height
    const float middle = (DOGFIGHT.craftShape.upper[0].y + DOGFIGHT.craftShape.upper[1].y) / 2.0f;
    const float height = DOGFIGHT.start.y;
    struct Seen {
        CraftSeen craft;
        float dx = 0.0f, dy = 0.0f;  // from where the camera puts the craft's place as the window began
        bool looked = false;
    };
    Seen seen[std::size(legs)];
    ZeVec3 from[std::size(legs)] = {};
    std::string offLevel;  // looks at which the craft was not drawn at its flying height
    int looks = 0;
    recorder.onStep = [&](const std::string& step, int frame) {
        const GameObject* craft = PlayerSlots[0];
        if (step != "Frame" || !craft || CurrentLevel != DOGFIGHT_LEVEL) return;
        for (size_t i = 0; i < std::size(legs); ++i)
            if (frame == legs[i].to - WINDOW) from[i] = {craft->pos.x, height + middle, craft->pos.z};
        const bool legEnd = std::any_of(std::begin(legs), std::end(legs), [&](const Leg& l) { return l.to == frame; });
        if (frame < legs[0].from || (frame % LOOK_EVERY != 0 && !legEnd)) return;
        std::vector<uint32_t> picture;
        if (!Look(step, &picture)) return;
        const CraftSeen found = FindCraft(picture);
        ++looks;
        float x = 0.0f, y = 0.0f;
        const ZeVec3 place = {craft->pos.x, height + middle, craft->pos.z};
        if (!found.pixels || !ToWindow(place, &x, &y) || std::fabs(found.x - x) > LEVEL || std::fabs(found.y - y) > LEVEL)
            offLevel += " frame " + std::to_string(frame) + ": " + found.Describe() + " for " + std::to_string(int(x)) +
                        "," + std::to_string(int(y)) + ";";
        for (size_t i = 0; i < std::size(legs); ++i) {
            if (frame != legs[i].to || !found.pixels || !ToWindow(from[i], &x, &y)) continue;
            seen[i] = {found, found.x - x, found.y - y, true};
        }
    };
    std::vector<std::vector<int>> keys;
    for (const Leg& leg : legs)
        if (leg.key) keys.insert(keys.end(), {{leg.from, leg.key, 1}, {leg.to, leg.key, 0}});
    Run(legs[std::size(legs) - 1].to + 1, keys);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(offLevel, "") << "the craft was not seen at its flying height where it flew";
    for (size_t i = 0; i < std::size(legs); ++i) {
        const Leg& leg = legs[i];
        SCOPED_TRACE(leg.what);
        ASSERT_TRUE(seen[i].looked) << "no craft seen at the leg's end";
        EXPECT_TRUE(seen[i].craft.Wide()) << "not the craft: " << seen[i].craft.Describe();
        if (leg.dx) {
            EXPECT_GE(seen[i].dx * float(leg.dx), ACROSS) << seen[i].dx << " pixels across";
        }
        if (leg.dy) {
            EXPECT_GE(seen[i].dy * float(leg.dy), ALONG) << seen[i].dy << " pixels down";
        }
    }
}

// A lone player's dogfight: player 2 presses F2. Before, the window shows the one craft; then a second, in
// magenta, and the up arrow flies it ahead, down the course away from the camera, while player 1's, no key
// held, keeps its pace along the course on its own line (its keys let go, it is brought along); at the end
// both are in view.
TEST_F(SampleWorldDogfightPicture, PlayerTwoJoinsWithF2AndFliesTheSecondCraftWithTheArrowKeys) {
    constexpr int JOIN = 45, UP_FROM = 75, UP_TO = 165;
    constexpr float FLOWN = 3.0f, STAYED = 0.5f, LEVEL = 1.0f;  // units
    CraftSeen beforeJoin[2], afterJoin[2], atEnd[2];
    ZeVec3 from[2] = {}, to[2] = {};
    bool joined = false;
    recorder.onStep = [&](const std::string& step, int frame) {
        const GameObject* first = PlayerSlots[0];
        const GameObject* second = PlayerSlots[1];
        if (frame == UP_TO && first && second) to[0] = first->pos, to[1] = second->pos;
        if (frame != JOIN && frame != UP_FROM && frame != UP_TO) return;
        std::vector<uint32_t> picture;
        if (!Look(step, &picture)) return;
        CraftSeen* seen = frame == JOIN ? beforeJoin : frame == UP_FROM ? afterJoin : atEnd;
        seen[0] = FindCraft(picture);
        seen[1] = FindCraft(picture, SecondCraftMagenta);
        if (frame != UP_FROM || !first || !second) return;
        from[0] = first->pos, from[1] = second->pos;
        joined = (second->stateFlags & GOS_PLAYER) != 0;
    };
    Run(UP_TO + 1, {{JOIN, KEY_F2, 1}, {JOIN + 2, KEY_F2, 0}, {UP_FROM, KEY_UP, 1}, {UP_TO, KEY_UP, 0}});
    EXPECT_GT(beforeJoin[0].pixels, 200) << "player 1's craft is not in view";
    EXPECT_EQ(beforeJoin[1].pixels, 0) << "a second craft shows before player 2 joins";
    ASSERT_TRUE(joined) << "player 2 did not join";
    EXPECT_GT(afterJoin[0].pixels, 200) << "player 1's craft left the view as player 2 joined";
    EXPECT_GT(afterJoin[1].pixels, 200) << "no second craft came in with player 2";
    EXPECT_GT(to[1].z - from[1].z, FLOWN) << "the up arrow did not fly player 2's craft ahead";
    EXPECT_LT(std::fabs(to[0].x - from[0].x), STAYED) << "player 1's craft turned with player 2's keys";
    EXPECT_LT(std::fabs(to[0].z - to[1].z), LEVEL) << "player 1's craft, its keys let go, was left behind";
    EXPECT_GT(atEnd[0].pixels, 200) << "player 1's craft is not in view at the end";
    EXPECT_GT(atEnd[1].pixels, 200) << "player 2's craft is not in view at the end";
}

// Two players in the dogfight, by their keys alone: player 2 presses F2 in a lone player's dogfight, then both
// fly down the course (W and the up arrow held, K and keypad 2 tapped), or player 1 flies alone while
// player 2's keys rest, or both fly until player 2 drops out through their pause menu and player 1 flies on.
struct TwoCraftFlight {
    const char* name;
    bool secondFlies;
    bool dropOut;
};

class SampleWorldDogfightTwoPlayers : public SampleWorldWindowTest<::testing::TestWithParam<TwoCraftFlight>> {
protected:
    FlowRecorder recorder;
};

// Until the course passes the second wave's mark along the rail, a whole wave flown: at every look each
// playing craft is on the course (between its sides), wholly in the picture, and shown at least at
// SHARE_OF_ONE of the width one player's craft is shown at before player 2 joins (measured from the model's
// box where the frame's camera puts it), its colour showing. Once player 2 has dropped out the camera is
// player 1's alone again: its craft near the picture's middle at nearly the lone width, no second craft.
TEST_P(SampleWorldDogfightTwoPlayers, BothCraftStayOnTheCourseAndInViewForAWave) {
    const TwoCraftFlight& c = GetParam();
    constexpr int FPS = 30;
    constexpr int LONE_LOOK = 40, JOIN = 45, FLY_FROM = 60, CHECK_FROM = 75, LOOK = 5, LAST = 30 * FPS;
    constexpr int DROP_FROM = FLY_FROM + 5 * FPS;  // player 2's pause
    constexpr float SHARE_OF_ONE = 0.5f, ALONE_SHARE = 0.8f;
    constexpr int MIN_PIXELS = 150;
    enum { KEY_ESCAPE = 0x01, KEY_KP1 = 0x4F, KEY_KP2 = 0x50, KEY_DOWN = 0xD0 };
    const float waveMark = DOGFIGHT.waves[1].progress;
    int levelFrame = 0, looks = 0, aloneLooks = 0, dropped = -1;
    float progress[2] = {};
    ShownBox lone;
    std::string faults;
    // The drop out's keys: F2 pauses, the down arrow to its last item (Drop out), keypad 1 chooses it; the
    // pause still open is closed by its owner's start.
    std::vector<std::pair<int, int>> dropKeys = {{DROP_FROM, KEY_F2}};
    for (int i = 0; i < 5; ++i) dropKeys.push_back({DROP_FROM + 40 + 6 * i, KEY_DOWN});
    dropKeys.push_back({DROP_FROM + 76, KEY_KP1});
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        ++levelFrame;
        GameObject* first = PlayerSlots[0];
        GameObject* second = PlayerSlots[1];
        if (!first || !second) return;
        const bool secondPlays = (second->stateFlags & GOS_PLAYER) != 0;
        for (int p = 0; p < 2; ++p) progress[p] = WorldInfo->dogfight->progress[p];
        if (c.dropOut && dropped < 0 && levelFrame > DROP_FROM + 76 && !secondPlays) dropped = levelFrame;
        // The keys.
        auto tapped = [&](int key) {
            for (const auto& [frame, which] : dropKeys)
                if (c.dropOut && which == key && levelFrame == frame) return true;
            return false;
        };
        const bool paused = GameMenuOpenId() != -1;
        const bool closing = dropped >= 0 && paused && levelFrame % 8 < 2;
        PlatInputNullKeySet(KEY_F2, levelFrame == JOIN || tapped(KEY_F2) || (closing && PauseSlot == 1));
        PlatInputNullKeySet(KEY_ESCAPE, closing && PauseSlot != 1);
        PlatInputNullKeySet(KEY_DOWN, tapped(KEY_DOWN));
        PlatInputNullKeySet(KEY_KP1, tapped(KEY_KP1));
        const bool flying = levelFrame >= FLY_FROM && !paused;
        PlatInputNullKeySet(KEY_W, flying);
        PlatInputNullKeySet(KEY_K, flying && levelFrame % 12 < 3);
        PlatInputNullKeySet(KEY_UP, flying && c.secondFlies && secondPlays);
        PlatInputNullKeySet(KEY_KP2,
                            flying && c.secondFlies && secondPlays && levelFrame % 12 >= 6 && levelFrame % 12 < 9);
        // The looks.
        const bool end = WorldInfo->dogfight->progress[0] > waveMark + 10.0f || levelFrame >= LAST;
        if (end) ZeD3DCoreRequestClose();
        if (levelFrame != LONE_LOOK && (levelFrame < CHECK_FROM || levelFrame % LOOK || paused || end)) return;
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        const std::vector<uint32_t> picture = WindowPicture(&width, &height);
        if (levelFrame == LONE_LOOK) {
            lone = ShownShape(DOGFIGHT.craftShape, first->matrix);
            return;
        }
        const CraftSeen seen[2] = {FindCraft(picture), FindCraft(picture, SecondCraftMagenta)};
        if (dropped >= 0) {
            if (levelFrame < dropped + FPS) return;  // the camera's blend back to player 1
            ++aloneLooks;
            const ShownBox box = ShownShape(DOGFIGHT.craftShape, first->matrix);
            const int middle = (box.left + box.right) / 2;
            if (!box.Inside(width, height) || box.Width() < ALONE_SHARE * lone.Width() || middle < width / 4 ||
                middle > 3 * width / 4 || seen[1].pixels > 0)
                faults += " frame " + std::to_string(levelFrame) + ": player 1 alone " + box.Describe() +
                          ", second craft " + seen[1].Describe() + ";";
            return;
        }
        if (!secondPlays) return;
        ++looks;
        const ZeVec3 places[2] = {first->pos, second->pos};
        const ZeMtx* const matrices[2] = {&first->matrix, &second->matrix};
        const int pixels[2] = {seen[0].pixels, seen[1].pixels};
        faults += TwoCraftViewFaults(levelFrame, DOGFIGHT.craftShape, places, matrices, pixels, COURSE.halfWidth, width,
                                     height, SHARE_OF_ONE * float(lone.Width()), MIN_PIXELS);
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the craft fly
    GameRunOptions options = WindowRun(LAST + FPS, "c12_dogfight");
    options.language = 0;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.step = 1.0f / float(FPS);
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_TRUE(lone.seen) << "no lone craft to measure";
    EXPECT_GT(looks, 20) << "player 2 never flew in the dogfight";
    if (c.dropOut) {
        EXPECT_GE(dropped, 0) << "player 2 did not drop out";
        EXPECT_GT(aloneLooks, 20) << "player 1 did not fly on alone";
    }
    EXPECT_EQ(faults, "") << "a craft left the course or the picture (one craft alone is " << lone.Width() << " wide)";
    for (int p = 0; p < (c.dropOut ? 1 : 2); ++p)
        EXPECT_GT(progress[p], waveMark) << "player " << p + 1 << " did not fly the wave";
}

INSTANTIATE_TEST_SUITE_P(Flights, SampleWorldDogfightTwoPlayers,
                         ::testing::Values(TwoCraftFlight{"BothFly", true, false},
                                           TwoCraftFlight{"FirstFliesAlone", false, false},
                                           TwoCraftFlight{"SecondDropsOut", true, true}),
                         [](const ::testing::TestParamInfo<TwoCraftFlight>& info) {
                             return std::string(info.param.name);
                         });

// At the smallest size the video menu offers the hint reads too, over the course's striped floor: its box
// is as high as the HUD's figures, on a dark backing.
TEST_F(SampleWorldDogfightPicture, TheHintReadsAt640x480) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 640, height = 480;
    std::string hint;
    PrintedText printed{SampleTextOf(DOGFIGHT_HINT_TEXT, 0)};
    ZeTextSetListener(PrintedText::Listen, &printed);
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        const PrintedText hintLines = printed;
        printed.Clear();
        // Once the box has faded in (a quarter second), the picture of a frame that printed it.
        if (CurrentLevel != DOGFIGHT_LEVEL || !hint.empty() || hintLines.Empty() || HudMessageClock() < 0.5f) return;
        GlWindowReadBackBuffer();
        int shownWidth = 0, shownHeight = 0;
        const std::vector<uint32_t> picture = WindowPicture(&shownWidth, &shownHeight);
        ASSERT_EQ(shownWidth, width);
        hint = ReadHint(picture, width, height, hintLines, user.File("hint.pgm"));
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(200, "c12_dogfight");
    options.language = 0;
    options.windowWidth = width;
    options.windowHeight = height;
    options.step = 1.0f / 30.0f;
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ZeTextSetListener(nullptr, nullptr);
    ASSERT_FALSE(hint.empty()) << "the hint never showed (or nothing was read in it: " << user.File("hint.pgm") << ")";
    EXPECT_TRUE(OcrHasFigure(hint, HINT_BEFORE_KEY, HINT_FIRE_KEY, HINT_AFTER_KEY, 2)) << "read: " << hint;
}

// The dogfight flown to its end as a player flies it: W held down the course from the level's first second,
// K pressed again and again. Each wave of the sample world's (by the marks along the rail the data gives)
// brings fighters into view as the craft passes its mark, the last as well as the first; the course's far
// end leads on to the chapter's status level, and that to the hub. The status screen, played with select as
// a player plays it, shows the chapter's results: the coins (none on the course) and the game's total under
// their caption, the pieces found of the chapter's under theirs, then the way back to the hub; the chapter
// is completed.
TEST_F(SampleWorldDogfightPicture, EachWaveComesIntoViewAndTheCoursesEndLeadsOnToTheStatusLevelAndTheHub) {
    ASSERT_OCR_AVAILABLE();
    constexpr int fps = 30;
    constexpr int W_FROM = fps, LOOK = 5, LAST_FRAME = 110 * fps;
    constexpr int COINS_BEFORE = 35;  // the game's coins as the dogfight starts (a fixture)
    constexpr size_t waves = std::size(DOGFIGHT.waves);
    const int statusLevel = LevelFromName("c12_status");
    const float startProgress = DOGFIGHT.start.z - COURSE.startZ;
    int mostGreen[waves] = {};
    std::vector<int> levels;
    int levelFrame = 0, completedInHub = -1;
    StatusScreenPlay status("dogfight", 640, 480);
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == DOGFIGHT_LEVEL && levels.empty()) GameState.coinTotal = COINS_BEFORE;
        if (step != "Frame") return;
        if (CurrentLevel == statusLevel) status.Frame(value);
        if (levels.empty() || levels.back() != CurrentLevel) levels.push_back(CurrentLevel), levelFrame = 0;
        ++levelFrame;
        const GameObject* craft = PlayerSlots[0];
        const bool flying = CurrentLevel == DOGFIGHT_LEVEL && craft && WorldInfo && WorldInfo->dogfight;
        PlatInputNullKeySet(KEY_W, flying && levelFrame >= W_FROM);
        PlatInputNullKeySet(KEY_K, flying && levelFrame >= W_FROM && levelFrame % 12 < 4);
        if (CurrentLevel == LEVEL_HUB) {
            completedInHub = GameState.areas[LevelArea(statusLevel)].completed;
            ZeD3DCoreRequestClose();
        }
        if (!flying || levelFrame % LOOK) return;
        // The wave whose stretch of the course the craft is in: the last whose mark it has passed.
        const float progress = WorldInfo->dogfight->progress[0];
        size_t wave = 0;
        for (size_t i = 0; i < waves; ++i)
            if (progress >= std::max(DOGFIGHT.waves[i].progress, startProgress)) wave = i;
        GlWindowReadBackBuffer();
        int shownWidth = 0, shownHeight = 0;
        const std::vector<uint32_t> picture = WindowPicture(&shownWidth, &shownHeight);
        int green = 0;
        for (uint32_t c : picture) green += FighterGreen({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
        mostGreen[wave] = std::max(mostGreen[wave], green);
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the craft flies
    GameRunOptions options = WindowRun(LAST_FRAME, "c12_dogfight");
    options.language = 0;
    options.step = 1.0f / float(fps);
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    for (size_t i = 0; i < waves; ++i)
        EXPECT_GE(mostGreen[i], 50) << "no fighter came into view after the mark of wave " << i + 1 << " ("
                                    << DOGFIGHT.waves[i].progress << " along the rail)";
    EXPECT_EQ(levels, (std::vector<int>{DOGFIGHT_LEVEL, statusLevel, LEVEL_HUB}))
        << "the dogfight's end leads to the chapter's status level, and that to the hub";
    ExpectCourseResults(status, COINS_BEFORE);
    EXPECT_EQ(completedInHub, 1) << "the chapter was not completed";
}

}  // namespace
