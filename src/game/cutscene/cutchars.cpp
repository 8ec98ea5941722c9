// The cut scenes' characters and the game's hooks of the cut-scene files: binding the characters by
// name, moving live characters, the characters' draw, and the locator-type table.
#include <strings.h>
#include <cmath>
#include <cstring>

#include "actors/blobshadow.h"
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/creaturedraw.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeshadow.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/music.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/terrain/terraincollide.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

// The locator types the cut scenes' files may name: one row after the cut-scene table.
const ZeGCutLocTypeRow kLocatorTypes[] = {
    {"cutslot", CutSceneLocatorSlotDraw},
    {nullptr, nullptr},
};

// The music's preparation state for a slot: 2 or more while the game audio is opening a stream.
int MusicStatus(int) { return CutSceneMusicStatus(); }

}  // namespace

void CutSceneHooksInstall() {
    ZeGCutGameHooks = {};
    ZeGCutGameHooks.characterBind = CUT_FindCharacters;
    ZeGCutGameHooks.characterStateBind = CutSceneCharacterBind;
    ZeGCutGameHooks.characterReset = CutSceneCharacterReset;
    ZeGCutGameHooks.characterPose = CutSceneCharacterUpdate;
    ZeGCutGameHooks.characterDraw = CutSceneCharacterDraw;
    ZeGCutGameHooks.rigidHook = CutSceneRigidReflect;
    ZeGCutGameHooks.locatorTypes = kLocatorTypes;
    ZeGCutGameHooks.musicStatus = MusicStatus;
}

void CUT_FindCharacters(ZeGCutDef* def) {
    // The cast models are loaded by the level start, after the level's cut scenes are set up (maybe on the
    // loading thread): the entries are marked here and bound to their models when the cut scene starts
    // (CutSceneCharactersBind).
    ZeGCutCharSys* sys = def ? def->characters.get() : nullptr;
    for (int i = 0; sys && i < sys->count; ++i) {
        ZeGCutCharEntry& entry = sys->entries.get()[i];
        entry.flags |= ZE_GCUTCHAR_GAME_BOUND;
        entry.character = nullptr;
    }
}

APICharacterModel* CutSceneCastModel(const struct WorldInfo* world, const char* name) {
    if (!world || !name) return nullptr;
    for (int i = 0; i < WORLD_CAST_PAIRS && world->castList[2 * i] != 255; ++i) {
        const int type = world->castList[2 * i];
        const char* typeName = CharacterNameFromId(type);
        if (typeName && strcasecmp(typeName, name) == 0) return APICharacterSlotOf(type);
    }
    return nullptr;
}

void* CharacterFindByName(int castFlag, const char* name) {
    if (!name) return nullptr;
    if (castFlag) return CutSceneCastModel(WorldInfo, name);
    for (GameObject* character : PlayerSlots) {
        if (!character || !character->type || !character->type->name) continue;
        if (strcasecmp(character->type->name.get(), name) == 0) return character;
    }
    return nullptr;
}

void CutSceneCharactersBind(ZeGCutInstance* instance) {
    ZeGCutCharSys* sys = instance && instance->def ? instance->def->characters.get() : nullptr;
    for (int i = 0; sys && instance->characters && i < sys->count; ++i) {
        ZeGCutCharEntry& entry = sys->entries.get()[i];
        if (!(entry.flags & ZE_GCUTCHAR_GAME_BOUND)) continue;
        const char* name = entry.name ? entry.name.get() : "";
        instance->characters[i].object = CharacterFindByName(1, name);
        if (!instance->characters[i].object) ZE_TRACE("CUT_FindCharacters: cannot fixup cutscene character <%s>", name);
    }
}

void CutSceneCharacterBind(ZeGCutCharEntry* entry, ZeGCutCharState* state) {
    if ((entry->flags & ZE_GCUTCHAR_GAME_BOUND) && entry->character) state->object = entry->character.get();
}

void CutSceneCharacterReset(ZeGCutInstance* instance) {
    ZeGCutCharSys* sys = instance && instance->def ? instance->def->characters.get() : nullptr;
    for (int i = 0; sys && instance->characters && i < sys->count; ++i) {
        ZeGCutCharState& state = instance->characters[i];
        state.blend = 0.0f;
        state.flags = 0;
        state.clip = ZE_GCUT_NONE;
    }
}

void CutSceneCharacterUpdate(ZeGCutInstance* instance, ZeGCutDef*, ZeGCutCharState* state, ZeGCutCharEntry* entry,
                             float time) {
    if (!state->object || (entry->flags & ZE_GCUTCHAR_GAME_BOUND)) return;
    // A live character is moved where the cut scene puts it.
    ZeMtx m;
    ZeGCutEntryMatrix(instance, entry->anim.get(), &entry->matrix, time, &m, nullptr, 0);
    GameObject* character = static_cast<GameObject*>(state->object);
    character->matrix = m;
    character->pos = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void CutSceneClipsStep(ZeGCutCharState* state, const CutSceneClipKey& key, float frames, CutSceneClipInfoFunc info,
                       const void* model) {
    // The clips playing since the last frame move on: their times, and a blend in progress.
    const uint8_t clips[2] = {state->clip, state->previous};
    for (int k = 0; k < 2; ++k) {
        if (clips[k] == ZE_GCUT_NONE || clips[k] == 0) continue;  // clip 0 follows the cut scene's own time
        const CutSceneClipInfo played = info(model, clips[k]);
        float& time = state->clipTime[k];
        time += frames * key.speed;
        if (played.length <= 1.0f) {
            time = 1.0f;
        } else if (played.looping) {
            if (time >= played.length) time = 1.0f + std::fmod(time - 1.0f, played.length - 1.0f);
        } else if (time > played.length) {
            time = played.length;
        }
        if (!(time >= 1.0f)) time = 1.0f;  // a negative or damaged speed stops at the first frame
    }
    if (state->previous != ZE_GCUT_NONE) {
        state->blend = state->blendTime > 0.0f ? state->blend + frames / state->blendTime : 1.0f;
        if (state->blend >= 1.0f) {
            state->blend = 1.0f;
            state->previous = ZE_GCUT_NONE;
        }
    }
    // A new clip starts at its clip start; with a blend time it fades in while the old one keeps playing.
    const int clip = key.clip >= 0 && key.clip < ZE_GCUT_NONE ? key.clip : 0;
    if (clip == state->clip) return;
    const bool blend = key.blendTime > 0.0f && state->clip != ZE_GCUT_NONE;
    state->previous = blend ? state->clip : static_cast<uint8_t>(ZE_GCUT_NONE);
    state->clipTime[1] = state->clipTime[0];
    state->blend = blend ? 0.0f : 1.0f;
    state->blendTime = key.blendTime;
    state->clip = static_cast<uint8_t>(clip);
    state->clipTime[0] = std::isfinite(key.clipStart) && key.clipStart >= 1.0f ? key.clipStart : 1.0f;
}

namespace {

// The cycle bit of an animation entry: its clip loops (the model interface's animation player reads it too).
constexpr uint16_t kEntryCycles = 0x2;

// Clip c above 0 of a cut-scene character plays animation slot c - 1 of its type's list.
CutSceneClipInfo ModelClipInfo(const void* model, int clip) {
    const auto* slot = static_cast<const APICharacterModel*>(model);
    const int animSlot = clip - 1;
    CutSceneClipInfo info = {APICharacterSlotLength(slot, animSlot), false};
    const APICharacterSys* sys = APICharacterSysGet();
    if (sys && animSlot >= 0 && animSlot < sys->animationsPerModel && slot->entries[animSlot])
        info.looping = (slot->entries[animSlot]->flags & kEntryCycles) != 0;
    return info;
}

// The animation state the model interface poses from: the clip, or the old clip blending into the new.
CharacterAnimState PoseState(const ZeGCutCharState& state) {
    CharacterAnimState anim{};
    anim.slot1 = anim.slot2 = anim.fallbackSlot = anim.pairA = anim.pairB = -1;
    anim.playSlot = anim.prevSlot = anim.curSlot = anim.reqSlot = anim.reqSlot2 = -1;
    const int current = state.clip != ZE_GCUT_NONE && state.clip > 0 ? state.clip - 1 : -1;
    const int previous = state.previous != ZE_GCUT_NONE && state.previous > 0 ? state.previous - 1 : -1;
    if (previous >= 0 && current >= 0) {
        anim.blendFlag = 1;
        anim.slot1 = static_cast<int16_t>(previous);
        anim.time1 = state.clipTime[1];
        anim.slot2 = static_cast<int16_t>(current);
        anim.time2 = state.clipTime[0];
        anim.blendNumerator = state.blend;
        anim.blendDenominator = 1.0f;
    } else {
        anim.fallbackSlot = static_cast<int16_t>(current);
        anim.fallbackTime = state.clipTime[0];
    }
    return anim;
}

// The rows where the player's own model stands in for a scripted one: in the area's cut scenes, a
// scripted model of the scripted type is drawn as the player's type's model while player 1 plays it.
struct StandIn {
    int area;
    int cutScenes[2];  // -1: none
    int scriptedType, playerType;
};
constexpr StandIn kStandIns[] = {{10, {58, -1}, 57, 121}, {13, {67, -1}, 85, 84}, {3, {30, 31}, 34, 120}};

// The model a cut scene draws for a scripted one: player 1's own when a stand-in row says so (and its
// model is loaded).
APICharacterModel* StandInFor(const CutSceneSlot* slot, APICharacterModel* model) {
    const GameObject* player = PlayerSlots[0];
    if (!slot || !player || !WorldInfo) return model;
    const int type = CutSceneStandInType(WorldInfo->areaNumber, slot->id, model->id, player->typeNumber);
    if (type == model->id) return model;
    APICharacterModel* own = APICharacterSlotOf(type);
    return own && own->model ? own : model;
}

constexpr float kShadowGroundRange = 5.0f;  // ground this far below a shadow's point
constexpr float kSizeIsScale = 99.0f;       // a type's shadow size from which the model's scale is used

// The cut scene's shadow alpha (255: the level's) and its fades; the level's without a slot.
struct ShadowLook {
    int alpha;
    float fadeNear, fadeFar, reflectRange;
};
ShadowLook LookOf(const CutSceneSlot* slot) {
    const LevelInfo* level = WorldInfo ? WorldInfo->levelInfo : nullptr;
    ShadowLook look{level ? level->blobShadowAlpha : 0, level ? level->settings.blobShadowFadeNear : 0.0f,
                    level ? level->settings.blobShadowFadeFar : 0.0f, level ? level->settings.reflectionRange : 0.0f};
    if (!slot) return look;
    if (slot->info.blobShadowAlpha != 255) look.alpha = slot->info.blobShadowAlpha;
    if (slot->info.blobFadeNear >= 0.0f) look.fadeNear = slot->info.blobFadeNear;
    if (slot->info.blobFadeFar >= 0.0f) look.fadeFar = slot->info.blobFadeFar;
    if (slot->info.reflectRange >= 0.0f) look.reflectRange = slot->info.reflectRange;
    return look;
}

// A shadow on the ground found within 5.0 below the point, if any.
void ShadowBelow(const ZeVec3& point, float size, const ShadowLook& look) {
    const float ground = GroundProbe(&point, nullptr, kShadowGroundRange, -1);
    if (ground == TERRAIN_NO_GROUND) return;
    const ZeVec3 at = {point.x, ground, point.z};
    BlobShadowDraw(&at, size, static_cast<int>(look.alpha * BlobShadowFade(&at, look.fadeNear, look.fadeFar) + 0.5f));
}

// The blob shadows of a posed cut-scene character whose type has a shadow: one under each locator of the
// type's shadow mask that the model has (up to 16), or one under the model.
void CharacterShadows(const APICharacterModel* model, const ZeMtx& m, const ZeMtx* joints, const ShadowLook& look) {
    const CharacterParams* params =
        model->id >= 0 && model->id < CHARACTER_TYPE_COUNT ? CharacterTypeTable[model->id].params.get() : nullptr;
    if (!params || !(params->blobShadowSize > 0.0f)) return;
    const float scale = ZeFSqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
    const float size = params->blobShadowSize >= kSizeIsScale ? scale : params->blobShadowSize;
    const uint32_t mask = params->shadowLocators;
    int drawn = 0;
    for (int k = 0; k < 16 && k < model->model->locatorCount80; ++k) {
        if (!(mask & (1u << k))) continue;
        ZeMtx locator;
        ZeHGobjLocatorWorldMatrix(model->model, k, &m, joints, &locator, &m);
        ShadowBelow({locator.m[3][0], locator.m[3][1], locator.m[3][2]}, size, look);
        ++drawn;
    }
    if (!drawn) ShadowBelow({m.m[3][0], m.m[3][1], m.m[3][2]}, size, look);
    BlobShadowsFlush();
}

// The mirror of the matrix about the ground below its point when that ground reflects and the camera is
// within the range of the point. -> false when there is no reflection.
bool ReflectionOf(const ZeMtx& m, float range, ZeMtx* mirrored) {
    const ZeVec3 point = {m.m[3][0], m.m[3][1], m.m[3][2]};
    ZeVec3 eye;
    ZeCameraGetPos(&eye);
    if (ZeVec3DistSqr(&eye, &point, nullptr) > range * range) return false;
    const float ground = GroundProbe(&point, nullptr, kShadowGroundRange, -1);
    if (ground == TERRAIN_NO_GROUND) return false;
    const int kind = TerrainLastSurfaceKind();
    if (!(SurfaceGroundKind(kind >= 0 ? kind : 0).flags & SURFACEF_REFLECTIVE)) return false;
    return CreatureReflectionBuild(&m, 1, ground, mirrored) != 0;
}

}  // namespace

int CutSceneStandInType(int area, int cutScene, int scriptedType, int playerType) {
    for (const StandIn& row : kStandIns)
        if (area == row.area && scriptedType == row.scriptedType && playerType == row.playerType &&
            (cutScene == row.cutScenes[0] || cutScene == row.cutScenes[1]))
            return playerType;
    return scriptedType;
}

void CutSceneCharacterDraw(ZeGCutInstance* instance, ZeGCutCharState* state, ZeGCutCharEntry* entry, float time) {
    if (!(entry->flags & ZE_GCUTCHAR_GAME_BOUND)) {
        CutSceneCharacterUpdate(instance, instance->def, state, entry, time);
        return;
    }
    const CutSceneSlot* slot = CutSceneSlotOf(instance);
    auto* scripted = static_cast<APICharacterModel*>(state->object);
    if (!scripted || !scripted->model) return;
    APICharacterModel* model = StandInFor(slot, scripted);
    float values[ZE_GCUT_CHANNELS_CHARACTER] = {};
    ZeMtx m;
    ZeGCutEntryMatrix(instance, entry->anim.get(), &entry->matrix, time, &m, values, ZE_GCUT_CHANNELS_CHARACTER);
    CutSceneClipKey key = {0, 1.0f, 0.0f, 1.0f};
    if (entry->anim) {
        const float clip = values[ZE_GCUT_CHANNEL_CLIP];
        key.clip = clip >= 0.0f && clip < 255.0f ? static_cast<int>(clip) : 0;  // a damaged value plays clip 0
        key.clipStart = values[ZE_GCUT_CHANNEL_CLIP_START];
        key.blendTime = values[ZE_GCUT_CHANNEL_BLEND_TIME];
        key.speed = values[ZE_GCUT_CHANNEL_SPEED];
    }
    // The clips stand still while the full cut scene waits for its music, as the cut scene does.
    const float frames = CutSceneWaitsForMusic() ? 0.0f : FrameTime * 60.0f;
    CutSceneClipsStep(state, key, frames, ModelClipInfo, model);
    CharacterAnimState anim = PoseState(*state);
    APICharacterDrawState draw{};
    const ZeVec3 position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    draw.position = draw.previousPosition = &position;
    draw.frame = &m;
    APICharacterDrawArgs args{};
    args.matrix = &m;
    args.noEvents = 1;
    const ShadowLook look = LookOf(slot);
    ZeMtx mirrored;
    if ((entry->flags & ZE_GCUTCHAR_REFLECT) && ReflectionOf(m, look.reflectRange, &mirrored))
        args.reflection = &mirrored;
    static ZeMtx joints[256];  // a model has at most 255 joints; one pose at a time (main thread)
    if (!APICharacterDraw(model, &draw, &anim, args, joints)) return;
    LevelVehicleModelDraw(WorldInfo, model->id, &m.m[0][0], args.reflection ? &mirrored.m[0][0] : nullptr);
    if (entry->flags & ZE_GCUTCHAR_SHADOW) CharacterShadows(model, m, joints, look);
}

void CutSceneRigidReflect(ZeGCutRigidEntry*, ZeGCutRigidState* state, const ZeMtx* matrix) {
    if (!state || !matrix || ZeShadowMapPassDrawing()) return;
    ZeMtx mirrored;
    if (!ReflectionOf(*matrix, LookOf(CutSceneSlotOf(nullptr)).reflectRange, &mirrored)) return;
    ZeSpecial handle{};
    handle.scene = state->scene;
    handle.obj = reinterpret_cast<ZeSpecialObj*>(state->special);
    handle.objNew = reinterpret_cast<ZeSpecialObjNew*>(state->specialNew);
    ShadowReflectionBracket(1);
    ZeSpecialDraw(&handle, &mirrored);
    ShadowReflectionBracket(0);
}

void CutSceneLocatorSlotDraw(ZeGCutInstance* instance, ZeGCutLocSys*, ZeGCutLocState*, ZeGCutLocEntry* locator,
                             float time, const ZeMtx* matrix) {
    float values[ZE_GCUT_CHANNELS_LOCATOR];
    ZeMtx m;
    ZeGCutEntryMatrix(nullptr, locator->anim.get(), &locator->matrix, time, &m, values, ZE_GCUT_CHANNELS_LOCATOR);
    if (!locator->anim || values[ZE_GCUT_CHANNEL_ACTIVE] <= 0.5f) return;
    if (matrix) ZeMtxMul(&m, &m, matrix);
    GameSpecialSlotDraw(10, &m);
    GameSpecialSlotDraw(11, &m);
    (void)instance;
}
