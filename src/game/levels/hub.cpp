// The hub level's bar: the region the lead character is in, the customers drawn from the characters the
// player has unlocked, the shopkeeper who opens the shop and the waitress, and the counter and table
// locators the scripts walk to. The hub prints no opening message: the text it would print is the pause
// menu's quit line, and nothing in the game asks for one.
#include "game/levels/hub.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/scene/apiobject.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/hub/hub.h"
#include "frontend/menus/menu.h"
#include "game/camera/gamecamera.h"
#include "game/objects/obstacle.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

const HubContent HubContentNames = {
    {"MAINROOM", "EPISODE_1", "EPISODE_2", "EPISODE_3", "OUTSIDE"},
    "Obrin",
    "waitress",
    "party",
    "CounterA_%d",
    "CounterB_%d",
    "Table_%d",
    "Table%d_%d",
    "Area",
    "ServingCustomer",
    "jukebox1",
    {"fade_window1", "fade_window2", "fade_window3"},
};

const int HubCustomerLimit[HUB_REGIONS] = {4, 4, 4, 4, 9};

HubBar HubBarState;
HubShopWords HubShop;

namespace {

// Types that never stand in the bar as customers: the shopkeeper, the waitress and three others.
constexpr int EXCLUDED_TYPES[] = {1, 73, 94, HUB_TYPE_SHOPKEEPER, HUB_TYPE_WAITRESS};
enum { NAME_SIZE = 32 };

AISysLevel* Ai() { return WorldInfo ? WorldInfo->ai : nullptr; }

AILocator* Locator(const char* name) { return AILocatorFind(Ai(), name); }

bool Active(const GameObject& object) {
    return (object.stateFlags & GOS_USED) && (object.stateFlags & GOS_ACTIVE) && object.lifeState == LIFE_ALIVE;
}

// A customer is a character of the bar: neither in the party nor one of the level's own placements.
bool IsCustomer(const GameObject& object) {
    return Active(object) && object.partySlot == 0xff && object.ai.levelCharacterIndex == 0xff;
}

bool PlayerControlled(const GameObject* character) {
    return character && (character->stateFlags & GOS_PLAYER);
}

float DistanceSq(const ZeVec3& a, const ZeVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Takes a random type out of the available list; -1 when it is empty.
int DrawType(int16_t* list) {
    int count = 0;
    for (int t = 0; t < GAMESTATE_CHARACTERS; ++t) count += list[t] != -1;
    if (!count) return -1;
    int pick = GameRand() % count;
    for (int t = 0; t < GAMESTATE_CHARACTERS; ++t) {
        if (list[t] == -1) continue;
        if (pick-- == 0) {
            list[t] = -1;
            return t;
        }
    }
    return -1;
}

GameObject* CreateCustomer(int type, const ZeVec3& at, int yaw) {
    GameObject* customer =
        GameCreatureCreate(type, &at.x, yaw, HubContentNames.customerScript, nullptr, nullptr, 1);
    if (!customer) return nullptr;
    customer->removalHook = HubCustomerGone;
    ++HubBarState.customerCount;
    return customer;
}

// A point on a random segment of a random path of the level: -> false when there is no path of two
// points to stand on.
bool RandomPathPoint(ZeVec3* out) {
    const AISysLevel* ai = Ai();
    const AIPathSet* set = ai ? ai->pathSet : nullptr;
    if (!set || !set->count || !set->paths) return false;
    const AIPath* path = set->paths[GameRand() % set->count];
    if (!path || path->nodeCount < 2 || !path->nodes) return false;
    const int i = GameRand() % (path->nodeCount - 1);
    const float t = static_cast<float>(GameRand()) / 65535.0f;
    const ZeVec3& a = path->nodes[i].pos;
    const ZeVec3& b = path->nodes[i + 1].pos;
    *out = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return true;
}

void SetVar(ScriptMessage** cached, const char* name, float value) {
    *cached = ScriptVarSet(AIBuffer, name, value, *cached);
}

// Sends the party to the region's node of the level path.
void PartySendTo(AIPathNode* node) {
    AISysLevel* ai = Ai();
    AIPath* path = ai && ai->pathSet ? ai->pathSet->levelPath : nullptr;
    if (!node || !path) return;
    for (GameObject* member : PlayerSlots) {
        if (!member || !Active(*member)) continue;
        AICharacterSetPath(&member->ai, path);
        member->ai.targetNode = node;
        AICharacterPathPlace(ai, member, &member->ai, 255, member->groundContact & 1);
    }
}

// Every customer leaves: its hook is cleared first, so its going does not count as a customer gone.
void CustomersDismiss() {
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject& object = GameObjectTable[i];
        if (!IsCustomer(object)) continue;
        object.removalHook = nullptr;
        GameObjectUngroup(&object);
        GameObjectKill(&object, 5);
    }
    HubBarState.customerCount = 0;
    HubBarState.shopkeeper = HubBarState.waitress = HubBarState.serving = nullptr;
    SetVar(&HubBarState.varServing, HubContentNames.varServing, 0.0f);
}

void TablesCount(int region) {
    HubBar& bar = HubBarState;
    bar.tableCount = 0;
    for (AILocator*& table : bar.tables) table = nullptr;
    char name[NAME_SIZE];
    for (int i = 0; i < HUB_TABLES; ++i) {
        if (region == HUB_REGION_MAIN)
            snprintf(name, sizeof name, HubContentNames.mainTable, i);
        else
            snprintf(name, sizeof name, HubContentNames.regionTable, region, i);
        AILocator* table = Locator(name);
        if (!table) break;
        bar.tables[bar.tableCount++] = table;
    }
}

// The shopkeeper and the waitress come once to the main room, when the player has them.
void StaffArrive() {
    HubBar& bar = HubBarState;
    if (!bar.shopkeeper && GameState.characters[HUB_TYPE_SHOPKEEPER] == HUB_TYPE_SHOPKEEPER) {
        if (AILocator* at = Locator(HubContentNames.shopkeeper))
            bar.shopkeeper = GameCreatureCreate(HUB_TYPE_SHOPKEEPER, &at->pos.x, at->yaw, HubContentNames.shopkeeper,
                                                &at->pathPos, nullptr, 1);
    }
    if (!bar.waitress && GameState.characters[HUB_TYPE_WAITRESS] == HUB_TYPE_WAITRESS) {
        if (AILocator* at = bar.regions[HUB_REGION_MAIN].locators[1])
            bar.waitress = GameCreatureCreate(HUB_TYPE_WAITRESS, &at->pos.x, at->yaw, HubContentNames.waitress,
                                              &at->pathPos, nullptr, 1);
    }
    const ScriptMessage* serving = ScriptVarFind(AIBuffer, HubContentNames.varServing, 0);
    if (!serving || serving->value == 0.0f) bar.serving = nullptr;
}

// The timed spawn: one customer each interval while the region is below its limit.
void TimedSpawn() {
    HubBar& bar = HubBarState;
    bar.spawnTimer += FrameTime;
    if (bar.region < 0 || bar.spawnTimer <= HUB_SPAWN_INTERVAL || bar.customerCount >= HubCustomerLimit[bar.region])
        return;
    bar.spawnTimer = 0.0f;
    int16_t list[GAMESTATE_CHARACTERS];
    HubAvailableTypes(list);
    const int type = DrawType(list);
    if (type < 0) return;
    const HubRegion& region = bar.regions[bar.region];
    const AILocator* at = region.locators[0];
    if (bar.region != HUB_REGION_MAIN) {
        const int pick = GameRand() & 1;
        at = region.locators[pick] ? region.locators[pick] : region.locators[pick ^ 1];
    }
    if (!at) return;
    CreateCustomer(type, at->pos, at->yaw);
}

}  // namespace

int HubRegionOf(const GameObject* character) {
    if (!character) return -1;
    const uint64_t bit = uint64_t{1} << (character->index & 63);
    for (int r = 0; r < HUB_REGIONS; ++r) {
        const AITriggerArea* area = HubBarState.regions[r].area;
        if (area && (area->occupancy & bit)) return r;
    }
    return -1;
}

int HubLeadOutside() { return HubRegionOf(LeadCharacter) == HUB_REGION_OUTSIDE ? 1 : 0; }

int HubPlayerAsksShop(const GameObject* character) {
    return PlayerControlled(character) && (character->groundContact & 1) && character->control.action < 9 &&
                   character->groundKind == HUB_COUNTER_KIND
               ? 1
               : 0;
}

int HubAvailableTypes(int16_t* list) {
    std::memcpy(list, GameState.characters, sizeof GameState.characters);
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& object = GameObjectTable[i];
        if (Active(object) && object.typeNumber >= 0 && object.typeNumber < GAMESTATE_CHARACTERS)
            list[object.typeNumber] = -1;
    }
    for (int type : EXCLUDED_TYPES) list[type] = -1;
    int count = 0;
    for (int t = 0; t < GAMESTATE_CHARACTERS; ++t) {
        // Only a type whose model the level loaded can stand in the bar.
        if (list[t] != -1 && (list[t] != t || !APICharacterSlotOf(t))) list[t] = -1;
        count += list[t] != -1;
    }
    return count;
}

void HubCustomerGone(GameObject*) {
    if (HubBarState.customerCount > 0) --HubBarState.customerCount;
    HubBarState.spawnTimer = 0.0f;
}

void HubBarSetup() {
    HubBar& bar = HubBarState;
    bar = HubBar{};
    char name[NAME_SIZE];
    AISysLevel* ai = Ai();
    AIPath* path = ai && ai->pathSet ? ai->pathSet->levelPath : nullptr;
    for (int r = 0; r < HUB_REGIONS; ++r) {
        HubRegion& region = bar.regions[r];
        region.area = AITriggerAreaFind(ai, HubContentNames.regions[r]);
        region.node = path ? AIPathNodeFind(path, HubContentNames.regions[r]) : nullptr;
        for (int k = 0; k < 2; ++k) {
            snprintf(name, sizeof name, "%s_%d", HubContentNames.regions[r], k);
            region.locators[k] = Locator(name);
        }
    }
    bar.region = -1;
    bar.soundRequest = -1;
    SetVar(&bar.varArea, HubContentNames.varArea, 0.0f);
    SetVar(&bar.varServing, HubContentNames.varServing, 0.0f);
    for (int i = 0; i < HUB_COUNTERS; ++i) {
        snprintf(name, sizeof name, HubContentNames.counterA, i);
        AILocator* a = Locator(name);
        snprintf(name, sizeof name, HubContentNames.counterB, i);
        AILocator* b = Locator(name);
        if (!a || !b) break;
        bar.counters[i][0] = a;
        bar.counters[i][1] = b;
        bar.counterCount = static_cast<int16_t>(i + 1);
    }
}

void HubRegionUpdate() {
    HubBar& bar = HubBarState;
    const int region = HubRegionOf(LeadCharacter);
    if (region < 0) return;
    if (region != bar.region) {
        bar.region = static_cast<int16_t>(region);
        PartySendTo(bar.regions[region].node);
    }
    CustomersDismiss();
    int16_t list[GAMESTATE_CHARACTERS];
    HubAvailableTypes(list);
    const HubRegion& place = bar.regions[region];
    for (int n = 0; n < HubCustomerLimit[region]; ++n) {
        const int type = DrawType(list);
        if (type < 0) break;
        ZeVec3 at;
        if (!RandomPathPoint(&at)) {
            if (!place.locators[0]) break;
            at = place.locators[0]->pos;
        }
        CreateCustomer(type, at, GameRand());
    }
    bar.soundRequest = region;
    SetVar(&bar.varArea, HubContentNames.varArea, static_cast<float>(region));
    TablesCount(region);
}

void HubBarUpdate() {
    HubBar& bar = HubBarState;
    if (bar.soundRequest != -1) {
        LevelSfxListBuild(WorldInfo);
        bar.soundRequest = -1;
    }
    if (bar.region == -1) HubRegionUpdate();
    TimedSpawn();
    if (bar.region == HUB_REGION_MAIN) StaffArrive();
}

AILocator* HubCounterLocatorPick(int guideNamed) {
    const HubBar& bar = HubBarState;
    if (bar.counterCount <= 0) return nullptr;
    return bar.counters[GameRand() % bar.counterCount][guideNamed ? 0 : 1];
}

AILocator* HubTableLocatorPick() {
    const HubBar& bar = HubBarState;
    if (bar.tableCount <= 0) return nullptr;
    return bar.tables[GameRand() % bar.tableCount];
}

void HubCallObrin(GameObject* character) {
    HubBar& bar = HubBarState;
    if (bar.serving || !character) return;
    bar.serving = character;
    SetVar(&bar.varServing, HubContentNames.varServing, 1.0f);
}

void HubInit() {
    HubDoorsSetup();
    ShopIconsSetup();
    UpdateHubDoors();
    HubChapterPiecesMark();
    HubShop = HubShopWords{HUB_SHOP_DELAY, 0, 0, 0.0f};
    HubBarSetup();
    for (int i = 0; i < 3; ++i) ZeSpecialFind(WorldInfo ? WorldInfo->scene : nullptr, &FadeSpecials[i],
                                              HubContentNames.fadeWindows[i], 0);
    // A page that started a chapter left its marks: the hub starts with none.
    HubPageMarker = 0;
    HubPendingPage = -1;
}

void HubModeStart() {
    HubBarState.region = -1;
    if (LevelObject* jukebox = FindLevelObject(WorldInfo, HubContentNames.jukebox))
        if (jukebox->chainGroup >= 0)
            SetLevelObjectChainPhase(WorldInfo, jukebox->chainGroup, WorldInfo->chainPhases[jukebox->chainGroup], 0);
}

void HubUpdate() {
    HubChapterModelsAdvance(FrameTime);
    // The shopkeeper's hint, and whether a player asks for the shop.
    HubShopWords& shop = HubShop;
    int asker = -1;  // the first player at the counter
    shop.hint = 0.0f;
    if (shop.inShop) {
        shop.hint = 1.0f;
    } else {
        const GameObject* keeper = GameObjectFindByType(HUB_TYPE_SHOPKEEPER, 0, 0);
        for (int p = 0; p < 2; ++p) {
            const GameObject* character = PlayerSlots[p];
            if (!PlayerControlled(character)) continue;
            if (keeper && DistanceSq(character->pos, keeper->pos) < HUB_SHOPKEEPER_REACH_SQ) shop.hint = 1.0f;
            if (asker < 0 && HubPlayerAsksShop(character)) asker = p;
        }
    }
    const int asks = asker >= 0;
    if (!shop.latch) {
        if (shop.delay > 0.0f) {
            shop.delay -= FrameTime;
        } else if (GameMenuOpenId() == -1 && asks) {
            GameStateUndo = GameState;
            shop.inShop = 1;
            HubPagePause();
            GameMenuPush(12, -1);
            // The shop answers the player who walked into the counter: their pad drives its pages.
            GameMenuPlayerSet(asker);
            HubPageWordsClear();
        }
    } else if (!asks) {
        shop.latch = 0;
    }
    HubDoorsUpdate();
    HubBarUpdate();
}

void HubRender() {
    ShopRender3D();
    HubChapterModelsDraw();
}

void HubDraw() {
    ShopDraw2D();
    HubDoorTextsDraw();
}

// The level step of every frame, paused or not. A hub page holds the game paused, which stops the game
// camera; the hub keeps it running while a page is up, so the chapter pages frame their chapter through
// the area camera (the waiting page waits for that blend) and the pages' camera blends (the shop's section
// moves, the return when a page closes) play out. The pause menu, which is no hub page, still freezes it.
void LevelModuleStep() {
    if (!GamePaused || CurrentLevel != LEVEL_HUB || !HubPageMarker) return;
    GameCameraUpdate(GameCamera, GameCameraFollowed());
}
