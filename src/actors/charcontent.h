// The content names the characters code looks up itself: the sounds of the force power, the thrusters,
// the hover and the craft engines, and the debris type of a character sinking. A data set names its
// sound samples and debris types after them.
#pragma once

struct CharacterContent {
    const char* forceUse;      // loops at a character using the force power
    const char* thrust;        // loops at the thrusters of types 7, 10 and 44
    const char* thrusterMove;  // loops while types 10 and 44 move on the ground
    const char* hover;         // loops while type 15 hovers
    const char* splash;        // the debris type of a character sinking in a special surface
    // The fighters' engines: level 86's, the common one.
    const char* fighterEngine86;
    const char* fighterEngine;
    // The race craft's engines: type 40's, types 41 and 131's, type 132's, the others', and the player's
    // craft of vehicle mark 6.
    const char* craftEngine40;
    const char* craftEngine41;
    const char* craftEngine132;
    const char* craftEngine;
    const char* playerCraftEngine;
    const char* walkerMove;  // types 57 and 121 moving
};
extern const CharacterContent CharacterContentNames;
