// The chapter rows: one AreaInfo per area, 22 in AreaTable (index = area number): 0 to 5 episode one's
// chapters and 6 its ending, 7 to 11 episode two and 12 its ending, 13 to 18 episode three and 19 its
// ending, 20 the bonus area, 21 the hub. The rows' contents are in leveltable.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene/zespecial.h"

struct LevelObject;
struct ZeSpline;

enum {
    AREA_COUNT = 22,
    AREA_BONUS = 20,
    AREA_HUB = 21,
};

enum : uint8_t {
    AREAF_NO_FREE_PLAY = 0x1,  // no free play and no pickups; the status screen makes no character available
    AREAF_MENUS = 0x2,         // read by the menus
    AREAF_ENDING = 0x4,        // episode ending; with bit 0 it also skips the chapter-continuation step
    AREAF_TWO_WORLD = 0x8,     // world A becomes current on entry; the worlds stay loaded between its levels
};

struct AreaInfo {
    const int16_t* levels;        // level numbers ended by -1
    const uint8_t* storyCast;     // {character type, flag} pairs ended by 255
    const uint8_t* freePlayCast;  // {character type, flag} pairs ended by 255
    const uint8_t* characters;    // character types ended by 255
    const char* folder;           // the chapter folder
    const char* rewardModel;      // the reward model's base name
    uint32_t storyCoinTarget;     // the two counts the status screen reads
    uint32_t freePlayCoinTarget;
    const char* shortId;
    const char* controlScene;
    const char* camera;
    int16_t textNumber;  // the chapter's name text
    int16_t secondNumber;
    uint8_t baseIndex;  // in steps of five, 255 none
    uint8_t byteOne;    // 1, 255 none
    uint8_t flags;
    uint8_t pieceCount;  // 10 for story chapters, 0 otherwise
    uint8_t pieceGoal;   // the pieces the chapter's award asks for (the bonus area: its tokens)
    const char* lockName;
    uint8_t chapterOrder;  // 1 to 18 for story chapters, 255 otherwise
    uint8_t orderByte;     // 1, 255 otherwise
    uint8_t zeroByte;
    int8_t continuation;  // compared between consecutive areas at a level end
    // Filled by the hub's door set-up from the hub's world, zero in the stored table; cleared when that
    // world is released (nothing reads them outside the hub).
    LevelObject* doorObject;     // the level object named by shortId
    LevelObject* controlObject;  // the level object named by controlScene
    ZeSpecial lockSpecials[2];   // lockName + "_off" (shown while the door is open) and + "_on"
    ZeSpline* cameraSpline;      // named by camera: the area camera of the chapter's pages
};

extern AreaInfo AreaTable[AREA_COUNT];

// The area row of an area number, or null for -1 and numbers outside the table.
AreaInfo* AreaInfoGet(int area);
// The area of a level (its row's area byte), -1 for none or a bad level.
int LevelArea(int level);
