// The game's event sounds (the countdown's beats, characters' jumps, landings and deaths) and the set of
// sound-effect files a level holds in memory.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The names of the sounds this module looks up in the audio configuration: placeholders that a data set
// names its samples after (the quoted ones are the game's own).
#define GAME_SOUND_NAMES(X)                   \
    X(Jump, "Jump")                           \
    X(VantorJump, "VantorJump")               \
    X(VantorDoubleJump, "VantorDoubleJump")   \
    X(VantorBackFlip, "VantorBackFlip")       \
    X(JumpLunge, "JumpLunge")                 \
    X(JumpSlam, "JumpSlam")                   \
    X(VantorLunge, "VantorLunge")             \
    X(VantorSlam, "VantorSlam")               \
    X(LandHardDouble, "FS_DLandM")            \
    X(LandSoftDouble, "FS_DLandS")            \
    X(LandHard, "FS_JLandM")                  \
    X(LandSoft, "FS_JLandS")                  \
    X(CountdownTick, "CountdownTimerTick")    \
    X(CountdownTock, "CountdownTimerTock")    \
    X(StatusAward, "StatusAward")             \
    X(StatusRank, "StatusRank")               \
    X(TurretOn, "TurretOn")                   \
    X(ForceFieldOff, "ForceFieldOff")         \
    X(CollectPanel, "ZD-Panel")               \
    X(CrystalHit, "CrystalHit")               \
    X(WallLight, "WallLight")                 \
    X(BrandClicks, "TamoClicks")              \
    X(ShopBuy, "Shop_BuyCheat")               \
    X(ShopNoMoney, "Shop_NotEnufMuny")        \
    X(Explode1, "Explode1")                   \
    X(PickupCoin, "PickupCoin")               \
    X(BreathLoop, "BreathLoop")               \
    X(RaiderBlast, "RaiderBlast")             \
    X(RaiderHit, "RaiderHit")                 \
    X(RacerEngine1, "RacerEngine1")           \
    X(RacerEngine2, "RacerEngine2")           \
    X(RacerEngine3, "RacerEngine3")           \
    X(RacerEnginePlayer, "RacerEnginePlayer") \
    X(RacerStartUp1, "RacerStartUp1")         \
    X(RacerStartUp2, "RacerStartUp2")         \
    X(RacerStartUp3, "RacerStartUp3")         \
    X(RaceStartSignal, "RaceStartSignal")     \
    X(RaceStartLights, "RaceStartLights")     \
    X(RacerCollide, "RacerCollide")           \
    X(RacerCrash, "RacerCrash")               \
    X(RacerBooster, "RacerBooster")           \
    X(Machine1, "Machine1")                   \
    X(Machine2, "Machine2")                   \
    X(Machine3, "Machine3")                   \
    X(GunshipFire, "GunshipFire")             \
    X(GunshipEngine, "GunshipEngine")         \
    X(GunshipDie, "GunshipDie")               \
    X(GunshipLaser, "GunshipLaser")           \
    X(WalkerStep, "WalkerStep")               \
    X(WalkerFire, "WalkerFire")               \
    X(CoinDoorRise, "CoinDoorRise")           \
    X(CutWeapon, "CutWeapon")                 \
    X(ForceFieldLoop, "ForceFieldLoop")       \
    X(TreeFall, "TreeFall")                   \
    X(TreeLiftLoop, "TreeLiftLoop")           \
    X(ColumnLoop, "ColumnLoop")               \
    X(GateRise, "GateRise")                   \
    X(GateLower, "GateLower")                 \
    X(PortcullisLoop, "PortcullisLoop")       \
    X(PortcullisEnd, "PortcullisEnd")         \
    X(PlatformStart, "PlatformStart")         \
    X(RackPlatform, "RackPlatform")           \
    X(FighterPowerUp, "FighterPowerUp")       \
    X(FighterHoverLoop, "FighterHoverLoop")   \
    X(HangarDoor, "HangarDoor")               \
    X(FighterTakeOff, "FighterTakeOff")       \
    X(FloatingPlatform, "FloatingPlatform")   \
    X(LaserGateLoop, "LaserGateLoop")         \
    X(PipeBend, "PipeBend")                   \
    X(BuildLoop, "BuildLoop")                 \
    X(BuildClick, "BuildClick")               \
    X(PanelOn, "PanelOn")                     \
    X(PanelDone, "PanelDone")                 \
    X(SparkLoop, "SparkLoop")                 \
    X(ShipEngineLoop, "ShipEngineLoop")       \
    X(ShipBlaster, "ShipBlaster")             \
    X(BeltLoop, "BeltLoop")                   \
    X(ConveyorDrop, "ConveyorDrop")           \
    X(ConveyorClank, "ConveyorClank")         \
    X(BucketGear, "BucketGear")               \
    X(BucketArriveLock, "BucketArriveLock")   \
    X(BucketLoop, "BucketLoop")               \
    X(BucketOpens, "BucketOpens")             \
    X(RestraintLoop, "RestraintLoop")         \
    X(WallLoop, "WallLoop")                   \
    X(BoulderLoop, "BoulderLoop")             \
    X(BossRoar, "BossRoar")                   \
    X(BossStomp, "BossStomp")                 \
    X(SpaceEngine1, "SpaceEngine1")           \
    X(SpaceEngine2, "SpaceEngine2")           \
    X(SpaceEngine3, "SpaceEngine3")           \
    X(SpaceEngine4, "SpaceEngine4")           \
    X(SpaceGun1, "SpaceGun1")                 \
    X(SpaceGun2, "SpaceGun2")                 \
    X(SpaceGun3, "SpaceGun3")                 \
    X(SpaceGun4, "SpaceGun4")                 \
    X(SpaceHit1, "SpaceHit1")                 \
    X(SpaceHit2, "SpaceHit2")                 \
    X(SpaceHit3, "SpaceHit3")                 \
    X(SpaceHit4, "SpaceHit4")                 \
    X(SpaceExplode1, "SpaceExplode1")         \
    X(SpaceExplode2, "SpaceExplode2")         \
    X(SpaceExplode3, "SpaceExplode3")         \
    X(SpaceExplode4, "SpaceExplode4")         \
    X(CapitalGun1, "CapitalGun1")             \
    X(CapitalGun2, "CapitalGun2")             \
    X(CapitalGun3, "CapitalGun3")             \
    X(CapitalHit1, "CapitalHit1")             \
    X(CapitalHit2, "CapitalHit2")             \
    X(CapitalHit3, "CapitalHit3")             \
    X(TorpedoLaunch, "TorpedoLaunch")         \
    X(TorpedoHit, "TorpedoHit")               \
    X(ShieldHit, "ShieldHit")                 \
    X(RobotWaitLoop, "RobotWaitLoop")         \
    X(T63Voice1, "T63Voice1")                 \
    X(T63Voice2, "T63Voice2")                 \
    X(T62ArmOut, "T62ArmOut")                 \
    X(T62ArmUp, "T62ArmUp")                   \
    X(T62Blast, "T62Blast")                   \
    X(T94Move, "T94Move")                     \
    X(T94Blast, "T94Blast")                   \
    X(T78BreathLoop, "T78BreathLoop")         \
    X(T74RollBack, "T74RollBack")             \
    X(T74JumpSlam, "T74JumpSlam")             \
    X(T74DoubleSlam, "T74DoubleSlam")         \
    X(T74AngryJump, "T74AngryJump")           \
    X(T74SpinBlock, "T74SpinBlock")           \
    X(T113SpinBlock, "T113SpinBlock")         \
    X(T113GuardLoop, "T113GuardLoop")         \
    X(T113GuardImpact, "T113GuardImpact")     \
    X(GuardIdle, "GuardIdle")                 \
    X(GuardHurt, "GuardHurt")                 \
    X(GuardDie, "GuardDie")                   \
    X(GuardShot, "GuardShot")                 \
    X(HoverIn, "HoverIn")                     \
    X(HoverOut, "HoverOut")                   \
    X(HoverLoop, "HoverLoop")                 \
    X(WingsLoop, "WingsLoop")                 \
    X(WingsHurt, "WingsHurt")                 \
    X(WingsDie, "WingsDie")

enum GameSound : uint16_t {
#define GAME_SOUND_ENUM(id, text) GAME_SOUND_##id,
    GAME_SOUND_NAMES(GAME_SOUND_ENUM)
#undef GAME_SOUND_ENUM
        GAME_SOUND_COUNT
};
extern const char* const GameSoundNames[GAME_SOUND_COUNT];

enum {
    LEVEL_SOUND_LIST_SIZE = 1024,  // a level's list, the -1 end included
    // Character type flags the sounds read.
    SOUND_TYPE_SILENT_JUMP = 0x40,
    SOUND_TYPE_HEAVY_LANDING = 0x10,
    SOUND_TYPE_VANTOR = 0x2000008,
    SOUND_TYPE_BRUTE = 74,  // the type number with jump sounds of its own
};

// The start of a run: the countdown starts on a tock, missing names are traced again.
void GameSoundsReset();
// One beat of a countdown: "CountdownTimerTock" and "CountdownTimerTick" in turn, a tock first.
void CountdownTickSound();
// A character's jump sound as a jump (0), double jump (1), back flip (2), lunge (3) or slam (4) starts.
void PlayJumpSound(GameObject* character, int kind);
// A character's landing: kind 0 a plain jump's end, 1 a lunge, 2 a slam, 3 the angry jump.
void PlayLandSound(GameObject* character, int kind);
// The character type's death sound ("sfx_die=") at the character's sound position.
void CharacterDeathSound(GameObject* character);
// Builds the level's sound list (the world's sounds, the fixed lists by level kind and number, the
// sounds of the characters whose models are loaded) and marks its files to be loaded at the next mode
// start. Main thread, from the level start only.
void LevelSfxListBuild(struct WorldInfo* world);
// The level set (with the global one) becomes the set the next request loads.
void SfxLevelSetApply(const struct SfxSampleSet* levelSet);
// The list the last build made, ended by -1.
const int16_t* LevelSfxList();
