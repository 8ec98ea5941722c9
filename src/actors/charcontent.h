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
};
extern const CharacterContent CharacterContentNames;
