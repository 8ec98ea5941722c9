// The animation slots' names.
#include "actors/animslot.h"

// The index is the slot number, so the position of a string is what ties it to its slot.
// ContentMake walks this table and writes the index into each row's slot field; adding or dropping
// an entry in the middle would move every later name to the wrong slot, "fire" from 3 to 4 for
// example. A slot without a name holds nullptr, which keeps its place and gets no row in the
// shared list. Readers must test for null before using an entry, as both loops in ContentMake and
// the count below do.
const char* const AnimSlotNames[ANIMSLOT_COUNT] = {
    "walk",                  // 0
    "idle",                  // 1
    nullptr,                 // 2
    "fire",                  // 3
    "run",                   // 4
    "tiptoe",                // 5
    "fall",                  // 6
    "jump",                  // 7
    "land",                  // 8
    nullptr,                 // 9
    "hopidlenoarms",         // 10
    "jump2",                 // 11
    "land2",                 // 12
    "usetheforce",           // 13
    "backflip",              // 14
    "backflipland",          // 15
    "doublejump",            // 16
    "idle2",                 // 17
    "gunin",                 // 18
    "gunout",                // 19
    "combojump",             // 20
    "comboland",             // 21
    "captive",               // 22
    "doublejumpland",        // 23
    nullptr,                 // 24
    "idlefire",              // 25
    "rungunout",             // 26
    "walkietalkie",          // 27
    "gunidle",               // 28
    "block1",                // 29
    "block2",                // 30
    "block3",                // 31
    "idle_twoarms",          // 32
    "rununderguard",         // 33
    "sit",                   // 34
    "lunge",                 // 35
    "lungeland",             // 36
    "slam",                  // 37
    "slamland",              // 38
    "unfold",                // 39
    "hover",                 // 40
    "hovermove",             // 41
    "turnleft",              // 42
    "usetheforce_onehand",   // 43
    "fall_nra",              // 44
    "swipebehind",           // 45
    "zipup",                 // 46
    "forcehit",              // 47
    "dropin",                // 48
    "dropout",               // 49
    nullptr,                 // 50
    "combo1_1b",             // 51
    "combo1_2a",             // 52
    "combo1_2b",             // 53
    "combo1_3a",             // 54
    "combo1_3b",             // 55
    "combo1_3c",             // 56
    "combo1_3d",             // 57
    nullptr,                 // 58
    "combo2_1b",             // 59
    "combo2_2a",             // 60
    "combo2_2b",             // 61
    "combo2_3a",             // 62
    "combo2_3b",             // 63
    "combo2_3c",             // 64
    "combo2_3d",             // 65
    "thrusterfireblaster",   // 66
    "takehit",               // 67
    "thrustertakehit",       // 68
    "guntiptoe",             // 69
    "walkgunout",            // 70
    "stunned",               // 71
    "stunned_nra",           // 72
    "stunned_nra_nll",       // 73
    "stunned_nra_nll_nla",   // 74
    "opendoor_nra",          // 75
    "opendoor_nra_nll",      // 76
    "opendoor_nra_nll_nla",  // 77
    "hoverin",               // 78
    "hoverout",              // 79
    "hoverland",             // 80
    "tiptoe_twoarms",        // 81
    "walk_twoarms",          // 82
    "run_twoarms",           // 83
    "fall_twoarms",          // 84
    "jump_twoarms",          // 85
    "jump2_twoarms",         // 86
    "backflip_twoarms",      // 87
    "land_twoarms",          // 88
    "land2_twoarms",         // 89
    "fall_nra_nll",          // 90
    "fall_nra_nll_nla",      // 91
    "thrusterfiremissile",   // 92
    "hoveruseforce",         // 93
    "turnright",             // 94
    "walkbackwards",         // 95
};

// Counts the slots that have a name, which ContentMake needs to size the shared animation list
// before it fills it. The entries run from 0 to 95 with nulls at 2, 9, 24, 50 and 58, so the
// result is 96 - 5 = 91. The count is taken from the table on each call, so naming an empty slot
// makes room for its row without a second number to change.
int AnimSlotNamedCount() {
    int count = 0;
    // The comparison adds 1 for a name and 0 for a null.
    for (const char* name : AnimSlotNames) count += name != nullptr;
    return count;
}
