// The Particle Positioner's appearance and behaviour pages: colour and alpha over life, texture and render
// kind, size, rotation, jitter, bounce, attached sounds, damage and collision, switches, draw flag and
// group, priority and the scaling of a whole effect. Each store writes the edited type (or the selected
// placement and its emitter) at once; "prep" remakes the type's render block after a look change.
#include <cmath>
#include <cstdio>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepages.h"
#include "editors/particles/particlepositioner.h"
#include "editors/particles/particlesettings.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/core/zeerror.h"
#include "frontend/audio/audio.h"
#include "game/world/levels.h"

namespace {

// One degree in the 16-bit angle units that the rotation envelope holds: 65536 units make a full
// turn, so 90 degrees come to 16384. Only the envelope's keys use these units; minRotation and
// maxRotation stay in degrees.
constexpr float ANGLE_UNITS_PER_DEGREE = 182.04445f;  // 65536 / 360
constexpr float TEXTURE_UNITS = 256.0f;
// Sizes are divided by this to give collision envelope values, so a size of 50 is held as 0.005.
// CollisionStored, CollisionRampFill and DefaultEnvelope must all use the same divisor, or the
// ramp and the stored envelope drift apart.
constexpr float COLLISION_SCALE = 10000.0f;
// Stands for "no sound" inside an item id only; the type itself stores -1. A raw -1 would spoil
// the packed id: slot 1 would give 65536 - 1 = 65535, which unpacks as slot 0, sound 65535.
constexpr int NO_SOUND_ID = 9999;
constexpr int SOUND_ID_ROWS = SFX_SAMPLES;  // the Sound ID page's rows besides "NONE"
// The timer value for a slot whose control is not a timed one. It equals NO_SOUND_ID by number
// alone; the two are used for different things and can change separately.
constexpr int16_t SOUND_TIMER_OFF = 9999;

EdUiWindow* s_jibber;
EdUiWindow* s_bounce;
EdUiWindow* s_colour;
EdUiWindow* s_size;
EdUiWindow* s_rotation;
EdUiWindow* s_texture;
EdUiWindow* s_textureSelect;  // kept while the Texture page is open, reopened unchanged
EdUiWindow* s_sounds;
EdUiWindow* s_soundMenu;
EdUiWindow* s_soundPage;  // Sound ID or Sound Control
EdUiWindow* s_damage;
EdUiWindow* s_damagePage;  // Damage Flags, Collision Spheres or Collision Torus
EdUiWindow* s_switchMenu;
EdUiWindow* s_switchType;
EdUiWindow* s_render;
EdUiWindow* s_drawFlag;
EdUiWindow* s_instance;
EdUiWindow* s_scaleEffect;

// These item pointers are good only while their page is open. The page's close routine sets them
// to null, and the store callbacks and ramp helpers accept null, so a new pointer added here needs
// the same treatment in its close routine.
EdUiSlider* s_jibberSliders[4];
EdUiRamp* s_colourRamp;
EdUiRamp* s_alphaRamp;
EdUiRamp* s_widthRamp;
EdUiRamp* s_heightRamp;
EdUiSlider* s_minSize;
EdUiSlider* s_maxSize;
EdUiRamp* s_rotationRamp;
EdUiSlider* s_minRotation;
EdUiSlider* s_maxRotation;
EdUiRamp* s_collisionRamp;
EdUiRamp* s_torusRamps[3];
// The slot of the last opened sound menu. OpenSoundId and OpenSoundControl read it when they build
// their rows and pack it into each row's id, so the chosen callbacks take the slot from the id and
// not from here.
int s_soundSlot;

void Prep() { ParticleAfterStoreRun(PARTICLE_AFTER_PREP); }

// The limits go in as a start and a span, not as two ends: the rotation page's -720 and 1440 give
// a slider from -720 to 720. The id lets one callback serve several sliders.
EdUiSlider* AddFloat(EdUiWindow* page, intptr_t id, const char* label, float minimum, float range, float value,
                     EdUiCallback stored) {
    return static_cast<EdUiSlider*>(
        ParticleItemAdd(page, EdUiFloatItemNew(id, EdUiStandardColours, 0, stored, minimum, range, value, label)));
}
EdUiSlider* AddInt(EdUiWindow* page, const char* label, int minimum, int range, int value, EdUiCallback stored) {
    return static_cast<EdUiSlider*>(
        ParticleItemAdd(page, EdUiIntItemNew(0, EdUiStandardColours, 0, stored, minimum, range, value, label)));
}
EdUiButton* AddAction(EdUiWindow* page, intptr_t id, const char* label, EdUiCallback action) {
    return static_cast<EdUiButton*>(ParticleItemAdd(page, EdUiItemNew(id, EdUiStandardColours, 0, 0, action, label)));
}
EdUiButton* AddChoice(EdUiWindow* page, intptr_t id, bool on, const char* label, EdUiCallback chosen) {
    return static_cast<EdUiButton*>(
        ParticleItemAdd(page, EdUiChoiceItemNew(id, EdUiStandardColours, on ? 1 : 0, 1, chosen, label)));
}
// A ramp whose every change (keys moved, added, deleted, recoloured) runs the store.
EdUiRamp* AddRamp(EdUiWindow* page, bool value, const char* label, EdUiCallback stored) {
    EdUiRamp* ramp = value ? EdUiValueRampItemNew(0, EdUiStandardColours, stored, label)
                           : EdUiRampItemNew(0, EdUiStandardColours, stored, label);
    // The hooks below are set through the pointer, so a failed creation has to leave first.
    // Callers keep the null, which RampFill and RampStore both accept.
    if (!ramp) return nullptr;
    ramp->afterPreset = ramp->afterAdd = ramp->afterDelete = ramp->afterPick = ramp->afterColour = stored;
    return static_cast<EdUiRamp*>(ParticleItemAdd(page, ramp));
}
// Lets a store callback read all its sliders at once: for a slider that was not made, the field's
// present value comes back and is written again unchanged.
float Value(const EdUiSlider* slider, float fallback) { return slider ? slider->value : fallback; }

// The keys of an envelope up to and including the one whose t is 1.0 (at most 8).
int KeysShown(const DebrisKey* keys) {
    // The array has a fixed length, and the first key at or past 1.0 marks its end. Keys with t of
    // 0, 0.4 and 1.0 give 3, whatever the other five hold.
    for (int i = 0; i < DEBRIS_KEYS; ++i)
        if (keys[i].t >= 1.0f) return i + 1;
    return DEBRIS_KEYS;
}

// A value ramp's keys from an envelope, each value mapped to 0..1 by the page's rule.
template <typename ToUnit>
void RampFill(EdUiRamp* ramp, const DebrisKey* keys, ToUnit toUnit) {
    if (!ramp) return;
    while (ramp->firstKey) EdUiRampRemoveKey(ramp, ramp->firstKey);
    // Counted first so that leftovers behind the closing key never show on the ramp. An envelope
    // with no key at 1.0 shows all its keys.
    const int shown = KeysShown(keys);
    for (int i = 0; i < shown; ++i) {
        const float c = toUnit(keys[i].value);
        // The same number goes into red, green and blue, which makes a value key a shade of grey.
        // RampStore can therefore read back the red component alone.
        EdUiRampInsertKeyRgb(ramp, keys[i].t, c, c, c);
    }
}

// An envelope from a ramp's keys, each red component mapped back by the page's rule. Fewer than 2 or
// more than 8 keys change nothing; keys after the last exported one stay.
template <typename FromRed>
bool RampStore(EdUiRamp* ramp, DebrisKey* keys, FromRed fromRed) {
    if (!ramp) return false;
    EdUiRampExportRecord records[DEBRIS_KEYS];
    const int count = EdUiRampExport(ramp, records, DEBRIS_KEYS);
    if (count < 2 || count > DEBRIS_KEYS) return false;
    // Only the first count keys are overwritten. Older keys behind them stay out of sight of
    // KeysShown as long as the last exported key has a t of 1.0.
    for (int i = 0; i < count; ++i) keys[i] = DebrisKey{records[i].t, fromRed(records[i].r)};
    return true;
}

// (value - low) / (high - low), or 1 when the two are equal.
float Unit(float value, float low, float high) { return high == low ? 1.0f : (value - low) / (high - low); }

// --- Particle Jibber ---

void JibberStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // One callback serves the four sliders, so each change rewrites all four fields. The order
    // here must match the order in which ParticleJibberOpen fills s_jibberSliders.
    float* fields[4] = {&t->jitterXFreq, &t->jitterXAmp, &t->jitterYFreq, &t->jitterYAmp};
    for (int i = 0; i < 4; ++i) *fields[i] = Value(s_jibberSliders[i], *fields[i]);
    Prep();
}

void JibberClose(EdUiWindow* window, EdUiWindow* parent) {
    for (EdUiSlider*& s : s_jibberSliders) s = nullptr;
    ParticlePageClose(window, parent);
}

// --- Particle Bounce ---

void BounceStored(EdUiWindow*, EdUiItem* item, int) {
    // The placement holds the value that belongs to the list, the emitter the one in use now. Both
    // are needed: with either missing nothing is stored, so the two cannot come to differ here.
    DebrisPlacement* p = ParticleEditedPlacement();
    DebrisEmitter* e = ParticleEditedEmitter();
    if (!p || !e) return;
    const float value = ParticleSliderValue(item);
    // The ids come from ParticleBounceOpen: 0 is the plane offset, and anything else is taken as
    // the bounce factor. A third slider on that page would need its own case.
    if (item->id == 0)
        p->planeOffset = e->planeOffset = value;
    else
        p->bounceFactor = e->bounceFactor = value;
}

// --- Particle Colour ---

void ColourStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t || !s_colourRamp) return;
    // RampStore keeps one component per key, so colour has its own export with the same rule:
    // fewer than 2 or more than 8 keys leave the type as it was.
    EdUiRampExportRecord records[DEBRIS_KEYS];
    const int count = EdUiRampExport(s_colourRamp, records, DEBRIS_KEYS);
    if (count < 2 || count > DEBRIS_KEYS) return;
    for (int i = 0; i < count; ++i) {
        DebrisColourKey& k = t->colour[i];
        k.t = records[i].t;
        // The conversion to a byte cuts the fraction off: 1.0 becomes 255, while 0.5 gives 127.5
        // and is stored as 127.
        k.red = uint8_t(records[i].r * 255.0f);
        k.green = uint8_t(records[i].g * 255.0f);
        k.blue = uint8_t(records[i].b * 255.0f);
    }
    Prep();
}

void AlphaStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    // The render block is remade only when the envelope was really stored; a refused export leaves
    // both alone. For glass types the same alpha keys are edited under the label "Distortion
    // Grad".
    if (t && RampStore(s_alphaRamp, t->alpha, [](float red) { return red * 255.0f; })) Prep();
}

void ColourClose(EdUiWindow* window, EdUiWindow* parent) {
    s_colourRamp = s_alphaRamp = nullptr;
    ParticlePageClose(window, parent);
}

const ParticleFloatField kDistortion[] = {
    {"X-axis Distortion", &DebrisType::distortionX, 0, 0, 1, 0, PARTICLE_AFTER_NONE, nullptr},
    {"Y-axis Distortion", &DebrisType::distortionY, 0, 0, 1, 0, PARTICLE_AFTER_NONE, nullptr},
};

// --- Particle Size ---

void SizeStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // The ramps hold fractions between the limits, while the type holds finished sizes. Moving a
    // limit therefore rewrites every shown key: with limits 10 and 50, a key at 0.25 is size 20,
    // and raising the maximum to 90 makes it 30.
    const float a = Value(s_minSize, t->minSize), b = Value(s_maxSize, t->maxSize);
    auto size = [a, b](float red) { return a + (b - a) * red; };
    RampStore(s_widthRamp, t->width, size);
    RampStore(s_heightRamp, t->height, size);
    // The limits are stored even when a ramp's export was refused. They are what SizeRampFill
    // later uses to turn the sizes back into fractions.
    t->minSize = a;
    t->maxSize = b;
    Prep();
}

void SizeRampFill(EdUiRamp* ramp, const DebrisType* t, const DebrisKey* keys) {
    RampFill(ramp, keys, [t](float v) { return Unit(v, t->minSize, t->maxSize); });
}

void SizeCopy(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // The id is 1 for "Copy Width to Height" and 2 for the other direction, as set in
    // ParticleSizeOpen. Width and height share one pair of limits, so the values can be copied
    // without rescaling.
    const bool widthToHeight = item->id == 1;
    DebrisKey* from = widthToHeight ? t->width : t->height;
    DebrisKey* to = widthToHeight ? t->height : t->width;
    for (int i = 0; i < DEBRIS_KEYS; ++i) to[i] = from[i];
    // Only the target's ramp is refilled. Without this the next SizeStored would export the old
    // ramp and undo the copy.
    SizeRampFill(widthToHeight ? s_heightRamp : s_widthRamp, t, to);
    Prep();
}

void SizeClose(EdUiWindow* window, EdUiWindow* parent) {
    s_widthRamp = s_heightRamp = nullptr;
    s_minSize = s_maxSize = nullptr;
    ParticlePageClose(window, parent);
}

// --- Particle Rotation ---

void RotationStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    const float a = Value(s_minRotation, t->minRotation);
    float b = Value(s_maxRotation, t->maxRotation);
    // Keeps the limits apart, since with equal ones every key would become the same angle and
    // reopening the page would show each at 1. With both sliders at 90 the stored maximum is 90.1,
    // and a key at 1.0 is stored as 16402 units.
    if (b == a) b = a + 0.1f;
    RampStore(s_rotationRamp, t->rotation,
              [a, b](float red) { return truncf((a + (b - a) * red) * ANGLE_UNITS_PER_DEGREE); });
    t->minRotation = a;
    t->maxRotation = b;
    Prep();
}

void RotationClose(EdUiWindow* window, EdUiWindow* parent) {
    s_rotationRamp = nullptr;
    s_minRotation = s_maxRotation = nullptr;
    ParticlePageClose(window, parent);
}

// --- Collision Spheres and Torus ---

void CollisionStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // The limits come from the type and not from the size sliders, which exist only while the Size
    // page is open. With sizes 10 and 50, a key at 0.5 gives 30 / 10000 = 0.003.
    const float low = t->minSize, high = t->maxSize;
    RampStore(s_collisionRamp, t->collision,
              [low, high](float red) { return (low + (high - low) * red) / COLLISION_SCALE; });
}

void CollisionRampFill(const DebrisType* t) {
    // Undoes CollisionStored with limits already divided: for sizes 10 and 50, low is 0.001 and
    // span 0.004, so 0.003 returns to 0.5. A zero span gives 1, as Unit does.
    const float low = t->minSize / COLLISION_SCALE, span = (t->maxSize - t->minSize) / COLLISION_SCALE;
    RampFill(s_collisionRamp, t->collision, [low, span](float v) { return span == 0 ? 1.0f : (v - low) / span; });
}

void SpheresStored(EdUiWindow*, EdUiItem* item, int) {
    if (DebrisType* t = ParticleEditedType()) t->spheres = uint8_t(EdUiIntItemValue(item));
}

void DefaultEnvelope(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // The envelope is taken from the width keys alone, height playing no part. All eight are
    // copied, times included, so the closing key comes along with them.
    for (int i = 0; i < DEBRIS_KEYS; ++i) t->collision[i] = DebrisKey{t->width[i].t, t->width[i].value / COLLISION_SCALE};
    CollisionRampFill(t);
}

void TorusStored(EdUiWindow*, EdUiItem*, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    DebrisKey* envelopes[3] = {t->majorRadius, t->minorRadius1, t->minorRadius2};
    // The radii envelopes hold the ramp's 0 to 1 fractions as they are. A change to one ramp
    // stores all three, and a ramp that is missing or has too few keys leaves its envelope alone.
    for (int i = 0; i < 3; ++i) RampStore(s_torusRamps[i], envelopes[i], [](float red) { return red; });
}

// Damage Flags, Collision Spheres and Collision Torus share s_damagePage and so share this
// routine. It clears the pointers of all of them, whichever page is closing.
void DamagePageClose(EdUiWindow* window, EdUiWindow* parent) {
    s_collisionRamp = nullptr;
    for (EdUiRamp*& r : s_torusRamps) r = nullptr;
    ParticlePageClose(window, parent);
}

const ParticleFloatField kTorus[] = {
    {"Torus Life", &DebrisType::torusLife, 0, 0, 0, 5, PARTICLE_AFTER_NONE, nullptr},
    {"Base Major Radius", &DebrisType::torusMajor, 0.01f, 0, 0, 5, PARTICLE_AFTER_NONE, nullptr},
    {"Base Minor Radius", &DebrisType::torusMinor, 0.01f, 0, 0, 5, PARTICLE_AFTER_NONE, nullptr},
};

void OpenCollisionSpheres(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_damagePage, "Collision Spheres", 180, 300, DamagePageClose);
    if (!page) return;
    s_collisionRamp = AddRamp(page, true, "Collision Envelope", CollisionStored);
    CollisionRampFill(t);
    AddInt(page, "Num Spheres", 0, DEBRIS_SPHERES, t->spheres, SpheresStored);
    AddAction(page, 0, "Default Envelope", DefaultEnvelope);
}

void OpenCollisionTorus(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_damagePage, "Collision Torus", 250, 250, DamagePageClose);
    if (!page) return;
    for (const ParticleFloatField& f : kTorus) ParticleFloatFieldAdd(page, &f);
    static const char* const kLabels[] = {"Major Radius Envelope", "Minor Radius Envelope 1", "Minor Radius Envelope 2"};
    const DebrisKey* envelopes[3] = {t->majorRadius, t->minorRadius1, t->minorRadius2};
    for (int i = 0; i < 3; ++i) {
        s_torusRamps[i] = AddRamp(page, true, kLabels[i], TorusStored);
        RampFill(s_torusRamps[i], envelopes[i], [](float v) { return v; });
    }
}

void DamageToggled(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // The item's id is the bit itself, 1 for "Good" and 2 for "Evil". With both set the flags are
    // 3; switching "Evil" off gives 3 & ~2 = 1 and leaves the other bits alone.
    const uint8_t bit = uint8_t(item->id);
    t->damageFlags = (item->flags & EDUI_ON) ? uint8_t(t->damageFlags | bit) : uint8_t(t->damageFlags & ~bit);
}

void OpenDamageFlags(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_damagePage, "Damage Flags", 200, 250, DamagePageClose);
    if (!page) return;
    ParticleItemAdd(page, EdUiToggleItemNew(1, EdUiStandardColours, t->damageFlags & 1, 0, DamageToggled, "Good"));
    ParticleItemAdd(page, EdUiToggleItemNew(2, EdUiStandardColours, (t->damageFlags & 2) >> 1, 0, DamageToggled,
                                            "Evil"));
}

// --- Texture and render kind ---

void TextureRectAccepted(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    float rect[4];  // u0, u1, v0, v1
    if (!t || !EdUiTextureSelectRect(item, rect)) return;
    // The selector's order u0, u1, v0, v1 goes into the field order u0, v0, u1, v1.
    t->textureRect[0] = rect[0] * TEXTURE_UNITS + DEBRIS_TEXTURE_OFFSET;
    t->textureRect[1] = rect[2] * TEXTURE_UNITS + DEBRIS_TEXTURE_OFFSET;
    t->textureRect[2] = rect[1] * TEXTURE_UNITS + DEBRIS_TEXTURE_OFFSET;
    t->textureRect[3] = rect[3] * TEXTURE_UNITS + DEBRIS_TEXTURE_OFFSET;
    // A window with no parent is not on the chain, so there is nothing to close. The pointer is
    // kept, which lets the same selector be opened again.
    if (s_textureSelect && s_textureSelect->parent) EdUiCloseChild(s_textureSelect);
    Prep();
}

void OpenTextureSelect(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t || DebrisTypeIsGlass(t)) return;
    if (!s_textureSelect) {
        // No close routine: closing it only takes it off the chain; the Texture page deletes it.
        s_textureSelect = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 180, 300, EdUiEditorFont(), nullptr,
                                        "Texture Select");
        if (!s_textureSelect) return;
        EdUiItem* selector = ParticleItemAdd(
            s_textureSelect, EdUiTextureSelectItemNew(0, EdUiStandardColours, TextureRectAccepted, "Texture Select"));
        auto fraction = [](float v) { return (v - DEBRIS_TEXTURE_OFFSET) / TEXTURE_UNITS; };
        // The fields lie as u0, v0, u1, v1, and the selector wants u0, u1, v0, v1, hence the
        // indices 0, 2, 1, 3. This runs only when the window is made, so a reopened selector keeps
        // its own state.
        EdUiTextureSelectSet(selector, DebrisSys.pageMaterial, fraction(t->textureRect[0]),
                             fraction(t->textureRect[2]), fraction(t->textureRect[1]), fraction(t->textureRect[3]));
    }
    // A selector that is already on the chain is not opened twice. The position is worked out
    // after opening because it is taken from the parent.
    if (s_textureSelect->parent || !EdUiOpenChild(window, s_textureSelect)) return;
    s_textureSelect->x = s_textureSelect->parent->x + EDUI_CHILD_DX;
    s_textureSelect->y = s_textureSelect->parent->y + EDUI_CHILD_DY;
}

void TextureClose(EdUiWindow* window, EdUiWindow* parent) {
    // The selector outlives its own closing, so it has to be deleted here. Setting the pointer to
    // null also makes the next opening build a new one from the rectangle of the type edited then.
    if (s_textureSelect) {
        EdUiDelete(s_textureSelect);
        s_textureSelect = nullptr;
    }
    ParticlePageClose(window, parent);
}

uint16_t PriorityOfKind(int kind) {
    // The probe is all zero except for its kind, so the answer depends on the kind alone and not
    // on the edited type's other settings.
    DebrisType probe{};
    probe.renderKind = uint8_t(kind);
    return DebrisPriorityOf(&probe);
}

// --- Attached sounds ---

// Every live placement emitter's has-sounds byte (after a sound choice) or sound timers (after a control
// choice) from its type's slots.
void SoundsRefresh(bool timers) {
    // Goes over every placement and not just the selected one, because several can use the edited
    // type. A placement without a live emitter or a known type is passed over.
    for (const DebrisPlacement& p : ParticleListState.placements) {
        DebrisEmitter* e = DebrisEmitterGet(p.emitter);
        const DebrisType* t = e ? DebrisTypeGet(e->type) : nullptr;
        if (!t) continue;
        // Cleared before the slots are looked at, so that it ends up 1 if at least one slot has a
        // sound and 0 once the last one is taken away.
        if (!timers) e->hasSounds = 0;
        for (int slot = 0; slot < DEBRIS_SOUNDS; ++slot) {
            const DebrisSound& s = t->sounds[slot];
            const bool timed = s.control == DEBRIS_SOUND_PER_PARTICLE || s.control == DEBRIS_SOUND_CONTINUOUS;
            if (timers)
                e->soundTimers[slot] = timed ? 1 : SOUND_TIMER_OFF;
            else if (s.index != -1)
                e->hasSounds = 1;
        }
    }
}

void SoundIdChosen(EdUiWindow* window, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    // Undoes the packing slot * 65536 + sound: "NONE" for slot 2 has the id 141071, which gives
    // slot 2 and 9999. Both are read before the page is dismissed, as the item goes with it.
    const int slot = int(item->id) / 65536, sound = int(item->id) % 65536;
    ParticlePageDismiss(window);
    if (!t || slot < 0 || slot >= DEBRIS_SOUNDS) return;
    t->sounds[slot].index = sound == NO_SOUND_ID ? -1 : sound;
    SoundsRefresh(false);
}

void SoundControlChosen(EdUiWindow* window, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    const int slot = int(item->id) / 65536, control = int(item->id) % 65536;
    ParticlePageDismiss(window);
    if (!t || slot < 0 || slot >= DEBRIS_SOUNDS) return;
    t->sounds[slot].control = control;
    SoundsRefresh(true);
}

void OpenSoundId(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_soundPage, "Sound ID", 180, 200);
    if (!page) return;
    const int slot = s_soundSlot, current = t->sounds[slot].index;
    AddChoice(page, slot * 65536 + NO_SOUND_ID, current == -1, "NONE", SoundIdChosen);
    int rows = 0;
    for (int i = 0; i < AudioSampleCount && i < SFX_SAMPLES; ++i) {
        // Samples without a name get no row, so a row's place in the list is not its sample
        // number. The id therefore carries the table index i.
        const char* name = AudioSampleTable[i].name;
        if (!name || !name[0]) continue;
        if (rows++ == SOUND_ID_ROWS) {
            ZE_WARNING("Sound ID - more than %d named sounds: the rest are not offered", int(SOUND_ID_ROWS));
            break;
        }
        EdUiItem* choice = AddChoice(page, slot * 65536 + i, i == current, name, SoundIdChosen);
        if (choice && i == current) page->current = choice;
    }
}

void OpenSoundControl(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_soundPage, "Sound Control", 180, 250);
    if (!page) return;
    static const char* const kLabels[] = {"Off", "On Edge", "Off Edge", "Per Particle", "Continuous"};
    for (int control = 0; control < 5; ++control)
        AddChoice(page, s_soundSlot * 65536 + control, t->sounds[s_soundSlot].control == control, kLabels[control],
                  SoundControlChosen);
}

void OpenSoundMenu(EdUiWindow* window, EdUiItem* item, int) {
    if (!ParticleEditedType()) return;
    const int slot = int(item->id);
    char title[32];
    snprintf(title, sizeof title, "Sound %d Menu", slot);
    EdUiWindow* page = ParticlePageOpen(window, &s_soundMenu, title, 180, 250);
    if (!page) return;
    // Set only once the page is open, and before either sub-page can be chosen, since both take
    // their slot from here.
    s_soundSlot = slot;
    ParticlePageItem(page, "Sound ID...", OpenSoundId);
    ParticlePageItem(page, "Sound Control...", OpenSoundControl);
}

// --- Switches, render settings and instance settings ---

void SwitchStored(DebrisPlacement* p) {
    // The switch goes to the emitter as a whole, so type, id and variable are passed together
    // whichever one changed. Without a live emitter the new value is simply kept in the placement.
    if (DebrisEmitterGet(p->emitter)) DebrisEmitterSetSwitch(p->emitter, p->switchType, p->switchId, p->switchVar);
}

void SwitchTypeChosen(EdUiWindow* window, EdUiItem* item, int) {
    const int type = int(item->id);
    ParticlePageDismiss(window);
    if (DebrisPlacement* p = ParticleEditedPlacement()) {
        p->switchType = type;
        SwitchStored(p);
    }
}

void SwitchIdStored(EdUiWindow*, EdUiItem* item, int) {
    if (DebrisPlacement* p = ParticleEditedPlacement()) {
        p->switchId = EdUiIntItemValue(item);
        SwitchStored(p);
    }
}

void SwitchVarStored(EdUiWindow*, EdUiItem* item, int) {
    if (DebrisPlacement* p = ParticleEditedPlacement()) {
        p->switchVar = ParticleSliderValue(item);
        SwitchStored(p);
    }
}

void OpenSwitchType(EdUiWindow* window, EdUiItem*, int) {
    const DebrisPlacement* p = ParticleEditedPlacement();
    if (!p) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_switchType, "Switch Type", 180, 250);
    if (!page) return;
    AddChoice(page, 0, p->switchType == 0, "None", SwitchTypeChosen);
    AddChoice(page, 1, p->switchType == 1, "Global Switch", SwitchTypeChosen);
}

void DrawFlagChosen(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    // Choosing the flag already in use returns here, which spares the type's live emitters a
    // needless remake.
    if (!t || t->drawFlag == item->id) return;
    t->drawFlag = uint8_t(item->id);
    // The draw list and the clock follow the flag: the live emitters are made again on the new ones.
    ParticleTypeEmittersRemake(ParticleEditedTypeIndex());
}

void OpenDrawFlag(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t || DebrisTypeIsGlass(t)) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_drawFlag, "Draw Flag", 180, 300);
    if (!page) return;
    struct Choice {
        int flag;
        const char* label;
    };
    static const Choice kChoices[] = {{1, "Before Fog"}, {0, "After Fog"}, {3, "Super Early"}, {4, "Panel Mode"}};
    for (const Choice& c : kChoices) AddChoice(page, c.flag, t->drawFlag == c.flag, c.label, DrawFlagChosen);
}

void GroupStored(EdUiWindow*, EdUiItem* item, int) {
    DebrisPlacement* p = ParticleEditedPlacement();
    if (!p) return;
    p->groupId = uint16_t(EdUiIntItemValue(item));
    DebrisEmitterSetGroup(p->emitter, p->groupId);
}

void MasterSwitchStored(EdUiWindow*, EdUiItem* item, int) { DebrisLevelSwitch = EdUiIntItemValue(item); }

void PriorityStored(EdUiWindow*, EdUiItem* item, int) {
    DebrisPlacement* p = ParticleEditedPlacement();
    DebrisEmitter* e = ParticleEditedEmitter();
    if (!p || !e) return;
    p->priority = e->priority = uint16_t(EdUiIntItemValue(item));
}

void DynamicToggled(EdUiWindow*, EdUiItem* item, int) {
    DebrisPlacement* p = ParticleEditedPlacement();
    DebrisEmitter* e = ParticleEditedEmitter();
    if (!p || !e) return;
    // The emitter keeps its copy of the placement's dynamicPriority in userByte, so the two are
    // written together as 0 or 1.
    p->dynamicPriority = e->userByte = (item->flags & EDUI_ON) ? 1 : 0;
}

// Only remembers the factor; the effect changes when "Scale Now" is pressed. It is kept in
// ParticlePositioner, so it is still there when the page is opened again.
void ScaleFactorStored(EdUiWindow*, EdUiItem* item, int) { ParticlePositioner.scaleFactor = ParticleSliderValue(item); }

void ScaleNow(EdUiWindow* window, EdUiItem*, int) {
    DebrisTypeScale(ParticlePositioner.scaleFactor);
    ParticlePageDismiss(window);
}

void OpenScaleEffect(EdUiWindow* window, EdUiItem*, int) {
    if (!ParticleEditedType()) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_scaleEffect, "Scale Effect", 180, 250);
    if (!page) return;
    AddFloat(page, 0, "Scale Factor", 0.1f, 9.9f, ParticlePositioner.scaleFactor, ScaleFactorStored);
    AddAction(page, 0, "Scale Now", ScaleNow);
}

}  // namespace

void ParticleJibberOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_jibber, "Particle Jibber", 180, 300, JibberClose);
    if (!page) return;
    s_jibberSliders[0] = AddFloat(page, 0, "Jibber X Freq", 0, 32, t->jitterXFreq, JibberStored);
    s_jibberSliders[1] = AddFloat(page, 1, "Jibber X Amp", 0, 1000, t->jitterXAmp, JibberStored);
    s_jibberSliders[2] = AddFloat(page, 2, "Jibber Y Freq", 0, 32, t->jitterYFreq, JibberStored);
    s_jibberSliders[3] = AddFloat(page, 3, "Jibber Y Amp", 0, 1000, t->jitterYAmp, JibberStored);
}

void ParticleBounceOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisEmitter* e = ParticleEditedEmitter();
    if (!e) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_bounce, "Particle Bounce", 200, 300);
    if (!page) return;
    AddFloat(page, 0, "Plane Offset", ParticleScaled(0, -2), ParticleScaled(0, 4), e->planeOffset, BounceStored);
    AddFloat(page, 1, "Bounce Factor", 0, 2, e->bounceFactor, BounceStored);
}

void ParticleColourOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_colour, "Particle Colour", 250, 250, ColourClose);
    if (!page) return;
    s_colourRamp = AddRamp(page, false, "Colour Grad", ColourStored);
    if (s_colourRamp) {
        while (s_colourRamp->firstKey) EdUiRampRemoveKey(s_colourRamp, s_colourRamp->firstKey);
        for (int i = 0; i < DEBRIS_KEYS; ++i) {
            const DebrisColourKey& k = t->colour[i];
            EdUiRampInsertKeyRgb(s_colourRamp, k.t, k.red / 255.0f, k.green / 255.0f, k.blue / 255.0f);
            // Tested after the insertion so that the closing key at 1.0 is on the ramp too, the
            // same end rule that KeysShown applies to the value envelopes.
            if (k.t >= 1.0f) break;
        }
    }
    const bool glass = DebrisTypeIsGlass(t);
    s_alphaRamp = AddRamp(page, true, glass ? "Distortion Grad" : "Alpha Grad", AlphaStored);
    RampFill(s_alphaRamp, t->alpha, [](float v) { return v / 255.0f; });
    if (glass)
        for (const ParticleFloatField& f : kDistortion) ParticleFloatFieldAdd(page, &f);
}

void ParticleSizeOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_size, "Particle Size", 220, 300, SizeClose);
    if (!page) return;
    s_widthRamp = AddRamp(page, true, "Width Envelope", SizeStored);
    // The ramps are filled from the type's own limits, before the two sliders exist. SizeStored
    // falls back on the same limits for a slider that is null.
    SizeRampFill(s_widthRamp, t, t->width);
    s_heightRamp = AddRamp(page, true, "Height Envelope", SizeStored);
    SizeRampFill(s_heightRamp, t, t->height);
    const float range = ParticleScaled(0, 5000);
    s_minSize = AddFloat(page, 0, "Min Size", 0, range, t->minSize, SizeStored);
    s_maxSize = AddFloat(page, 1, "Max Size", 0, range, t->maxSize, SizeStored);
    for (EdUiSlider* s : {s_minSize, s_maxSize}) {
        if (!s) continue;
        EdUiFloatItemSetFormat(s, "(%1.01f)");
        EdUiFloatItemSetStep(s, 0.1f);
    }
    AddAction(page, 1, "Copy Width to Height", SizeCopy);
    AddAction(page, 2, "Copy Height to Width", SizeCopy);
}

void ParticleRotationOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_rotation, "Particle Rotation", 180, 300, RotationClose);
    if (!page) return;
    s_rotationRamp = AddRamp(page, true, "Rotation Envelope", RotationStored);
    const float low = t->minRotation, high = t->maxRotation;
    // The stored units go back to degrees and then to a fraction of the limits: 16384 is 90
    // degrees, which between 0 and 360 shows as 0.25.
    RampFill(s_rotationRamp, t->rotation, [low, high](float v) { return Unit(v * 360.0f / 65536.0f, low, high); });
    s_minRotation = AddFloat(page, 0, "Min Rotation", -720, 1440, t->minRotation, RotationStored);
    s_maxRotation = AddFloat(page, 1, "Max Rotation", -720, 1440, t->maxRotation, RotationStored);
    for (EdUiSlider* s : {s_minRotation, s_maxRotation}) {
        if (!s) continue;
        EdUiFloatItemSetFormat(s, "(%1.01f)");
        EdUiFloatItemSetStep(s, 0.1f);
    }
}

void ParticleTextureOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_texture, "Texture", 180, 300, TextureClose);
    if (!page) return;
    const int kind = t->renderKind, shape = DebrisTypeEmitShape(t);
    AddChoice(page, DEBRIS_ADDITIVE, kind == DEBRIS_ADDITIVE, "Addative", DebrisTypeSetRenderKind);
    AddChoice(page, DEBRIS_ALPHA, kind == DEBRIS_ALPHA, "Alpha", DebrisTypeSetRenderKind);
    AddChoice(page, DEBRIS_SUBTRACTIVE, kind == DEBRIS_SUBTRACTIVE, "Subtractive", DebrisTypeSetRenderKind);
    // Glass can be chosen only for the normal and spheroid emit shapes; for others the row is
    // shown grey.
    if (shape == DEBRIS_SHAPE_NORMAL || shape == DEBRIS_SHAPE_SPHEROID)
        AddChoice(page, DEBRIS_GLASS, kind == DEBRIS_GLASS, "Glass", DebrisTypeSetRenderKind);
    else
        ParticleGreyItem(page, "Glass");
    if (DebrisTypeIsGlass(t))
        ParticleGreyItem(page, "Texture Selector...");
    else
        ParticlePageItem(page, "Texture Selector...", OpenTextureSelect);
}

void ParticleSoundsOpen(EdUiWindow* window, EdUiItem*, int) {
    if (!ParticleEditedType()) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_sounds, "Attached Sounds", 250, 300);
    if (!page) return;
    for (int slot = 0; slot < DEBRIS_SOUNDS; ++slot) {
        char label[24];
        snprintf(label, sizeof label, "Sound %d...", slot + 1);
        AddAction(page, slot, label, OpenSoundMenu);
    }
}

void ParticleDamageOpen(EdUiWindow* window, EdUiItem*, int) {
    if (!ParticleEditedType()) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_damage, "Particle Damage", 250, 300);
    if (!page) return;
    ParticlePageItem(page, "Damage Flags...", OpenDamageFlags);
    ParticlePageItem(page, "Collision Spheres...", OpenCollisionSpheres);
    ParticlePageItem(page, "Collision Torus...", OpenCollisionTorus);
}

void ParticleInstanceOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisPlacement* p = ParticleEditedPlacement();
    if (!p) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_instance, "Instance Settings", 250, 300);
    if (!page) return;
    AddInt(page, "Base Priority", 0, 65535, p->priority, PriorityStored);
    ParticleItemAdd(page, EdUiToggleItemNew(1, EdUiStandardColours, p->dynamicPriority != 0, 0, DynamicToggled,
                                            "Dynamic Priority"));
    ParticlePageItem(page, "Scale Effect...", OpenScaleEffect);
}

void ParticleSwitchMenuOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisPlacement* p = ParticleEditedPlacement();
    if (!p) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_switchMenu, "Switch Menu", 180, 250);
    if (!page) return;
    ParticlePageItem(page, "Switch Type...", OpenSwitchType);
    AddInt(page, "Switch ID", -1, 129, p->switchId, SwitchIdStored);
    AddFloat(page, 0, "Switch Var", 0, 20, p->switchVar, SwitchVarStored);
}

void ParticleRenderSettingsOpen(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_render, "Render Settings", 250, 250);
    if (!page) return;
    // With no placement selected the page still opens, but holds only the Master Test Switch,
    // which is global and belongs to no type or placement.
    if (const DebrisPlacement* p = ParticleEditedPlacement()) {
        if (DebrisTypeIsGlass(ParticleEditedType()))
            ParticleGreyItem(page, "Draw Flag...");
        else
            ParticlePageItem(page, "Draw Flag...", OpenDrawFlag);
        AddInt(page, "Group ID", 0, 32, p->groupId, GroupStored);
    }
    AddInt(page, "Master Test Switch", 0, 32, DebrisLevelSwitch, MasterSwitchStored);
}

void DebrisTypeSetRenderKind(EdUiWindow* window, EdUiItem* item, int) {
    const int kind = int(item->id);  // read before the page and its items go
    // The window may be null, in which case the kind is set with no page to dismiss.
    if (window) ParticlePageDismiss(window);
    DebrisType* t = ParticleEditedType();
    const int type = ParticleEditedTypeIndex();
    if (!t) return;
    const int old = t->renderKind;
    // Choosing the kind already set leaves the priority alone, so a Base Priority entered by hand
    // survives. A real change replaces it with the new kind's own, in the selected placement and
    // its emitter only.
    if (kind != old) {
        DebrisPlacement* p = ParticleEditedPlacement();
        DebrisEmitter* e = ParticleEditedEmitter();
        if (p && e) p->priority = e->priority = PriorityOfKind(kind);
    }
    // Glass always takes its own draw list. On leaving glass the flag becomes after fog, because
    // the flag used before glass is not remembered.
    if (kind == DEBRIS_GLASS) t->drawFlag = DEBRIS_GLASS_LIST;
    if (old == DEBRIS_GLASS && kind != DEBRIS_GLASS) t->drawFlag = DEBRIS_AFTER_FOG;
    t->renderKind = uint8_t(kind);
    // True only when glass is entered or left: alpha to glass compares false with true, while
    // alpha to additive compares false with false and keeps the live emitters.
    if ((old == DEBRIS_GLASS) != (kind == DEBRIS_GLASS)) {
        // Glass draws from its own pool and list: the live emitters are made again for it.
        DebrisTypeRenderPrep(t);
        ParticleTypeEmittersRemake(type);
    }
}

void DebrisTypeScale(float factor) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    // All eight keys are scaled, those behind the closing key included. The factor multiplies the
    // stored values in place, so scaling by 2 twice gives 4 and a factor of 0.5 afterwards brings
    // it back to 2.
    for (int i = 0; i < DEBRIS_KEYS; ++i) {
        t->width[i].value *= factor;
        t->height[i].value *= factor;
    }
    t->minSize *= factor;
    t->maxSize *= factor;
    // Speed and gravity take the same factor as the sizes while times stay as they are. Distance
    // is v * t + g * t * t / 2, so the paths grow in step with the particles.
    t->emitterVelocity *= factor;
    t->gravity *= factor;
    const int shape = DebrisTypeEmitShape(t);
    // For these shapes all three components of both vectors are scaled as lengths. A shape in
    // neither this list nor the next keeps its vectors unchanged, so a new shape has to be added
    // to the right one.
    if (shape == 0 || shape == 8 || shape == 9 || shape == 10) {
        for (ZeVec3* v : {&t->startVector, &t->emitVariation}) {
            v->x *= factor;
            v->y *= factor;
            v->z *= factor;
        }
    } else if (shape == 6 || shape == 7 || shape == 11 || shape == 12) {
        // The magnitudes only: the other components are angles.
        t->startVector.x *= factor;
        t->emitVariation.x *= factor;
    }
    // Only the amplitudes are distances; the jitter frequencies keep their values.
    t->jitterXAmp *= factor;
    t->jitterYAmp *= factor;
    DebrisTypeRenderPrep(t);
}
