// ConfigureLevel: the level text's keys, its settings block and default sounds, the object blocks in
// between, and the cut scenes' values taken from the level.
#include "game/config/configlevel.h"

#include <cstring>
#include <iterator>

#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"
#include "game/config/configobjects.h"
#include "game/world/levelinfo.h"
#include "game/camera/socksys.h"
#include "game/world/worldinfo.h"

// Turns a level's text into the settings of its level row and the records of its world.
// ConfigureLevel names both in ConfigWorld and ConfigLevel first, because the key handlers are
// given no target and reach the row through the ConfigTarget specialisations here. It then applies
// the key table to the text outside the listed blocks, reads the settings block on the level's
// first load, hands the text to the object readers and the default sounds, and ends with the cut
// scenes' back fill. Clip distances go to the LevelClips entry that has the level's own index.
template <>
LevelInfo* ConfigTarget<LevelInfo>() {
    return ConfigLevel;
}
template <>
LevelSettings* ConfigTarget<LevelSettings>() {
    // Without a level this gives null, which Broadcast tests for, instead of an address computed
    // from a null row.
    return ConfigLevel ? &ConfigLevel->settings : nullptr;
}

namespace {

// Broadcast: the row's store, then the stored value copied into the same field of every sock.
template <ConfigKeyHandler Store, auto Field, SockLevelField Sock>
void Broadcast(intptr_t value, float number) {
    // The store runs first and the field is read back, so the socks get what the store left there
    // and not the number in the text. The play-type rows depend on this: their value is a template
    // argument, not a number behind the key.
    Store(value, number);
    ConfigRecordOf<Field>* record = ConfigTarget<ConfigRecordOf<Field>>();
    if (record && ConfigWorld) SockSysLevelValueSet(ConfigWorld->rails, Sock, static_cast<float>(record->*Field));
}

// A play-type row: the level's play type, broadcast to the socks.
template <int Type>
constexpr ConfigKeyHandler PlayType =
    Broadcast<ConfigEnumerated<&LevelInfo::playType, Type>, &LevelInfo::playType, SOCK_LEVEL_PLAY_TYPE>;

// "other_level=": the first level whose file name equals the quoted name becomes the exit level.
void OtherLevel(intptr_t value, float) {
    // For this handler value is the address of a ConfigRange that begins at the quoted name, so
    // its row must stay a CONFIG_STRING one.
    const ConfigRange* text = reinterpret_cast<const ConfigRange*>(value);
    char name[128];
    if (!ConfigQuotedValue(text->begin, text->end, name, 127, CONFIG_NAME) || !ConfigLevel) return;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        // Rows without a file name are passed over, and a name that matches no row leaves
        // defaultExit as it was.
        if (LevelTable[level].file && ZeStrICmp(LevelTable[level].file, name) == 0) {
            ConfigLevel->defaultExit = static_cast<int16_t>(level);
            return;
        }
    }
}

using S = LevelSettings;

// The index is the row's distance from the start of LevelTable and serves for LevelClips too. A
// null level or a row outside the table gives -1, on which the clip setters do nothing.
int ConfiguredLevelIndex() {
    const ptrdiff_t index = ConfigLevel - LevelTable;
    return ConfigLevel && index >= 0 && index < LEVEL_COUNT ? static_cast<int>(index) : -1;
}

// "farclip_hack=": clamped to 0.1 .. 50; the level's clip row notes that its text gave one.
void FarClipFactor(intptr_t, float number) {
    // The lower bound is the default factor itself, so a text can raise the factor but not bring
    // it below the default: 0.05 becomes 0.1 and 80 becomes 50.
    constexpr float least = LEVEL_FAR_CLIP_FACTOR_DEFAULT;
    if (!ConfigLevel) return;
    ConfigLevel->settings.farClipFactor = number < least ? least : number > 50.0f ? 50.0f : number;
    const int level = ConfiguredLevelIndex();
    if (level >= 0) LevelClips[level].farClipFactorSet = 1;
}

// The block kinds whose keys the top-level pass ignores, in the order they are tested.
constexpr ConfigBlockKind LEVEL_BLOCKS[] = {
    {"sock_start", "sock_end"},         {"obstacle_start", "obstacle_end"},
    {"door_start", "door_end"},         {"doortrigger_start", "doortrigger_end"},
    {"teleport_start", "teleport_end"}, {"zipup_start", "zipup_end"},
    {"turret_start", "turret_end"},     {"blowup_start", "blowup_end"},
    {"settings_start", "settings_end"},
};

// The settings block: only the first "settings_start=", which must be followed by a number and closed
// by "settings_end" with no other "settings_start=" before it. Its keys are read in this order, so a
// bottom colour given with its top colour wins over the top colour's copy.
void ReadSettingsBlock(ConfigRange text) {
    static const char START[] = "settings_start=";
    const char* start = ConfigFind(text, START);
    if (!start) return;
    const char* behindStart = start + strlen(START);
    int32_t number;
    // The number's value is not used; its length is, to find where the block's keys begin. No
    // number means no settings block.
    const int used = ConfigReadInt(behindStart, text.end, &number);
    if (!used) return;
    const ConfigRange rest = {behindStart + used, text.end};
    const char* finish = ConfigFind(rest, "settings_end");
    // Another start before the end means the first block was left open. The whole block is then
    // dropped, so that keys of two blocks are not mixed.
    if (!finish || ConfigFind({rest.begin, finish}, START)) return;
    const ConfigRange block = {rest.begin, finish};
    LevelSettings& settings = ConfigLevel->settings;
    float distance;
    int32_t value;
    if (ConfigBlockFloat(block, "farclip=", &distance)) LevelSetFarClip(distance);
    if (ConfigBlockFloat(block, "nearclip=", &distance)) LevelSetNearClip(distance);
    ConfigBlockFloat(block, "fognear=", &settings.fogNear);
    ConfigBlockFloat(block, "fogfar=", &settings.fogFar);
    static const char* const FOG[3] = {"fogr=", "fogg=", "fogb="};
    // The cast keeps the low byte, so 300 is stored as 44. The alpha below is capped at 127
    // instead.
    for (int i = 0; i < 3; ++i)
        if (ConfigBlockInt(block, FOG[i], &value)) settings.fogColour[i] = static_cast<uint8_t>(value);
    if (ConfigBlockInt(block, "foga=", &value)) settings.fogColour[3] = static_cast<uint8_t>(value > 127 ? 127 : value);
    static const char* const TOP[3] = {"backr_top=", "backg_top=", "backb_top="};
    static const char* const BOTTOM[3] = {"backr_bottom=", "backg_bottom=", "backb_bottom="};
    // background holds a top and bottom pair per channel: red at 0 and 1, green at 2 and 3, blue
    // at 4 and 5. A top value fills both, so a channel without a bottom key is the same at both
    // ends.
    for (int i = 0; i < 3; ++i) {
        if (ConfigBlockInt(block, TOP[i], &value))
            settings.background[2 * i] = settings.background[2 * i + 1] = static_cast<uint8_t>(value);
    }
    for (int i = 0; i < 3; ++i)
        if (ConfigBlockInt(block, BOTTOM[i], &value)) settings.background[2 * i + 1] = static_cast<uint8_t>(value);
}

// The default-sound blocks: each key's slot takes the sound of its quoted name; then every slot of the
// three that names a sound is announced to the level's sound set, once per block.
void ReadDefaultSounds(struct WorldInfo* world, ConfigRange text) {
    // The "=" belongs to the key: without it "sfx_default" would also be found at the start of
    // "sfx_default_form=".
    static const char* const KEYS[3] = {"sfx_default=", "sfx_default_form=", "sfx_default_switch="};
    for (int32_t& sound : world->defaultSounds) sound = -1;
    const char* cursor = text.begin;
    ConfigRange block;
    // Blocks add up: a later block replaces the slots it names, and the others keep what an
    // earlier block gave them.
    while (ConfigNextBlock(text, &cursor, "default_sfx_start", "default_sfx_end", &block)) {
        for (int slot = 0; slot < 3; ++slot) {
            const char* found = ConfigFind(block, KEYS[slot]);
            char name[32];
            if (found && ConfigQuotedValue(found + strlen(KEYS[slot]), block.end, name, 31, CONFIG_NAME))
                world->defaultSounds[slot] = ConfigSounds.find ? ConfigSounds.find(name) : -1;
        }
        for (int slot = 0; slot < 3; ++slot) {
            if (world->defaultSounds[slot] != -1 && ConfigSounds.levelAdd)
                ConfigSounds.levelAdd(world, nullptr, 0, world->defaultSounds[slot]);
        }
    }
}

}  // namespace

// A new row needs LEVEL_SETTINGS_KEY_COUNT raised with it, as the array has room for that many
// rows and the null row that ends it. Rows whose value the socks hold as well go through
// Broadcast.
const ConfigKey LevelSettingsKeys[LEVEL_SETTINGS_KEY_COUNT + 1] = {
    {"fog=new", ConfigClearFlag<&LevelInfo::flags, LEVELF_OLD_FOG>, CONFIG_FLAG},
    {"fog=old", ConfigSetFlag<&LevelInfo::flags, LEVELF_OLD_FOG>, CONFIG_FLAG},
    {"current_speed=", Broadcast<ConfigStore<&S::currentSpeed>, &S::currentSpeed, SOCK_LEVEL_CURRENT_SPEED>,
     CONFIG_FLOAT},
    {"playtype=default", PlayType<0>, CONFIG_FLAG},
    {"playtype=in", PlayType<1>, CONFIG_FLAG},
    {"playtype=pivot", PlayType<2>, CONFIG_FLAG},
    {"playtype=circle", PlayType<3>, CONFIG_FLAG},
    {"playtype=twist", PlayType<4>, CONFIG_FLAG},
    {"start_x=", ConfigStore<&S::start, 0>, CONFIG_FLOAT},
    {"start_y=", ConfigStore<&S::start, 1>, CONFIG_FLOAT},
    {"start_z=", ConfigStore<&S::start, 2>, CONFIG_FLOAT},
    {"campos_seek=",
     Broadcast<ConfigStoreAbs<&S::cameraPositionSeek>, &S::cameraPositionSeek, SOCK_LEVEL_POSITION_SEEK>, CONFIG_FLOAT},
    {"camang_seek=", Broadcast<ConfigStoreAbs<&S::cameraAngleSeek>, &S::cameraAngleSeek, SOCK_LEVEL_ANGLE_SEEK>,
     CONFIG_FLOAT},
    {"farclip_hack=", FarClipFactor, CONFIG_FLOAT},
    {"blobshadow_alpha=", ConfigClampByte<&LevelInfo::blobShadowAlpha, 0, 255>, CONFIG_INT},
    {"blobshadow_fadenear=", ConfigStoreNonNegative<&S::blobShadowFadeNear>, CONFIG_FLOAT},
    {"blobshadow_fadefar=", ConfigStoreNonNegative<&S::blobShadowFadeFar>, CONFIG_FLOAT},
    {"reflect_range=", ConfigStoreNonNegative<&S::reflectionRange>, CONFIG_FLOAT},
    {"space_based", ConfigSetFlag<&LevelInfo::flags, LEVELF_SPACE_BASED>, CONFIG_FLAG},
    {"metal", ConfigSetFlag<&LevelInfo::flags, LEVELF_METAL>, CONFIG_FLAG},
    {"flat_terrain", ConfigSetFlag<&LevelInfo::flags, LEVELF_FLAT_TERRAIN>, CONFIG_FLAG},
    {"burnout_threshold=",
     Broadcast<ConfigStoreAbs<&S::burnOutThreshold>, &S::burnOutThreshold, SOCK_LEVEL_BURN_OUT_THRESHOLD>,
     CONFIG_FLOAT},
    {"burnout_intensity=",
     Broadcast<ConfigStoreAbs<&S::burnOutIntensity>, &S::burnOutIntensity, SOCK_LEVEL_BURN_OUT_INTENSITY>,
     CONFIG_FLOAT},
    {"burnout_flare=", Broadcast<ConfigStoreAbs<&S::burnOutFlare>, &S::burnOutFlare, SOCK_LEVEL_BURN_OUT_FLARE>,
     CONFIG_FLOAT},
    {"cam_tilt=", ConfigStore<&S::cameraTilt>, CONFIG_FLOAT},
    {".obj", ConfigSetFlag<&LevelInfo::flags, LEVELF_OBJ_MODELS>, CONFIG_FLAG},
    {".gra", ConfigSetFlag<&LevelInfo::flags, LEVELF_GRA_MODELS>, CONFIG_FLAG},
    {"use_fog", ConfigSetFlag<&LevelInfo::flags, LEVELF_USE_FOG>, CONFIG_FLAG},
    {"waterripple_startcol_r=", ConfigStoreLowByte<&S::rippleStartColour, 0>, CONFIG_INT},
    {"waterripple_startcol_g=", ConfigStoreLowByte<&S::rippleStartColour, 1>, CONFIG_INT},
    {"waterripple_startcol_b=", ConfigStoreLowByte<&S::rippleStartColour, 2>, CONFIG_INT},
    {"waterripple_startcol_a=", ConfigStoreLowByte<&S::rippleStartColour, 3>, CONFIG_INT},
    {"waterripple_endcol_r=", ConfigStoreLowByte<&S::rippleEndColour, 0>, CONFIG_INT},
    {"waterripple_endcol_g=", ConfigStoreLowByte<&S::rippleEndColour, 1>, CONFIG_INT},
    {"waterripple_endcol_b=", ConfigStoreLowByte<&S::rippleEndColour, 2>, CONFIG_INT},
    {"waterripple_endcol_a=", ConfigStoreLowByte<&S::rippleEndColour, 3>, CONFIG_INT},
    {"waterripple_life=", ConfigStore<&S::rippleLife>, CONFIG_FLOAT},
    {"other_level=", OtherLevel, CONFIG_STRING},
    {nullptr, nullptr, 0},
};

// The numbers repeat those of the PlayType rows above, so the two tables must change together.
// "playtype=default", type 0, has no row here.
const SockPlayTypeKey SockPlayTypeKeys[5] = {
    {"playtype=in", 1}, {"playtype=pivot", 2}, {"playtype=circle", 3}, {"playtype=twist", 4}, {nullptr, 0},
};

// Works on the level in ConfigLevel, so it has an effect only once that is set to a row of
// LevelTable.
void LevelSetFarClip(float distance) {
    const int level = ConfiguredLevelIndex();
    if (level >= 0) LevelClips[level].farClip = distance;
}

void LevelSetNearClip(float distance) {
    const int level = ConfiguredLevelIndex();
    if (level >= 0) LevelClips[level].nearClip = distance;
}

void ConfigCutSceneBackFill(LevelInfo* level, uint8_t* alpha, float* fadeNear, float* fadeFar, float* reflectRange) {
    LevelSettings& settings = level->settings;
    // This changes the level's own settings and must come before the copies below: with near 20
    // and far 10, near becomes 10, and a cut scene holding -1 takes 10.
    if (settings.blobShadowFadeNear > settings.blobShadowFadeFar)
        settings.blobShadowFadeNear = settings.blobShadowFadeFar;
    // 255 is the mark for "not given", so a cut scene cannot keep 255 where its level has a lower
    // alpha.
    if (*alpha == 255) *alpha = level->blobShadowAlpha;
    if (*fadeNear < 0) *fadeNear = settings.blobShadowFadeNear;
    if (*fadeFar < 0) *fadeFar = settings.blobShadowFadeFar;
    if (*reflectRange < 0) *reflectRange = settings.reflectionRange;
}


void ConfigureLevel(struct WorldInfo* world) {
    ZE_TRACE("ConfigureLevel()");
    if (!world || !world->levelInfo) {
        ZE_ERROR("ConfigureLevel - the world has no level");
        return;
    }
    LevelInfo* level = world->levelInfo;
    // Both must be set before the first key is applied, since the handlers and clip setters read
    // them. They are not cleared here at the end.
    ConfigWorld = world;
    ConfigLevel = level;
    // Taken before the flag is set further down; it tells the first load from later ones.
    const bool configuredBefore = level->flags & LEVELF_CONFIGURED;
    if (world->settingsText && world->settingsSize > 0) {
        const ConfigRange text = ConfigTextRange(world->settingsText, world->settingsSize);
        ConfigApplyKeys(text, LevelSettingsKeys, LEVEL_BLOCKS, static_cast<int>(std::size(LEVEL_BLOCKS)));
        LevelSettings& settings = level->settings;
        // Near and far may stand in the text in either order, so they are compared only after the
        // whole pass.
        if (settings.blobShadowFadeNear > settings.blobShadowFadeFar)
            settings.blobShadowFadeNear = settings.blobShadowFadeFar;
        // The level row outlasts a load, so on later loads the fog, background and clip values
        // stay as the row has them, while the top-level keys above are applied again.
        if (!configuredBefore) ReadSettingsBlock(text);
        // The readers below take their memory from the same cursor of the world, one list after
        // another, so none may start before the previous one has finished.
        ConfigureObstacles(world, text);
        ConfigureEquivalentObjects(world, text);
        ConfigureTeleports(world, text);
        ConfigureTurrets(world, text);
        if (world->scene) ConfigureDoors(world, text);
        ReadDefaultSounds(world, text);
    }
    // Set without a text as well. The back fill also stands outside the branch, because cut scenes
    // take the level's values even when the level has no text.
    level->flags |= LEVELF_CONFIGURED;
    ConfigCutScenesBackFill(world);
}
