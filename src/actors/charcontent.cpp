/*
 * Supplies the sound and debris names as one constant table, filled in the struct's field order.
 */
#include "actors/charcontent.h"

const CharacterContent CharacterContentNames = {
    "ForceUse",        "ThrusterLoop",      "ThrusterMove",  "HoverLoop",     "splash",
    "FighterEngine86", "FighterEngine",     "CraftEngine40", "CraftEngine41", "CraftEngine132",
    "CraftEngine",     "PlayerCraftEngine", "WalkerMove",
};
