// The cut-scene table, the world's slots and their look-ups.
#include "game/cutscene/cut.h"

#include <strings.h>

#include "game/world/worldinfo.h"

namespace {

// Row n is named "cut%02d"; a data set renames its cut scenes here.
constexpr const char* kNames[CUT_SCENE_COUNT] = {
    "cut00", "cut01", "cut02", "cut03", "cut04", "cut05", "cut06", "cut07", "cut08", "cut09", "cut10", "cut11",
    "cut12", "cut13", "cut14", "cut15", "cut16", "cut17", "cut18", "cut19", "cut20", "cut21", "cut22", "cut23",
    "cut24", "cut25", "cut26", "cut27", "cut28", "cut29", "cut30", "cut31", "cut32", "cut33", "cut34", "cut35",
    "cut36", "cut37", "cut38", "cut39", "cut40", "cut41", "cut42", "cut43", "cut44", "cut45", "cut46", "cut47",
    "cut48", "cut49", "cut50", "cut51", "cut52", "cut53", "cut54", "cut55", "cut56", "cut57", "cut58", "cut59",
    "cut60", "cut61", "cut62", "cut63", "cut64", "cut65", "cut66", "cut67", "cut68", "cut69", "cut70", "cut71",
    "cut72", "cut73", "cut74", "cut75", "cut76", "cut77", "cut78", "cut79", "cut80", "cut81", "cut82", "cut83",
    "cut84", "cut85", "cut86", "cut87", "cut88", "cut89", "cut90", "cut91", "cut92", "cut93", "cut94", "cut95"};

// Builds the default row for id n. The value-initialised struct leaves the fields not set here at
// zero, such as rotation (none) and doorName (empty). Being constexpr, it lets the table be filled
// before any run-time initialiser runs.
constexpr CutSceneInfo Row(int n) {
    CutSceneInfo row{};
    row.name = kNames[n];
    row.music = -1;
    row.musicMode = 0;
    row.renderGroup = 2;
    row.next = -1;
    row.framesPerSecond = 30.0f;
    row.byte = 255;
    row.gotoLevel = -1;
    row.burnoutThreshold = 1.0f;
    // Rows 0 to 91 start as full cut scenes, so Row(91) gets 0x3; rows 92 to 95 start with no
    // flags.
    row.flags = n < 92 ? CUTF_FULL | CUTF_DEFAULT : 0;
    return row;
}

}  // namespace

// The index is the cut scene's id, so each Row(n) must stay at position n. The table is writable,
// and changes to a row are seen by later look-ups.
CutSceneInfo CutSceneTable[CUT_SCENE_COUNT] = {
    Row(0),  Row(1),  Row(2),  Row(3),  Row(4),  Row(5),  Row(6),  Row(7),  Row(8),  Row(9),  Row(10), Row(11),
    Row(12), Row(13), Row(14), Row(15), Row(16), Row(17), Row(18), Row(19), Row(20), Row(21), Row(22), Row(23),
    Row(24), Row(25), Row(26), Row(27), Row(28), Row(29), Row(30), Row(31), Row(32), Row(33), Row(34), Row(35),
    Row(36), Row(37), Row(38), Row(39), Row(40), Row(41), Row(42), Row(43), Row(44), Row(45), Row(46), Row(47),
    Row(48), Row(49), Row(50), Row(51), Row(52), Row(53), Row(54), Row(55), Row(56), Row(57), Row(58), Row(59),
    Row(60), Row(61), Row(62), Row(63), Row(64), Row(65), Row(66), Row(67), Row(68), Row(69), Row(70), Row(71),
    Row(72), Row(73), Row(74), Row(75), Row(76), Row(77), Row(78), Row(79), Row(80), Row(81), Row(82), Row(83),
    Row(84), Row(85), Row(86), Row(87), Row(88), Row(89), Row(90), Row(91), Row(92), Row(93), Row(94), Row(95)};

// Returns the index of the first matching row, so with duplicate names the lowest id wins. A row
// whose name is null is passed over.
int CutSceneFindByName(const char* name) {
    if (!name) return -1;
    for (int id = 0; id < CUT_SCENE_COUNT; ++id)
        if (CutSceneTable[id].name && strcasecmp(CutSceneTable[id].name, name) == 0) return id;
    return -1;
}

int CutSceneIdFromName(const char* name) { return CutSceneFindByName(name); }

// Goes from id to slot number to instance; the range test on id must come before it indexes
// cutSceneSlotOfId.
ZeGCutInstance* CutSceneFindById(struct WorldInfo* world, int id) {
    if (!world || id < 0 || id >= CUT_SCENE_COUNT || !world->cutSceneSlots) return nullptr;
    const int slot = world->cutSceneSlotOfId[id];
    // Also catches ids the level does not have: their entry is CUT_SCENE_NONE, and 255 is past any
    // count of at most 8 slots. With 3 slots, entry 2 passes and 255 gives null.
    if (slot >= world->cutSceneCount) return nullptr;
    return world->cutSceneSlots[slot].instance;
}
