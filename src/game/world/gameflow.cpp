// The game-flow globals with their values at program start.
#include "game/world/gameflow.h"

#include <cstring>

// Holds the state that the game flow shares between modules, and the routine that gives it its
// start values. Level, area and mode choices use -1 for none, since 0 can be a real number, while
// pointers use null. A static initialiser runs GameFlowReset before main and then sets
// CurrentLevel to -1, so a later call to the reset differs in leaving it at LEVEL_TITLES.
int32_t CurrentLevel;
int32_t NextLevel;
int32_t PreviousLevel;
int32_t CurrentArea;
int32_t PreviousArea;
int32_t NextMode;
int32_t ExitLevelChoice;
LevelInfo* CurrentLevelInfo;
AreaInfo* CurrentAreaInfo;
// Atomic, so one thread can set it while another polls it without a data race.
std::atomic<int32_t> LevelLoadAbort;
int32_t LevelChangeRequested;
int32_t LevelAbortMarked;
float ScreenFade;
float ScreenFadeRate;
uint32_t ScreenFadeColour;
float WorldFade;
float WorldFadeTarget;
float FrameTime;
float ReferenceFrameTime;
int32_t GamePaused;
int32_t CurrentMode;
int32_t ModeFrameCount;
uint32_t ClearColours[2];
int32_t WorldViewHidden;
// Slots 0 and 1 are the two players' characters. Entries may be null, so loops over the array test
// each one.
GameObject* PlayerSlots[8];
GameObject* LeadCharacter;
GameObject* LeadCharacter2;
ZePad* PlayerPads[2];  // kept by GameFlowReset: the hardware start-up stores them once
ZeVec3 GameFollowPosition;
int32_t FreePlay;
int32_t FreePlayNext;
int32_t NextWorldLoaded;
int32_t KeepWorldsInArea;
int32_t StreamLevel;
float StreamWait;
int32_t StreamBusy;
int32_t StreamHold;
int32_t PendingCharacterModel;
int32_t ScreenshotRequest;
int32_t SoundDisabled;
int32_t MusicDisabled;
int32_t EditorOpen;
int32_t MemReportOnLevel;
ScriptMessageTable* AIBuffer;
int32_t ForcedAreaChange;
int32_t FrameHold;
int32_t StatusCarry;
int32_t PartySizeWord;
int32_t PartyMode;
// The value 2 makes the deferred event of level 123 move the camera, which then sets this back to
// 0.
int32_t PartyMarker;
int32_t StatusChoices[2];
int32_t StatusChoiceFlags[2];
int32_t CarriedPlayerBytes[8];
int32_t CarriedPlayerFlags[8];
int32_t ResultWords[10];
int32_t CharacterIdWords[2];
int32_t ModeStartUncovered;
int32_t WipeRequested;
int32_t FadeSkipOnce;
int32_t ScreenshotSavedPause;

// The first call comes during static initialisation, so nothing here may rely on another source
// file's dynamically initialised objects.
void GameFlowReset() {
    GameFollowPosition = ZeVec3{0.0f, 0.0f, 0.0f};
    CurrentLevel = LEVEL_TITLES;
    NextLevel = -1;
    PreviousLevel = -1;
    CurrentArea = -1;
    PreviousArea = -1;
    NextMode = -1;
    ExitLevelChoice = -1;
    CurrentLevelInfo = nullptr;
    CurrentAreaInfo = nullptr;
    LevelLoadAbort = 0;
    LevelChangeRequested = 0;
    LevelAbortMarked = 0;
    ScreenFade = 1.0f;
    ScreenFadeRate = 0.0f;
    ScreenFadeColour = 0;
    // Value and target start equal, leaving no fade to run.
    WorldFade = 1.0f;
    WorldFadeTarget = 1.0f;
    // A sixtieth of a second, about 0.0167, so the step is not zero before a frame has been timed.
    FrameTime = 1.0f / 60.0f;
    ReferenceFrameTime = 1.0f / 60.0f;
    GamePaused = 0;
    CurrentMode = 0;
    ModeFrameCount = 0;
    ClearColours[0] = ClearColours[1] = 0;
    WorldViewHidden = 0;
    // Clears the pointers only; no character is released here.
    memset(PlayerSlots, 0, sizeof PlayerSlots);
    LeadCharacter = LeadCharacter2 = nullptr;
    FreePlay = FreePlayNext = 0;
    NextWorldLoaded = 0;
    KeepWorldsInArea = 1;
    StreamLevel = -1;
    StreamWait = 0.0f;
    StreamBusy = 1;
    StreamHold = 0;
    PendingCharacterModel = -1;
    ScreenshotRequest = 0;
    SoundDisabled = MusicDisabled = 0;
    EditorOpen = 0;
    MemReportOnLevel = 0;
    AIBuffer = nullptr;
    ForcedAreaChange = 0;
    FrameHold = 0;
    StatusCarry = 0;
    PartySizeWord = 0;
    PartyMode = 0;
    PartyMarker = 0;
    StatusChoices[0] = StatusChoices[1] = -1;
    StatusChoiceFlags[0] = StatusChoiceFlags[1] = 0;
    // -1 marks a carried byte as empty, while the flags start with no bits set.
    for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = -1, CarriedPlayerFlags[i] = 0;
    memset(ResultWords, 0, sizeof ResultWords);
    CharacterIdWords[0] = CharacterIdWords[1] = -1;
    ModeStartUncovered = 0;
    WipeRequested = 0;
    FadeSkipOnce = 0;
    ScreenshotSavedPause = 0;
}

// The globals take their start values before main runs; the program starts with no level chosen (-1), so
// the start-up screens play and the titles follow, unless -level names one.
[[maybe_unused]] static const int s_initialised = (GameFlowReset(), CurrentLevel = -1, 1);
