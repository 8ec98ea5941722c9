#include "game/loop/main.h"

#include <cstdio>

#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/creature.h"
#include "actors/debris.h"
#include "actors/gameobject.h"
#include "actors/parts.h"
#include "editors/editors.h"
#include "engine/core/bgprocxbx.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zeflow.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/core/zetimebar.h"
#include "engine/core/zetimer.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zescreenshot.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zesound.h"
#include "frontend/audio.h"
#include "frontend/hud.h"
#include "frontend/menu.h"
#include "frontend/music.h"
#include "game/flowservices.h"
#include "game/gameflow.h"
#include "game/loop/pctamo.h"
#include "game/terrain.h"
#include "engine/render/ze2d.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zehdr.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zescenery.h"

float LevelCountdowns[3];
int32_t FrameSkipCount;
int32_t PadOptionWord;
float CharacterModelWait;

// The SuperBuffer's second cursor pair, from which the game's long-lived tables are carved.
static uint8_t* s_tableCursor;
static uint8_t* s_tableEnd;
static uint32_t s_lastFrameMs;
static float s_partyPositions[8][3];
static int32_t s_modeStarting;
static int32_t s_textureTriggerWord;

enum { MODE_NEXT = 0, MODE_LEVEL_ENDS = 1 };

// Game screens whose menus have a 3D scene: titles, hub, credits and the status levels.
static int MenuSceneLevel(int level) {
    return level == LEVEL_TITLES || level == LEVEL_HUB || level == LEVEL_CREDITS ||
           (LevelInfoGet(level) && (LevelInfoGet(level)->flags & LEVELF_STATUS));
}

static void SoundService() {
    if (!SoundDisabled) ZE_STEP(ZeSoundUpdate);
}

static int PlayerControlled(const GameObject* character) {
    return character && (character->stateFlags & GOS_PLAYER) ? 1 : 0;
}

// A frame begin the loops branch on, passed through the flow filter.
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
    // pending: the camera module's current position; until then the listener is at the origin
    hooks.sound.soundOff = [] { return static_cast<int>(SoundDisabled); };
    hooks.sound.positionalDistances = [](float* nearDistance, float* farDistance) {
        *nearDistance = SfxNearDistance;
        *farDistance = SfxFarDistance;
    };
    hooks.character.lighting = CharacterLightingCallback;
    // pending: the editors' overlay draw, the debris device objects and the root-motion step come with
    // their modules
    ZeHooksInstall(hooks);
}

static int Startup(int count, char** list) {
    if (!ZE_STEP(PcStartup, count, list)) return 0;
    ZE_STEP(bgInit);
    ZE_STEP(RtlInitDynamicLights, &SuperBufferCursor, SuperBufferEnd, 16);
    // The pad records have no device records of their own on this platform: nothing to link.
    // The game module's start-up: every level row learns its area before the first row is read.
    ZE_STEP(LevelTableAreasFill);
    s_tableCursor = SuperBufferCursor;
    s_tableEnd = SuperBufferEnd;
    ZE_STEP(MusicTrackTableSet, MusicTrackTable);
    ZE_STEP(AudioInit, &s_tableCursor, s_tableEnd, "Audio\\Audio.cfg");
    // pending: the character configuration builds CharacterTypeTable, handed over here
    ZE_STEP(APICharacterSysInit, &s_tableCursor, s_tableEnd, 133, 32, 96, 896, nullptr);
    AIBuffer = ZE_STEP(AIBufferCreate, &s_tableCursor, s_tableEnd, 64);
    ZE_STEP(DebrisSetupBuffers, &s_tableCursor, &s_tableCursor, s_tableEnd, "stuff\\particle.pnt", 2048, 256, 512);
    ZE_STEP(ParticleListsReset);
    ZE_STEP(ParticleListLoad, "stuff\\general.ptl", 0, nullptr);
    ZE_STEP(ParticleListLoad, "stuff\\char.ptl", 5, nullptr);
    ZE_STEP(StartupScreensRun);
    ZE_STEP(IconSetLoad, GameIconList, 1, 0.3f);
    if (CurrentLevel == -1) CurrentLevel = LEVEL_TITLES;
    CurrentArea = LevelArea(CurrentLevel);
    PreviousArea = -1;
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (CurrentArea == AREA_HUB || (area && (area->flags & AREAF_NO_FREE_PLAY))) FreePlay = FreePlayNext = 0;
    if (CurrentArea == AREA_HUB) ZE_STEP(HubPartySetup);
    else if (FreePlay) ZeFlowNote("FreePlayPartyChoose", CurrentArea);
                FreePlayPartyChoose(-1, -1, CurrentArea, CurrentLevel);
    ZE_STEP(PartyStartup);
    return 1;
}

// --- Level pass ---

// Loads the current level into a world, freeing what the world held before.
static void LevelLoadDriver(struct WorldInfo* world) {
    if (world->loaded || world->levelNumber != -1) {
        ZE_STEP(WorldRelease, world);
        ZE_STEP(WorldFree, world, -1);
    }
    WorldSetLevel(world, CurrentLevel);
    ZE_STEP(LoadLevel, world);
}

// The level memory is zeroed: no world can still hold a level in it.
static void LevelMemoryReset() {
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (world->loaded || world->levelNumber != -1) {
            ZE_STEP(WorldRelease, world);
            ZE_STEP(WorldFree, world, -1);
        }
    NextWorldLoaded = 0;
    ZE_STEP(LevelMemoryClear);
}

static void LevelPass() {
    ZE_TRACE("NewLevel");
    CurrentLevelInfo = LevelInfoGet(CurrentLevel);
    CurrentAreaInfo = AreaInfoGet(CurrentArea);
    ZE_STEP(ZeMemLevelHighWaterReset);
    if (MemReportOnLevel) ZE_STEP(ZeMemReport, 0);
    const int areaChanged = CurrentArea != -1 && CurrentArea != PreviousArea;
    if (areaChanged || ForcedAreaChange) ZE_STEP(AIBufferReset, AIBuffer);
    if (areaChanged || CurrentArea == -1) {
        LevelMemoryReset();
        ZE_STEP(APICharacterStoreRewind);
    }
    ZE_STEP(WorldSharesPrepare);
    ZE_STEP(WorldChoose, areaChanged);
    if (!NextWorldLoaded) {
        LevelLoadAbort = 0;
        LevelLoadDriver(WorldInfoNext);
    }
    NextWorldLoaded = 0;
    WorldInfo = WorldInfoNext;
    ZE_STEP(StartLevel, WorldInfo);
    ZE_STEP(DebrisLevelReset);
    LevelChangeRequested = 0;
    ZE_STEP(ZeGScnModuleReset, 0);
    CurrentMode = 0;
    if (areaChanged || ForcedAreaChange) {
        ZE_STEP(ResetAreaState);
        WorldViewHidden = 0;
    }
    if (!SoundDisabled && !MusicDisabled && CurrentLevelInfo) ZE_STEP_ARG(MusicStart, CurrentLevelInfo->music[0]);
    SoundService();
    if (CurrentArea == -1) WorldViewHidden = 0;
    ForcedAreaChange = 0;
    LevelAbortMarked = 0;
    ZE_STEP(CharacterLevelPassStep);
}

// --- Mode pass ---

static void ModePass() {
    ZE_TRACE("NewMode");
    s_modeStarting = 1;
    if (NextMode == -1) StreamBusy = 1;
    // The game module's mode start: the requested mode has been taken at the last mode end.
    ZeFlowNote("ModeStart", CurrentMode);
    NextMode = -1;
    s_textureTriggerWord = 0;
    ZE_STEP(ZeTexAnimTrigger, 0);
    ZE_STEP(ZeTexAnimTrigger, s_textureTriggerWord);
    ZE_STEP(CutSceneModuleStep);
    if (CurrentLevelInfo && CurrentLevelInfo->modeStart) {
        ZeFlowNote("LevelModeCallback");
        CurrentLevelInfo->modeStart();
    }
    GamePaused = 0;
    ZE_STEP(ZeAnimModuleReset, 0);
    ZE_STEP(CameraSnap, GameCamera);
    if (CutSceneQueued != -1) {
        ZE_STEP(CutScenePlay, CutSceneQueued);
        CutSceneQueued = -1;
    }
    s_modeStarting = 0;
    ModeFrameCount = 0;
    ZE_STEP(HudModeStart);
    if (ModeStartUncovered) {
        ScreenFade = -0.1f;
        ScreenFadeRate = 0.0f;
        ModeStartUncovered = 0;
    } else {
        ScreenFade = 1.0f;
        ScreenFadeRate = WipeRequested ? -1.0f : -2.0f;
        if (WipeRequested && !CutScenePlaying()) ZE_STEP(PlaySfxByName, "WipeScreen", nullptr);
    }
    WipeRequested = 0;
    WorldFadeTarget = WorldFade = 1.0f;
    ZE_STEP(GameDeferredEventsProcess);
    ZE_STEP(CharacterModeStartStep);
    if (AudioRequestPending) {
        ZE_STEP(AudioRequestStep);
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
    for (int i = 0; i < 2; ++i) {
        ZE_STEP(ZeRndrBeginFrame, 1);
        ZE_STEP(ZeRndrEndFrame);
        ZE_STEP(ZeRndrPresentFrame, 1);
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
    if (CutSceneWipeFlag() || ScreenFade <= -0.1f) return;
    uint32_t colour = ScreenFadeColour;
    if (ScreenFade < 1.0f) {
        // The fade step: the cover's alpha follows the fade from clear (-0.1) to covered (1.0).
        const float cover = (ScreenFade + 0.1f) / 1.1f;
        colour = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(cover * 255.0f) << 24);
    }
    uint32_t colours[4] = {colour, colour, colour, colour};
    ZE_STEP(ZeRndrRect2d, 0, 0, 10240, 3584, colours, nullptr);
}

static void Frame2D() {
    if (!FrameBegin("Frame2D")) return;
    ZE_STEP(LightingStep);
    ZE_STEP_ARG(ZeRndrClear, 14, 0u, 1.0f);
    ZE_STEP(DrawOverlay);
    DrawScreenFade();
    ZE_STEP(ZeRndrEndFrame);
}

static void CubeMapDump(int face) {
    char name[64];
    for (int i = 0; i <= 999; ++i) {
        snprintf(name, sizeof name, "dump\\cub%03d_%d.bmp", i, face);
        if (!ZeFileExists(name)) {
            ZE_STEP(ZeScreenShotFile, name);
            return;
        }
    }
    ZE_WARNING("GameMain - every cube-map dump number for face %d is taken; nothing written", face);
}

static void Screenshots() {
    if (ScreenshotRequest == 1 || ScreenshotRequest > 10) {
        if (ScreenshotRequest == 1) ZE_STEP(ZeScreenShot, "dump\\dump");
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
        ZE_STEP(CutSceneModuleStep);
        ZeTimeBarStart(nullptr, 2);
        if (!ZE_STEP(ZePumpMessages)) {
            ze_quit_flag = 1;  // WM_QUIT: the window is gone, whoever posted it
            return;
        }
        ZeFlowNote("Frame", ModeFrameCount);
        ZE_STEP(ZeWin32CheckDevice);
        GameObject* player1 = PlayerSlots[0];
        GameObject* player2 = PlayerSlots[1];
        const int bothFilled = player1 && player2;
        const int active1 = bothFilled ? PlayerControlled(player1) : player1 != nullptr;
        const int active2 = bothFilled ? PlayerControlled(player2) : player2 != nullptr;
        ZE_STEP(ZePadRead, active1, active2, PadOptionWord);
        const float cap = ReferenceFrameTime * (CutScenePlaying() ? 20.0f : 5.0f);
        FrameTime = ZeFrameTimeNext(ReferenceFrameTime, cap);
        ZeTimeBarStart(nullptr, 15);
        ZeTimeBarLabel(nullptr, 15, "frmtmr");
        if (!(StreamLevel != -1 && StreamHold)) GameUpdate();
        if (StreamLevel != -1) StreamWait += FrameTime;
        if (PendingCharacterModel != -1) CharacterModelWait += FrameTime;
        if (WindowActive && !WorldViewHidden) {
            if (WorldFade > 0.0f) GameRender();
            else GameRenderFaded();
        }
        ZE_STEP(CutSceneLetterbox, WorldInfo);
        if (WindowActive) Frame2D();
        ZE_STEP(CutSceneModuleStep);
        ++ModeFrameCount;
        const uint32_t now = ZeTimerMs();
        const int ticks = static_cast<int>((now - s_lastFrameMs) * 60u / 1000u) - 1;
        FrameSkipCount = ticks < 0 ? 0 : ticks > 2 ? 2 : ticks;
        s_lastFrameMs = now;
        ZeTimeBarStop(nullptr, 2);
        if (WindowActive) ZE_STEP(ZeRndrPresentFrame, 1);
        Screenshots();
        ZeFrameLimitStep();
    }
}

// --- Mode end and level end ---

static int ModeEnd() {
    GamePaused = 0;
    ZE_STEP(ZeAnimModuleReset, 0);
    ZE_STEP(CameraModuleReset, 0, 0);
    ZE_STEP(ModeEffectsRelease);
    ZE_STEP(CutSceneModeEnd, WorldInfo);
    SoundService();
    if (NextMode != -1) {
        CurrentMode = NextMode;
        if (!ze_quit_flag) {
            StreamBusy = 0;
            return MODE_NEXT;
        }
    }
    StreamBusy = 1;
    if (LevelChangeRequested) ZE_STEP(LevelLeftStep, CurrentArea, 1);
    ZE_STEP(LevelAfterStep, WorldInfo);
    return MODE_LEVEL_ENDS;
}

static void WorldReleaseAndFree(struct WorldInfo* world) {
    // No positional loop of the dropped level plays on.
    ZeSoundStopPositionalVoices();
    ZE_STEP(WorldRelease, world);
    ZE_STEP(WorldFree, world, -1);
}

void GameLevelEnd() {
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

    if (!SoundDisabled && (areaChanged || enteringStatus || menuRequest)) ZE_STEP(AudioStopAll);
    if (enteringStatus) ZE_STEP_ARG(StatusScreenReset, PreviousArea, 0);

    // Party carry-over.
    if (!areaChanged) {
        ZE_STEP_ARG(PlayerStatusCollect, 8);
        PartyMode = menuRequest ? 2 : 1;
    } else if (CurrentLevel == LEVEL_HUB && PreviousLevel != LEVEL_TITLES && PartySizeWord == 2) {
        ZE_STEP_ARG(PlayerStatusCollect, 2);
        PartyMode = 1;
    } else {
        if (PartySizeWord > 0) PartyMode = 2;
        ZE_STEP_ARG(PlayerStatusCollect, 8);
        PartyMarker = 0;
    }

    // A new story chapter that continues the previous one.
    if (area && CurrentArea != AREA_HUB && areaChanged && area->continuation != -1 && previousArea &&
        area->continuation == previousArea->continuation && !(area->flags & (AREAF_NO_FREE_PLAY | AREAF_ENDING)))
        ZE_STEP_ARG(ChapterContinuation, CurrentLevel);

    // Free play.
    if (area && !(area->flags & AREAF_NO_FREE_PLAY)) {
        if (menuRequest && areaChanged) {
            FreePlay = FreePlayNext;
            if (FreePlay) {
                CharacterIdWords[0] = CharacterIdWords[1] = -1;
                ZeFlowNote("FreePlayPartyChoose", CurrentArea);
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

    if (CurrentArea == AREA_HUB && PreviousArea != AREA_HUB) {
        if (PreviousLevel == LEVEL_CREDITS && StatusCarry)
            ZE_STEP(StatusPartyHook, 1, StatusChoices[0], StatusChoices[1]);
        ZE_STEP(HubPartySetup);
    }

    if (MemReportOnLevel) ZE_STEP(ZeMemReport, 0);
    ZE_STEP(GameMenuReset);

    const int keepWorlds = KeepWorldsInArea && PreviousLevel != LEVEL_TITLES && !menuRequest &&
                           !(previousInfo && (previousInfo->flags & LEVELF_STATUS)) && !areaChanged;
    ZeFlowNote(keepWorlds ? "WorldsKept" : "WorldsFreed");
    if (!keepWorlds) {
        WorldReleaseAndFree(&WorldA);
        if (!(previousArea && (previousArea->flags & AREAF_TWO_WORLD))) WorldReleaseAndFree(&WorldB);
        NextWorldLoaded = 0;
    }
}

// --- Shut-down ---

static void Shutdown() {
    for (int i = 0; i < 2; ++i) {
        const GameObject* player = PlayerSlots[i];
        if (player && player->ai.handle != -1) ZE_STEP(AIHandleRelease, player->ai.handle);
    }
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (world->loaded) WorldReleaseAndFree(world);
    ZE_STEP(GameObjectsRelease, 1);
    ZE_STEP(SharedScenesRelease);
    ZE_STEP(FreeSuperBuffer);
    ZE_STEP(bgShutdown);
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
    ZeFlowNote("GameUpdate", GamePaused);
    if (!GamePaused) ZE_STEP(GameAIFrameUpdate, WorldInfo->ai);
    const int padResult = ZE_STEP(PadConfigurationStep);
    ZE_STEP(CameraInputStep, padResult, CurrentLevel, GamePaused, 0, 0, 0);
    if (!SoundDisabled) {
        ZE_STEP(ZeSoundUpdate);
        ZE_STEP(SfxModuleStep);
        ZE_STEP(MusicUpdate, FrameTime);
        ZE_STEP(DynamicMusicUpdate);
    }
    for (int i = 0; i < 8; ++i) {
        const GameObject* character = PlayerSlots[i];
        s_partyPositions[i][0] = character ? character->pos.x : 0.0f;
        s_partyPositions[i][1] = character ? character->pos.y : 0.0f;
        s_partyPositions[i][2] = character ? character->pos.z : 0.0f;
    }
    const int cutScene = CutScenePlaying();
    const uint32_t levelFlags = WorldInfo->levelInfo ? WorldInfo->levelInfo->flags : 0;
    if (GamePaused) {
        ZE_STEP(ZeTexAnimStep, FrameTime, 2);
        ZE_STEP(ZeRndrPauseStep, 1);
        ZE_STEP(ZeCameraSetGameMatrix, GameCameraMatrix());
        ZE_STEP(ZePadRecordsStep);
        for (int i = 0; i < 8; ++i)
            if (PlayerControlled(PlayerSlots[i])) ZE_STEP(PickupStep, PlayerSlots[i]);
        ZE_STEP_ARG(DebrisUpdate, 1);
    } else {
        ZE_STEP(ZeRndrPauseStep, 0);
        ZE_STEP(ZeTexAnimTrigger, s_textureTriggerWord);
        ZE_STEP(ZeTexAnimStep, FrameTime, 0xFFFF);
        ZE_STEP(CutSceneModuleStep);
        ZE_STEP(CutScenesUpdate, GamePaused);
        if (levelFlags & LEVELF_TERRAIN) ZE_STEP(TerrainReset);
        if (!cutScene) ZE_STEP(ForceObjectsUpdate);
        ZE_STEP(TurretsUpdate, FrameTime);
        if (WorldInfo->pathControllers) ZE_STEP(AIPathCnxControllersUpdate, WorldInfo->pathControllers);
        ZE_STEP(ObjectControllersUpdate);
        ZE_STEP(ZeGScnAnimate, FrameTime * 60.0f);
        ZE_STEP(ObjectEditorObjectsUpdate, 1.0f);
        ZE_STEP(AnimObjectsAttachmentsUpdate, 1.0f);
        ZE_STEP(ZeSceneryInstUpdate, &s_partyPositions[0][0], 8);
        ZE_STEP(RtlAnimateLights, WorldInfo->lights, FrameTime);
        if (levelFlags & LEVELF_TERRAIN) ZE_STEP(TerrainUpdate);
        if (!cutScene) {
            ZE_STEP(GameObjectsRespawnUpdate);
            ZE_STEP(GameObjectsUpdate);
        } else {
            ZE_STEP(CharacterCutScenePadsStep);
        }
        ZE_STEP(CharacterTypesUpdate);
        if (!cutScene) {
            ZE_STEP(UpdateDoors);
            ZE_STEP(DoorTriggersUpdate);
            ZE_STEP(TubesUpdate);
            ZE_STEP(ZipUpsUpdate);
            ZE_STEP(LevelUpdateCall);
            ZE_STEP(CombatUpdate);
            ZE_STEP(PartUpdate, FrameTime);
            ZeFlowNote("LevelCountdowns");
            for (float& countdown : LevelCountdowns)
                if (countdown > 0.0f) countdown -= FrameTime;
            ZE_STEP(TimedRampSlotsUpdate);
            ZE_STEP(HudUpdate);
            ZE_STEP(SfxGameStep);
        }
        if (WorldInfo->levelInfo && WorldInfo->levelInfo->lateUpdate) {
            ZeFlowNote("LevelLateUpdateCallback");
            WorldInfo->levelInfo->lateUpdate();
        }
        ZE_STEP(ZePadRecordsStep);
        ZE_STEP_ARG(DebrisUpdate, 0);
        if (!cutScene) ZE_STEP(KillVolumesCheck);
        ZE_STEP(UpdateFadeNodes, GameFadeNodePool);
        ZE_STEP(ZeMtlAnimateUV, FrameTime, 0xFFFF);
        GameObject* followed = PlayerControlled(PlayerSlots[1]) && !PlayerControlled(PlayerSlots[0]) ? PlayerSlots[1]
                                                                                                   : PlayerSlots[0];
        ZE_STEP(GameCameraUpdate, GameCamera, followed);
        ZE_STEP(CameraModuleStep);
        if (!cutScene) {
            ZE_STEP(TrailsUpdate, FrameTime);
            ZE_STEP(PickupListsUpdate);
            ZE_STEP(ForceObjectsLateStep);
        }
        if (MenuSceneLevel(CurrentLevel)) ZE_STEP(MenuSceneStep, FrameTime);
    }
    ZE_STEP(LevelModuleStep);
    ZE_STEP(SfxEventStep, CurrentLevelInfo, GamePaused);
    ZE_STEP(CutSceneModuleStep);
    ZE_STEP(ZeTexAnimClock, GamePaused && !EditorOpen ? 0.0f : FrameTime * 60.0f);
    ZE_STEP(ZeRndrClockStep, FrameTime);
    ZE_STEP(GameTimersTick);
    ZE_STEP(ScreenFadeStep);
    ZE_STEP(ClearColourDriftUpdate);
    ZE_STEP(ClearColoursRefresh);
    if ((NextMode != -1 || NextLevel != -1) && ScreenFade == -0.1f) ZE_STEP(ScreenFadeOutStart);
}

// --- Rendering ---

void GameRender() {
    const int paused = ScreenshotRequest != 0 ? ScreenshotSavedPause : GamePaused;
    const int ownsView = CutSceneOwnsView();
    ZE_STEP(LightingStep);
    ZE_STEP(ZeCameraSetGameMatrix, GameCameraMatrix());
    if (!ownsView) ZE_STEP(CreaturesMatrixUpdate);

    if (FrameBegin("Frame1")) {
        if (ClearColours[0] == ClearColours[1]) ZE_STEP_ARG(ZeRndrClear, 15, ClearColours[0], 1.0f);
        else ZE_STEP(ZeRndrClearTwoColour, 15, ClearColours[0], ClearColours[1], 1.0f);
        if (WorldInfo->sky && (!ownsView || CutSceneAllowsSky())) ZE_STEP(SkyDraw, WorldInfo);
        ZE_STEP(ZeRndrEndFrame);
        FrameBegin("Frame2");
        ZE_STEP_ARG(ZeRndrClear, 2, 0u, 1.0f);
        ZE_STEP(ZeRndrEndFrame);
        FrameBegin("Frame3");
        ZE_STEP(ForceObjectsDrawPass, WorldInfo);
        ZE_STEP(ZeRndrEndFrame);
    }

    const int mainPass = FrameBegin("Frame4");
    if (!ownsView) {
        ZE_STEP(PartDraw, paused);
        ZE_STEP(GameObjectsDraw);
    }
    ZE_STEP(LightingStep);
    if (!EditorOpen && !paused && !CutScenePlaying() && !ownsView) {
        ZE_STEP(CreatureShadowProbesUpdate);
        ZE_STEP(CharacterDrawStep);
    }
    if (!ownsView) ZE_STEP(CharactersDraw);
    if (CurrentArea == 3 && !ownsView) ZE_STEP(AreaExtraDraw);
    if (mainPass) {
        if (!ownsView) {
            ZE_STEP(MenuScene3D);
            ZE_STEP(ForceObjectsDraw);
            ZE_STEP(LevelRenderCall);
            ZE_STEP(FadeSpecialsDraw);
            ZE_STEP(ForceEffectsDraw);
            ZE_STEP(TrailsDraw);
            ZE_STEP(BoltsDraw);
            ZE_STEP(ZipUpPointsDraw, WorldInfo);
            ZE_STEP(DoorsDraw);
            for (int kind : {0, 1, 2, 4}) ZE_STEP_ARG(PickupListDraw, kind);
            ZE_STEP(LightingStep);
            ZE_STEP_ARG(PickupListDraw, 5);
            ZE_STEP(LightingStep);
            ZE_STEP(PickupDropRingDraw);
            ZE_STEP(ForceObjectsLateDraw);
            ZE_STEP(ZeRndrFadingQuads);
        }
        ZE_STEP(CutSceneItemsDraw);
        ZE_STEP(ZeRndrFogStep, WorldInfo->levelInfo ? WorldInfo->levelInfo->settings.fogFar : 0.0f);
        ZE_STEP(ZeRndrNopFrameStep);
        if (CurrentLevel == LEVEL_TITLES || CurrentLevel == LEVEL_CREDITS ||
            (CurrentLevelInfo && (CurrentLevelInfo->flags & LEVELF_STATUS)))
            ZE_STEP(ZeRndrFadeQuad, 1.0f);
        if (WorldFade != 1.0f) ZE_STEP(ZeRndrFadeQuad, 1.0f - WorldFade);
        if (EditorOpen) ZE_STEP(ZeEditorOverlayDraw);
        ZE_STEP(ZeRndrNopAfterOverlay);
        ZE_STEP(DebrisDrawList, nullptr, 1);
        ZE_STEP(FadeNodesDraw, GameFadeNodePool);
        ZE_STEP(ZeRndrEndFrame);
        ZE_STEP(ZeHdrStep, FrameTime);
        FrameBegin("Frame5");
        ZE_STEP(DebrisDrawList, nullptr, 0);
        ZE_STEP(ZeRndrEndFrameAlt, 0);
        ZE_STEP(DebrisRender);
    }
    ZE_STEP(ZeEffectsPostProcess);
}

void GameRenderFaded() {
    ZE_STEP(ZeCameraSetGameMatrix, nullptr);
    if (!FrameBegin("FadedFrame")) return;
    if (ClearColours[0] == ClearColours[1]) ZE_STEP_ARG(ZeRndrClear, 15, ClearColours[0], 1.0f);
    else ZE_STEP(ZeRndrClearTwoColour, 15, ClearColours[0], ClearColours[1], 1.0f);
    if (WorldFade != 1.0f) ZE_STEP(ZeRndrFadeQuad, 1.0f - WorldFade);
    ZE_STEP(ZeRndrEndFrame);
}
