// The game-state block: the player's progress through the game, which a save stores as it lies. The
// game keeps three copies: GameState (the live one), GameStateUndo (taken when a hub page opens, so
// leaving the page can tell whether anything changed) and GameStateAreaStart (taken at each area change,
// which a restart of the area returns to). Also the episode table and the tests on the progress that
// the hub, the menus and the status screen share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/menus/options.h"
#include "game/world/areainfo.h"

enum {
    GAMESTATE_CHARACTERS = 133,  // one entry per character type
    GAMESTATE_LEVEL_WORDS = 127,  // one progress word per level row
    GAMESTATE_CODE_WORDS = 5,     // one bit per character type
    TOKEN_COUNT_REQUIRED = 17,    // the bonus area's model pieces
    EPISODE_COUNT = 3,
    EPISODE_AREAS_MAX = 8,
};

// The block's flags byte.
enum : uint8_t {
    GAMESTATE_ALL_AWARDS = 0x1,
    GAMESTATE_ENDING_1 = 0x2,
    GAMESTATE_ENDING_2 = 0x4,
    GAMESTATE_FLAGS_KNOWN = GAMESTATE_ALL_AWARDS | GAMESTATE_ENDING_1 | GAMESTATE_ENDING_2,
};

// A chapter's progress: 8 bytes per area.
struct AreaProgress {
    uint8_t unlocked;         // the chapter's door opens
    uint8_t completed;        // free play of the chapter is open
    uint8_t targetAward;      // the coin-target award was given
    uint8_t pieceAward;       // the award for all the chapter's pieces was given
    uint8_t piecesCollected;  // the best count of the chapter's pieces; its control door opens on non-zero
    uint8_t spare[3];
};
static_assert(sizeof(AreaProgress) == 8, "an area's progress is 8 bytes");

// The stored block. Fixed-width fields in this order, every byte named (the spare ones are written as
// zero), so that two blocks compare equal byte by byte exactly when their fields do.
struct GameStateBlock {
    int16_t characters[GAMESTATE_CHARACTERS];  // -1 not available, else the type's own number
    uint8_t tokenCount;                        // the bonus area's pieces collected
    AreaProgress areas[AREA_COUNT];
    uint8_t awardCount;
    uint8_t flags;  // GAMESTATE_*
    uint8_t spare445[3];
    int32_t coinTotal;
    uint16_t levelWords[GAMESTATE_LEVEL_WORDS];  // each level's progress word (LevelSaveRecord::progress)
    uint8_t spare706[6];
    uint64_t hintsBought;                           // bit per hint number
    uint64_t charactersBought[2];                   // bit per shop character row (row - ShopFirstRow)
    uint32_t unlockedByCode[GAMESTATE_CODE_WORDS];  // bit per character type
    uint32_t extras;                                // bit per extras row
    OptionsRecord options;                          // the options saved with the game
    uint32_t areaFlags;                             // the scripts' area flags (AreaFlagWord)
    uint32_t messagesShown;                         // a bit per HUD message row shown once
    uint8_t completionMark;
    uint8_t spare781[3];
};
static_assert(sizeof(GameStateBlock) == 784, "the game-state block is 784 bytes");
static_assert(offsetof(GameStateBlock, characters) == 0 && offsetof(GameStateBlock, tokenCount) == 266 &&
                  offsetof(GameStateBlock, areas) == 267 && offsetof(GameStateBlock, awardCount) == 443 &&
                  offsetof(GameStateBlock, flags) == 444 && offsetof(GameStateBlock, coinTotal) == 448 &&
                  offsetof(GameStateBlock, levelWords) == 452 && offsetof(GameStateBlock, hintsBought) == 712 &&
                  offsetof(GameStateBlock, charactersBought) == 720 &&
                  offsetof(GameStateBlock, unlockedByCode) == 736 && offsetof(GameStateBlock, extras) == 756 &&
                  offsetof(GameStateBlock, options) == 760 && offsetof(GameStateBlock, areaFlags) == 772 &&
                  offsetof(GameStateBlock, messagesShown) == 776 && offsetof(GameStateBlock, completionMark) == 780,
              "the game-state block's fields lie where a save holds them");

extern GameStateBlock GameState;
extern GameStateBlock GameStateUndo;
extern GameStateBlock GameStateAreaStart;
// The scripts' area flags (CheckAreaFlag, SetAreaFlag) are kept in the block.
inline uint32_t& AreaFlagWord = GameState.areaFlags;

// The characters a new game starts with (content), ended by 255.
extern const uint8_t GameStateStartCharacters[];

// A new game: everything cleared, no character available but the starting ones, area 0 unlocked.
void GameStateNew(GameStateBlock* block);
// Mends a block read from outside (a save): each fix is reported. -> the number of fixes.
// A character entry neither -1 nor its own type becomes -1; the area bytes that are flags above 1
// become 1; pieces above the area's goal become the goal, tokens above the required count that count;
// flag bits and set bits beyond their tables are cleared.
int GameStateValidate(GameStateBlock* block);
// The character list of GameState changed: rebuilds UnlockedCharacterSet and UnlockedCharacters from it.
void CharacterListChanged();
// Makes a character type available in GameState's list (no rebuild: call CharacterListChanged after).
void GameStateCharacterMakeAvailable(int type);

// --- Episodes ---

struct EpisodeRow {
    int16_t textA;  // the episode's name texts
    int16_t textB;
    uint8_t areas[EPISODE_AREAS_MAX];  // area numbers, 255 ends
    uint8_t count;                     // the areas listed (computed from the list)
};
extern const EpisodeRow EpisodeTable[EPISODE_COUNT];
// The episode an area belongs to and its place in it (from 0); -1 when it is in none.
int EpisodeOfArea(int area, int* place);
// 1 when every area of the episode but its last (the ending) is completed.
int EpisodeChaptersComplete(int episode);
// The count of the episode's unlocked areas (its gate opens when above 0).
int HubGateOpen(int gate);
// The tokens the bonus area's control texts count toward (its model's pieces).
inline constexpr int TokenCountRequired = TOKEN_COUNT_REQUIRED;
// The pieces collected of an area: the bonus area's are the tokens.
int AreaPiecesCollected(int area);

// --- The hub's choices that outlive its pages ---

// The two chapter-start flags: a chapter entered from the hub raises the one its area's flag bit 2 picks.
extern int32_t ChapterStartFlags[2];
// The two players' character types chosen for free play (-1 none).
extern int32_t FreePlayChoice[2];
