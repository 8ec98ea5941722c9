// The hub's shop: coins buy hints, characters and extras, and a six-letter code unlocks a character or
// an extra at once. It is drawn over the hub's scene: the section icons and letters are special objects
// of the hub's scene placed before the shop's camera, the names, prices, the coin total and what a
// purchase did are 2D. Four sections are chosen on a selector; each opens a page with its own per-frame,
// 2D and 3D handlers, pushed over the selector's while the page runs. This module is the selector, the
// item pages and the hub's calls; the code page is shopcode.h, the state they share shopstate.h.
#pragma once

#include <cstdint>

#include "frontend/hub/shopcode.h"
#include "frontend/hub/shopstate.h"

struct GameMenuLevel;

// What a purchase answers, shown under the page's title for SHOP_ANSWER_TIME.
inline constexpr float SHOP_ANSWER_TIME = 2.0f;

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
void ShopSectionsDraw(int section);
// The items of a section's page (null for the code page) and their count.
ShopItem* ShopSectionItems(int section, int* count);
// Moves the selection one item (no wrap). -> 1 when it moved.
int ShopItemMoveLeft(int* selection, int count);
int ShopItemMoveRight(int* selection, int count);
// Buys the item when it is on offer and affordable, and keeps what happened for the page to show (bought,
// or too few coins); an owned hint shows its text.
void ShopItemSelect(ShopItem* item);
// 1 when the item is on offer, on sale and affordable.
int ShopItemCanBuy(const ShopItem* item);
// 1 when the character's row is on sale: always, or once its sale area is completed.
int CharacterOnSale(int type);
