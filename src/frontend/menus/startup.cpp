#include "frontend/menus/startup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemissing.h"
#include "engine/core/zetimer.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "engine/pc/zepad.h"
#include "engine/pc/zesound.h"
#include "engine/render/zefont.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetext.h"
#include "engine/scene/zegscn.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"

StartupRecord StartupSequence;

namespace {

constexpr char kFontName[] = "stuff\\tamo_font_06";
constexpr float kLegalLength = 6.0f;
constexpr float kFadeTime = 0.5f;
constexpr float kLoadingAt = 0.6f;
constexpr float kLegalHold = 3.0f;  // seconds the screen stays whole after the loading step
constexpr float kBlackTime = 0.1f;
constexpr float kAfterMovieTime = 2.5f;
constexpr float kMenuStep = -0.10664f;
constexpr float kTextScale = 0.5f;
constexpr int kLoadingCaptionText = 52;
constexpr int kLanguageHeadingText = 1;
constexpr int kLegalSceneBelowTop = 4 * 1024 * 1024;
constexpr int kMovieMemoryBelowTop = 8 * 1024 * 1024;

const char* const kLegalScenes[LANGUAGE_COUNT] = {
    "stuff\\pc_legal.gsc",         "stuff\\pc_legal_french.gsc",  "stuff\\pc_legal_german.gsc",
    "stuff\\pc_legal_italian.gsc", "stuff\\pc_legal_spanish.gsc", "stuff\\pc_legal_danish.gsc",
    "stuff\\pc_legal_dutch.gsc",
};

// The loading caption's size and height by language: scale, y.
struct CaptionLayout {
    float scale, y;
};
constexpr CaptionLayout kCaptionLayouts[LANGUAGE_COUNT] = {
    {0.7f, 0.19f}, {0.45f, 0.125f}, {0.5f, 0.14f}, {0.7f, 0.19f}, {0.55f, 0.155f}, {0.6f, 0.16f}, {0.5f, 0.14f},
};

ZeFont* s_font;
int s_fontTried;
int32_t s_stickHeld;  // player 1's stick directions at the last input
int s_fontOwned;  // the font is an allocation of its own (not carved from a run's tables, gone with them)

// Loads the font once for the run: into the long-lived tables when the start-up gives them, else (a caller
// before any start-up) into an allocation of its own. A font of an earlier run in this process is let go.
void FontLoad(uint8_t** cursor, uint8_t* end) {
    if (s_font && s_fontOwned) ZeFontFree(s_font);
    s_font = nullptr;
    s_fontOwned = 0;
    s_fontTried = 1;
    if (!ZeMissingFileReport("StartupFont", "stuff\\tamo_font_06.fnt", ZE_MISSING_WARNING)) return;
    if (cursor) s_font = ZeFontLoad(kFontName, cursor, end);
    else s_fontOwned = ZeFontLoad(kFontName, &s_font, nullptr);
    if (!s_font) ZE_WARNING("StartupFont - \"%s\" could not be loaded: no loading caption", kFontName);
}

// In the menus' item colours, so that the chosen item reads on black as it does in every menu.
void PrintItem(const char* text, float y, int current, int alpha) {
    if (!text) return;
    const int* colour = GameMenuItemColour(current, GameBlinkFlag);
    ZeTextPrint(text, 0.0f, y, 1.0f, kTextScale, kTextScale, 0.0f, 0, colour[0], colour[1], colour[2], alpha);
}

void PrintMessage(const char* text, float y, int alpha) {
    if (!text) return;
    ZeTextPrintBoxed(text, 0.0f, y, 1.0f, kTextScale, kTextScale, 0.0f, 0, 255, 127, 0, 1.5f, 0, 0, 0, alpha);
}

int ClampAlpha(float q) {
    const int alpha = static_cast<int>(q * 128.0f);
    return alpha < 0 ? 0 : alpha > 128 ? 128 : alpha;
}

// The text of the current language; a reload is given the first load's share again when nothing was
// carved after it.
void TextLoad() {
    if (StartupSequence.textStart && *StartupSequence.cursor == StartupSequence.textEnd) *StartupSequence.cursor = StartupSequence.textStart;
    StartupSequence.textStart = *StartupSequence.cursor;
    GameTextLoad(StartupSequence.cursor, StartupSequence.end);
    StartupSequence.textEnd = *StartupSequence.cursor;
}

void LegalSceneLoad() {
    StartupSequence.legalScene = nullptr;
    StartupSequence.legalFound = 0;
    StartupSequence.legalSpecial = ZeSpecial{};
    StartupSequence.camera = ZeCamera{};
    ZeCameraSetCurrent(nullptr);
    ZeCameraGetCurrent(&StartupSequence.camera);
    const char* name = StartupLegalSceneName(LanguageIndex);
    // No level has used the level memory yet: taking it here costs nothing, and the first level pass
    // clears it.
    if (!LevelMemory) LevelMemoryClear();
    if (LevelMemory && ZeMissingFileReport("StartupScreensRun", name, ZE_MISSING_WARNING)) {
        uint8_t* top = LevelMemory + LEVEL_MEMORY_SIZE - kLegalSceneBelowTop;
        StartupSequence.legalScene = ZeGScnLoad(&top, LevelMemory + LEVEL_MEMORY_SIZE, name);
        // A scene there that cannot be read (an emptied or damaged file) would leave the screen black
        // without a word.
        if (!StartupSequence.legalScene)
            ZE_WARNING("StartupScreensRun - the legal scene \"%s\" cannot be read (empty or damaged): the legal "
                       "screen shows nothing",
                       name);
    }
    if (StartupSequence.legalScene && ZeSpecialFind(StartupSequence.legalScene, &StartupSequence.legalSpecial, "legal", 0)) {
        StartupSequence.legalFound = 1;
        if (const ZeMtx* matrix = ZeSpecialMatrix(&StartupSequence.legalSpecial)) StartupSequence.camera.matrix = *matrix;
    } else if (StartupSequence.legalScene) {
        ZE_WARNING("StartupScreensRun - the legal scene \"%s\" has no special \"legal\": the legal screen shows "
                   "nothing",
                   name);
    }
    ZeFlowNote("StartupLegalScene", StartupSequence.legalFound);
}

void LegalSceneFree() {
    if (StartupSequence.legalScene) ZeGScnFree(StartupSequence.legalScene);
    StartupSequence.legalScene = nullptr;
    StartupSequence.legalFound = 0;
}

void Enter(int state) {
    StartupSequence.state = state;
    StartupSequence.clock = 0.0f;
    ZeFlowNote("StartupState", state);
}

// The card warning's answer, or the check's all-clear: on to the legal screen.
void LegalScreenStart() {
    LegalSceneLoad();
    Enter(STARTUP_LEGAL);
}

void LegalStep() {
    float& t = StartupSequence.clock;
    t += FrameTime;
    if (t < kFadeTime) {
        StartupSequence.q = t / kFadeTime;
    } else if (t < kLegalLength - kFadeTime) {
        StartupSequence.q = 1.0f;
        if (!StartupSequence.loadingDone && t >= kLoadingAt) {
            StartupSequence.loadingDone = 1;
            StartupLoad();
            const float shortened = kLegalLength - kLoadingAt - kLegalHold;
            t = shortened > kLoadingAt ? shortened : kLoadingAt;
        }
    } else if (t < kLegalLength) {
        StartupSequence.q = 1.0f - (t - (kLegalLength - kFadeTime)) / kFadeTime;
    } else if (t <= kLegalLength + kBlackTime) {
        StartupSequence.q = 0.0f;
    } else {
        LegalSceneFree();
        uint8_t* movieCursor = LevelMemory ? LevelMemory + LEVEL_MEMORY_SIZE - kMovieMemoryBelowTop : nullptr;
        uint8_t* movieEnd = LevelMemory ? LevelMemory + LEVEL_MEMORY_SIZE : nullptr;
        ZeFlowNote("StartupMovie", MOVIE_STARTUP);
        // The player finds the movie by this name; a missing one is said once and skipped.
        char movie[128];
        snprintf(movie, sizeof movie, "movies\\%s%s.bik", MovieStandardPal ? "pal\\" : "ntsc\\",
                 MovieTable[MOVIE_STARTUP] ? MovieTable[MOVIE_STARTUP] : "");
        if (MovieTable[MOVIE_STARTUP] && ZeMissingFileReport("StartupScreensRun", movie, ZE_MISSING_WARNING))
            MoviePlay(MOVIE_STARTUP, &movieCursor, &movieEnd);
        Enter(STARTUP_AFTER_MOVIE);
    }
}

void StateStep() {
    switch (StartupSequence.state) {
        case STARTUP_DECIDING:
            if (!LanguageGiven) {
                StartupSequence.row = 0;
                Enter(STARTUP_LANGUAGES);
            } else {
                StartupSequence.cardProblem = SaveCardCheck();
                Enter(STARTUP_CARD_WARNING);
            }
            break;
        case STARTUP_LANGUAGES:
            StartupSequence.clock += FrameTime;
            break;
        case STARTUP_CARD_WARNING:
            StartupSequence.clock += FrameTime;
            if (StartupSequence.cardProblem < 0) LegalScreenStart();
            break;
        case STARTUP_LEGAL: LegalStep(); break;
        case STARTUP_AFTER_MOVIE:
            StartupSequence.clock += FrameTime;
            if (StartupSequence.clock >= kAfterMovieTime) Enter(STARTUP_DONE);
            break;
        default: break;
    }
    if (StartupSequence.state == STARTUP_LANGUAGES || StartupSequence.state == STARTUP_CARD_WARNING ||
        StartupSequence.state == STARTUP_AFTER_MOVIE || StartupSequence.state == STARTUP_DONE) {
        const float q = StartupSequence.clock / kFadeTime;
        StartupSequence.q = q < 1.0f ? q : 1.0f;
    }
}

// The list's heading stands a line and a half above its first row, in the colour of the start-up's
// messages: the text is shown before any language is chosen, so the data give it in a form every player
// reads, the same in every language's file.
void DrawLanguages(int alpha) {
    const float half = (LanguageMenuCount - 1) * kMenuStep * 0.5f;
    PrintMessage(GameTextTable[kLanguageHeadingText], -half - 1.5f * kMenuStep, alpha);
    for (int row = 0; row < LanguageMenuCount; ++row)
        PrintItem(GameTextTable[LanguageMenuTable[row].textId], -half + row * kMenuStep, row == StartupSequence.row, alpha);
}

void DrawCardWarning(int alpha) {
    PrintMessage(SaveMenuMessageTable[StartupSequence.cardProblem], 0.6f, alpha);
    if (StartupSequence.cardProblem == SAVE_MSG_NO_SPACE) {
        // The one message that is a format: the loader keeps only a translation that takes one number.
        char need[512];
        snprintf(need, sizeof need, SaveMenuMessageTable[SAVE_MSG_NEED_SPACE], static_cast<int>(SAVE_SPACE_NEW_FILE));
        PrintMessage(need, 0.1f, alpha);
    } else {
        // A folder that cannot be written is not helped by free space: name the folder instead.
        ZeTextPrint(PlatUserRoot(), 0.0f, 0.4f, 1.0f, kTextScale, kTextScale, 0.0f, 0, 127, 127, 127, alpha);
    }
    PrintMessage(SaveMenuMessageTable[SAVE_MSG_START_ANYWAY], -0.3f, alpha);
    PrintItem(SaveMenuMessageTable[SAVE_MSG_YES], -0.5f, StartupSequence.choice == 0, alpha);
    PrintItem(SaveMenuMessageTable[SAVE_MSG_NO], -0.5f + kMenuStep, StartupSequence.choice == 1, alpha);
}

void DrawLegal() {
    ZeCameraSet(&StartupSequence.camera);
    if (StartupSequence.legalFound && StartupSequence.q > 0.0f)
        ZeSpecialDrawAlpha(&StartupSequence.legalSpecial, ZeSpecialMatrix(&StartupSequence.legalSpecial), StartupSequence.q);
}

void Draw() {
    const int alpha = ClampAlpha(StartupSequence.q);
    switch (StartupSequence.state) {
        case STARTUP_LANGUAGES: DrawLanguages(alpha); break;
        case STARTUP_CARD_WARNING:
            if (StartupSequence.q > 0.0f && StartupSequence.cardProblem >= 0) DrawCardWarning(alpha);
            break;
        case STARTUP_LEGAL: DrawLegal(); break;
        case STARTUP_AFTER_MOVIE:
        case STARTUP_DONE: StartupLoadingCaption(alpha); break;
        default: break;
    }
}

void RenderFrame() {
    if (!WindowActive) return;
    if (ZeRndrBeginFrame(1)) {
        ZeRndrClear(15, 0u, 1.0f);
        Draw();
        ZeRndrEndFrame();
    }
    ZeRndrPresentFrame(1);
}

}  // namespace

int StartupLevelChosen() { return CurrentLevel != -1 || LevelFromName(ZeOptionsGet()->level) != -1; }

ZeFont* StartupFont() {
    if (!s_fontTried) FontLoad(nullptr, nullptr);
    return s_font;
}

const char* StartupLegalSceneName(int language) {
    return language >= 0 && language < LANGUAGE_COUNT ? kLegalScenes[language] : kLegalScenes[0];
}

int SaveCardCheck() {
    SaveCardProbe();
    if (SaveLayer.cardState != SAVE_CARD_USABLE) return SAVE_MSG_NO_CARD;
    if (SaveLayer.freeSpace < SaveLayer.newFileSpace) return SAVE_MSG_NO_SPACE;
    return -1;
}

void StartupLoad() { ZeFlowNote("StartupLoad"); }

void StartupLoadingCaption(int alpha) {
    ZeFont* font = StartupFont();
    const char* text = GameTextTable[kLoadingCaptionText];
    if (!font || !text) return;
    const CaptionLayout& layout = kCaptionLayouts[LanguageIndex >= 0 && LanguageIndex < LANGUAGE_COUNT ? LanguageIndex : 0];
    ZeFontSetSpacing(font, 8.0f);
    const uint32_t colour = 127u | 95u << 8 | static_cast<uint32_t>(alpha) << 24;
    ZeFontObjectPrint(font, text, -0.85f, layout.y, 1.0f, layout.scale, layout.scale, 1.7f, 0.0f, colour, 0);
}

void StartupInput() {
    // Player 1's pad as the menus read it: its new presses, or when they hold no direction, the stick's new
    // directions.
    const ZePad* pad = ZePadRecord(0);
    const int32_t stick = ZePadStickDirections(pad);
    int32_t pressed = pad ? pad->pressed : 0;
    if (!(pressed & ZE_PAD_DIRECTIONS)) pressed |= stick & ~s_stickHeld;
    s_stickHeld = stick;
    if (StartupSequence.state == STARTUP_LANGUAGES) {
        if (pressed & ZE_PAD_UP && !(pressed & ZE_PAD_DOWN) && StartupSequence.row > 0) --StartupSequence.row;
        if (pressed & ZE_PAD_DOWN && !(pressed & ZE_PAD_UP) && StartupSequence.row < LanguageMenuCount - 1) ++StartupSequence.row;
        if (pressed & ZE_PAD_CROSS) {
            const int language = LanguageMenuTable[StartupSequence.row].language;
            ZeFlowNote("StartupLanguage", language);
            if (language != LanguageIndex) {
                LanguageIndex = language;
                TextLoad();
            }
            ZeLanguageStore(language);
            StartupSequence.cardProblem = SaveCardCheck();
            Enter(STARTUP_CARD_WARNING);
        }
    } else if (StartupSequence.state == STARTUP_CARD_WARNING && StartupSequence.cardProblem >= 0) {
        if (pressed & ZE_PAD_UP && !(pressed & ZE_PAD_DOWN)) StartupSequence.choice = 0;
        if (pressed & ZE_PAD_DOWN && !(pressed & ZE_PAD_UP)) StartupSequence.choice = 1;
        if (pressed & ZE_PAD_CROSS) {
            ZeFlowNote("StartupCardAnswer", StartupSequence.choice);
            if (StartupSequence.choice == 0) {
                ZE_WARNING("StartupScreensRun - the game runs without saves");
                LegalScreenStart();
            } else {
                StartupSequence.cardProblem = SaveCardCheck();
                if (StartupSequence.cardProblem < 0) LegalScreenStart();
            }
        }
    }
}

int StartupEnter(uint8_t** cursor, uint8_t* end) {
    StartupSequence = StartupRecord{};
    StartupSequence.cursor = cursor;
    StartupSequence.end = end;
    StartupSequence.cardProblem = -1;
    FontLoad(cursor, end);
    ZeCameraSetCurrent(nullptr);
    ZeCameraSetMatrix(nullptr);
    LanguageMenuCountSet();
    TextLoad();
    if (StartupLevelChosen()) {
        StartupSequence.cardProblem = SaveCardCheck();
        StartupSequence.state = STARTUP_DONE;
        return 0;
    }
    StartupSequence.world = WorldInfo;
    WorldInfo = nullptr;
    FrameTime = ReferenceFrameTime;
    Enter(STARTUP_DECIDING);
    return 1;
}

int StartupPass() {
    if (StartupSequence.state == STARTUP_DONE) return 0;
    ZeFlowNote("StartupPass", ++StartupSequence.passes);
    if (!ZePumpMessages() || ze_quit_flag) {
        ze_quit_flag = 1;
        return 0;
    }
    ZePadRead(1, 0, 0);
    StartupInput();
    SaveLayerStep(FrameTime);
    StateStep();
    FrameTime = ZeFrameTimeNext(ReferenceFrameTime, ReferenceFrameTime * 5.0f);
    GameTimerUpdate(&GlobalTimers[1]);
    GameBlinkFlag = std::fmod(GlobalTimers[1].fraction, 0.2f) < 0.1f ? 1 : 0;
    if (!SoundDisabled) ZeSoundUpdate();
    RenderFrame();
    ZeFrameLimitStep();
    return StartupSequence.state != STARTUP_DONE && !ze_quit_flag;
}

void StartupLeave() {
    LegalSceneFree();
    if (StartupSequence.world) WorldInfo = StartupSequence.world;
    StartupSequence.world = nullptr;
    ZeCameraSetCurrent(nullptr);
    ZeCameraSetMatrix(nullptr);
}

void StartupScreensRun(uint8_t** cursor, uint8_t* end) {
    ZeFlowNote("StartupScreensRun");
    if (StartupEnter(cursor, end))
        while (StartupPass()) {
        }
    StartupLeave();
}
