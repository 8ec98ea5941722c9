// The title menu: new game, load, options, controls, video and exit, faded in with the title clock; left
// idle for 30 s (no key of either player) it fades out, plays the intro movie and comes back. Once player 2's
// key has counted, a line on their side of the screen says they are in.
#include "frontend/menus/titlemenus.h"

#include "actors/creature.h"
#include "actors/playerjoin.h"
#include "engine/core/zemath.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zepad.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/audio/music.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/controlsetup.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/options.h"
#include "frontend/menus/videomenus.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gameflow.h"
#include "game/world/gameprogress.h"
#include "game/world/levelinfo.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"

TitleMenuState TitleState = {TITLE_IDLE, 1.0f, 0.0f, 0.0f};
GameTimer GameTitleClock;
int32_t NewGameFlags[2];
int32_t TitlePadJoined[2];

namespace {

// The items, top to bottom.
enum { TITLE_NEW_GAME, TITLE_LOAD, TITLE_OPTIONS, TITLE_CONTROLS, TITLE_VIDEO, TITLE_EXIT };
constexpr int kItemTexts[] = {701, 757, 712, 911, 912, 910};

constexpr float kIdleLimit = 30.0f;   // seconds on the menu without a key before the intro movie
constexpr float kAppearStart = 2.5f;  // the title clock's seconds before the items appear
constexpr float kAppearLength = 0.5f;
// The title clock's seconds before a pad counts: as soon as the items begin to show, so that no press on
// a menu a player can see is dropped.
constexpr float kSelectAfter = kAppearStart;
constexpr float kMovieGap = 0.1f;     // silence before the movie
constexpr float kReturnWait = 0.5f;   // after the movie, before the menu fades back in
// A pad joins with any held button but select and the sticks' clicks (0x0700), or a new direction: of the
// d-pad, or of the stick pushed as far as it takes to move a menu's cursor (ZePadStickDirections; the
// keyboard's movement keys are a stick).
constexpr int32_t kJoinIgnored = 0x0700;
// Player 2's line: on their half of the screen, level with the first item and as large, in their join
// words' green.
constexpr float kPlayerTwoLineX = 0.6f;

// A game starts with player 2 in when their pad joined at the titles.
void SecondPlayerJoinsGame() {
    if (TitlePadJoined[1]) PlayerJoinRequest(0);
}

float AppearFactor() {
    const float clock = GameTitleClock.time;
    if (clock < kAppearStart) return 0.0f;
    if (clock >= kAppearStart + kAppearLength) return 1.0f;
    return ZeSin(static_cast<ZeAngle>((clock - kAppearStart) / kAppearLength * 16384.0f));
}

void TitleDraw(GameMenuLevel* level) {
    if (SaveLayer.loaded && !GameMenuCounting) return;
    // 0.5 below the middle line, raised as far as the six items need to stay on the screen.
    level->y = GameMenuListTop(level, -0.5f);
    const int alpha = static_cast<int>(GameMenuAlpha * TitleState.fade * AppearFactor());
    const float firstY = level->y;
    for (int text : kItemTexts) MenuItem(level, MenuText(text), alpha);
    if (TitlePadJoined[1] && !GameMenuCounting)
        HudShadowedPrint(MenuText(TITLE_TEXT_PLAYER_TWO_IN), kPlayerTwoLineX, firstY, GAME_MENU_TEXT_SCALE, 0, 0, 255,
                         0, alpha);
}

// A saved game was loaded from the title: start it in the hub.
void LoadedGameBegin() {
    SaveLayer.loaded = 0;
    RequestLevelChange(LEVEL_HUB);
    UnlockedCharacterList();
    LiveOptionSettings[0] = OptionsSaved.live[0];
    LiveOptionSettings[1] = OptionsSaved.live[1];
    OptionsApply(&OptionsSaved);
    LoadedGameStart();
    SecondPlayerJoinsGame();
    TitleState.fade = 0.0f;
}

void NewGameBegin() {
    GameProgressReset();
    PlaySfxByName("StatusAward", nullptr);
    RequestLevelChange(LEVEL_HUB);
    SaveLayer.autosaveSwitch = 0;
    SaveLayer.autosaveSlot = -1;
    NewGameFlags[0] = NewGameFlags[1] = 1;
    SecondPlayerJoinsGame();
}

void TitleChoose(GameMenuLevel* level) {
    switch (level->itemNow) {
        case TITLE_NEW_GAME: NewGameBegin(); return;
        case TITLE_LOAD: GameMenuPush(MENU_ID_LOAD_SLOTS, -1); break;
        case TITLE_OPTIONS: GameMenuPush(MENU_ID_OPTIONS, -1); break;
        case TITLE_CONTROLS: ControlSetupScreen(0, 0, 0, 0, 1, 0); break;
        case TITLE_VIDEO:
            VideoMenusPrepare();
            GameMenuPush(MENU_ID_RESOLUTION, -1);
            break;
        case TITLE_EXIT: GameMenuPush(MENU_ID_EXIT, -1); break;
        default: return;
    }
    MenuSound(level, "MenuSelect");
}

// Whether a pad has a key down or newly pressed, or its stick pushed.
bool KeyOn(const ZePad* pad) { return pad && (pad->buttons || pad->pressed || ZePadStickDirections(pad)); }

void TitleIdle(GameMenuLevel* level) {
    // The movie waits for the menu to be left alone: a key of either player starts the wait again, so that
    // it never fades the menu away under a player who is choosing.
    if (level->held || level->pressed || KeyOn(ZePadRecord(0)) || KeyOn(ZePadRecord(1)))
        TitleState.keyAt = level->openTime;
    if (level->openTime - TitleState.keyAt >= kIdleLimit) {
        TitleState.state = TITLE_FADING_OUT;
        return;
    }
    if (GameTitleClock.time < kSelectAfter) return;
    for (int player = 0; player < 2; ++player) {
        const ZePad* pad = ZePadRecord(player);
        if (pad && ((pad->buttons & ~kJoinIgnored) || (pad->pressed & ZE_PAD_DIRECTIONS) || ZePadStickDirections(pad)))
            TitlePadJoined[player] = 1;
    }
    if (level->selectPressed) TitleChoose(level);
}

// Fading toward the movie: the menu and the music fade out; after a short silence the movie plays and the
// menu waits for it to come back.
void TitleFadingOut(GameMenuLevel* level, float frameTime) {
    if (TitleState.timer <= 0.0f) {
        TitleState.fade -= 2.0f * frameTime;
        if (TitleState.fade <= 0.0f) {
            TitleState.fade = 0.0f;
            TitleState.timer = kMovieGap;
        }
        MusicVolumeScale *= TitleState.fade;
        MusicVolumesApply();
        return;
    }
    MusicVolumeScale = 0.0f;
    MusicVolumesApply();
    TitleState.timer -= frameTime;
    if (TitleState.timer > 0.0f) return;
    if (!SoundOff) AudioStopAll();
    struct WorldInfo* world = WorldInfo;
    if (MovieAvailable(MOVIE_TITLE_INTRO, "TitleMenu"))
        MoviePlay(MOVIE_TITLE_INTRO, world ? &world->memCursor : nullptr, world ? &world->memEnd : nullptr);
    GameTimerReset(&GameTitleClock);
    level->openTime = 0.0f;
    TitleState.keyAt = 0.0f;
    TitleState.fade = 0.0f;
    TitleState.state = TITLE_AFTER_MOVIE;
    TitleState.timer = kReturnWait;
    if (!SoundOff && !MusicOff && CurrentLevelInfo)
        MusicPlayNowEx(DynamicMusicLevelPiece(CurrentLevelInfo->music[0]), 1);
}

void TitleAfterMovie(float frameTime) {
    if (TitleState.timer > 0.0f) {
        TitleState.timer -= frameTime;
        return;
    }
    TitleState.fade += 2.0f * frameTime;
    if (TitleState.fade > 1.0f) {
        TitleState.fade = 1.0f;
        TitleState.state = TITLE_IDLE;
    }
}

void TitleUpdate(GameMenuLevel* level) {
    if (SaveLayer.loaded) {
        LoadedGameBegin();
        return;
    }
    OptionsApply(&OptionsSaved);
    switch (TitleState.state) {
        case TITLE_IDLE: TitleIdle(level); break;
        case TITLE_FADING_OUT: TitleFadingOut(level, FrameTime); break;
        case TITLE_AFTER_MOVIE: TitleAfterMovie(FrameTime); break;
        default: TitleState.state = TITLE_IDLE; break;
    }
}

}  // namespace

const GameMenuDef TitleMenuRow = {MENU_ID_TITLE, nullptr, TitleDraw, TitleUpdate, nullptr, -1, -1, 0};

void TitleStateReset() {
    TitleState = {TITLE_IDLE, 1.0f, 0.0f, 0.0f};
    GameTimerReset(&GameTitleClock);
}

void TitleNewGameStarted() { NewGameFlags[0] = NewGameFlags[1] = 0; }
