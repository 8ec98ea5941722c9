// The hub's shop: coins buy hints, characters and extras, and a six-letter code unlocks a character or
// an extra at once. It is drawn over the hub's scene: the section icons and letters are special objects
// of the hub's scene placed before the shop's camera, the names, prices and prompts are 2D. Four sections
// are chosen on a selector; each opens a page with its own per-frame, 2D and 3D handlers, pushed over
// the selector's while the page runs.
#pragma once

#include <cstdint>

#include "engine/scene/zespecial.h"
#include "frontend/hub/shoptables.h"

struct GameMenuLevel;

enum {
    SHOP_SECTIONS = 4,
    SHOP_SECTION_HINTS = 0,
    SHOP_SECTION_CHARACTERS = 1,
    SHOP_SECTION_EXTRAS = 2,
    SHOP_SECTION_CODE = 3,
    SHOP_SLOTS = 7,  // item slots shown on a page, a window about the selection
    SHOP_NAME_SIZE = 64,
    SHOP_HANDLER_STACK = 4,
    SHOP_ALPHABET_SIZE = 36,
};

// The answers of a per-frame handler.
enum {
    SHOP_STAY_PAGE = 0,  // an item page stays
    SHOP_LEAVE = 5,      // the shop closes
    SHOP_BACK = 6,       // a page returns to the selector
    SHOP_STAY = 7,
};

// Item kinds; also the sections' kinds (2 the code page).
enum : uint8_t { SHOP_KIND_CHARACTER = 0, SHOP_KIND_HINT = 1, SHOP_KIND_CODE = 2, SHOP_KIND_EXTRA = 3 };

inline constexpr float SHOP_TRANSITION = 0.125f;
inline constexpr float SHOP_HINT_DELAY = 0.2f;

struct ShopSection {
    char title[SHOP_NAME_SIZE];
    const char* iconName;
    uint8_t kind;
    ZeSpecial icon;
};

struct ShopItem {
    char name[SHOP_NAME_SIZE];
    const char* iconName;
    uint16_t number;  // the hint number or the character type
    uint8_t kind;
    uint8_t owned;
    int32_t price;
    ZeSpecial icon;
    ZeSpecial iconLit;  // the icon name with "1" appended
    float layout[3];    // x, y and scale of its slot, set while its page runs
};

// A page's three handlers.
typedef int (*ShopFrameHandler)(GameMenuLevel* level);
typedef void (*ShopDrawHandler)();
struct ShopHandlers {
    ShopFrameHandler frame;
    ShopDrawHandler draw2D;
    ShopDrawHandler render3D;
};

struct ShopState {
    int32_t section;  // -1 while the icons slide out
    int32_t previousSection;
    int32_t movedFrom;  // the section the last move left, for the icons' slide
    ShopHandlers handlers;
    ShopHandlers stack[SHOP_HANDLER_STACK];
    int32_t depth;
    float transition;  // seconds left of the running transition
    float hintDelay;
    int32_t entering;
    int32_t leaving;
    float alpha;
    int32_t selection[3];  // the item selected on each item page
    int32_t page;          // the section whose page runs, -1 the selector
    int32_t hasCamera;
    ZeMtx camera;  // "shop_cam"'s matrix
    ZeSpecial icons[5];   // back, info, tool, code blanks and the question mark
    ZeSpecial arrows[4];
    ZeSpecial glyphs[SHOP_ALPHABET_SIZE];
    uint32_t* characterTypes;  // one word per character item, in the hub world's memory
};
extern ShopState Shop;
extern ShopSection ShopSections[SHOP_SECTIONS];
extern ShopItem ShopHintItems[SHOP_HINT_COUNT];
extern ShopItem ShopCharacterItems[SHOP_CODE_LIST_SIZE];
extern ShopItem ShopExtraItems[SHOP_EXTRAS_COUNT];
extern int32_t ShopCharacterItemCount;
// The codes the code page compares with: the character items' in item order, then the extras'.
extern const char* ShopCodeList[SHOP_CODE_LIST_SIZE];
extern int32_t ShopCodeCount;

// The hub's calls.
void ShopIconsSetup();
void ShopRender3D();
void ShopDraw2D();
// The hub page's update: runs the installed per-frame handler; a page's return to the selector is taken
// here. -> SHOP_LEAVE once the shop closes, else SHOP_STAY.
int ShopPageUpdate(GameMenuLevel* level);
// The button prompts of the page that runs (the hub page's draw).
void ShopPromptsDraw();

// The handlers and the services they rely on.
int ShopSelectorUpdate(GameMenuLevel* level);
int ShopItemPageUpdate(GameMenuLevel* level);
void ShopItemPageDraw2D();
void ShopItemPageRender3D();
void ShopTitleDraw();
void ShopSectionsDraw(int section);
// The items of a section's page (null for the code page) and their count.
ShopItem* ShopSectionItems(int section, int* count);
// Moves the selection one item (no wrap). -> 1 when it moved.
int ShopItemMoveLeft(int* selection, int count);
int ShopItemMoveRight(int* selection, int count);
// Buys the item when it is on offer and affordable; an owned hint shows its text.
void ShopItemSelect(ShopItem* item);
// 1 when the item is on offer, on sale and affordable.
int ShopItemCanBuy(const ShopItem* item);
// 1 when the character's row is on sale: always, or once its sale area is completed.
int CharacterOnSale(int type);
// The eased value of the running transition, 0 to 1.
float ShopEase();

// The code page (shopcode.cpp).
extern const char ShopCodeAlphabet[SHOP_ALPHABET_SIZE + 1];
struct ShopCodeState {
    char code[SHOP_CODE_LENGTH + 1];
    int8_t cursor;
    int32_t letter;  // the alphabet position of the letter under the cursor
    int32_t lastCursor;
    float repeat;
    int32_t moveLatch;
    ShopItem* unlocked;
    float pulse;
    float message;
    float blink;
    int32_t visible;
};
extern ShopCodeState ShopCode;
void ShopCodeReset();
int ShopCodeUpdate(GameMenuLevel* level);
void ShopCodeDraw2D();
void ShopCodeRender3D();
// Compares a code with the list: -> the list position matched, -1 none. Unlocks what it names.
int ShopCodeEnter(const char* code);
// The glyph of a letter: A..Z 0..25, 0..9 26..35, -1 for others.
int ShopGlyphOf(char letter);
