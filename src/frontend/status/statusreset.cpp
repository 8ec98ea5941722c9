// The status screen's results: the reset that collects the two players' results, applies the progress
// awards and builds the item list, the step to the next item, and the exit that chooses the next level.
#include <cstdint>
#include <cstring>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "frontend/status/status.h"
#include "game/objects/levelsave.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"

StatusScreen StatusScreenRecord;

namespace {

constexpr int CHARACTER_TYPES = 133;

// Appends an item; a full list is reported and keeps its end mark.
void Append(StatusScreen& s, uint8_t item) {
    if (s.itemCount >= STATUS_ITEMS_MAX) {
        ZE_ERROR("StatusScreenReset - the item list holds %d items; item %d is left out", STATUS_ITEMS_MAX, item);
        return;
    }
    s.items[s.itemCount++] = item;
    s.items[s.itemCount] = STATUS_END;
}

// The first completion of a chapter: it is marked completed, the next areas open, and the episode's
// completion is tested.
void FirstCompletion(StatusScreen& s, int area) {
    GameState.areas[area].completed = 1;
    s.firstCompletion = 1;
    if (ChapterCompletionHook) ChapterCompletionHook();
    if (s.episode < EPISODE_COUNT && EpisodeChaptersComplete(s.episode))
        s.episodeCompletion = static_cast<uint8_t>(s.episode + 1);
    if (area == 0)
        for (int episode = 1; episode < EPISODE_COUNT; ++episode)
            if (EpisodeTable[episode].count > 0) GameState.areas[EpisodeTable[episode].areas[0]].unlocked = 1;
    if (s.continueOffered && s.nextChapter >= 0) GameState.areas[s.nextChapter].unlocked = 1;
    if (area == 0) {
        Append(s, STATUS_FIRST_COMPLETION);
        GameState.completionMark = 1;
    }
}

// The characters of the chapter that are not yet available join the new-characters list (7 at most).
void NewCharacters(StatusScreen& s, const AreaInfo& info) {
    int joined = 0;
    for (const uint8_t* type = info.characters; type && *type != 0xff && joined < STATUS_NEW_CHARACTERS; ++type) {
        if (*type >= CHARACTER_TYPES || UnlockedCharacterHas(*type)) continue;
        s.newCharacters[joined++] = *type;
    }
    s.newCharacters[joined] = STATUS_END;
    if (joined == 0) return;
    Append(s, STATUS_NEW_CHARACTERS_ITEM);
    Append(s, STATUS_PAUSE_AFTER_NEW);
    StatusPartyHook(1, s.playerType[0], s.playerType[1]);
}

void Awards(StatusScreen& s, int area) {
    AreaProgress& progress = GameState.areas[area];
    s.shownAwards = GameState.awardCount;
    if (s.targetReached && !progress.targetAward) {
        progress.targetAward = 1;
        Append(s, STATUS_TARGET_AWARD);
        if (GameState.awardCount < StatusAwardMaximum()) {
            ++GameState.awardCount;
            s.awardDelta = 1;
            if (GameState.awardCount == StatusAwardMaximum()) {
                GameState.flags |= GAMESTATE_ALL_AWARDS;
                Append(s, STATUS_ALL_AWARDS);
                GameState.completionMark = 2;
            }
        }
    } else if (!s.targetReached && !progress.targetAward && s.coinsCollected > 0.0f) {
        Append(s, STATUS_PERCENT_BAR);
        s.awardDelta = 0;
    }
}

void Pieces(StatusScreen& s, int area) {
    AreaProgress& progress = GameState.areas[area];
    s.zindleFound = HudFoundPieces();
    if (!progress.pieceAward && s.zindleFound > 0 && progress.piecesCollected >= s.zindleTarget) {
        progress.pieceAward = 1;
        s.zindleAward = 1;
    }
    Append(s, STATUS_PIECES);
}

// A player slot's character type, whether a player played it, and its coins.
void PlayerResultTake(StatusScreen& s, int p, int type, bool played, uint32_t collected) {
    s.playerType[p] = type;
    s.playerShown[p] = played ? 1 : 0;
    s.coins[p] = s.levelCoins[p] = collected > INT32_MAX ? INT32_MAX : static_cast<int32_t>(collected);
    ++s.active;
}

// A chapter's outro cut scene, between its last story level and its status level, makes no party of its
// own: the results are the party's as that story level left it, collected at its end for the next level.
void CarriedResultsTake(StatusScreen& s) {
    const PlayerStatus& carried = PlayerStatusArrays;
    for (int p = 0; p < 2; ++p)
        if (carried.type[p] != 0xff) PlayerResultTake(s, p, carried.type[p], carried.playerControlled[p] == 1, carried.collected[p]);
}

}  // namespace

int StatusAwardMaximum() {
    int count = 0;
    for (int area = 0; area < AREA_COUNT; ++area)
        if (area != AREA_BONUS && AreaTable[area].chapterOrder != 255) ++count;
    return count;
}

void StatusPlayerDisplayReset(StatusPlayerDisplay* display) {
    display->scale = 1.0f;
    display->pulse = 0.0f;
    display->counter = 0;
}

void StatusScreenReset(int area, int value) {
    ZeFlowNote("StatusScreenReset", area);
    StatusScreen& s = StatusScreenRecord;
    s = StatusScreen{};
    s.value = value;
    s.area = -1;
    s.nextChapter = -1;
    s.items[0] = STATUS_END;
    s.newCharacters[0] = STATUS_END;
    s.coinTotal = &GameState.coinTotal;
    s.nextThreshold = 5.0f;
    for (StatusPlayerDisplay& display : s.displays) StatusPlayerDisplayReset(&display);

    for (int p = 0; p < 2; ++p) {
        const GameObject* player = PlayerSlots[p];
        s.playerType[p] = -1;
        if (!player) continue;
        PlayerResultTake(s, p, player->typeNumber, (player->stateFlags & GOS_PLAYER) != 0, player->control.collected);
    }
    if (s.active == 0) CarriedResultsTake(s);
    if (s.active != 2) {
        s.active = 0;
        return;
    }

    const AreaInfo* info = AreaInfoGet(area);
    int place = 0;
    const int episode = info ? EpisodeOfArea(area, &place) : -1;
    s.episode = episode >= 0 ? static_cast<uint8_t>(episode) : 0xff;
    s.chapter = episode >= 0 ? static_cast<uint8_t>(place) : 0;
    s.freePlay = FreePlay ? 1 : 0;
    if (info) {
        s.area = static_cast<int8_t>(area);
        s.targetReached = HudTargetReached() ? 1 : 0;
        s.zindleTotal = info->pieceCount;
        s.zindleTarget = info->pieceGoal < info->pieceCount ? info->pieceGoal : info->pieceCount;
    }

    s.coinsCollected = static_cast<float>(s.coins[0]) + static_cast<float>(s.coins[1]);
    const uint32_t target = info ? (FreePlay ? info->freePlayCoinTarget : info->storyCoinTarget) : 0u;
    s.coinTarget = static_cast<float>(target);
    if (s.targetReached) s.percent = 100.0f;
    else if (target == 0) s.percent = 0.0f;  // no target: nothing to divide by
    else s.percent = s.coinsCollected * 100.0f / s.coinTarget > 99.0f ? 99.0f : s.coinsCollected * 100.0f / s.coinTarget;
    if (info && !FreePlay && episode >= 0) {
        const EpisodeRow& row = EpisodeTable[episode];
        if (place + 1 < row.count) s.nextChapter = static_cast<int8_t>(row.areas[place + 1]);
        s.continueOffered = place < row.count - 2 ? 1 : 0;
    }
    if (!info) {
        Append(s, STATUS_COINS);
        for (uint8_t item : {STATUS_CHOICE, STATUS_SAVE_PROMPT, STATUS_SHORT_PAUSE, STATUS_LEAVE}) Append(s, item);
        return;
    }

    for (const int16_t* level = info->levels; level && *level != -1; ++level)
        if (const LevelSaveRecord* record = LevelSaveRecordOf(*level)) GameState.levelWords[*level] = record->progress;

    if (!FreePlay && !GameState.areas[area].completed) FirstCompletion(s, area);
    // The story goes on only into a chapter the data hold: a data set whose story ends before the next
    // chapter (its first level has no scene) goes back to the hub, and the choice offers nothing else.
    const AreaInfo* next = AreaInfoGet(s.nextChapter);
    if (next && !(next->levels && next->levels[0] != -1 && LevelSceneFound(next->levels[0], "StatusScreenReset"))) {
        s.nextChapter = -1;
        s.continueOffered = 0;
    }
    if (area == AREA_BONUS) Append(s, STATUS_ENDING);
    if (s.episodeCompletion) Append(s, static_cast<uint8_t>(STATUS_EPISODE_1 + s.episodeCompletion - 1));
    if (s.firstCompletion && !(info->flags & AREAF_NO_FREE_PLAY)) NewCharacters(s, *info);
    if (area != AREA_BONUS) Awards(s, area);
    Append(s, STATUS_COINS);
    if (area != AREA_BONUS && s.zindleTotal > 0) Pieces(s, area);
    for (uint8_t item : {STATUS_CHOICE, STATUS_SAVE_PROMPT, STATUS_SHORT_PAUSE, STATUS_LEAVE}) Append(s, item);
}

void StatusScreenAdvance(StatusScreen* record) {
    StatusScreen& s = *record;
    const uint8_t item = s.items[s.currentItem];
    if (item == STATUS_END) return;  // the end mark is never passed
    if (item < STATUS_ITEM_CODES) s.seen[item] = 1;
    ++s.currentItem;
    s.doneCount = 0;
    s.phase = 0;
    s.elapsed = s.duration = 0.0f;
    s.choiceState = 0;
}

void StatusScreenExit(int choice) {
    StatusScreen& s = StatusScreenRecord;
    if (s.exited) return;
    s.exited = 1;
    StatusPartyHook(1, s.playerType[0], s.playerType[1]);
    if (s.area == AREA_BONUS) {
        GameState.flags |= GAMESTATE_ENDING_1 | GAMESTATE_ENDING_2;
        RequestLevelChange(LEVEL_CREDITS);
        return;
    }
    const AreaInfo* next = AreaInfoGet(s.nextChapter);
    if (choice == 0 && next && next->levels && next->levels[0] != -1) {
        RequestLevelChange(next->levels[0]);
        ChapterStartFlags[(next->flags & AREAF_ENDING) ? 1 : 0] = 1;
        return;
    }
    RequestLevelChange(LEVEL_HUB);
}

void StatusPartyHook(int mode, int type1, int type2) {
    ZeFlowNote("StatusPartyHook", mode);
    if (mode != 1) return;
    const int types[2] = {type1, type2};
    // A choice's flag carries whether a player played the slot's character: the party character beside a
    // lone player goes on as the party's, not as a second player.
    for (int p = 0; p < 2; ++p) {
        StatusChoices[p] = types[p];
        StatusChoiceFlags[p] = types[p] >= 0 && StatusScreenRecord.playerShown[p] ? 1 : 0;
    }
    StatusCarry = 1;
}

void StatusPlayerDisplaysPulse() {
    for (StatusPlayerDisplay& display : StatusScreenRecord.displays) {
        display.scale = 1.0f + STATUS_PULSE;
        display.pulse = STATUS_PULSE;
    }
}
