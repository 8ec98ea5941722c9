// The party the hub and free play start with: the characters the players carry in, else, in a game started
// from the titles (a loaded one), the party of its last completed story chapter, as that chapter's status
// screen carries it into the hub, else the first character the player has; in free play the two players'
// chosen characters and the chapter's free-play cast. A story chapter in story play starts with its own.
// Nobody carries a craft out of a vehicle level into a level with a party of its own.
#include "actors/creature.h"
#include "actors/craft.h"
#include "engine/core/zeflow.h"
#include "game/config/chartype.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"

namespace {
bool TypeValid(int type) { return type >= 0 && type < CHARACTER_TYPE_COUNT; }

// The story chapter completed with the highest order whose party holds a character the player has: its
// first two such characters into types. -> how many (0 when no completed chapter has one).
int CompletedChapterParty(int types[2]) {
    int best = -1, count = 0;
    for (int area = 0; area < AREA_COUNT; ++area) {
        const AreaInfo* info = AreaInfoGet(area);
        if (!info || !GameState.areas[area].completed || info->chapterOrder == 0xff) continue;
        if (best >= 0 && info->chapterOrder <= AreaInfoGet(best)->chapterOrder) continue;
        int found = 0, party[2];
        for (const uint8_t* type = info->characters; type && *type != 0xff && found < 2; ++type)
            if (TypeValid(*type) && UnlockedCharacterHas(*type)) party[found++] = *type;
        if (found == 0) continue;
        best = area, count = found;
        types[0] = party[0], types[1] = found > 1 ? party[1] : -1;
    }
    return count;
}

constexpr uint32_t VEHICLE_LEVEL_FLAGS =
    LEVELF_VEHICLE_1 | LEVELF_VEHICLE_2 | LEVELF_VEHICLE_3 | LEVELF_VEHICLE_4 | LEVELF_VEHICLE_5;

// No party is carried: the next level with a party makes its own. A second player who played goes on
// playing: the flag outlasts the levels without a party between.
void PartyDrop() {
    if (PlayerStatusArrays.playerControlled[1] == 1) CarriedPlayerFlags[1] |= 1;
    for (int32_t& type : CarriedPlayerBytes) type = -1;
    PlayerStatusClearFrom(0);
}
}  // namespace

void HubPartySetup() {
    ZeFlowNote("HubPartySetup");
    for (int i = 0; i < 8; ++i)
        if (TypeValid(CarriedPlayerBytes[i])) return;
    for (int i = 0; i < PLAYER_STATUS_SLOTS; ++i)
        if (TypeValid(PlayerStatusArrays.type[i])) return;
    // Player 1 plays the first; the second goes along as the party's.
    int types[2];
    const int count = PreviousLevel == LEVEL_TITLES ? CompletedChapterParty(types) : 0;
    if (count > 0) {
        for (int i = 0; i < count; ++i) CarriedPlayerBytes[i] = types[i], CarriedPlayerFlags[i] = i == 0 ? 1 : 0;
        return;
    }
    if (UnlockedCharacterCount > 0) CarriedPlayerBytes[0] = UnlockedCharacters[0];
}

void FreePlayPartyChoose(int a, int b, int area, int) {
    ZeFlowNote("FreePlayPartyChoose", area);
    const int chosen[2] = {TypeValid(a) ? a : FreePlayChoice[0], TypeValid(b) ? b : FreePlayChoice[1]};
    if (!TypeValid(chosen[0]) && !TypeValid(chosen[1])) return;
    int count = 0;
    int types[8];
    for (int type : chosen)
        if (TypeValid(type)) types[count++] = type;
    const AreaInfo* row = AreaInfoGet(area);
    for (const uint8_t* pair = row ? row->freePlayCast : nullptr; pair && pair[0] != 255 && count < 8; pair += 2) {
        bool taken = false;
        for (int i = 0; i < count; ++i) taken |= types[i] == pair[0];
        if (!taken && TypeValid(pair[0])) types[count++] = pair[0];
    }
    // Player 1 plays the first; player 2 the second only when they chose one (the cast after them goes along
    // as the party's).
    for (int i = 0; i < 8; ++i) {
        CarriedPlayerBytes[i] = i < count ? types[i] : -1;
        CarriedPlayerFlags[i] = i < count && (i == 0 || (i == 1 && TypeValid(chosen[0]) && TypeValid(chosen[1]))) ? 1 : 0;
    }
}

void StoryChapterPartyTake() {
    ZeFlowNote("StoryChapterPartyTake");
    PartyDrop();
}

void PartyCraftLeave(int level) {
    const LevelInfo* info = LevelInfoGet(level);
    if (info && (info->flags & VEHICLE_LEVEL_FLAGS)) return;
    // A level that makes no party (a cut scene, a status screen) passes the party's results on as they are:
    // a chapter's outro keeps the craft's for its status screen, and the next level with a party leaves
    // the craft behind.
    if ((info && (info->flags & LEVELF_CUT_SCENE)) || LevelIsStatus(level)) return;
    bool craft = false;
    for (int32_t type : CarriedPlayerBytes) craft |= CharacterTypeIsCraft(type) != 0;
    for (uint8_t type : PlayerStatusArrays.type) craft |= CharacterTypeIsCraft(type) != 0;
    if (!craft) return;
    ZeFlowNote("PartyCraftLeave", level);
    PartyDrop();
}
