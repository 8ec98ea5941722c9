// Cut-scene texts and the level extras: ConfigureCutScene fills a cut-scene row from its text, and the
// level text's blow-up, tube, door-trigger, zip-up, ripple-effect and force-sound blocks build the
// world's lists in its level memory.
#include "game/config/configcut.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "actors/debris/debris.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/render/zetex.h"
#include "engine/scene/zespecial.h"
#include "game/cutscene/cut.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {
// The row whose text is being applied. The key handlers are plain functions without a row
// argument, so they reach it through ConfigTarget. It is set just around ConfigApplyKeys in
// ConfigureCutSceneText, and one per thread keeps two threads reading texts at once from writing
// into each other's row.
thread_local CutSceneInfo* ConfigCutScene = nullptr;
}  // namespace

// Hooks CutSceneInfo up to the generic Config handlers: a table entry such as
// ConfigStore<&C::framesPerSecond> names a member, and this supplies the object that holds it.
// Outside ConfigureCutSceneText's key pass it returns null.
template <>
CutSceneInfo* ConfigTarget<CutSceneInfo>() {
    return ConfigCutScene;
}

namespace {

using C = CutSceneInfo;

// Burn-out values: stored absolute, and the row says it has them.
template <auto Field>
void Burnout(intptr_t value, float number) {
    ConfigStoreAbs<Field>(value, number);
    ConfigSetFlag<&C::flags, CUTF_BURNOUT>(0, 0.0f);
}

// "go_through_door=": a quoted name of up to 15 characters.
void DoorName(intptr_t value, float) {
    // For a CONFIG_STRING key the integer argument carries the address of a ConfigRange, the text
    // behind the key, not a number.
    const ConfigRange* text = reinterpret_cast<const ConfigRange*>(value);
    if (ConfigCutScene) ConfigQuotedValue(text->begin, text->end, ConfigCutScene->doorName, 15, CONFIG_NAME);
}

constexpr ConfigBlockKind CUT_SCENE_BLOCKS[] = {{"sfx_start", "sfx_end"}};

}  // namespace

// The table ends with the null row that makes up the + 1 in its size, so a new key also needs
// CUT_SCENE_SETTINGS_KEY_COUNT raised. The alpha's upper limit of 254 keeps 255, the value put in
// before reading, for rows whose text gives no alpha; the non-negative ranges leave -1 free in the
// same way.
const ConfigKey CutSceneSettingsKeys[CUT_SCENE_SETTINGS_KEY_COUNT + 1] = {
    {"fpsec=", ConfigStore<&C::framesPerSecond>, CONFIG_FLOAT},
    {"lock_fog=on", ConfigSetFlag<&C::flags, CUTF_LOCK_FOG>, CONFIG_FLAG},
    {"lock_fog=off", ConfigClearFlag<&C::flags, CUTF_LOCK_FOG>, CONFIG_FLAG},
    {"no_fog", ConfigSetFlag<&C::flags, CUTF_NO_FOG>, CONFIG_FLAG},
    {"translate", ConfigSetFlag<&C::flags, CUTF_TRANSLATE>, CONFIG_FLOAT},
    {"draw_world", ConfigSetFlag<&C::flags, CUTF_DRAW_WORLD>, CONFIG_FLAG},
    {"blobshadow_alpha=", ConfigClampByte<&C::blobShadowAlpha, 0, 254>, CONFIG_INT},
    {"blobshadow_fadenear=", ConfigStoreNonNegative<&C::blobFadeNear>, CONFIG_FLOAT},
    {"blobshadow_fadefar=", ConfigStoreNonNegative<&C::blobFadeFar>, CONFIG_FLOAT},
    {"reflect_range=", ConfigStoreNonNegative<&C::reflectRange>, CONFIG_FLOAT},
    {"render_group=", ConfigStoreLowByte<&C::renderGroup>, CONFIG_INT},
    {"deb_page=level", ConfigSetFlag<&C::flags, CUTF_DEBRIS_LEVEL>, CONFIG_FLAG},
    {"deb_page=character", ConfigClearFlag<&C::flags, CUTF_DEBRIS_LEVEL>, CONFIG_FLAG},
    {"snap_out", ConfigSetFlag<&C::flags, CUTF_SNAP_OUT>, CONFIG_FLAG},
    {"wipe_out", ConfigSetFlag<&C::flags, CUTF_WIPE_OUT>, CONFIG_FLAG},
    {"new_mode", ConfigSetFlag<&C::flags, CUTF_NEW_MODE>, CONFIG_FLAG},
    {"cam_only", ConfigSetFlag<&C::flags, CUTF_CAMERA_ONLY>, CONFIG_FLAG},
    {"replace_players", ConfigSetFlag<&C::flags, CUTF_REPLACE_PLAYERS>, CONFIG_FLAG},
    {"burnout_threshold=", Burnout<&C::burnoutThreshold>, CONFIG_FLOAT},
    {"burnout_intensity=", Burnout<&C::burnoutIntensity>, CONFIG_FLOAT},
    {"burnout_flare=", Burnout<&C::burnoutFlare>, CONFIG_FLOAT},
    {"looping", ConfigSetFlag<&C::flags, CUTF_LOOPING>, CONFIG_FLAG},
    {"go_through_door=", DoorName, CONFIG_STRING},
    {"rotate=", ConfigDegreesToAngle<&C::rotation>, CONFIG_INT},
    {nullptr, nullptr, 0},
};

// Puts the row's text-driven fields back to their defaults, applies the key table, then resolves
// the two keys that need a name looked up. The defaults must come first, because a row can be
// configured again and would otherwise keep values from the earlier text.
void ConfigureCutSceneText(ConfigRange text, CutSceneInfo* row) {
    if (!row || (row->flags & CUTF_NOT_CONFIGURED)) return;
    row->blobShadowAlpha = 255;
    row->blobFadeNear = row->blobFadeFar = row->reflectRange = -1.0f;
    // Just these two flags are cleared beforehand, as the key table can set them but has no key to
    // clear them. Other flags the row already carries stay unless a key changes them.
    row->flags &= ~(CUTF_NO_FOG | CUTF_LOOPING);
    memset(row->doorName, 0, sizeof row->doorName);
    ConfigCutScene = row;
    ConfigApplyKeys(text, CutSceneSettingsKeys, CUT_SCENE_BLOCKS, static_cast<int>(std::size(CUT_SCENE_BLOCKS)));
    // Nothing may write to the row through the handlers once the pass is over; the steps below use
    // row directly.
    ConfigCutScene = nullptr;
    // Keeps near from exceeding far, whatever order the keys came in. Near 500 with far 300
    // becomes 300; a near distance given without a far one falls back to -1, since far is still
    // -1.
    if (row->blobFadeNear > row->blobFadeFar) row->blobFadeNear = row->blobFadeFar;
    char name[48];
    // -1 stands for no following cut scene. It is also what remains when the key is missing or its
    // name cannot be read.
    row->next = -1;
    if (const char* at = ConfigFind(text, "next_cut_scene="))
        if (ConfigQuotedValue(at + strlen("next_cut_scene="), text.end, name, 47, CONFIG_NAME))
            row->next = static_cast<int8_t>(CutSceneFindByName(name));
    row->gotoLevel = -1;
    if (const char* at = ConfigFind(text, "goto_level=")) {
        if (ConfigQuotedValue(at + strlen("goto_level="), text.end, name, 47, CONFIG_NAME)) {
            // "map" is a reserved word for the hub and is tested before the level table, so a
            // level file of that name could not be reached from here.
            if (strcasecmp(name, "map") == 0) {
                row->gotoLevel = LEVEL_HUB;
            } else {
                // Compares without regard to case and takes the first match. Table rows without a
                // file are skipped, and an unknown name leaves gotoLevel at -1.
                for (int level = 0; level < LEVEL_COUNT; ++level)
                    if (LevelTable[level].file && strcasecmp(LevelTable[level].file, name) == 0) {
                        row->gotoLevel = static_cast<int16_t>(level);
                        break;
                    }
            }
        }
    }
}

// Loads one text into the thread's buffer and passes it on. Each early return leaves the row
// exactly as it was, because the defaults are written by ConfigureCutSceneText and not here.
void ConfigureCutSceneRow(const char* fileName, CutSceneInfo* row) {
    // One buffer per thread: a level may be set up on the background worker.
    thread_local char buffer[CUT_SCENE_TEXT_SIZE + 1];
    if (!fileName || !row || (row->flags & CUTF_NOT_CONFIGURED)) return;
    // The size is checked before loading so that an oversized text is refused whole instead of
    // being applied cut off. A file that cannot be opened here is not an error yet: the load below
    // decides.
    if (const ZeFileHandle file = ZeFileOpen(fileName, 0)) {
        const int size = ZeFileSize(file);
        ZeFileClose(file);
        if (size > CUT_SCENE_TEXT_SIZE) {
            ZE_ERROR("ConfigureCutScene - \"%s\" is longer than %d bytes: not read", fileName, CUT_SCENE_TEXT_SIZE);
            return;
        }
    }
    const int length = ZeFileLoadBuffer(fileName, buffer, CUT_SCENE_TEXT_SIZE + 1);
    // A missing or empty text is an ordinary case, so it is traced and not reported as an error.
    if (length <= 0) {
        ZE_TRACE("ConfigureCutScene - no text \"%s\"", fileName);
        return;
    }
    // The buffer has one byte more than the longest text, so a load that fills it shows up here as
    // too long, even when the size could not be asked for above.
    if (length > CUT_SCENE_TEXT_SIZE) {
        ZE_ERROR("ConfigureCutScene - \"%s\" is longer than %d bytes: not read", fileName, CUT_SCENE_TEXT_SIZE);
        return;
    }
    ConfigureCutSceneText(ConfigTextRange(buffer, length), row);
}

void ConfigureCutScene(const char* fileName, int number) {
    if (number < 0 || number >= CUT_SCENE_COUNT) return;
    ConfigureCutSceneRow(fileName, &CutSceneTable[number]);
}

// ---------------------------------------------------------------------------------------------------
// The level extras.

ConfigForceServices ConfigForce = {ForceObjectFind, ForceObjectAt, ForceObjectGroup, ForceGroupKind};

namespace {

// A list in the world's level memory: records are added while they fit; the first that does not is
// reported once with the reader's message and dropped, and the list keeps what fitted. The list starts
// at the alignment of its records (they hold pointers), and each record's size keeps the next aligned.
struct ListBuilder {
    // The level memory's owner. Its memCursor stays put until Finish, so memory carved from it
    // while a builder is open would overlap the list.
    struct WorldInfo* world;
    uint8_t* start;
    uint8_t* cursor;
    const char* message;
    // Once set, Room refuses smaller requests too, so the list is an unbroken run of the first
    // records and the message appears once.
    bool full = false;

    // Rounds the world's cursor up to align, which must be a power of two. With align 8, an
    // address ending in 0x03 becomes one ending in 0x08.
    ListBuilder(struct WorldInfo* w, int align, const char* ranOut) : world(w), message(ranOut) {
        start = cursor = reinterpret_cast<uint8_t*>((uintptr_t(w->memCursor) + align - 1) & ~uintptr_t(align - 1));
    }
    void* Room(size_t bytes) {
        // The cursor is compared with the end first because rounding up may already have passed
        // it; the difference would then be negative and turn into a huge size_t.
        if (full || cursor > world->memEnd || size_t(world->memEnd - cursor) < bytes) {
            if (!full) ZE_ERROR("%s", message);
            full = true;
            return nullptr;
        }
        void* at = cursor;
        // Records start zeroed, so fields a caller does not set are null or 0.
        memset(at, 0, bytes);
        cursor += bytes;
        return at;
    }
    // Moves the world's cursor behind the list (aligned to 16); null when the list is empty.
    template <class T>
    T* Finish(int count) {
        // The world's cursor has not moved at this point, so an empty list costs no memory.
        if (count == 0) return nullptr;
        world->memCursor = reinterpret_cast<uint8_t*>((uintptr_t(cursor) + 15) & ~uintptr_t(15));
        // Rounding up to 16 can step past the end when the list nearly fills the memory, so the
        // cursor is held at the end.
        if (world->memCursor > world->memEnd) world->memCursor = world->memEnd;
        return reinterpret_cast<T*>(start);
    }
};

bool Empty(ConfigRange text) { return !text.begin || text.begin >= text.end; }

// The quoted name behind key in range; its end (behind the name) in *after. 0 when absent.
int QuotedAfter(ConfigRange range, const char* key, char* out, int limit, int charset, const char** after = nullptr) {
    const char* at = ConfigFind(range, key);
    if (!at) return 0;
    // Passes the text behind the key on, opening quote included. For obj="crate",off the key is 4
    // characters and the name 5, so behind below is at + 4 + 1 + 5, the closing quote, and *after
    // lands on the comma.
    const int length = ConfigQuotedValue(at + strlen(key), range.end, out, limit, charset);
    if (after) {
        // Behind the name's closing quote.
        const char* behind = at + strlen(key) + 1 + length;
        *after = behind < range.end && *behind == '"' ? behind + 1 : behind;
    }
    return length;
}

// "trigger_chain=" with exactly two integers, 1..64 and 1..127: the chain group and phase, each - 1.
void TriggerChain(ConfigRange block, int8_t* group, int8_t* phase) {
    *group = -1;
    // Without a valid pair the group stays -1 and the phase is not written, so it keeps the 0 from
    // the zeroed record.
    const char* at = ConfigFind(block, "trigger_chain=");
    if (!at) return;
    // Room for three numbers although two are wanted: a third one makes the count 3 and the whole
    // key is ignored, where a two-number array could not tell the difference. "4,2" gives group 3
    // and phase 1.
    int32_t values[3];
    if (ConfigReadIntList(at + strlen("trigger_chain="), block.end, values, 3) != 2) return;
    if (values[0] < 1 || values[0] > 64 || values[1] < 1 || values[1] > 127) return;
    *group = static_cast<int8_t>(values[0] - 1);
    *phase = static_cast<int8_t>(values[1] - 1);
}

// Point i of a spline (stride bytes apart).
ZeVec3 SplinePoint(const ZeSpline* spline, int i) {
    // Copied bytewise because points are raw bytes and the stride may be larger than a vector:
    // with stride 16, point 2 starts at byte 32.
    ZeVec3 point;
    memcpy(&point, spline->points.get() + i * spline->stride, sizeof point);
    return point;
}

// Finds a spline that SplinePoint can be asked for points 0 to 2. A stride shorter than a vector
// is refused, as reading the last point could then run past the data. A world without a scene
// finds nothing.
ZeSpline* ThreePointSpline(struct WorldInfo* world, const char* name) {
    ZeSpline* spline = world->scene ? ZeSplineFind(world->scene, name) : nullptr;
    return spline && spline->count == 3 && spline->points && spline->stride >= int(sizeof(ZeVec3)) ? spline : nullptr;
}

}  // namespace

// Returns 0 without touching the world's list when there is no world or text. Otherwise it
// replaces the list and returns 1, even when no block gave a tube.
int ConfigureTubes(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text)) return 0;
    ListBuilder list(world, alignof(Tube), "Ran out of buffer space in ConfigureTubes.");
    int count = 0;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "tube_start", "tube_end", &block)) {
        char name[128];
        // The name and spline are settled before Room is called, so a block that is skipped takes
        // no memory and leaves no gap in the array.
        if (!QuotedAfter(block, "spline=", name, 127, CONFIG_NAME)) continue;
        ZeSpline* spline = ThreePointSpline(world, name);
        if (!spline) continue;
        Tube* tube = static_cast<Tube*>(list.Room(sizeof(Tube)));
        if (!tube) break;
        // A name too long for the record is left out, not shortened; the record's name then stays
        // empty from the zeroing.
        if (strlen(name) < TUBE_NAME_SIZE - 1) strcpy(tube->name, name);
        const ZeVec3 first = SplinePoint(spline, 0), second = SplinePoint(spline, 1), third = SplinePoint(spline, 2);
        tube->point2X = second.x;
        tube->point2Z = second.z;
        tube->point2Y = second.y;
        tube->point3Y = third.y;
        // The length covers just the first stretch, from point 0 to point 1. The third point
        // contributes its height alone.
        tube->length = ZeVec3Dist(&second, &first, nullptr);
        // Set before the key is read, as the default for a block without "speed=".
        tube->speed = 1.0f;
        ConfigBlockFloat(block, "speed=", &tube->speed);
        char force[64];
        if (QuotedAfter(block, "trigger_force=", force, 63, CONFIG_NAME))
            tube->trigger = ConfigForce.find(world, force, nullptr);
        TriggerChain(block, &tube->chainGroup, &tube->chainPhase);
        ++count;
    }
    world->tubes = list.Finish<Tube>(count);
    world->tubeCount = count;
    return 1;
}

// Follows the same path as ConfigureTubes but keeps a pointer to the spline instead of copying
// points, so the spline must stay in place for as long as the list is used.
int ConfigureZipUps(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text) || !world->scene) return 0;
    ListBuilder list(world, alignof(ZipUp), "Ran out of buffer space in ConfigureZipUps.");
    int count = 0;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "zipup_start", "zipup_end", &block)) {
        char name[32];
        if (!QuotedAfter(block, "spline=", name, 31, CONFIG_NAME)) continue;
        ZeSpline* spline = ThreePointSpline(world, name);
        if (!spline) continue;
        ZipUp* zip = static_cast<ZipUp*>(list.Room(sizeof(ZipUp)));
        if (!zip) break;
        zip->spline = spline;
        // Reuses name, which is possible because the spline has already been looked up.
        if (QuotedAfter(block, "force=", name, 31, CONFIG_NAME))
            zip->forceObject = ConfigForce.find(world, name, nullptr);
        TriggerChain(block, &zip->chainGroup, &zip->chainPhase);
        ++count;
    }
    world->zipUps = list.Finish<ZipUp>(count);
    world->zipUpCount = count;
    return 1;
}

int RippleEffectTypeFind(const char* name) {
    // The type must be a single digit: "3" gives 3, while "8" and "12" give -1. The result is used
    // directly as an index into the world's rippleTypes.
    if (!name || name[0] < '0' || name[0] > '7' || name[1]) return -1;
    return name[0] - '0';
}

void RippleTextureLoad(struct WorldInfo* world, const char* name, ZeMtl** material, uint8_t**, uint8_t*) {
    if (!material) return;
    *material = nullptr;
    // From here on a failure leaves *material null, so a caller can tell that no texture was
    // loaded.
    if (!world || !world->levelInfo || !name || !name[0]) return;
    // The texts name the texture without its extension (the name ends at the first character a name
    // cannot hold); the texture loader takes a ".pnt" name to its ".dds" file.
    char path[160];
    // "water" becomes water.pnt, while a name that already holds a dot is used as given.
    const char* extension = strchr(name, '.') ? "" : ".pnt";
    // snprintf returns the length it wanted to write, so a result of 160 or more means the path
    // was cut; it is dropped, since a shortened path could name another file.
    if (snprintf(path, sizeof path, "levels\\%s\\%s%s", world->levelInfo->folder, name, extension) >= int(sizeof path))
        return;
    *material = ZeTexLoadPntMaterial(path, 0, 1, 0, 0, 0);
}

// Works in two passes: records are laid down first, and the materials are loaded after the list is
// closed. Of several blocks, the last one read supplies the list.
int ConfigureRippleEffects(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text)) return 0;
    ListBuilder list(world, alignof(RippleEffect), "Ran out of buffer space in ConfigureRippleEffects.");
    int count = 0;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "rippleeffects_start", "rippleeffects_end", &block)) {
        // Each block starts the list afresh.
        list.cursor = list.start;
        // The full mark is dropped along with the old records, since rewinding the cursor makes
        // their memory available again.
        list.full = false;
        count = 0;
        ConfigRange rest = block;
        const char* after = nullptr;
        char name[RIPPLE_TEXTURE_NAME_SIZE];
        while (count < RIPPLE_EFFECTS_MAX && QuotedAfter(rest, "texture_name=", name, 15, CONFIG_NAME, &after)) {
            // The keys of an effect are looked for behind its texture name, so they have to follow
            // it in the text. The same position is where the search for the next texture name goes
            // on.
            const ConfigRange keys = {after, block.end};
            rest = keys;
            RippleEffect* effect = static_cast<RippleEffect*>(list.Room(sizeof(RippleEffect)));
            if (!effect) break;
            *effect = RippleEffect{{64, 64, 64, 255}, {0, 0, 0, 0}, 2.0f, 0.0f, 1.0f, {}, nullptr};
            strcpy(effect->textureName, name);
            char type[32];
            if (QuotedAfter(keys, "effect_type=", type, 31, CONFIG_NAME_SPACE)) {
                const int ripple = RippleEffectTypeFind(type);
                // Maps the type digit to the index this record is about to get, which is why it is
                // stored before count goes up. A later effect with the same digit takes the type
                // over.
                if (ripple >= 0) world->rippleTypes[ripple] = static_cast<int8_t>(count);
            }
            static const char* const kColours[8] = {
                "start_colour_r=", "start_colour_g=", "start_colour_b=", "start_colour_a=",
                "end_colour_r=",   "end_colour_g=",   "end_colour_b=",   "end_colour_a="};
            // Indices 0 to 3 fill the start colour and 4 to 7 the end colour, so c = 5 writes
            // endColour[1]. Values keep their low byte: 300 is stored as 44.
            for (int c = 0; c < 8; ++c) {
                int32_t value;
                if (ConfigBlockInt(keys, kColours[c], &value))
                    (c < 4 ? effect->startColour[c] : effect->endColour[c - 4]) = static_cast<uint8_t>(value & 0xFF);
            }
            ConfigBlockFloat(keys, "life=", &effect->life);
            ConfigBlockFloat(keys, "start_radius=", &effect->startRadius);
            ConfigBlockFloat(keys, "end_radius=", &effect->endRadius);
            ++count;
        }
    }
    world->rippleEffects = list.Finish<RippleEffect>(count);
    world->rippleEffectCount = count;
    // Must come after Finish, because the loader is handed the world's own cursor, which until
    // then still points at the start of the records.
    for (int i = 0; i < count; ++i)
        RippleTextureLoad(world, world->rippleEffects[i].textureName, &world->rippleEffects[i].material,
                          &world->memCursor, world->memEnd);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Blow-ups, door triggers and force sounds: they name the level's force objects and level objects.

namespace {

void ForcePosition(const ForceObject* object, ZeVec3* out) { ZeSpecialGetPosition(&object->special, out); }

// The options behind a target's closing quote, each only where it begins exactly.
uint8_t TargetOptions(const char* at, const char* end) {
    static const struct {
        const char* text;
        uint8_t flag;
    } kOptions[] = {{",off", BLOWUP_TARGET_OFF},
                    {",on", BLOWUP_TARGET_ON},
                    {",obstacle_trigger", BLOWUP_TARGET_OBSTACLE},
                    {",force_trigger", BLOWUP_TARGET_FORCE}};
    uint8_t flags = 0;
    // Goes round until a pass over the table matches nothing, so options can be chained in any
    // order: ",off,force_trigger" sets both flags. Text that is no option ends the loop and is
    // left for the caller's search.
    for (bool matched = true; matched && at < end;) {
        matched = false;
        for (const auto& option : kOptions) {
            const size_t length = strlen(option.text);
            // ",obstacle_trigger" and ",on" share no prefix with a longer option, ",off" and ",on" neither.
            if (size_t(end - at) >= length && strncasecmp(at, option.text, length) == 0) {
                flags |= option.flag;
                at += length;
                matched = true;
                break;
            }
        }
    }
    return flags;
}

// Leaves *out alone when the key is absent, so the caller's default of -1 stands.
void SoundAfter(ConfigRange range, const char* key, int16_t* out) {
    const char* at = ConfigFind(range, key);
    if (at) ConfigSoundByName(at + strlen(key), range.end, out);
}

}  // namespace

// Builds records of varying length: a BlowUp with its targets directly behind it, and recordSize
// giving the step to the next. The list therefore cannot be indexed like an array. Blocks whose
// force object does not exist are skipped.
int ConfigureBlupUps(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text)) return 0;
    ListBuilder list(world, alignof(BlowUp), "Ran out of buffer space in ConfigureBlupUps.");
    int count = 0;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "blowup_start", "blowup_end", &block)) {
        char name[32];
        if (!QuotedAfter(block, "force_name=", name, 31, CONFIG_NAME)) continue;
        ForceObject* force = ConfigForce.find(world, name, nullptr);
        if (!force) continue;
        // The record and its targets are laid down as they are found; the record grows with each.
        uint8_t* const recordStart = list.cursor;
        BlowUp* blowUp = static_cast<BlowUp*>(list.Room(sizeof(BlowUp)));
        if (!blowUp) break;
        *blowUp = BlowUp{force, -1, -1, sizeof(BlowUp), 0, 0, -1, 1.0f, 0.0f, -5.0f, 0.0f, 0.75f};
        ConfigRange rest = block;
        const char* after = nullptr;
        while (blowUp->targetCount < 255 && QuotedAfter(rest, "obj=", name, 31, CONFIG_NAME, &after)) {
            rest = {after, block.end};
            const uint8_t options = TargetOptions(after, block.end);
            BlowUpTarget target{};
            target.flags = options;
            bool found = false;
            // The obstacle option is tested first and wins when a target carries both. With
            // neither, the name is looked up among the scene's specials.
            if (options & BLOWUP_TARGET_OBSTACLE) {
                target.kind = BLOWUP_TARGET_LEVEL_OBJECT;
                target.levelObject = FindLevelObject(world, name);
                found = target.levelObject != nullptr;
            } else if (options & BLOWUP_TARGET_FORCE) {
                target.kind = BLOWUP_TARGET_FORCE_OBJECT;
                target.forceObject = ConfigForce.find(world, name, nullptr);
                found = target.forceObject != nullptr;
            } else {
                target.kind = BLOWUP_TARGET_SPECIAL;
                found = world->scene && ZeSpecialFind(world->scene, &target.special, name, 1);
            }
            // A name that cannot be found is passed over before memory is taken, so targetCount
            // counts resolved targets.
            if (!found) continue;
            BlowUpTarget* slot = static_cast<BlowUpTarget*>(list.Room(sizeof(BlowUpTarget)));
            if (!slot) break;
            *slot = target;
            ++blowUp->targetCount;
            // Kept in step with targetCount: after two targets it is sizeof(BlowUp) + 2 *
            // sizeof(BlowUpTarget).
            blowUp->recordSize = static_cast<uint16_t>(blowUp->recordSize + sizeof(BlowUpTarget));
        }
        // Tested before the sound is registered and the collectible is counted, so a dropped
        // record leaves neither behind.
        if (list.full) {
            // The record that did not fit is dropped whole.
            list.cursor = recordStart;
            break;
        }
        SoundAfter(block, "sfx=", &blowUp->sound);
        char debris[32];
        if (QuotedAfter(block, "deb_name=", debris, 31, CONFIG_NAME_SPACE)) {
            const int type = DebrisTypeFind(debris);
            // Only types above 0 are taken; 0 and negative results are stored as -1.
            blowUp->debrisType = static_cast<int16_t>(type > 0 ? type : -1);
        }
        if (QuotedAfter(block, "part_effect_name=", debris, 31, CONFIG_NAME_SPACE))
            blowUp->partEffect = static_cast<int16_t>(PartTypeFind(debris, world->emitterSet));
        ConfigBlockFloat(block, "player_speed=", &blowUp->playerSpeed);
        float magnitude;
        // Read into a local first, so that a zero or negative magnitude leaves the record's
        // default in place.
        if (ConfigBlockFloat(block, "magnitude=", &magnitude) && magnitude > 0.0f) blowUp->magnitude = magnitude;
        ConfigBlockFloat(block, "gravity=", &blowUp->gravity);
        if (ConfigFind(block, "no_terrain")) blowUp->flags |= BLOWUP_NO_TERRAIN;
        if (ConfigFind(block, "sphere")) blowUp->flags |= BLOWUP_SPHERE;
        if (ConfigBlockFloat(block, "add_within_bounds=", &blowUp->addWithinBounds))
            blowUp->addWithinBounds = ZeFAbs(blowUp->addWithinBounds);
        if (ConfigFind(block, "add_explosion")) blowUp->flags |= BLOWUP_ADD_EXPLOSION;
        // The push variant sets both flags, so code testing for an explosion finds it as well.
        if (ConfigFind(block, "add_push_explosion")) blowUp->flags |= BLOWUP_ADD_EXPLOSION | BLOWUP_PUSH_EXPLOSION;
        if (ConfigBlockFloat(block, "explode_radius=", &blowUp->explodeRadius))
            blowUp->explodeRadius = ZeFAbs(blowUp->explodeRadius);
        if (ConfigFind(block, "zindle")) blowUp->flags |= BLOWUP_COLLECTIBLE;
        // Registers the sound with the level at the force object's position, once the block's
        // "sfx=" has given one.
        if (blowUp->sound != -1) {
            ZeVec3 position;
            ForcePosition(force, &position);
            ConfigSounds.levelAdd(world, &position.x, 0, blowUp->sound);
        }
        if (blowUp->flags & BLOWUP_COLLECTIBLE) ++world->collectibleBlowUpCount;
        ++count;
    }
    world->blowUps = list.Finish<BlowUp>(count);
    world->blowUpCount = count;
    return 1;
}

// Builds records of varying length like the blow-ups: a DoorTrigger followed by pointers to its
// trigger objects. The pointers refer to the world's level objects, which must stay where they
// are.
int ConfigureDoorTriggers(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text) || !world->scene) return 0;
    ListBuilder list(world, alignof(DoorTrigger), "Ran out of buffer space in ConfigureDoorTriggers.");
    int count = 0;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "doortrigger_start", "doortrigger_end", &block)) {
        char name[32];
        if (!QuotedAfter(block, "door=", name, 31, CONFIG_NAME)) continue;
        LevelObject* door = FindLevelObject(world, name);
        if (!door) continue;
        uint8_t* const recordStart = list.cursor;
        DoorTrigger* trigger = static_cast<DoorTrigger*>(list.Room(sizeof(DoorTrigger)));
        if (!trigger) break;
        *trigger = DoorTrigger{};
        trigger->door = door;
        trigger->recordSize = sizeof(DoorTrigger);
        ConfigRange rest = block;
        const char* after = nullptr;
        while (trigger->triggerCount < 255 && QuotedAfter(rest, "trigger=", name, 31, CONFIG_NAME, &after)) {
            rest = {after, block.end};
            LevelObject* object = FindLevelObject(world, name);
            if (!object) continue;
            LevelObject** slot = static_cast<LevelObject**>(list.Room(sizeof(LevelObject*)));
            if (!slot) break;
            *slot = object;
            // Marks the level object itself, so the flag stays on it even if free play later drops
            // it from this record.
            object->flags |= LOF_TRIGGER_PART;
            ++trigger->triggerCount;
        }
        if (list.full) {
            list.cursor = recordStart;
            break;
        }
        // Starts again from the top of the block, so force names may stand before, between or
        // behind the triggers.
        rest = block;
        // found goes up only for names that resolve, so unknown ones use no slot and the filled
        // slots are contiguous.
        for (int found = 0;
             found < DOOR_TRIGGER_FORCE_OBJECTS && QuotedAfter(rest, "force_name=", name, 31, CONFIG_NAME, &after);) {
            rest = {after, block.end};
            if (ForceObject* force = ConfigForce.find(world, name, nullptr)) trigger->forceObjects[found++] = force;
        }
        if (ConfigFind(block, "no_finish")) trigger->flags |= DOOR_TRIGGER_NO_FINISH;
        int32_t freePlayCount;
        if (FreePlay && ConfigBlockInt(block, "freeplay_count=", &freePlayCount) && freePlayCount >= 0) {
            // Only that many triggers are needed in free play: the rest are hidden and dropped.
            const int keep = freePlayCount < 255 ? freePlayCount : 255;
            trigger->freePlayCount = static_cast<uint8_t>(keep);
            LevelObject** triggers = DoorTriggerObjects(trigger);
            // With five triggers and freeplay_count=2, the parts of triggers 2, 3 and 4 are
            // hidden. A count at or above triggerCount hides nothing.
            for (int i = keep; i < trigger->triggerCount; ++i)
                for (int p = 0; p < triggers[i]->partCount; ++p) ZeSpecialSetVisible(&triggers[i]->parts[p].special, 0);
            if (keep < trigger->triggerCount) {
                // Gives the dropped pointers back so that the next record starts right behind the
                // kept ones. This works because the triggers are the last thing laid down in the
                // list.
                list.cursor -= (trigger->triggerCount - keep) * sizeof(LevelObject*);
                trigger->triggerCount = static_cast<uint8_t>(keep);
            }
        }
        // Worked out last, from the final triggerCount, so that it agrees with the cursor after
        // free play has shortened the record.
        trigger->recordSize = static_cast<uint16_t>(sizeof(DoorTrigger) + trigger->triggerCount * sizeof(LevelObject*));
        ++count;
    }
    world->doorTriggers = list.Finish<DoorTrigger>(count);
    world->doorTriggerCount = count;
    return 1;
}

// Writes into the existing force objects and builds no list. Sounds are cleared on all of them
// first, then set by name, and then handed on within groups that share sounds.
int ConfigureForceSfx(struct WorldInfo* world, ConfigRange text) {
    if (!world || Empty(text)) return 0;
    for (int i = 0; ForceObject* object = ConfigForce.at(world, i); ++i)
        for (int32_t& sound : object->sounds) sound = -1;
    // One mark per force group, local to this call (a level may be read on the worker).
    bool marked[FORCE_CLUSTERS] = {};
    // The order is that of ForceObject's sounds array, and it is also the order the keys must have
    // in the text, as the search moves forward past each key it finds.
    static const char* const kKeys[FORCE_SFX_COUNT] = {"processsfx=", "completesfx=", "returnsfx="};
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "forcesfx_start", "forcesfx_end", &block)) {
        ConfigRange rest = block;
        const char* after = nullptr;
        char name[32];
        while (QuotedAfter(rest, "forcename=", name, 21, CONFIG_NAME, &after)) {
            // The search for sounds runs from here to the end of the block, so names written one
            // after another can share the sound keys that follow them.
            rest = {after, block.end};
            ForceObject* object = ConfigForce.find(world, name, nullptr);
            if (!object) continue;
            // Each sound key is searched behind the one found before it.
            ConfigRange keys = rest;
            bool any = false;
            for (int k = 0; k < FORCE_SFX_COUNT; ++k) {
                const char* at = ConfigFind(keys, kKeys[k]);
                if (!at) continue;
                // Starts at -1 so that the slot is cleared, not left with an earlier sound, when
                // the lookup writes nothing.
                int16_t sound = -1;
                ConfigSoundByName(at + strlen(kKeys[k]), keys.end, &sound);
                object->sounds[k] = sound;
                keys = {at + strlen(kKeys[k]), block.end};
                if (sound != -1) {
                    ZeVec3 position;
                    ForcePosition(object, &position);
                    ConfigSounds.levelAdd(world, &position.x, 0, sound);
                    any = true;
                }
            }
            const int group = ConfigForce.group(world, object);
            // A group is served by the first of its objects that gets a sound; marked keeps later
            // ones from spreading theirs. Ungrouped objects and groups of another kind keep their
            // sounds to themselves.
            if (!any || group < 0 || group >= FORCE_CLUSTERS || marked[group] ||
                ConfigForce.groupKind(world, group) != FORCE_GROUP_SHARED_SOUNDS)
                continue;
            // Fills only slots that are still -1, so a sound a member was given by name earlier is
            // kept. A block read later can still replace a shared sound by naming that member.
            for (int i = 0; ForceObject* member = ConfigForce.at(world, i); ++i) {
                if (member == object || ConfigForce.group(world, member) != group) continue;
                for (int k = 0; k < FORCE_SFX_COUNT; ++k)
                    if (member->sounds[k] == -1 && object->sounds[k] != -1) member->sounds[k] = object->sounds[k];
            }
            marked[group] = true;
        }
    }
    return 1;
}
