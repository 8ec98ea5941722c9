// The appearance and behaviour pages: envelopes through ramps, render kinds and Glass, the texture
// rectangle, sounds, damage, switches, priorities and scaling, checked on the type, the placement and its
// live emitter.
#include <cmath>

#include "editors/particles/particlesettings.h"
#include "editors/toolkit/eduicolour.h"
#include "frontend/audio/audio.h"
#include "positioner_fixture.h"

namespace {

// Item finds the page's entry by its label and EdUiAsRamp views it as a ramp. Apart from
// KeyValues, which accepts a null ramp, the callers read firstKey straight from the result, so a
// missing ramp has to be caught before that.
EdUiRamp* Ramp(EdUiWindow* page, const std::string& label) { return EdUiAsRamp(Item(page, label)); }

// Runs a ramp's store as its window's input does after a change.
void RampChanged(EdUiWindow* page, EdUiRamp* ramp) { ramp->perFrame(page, ramp, 0); }

// Walks the ramp's linked keys from the first and returns one number per key, in list order. A
// null ramp gives an empty vector, so a comparison with expected keys fails instead of crashing.
// Indexing the result needs a check first, as the alpha test does.
std::vector<float> KeyValues(EdUiRamp* ramp) {
    std::vector<float> values;
    for (EdUiRampKey* k = ramp ? ramp->firstKey : nullptr; k; k = k->next) {
        float r, g, b;
        EdUiHsvToRgb(k->h, k->s, k->v, &r, &g, &b);
        // Red is enough for the envelopes read here: their keys are greys, and with saturation 0
        // the three channels are equal, so red is the key's value.
        values.push_back(r);
    }
    return values;
}

}  // namespace

// Each test starts with placement 1 selected and its type at hand. Tests write the type's fields
// directly to set up a case, open a page, work its items, and then read the type, the placement
// and the emitter back.
class LookPagesTest : public PositionerTest {
protected:
    void SetUp() override {
        PositionerTest::SetUp();
        ParticlePositioner.selected = 1;  // the "spark" placement
        type = DebrisTypeGet(DebrisTypeFind("spark"));
        // The type found by name must be the one the pages edit through the selection; otherwise
        // the checks on it would say nothing about the pages.
        ASSERT_EQ(ParticleEditedType(), type);
    }
    // Closes whatever is open before pressing the entry, so finish with one page before asking for
    // the next. Returns null when the entry opens nothing, which the checks without a selection
    // rely on.
    EdUiWindow* Page(const std::string& label) {
        CloseAll();
        return Open(options, label);
    }
    // Looked up at each call and not kept in a field, because choosing Glass or another draw flag
    // makes the emitter again under a new handle.
    DebrisEmitter* Emitter() { return ParticleEditedEmitter(); }
    // Fixed at index 1, as SetUp selects it: it does not follow a later change of the selection.
    DebrisPlacement& Placement() { return ParticleListState.placements[1]; }

    DebrisType* type = nullptr;
};

TEST_F(LookPagesTest, SlidersStoreIntoTheTypeThePlacementAndTheEmitter) {
    EdUiWindow* jibber = Page("Particle Jibber...");
    Slide(jibber, "Jibber X Amp", 300);
    Slide(jibber, "Jibber Y Freq", 8);
    // The two sliders left alone must still read 0, so a value stored into the neighbouring field
    // would show here.
    EXPECT_EQ((std::vector<float>{type->jitterXFreq, type->jitterXAmp, type->jitterYFreq, type->jitterYAmp}),
              (std::vector<float>{0, 300, 8, 0}));
    EXPECT_NE(type->renderBlock, nullptr) << "the jitter is prepared into the render block";

    // Set before the page is opened, because the slider's range depends on it: at a scale of 3 the
    // plane offset goes down to -6.
    ParticlePositioner.superScale = 3;
    EdUiWindow* bounce = Page("Particle Bounces...");
    EXPECT_FLOAT_EQ(EdUiAsSlider(Item(bounce, "Plane Offset"))->minimum, -6);
    Slide(bounce, "Plane Offset", -1.5f);
    Slide(bounce, "Bounce Factor", 0.5f);
    // The emitter carries its own copy of the placement's settings, so both are checked: a store
    // into the placement alone would leave the running effect unchanged.
    EXPECT_FLOAT_EQ(Placement().planeOffset, -1.5f);
    EXPECT_FLOAT_EQ(Emitter()->planeOffset, -1.5f);
    EXPECT_FLOAT_EQ(Placement().bounceFactor, 0.5f);
    EXPECT_FLOAT_EQ(Emitter()->bounceFactor, 0.5f);

    EdUiWindow* switches = Page("Switch Menu...");
    // The id is an integer: 12.7 must be cut to 12, where rounding would give 13.
    Slide(switches, "Switch ID", 12.7f);
    Slide(switches, "Switch Var", 4.5f);
    Press(Open(switches, "Switch Type..."), "Global Switch");
    EXPECT_EQ(switches->child, nullptr);
    EXPECT_EQ(Placement().switchId, 12);
    EXPECT_EQ(Emitter()->switchId, 12);
    EXPECT_FLOAT_EQ(Emitter()->switchVar, 4.5f);
    EXPECT_EQ(Placement().switchType, 1);
    EXPECT_EQ(Emitter()->switchType, 1);

    EdUiWindow* render = Page("Render Settings...");
    Slide(render, "Group ID", 7);
    // This slider sets the global DebrisLevelSwitch and nothing of the selection, which is why it
    // can remain on the page when nothing is selected.
    Slide(render, "Master Test Switch", 3);
    EXPECT_EQ(Placement().groupId, 7);
    EXPECT_EQ(Emitter()->groupId, 7);
    EXPECT_EQ(DebrisLevelSwitch, 3);

    EdUiWindow* instance = Page("Instance Settings...");
    Slide(instance, "Base Priority", 1234);
    Press(instance, "Dynamic Priority");
    EXPECT_EQ(Placement().priority, 1234);
    EXPECT_EQ(Emitter()->priority, 1234);
    EXPECT_EQ(Placement().dynamicPriority, 1);
    // The emitter holds the placement's dynamicPriority in userByte.
    EXPECT_EQ(Emitter()->userByte, 1);

    // Without a selection only Render Settings opens, with the master switch alone.
    ParticlePositioner.selected = -1;
    for (const char* label : {"Particle Jibber...", "Particle Colour...", "Switch Menu...", "Instance Settings..."})
        EXPECT_EQ(Page(label), nullptr) << label;
    EXPECT_EQ(Labels(Page("Render Settings...")), (std::vector<std::string>{"Master Test Switch"}));
}

TEST_F(LookPagesTest, EnvelopesGoThroughTheRampsByEachPagesRule) {
    // Colour and alpha: bytes over 255.
    type->alpha[0] = {0.0f, 51.0f};
    type->alpha[1] = {1.0f, 255.0f};
    EdUiWindow* colour = Page("Particle Colour...");
    EdUiRamp* alpha = Ramp(colour, "Alpha Grad");
    ASSERT_NE(alpha, nullptr);
    // 51 / 255 = 0.2, the grey of the first key.
    EXPECT_NEAR(KeyValues(alpha)[0], 0.2f, 1e-3f);
    // Changing a key alters the ramp; the type follows when RampChanged runs the store. Here 0.5 x
    // 255 = 127.5.
    EdUiRampKeySetHsv(alpha->firstKey, 0, 0, 0.5f);
    RampChanged(colour, alpha);
    EXPECT_NEAR(type->alpha[0].value, 127.5f, 0.5f);
    // The key that remains stands for 255, so storing it as the first entry would replace the
    // 127.5 checked below.
    EdUiRampRemoveKey(alpha, alpha->firstKey);  // one key left: the envelope stays
    RampChanged(colour, alpha);
    EXPECT_NEAR(type->alpha[0].value, 127.5f, 0.5f);

    // Size: keys over min .. max; the sliders move both envelopes.
    type->minSize = 100;
    type->maxSize = 300;
    type->width[0] = {0, 100};
    type->width[1] = {1, 200};
    type->height[0] = {0, 300};
    type->height[1] = {1, 300};
    EdUiWindow* size = Page("Particle Size...");
    // Over the range 100 to 300, a width of 100 is (100 - 100) / 200 = 0 and a width of 200 is
    // (200 - 100) / 200 = 0.5.
    EXPECT_EQ(KeyValues(Ramp(size, "Width Envelope")), (std::vector<float>{0.0f, 0.5f}));
    // The keys keep their fractions while the range grows to 100 .. 500, so the stored sizes move:
    // the height at fraction 1 goes from 300 to 500.
    Slide(size, "Max Size", 500);
    EXPECT_FLOAT_EQ(type->maxSize, 500);
    EXPECT_FLOAT_EQ(type->width[1].value, 300) << "100 + 400 x 0.5";
    EXPECT_FLOAT_EQ(type->height[1].value, 500);
    Press(size, "Copy Width to Height");
    EXPECT_FLOAT_EQ(type->height[1].value, 300);
    EXPECT_EQ(KeyValues(Ramp(size, "Height Envelope")), (std::vector<float>{0.0f, 0.5f}));

    // Rotation: equal bounds become 0 .. 0.1, keys in angle units.
    type->minRotation = type->maxRotation = 0;
    EdUiWindow* rotation = Page("Particle Rotation...");
    // The slider is set to the value the type already has; the store still runs and widens the
    // empty range, over which a key could have no fraction.
    Slide(rotation, "Max Rotation", 0);
    EXPECT_FLOAT_EQ(type->maxRotation, 0.1f);
    EdUiRamp* ramp = Ramp(rotation, "Rotation Envelope");
    EdUiRampKeySetHsv(ramp->firstKey->next, 0, 0, 1.0f);
    RampChanged(rotation, ramp);
    // The key at 1.0 stands for the new maximum: 0.1 x 182.04445 is about 18.2, and the fraction
    // is dropped, leaving 18.
    EXPECT_FLOAT_EQ(type->rotation[1].value, truncf(0.1f * 182.04445f));

    // Collision: "Default Envelope" from a width of 500 everywhere gives 0.05.
    for (DebrisKey& k : type->width) k.value = 500;
    EdUiWindow* spheres = Open(Page("Particle Damage..."), "Collision Spheres...");
    ASSERT_NE(spheres, nullptr);
    Press(spheres, "Default Envelope");
    for (const DebrisKey& k : type->collision) EXPECT_FLOAT_EQ(k.value, 0.05f);
    Slide(spheres, "Num Spheres", 5);
    EXPECT_EQ(type->spheres, 5);
}

TEST_F(LookPagesTest, RenderKindsAndGlass) {
    // The second blended kind on a non-Glass type: the kind and the selection's priority only.
    const int32_t handle = Placement().emitter;
    Press(Page("Particle Texture..."), "Alpha");
    EXPECT_EQ(options->child, nullptr);
    EXPECT_EQ(type->renderKind, DEBRIS_ALPHA);
    EXPECT_EQ(Placement().priority, 50000);
    EXPECT_EQ(Emitter()->priority, 50000);
    EXPECT_EQ(Placement().emitter, handle) << "the emitter is kept";

    // Glass: the draw flag, and the emitters made again.
    Press(Page("Particle Texture..."), "Glass");
    EXPECT_EQ(type->renderKind, DEBRIS_GLASS);
    EXPECT_EQ(type->drawFlag, DEBRIS_GLASS_LIST);
    EXPECT_EQ(Placement().priority, 20000);
    EXPECT_NE(Placement().emitter, handle);
    ASSERT_NE(Emitter(), nullptr);
    EXPECT_EQ(Emitter()->priority, 20000);
    EXPECT_EQ(Labels(Page("Particle Colour...")),
              (std::vector<std::string>{"Colour Grad", "Distortion Grad", "X-axis Distortion", "Y-axis Distortion"}));
    EdUiWindow* texture = Page("Particle Texture...");
    // With Glass the texture and draw flag entries stay on their pages but are drawn grey; the
    // first colour is compared as the sign of it.
    EXPECT_EQ(Item(texture, "Texture Selector...")->colours[0], ParticleGreyColours[0]);
    EXPECT_EQ(Item(Page("Render Settings..."), "Draw Flag...")->colours[0], ParticleGreyColours[0]);
    // Leaving Glass must also take the type off the Glass draw list, so the draw flag changes
    // along with the kind.
    Press(Page("Particle Texture..."), "Addative");
    EXPECT_EQ(type->drawFlag, DEBRIS_AFTER_FOG);

    // Glass is offered for Normal and Spheroid only.
    type->emitShape = DEBRIS_SHAPE_RADIAL;
    EXPECT_EQ(Item(Page("Particle Texture..."), "Glass")->kind, EDUI_KIND_BUTTON);

    // A draw flag change makes the type's emitters again on the new list.
    const int32_t before = Placement().emitter;
    Press(Open(Page("Render Settings..."), "Draw Flag..."), "Panel Mode");
    EXPECT_EQ(type->drawFlag, DEBRIS_PANEL_MODE);
    EXPECT_NE(Placement().emitter, before);
    EXPECT_NE(Emitter(), nullptr);
}

TEST_F(LookPagesTest, TheTextureRectangleIsShownAndStoredInFieldOrder) {
    // Fields u0, v0, u1, v1.
    const float rect[4] = {524288 + 64, 524288 + 128, 524288 + 192, 524288 + 256};
    for (int i = 0; i < 4; ++i) type->textureRect[i] = rect[i];
    EdUiWindow* texture = Page("Particle Texture...");
    EdUiWindow* select = Open(texture, "Texture Selector...");
    ASSERT_NE(select, nullptr);
    EdUiItem* selector = Item(select, "Texture Select");
    float shown[4];  // u0, u1, v0, v1
    ASSERT_EQ(EdUiTextureSelectRect(selector, shown), 1);
    // The fields are texels of 256 to the full width, offset by 524288: 64 / 256 = 0.25 and 192 /
    // 256 = 0.75 for u, 128 / 256 = 0.5 and 256 / 256 = 1 for v.
    EXPECT_EQ((std::vector<float>(shown, shown + 4)), (std::vector<float>{0.25f, 0.75f, 0.5f, 1.0f}));

    // Closed and opened again while the Texture page stays: the same window.
    CloseInnermost(options);
    // Getting the same window back is what lets the steps below go on using select and selector.
    EXPECT_EQ(Open(texture, "Texture Selector..."), select);
    EdUiTextureSelectSet(selector, nullptr, 0.0f, 0.5f, 0.125f, 0.625f);
    EdUiAsPointPad(selector)->callback(select, selector, 0);
    EXPECT_EQ(texture->child, nullptr) << "accepting closes the selector";
    // The selector was given u0, u1, v0, v1 = 0, 0.5, 0.125, 0.625. Times 256 these are 0, 128,
    // 32, 160, and the middle two change places in the fields. Four different values make a wrong
    // order visible.
    EXPECT_EQ((std::vector<float>(type->textureRect, type->textureRect + 4)),
              (std::vector<float>{524288, 524288 + 32, 524288 + 128, 524288 + 160}));
    CloseAll();
    EXPECT_EQ(ParticlePagesOpen(), 0);
}

TEST_F(LookPagesTest, SoundChoicesReachEveryLiveEmitterOfTheirTypes) {
    // A second live "spark".
    ParticlePositioner.currentType = DebrisTypeFind("spark");
    const ZeVec3 at{30, 0, 0};
    const int second = ParticlePlacementAdd(&at);
    ASSERT_GE(second, 0);
    // The pages edit placement 1 again; the second emitter can be reached just through the type
    // the two share.
    ParticlePositioner.selected = 1;
    // Resolves both handles at each call, so the checks look at the emitters the placements hold
    // at that moment.
    auto emitters = [&] {
        return std::vector<DebrisEmitter*>{DebrisEmitterGet(ParticleListState.placements[1].emitter),
                                           DebrisEmitterGet(ParticleListState.placements[second].emitter)};
    };
    EdUiWindow* sounds = Page("Attached Sounds...");
    EdUiWindow* menu = Open(sounds, "Sound 2...");
    ASSERT_NE(menu, nullptr);
    // The entries count from 1 and the menu titles from 0: "Sound 2..." edits sounds[1].
    EXPECT_STREQ(menu->title, "Sound 1 Menu");
    EdUiWindow* ids = Open(menu, "Sound ID...");
    EXPECT_EQ(Labels(ids), (std::vector<std::string>{"NONE", "ZD-Loop", "Hiss", "Pop", "Twenty-Char-Sample-X"}));
    Press(ids, "Pop");
    EXPECT_EQ(menu->child, nullptr);
    EXPECT_EQ(type->sounds[1].index, Sample("Pop"));
    for (DebrisEmitter* e : emitters()) EXPECT_EQ(e->hasSounds, 1);

    Press(Open(menu, "Sound Control..."), "Per Particle");
    EXPECT_EQ(type->sounds[1].control, DEBRIS_SOUND_PER_PARTICLE);
    for (DebrisEmitter* e : emitters()) {
        EXPECT_EQ(e->soundTimers[1], 1);
        // Slot 0 keeps its own control, and its timer goes by that: 1 for a control of 3 or more,
        // 9999 below it.
        EXPECT_EQ(e->soundTimers[0], type->sounds[0].control >= 3 ? 1 : 9999);
    }
    // Emptied so that slot 1 holds the type's one sound. Choosing NONE there then leaves no slot
    // in use, and hasSounds has to drop to 0 on both emitters.
    for (DebrisSound& s : type->sounds) s.index = -1;
    type->sounds[1].index = Sample("Pop");
    Press(Open(menu, "Sound ID..."), "NONE");
    for (DebrisEmitter* e : emitters()) EXPECT_EQ(e->hasSounds, 0);

    // Damage flags by bit.
    type->damageFlags = 3;
    EdUiWindow* flags = Open(Page("Particle Damage..."), "Damage Flags...");
    // Each press flips one bit: Evil takes 3 to 1 and back to 3, then Good takes 3 to 2.
    Press(flags, "Evil");
    EXPECT_EQ(type->damageFlags, 1);
    Press(flags, "Evil");
    Press(flags, "Good");
    EXPECT_EQ(type->damageFlags, 2);
}

TEST_F(LookPagesTest, ScaleEffectScalesSizesSpeedsAndMagnitudesOnly) {
    struct Case {
        int shape;
        ZeVec3 start, variation;  // after scaling (1, 2, 3) and (4, 5, 6) by 2
    };
    // The emit shape decides how much of the two vectors counts as a size: shape 0 scales x, y and
    // z, shape 11 scales x alone, and shape 3 leaves them as they are.
    const Case cases[] = {
        {0, {2, 4, 6}, {8, 10, 12}},
        {11, {2, 2, 3}, {8, 5, 6}},
        {3, {1, 2, 3}, {4, 5, 6}},
    };
    // Every field checked below is set again for each shape, because scaling multiplies the type
    // in place and the last pass left it changed.
    for (const Case& c : cases) {
        type->emitShape = uint8_t(c.shape);
        type->startVector = {1, 2, 3};
        type->emitVariation = {4, 5, 6};
        type->emitPointVelocity = {7, 8, 9};
        type->minSize = 10;
        type->maxSize = 20;
        type->width[0].value = 30;
        type->gravity = -1;
        type->jitterXAmp = 5;
        type->cutOff = 25;
        type->collision[0].value = 0.5f;
        EdUiWindow* scale = Open(Page("Instance Settings..."), "Scale Effect...");
        ASSERT_NE(scale, nullptr);
        Slide(scale, "Scale Factor", 2);
        Press(scale, "Scale Now");
        // The one page still open is Instance Settings, from which Scale Effect was opened.
        EXPECT_EQ(ParticlePagesOpen(), 1) << "the Scale Effect page closes";
        EXPECT_EQ((std::vector<float>{type->startVector.x, type->startVector.y, type->startVector.z}),
                  (std::vector<float>{c.start.x, c.start.y, c.start.z}))
            << c.shape;
        EXPECT_EQ((std::vector<float>{type->emitVariation.x, type->emitVariation.y, type->emitVariation.z}),
                  (std::vector<float>{c.variation.x, c.variation.y, c.variation.z}))
            << c.shape;
        EXPECT_EQ((std::vector<float>{type->minSize, type->maxSize, type->width[0].value, type->gravity,
                                      type->jitterXAmp}),
                  (std::vector<float>{20, 40, 60, -2, 10}));
        EXPECT_EQ((std::vector<float>{type->emitPointVelocity.x, type->cutOff, type->collision[0].value}),
                  (std::vector<float>{7, 25, 0.5f}))
            << "not scaled";
    }
}
