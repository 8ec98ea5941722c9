// Bodies of the hub pages, the chapter models and the shop that are not built yet: nothing is built or drawn.
#include "frontend/hub/hub.h"

// pending: the chapter models and the hub doors (the hub issue)
void StatusSceneObjectsFind(ChapterModel*, uint8_t**) {}
void BuildHubChapterList(struct WorldInfo*, uint8_t**) {}
void UpdateHubDoors() {}

// pending: the shop (the hub issue)
void ShopIconsSetup() {}
void ShopRender3D() {}
void ShopDraw2D() {}

// pending: the hub pages' words (the hub issue); no page runs
int32_t HubState;
int32_t HubPageMarker;
