// Event sounds and level sound sets.
#include "frontend/audio/gamesounds.h"

#include <array>
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/scene/apiobject.h"
#include "frontend/audio/audio.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

// Expanded from the same GAME_SOUND_NAMES list as the GameSound enum, so a sound's enum value is
// always its index here. The text is what gets looked up and may differ from the identifier:
// LandHard is found as "FS_JLandM".
const char* const GameSoundNames[GAME_SOUND_COUNT] = {
#define GAME_SOUND_TEXT(id, text) text,
    GAME_SOUND_NAMES(GAME_SOUND_TEXT)
#undef GAME_SOUND_TEXT
};

namespace {

#define S(id) GAME_SOUND_##id

// A view of a constant array, owning nothing. A zeroed one has count 0, so ListAppendNames adds
// nothing for it.
struct SoundList {
    const GameSound* names;
    int count;
};

// Takes the length from the array's type, so adding a sound to a set needs no count changed. Only
// the pointer is kept, so the array must outlive the list, as the namespace-level tables here do.
template <size_t N>
constexpr SoundList List(const GameSound (&names)[N]) {
    return SoundList{names, static_cast<int>(N)};
}

// The status-screen levels' sounds, and the breathing loop of level 122.
constexpr GameSound kStatusSounds[] = {S(StatusAward),  S(StatusRank), S(TurretOn),  S(ForceFieldOff),
                                       S(CollectPanel), S(CrystalHit), S(WallLight), S(BrandClicks),
                                       S(ShopBuy),      S(Explode1),   S(Jump),      S(PickupCoin)};
constexpr GameSound kStatusBreathing[] = {S(BreathLoop)};
constexpr int kBreathingLevel = 122;

// By level kind (the area number), kinds 3 to 16.
constexpr GameSound kRaceSounds[] = {S(RaiderBlast),   S(RaiderHit),         S(RacerEngine1),    S(RacerEngine2),
                                     S(RacerEngine3),  S(RacerEnginePlayer), S(RacerStartUp1),   S(RacerStartUp2),
                                     S(RacerStartUp3), S(RaceStartSignal),   S(RaceStartLights), S(RacerCollide),
                                     S(RacerCrash),    S(RacerBooster),      S(CountdownTick),   S(CountdownTock)};
constexpr GameSound kMachinerySounds[] = {S(Machine1), S(Machine2), S(Machine3)};
// The one level of kind 8 that gets the machinery set; LevelSfxListBuild skips that kind's list on
// other levels.
constexpr int kMachineryLevel = 66;
constexpr GameSound kGunshipSounds[] = {S(GunshipFire), S(GunshipEngine), S(GunshipDie), S(GunshipLaser), S(Explode1)};
constexpr GameSound kWalkerSounds[] = {S(WalkerStep), S(WalkerFire)};
constexpr int kKindFirst = 3;
constexpr int kKinds = 14;
constexpr int kMachineryKind = 8;

// Index is the kind less 3, so kind 10 lands in slot 7 and kind 16 in slot 13, the last. Kinds not
// assigned here keep an empty list.
constexpr std::array<SoundList, kKinds> MakeKindLists() {
    std::array<SoundList, kKinds> lists{};
    lists[3 - kKindFirst] = List(kRaceSounds);
    lists[kMachineryKind - kKindFirst] = List(kMachinerySounds);
    lists[10 - kKindFirst] = List(kGunshipSounds);
    lists[16 - kKindFirst] = List(kWalkerSounds);
    return lists;
}
constexpr std::array<SoundList, kKinds> kKindLists = MakeKindLists();

// By level number, levels 2 to 125. The story levels' sets name the sound roles their logic plays.
constexpr GameSound kCoinDoorSounds[] = {S(CoinDoorRise), S(CutWeapon)};
constexpr GameSound kForceFieldSounds[] = {S(ForceFieldLoop)};
constexpr GameSound kLevel8[] = {S(TreeFall), S(TreeLiftLoop)};
constexpr GameSound kLevel19[] = {S(ColumnLoop), S(GateRise), S(GateLower)};
constexpr GameSound kLevel37[] = {S(ColumnLoop)};
constexpr GameSound kPortcullisSounds[] = {S(PortcullisLoop), S(PortcullisEnd), S(PlatformStart)};
constexpr GameSound kLevel45[] = {S(RackPlatform), S(FighterPowerUp), S(FighterHoverLoop), S(HangarDoor),
                                  S(FighterTakeOff)};
constexpr GameSound kLevel47[] = {S(FloatingPlatform)};
constexpr GameSound kLevel55[] = {S(PanelOn), S(PanelDone), S(ForceFieldOff), S(ForceFieldLoop), S(SparkLoop)};
constexpr GameSound kLevel57[] = {S(ShipEngineLoop), S(ShipBlaster)};
constexpr GameSound kLevel66[] = {S(BeltLoop), S(ConveyorDrop), S(ConveyorClank)};
constexpr GameSound kLevel67[] = {S(BucketGear), S(BucketArriveLock), S(BucketLoop), S(BucketOpens)};
constexpr GameSound kLevel69[] = {S(LaserGateLoop)};
constexpr GameSound kLevel70[] = {S(RestraintLoop)};
constexpr GameSound kCountdownSounds[] = {S(CountdownTick), S(CountdownTock)};
constexpr GameSound kLevel81[] = {S(BossRoar), S(BossStomp)};
constexpr GameSound kLevel86[] = {
    S(SpaceEngine1),  S(SpaceEngine2), S(SpaceEngine3),  S(SpaceEngine4),  S(SpaceGun1),
    S(SpaceGun2),     S(SpaceGun3),    S(SpaceGun4),     S(SpaceHit1),     S(SpaceHit2),
    S(SpaceHit3),     S(SpaceHit4),    S(SpaceExplode1), S(SpaceExplode2), S(SpaceExplode3),
    S(SpaceExplode4), S(CapitalGun1),  S(CapitalGun2),   S(CapitalGun3),   S(CapitalHit1),
    S(CapitalHit2),   S(CapitalHit3),  S(TorpedoLaunch), S(TorpedoHit),    S(ShieldHit)};
constexpr GameSound kLevel91[] = {S(WallLoop)};
constexpr GameSound kLevel103[] = {S(BoulderLoop)};
constexpr GameSound kHubSounds[] = {S(ShopBuy), S(ShopNoMoney), S(RobotWaitLoop)};
constexpr GameSound kCreditsSounds[] = {S(StatusAward)};
constexpr int kLevelFirst = 2;
constexpr int kLevels = 124;

// Spreads the sparse rows into a table indexed by level less 2: level 86 goes to slot 84 and level
// 125 to slot 123, the last. Levels without a row stay empty. The result initialises a constexpr
// table, so a row outside levels 2 to 125 stops the build instead of writing out of bounds.
constexpr std::array<SoundList, kLevels> MakeLevelLists() {
    std::array<SoundList, kLevels> lists{};
    const struct {
        int level;
        SoundList list;
    } rows[] = {
        {2, List(kCoinDoorSounds)},    {3, List(kForceFieldSounds)},
        {4, List(kForceFieldSounds)},  {8, List(kLevel8)},
        {19, List(kLevel19)},          {37, List(kLevel37)},
        {38, List(kPortcullisSounds)}, {39, List(kPortcullisSounds)},
        {45, List(kLevel45)},          {47, List(kLevel47)},
        {55, List(kLevel55)},          {57, List(kLevel57)},
        {66, List(kLevel66)},          {67, List(kLevel67)},
        {69, List(kLevel69)},          {70, List(kLevel70)},
        {77, List(kCountdownSounds)},  {81, List(kLevel81)},
        {86, List(kLevel86)},          {91, List(kLevel91)},
        {94, List(kCoinDoorSounds)},   {103, List(kLevel103)},
        {112, List(kCountdownSounds)}, {123, List(kHubSounds)},
        {125, List(kCreditsSounds)},
    };
    for (const auto& row : rows) lists[row.level - kLevelFirst] = row.list;
    return lists;
}
constexpr std::array<SoundList, kLevels> kLevelLists = MakeLevelLists();

// The sounds of characters whose models a level holds, in this order.
constexpr GameSound kType63[] = {S(T63Voice1), S(T63Voice2)};
constexpr GameSound kType62[] = {S(T62ArmOut), S(T62ArmUp), S(T62Blast)};
constexpr GameSound kType94[] = {S(T94Move), S(T94Blast)};
constexpr GameSound kType78[] = {S(T78BreathLoop)};
constexpr GameSound kType74[] = {S(T74RollBack), S(T74JumpSlam), S(T74DoubleSlam), S(T74AngryJump), S(T74SpinBlock)};
constexpr GameSound kType113[] = {S(T113SpinBlock), S(T113GuardLoop), S(T113GuardImpact)};
constexpr GameSound kGuardType[] = {S(GuardIdle), S(GuardHurt), S(GuardDie), S(GuardShot)};
constexpr GameSound kType15[] = {S(HoverIn), S(HoverOut), S(HoverLoop)};
constexpr GameSound kType67[] = {S(WingsLoop), S(WingsHurt), S(WingsDie)};
// Types 72 and 99 share one set. Row order is also the order of appending, so the later rows are
// the first to lose out when the level list fills up.
constexpr struct {
    int type;
    SoundList list;
} kCharacterLists[] = {
    {63, List(kType63)},   {62, List(kType62)},    {94, List(kType94)},    {78, List(kType78)}, {74, List(kType74)},
    {113, List(kType113)}, {72, List(kGuardType)}, {99, List(kGuardType)}, {15, List(kType15)}, {67, List(kType67)},
};

// Jump sounds by kind: characters of the vantor types, and the brute type's own for kinds 2 to 4.
constexpr GameSound kVantorJumps[] = {S(VantorJump), S(VantorDoubleJump), S(VantorBackFlip), S(JumpLunge), S(JumpSlam)};
// Indexed by jump kind like kVantorJumps; both need five entries because PlayJumpSound admits
// kinds 0 to 4. A back flip, kind 2, gives T74RollBack here and VantorBackFlip there.
constexpr GameSound kBruteJumps[] = {S(VantorJump), S(VantorDoubleJump), S(T74RollBack), S(T74JumpSlam),
                                     S(T74DoubleSlam)};
constexpr int kHardFloorKind = 7;

#undef S

int s_countdownToggle;
// Sample indexes in the order they were appended, ended by -1.
int16_t s_list[LEVEL_SOUND_LIST_SIZE];
// Entries in s_list without the end mark. It never passes LEVEL_SOUND_LIST_SIZE - 1, so
// s_list[s_listLength] is always a valid place for the -1.
int s_listLength;
// Fixed names the configuration lacks: traced once per run.
uint8_t s_missingTraced[GAME_SOUND_COUNT];

void Play(GameSound sound, const float* position) { PlaySfxByName(GameSoundNames[sound], position); }

// Prefers the number in the type record and falls back to the character's own copy when no record
// is attached.
int TypeNumber(const GameObject* character) {
    return character->type ? character->type->number : character->typeNumber;
}

// A character without a type record has no flags, so it gets the plain jump sound and the ordinary
// landing.
uint32_t TypeFlags(const GameObject* character) { return character->type ? character->type->flags : 0; }

// Points into the character itself, not at a copy, so the result is good only while the character
// exists.
const float* SoundPosition(const GameObject* character) { return &character->soundPos.x; }
const float* ContactPosition(const GameObject* character) { return &character->at.x; }
int LandingSuppressed(const GameObject* character) {
    return character->landSuppress[0] != 0 || character->landSuppress[1] != 0;
}

// A missing world or level info reads as no flags, which lets callers test bits without checking
// either pointer.
uint32_t LevelFlags(const struct WorldInfo* world) { return world && world->levelInfo ? world->levelInfo->flags : 0; }

// Adds one sample, or returns 0 when 1023 are already stored so that the caller can stop. A later
// set in the same build tries again and can repeat the warning.
int ListAppend(int sample) {
    // One place is kept for the end mark.
    if (s_listLength >= LEVEL_SOUND_LIST_SIZE - 1) {
        ZE_WARNING("LevelSfxListBuild - the level sound list is full (%d sounds); the rest is left out",
                   LEVEL_SOUND_LIST_SIZE - 1);
        return 0;
    }
    s_list[s_listLength++] = static_cast<int16_t>(sample);
    return 1;
}

// Resolves each name to a sample index and appends it. A name the configuration lacks is skipped
// and the rest of the set still goes in, whereas a full list ends the set at once.
void ListAppendNames(const SoundList& list) {
    for (int i = 0; i < list.count; ++i) {
        const GameSound name = list.names[i];
        const int sample = SfxFindByName(GameSoundNames[name]);
        if (sample < 0) {
            if (!s_missingTraced[name]) ZE_TRACE("LevelSfxListBuild - no sound \"%s\"", GameSoundNames[name]);
            s_missingTraced[name] = 1;
            continue;
        }
        if (!ListAppend(sample)) return;
    }
}

}  // namespace

void GameSoundsReset() {
    s_countdownToggle = 0;
    // Level builds leave these marks alone, so a missing name stays quiet from level to level
    // until this reset.
    memset(s_missingTraced, 0, sizeof s_missingTraced);
}

void CountdownTickSound() {
    Play(s_countdownToggle ? GAME_SOUND_CountdownTick : GAME_SOUND_CountdownTock, nullptr);
    // Flipped after playing: from 0, three beats give tock, tick, tock.
    s_countdownToggle = !s_countdownToggle;
}

void PlayJumpSound(GameObject* character, int kind) {
    if (!character) return;
    const uint32_t flags = TypeFlags(character);
    // Tested before the vantor bits, so a type with both flags stays silent.
    if (flags & SOUND_TYPE_SILENT_JUMP) return;
    // The mask holds two bits, 0x2000000 and 0x8, and either one is enough.
    if (flags & SOUND_TYPE_VANTOR) {
        // Guards the five-entry tables. A kind out of range plays nothing and does not fall back
        // to the plain jump.
        if (kind < 0 || kind > 4) return;
        const GameSound* sounds = TypeNumber(character) == SOUND_TYPE_BRUTE ? kBruteJumps : kVantorJumps;
        Play(sounds[kind], SoundPosition(character));
        return;
    }
    // Other types have a single jump sound whatever the kind, placed at pos and not at soundPos.
    Play(GAME_SOUND_Jump, &character->pos.x);
}

void PlayLandSound(GameObject* character, int kind) {
    if (!character) return;
    // These three kinds play at the contact position and return before the suppression test, so
    // landSuppress does not mute them.
    switch (kind) {
        case 1: Play(GAME_SOUND_VantorLunge, ContactPosition(character)); return;
        case 2: Play(GAME_SOUND_VantorSlam, ContactPosition(character)); return;
        case 3: Play(GAME_SOUND_T74AngryJump, ContactPosition(character)); return;
        default: break;
    }
    if (LandingSuppressed(character)) return;
    const int hardFloors = (LevelFlags(WorldInfo) & LEVELF_HARD_FLOORS) != 0;
    // Comes before the kind test below, so a heavy type sounds for any kind other than 1 to 3,
    // while other types need kind 0.
    if (TypeFlags(character) & SOUND_TYPE_HEAVY_LANDING) {
        Play(hardFloors ? GAME_SOUND_LandHardDouble : GAME_SOUND_LandSoftDouble, SoundPosition(character));
        return;
    }
    if (kind != 0) return;
    // Level kind 7 counts as hard floor only for this plain landing; the heavy one above goes by
    // the level flag alone.
    const int hard = hardFloors || (WorldInfo && WorldLevelKind(WorldInfo) == kHardFloorKind);
    Play(hard ? GAME_SOUND_LandHard : GAME_SOUND_LandSoft, SoundPosition(character));
}

void CharacterDeathSound(GameObject* character) {
    if (!character || !character->type) return;
    const CharacterParams* params = character->type->params.get();
    // A negative dieSound means the type has no death sound. The value is a sample index, played
    // without a name lookup.
    if (!params || params->dieSound < 0) return;
    PlaySfxAt(params->dieSound, SoundPosition(character));
}

// Joins the two sets bit by bit, so the global files stay included whatever the level asks for:
// level word 0x5 with global word 0x2 gives 0x7. The pending flag then asks for the load.
void SfxLevelSetApply(const SfxSampleSet* levelSet) {
    for (int i = 0; i < SFX_SAMPLE_SET_WORDS; ++i) SfxLoadedSet.words[i] = levelSet->words[i] | SfxGlobalSet.words[i];
    AudioRequestPending = 1;
}

// Collects samples in a fixed order (world, then status or kind and level sets, then characters),
// marks their files and passes the set on for loading. With a null world only the character sets
// are gathered.
void LevelSfxListBuild(struct WorldInfo* world) {
    s_listLength = 0;
    SfxLevelSet = SfxSampleSet{};
    if (world) {
        // Bounded by the array size as well as the stored count, so an oversized count cannot read
        // past soundList.
        for (int i = 0; i < world->soundListCount && i < WORLD_SOUND_LIST_SIZE; ++i)
            if (!ListAppend(world->soundList[i].sample)) break;
        const int level = world->levelNumber;
        // Status levels take only the status sets; the kind and level tables are not consulted for
        // them.
        if (LevelFlags(world) & LEVELF_STATUS) {
            ListAppendNames(List(kStatusSounds));
            if (level == kBreathingLevel) ListAppendNames(List(kStatusBreathing));
        } else {
            const int kind = WorldLevelKind(world) - kKindFirst;
            // kind is already an index here, so kind 8 is compared as 5. A level 66 of that kind
            // gets the machinery set and then its own conveyor sounds.
            if (kind >= 0 && kind < kKinds && (kind != kMachineryKind - kKindFirst || level == kMachineryLevel))
                ListAppendNames(kKindLists[kind]);
            if (level >= kLevelFirst && level < kLevelFirst + kLevels)
                ListAppendNames(kLevelLists[level - kLevelFirst]);
        }
    }
    for (const auto& character : kCharacterLists)
        if (APICharacterSlotOf(character.type)) ListAppendNames(character.list);
    // The list walk below is given no length, so the end mark has to be in place first.
    s_list[s_listLength] = -1;
    if (s_listLength > 0) SfxListForEach(s_list, SfxMarkCallback);
    SfxLevelSetApply(&SfxLevelSet);
    // Runs after SfxLevelSetApply has filled SfxLoadedSet, so its result does not change what this
    // build requests.
    if (world) SfxSampleSetAnd(&SfxLevelSet, &world->sampleSet);
}

// Writes the end mark again, so even before the first build the caller gets a valid, empty list.
// The pointer is to the shared buffer, which the next build overwrites.
const int16_t* LevelSfxList() {
    s_list[s_listLength] = -1;
    return s_list;
}
