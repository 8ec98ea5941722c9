/*
 * Holds the game's progress block and the rules for reading and repairing it. GameStateNew fills a
 * block for a new game, and GameStateValidate mends a loaded one in place. A character is
 * available when its entry equals its own type number, and -1 means it is not.
 * CharacterListChanged derives the unlocked set from those entries, so it has to run after they
 * change. The episode table groups areas into chapters, and the queries at the end combine it with
 * the live GameState.
 */
#include "game/world/gamestate.h"

#include <cstring>

#include "actors/creature.h"
#include "engine/core/zeerror.h"
#include "frontend/hub/shoptables.h"

GameStateBlock GameState;
GameStateBlock GameStateUndo;
GameStateBlock GameStateAreaStart;
int32_t ChapterStartFlags[2];
int32_t FreePlayChoice[2] = {-1, -1};

// The party's character, the hub's shopkeeper (106) and waitress (127), and the bar's first customers.
const uint8_t GameStateStartCharacters[] = {0, 2, 4, 5, 6, 106, 127, 255};

namespace {

// Stops at the first 255 or at the end of the array, so a full row needs no terminator.
constexpr uint8_t AreaCount(const uint8_t (&areas)[EPISODE_AREAS_MAX]) {
    uint8_t count = 0;
    while (count < EPISODE_AREAS_MAX && areas[count] != 255) ++count;
    return count;
}

constexpr EpisodeRow Episode(int16_t textA, int16_t textB, const uint8_t (&areas)[EPISODE_AREAS_MAX]) {
    EpisodeRow row{textA, textB, {}, 0};
    for (int i = 0; i < EPISODE_AREAS_MAX; ++i) row.areas[i] = areas[i];
    row.count = AreaCount(areas);
    return row;
}

// Area numbers in play order. 255 fills the unused places and ends the count.
constexpr uint8_t EPISODE_1[EPISODE_AREAS_MAX] = {0, 1, 2, 3, 4, 5, 6, 255};
constexpr uint8_t EPISODE_2[EPISODE_AREAS_MAX] = {7, 8, 9, 10, 11, 12, 255, 255};
constexpr uint8_t EPISODE_3[EPISODE_AREAS_MAX] = {13, 14, 15, 16, 17, 18, 19, 255};

// Clears the bits of a set of 64-bit words from bit `first` on; -> 1 when any was set.
int ClearBitsFrom(uint64_t* words, int wordCount, int first) {
    int cleared = 0;
    for (int w = 0; w < wordCount; ++w) {
        const int base = w * 64;
        if (first >= base + 64) continue;
        // With first at 70, word 0 is skipped and word 1 keeps its low 6 bits, 0x3F. The skip
        // above and the test here hold the shift between 1 and 63; a shift by 64 or by a negative
        // amount is undefined.
        const uint64_t keep = first <= base ? 0 : (uint64_t{1} << (first - base)) - 1;
        if (words[w] & ~keep) cleared = 1;
        words[w] &= keep;
    }
    return cleared;
}

// The same steps for sets stored in 32-bit words, where the shift stays between 1 and 31.
int ClearBitsFrom32(uint32_t* words, int wordCount, int first) {
    int cleared = 0;
    for (int w = 0; w < wordCount; ++w) {
        const int base = w * 32;
        if (first >= base + 32) continue;
        const uint32_t keep = first <= base ? 0 : (1u << (first - base)) - 1;
        if (words[w] & ~keep) cleared = 1;
        words[w] &= keep;
    }
    return cleared;
}

// A byte that is a yes-or-no above 1 becomes 1.
int FlagByteMend(uint8_t* byte, const char* what, int area) {
    // Returns 0 or 1 so that the caller can add the result to its count of fixes.
    if (*byte <= 1) return 0;
    ZE_WARNING("GameStateValidate - area %d: %s byte %d set to 1", area, what, *byte);
    *byte = 1;
    return 1;
}

}  // namespace

constexpr EpisodeRow EpisodeTable[EPISODE_COUNT] = {
    Episode(500, 501, EPISODE_1),
    Episode(530, 531, EPISODE_2),
    Episode(560, 561, EPISODE_3),
};
static_assert(EpisodeTable[0].count == 7 && EpisodeTable[1].count == 6 && EpisodeTable[2].count == 7,
              "every episode lists its areas");

void GameStateNew(GameStateBlock* block) {
    if (!block) return;
    std::memset(block, 0, sizeof(*block));
    // After the zero fill, entry 0 would equal its type and make character 0 available, so all
    // entries are set to -1 first.
    for (int16_t& entry : block->characters) entry = -1;
    for (const uint8_t* t = GameStateStartCharacters; *t != 255; ++t)
        if (*t < GAMESTATE_CHARACTERS) block->characters[*t] = *t;
    // A new game needs one open area to begin with; the zero fill left the others locked.
    block->areas[0].unlocked = 1;
}

// Returns the number of fixes, 0 for a null block. Bad values are brought back into range rather
// than rejected, so the rest of the progress survives.
int GameStateValidate(GameStateBlock* block) {
    if (!block) return 0;
    int fixes = 0;
    for (int type = 0; type < GAMESTATE_CHARACTERS; ++type) {
        const int16_t entry = block->characters[type];
        // Only two values are valid, -1 and the type's own number. An entry of 7 under type 5
        // becomes -1.
        if (entry == -1 || entry == type) continue;
        ZE_WARNING("GameStateValidate - character %d: entry %d made unavailable", type, entry);
        block->characters[type] = -1;
        ++fixes;
    }
    if (block->tokenCount > TokenCountRequired) {
        ZE_WARNING("GameStateValidate - token count %d lowered to %d", block->tokenCount, TokenCountRequired);
        block->tokenCount = TokenCountRequired;
        ++fixes;
    }
    for (int area = 0; area < AREA_COUNT; ++area) {
        AreaProgress& progress = block->areas[area];
        fixes += FlagByteMend(&progress.unlocked, "unlocked", area);
        fixes += FlagByteMend(&progress.completed, "completed", area);
        fixes += FlagByteMend(&progress.targetAward, "target award", area);
        fixes += FlagByteMend(&progress.pieceAward, "piece award", area);
        // The goal differs from area to area, so the limit comes from the area table.
        const int goal = AreaTable[area].pieceGoal;
        if (progress.piecesCollected > goal) {
            ZE_WARNING("GameStateValidate - area %d: %d pieces lowered to %d", area, progress.piecesCollected, goal);
            progress.piecesCollected = static_cast<uint8_t>(goal);
            ++fixes;
        }
    }
    if (block->flags & ~GAMESTATE_FLAGS_KNOWN) {
        ZE_WARNING("GameStateValidate - unknown flags 0x%x cleared", block->flags & ~GAMESTATE_FLAGS_KNOWN);
        block->flags &= GAMESTATE_FLAGS_KNOWN;
        ++fixes;
    }
    // The hints are a single 64-bit word, passed as an array of one. A set counts as one fix
    // however many bits are cleared.
    if (ClearBitsFrom(&block->hintsBought, 1, SHOP_HINT_COUNT)) {
        ZE_WARNING("GameStateValidate - hints beyond the %d hints cleared", SHOP_HINT_COUNT);
        ++fixes;
    }
    if (ClearBitsFrom(block->charactersBought, 2, ShopCharacterCount())) {
        ZE_WARNING("GameStateValidate - characters bought beyond the %d shop rows cleared", ShopCharacterCount());
        ++fixes;
    }
    if (ClearBitsFrom32(block->unlockedByCode, GAMESTATE_CODE_WORDS, GAMESTATE_CHARACTERS)) {
        ZE_WARNING("GameStateValidate - code unlocks beyond the %d character types cleared", GAMESTATE_CHARACTERS);
        ++fixes;
    }
    if (ClearBitsFrom32(&block->extras, 1, SHOP_EXTRAS_COUNT)) {
        ZE_WARNING("GameStateValidate - extras beyond the %d extras cleared", SHOP_EXTRAS_COUNT);
        ++fixes;
    }
    return fixes;
}

void CharacterListChanged() {
    for (uint32_t& word : UnlockedCharacterSet) word = 0;
    // Type 106 goes to word 3, bit 10. The whole set is rebuilt before UnlockedCharacterList runs.
    for (int type = 0; type < GAMESTATE_CHARACTERS; ++type)
        if (GameState.characters[type] == type) UnlockedCharacterSet[type / 32] |= 1u << (type % 32);
    UnlockedCharacterList();
}

// Writes only the entry. The unlocked set does not show the change until CharacterListChanged
// runs.
void GameStateCharacterMakeAvailable(int type) {
    if (type >= 0 && type < GAMESTATE_CHARACTERS) GameState.characters[type] = static_cast<int16_t>(type);
}

// Area 9 gives episode 1 and place 2, both counted from 0. An area in no episode gives -1 for
// both, and place may be null.
int EpisodeOfArea(int area, int* place) {
    for (int e = 0; e < EPISODE_COUNT; ++e)
        for (int i = 0; i < EpisodeTable[e].count; ++i)
            if (EpisodeTable[e].areas[i] == area) {
                if (place) *place = i;
                return e;
            }
    if (place) *place = -1;
    return -1;
}

int EpisodeChaptersComplete(int episode) {
    if (episode < 0 || episode >= EPISODE_COUNT) return 0;
    const EpisodeRow& row = EpisodeTable[episode];
    // The row's last area is left out: for episode 0, areas 0 to 5 must be completed and area 6 is
    // not asked about.
    for (int i = 0; i < row.count - 1; ++i)
        if (!GameState.areas[row.areas[i]].completed) return 0;
    return 1;
}

// Gives the number of unlocked areas in the gate's episode, not just yes or no; 0 means closed, as
// does a gate out of range.
int HubGateOpen(int gate) {
    if (gate < 0 || gate >= EPISODE_COUNT) return 0;
    int open = 0;
    const EpisodeRow& row = EpisodeTable[gate];
    for (int i = 0; i < row.count; ++i) open += GameState.areas[row.areas[i]].unlocked ? 1 : 0;
    return open;
}

int AreaPiecesCollected(int area) {
    // The bonus area's count is the token total, so it is tested before the ordinary lookup.
    if (area == AREA_BONUS) return GameState.tokenCount;
    return area >= 0 && area < AREA_COUNT ? GameState.areas[area].piecesCollected : 0;
}
