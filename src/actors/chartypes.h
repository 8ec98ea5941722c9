// The character types' content: what the game gives each of the 133 type rows beyond its settings text.
// Every row gets its number, the folder and model name "type%03d", the handles of its control, animation
// and draw routines (1 + the routine's index in the routine tables of the control and animation-choice
// modules, 0 for none) and one animation list shared by all types (a row per named slot, its clip
// "<name>.ani"). Values no type row or parameter block has room for live in a side table by type.
#pragma once

#include <cstdint>

#include "game/config/chartype.h"

// The control routines (one per family of types), in the order of their table.
enum CharacterControlRoutine {
    CONTROL_PLAIN,
    CONTROL_BLADED,
    CONTROL_BLADED15,
    CONTROL_SIMPLE,   // 9, 11, 32
    CONTROL_PANEL_A,  // 10, 44
    CONTROL_ROBOTS,   // 2, 63 to 65
    CONTROL_TYPE1,
    CONTROL_20_53,
    CONTROL_PANEL_B,  // 29, 30
    CONTROL_31,
    CONTROL_46,
    CONTROL_WALKERS,  // 54, 86 to 88, 96
    CONTROL_57_121,
    CONTROL_52_58_115_116,
    CONTROL_SINGLE,  // 60, 62, 67, 43, 77, 80, 81, 79, 82, 93, 94, 100
    CONTROL_106_127,
    CONTROL_84_85,
    CONTROL_RACE_CRAFT,  // 34, 40, 41, 59, 118, 120, 131, 132
    CONTROL_ROUTINE_COUNT
};

// The animation-choice routines, in the order of their table.
enum CharacterAnimRoutine {
    ANIMSEL_COMMON,
    ANIMSEL_BLADED,
    ANIMSEL_15,
    ANIMSEL_SIMPLE,  // 9, 11, 32
    ANIMSEL_PANEL,   // 10, 44
    ANIMSEL_ROBOTS,  // 2, 63 to 65
    ANIMSEL_43,
    ANIMSEL_1,
    ANIMSEL_84_85,
    ANIMSEL_20_53,
    ANIMSEL_29_30,
    ANIMSEL_31,
    ANIMSEL_IDLE,      // the craft, walkers and single-purpose types
    ANIMSEL_OWN_PREP,  // 62, 67, 77, 100: the common choice with their own preparation
    ANIM_ROUTINE_COUNT
};

// The draw routines.
enum CharacterDrawRoutine {
    DRAW_THRUST_7,
    DRAW_THRUST_10,  // 10 and 44
    DRAW_ROUTINE_COUNT
};

// Values by type that neither the type row nor the parameter block holds.
struct CharacterTypeExtra {
    float sizeFactor;         // size = scale x size factor
    uint32_t aiCapabilities;  // ORed into the AI flag word
    float specialSpeed;
    float speedFactor;  // the walking speed's factor for flying types
    float animSpeed;    // the animation speed with the stick at rest
    float blendValue;   // the animation player's blend time
    float heightValue;
    uint8_t weaponByte, weaponClass, weaponSet;
    uint8_t lightColour[3];  // red, green, blue
    uint8_t vehicleMark;     // 8 vehicles, 5 and 6 craft
    uint32_t groundMatrixWord;
    int8_t deflectStrength;  // a blocking character's strength against thrown pieces; -1 none
    int16_t iconNumber;      // the HUD icon: a numbered special slot, -1 none
    int16_t nameText;        // the language text of the character's name (the shop's), -1 none
};

// The class colours of blades and their lights: red, green and blue of each colour class. Classes 0 to 3
// are those CharacterColourClass gives the bladed types; 15 and 35 the special blades.
enum { CHARACTER_CLASS_COLOURS = 48 };
// The colour of a class; a class outside the table reads class 0.
const uint8_t* CharacterClassColour(int colourClass);

// Gives every row its content. Called at start-up after CharacterTypeTableInit (and by tests); the
// names and the shared list are made in the arena at the first call. 0 (reported) when it has no room.
int CharacterTypesContentInit();
// The side values of a type number (any number: outside 0 to 132 the defaults).
const CharacterTypeExtra* CharacterTypeExtraOf(int typeNumber);
CharacterTypeExtra* CharacterTypeExtraMutable(int typeNumber);
// The number of the type of that name (case ignored), 255 when none: the AI system's character-type hook.
int CharacterIdFromName(const char* name);
// The type's name, null for 255 or a number beyond the table.
const char* CharacterNameFromId(int number);
// The shared animation list (ended by a row with a null name), null before CharacterTypesContentInit.
CharacterAnimEntry* CharacterSharedAnimations();
