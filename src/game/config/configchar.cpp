// ConfigureCharacter: the type row's keys, the parameter block, the layers and locators, the animation
// blocks with their effect blocks, and the jumps derived from the jump speeds.
#include "game/config/configchar.h"

#include <cstdio>
#include <cstring>

#include "actors/debris/debris.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zestring.h"
#include "game/config/chartype.h"
#include "game/config/configpack.h"

// Reads a character's text file into its row of CharacterTypeTable, its parameter block, its
// animation rows and a list of effect records. ConfigureCharacterType finds the text, applies it
// first to copies to see whether the type needs a block or rows of its own, then hands it to
// ConfigureCharacter, which writes the real data. The key handlers get no target as an argument:
// they write through ConfigCharacter, ConfigCharacterParams and ConfigAnimList, which must be set
// before ConfigApplyKeys runs. CHARF_CONFIGURED makes the settings, animation keys and jumps a
// one-time step, while a later call can still collect the effects.
template <>
CharacterType* ConfigTarget<CharacterType>() {
    return ConfigCharacter;
}
// The block can be null here: ConfigureCharacter publishes none for a type without its own, so
// that the shared default block is not written.
template <>
CharacterParams* ConfigTarget<CharacterParams>() {
    return ConfigCharacterParams;
}

namespace {

using T = CharacterType;
using P = CharacterParams;

// The text between these markers belongs to one animation, so the pair goes along with the
// settings table and also serves to tell whether a key found by hand lies inside such a block.
constexpr ConfigBlockKind ANIM_BLOCK = {"anim_start", "anim_end"};

inline float Abs(float v) { return v < 0 ? -v : v; }
// Caps the upper end alone: -1 would wrap to 255 in the cast, so the callers let through nothing
// but values above 0.
inline uint8_t ByteAtMost255(int32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

// "radius=": r = |v|; the radius and a box from -r to r.
void Radius(intptr_t, float number) {
    // With "radius=-0.5" the radius becomes 0.5 and the box -0.5 to 0.5. Since minY and maxY are
    // overwritten, a "miny=" or "maxy=" value stands only when it is applied after this one.
    if (!ConfigCharacter) return;
    const float r = Abs(number);
    ConfigCharacter->radius = r;
    ConfigCharacter->minY = -r;
    ConfigCharacter->maxY = r;
}

// "air_gravity=": the air, lunge and slam gravities.
void AirGravity(intptr_t, float number) {
    // Writes three fields at once, so a separate "lunge_gravity=" or "slam_gravity=" has to be
    // applied later than this key to differ from it.
    if (P* p = ConfigCharacterParams) p->airGravity = p->lungeGravity = p->slamGravity = number;
}

// A value above the present maxSpeed is ignored, not lowered: with maxSpeed 2, "min_speed=3"
// changes nothing. The outcome therefore depends on which of the two speed keys is applied first.
void MinSpeed(intptr_t, float number) {
    if (P* p = ConfigCharacterParams; p && number <= p->maxSpeed) p->minSpeed = number;
}

// The mirror of MinSpeed: a value under the present minSpeed is ignored, so neither handler can
// put the two speeds in the wrong order.
void MaxSpeed(intptr_t, float number) {
    if (P* p = ConfigCharacterParams; p && number >= p->minSpeed) p->maxSpeed = number;
}

// "shield_hit_points=": only above 0; a byte (values past 255 give 255).
void ShieldHitPoints(intptr_t value, float) {
    // Zero and negative values leave the earlier hit points in place.
    if (P* p = ConfigCharacterParams; p && value > 0) p->shieldHitPoints = ByteAtMost255(static_cast<int32_t>(value));
}

// "coinvalue=": 0 to 10000, lowered to a multiple of 10.
void CoinValue(intptr_t value, float) {
    P* p = ConfigCharacterParams;
    if (!p) return;
    int32_t v = static_cast<int32_t>(value);
    v = v < 0 ? 0 : v > 10000 ? 10000 : v;
    // 1237 loses its remainder 7 and is stored as 1230, while 20000 has already been cut to 10000,
    // which fits the 16-bit field.
    p->coinValue = static_cast<uint16_t>(v - v % 10);
}

// "bsa_default=on" / "=off": the blend-shape load flag of every row of the animation list.
template <bool On>
void BsaDefault(intptr_t, float) {
    // The row with a null name ends the list, and a null list is simply skipped.
    // ConfigureCharacter applies this before it reads the animation blocks, so "bsa=on" or
    // "bsa=off" in a block overrides the default for its row.
    for (CharacterAnimEntry* row = ConfigAnimList; row && row->name; ++row) {
        if (On)
            row->flags |= ANIMF_LOAD_BLEND_SHAPES;
        else
            row->flags &= static_cast<uint16_t>(~ANIMF_LOAD_BLEND_SHAPES);
    }
}

// "mediumres_swapdist=": the absolute value; a low swap distance below it is raised to it.
void MediumSwapDistance(intptr_t, float number) {
    if (!ConfigCharacter) return;
    ConfigCharacter->mediumSwapDistance = Abs(number);
    // Keeps the low distance from falling under the medium one: with a low distance of 15,
    // "mediumres_swapdist=20" sets both to 20.
    if (ConfigCharacter->lowSwapDistance < ConfigCharacter->mediumSwapDistance)
        ConfigCharacter->lowSwapDistance = ConfigCharacter->mediumSwapDistance;
}

// "lowres_swapdist=": only beyond the medium swap distance.
void LowSwapDistance(intptr_t, float number) {
    // A value at or under the medium distance is dropped, not raised, so the result depends on the
    // medium distance in force when this key is applied.
    if (ConfigCharacter && number > ConfigCharacter->mediumSwapDistance) ConfigCharacter->lowSwapDistance = number;
}

// Binds a flag word of the type row at compile time, so each plain word in the table below needs
// just its bit and no function of its own.
template <uint32_t Bits>
constexpr ConfigKeyHandler Flag = ConfigSetFlag<&T::flags, Bits>;

}  // namespace

// The row of nulls ends the table, and CHARACTER_SETTINGS_KEY_COUNT must grow with each added key,
// or the array has too many initialisers to compile. TextChangesParams runs the same table on a
// scratch block, so a new handler must write through the published pointers and accept that the
// row and the animation list can be null. The unnumbered weapon locator keys share slot 0 with
// their "_1" forms.
const ConfigKey CharacterSettingsKeys[CHARACTER_SETTINGS_KEY_COUNT + 1] = {
    /*   0 */ {"mass=", ConfigStore<&T::mass>, CONFIG_FLOAT},
    /*   1 */ {"radius=", Radius, CONFIG_FLOAT},
    /*   2 */ {"miny=", ConfigStore<&T::minY>, CONFIG_FLOAT},
    /*   3 */ {"maxy=", ConfigStore<&T::maxY>, CONFIG_FLOAT},
    /*   4 */ {"scale=", ConfigStore<&T::scale>, CONFIG_FLOAT},
    /*   5 */ {"collision_locator=", ConfigLocator<&P::collisionLocator>, CONFIG_INT},
    /*   6 */ {"weapon_locator=", ConfigLocator<&P::weaponLocators, 0>, CONFIG_INT},
    /*   7 */ {"weapon_locator_1=", ConfigLocator<&P::weaponLocators, 0>, CONFIG_INT},
    /*   8 */ {"weapon_locator_2=", ConfigLocator<&P::weaponLocators, 1>, CONFIG_INT},
    /*   9 */ {"weapon_locator_3=", ConfigLocator<&P::weaponLocators, 2>, CONFIG_INT},
    /*  10 */ {"weapon_locator_4=", ConfigLocator<&P::weaponLocators, 3>, CONFIG_INT},
    /*  11 */ {"weapon_shoot_locator=", ConfigLocator<&P::weaponShootLocators, 0>, CONFIG_INT},
    /*  12 */ {"weapon_shoot_locator_1=", ConfigLocator<&P::weaponShootLocators, 0>, CONFIG_INT},
    /*  13 */ {"weapon_shoot_locator_2=", ConfigLocator<&P::weaponShootLocators, 1>, CONFIG_INT},
    /*  14 */ {"shield_locator=", ConfigLocator<&P::shieldLocator>, CONFIG_INT},
    /*  15 */ {"shield_hit_points=", ShieldHitPoints, CONFIG_INT},
    /*  16 */ {"plasma_bolt_locator=", ConfigLocator<&P::plasmaBoltLocator>, CONFIG_INT},
    /*  17 */ {"tag_locator=", ConfigLocator<&P::tagLocator>, CONFIG_INT},
    /*  18 */ {"head_locator=", ConfigLocator<&P::headLocator>, CONFIG_INT},
    /*  19 */ {"head_joint=", ConfigLocator<&P::headJoint>, CONFIG_INT},
    /*  20 */ {"cloak_joint=", ConfigLocator<&P::cloakJoint>, CONFIG_INT},
    /*  21 */ {"cloak_joint2=", ConfigLocator<&P::cloakJoint2>, CONFIG_INT},
    /*  22 */ {"stop_speed=", ConfigStoreAbs<&P::stopSpeed>, CONFIG_FLOAT},
    /*  23 */ {"min_speed=", MinSpeed, CONFIG_FLOAT},
    /*  24 */ {"max_speed=", MaxSpeed, CONFIG_FLOAT},
    /*  25 */ {"tiptoe_speed=", ConfigStore<&P::tiptoeSpeed>, CONFIG_FLOAT},
    /*  26 */ {"walk_speed=", ConfigStore<&P::walkSpeed>, CONFIG_FLOAT},
    /*  27 */ {"run_speed=", ConfigStore<&P::runSpeed>, CONFIG_FLOAT},
    /*  28 */ {"backwards_factor=", ConfigStore<&P::backwardsFactor>, CONFIG_FLOAT},
    /*  29 */ {"air_gravity=", AirGravity, CONFIG_FLOAT},
    /*  30 */ {"water_gravity=", ConfigStore<&P::waterGravity>, CONFIG_FLOAT},
    /*  31 */ {"lunge_gravity=", ConfigStore<&P::lungeGravity>, CONFIG_FLOAT},
    /*  32 */ {"slam_gravity=", ConfigStore<&P::slamGravity>, CONFIG_FLOAT},
    /*  33 */ {"jump_speed=", ConfigStore<&P::jumpSpeed>, CONFIG_FLOAT},
    /*  34 */ {"jump_2_speed=", ConfigStore<&P::jump2Speed>, CONFIG_FLOAT},
    /*  35 */ {"acceleration=", ConfigStore<&P::acceleration>, CONFIG_FLOAT},
    /*  36 */ {"bsa_default=on", BsaDefault<true>, CONFIG_FLAG},
    /*  37 */ {"bsa_default=off", BsaDefault<false>, CONFIG_FLAG},
    /*  38 */ {"streak_r=", ConfigClampByte<&P::streakColour, 0, 255, 0>, CONFIG_INT},
    /*  39 */ {"streak_g=", ConfigClampByte<&P::streakColour, 0, 255, 1>, CONFIG_INT},
    /*  40 */ {"streak_b=", ConfigClampByte<&P::streakColour, 0, 255, 2>, CONFIG_INT},
    /*  41 */ {"streak_a=", ConfigClampByte<&P::streakColour, 0, 255, 3>, CONFIG_INT},
    /*  42 */ {"streak_time=", ConfigStorePositive<&P::streakTime>, CONFIG_FLOAT},
    /*  43 */ {"hit_points=", ConfigClampByte<&P::hitPoints, 0, 255>, CONFIG_INT},
    /*  44 */ {"lunge_speed=", ConfigStore<&P::lungeSpeed>, CONFIG_FLOAT},
    /*  45 */ {"lunge_jumpspeed=", ConfigStore<&P::lungeJumpSpeed>, CONFIG_FLOAT},
    /*  46 */ {"slam_jumpspeed=", ConfigStore<&P::slamJumpSpeed>, CONFIG_FLOAT},
    /*  47 */ {"rocket_locator=", ConfigLocator<&P::rocketLocators, 0>, CONFIG_INT},
    /*  48 */ {"rocket_locator_2=", ConfigLocator<&P::rocketLocators, 1>, CONFIG_INT},
    /*  49 */ {"baddie", Flag<CHARF_BADDIE>, CONFIG_FLAG},
    /*  50 */ {"vantor", Flag<CHARF_VANTOR>, CONFIG_FLAG},
    /*  51 */ {"cogwen", Flag<CHARF_COGWEN>, CONFIG_FLAG},
    /*  52 */ {"protocol", Flag<CHARF_PROTOCOL>, CONFIG_FLAG},
    /*  53 */ {"gearling", Flag<CHARF_GEARLING>, CONFIG_FLAG},
    /*  54 */ {"blaster", Flag<CHARF_BLASTER>, CONFIG_FLAG},
    /*  55 */ {"heavy_robot", Flag<CHARF_HEAVY_ROBOT>, CONFIG_FLAG},
    /*  56 */ {"orientate", Flag<CHARF_ORIENTATE>, CONFIG_FLAG},
    /*  57 */ {"neutral", Flag<CHARF_NEUTRAL>, CONFIG_FLAG},
    /*  58 */ {"can_open_doors", Flag<CHARF_CAN_OPEN_DOORS>, CONFIG_FLAG},
    /*  59 */ {"non_stick", Flag<CHARF_NON_STICK>, CONFIG_FLAG},
    /*  60 */ {"sphere", Flag<CHARF_SPHERE>, CONFIG_FLAG},
    /*  61 */ {"can_shoot_offscreen", Flag<CHARF_CAN_SHOOT_OFFSCREEN>, CONFIG_FLAG},
    /*  62 */ {"big_vehicle", Flag<CHARF_BIG_VEHICLE>, CONFIG_FLAG},
    /*  63 */ {"dontpush", Flag<CHARF_DONTPUSH>, CONFIG_FLAG},
    /*  64 */ {"jetpack", Flag<CHARF_JETPACK>, CONFIG_FLAG},
    /*  65 */ {"pod", Flag<CHARF_POD>, CONFIG_FLAG},
    /*  66 */ {"complex_shadow", Flag<CHARF_COMPLEX_SHADOW>, CONFIG_FLAG},
    /*  67 */ {"headmovement2", Flag<CHARF_HEADMOVEMENT2>, CONFIG_FLAG},
    /*  68 */ {"high_jump", Flag<CHARF_HIGH_JUMP>, CONFIG_FLAG},
    /*  69 */ {"teleport", Flag<CHARF_TELEPORT>, CONFIG_FLAG},
    /*  70 */ {"untargetable", Flag<CHARF_UNTARGETABLE>, CONFIG_FLAG},
    /*  71 */ {"jump_speed_double=", ConfigStore<&P::doubleJumpSpeed>, CONFIG_FLOAT},
    /*  72 */ {"blobshadow_size=", ConfigStorePositive<&P::blobShadowSize>, CONFIG_FLOAT},
    /*  73 */ {"blobshadow_alpha=", ConfigClampByte<&P::blobShadowAlpha, 0, 255>, CONFIG_INT},
    /*  74 */ {"hover_time=", ConfigStoreNonNegative<&P::hoverTime>, CONFIG_FLOAT},
    /*  75 */ {"coinvalue=", CoinValue, CONFIG_INT},
    /*  76 */ {"maxheadturn=", ConfigDegreesToRadians<&P::maxHeadTurn>, CONFIG_FLOAT},
    /*  77 */ {"maxheadtilt=", ConfigDegreesToRadians<&P::maxHeadTilt>, CONFIG_FLOAT},
    /*  78 */ {"headrotrate=", ConfigDegreesToRadians<&P::headTurnRate>, CONFIG_FLOAT},
    /*  79 */ {"zipup", Flag<CHARF_ZIPUP>, CONFIG_FLAG},
    /*  80 */ {"bolvish", Flag<CHARF_BOLVISH>, CONFIG_FLAG},
    /*  81 */ {"cannotbigjump", Flag<CHARF_CANNOTBIGJUMP>, CONFIG_FLAG},
    /*  82 */ {"no_offpath_respawn", Flag<CHARF_NO_OFFPATH_RESPAWN>, CONFIG_FLAG},
    /*  83 */ {"variant=alder", ConfigEnumerated<&P::variant, 0>, CONFIG_FLAG},
    /*  84 */ {"variant=birch", ConfigEnumerated<&P::variant, 1>, CONFIG_FLAG},
    /*  85 */ {"variant=cedar", ConfigEnumerated<&P::variant, 2>, CONFIG_FLAG},
    /*  86 */ {"variant=damson", ConfigEnumerated<&P::variant, 3>, CONFIG_FLAG},
    /*  87 */ {"variant=elder", ConfigEnumerated<&P::variant, 4>, CONFIG_FLAG},
    /*  88 */ {"variant=fennel", ConfigEnumerated<&P::variant, 5>, CONFIG_FLAG},
    /*  89 */ {"variant=gorse", ConfigEnumerated<&P::variant, 6>, CONFIG_FLAG},
    /*  90 */ {"variant=hazel", ConfigEnumerated<&P::variant, 7>, CONFIG_FLAG},
    /*  91 */ {"variant=ivy", ConfigEnumerated<&P::variant, 8>, CONFIG_FLAG},
    /*  92 */ {"variant=juniper", ConfigEnumerated<&P::variant, 9>, CONFIG_FLAG},
    /*  93 */ {"cloak_up_angle=", ConfigDegreesToRadians<&P::cloakUpAngle>, CONFIG_FLOAT},
    /*  94 */ {"cloak_down_angle=", ConfigDegreesToRadians<&P::cloakDownAngle>, CONFIG_FLOAT},
    /*  95 */ {"viewrange=", ConfigStore<&P::viewRange>, CONFIG_FLOAT},
    /*  96 */ {"heardistance=", ConfigStore<&P::hearingDistance>, CONFIG_FLOAT},
    /*  97 */ {"max_viewheight=", ConfigStore<&P::maxViewHeight>, CONFIG_FLOAT},
    /*  98 */ {"min_viewheight=", ConfigStore<&P::minViewHeight>, CONFIG_FLOAT},
    /*  99 */ {"mediumres_swapdist=", MediumSwapDistance, CONFIG_FLOAT},
    /* 100 */ {"lowres_swapdist=", LowSwapDistance, CONFIG_FLOAT},
    /* 101 */ {"thingy_locator=", ConfigLocator<&P::thingyLocator>, CONFIG_INT},
    /* 102 */ {"podengine_damage=", ConfigLocator<&P::podEngineDamage, 0>, CONFIG_INT},
    /* 103 */ {"podengine_damage_2=", ConfigLocator<&P::podEngineDamage, 1>, CONFIG_INT},
    /* 104 */ {"turn_rate=", ConfigStorePositive<&P::turnRate>, CONFIG_FLOAT},
    /* 105 */ {"sfx_die=", ConfigSound<&P::dieSound>, CONFIG_STRING},
    /* 106 */ {"sfx_hurt=", ConfigSound<&P::hurtSound>, CONFIG_STRING},
    {nullptr, nullptr, 0},
};

// Returns 1 when the key is there with at least one number, and then replaces the whole word
// instead of adding to it. "layers_high=0,3" gives 1 + 8 = 9. On 0 the word is untouched, which
// lets the caller keep a value inherited from a broader key.
int ConfigReadLayers(ConfigRange text, const char* key, uint32_t* word) {
    const char* found = ConfigFind(text, key);
    if (!found) return 0;
    int32_t layers[32];
    const int count = ConfigReadIntList(found + strlen(key), text.end, layers, 32);
    if (!count) return 0;
    uint32_t bits = 0;
    // Numbers outside 0 to 31 are skipped, because a shift by 32 or more is undefined for a 32-bit
    // word. A list made up of such numbers still counts as read and stores 0.
    for (int i = 0; i < count; ++i)
        if (layers[i] >= 0 && layers[i] < 32) bits |= uint32_t(1) << layers[i];
    *word = bits;
    return 1;
}

namespace {

// The first key of the list found in the block: its index, or -1.
int FirstFound(ConfigRange block, const char* const* keys, int count) {
    // The order of the list decides, not the order in the text, so the earlier entry wins when a
    // block holds several of the keys.
    for (int i = 0; i < count; ++i)
        if (ConfigFind(block, keys[i])) return i;
    return -1;
}

// Sets the first found key's bit of bits (a list of count keys and their bits).
void FirstFlag(ConfigRange block, uint32_t* flags, const char* const* keys, const uint32_t* bits, int count) {
    // keys and bits run in parallel, entry by entry. At most one bit is set per call, which keeps
    // the alternatives of a group from being combined.
    const int found = FirstFound(block, keys, count);
    if (found >= 0) *flags |= bits[found];
}

// A comma list of up to maximum numbers; bit v of *mask for each v below limit.
template <class Word>
void ReadBitList(ConfigRange block, const char* key, Word* mask, int maximum, int limit) {
    // maximum must not exceed the 32 places of the local buffer, and limit must not exceed the
    // bits of Word. Bits are added to those already in the mask: "locators=1,4" on an empty mask
    // gives 2 + 16 = 18.
    const char* found = ConfigFind(block, key);
    if (!found) return;
    int32_t values[32];
    const int count = ConfigReadIntList(found + strlen(key), block.end, values, maximum);
    for (int i = 0; i < count; ++i)
        if (values[i] >= 0 && values[i] < limit) *mask = static_cast<Word>(*mask | (1u << values[i]));
}

// A frame key of an animation block, ignored when its first occurrence lies in an effect block.
int FrameKey(ConfigRange block, const char* key, float* out) {
    const char* found = ConfigFind(block, key);
    if (!found) return 0;
    // ConfigInBlock is given no position, so the key's place has to be published in ConfigLastKey
    // before the call.
    ConfigLastKey = found;
    // The 0 makes the caller go on to its next key, so a "frame=" that belongs to an effect does
    // not stop "frame1=" from setting the animation's frame.
    if (ConfigInBlock(block, "effect_start", "effect_end")) return 0;
    return ConfigReadFloat(found + strlen(key), block.end, out) > 0;
}

// Keys that are absent leave their fields alone, so the row's earlier values act as defaults. The
// function writes its results through entry alone, which lets TextChangesAnimations run it on a
// copy to see what a text would change.
void ReadAnimationKeys(ConfigRange block, CharacterAnimEntry* entry) {
    float f;
    int32_t v;
    if (ConfigFind(block, "bsa=on")) entry->flags |= ANIMF_LOAD_BLEND_SHAPES;
    // Tested after "bsa=on" and not as its alternative, so off wins when a block holds both. The
    // "cycle=" pair below works the same way.
    if (ConfigFind(block, "bsa=off")) entry->flags &= static_cast<uint16_t>(~ANIMF_LOAD_BLEND_SHAPES);
    if (ConfigBlockFloat(block, "fpsec=", &f)) entry->framesPerSecond = f;
    if (ConfigBlockFloat(block, "blend_in=", &f)) entry->blendIn = Abs(f);
    if (ConfigBlockFloat(block, "blend_out=", &f)) entry->blendOut = Abs(f);
    // "speed=" must not find the tail of the multiplier's key.
    const char* speedMul = ConfigFind(block, "speedmul_speed=");
    // Zero and negative multiplier speeds are ignored, and the row keeps its earlier one.
    if (ConfigBlockFloat(block, "speedmul_speed=", &f) && f > 0) entry->speedMulSpeed = f;
    if (ConfigBlockFloat(block, "speedmul_maxfps=", &f)) entry->speedMulMaxFps = f;
    if (ConfigFind(block, "cycle=on")) entry->flags |= ANIMF_CYCLE;
    if (ConfigFind(block, "cycle=off")) entry->flags &= static_cast<uint16_t>(~ANIMF_CYCLE);
    // The first match wins: "translate" is looked for only when the block has neither
    // "type=normal" nor "type=idle".
    if (ConfigFind(block, "type=normal"))
        entry->flags &= static_cast<uint16_t>(~ANIMF_IDLE);
    else if (ConfigFind(block, "type=idle"))
        entry->flags |= ANIMF_IDLE;
    else if (ConfigFind(block, "translate"))
        entry->flags |= ANIMF_TRANSLATE;
    if (ConfigFind(block, "can_play_backwards")) entry->flags |= ANIMF_CAN_PLAY_BACKWARDS;
    if (ConfigFind(block, "footsteps")) entry->flags |= ANIMF_FOOTSTEPS;
    if (ConfigFind(block, "no_headturn") || ConfigFind(block, "headturn_off")) entry->flags |= ANIMF_NO_HEAD_TURN;
    // A count of 0 or less keeps the row's value, and 300 is stored as 255. The test above 0 is
    // also what ByteAtMost255 relies on.
    if (ConfigBlockInt(block, "minreps=", &v) && v > 0) entry->minRepeats = ByteAtMost255(v);
    if (ConfigBlockInt(block, "maxreps=", &v) && v > 0) entry->maxRepeats = ByteAtMost255(v);
    // "speed=" also matches 9 characters into "speedmul_speed=". In "speedmul_speed=2 speed=1.5"
    // the first hit is at 9, exactly 9 past the multiplier's key, so the search starts again at 10
    // and finds the real key at 17.
    const char* speed = ConfigFind(block, "speed=");
    if (speed && speedMul && speed == speedMul + strlen("speedmul_"))
        speed = ConfigFind({speed + 1, block.end}, "speed=");
    if (speed && ConfigReadFloat(speed + strlen("speed="), block.end, &f)) entry->speed = f;
    // The first frame: "frame=" (any value), else "frame1=", else "frame_hit=" (1 or more).
    if (FrameKey(block, "frame=", &f))
        entry->frames[0] = f;
    else if (FrameKey(block, "frame1=", &f))
        entry->frames[0] = f >= 1 ? f : entry->frames[0];
    else if (FrameKey(block, "frame_hit=", &f))
        entry->frames[0] = f >= 1 ? f : entry->frames[0];
    // A readable "frame2=" below 1 leaves the frame as it was, yet still keeps "frame_end=" from
    // being tried. "frame1=" stands in the same relation to "frame_hit=" above.
    if (FrameKey(block, "frame2=", &f))
        entry->frames[1] = f >= 1 ? f : entry->frames[1];
    else if (FrameKey(block, "frame_end=", &f))
        entry->frames[1] = f >= 1 ? f : entry->frames[1];
    if (FrameKey(block, "frame3=", &f) && f >= 1) entry->frames[2] = f;
    if (FrameKey(block, "frame4=", &f) && f >= 1) entry->frames[3] = f;
    // Limited at both ends, since negative values are accepted here: -5 becomes 0 and 400 becomes
    // 255.
    if (ConfigBlockInt(block, "priority=", &v)) entry->priority = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Expects a record already filled with defaults by ConfigureCharacterEffects, as a missing or
// rejected key leaves its field untouched. Flag bits are added and not cleared, so a reused record
// would keep its old ones.
void ReadEffect(ConfigRange block, CharacterAnimEffect* effect) {
    float f;
    int32_t v;
    char name[32];
    if (const char* found = ConfigFind(block, "deb_name=")) {
        // At most 15 characters of the name are asked for here, against 31 for the sound name that
        // shares the buffer. Without a readable quoted name the debris type stays at the caller's
        // -1.
        if (ConfigQuotedValue(found + strlen("deb_name="), block.end, name, 15, CONFIG_NAME))
            effect->debrisType = static_cast<int16_t>(DebrisTypeFind(name));
    }
    if (ConfigFind(block, "condition=on_ground")) effect->flags |= EFFECTF_ON_GROUND;
    static const char* const WATER[] = {"condition=under_water", "condition=above_water", "condition=intersect_water"};
    static const uint32_t WATER_BITS[] = {EFFECTF_UNDER_WATER, EFFECTF_ABOVE_WATER, EFFECTF_INTERSECT_WATER};
    // The three water conditions exclude each other: if a block names both under and above water,
    // under water is taken because it is listed first.
    FirstFlag(block, &effect->flags, WATER, WATER_BITS, 3);
    static const char* const INSIDE[] = {"in_only", "not_in"};
    static const uint32_t INSIDE_BITS[] = {EFFECTF_IN_ONLY, EFFECTF_NOT_IN};
    FirstFlag(block, &effect->flags, INSIDE, INSIDE_BITS, 2);
    if (ConfigFind(block, "player_only")) effect->flags |= EFFECTF_PLAYER_ONLY;
    if (ConfigBlockInt(block, "num_particles=", &v) && v > 0) {
        effect->particleCount = ByteAtMost255(v);
        effect->flags |= EFFECTF_PARTICLES;
    }
    // Frames count only above 1, so anything lower leaves the 1.0 that the caller has put in both
    // fields.
    if (ConfigBlockFloat(block, "frame=", &f) && f > 1.0f) effect->frame = f;
    if (ConfigBlockFloat(block, "frame2=", &f) && f > 1.0f) effect->frame2 = f;
    if (ConfigBlockFloat(block, "random=", &f)) {
        f = f < 0 ? 0.0f : f > 1 ? 1.0f : f;
        // Stores the fraction as a byte and drops the decimals: 0.5 gives 127.5 and is kept as
        // 127, while 1 gives 255. The clamp before it keeps the product within the byte.
        effect->random = static_cast<uint8_t>(f * 255);
    }
    // The sign is dropped and the strength capped, so -3 becomes 1. Below, buzz drops its sign but
    // has no cap, and judder keeps its sign. A zero leaves each of them unchanged.
    if (ConfigBlockFloat(block, "rumble=", &f) && f != 0) effect->rumble = Abs(f) > 1 ? 1.0f : Abs(f);
    if (ConfigBlockFloat(block, "buzz=", &f) && f != 0) effect->buzz = Abs(f);
    if (ConfigBlockFloat(block, "judder=", &f) && f != 0) effect->judder = f;
    static const char* const TIMING[] = {"timing=constant", "timing=between"};
    static const uint32_t TIMING_BITS[] = {EFFECTF_TIMING_CONSTANT, EFFECTF_TIMING_BETWEEN};
    FirstFlag(block, &effect->flags, TIMING, TIMING_BITS, 2);
    if (ConfigBlockFloat(block, "particles_per_frame=", &f) && f > 0) {
        effect->particleRate = f;
        effect->flags |= EFFECTF_PARTICLES;
    }
    // Both rate keys share particleRate. The one per second is read last and so wins when both are
    // given, and its extra flag tells how the number is to be taken.
    if (ConfigBlockFloat(block, "particles_per_second=", &f) && f > 0) {
        effect->particleRate = f;
        effect->flags |= EFFECTF_PARTICLES | EFFECTF_RATE_PER_SECOND;
    }
    // The limit of 16 keeps locator numbers at 0 to 15, and others in the list are skipped.
    ReadBitList(block, "locators=", &effect->locators, 32, 16);
    if (const char* found = ConfigFind(block, "sfx=")) {
        if (ConfigQuotedValue(found + strlen("sfx="), block.end, name, 31, CONFIG_NAME_SPACE)) {
            // The lookup may not be installed; that case is treated like an unknown name. The
            // sound then stays -1, and "sfx_2d" and "volume=" have no effect.
            const int sound = ConfigSounds.find ? ConfigSounds.find(name) : -1;
            if (sound != -1) {
                effect->sound = static_cast<int16_t>(sound);
                // A found sound is 3D unless the block says otherwise.
                if (!ConfigFind(block, "sfx_2d")) effect->flags |= EFFECTF_SOUND_3D;
                if (ConfigBlockFloat(block, "volume=", &f) && f > 0) {
                    // The volume has no field of its own: it is kept in minValue, which "min_val="
                    // also writes further down. A block that gives both ends up with the
                    // "min_val=" number.
                    effect->minValue = f;
                    effect->flags |= EFFECTF_VOLUME;
                }
            }
        }
    }
    // Takes the solid bits out of the full set that the caller has stored. A solid mask of 0x000F,
    // for example, would leave 0xFFF0.
    if (ConfigFind(block, "surfaces=non_solid")) effect->surfaces = static_cast<uint16_t>(~SolidSurfaceMask);
    static const char* const PLACE[] = {"at_ter_surface", "at_obj_bottom", "at_locator_average", "at_ter_layer"};
    static const uint32_t PLACE_BITS[] = {EFFECTF_AT_TERRAIN_SURFACE, EFFECTF_AT_OBJECT_BOTTOM,
                                          EFFECTF_AT_LOCATOR_AVERAGE, EFFECTF_AT_TERRAIN_LAYER};
    FirstFlag(block, &effect->flags, PLACE, PLACE_BITS, 4);
    static const char* const MIN_MODE[] = {"min_mode=xz_speed", "min_mode=xyz_speed"};
    static const uint32_t MIN_MODE_BITS[] = {EFFECTF_MIN_XZ_SPEED, EFFECTF_MIN_XYZ_SPEED};
    FirstFlag(block, &effect->flags, MIN_MODE, MIN_MODE_BITS, 2);
    static const char* const MAX_MODE[] = {"max_mode=xz_speed", "max_mode=xyz_speed"};
    static const uint32_t MAX_MODE_BITS[] = {EFFECTF_MAX_XZ_SPEED, EFFECTF_MAX_XYZ_SPEED};
    FirstFlag(block, &effect->flags, MAX_MODE, MAX_MODE_BITS, 2);
    if (ConfigBlockFloat(block, "min_val=", &f)) effect->minValue = f;
    if (ConfigBlockFloat(block, "max_val=", &f)) effect->maxValue = f;
    if (ConfigFind(block, "at_obj_speed")) effect->flags |= EFFECTF_AT_OBJECT_SPEED;
    static const char* const FOOT[] = {"left_footprint", "right_footprint"};
    static const uint32_t FOOT_BITS[] = {EFFECTF_LEFT_FOOTPRINT, EFFECTF_RIGHT_FOOTPRINT};
    FirstFlag(block, &effect->flags, FOOT, FOOT_BITS, 2);
    if (ConfigFind(block, "use_locator_matrix")) effect->flags |= EFFECTF_USE_LOCATOR_MATRIX;
    // Both masks take bit numbers 0 to 7, at most eight in a list: "bits_on=0,2" gives 1 + 4 = 5.
    ReadBitList(block, "bits_on=", &effect->bitsOn, 8, 8);
    ReadBitList(block, "bits_off=", &effect->bitsOff, 8, 8);
}

// The list row whose name equals name (case-insensitively); null when none.
CharacterAnimEntry* AnimationFind(CharacterAnimEntry* list, const char* name) {
    // list must not be null, and the row with a null name ends it. Of two rows with the same name
    // the first is returned, so a block cannot reach the second.
    for (CharacterAnimEntry* row = list; row->name; ++row)
        if (ZeStrICmp(row->name.get(), name) == 0) return row;
    return nullptr;
}

// Jump time and height from a jump speed under the air gravity; kept when the gravity does not pull down.
void DeriveJump(float speed, float gravity, float* time, float* height) {
    // Leaves early for zero gravity too, which would otherwise be a division by zero.
    if (gravity >= 0) return;
    // t is the time to the top of the jump, where gravity has used up the speed, and the fall back
    // takes as long again. Speed 4 under gravity -10 gives t = 0.4, a time of 0.8 and a height of
    // 1.6 - 0.8 = 0.8.
    const float t = -speed / gravity;
    *time = 2 * t;
    *height = speed * t + 0.5f * gravity * t * t;
}

// The parameter keys read outside the key table: the shadow locators and the four streak pairs.
void ReadParamsLocators(ConfigRange range, CharacterParams* params) {
    static const char SHADOWS[] = "shadow_locators=";
    if (const char* found = ConfigFind(range, SHADOWS)) {
        // Must be set before the ConfigInBlock call below, which takes its position from here. A
        // key inside an animation block then counts as an empty list and leaves the mask alone.
        ConfigLastKey = found;
        int32_t locators[16];
        const int count = ConfigInBlock(range, ANIM_BLOCK.start, ANIM_BLOCK.end)
                              ? 0
                              : ConfigReadIntList(found + strlen(SHADOWS), range.end, locators, 16);
        if (count > 0) {
            // Cleared once at least one number has been read, so the text's list replaces the
            // earlier locators instead of adding to them. "shadow_locators=2,5" gives 4 + 32 = 36,
            // and numbers outside 0 to 15 are skipped.
            params->shadowLocators = 0;
            for (int i = 0; i < count; ++i)
                if (locators[i] >= 0 && locators[i] < 16) params->shadowLocators |= uint16_t(1u << locators[i]);
        }
    }
    // The keys count from 1 and the array from 0: "streak_1_locators=" fills pair 0 and
    // "streak_4_locators=" pair 3.
    for (int pair = 0; pair < 4; ++pair) {
        char key[32];
        snprintf(key, sizeof key, "streak_%i_locators=", pair + 1);
        const char* found = ConfigFind(range, key);
        int32_t locators[2];
        // A pair needs two numbers; with just one the whole key is ignored, so a pair is not left
        // half replaced by a short list.
        if (!found || ConfigReadIntList(found + strlen(key), range.end, locators, 2) != 2) continue;
        for (int i = 0; i < 2; ++i)
            if (locators[i] >= 0 && locators[i] < 16) params->streakLocators[pair][i] = uint8_t(locators[i]);
    }
}

// The walk over the "anim_start=" blocks: the next block whose quoted name (closed by its quote) names a
// row of the list, with that row and the block's keys behind the closing quote. 0 when none is left.
int NextAnimationBlock(ConfigRange range, const char** cursor, CharacterAnimEntry* list, CharacterAnimEntry** entry,
                       ConfigRange* keys) {
    ConfigRange block;
    // The cursor lives with the caller and moves on with each block, so repeated calls go through
    // the text once from start to end. Rejected blocks are passed over inside this loop.
    while (ConfigNextBlock(range, cursor, "anim_start=", "anim_end", &block)) {
        char name[32];
        const int length = ConfigQuotedValue(block.begin, block.end, name, 31, CONFIG_NAME);
        // block.begin is at the opening quote. For a block starting with "walk" in quotes the
        // length is 4, so the closing quote is at offset 5 and the keys start at 6. If the name
        // reader stopped before the real end of the name, the character here is no quote and the
        // block is skipped. The bounds test has to come before the read.
        const char* closingQuote = block.begin + 1 + length;
        if (!length || closingQuote >= block.end || *closingQuote != '"') continue;
        *entry = AnimationFind(list, name);
        // A name that is not in this type's list is no error; the walk goes on to the next block.
        if (!*entry) continue;
        *keys = {closingQuote + 1, block.end};
        return 1;
    }
    return 0;
}

// 1 when the text sets a parameter value other than the default: its keys applied to a scratch block,
// with no type row or animation list published for the other rows to write.
bool TextChangesParams(ConfigRange range) {
    // Starts from the defaults, so a key that merely repeats its default value does not count as a
    // change and the type can go on sharing the block.
    CharacterParams probe = CHARACTER_PARAMS_DEFAULT;
    ConfigCharacter = nullptr;
    ConfigCharacterParams = &probe;
    ConfigAnimList = nullptr;
    ConfigApplyKeys(range, CharacterSettingsKeys, &ANIM_BLOCK, 1);
    ReadParamsLocators(range, &probe);
    // The probe is about to go out of scope, so the pointer to it must not stay published. All
    // three targets are null after this call, and ConfigureCharacter has to set them again.
    ConfigCharacterParams = nullptr;
    return memcmp(&probe, &CHARACTER_PARAMS_DEFAULT, sizeof probe) != 0;
}

// 1 when the text changes a row of the animation list: a blend-shape default for every row, or an
// animation block whose keys change its row (read into a copy of it).
bool TextChangesAnimations(ConfigRange range, CharacterAnimEntry* list) {
    // Without rows there is nothing a text could change.
    if (!list || !list->name) return false;
    static const char* const BSA_DEFAULTS[] = {"bsa_default=on", "bsa_default=off"};
    for (const char* key : BSA_DEFAULTS) {
        const char* found = ConfigFind(range, key);
        // Counts as a change even if the rows already have that setting, because the flags are not
        // compared here. A key inside an animation block is left out, since it is no default for
        // the whole list.
        if (found && !ConfigPositionInBlock(range, found, ANIM_BLOCK.start, ANIM_BLOCK.end)) return true;
    }
    const char* cursor = range.begin;
    CharacterAnimEntry* entry;
    ConfigRange keys;
    while (NextAnimationBlock(range, &cursor, list, &entry, &keys)) {
        // The rows may be shared with other types, so the keys go into a copy. Any byte that
        // differs afterwards means the type needs rows of its own, and the first such block ends
        // the search.
        CharacterAnimEntry copy = *entry;
        ReadAnimationKeys(keys, &copy);
        if (memcmp(&copy, entry, sizeof copy) != 0) return true;
    }
    return false;
}

// The text of a file in a buffer per thread (a level load on the worker may configure types too): null
// (traced or reported) when it cannot be read or is longer than CHARACTER_TEXT_SIZE.
const char* CharacterTextLoad(const char* fileName, int* length) {
    // The returned pointer refers to this buffer, so the next load on the same thread overwrites
    // the text. Callers must finish with it before then and must not free it.
    static thread_local char s_text[CHARACTER_TEXT_SIZE + 1];
    *length = ZeFileLoadBuffer(fileName, s_text, CHARACTER_TEXT_SIZE + 1);
    // An empty file is handled like a missing one, with a trace and no warning.
    if (*length <= 0) {
        ZE_TRACE("ConfigureCharacter - no text \"%s\"", fileName);
        return nullptr;
    }
    // A text that is too long is refused as a whole, so no block cut off in the middle gets
    // parsed.
    if (*length > CHARACTER_TEXT_SIZE) {
        ZE_WARNING("ConfigureCharacter - \"%s\" is longer than %d bytes: not read", fileName, CHARACTER_TEXT_SIZE);
        return nullptr;
    }
    return s_text;
}

}  // namespace

// Appends to effects at *count, which the caller carries from one animation block to the next, so
// the limit holds for the whole type. The array needs room for CHARACTER_EFFECTS_MAX records, and
// effect blocks beyond that are dropped.
void ConfigureCharacterEffects(ConfigRange block, const CharacterAnimEntry* entry, int typeNumber,
                               CharacterAnimEffect* effects, int* count) {
    const char* cursor = block.begin;
    ConfigRange effectBlock;
    while (*count < CHARACTER_EFFECTS_MAX &&
           ConfigNextBlock(block, &cursor, "effect_start", "effect_end", &effectBlock)) {
        CharacterAnimEffect& effect = effects[*count];
        // The slot may hold anything, so the record is cleared and given its defaults before
        // ReadEffect, which writes just what the text states. The -1 values remain where no debris
        // or sound is named, and 0xFFFF has every surface bit set.
        effect = CharacterAnimEffect{};
        effect.type = static_cast<uint16_t>(typeNumber);
        effect.debrisType = -1;
        // Ties the effect to its animation through the row's slot, as the finished list holds the
        // effects of all blocks in one run.
        effect.slot = entry->slot;
        effect.frame = effect.frame2 = 1.0f;
        effect.sound = -1;
        effect.surfaces = 0xFFFF;
        ReadEffect(effectBlock, &effect);
        ++*count;
    }
}

// The caller must already have given the type its own block and rows if the text changes them.
// This function does not make them: it skips the parameters of a type without a block, but writes
// straight into the animation rows it is passed.
void ConfigureCharacter(int typeNumber, const char* fileName, uint8_t** cursor, uint8_t* end,
                        CharacterAnimEntry* animations, int collectEffects, const char* text, int textLength) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) {
        ZE_ERROR("ConfigureCharacter - no character type %d", typeNumber);
        return;
    }
    // A text passed in takes precedence, and fileName is opened only when there is none or it is
    // empty.
    if (!text || textLength <= 0) {
        if (!fileName) return;
        text = CharacterTextLoad(fileName, &textLength);
        if (!text) return;
    }
    CharacterType* type = &CharacterTypeTable[typeNumber];
    const bool ownBlock = CharacterHasOwnParams(type);
    // Must be read before the flag is set further down, since this one value decides on the
    // settings, the animation keys and the jumps alike. On a repeated call they are skipped and
    // just the effects can change.
    const bool configuredBefore = type->flags & CHARF_CONFIGURED;
    ConfigCharacter = type;
    ConfigCharacterParams = ownBlock ? type->params.get() : nullptr;
    ConfigAnimList = animations;
    const ConfigRange range = ConfigTextRange(text, textLength);

    if (!configuredBefore) {
        // Has to run before the animation blocks are read, because "bsa_default=" writes every row
        // and would otherwise undo the setting of a single block.
        ConfigApplyKeys(range, CharacterSettingsKeys, &ANIM_BLOCK, 1);
        uint32_t* layers = type->layers;
        // The layer keys go from broad to narrow, each filling the words that later keys may
        // replace. With "layers_special=0" and "layers_medium=1", special, high and dead become 1,
        // while medium and low become 2. Another order would let a broad key overwrite a narrow
        // one.
        if (ConfigReadLayers(range, "layers_special=", &layers[CHARACTER_LAYER_SPECIAL])) {
            for (int i = CHARACTER_LAYER_HIGH; i <= CHARACTER_LAYER_DEAD; ++i)
                layers[i] = layers[CHARACTER_LAYER_SPECIAL];
        }
        if (ConfigReadLayers(range, "layers_high=", &layers[CHARACTER_LAYER_HIGH]))
            layers[CHARACTER_LAYER_MEDIUM] = layers[CHARACTER_LAYER_LOW] = layers[CHARACTER_LAYER_HIGH];
        if (ConfigReadLayers(range, "layers_medium=", &layers[CHARACTER_LAYER_MEDIUM]))
            layers[CHARACTER_LAYER_LOW] = layers[CHARACTER_LAYER_MEDIUM];
        ConfigReadLayers(range, "layers_low=", &layers[CHARACTER_LAYER_LOW]);
        ConfigReadLayers(range, "layers_dead=", &layers[CHARACTER_LAYER_DEAD]);
        if (ConfigCharacterParams) ReadParamsLocators(range, ConfigCharacterParams);
    }

    // The effects are collected here and copied to level memory with their terminating record.
    CharacterAnimEffect effects[CHARACTER_EFFECTS_MAX + 1];
    int effectCount = 0;
    if (animations) {
        const char* cursorInText = range.begin;
        CharacterAnimEntry* entry;
        ConfigRange keys;
        while (NextAnimationBlock(range, &cursorInText, animations, &entry, &keys)) {
            // The row's keys are read once, but the effects below can be collected on every call.
            if (!configuredBefore) ReadAnimationKeys(keys, entry);
            if (collectEffects && effectCount < CHARACTER_EFFECTS_MAX)
                ConfigureCharacterEffects(keys, entry, typeNumber, effects, &effectCount);
        }
    }
    // Without effects or without memory to carve from, type->effects keeps its present value.
    if (effectCount > 0 && cursor && end) {
        // The collecting stops at CHARACTER_EFFECTS_MAX, so this index is at most the extra last
        // place of the array. The end record is needed because no count is stored beside the list.
        effects[effectCount] = CharacterAnimEffect{};
        effects[effectCount].type = CHARACTER_EFFECT_END;
        // Includes the end record: three effects take four records.
        const int bytes = (effectCount + 1) * static_cast<int>(sizeof(CharacterAnimEffect));
        void* copy = ZeCarve(cursor, end, bytes, 4);
        if (copy) memcpy(copy, effects, static_cast<size_t>(bytes));
        // If the carve fails, null is stored here, so the row does not keep a pointer to an
        // earlier list. The local array itself must not be stored, as it ends with this call.
        type->effects = static_cast<CharacterAnimEffect*>(copy);
    }
    type->flags |= CHARF_CONFIGURED;
    // Waits until all keys are applied, because the speeds and the gravity may come in any order
    // in the text. Types without their own block are left out, which keeps the shared default
    // unwritten.
    if (!configuredBefore && ConfigCharacterParams) {
        CharacterParams* p = ConfigCharacterParams;
        DeriveJump(p->jumpSpeed, p->airGravity, &p->jumpTime, &p->jumpHeight);
        DeriveJump(p->jump2Speed, p->airGravity, &p->jump2Time, &p->jump2Height);
    }
}

void ConfigureCharacterType(int typeNumber, uint8_t** cursor, uint8_t* end, int collectEffects) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) {
        ZE_ERROR("ConfigureCharacterType - no character type %d", typeNumber);
        return;
    }
    CharacterType* type = &CharacterTypeTable[typeNumber];
    const char* directory = type->directory.get();
    const char* name = type->name.get();
    if (!directory || !name) {
        ZE_WARNING("ConfigureCharacterType - type %d has no text", typeNumber);
        return;
    }
    char member[CHARACTER_PACK_NAME_SIZE * 2];
    char file[CHARACTER_PACK_NAME_SIZE * 2 + 8];
    // snprintf returns the length the full name would need, without its terminator, so a result
    // equal to the buffer size already means it was cut. Directory and name "guard" give
    // "guard\guard.txt" in the pack and "chars\guard\guard.txt" as a file.
    if (snprintf(member, sizeof member, "%s\\%s.txt", directory, name) >= static_cast<int>(sizeof member) ||
        snprintf(file, sizeof file, "chars\\%s\\%s.txt", directory, name) >= static_cast<int>(sizeof file)) {
        ZE_WARNING("ConfigureCharacterType - type %d: the text name \"%s\\%s\" is too long", typeNumber, directory,
                   name);
        return;
    }
    int length = 0;
    const char* text = CharacterPackMember(member, &length);
    // A pack member that is too long ends the call; the separate file is not tried in its place.
    if (text && length > CHARACTER_TEXT_SIZE) {
        ZE_WARNING("ConfigureCharacterType - \"%s\" in \"%s\" is longer than %d bytes: not read", member,
                   CHARACTER_PACK_NAME, CHARACTER_TEXT_SIZE);
        return;
    }
    // A member that is missing or empty falls back to the separate file, and if that cannot be
    // read either, the type stays unconfigured and a later call can try again.
    if (!text || length <= 0) {
        text = CharacterTextLoad(file, &length);
        if (!text) return;
    }
    // Types share the default block and animation rows until their text changes them: a type whose text
    // does gets its own, so that the others sharing them keep theirs.
    if (!(type->flags & CHARF_CONFIGURED)) {
        const ConfigRange range = ConfigTextRange(text, length);
        // Ownership is tested first, which saves the trial parse for a type that already has its
        // own block. Both trials must come before ConfigureCharacter, which would otherwise write
        // into shared rows.
        if (!CharacterHasOwnParams(type) && TextChangesParams(range)) CharacterOwnParamsGive(typeNumber);
        if (!CharacterHasOwnAnimations(typeNumber) && TextChangesAnimations(range, type->animations.get()))
            CharacterOwnAnimationsGive(typeNumber);
    }
    // The animation list is fetched from the row again at this point, because the step above may
    // have given the type a new one. As the text is passed along, the file is not opened a second
    // time.
    ConfigureCharacter(typeNumber, file, cursor, end, type->animations.get(), collectEffects, text, length);
}
