// The level loader, the level start and the world release.
#include "game/world/levels.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aisys.h"
#include "actors/combat/combat.h"
#include "actors/creature.h"
#include "actors/creaturedraw.h"
#include "actors/debris/particlelist.h"
#include "actors/gameai/gameai.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "actors/parts/partfile.h"
#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "actors/playerjoin.h"
#include "editors/objects/scenerylevel.h"
#include "editors/toolkit/editors.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zecarve.h"
#include "engine/core/zedir.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zescenery.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "frontend/hub/hub.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/credits.h"
#include "game/camera/socksys.h"
#include "game/config/configcut.h"
#include "game/config/configlevel.h"
#include "game/cutscene/cut.h"
#include "game/levels/dogfight.h"
#include "game/levels/hub.h"
#include "game/levels/racelevels.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/movies.h"
#include "game/world/rtlif.h"
#include "game/world/sky.h"
#include "game/world/worldportals.h"

const char* const LevelVehicleModelNames[5] = {"vehicle1", "vehicle2", "vehicle3", "vehicle4", "vehicle5"};
char LightGroupSetting[16];
EditorDataPlace EditorDataLocation;
int32_t VehicleSceneWanted = 1;

namespace {

constexpr uint32_t kVehicleFlags[5] = {LEVELF_VEHICLE_1, LEVELF_VEHICLE_2, LEVELF_VEHICLE_3, LEVELF_VEHICLE_4,
                                       LEVELF_VEHICLE_5};

// The menus the level start opens.
enum { MENU_NONE = -1, MENU_TITLE = 1, MENU_CREDITS = 16, MENU_STATUS = 17 };

// An abort check: LevelLoadAbort, through the flow filter so that tests can abort at any check.
bool Aborted() { return ZeFlowResult("LevelLoadAbort", LevelLoadAbort.load()) != 0; }

// Announces a step of the world's load by its routine's name.
void Step(const struct WorldInfo* world, const char* name) { ZeFlowNote(name, world->levelNumber); }

// The titles scene by language: French, German, Italian, Spanish and Dutch have their own.
const char* TitlesSceneName(int language) {
    switch (language) {
        case 1: return "titles_french";
        case 2: return "titles_german";
        case 3: return "titles_italian";
        case 4: return "titles_spanish";
        case 6: return "titles_dutch";
        default: return "titles";
    }
}

// Loads a scene at the cursor aligned to 64; a missing file is reported once per run.
ZeGScn* SceneLoad(struct WorldInfo* world, const char* name) {
    if (!ZeMissingFileReport("LoadLevel", name, ZE_MISSING_WARNING)) return nullptr;
    if (!ZeCarveAlign(&world->memCursor, world->memEnd, 64)) {
        ZE_ERROR("LoadLevel - no room for the scene \"%s\"", name);
        return nullptr;
    }
    return ZeGScnLoadScene(&world->memCursor, world->memEnd, name);
}

// The cast as {type, flag} pairs: the first group flagged 1, the second 0; 255 ends each group and the
// list.
void CastListBuild(struct WorldInfo* world) {
    int used = 0;
    const uint8_t* cast = world->levelInfo ? world->levelInfo->cast : nullptr;
    for (int group = 0; cast && group < 2; ++group)
        for (int i = 0; i < 4 && cast[group * 4 + i] != 255 && used < WORLD_CAST_PAIRS; ++i) {
            world->castList[used * 2] = cast[group * 4 + i];
            world->castList[used * 2 + 1] = group == 0 ? 1 : 0;
            ++used;
        }
    world->castList[used * 2] = 255;
}

// The back-exit box: the bounds of the scene's special "back_exit".
void BackExitFind(struct WorldInfo* world) {
    ZeSpecial exit{};
    world->hasBackExit = ZeSpecialFind(world->scene, &exit, "back_exit", 0) ? 1 : 0;
    if (world->hasBackExit) ZeSpecialGetBounds(&exit, &world->backExitMin, &world->backExitMax);
}

void LightsSelect(struct WorldInfo* world) {
    world->lightGroup = -1;
    world->lightGroupData = nullptr;
    if (!world->lights || !LightGroupSetting[0]) return;
    const int group = RtlLightGroupFind(world->lights, LightGroupSetting);
    if (group == -1) return;
    auto* data = static_cast<RtlLightGroup*>(ZeCarve(&world->memCursor, world->memEnd, sizeof(RtlLightGroup), 4));
    if (!data) return;
    RtlLightGroupGet(world->lights, group, data);
    world->lightGroup = group;
    world->lightGroupData = data;
}

void FailuresReport(const struct WorldInfo* world) {
    static const char* const kNames[] = {"scene", "terrain", "vehicle models", "vehicle scene", "special slots",
                                         "rails", "AI data", "game objects",   "lights", "level block"};
    char text[256] = "";
    for (int bit = 0; bit < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++bit) {
        if (!(world->loadFailures & (1u << bit))) continue;
        if (text[0]) strncat(text, ", ", sizeof text - strlen(text) - 1);
        strncat(text, kNames[bit], sizeof text - strlen(text) - 1);
    }
    ZE_WARNING("LoadLevel - level %d \"%s\" loaded without: %s", world->levelNumber, world->levelPath, text);
}

}  // namespace

int LoadLevelSteps(struct WorldInfo* world) {
    LevelInfo* level = world->levelInfo;
    if (!level) {
        ZE_ERROR("LoadLevel - world has no level (%d)", world->levelNumber);
        return 0;
    }
    const uint32_t flags = level->flags;
    const int cutOrStatus = (flags & (LEVELF_CUT_SCENE | LEVELF_STATUS)) != 0;
    world->loadFailures = 0;

    // The settings text.
    Step(world, "ConfigLevelTextLoad");
    ConfigLevelTextLoad(world);
    if (Aborted()) return 0;

    // The scene, then the terrain.
    if (flags & LEVELF_SCENE) {
        char name[WORLD_PATH_SIZE + 32];
        if (world->levelNumber == LEVEL_TITLES)
            snprintf(name, sizeof name, "levels\\titles\\%s.gsc", TitlesSceneName(LanguageIndex));
        else
            snprintf(name, sizeof name, "%s.gsc", world->levelPath);
        Step(world, "LevelSceneLoad");
        ZeGScnLoadOption = level->sceneOption + 1;
        world->scene = SceneLoad(world, name);
        ZeGScnLoadOption = 0;
        if (!world->scene) world->loadFailures |= LOADSTEP_SCENE;
        if (Aborted()) return 0;
    }
    if (flags & LEVELF_TERRAIN) {
        Step(world, "TerrainSetup");
        char name[WORLD_PATH_SIZE + 8];
        snprintf(name, sizeof name, "%s.ter", world->levelPath);
        if (ZeMissingFileReport("LoadLevel", name, ZE_MISSING_WARNING))
            world->terrain = TerrainSetup(0, &world->memCursor, world->memEnd, 0, world->levelPath, world->scene, 0,
                                          TERRAIN_MAXTERLIST, TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS);
        if (!world->terrain) world->loadFailures |= LOADSTEP_TERRAIN;
        if (Aborted()) return 0;
    }

    // Status-screen objects, or the vehicle models.
    if (flags & LEVELF_STATUS) {
        if (world->areaNumber != -1) {
            Step(world, "StatusSceneObjectsFind");
            StatusChapterModelLoad(world);
            if (Aborted()) return 0;
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            if (!(flags & kVehicleFlags[i])) continue;
            Step(world, "LevelVehicleModelLoad");
            if (!LevelVehicleModelLoad(&world->memCursor, world->memEnd, &world->vehicleModels[i],
                                       LevelVehicleModelNames[i], static_cast<int>(kVehicleFlags[i])))
                world->loadFailures |= LOADSTEP_VEHICLE_MODELS;
            if (Aborted()) return 0;
        }
    }

    // The shared vehicle scene; then the special slots and the cast list.
    if (Aborted()) return 0;
    if (VehicleSceneWanted && !(flags & LEVELF_CUT_SCENE)) {
        Step(world, "VehicleSceneLoad");
        world->vehicleScene = SceneLoad(world, "stuff\\vehicle_things.gsc");
        if (!world->vehicleScene) world->loadFailures |= LOADSTEP_VEHICLE_SCENE;
    }
    Step(world, "SpecialSlotsLoad");
    if (!SpecialSlotsLoad(world, &world->memCursor, world->memEnd)) world->loadFailures |= LOADSTEP_SPECIAL_SLOTS;
    BackExitFind(world);
    CastListBuild(world);

    // The cut scenes.
    if (Aborted()) return 0;
    Step(world, "CutSceneLevelSetup");
    CutSceneLevelSetup(world);
    if (Aborted()) return 0;

    // Rails, the level configuration, the rails' blocks.
    world->noRails = (flags & (LEVELF_CUT_SCENE | LEVELF_STATUS)) != 0;
    if (!world->noRails) {
        Step(world, "SockSysCreate");
        world->rails = SockSysCreate(&world->memCursor, world->memEnd, world->scene);
    }
    Step(world, "ConfigureLevel");
    ConfigureLevel(world);
    if (world->rails) {
        if (world->settingsSize > 0) {
            Step(world, "SockSysReadBlocks");
            SockSysReadBlocks(world->rails, ConfigTextRange(world->settingsText, world->settingsSize),
                              SockPlayTypeKeys);
        }
        Step(world, "SockSysBuildInfo");
        SockSysBuildInfo(world->rails, &world->memCursor, world->memEnd);
    }

    // Level objects; the hub's chapter list.
    Step(world, "LevelObjectsPair");
    LevelObjectsPair(world);
    if (world->areaNumber == AREA_HUB) {
        Step(world, "BuildHubChapterList");
        BuildHubChapterList(world, &world->memCursor);
    }
    if (Aborted()) return 0;

    // Force objects and the special-object list.
    world->noForce = (flags & (LEVELF_CUT_SCENE | LEVELF_STATUS)) != 0;
    if (!world->noForce) {
        Step(world, "ForceArenaInit");
        ForceArenaInit(world);
        Step(world, "SpecialObjectsReadLevel");
        SpecialObjectsReadLevel(world);
        if (Aborted()) return 0;
    }

    // AI data, the path-connection controllers, the character pairs, the script bindings.
    world->noAI = (flags & (LEVELF_CUT_SCENE | LEVELF_STATUS)) != 0;
    if (!world->noAI) {
        const char* aiFolder = "ai";
        if (FreePlay) {
            char folder[WORLD_PATH_SIZE + 32];
            snprintf(folder, sizeof folder, "levels\\%s\\%s", level->folder, "ai_freeplay");
            if (const int directory = ZeFileOpenDir(folder)) {
                ZeFileCloseDir(directory);
                aiFolder = "ai_freeplay";
            }
        }
        ZE_TRACE("LoadLevel - the AI data of level %d from its \"%s\" folder", world->levelNumber, aiFolder);
        Step(world, "AISysLoadLevel");
        GameAILoadingWorldSet(world);  // the reader's category answers come from this world's cast
        if (ZeCarveAlign(&world->memCursor, world->memEnd, 64))
            world->ai = AISysLoadLevel(&world->memCursor, &world->memEnd, AI_LEVEL_BUFFER_SIZE, world->scene,
                                       level->folder, level->file, aiFolder);
        GameAILoadingWorldSet(nullptr);
        if (!world->ai) world->loadFailures |= LOADSTEP_AI;
        Step(world, "AIPathCnxControllerSetCreate");
        world->pathControllers = AIPathCnxControllerSetCreate(&world->memCursor, world->memEnd, 32);
        Step(world, "CharPairsCreate");
        world->charPairs = CharPairsCreate(&world->memCursor, world->memEnd);
        Step(world, "GameAIScriptRegister");
        GameAIScriptRegister(world->ai);
    }

    // The object controllers.
    if (!cutOrStatus) {
        Step(world, "ObjectControllerPoolCreate");
        world->objectControllers = ObjectControllerPoolCreate(&world->memCursor, world->memEnd, world->scene, 16);
    }

    // The game-object table.
    if (Aborted()) return 0;
    Step(world, "GameObjectTableCreate");
    world->gameObjects = GameObjectTableCreate(static_cast<int>(sizeof(GameObject)), &world->memCursor, world->memEnd);
    if (!world->gameObjects) world->loadFailures |= LOADSTEP_GAME_OBJECTS;
    if (Aborted()) return 0;

    // Turrets.
    if (!world->turrets && !cutOrStatus) {
        Step(world, "TurretSysCreate");
        world->turrets = TurretSysCreate(&world->memCursor, world->memEnd, world->scene);
        if (Aborted()) return 0;
    }

    // Lights and their group, then the level's particle list.
    if (flags & LEVELF_SCENE) {
        Step(world, "LoadLights");
        LoadLights(world);
        if (!world->lights) world->loadFailures |= LOADSTEP_LIGHTS;
    }
    LightsSelect(world);
    Step(world, "ParticleListLoad");
    {
        char name[WORLD_PATH_SIZE + 8];
        snprintf(name, sizeof name, "%s.ptl", world->levelPath);
        world->particlePlacementSet = ParticleListLoad(name, 1, world->scene);
        // The level list's types are the world's debris type set.
        world->debrisTypeSet = world->particlePlacementSet;
    }
    Step(world, "PartFileRead");
    {
        char name[WORLD_PATH_SIZE + 8];
        snprintf(name, sizeof name, "%s.par", world->levelPath);
        world->emitterSet =
            ZeMissingFileReport("LoadLevel", name, ZE_MISSING_TRACE) ? PartFileRead(name, 1, world->scene) : -1;
    }
    Step(world, "WorldEffectListsBuild");
    WorldEffectListsBuild(world);
    if (Aborted()) return 0;

    // The force objects from the list.
    if (!world->noForce) {
        Step(world, "ForceObjectsReset");
        ForceObjectsReset(world);
        if (Aborted()) return 0;
    }

    // The level text's further blocks.
    {
        const ConfigRange text = ConfigTextRange(world->settingsText, world->settingsSize);
        if (world->settingsSize > 0) {
            Step(world, "ConfigureBlupUps");
            ConfigureBlupUps(world, text);
            Step(world, "ConfigureTubes");
            ConfigureTubes(world, text);
            Step(world, "ConfigureDoorTriggers");
            ConfigureDoorTriggers(world, text);
            Step(world, "ConfigureZipUps");
            ConfigureZipUps(world, text);
        }
        Step(world, "ConfigureRippleEffects");
        ConfigureRippleEffects(world, text);
        Step(world, "ConfigureForceSfx");
        ConfigureForceSfx(world, text);
        if (Aborted()) return 0;
    }

    // Pickups.
    const AreaInfo* area = AreaInfoGet(world->areaNumber);
    world->noPickups = (area && (area->flags & AREAF_NO_FREE_PLAY)) || cutOrStatus;
    if (!world->noPickups) {
        Step(world, "InitPickups");
        InitPickups(world);
        if (Aborted()) return 0;
    }

    // The dogfight's and the races' blocks.
    if (!cutOrStatus) {
        Step(world, "DogfightLevelLoad");
        DogfightLevelLoad(world);
        Step(world, "RaceLevelLoad");
        RaceLevelLoad(world);
    }
    if (Aborted()) return 0;

    // Done.
    world->loaded = 1;
    ZE_TRACE("Finished level load for level:");
    ZE_TRACE("%d %s", world->levelNumber, world->levelPath);
    if (world->loadFailures) FailuresReport(world);
    return 1;
}

void LoadLevel(struct WorldInfo* world) {
    if (!world) return;
    ZeFlowNote("LoadLevel", world->levelNumber);
    if (!LoadLevelSteps(world)) {
        WorldRelease(world);
        WorldFree(world, -1);
    }
}

// --- The level start ---

int32_t DebrisLevelSwitch;

namespace {

// The renderer's switches by level: the floor copy (under option 15), the shadow map (under option 7)
// and the level's bias value.
struct LevelRenderRow {
    int16_t level;
    uint8_t floorCopy;
    uint8_t shadowMap;
    float bias;
};
constexpr LevelRenderRow kLevelRender[] = {
    {2, 1, 0, 0.0f},     {17, 1, 0, 0.0f},   {18, 1, 0, 0.0f},    {19, 1, 0, 0.0f},  {37, 1, 0, 0.0f},
    {40, 1, 0, -0.836f}, {41, 1, 0, -1.33f}, {45, 1, 0, 0.0f},    {46, 1, 0, 0.0f},  {48, 1, 0, -2.586f},
    {49, 1, 0, -2.586f}, {53, 1, 0, 0.0f},   {54, 0, 0, -1.142f}, {56, 1, 0, 0.0f},  {57, 1, 0, 0.0f},
    {59, 1, 0, 0.0f},    {76, 0, 1, 0.0f},   {77, 0, 1, 0.0f},    {86, 0, 1, 0.0f},  {89, 1, 0, -1.0f},
    {90, 1, 0, -6.5f},   {93, 1, 0, 0.0f},   {94, 1, 0, 0.0f},    {108, 1, 0, 0.0f}, {120, 1, 0, 0.0f},
    {121, 1, 0, 0.0f},   {123, 1, 0, 0.0f},
};

void LevelRenderSwitchesSet(int level) {
    LevelRenderRow row{static_cast<int16_t>(level), 0, 0, 0.0f};
    for (const LevelRenderRow& entry : kLevelRender)
        if (entry.level == level) row = entry;
    const int floorOption = ZeWin32GetRenderOption(15);
    ZeEffectsSetFloorSwitches(floorOption ? row.floorCopy : 0, floorOption ? 1 : 0);
    ZeEffectsSetShadowMapSwitches(ZeWin32GetRenderOption(7) ? row.shadowMap : 0, 0);
    ZeEffectsSetLevelBias(row.bias);
}

// The opening menu by level, the titles' own start, and the end of a new game's start.
void OpeningMenu(struct WorldInfo* world) {
    int menu = MENU_NONE;
    int argument = -1;
    const int level = world->levelNumber;
    if (level == LEVEL_STATUS || LevelIsStatus(level)) {
        menu = MENU_STATUS;
    } else if (level == LEVEL_CREDITS) {
        Step(world, "CreditsLoad");
        CreditsLoad(&world->memCursor, &world->memEnd);
        menu = MENU_CREDITS;
    } else if (level == LEVEL_TITLES) {
        // The titles end the game in progress: the party it carried (its characters, and who played them)
        // does not pass into the next game's hub, new or loaded, which starts with the party of its last
        // completed chapter, else the player's first character (HubPartySetup).
        for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = -1, CarriedPlayerFlags[i] = 0;
        // Player 2 joins the next game by pressing at these titles.
        PlayerJoinCancel();
        TitlePadJoined[0] = TitlePadJoined[1] = 0;
        ClearColourDriftReset();
        TitleStateReset();
        menu = MENU_TITLE;
        argument = SaveSlotScan() ? 1 : -1;
    }
    if (level != LEVEL_TITLES) TitleNewGameStarted();
    if (world->areaNumber == AREA_HUB) FreePlay = FreePlayNext = 0;
    ZeFlowNote("GameMenuPush", menu);
    GameMenuPush(menu, argument);
}

}  // namespace

void StartLevel(struct WorldInfo* world) {
    if (!world) return;
    ZeFlowNote("StartLevel", world->levelNumber);
    const LevelInfo* level = world->levelInfo;
    const uint32_t flags = level ? level->flags : 0;

    // Audio; the deferred level start (and the saved objects' restore).
    DebrisLevelSwitch = 0;
    Step(world, "DynamicMusicReset");
    DynamicMusicReset();
    Step(world, "LevelSfxListBuild");
    LevelSfxListBuild(world);
    GameDeferredFlags |= DEFER_LEVEL_START | DEFER_OBJECTS_RESTORE;

    // Status levels drop the level's creatures.
    if (flags & LEVELF_STATUS) {
        Step(world, "GameObjectsRelease");
        GameObjectsRelease(0);
    }

    // The editors' effect sets.
    if (world->particlePlacementSet != -1) ParticleListStart(static_cast<uint8_t>(world->particlePlacementSet));
    if (world->emitterSet != -1) EmitterSetLoad(world->emitterSet);

    // Terrain. The moving scenery of the level that ended lets go of its terrain instances first.
    SceneryLevelEnd();
    Step(world, "TerrainLevelReset");
    TerrainLevelReset();
    TerrainSetCurrent(world->terrain);
    TerrainReset();
    TerrainUpdate();

    // Special slots, turrets.
    Step(world, "SpecialSlotsReset");
    SpecialSlotsReset(world);
    Step(world, "TurretsLevelReset");
    TurretsLevelReset(world);
    ObstacleModuleReset();
    SfxScheduleClear();  // a sound scheduled in the last level never plays in this one
    GameAIRowsLevelStart();

    // Scene, editors, scenery. The editors' files are the level's, read before the first placement.
    EditorDataLocation.mode = 2;
    snprintf(EditorDataLocation.path, sizeof EditorDataLocation.path, "%s", world->levelPath);
    EditorFileLocationsSet(level ? level->folder : nullptr, level ? level->file : nullptr, world->scene);
    TerrainReset();
    if (world->scene) ZeGScnAnimateScene(world->scene, 0.0f);
    CollisionSurfacesBuild(world->scene, &world->surfaces);
    world->portals = WorldPortalsMake(world->portals, world->scene, &world->memCursor, world->memEnd);
    SkyFind(world->scene, &world->sky);
    SceneryLevelStart(world->scene);
    ObjectEditorObjectsUpdate(0.0f);
    ZeSceneryInstReset();
    TerrainUpdate();

    // The level counts as visited.
    LevelSaveMarkVisited(world->saveRecord);

    // The game objects of the world; the creatures.
    Step(world, "GameObjectTableSetCurrent");
    GameObjectTableSetCurrent(world->gameObjects);
    Step(world, "CreaturesLevelStart");
    CreaturesLevelStart(world);

    // Pickups, lights.
    Step(world, "PickupsReset");
    PickupsReset(world);
    RtlModuleReset();
    PartLightHook(world->lights);

    // The shared level state, the level timers, the trails.
    Step(world, "LevelStateClear");
    LevelStateClear();
    ForceModuleReset();
    CombatLevelReset(world);
    GameTimerReset(&LevelClock);
    TrailsDropAll();
    VehicleLevel = 0;
    for (const VehicleModel* model : world->vehicleModels)
        if (model) VehicleLevel = 1;

    // The level's init callback.
    if (level && level->init) {
        Step(world, "LevelInitCallback");
        level->init();
    }

    // The opening menu.
    OpeningMenu(world);

    // Markers and flags; the fade specials leave the scene's own draw.
    PendingCharacterModel = -1;
    world->started = 1;
    GameObjectsActivating = 1;
    Step(world, "PlayerLightsAttach");
    PlayerLightsAttach();
    for (const ZeSpecial& special : FadeSpecials)
        if (special.scene) ZeSpecialSetVisible(&special, 0);

    // The renderer's switches by level.
    LevelRenderSwitchesSet(world->levelNumber);
}

// --- The world release ---

void WorldRelease(struct WorldInfo* world) {
    if (!world) return;
    ZeFlowNote("WorldRelease", world->levelNumber);
    RippleEffectsRelease(world);
    // The world's PART file slot goes with it (its types name the world's scene).
    if (world->emitterSet != -1) PartFileSlotRelease(world->emitterSet);
    world->emitterSet = -1;
    CutScenesRelease(world);
    // The level's particle list goes with its world (a load ahead that was dropped too).
    if (world->particlePlacementSet != -1) ParticleListClear(world->particlePlacementSet);
    world->particlePlacementSet = world->debrisTypeSet = -1;
    if (EditorLevelScene && EditorLevelScene == world->scene) EditorLevelScene = nullptr;
    if (world->vehicleScene) ZeGScnFree(world->vehicleScene);
    // The vehicle models' materials sit in the render planes' lists: they leave with the world's memory.
    LevelVehicleModelsRelease(world);
    SceneryWorldRelease(world->scene);  // the objects and scenery records over its instances go first
    if (world->scene) ZeGScnFree(world->scene);
    world->vehicleScene = world->scene = nullptr;
    // Nothing game-wide may keep pointing into the world's memory.
    if (world->terrain && TerrainCurrent() == world->terrain) TerrainSetCurrent(nullptr);
    if (world->gameObjects && GameObjectTable == world->gameObjects->records) GameObjectTableSetCurrent(nullptr);
    GameObjectTablePadsRelease(world->gameObjects);
    if (world == WorldInfo) {
        LevelStateClear();
        TrailsDropAll();
    }
    world->dogfight = nullptr;
    world->race = nullptr;
    // The chapter rows' doors, markers and cameras point into the hub's world.
    if (world->areaNumber == AREA_HUB) HubAreaRowsClear();
}
