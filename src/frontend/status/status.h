// The status screen: after a chapter is played, StatusScreenReset collects the two players' results,
// applies the progress awards to the game-state block and builds the list of items the screen then shows
// one after another (StatusScreenUpdate and StatusScreenDraw, run by the status page); StatusScreenExit
// chooses the next level. Main thread.
#pragma once

#include <cstdint>

enum {
    STATUS_ITEMS_MAX = 20,
    STATUS_NEW_CHARACTERS = 7,
    STATUS_END = 0xff,
    STATUS_ITEM_CODES = 17,
};

// Item codes.
enum StatusItem : uint8_t {
    STATUS_TARGET_AWARD = 1,      // the percent bar reaches 100 and one award is added
    STATUS_PERCENT_BAR = 2,       // the bar without the award
    STATUS_COINS = 3,             // both players' coins counted into the total
    STATUS_PIECES = 4,            // the pieces found fly to their panel
    STATUS_NEW_CHARACTERS_ITEM = 5,
    STATUS_PAUSE_AFTER_NEW = 6,
    STATUS_FIRST_COMPLETION = 7,  // area 0's first completion
    STATUS_ALL_AWARDS = 8,
    STATUS_ENDING = 9,            // the last chapter's ending
    STATUS_CHOICE = 10,           // continue the story or return
    STATUS_SAVE_PROMPT = 11,
    STATUS_SHORT_PAUSE = 12,
    STATUS_LEAVE = 13,
    STATUS_EPISODE_1 = 14,        // 14, 15, 16: episode 1, 2, 3 completed
};

// A player's display: its scale and pulse, and a counter.
struct StatusPlayerDisplay {
    float scale;
    float pulse;
    int32_t counter;
};

struct StatusScreen {
    uint8_t active;  // player slots filled; the screen runs only when it is 2
    uint8_t doneCount;
    uint8_t freePlay;
    uint8_t targetReached;
    uint8_t continueOffered;
    int8_t area;         // -1 none
    int8_t nextChapter;  // the next chapter's area, -1 none
    uint8_t zindleTarget;
    uint8_t zindleTotal;
    uint8_t episode;
    uint8_t chapter;  // from 0 in its episode
    uint8_t itemCount;
    int16_t playerType[2];
    int32_t coins[2];  // counted down by the screen
    int32_t levelCoins[2];
    int32_t* coinTotal;
    int32_t modeTime;
    uint8_t items[STATUS_ITEMS_MAX + 1];  // ended by STATUS_END
    uint8_t playerShown[2];
    uint8_t currentItem;
    uint8_t phase;
    uint8_t choiceState;
    uint8_t choice;
    uint8_t zindleAward;
    float coinsCollected;
    float coinTarget;
    float percent;
    int32_t zindleFound;
    uint8_t firstCompletion;
    uint8_t episodeCompletion;  // 1 to 3, 0 none
    float elapsed;
    float duration;
    int32_t value;  // the reset's second value
    uint8_t newCharacters[STATUS_NEW_CHARACTERS + 1];  // ended by STATUS_END
    // The display.
    float shownPercent;
    float nextThreshold;
    int32_t shownAwards;
    int32_t awardDelta;
    int32_t zindleToFly;
    int32_t zindleShown;
    StatusPlayerDisplay displays[2];
    float modeClock;
    int32_t exited;        // StatusScreenExit has requested its level
    uint8_t objectsFound;  // the reward objects were looked up (the page's first frame)
    uint8_t seen[STATUS_ITEM_CODES];
};
extern StatusScreen StatusScreenRecord;

// The awards a game can give: the chapters with an order, the bonus area aside.
int StatusAwardMaximum();

void StatusScreenReset(int area, int value);
void StatusScreenAdvance(StatusScreen* record);
void StatusScreenExit(int choice);
void StatusScreenUpdate();
void StatusScreenDraw();
// The credits-return step (1, player 1's type, player 2's): the choices carry into the next level, each
// flagged when a player played it (the screen's record); mode 0 (a swap in play) carries nothing.
void StatusPartyHook(int mode, int type1, int type2);
void StatusPlayerDisplayReset(StatusPlayerDisplay* display);
// Both players' displays pulse (coins reaching the coin total, an award, a piece): their scale rises by
// STATUS_PULSE and relaxes back to 1.
void StatusPlayerDisplaysPulse();
inline constexpr float STATUS_PULSE = 0.25f;

// Where the status screen prints the coin total: the end of the coins' flights on status levels.
inline constexpr float STATUS_COIN_TOTAL_X = 0.0f;
inline constexpr float STATUS_COIN_TOTAL_Y = -0.45f;
// Where it shows each shown player's portrait and coins: player 1 at -x, player 2 at x.
inline constexpr float STATUS_PLAYER_X = 0.5f;
inline constexpr float STATUS_PORTRAIT_Y = 0.05f;
inline constexpr float STATUS_PLAYER_COINS_Y = -0.15f;
