#include "actors/charcontent.h"

const CharacterContent CharacterContentNames = {
    "ForceUse",
    "ThrusterLoop",
    "ThrusterMove",
    "HoverLoop",
    "splash",
};
