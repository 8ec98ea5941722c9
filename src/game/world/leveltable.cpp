// The game's levels and chapters: every level's folder (under "levels\") and file name, its kind, and
// every chapter's level list, in one table. The per-level logic adds its callbacks to these rows.
//
// Kinds: CUT a cut-scene level, PLAY a story level (scene, terrain, HUD), STAT a chapter's status
// level. A chapter runs intro cut scenes, its story levels, its outro cut scenes and its status level.
#include <cstring>

#include "engine/core/zeerror.h"
#include "game/levels/arenalevel.h"
#include "game/levels/boulder.h"
#include "game/levels/dogfight.h"
#include "game/levels/episode1.h"
#include "game/levels/episode2.h"
#include "game/levels/episode3.h"
#include "game/levels/hub.h"
#include "game/levels/racelevels.h"
#include "game/levels/storyhelpers.h"
#include "game/levels/titles.h"
#include "game/world/areainfo.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"

namespace {

constexpr uint32_t CUT = LEVELF_CUT_SCENE;
constexpr uint32_t PLAY = LEVELF_STORY;
// A status level shows the award and piece objects of its scene, so it loads one (and its light set).
constexpr uint32_t STAT = LEVELF_STATUS | LEVELF_SCENE;
constexpr uint32_t RACE = LEVELF_STORY | LEVELF_VEHICLE_1;
constexpr uint32_t FIGHTER = LEVELF_STORY | LEVELF_VEHICLE_2;
constexpr uint32_t CRAFT = LEVELF_STORY | LEVELF_VEHICLE_3;

constexpr LevelSettings SETTINGS_DEFAULT = {
    0.15f,
    20000.0f,
    {0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},
    {0, 0},
    0.0f,
    {0.0f, 0.0f, 0.0f},
    5.0f,
    5.0f,
    LEVEL_FAR_CLIP_FACTOR_DEFAULT,
    5.0f,
    10.0f,
    10.0f,
    1.0f,
    0.0f,
    0.0f,
    0.0f,
    {255, 255, 255, 255},
    {255, 255, 255, 0},
    0.5f,
};

constexpr uint8_t NO_CAST[1] = {255};

// The music words: the first piece a level plays (the row of its left channel in the track table); -1 is
// left to the level's data. The titles, credits and hub pieces, the status screens' piece, and the first
// chapter's quiet piece.
constexpr int16_t MUSIC_TITLES = 0;
constexpr int16_t MUSIC_CREDITS = 2;
constexpr int16_t MUSIC_HUB = 4;
constexpr int16_t MUSIC_STATUS = 12;
constexpr int16_t MUSIC_CHAPTER1 = 14;

constexpr LevelInfo Row(uint32_t flags, const char* folder, const char* file) {
    LevelInfo row{};
    row.unused = -1;
    row.flags = flags;
    row.folder = folder;
    row.file = file;
    row.cutScenes = nullptr;
    for (uint8_t& member : row.cast) member = 255;
    row.music[0] = flags & LEVELF_STATUS ? MUSIC_STATUS : -1;
    row.music[1] = -1;
    row.cutScene = 255;
    row.sceneOption = 3;
    row.byte127 = 127;
    row.byte0 = 0;
    row.area = -1;
    row.blobShadowAlpha = 255;
    row.defaultExit = -1;
    row.settings = SETTINGS_DEFAULT;
    return row;
}

constexpr LevelInfo Music(LevelInfo row, int16_t word) {
    row.music[0] = word;
    return row;
}

// A row's cast: two groups of four character types, 255 ending a group.
constexpr LevelInfo Cast(LevelInfo row, const uint8_t (&cast)[8]) {
    for (int i = 0; i < 8; ++i) row.cast[i] = cast[i];
    return row;
}
// The hub's: the shopkeeper and the waitress, then the bar's customers.
constexpr uint8_t HUB_CAST[8] = {106, 127, 255, 255, 2, 4, 5, 6};

// A row's six level callbacks (init, mode start, update, late update, 3D render, 2D draw).
constexpr LevelInfo Calls(LevelInfo row, LevelCallback init, LevelCallback modeStart, LevelCallback update,
                          LevelCallback lateUpdate, LevelCallback render3D, LevelCallback draw2D) {
    row.init = init;
    row.modeStart = modeStart;
    row.update = update;
    row.lateUpdate = lateUpdate;
    row.render3D = render3D;
    row.draw2D = draw2D;
    return row;
}

// The cut scenes a story row's logic starts or tests, ended by 255.
constexpr LevelInfo CutScenes(LevelInfo row, const uint8_t* ids) {
    row.cutScenes = ids;
    return row;
}
constexpr auto EXIT = LevelExitLateUpdate;
constexpr auto RECORD = LevelExitRecordLateUpdate;
constexpr uint8_t CUTS_98[] = {75, 76, 77, 255};

// A cut-scene level: its scene and one cut scene, which the mode start plays. Each id's list is the id
// and the 255 that ends it.
struct CutSceneLists {
    uint8_t ids[96][2];
};
constexpr CutSceneLists MakeCutSceneLists() {
    CutSceneLists lists{};
    for (int id = 0; id < 96; ++id) {
        lists.ids[id][0] = static_cast<uint8_t>(id);
        lists.ids[id][1] = 255;
    }
    return lists;
}
constexpr CutSceneLists CUT_SCENE_LISTS = MakeCutSceneLists();

constexpr LevelInfo CutRow(const char* folder, const char* file, int id) {
    LevelInfo row = Row(CUT | LEVELF_SCENE, folder, file);
    row.cutScenes = CUT_SCENE_LISTS.ids[id];
    row.cutScene = static_cast<uint8_t>(id);
    return row;
}

}  // namespace

LevelInfo LevelTable[LEVEL_COUNT] = {
    // Episode one
    /*   0 */ CutRow("chapter01", "c01_intro", 0),
    /*   1 */ CutRow("chapter01", "c01_intro2", 1),
    /*   2 */
    CutScenes(Calls(Music(Row(PLAY, "chapter01", "c01_a"), MUSIC_CHAPTER1), Level2Init, nullptr, Level2Update,
                    RECORD, nullptr, nullptr),
              CUT_SCENE_LISTS.ids[5]),
    /*   3 */
    Calls(Music(Row(PLAY, "chapter01", "c01_b"), MUSIC_CHAPTER1), Level3Init, nullptr, nullptr, Level3LateUpdate,
          nullptr, nullptr),
    /*   4 */
    Calls(Music(Row(PLAY, "chapter01", "c01_c"), MUSIC_CHAPTER1), Level4Init, nullptr, nullptr, Level4LateUpdate,
          nullptr, nullptr),
    /*   5 */ CutRow("chapter01", "c01_outro", 2),
    /*   6 */ Row(STAT, "chapter01", "c01_status"),
    /*   7 */ CutRow("chapter02", "c02_intro", 3),
    /*   8 */ Calls(Row(PLAY, "chapter02", "c02_a"), Level8Init, nullptr, Level8Update, nullptr, nullptr, nullptr),
    /*   9 */ Calls(Row(PLAY, "chapter02", "c02_b"), Level9Init, Level9ModeStart, Level9Update, EXIT, nullptr, nullptr),
    /*  10 */ Calls(Row(PLAY, "chapter02", "c02_c"), nullptr, nullptr, nullptr, EXIT, nullptr, nullptr),
    /*  11 */ Calls(Row(PLAY, "chapter02", "c02_d"), Level11Init, nullptr, nullptr, EXIT, nullptr, nullptr),
    /*  12 */ CutRow("chapter02", "c02_outro", 4),
    /*  13 */ Row(STAT, "chapter02", "c02_status"),
    /*  14 */ CutRow("chapter03", "c03_intro", 6),
    /*  15 */ CutRow("chapter03", "c03_intro2", 7),
    /*  16 */ CutRow("chapter03", "c03_intro3", 8),
    /*  17 */ Row(PLAY, "chapter03", "c03_a"),
    /*  18 */ Calls(Row(PLAY, "chapter03", "c03_b"), nullptr, nullptr, nullptr, EXIT, nullptr, nullptr),
    /*  19 */
    Calls(Row(PLAY, "chapter03", "c03_c"), Level19Init, nullptr, nullptr, Level19LateUpdate, nullptr, nullptr),
    /*  20 */ Calls(Row(PLAY, "chapter03", "c03_d"), Level20Init, nullptr, nullptr, EXIT, nullptr, nullptr),
    /*  21 */ CutRow("chapter03", "c03_outro", 9),
    /*  22 */ Row(STAT, "chapter03", "c03_status"),
    /*  23 */ CutRow("chapter04", "c04_intro", 10),
    /*  24 */ CutRow("chapter04", "c04_race1_intro", 11),
    /*  25 */ CutRow("chapter04", "c04_race2_intro", 12),
    /*  26 */ CutRow("chapter04", "c04_race3_intro", 13),
    /*  27 */
    Calls(Row(RACE, "chapter04", "c04_race1"), RaceInitCollapse, RaceModeStartCollapse, RaceUpdateCollapse, nullptr,
          nullptr, RaceDraw2D),
    /*  28 */
    Calls(Row(RACE, "chapter04", "c04_race2"), RaceInitBoost, RaceModeStartBoost, RaceUpdateBoost, nullptr, nullptr,
          RaceDraw2D),
    /*  29 */
    Calls(Row(RACE, "chapter04", "c04_race3"), RaceInit, RaceModeStartMines, RaceUpdateMines, RaceLateUpdateMines,
          RaceMinesDraw, RaceDraw2D),
    /*  30 */ CutRow("chapter04", "c04_outro", 14),
    /*  31 */ Row(STAT, "chapter04", "c04_status"),
    /*  32 */ CutRow("chapter05", "c05_intro", 15),
    /*  33 */ CutRow("chapter05", "c05_intro2", 16),
    /*  34 */ CutRow("chapter05", "c05_intro3", 17),
    /*  35 */ CutRow("chapter05", "c05_intro4", 18),
    /*  36 */ Row(PLAY, "chapter05", "c05_a"),
    /*  37 */
    Calls(Row(PLAY, "chapter05", "c05_b"), Level37Init, Level37ModeStart, Level37Update, Level37LateUpdate, nullptr,
          nullptr),
    /*  38 */
    Calls(Row(PLAY, "chapter05", "c05_c"), Level38Init, nullptr, nullptr, Level38LateUpdate, nullptr, nullptr),
    /*  39 */ Calls(Row(PLAY, "chapter05", "c05_d"), Level39Init, nullptr, Level39Update, EXIT, nullptr, nullptr),
    /*  40 */ Calls(Row(PLAY, "chapter05", "c05_e"), Level40Init, Level40ModeStart, nullptr, EXIT, nullptr, nullptr),
    /*  41 */
    Calls(Row(PLAY, "chapter05", "c05_f"), Level41Init, Level41ModeStart, Level41Update, EXIT, nullptr, Level41Draw),
    /*  42 */ CutRow("chapter05", "c05_outro", 19),
    /*  43 */ Row(STAT, "chapter05", "c05_status"),
    /*  44 */ CutRow("chapter06", "c06_intro", 20),
    /*  45 */
    Calls(Row(PLAY, "chapter06", "c06_a"), Level45Init, nullptr, Level45Update, nullptr, nullptr, Level45Draw),
    /*  46 */ Calls(Row(PLAY, "chapter06", "c06_b"), Level46Init, nullptr, Level46Update, EXIT, nullptr, nullptr),
    /*  47 */
    Calls(Row(PLAY, "chapter06", "c06_c"), Level47Init, nullptr, nullptr, Level47LateUpdate, nullptr, nullptr),
    /*  48 */ Calls(Row(PLAY, "chapter06", "c06_d"), Level48Init, nullptr, Level48Update, EXIT, nullptr, nullptr),
    /*  49 */
    CutScenes(
        Calls(Row(PLAY, "chapter06", "c06_e"), Level49Init, nullptr, Level49Update, nullptr, nullptr, Level49Draw),
        CUT_SCENE_LISTS.ids[37]),
    /*  50 */ CutRow("chapter06", "c06_outro", 21),
    /*  51 */ Row(STAT, "chapter06", "c06_status"),
    /*  52 */ CutRow("ending1", "e1_ending", 28),
    /*  53 */ CutRow("ending1", "e1_ending2", 29),
    // Episode two
    /*  54 */
    Calls(Row(PLAY, "chapter07", "c07_a"), Level54Init, nullptr, Level54Update, Level54LateUpdate, nullptr, nullptr),
    /*  55 */
    Calls(Row(PLAY, "chapter07", "c07_b"), Level55Init, Level55ModeStart, Level55Update, EXIT, nullptr, nullptr),
    /*  56 */ Calls(Row(PLAY, "chapter07", "c07_c"), Level56Init, nullptr, Level56Update, EXIT, nullptr, nullptr),
    /*  57 */
    CutScenes(Calls(Row(PLAY, "chapter07", "c07_d"), Level57Init, Level57ModeStart, Level57Update, Level57LateUpdate,
                    nullptr, Level57Draw),
              CUT_SCENE_LISTS.ids[45]),
    /*  58 */ Calls(Row(PLAY, "chapter07", "c07_e"), nullptr, nullptr, Level58Update, EXIT, nullptr, nullptr),
    /*  59 */ CutRow("chapter07", "c07_outro", 32),
    /*  60 */ CutRow("chapter07", "c07_outro2", 33),
    /*  61 */ Row(STAT, "chapter07", "c07_status"),
    /*  62 */ CutRow("chapter08", "c08_intro", 34),
    /*  63 */ CutRow("chapter08", "c08_intro2", 35),
    /*  64 */ CutRow("chapter08", "c08_intro3", 36),
    /*  65 */ Row(PLAY, "chapter08", "c08_a"),
    /*  66 */
    CutScenes(Calls(Row(PLAY, "chapter08", "c08_b"), Level66Init, Level66ModeStart, Level66Update, EXIT, Level66Render,
                    nullptr),
              CUT_SCENE_LISTS.ids[51]),
    /*  67 */ Calls(Row(PLAY, "chapter08", "c08_c"), Level67Init, nullptr, Level67Update, EXIT, nullptr, nullptr),
    /*  68 */ Calls(Row(PLAY, "chapter08", "c08_d"), nullptr, nullptr, nullptr, EXIT, nullptr, nullptr),
    /*  69 */
    Calls(Row(PLAY, "chapter08", "c08_e"), Level69Init, nullptr, nullptr, Level69LateUpdate, nullptr, nullptr),
    /*  70 */
    CutScenes(
        Calls(Row(PLAY, "chapter08", "c08_f"), Level70Init, Level70ModeStart, Level70Update, EXIT, nullptr, nullptr),
        CUT_SCENE_LISTS.ids[52]),
    /*  71 */ CutRow("chapter08", "c08_outro", 38),
    /*  72 */ Row(STAT, "chapter08", "c08_status"),
    /*  73 */
    Calls(Row(PLAY, "chapter09", "c09_arena"), ArenaLevelInit, ArenaLevelModeStart, ArenaLevelUpdate,
          ArenaLevelLateUpdate, nullptr, ArenaLevelDraw2D),
    /*  74 */ CutRow("chapter09", "c09_outro", 39),
    /*  75 */ Row(STAT, "chapter09", "c09_status"),
    /*  76 */
    Calls(Row(CRAFT, "chapter10", "c10_a"), Level76Init, Level76ModeStart, Level76Update, nullptr, nullptr, nullptr),
    /*  77 */
    CutScenes(Calls(Row(CRAFT, "chapter10", "c10_b"), Level77Init, Level77ModeStart, Level77Update, nullptr, nullptr,
                    Level77Draw),
              CUT_SCENE_LISTS.ids[59]),
    /*  78 */ CutRow("chapter10", "c10_outro", 40),
    /*  79 */ Row(STAT, "chapter10", "c10_status"),
    /*  80 */ Row(PLAY, "chapter11", "c11_a"),
    /*  81 */
    Calls(Row(PLAY, "chapter11", "c11_b"), nullptr, Level81ModeStart, Level81Update, Level81LateUpdate, nullptr,
          Level81Draw),
    /*  82 */ CutRow("chapter11", "c11_outro", 41),
    /*  83 */ Row(STAT, "chapter11", "c11_status"),
    /*  84 */ CutRow("ending2", "e2_ending", 42),
    /*  85 */ CutRow("ending2", "e2_ending2", 43),
    // Episode three
    /*  86 */
    Calls(Row(FIGHTER, "chapter12", "c12_dogfight"), DogfightLevelInit, DogfightLevelReset, DogfightLevelUpdate,
          nullptr, DogfightLevelDraw, nullptr),
    /*  87 */ Row(STAT, "chapter12", "c12_status"),
    /*  88 */
    CutScenes(Calls(Row(PLAY, "chapter13", "c13_a"), Level88Init, nullptr, Level88Update, nullptr, nullptr, nullptr),
              CUT_SCENE_LISTS.ids[69]),
    /*  89 */ Calls(Row(PLAY, "chapter13", "c13_b"), nullptr, nullptr, nullptr, RECORD, nullptr, nullptr),
    /*  90 */
    Calls(Row(PLAY, "chapter13", "c13_c"), nullptr, Level90ModeStart, Level90Update, RECORD, nullptr,
          Level90Draw),
    /*  91 */
    Calls(Row(PLAY, "chapter13", "c13_d"), Level91Init, Level91ModeStart, Level91Update, EXIT, nullptr, nullptr),
    /*  92 */ Calls(Row(PLAY, "chapter13", "c13_e"), nullptr, nullptr, nullptr, RECORD, nullptr, nullptr),
    /*  93 */ Calls(Row(PLAY, "chapter13", "c13_f"), Level93Init, nullptr, Level93Update, EXIT, nullptr, nullptr),
    /*  94 */ Calls(Row(PLAY, "chapter13", "c13_g"), Level94Init, nullptr, Level94Update, EXIT, nullptr, nullptr),
    /*  95 */ CutRow("chapter13", "c13_outro", 44),
    /*  96 */ CutRow("chapter13", "c13_outro2", 46),
    /*  97 */ Row(STAT, "chapter13", "c13_status"),
    /*  98 */
    CutScenes(Calls(Row(PLAY, "chapter14", "c14_a"), Level98Init, Level98ModeStart, Level98Update, nullptr, nullptr,
                    Level98Draw),
              CUTS_98),
    /*  99 */ Row(STAT, "chapter14", "c14_status"),
    /* 100 */
    CutScenes(Calls(Row(PLAY, "chapter15", "c15_a"), Level100Init, Level100ModeStart, Level100Update, EXIT, nullptr,
                    Level100Draw),
              CUT_SCENE_LISTS.ids[80]),
    /* 101 */ Calls(Row(PLAY, "chapter15", "c15_b"), Level101Init, nullptr, Level101Update, EXIT, nullptr, nullptr),
    /* 102 */ Calls(Row(PLAY, "chapter15", "c15_c"), Level102Init, nullptr, Level102Update, EXIT, nullptr, nullptr),
    /* 103 */
    CutScenes(Calls(Row(PLAY, "chapter15", "c15_d"), Level103Init, nullptr, Level103Update, EXIT, nullptr, nullptr),
              CUT_SCENE_LISTS.ids[81]),
    /* 104 */ CutRow("chapter15", "c15_outro", 47),
    /* 105 */ Row(STAT, "chapter15", "c15_status"),
    /* 106 */ CutRow("chapter16", "c16_intro", 48),
    /* 107 */ Row(PLAY, "chapter16", "c16_a"),
    /* 108 */ Calls(Row(PLAY, "chapter16", "c16_b"), Level108Init, nullptr, nullptr, EXIT, nullptr, nullptr),
    /* 109 */
    CutScenes(Calls(Row(PLAY, "chapter16", "c16_c"), Level109Init, nullptr, Level109Update, RECORD, nullptr,
                    nullptr),
              CUT_SCENE_LISTS.ids[84]),
    /* 110 */ CutRow("chapter16", "c16_outro", 50),
    /* 111 */ Row(STAT, "chapter16", "c16_status"),
    /* 112 */
    Calls(Row(PLAY, "chapter17", "c17_a"), Level112Init, Level112ModeStart, Level112Update, nullptr, nullptr,
          Level112Draw),
    /* 113 */
    Calls(Row(PLAY, "chapter17", "c17_b"), nullptr, Level113ModeStart, Level113Update, nullptr, nullptr, nullptr),
    /* 114 */
    Calls(Row(PLAY, "chapter17", "c17_c"), Level114Init, Level114ModeStart, Level114Update, Level114LateUpdate, nullptr,
          Level114Draw),
    /* 115 */ CutRow("chapter17", "c17_outro", 53),
    /* 116 */ Row(STAT, "chapter17", "c17_status"),
    /* 117 */ CutRow("ending3", "e3_ending", 54),
    /* 118 */ CutRow("ending3", "e3_ending2", 55),
    // Bonus area
    /* 119 */ Row(PLAY, "bonus", "bonus_a"),
    /* 120 */
    Calls(Row(PLAY, "bonus", "bonus_b"), nullptr, Level120ModeStart, Level120Update, RECORD, nullptr,
          nullptr),
    /* 121 */ Calls(Row(PLAY, "bonus", "bonus_c"), Level121Init, nullptr, Level121Update, nullptr, nullptr, nullptr),
    /* 122 */ Row(PLAY, "bonus", "bonus_d"),
    // Special levels
    /* 123 */ Calls(Cast(Music(Row(PLAY, "hub", "hub"), MUSIC_HUB), HUB_CAST), HubInit, HubModeStart, HubUpdate,
                    nullptr, HubRender, HubDraw),
    /* 124 */
    Calls(Music(Row(LEVELF_SCENE, "titles", "titles"), MUSIC_TITLES), TitleLevelInit, nullptr, TitleLevelUpdate,
          nullptr, TitleLevelRender, nullptr),
    /* 125 */ Music(Row(0, "credits", "credits"), MUSIC_CREDITS),
    /* 126 */ Music(Row(LEVELF_SCENE, "status", "status"), MUSIC_STATUS),
};

namespace {

// Each chapter's levels, in play order, ended by -1.
constexpr int16_t LEVELS_C01[] = {0, 1, 2, 3, 4, 5, 6, -1};
constexpr int16_t LEVELS_C02[] = {7, 8, 9, 10, 11, 12, 13, -1};
constexpr int16_t LEVELS_C03[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, -1};
constexpr int16_t LEVELS_C04[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, -1};
constexpr int16_t LEVELS_C05[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, -1};
constexpr int16_t LEVELS_C06[] = {44, 45, 46, 47, 48, 49, 50, 51, -1};
constexpr int16_t LEVELS_E1[] = {52, 53, -1};
constexpr int16_t LEVELS_C07[] = {54, 55, 56, 57, 58, 59, 60, 61, -1};
constexpr int16_t LEVELS_C08[] = {62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, -1};
constexpr int16_t LEVELS_C09[] = {73, 74, 75, -1};
constexpr int16_t LEVELS_C10[] = {76, 77, 78, 79, -1};
constexpr int16_t LEVELS_C11[] = {80, 81, 82, 83, -1};
constexpr int16_t LEVELS_E2[] = {84, 85, -1};
constexpr int16_t LEVELS_C12[] = {86, 87, -1};
constexpr int16_t LEVELS_C13[] = {88, 89, 90, 91, 92, 93, 94, 95, 96, 97, -1};
constexpr int16_t LEVELS_C14[] = {98, 99, -1};
constexpr int16_t LEVELS_C15[] = {100, 101, 102, 103, 104, 105, -1};
constexpr int16_t LEVELS_C16[] = {106, 107, 108, 109, 110, 111, -1};
constexpr int16_t LEVELS_C17[] = {112, 113, 114, 115, 116, -1};
constexpr int16_t LEVELS_E3[] = {117, 118, -1};
constexpr int16_t LEVELS_BONUS[] = {119, 120, 121, 122, -1};
constexpr int16_t LEVELS_HUB[] = {123, -1};

enum : uint8_t { NONE = 255 };

// An area's names in the hub's scene and level text: its door (the short id), its control door, its area
// camera, its lock markers' stem and its reward model's pieces. Content: a data set renames them here.
// Level-text names hold letters, digits and "_" only.
struct AreaNames {
    const char* shortId;
    const char* control;
    const char* camera;
    const char* lock;
    const char* reward;
};
#define AREA_NAMES(id) AreaNames{id, "ctrl_" id, "cam_" id, "lock_" id, "reward_" id}

// A story chapter: order 1 to 18, ten pieces, base index in steps of five.
constexpr AreaInfo Chapter(const int16_t* levels, const char* folder, AreaNames names, uint8_t order,
                           uint8_t flags) {
    AreaInfo row{};
    row.levels = levels;
    row.storyCast = row.freePlayCast = row.characters = NO_CAST;
    row.folder = folder;
    row.rewardModel = names.reward;
    row.shortId = names.shortId;
    row.controlScene = names.control;
    row.camera = names.camera;
    row.textNumber = -1;
    row.secondNumber = -1;
    row.baseIndex = static_cast<uint8_t>((order - 1) * 5);
    row.byteOne = 1;
    row.flags = flags;
    row.pieceCount = 10;
    row.pieceGoal = 10;
    row.lockName = names.lock;
    row.chapterOrder = order;
    row.orderByte = 1;
    row.continuation = 0;
    return row;
}

// The bonus area: its pieces are the tokens of its model.
constexpr AreaInfo Bonus(const int16_t* levels, const char* folder, AreaNames names, uint8_t order) {
    AreaInfo row = Chapter(levels, folder, names, order, 0);
    row.pieceGoal = TOKEN_COUNT_REQUIRED;
    return row;
}

// A chapter's party when nothing carried one in: its character types, ended by 255 (placeholders a data
// set renames). Chapter one's: the party's first type and a bladed one.
constexpr uint8_t CHAPTER1_PARTY[] = {0, 3, NONE};
// The races' chapter: the two players' race craft. A craft level's party holds one craft for each player,
// and its status screen counts both: the second waits parked, out of sight, until player 2 takes it.
constexpr uint8_t CHAPTER4_PARTY[] = {120, 118, NONE};
// The dogfight's chapter: the two players' fighter craft.
constexpr uint8_t CHAPTER12_PARTY[] = {84, 85, NONE};
constexpr AreaInfo Party(AreaInfo row, const uint8_t* characters) {
    row.characters = characters;
    return row;
}
// A chapter's free-play cast: {character type, flag} pairs ended by 255, who join the players' chosen
// characters in free play (placeholders a data set renames). Chapter one's: its party, so that a lone
// player has a party member beside it as in its story, and its status screen (which counts the two players'
// slots) shows the chapter's results.
constexpr uint8_t CHAPTER1_FREE_PLAY_CAST[] = {0, 0, 3, 0, NONE};
constexpr AreaInfo FreePlayCast(AreaInfo row, const uint8_t* cast) {
    row.freePlayCast = cast;
    return row;
}
// A chapter's name text, printed by its doors in the hub (placeholders a data set renames). Chapter one's:
constexpr int16_t CHAPTER1_NAME_TEXT = 502;
constexpr AreaInfo Named(AreaInfo row, int16_t text) {
    row.textNumber = text;
    return row;
}
// A chapter's coin targets (story, free play): the coins that earn the chapter's award on its status screen
// (placeholders a data set renames). Chapter one's: the story level's first coin.
constexpr AreaInfo CoinTargets(AreaInfo row, uint32_t story, uint32_t freePlay) {
    row.storyCoinTarget = story;
    row.freePlayCoinTarget = freePlay;
    return row;
}

// An episode ending, the hub: no order, no pieces.
constexpr AreaInfo Other(const int16_t* levels, const char* folder, AreaNames names, uint8_t flags) {
    AreaInfo row = Chapter(levels, folder, names, 1, flags);
    row.baseIndex = NONE;
    row.byteOne = NONE;
    row.pieceCount = 0;
    row.pieceGoal = 0;
    row.chapterOrder = NONE;
    row.orderByte = NONE;
    return row;
}

}  // namespace

AreaInfo AreaTable[AREA_COUNT] = {
    /*  0 */ Named(CoinTargets(FreePlayCast(Party(Chapter(LEVELS_C01, "chapter01", AREA_NAMES("1_1"), 1, 0),
                                                  CHAPTER1_PARTY),
                                            CHAPTER1_FREE_PLAY_CAST),
                               10, 10),
                   CHAPTER1_NAME_TEXT),
    /*  1 */ Chapter(LEVELS_C02, "chapter02", AREA_NAMES("1_2"), 2, 0),
    /*  2 */ Chapter(LEVELS_C03, "chapter03", AREA_NAMES("1_3"), 3, 0),
    /*  3 */ Party(Chapter(LEVELS_C04, "chapter04", AREA_NAMES("1_4"), 4, AREAF_NO_FREE_PLAY), CHAPTER4_PARTY),
    /*  4 */ Chapter(LEVELS_C05, "chapter05", AREA_NAMES("1_5"), 5, 0),
    /*  5 */ Chapter(LEVELS_C06, "chapter06", AREA_NAMES("1_6"), 6, 0),
    /*  6 */ Other(LEVELS_E1, "ending1", AREA_NAMES("1_E"), AREAF_ENDING),
    /*  7 */ Chapter(LEVELS_C07, "chapter07", AREA_NAMES("2_1"), 7, 0),
    /*  8 */ Chapter(LEVELS_C08, "chapter08", AREA_NAMES("2_2"), 8, 0),
    /*  9 */ Chapter(LEVELS_C09, "chapter09", AREA_NAMES("2_3"), 9, 0),
    /* 10 */ Chapter(LEVELS_C10, "chapter10", AREA_NAMES("2_4"), 10,
                     AREAF_NO_FREE_PLAY | AREAF_MENUS | AREAF_TWO_WORLD),
    /* 11 */ Chapter(LEVELS_C11, "chapter11", AREA_NAMES("2_5"), 11, 0),
    /* 12 */ Other(LEVELS_E2, "ending2", AREA_NAMES("2_E"), AREAF_ENDING),
    /* 13 */ Party(Chapter(LEVELS_C12, "chapter12", AREA_NAMES("3_1"), 12, AREAF_NO_FREE_PLAY | AREAF_MENUS),
                   CHAPTER12_PARTY),
    /* 14 */ Chapter(LEVELS_C13, "chapter13", AREA_NAMES("3_2"), 13, AREAF_TWO_WORLD),
    /* 15 */ Chapter(LEVELS_C14, "chapter14", AREA_NAMES("3_3"), 14, 0),
    /* 16 */ Chapter(LEVELS_C15, "chapter15", AREA_NAMES("3_4"), 15, 0),
    /* 17 */ Chapter(LEVELS_C16, "chapter16", AREA_NAMES("3_5"), 16, 0),
    /* 18 */ Chapter(LEVELS_C17, "chapter17", AREA_NAMES("3_6"), 17, 0),
    /* 19 */ Other(LEVELS_E3, "ending3", AREA_NAMES("3_E"), AREAF_ENDING),
    /* 20 */ Bonus(LEVELS_BONUS, "bonus", AREA_NAMES("B"), 18),
    /* 21 */ Other(LEVELS_HUB, "hub", AREA_NAMES("H"), AREAF_TWO_WORLD),
};

LevelClip LevelClips[LEVEL_COUNT];

LevelInfo* LevelInfoGet(int level) { return level >= 0 && level < LEVEL_COUNT ? &LevelTable[level] : nullptr; }

AreaInfo* AreaInfoGet(int area) { return area >= 0 && area < AREA_COUNT ? &AreaTable[area] : nullptr; }

int LevelArea(int level) {
    const LevelInfo* row = LevelInfoGet(level);
    return row ? row->area : -1;
}

int LevelIsStatus(int level) {
    const LevelInfo* row = LevelInfoGet(level);
    return level == LEVEL_STATUS || (row && (row->flags & LEVELF_STATUS)) ? 1 : 0;
}

int LevelTableAreasFill() {
    for (LevelInfo& row : LevelTable) row.area = -1;
    int ok = 1;
    for (int area = 0; area < AREA_COUNT; ++area) {
        const int16_t* levels = AreaTable[area].levels;
        for (int i = 0; levels && levels[i] != -1; ++i) {
            LevelInfo* row = LevelInfoGet(levels[i]);
            if (!row) {
                ZE_ERROR("LevelTableAreasFill - area %d lists level %d, which is not in the level table", area,
                         levels[i]);
                ok = 0;
            } else if (row->area != -1) {
                ZE_ERROR("LevelTableAreasFill - level %d is listed by areas %d and %d", levels[i], row->area, area);
                ok = 0;
            } else {
                row->area = static_cast<int8_t>(area);
            }
        }
    }
    return ok;
}
