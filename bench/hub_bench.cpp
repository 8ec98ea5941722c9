// The hub on the null back ends. Goals, within the headless frame's 334 us: the hub's update with 9
// customers, 25 doors and 22 control doors (no spawn) under 2 us; the door crossing of one character over
// 32 doors under 0.16 us; the chapter models' drawing at 1,500 instructions a piece (220 pieces, 26 us);
// a shop frame (update, 3D, 2D) under 1.6 us; the character grid's layout at 600 instructions a cell. At
// load: the hub's chapter list at 2,000 instructions a name tried.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "bench_device.h"
#include "engine/render/zerndr.h"
#include "engine/scene/zegscn.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/apimenu.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/levels/hub.h"
#include "game/levels/levelsteps.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

// The player is not counted here: the character table has CUSTOMERS + 1 entries, with the player
// at index 0.
constexpr int CUSTOMERS = 9;
// Both HubScene and HubText loop up to this count, so each door block in the text finds its
// spline, "door0" to "door31", in the scene.
constexpr int CROSS_DOORS = 32;

// The hub's scene: every area's door and control door, the episode doors, every chapter's pieces (under
// the last axis word, so the list tries all six names), the shop's icons and camera, and the crossing
// doors' splines.
FixtureScene HubScene() {
    std::vector<FixtureThing> things;
    for (const char* name : {"ep1", "ep2", "ep3"}) things.push_back({name, {0, 0, 0}, true});
    for (int area = 0; area < AREA_COUNT; ++area) {
        const AreaInfo& row = AreaTable[area];
        const float x = float(area) * 4.0f;
        things.push_back({row.shortId, {x, 0, 10}, true});
        things.push_back({row.controlScene, {x, 0, 20}, true});
        // The bonus area takes its piece count and model name from constants; the other areas take
        // them from their table row.
        const int count = area == AREA_BONUS ? CHAPTER_BONUS_PIECES : row.pieceCount;
        const std::string base = area == AREA_BONUS ? ChapterBonusModel : row.rewardModel;
        for (int n = 1; n <= count; ++n) {
            char name[64];
            // Piece numbers start at 1 and are padded to two digits, so a model's first piece ends
            // in "_PosZ_01".
            snprintf(name, sizeof name, "%s_PosZ_%.2i", base.c_str(), n);
            things.push_back({name, {0, float(n) * 0.1f, 0}});
        }
    }
    for (const char* name : {"info", "shop_portrait", "tool_box", "shop_question", "shop_cam"})
        things.push_back({name, {0, 2, -5}});
    std::vector<FixtureSpline> splines;
    for (int i = 0; i < CROSS_DOORS; ++i) {
        const float x = float(i) * 3.0f;
        // Four corner points, x, y, z each, make an upright 2 by 2 rectangle across the x axis.
        // Door 2, for example, lies in the plane x = 6 with z from -1 to 1 and y from 0 to 2.
        splines.push_back({"door" + std::to_string(i), {x, 0, -1, x, 0, 1, x, 2, 1, x, 2, -1}});
    }
    return FixtureThingScene(things, splines);
}

// The level text that goes with HubScene: the names written here must stay the same as the scene's
// object and spline names, since the text refers to them by name alone.
std::string HubText() {
    LevelTextDesc desc;
    auto obstacle = [&](const char* name) { desc.blocks.push_back({"obstacle", {{"obj=", Quoted(name)}, {"name=", Quoted(name)}}}); };
    for (const char* name : {"ep1", "ep2", "ep3"}) obstacle(name);
    for (const AreaInfo& row : AreaTable) {
        obstacle(row.shortId);
        obstacle(row.controlScene);
    }
    for (int i = 0; i < CROSS_DOORS; ++i)
        desc.blocks.push_back({"door", {{"spline=", Quoted("door" + std::to_string(i))}, {"level=", Quoted("c01_a")}}});
    return WriteLevelText(desc).text;
}

// Sets up the hub once for each benchmark function, through globals that the destructor clears or
// releases again. Only one may exist at a time, as two would share WorldA, GameState and the
// renderer.
struct Hub {
    Hub() {
        BenchRenderTierStart(dir.Path().c_str());
        ZeRndrInit(0);
        GameFlowReset();
        WorldsReset();
        LevelTableAreasFill();
        LevelSaveTableReset();
        LevelStateClear();
        WorldSetLevel(&WorldA, LEVEL_HUB);
        WorldInfo = &WorldA;
        CurrentArea = AREA_HUB;
        FrameTime = 1.0f / 60.0f;
        ScreenFade = -0.1f;
        GameStateNew(&GameState);
        for (AreaProgress& area : GameState.areas) area = AreaProgress{1, 1, 0, 0, 10, {}};
        GameState.tokenCount = TOKEN_COUNT_REQUIRED;
        CharacterListChanged();
        // The scene is written and loaded before the text is configured, because the obstacle and
        // door blocks name its objects and splines.
        dir.Write("hub.gsc", WriteGsc(HubScene()).bytes);
        WorldA.scene = ZeGScnLoad(&WorldA.memCursor, WorldA.memEnd, "hub.gsc");
        text = HubText();
        const ConfigRange range = ConfigTextRange(text.data(), int(text.size()));
        ConfigureObstacles(&WorldA, range);
        ConfigureDoors(&WorldA, range);
        // Remembers where the chapter list begins in the world's memory, so that
        // BM_BuildHubChapterList can build it again in the same place.
        listStart = WorldA.memCursor;
        BuildHubChapterList(&WorldA, &WorldA.memCursor);
        // The table gets its full size here and must not grow later: PlayerSlots, LeadCharacter
        // and GameObjectTable point into it.
        characters.assign(CUSTOMERS + 1, GameObject{});
        for (int i = 0; i <= CUSTOMERS; ++i) {
            GameObject& c = characters[i];
            c.index = uint8_t(i);
            c.stateFlags = GOS_USED | GOS_ACTIVE | (i == 0 ? GOS_PLAYER : 0u);
            c.partySlot = i == 0 ? 0 : 0xff;
            c.ai.levelCharacterIndex = 0xff;
            c.typeNumber = int16_t(i);
            // Everyone stands at z = 50, clear of the crossing doors around z = 0 and the area
            // doors at 10 and 20. With pos equal to lastPos, no character starts with a movement.
            c.pos = c.lastPos = {1.0f, 1.0f, 50.0f};
        }
        PlayerSlots[0] = LeadCharacter = &characters[0];
        GameObjectTable = characters.data();
        GameObjectsUsed = CUSTOMERS + 1;
        HubInit();
        // Set after HubInit, so that these are the values the benchmarks start from.
        HubBarState.region = HUB_REGION_OUTSIDE;
        HubBarState.customerCount = CUSTOMERS;
        HubShop.delay = 0.0f;
    }
    // Runs before the members are destroyed, so the table pointer is dropped while the characters
    // still exist. The scene and material buckets go before the renderer, and the render tier that
    // was started first stops last.
    ~Hub() {
        HubAreaRowsClear();
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        GameFlowReset();
        ZeGScnFreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    ReportCapture reports;
    TempDir dir;
    std::string text;
    uint8_t* listStart = nullptr;
    std::vector<GameObject> characters;
};

void BM_HubUpdate9Customers25Doors(benchmark::State& state) {
    Hub hub;
    for (auto _ : state) {
        // Put back before every update, so each iteration starts from the same timer value however
        // many ran before it.
        HubBarState.spawnTimer = 0.0f;
        HubUpdate();
    }
}
BENCHMARK(BM_HubUpdate9Customers25Doors)->Unit(benchmark::kMicrosecond);

// The player never moves here, so the time is that of a check in which no door is crossed.
void BM_DoorCrossCheck32Doors(benchmark::State& state) {
    Hub hub;
    GameObject* player = PlayerSlots[0];
    for (auto _ : state) {
        DoorCrossCheck(player);
        benchmark::DoNotOptimize(NextLevel);
    }
}
BENCHMARK(BM_DoorCrossCheck32Doors);

void BM_HubChapterModelsDraw(benchmark::State& state) {
    Hub hub;
    GameState.areas[0].piecesCollected = 10;
    // Must come before the count below, which reads the pieces' collected flags.
    HubChapterPiecesMark();
    int pieces = 0;
    for (const ChapterModel* model : WorldA.chapterModels)
        for (int i = 0; model && i < model->pieceCount; ++i) pieces += model->pieces[i].collected;
    for (auto _ : state) {
        // The frame's begin and end are inside the timed loop, so their cost is part of the
        // result.
        ZeRndrBeginFrame(1);
        HubChapterModelsDraw();
        ZeRndrEndFrame();
    }
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_HubChapterModelsDraw)->Unit(benchmark::kMicrosecond);

void BM_ShopFrameItemPage(benchmark::State& state) {
    Hub hub;
    HubShop.inShop = 1;
    GameMenuLevel level{};
    ShopPageUpdate(&level);
    // Select is held for a single update to open the item page; ten updates without it follow,
    // which keeps the page's opening out of the measurement.
    level.selectPressed = 1;
    ShopPageUpdate(&level);
    level.selectPressed = 0;
    for (int i = 0; i < 10; ++i) ShopPageUpdate(&level);
    // The first print lays out the text font's atlas: once a run, not a frame's work.
    ShopDraw2D();
    for (auto _ : state) {
        ShopPageUpdate(&level);
        ZeRndrBeginFrame(1);
        ShopRender3D();
        ZeRndrEndFrame();
        ShopDraw2D();
    }
}
BENCHMARK(BM_ShopFrameItemPage)->Unit(benchmark::kMicrosecond);

void BM_CharacterGridLayout65Cells(benchmark::State& state) {
    Hub hub;
    std::vector<CharacterUnlockRow> rows;
    for (int i = 0; i < CHARACTER_GRID_CELLS_MAX; ++i) rows.push_back({uint8_t(i), {255, 0, 0}, 0, nullptr});
    // The row with id 0xff closes the table. It is added before rows.data() is taken, since a
    // later push_back could move the rows.
    rows.push_back({0xff, {0, 0, 0}, 0, nullptr});
    const CharacterUnlockRow* saved = CharacterUnlockTable;
    CharacterUnlockTable = rows.data();
    const uint8_t listed[5] = {0, 0, 2, 0, 255};
    int cells = 0;
    for (auto _ : state) cells = CharacterGridLayout(0.1f, 1.0f, listed, 1.0f, 0);
    // The saved table goes back before rows is destroyed; otherwise the global would point at
    // freed memory.
    CharacterUnlockTable = saved;
    state.counters["cells"] = cells;
}
BENCHMARK(BM_CharacterGridLayout65Cells);

void BM_BuildHubChapterList(benchmark::State& state) {
    Hub hub;
    int names = 0;
    // Counts the names tried, not the pieces: with six axis words a model of ten pieces adds 60.
    // Empty model entries add nothing.
    for (const ChapterModel* model : WorldA.chapterModels) names += model ? model->pieceCount * CHAPTER_AXES : 0;
    for (auto _ : state) {
        // A fresh copy of the start each time: the list is rebuilt over itself, and the world's
        // memory is not used up however many iterations run.
        uint8_t* cursor = hub.listStart;
        BuildHubChapterList(&WorldA, &cursor);
    }
    state.counters["names"] = names;
}
BENCHMARK(BM_BuildHubChapterList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
