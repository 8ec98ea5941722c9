// The shop's records and the state its pages share: the sections, the items of the three item pages, the
// code list, the running page's handlers and transition, and the steps every page takes alike (the eased
// transition, the page's slide in and out, its title, its sounds and its way back to the selector). The
// selector and item pages (shop.h) and the code page (shopcode.h) both stand on this module; it calls
// neither.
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
// How far below its rest a page's row starts its slide in (units before the shop's camera).
inline constexpr float SHOP_PAGE_DROP = 1.2f;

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
    int32_t entering;      // the selector's icons slide out before a page opens
    int32_t leaving;       // the selector's icons slide out before the shop closes, or a page slides out
    int32_t pageEntering;  // the page that just opened slides in
    float pageSlide;       // the running page's slide: 0 out of sight, 1 at rest
    float alpha;
    int32_t selection[3];  // the item selected on each item page
    int32_t page;          // the section whose page runs, -1 the selector
    int32_t hasCamera;
    ZeMtx camera;  // "shop_cam"'s matrix
    ZeSpecial icons[5];   // back, info, tool, code blanks and the question mark
    ZeSpecial arrows[4];
    ZeSpecial glyphs[SHOP_ALPHABET_SIZE];
    uint32_t* characterTypes;  // one word per character item, in the hub world's memory
    int32_t answerText;        // the text of what the last purchase did, -1 none
    float answerTimer;         // seconds the answer stays on screen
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

// The eased value of the running transition, 0 to 1.
float ShopEase();
// Starts a transition of SHOP_TRANSITION.
void ShopTransitionStart();
// The running page's slide for this frame: in with the transition after the page opened, out with it
// while the page leaves, else at rest; kept in Shop.pageSlide.
void ShopPageSlideStep();
// The end of a page's slide out: the page's marks and selection cleared, a new transition, the camera
// blended back and the shop's 2D faded out. -> SHOP_BACK.
int ShopPageLeave();
// Prints the current section's title.
void ShopTitleDraw();
// Plays a sound at the shop's camera (not positioned without one).
void ShopSound(const char* name);
// The language text of an id, null when none.
const char* ShopText(int id);
