// The status screen's sequence: each item of the list runs its timed phases (the percent bar, the coins
// counted into the total, the pieces flying to their panel with their award, new characters, the
// announcements, the choice and the save prompt); either shown player can skip most items with select.
#include <cmath>

#include "actors/creature.h"
#include "actors/playerjoin.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zepad.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"

// The sounds the screen names by role, from the status levels' sound set.
const StatusSoundNames StatusSounds = {"ForceFieldOff", "TurretOn", "Jump", "CrystalHit", "WallLight"};

namespace {

constexpr int PIECE_AWARD_COINS = 50000;
constexpr int SAVE_MENU = 1000;
constexpr float INACTIVE_EXIT = 5.0f;
constexpr float PULSE_RELAX = 4.0f;
// A new character's appearance over its phase is heard before it is seen: a cue 1 s in, the jump sound
// 0.4 s before the phase ends (as the awards and pieces jump before they land), and the brand's clicks
// as it becomes available at the end.
constexpr float CHARACTER_CUE_AT = 1.0f;
constexpr float CHARACTER_JUMP_BEFORE = 0.4f;

// Moves elapsed on by dt; true once it has reached the duration.
bool Wait(StatusScreen& s, float dt) {
    s.elapsed += dt;
    return s.elapsed >= s.duration;
}
// True in the frame in which elapsed passes the mark.
bool Passes(const StatusScreen& s, float before, float mark) { return before < mark && s.elapsed >= mark; }

// A frame of an award's or a piece's flight: elapsed moves on, and 0.1 s before it lands the players'
// displays pulse and "ZD-Panel" plays.
void FlightFrame(StatusScreen& s, float dt) {
    const float before = s.elapsed;
    Wait(s, dt);
    if (Passes(s, before, s.duration - 0.1f)) {
        StatusPlayerDisplaysPulse();
        PlaySfxByName("ZD-Panel", nullptr);
    }
}

void Enter(StatusScreen& s, int phase, float duration) {
    s.phase = static_cast<uint8_t>(phase);
    s.elapsed = 0.0f;
    s.duration = duration;
}

void CoinTotalAdd(StatusScreen& s, int64_t count) {
    if (!s.coinTotal || count <= 0) return;
    const int64_t total = *s.coinTotal + count;
    *s.coinTotal = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

int Pressed(const StatusScreen& s, int player, int bits) {
    const ZePad* pad = PlayerPads[player];
    return s.playerShown[player] && pad && (pad->pressed & bits);
}

void MakeAvailable(int type) {
    GameStateCharacterMakeAvailable(type);
    CharacterListChanged();
}

// The pieces item's start: this visit's pieces are still to fly, the ones found before are shown (never
// below none).
void PiecesStart(StatusScreen& s) {
    const int best = s.area >= 0 ? GameState.areas[s.area].piecesCollected : 0;
    s.zindleToFly = s.zindleFound;
    s.zindleShown = best - s.zindleFound > 0 ? best - s.zindleFound : 0;
    if (s.zindleFound == 0) s.zindleShown = best;
}

// --- Skip ---

// Ends the current item at once; false when it cannot be skipped.
bool Skip(StatusScreen& s, uint8_t item) {
    switch (item) {
        case STATUS_TARGET_AWARD:
            s.shownAwards += s.awardDelta;
            s.awardDelta = 0;
            break;
        case STATUS_PERCENT_BAR:
        case STATUS_FIRST_COMPLETION:
        case STATUS_ALL_AWARDS:
        case STATUS_EPISODE_1:
        case STATUS_EPISODE_1 + 1:
        case STATUS_EPISODE_1 + 2:
            break;
        case STATUS_COINS:
            for (int p = 0; p < 2; ++p) {
                CoinTotalAdd(s, s.coins[p]);
                s.coins[p] = 0;
            }
            break;
        case STATUS_PIECES: {
            if (s.phase == 0) PiecesStart(s);
            s.zindleShown += s.zindleToFly;
            s.zindleToFly = 0;
            const bool paid = s.phase == 6 && s.elapsed >= s.duration;
            if (s.zindleAward && !paid) CoinTotalAdd(s, PIECE_AWARD_COINS);
            break;
        }
        case STATUS_NEW_CHARACTERS_ITEM: {
            const int from = s.phase > 0 ? s.phase - 1 : 0;
            for (int i = from; i < STATUS_NEW_CHARACTERS && s.newCharacters[i] != STATUS_END; ++i)
                MakeAvailable(s.newCharacters[i]);
            StatusScreenAdvance(&s);
            if (s.items[s.currentItem] != STATUS_PAUSE_AFTER_NEW) return true;
            break;
        }
        default:
            return false;
    }
    StatusScreenAdvance(&s);
    return true;
}

// --- Items ---

void PercentBar(StatusScreen& s, uint8_t item, float dt) {
    switch (s.phase) {
        case 0: Enter(s, 1, 1.0f); break;
        case 1:
            if (!Wait(s, dt)) break;
            s.shownPercent = 0.0f;
            s.nextThreshold = 5.0f;
            Enter(s, 2, 3.0f);
            break;
        case 2: {
            const float target = s.targetReached ? 100.0f : (s.percent > 99.0f ? 99.0f : s.percent);
            const bool over = Wait(s, dt);
            s.shownPercent += 100.0f / s.duration * dt;
            if (s.shownPercent > target) {
                s.shownPercent = target;
            } else {
                while (s.shownPercent >= s.nextThreshold) {
                    PlaySfxByName("Status_GoldBarDec", nullptr);
                    s.nextThreshold += 10.0f;
                }
            }
            if (!over) break;
            if (item == STATUS_PERCENT_BAR) {
                PlaySfxByName(StatusSounds.emptyResult, nullptr);
                Enter(s, 6, 1.0f);
            } else {
                PlaySfxByName(StatusSounds.award, nullptr);
                Enter(s, 3, 1.0f);
            }
            break;
        }
        case 3:
            if (!Wait(s, dt)) break;
            Enter(s, s.awardDelta ? 4 : 6, 1.0f);
            break;
        case 4:
            if (!Wait(s, dt)) break;
            PlaySfxByName(StatusSounds.jump, nullptr);
            Enter(s, 5, 0.4f);
            break;
        case 5: {
            if (!s.awardDelta) {
                Enter(s, 6, 3.0f);
                break;
            }
            FlightFrame(s, dt);
            if (StatusAwardFly(s)) Enter(s, 6, 1.0f);
            break;
        }
        default:
            if (Wait(s, dt)) StatusScreenAdvance(&s);
            break;
    }
}

// A player's coins counted into the total: quicker while many are left.
void CountCoins(StatusScreen& s, float dt) {
    int moved = 0;
    s.doneCount = 0;
    for (int p = 0; p < 2; ++p) {
        int32_t& c = s.coins[p];
        if (c > 0) {
            const float rate = c >= 10000 ? 30000.0f : c >= 1000 ? 3000.0f : c >= 100 ? 300.0f : 30.0f;
            int32_t step = static_cast<int32_t>(std::trunc(rate * dt));
            if (step < 1) step = 1;
            if (step > c) step = c;
            c -= step;
            CoinTotalAdd(s, step);
            moved = 1;
        }
        if (c <= 0) ++s.doneCount;
    }
    if (moved) PlaySfxByName("PickupCoin", nullptr);
    if (s.doneCount < 2) return;
    PlaySfxByName(s.levelCoins[0] == 0 && s.levelCoins[1] == 0 ? "MenuNoEntry" : "Shop_BuyCheat", nullptr);
    Enter(s, 3, 1.0f);
}

void Coins(StatusScreen& s, float dt) {
    switch (s.phase) {
        case 0: Enter(s, 1, 1.0f); break;
        case 1:
            if (Wait(s, dt)) Enter(s, 2, 0.0f);
            break;
        case 2: CountCoins(s, dt); break;
        default:
            if (Wait(s, dt)) StatusScreenAdvance(&s);
            break;
    }
}

// The pieces' award test at the end of their flights.
void PieceAwardTest(StatusScreen& s) {
    if (s.zindleAward) {
        Enter(s, 6, 1.0f);
        return;
    }
    PlaySfxByName(StatusSounds.emptyResult, nullptr);
}

void Pieces(StatusScreen& s, float dt) {
    switch (s.phase) {
        case 0:
            PiecesStart(s);
            Enter(s, 1, 1.0f);
            break;
        case 1:
            if (!Wait(s, dt)) break;
            if (s.zindleFound == 0) {
                PlaySfxByName(StatusSounds.emptyResult, nullptr);
                Enter(s, 4, 1.0f);
            } else {
                Enter(s, 2, 0.5f);
            }
            break;
        case 2:
            if (!Wait(s, dt)) break;
            PlaySfxByName(StatusSounds.jump, nullptr);
            Enter(s, 3, 0.4f);
            break;
        case 3: {
            if (s.zindleToFly <= 0) {
                Enter(s, 4, 3.0f);
                PieceAwardTest(s);
                break;
            }
            FlightFrame(s, dt);
            if (!StatusZindleFly(s)) break;
            if (s.zindleShown < s.zindleTarget) {
                Enter(s, 2, 0.5f);
            } else {
                Enter(s, 4, 1.0f);
                PieceAwardTest(s);
            }
            break;
        }
        case 4:
            if (Wait(s, dt)) StatusScreenAdvance(&s);
            break;
        default: {  // 6: the award
            const float before = s.elapsed;
            Wait(s, dt);
            if (Passes(s, before, s.duration)) {
                StatusAwardBurst(s);
                StatusPlayerDisplaysPulse();
                PlaySfxByName("Explode1", nullptr);
                break;
            }
            if (s.elapsed < s.duration) break;
            // The players' displays blink until the coins have arrived.
            for (StatusPlayerDisplay& d : s.displays) d.counter = (ModeFrameCount % 6) < 3 ? 1 : 0;
            if (HudPanelWait(HUDSLOT_SOURCE_COUNTER, 0) == 0) {
                for (StatusPlayerDisplay& d : s.displays) d.counter = 0;
                PlaySfxByName("Shop_BuyCheat", nullptr);
                StatusScreenAdvance(&s);
            }
            break;
        }
    }
}

void NewCharacters(StatusScreen& s, float dt) {
    if (s.phase == 0) {
        if (s.duration == 0.0f) s.duration = 1.0f;
        if (!Wait(s, dt)) return;
        if (s.newCharacters[0] == STATUS_END) {
            PlaySfxByName("MenuNoEntry", nullptr);
            for (StatusPlayerDisplay& d : s.displays) StatusPlayerDisplayReset(&d);
            StatusScreenAdvance(&s);
            return;
        }
        Enter(s, 1, 3.0f);
        return;
    }
    const float before = s.elapsed;
    const bool over = Wait(s, dt);
    if (Passes(s, before, CHARACTER_CUE_AT)) PlaySfxByName(StatusSounds.characterCue, nullptr);
    if (Passes(s, before, s.duration - CHARACTER_JUMP_BEFORE)) PlaySfxByName(StatusSounds.jump, nullptr);
    if (!over) return;
    const int index = s.phase - 1;
    if (index < STATUS_NEW_CHARACTERS && s.newCharacters[index] != STATUS_END) {
        MakeAvailable(s.newCharacters[index]);
        PlaySfxByName("TamoClicks", nullptr);
    }
    if (index + 1 >= STATUS_NEW_CHARACTERS || s.newCharacters[index + 1] == STATUS_END) StatusScreenAdvance(&s);
    else Enter(s, s.phase + 1, 3.0f);
}

// A wait of a fixed length, then the item ends.
void Timed(StatusScreen& s, float duration, float dt) {
    if (s.phase == 0) Enter(s, 1, duration);
    if (Wait(s, dt)) StatusScreenAdvance(&s);
}

void Announcement(StatusScreen& s, float dt) {
    if (s.phase == 0) Enter(s, 1, 4.0f);
    const float before = s.elapsed;
    const bool over = Wait(s, dt);
    if (Passes(s, before, 0.5f)) {
        PlaySfxByName("StatusAward", nullptr);
        StatusPlayerDisplaysPulse();
    }
    if (over) StatusScreenAdvance(&s);
}

void Ending(StatusScreen& s, float dt) {
    if (s.phase == 0) {
        PlaySfxByName(StatusSounds.ending, nullptr);
        Enter(s, 1, 5.0f);
    }
    if (Wait(s, dt)) StatusScreenAdvance(&s);
}

void Choice(StatusScreen& s, float dt) {
    s.elapsed += dt;
    if (s.elapsed < 0.5f) return;
    for (int p = 0; p < 2; ++p) {
        if (!s.playerShown[p]) continue;
        if (Pressed(s, p, ZE_PAD_CROSS)) {
            PlaySfxByName("MenuSelect", nullptr);
            StatusScreenAdvance(&s);
            s.duration = 1.0f;
            return;
        }
        if (s.freePlay || !s.continueOffered) continue;
        if (Pressed(s, p, ZE_PAD_UP) || Pressed(s, p, ZE_PAD_DOWN)) {
            s.choice = Pressed(s, p, ZE_PAD_UP) ? 0 : 1;
            PlaySfxByName("MenuMove", nullptr);
        }
    }
}

void SavePrompt(StatusScreen& s, float dt) {
    switch (s.choiceState) {
        case 0:
            s.choiceState = 1;
            if (!SaveLayerBusy()) {
                GameMenuPush(SAVE_MENU, -1);
                s.choiceState = 3;
            }
            break;
        case 1:
            if (!SaveLayerBusy()) s.choiceState = 3;
            break;
        default:
            if (!Wait(s, dt)) break;
            if (s.choice == 0 && !s.freePlay) StatusScreenExit(0);
            else StatusScreenAdvance(&s);
            break;
    }
}

void Leave(StatusScreen& s, float dt) {
    if (s.phase == 0) Enter(s, 1, 0.6f);
    if (Wait(s, dt)) StatusScreenExit(s.choice);
}

void RunItem(StatusScreen& s, uint8_t item, float dt) {
    switch (item) {
        case STATUS_TARGET_AWARD:
        case STATUS_PERCENT_BAR: PercentBar(s, item, dt); break;
        case STATUS_COINS: Coins(s, dt); break;
        case STATUS_PIECES: Pieces(s, dt); break;
        case STATUS_NEW_CHARACTERS_ITEM: NewCharacters(s, dt); break;
        case STATUS_PAUSE_AFTER_NEW: Timed(s, 1.0f, dt); break;
        case STATUS_FIRST_COMPLETION:
        case STATUS_ALL_AWARDS:
        case STATUS_EPISODE_1:
        case STATUS_EPISODE_1 + 1:
        case STATUS_EPISODE_1 + 2: Announcement(s, dt); break;
        case STATUS_ENDING: Ending(s, dt); break;
        case STATUS_CHOICE: Choice(s, dt); break;
        case STATUS_SAVE_PROMPT: SavePrompt(s, dt); break;
        case STATUS_SHORT_PAUSE:
            if (Wait(s, dt)) {
                StatusScreenAdvance(&s);
                s.duration = 0.1f;
            }
            break;
        case STATUS_LEAVE: Leave(s, dt); break;
        default: StatusScreenAdvance(&s); break;  // an unknown code is passed over
    }
}

}  // namespace

void StatusScreenTick(StatusScreen& s, float dt) {
    for (StatusPlayerDisplay& d : s.displays) {
        if (d.scale > 1.0f) d.scale = d.scale - PULSE_RELAX * dt < 1.0f ? 1.0f : d.scale - PULSE_RELAX * dt;
        else if (d.scale < 1.0f) d.scale = d.scale + PULSE_RELAX * dt > 1.0f ? 1.0f : d.scale + PULSE_RELAX * dt;
    }
    s.modeClock += dt;
    if (!s.active && s.modeClock >= INACTIVE_EXIT) StatusScreenExit(0);
}

void StatusScreenUpdate() {
    StatusScreen& s = StatusScreenRecord;
    const float dt = FrameTime;
    if (!s.objectsFound) {
        StatusRewardObjectsFind();
        s.objectsFound = 1;
    }
    StatusBurstStep(s, dt);
    // Player 2's start asks to join here as it does in play; the screen has no place for them, so the join
    // waits for the next level and its word says so. A player 2 who played the chapter is in already.
    const ZePad* two = ZePadRecord(1);
    if (!s.playerShown[1] && two && (two->pressed & ZE_PAD_START)) PlayerJoinRequest(1);
    const uint8_t item = s.items[s.currentItem];
    if (s.active && item != STATUS_END) {
        const bool locked = s.area == 0 && s.firstCompletion;
        if (!locked && (Pressed(s, 0, ZE_PAD_CROSS) || Pressed(s, 1, ZE_PAD_CROSS)) && Skip(s, item)) return;
        RunItem(s, item, dt);
    }
    StatusScreenTick(s, dt);
}
