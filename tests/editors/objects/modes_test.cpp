// The Object and Anim Editors: which pages open, what their items change, the pad scripts without a menu,
// the edited angles and the cube-map dump.
#include <cstring>
#include <string>

#include "editors/objects/animeditor.h"
#include "editors/objects/animparams.h"
#include "editors/objects/editcursor.h"
#include "editors/objects/objecteditor.h"
#include "editors/objects/objects_fixture.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "frontend/audio/audio.h"

namespace {

// A pad record driven frame by frame.
struct Pad {
    ZePad pad{};
    // Shifts the last frame's buttons into previous before the new ones go in, so pressed holds
    // only the buttons that went down now: SELECT held, then SELECT and R1 held, gives R1 alone.
    // The returned record is the member itself, so the next call overwrites it. Pressure bytes are
    // left as they are.
    const ZePad* Frame(int held) {
        pad.previous = pad.buttons;
        pad.buttons = held;
        pad.pressed = held & ~pad.previous;
        return &pad;
    }
};

// A null window gives null, and items without a label are skipped. Tests also use the null result
// to show that a page lacks an item.
EdUiItem* Item(EdUiWindow* window, const std::string& label) {
    for (EdUiItem* item = window ? window->first : nullptr; item; item = item->next)
        if (item->label && label == item->label) return item;
    return nullptr;
}

// Presses an item: selects it as the toolkit does (toggles flip, choices go on), then calls it.
void Press(EdUiWindow* window, const std::string& label) {
    EdUiItem* item = Item(window, label);
    // A fatal assertion in a void helper leaves only the helper, not the test that called it.
    // Callers therefore still check the page they expected the press to open.
    ASSERT_NE(item, nullptr) << label;
    EdUiItemSelect(window, item);
    const EdUiButton* button = EdUiAsButton(item);
    ASSERT_NE(button, nullptr) << label;
    // The call comes last because a callback can close the window the item belongs to, as a pick
    // in a type list does.
    if (button->callback) button->callback(window, item, 0);
}

void Slide(EdUiWindow* window, const std::string& label, float value) {
    // The label must belong to a float item, since the kind is not checked here.
    EdUiItem* item = Item(window, label);
    ASSERT_NE(item, nullptr) << label;
    EdUiFloatItemSet(item, value, 0, 1);
}

// The innermost window of a chain.
EdUiWindow* Innermost(EdUiWindow* window) {
    while (window && window->child) window = window->child;
    return window;
}

// Closes the pages over a window as triangle does, innermost first.
void CloseChildren(EdUiWindow* window) {
    while (window->child) {
        EdUiWindow* page = Innermost(window);
        // The parent is read before the page is closed, because the page's own close callback runs
        // afterwards and needs it. With options, a page and its type list open, the list goes
        // first, then the page; the window passed in stays open.
        EdUiWindow* parent = page->parent;
        EdUiCloseChild(page);
        if (page->close) page->close(page, parent);
    }
}

class ObjectEditorTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        EdUiReset();
        ObjectEditorDef.open();
        // Entering follows opening, and the options window is read only after both. Every helper
        // below works through that pointer.
        ObjectEditorDef.enter();
        options = ObjectEditor.options;
        ASSERT_NE(options, nullptr);
    }
    void TearDown() override {
        ObjectEditorDef.closeWindow();
        EdUiReset();
        ObjectsTest::TearDown();
    }
    void Run(int held) { ObjectEditorDef.update(1.0f / 60.0f, pad.Frame(held)); }
    // Presses for one frame and releases in the next, but keeps SELECT down if the chord had it. A
    // repeated SELECT and R1 tap thus gives a fresh R1 press each time. Without the release frame
    // the second tap would have no pressed bits at all.
    void Tap(int held) {
        Run(held);
        Run(held & ZE_PAD_SELECT);
    }
    void CursorAt(ZeVec3 at) { EditorCursorSet(&at); }
    // Opens a page from the options window: -> the page, or null when it did not open.
    EdUiWindow* Open(const std::string& label) {
        // The page is left open, so call CloseAll before the next Open. Otherwise a refused page
        // would seem to have opened, because the child would still be the earlier one.
        Press(options, label);
        return options->child;
    }
    void CloseAll() { CloseChildren(options); }
    // Needs all modes off, since cross adds a waypoint or an attachment in those modes. If the
    // cursor is near an existing object, cross picks that one and its slot is returned instead of
    // a new one.
    int MakeObject(ZeVec3 at) {
        ObjectEditor.instance = 0;
        CursorAt(at);
        Tap(ZE_PAD_CROSS);
        return ObjectEditor.selected;
    }

    EdUiWindow* options = nullptr;
    Pad pad;
};

TEST_F(ObjectEditorTest, PagesOpenOnlyWithWhatTheyEdit) {
    struct Case {
        const char* label;
        bool none, oneWaypoint, animated;
    };
    // The flags are the expected results at stages 0, 1 and 2: no object, an object with one
    // waypoint, and an object with two. Waypoint Properties is false in all three because waypoint
    // mode is off whenever the table is checked.
    const Case cases[] = {
        {"Instance Select", true, true, true},          {"Anim Properties...", false, false, true},
        {"Attached Particles...", false, true, true},   {"Attached Sounds...", false, true, true},
        {"Bounciness...", false, true, true},           {"Waypoint Properties...", false, false, false},
    };
    for (int stage = 0; stage < 3; ++stage) {
        if (stage == 1) {
            ASSERT_EQ(MakeObject(ZeVec3{10, 1, 0}), 0);
        }
        if (stage == 2) {
            CursorAt(ZeVec3{10, 3, 0});
            Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);  // waypoint mode
            Tap(ZE_PAD_CROSS);                    // a second waypoint, highlighted
            ASSERT_EQ(ObjectEditSettingsAt(0)->waypointCount, 2);
            Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);  // waypoint mode off again
        }
        for (const Case& c : cases) {
            const bool expected = stage == 0 ? c.none : stage == 1 ? c.oneWaypoint : c.animated;
            EXPECT_EQ(Open(c.label) != nullptr, expected) << c.label << " at stage " << stage;
            CloseAll();
        }
    }
    // Waypoint Properties: in waypoint mode with a highlighted waypoint.
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);
    // Steps to a waypoint of the selected object, as the same chord steps through objects when no
    // mode is on.
    Tap(ZE_PAD_SELECT | ZE_PAD_R1);
    EXPECT_NE(Open("Waypoint Properties..."), nullptr);
}

TEST_F(ObjectEditorTest, TheTimeItemKeepsTheTotalAndTheLastWaypointHasNone) {
    MakeObject(ZeVec3{10, 1, 0});
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);
    // Two more waypoints at 5 each give times of 5 and 5, a total of 10. The last waypoint has no
    // time of its own.
    for (float y : {3.0f, 5.0f}) {
        CursorAt(ZeVec3{10, y, 0});
        Tap(ZE_PAD_CROSS);
    }
    ObjectEditSettings& s = *ObjectEditSettingsAt(0);
    ASSERT_EQ(s.waypointCount, 3);
    EXPECT_EQ(s.totalTime, 10) << "each new waypoint takes 5";
    ObjectEditor.waypoint = 0;
    EdUiWindow* page = Open("Waypoint Properties...");
    ASSERT_NE(page, nullptr);
    Slide(page, "Time to next WP", 8.0f);
    EXPECT_EQ(s.waypointTimes[0], 8);
    // The total moves by the change in the one time: 10 - 5 + 8 = 13. The curves start at time 1,
    // not 0, so the duration is one more than the total, 14.
    EXPECT_EQ(s.totalTime, 13);
    EXPECT_FLOAT_EQ(ObjectEditDuration(0), 14.0f);
    // The item is in degrees and the stored rotation in radians, so 90 becomes about 1.5708.
    Slide(page, "Y Rot", 90.0f);
    EXPECT_NEAR(s.waypointRotations[0].y, 1.5708f, 1e-4f);
    CloseAll();
    ObjectEditor.waypoint = 2;
    page = Open("Waypoint Properties...");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Item(page, "Time to next WP"), nullptr);
}

TEST_F(ObjectEditorTest, TypeListsOfferNoneAndEveryType) {
    MakeObject(ZeVec3{10, 1, 0});
    EdUiWindow* page = Open("Attached Particles...");
    ASSERT_NE(page, nullptr);
    Press(page, "Particle Type...");
    EdUiWindow* types = page->child;
    ASSERT_NE(types, nullptr);
    Press(types, "spark");
    EXPECT_EQ(ObjectEditor.chosenParticle, spark);
    EXPECT_EQ(page->child, nullptr) << "a pick closes the list";
    Press(page, "Particle Type...");
    // The list is fetched from the page again because the first pick closed the earlier one; the
    // old types pointer must not be used here.
    Press(page->child, "NONE");
    EXPECT_EQ(ObjectEditor.chosenParticle, -1);
    // Sounds: "NONE" is -1 too, the others by number.
    CloseAll();
    AudioSampleCount = 3;
    page = Open("Attached Sounds...");
    Press(page, "Sound Type...");
    Press(page->child, "2");
    EXPECT_EQ(ObjectEditor.chosenSound, 2);
    Press(page, "Sound Type...");
    Press(page->child, "NONE");
    EXPECT_EQ(ObjectEditor.chosenSound, -1);
    // The sample count is a global and outlives the fixture's editor windows, so it is not left at
    // 3 for later tests.
    AudioSampleCount = 0;
}

TEST_F(ObjectEditorTest, TheRepeatingToggleSetsTheModeAndClosesItsPage) {
    MakeObject(ZeVec3{10, 1, 0});
    ObjectEditor.chosenSound = 4;
    Tap(ZE_PAD_SELECT | ZE_PAD_CIRCLE);  // sound mode
    CursorAt(ZeVec3{11, 1, 0});
    Tap(ZE_PAD_CROSS);
    SceneryAttachments& set = ObjectEditSettingsAt(0)->attachments;
    ASSERT_EQ(set.soundCount, 1);
    EXPECT_EQ(set.soundTypes[0], 4);
    EXPECT_EQ(set.soundModes[0], 0);
    EXPECT_FLOAT_EQ(set.soundValues[0], 1.0f);
    // Offsets are relative to the object: the cursor at x 11 less the object at x 10 gives 1.
    EXPECT_FLOAT_EQ(set.soundOffsets[0].x, 1.0f);
    EdUiWindow* page = Open("Attached Sounds...");
    Press(page, "Current Sound Settings...");
    ASSERT_NE(page->child, nullptr);
    Press(page->child, "Repeating Sound");
    EXPECT_EQ(page->child, nullptr);
    EXPECT_EQ(set.soundModes[0], 1);
    // The value changes meaning with the mode, so the toggle also replaces it: in mode 1 it is the
    // interval between plays, here 50, and in mode 0 the point in the animation's time that
    // triggers the sound, here 1.
    EXPECT_FLOAT_EQ(set.soundValues[0], 50.0f);
    Press(page, "Current Sound Settings...");
    EXPECT_NE(Item(page->child, "Repeat Every"), nullptr);
    Press(page->child, "Repeating Sound");
    EXPECT_EQ(set.soundModes[0], 0);
    EXPECT_FLOAT_EQ(set.soundValues[0], 1.0f);
}

TEST_F(ObjectEditorTest, SnapHoldsTheCursorsHeightAndGivesItBack) {
    CursorAt(ZeVec3{1, 2, 3});
    Press(options, "Snap Y");
    EXPECT_EQ(ObjectEditor.snapY, 1);
    EXPECT_FLOAT_EQ(ObjectEditor.snapPoint.y, 2.0f);
    for (int frame = 0; frame < 30; ++frame) Run(ZE_PAD_R1);  // would raise it
    ZeVec3 at;
    EditorCursorGet(&at);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    // No frame runs between this move and the toggle, so the snap has no chance to pull the cursor
    // back. The x of 1 seen below can only come from switching off.
    CursorAt(ZeVec3{7, 7, 7});
    Press(options, "Snap Y");
    EXPECT_EQ(ObjectEditor.snapY, 0);
    EditorCursorGet(&at);
    EXPECT_FLOAT_EQ(at.x, 1.0f) << "off puts the cursor back at the snap point";
}

TEST_F(ObjectEditorTest, PadScriptsMakePickMoveAndRemove) {
    ReportCapture capture;
    // No instance chosen: refused.
    CursorAt(ZeVec3{10, 1, 0});
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(ObjectEditor.selected, -1);
    EXPECT_TRUE(capture.Has("no instance is selected"));
    // Two objects; cross near one picks it instead of making a third.
    EXPECT_EQ(MakeObject(ZeVec3{10, 1, 0}), 0);
    // A scene instance can move with one object only, so the second object takes a different
    // instance from the first.
    ObjectEditor.instance = 3;
    CursorAt(ZeVec3{0, 1, 0});
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(ObjectEditor.selected, 1);
    // One unit from object 0 at x 10 and eleven from object 1 at x 0, so cross picks object 0.
    CursorAt(ZeVec3{11, 1, 0});
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(ObjectEditor.selected, 0);
    // Select + R1 / R2 wrap over the objects in use and bring the cursor along.
    Tap(ZE_PAD_SELECT | ZE_PAD_R1);
    EXPECT_EQ(ObjectEditor.selected, 1);
    Tap(ZE_PAD_SELECT | ZE_PAD_R1);
    EXPECT_EQ(ObjectEditor.selected, 0);
    Tap(ZE_PAD_SELECT | ZE_PAD_R2);
    EXPECT_EQ(ObjectEditor.selected, 1);
    ZeVec3 at;
    EditorCursorGet(&at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    // Circle held drags the whole object.
    Tap(ZE_PAD_SELECT | ZE_PAD_R2);
    // The cursor is placed after the selection chord, because selecting an object moves the cursor
    // to it.
    CursorAt(ZeVec3{12, 1, 0});
    Run(ZE_PAD_CIRCLE);
    Run(0);
    EXPECT_FLOAT_EQ(ObjectEditSettingsAt(0)->waypointPositions[0].x, 12.0f);
    // Waypoints: up to 8 (each new one takes 5 of the 31, the last what is left); waypoint 0 stays.
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);
    // Eight presses for seven free places: waypoints 1 to 7 are made and the eighth press is
    // refused. Six times of 5 make 30, which leaves 1 of the 31 for the seventh.
    for (int k = 1; k < 9; ++k) {
        CursorAt(ZeVec3{12, float(k), 0});
        Tap(ZE_PAD_CROSS);
    }
    ObjectEditSettings& s = *ObjectEditSettingsAt(0);
    EXPECT_EQ(s.waypointCount, 8);
    EXPECT_EQ(s.totalTime, 31);
    EXPECT_EQ(s.waypointTimes[6], 1);
    EXPECT_TRUE(capture.Has("the object has 8 waypoints"));
    ObjectEditor.waypoint = 0;
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_EQ(s.waypointCount, 8);
    ObjectEditor.waypoint = 7;
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_EQ(s.waypointCount, 7);
    // Removing the last waypoint takes away the time that led to it: 31 - 1 = 30. The highlight
    // falls back to the new last waypoint.
    EXPECT_EQ(s.totalTime, 30);
    EXPECT_EQ(ObjectEditor.waypoint, 6);
    // Brings the total back to 31 with only seven waypoints, so the next refusal comes from the
    // time limit and not from the count. Both fields change together because the total must equal
    // the sum of the times.
    s.waypointTimes[0] += 1;
    s.totalTime += 1;
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(s.waypointCount, 7);
    EXPECT_TRUE(capture.Has("the waypoints' times total 31"));
    // Particle mode: nothing chosen is refused; a chosen type is attached at the cursor's offset.
    Tap(ZE_PAD_SELECT | ZE_PAD_TRIANGLE);
    EXPECT_EQ(ObjectEditor.particleMode, 1);
    EXPECT_EQ(ObjectEditor.waypointMode, 0);
    // While a slot is held its attachments sit at waypoint 0 and do not follow the animation, so
    // offsets can be placed against a fixed point. Here that is (12, 1, 0), and the cursor at (12,
    // 2, 1) gives the offset (0, 1, 1).
    EXPECT_EQ(ObjectEditHeldSlot, 0);
    Tap(ZE_PAD_CROSS);
    EXPECT_TRUE(capture.Has("no particle type is chosen"));
    ObjectEditor.chosenParticle = spark;
    CursorAt(ZeVec3{12, 2, 1});
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(s.attachments.particleCount, 1);
    EXPECT_EQ(s.attachments.particleRates[0], 1);
    EXPECT_FLOAT_EQ(s.attachments.particleOffsets[0].y, 1.0f);
    EXPECT_FLOAT_EQ(s.attachments.particleOffsets[0].z, 1.0f);
    // What triangle removes depends on the mode: an attachment here, a waypoint in waypoint mode,
    // the whole object with no mode on.
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_EQ(s.attachments.particleCount, 0);
    // Start leaves the mode with the page modes off; triangle with no mode removes the object.
    Run(ZE_PAD_START);
    EXPECT_EQ(ObjectEditor.particleMode, 0);
    EXPECT_EQ(ObjectEditHeldSlot, -1);
    Run(0);
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_FALSE(ObjectEditInUse(0));
    // Square opens the menu; the editors' opening again keeps the objects.
    Tap(ZE_PAD_SQUARE);
    EXPECT_EQ(ObjectEditor.menu, options);
    ObjectEditorDef.open();
    EXPECT_TRUE(ObjectEditInUse(1));
}

class AnimEditorTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        EdUiReset();
        AnimParamsSceneSet(0, scene);
        AnimEditorDef.open();
        AnimEditorDef.enter();
        options = AnimEditor.options;
        ASSERT_NE(options, nullptr);
    }
    void TearDown() override {
        AnimEditorDef.closeWindow();
        // The face pointer and the request are globals, and the cube-map test sets the pointer to
        // null, so both are put back for the tests that follow.
        AnimEditor.facePointer = &ScreenshotRequest;
        ScreenshotRequest = 0;
        EdUiReset();
        ObjectsTest::TearDown();
    }
    void Run(int held) { AnimEditorDef.update(1.0f / 60.0f, pad.Frame(held)); }
    void Tap(int held) {
        Run(held);
        Run(held & ZE_PAD_SELECT);
    }
    // Unlike the Object Editor's helper, this closes the page before it returns. Use the result
    // only to tell whether the page opened; to press items in a page, call Press on the options
    // window and go through its child.
    EdUiWindow* Open(const std::string& label) {
        Press(options, label);
        EdUiWindow* page = options->child;
        CloseChildren(options);
        return page;
    }
    EdUiWindow* options = nullptr;
    Pad pad;
};

TEST_F(AnimEditorTest, PagesNeedAnObjectAndTheSwitchPagesItsRecord) {
    const char* const labels[] = {"Attached Particles...", "Attached Sounds...", "Bounciness...",
                                  "Switch Properties..."};
    for (const char* label : labels) EXPECT_EQ(Open(label), nullptr) << label;
    Tap(ZE_PAD_SELECT | ZE_PAD_R1);  // the first animated object, no record yet
    EXPECT_EQ(AnimEditor.object, 0);
    // Selecting an object is not enough: the pages edit its record, and -1 means it has none until
    // cross makes one.
    EXPECT_EQ(AnimEditor.record, -1);
    for (const char* label : labels) EXPECT_EQ(Open(label), nullptr) << label;
    Tap(ZE_PAD_CROSS);  // a record for it
    ASSERT_GE(AnimEditor.record, 0);
    EXPECT_EQ(AnimParamsTable[AnimEditor.record].object, 0);
    EXPECT_EQ(AnimSceneSlots[0].applied, 1);
    for (const char* label : labels) EXPECT_NE(Open(label), nullptr) << label;
    // The switch type list has the scenery's thirteen types.
    Press(options, "Switch Properties...");
    Press(options->child, "Switch Type...");
    EdUiWindow* types = Innermost(options);
    Press(types, "Override PlayCont");
    // Types are numbered from 0, so the thirteenth is 12.
    EXPECT_EQ(AnimParamsTable[AnimEditor.record].switchType, 12);
    CloseChildren(options);
    // Triangle with no mode deletes the record.
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_EQ(AnimParamsCount, 0);
    EXPECT_EQ(AnimEditor.object, -1);
}

TEST_F(AnimEditorTest, ChordsOfOneModeAreIgnoredInTheOtherAndAnglesKeepTheirBounds) {
    Tap(ZE_PAD_SELECT | ZE_PAD_R2);  // backwards wraps to the last object
    EXPECT_EQ(AnimEditor.object, 1);
    Tap(ZE_PAD_CROSS);
    Tap(ZE_PAD_SELECT | ZE_PAD_TRIANGLE);  // sound mode
    EXPECT_EQ(AnimEditor.soundMode, 1);
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);    // ignored in sound mode
    EXPECT_EQ(AnimEditor.particleMode, 0);
    Tap(ZE_PAD_SELECT | ZE_PAD_TRIANGLE);  // off
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);    // particle mode
    EXPECT_EQ(AnimEditor.particleMode, 1);
    EXPECT_EQ(AnimParamsHeldRecord, AnimEditor.record);
    Tap(ZE_PAD_SELECT | ZE_PAD_TRIANGLE);  // ignored in particle mode
    EXPECT_EQ(AnimEditor.soundMode, 0);
    // A particle at the cursor, in the object's space, 30 a second with the edited angles.
    AnimEditor.chosenParticle = smoke;
    const ZeVec3 at{9, 2, 1};  // door02 stands at x 8
    EditorCursorSet(&at);
    Tap(ZE_PAD_CROSS);
    const SceneryAttachments& set = AnimParamsTable[AnimEditor.record].attachments;
    ASSERT_EQ(set.particleCount, 1);
    EXPECT_EQ(set.particleRates[0], 30);
    EXPECT_FLOAT_EQ(set.particleOffsets[0].x, 1.0f);
    // The pressure bytes: the first angle between -32768 and 0, the second freely within 16 bits.
    for (int frame = 0; frame < 200; ++frame) {
        // Frame sets only the buttons, so the pressure bytes are written by hand and the record is
        // passed straight to the update.
        pad.Frame(0);
        pad.pad.pressure[ZE_PAD_PRESSURE_DOWN] = 255;
        pad.pad.pressure[ZE_PAD_PRESSURE_RIGHT] = 255;
        AnimEditorDef.update(1.0f / 60.0f, &pad.pad);
    }
    EXPECT_EQ(AnimEditor.angleA, -32768);
    EXPECT_GE(AnimEditor.angleB, -32768);
    EXPECT_LE(AnimEditor.angleB, 32767);
    // Full pressure adds 255 a frame, so 200 frames make 51000. The first angle stops at its
    // bound, but this one wraps: 51000 - 65536 = -14536.
    EXPECT_EQ(AnimEditor.angleB, int16_t(uint16_t(200 * 255)));
    pad.Frame(0);
    // Clears down and right, which would otherwise still be pressed along with up. The 51000 of
    // travel upwards is more than the 32768 needed, so the angle has to stop at 0.
    memset(pad.pad.pressure, 0, sizeof pad.pad.pressure);
    pad.pad.pressure[ZE_PAD_PRESSURE_UP] = 255;
    for (int frame = 0; frame < 200; ++frame) AnimEditorDef.update(1.0f / 60.0f, &pad.pad);
    EXPECT_EQ(AnimEditor.angleA, 0);
}

TEST_F(AnimEditorTest, TheCubeMapDumpTurnsTakesSixFacesAndGivesTheCameraBack) {
    ZeCamera* game = ZeCameraNew();
    ZeCameraSetCurrent(game);
    const ZeVec3 at{1, 2, 3};
    EditorCursorSet(&at);
    AnimEditor.menu = options;
    GamePaused = 0;
    Press(options, "Dump Cube Map");
    EXPECT_EQ(AnimEditor.menu, nullptr) << "the menu closes";
    EXPECT_EQ(AnimEditor.cubeCounter, 60);
    std::string faces;
    for (int c = 60; c >= 1; --c) {
        // Cleared before each frame, so a value found after the update was asked for in that very
        // frame.
        ScreenshotRequest = 0;
        Run(0);
        if (ScreenshotRequest) faces += std::to_string(c) + ":" + std::to_string(ScreenshotRequest) + " ";
        if (c == 60) {
            ASSERT_NE(AnimEditor.dumpCamera, nullptr);
            EXPECT_EQ(ZeCameraSelected(), AnimEditor.dumpCamera);
            // A quarter turn of view with a square aspect makes each picture exactly one face of a
            // cube, so six of them cover every direction.
            EXPECT_FLOAT_EQ(AnimEditor.dumpCamera->fov, 1.5708f);
            EXPECT_FLOAT_EQ(AnimEditor.dumpCamera->aspect, 1.0f);
            EXPECT_FLOAT_EQ(AnimEditor.dumpCamera->matrix.m[3][1], 2.0f) << "at the cursor";
        }
        if (c == 40) {
            EXPECT_NEAR(AnimEditor.dumpCamera->matrix.m[1][2], -1.0f, 1e-5f) << "turned about x";
        }
    }
    // Each entry is the counter before the update and the value requested: six requests, ten
    // frames apart, with values rising from 11 to 16.
    EXPECT_EQ(faces, "55:11 45:12 35:13 25:14 15:15 5:16 ");
    EXPECT_EQ(AnimEditor.cubeCounter, 0);
    EXPECT_EQ(ZeCameraSelected(), game) << "the record it found, not the default one";
    // Without a face pointer no faces are asked for.
    AnimEditor.facePointer = nullptr;
    Press(options, "Dump Cube Map");
    // Cleared once, before the loop, so a request made in any of the 60 frames would still show at
    // the end.
    ScreenshotRequest = 0;
    for (int c = 60; c >= 1; --c) Run(0);
    EXPECT_EQ(ScreenshotRequest, 0);
    // The test's camera is current again after the dump, so it is deselected before it is freed.
    ZeCameraSetCurrent(nullptr);
    ZeCameraFree(game);
}

}  // namespace
