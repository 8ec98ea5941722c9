// The emission pages: what each slider stores into the edited type (and the budget it recomputes), the
// couplings, the emit shape and motion changes, and when pages open at all.
#include <cmath>

#include "actors/debris/debrisemit.h"
#include "editors/particles/particlesettings.h"
#include "positioner_fixture.h"

// Drives the emission pages as a user would: open the hub, open a page from it, move a slider or
// press an item, then read the edited debris type directly. The checks cover the stored value and
// the effects beyond it, such as a recomputed budget, a coupled field, a second slider that
// follows, or the emit function of a live emitter. A page is built from the type and the
// positioner's settings as they are when it opens, so the tests change shape and scale first and
// open the page afterwards.
class EmitPagesTest : public PositionerTest {
protected:
    void SetUp() override {
        PositionerTest::SetUp();
        ParticlePositioner.selected = 1;  // the "spark" placement
        type = DebrisTypeGet(DebrisTypeFind("spark"));
        // The tests compare against type directly, so they would prove nothing if the selected
        // placement had no live emitter or edited another type.
        ASSERT_NE(ParticleEditedEmitter(), nullptr);
        ASSERT_EQ(ParticleEditedType(), type);
    }
    // Opens the hub, then a page from it.
    EdUiWindow* Page(const std::string& label) {
        CloseAll();
        EdUiWindow* hub = Open(options, "Emitter Settings...");
        return hub ? Open(hub, label) : nullptr;
    }
    DebrisEmitter* Emitter() { return ParticleEditedEmitter(); }

    DebrisType* type = nullptr;
};

TEST_F(EmitPagesTest, SlidersStoreIntoTheTypeWithinTheirScaledRanges) {
    struct Case {
        const char* page;
        const char* item;
        int scale;
        float value;
        // A pointer to the member lets one loop serve sliders that store into different fields.
        // The rate is not a float field, so it is marked by null and read separately.
        float DebrisType::*field;  // or null: the rate
        float stored;
        float maximum;  // the slider's top at this scale
        int budget;     // the type's particle budget after the slide, or 0: not recomputed
    };
    // The budget is rate x life, doubled for the single ghost: 100 x 4 x 2 = 800 and 2400 x 2 x 2
    // = 9600. The rate slider's top grows by 1200 for each step of scale, so it reaches 120000 at
    // 100, but the stored rate stops at 32767. That gives 32767 x 2 x 2 = 131068, which is cut to
    // 65535.
    const Case cases[] = {
        {"Emitter Vel...", "Emitter Vel", 1, -7.5f, &DebrisType::emitterVelocity, -7.5f, 10, 0},
        {"Gravity...", "Gravity", 2, 15, &DebrisType::gravity, 15, 20, 0},
        // Always emitting: 100 a second over a life of 4 s, each with its ghost.
        {"Particle Life...", "Particle Life", 1, 4, &DebrisType::life, 4, 10, 800},
        // Emitting for the on time of 12 s, of which the life of 2 s holds 2 s.
        {"Emitter Timing...", "On Time", 3, 12, &DebrisType::onTime, 12, 15.01f, 400},
        // The random off time changes nothing of the count.
        {"Emitter Timing...", "Random Off Time", 1, 2, &DebrisType::randomOffTime, 2, 5, 400},
        {"Particles per Second...", "Particles per Second", 2, 2400, nullptr, 2400, 2400, 9600},
        // 32767 a second over 2 s with ghosts is past the 16-bit budget: the largest.
        {"Particles per Second...", "Particles per Second", 100, 120000, nullptr, 32767, 120000, 65535},
        {"Repeat / Radii...", "DrawCutOff Rad", 2, 40, &DebrisType::drawCutOff, 40, 50, 0},
        {"Repeat / Radii...", "CameraCutOff Rad", 1, 3, &DebrisType::cameraCutOff, 3, 5, 0},
        {"Particle Ghosts...", "Ghost Separation", 1, 0.25f, &DebrisType::ghostSeparation, 0.25f, 1, 0},
    };
    for (const Case& c : cases) {
        // Set before the page is opened, because the slider's range comes from the scale at that
        // moment.
        ParticlePositioner.superScale = c.scale;
        EdUiWindow* page = Page(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        const EdUiSlider* slider = EdUiAsSlider(Item(page, c.item));
        ASSERT_NE(slider, nullptr) << c.item;
        EXPECT_FLOAT_EQ(slider->minimum + slider->range, c.maximum) << c.item;
        // A type of 100 a second living 2 s with one ghost, emitting all the time.
        type->rate = 100;
        type->life = 2;
        type->onTime = type->randomOnTime = type->offTime = type->randomOffTime = 0;
        type->ghosts = 1;
        // Cleared after the page is open, so a budget other than 0 can only come from the slide.
        // Where 0 is expected, the slider must leave the budget alone.
        type->budget = 0;
        Slide(page, c.item, c.value);
        const float stored = c.field ? type->*c.field : float(type->rate);
        EXPECT_FLOAT_EQ(stored, c.stored) << c.item << " at S = " << c.scale;
        EXPECT_EQ(type->budget, c.budget) << c.item;
    }
}

TEST_F(EmitPagesTest, RadiiAndTheRepeatBoxKeepTheirPairsTogether) {
    // Opening the page stores the cut-off once: a cut-on above it comes down to it.
    type->cutOff = 10;
    // Starts with the pair in the wrong order, 12 above 10, so that the correction made on opening
    // can be seen.
    type->cutOn = 12;
    EdUiWindow* radii = Page("Repeat / Radii...");
    ASSERT_NE(radii, nullptr);
    EXPECT_FLOAT_EQ(type->cutOn, 10);
    // The radius moved last wins and the other gives way: a cut-on of 15 lifts the cut-off from
    // 10, then a cut-off of 5 pulls the cut-on down from 15. The cut-on never ends up above the
    // cut-off.
    Slide(radii, "CutOn Rad", 15);
    EXPECT_FLOAT_EQ(type->cutOff, 15) << "a cut-on above the cut-off raises it";
    Slide(radii, "CutOff Rad", 5);
    EXPECT_FLOAT_EQ(type->cutOn, 5);
    Press(radii, "Repeat");
    EXPECT_EQ(type->repeat, 1);

    // The lock belongs to the positioner and not to the type, so it is set to a known state. X and
    // Z start out different, at 1 and 3, to make the later copy visible.
    ParticlePositioner.xzLock = 0;
    type->repeatBox[0] = 1;
    type->repeatBox[2] = 3;
    EdUiWindow* box = Open(radii, "Repeat Box...");
    ASSERT_NE(box, nullptr);
    Slide(box, "Repeat Box X", 2);
    EXPECT_FLOAT_EQ(type->repeatBox[2], 3) << "unlocked, Z stays";
    Press(box, "XZ Lock");
    EXPECT_FLOAT_EQ(type->repeatBox[2], 2) << "locking copies X into Z";
    // The slider has to follow as well as the stored value, or the page would go on showing the
    // old Z of 3.
    EXPECT_FLOAT_EQ(EdUiAsSlider(Item(box, "Repeat Box Z"))->value, 2);
    // The lock works in both directions: moving Z now carries X along. Y stays independent, as the
    // last slide shows.
    Slide(box, "Repeat Box Z", 4);
    EXPECT_FLOAT_EQ(type->repeatBox[0], 4);
    EXPECT_FLOAT_EQ(EdUiAsSlider(Item(box, "Repeat Box X"))->value, 4);
    Slide(box, "Repeat Box Y", 0.5f);
    EXPECT_FLOAT_EQ(type->repeatBox[1], 0.5f);
    EXPECT_FLOAT_EQ(type->repeatBox[0], 4);
}

TEST_F(EmitPagesTest, TheHubAndTheVectorPagesFollowTheEmitShape) {
    struct Case {
        int shape;
        std::vector<std::string> offered;  // of the shape-dependent items
        const char* startTitle;
        std::vector<std::string> variation;
    };
    const Case cases[] = {
        {0, {"Random Start...", "Start Velocity..."}, "Random Start", {"Rand Emit X", "Rand Emit Y", "Rand Emit Z"}},
        {6, {"Base Emit Vector..."}, "Base Emit Vector", {"Rand Mag X", "Rand Rot Y", "Rand Rot Z"}},
        {7, {"Base Emit Vector...", "Emit Point Velocity..."}, "Base Emit Vector", {"Rand Mag", "Step Rot Y", "Step Rot Z"}},
        {9, {"Random Start..."}, "Random Start", {"Rand Emit X", "Rand Emit Y", "Rand Emit Z"}},
        {3, {}, nullptr, {}},
    };
    // The labels are collected in this order and compared as a list, so the expected lists in the
    // cases must keep the same order.
    const char* const dependent[] = {"Random Start...", "Base Emit Vector...", "Start Velocity...",
                                     "Emit Point Velocity..."};
    for (const Case& c : cases) {
        // Written straight into the type, not chosen on the GenSort page, so the vectors are not
        // converted or cleared on the way. The hub is opened afterwards because it selects its
        // items when it is built.
        type->emitShape = uint8_t(c.shape);
        CloseAll();
        EdUiWindow* hub = Open(options, "Emitter Settings...");
        ASSERT_NE(hub, nullptr);
        std::vector<std::string> offered;
        for (const char* label : dependent)
            if (Item(hub, label)) offered.push_back(label);
        EXPECT_EQ(offered, c.offered) << c.shape;
        // The ghosts item is present for all five shapes, but has the standard colours only for 0,
        // 6 and 7 and the grey ones for 3 and 9.
        const bool ghosts = c.shape == 0 || c.shape == 6 || c.shape == 7;
        EXPECT_EQ(Item(hub, "Particle Ghosts...")->colours[0], (ghosts ? EdUiStandardColours : ParticleGreyColours)[0]);
        // Shape 3 offers no start page, so its list is empty and has no first entry to open.
        if (c.startTitle) {
            EXPECT_STREQ(Open(hub, c.offered[0])->title, c.startTitle);
            // Closes the start page only, leaving the hub open to open the variation page from.
            CloseInnermost(options);
        }
        EdUiWindow* variation = Open(hub, "Emitter Variation...");
        std::vector<std::string> labels = Labels(variation);
        EXPECT_EQ(labels, c.variation) << c.shape;
    }
}

TEST_F(EmitPagesTest, VectorPagesStoreDirectlyOrAsAnglesAndOnlyFromTheirOwnPage) {
    type->emitShape = DEBRIS_SHAPE_RADIAL;
    type->startVector = ZeVec3{1, 2, 3};
    EdUiWindow* page = Page("Base Emit Vector...");
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(type->startVector.y, 2) << "the sliders' creation stores nothing";
    EXPECT_NE(Item(page, "Ramp Time"), nullptr);
    Slide(page, "Base Mag", 2.5f);
    // Angles are stored in units of 65536 to a full turn, about 182.04445 to a degree. So 90
    // degrees becomes 16384, and -45.5 becomes -8283 once the fraction is cut off. The magnitude
    // and the ramp time are stored as they are.
    Slide(page, "Base Rot Y", 90);
    Slide(page, "Base Rot Z", -45.5f);
    Slide(page, "Ramp Time", 0.75f);
    EXPECT_FLOAT_EQ(type->startVector.x, 2.5f);
    EXPECT_FLOAT_EQ(type->startVector.y, 16384);
    EXPECT_FLOAT_EQ(type->startVector.z, truncf(-45.5f * 182.04445f));
    EXPECT_FLOAT_EQ(type->rampTime, 0.75f);
    // A store given another window (as at creation) is ignored.
    EdUiItem* y = Item(page, "Base Rot Y");
    // Had this been accepted, 10 degrees would have replaced the 16384 with about 1820.
    EdUiFloatItemSet(y, 10, 0, 1);
    EXPECT_FLOAT_EQ(type->startVector.y, 16384);

    // Improved Radial: a 60 degree variation Z clamps a 45 degree base Z to 30 degrees, and back.
    type->emitShape = DEBRIS_SHAPE_IMPROVED_RADIAL;
    // The type is changed directly, so the page must be opened after this to work with the new
    // shape and angle.
    type->startVector.z = truncf(45 * 182.04445f);
    EdUiWindow* variation = Page("Emitter Variation...");
    // The base and the variation angles may add up to 90 degrees at most, and the one being moved
    // keeps its value. A variation of 60 leaves 30 for the base; a base of 80 then leaves 10 for
    // the variation. The tolerance of 0.01 degrees leaves room for one stored unit, about 0.0055
    // degrees.
    Slide(variation, "Rand Rot Z", 60);
    EXPECT_NEAR(type->startVector.z * 360.0f / 65536.0f, 30.0f, 0.01f);
    EdUiWindow* base = Page("Base Emit Vector...");
    Slide(base, "Base Rot Z", 80);
    EXPECT_NEAR(type->emitVariation.z * 360.0f / 65536.0f, 10.0f, 0.01f);
}

TEST_F(EmitPagesTest, ShapeChangesConvertOrClearTheVectorsAndReachEveryLiveEmitter) {
    // A second live emitter of the type.
    const ZeVec3 at{20, 0, 0};
    ParticlePositioner.currentType = DebrisTypeFind("spark");
    const int second = ParticlePlacementAdd(&at);
    ASSERT_GE(second, 0);
    // The choices below act on the selected placement, so the first one is selected explicitly
    // after the second has been added.
    ParticlePositioner.selected = 1;
    // Makes one choice on the shape page and checks that the page closes itself. The ASSERT leaves
    // only this lambda, so the calling test continues after a failure here.
    auto choose = [&](const char* label) {
        EdUiWindow* page = Open(options, "GenSort Type...");
        ASSERT_NE(page, nullptr) << label;
        Press(page, label);
        EXPECT_EQ(options->child, nullptr) << label;
        EXPECT_EQ(ParticlePositioner.current, nullptr) << label;
    };
    // Three Z angles that a shape change may convert, followed by the start vector's X, a
    // magnitude that conversion should leave alone.
    auto vectors = [&] {
        return std::vector<float>{type->emitVariation.z, type->startVector.z, type->emitPointVelocity.z,
                                  type->startVector.x};
    };
    choose("Radial");
    EXPECT_EQ(vectors(), (std::vector<float>{0, 0, 0, 0})) << "Normal to Radial clears";
    type->emitVariation.z = 100;
    type->startVector = ZeVec3{5, 0, 200};
    type->emitPointVelocity.z = 300;
    type->ghosts = 2;
    type->rampTime = 1;
    // Going from Radial to Improved Radial halves the three angles, 100, 200 and 300 to 50, 100
    // and 150, and going back doubles them. The magnitude of 5 stays the same both ways.
    choose("Improved Radial");
    EXPECT_EQ(vectors(), (std::vector<float>{50, 100, 150, 5}));
    choose("Radial");
    EXPECT_EQ(vectors(), (std::vector<float>{100, 200, 300, 5}));
    // Star Radial uses the angles in the same form as Radial, so nothing is converted and the two
    // ghosts stay. Spheroid, chosen next, clears the vectors, the ghosts and the ramp time.
    choose("Star Radial");
    EXPECT_EQ(vectors(), (std::vector<float>{100, 200, 300, 5}));
    EXPECT_EQ(type->ghosts, 2);
    choose("Spheroid");
    EXPECT_EQ(vectors(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(type->ghosts, 0);
    EXPECT_EQ(type->rampTime, 0);
    EXPECT_EQ(type->emitShape, DEBRIS_SHAPE_SPHEROID);
    // Each emitter holds its own emit function, so changing the type alone would leave emitters
    // already running on the old shape. Both the selected one and the second one are checked.
    for (int i : {1, second})
        EXPECT_EQ(DebrisEmitterGet(ParticleListState.placements[i].emitter)->emit, DebrisEmitFuncs[8]) << i;

    // A Glass type offers only Normal and Spheroid.
    type->renderKind = DEBRIS_GLASS;
    EdUiWindow* page = Open(options, "GenSort Type...");
    std::vector<std::string> choices;
    // The page's list may hold other kinds of items, so only the choices are collected.
    for (EdUiItem* item = page->first; item; item = item->next)
        if (item->kind == EDUI_KIND_CHOICE) choices.push_back(item->label);
    EXPECT_EQ(choices, (std::vector<std::string>{"Normal", "Spheroid"}));

    // The motion: the GenCode Type window's choice, id - 1.
    CloseAll();
    Tap(ZE_PAD_SELECT | ZE_PAD_TRIANGLE);
    ASSERT_EQ(ParticlePositioner.current, ParticlePositioner.genCode);
    Press(ParticlePositioner.genCode, "PosRev");
    // The stored motion is 2, so this choice has id 3. The same index picks the function that the
    // live emitter must now hold.
    EXPECT_EQ(type->motion, 2);
    EXPECT_EQ(Emitter()->motion, DebrisMotionFuncs[2]);
    EXPECT_EQ(ParticlePositioner.current, nullptr);
    EXPECT_NE(ParticlePositioner.genCode, nullptr) << "the window is kept";
}

TEST_F(EmitPagesTest, PagesNeedALiveSelectionExceptSuperScale) {
    ParticlePositioner.selected = -1;
    for (const char* label : {"Emitter Settings...", "GenSort Type..."}) {
        // Pressed directly, without the helper that returns the opened window, since no child
        // window is expected here.
        Press(options, label);
        EXPECT_EQ(options->child, nullptr) << label;
    }
    // The scale is kept in the positioner and not in a debris type, so this page works with
    // nothing selected.
    EdUiWindow* scale = Open(options, "Super Scale...");
    ASSERT_NE(scale, nullptr);
    Slide(scale, "Super Scale", 7);
    EXPECT_EQ(ParticlePositioner.superScale, 7);
    // A page already open is not built again.
    ParticleSuperScaleOpen(options, nullptr, 0);
    // The direct call above must leave the first window in place: a second one would replace the
    // options window's child.
    EXPECT_EQ(ParticlePagesOpen(), 1);
    EXPECT_EQ(options->child, scale);
}
