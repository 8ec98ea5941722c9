// The animation queries of combat, on the model's animation rows and the animation player's state.
#include "actors/combat/animevents.h"

#include "actors/animslot.h"
#include "actors/gameobject_record.h"
#include "engine/scene/apiobject.h"

namespace {

const APICharacterModel* ModelOf(const GameObject* object) {
    return object ? static_cast<const APICharacterModel*>(object->model) : nullptr;
}

// Null covers a missing model, a model with no row table, an invalid slot and a slot without a
// clip. AnimSlotValid has to come before the slot is used as an index.
const CharacterAnimEntry* EntryOf(const GameObject* object, int slot) {
    const APICharacterModel* model = ModelOf(object);
    if (!model || !model->entries || !AnimSlotValid(slot) || APICharacterSlotLength(model, slot) <= 0.0f)
        return nullptr;
    return model->entries[slot];
}

// Takes a null row and gives 30 for it, as for a rate of zero or less, so the callers can divide
// by the result unchecked.
float Rate(const CharacterAnimEntry* entry) {
    return entry && entry->framesPerSecond > 0.0f ? entry->framesPerSecond : 30.0f;
}

}  // namespace

bool MeleeSlotHas(const GameObject* object, int slot) {
    return ModelOf(object) && AnimSlotValid(slot) && APICharacterSlotLength(ModelOf(object), slot) > 0.0f;
}

float MeleeSlotSeconds(const GameObject* object, int slot) {
    // This test does not look at the row table, so a slot can have a length but no row; its
    // seconds then count at 30 frames a second.
    if (!MeleeSlotHas(object, slot)) return 0.0f;
    return APICharacterSlotLength(ModelOf(object), slot) / Rate(EntryOf(object, slot));
}

float MeleeEventFrame(const GameObject* object, int slot, int kind) {
    const CharacterAnimEntry* entry = EntryOf(object, slot);
    if (!entry || kind < 1 || kind > 4) return 0.0f;
    // A negative frame reads as no event.
    return entry->frames[kind - 1] > 0.0f ? entry->frames[kind - 1] : 0.0f;
}

float MeleeEventTime(const GameObject* object, int slot, int kind) {
    // Frame 12 at 24 frames a second gives 0.5; without a row it is 0 / 30 = 0.
    return MeleeEventFrame(object, slot, kind) / Rate(EntryOf(object, slot));
}

MeleeClip MeleeClipOf(const GameObject* object, int slot) {
    MeleeClip clip = {false, false, 0.0f, 0.0f};
    // When another slot plays, left is 0 as at a clip's end; only atEnd tells the two apart.
    if (!object || object->anim.playSlot != slot || !MeleeSlotHas(object, slot)) return clip;
    const float rate = Rate(EntryOf(object, slot));
    const float length = APICharacterSlotLength(ModelOf(object), slot);
    // fallbackTime counts in frames here, hence the divisions by rate: frame 30 of 45 at 30 a
    // second gives time 1 and left 0.5.
    const float frame = object->anim.fallbackTime;
    clip.shown = !object->anim.blendFlag;
    clip.atEnd = frame >= length;
    clip.time = frame / rate;
    clip.left = (length - frame) / rate;
    // The frame may pass the length, which would make left negative.
    if (clip.left < 0.0f) clip.left = 0.0f;
    return clip;
}
