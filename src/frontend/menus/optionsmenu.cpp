// The options menu (the music switch, the sound-position test, the heart-drop level, two more switches,
// the last only in area 13, and leaving with or without keeping the changes) and the extras page.
#include <cmath>
#include <cstring>

#include "frontend/audio/audio.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/options.h"
#include "game/camera/gamecamera.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"

namespace {

enum { OPTION_MUSIC = 0, OPTION_SOUND_TEST = 1, OPTION_HEART_DROP = 2, OPTION_ITEM3 = 3, OPTION_ITEM4 = 4 };
constexpr int kAreaWithItem4 = 13;
constexpr int kHeartDropMax = 10;
// The sound-position test: a sound every 1.5 s on a circle of 2 units around the camera, turning once in
// 8 s.
constexpr float kTestInterval = 1.5f;
constexpr float kTestRadius = 2.0f;
constexpr float kTestTurn = 8.0f;

float s_testTimer;

// Compares all 12 bytes, so a difference in the level values or the spare bytes counts as a change
// too, not just one in the listed items. The record holds only byte-sized fields, so no padding
// can upset the comparison.
bool Changed() { return memcmp(&OptionsWorking, &OptionsSaved, sizeof(OptionsRecord)) != 0; }
bool Item4Shown() { return CurrentArea == kAreaWithItem4; }
// Index of the leaving line, which follows the options: 5 in area 13, 4 elsewhere. Outside area 13
// it therefore equals OPTION_ITEM4.
int LastItem() { return Item4Shown() ? OPTION_ITEM4 + 1 : OPTION_ITEM4; }

void OptionsEnter(GameMenuLevel* level) {
    // Opened from the title or the pause menu, earlier unsaved edits are dropped.
    const GameMenuDef* parent = level->parent >= 0 && level->parent < GameMenuRowsUsed ? &GameMenuRows[level->parent]
                                                                                          : nullptr;
    // Under any other parent the working copy stays as it is.
    if (parent && (parent->id == MENU_ID_TITLE || parent->id == MENU_ID_PAUSE)) OptionsWorking = OptionsSaved;
}

void OptionsDraw(GameMenuLevel* level) {
    if (CurrentLevel == LEVEL_TITLES) {
        level->itemScale = 0.9f;
        level->y = GameMenuListTop(level, -0.5f - 0.9f * level->halfHeight);
    }
    const int alpha = GameMenuAlpha;
    const OptionsRecord& o = OptionsWorking;
    // The lines must print in the order of the OPTION_ values, because OptionsUpdate picks the
    // field to edit by the item's index.
    MenuItemf(level, alpha, "%s: %s", MenuText(1239), MenuOnOff(o.music));
    MenuItemf(level, alpha, "%s: %s", MenuText(730), MenuOnOff(o.soundTest));
    MenuItemf(level, alpha, "%s: %i/%i", MenuText(848), o.heartDrop, kHeartDropMax);
    MenuItemf(level, alpha, "%s: %s", MenuText(734), MenuOnOff(o.item3));
    if (Item4Shown()) MenuItemf(level, alpha, "%s: %s", MenuText(54), MenuText(o.item4 ? 717 : 721));
    const bool changed = Changed();
    // While there is something to keep, the line blinks when the cursor is elsewhere.
    if (changed && level->item != LastItem() && GameBlinkFlag) MenuItem(level, "", alpha);
    else MenuItem(level, MenuText(changed ? 725 : 727), alpha);
}

void SoundTestStep(GameMenuLevel* level) {
    s_testTimer += FrameTime;
    if (s_testTimer < kTestInterval) return;
    // Subtracting keeps the overshoot, so the beat doesn't drift: 1.53 s leaves 0.03 s for the
    // next round. The timer also runs while the test is off, so the first sound after switching on
    // can come in less than 1.5 s.
    s_testTimer -= kTestInterval;
    if (level->item != OPTION_SOUND_TEST || !OptionsWorking.soundTest || !GameCamera) return;
    // At 10 s the remainder is 2 s, a quarter turn, which puts the sound 2 units from the camera
    // along z. Sounds 1.5 s apart lie 67.5 degrees apart.
    const float turn = std::fmod(GlobalTimers[1].time, kTestTurn) / kTestTurn;
    const float angle = turn * 6.28318530718f;
    const ZeVec3& camera = GameCamera->position;
    const float position[3] = {camera.x + kTestRadius * std::cos(angle), camera.y,
                               camera.z + kTestRadius * std::sin(angle)};
    PlaySfxByName("PickupCoinB", position);
}

void Leave(GameMenuLevel* level) {
    // Taken before the copy below, after which the two records are equal and the answer would be
    // lost.
    const bool changed = Changed();
    // Must precede MusicOptionChanged: MusicOption refers to this saved copy, so the new switch
    // has to be in place first.
    OptionsSaved = OptionsWorking;
    GameMenuPop();
    MusicOptionChanged();
    // Nothing changed: the pop's back sound.
    if (changed) MenuSound(level, "MenuSelect");
}

void OptionsUpdate(GameMenuLevel* level) {
    OptionsRecord& o = OptionsWorking;
    OptionsApply(&o);
    LiveOptionSettings[0] = o.live[0];
    LiveOptionSettings[1] = o.live[1];
    SoundTestStep(level);
    if (level->selectPressed) {
        // Tested before the switches: outside area 13 the leaving line has index 4, and selecting
        // it would otherwise flip the hidden item 4.
        if (level->itemNow == LastItem()) {
            Leave(level);
            return;
        }
        uint8_t* flipped = level->itemNow == OPTION_MUSIC        ? &o.music
                           : level->itemNow == OPTION_SOUND_TEST ? &o.soundTest
                           : level->itemNow == OPTION_ITEM3      ? &o.item3
                           : level->itemNow == OPTION_ITEM4      ? &o.item4
                                                                 : nullptr;
        // Select on the heart-drop line finds no switch, so it changes nothing and sets no sound.
        if (flipped) {
            *flipped = !*flipped;
            MenuSound(level, "MenuSelect");
        }
    } else if (GameMenuBackLeaves(level)) {
        // Nothing kept: the next opening starts again from the saved copy.
        return;
    } else if (level->itemNow == OPTION_HEART_DROP) {
        // The level is an unsigned byte, so without the test a step down from 0 would wrap to 255.
        if (level->leftPressed && o.heartDrop > 0) --o.heartDrop;
        if (level->rightPressed && o.heartDrop < kHeartDropMax) ++o.heartDrop;
    }
}

void OptionsClose(GameMenuLevel*) { ApplyOptionSettings(); }

}  // namespace

const GameMenuDef OptionsMenuRow = {MENU_ID_OPTIONS, OptionsEnter, OptionsDraw, OptionsUpdate, OptionsClose, 0, 0, 0};

// --- The extras ---

namespace {

constexpr int kExtrasExclusiveFirst = 7;  // rows 7 to 9: at most one is on
constexpr int kExtrasExclusiveLast = 9;
constexpr int kLockedText = 58;

// The list ends at the first row whose name text is -1, or at the table's end if there is none.
int ExtrasCount() {
    int count = 0;
    while (count < SHOP_EXTRAS_COUNT && ShopExtrasTable[count].nameText != -1) ++count;
    return count;
}

void ExtrasDraw(GameMenuLevel* level) {
    level->itemScale = 0.8f;
    level->y = GameMenuListTop(level, -0.8f * level->halfHeight);
    for (int row = 0; row < ExtrasCount(); ++row) {
        const ShopExtraRow& extra = ShopExtrasTable[row];
        // Extras not owned still take a line, at half alpha, so that an item's index stays equal
        // to its table row.
        if (ShopExtraOwned(row))
            MenuItemf(level, GameMenuAlpha, "%s: %s", MenuText(extra.nameText), MenuOnOff(extra.active));
        else
            MenuItemf(level, GameMenuAlpha / 2, "%s: %s", MenuText(extra.nameText), MenuText(kLockedText));
    }
    MenuItem(level, MenuText(727), GameMenuAlpha);
}

void ExtrasUpdate(GameMenuLevel* level) {
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    const int row = level->itemNow;
    // The leaving line comes right after the extras, so its index equals their count. This also
    // keeps larger indices away from the table accesses below.
    if (row == level->lastItem || row >= ExtrasCount()) {
        GameMenuPop();
        return;
    }
    if (!ShopExtraOwned(row)) {
        PlaySfxByName("MenuNoEntry", nullptr);
        return;
    }
    ShopExtraRow& extra = ShopExtrasTable[row];
    extra.active = !extra.active;
    // Switching row 8 on clears rows 7 and 9. Switching it off touches no other row, so all three
    // can be off.
    if (extra.active && row >= kExtrasExclusiveFirst && row <= kExtrasExclusiveLast)
        for (int other = kExtrasExclusiveFirst; other <= kExtrasExclusiveLast; ++other)
            if (other != row) ShopExtrasTable[other].active = 0;
    MenuSound(level, "MenuSelect");
}

}  // namespace

const GameMenuDef ExtrasMenuRow = {MENU_ID_EXTRAS, nullptr, ExtrasDraw, ExtrasUpdate, nullptr, 0, 0, 0};
