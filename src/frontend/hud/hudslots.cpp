// The HUD's panel slots: 64 animated items (collected coins and pieces flying to their counters, texts,
// icons) that move, scale and fade over a duration, credit their count on arrival and free themselves.
#include <cmath>
#include <cstring>

#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "engine/core/zeerror.h"
#include "engine/render/zetext.h"
#include "engine/scene/zespecial2d.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/status/status.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"

namespace {

constexpr float ARRIVAL_BUMP = 1.5f;  // seconds of a counter's bump and of the coin panel's showing
constexpr float PIECE_BUMP = 2.0f;
constexpr float PIECE_RUMBLE = 0.6f;
constexpr float PIECE_JUDDER = -0.2f;
constexpr int STATUS_COIN_EFFECT = 57;

HudPanelSlot s_slots[HUD_PANEL_SLOTS];
int s_slotsEnd;  // one past the highest slot taken: the per-frame walks stop there
int s_fullReportedLevel = -1;  // the level whose full slots were reported

GameObject* PlayerCharacter(int player) { return player == 0 || player == 1 ? PlayerSlots[player] : nullptr; }

// The game's coin total rises by count, stopping at its largest value instead of wrapping.
void CoinTotalAdd(uint32_t count) {
    // Summed in 64 bits so the clamp sees the true value: 2147483640 plus 10 gives 2147483650,
    // which is stored as 2147483647.
    const int64_t total = static_cast<int64_t>(GameState.coinTotal) + count;
    GameState.coinTotal = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// What a slot does when it reaches its end: credits its count to a player's counter or to the coin total,
// or a piece to the piece panel. Quiet: no sound, rumble or judder (the slots emptied at a mode start).
void Arrive(const HudPanelSlot& slot, bool quiet = false) {
    // A count is credited only for player 0 or 1; with any other player number it is dropped
    // without a sound.
    if (slot.count > 0 && (slot.player == 0 || slot.player == 1)) {
        if (!HudCountsToTotal()) {
            if (GameObject* character = PlayerCharacter(slot.player)) {
                character->control.collected += slot.count;
                // Kind -1 is a text item and has no icon, so the counter keeps the one it showed
                // before.
                if (slot.kind != -1) character->control.counterIcon = slot.kind;
                character->control.counterBump = ARRIVAL_BUMP;
            }
            HudCounters.coinShow = ARRIVAL_BUMP;
        } else {
            // Only the coin kinds 220, 224 and 228 pass, the multiple-of-four test rejecting the
            // numbers between them. They map to hub icons 217, 218 and 219: for 224, (224 - 220) /
            // 4 = 1 gives 218.
            if (slot.kind >= HUD_SLOT_COIN_GOLD && slot.kind <= HUD_SLOT_COIN_BIG && (slot.kind - HUD_SLOT_COIN_GOLD) % 4 == 0)
                HudCounters.hubIcon[slot.player] = HUD_SLOT_HUB_COIN_GOLD + (slot.kind - HUD_SLOT_COIN_GOLD) / 4;
            CoinTotalAdd(slot.count);
            HudCounters.hubBump = ARRIVAL_BUMP;
            if (LevelIsStatus(CurrentLevel)) StatusPlayerDisplaysPulse();
        }
        if (!quiet) PlaySfxByName("Counter", nullptr);
    }
    if (slot.kind == HUD_SLOT_PIECE) {
        HudCounters.pieceBump = PIECE_BUMP;
        const AreaInfo* area = AreaInfoGet(CurrentArea);
        // The shown number climbs one per arriving piece but stops at what the area has recorded
        // as collected, so it cannot run ahead of that record.
        if (area && area->pieceCount > 0 && HudCounters.piecesFound < AreaPiecesCollected(CurrentArea))
            ++HudCounters.piecesFound;
        if (quiet) return;
        PlaySfxByName("ZD-Panel", nullptr);
        PadRumbleAllPlayers(PIECE_RUMBLE, 0.0f);
        GameCameraJudder(GameCamera, PIECE_JUDDER, 0, 0);
    }
}

// Runs the slot's action and callback, then frees it. The slot stays active until both have
// returned, so a HudPanelSlotAdd made from inside them cannot overwrite it while it is still being
// read.
void Complete(HudPanelSlot& slot) {
    if (slot.action == HUDSLOT_END_LEVEL) LevelEndPickNext();
    else if (slot.action >= 0) CutScenePlay(slot.action);
    if (slot.onDone) slot.onDone(&slot);
    slot.active = 0;
}

// The end x of a slot that follows its player's counter.
void FollowCounter(HudPanelSlot& slot) {
    if (slot.source == HUDSLOT_SOURCE_COUNTER && (slot.player == 0 || slot.player == 1))
        slot.end.x = HudCounterX(slot.player);
}

// From 0 at the start to 1 at the end; a duration of 0 counts as fully run instead of dividing by
// zero.
float Progress(const HudPanelSlot& slot) { return slot.duration > 0.0f ? slot.timer / slot.duration : 1.0f; }

}  // namespace

// Maps progress 0 to 1 onto a curve; the first matching flag wins, and without one it is linear.
// At k = 0.5 ease-in gives about 0.29, ease-out 0.71, rise-fall 1 and fall-rise 0. Rise-fall ends
// back at 0, so a slot using it finishes where it started.
float HudSlotEase(uint16_t flags, float k) {
    constexpr float QUARTER = 1.5707964f, HALF = 3.1415927f;
    if (flags & HUDSLOT_EASE_IN) return 1.0f - std::cos(k * QUARTER);
    if (flags & HUDSLOT_EASE_OUT) return std::sin(k * QUARTER);
    if (flags & HUDSLOT_RISE_FALL) return std::sin(k * HALF);
    if (flags & HUDSLOT_FALL_RISE) return 1.0f - std::sin(k * HALF);
    return k;
}

// Stays at the full 128 for the first half, then falls in a straight line to 0: k = 0.75 gives 64.
float HudSlotFadeAlpha(float k) {
    const float over = k - 0.5f > 0.0f ? k - 0.5f : 0.0f;
    return (1.0f - over * 2.0f) * 128.0f;
}

HudPanelSlot* HudPanelSlots() { return s_slots; }

// Copies the request into the lowest free slot and returns its index, or -1 when none is free. A
// text pointer is copied as a pointer, so its string must outlive the slot.
int HudPanelSlotAdd(const HudPanelSlot& request) {
    for (int i = 0; i < HUD_PANEL_SLOTS; ++i) {
        HudPanelSlot& slot = s_slots[i];
        if (slot.active) continue;
        slot = request;
        // Forces a terminator, since the draw step prints this buffer as a string when no text
        // pointer is set.
        slot.inlineText[sizeof slot.inlineText - 1] = 0;
        slot.current = slot.start;
        slot.currentScale = slot.startScale;
        slot.timer = 0.0f;
        slot.active = 1;
        slot.done = 0;
        if (i >= s_slotsEnd) s_slotsEnd = i + 1;
        return i;
    }
    // No slot is free: what the request carries is credited at once rather than lost.
    if (s_fullReportedLevel != CurrentLevel) {
        s_fullReportedLevel = CurrentLevel;
        ZE_WARNING("HudPanelSlotAdd - all %d panel slots are busy; a count is credited at once", HUD_PANEL_SLOTS);
    }
    // Only the credit happens here; the request's action and onDone do not run.
    Arrive(request);
    return -1;
}

// Counts the slots still held for a source and player, including those waiting out a delay and
// those arrived but not yet completed.
int HudPanelWait(int source, int player) {
    int busy = 0;
    for (int i = 0; i < s_slotsEnd; ++i) {
        const HudPanelSlot& slot = s_slots[i];
        if (slot.active && slot.source == source && slot.player == player) ++busy;
    }
    return busy;
}

void HudPanelSlotsFlush() {
    for (HudPanelSlot& slot : s_slots) {
        // A done slot was credited when it arrived, so crediting it again would count it twice.
        // Actions and callbacks are not run for flushed slots.
        if (slot.active && !slot.done) Arrive(slot, true);
        slot = HudPanelSlot{};
    }
    s_slotsEnd = 0;
}

// A slot waits out its delay, runs, and is credited in the step that marks it done; the next step
// completes it. Its final pose therefore stays drawable until that next step.
void HudPanelSlotsUpdate() {
    const float dt = FrameTime;
    const bool statusLevel = LevelIsStatus(CurrentLevel);
    // The end is read again each pass: a completion may take a slot further on.
    for (int i = 0; i < s_slotsEnd; ++i) {
        HudPanelSlot& slot = s_slots[i];
        if (!slot.active) continue;
        if (slot.done) {
            Complete(slot);
            continue;
        }
        // Skips the delay and the movement: credited in this step, completed in the next.
        if (slot.flags & HUDSLOT_INSTANT) {
            slot.timer = slot.duration = 1.0f;
            slot.done = 1;
            Arrive(slot);
            continue;
        }
        if (slot.delay > 0.0f) {
            // The step that ends the delay does not advance the timer, and any overshoot is
            // discarded. A delay of 0.05 with steps of 0.03 ends in the second step, and movement
            // begins in the third.
            slot.delay -= dt;
            if (slot.delay <= 0.0f) {
                if (SlotDelayHook != 0.0f) SlotDelayHook = 1.0f;
                else if (statusLevel && slot.kind == HUD_SLOT_COIN_BIG && WorldInfo)
                    EffectSpawn(WorldInfo->effects, STATUS_COIN_EFFECT, &slot.start);
            }
            continue;
        }
        if (slot.timer < slot.duration) {
            slot.timer += dt;
            if (slot.timer >= slot.duration) {
                // Clamped so that progress is exactly 1 and the pose does not overshoot its end.
                slot.timer = slot.duration;
                slot.done = 1;
                Arrive(slot);
            }
        }
        FollowCounter(slot);
        const float k = Progress(slot);
        const float e = HudSlotEase(slot.flags, k);
        if (slot.flags & HUDSLOT_MOVE) {
            slot.current.x = slot.start.x + (slot.end.x - slot.start.x) * e;
            slot.current.y = slot.start.y + (slot.end.y - slot.start.y) * e;
            slot.current.z = slot.start.z + (slot.end.z - slot.start.z) * e;
        }
        if (slot.flags & HUDSLOT_SCALE) slot.currentScale = slot.startScale + e * (slot.endScale - slot.startScale);
        if (slot.flags & HUDSLOT_FADE_OUT) slot.alpha = static_cast<uint8_t>(HudSlotFadeAlpha(k));
        // Runs after the pose is computed, so the callback can override position, scale or alpha
        // for this frame.
        if (slot.update) slot.update(&slot);
    }
    while (s_slotsEnd > 0 && !s_slots[s_slotsEnd - 1].active) --s_slotsEnd;
}

void HudPanelSlotsDraw() {
    for (int i = 0; i < s_slotsEnd; ++i) {
        HudPanelSlot& slot = s_slots[i];
        if (!slot.active || slot.hidden || slot.delay > 0.0f) continue;
        FollowCounter(slot);
        const float e = HudSlotEase(slot.flags, Progress(slot));
        // Drawing starts from drawStart and works out its own path; the position HUDSLOT_MOVE
        // keeps in current is not read here.
        ZeVec3 at = slot.drawStart;
        if (slot.flags & HUDSLOT_DRAW_MOVE) {
            at.x += (slot.end.x - at.x) * e;
            at.y += (slot.end.y - at.y) * e;
            at.z += (slot.end.z - at.z) * e;
        }
        // Compared with the whole mask, so all of its bits must be set.
        const bool alternative = (slot.flags & HUDSLOT_ALT_SCALE) == HUDSLOT_ALT_SCALE;
        float scale = alternative ? slot.altScale : slot.currentScale;
        // Eases on from the scale chosen above. With HUDSLOT_SCALE also set the easing applies
        // twice: from 1 to 2 at e = 0.5, currentScale is 1.5 and the drawn scale 1.75.
        if (slot.flags & HUDSLOT_DRAW_SCALE) scale += (slot.endScale - scale) * e;
        // Added after the easing, so the offsets shift the whole path, its end included.
        at.x += slot.offsetX;
        at.z += slot.offsetZ;
        switch (slot.kind) {
            case -1:
                ZeTextPrint(slot.text ? slot.text : slot.inlineText, at.x, at.y, at.z, scale, scale, 0.0f, slot.align,
                            slot.textRed, slot.textGreen, slot.textBlue, slot.alpha);
                break;
            case HUD_SLOT_COIN_GOLD:
            case HUD_SLOT_COIN_BLUE:
            case HUD_SLOT_COIN_BIG:
            case HUD_SLOT_PIECE:
            case HUD_SLOT_EXTRA:
                // The slot's alpha is not passed here, so HUDSLOT_FADE_OUT does not fade these
                // kinds.
                HudIconDrawTinted(at.x, at.y, at.z, scale, scale, scale, slot.red, slot.green, slot.blue,
                                  GameSpecialSlot(slot.kind), ZE_SPECIAL2D_TINTED);
                break;
            default:
                // The alpha byte is opaque at 128 and counts only with HUDSLOT_ALPHA_BYTE; without
                // that flag the icon draws at full opacity even while a fade lowers the byte.
                StatusPortraitDraw(at.x, at.y, at.z, scale, scale, scale, slot.red, slot.green, slot.blue,
                                   GameSpecialSlot(slot.kind), ZE_SPECIAL2D_TINTED,
                                   slot.flags & HUDSLOT_ALPHA_BYTE ? static_cast<float>(slot.alpha) / 128.0f : 1.0f);
                break;
        }
    }
}
