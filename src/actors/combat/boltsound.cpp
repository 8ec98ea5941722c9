// The fire sounds of bolts. The sample names are placeholders of the audio configuration's roles; a data
// set renames them here.
#include "actors/combat/boltsound.h"

#include "actors/combat/combat.h"
#include "actors/gameobject_record.h"

namespace {

// Picks the fire sound of a bolt, and the impact effect and model that replace the defaults.
// BoltSoundChoose starts from the sound of the bolt's type, then lets the shooter's weapon class
// overwrite it, and for other classes the shooter's type number. No state is kept between calls,
// and the names are string constants, so a caller has nothing to free.
constexpr const char* BLASTER = "Blaster";
constexpr const char* FIGHTER_LASER = "FighterLaser";
// The samples the audio configuration holds by role.
constexpr const char* TROOPER = "BlasterTrooper";
constexpr const char* SHIELD_ROBOT = "BlasterShieldRobot";
constexpr const char* PISTOL = "BlasterPistol";
constexpr const char* RACE = "BlasterRace";
constexpr const char* HEAVY = "BlasterHeavy";
constexpr const char* BOUNTY_HUNTER = "BlasterBountyHunter";
constexpr const char* GUNSHIP = "GunshipCannon";
constexpr const char* HEAVY_TROOPER = "BlasterHeavyTrooper";
constexpr const char* CROSSBOW = "Crossbow";
constexpr const char* WALKER = "WalkerCannon";
constexpr const char* TRAIN = "TrainBlaster";

constexpr int FIGHTER_IMPACT = 47;  // a type-1 bolt's impact in the fighter levels

// Type 2 and numbers outside 1 to 9 fall to the default; type 8 answers null, so a caller must
// accept a silent bolt.
const char* TypeSound(int type) {
    switch (type) {
        case 1: return FIGHTER_LASER;
        case 3:
        case 7: return TROOPER;
        case 4: return SHIELD_ROBOT;
        case 5: return PISTOL;
        case 6: return RACE;
        case 8: return nullptr;
        case 9: return HEAVY;
        default: return BLASTER;
    }
}

}  // namespace

BoltSoundChoice BoltSoundChoose(int type, const GameObject* shooter, int fighterLevel) {
    // A type-1 bolt without a shooter in a fighter level leaves here as FighterLaser, 47, -1.
    BoltSoundChoice choice = {TypeSound(type), type == 1 && fighterLevel ? FIGHTER_IMPACT : -1, -1};
    if (!shooter) return choice;
    const int shooterType = shooter->typeNumber;
    // Classes 1 and 4 return at once and never reach the type-number switch below: a type 124 of
    // class 1 gets BLASTER but no model override.
    switch (CombatWeaponClass(shooter)) {
        case 1: choice.sound = shooterType == 124 ? BLASTER : PISTOL; return choice;
        case 4:
            choice.sound = TROOPER;
            choice.modelOverride = shooterType == 95 ? 12 : 16;
            choice.impactEffect = shooterType == 95 ? 0 : 2;
            return choice;
        default: break;
    }
    switch (shooterType) {
        case 7:
            choice.modelOverride = 12;
            choice.sound = BOUNTY_HUNTER;
            break;
        // These two change the model alone and keep the sound of the bolt's type.
        case 33:
        case 124: choice.modelOverride = 12; break;
        case 57: choice.sound = GUNSHIP; break;
        case 62: choice.sound = HEAVY_TROOPER; break;
        case 72:
        case 99: choice.sound = CROSSBOW; break;
        case 93: choice.sound = WALKER; break;
        case 94: choice.sound = TRAIN; break;
        default: break;
    }
    return choice;
}
