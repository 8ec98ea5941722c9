// The hub level (row 123, area 21): the bar from which the players reach every chapter. The life of the
// bar (customers drawn from the characters the player has unlocked, the shopkeeper who opens the shop,
// the waitress, the tables and counter, the opening message) is here (hub.cpp); the doors to the
// episodes and chapters are in hubdoors.cpp.
#pragma once

#include <cstdint>

struct AILocator;
struct AIPathNode;
struct AITriggerArea;
struct GameObject;
struct LevelDoor;
struct ScriptMessage;

enum {
    HUB_REGIONS = 5,  // the main room, the three episode wings, outside
    HUB_REGION_MAIN = 0,
    HUB_REGION_OUTSIDE = 4,
    HUB_COUNTERS = 4,
    HUB_TABLES = 8,
    HUB_TYPE_SHOPKEEPER = 106,
    HUB_TYPE_WAITRESS = 127,
};

// Content: the names the hub's data uses, in one table.
struct HubContent {
    const char* regions[HUB_REGIONS];  // trigger areas, level-path nodes, "<region>_0" and "_1" locators
    const char* shopkeeper;            // his script and the locator he stands at
    const char* waitress;              // her script
    const char* customerScript;
    const char* counterA;  // "%d": 0 to 3
    const char* counterB;
    const char* mainTable;    // "%d": 0 to 7
    const char* regionTable;  // "%d_%d": region, 0 to 7
    const char* varArea;
    const char* varServing;
    const char* jukebox;
    const char* fadeWindows[3];
};
extern const HubContent HubContentNames;

// Customers per region, and the bar's timings.
extern const int HubCustomerLimit[HUB_REGIONS];
inline constexpr float HUB_SPAWN_INTERVAL = 5.0f;
inline constexpr float HUB_SHOP_DELAY = 3.0f;
inline constexpr float HUB_SHOPKEEPER_REACH_SQ = 6.25f;
inline constexpr int HUB_COUNTER_KIND = 27;  // the floor kind in front of the shop counter

struct HubRegion {
    AITriggerArea* area;
    AIPathNode* node;  // the level path's node of the region's name
    AILocator* locators[2];
};

// The bar record, cleared at each hub start.
struct HubBar {
    HubRegion regions[HUB_REGIONS];
    int16_t region;  // -1 undecided
    int16_t customerCount;
    int16_t tableCount;
    int16_t counterCount;
    float spawnTimer;
    GameObject* shopkeeper;
    GameObject* waitress;
    GameObject* serving;  // the customer the shopkeeper serves, null none
    ScriptMessage* varArea;
    ScriptMessage* varServing;
    AILocator* counters[HUB_COUNTERS][2];  // A and B of each pair
    AILocator* tables[HUB_TABLES];
    int32_t soundRequest;  // -1 none; else the level's sound list is rebuilt at the next bar update
};
extern HubBar HubBarState;

// The shop's words: the delay before it may open, the latch that waits for the players to step away
// after a page closed, the in-shop flag, and the hint word (1.0 while a player stands by the shopkeeper).
struct HubShopWords {
    float delay;
    int32_t latch;
    int32_t inShop;
    float hint;
};
extern HubShopWords HubShop;

// --- The row's callbacks ---
void HubInit();
void HubModeStart();
void HubUpdate();
void HubRender();
void HubDraw();

void HubBarSetup();
void HubRegionUpdate();
void HubBarUpdate();
// Fills list (133 entries) with the character types that may become customers (-1 where not); -> the
// number available.
int HubAvailableTypes(int16_t* list);
// The removal hook of every customer.
void HubCustomerGone(GameObject* object);
// The first region whose trigger area holds the character, -1 none.
int HubRegionOf(const GameObject* character);
// 1 while the lead character stands in the outside region (the hub's music).
int HubLeadOutside();
// 1 when the player's character may open the shop: player-controlled, on the ground, no special action,
// on the counter's floor.
int HubPlayerAsksShop(const GameObject* character);

// The counter locator a hub character walks to (guideNamed: the shopkeeper's side), null none.
AILocator* HubCounterLocatorPick(int guideNamed);
// A table locator of the hub, null none.
AILocator* HubTableLocatorPick();
// The shopkeeper comes to serve the character (when he serves nobody).
void HubCallObrin(GameObject* character);

// Enters a door to another level: with no level requested yet, the door's level is requested and the
// screen fades out; a door with a camera spline shows its view meanwhile. flag: 1 from a crossing.
void LevelDoorEnter(LevelDoor* door, int flag);
// The per-level logic's part of the area reset: each level family resets what it keeps across levels.
void LevelLogicAreaReset();

// --- The doors (hubdoors.cpp) ---

// The selections and fades of the three kinds of doors.
struct HubDoorState {
    int32_t episode;  // -1 none
    float episodeFade;
    int32_t chapter;  // -1 none
    int32_t chapterForMenus;
    float chapterFade;
    int32_t control;  // -1 none
    float controlFade;
    float controlTimer;
    int32_t controlPushed;  // menu 13 was opened for this selection
    int32_t busy;
};
extern HubDoorState HubDoors;
// The door set-up (first step of HubInit), the per-frame door logic and the door texts.
void HubDoorsSetup();
void HubDoorsUpdate();
void HubDoorTextsDraw();
// The area whose chapter the hub's pages are about (the area camera's row), -1 none.
int HubSelectedArea();
// Clears the run-time fields of the area rows (they point into the hub's world).
void HubAreaRowsClear();
