// The hub's doors: three episode doors open the way to an episode's wing, chapter doors lead to the
// chapters and each chapter's control door opens its pages. Only one door of a kind is open at a time:
// opening one closes and locks the others, and a door is unlocked only when the progress allows it. An
// open door fades in its texts; a selection is taken only once the previous one has faded out.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zetext.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "game/levels/hub.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

HubDoorState HubDoors;

namespace {

// Content: the episode doors and the wings' lock markers.
const char* const EPISODE_DOORS[3] = {"ep1", "ep2", "ep3"};
const char* const WING_MARKERS[4] = {"lock_2_off", "lock_2_on", "lock_3_off", "lock_3_on"};
constexpr int TOKEN_ICON = 234;
constexpr int TEXT_ALL_TOKENS = 194, TEXT_ALL_TOKENS_NOTE = 572;
constexpr float TEXT_HIGH = -0.595f, TEXT_LOW = -0.745f;
// The door texts print as large as the HUD's figures, so that they read at 640 x 480; an episode's name and
// the bonus area's note a sixth smaller than the lines beside them.
constexpr float TEXT_SCALE = HUD_FIGURE_SCALE, TEXT_SCALE_SMALL = HUD_FIGURE_SCALE * 5.0f / 6.0f;
constexpr float FADE_RATE = 2.0f;
constexpr float CONTROL_WAIT = 2.0f;
constexpr int PAGE_WAITING = 13;
enum { LOCK_NAME_SIZE = 32 };

bool ScreenClear() { return ScreenFade == -0.1f; }

bool IsOpen(const LevelObject* door) { return door && (door->flags & LOF_TRIGGERED); }

void CloseAndLock(LevelObject* door) {
    if (door) LevelObjectLock(nullptr, door);
}

void Unlock(LevelObject* door) {
    if (door) LevelObjectUnlock(nullptr, door);
}

void FadeToward(float* fade, float target) {
    const float step = FADE_RATE * FrameTime;
    if (*fade < target) *fade = *fade + step > target ? target : *fade + step;
    else if (*fade > target) *fade = *fade - step < target ? target : *fade - step;
}

// A selection follows the open door only while its fade is 0, then fades in while it stays open.
void SelectAndFade(int* selection, float* fade, int open) {
    if (*fade == 0.0f) *selection = open;
    FadeToward(fade, *selection == open && open != -1 ? 1.0f : 0.0f);
}

int FirstOpenArea(LevelObject* AreaInfo::*door) {
    for (int area = 0; area < AREA_COUNT; ++area)
        if (IsOpen(AreaTable[area].*door)) return area;
    return -1;
}

// One kind of doors of the areas: with one open, the others close and lock; with none, those the
// progress allows are unlocked.
void OnlyOneOpen(LevelObject* AreaInfo::*door, bool (*allowed)(int area)) {
    const int open = FirstOpenArea(door);
    for (int area = 0; area < AREA_COUNT; ++area) {
        LevelObject* object = AreaTable[area].*door;
        if (open != -1) {
            if (area != open) CloseAndLock(object);
        } else if (allowed(area)) {
            Unlock(object);
        }
    }
}

// The lock marker's handle: the lock name and the ending, bounded; a name that does not fit is reported
// and gets no handle.
void LockMarkerFind(ZeGScn* scene, ZeSpecial* handle, const char* lockName, const char* ending) {
    *handle = ZeSpecial{};
    char name[LOCK_NAME_SIZE];
    const int length = snprintf(name, sizeof name, "%s%s", lockName, ending);
    if (length < 0 || length >= LOCK_NAME_SIZE) {
        ZE_ERROR("HubDoorsSetup - the lock name \"%s\" is longer than %d characters", lockName,
                 LOCK_NAME_SIZE - 1 - static_cast<int>(strlen(ending)));
        return;
    }
    ZeSpecialFind(scene, handle, name, 0);
}

void Print(const char* text, float y, float scale, int red, int green, int blue, int alpha) {
    if (text && alpha > 0) ZeTextPrint(text, 0.0f, y, 1.0f, scale, scale, 0.0f, 0, red, green, blue, alpha);
}

// The control door of the bonus area counts its tokens.
void TokenTextsDraw(float fade) {
    const int alpha = static_cast<int>(fade * 128.0f);
    const int tokens = GameState.tokenCount;
    char line[64];
    if (tokens >= TokenCountRequired) {
        Print(GameTextTable[TEXT_ALL_TOKENS], TEXT_HIGH, TEXT_SCALE, 255, 255, 255, alpha);
        const char* note = GameTextTable[TEXT_ALL_TOKENS_NOTE];
        snprintf(line, sizeof line, "(%s)", note ? note : "");
        Print(line, TEXT_LOW, TEXT_SCALE_SMALL, 255, 255, 255, alpha);
    } else if (tokens > 0) {
        snprintf(line, sizeof line, "%i/%i", tokens, TokenCountRequired);
        Print(line, TEXT_HIGH, TEXT_SCALE, 255, 255, 255, alpha);
        const float scale = 0.002f * ZeSin(static_cast<int>(fade * 16384.0f)) * 1.25f;
        IconDraw(-1, 0.0f, TEXT_LOW, 0.16f, scale, TOKEN_ICON, fade, fade, 0);
    }
}

}  // namespace

void HubDoorsSetup() {
    ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    for (AreaInfo& row : AreaTable) {
        row.doorObject = row.shortId ? FindLevelObject(WorldInfo, row.shortId) : nullptr;
        row.controlObject = row.controlScene ? FindLevelObject(WorldInfo, row.controlScene) : nullptr;
        row.lockSpecials[0] = row.lockSpecials[1] = ZeSpecial{};
        if (row.lockName && row.lockName[0]) {
            LockMarkerFind(scene, &row.lockSpecials[0], row.lockName, "_off");
            LockMarkerFind(scene, &row.lockSpecials[1], row.lockName, "_on");
        }
        row.cameraSpline = row.camera ? ZeSplineFind(scene, row.camera) : nullptr;
    }
    for (int e = 0; e < 3; ++e) LevelObjectSlots[e] = FindLevelObject(WorldInfo, EPISODE_DOORS[e]);
    for (int k = 0; k < 4; ++k) ZeSpecialFind(scene, &LevelSpecials[k], WING_MARKERS[k], 0);
    HubDoors = HubDoorState{-1, 0.0f, -1, -1, 0.0f, -1, 0.0f, 0.0f, 0, 0};
}

void HubAreaRowsClear() {
    for (AreaInfo& row : AreaTable) {
        row.doorObject = row.controlObject = nullptr;
        row.lockSpecials[0] = row.lockSpecials[1] = ZeSpecial{};
        row.cameraSpline = nullptr;
    }
}

void HubDoorsUpdate() {
    HubDoorState& d = HubDoors;
    LevelObject* const* episodes = LevelObjectSlots;
    d.busy = 0;

    // The episode doors wait while a chapter door is lit.
    if (d.chapter == -1 || d.chapterFade <= 0.0f) {
        int open = -1;
        for (int e = 0; e < 3 && open == -1; ++e)
            if (IsOpen(episodes[e])) open = e;
        for (int e = 0; e < 3; ++e) {
            if (open != -1) {
                if (e != open) CloseAndLock(episodes[e]);
            } else if (HubGateOpen(e) > 0) {
                Unlock(episodes[e]);
            }
        }
        if (open != -1) d.busy = 1;
    } else {
        for (int e = 0; e < 3; ++e) CloseAndLock(episodes[e]);
    }
    if (d.episode != -1 && d.episodeFade > 0.0f) d.busy = 1;

    // The episode's texts.
    if (ScreenClear()) {
        int open = -1;
        for (int e = 0; e < 3 && open == -1; ++e)
            if (IsOpen(episodes[e])) open = e;
        SelectAndFade(&d.episode, &d.episodeFade, open);
    } else {
        d.episode = -1;
        d.episodeFade = 0.0f;
    }

    // The chapter doors and texts.
    if (d.busy) {
        for (AreaInfo& row : AreaTable) CloseAndLock(row.doorObject);
    } else {
        OnlyOneOpen(&AreaInfo::doorObject, [](int area) { return GameState.areas[area].unlocked != 0; });
    }
    if (ScreenClear() && GameMenuOpenId() == -1) {
        const int open = FirstOpenArea(&AreaInfo::doorObject);
        if (d.chapterFade == 0.0f) d.chapter = d.chapterForMenus = open;
        FadeToward(&d.chapterFade, d.chapter == open && open != -1 ? 1.0f : 0.0f);
    } else {
        d.episode = d.chapter = -1;
        d.episodeFade = d.chapterFade = 0.0f;
    }

    // The control doors: held open for two seconds, they open the chapter's pages once.
    OnlyOneOpen(&AreaInfo::controlObject, [](int area) { return AreaPiecesCollected(area) > 0; });
    if (ScreenClear()) {
        const int open = FirstOpenArea(&AreaInfo::controlObject);
        if (d.controlFade == 0.0f && d.control != open) {
            d.control = open;
            d.controlTimer = 0.0f;
            d.controlPushed = 0;
        }
        float target = 0.0f;
        if (d.control == open && open != -1) {
            target = 1.0f;
            d.controlTimer += FrameTime;
        }
        if (GameMenuOpenId() == PAGE_WAITING) target = 0.0f;
        FadeToward(&d.controlFade, target);
        if (d.control != -1 && d.controlTimer >= CONTROL_WAIT && !d.controlPushed) {
            d.controlPushed = 1;
            HubPagePause();
            GameMenuPush(PAGE_WAITING, -1);
            // The chapter menu: the waiting page goes on to the chapter's entry page.
            HubChapterPageRequest(d.control);
        }
    } else {
        d.control = -1;
        d.controlFade = d.controlTimer = 0.0f;
        d.controlPushed = 0;
    }
}

int HubSelectedArea() {
    if (GameModeQuery() == PAGE_WAITING && HubDoors.control != -1) return HubDoors.control;
    return HubPageArea();
}

void HubChapterInfoDraw(float fade, int area) {
    const AreaInfo* row = AreaInfoGet(area);
    if (!row) return;
    const int alpha = static_cast<int>(fade * 128.0f);
    if (row->textNumber >= 0 && row->textNumber < GAME_TEXT_COUNT)
        Print(GameTextTable[row->textNumber], TEXT_HIGH, TEXT_SCALE, 255, 255, 255, alpha);
    char line[32];
    snprintf(line, sizeof line, "%i/%i", AreaPiecesCollected(area), row->pieceGoal);
    Print(line, TEXT_LOW, TEXT_SCALE, 255, 255, 255, alpha);
}

void HubDoorTextsDraw() {
    const HubDoorState& d = HubDoors;
    if (d.episode != -1 && d.episodeFade > 0.0f) {
        const EpisodeRow& row = EpisodeTable[d.episode];
        const int alpha = static_cast<int>(d.episodeFade * 128.0f);
        Print(GameTextTable[row.textA], TEXT_HIGH, TEXT_SCALE_SMALL, 255, 191, HudBlinkByte, alpha);
        Print(GameTextTable[row.textB], TEXT_LOW, TEXT_SCALE, 255, 191, HudBlinkByte, alpha);
    }
    if (d.chapter != -1 && d.chapterFade > 0.0f) HubChapterInfoDraw(d.chapterFade, d.chapter);
    if (d.control != -1 && d.controlFade > 0.0f) {
        if (d.control == AREA_BONUS)
            TokenTextsDraw(d.controlFade);
        else
            HubChapterInfoDraw(d.controlFade, d.control);
    }
}
