/*
 * Runs the shop through swappable handlers: the selector picks a section, saves its own handlers
 * on a stack and installs the page's, and a page that answers SHOP_BACK gets the selector
 * restored. ShopIconsSetup has to run first in a hub world, since it finds the scene's icons,
 * copies the camera's matrix and fills the item lists from the tables and the saved state. From
 * then on ShopPageUpdate steps the installed handler, and the draw calls read what it left in
 * Shop: section, page, selection, slide and timers. A purchase goes both into GameState and into
 * the item's owned flag, so the lists need no rebuilding during a visit.
 */
#include "frontend/hub/shop.h"

#include <cstdio>
#include <cstring>

#include "actors/chartypes.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/render/zetext.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/audio.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hub/hubplayers.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/apimenu.h"
#include "frontend/text/gametext.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/levels/hub.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"

namespace {

// Content: the shop's names.
const char* const SECTION_TITLES[SHOP_SECTIONS] = {"Hint", "Characters", "Extra", "Code"};
// Titles, icons and kinds share one index, the section's number, so a reordering has to touch all
// three tables.
const char* const SECTION_ICONS[SHOP_SECTIONS] = {"info", "shop_portrait", "tool_box", "shop_question"};
constexpr uint8_t SECTION_KINDS[SHOP_SECTIONS] = {SHOP_KIND_HINT, SHOP_KIND_CHARACTER, SHOP_KIND_EXTRA, SHOP_KIND_CODE};
const char* const SHOP_ICONS[5] = {"icon_back_neutral", "info_blank", "tool_blank", "code_blank", "question_icon"};
const char* const SHOP_ARROWS[4] = {"shop_arrow1", "shop_arrow2", "shop_arrow3", "shop_arrow4"};
const char* const HINT_ICON = "info";
const char* const SHOP_CAMERA = "shop_cam";
constexpr int TEXT_SELECT = 726, TEXT_BACK = 727, TEXT_LEAVE = 709, TEXT_BUY = 834;
constexpr int TEXT_HINT_TITLE = 649;  // a hint item's name is this title and the hint's number
// What a purchase answers: bought, or too few coins.
constexpr int TEXT_BOUGHT = 659, TEXT_TOO_FEW_COINS = 661;

// The shop's layout, ours: everything stands before the shop's camera, depth units ahead of it; x to its
// right, y up.
struct ShopLayout {
    // LAYOUT fills these fields by position: a field added or moved here needs its value moved
    // there too.
    float depth;
    float sectionX[SHOP_SECTIONS];
    float sectionRestY, sectionRaisedY;
    float sectionScale[SHOP_SECTIONS];
    float slotX[SHOP_SLOTS];
    float slotY;
    float slotScale, slotScaleSelected;
    float answerY, answerScale;
    // The high name leaves room for the price below it; the lone name sits midway between the two,
    // as (-0.595 - 0.745) / 2 = -0.67.
    float nameHighY, nameScale, priceY, priceScale, nameAloneY, nameAloneScale, boxWidth;
    float characterIconY, characterIconScale;
};
constexpr ShopLayout LAYOUT = {
    3.0f,
    {-0.9f, -0.3f, 0.3f, 0.9f},
    -0.45f,
    -0.25f,
    {1.6f, 1.6f, 1.6f * 0.325f, 1.65f},
    {-1.2f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f},
    0.2f,
    0.6f,
    1.0f,
    -0.45f,
    0.6f,
    -0.595f,
    0.6f,
    -0.745f,
    1.2f,
    -0.67f,
    0.8f,
    1.7f,
    0.1f,
    0.003f,
};

// The selector has no draw handlers: ShopDraw2D then draws the title itself, and ShopRender3D
// draws just the section icons.
ShopHandlers SelectorHandlers() { return {ShopSelectorUpdate, nullptr, nullptr}; }
ShopHandlers ItemPageHandlers() { return {ShopItemPageUpdate, ShopItemPageDraw2D, ShopItemPageRender3D}; }
ShopHandlers CodePageHandlers() { return {ShopCodeUpdate, ShopCodeDraw2D, ShopCodeRender3D}; }

// Saves the running page's three handlers together, so that the pop restores its drawing along
// with its update.
void HandlersPush(const ShopHandlers& handlers) {
    if (Shop.depth < SHOP_HANDLER_STACK) Shop.stack[Shop.depth++] = Shop.handlers;
    else ZE_ERROR("Shop - the handler stack holds %d pages", SHOP_HANDLER_STACK);
    Shop.handlers = handlers;
}

// An empty stack gives the selector, so the end of a page still leaves a handler to run.
void HandlersPop() {
    Shop.handlers = Shop.depth > 0 ? Shop.stack[--Shop.depth] : SelectorHandlers();
}

// The handle is cleared before the search, so with no world or no name it ends blank instead of
// keeping a special of an earlier scene.
void Find(ZeSpecial* handle, const char* name) {
    *handle = ZeSpecial{};
    if (WorldInfo && name) ZeSpecialFind(WorldInfo->scene, handle, name, 0);
}

// The lit icon is the plain icon's name with a 1 after it: "info" looks for "info1".
void ItemIcons(ShopItem* item) {
    Find(&item->icon, item->iconName);
    char lit[SHOP_NAME_SIZE];
    // snprintf returns the length the whole name would need, so a name cut short by the buffer
    // fails this test and gets no lit icon, rather than a search for the wrong name.
    if (item->iconName && snprintf(lit, sizeof lit, "%s1", item->iconName) < SHOP_NAME_SIZE)
        Find(&item->iconLit, lit);
    else
        item->iconLit = ZeSpecial{};
}

// Taking the array by reference keeps its size known to sizeof; a null source gives an empty name,
// which the item page takes as nothing to draw.
void CopyName(char (&to)[SHOP_NAME_SIZE], const char* from) {
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

void HintItemsSetup() {
    for (int h = 0; h < SHOP_HINT_COUNT; ++h) {
        ShopItem& item = ShopHintItems[h];
        item = ShopItem{};
        // Named by number: the hint's own text is what the player buys.
        const char* title = ShopText(TEXT_HINT_TITLE);
        // The shown number starts at 1 while item.number starts at 0: the first hint reads as
        // number 1 and is bit 0 of GameState.hintsBought.
        std::snprintf(item.name, sizeof item.name, "%s %d", title ? title : SECTION_TITLES[SHOP_SECTION_HINTS], h + 1);
        item.iconName = HINT_ICON;
        item.number = static_cast<uint16_t>(h);
        item.kind = SHOP_KIND_HINT;
        item.price = ShopHintPrices[h];
        item.owned = static_cast<uint8_t>(ShopHintOwned(h));
        ItemIcons(&item);
    }
}

void ExtrasSetup() {
    for (int e = 0; e < SHOP_EXTRAS_COUNT; ++e) {
        const ShopExtraRow& row = ShopExtrasTable[e];
        ShopItem& item = ShopExtraItems[e];
        item = ShopItem{};
        CopyName(item.name, ShopText(row.nameText));
        item.iconName = row.icon;
        // The row's place in the table is also its bit in GameState.extras, set by a purchase or a
        // code, so reordering the table changes what a saved bit means.
        item.number = static_cast<uint16_t>(e);
        item.kind = SHOP_KIND_EXTRA;
        item.price = row.price;
        item.owned = static_cast<uint8_t>(ShopExtraOwned(e));
        ItemIcons(&item);
    }
}

// Item n comes from row first + n of the unlock table, and the same n indexes its code in
// ShopCodeList and its bit in charactersBought. No icon is looked up here, because the item page
// draws a character by its type with IconDraw.
void CharacterItemsSetup() {
    ShopCharacterItemCount = 0;
    const int first = ShopFirstRow < 0 ? 0 : ShopFirstRow;
    const int rows = first + ShopCharacterCount();
    for (int row = first; row < rows; ++row) {
        const CharacterUnlockRow& unlock = CharacterUnlockTable[row];
        // The code list holds the characters' codes and then the extras', so the characters stop
        // while there is still room for each extra.
        if (ShopCharacterItemCount >= SHOP_CODE_LIST_SIZE - SHOP_EXTRAS_COUNT) {
            ZE_ERROR("ShopIconsSetup - the shop sells at most %d characters: rows %d to %d get no code",
                     SHOP_CODE_LIST_SIZE - SHOP_EXTRAS_COUNT, row, rows - 1);
            break;
        }
        const int n = ShopCharacterItemCount++;
        ShopItem& item = ShopCharacterItems[n];
        item = ShopItem{};
        // Named by the character's name text; a type without one by its folder name.
        const int number = unlock.type < CHARACTER_TYPE_COUNT ? unlock.type : 0;
        const char* name = ShopText(CharacterTypeExtraOf(number)->nameText);
        const CharacterType& type = CharacterTypeTable[number];
        CopyName(item.name, name && name[0] ? name : type.name ? type.name.get() : nullptr);
        // Keeps the row's own type, even where the name had to fall back to type 0.
        item.number = unlock.type;
        item.kind = SHOP_KIND_CHARACTER;
        item.price = unlock.price;
        // Two records count as owned: a purchase, kept by list position, and a code, kept by type
        // number.
        item.owned = static_cast<uint8_t>(ShopCharacterBought(n) || ShopCharacterCodeUnlocked(unlock.type));
        ShopCodeList[n] = unlock.code;
    }
}

// The hub world keeps the shop's characters' type numbers: one word each, 16-byte aligned.
void CharacterTypesCarve() {
    struct WorldInfo* world = WorldInfo;
    // Carves once per setup: ShopIconsSetup clears the pointer just before the call, and a shop
    // without characters takes no memory.
    if (!world || Shop.characterTypes || !ShopCharacterItemCount) return;
    auto* words = static_cast<uint32_t*>(
        ZeCarve(&world->memCursor, world->memEnd, ShopCharacterItemCount * static_cast<int>(sizeof(uint32_t)), 16));
    if (!words) return;
    for (int i = 0; i < ShopCharacterItemCount; ++i) words[i] = ShopCharacterItems[i].number;
    Shop.characterTypes = words;
    ZeCarveAlign(&world->memCursor, world->memEnd, 16);
}

// A matrix before the shop's camera: x right, y up, at the layout's depth, scaled and turned by yaw.
int PlaceBeforeCamera(ZeMtx* out, float x, float y, float scale, int yaw) {
    // Without a camera the result is 0 and out is left unwritten, so a caller has to test it
    // before drawing.
    if (!Shop.hasCamera) return 0;
    const ZeMtx& cam = Shop.camera;
    ZeMtx local;
    ZeMtxIdentity(&local);
    const ZeVec3 s = {scale, scale, scale};
    ZeMtxScale(&local, &s);
    if (yaw) ZeMtxRotateB(&local, yaw);
    ZeMtx orient = cam;
    // The camera's position is taken out so that the product only turns the scaled object towards
    // the camera's axes; the position is then set on its own below.
    orient.m[3][0] = orient.m[3][1] = orient.m[3][2] = 0.0f;
    ZeMtxMul(out, &local, &orient);
    // Starts at the camera and steps along its axes: the first section's icon at rest, x -0.9 and
    // y -0.45, lies 0.9 to the left, 0.45 down and 3 ahead.
    for (int k = 0; k < 3; ++k)
        out->m[3][k] = cam.m[3][k] + cam.m[0][k] * x + cam.m[1][k] * y + cam.m[2][k] * LAYOUT.depth;
    out->m[3][3] = 1.0f;
    return 1;
}

void DrawAt(const ZeSpecial& special, float x, float y, float scale, int yaw) {
    ZeMtx m;
    if (ZeSpecialValid(&special) && PlaceBeforeCamera(&m, x, y, scale, yaw)) ZeSpecialDraw(&special, &m);
}

// Each kind has its own rule: a character follows its sale area whatever its price, a hint needs a
// price above 0, and an extra is on offer even at price 0.
bool ItemOnOffer(const ShopItem& item) {
    if (item.owned) return false;
    if (item.kind == SHOP_KIND_CHARACTER) return CharacterOnSale(item.number) != 0;
    return item.price > 0 || item.kind == SHOP_KIND_EXTRA;
}

// Null on the selector (page -1), on the code page, and for an empty list or a selection outside
// it; the callers here pass that null on or test it.
ShopItem* SelectedItem() {
    if (Shop.page < 0 || Shop.page > SHOP_SECTION_EXTRAS) return nullptr;
    int count = 0;
    ShopItem* items = ShopSectionItems(Shop.page, &count);
    const int at = Shop.selection[Shop.page];
    return items && at >= 0 && at < count ? &items[at] : nullptr;
}

// Runs each frame of an item page. The delay restarts with each move, so stepping quickly along
// the row keeps the box hidden until the selection has rested on an owned hint.
void HintShow() {
    if (Shop.page != SHOP_SECTION_HINTS) return;
    if (Shop.hintDelay > 0.0f) {
        HideMessageText();
        return;
    }
    const ShopItem* item = SelectedItem();
    if (item && ShopHintOwned(item->number)) ShowMessageText(ShopHintTexts[item->number], 1);
    else HideMessageText();
}

}  // namespace

ShopItem* ShopSectionItems(int section, int* count) {
    switch (section) {
        case SHOP_SECTION_HINTS: *count = SHOP_HINT_COUNT; return ShopHintItems;
        case SHOP_SECTION_CHARACTERS: *count = ShopCharacterItemCount; return ShopCharacterItems;
        case SHOP_SECTION_EXTRAS: *count = SHOP_EXTRAS_COUNT; return ShopExtraItems;
        // The count is set here too, so a caller can read it without testing the section first.
        default: *count = 0; return nullptr;
    }
}

// Called again for a new hub world, it finds every handle afresh and puts the shop back in its
// closed state, with each page's selection on its first item.
void ShopIconsSetup() {
    for (int s = 0; s < SHOP_SECTIONS; ++s) {
        ShopSection& section = ShopSections[s];
        CopyName(section.title, SECTION_TITLES[s]);
        section.iconName = SECTION_ICONS[s];
        section.kind = SECTION_KINDS[s];
        Find(&section.icon, section.iconName);
    }
    for (const char*& code : ShopCodeList) code = nullptr;
    // Has to come before the extras' codes, which are placed after the characters by
    // ShopCharacterItemCount: with 40 characters, extra 2 has its code at index 42.
    CharacterItemsSetup();
    for (int e = 0; e < SHOP_EXTRAS_COUNT; ++e) ShopCodeList[ShopCharacterItemCount + e] = ShopExtrasTable[e].code;
    ShopCodeCount = ShopCharacterItemCount + SHOP_EXTRAS_COUNT;
    for (int i = 0; i < 5; ++i) Find(&Shop.icons[i], SHOP_ICONS[i]);
    for (int i = 0; i < 4; ++i) {
        Find(&Shop.arrows[i], SHOP_ARROWS[i]);
        if (ZeSpecialValid(&Shop.arrows[i])) ZeSpecialSetVisible(&Shop.arrows[i], 0);
    }
    ExtrasSetup();
    HintItemsSetup();
    char glyph[SHOP_NAME_SIZE];
    for (int g = 0; g < SHOP_ALPHABET_SIZE; ++g) {
        // Two digits with a leading zero, from shop_glyph_00 on. The number is the one ShopGlyphOf
        // gives a letter, so 'A' is 00 and '0' is 26.
        snprintf(glyph, sizeof glyph, "shop_glyph_%.2i", g);
        Find(&Shop.glyphs[g], glyph);
    }
    ZeSpecial camera;
    Find(&camera, SHOP_CAMERA);
    const ZeMtx* matrix = ZeSpecialMatrix(&camera);
    Shop.hasCamera = matrix != nullptr;
    // The matrix is copied, so the shop's layout stays where the camera stood at setup.
    if (matrix) Shop.camera = *matrix;
    Shop.section = Shop.previousSection = Shop.movedFrom = 0;
    Shop.page = -1;
    // An empty frame handler means the shop is closed; the next ShopPageUpdate sees it and
    // installs the selector.
    Shop.handlers = ShopHandlers{};
    Shop.depth = 0;
    Shop.transition = Shop.hintDelay = 0.0f;
    Shop.entering = Shop.leaving = Shop.pageEntering = 0;
    // 1 is the page's resting place, with no drop; the selector sets it to 0 as it opens a page.
    Shop.pageSlide = 1.0f;
    Shop.alpha = 0.0f;
    Shop.answerText = -1;
    Shop.answerTimer = 0.0f;
    for (int32_t& at : Shop.selection) at = 0;
    // Has to be cleared before the carve, which does nothing while the pointer is set.
    Shop.characterTypes = nullptr;
    CharacterTypesCarve();
    ShopCodeReset();
}

int ShopPageUpdate(GameMenuLevel* level) {
    // The shop holds the game paused, where the HUD's step does not run: the message box's clock runs here,
    // so that a hint the page shows fades in (and a timed one ends).
    HudMessagesStep(FrameTime);
    // The shop opens on its selector.
    if (!Shop.handlers.frame) {
        Shop.handlers = SelectorHandlers();
        Shop.depth = 0;
        Shop.page = -1;
        Shop.leaving = Shop.entering = 0;
        Shop.transition = 0.0f;
    }
    const int answer = Shop.handlers.frame(level);
    // The page only reports that it has ended; the stack is popped here, after its handler has
    // returned, and page -1 makes SelectedItem answer null again.
    if (answer == SHOP_BACK) {
        HandlersPop();
        Shop.page = -1;
        return SHOP_STAY;
    }
    if (answer == SHOP_LEAVE) {
        // Clearing the handlers makes the next call open on the selector, and alpha 0 makes it
        // fade in again. Shop.section is kept, so the shop reopens on the section it was left at.
        Shop.handlers = ShopHandlers{};
        Shop.alpha = 0.0f;
        HideMessageText();
        return SHOP_LEAVE;
    }
    // SHOP_STAY_PAGE from an item page reaches the hub as SHOP_STAY as well.
    return SHOP_STAY;
}

int ShopSelectorUpdate(GameMenuLevel* level) {
    if (Shop.transition >= 0.0f) Shop.transition -= FrameTime;
    Shop.hintDelay = SHOP_HINT_DELAY;
    HideMessageText();
    // Adds 4 a second and stops at 1, so the fade in takes a quarter of a second whatever the
    // frame rate.
    if (Shop.alpha < 1.0f) Shop.alpha = Shop.alpha + 4.0f * FrameTime > 1.0f ? 1.0f : Shop.alpha + 4.0f * FrameTime;
    const int before = Shop.section;
    // Input waits until the running transition is over, and a choice already made can't be changed
    // while its transition plays.
    if (Shop.transition <= 0.0f && !Shop.entering && !Shop.leaving && level) {
        if (level->leftPressed || level->rightPressed) {
            const int step = level->leftPressed ? -1 : 1;
            const int next = Shop.section + step;
            if (next >= 0 && next < SHOP_SECTIONS) Shop.section = next;
            // At either end the section stays as it is, but the sound and the transition still
            // run, so a press there also holds off the next one.
            ShopSound("MenuMove");
            ShopTransitionStart();
        } else if (level->selectPressed || level->backPressed) {
            Shop.previousSection = Shop.section;
            (level->selectPressed ? Shop.entering : Shop.leaving) = 1;
            // No section is chosen while the shop enters a page or closes, so ShopSectionsDraw
            // lets the raised icon sink; previousSection holds the choice until the transition
            // ends.
            Shop.section = -1;
            ShopTransitionStart();
            ShopSound(level->selectPressed ? "MenuSelect" : "MenuBack");
        }
    }
    // Catches both a move and the change to -1, and remembers the icon that has to sink.
    if (Shop.section != before) {
        GameCameraBlend(GameCamera, 0.3f, 0.0f);
        Shop.movedFrom = before;
    }
    // The page opens only once the transition has run out. Shop.page has to be set before the
    // page's handlers run, since they use it to index Shop.selection.
    if (Shop.entering && Shop.transition <= 0.0f) {
        Shop.entering = 0;
        Shop.section = Shop.previousSection;
        Shop.page = Shop.section;
        Shop.pageEntering = 1;
        Shop.pageSlide = 0.0f;
        Shop.answerText = -1;
        if (ShopSections[Shop.section].kind == SHOP_KIND_CODE) {
            ShopCodeReset();
            HandlersPush(CodePageHandlers());
        } else {
            Shop.hintDelay = SHOP_HINT_DELAY;
            HandlersPush(ItemPageHandlers());
        }
        ShopTransitionStart();
    }
    // The section is restored before closing, otherwise the shop would reopen with -1 and no icon
    // raised.
    if (Shop.leaving && Shop.transition <= 0.0f) {
        Shop.leaving = 0;
        Shop.section = Shop.previousSection;
        Shop.handlers.frame = nullptr;
        return SHOP_LEAVE;
    }
    return SHOP_STAY;
}

// Takes the unused count so that both moves are called alike.
int ShopItemMoveLeft(int* selection, int) {
    if (*selection <= 0) return 0;
    --*selection;
    return 1;
}

int ShopItemMoveRight(int* selection, int count) {
    // An empty list can't move either: with count 0 the test is 0 >= -1.
    if (*selection >= count - 1) return 0;
    ++*selection;
    return 1;
}

int CharacterOnSale(int type) {
    // A type outside the game state's table, or one whose entry there already holds its own
    // number, is not for sale.
    if (type < 0 || type >= GAMESTATE_CHARACTERS || GameState.characters[type] == type) return 0;
    const int first = ShopFirstRow < 0 ? 0 : ShopFirstRow;
    for (int row = first; row < first + ShopCharacterCount(); ++row) {
        const CharacterUnlockRow& unlock = CharacterUnlockTable[row];
        if (unlock.type != type) continue;
        const int area = unlock.bytes[0];
        // The first row of this type decides. SHOP_SALE_ALWAYS is tested before the area is used
        // as an index, and an area past the table counts as not completed.
        return area == SHOP_SALE_ALWAYS || (area < AREA_COUNT && GameState.areas[area].completed) ? 1 : 0;
    }
    return 0;
}

int ShopItemCanBuy(const ShopItem* item) {
    // A price equal to the coin total is affordable; null gives 0.
    return item && ItemOnOffer(*item) && item->price <= GameState.coinTotal ? 1 : 0;
}

// The owned test comes first, so an item is never paid for twice, and an item not on offer is
// ignored without sound or answer.
void ShopItemSelect(ShopItem* item) {
    if (!item) return;
    if (item->owned) {
        if (item->kind == SHOP_KIND_HINT) ShowMessageText(ShopHintTexts[item->number], 1);
        return;
    }
    if (!ItemOnOffer(*item)) return;
    Shop.answerTimer = SHOP_ANSWER_TIME;
    if (item->price > GameState.coinTotal) {
        Shop.answerText = TEXT_TOO_FEW_COINS;
        ShopSound("Shop_NotEnufMuny");
        return;
    }
    Shop.answerText = TEXT_BOUGHT;
    GameState.coinTotal -= item->price;
    item->owned = 1;
    switch (item->kind) {
        // The one has to be 64 bits wide, or hints from 32 on would shift out of an int.
        case SHOP_KIND_HINT: GameState.hintsBought |= uint64_t{1} << item->number; break;
        case SHOP_KIND_EXTRA: GameState.extras |= 1u << item->number; break;
        case SHOP_KIND_CHARACTER: {
            const int n = static_cast<int>(item - ShopCharacterItems);
            // The bit is the item's place in the list, not its type: item 70 is bit 6 of word 1.
            // The pointer therefore has to point into ShopCharacterItems.
            GameState.charactersBought[n / 64] |= uint64_t{1} << (n % 64);
            GameStateCharacterMakeAvailable(item->number);
            CharacterListChanged();
            break;
        }
        default: break;
    }
    ShopSound("Shop_Buy");
}

int ShopItemPageUpdate(GameMenuLevel* level) {
    if (Shop.transition >= 0.0f) Shop.transition -= FrameTime;
    if (Shop.hintDelay > 0.0f) Shop.hintDelay -= FrameTime;
    if (Shop.answerTimer > 0.0f) Shop.answerTimer -= FrameTime;
    ShopPageSlideStep();
    HintShow();
    int count = 0;
    ShopSectionItems(Shop.page, &count);
    // Each section keeps its own selection, so coming back to a page finds the item it was left
    // on.
    int& selection = Shop.selection[Shop.page];
    if (Shop.transition <= 0.0f && !Shop.leaving && level) {
        // A held direction goes on moving, one item per transition, because each move starts the
        // transition that blocks the next.
        if (level->leftHeld || level->rightHeld) {
            const int moved = level->leftHeld ? ShopItemMoveLeft(&selection, count) : ShopItemMoveRight(&selection, count);
            ShopTransitionStart();
            Shop.hintDelay = SHOP_HINT_DELAY;
            ShopSound("MenuMove");
            ShopItem* item = SelectedItem();
            // Only an owned hint is selected by moving onto it: ShopItemSelect then shows its
            // text, while an item not owned would be bought.
            if (moved && item && item->kind == SHOP_KIND_HINT && item->owned) ShopItemSelect(item);
        } else if (level->selectPressed) {
            ShopItemSelect(SelectedItem());
        } else if (level->backPressed) {
            ShopSound("MenuBack");
            ShopTransitionStart();
            Shop.leaving = 1;
        }
    }
    // Back only starts the transition; the page ends here once it has run out, with the message
    // box hidden so that no hint stays over the selector.
    if (Shop.leaving && Shop.transition <= 0.0f) {
        HideMessageText();
        return ShopPageLeave();
    }
    return SHOP_STAY_PAGE;
}

void ShopItemPageDraw2D() {
    ShopTitleDraw();
    const ShopItem* item = SelectedItem();
    if (!item || !item->name[0]) return;
    // Shop.alpha runs from 0 to 1, while the text calls take 128 as full.
    const int alpha = static_cast<int>(Shop.alpha * 128.0f);
    bool withPrice = false;
    // An owned item, a character not yet on sale or a hint without a price shows its name alone.
    if (!item->owned) {
        if (item->kind == SHOP_KIND_CHARACTER) withPrice = CharacterOnSale(item->number) != 0;
        else if (item->kind == SHOP_KIND_HINT) withPrice = item->price > 0;
        else withPrice = true;
    }
    if (item->kind == SHOP_KIND_CHARACTER)
        IconDraw(item->number, 0.0f, LAYOUT.characterIconY, 0.16f, LAYOUT.characterIconScale, 202, Shop.alpha,
                 Shop.alpha, 1);
    if (withPrice) {
        ZeTextPrintBoxed(item->name, 0.0f, LAYOUT.nameHighY, 1.0f, LAYOUT.nameScale, LAYOUT.nameScale, 0.0f, 0, 255,
                         255, 255, LAYOUT.boxWidth, 0, 0, 0, alpha);
        HudNumberDraw(item->price, 0.0f, LAYOUT.priceY, LAYOUT.priceScale, 0, 255, 255, 255, alpha);
    } else {
        ZeTextPrintBoxed(item->name, 0.0f, LAYOUT.nameAloneY, 1.0f, LAYOUT.nameAloneScale, LAYOUT.nameAloneScale, 0.0f,
                         0, 255, 255, 255, LAYOUT.boxWidth, 0, 0, 0, alpha);
    }
    const char* answer = Shop.answerTimer > 0.0f ? ShopText(Shop.answerText) : nullptr;
    if (answer)
        ZeTextPrint(answer, 0.0f, LAYOUT.answerY, 1.0f, LAYOUT.answerScale, LAYOUT.answerScale, 0.0f, 0, 255, 255, 255,
                    alpha);
}

void ShopItemPageRender3D() {
    int count = 0;
    ShopItem* items = ShopSectionItems(Shop.page, &count);
    if (!items || !count) return;
    const int selected = Shop.selection[Shop.page];
    int yaw = 0;
    SpinAndRock(&yaw, nullptr);
    // The seven slots are a window about the selection; the row slides up into place as the page opens
    // and back down as it leaves.
    const float drop = (1.0f - Shop.pageSlide) * SHOP_PAGE_DROP;
    for (int slot = 0; slot < SHOP_SLOTS; ++slot) {
        // The selected item stands in the middle slot: with item 0 selected, slots 0 to 2 give -3
        // to -1 and stay empty, and slot 3 holds item 0 at x 0.
        const int index = selected + slot - SHOP_SLOTS / 2;
        if (index < 0 || index >= count) continue;
        ShopItem& item = items[index];
        const bool chosen = index == selected;
        item.layout[0] = LAYOUT.slotX[slot];
        item.layout[1] = LAYOUT.slotY - drop;
        item.layout[2] = chosen ? LAYOUT.slotScaleSelected : LAYOUT.slotScale;
        // Falls back to the plain icon when the scene has no lit one.
        const ZeSpecial& icon = chosen && ZeSpecialValid(&item.iconLit) ? item.iconLit : item.icon;
        DrawAt(icon, item.layout[0], item.layout[1], item.layout[2], chosen ? yaw : 0);
    }
}

void ShopSectionsDraw(int section) {
    const float e = ShopEase();
    for (int s = 0; s < SHOP_SECTIONS; ++s) {
        float raise = 0.0f;
        // A section just moved to rises with the ease. When movedFrom is the section itself, as
        // when the shop first opens, nothing moves and it stands at full height.
        if (s == section) raise = Shop.movedFrom != section ? e : 1.0f;
        else if (s == Shop.movedFrom && Shop.transition > 0.0f) raise = 1.0f - e;
        // Halfway, at raise 0.5, the icon is at -0.45 + 0.2 * 0.5 = -0.35.
        const float y = LAYOUT.sectionRestY + (LAYOUT.sectionRaisedY - LAYOUT.sectionRestY) * raise;
        DrawAt(ShopSections[s].icon, LAYOUT.sectionX[s], y, LAYOUT.sectionScale[s], 0);
    }
}

void ShopRender3D() {
    if (!HubShop.inShop) return;
    if (Shop.handlers.render3D) Shop.handlers.render3D();
    ShopSectionsDraw(Shop.section);
}

void ShopDraw2D() {
    if (!HubShop.inShop) return;
    if (Shop.handlers.draw2D) Shop.handlers.draw2D();
    else ShopTitleDraw();
    // The coins the player has to spend, where the hub's counter shows them.
    HudCoinTotalDraw(1.0f);
}

// The installed frame handler tells which page runs; with none installed the shop is closed and no
// prompts are drawn.
void ShopPromptsDraw() {
    int a = TEXT_SELECT, b = TEXT_LEAVE;
    float alpha = 1.0f;
    if (Shop.handlers.frame == ShopItemPageUpdate) {
        a = TEXT_BUY;
        b = TEXT_BACK;
        // The buy prompts are dimmed to half when the selected item can't be bought, which covers
        // an owned item and an empty list.
        alpha = ShopItemCanBuy(SelectedItem()) ? 1.0f : 0.5f;
    } else if (Shop.handlers.frame == ShopCodeUpdate) {
        b = TEXT_BACK;
    } else if (Shop.handlers.frame != ShopSelectorUpdate) {
        return;
    }
    // Under the side of the player whose keys the shop answers.
    const int player = GameMenuPlayer();
    PromptDraw(player, HubPlayerPads[player].present, a, b, alpha, -1);
}
