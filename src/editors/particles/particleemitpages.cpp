// The Particle Positioner's emission pages: the Emitter Settings hub and what it opens (speed, gravity,
// rate, life, timing, radii, repeat box, ghosts, star settings and the three vector pages), the emit
// shape and motion choices, and Super Scale. Each store writes the edited type at once, so the running
// effect changes while the page is open.
#include <cmath>

#include "actors/debris/debris.h"
#include "actors/debris/debrisemit.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepages.h"
#include "editors/particles/particlepositioner.h"
#include "editors/particles/particlesettings.h"

namespace {

// Builds the pages that edit the emission side of the current particle type, and applies each
// change to that type. An opener reads the edited type, asks for a page and fills it with items
// whose callbacks look the type up again on each store, so no callback keeps a type pointer. The
// emit shape decides which rows the hub offers and how the three vectors are read. Changing the
// shape or motion also swaps the function held by every live emitter of the type. The static page
// and slider pointers are shared by openers and callbacks.
constexpr float ANGLE_UNITS_PER_DEGREE = 182.04445f;  // 65536 / 360
constexpr float QUARTER_TURN = 16384.0f;
constexpr int RATE_MAX = 32767;  // the rate's signed 16-bit field

EdUiWindow* s_emitterSettings;
EdUiWindow* s_single;  // the one single-value page open at a time under the hub
EdUiWindow* s_repeatRadii;
EdUiWindow* s_repeatBox;
EdUiWindow* s_vector;
EdUiWindow* s_genSort;
EdUiWindow* s_superScale;
// These two let a store on one axis move the other's slider. They are valid only while the Repeat
// Box page is open, and RepeatBoxClose clears them.
EdUiSlider* s_boxX;
EdUiSlider* s_boxZ;

// Gives -1 when no type is being edited, which the hub takes as a reason not to open.
int Shape() {
    const DebrisType* t = ParticleEditedType();
    return t ? DebrisTypeEmitShape(t) : -1;
}
bool ShapeIn(int shape, std::initializer_list<int> shapes) {
    for (int s : shapes)
        if (s == shape) return true;
    return false;
}
// For these shapes a vector's three components are plain X, Y and Z amounts, stored as the slider
// gives them.
bool Cartesian(int shape) { return ShapeIn(shape, {0, 8, 9, 10}); }
// For these shapes x is a magnitude and y and z are angles, stored as 65536 units to a turn and
// shown in degrees. A shape in neither group has no vector sliders.
bool Angular(int shape) { return ShapeIn(shape, {6, 7, 11, 12}); }

// The range is a span above the minimum, not an upper limit: a minimum of 3 with a range of 17
// runs from 3 to 20.
EdUiSlider* AddInt(EdUiWindow* page, const char* label, int minimum, int range, int value, EdUiCallback stored) {
    return static_cast<EdUiSlider*>(
        ParticleItemAdd(page, EdUiIntItemNew(0, EdUiStandardColours, 0, stored, minimum, range, value, label)));
}

// Every live emitter of the type.
template <typename Change>
void ForEachLiveEmitter(int type, Change change) {
    // The array also holds slots that are not in use, so a matching type is not enough: the slot's
    // handle must still resolve to an emitter before the change is applied.
    for (int e = 0; e < DebrisSys.emitterCount; ++e) {
        DebrisEmitter& emitter = DebrisSys.emitters[e];
        if (emitter.type == type && DebrisEmitterGet(DebrisEmitterHandleOf(e))) change(emitter);
    }
}

// --- Single-value pages ---

void GravityAlso(DebrisType* t, float value) {
    // The render block carries its own gravity value, so it has to follow the type's. A type
    // without a block has nothing to update.
    if (t->renderBlock) t->renderBlock->gravity = value;
}
void CutOffAlso(DebrisType* t, float value) {
    // Keeps cutOn at or below cutOff by moving the other radius: with cutOn at 20, storing a
    // cutOff of 15 brings cutOn down to 15 as well.
    if (value < t->cutOn) t->cutOn = value;
}
void CutOnAlso(DebrisType* t, float value) {
    // The same rule from the other side: with cutOff at 15, storing a cutOn of 20 raises cutOff to
    // 20.
    if (value > t->cutOff) t->cutOff = value;
}

// The four numbers in these records are the minimum, its per-scale part, the range and its
// per-scale part. They are followed by the work to run after a store and an optional function that
// adjusts related values.
const ParticleFloatField kEmitterVel{"Emitter Vel", &DebrisType::emitterVelocity, 0, -10, 0, 20, PARTICLE_AFTER_NONE,
                                     nullptr};
const ParticleFloatField kGravity{"Gravity", &DebrisType::gravity, 0, -10, 0, 20, PARTICLE_AFTER_NONE, GravityAlso};
const ParticleFloatField kLife{"Particle Life", &DebrisType::life, 0, 0, 10, 0, PARTICLE_AFTER_BUDGET, nullptr};
// On Time starts at 0.01 where the other three start at 0, so the slider cannot give an emitter an
// on period of no length. All four change the particle budget.
const ParticleFloatField kTiming[] = {
    {"On Time", &DebrisType::onTime, 0.01f, 0, 0, 5, PARTICLE_AFTER_BUDGET, nullptr},
    {"Random On Time", &DebrisType::randomOnTime, 0, 0, 0, 5, PARTICLE_AFTER_BUDGET, nullptr},
    {"Off Time", &DebrisType::offTime, 0, 0, 0, 5, PARTICLE_AFTER_BUDGET, nullptr},
    {"Random Off Time", &DebrisType::randomOffTime, 0, 0, 0, 5, PARTICLE_AFTER_BUDGET, nullptr},
};
const ParticleFloatField kGhostSeparation{"Ghost Separation", &DebrisType::ghostSeparation, 0, 0, 1, 0,
                                          PARTICLE_AFTER_NONE, nullptr};
// A minimum of 0.1 and a range of 0.8 keep the ratio between 0.1 and 0.9, with no per-scale part.
const ParticleFloatField kRadiusRatio{"Radius Ratio", &DebrisType::radiusRatio, 0.1f, 0, 0.8f, 0, PARTICLE_AFTER_NONE,
                                      nullptr};
// The first two entries carry the functions that keep cutOn and cutOff in order; the other radii
// are independent.
const ParticleFloatField kRadii[] = {
    {"CutOff Rad", &DebrisType::cutOff, 0, 0, 0, 25, PARTICLE_AFTER_NONE, CutOffAlso},
    {"CutOn Rad", &DebrisType::cutOn, 0, 0, 0, 25, PARTICLE_AFTER_NONE, CutOnAlso},
    {"DrawCutOff Rad", &DebrisType::drawCutOff, 0, 0, 0, 25, PARTICLE_AFTER_NONE, nullptr},
    {"SoundCutOff Rad", &DebrisType::soundCutOff, 0, 0, 0, 25, PARTICLE_AFTER_NONE, nullptr},
    {"CameraCutOff Rad", &DebrisType::cameraCutOff, 0, 0, 0, 5, PARTICLE_AFTER_NONE, nullptr},
};

// A page of float fields under the hub.
void OpenFields(EdUiWindow* window, const char* title, int width, int height, const ParticleFloatField* fields,
                int count) {
    EdUiWindow* page = ParticlePageOpen(window, &s_single, title, width, height);
    // The loop condition also tests the page, so nothing is added when it could not be opened.
    for (int i = 0; page && i < count; ++i) ParticleFloatFieldAdd(page, &fields[i]);
}

void OpenEmitterVel(EdUiWindow* w, EdUiItem*, int) { OpenFields(w, "Emitter Vel", 180, 250, &kEmitterVel, 1); }
void OpenGravity(EdUiWindow* w, EdUiItem*, int) { OpenFields(w, "Gravity", 180, 250, &kGravity, 1); }
void OpenLife(EdUiWindow* w, EdUiItem*, int) { OpenFields(w, "Particle Life", 180, 250, &kLife, 1); }
void OpenTiming(EdUiWindow* w, EdUiItem*, int) { OpenFields(w, "Emitter Timing", 250, 300, kTiming, 4); }

void RateStored(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    int value = EdUiIntItemValue(item);
    // The slider's top is 1200 times the Super Scale, which passes the 16-bit field from a scale
    // of 28 on (33600). Without the clamp the cast below would wrap to a negative rate.
    value = value < 0 ? 0 : value > RATE_MAX ? RATE_MAX : value;
    // An unchanged rate returns here and spares the budget update.
    if (t->rate == value) return;
    t->rate = int16_t(value);
    ParticleAfterStoreRun(PARTICLE_AFTER_BUDGET);
}

void OpenRate(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_single, "Particles per Second", 250, 250);
    if (page) AddInt(page, "Particles per Second", 0, 1200 * ParticlePositioner.superScale, t->rate, RateStored);
}

void GhostsStored(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    const int value = EdUiIntItemValue(item);
    // The ghost count enters the particle budget, so the update runs only when the count really
    // changes.
    if (!t || t->ghosts == value) return;
    t->ghosts = int16_t(value);
    ParticleAfterStoreRun(PARTICLE_AFTER_BUDGET);
}

void OpenGhosts(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_single, "Particle Ghosts", 200, 300);
    if (!page) return;
    AddInt(page, "Number of Ghosts", 0, 10, t->ghosts, GhostsStored);
    ParticleFloatFieldAdd(page, &kGhostSeparation);
}

void PointsStored(EdUiWindow*, EdUiItem* item, int) {
    if (DebrisType* t = ParticleEditedType()) t->starPoints = int16_t(EdUiIntItemValue(item));
}

void OpenStar(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_single, "Star Settings", 200, 300);
    if (!page) return;
    AddInt(page, "Number of Points", 3, 17, t->starPoints, PointsStored);
    ParticleFloatFieldAdd(page, &kRadiusRatio);
}

// --- Repeat / Radii and Repeat Box ---

void RepeatToggled(EdUiWindow*, EdUiItem* item, int) {
    if (DebrisType* t = ParticleEditedType()) t->repeat = (item->flags & EDUI_ON) ? 1 : 0;
}

void BoxStored(EdUiWindow*, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    // The slider's id is its axis, 0 to 2, and indexes repeatBox directly, hence the range test
    // before the store.
    const int axis = int(item->id);
    if (!t || axis < 0 || axis > 2) return;
    const float value = ParticleSliderValue(item);
    t->repeatBox[axis] = value;
    // With the lock on, X and Z move together.
    if (ParticlePositioner.xzLock && axis != 1) {
        // 2 - axis swaps X and Z: 0 gives 2 and 2 gives 0. Y was ruled out above and is never tied
        // to another axis.
        t->repeatBox[2 - axis] = value;
        EdUiSlider* other = axis == 0 ? s_boxZ : s_boxX;
        if (other) EdUiFloatItemSet(other, value, 0, 0);
    }
}

void LockToggled(EdUiWindow*, EdUiItem* item, int) {
    const int on = (item->flags & EDUI_ON) ? 1 : 0;
    DebrisType* t = ParticleEditedType();
    // Only the step from off to on copies X over Z, so that the pair is equal from the start.
    // BoxStored keeps it equal afterwards.
    if (on && !ParticlePositioner.xzLock && t) {
        t->repeatBox[2] = t->repeatBox[0];
        if (s_boxZ) EdUiFloatItemSet(s_boxZ, t->repeatBox[0], 0, 0);
    }
    ParticlePositioner.xzLock = on;
}

void RepeatBoxClose(EdUiWindow* window, EdUiWindow* parent) {
    // The sliders go with the page. Clearing the pointers first keeps BoxStored and LockToggled
    // from reaching items that no longer exist.
    s_boxX = s_boxZ = nullptr;
    ParticlePageClose(window, parent);
}

void OpenRepeatBox(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_repeatBox, "Repeat Box", 250, 300, RepeatBoxClose);
    if (!page) return;
    ParticleItemAdd(page, EdUiToggleItemNew(1, EdUiStandardColours, ParticlePositioner.xzLock, 0, LockToggled,
                                            "XZ Lock"));
    const float range = ParticleScaled(0, 5);
    static const char* const kLabels[] = {"Repeat Box X", "Repeat Box Y", "Repeat Box Z"};
    EdUiSlider* sliders[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        sliders[axis] = static_cast<EdUiSlider*>(ParticleItemAdd(
            page, EdUiFloatItemNew(axis, EdUiStandardColours, 0, BoxStored, 0.1f, range, t->repeatBox[axis],
                                   kLabels[axis])));
        if (axis == 0) s_boxX = sliders[0];
    }
    // Z is published only after all three sliders exist. A store that arrives earlier finds a null
    // pointer, which BoxStored tests for, and changes just the type's values.
    s_boxZ = sliders[2];
}

void OpenRepeatRadii(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_repeatRadii, "Repeat / Radii", 250, 200);
    if (!page) return;
    ParticleItemAdd(page, EdUiToggleItemNew(1, EdUiStandardColours, t->repeat != 0, 0, RepeatToggled, "Repeat"));
    ParticlePageItem(page, "Repeat Box...", OpenRepeatBox);
    for (const ParticleFloatField& field : kRadii) ParticleFloatFieldAdd(page, &field);
}

// --- The three vector pages ---

enum VectorKind { VECTOR_VARIATION, VECTOR_START, VECTOR_POINT_VELOCITY };

// One slider's limits, each as a fixed part plus a part per scale. With degrees set, the stored
// value is in angle units and has to be converted for display.
struct VectorSlider {
    const char* label;
    float minimum, minimumPerScale, range, rangePerScale;
    bool degrees;
};
struct VectorLayout {
    const char* title;
    VectorSlider sliders[3];
};

ZeVec3* VectorOf(DebrisType* t, int kind) {
    // Any kind other than the first two gives the emit point velocity, so callers must pass one of
    // the three kinds.
    return kind == VECTOR_VARIATION ? &t->emitVariation : kind == VECTOR_START ? &t->startVector : &t->emitPointVelocity;
}

// The page's sliders for the shape; false for shapes the page holds none for.
bool Layout(int kind, int shape, VectorLayout* out) {
    // Turns two end angles into a minimum and a span: -180 to 180 becomes a minimum of -180 with a
    // range of 360. The per-scale parts stay 0, because angles do not grow with the scale.
    auto deg = [](const char* label, float from, float to) { return VectorSlider{label, from, 0, to - from, 0, true}; };
    auto direct = [&](const char* label) { return VectorSlider{label, 0, 0, 0, 5, false}; };
    if (kind == VECTOR_VARIATION) {
        if (Cartesian(shape))
            *out = {"Emitter Variation", {direct("Rand Emit X"), direct("Rand Emit Y"), direct("Rand Emit Z")}};
        else if (shape == 6 || shape == 12)
            *out = {"Emitter Variation",
                    {{"Rand Mag X", 0, 0, 0, 5, false}, deg("Rand Rot Y", 0, 180), deg("Rand Rot Z", 0, 180)}};
        else if (shape == 7)
            *out = {"Emitter Variation",
                    {{"Rand Mag", 0, 0, 0, 5, false}, deg("Step Rot Y", -90, 90), deg("Step Rot Z", -90, 90)}};
        else if (shape == 11)
            *out = {"Emitter Variation",
                    {{"Rand Mag X", 0, 0, 0, 5, false}, deg("Rand Rot Y", 0, 180), deg("Rand Rot Z", 0, 90)}};
        else return false;
        return true;
    }
    if (kind == VECTOR_START) {
        if (Cartesian(shape))
            *out = {"Random Start", {direct("Rand Start X"), direct("Rand Start Y"), direct("Rand Start Z")}};
        else if (shape == 6 || shape == 7 || shape == 12)
            *out = {"Base Emit Vector",
                    {{"Base Mag", 0, 0, 0, 5, false}, deg("Base Rot Y", -180, 180), deg("Base Rot Z", -180, 0)}};
        else if (shape == 11)
            *out = {"Base Emit Vector",
                    {{"Base Mag", 0, 0, 0, 5, false}, deg("Base Rot Y", -180, 180), deg("Base Rot Z", -90, 90)}};
        else return false;
        return true;
    }
    if (Cartesian(shape)) {
        const VectorSlider v{"", -5, 0, 0, 10, false};
        *out = {"Start Velocity", {v, v, v}};
        // The three axes share one set of limits, so only the labels are filled in separately.
        out->sliders[0].label = "Start Vel X";
        out->sliders[1].label = "Start Vel Y";
        out->sliders[2].label = "Start Vel Z";
    } else if (shape == 6 || shape == 7 || shape == 12)
        *out = {"Emit Point Velocity",
                {{"Mag Velocity", 0, 0, 0, 5, false}, deg("Rot Y Vel", -180, 180), deg("Rot Z Vel", -180, 0)}};
    else if (shape == 11)
        *out = {"Emit Point Velocity",
                {{"Mag Velocity", 0, 0, 0, 5, false}, deg("Rot Y Vel", -180, 180), deg("Rot Z Vel", -90, 90)}};
    else return false;
    return true;
}

// A degrees value as the whole number of angle units, truncated towards zero.
float AngleUnits(float degrees) { return truncf(degrees * ANGLE_UNITS_PER_DEGREE); }

// Limits the value to the interval from -band to band; the band must not be negative.
float Clamped(float value, float band) { return value < -band ? -band : value > band ? band : value; }

// The item id: kind x 4 + component (3: the ramp time).
void VectorStored(EdUiWindow* window, EdUiItem* item, int) {
    DebrisType* t = ParticleEditedType();
    // The vector pages store only what their own page delivers, never at the sliders' creation.
    if (!t || !window || window != s_vector) return;
    // Undoes the id made in OpenVector: 6 is kind 1, component 2, the Z part of the start vector,
    // and 7 is the same page's ramp time.
    const int kind = int(item->id) / 4, component = int(item->id) % 4;
    const float value = ParticleSliderValue(item);
    // This must come before the vector is indexed, since component 3 lies past z.
    if (component == 3) {
        t->rampTime = value;
        return;
    }
    const int shape = DebrisTypeEmitShape(t);
    // Treats x, y and z as an array of three floats, which relies on ZeVec3 holding them side by
    // side in that order.
    float* v = &VectorOf(t, kind)->x;
    // Component 0 is a magnitude in the angular shapes and a plain amount in the others, so it is
    // never converted.
    if (component == 0 || Cartesian(shape)) {
        v[component] = value;
        return;
    }
    if (!Angular(shape)) return;
    v[component] = AngleUnits(value);
    // Improved Radial keeps the base angle and the variation's Z angle within a quarter turn together.
    if (shape == DEBRIS_SHAPE_IMPROVED_RADIAL && component == 2) {
        // The start angle gives way to the variation just stored. A variation of 30 degrees is
        // 5461 units, which leaves a band of 16384 - 5461 = 10923, so a start angle of 16384 is
        // pulled back to 10923.
        if (kind == VECTOR_VARIATION)
            t->startVector.z = Clamped(t->startVector.z, QUARTER_TURN - v[2]);
        else if (kind == VECTOR_START)
            t->emitVariation.z = Clamped(t->emitVariation.z, QUARTER_TURN - v[2]);
    }
}

void OpenVector(EdUiWindow* window, int kind) {
    DebrisType* t = ParticleEditedType();
    if (!t) return;
    const int shape = DebrisTypeEmitShape(t);
    VectorLayout layout{};
    const bool any = Layout(kind, shape, &layout);
    // A shape without sliders still gets its page, titled but empty, so a title is needed here
    // because Layout left none.
    if (!any) layout.title = kind == VECTOR_VARIATION ? "Emitter Variation" : kind == VECTOR_START ? "Random Start"
                                                                                                 : "Start Velocity";
    const int width = kind == VECTOR_POINT_VELOCITY ? 250 : 180;
    EdUiWindow* page = ParticlePageOpen(window, &s_vector, layout.title, width, 300);
    if (!page || !any) return;
    const float* v = &VectorOf(t, kind)->x;
    for (int c = 0; c < 3; ++c) {
        const VectorSlider& s = layout.sliders[c];
        // The inverse of AngleUnits, for display: 8192 units show as 45 degrees. Truncation at the
        // store can make a value come back slightly smaller, as 30 degrees is kept as 5461 and
        // shows as about 29.998.
        const float shown = s.degrees ? v[c] * 360.0f / 65536.0f : v[c];
        // The id packs the kind and the component, so one callback can serve all three vector
        // pages.
        ParticleItemAdd(page, EdUiFloatItemNew(kind * 4 + c, EdUiStandardColours, 0, VectorStored,
                                               ParticleScaled(s.minimum, s.minimumPerScale),
                                               ParticleScaled(s.range, s.rangePerScale), shown, s.label));
    }
    // The ramp time is a single field of the type, not one per vector. It takes the free component
    // number 3, so its id on the start page is 1 x 4 + 3 = 7.
    if (kind != VECTOR_VARIATION && (shape == DEBRIS_SHAPE_RADIAL || shape == DEBRIS_SHAPE_STAR_RADIAL))
        ParticleItemAdd(page, EdUiFloatItemNew(kind * 4 + 3, EdUiStandardColours, 0, VectorStored, 0,
                                               ParticleScaled(0, 1), t->rampTime, "Ramp Time"));
}

void OpenVariation(EdUiWindow* w, EdUiItem*, int) { OpenVector(w, VECTOR_VARIATION); }
void OpenStart(EdUiWindow* w, EdUiItem*, int) { OpenVector(w, VECTOR_START); }
void OpenPointVelocity(EdUiWindow* w, EdUiItem*, int) { OpenVector(w, VECTOR_POINT_VELOCITY); }

// --- Super Scale ---

void SuperScaleStored(EdUiWindow*, EdUiItem* item, int) {
    const int value = EdUiIntItemValue(item);
    // Sliders take their limits when a page is built, so a new scale shows on pages opened
    // afterwards. The bounds match the slider's own 1 to 100.
    ParticlePositioner.superScale = value < 1 ? 1 : value > 100 ? 100 : value;
}

// --- GenCode Type ---

void GenCodeClosed(EdUiWindow*, EdUiWindow*) { ParticleCurrentWindowClear(); }

}  // namespace

// The rows are chosen from the shape at the moment of opening and are not rebuilt here when it
// changes later.
void ParticleEmitterSettingsOpen(EdUiWindow* window, EdUiItem*, int) {
    const int shape = Shape();
    if (shape < 0) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_emitterSettings, "Emitter Settings", 250, 300);
    if (!page) return;
    ParticlePageItem(page, "Emitter Vel...", OpenEmitterVel);
    ParticlePageItem(page, "Gravity...", OpenGravity);
    // Both rows lead to the same vector, startVector. The label follows its meaning for the shape:
    // a random offset along the axes, or a base magnitude with two angles.
    if (Cartesian(shape)) ParticlePageItem(page, "Random Start...", OpenStart);
    if (Angular(shape)) ParticlePageItem(page, "Base Emit Vector...", OpenStart);
    if (shape == DEBRIS_SHAPE_NORMAL) ParticlePageItem(page, "Start Velocity...", OpenPointVelocity);
    if (shape == DEBRIS_SHAPE_RADIAL_ROTOR || shape == DEBRIS_SHAPE_IMPROVED_RADIAL)
        ParticlePageItem(page, "Emit Point Velocity...", OpenPointVelocity);
    ParticlePageItem(page, "Emitter Variation...", OpenVariation);
    ParticlePageItem(page, "Particles per Second...", OpenRate);
    ParticlePageItem(page, "Particle Life...", OpenLife);
    ParticlePageItem(page, "Emitter Timing...", OpenTiming);
    ParticlePageItem(page, "Repeat / Radii...", OpenRepeatRadii);
    // Ghosts and star settings are greyed instead of left out when the shape does not use them, so
    // these two rows keep their places in the list.
    if (ShapeIn(shape, {0, 6, 7, 8}))
        ParticlePageItem(page, "Particle Ghosts...", OpenGhosts);
    else
        ParticleGreyItem(page, "Particle Ghosts...");
    if (shape == DEBRIS_SHAPE_STAR_RADIAL)
        ParticlePageItem(page, "Star Settings...", OpenStar);
    else
        ParticleGreyItem(page, "Star Settings...");
}

void ParticleGenSortOpen(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = ParticleEditedType();
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_genSort, "GenSort Type", 180, 250);
    if (!page) return;
    struct Choice {
        int shape;
        const char* label;
    };
    static const Choice kChoices[] = {{0, "Normal"},   {6, "Radial"},    {7, "Radial Rotor"},     {8, "Spheroid"},
                                      {9, "BounceY"},  {10, "BounceXZ"}, {11, "Improved Radial"}, {12, "Star Radial"}};
    const int shape = DebrisTypeEmitShape(t);
    for (const Choice& c : kChoices) {
        // A glass type may only be Normal or Spheroid; its other shapes are listed but cannot be
        // chosen.
        if (DebrisTypeIsGlass(t) && c.shape != DEBRIS_SHAPE_NORMAL && c.shape != DEBRIS_SHAPE_SPHEROID)
            ParticleGreyItem(page, c.label);
        else
            ParticleItemAdd(page, EdUiChoiceItemNew(c.shape, EdUiStandardColours, c.shape == shape, 1,
                                                    DebrisTypeSetShape, c.label));
    }
}

void ParticleSuperScaleOpen(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_superScale, "Super Scale", 180, 300);
    if (page) AddInt(page, "Super Scale", 1, 99, ParticlePositioner.superScale, SuperScaleStored);
}

EdUiWindow* ParticleGenCodeWindowNew() {
    EdUiWindow* w = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 180, 250, EdUiEditorFont(), GenCodeClosed, "GenCode Type");
    if (!w) return nullptr;
    static const char* const kLabels[] = {"None", "PosXZ", "PosRev", "Splash", "AshRock", "PosRevTree", "PosAll"};
    // Ids start at 1, so the label is at id - 1 and DebrisTypeSetMotion subtracts 1 again. The
    // label table has seven entries, so DEBRIS_MOTIONS must not exceed seven without a new label.
    for (int id = 1; id <= DEBRIS_MOTIONS; ++id)
        ParticleItemAdd(w, EdUiChoiceItemNew(id, EdUiStandardColours, 0, 1, DebrisTypeSetMotion, kLabels[id - 1]));
    return w;
}

void DebrisTypeSetShape(EdUiWindow* window, EdUiItem* item, int) {
    const int shape = int(item->id);  // read before the page and its items go
    // The page closes before anything is checked, so choosing the shape already in use just closes
    // it and leaves the type's vectors alone.
    if (window) ParticlePageDismiss(window);
    ParticleCurrentWindowClear();
    DebrisType* t = ParticleEditedType();
    const int type = ParticleEditedTypeIndex();
    if (!t || shape < 0 || shape >= DEBRIS_SHAPES || shape == DebrisTypeEmitShape(t)) return;
    // The old shape is needed to decide how the vectors carry over, so it is read before emitShape
    // is overwritten.
    const int from = DebrisTypeEmitShape(t);
    ZeVec3* vectors[] = {&t->emitVariation, &t->startVector, &t->emitPointVelocity};
    const bool radialPair = (from == DEBRIS_SHAPE_RADIAL && shape == DEBRIS_SHAPE_IMPROVED_RADIAL) ||
                            (from == DEBRIS_SHAPE_IMPROVED_RADIAL && shape == DEBRIS_SHAPE_RADIAL);
    // Radial and Star Radial read their vectors in the same ranges, so a change between them keeps
    // everything, ghosts and ramp time included.
    const bool starPair = (from == DEBRIS_SHAPE_RADIAL && shape == DEBRIS_SHAPE_STAR_RADIAL) ||
                          (from == DEBRIS_SHAPE_STAR_RADIAL && shape == DEBRIS_SHAPE_RADIAL);
    if (radialPair) {
        // Improved Radial measures the Z angles from the other pole: half of Radial's.
        const float factor = shape == DEBRIS_SHAPE_IMPROVED_RADIAL ? 0.5f : 2.0f;
        // Going to Improved Radial, a Z angle of 16384 (90 degrees) becomes 8192 (45 degrees);
        // going back doubles it again.
        for (ZeVec3* v : vectors) v->z *= factor;
    } else if (!starPair) {
        // Between other shapes the same numbers could change from amounts to angles, so the
        // vectors start again from zero.
        for (ZeVec3* v : vectors) *v = ZeVec3{0, 0, 0};
        t->ghosts = 0;
        t->rampTime = 0;
    }
    t->emitShape = uint8_t(shape);
    // Each emitter holds its own emit function, so changing the type alone would leave the running
    // ones on the old shape.
    ForEachLiveEmitter(type, [&](DebrisEmitter& e) { e.emit = DebrisEmitFuncs[shape]; });
    DebrisTypeUpdateBudget(type);
}

void DebrisTypeSetMotion(EdUiWindow* window, EdUiItem* item, int) {
    // The GenCode Type window is kept for the run: it is only taken off the screen.
    if (window && window->parent) EdUiCloseChild(window);
    ParticleCurrentWindowClear();
    DebrisType* t = ParticleEditedType();
    const int type = ParticleEditedTypeIndex();
    const int motion = int(item->id) - 1;
    if (!t || motion < 0 || motion >= DEBRIS_MOTIONS) return;
    t->motion = uint8_t(motion);
    // Emitters hold their motion function too, so the live ones are switched along with the type.
    ForEachLiveEmitter(type, [&](DebrisEmitter& e) { e.motion = DebrisMotionFuncs[motion]; });
}
