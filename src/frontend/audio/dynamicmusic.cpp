// The level's music choice: which piece a level plays, when the story levels switch between their quiet
// and action pieces, and the special levels' own rules.
#include "frontend/audio/dynamicmusic.h"

#include "actors/gameobject.h"
#include "frontend/audio/music.h"
#include "frontend/menus/options.h"
#include "game/world/gameflow.h"

// Each row pairs a quiet piece with its action piece, then gives a cue count and that many start
// times for the action piece. DynamicChoice wraps its index at the count, so the count must match
// the times listed. The row of -1 ends the search in DynamicMusicReset and must stay last.
const DynamicMusicRow DynamicMusicTable[DYNAMIC_MUSIC_ROWS + 1] = {
    {14, 16, 4, {0.0f, 18.47f, 33.9f, 60.85f}},
    {20, 22, 5, {0.0f, 35.18f, 67.56f, 92.76f, 115.08f}},
    {26, 28, 5, {0.0f, 32.82f, 67.56f, 95.47f, 111.04f}},
    {36, 38, 4, {0.0f, 20.06f, 45.68f, 68.92f}},
    {42, 44, 5, {0.0f, 38.46f, 72.21f, 118.5f, 130.68f}},
    {48, 50, 5, {0.0f, 42.67f, 84.22f, 135.17f, 154.13f}},
    {54, 56, 5, {0.0f, 42.67f, 84.22f, 135.17f, 154.13f}},
    {62, 64, 3, {0.0f, 32.42f, 56.74f}},
    {76, 78, 4, {0.0f, 14.54f, 60.65f, 79.57f}},
    {86, 88, 3, {0.0f, 32.5f, 49.1f}},
    {96, 98, 4, {0.0f, 35.66f, 74.0f, 120.37f}},
    {102, 104, 3, {0.0f, 21.4f, 61.9f}},
    {112, 114, 4, {0.0f, 16.16f, 31.1f, 45.42f}},
    {-1, -1, 0, {}},
};

// Pairs a music piece with the ambience played in its place while the music option is off.
// Searches take the first match and stop at the -1 row.
const AmbienceRow AmbienceTable[AMBIENCE_ROWS + 1] = {
    {4, 6},   {8, 10},   {14, 18},   {20, 24},   {22, 24},   {26, 30},   {32, 34}, {36, 40}, {42, 46},
    {48, 52}, {54, 58},  {50, 52},   {56, 58},   {62, 66},   {68, 70},   {72, 74}, {76, 80}, {86, 90},
    {92, 94}, {96, 100}, {102, 106}, {108, 110}, {112, 116}, {114, 116}, {-1, -1},
};

// The sixth value is cachedOption: it starts at 1, so MusicOptionChanged does nothing until
// MusicOption differs from 1.
DynamicMusicLevelState DynamicMusicLevel = {-1, -1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

namespace {

DynamicMusicLevelState& L = DynamicMusicLevel;
DynamicMusicQuery s_query;

constexpr float kFightDistance = 3.0f;

// With no query set every test answers 0, so each level rule takes its "no" branch.
int Query(int test) { return s_query ? s_query(test) : 0; }

int Playing(int piece) { return MusicCurrentPiece() == piece; }

int LevelNumber() { return WorldInfo ? WorldInfo->levelNumber : -1; }

// An opponent3 is enough at any distance. Otherwise the nearest opponent must be alive and closer
// than 3 units; squared distances are compared, so an offset of (2, 2, 0) gives 8 < 9 and counts,
// while (3, 0, 0) gives 9 and does not.
int PlayerFights(const GameObject* player) {
    if (!player) return 0;
    if (player->ai.opponent3) return 1;
    const GameObject* nearest = player->ai.nearestOpponent;
    if (!nearest || nearest->lifeState != LIFE_ALIVE) return 0;
    const float dx = nearest->pos.x - player->pos.x, dy = nearest->pos.y - player->pos.y,
                dz = nearest->pos.z - player->pos.z;
    return dx * dx + dy * dy + dz * dz < kFightDistance * kFightDistance;
}

// The dynamic choice on the level's row: the action piece entered at the next cue, or the quiet piece.
void DynamicChoice(int action, int withCues) {
    // Callers must have checked that dynamicRow is not negative.
    const DynamicMusicRow& row = DynamicMusicTable[L.dynamicRow];
    if (action) {
        if (withCues) MusicSetStartTime(row.cues[L.cueIndex]);
        MusicPlayNowEx(row.action, 1);
        MusicStart(row.quiet);
        // Successive fights enter the action piece at successive cues: with four cues, index 3 is
        // followed by 0.
        if (withCues) L.cueIndex = (L.cueIndex + 1) % row.cueCount;
    } else {
        MusicPlayNowEx(row.quiet, 1);
        MusicStart(row.action);
    }
    L.lastAction = action;
    L.chosen = 1;
}

// Levels whose music follows rules of their own rather than the quiet and action switch.
int LevelHasOwnRule(int level) {
    switch (level) {
        case 27:
        case 28:
        case 29:
        case 47:
        case 48:
        case 54:
        case 55:
        case 66:
        case 76:
        case 77:
        case 86:
        case 88:
        case LEVEL_HUB: return 1;
        default: return 0;
    }
}

// Counts the calls since the progress query last answered yes, stopping at
// DYNAMIC_MUSIC_LEVEL54_STEPS. Below that limit the level uses pieces 54 and 56, or 58 with the
// option off; at the limit it uses 48 and 50, or 52. One yes sets the count back to 0 and returns
// the level to the first group.
int Level54() {
    L.level54Steps = Query(DYNAMIC_MUSIC_LEVEL54_PROGRESS)          ? 0
                     : L.level54Steps < DYNAMIC_MUSIC_LEVEL54_STEPS ? L.level54Steps + 1
                                                                    : L.level54Steps;
    if (L.level54Steps < DYNAMIC_MUSIC_LEVEL54_STEPS) {
        // Testing every piece of the group keeps a piece that is already playing from being
        // restarted on each call.
        if (!Playing(54) && !Playing(56) && !Playing(58) && L.level54Music) {
            if (MusicOption) {
                MusicPlayNowEx(54, 1);
                MusicStart(56);
            } else {
                MusicPlayNowEx(58, 1);
            }
        }
    } else if (!Playing(48) && !Playing(50) && !Playing(52)) {
        if (MusicOption) {
            MusicPlayNowEx(48, 1);
            MusicStart(50);
        } else {
            MusicPlayNowEx(52, 1);
        }
    }
    return 0;
}

// While the phase query holds, this rule sets the action itself and returns 1. The action query
// counts only once phaseStarted is set, which waits for piece 54 to be playing steadily.
int Level55() {
    if (!MusicOption) return 0;
    if (Query(DYNAMIC_MUSIC_LEVEL55_PHASE)) {
        L.chosen = 1;
        if (Query(DYNAMIC_MUSIC_LEVEL55_ACTION) && L.phaseStarted) {
            L.action = 1;
            return 1;
        }
        L.action = 0;
        if (MusicCurrentState() == MUSIC_STEADY && Playing(54) && !L.phaseStarted) {
            MusicRefresh();
            MusicStart(60);
            L.phaseStarted = 1;
        }
        return 1;
    }
    // The first call after the phase ends goes back to the normal quiet and action pair, chosen by
    // a fresh fight test. Clearing phaseStarted makes this happen once.
    if (L.phaseStarted) {
        L.action = DynamicMusicActionTest();
        MusicRefresh();
        if (L.dynamicRow >= 0) DynamicChoice(L.action, 1);
        L.phaseStarted = 0;
    }
    return 0;
}

// A marker of -1 is a latch: after a player has dropped below height -0.9 and piece 64 was played,
// later calls return at once instead of playing it again.
int Level66() {
    if (L.marker == -1) return 1;
    if (!MusicOption) return 0;
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (player && (player->stateFlags & GOS_PLAYER) && player->pos.y < -0.9f) {
            L.marker = -1;
            MusicSetStartTime(0.0f);
            MusicPlayNowEx(64, 1);
            return 1;
        }
    }
    return 0;
}

// Either piece of a pair counts as playing, so a changed option is not acted on here;
// OptionChangedPlay does that.
int Hub() {
    if (Query(DYNAMIC_MUSIC_HUB_OUTSIDE)) {
        if (!Playing(8) && !Playing(10)) MusicPlayNowEx(MusicOption ? 8 : 10, 1);
    } else if (!Playing(4) && !Playing(6)) {
        MusicPlayNowEx(MusicOption ? 4 : 6, 1);
    }
    return 0;
}

int StartingState() {
    const int state = MusicCurrentState();
    return state == MUSIC_START || state == MUSIC_START_READY;
}

// The pieces the option chooses between on the levels with rules of their own, and on the others.
void OptionChangedPlay(int level) {
    if (level == LEVEL_HUB) {
        const int outside = Query(DYNAMIC_MUSIC_HUB_OUTSIDE);
        MusicPlayNow(outside ? (MusicOption ? 8 : 10) : (MusicOption ? 4 : 6), 0);
        MusicRefresh();
        return;
    }
    if (level == 54) {
        // The same limit as in Level54, so changing the option stays within the group the level
        // has reached.
        const int late = L.level54Steps >= DYNAMIC_MUSIC_LEVEL54_STEPS;
        MusicPlayNow(late ? (MusicOption ? 48 : 52) : (MusicOption ? 54 : 58), 0);
        if (MusicOption) MusicStart(late ? 50 : 56);
        return;
    }
    if (level == 86) {
        MusicPlayNow(MusicOption ? 82 : 84, 0);
        MusicRefresh();
        return;
    }
    if (L.ambienceRow < 0) return;
    // For a level whose music is 14, the option on plays 14 or 16 depending on the action, and the
    // option off plays 18.
    if (MusicOption && L.dynamicRow >= 0) {
        const DynamicMusicRow& row = DynamicMusicTable[L.dynamicRow];
        MusicPlayNow(L.action ? row.action : row.quiet, 0);
        MusicStart(L.action ? row.quiet : row.action);
        return;
    }
    const AmbienceRow& row = AmbienceTable[L.ambienceRow];
    MusicPlayNow(MusicOption ? row.music : row.ambience, 0);
    MusicRefresh();
}

}  // namespace

void DynamicMusicQuerySet(DynamicMusicQuery query) { s_query = query; }

int DynamicMusicActionTest() { return PlayerFights(PlayerSlots[0]) || PlayerFights(PlayerSlots[1]); }

int DynamicMusicUpdate() {
    const int level = LevelNumber();
    switch (level) {
        case 27:
        case 28:
        case 29:
            if (!StartingState() && MusicCurrentState() != MUSIC_START_HELD) {
                static const int kEventPieces[4] = {140, 138, 136, 142};
                const int event = Query(DYNAMIC_MUSIC_RACE_EVENT);
                // Events 1 to 3 pick their own entry and anything else takes entry 0: event 2
                // gives 136, event 7 gives 140.
                MusicStart(kEventPieces[event >= 1 && event <= 3 ? event : 0]);
            }
            return 0;
        case 47:
            if (L.marker == -1) return 1;
            // Applies only once the action piece was the last choice: more than one opponent left,
            // or the flag, holds the action, and exactly one left turns it quiet.
            if (L.lastAction) {
                const int left = Query(DYNAMIC_MUSIC_OPPONENTS_LEFT);
                if (left > 1 || L.flag) {
                    L.action = 1;
                    return 1;
                }
                if (left == 1) {
                    L.action = 0;
                    return 1;
                }
            }
            return 0;
        case 48: L.action = 0; return 1;
        case 54: return Level54();
        case 55: return Level55();
        case 66: return Level66();
        case 76:
        case 77:
            if (!StartingState()) MusicStart(188);
            return 0;
        case 86:
            if (!StartingState()) {
                MusicStart(202);
            } else if (L.flag) {
                MusicRefresh();
                Query(DYNAMIC_MUSIC_LEVEL86_HOOK);
                MusicStart(MusicOption ? 82 : 84);
            }
            return 0;
        case 88:
            if (L.marker == -1) return 1;
            if (L.flag) {
                L.action = 1;
                return 1;
            }
            return 0;
        case LEVEL_HUB: return Hub();
        default: return 0;
    }
}

// The action is recorded even when no switch can be made now, because OptionChangedPlay reads it.
void DynamicMusicActionApply(int action) {
    L.action = action;
    if (L.dynamicRow < 0 || LevelHasOwnRule(LevelNumber()) || !MusicOption) return;
    const MusicStateRecord& music = MusicState;
    if (music.state != MUSIC_STEADY || music.settle <= MUSIC_SETTLE_FRAMES) return;
    // lastAction changes only when a switch is really made, so a change that arrives while the
    // music is still settling is made on a later call if it still holds.
    if (action != L.lastAction) DynamicChoice(action, 1);
}

void DynamicMusicFightStep() {
    if (L.dynamicRow < 0) return;
    DynamicMusicActionApply(DynamicMusicActionTest());
}

// Clears the level's state but carries cachedOption over, since it follows the player's option and
// not the level. Music word 14 finds dynamic row 0 and ambience row 2; with no level info or a
// negative word both searches are skipped.
void DynamicMusicReset() {
    const int32_t cachedOption = L.cachedOption;
    L = DynamicMusicLevelState{-1, -1, 0, 0, 0, cachedOption, 0, 0, 0, 0, 0, 0, 0};
    const LevelInfo* info = WorldInfo ? WorldInfo->levelInfo : nullptr;
    const int word = info ? info->music[0] : -1;
    if (word < 0) return;
    for (int row = 0; DynamicMusicTable[row].quiet != -1; ++row)
        if (DynamicMusicTable[row].quiet == word) {
            L.dynamicRow = row;
            break;
        }
    for (int row = 0; AmbienceTable[row].music != -1; ++row)
        if (AmbienceTable[row].music == word) {
            L.ambienceRow = row;
            break;
        }
}

void MusicOptionChanged() {
    if (MusicOption == L.cachedOption) return;
    MusicRefresh();
    int action = DynamicMusicActionTest();
    if (!action) action = L.fighting;
    // Must be set before OptionChangedPlay, which picks the quiet or action piece from it.
    L.action = action;
    OptionChangedPlay(LevelNumber());
    L.cachedOption = MusicOption;
    // The next action entry uses the second cue; every row has at least three, so index 1 is
    // valid.
    L.cueIndex = 1;
    // Matches the piece just played, so DynamicMusicActionApply does not switch again for the same
    // action.
    L.lastAction = action;
}

// Swaps the level's own music for its ambience when the option is off, as 14 becomes 18; any other
// piece is returned unchanged.
int DynamicMusicLevelPiece(int word) {
    if (!MusicOption && L.ambienceRow >= 0 && AmbienceTable[L.ambienceRow].music == word)
        return AmbienceTable[L.ambienceRow].ambience;
    return word;
}
