// A player's way through the sample world, driven frame by frame from the game's own state: the title
// menu's New Game (or Load Game), the hub's chapter one door behind the start, the chapter's cut scene, its
// story level walked forward over the coin and back through the exit over the piece, the status screen
// (select on its choice) with its save to a chosen slot, and back to the hub. The keys go down and up
// through the null input as each place is reached, so the same walk serves a run with the window and one
// without.
#pragma once

#include <functional>
#include <vector>

#include "actors/gameobject.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/menus.h"
#include "frontend/status/status.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "platform/input/input_null.h"

// Key codes of player 1's default map.
enum RouteKey {
    ROUTE_KEY_ESCAPE = 0x01,
    ROUTE_KEY_W = 0x11,
    ROUTE_KEY_O = 0x18,  // the d-pad's down
    ROUTE_KEY_S = 0x1F,
    ROUTE_KEY_J = 0x24,      // cross: select
    ROUTE_KEY_LEFT = 0x26,   // the d-pad's left (L)
    ROUTE_KEY_RIGHT = 0x31,  // the d-pad's right (N)
    ROUTE_KEY_UP = 0x32,     // the d-pad's up (M)
};

constexpr int kRouteChapterOneStory = 2;   // "c01_a"
constexpr int kRouteChapterOneStatus = 6;  // "c01_status"
constexpr int kRouteConfirmSave = 1008;
constexpr int kRouteAutosaveNotice = 1010;
constexpr int kRouteConfirmLoad = 1013;
// The frames a menu fades in before the driver presses on it, and between two presses.
constexpr int kRouteMenuSettle = 30;
constexpr int kRouteKeyGap = 12;

class RouteDriver {
public:
    // The slot the save goes to, and the one a load takes (0 to 5).
    int slot = 2;
    // Whether player 1 walks from the hub into chapter one (a run that loads a game stays in the hub).
    bool enterChapter = true;

    int hubVisits = 0;
    bool saveConfirmed = false, loadConfirmed = false;
    std::vector<int> levels;  // the levels played, in order

    // One frame of the game as it stands.
    void Frame() {
        ++frame_;
        if (CurrentLevel != lastLevel_) {
            lastLevel_ = CurrentLevel;
            levelFrame_ = 0;
            levels.push_back(CurrentLevel);
            hubVisits += CurrentLevel == LEVEL_HUB ? 1 : 0;
            storyPlayed_ |= CurrentLevel == kRouteChapterOneStory;
            menusSeen_.clear();
        }
        ++levelFrame_;
        const int menu = GameMenuOpenId();
        const GameObject* player = PlayerSlots[0];
        const bool playing = ScreenFade == -0.1f && NextLevel == -1 && menu == -1 && levelFrame_ > 30;
        // Held directions: back to chapter one's door from the hub's start; in the story level forward over
        // the coin ahead, then back through the exit behind the start.
        const bool collected = player && player->control.collected > 0;
        const bool story = playing && CurrentLevel == kRouteChapterOneStory && player;
        Hold(ROUTE_KEY_S, (playing && CurrentLevel == LEVEL_HUB && enterChapter && !storyPlayed_) ||
                              (story && collected));
        Hold(ROUTE_KEY_W, story && !collected);

        // The menus, each once as it comes up.
        if (menu != -1 && FirstTime(menu)) {
            const int at = frame_ + kRouteMenuSettle;
            if (menu == MENU_ID_TITLE) {
                // The title menu takes input after three seconds; its current item is Load Game when a save
                // exists, New Game otherwise.
                Tap(at + 180, ROUTE_KEY_J);
            } else if (menu == MENU_ID_SAVE_SLOTS || menu == MENU_ID_LOAD_SLOTS) {
                // From the slot the list starts on to the driver's slot.
                const GameMenuLevel* slots = GameMenuCurrentLevel();
                const int from = slots ? slots->column : 0;
                const int steps = slot > from ? slot - from : from - slot;
                for (int i = 0; i < steps; ++i)
                    Tap(at + kRouteKeyGap * i, slot > from ? ROUTE_KEY_RIGHT : ROUTE_KEY_LEFT);
                Tap(at + kRouteKeyGap * steps + kRouteMenuSettle, ROUTE_KEY_J);
            } else if (menu == kRouteConfirmSave || menu == kRouteConfirmLoad) {
                Tap(at, ROUTE_KEY_UP);  // "Yes"
                Tap(at + kRouteKeyGap, ROUTE_KEY_J);
                (menu == kRouteConfirmSave ? saveConfirmed : loadConfirmed) = true;
            } else if (menu == kRouteAutosaveNotice) {
                Tap(at, ROUTE_KEY_J);
            }
        }
        // The status screen's choice waits for select: its first choice is taken (the story goes on when it
        // can, else the hub).
        const StatusScreen& status = StatusScreenRecord;
        if (menu == MENU_ID_STATUS && status.active && status.items[status.currentItem] == STATUS_CHOICE &&
            FirstTime(-100 - status.currentItem))
            Tap(frame_ + kRouteMenuSettle, ROUTE_KEY_J);
        for (const Press& p : presses_) {
            if (frame_ == p.at) PlatInputNullKeySet(p.key, 1);
            if (frame_ == p.at + 3) PlatInputNullKeySet(p.key, 0);
        }
    }

    // The frames of the run so far, and of the level being played.
    int FrameCount() const { return frame_; }
    int LevelFrame() const { return levelFrame_; }
    // Presses a key for three frames from the driver's frame at.
    void Tap(int at, int key) { presses_.push_back({at, key}); }

private:
    struct Press {
        int at, key;
    };
    void Hold(int key, bool down) {
        if (down != held_[key]) PlatInputNullKeySet(key, down ? 1 : 0);
        held_[key] = down;
    }
    // True the first time a mark is seen in the current level.
    bool FirstTime(int mark) {
        for (int seen : menusSeen_)
            if (seen == mark) return false;
        menusSeen_.push_back(mark);
        return true;
    }

    int frame_ = 0, levelFrame_ = 0, lastLevel_ = -2;
    bool storyPlayed_ = false;
    bool held_[256] = {};
    std::vector<Press> presses_;
    std::vector<int> menusSeen_;
};
