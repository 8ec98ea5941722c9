// The PART Editor's pages and pad: each page item writes its field of the current type (ranges scaled by
// SS, shown and stored forms, whole values written only when changed), the type list, names, instances and
// sounds; the scripted pad places, selects, moves, copies, turns and frees emitters.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "actors/parts/parts.h"
#include "editors/particles/particleoverlay.h"
#include "editors/parts/parteditor.h"
#include "editors/parts/partpages.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/zepad.h"
#include "frontend/audio/audio.h"
#include "parts_editor_fixture.h"

namespace {

class PartPages : public PartEditorTest {
protected:
    void SetUp() override {
        PartEditorTest::SetUp();
        ParDescription d = Types(2, "g");
        d.types[0].emitsPerSecond = 2.5f;
        d.types[0].baseRotation[1] = 1;
        d.types[0].trailDebris[0] = 2;
        d.emitters = {ParEmitter{}};
        d.emitters[0].type = "g0";
        ASSERT_EQ(Read(d, 0), 0);
        PartEditorDef.open();
        PartEditor.type = 0;
        PartEditor.superScale = 1;
        PartPagesOptionsOpen();
        ASSERT_NE(PartEditor.options, nullptr);
    }
    void TearDown() override {
        PartEditorDef.closeWindow();
        PartEditorTest::TearDown();
    }

    static EdUiWindow* Innermost() {
        EdUiWindow* w = PartEditor.options;
        while (w && w->child) w = w->child;
        return w;
    }
    static EdUiItem* Find(const char* label) {
        for (EdUiItem* item = Innermost()->first; item; item = item->next)
            if (item->label && strcmp(item->label, label) == 0) return item;
        return nullptr;
    }
    // What cross does on an item of the innermost window.
    static void Press(const char* label) {
        EdUiWindow* window = Innermost();
        EdUiItem* item = Find(label);
        ASSERT_NE(item, nullptr) << label << " in " << (window->title ? window->title : "");
        ASSERT_FALSE(item->flags & EDUI_INACTIVE) << label;
        EdUiItemSelect(window, item);
        if (EdUiButton* button = EdUiAsButton(item))
            if (button->callback) button->callback(window, item, 0);
    }
    static void Back() {
        EdUiWindow* window = Innermost();
        if (window == PartEditor.options) return;
        EdUiWindow* parent = window->parent;
        EdUiCloseChild(window);
        window->close(window, parent);
    }
    static void BackToOptions() {
        while (Innermost() != PartEditor.options) Back();
    }
    static PartEmitterType& Current() { return PartTablesGet()->types[0]; }
};

TEST_F(PartPages, ItemsWriteTheirFieldsInTheirStoredForms) {
    struct Case {
        std::vector<const char*> path;  // items pressed from the options window
        const char* item;
        int ss;
        float input;
        std::function<float()> field;
        float expected;
        float shownBefore;  // the slider's value when the page opened
    };
    const Case cases[] = {
        {{"Emitter Settings...", "Gravity..."}, "Gravity", 1, -3, [] { return Current().gravity; }, -6, -5},
        {{"Emitter Settings...", "Gravity..."}, "Bounce", 1, 0.5f, [] { return Current().bounce; }, 0.5f, 0.75f},
        {{"Emitter Settings...", "Emits per Sec..."}, "Emits per Second", 2, 2400,
         [] { return Current().emitsPerSecond; }, 2400, 2},
        {{"Emitter Settings...", "Radii..."}, "CutOff Rad", 1, 12.5f, [] { return Current().cutOffRadius; }, 12.5f, 0},
        {{"Emitter Settings...", "Emitter Timing..."}, "On Time", 1, 2, [] { return Current().onTime; }, 2, 1},
        {{"Instance Settings...", "Instance Orientation..."}, "Base Rotation X", 1, 90,
         [] { return float(Current().baseRotation[0]); }, 16384, 0},
        {{"Instance Settings...", "Instance Orientation..."}, "Rotation Variation Y", 1, 180,
         [] { return float(Current().rotationVariation[1]); }, 32767, 0},
        {{"Instance Settings...", "Max Instance Life..."}, "Max Instance Life", 3, 25,
         [] { return Current().life; }, 25, 3},
        {{"Debris Settings...", "Trail 2 Debris..."}, "Trail 2 particles per second", 1, 30,
         [] { return Current().trailRate[1]; }, 30, 60},
        {{"Super Scale..."}, "Super Scale", 1, 7, [] { return float(PartEditor.superScale); }, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PartEditor.superScale = c.ss;
        for (const char* step : c.path) Press(step);
        EdUiItem* item = Find(c.item);
        ASSERT_NE(item, nullptr);
        const EdUiSlider* slider = EdUiAsSlider(item);
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->value, c.shownBefore);
        EXPECT_LE(c.input, slider->minimum + slider->range);
        EdUiFloatItemSet(item, c.input, 0, 1);
        EXPECT_FLOAT_EQ(c.field(), c.expected);
        BackToOptions();
    }
}

TEST_F(PartPages, OpeningAndClosingEveryPageChangesNothing) {
    const PartEmitterType before = Current();
    const std::vector<std::vector<const char*>> paths = {
        {"Instance Settings...", "Max Instance Life..."}, {"Instance Settings...", "Instance Orientation..."},
        {"Instance Settings...", "Instance Flags..."},     {"Instance Select..."},
        {"Emitter Settings...", "Emitter Vel..."},        {"Emitter Settings...", "Gravity..."},
        {"Emitter Settings...", "Random Start..."},       {"Emitter Settings...", "Random Emit..."},
        {"Emitter Settings...", "Emits per Sec..."},      {"Emitter Settings...", "Emitter Timing..."},
        {"Emitter Settings...", "Radii..."},              {"Debris Settings...", "Trail 1 Debris..."},
        {"Debris Settings...", "Trail 2 Debris..."},      {"Attached Sounds...", "Sound 3..."},
        {"Data Menu..."},                                 {"Super Scale..."},
    };
    for (const auto& path : paths) {
        for (const char* step : path) Press(step);
        BackToOptions();
    }
    EXPECT_EQ(memcmp(&before, &Current(), sizeof before), 0);
    EXPECT_EQ(PartEditor.superScale, 1);
}

TEST_F(PartPages, FlagsDebrisSoundsAndTheNullInstance) {
    Press("Instance Settings...");
    Press("Instance Flags...");
    Press("Ignore Terrain");
    EXPECT_EQ(Current().flags, uint32_t(PARTF_IGNORE_TERRAIN));
    Press("Ignore Terrain");
    EXPECT_EQ(Current().flags, 0u);
    BackToOptions();

    Press("Debris Settings...");
    Press("Trail 1 Debris...");
    EXPECT_TRUE(Find("Level List...")->flags & EDUI_INACTIVE);  // the world has no Level debris list
    Press("General List...");
    Press("None");
    EXPECT_EQ(Current().trailDebris[0], -1);
    BackToOptions();

    const char* saved = AudioSampleTable[5].name;
    AudioSampleTable[5].name = "boom";
    Press("Attached Sounds...");
    Press("Sound 2...");
    Press("Sound ID...");
    Press("boom");
    EXPECT_EQ(Current().sounds[1], 5);
    EXPECT_EQ(PartTablesGet()->emitters[0].hasSounds, 0);  // no control yet
    Press("Sound Control...");
    Press("On Edge");
    EXPECT_EQ(Current().soundControls[1], 1);
    EXPECT_EQ(PartTablesGet()->emitters[0].hasSounds, 1);
    AudioSampleTable[5].name = saved;
    BackToOptions();

    // The null instance off leaves the type in use with no instance: it throws nothing and is not saved.
    Press("Instance Select...");
    EXPECT_TRUE(Find("NULL instance")->flags & EDUI_ON);
    EXPECT_TRUE(Find("World Scene...")->flags & EDUI_INACTIVE);  // a General type
    Press("NULL instance");
    EXPECT_TRUE(PartTypeInUse(Current()));
    EXPECT_EQ(Current().instances[0], PART_INSTANCE_NONE);
    EXPECT_STREQ(PartFileSlotRefusal(0), "a type has no instance");
    EXPECT_EQ(PartTypeSpawnAt(0, &PartTablesGet()->emitters[0].position), nullptr);
    Press("NULL instance");
    EXPECT_EQ(Current().instances[0], PART_INSTANCE_NULL);
    EXPECT_TRUE(Current().flags & PARTF_KEEP_OFF_SCREEN);
    EXPECT_EQ(Current().instanceCount, 0);

    // Instances: eight at most; a removal moves the later ones down.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(PartTypeInstanceSet(10 + i, i & 1, 1)) << i;
    EXPECT_FALSE(PartTypeInstanceSet(30, 0, 1));
    EXPECT_TRUE(PartTypeInstanceSet(12, 0, 0));
    EXPECT_EQ(Current().instanceCount, 7);
    EXPECT_EQ(Current().instances[2], 13);
    EXPECT_EQ(Current().instanceScenes[2], 1);
    EXPECT_EQ(Current().instances[7], PART_INSTANCE_NONE);
    EXPECT_EQ(Current().instanceScenes[7], PART_SCENE_EMPTY);
    EXPECT_FALSE(PartTypeInstanceSet(12, 0, 0));
}

TEST_F(PartPages, TypesAreAddedNamedAndChosen) {
    // Names: at most 15 characters, never empty, never another type's of the slot.
    EXPECT_TRUE(PartTypeRename("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_STREQ(Current().name, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(PartTablesGet()->emitters[0].typeName, "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(PartTypeRename(""));
    reports.Clear();
    EXPECT_FALSE(PartTypeRename("G1"));
    EXPECT_TRUE(reports.Has("Name Duplicate")) << reports.All();
    EXPECT_STREQ(Innermost()->title, "Message");
    BackToOptions();
    EXPECT_STREQ(Current().name, "ABCDEFGHIJKLMNO");

    // A Level type with no Level list takes the lowest free slot into the played world.
    ASSERT_EQ(Read(Types(1, "ahead"), 1), 1);  // another level's slot in use
    Press("Emitter Type...");
    Press("Level List...");
    Press("Add Type");
    const int added = PartEditor.type;
    ASSERT_GE(added, 0);
    const PartEmitterType& type = PartTablesGet()->types[added];
    EXPECT_EQ(std::string(type.name), "New" + std::to_string(added));
    EXPECT_EQ(type.list, 1);
    EXPECT_EQ(type.fileSlot, 2);
    EXPECT_EQ(WorldA.emitterSet, 2);
    EXPECT_TRUE(PartTablesGet()->slots[2].enabled);
    EXPECT_EQ(type.life, 3.0f);
    EXPECT_EQ(type.gravity, -10.0f);
    EXPECT_EQ(type.bounce, 0.75f);
    EXPECT_EQ(type.instances[0], PART_INSTANCE_NULL);
    EXPECT_NE(Find(type.name), nullptr);  // the list shows it
    BackToOptions();

    // Sixteen in use: Add Type is inactive; choosing a type makes it current and closes the lists.
    while (PartTablesGet()->typesInUse < PART_TYPES) ASSERT_GE(PartTypeAdd(0), 0);
    EXPECT_EQ(PartTypeAdd(0), -1);
    Press("Emitter Type...");
    Press("General List...");
    EXPECT_TRUE(Find("Add Type")->flags & EDUI_INACTIVE);
    Press("g1");
    EXPECT_EQ(PartEditor.type, 1);
    EXPECT_EQ(Innermost(), PartEditor.options);
}

TEST_F(PartPages, LoadAllFromItsPageClosesThePagesAndShowsItsMessage) {
    EditorFileLocationsSet("chapter01", "c01_a", nullptr);
    user.Write("stuff/general.par", ParWrite(Types(1, "loaded")).bytes);
    Press("Data Menu...");
    ZePad pad{};
    pad.buttons = pad.pressed = EDUI_PAD_DOWN;
    EdUiUpdate(PartEditor.options, 1.0f / 60.0f, &pad);
    EdUiUpdate(PartEditor.options, 1.0f / 60.0f, &pad);  // "Load all"
    ASSERT_STREQ(Innermost()->current->label, "Load all");
    pad.buttons = pad.pressed = EDUI_PAD_CROSS;
    EdUiUpdate(PartEditor.options, 1.0f / 60.0f, &pad);  // the page closes inside its own item's routine
    EXPECT_NE(PartTypeFind("loaded0", 0), -1);
    EXPECT_EQ(PartEditor.type, -1);
    ASSERT_EQ(PartEditor.options->child, Innermost());
    EXPECT_STREQ(Innermost()->title, "Message");
    pad = ZePad{};
    EdUiUpdate(PartEditor.options, 1.0f / 60.0f, &pad);
}

TEST_F(PartPages, TheMarkersColourClampsItsComponents) {
    const float rgb[3] = {-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
    PartEditorColourSet(rgb);
    EXPECT_EQ(PartEditor.markerColour, 0xff00ff00u);
    const float half[3] = {0.5f, 0.25f, 1.0f};
    PartEditorColourSet(half);
    EXPECT_EQ(PartEditor.markerColour, 0xffff3f7fu);
}

class PartPad : public PartEditorTest {
protected:
    void SetUp() override {
        PartEditorTest::SetUp();
        ASSERT_EQ(Read(Types(2, "g"), 0), 0);
        PartEditorDef.open();
        PartEditorDef.enter();
    }
    void TearDown() override {
        PartEditorDef.closeWindow();
        PartEditorTest::TearDown();
    }
    // One update of 1/60 s with the buttons held (pressed when not held the frame before).
    int Frame(int buttons, int stickX = 0) {
        ZePad pad{};
        pad.previous = held;
        pad.buttons = buttons;
        pad.pressed = buttons & ~held;
        pad.stick[ZE_PAD_STICK1_X] = stickX;
        held = buttons;
        const int left = PartEditorDef.update(1.0f / 60.0f, &pad);
        const PartTables& t = *PartTablesGet();
        for (int index : {PartEditor.selected, PartEditor.second})
            EXPECT_TRUE(index == -1 || t.emitters[index].type != -1) << "a selection names a free emitter";
        return left;
    }
    int held = 0;
};

// The editors' shared view point goes to the focus (the origin without a player) on the first entry after
// the mode opens, and is left where the editors put it on later entries.
TEST_F(PartPad, TheFirstEntryPlacesTheSharedViewPoint) {
    EXPECT_EQ(EditorViewPoint.position.x, 0.0f);
    EXPECT_EQ(EditorViewPoint.position.y, 0.0f);
    EditorViewPoint.position = ZeVec3{5, 6, 7};
    PartEditorDef.enter();
    EXPECT_EQ(EditorViewPoint.position.y, 6.0f);
    PartEditorDef.closeWindow();
    PartEditorDef.open();
    PartEditorDef.enter();
    EXPECT_EQ(EditorViewPoint.position.y, 0.0f);
}

TEST_F(PartPad, PlacesSelectsMovesCopiesTurnsAndFrees) {
    const PartTables& t = *PartTablesGet();
    Frame(ZE_PAD_SQUARE);  // no current type: nothing placed
    EXPECT_EQ(t.emittersInUse, 0);
    Frame(0);
    PartEditor.type = 1;
    Frame(ZE_PAD_SQUARE);
    ASSERT_EQ(t.emittersInUse, 1);
    const int first = PartEditor.selected;
    ASSERT_GE(first, 0);
    EXPECT_EQ(t.emitters[first].type, 1);
    EXPECT_STREQ(t.emitters[first].typeName, "g1");

    // A second away with the stick right: the edit position moves; circle brings the selection along.
    Frame(0);
    for (int i = 0; i < 60; ++i) Frame(0, 127);
    EXPECT_NEAR(PartEditor.position.x, 3.0f * 127 / 128, 0.01f);
    EXPECT_EQ(PartEditor.second, -1);
    Frame(ZE_PAD_CIRCLE);
    EXPECT_NEAR(t.emitters[first].position.x, PartEditor.position.x, 1e-5f);
    Frame(0);
    EXPECT_EQ(PartEditor.second, first);

    // Select + cross copies it (the copy selected); the d-pad turns it, repeating after 1/3 s.
    Frame(ZE_PAD_SELECT);
    Frame(ZE_PAD_SELECT | ZE_PAD_CROSS);
    ASSERT_EQ(t.emittersInUse, 2);
    const int copy = PartEditor.selected;
    EXPECT_NE(copy, first);
    Frame(0);
    Frame(ZE_PAD_RIGHT);
    EXPECT_EQ(t.emitters[copy].rotation[1], 1024);
    for (int i = 0; i < 18; ++i) Frame(ZE_PAD_RIGHT);
    EXPECT_EQ(t.emitters[copy].rotation[1], 1024);
    for (int i = 0; i < 3; ++i) Frame(ZE_PAD_RIGHT);  // 1/3 s held: one more step
    EXPECT_EQ(t.emitters[copy].rotation[1], 2048);
    for (int i = 0; i < 11; ++i) Frame(ZE_PAD_RIGHT);  // then one every 1/6 s
    EXPECT_EQ(t.emitters[copy].rotation[1], 3072);
    Frame(0);
    Frame(ZE_PAD_UP);
    EXPECT_EQ(t.emitters[copy].rotation[0], 1024);
    Frame(0);

    // Cross selects the emitter under the cursor; select + square frees the selection.
    Frame(ZE_PAD_CROSS);
    EXPECT_TRUE(PartEditor.selected == first || PartEditor.selected == copy);
    Frame(0);
    Frame(ZE_PAD_SELECT);
    Frame(ZE_PAD_SELECT | ZE_PAD_SQUARE);
    EXPECT_EQ(t.emittersInUse, 1);
    EXPECT_EQ(PartEditor.selected, -1);

    // Triangle opens the options; start leaves the mode only while no window is open.
    Frame(0);
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_NE(PartEditor.options, nullptr);
    Frame(0);
    EXPECT_EQ(Frame(ZE_PAD_START), 0);
    PartEditor.options = nullptr;
    Frame(0);
    EXPECT_EQ(Frame(ZE_PAD_START), 1);
}

TEST_F(PartPad, ATableOfThirtyTwoTakesNoMore) {
    PartEditor.type = 0;
    for (int i = 0; i < PART_EMITTERS; ++i) {
        Frame(ZE_PAD_SQUARE);
        Frame(0);
    }
    EXPECT_EQ(PartTablesGet()->emittersInUse, PART_EMITTERS);
    reports.Clear();
    Frame(ZE_PAD_SQUARE);
    EXPECT_EQ(PartTablesGet()->emittersInUse, PART_EMITTERS);
    EXPECT_EQ(reports.Count("no emitter placed"), 1) << reports.All();
}

}  // namespace
