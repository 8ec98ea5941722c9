// The hub in a headless run of the whole program over a data folder the writers made: a bar with its main
// room and outside, the counter's floor, the shopkeeper, the waitress and customers, the shop opened at
// the counter and a character unlocked there by its code, a chapter's control door that opens the
// chapter's pages, and a door that leads into the chapter at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/menu.h"
#include "game/camera/gamecamera.h"
#include "game/levels/hub.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"
#include "platform/input/input_null.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/level_text.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

// Player 1's keys of the default control map: the pad's right, up, cross and triangle.
constexpr int KEY_RIGHT = 49, KEY_UP = 50, KEY_CROSS = 36, KEY_BACK = 34;
constexpr const char* kBody = "radius=0.4\nminy=0\nmaxy=1.8\nrun_speed=3\nwalk_speed=1\n";

// What differs between the tests' hubs. The defaults start the player 0.5 above the middle of the
// counter, so the fall ends on the counter's own floor.
struct HubLayout {
    ZeVec3 start = {0.0f, 0.5f, 0.0f};  // on the counter's floor
    bool doorOverStart = false;         // the chapter's door lies across the fall from the start
    bool controlAtStart = false;        // the chapter's control door stands at the start
};

class HubRunTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
        // The first test expects customers of types 2, 4, 5 and 6 from this list, so a type added
        // or dropped here can change its count of 4.
        for (int type : {0, 2, 4, 5, 6, int(HUB_TYPE_SHOPKEEPER), int(HUB_TYPE_WAITRESS)}) WriteCharacterType(type, kBody);
    }

    // Builds the hub's scene, terrain, level text and AI from one layout and writes them to the
    // data folder. A test calls it before RunGameHeadless, which loads the files.
    void WriteHub(const HubLayout& layout) {
        LevelFolder level;
        level.folder = "hub";
        level.file = "hub";
        // The blocks of the level text name scene things through obj=, so ep1 to ep3, 1_1 and
        // ctrl_1_1 (added below) must keep the same spelling in both places.
        std::vector<FixtureThing> things = {{"ep1", {-10, 0, 10}}, {"ep2", {-12, 0, 10}}, {"ep3", {-14, 0, 10}},
                                            {"1_1", {10, 0, 10}},   {"shop_cam", {0, 2, -8}}, {"info", {0, 2, -6}},
                                            {"tool_box", {1, 2, -6}}, {"shop_question", {2, 2, -6}},
                                            {"shop_glyph_00", {0, 2, -6}}, {"shop_glyph_01", {0, 2, -6}},
                                            {"reward_1_1_PosY_01", {0, 0, 0}}, {"reward_1_1_PosX_02", {0, 0, 0}},
                                            {"reward_1_1_NegX_03", {0, 0, 0}}};
        // The door's range is 3. From the default start at (0, 0) a control door at (10, 14) is
        // about 17.2 away, and from the third test's start at (5, 5) about 10.3, so neither test
        // sets it off.
        const ZeVec3 control = layout.controlAtStart ? layout.start : ZeVec3{10.0f, 0.0f, 14.0f};
        things.push_back({"ctrl_1_1", {control.x, 0.0f, control.z}, true});
        // A horizontal door 1.3 above the floor at the start (a character falling there crosses it), or
        // far away.
        const float y = 1.3f, x = layout.doorOverStart ? layout.start.x : 30.0f, z = layout.start.z;
        // door_c01 gives the four corners of a flat square, 2 by 2, about x and z. The first point
        // of cam_1_1, (0, 5, -5), is the eye the control door test expects of the page camera.
        const std::vector<FixtureSpline> splines = {
            {"door_c01", {x - 1, y, z - 1, x + 1, y, z - 1, x + 1, y, z + 1, x - 1, y, z + 1}},
            {"cam_1_1", {0, 5, -5, 0, 0, 0}}};
        level.scene = WriteGsc(FixtureThingScene(things, splines)).bytes;
        // The counter covers -2 to 2 in x and z. The four plain floors around it share its edges
        // and its height, so the ground has no gap out to 40, and only this face carries the
        // counter's surface kind.
        TerFace counter = TerFloor(-2, -2, 2, 2, 0);
        counter.surface = HUB_COUNTER_KIND;
        level.terrain = TerFileBuilder()
                            .Piece(0, {0, 0, 0},
                                   {{counter, TerFloor(-40, -40, 40, -2, 0), TerFloor(-40, 2, 40, 40, 0),
                                     TerFloor(-40, -2, -2, 2, 0), TerFloor(2, -2, 40, 2, 0)}})
                            .Build();
        LevelTextDesc text;
        text.head = "start_x=" + std::to_string(layout.start.x) + " start_y=" + std::to_string(layout.start.y) +
                    " start_z=" + std::to_string(layout.start.z) + "\n";
        for (const char* name : {"ep1", "ep2", "ep3", "1_1"})
            text.blocks.push_back({"obstacle", {{"obj=", Quoted(name)}, {"name=", Quoted(name)}}});
        text.blocks.push_back({"obstacle",
                               {{"obj=", Quoted("ctrl_1_1")}, {"name=", Quoted("ctrl_1_1")}, {"type=door", ""},
                                {"range=", "3"}, {"stay_open", ""}}});
        // The third test expects this level to start as number 2, so another name here needs
        // another number there.
        text.blocks.push_back({"door", {{"spline=", Quoted("door_c01")}, {"level=", Quoted("c01_a")}}});
        level.settings = WriteLevelText(text).text;
        LevelFolderAddAi(&level, AiLevel(), {{"party", Idle()}, {"Obrin", Idle()}, {"waitress", Idle()}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    }

    static std::string Idle() { return AiScriptBaseOnly({{"Idle", {}}}); }

    static std::string AiLevel() {
        Ai2Description ai;
        // The two path nodes carry the names of the two areas and lie inside their boxes: (5, 5)
        // within -20 to 20 and (30, 30) within 25 to 40.
        Ai2Path walk = Ai2LinePath(2, "walk");
        walk.nodes[0].name = "MAINROOM";
        walk.nodes[0].x = 5, walk.nodes[0].z = 5;
        walk.nodes[1].name = "OUTSIDE";
        walk.nodes[1].x = 30, walk.nodes[1].z = 30;
        ai.paths = {walk};
        Ai2Area main;
        main.name = "MAINROOM";
        // Three minimums, then three maximums, in the order x, y, z. The main room ends at 20 and
        // the outside begins at 25, so no place is in both.
        const float mainBox[6] = {-20, -5, -20, 20, 10, 20};
        std::copy(mainBox, mainBox + 6, main.box);
        Ai2Area outside;
        outside.name = "OUTSIDE";
        const float outsideBox[6] = {25, -5, 25, 40, 10, 40};
        std::copy(outsideBox, outsideBox + 6, outside.box);
        ai.areas = {main, outside};
        auto locator = [](const char* name, float x, float z) {
            Ai2Locator l;
            l.name = name;
            l.x = x, l.y = 0.5f, l.z = z;
            return l;
        };
        // The room locators also lie inside the box of the area they are named after. Those of the
        // counter and its keeper stand at z -3 and -4, just past the counter's edge at -2.
        ai.locators = {locator("MAINROOM_0", 6, 6),  locator("MAINROOM_1", -6, 6), locator("OUTSIDE_0", 30, 30),
                       locator("Obrin", 0, -4),      locator("CounterA_0", 1, -3), locator("CounterB_0", -1, -3),
                       locator("Table_0", 8, 8)};
        return Ai2Write(ai).bytes;
    }

    // Presses a key for two frames at frame `at` (counted from `from`).
    struct Press {
        int at;
        int key;
    };
    // Compares for equality, so it must run once for each hub frame with none left out: a press at
    // 200 goes down on frame 200 and up on 202. A skipped release would leave the key held.
    static void Keys(const std::vector<Press>& presses, int frame) {
        for (const Press& press : presses) {
            if (frame == press.at) PlatInputNullKeySet(press.key, 1);
            if (frame == press.at + 2) PlatInputNullKeySet(press.key, 0);
        }
    }

    // Counts used, active objects outside the party that are neither shopkeeper nor waitress.
    // Without an object table the loop does not start and the count is 0.
    static int Customers() {
        int count = 0;
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            const GameObject& o = GameObjectTable[i];
            if ((o.stateFlags & GOS_USED) && (o.stateFlags & GOS_ACTIVE) && o.partySlot == 0xff &&
                o.typeNumber != HUB_TYPE_SHOPKEEPER && o.typeNumber != HUB_TYPE_WAITRESS)
                ++count;
        }
        return count;
    }

    // A test sets onStep before its run. The lambda refers to the test's local variables, so the
    // run has to end inside the test body, as RunGameHeadless does.
    FlowRecorder recorder;
};

TEST_F(HubRunTest, TheBarFillsAndTheShopOpensAtTheCounterAfterThreeSeconds) {
    WriteHub({});
    int frame = -1, shopFrame = -1, customers = -1, codeFrame = -1, offers = 0;
    bool shopkeeper = false, waitress = false, saveMenu = false;
    // Without a shop row this is -1, codeFrame then stays -1 and the check that it comes after
    // shopFrame fails.
    const int typeOfCode = ShopFirstRow >= 0 ? CharacterUnlockTable[ShopFirstRow].type : -1;
    std::vector<Press> presses;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "HubSaveOffer") ++offers;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        // Counts frames with the hub as current level, from 0, and not the program's own frames,
        // so the limits below are not moved by frames spent before the hub.
        ++frame;
        // Frame 100 comes well before the shop can open at 180, so the bar is counted in ordinary
        // play.
        if (frame == 100) {
            customers = Customers();
            shopkeeper = GameObjectFindByType(HUB_TYPE_SHOPKEEPER, 1, 1) != nullptr;
            waitress = GameObjectFindByType(HUB_TYPE_WAITRESS, 1, 1) != nullptr;
        }
        // Taken once, on the first frame the page is up; the key presses are planned from it. With
        // the shop at 180, s is 190 and the last key goes down at 300, well within the 600 frames.
        if (shopFrame < 0 && GameMenuOpenId() == HUB_PAGE_SAVE_OFFER) {
            shopFrame = frame;
            // Right three times to the code section, cross, up (A to B), cross; then back twice.
            const int s = frame + 10;
            presses = {{s, KEY_RIGHT},      {s + 12, KEY_RIGHT}, {s + 24, KEY_RIGHT}, {s + 40, KEY_CROSS},
                       {s + 60, KEY_UP},    {s + 72, KEY_CROSS}, {s + 90, KEY_BACK},  {s + 110, KEY_BACK}};
        }
        Keys(presses, frame);
        if (codeFrame < 0 && typeOfCode >= 0 && ShopCharacterCodeUnlocked(typeOfCode)) codeFrame = frame;
        // Gathered over the whole run, since the menu need not still be open at the last frame.
        saveMenu |= GameMenuOpenId() == 1000;
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 600;
    options.level = "hub";
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(customers, 4) << "types 2, 4, 5 and 6: the party's type 0 is in use";
    EXPECT_TRUE(shopkeeper);
    EXPECT_TRUE(waitress);
    // Three seconds at 60 frames a second are 180 frames; the upper limit allows ten more.
    EXPECT_GE(shopFrame, 180) << "the shop waits three seconds";
    EXPECT_LE(shopFrame, 190);
    EXPECT_GT(codeFrame, shopFrame) << "the code BAAAAA unlocks the first shop character";
    EXPECT_TRUE(UnlockedCharacterHas(typeOfCode));
    EXPECT_EQ(offers, 1) << "leaving with a change offers the save";
    EXPECT_TRUE(saveMenu) << "with no autosave slot the save menu opens";
}

TEST_F(HubRunTest, AControlDoorOpensTheChapterPagesAndCrossStartsTheChapter) {
    HubLayout layout;
    layout.start = {10.0f, 0.5f, 14.0f};
    layout.controlAtStart = true;
    WriteHub(layout);
    int frame = -1, waiting = -1, entry = -1, started = -1, pageMode = -1;
    ZeVec3 pageEye = {};
    std::vector<Press> presses;
    recorder.onStep = [&](const std::string& step, int value) {
        // RunGameHeadless resets the game flow before the entry point, so the collected piece is
        // given from inside the run, when the hub starts.
        if (step == "StartLevel" && value == LEVEL_HUB) GameState.areas[0].piecesCollected = 1;
        // Keeps the first level started other than the hub; later ones do not replace it.
        if (step == "LevelStart" && value != LEVEL_HUB && started < 0) started = value;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        ++frame;
        if (waiting < 0 && GameMenuOpenId() == HUB_PAGE_WAITING) waiting = frame;
        if (entry < 0 && GameMenuOpenId() == HUB_PAGE_CHAPTER) entry = frame;
        // Planned once, as presses is empty only until then. Cross goes down 10 frames after the
        // chapter page opens.
        if (entry >= 0 && presses.empty()) presses = {{frame + 10, KEY_CROSS}};
        Keys(presses, frame);
        // The pages hold the game paused; the page camera still frames the chapter from "cam_1_1".
        if (entry >= 0 && frame == entry + 30) {
            // Read 20 frames after cross goes down, so the hub must still be the current level
            // then. Were it left sooner, pageMode would stay -1 and the mode check would fail.
            pageMode = GameCamera->mode;
            pageEye = GameCamera->eye;
        }
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 700;
    options.level = "hub";
    EXPECT_EQ(RunGameHeadless(options), 0);
    // Two seconds are 120 frames, and the camera's 1.5 s are 90 more, so the chapter page comes at
    // hub frame 210 at the earliest.
    EXPECT_GE(waiting, 120) << "the control door held for two seconds";
    EXPECT_GE(entry, waiting + 90) << "the area camera's 1.5 s";
    EXPECT_EQ(pageMode, CAMERA_MODE_AREA);
    EXPECT_NEAR(pageEye.x, 0.0f, 0.1f);
    EXPECT_NEAR(pageEye.y, 5.0f, 0.1f);
    EXPECT_NEAR(pageEye.z, -5.0f, 0.1f);
    EXPECT_EQ(started, AreaTable[0].levels[0]) << reports.All();
}

TEST_F(HubRunTest, ADoorLeadsIntoTheChapterWithoutPages) {
    HubLayout layout;
    // The start is 0.2 above the door at 1.3, so the fall to the floor at 0 passes through it. At
    // (5, 5) it is also clear of the counter, which ends at 2.
    layout.start = {5.0f, 1.5f, 5.0f};
    layout.doorOverStart = true;
    WriteHub(layout);
    int started = -1, pages = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "LevelStart" && value != LEVEL_HUB && started < 0) started = value;
        // Counts the hub frames with a menu page open, -1 being none, so a page shown for a single
        // frame is enough to fail the test.
        if (step == "Frame" && CurrentLevel == LEVEL_HUB && GameMenuOpenId() != -1) ++pages;
    };
    GameRunOptions options;
    options.frames = 300;
    options.level = "hub";
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(pages, 0);
}

}  // namespace
