#include "game/loop/main.h"

#include <cstdio>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/combat/bolts.h"
#include "actors/combat/shockwave.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/debris/debris.h"
#include "actors/debris/particlelist.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "actors/parts/partfile.h"
#include "actors/parts/parts.h"
#include "actors/parts/ripples.h"
#include "actors/parts/parttypes.h"
#include "actors/playerjoin.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/editors.h"
#include "engine/core/bgprocxbx.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zeflow.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/core/zemissing.h"
#include "engine/core/zetimebar.h"
#include "engine/core/zetimer.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "engine/pc/zesound.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zehdr.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zescreenshot.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetexanim.h"
#include "engine/render/zetext.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zescenery.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/controlmaps.h"
#include "frontend/menus/options.h"
#include "frontend/menus/startup.h"
#include "frontend/menus/startupdata.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/storylevels.h"
#include "game/loop/pctamo.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"
#include "game/terrain/terrain.h"
#include "game/world/devroutines.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameprogress.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "platform/winuser.h"

int32_t FrameSkipCount;
int32_t PadOptionWord;
float CharacterModelWait;

// The SuperBuffer's second cursor pair, from which the game's long-lived tables are carved.
namespace {
uint8_t* s_tableCursor;
uint8_t* s_tableEnd;
uint32_t s_lastFrameMs;
const ZeVec3* s_partyPositions[ZE_SCENERY_POSITIONS];
int32_t s_modeStarting;
int32_t s_textureTriggerWord;
}  // namespace

enum { MODE_NEXT = 0, MODE_LEVEL_ENDS = 1 };

// Game screens whose menus have a 3D scene: titles, hub, credits and the status levels.
static int MenuSceneLevel(int level) {
    return level == LEVEL_TITLES || level == LEVEL_HUB || level == LEVEL_CREDITS ||
           (LevelInfoGet(level) && (LevelInfoGet(level)->flags & LEVELF_STATUS));
}

static void SoundService() {
    if (!SoundDisabled) ZeSoundUpdate();
}

static int PlayerControlled(const GameObject* character) {
    return character && (character->stateFlags & GOS_PLAYER) ? 1 : 0;
}

// A frame begin the loops branch on: announced by its pass's name and passed through the flow filter, so
// tests can make any pass fail.
static int FrameBegin(const char* frame) {
    ZeFlowNote(frame);
    return ZeFlowResult(frame, ZeRndrBeginFrame(1));
}

// --- Start-up ---

void GameHooksInstall() {
    ZeHookIndex hooks{};
    hooks.entry.gameMain = GameMain;
    // What the sound device reads of the game and the window.
    hooks.sound.applicationActive = [] { return static_cast<int>(WindowActive); };
    hooks.sound.frameTime = [] { return FrameTime; };
    hooks.sound.listenerPosition = ZeCameraGetPos;
    hooks.sound.soundOff = [] { return static_cast<int>(SoundDisabled); };
    hooks.sound.positionalDistances = [](float* nearDistance, float* farDistance) {
        *nearDistance = SfxNearDistance;
        *farDistance = SfxFarDistance;
    };
    // The cut scenes wait while their music's stream opens.
    ZeGCutGameHooks.musicStatus = [](int) { return CutSceneMusicStatus(); };
    hooks.character.lighting = CharacterLightingCallback;
    CharacterTypeHooksFill(&hooks.character);
    // The material system's frame draw ends with the glass debris; its device objects go before a reset
    // and come back at the next flush.
    hooks.debris.drawGlass = DebrisDrawGlass;
    hooks.deviceObjects.release[ZED3D_HOOK_DEBRIS_PC] = DebrisPcRelease;
    // The scenery instances' collision sets and dynamic instances.
    hooks.terrain.current = [] { return static_cast<void*>(TerrainCurrent()); };
    hooks.terrain.setCurrent = [](void* terrain) { TerrainSetCurrent(static_cast<TerrainData*>(terrain)); };
    hooks.terrain.instanceCreate = TerrainInstanceCreate;
    hooks.terrain.instanceEnable = TerrainInstanceEnable;
    hooks.terrain.instanceRelease = TerrainInstanceRelease;
    // The render queue's animated instances and see-through special draw.
    hooks.scene.animEvaluate = [](const void* anim, float clock, ZeMtx* out) {
        ZeGScnAnimPose(static_cast<const ZeAnim*>(anim), clock, out);
    };
    hooks.scene.specialDraw = [](void* special, const ZeMtx* matrix) {
        ZeSpecialDraw(static_cast<const ZeSpecial*>(special), matrix);
    };
    // The editors' overlay: the active mode's draw, or the chooser.
    hooks.editor.overlayDraw = EditorsOverlayDraw;
    ZeHooksInstall(hooks);
    CutSceneHooksInstall();
}

static int Startup(int count, char** list) {
    ZeFlowNote("Startup");
    // Whatever an earlier run in this process left, the same inputs give the same game.
    GameServicesStartupReset();
    OptionsReset();
    // A new game until a save is loaded.
    GameProgressReset();
    // A data folder without the start-up's files shows nothing the player could follow: it is refused
    // before the devices start (their stand-ins for missing textures and sounds would be said first). A
    // window on a display shows the refusal too; without one the run ends at once.
    if (!StartupDataCheck()) {
        if (PlatWindowOnDisplay(ze_hwnd) && PcStartup(count, list)) StartupDataRefusalShow();
        FreeSuperBuffer();
        return 0;
    }
    if (!PcStartup(count, list)) return 0;
    GameCameraStartup();
    bgInit();
    RtlInitDynamicLights(&SuperBufferCursor, SuperBufferEnd, 16);
    // The pad records have no device records of their own on this platform: nothing to link.
    // The game module's start-up: every level row learns its area before the first row is read.
    LevelTableAreasFill();
    s_tableCursor = SuperBufferCursor;
    s_tableEnd = SuperBufferEnd;
    MusicTrackTableSet(MusicTrackTable);
    AudioInit(&s_tableCursor, s_tableEnd, "Audio\\Audio.cfg");
    GameMenuStartup();
    StoryLevelsStartup();
    CharacterTypeTableInit();
    CharacterTypesContentInit();
    // Every pad of the characters' pool starts free: objects of an earlier run in this process (whose
    // tables are gone) may still hold theirs.
    CharacterPadsReset();
    // The game's AI hooks and script words, before any script is read.
    GameAIScriptRegister(nullptr);
    APICharacterSysInit(&s_tableCursor, s_tableEnd, CHARACTER_TYPE_COUNT, 32, 96, 896, CharacterTypeTable);
    // The characters' permanent models come from the same long-lived tables.
    CreatureStoresSet(&s_tableCursor, s_tableEnd);
    AIBuffer = AIBufferCreate(&s_tableCursor, s_tableEnd, 64);
    AIScriptsLoadGlobal(&s_tableCursor, s_tableEnd);
    DebrisSetupBuffers(&s_tableCursor, &s_tableCursor, s_tableEnd, "stuff\\particle.pnt", 2048, 256, 512);
    ParticleListsReset();
    ParticleListLoad("stuff\\general.ptl", 0, nullptr);
    ParticleListLoad("stuff\\char.ptl", 5, nullptr);
    PartTypesReset();
    PartClockReset();
    if (ZeMissingFileReport("Startup", "stuff\\general.par", ZE_MISSING_TRACE))
        PartFileRead("stuff\\general.par", 0, nullptr);
    GameFadeNodePool = FadeNodePoolCreate(&s_tableCursor, s_tableEnd, FADE_NODE_COUNT);
    TrailsInit(&s_tableCursor, s_tableEnd);
    LoadAnimTexScripts(&s_tableCursor, s_tableEnd);
    // The save layer saves and loads the game-state block, staged in the long-lived tables.
    SaveLayerInit(&GameState, sizeof GameState, &s_tableCursor, s_tableEnd);
    SaveLayer.blockSaving = GameStateSaving;
    SaveLayer.blockLoaded = GameStateLoaded;
    // The player's stored controls, before the first screen reads a pad.
    ControlMapsStartup();
    StartupScreensRun(&s_tableCursor, s_tableEnd);
    EditorModesInit();
    IconSetLoad(GameIconList, 1, 0.3f);
    // -level names the first level instead of the titles (the program checked the name).
    DebugMenuEnabled = ZeOptionsGet()->debugMenu;
    const int optionLevel = LevelFromName(ZeOptionsGet()->level);
    if (optionLevel != -1) CurrentLevel = optionLevel;
    if (CurrentLevel == -1) CurrentLevel = LEVEL_TITLES;
    CurrentArea = LevelArea(CurrentLevel);
    PreviousArea = -1;
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (CurrentArea == AREA_HUB || (area && (area->flags & AREAF_NO_FREE_PLAY))) FreePlay = FreePlayNext = 0;
    if (CurrentArea == AREA_HUB) HubPartySetup();
    else if (FreePlay) FreePlayPartyChoose(-1, -1, CurrentArea, CurrentLevel);
    PartyStartup();
    return 1;
}

// --- Level pass ---

// The worlds were freed: no level loaded ahead is left waiting for the level end.
static void ForgetLevelLoadedAhead() {
    NextWorldLoaded = 0;
    StreamLevel = -1;
}

// The level memory is zeroed: no world can still hold a level in it.
static void LevelMemoryReset() {
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (world->loaded || world->levelNumber != -1) {
            WorldRelease(world);
            WorldFree(world, -1);
        }
    ForgetLevelLoadedAhead();
    LevelMemoryClear();
}

static void LevelPass() {
    ZE_TRACE("NewLevel");
    ZeFlowNote("LevelStart", CurrentLevel);
    CurrentLevelInfo = LevelInfoGet(CurrentLevel);
    CurrentAreaInfo = AreaInfoGet(CurrentArea);
    ZeMemLevelHighWaterReset();
    if (MemReportOnLevel) ZeMemReport(0);
    const int areaChanged = CurrentArea != -1 && CurrentArea != PreviousArea;
    if (areaChanged || ForcedAreaChange) AIBufferReset(AIBuffer);
    if (areaChanged || CurrentArea == -1) {
        // The store's models lie in the level memory with their materials linked into the render planes:
        // they are released while their records are still there to say what to unlink, or the planes keep
        // links into memory that the next level reuses.
        APICharacterStoreRewind();
        LevelMemoryReset();
    }
    WorldSharesPrepare();
    WorldChoose(areaChanged);
    if (!NextWorldLoaded) {
        LevelLoadAbort = 0;
        LevelLoadDrive();
    }
    NextWorldLoaded = 0;
    WorldInfo = WorldInfoNext;
    StartLevel(WorldInfo);
    DebrisLevelReset();
    LevelChangeRequested = 0;
    RestartFlag = RestartMask = 0;
    ZeGScnModuleReset(0);
    CurrentMode = 0;
    if (areaChanged || ForcedAreaChange) {
        ResetAreaState();
        WorldViewHidden = 0;
    }
    if (!SoundDisabled && !MusicDisabled && CurrentLevelInfo) MusicLevelStart(CurrentLevelInfo->music[0]);
    SoundService();
    if (CurrentArea == -1) WorldViewHidden = 0;
    ForcedAreaChange = 0;
    LevelAbortMarked = 0;
    CharacterLevelPassStep();
    // The text font's face before the level's first frame: a search for its file still running (a
    // machine's first start) ends here, in the load, rather than in a frame.
    ZeTextFaceReady();
}

// --- Mode pass ---

// The screen fade's cover. Its alpha follows the fade from clear (-0.1) to covered (1.0), on the 2D layer's
// 0 to 128 alpha scale (its default material doubles the vertex alpha). Covered is opaque: the frame that
// reaches 1.0 is the last before a level or mode change, and it stays on the screen while the next one loads.
static void FadeCoverDraw() {
    if (CutSceneWipeFlag() || ScreenFade <= -0.1f) return;
    const float cover = ScreenFade >= 1.0f ? 1.0f : (ScreenFade + 0.1f) / 1.1f;
    const uint32_t colour = (ScreenFadeColour & 0x00FFFFFFu) | (static_cast<uint32_t>(cover * 128.0f) << 24);
    uint32_t colours[4] = {colour, colour, colour, colour};
    ZeRndrRect2d(0, 0, 10240, 3584, colours, nullptr);
}

static void ModePass() {
    ZE_TRACE("NewMode");
    // The requested mode has been taken at the last mode end.
    ZeFlowNote("ModeStart", CurrentMode);
    s_modeStarting = 1;
    GameModeWordsClear();
    if (NextMode == -1) StreamBusy = 1;
    NextMode = -1;
    s_textureTriggerWord = 0;
    ZeTexAnimTrigger(0);
    ZeTexAnimTrigger(s_textureTriggerWord);
    CutSceneModuleStep();
    if (CurrentLevelInfo && CurrentLevelInfo->modeStart) CurrentLevelInfo->modeStart();
    GamePaused = 0;
    ZeAnimModuleReset(0);
    CameraSnap(GameCamera);
    GameObjectsActivating = 0;
    CutSceneModeStart();
    // A cut-scene level plays its cut scene when nothing else is queued.
    if (CutSceneQueued == -1 && CurrentLevelInfo && (CurrentLevelInfo->flags & LEVELF_CUT_SCENE) &&
        CurrentLevelInfo->cutScene != 255)
        CutSceneQueued = CurrentLevelInfo->cutScene;
    if (CutSceneQueued != -1) {
        CutScenePlay(CutSceneQueued);
        CutSceneQueued = -1;
    }
    s_modeStarting = 0;
    ModeFrameCount = 0;
    HudModeStart();
    if (ModeStartUncovered) {
        ScreenFade = -0.1f;
        ScreenFadeRate = 0.0f;
        ModeStartUncovered = 0;
    } else {
        ScreenFade = 1.0f;
        ScreenFadeRate = WipeRequested ? -1.0f : -2.0f;
        if (WipeRequested && !CutScenePlaying()) PlaySfxByName("WipeScreen", nullptr);
    }
    WipeRequested = 0;
    WorldFadeTarget = WorldFade = 1.0f;
    GameDeferredEventsProcess();
    CharacterModeStartStep();
    if (AudioRequestPending) {
        AudioRequestStep();
        SoundService();
        AudioRequestPending = 0;
    }
    FrameTime = ReferenceFrameTime;
    FrameSkipCount = 0;
    s_lastFrameMs = ZeTimerMs();
    if (StreamBusy) {
        ExitLevelChoice = CurrentLevelInfo ? CurrentLevelInfo->defaultExit : -1;
        StreamLevel = -1;
        StreamWait = 0.0f;
    }
    StreamBusy = 1;
    // The warm-up frames of a mode that starts covered show the cover: through the floating-point frame a
    // present copies out the frame image, which still holds the last mode's 3D picture without its fade.
    for (int i = 0; i < 2; ++i) {
        ZeRndrBeginFrame(1);
        FadeCoverDraw();
        ZeRndrEndFrame();
        ZeRndrPresentFrame(1);
    }
    for (int i = 0; i < 2; ++i) {
        ZeTimeBarReset(nullptr, 0);
        ZeTimeBarReset(nullptr, 1);
    }
}

// --- Frame loop ---

int FrameLoopMayEnd() {
    const int modeRequested = NextMode != -1;
    const int levelRequested = NextLevel != -1;
    if (!modeRequested && !levelRequested) return 0;
    if (ScreenFade < 1.0f || FrameHold) return 0;
    if (StreamLevel != -1 && !(StreamBusy == 0 && !LevelLoadAbort)) return 0;
    return PendingCharacterModel == -1 || !levelRequested;
}

void ScreenFadeStep() {
    if (ScreenFadeRate == 0.0f) return;
    ScreenFade += ScreenFadeRate * FrameTime;
    if (ScreenFade <= -0.1f) {
        ScreenFade = -0.1f;
        ScreenFadeRate = 0.0f;
    } else if (ScreenFade >= 1.0f) {
        ScreenFade = 1.0f;
        ScreenFadeRate = 0.0f;
    }
}

void ScreenFadeOutStart() { ScreenFadeRate = 2.0f; }

static void DrawScreenFade() {
    if (FadeSkipOnce) {
        FadeSkipOnce = 0;
        return;
    }
    FadeCoverDraw();
}

static void Frame2D() {
    if (!FrameBegin("Frame2D")) return;
    LightingStep();
    ZeRndrClear(14, 0u, 1.0f);
    DrawOverlay();
    DrawScreenFade();
    ZeRndrEndFrame();
}

static void CubeMapDump(int face) {
    char name[64];
    for (int i = 0; i <= 999; ++i) {
        snprintf(name, sizeof name, "dump\\cub%03d_%d.bmp", i, face);
        if (!ZeFileExists(name)) {
            ZeScreenShotFile(name);
            return;
        }
    }
    ZE_WARNING("GameMain - every cube-map dump number for face %d is taken; nothing written", face);
}

static void Screenshots() {
    if (ScreenshotRequest == 1 || ScreenshotRequest > 10) {
        if (ScreenshotRequest == 1) ZeScreenShot("dump\\dump");
        else CubeMapDump(ScreenshotRequest - 10);
        GamePaused = ScreenshotSavedPause;
        ScreenshotRequest = 0;
    } else if (ScreenshotRequest > 1) {
        --ScreenshotRequest;
    } else if (ScreenshotRequest < 0) {
        ScreenshotRequest = 0;
    }
}

static void FrameLoop() {
    for (;;) {
        if (FrameLoopMayEnd()) return;
        CutSceneModuleStep();
        ZeTimeBarStart(nullptr, 2);
        if (!ZePumpMessages()) {
            ze_quit_flag = 1;  // WM_QUIT: the window is gone, whoever posted it
            return;
        }
        ZeFlowNote("Frame", ModeFrameCount);
        ZeWin32CheckDevice();
        GameObject* player1 = PlayerSlots[0];
        GameObject* player2 = PlayerSlots[1];
        const int bothFilled = player1 && player2;
        const int active1 = bothFilled ? PlayerControlled(player1) : player1 != nullptr;
        const int active2 = bothFilled ? PlayerControlled(player2) : player2 != nullptr;
        ZePadRead(active1, active2, PadOptionWord);
        const float cap = ReferenceFrameTime * (CutScenePlaying() ? 20.0f : 5.0f);
        FrameTime = ZeFrameTimeNext(ReferenceFrameTime, cap);
        // F9 and the editors' input, on player 1's live pad (the game reads it neutral while they are open).
        EditorsFrameStep(FrameTime);
        ZeTimeBarStart(nullptr, 15);
        ZeTimeBarLabel(nullptr, 15, "frmtmr");
        LevelLoadAheadStep();
        if (!(StreamLevel != -1 && StreamHold)) GameUpdate();
        if (StreamLevel != -1) StreamWait += FrameTime;
        if (PendingCharacterModel != -1) CharacterModelWait += FrameTime;
        if (WindowActive && !WorldViewHidden) {
            if (WorldFade > 0.0f) GameRender();
            else GameRenderFaded();
        }
        CutSceneLetterbox(WorldInfo);
        if (WindowActive) Frame2D();
        CutSceneModuleStep();
        ++ModeFrameCount;
        const uint32_t now = ZeTimerMs();
        const int ticks = static_cast<int>((now - s_lastFrameMs) * 60u / 1000u) - 1;
        FrameSkipCount = ticks < 0 ? 0 : ticks > 2 ? 2 : ticks;
        s_lastFrameMs = now;
        ZeTimeBarStop(nullptr, 2);
        if (WindowActive) ZeRndrPresentFrame(1);
        Screenshots();
        ZeFrameLimitStep();
    }
}

// --- Mode end and level end ---

static int ModeEnd() {
    ZeFlowNote("ModeEnd", NextMode);
    // The editors' pages point into the level.
    EditorsClose();
    GamePaused = 0;
    ZeAnimModuleReset(0);
    RtlModuleReset();
    CameraModuleReset(0, 0);
    ModeEffectsRelease();
    CutSceneModeEnd(WorldInfo);
    SoundService();
    if (NextMode != -1) {
        CurrentMode = NextMode;
        if (!ze_quit_flag) {
            StreamBusy = 0;
            return MODE_NEXT;
        }
    }
    StreamBusy = 1;
    if (LevelChangeRequested) LevelLeftStep(CurrentArea, 1);
    LevelAfterStep(WorldInfo);
    return MODE_LEVEL_ENDS;
}

static void WorldReleaseAndFree(struct WorldInfo* world) {
    // No positional loop of the dropped level plays on.
    ZeSoundStopPositionalVoices();
    WorldRelease(world);
    WorldFree(world, -1);
}

void GameLevelEnd() {
    ZeFlowNote("LevelEnd", NextLevel);
    LevelLeavePrepare();
    const int menuRequest = LevelChangeRequested;
    PreviousLevel = CurrentLevel;
    CurrentLevel = NextLevel;
    NextLevel = -1;
    PreviousArea = CurrentArea;
    CurrentArea = LevelArea(CurrentLevel);
    const int areaChanged = CurrentArea != PreviousArea;
    const int enteringStatus = LevelIsStatus(CurrentLevel);
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    const AreaInfo* previousArea = AreaInfoGet(PreviousArea);
    const LevelInfo* previousInfo = LevelInfoGet(PreviousLevel);

    if (!SoundDisabled && (areaChanged || enteringStatus || menuRequest)) AudioStopAll();
    if (enteringStatus) StatusScreenReset(PreviousArea, 0);

    // Party carry-over.
    if (!areaChanged) {
        PlayerStatusCollect(8);
        PartyMode = menuRequest ? 2 : 1;
    } else if (CurrentLevel == LEVEL_HUB && PreviousLevel != LEVEL_TITLES && PartySizeWord == 2) {
        PlayerStatusCollect(2);
        PartyMode = 1;
    } else {
        if (PartySizeWord > 0) PartyMode = 2;
        PlayerStatusCollect(8);
        PartyMarker = 0;
    }

    // A new story chapter that continues the previous one.
    if (area && CurrentArea != AREA_HUB && areaChanged && area->continuation != -1 && previousArea &&
        area->continuation == previousArea->continuation && !(area->flags & (AREAF_NO_FREE_PLAY | AREAF_ENDING)))
        ChapterContinuation(CurrentLevel);

    // Free play.
    if (area && !(area->flags & AREAF_NO_FREE_PLAY)) {
        if (menuRequest && areaChanged) {
            FreePlay = FreePlayNext;
            if (FreePlay) {
                CharacterIdWords[0] = CharacterIdWords[1] = -1;
                FreePlayPartyChoose(-1, -1, CurrentArea, CurrentLevel);
            }
        }
    } else {
        FreePlay = FreePlayNext = 0;
    }

    // The status screen's results carry into the next level.
    if ((LevelIsStatus(PreviousLevel) || PreviousLevel == LEVEL_CREDITS) && StatusCarry) {
        for (int32_t& word : ResultWords) word = 0;
        for (int i = 0; i < 8; ++i) {
            CarriedPlayerBytes[i] = i < 2 ? StatusChoices[i] : -1;
            CarriedPlayerFlags[i] = i < 2 ? StatusChoiceFlags[i] : 0;
        }
        PartyMode = CurrentLevel == LEVEL_HUB && PreviousLevel != LEVEL_TITLES ? 1 : 2;
    }

    // Whatever led here, the players leave their craft behind at a level that drives none.
    PartyCraftLeave(CurrentLevel);

    // Story play: a story chapter entered from another area (a hub door, the chapter's pages, the last
    // chapter's status screen) plays with its own party, as it does when started with -level.
    if (area && CurrentArea != AREA_HUB && areaChanged && !FreePlay) StoryChapterPartyTake();

    if (CurrentArea == AREA_HUB && PreviousArea != AREA_HUB) {
        if (PreviousLevel == LEVEL_CREDITS && StatusCarry) StatusPartyHook(1, StatusChoices[0], StatusChoices[1]);
        HubPartySetup();
    }

    if (MemReportOnLevel) ZeMemReport(0);
    GameMenuReset();

    const int keepWorlds = KeepWorldsInArea && PreviousLevel != LEVEL_TITLES && !menuRequest &&
                           !(previousInfo && (previousInfo->flags & LEVELF_STATUS)) && !areaChanged;
    if (!keepWorlds) {
        WorldReleaseAndFree(&WorldA);
        if (!(previousArea && (previousArea->flags & AREAF_TWO_WORLD))) WorldReleaseAndFree(&WorldB);
        ForgetLevelLoadedAhead();
    }
}

// --- Shut-down ---

static void Shutdown() {
    ZeFlowNote("Shutdown");
    EditorsShutdown();
    for (int i = 0; i < 2; ++i) {
        const GameObject* player = PlayerSlots[i];
        if (player && player->ai.handle != -1) AIHandleRelease(player->ai.handle);
    }
    LevelLoadAheadQuit();
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (world->loaded) WorldReleaseAndFree(world);
    // A load ahead that finished before the window closed went with its world.
    ForgetLevelLoadedAhead();
    GameObjectsRelease(1);
    SharedScenesRelease();
    // The character model interface's tables lie in the SuperBuffer: it lets go of them first.
    APICharacterSysReset();
    // The language texts lie in the long-lived tables too.
    GameTextClear();
    FreeSuperBuffer();
    bgShutdown();
}

int GameMain(int count, char** list) {
    if (!Startup(count, list)) {
        ZE_ERROR("GameMain - the game could not start");
        return 1;
    }
    while (!ze_quit_flag) {
        LevelPass();
        for (;;) {
            ModePass();
            FrameLoop();
            if (ModeEnd() == MODE_LEVEL_ENDS) break;
        }
        // Closing the window ends the loops with no next level to go to.
        if (ze_quit_flag) break;
        GameLevelEnd();
    }
    Shutdown();
    return 0;
}

// --- One world step ---

void GameUpdate() {
    if (!GamePaused) GameAIFrameUpdate(WorldInfo->ai);
    const int padResult = PadConfigurationStep();
    CameraInputStep(padResult, CurrentLevel, GamePaused, 0, 0, 0);
    if (!SoundDisabled) {
        ZeSoundUpdate();
        SfxModuleStep();
        MusicUpdate(FrameTime);
        if (!DynamicMusicUpdate()) DynamicMusicFightStep();
    }
    for (int i = 0; i < 8; ++i) {
        const GameObject* character = PlayerSlots[i];
        s_partyPositions[i] = character ? &character->pos : nullptr;
    }
    const int cutScene = CutScenePlaying();
    const uint32_t levelFlags = WorldInfo->levelInfo ? WorldInfo->levelInfo->flags : 0;
    if (GamePaused) {
        ZeTexAnimStep(FrameTime, 2);
        ZeRndrPauseStep(1);
        GameCameraRenderSet();
        ZePadRecordsStep();
        GameMenuFrameStep();
        for (int i = 0; i < 8; ++i)
            if (PlayerControlled(PlayerSlots[i])) PickupStep(PlayerSlots[i]);
        DebrisUpdate(1);
    } else {
        ZeRndrPauseStep(0);
        ZeTexAnimTrigger(s_textureTriggerWord);
        ZeTexAnimStep(FrameTime, 0xFFFF);
        CutSceneModuleStep();
        CutScenesUpdate(GamePaused);
        if (levelFlags & LEVELF_TERRAIN) TerrainReset();
        if (!cutScene) ForceObjectsUpdate(WorldInfo);
        TurretsUpdate(WorldInfo, FrameTime);
        if (WorldInfo->pathControllers) AIPathCnxControllersUpdate(WorldInfo->pathControllers);
        ObjectControllersUpdate(WorldInfo);
        ZeGScnAnimate(FrameTime * 60.0f);
        ObjectEditorObjectsUpdate(1.0f);
        AnimObjectsAttachmentsUpdate(1.0f);
        ZeSceneryInstUpdate(s_partyPositions);
        RtlAnimateLights(WorldInfo->lights, FrameTime);
        if (levelFlags & LEVELF_TERRAIN) TerrainUpdate();
        if (!cutScene) {
            GameObjectsRespawnUpdate();
            GameObjectsUpdate();
        } else {
            CharacterCutScenePadsStep();
            CharacterTypesUpdate();
        }
        if (!cutScene) {
            UpdateDoors(WorldInfo);
            DoorTriggersUpdate(WorldInfo);
            TubesUpdate(WorldInfo);
            ZipUpsUpdate();
            LevelUpdateCall();
            CombatUpdate();
            PartUpdate(FrameTime);
            for (float& countdown : LevelCountdowns)
                if (countdown > 0.0f) countdown -= FrameTime;
            TimedRampSlotsUpdate();
            HudUpdate();
            SfxGameStep();
        }
        if (WorldInfo->levelInfo && WorldInfo->levelInfo->lateUpdate) WorldInfo->levelInfo->lateUpdate();
        RipplesUpdate(FrameTime);
        ZePadRecordsStep();
        GameMenuFrameStep();
        // After the menus: player 2's start that joins them does not also pause.
        if (!GamePaused) PlayerJoinStep();
        DebrisUpdate(0);
        if (!cutScene) KillVolumesCheck();
        UpdateFadeNodes(GameFadeNodePool);
        ZeMtlAnimateUV(FrameTime, 0xFFFF);
        GameCameraUpdate(GameCamera, GameCameraFollowed());
        CameraModuleStep();
        if (!cutScene) {
            TrailsUpdate(FrameTime);
            PickupListsUpdate(WorldInfo);
            ForceObjectsLateStep(WorldInfo);
        }
        if (MenuSceneLevel(CurrentLevel)) MenuSceneStep(FrameTime);
    }
    LevelModuleStep();
    SfxEventStep(CurrentLevelInfo, GamePaused);
    CutSceneModuleStep();
    ZeTexAnimClock(GamePaused && !EditorOpen ? 0.0f : FrameTime * 60.0f);
    ZeRndrClockStep(FrameTime);
    GameTimersTick();
    ScreenFadeStep();
    ClearColourDriftUpdate();
    ClearColoursRefresh();
    if ((NextMode != -1 || NextLevel != -1) && ScreenFade == -0.1f) ScreenFadeOutStart();
}

// --- Rendering ---

void GameRender() {
    const int paused = ScreenshotRequest != 0 ? ScreenshotSavedPause : GamePaused;
    const int ownsView = CutSceneOwnsView();
    LightingStep();
    GameCameraRenderSet();
    if (!ownsView) {
        CreaturesMatrixUpdate();
        CharacterLightsUpdate();
    }

    if (FrameBegin("Frame1")) {
        if (ClearColours[0] == ClearColours[1]) ZeRndrClear(15, ClearColours[0], 1.0f);
        else ZeRndrClearTwoColour(15, ClearColours[0], ClearColours[1], 1.0f);
        if (WorldInfo->sky.scene && (!ownsView || CutSceneAllowsSky())) SkyDraw(WorldInfo);
        ZeRndrEndFrame();
        FrameBegin("Frame2");
        ZeRndrClear(2, 0u, 1.0f);
        ZeRndrEndFrame();
        FrameBegin("Frame3");
        ForceObjectsDrawPass(WorldInfo);
        ZeRndrEndFrame();
    }

    const int mainPass = FrameBegin("Frame4");
    if (!ownsView) {
        PartDraw(paused);
        GameObjectsDraw();
    }
    LightingStep();
    if (!EditorOpen && !paused && !CutScenePlaying() && !ownsView) {
        CreatureShadowProbesUpdate();
        CharacterDrawStep();
    }
    if (mainPass && !ownsView && WorldInfo->scene) ZeGScnDrawInstances(WorldInfo->scene);
    if (mainPass && !ownsView) ZeSceneryInstDraw();
    if (!ownsView) CharactersDraw();
    if (mainPass) ZeRndrLocatorShadows(0, 0);
    if (CurrentArea == 3 && !ownsView) AreaExtraDraw();
    if (mainPass) {
        if (!ownsView) {
            MenuScene3D();
            ForceObjectsDraw();
            LevelRenderCall();
            FadeSpecialsDraw();
            RipplesDraw();
            ForceEffectsDraw();
            TrailsDraw();
            BoltsDraw();
            ZipUpPointsDraw(WorldInfo);
            ObstacleMarkersDraw();
            for (int kind : {0, 1, 2, 4}) PickupListDraw(WorldInfo, kind);
            LightingStep();
            PickupListDraw(WorldInfo, 5);
            LightingStep();
            PickupDropRingDraw(WorldInfo);
            ForceObjectsLateDraw();
            ZeRndrFadingQuads(nullptr, nullptr, nullptr);  // the ground quads have no owner yet
        }
        CutSceneItemsDraw();
        ZeRndrFogStep(WorldInfo->levelInfo ? WorldInfo->levelInfo->settings.fogFar : 0.0f);
        ZeRndrNopFrameStep();
        // The titles, the credits and the status screens show their 3D (the logo, the status models) on
        // black: the full-screen quad of the built-in black material is drawn first of its render plane,
        // under the frame's items, and blanks the sky and what the earlier passes left.
        if (CurrentLevel == LEVEL_TITLES || CurrentLevel == LEVEL_CREDITS ||
            (CurrentLevelInfo && (CurrentLevelInfo->flags & LEVELF_STATUS)))
            ZeMtlAddScreenQuad(ZeMtlBlack());
        if (WorldFade != 1.0f) ZeRndrFadeQuad(1.0f - WorldFade);
        if (EditorOpen) ZeEditorOverlayDraw();
        ZeRndrNopAfterOverlay();
        DebrisDrawList(nullptr, 1);
        FadeNodesDraw(GameFadeNodePool);
        ZeShadowMapFramePass();  // the queued casters into the map before the frame draws its receivers
        ZeRndrEndFrame();
        ZeHdrStep(FrameTime);
        FrameBegin("Frame5");
        DebrisDrawList(nullptr, 0);
        ZeRndrEndFrameAlt(0);
        DebrisRender();
    }
    ZeEffectsPostProcess();
}

void GameRenderFaded() {
    ZeCameraSetMatrix(nullptr);
    if (!FrameBegin("FadedFrame")) return;
    if (ClearColours[0] == ClearColours[1]) ZeRndrClear(15, ClearColours[0], 1.0f);
    else ZeRndrClearTwoColour(15, ClearColours[0], ClearColours[1], 1.0f);
    if (WorldFade != 1.0f) ZeRndrFadeQuad(1.0f - WorldFade);
    ZeRndrEndFrame();
}
