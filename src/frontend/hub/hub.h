// What the game flow and the hub level call of the hub pages, the shop, the status screen, the credits and
// the save layer. The front-end issue builds them.
#pragma once

#include <cstdint>

struct WorldInfo;
struct ChapterModel;

// Fills one chapter model for the status level from the world's memory.
void StatusSceneObjectsFind(ChapterModel* model, uint8_t** cursor);
// Builds the hub's chapter list in the world record.
void BuildHubChapterList(struct WorldInfo* world, uint8_t** cursor);
void UpdateHubDoors();
void ShopIconsSetup();
void ShopRender3D();
void ShopDraw2D();
// pending: the hub pages (the hub issue) own these two words
// The hub's state word (a page closed sets 2), and the marker set while a hub page holds the game paused.
extern int32_t HubState;
extern int32_t HubPageMarker;
