// What the fuzz targets over the game's script words share: the input cut at blanks and line ends into
// words kept in a bounded buffer, and a small fixed level and object table the words run over: two
// players, creatures of two types (the third object is a guard placed by the level), an AI level with
// the locators "post_0", "post_1", "post_3" and "start" and one placement, and character types named
// "typeNNN". Reset puts the table and the level's per-run state back as they were made, so a run is the
// same for the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

extern GameObject* GameObjectTable;
extern int32_t GameObjectsUsed;

namespace gameaifuzz {

constexpr int kTextBytes = 2048;
constexpr int kObjects = 8;
constexpr int kScriptCharacter = 2;  // the placed guard

inline GameObject s_table[64];  // the size of the game-object table
inline GameObject s_pristine[kObjects];
inline CharacterPad s_pads[kObjects];
inline AISysLevel s_level;
inline AILocator s_locators[4];
inline AILevelCharacter s_placements[1];
inline LevelSaveRecord s_record;

// "typeNNN" names type NNN (0 to 99); anything else is unknown.
inline int TypeFromName(const char* name) {
    if (!name || strncmp(name, "type", 4) != 0) return 255;
    int value = 0, digits = 0;
    for (const char* p = name + 4; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 3) return 255;
        value = value * 10 + (*p - '0');
    }
    return digits && value < 100 ? value : 255;
}

// The table's objects stand a unit apart on the diagonal, a unit above the ground, alive with 5 points;
// the guard runs the level's placement and rides sock 0.
inline void BuildTable() {
    memset(static_cast<void*>(s_table), 0, sizeof s_table);
    const int types[kObjects] = {1, 2, 5, 5, 6, 6, 7, 8};
    for (int i = 0; i < kObjects; ++i) {
        GameObject& o = s_table[i];
        o.owner = &o;
        o.aiPtr = &o.ai;
        o.ai.gameObject = &o;
        o.ai.levelCharacterIndex = 0xff;
        o.index = uint8_t(i);
        o.partySlot = i < 2 ? uint8_t(i) : 0xff;
        o.typeNumber = int16_t(types[i]);
        o.stateFlags = GOS_USED | GOS_ACTIVE | (i == 0 ? GOS_PLAYER : 0u);
        o.kindFlags = i >= 2 && i < 7 ? GOK_CREATURE : 0u;
        o.lifeState = LIFE_ALIVE;
        o.controlPtr = &o.control;
        o.control.pad = &s_pads[i];
        o.platformId = -1;
        o.health = 5;
        o.pushFactor = 1.0f;
        o.railPos.sock = -1;
        o.pos = o.at = ZeVec3{float(i), 1.0f, float(i)};
    }
    s_table[kScriptCharacter].ai.levelCharacterIndex = 0;
    s_table[kScriptCharacter].railPos.sock = 0;
    memcpy(static_cast<void*>(s_pristine), s_table, sizeof s_pristine);
}

// Quiets the console, names the types, and makes the level and the table (once, before the first run).
inline void Setup() {
    ZeConsoleQuietSet(1);
    static AISysGameHooks hooks{};
    hooks.characterType = TypeFromName;
    AISysGameHooksSet(&hooks);
    const char* names[] = {"post_0", "post_1", "post_3", "start"};
    for (int i = 0; i < 4; ++i) {
        snprintf(s_locators[i].name, sizeof s_locators[i].name, "%s", names[i]);
        s_locators[i].pos = ZeVec3{float(10 * i), 0.0f, 0.0f};
    }
    snprintf(s_placements[0].name, sizeof s_placements[0].name, "guard");
    s_placements[0].type = 5;
    s_level.locators = s_locators;
    s_level.locatorCount = 4;
    s_level.levelCharacters = s_placements;
    s_level.levelCharacterCount = 1;
    BuildTable();
}

// The table as made, nothing beyond it, the pads at rest (player 1's plugged in), a fresh progress
// record and no AI groups.
inline void Reset() {
    memcpy(static_cast<void*>(s_table), s_pristine, sizeof s_pristine);
    memset(static_cast<void*>(s_table + kObjects), 0, sizeof s_table - sizeof s_pristine);
    for (CharacterPad& pad : s_pads) pad = CharacterPad{};
    s_pads[0].device = 1;
    GameObjectTable = s_table;
    GameObjectsUsed = kObjects;
    PlayerSlots[0] = LeadCharacter = &s_table[0];
    PlayerSlots[1] = &s_table[1];
    LeadCharacter2 = nullptr;
    s_record = LevelSaveRecord{};
    memset(static_cast<void*>(s_level.groups), 0, sizeof s_level.groups);
    WorldInfo->saveRecord = &s_record;
    WorldInfo->ai = &s_level;
}

// Leaves no table behind a run.
inline void Clear() {
    GameObjectTable = nullptr;
    GameObjectsUsed = 0;
}

// Cuts the bytes at blanks and line ends into at most maxWords words, each ended by a zero in a static
// buffer the input cannot overrun (a zero byte inside a word reads as '_'); -> the number of words.
inline int SplitWords(const uint8_t* data, size_t size, char** words, int maxWords) {
    static char text[kTextBytes];
    auto blank = [](uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    int count = 0;
    size_t used = 0;
    for (size_t i = 0; i < size && count < maxWords && used + 1 < sizeof text;) {
        while (i < size && blank(data[i])) ++i;
        if (i >= size) break;
        words[count++] = &text[used];
        while (i < size && used + 1 < sizeof text && !blank(data[i])) {
            const uint8_t c = data[i++];
            text[used++] = c == 0 ? '_' : char(c);
        }
        text[used++] = 0;
    }
    return count;
}

}  // namespace gameaifuzz
