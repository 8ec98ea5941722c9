// The Realtime Light Editor over a light set from RtlFile: ID sets kept apart, group copies, full sets,
// compact deletes, undo and redo, the menus' states, the fog sliders, the near plane, the reload and save,
// and both control schemes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editors/editor_world_fixture.h"
#include "editors/lights/rtledit.h"
#include "editors/lights/rtlmenus.h"
#include "editors/objects/editcursor.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/capture.h"

namespace {

// Drives the light editor as a user would, through its editor definition, its menu items and
// one-frame pad updates, and checks the light set, the undo counters and the reported messages.
// The fixture writes a light file, reads it back through the engine's loader and opens the mode,
// so a test starts with four point lights at x 0, 10, 20 and 30. Tests reach the set through
// WorldA.lights and the editor's state through the global RtlEdit. After changing that state
// directly they call RtlEditMenusRefresh before relying on the menus.
RtlFileLight Point(float x, uint8_t group = 0, uint16_t userId = 0) {
    RtlFileLight l;
    l.kind = 2;
    l.position[0] = x;
    l.inner = 1;
    l.outer = 4;
    l.colourA[0] = 1;
    l.group = group;
    l.userId = userId;
    return l;
}

class RtlEditTest : public EditorWorldTest {
protected:
    // The base comes first because it sets the user folder that Load writes into, and the buffer
    // must exist before Load reads into it. RtlEdit is global and outlives a test, so the mode and
    // both clipboards are put back by hand before the editor opens.
    void SetUp() override {
        EditorWorldTest::SetUp();
        snprintf(WorldA.levelPath, sizeof WorldA.levelPath, "levels\\chapter01\\c01_a");
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER));
        // Lights 1 and 2 share group 1 and carry user ids 3 and 4; light 0 is in group 0 and light
        // 3 alone in group 2. The group and delete tests depend on this layout.
        Load({Point(0), Point(10, 1, 3), Point(20, 1, 4), Point(30, 2)});
        RtlEdit.mode = RTL_EDIT_LIGHT_MODE;
        RtlEdit.clipboard = RtlLight{};
        RtlEdit.fogClipboard = RtlFogVolume{};
        RtlEditorDef.open();
        RtlEditorDef.enter();
    }
    // The mode is left while its set is still there, and the world lets go of the set before the
    // buffer it was loaded with is freed.
    void TearDown() override {
        RtlEditorDef.leave();
        WorldA.lights = nullptr;
        ZE_FREE(buffer);
    }
    // Goes through a real file, so the set has the form the loader gives it. Each call hands the
    // loader the whole buffer from its start again, so a second Load in a test replaces the first
    // set, and pointers into that one must not be kept.
    void Load(const std::vector<RtlFileLight>& lights, const std::vector<RtlFileFog>& fog = {}) {
        user.Write("levels/chapter01/c01_a.rtl", RtlFile(4, lights, fog));
        uint8_t* cursor = buffer;
        WorldA.lights = RtlLoadLightSet("levels\\chapter01\\c01_a.rtl", &cursor, buffer + BUFFER);
        ASSERT_NE(WorldA.lights, nullptr);
        RtlEdit.set = WorldA.lights;
    }
    // Returns the first item whose label matches exactly. An unknown window gives an empty walk
    // and ends in the same failure as an unknown label. ADD_FAILURE does not stop the test, so the
    // null still reaches the caller.
    static EdUiItem* Item(const char* window, const char* label) {
        EdUiWindow* w = RtlMenuWindow(window);
        for (EdUiItem* item = w ? w->first : nullptr; item; item = item->next)
            if (item->label && strcmp(item->label, label) == 0) return item;
        ADD_FAILURE() << label << " in " << window;
        return nullptr;
    }
    // A missing item counts as inactive, but Item has already failed the test by then, so a
    // misspelt label cannot pass for a greyed-out one.
    static bool Active(const char* window, const char* label) {
        EdUiItem* item = Item(window, label);
        return item && !(item->flags & EDUI_INACTIVE);
    }
    // What cross does on the item.
    static void Press(const char* window, const char* label) {
        // EDUI_INACTIVE is not looked at here, so the callback runs even for an item the menu
        // shows as inactive. That lets a test reach the callback's own checks.
        EdUiItem* item = Item(window, label);
        ASSERT_NE(item, nullptr);
        EdUiWindow* w = RtlMenuWindow(window);
        EdUiItemSelect(w, item);
        if (EdUiButton* button = EdUiAsButton(item))
            if (button->callback) button->callback(w, item, 0);
    }
    static void Slide(const char* window, const char* label, float value) {
        EdUiFloatItemSet(Item(window, label), value, 0, 1);
    }
    RtlLight& L(int i) { return WorldA.lights->lights[i]; }
    // Runs one update of 1/60 second. A button counts as pressed only in the first frame it is
    // down: two calls in a row with ZE_PAD_SQUARE give one press, and a Frame(0) between them is
    // needed for a second. The return value is the editor's own, 1 when it wants to be left.
    int Frame(int buttons, int stick1x = 0, int stick2x = 0) {
        ZePad pad{};
        pad.previous = held;
        pad.buttons = buttons;
        pad.pressed = buttons & ~held;
        pad.stick[ZE_PAD_STICK1_X] = stick1x;
        pad.stick[ZE_PAD_STICK2_X] = stick2x;
        held = buttons;
        return RtlEditorDef.update(1.0f / 60.0f, &pad);
    }
    // Gives the text of the newest editor message, without its prefix and file suffix: "Editor
    // message (a): Saved OK - File: b" gives "Saved OK". The 3 skips the "): ". Reports of other
    // kinds are passed over, and "(none)" means no message since the last Clear.
    std::string Message() const {
        std::string last = "(none)";
        for (const std::string& line : reports.Lines()) {
            const size_t at = line.find("Editor message (");
            if (at == std::string::npos) continue;
            const std::string text = line.substr(line.find("): ", at) + 3);
            last = text.substr(0, text.find(" - File: "));
        }
        return last;
    }

    static constexpr int BUFFER = 64 << 10;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    // Buttons of the previous Frame, from which the next one works out its presses.
    int held = 0;
};

TEST_F(RtlEditTest, AnIdIsNeverInBothSets) {
    RtlEdit.selected = 1;
    RtlEditMenusRefresh();
    Press("Assoc ID", "ID 3");
    // ID 3 is bit 3, so the mask is 8. Comparing the whole mask also shows that no other ID was
    // touched.
    EXPECT_EQ(L(1).associate, 1u << 3);
    Press("Exclude ID", "ID 3");
    EXPECT_EQ(L(1).exclude, 1u << 3);
    EXPECT_EQ(L(1).associate, 0u);
    // The menu's mark has to go with the bit, and here without a refresh from the test.
    EXPECT_FALSE(Item("Assoc ID", "ID 3")->flags & EDUI_ON);
    Press("Assoc ID", "ID 3");
    EXPECT_EQ(L(1).associate, 1u << 3);
    EXPECT_EQ(L(1).exclude, 0u);
}

TEST_F(RtlEditTest, CopyToGroupCopiesAllButPlaceAndIdentityInOneStep) {
    RtlEdit.selected = 0;  // group 0: nothing
    // A copy of the whole set, so that a change to any light or fog volume would show in the
    // comparison.
    const RtlLightSet before = *WorldA.lights;
    Press("Light Editor Options", "Copy To Group");
    EXPECT_EQ(memcmp(&before, WorldA.lights, sizeof before), 0);
    EXPECT_EQ(RtlEdit.undoSteps, 0);

    RtlEdit.selected = 1;
    // Written straight into the light, which records no undo step; the single step counted below
    // is therefore the copy's own.
    L(1).multiplier = 9;
    L(1).colourA = ZeVec3{0, 1, 0};
    L(1).kind = RTL_POINT_FLICKER;
    Press("Light Editor Options", "Copy To Group");
    EXPECT_EQ(RtlEdit.undoSteps, 1);
    EXPECT_EQ(L(2).multiplier, 9.0f);
    EXPECT_EQ(L(2).kind, RTL_POINT_FLICKER);
    EXPECT_EQ(L(2).colourA.y, 1.0f);
    // Position, user id and number stay those of light 2, while multiplier, kind and colour came
    // from light 1.
    EXPECT_EQ(L(2).position.x, 20.0f);
    EXPECT_EQ(L(2).userId, 4);
    EXPECT_EQ(L(2).number, before.lights[2].number);
    EXPECT_EQ(memcmp(&L(3), &before.lights[3], sizeof(RtlLight)), 0);  // group 2
    EXPECT_EQ(memcmp(&L(0), &before.lights[0], sizeof(RtlLight)), 0);
}

TEST_F(RtlEditTest, FullSetsTakeNothingAndSayWhy) {
    std::vector<RtlFileLight> lights(RTL_LIGHTS, Point(1));
    Load(lights);
    RtlEdit.selected = 0;
    // Fills the clipboard, so that Paste New below has a light to paste and only the full set can
    // stop it.
    Press("Light Editor Options", "Copy");
    reports.Clear();
    Frame(ZE_PAD_SQUARE);
    Frame(0);
    EXPECT_EQ(Message(), "Light set full");
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    RtlEdit.selected = -1;
    Press("Light Editor Options", "Paste New");
    EXPECT_EQ(RtlLightsInUse(WorldA.lights), RTL_LIGHTS);

    RtlFileFog sphere;
    sphere.kind = 1;
    sphere.radius = 1;
    // The same limit for fog: each volume is taken, so a new one gets -1 instead of an index.
    Load({Point(0)}, std::vector<RtlFileFog>(RTL_FOG_VOLUMES, sphere));
    reports.Clear();
    EXPECT_EQ(RtlFogNew(), -1);
    EXPECT_EQ(Message(), "Fog volumes full");
}

TEST_F(RtlEditTest, AMiddleDeleteKeepsTheRunCompact) {
    RtlEdit.selected = 1;
    // The last light should move from slot 3 to slot 2 with its number unchanged; only its place
    // in the array is new.
    const uint16_t lastNumber = L(3).number;
    RtlEditDeleteAsk();
    Press("Delete Light?", "Yes");
    EXPECT_EQ(RtlLightsInUse(WorldA.lights), 3);
    // The x positions 0, 10, 20, 30 become 0, 20, 30, and the freed last slot has kind 0.
    EXPECT_EQ(L(1).position.x, 20.0f);
    EXPECT_EQ(L(2).number, lastNumber);
    EXPECT_EQ(L(3).kind, 0);
    EXPECT_EQ(RtlEdit.selected, -1);
    EXPECT_EQ(RtlEdit.undoSteps, 1);
    // The engine's gathering still sees the lights behind the deleted one.
    RtlCharacterLights record{};
    // The point lies exactly on the light that moved down to slot 2. The next one is at x 20,
    // beyond its fall-off of 4, so slot 2 is expected first.
    const ZeVec3 at{30, 0, 0};
    RtlGatherLights(&record, &at, WorldA.lights, -1);
    ASSERT_GE(record.count, 1);
    EXPECT_EQ(record.lights[0], &L(2));
    // The selection follows a delete before it.
    RtlEdit.selected = 2;
    // Light 2 slides into slot 1, so the selected index must drop by one to stay on the same
    // light.
    RtlLightDelete(0);
    EXPECT_EQ(RtlEdit.selected, 1);
}

TEST_F(RtlEditTest, UndoAndRedoRestoreExactlyWithinTheirLimits) {
    RtlUndo();  // none recorded: nothing
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    EXPECT_FALSE(Active("Light Editor Options", "Undo"));
    const RtlLightSet first = *WorldA.lights;
    RtlEdit.cursor = ZeVec3{5, 0, 0};
    Frame(ZE_PAD_SQUARE);  // a new light: one step
    Frame(0);
    const RtlLightSet second = *WorldA.lights;
    EXPECT_EQ(RtlLightsInUse(WorldA.lights), 5);
    EXPECT_EQ(RtlEdit.selected, 4);
    EXPECT_TRUE(Active("Light Editor Options", "Undo"));
    RtlUndo();
    // Only the lights are compared here; the selection is checked on its own, as undo clears it
    // and redo brings back index 4.
    EXPECT_EQ(memcmp(WorldA.lights->lights, first.lights, sizeof first.lights), 0);
    EXPECT_EQ(RtlEdit.selected, -1);
    EXPECT_FALSE(Active("Light Editor Options", "Undo"));
    EXPECT_TRUE(Active("Light Editor Options", "Redo"));
    RtlRedo();
    EXPECT_EQ(memcmp(WorldA.lights->lights, second.lights, sizeof second.lights), 0);
    EXPECT_EQ(RtlEdit.selected, 4);
    EXPECT_FALSE(Active("Light Editor Options", "Redo"));
    RtlRedo();  // at the limit: nothing
    EXPECT_EQ(RtlEdit.undoSteps, 1);

    // A record after an undo cuts the redo.
    RtlUndo();
    // After the undo the count is 0; recording makes it 1 and pulls the redo limit down to 1 as
    // well, so the redo that follows has nothing to take.
    RtlUndoRecord();
    EXPECT_EQ(RtlEdit.redoLimit, RtlEdit.undoSteps);
    RtlRedo();
    EXPECT_EQ(RtlEdit.undoSteps, 1);

    // 40 steps keep N - 1; undoing them all walks back through the slots without reading over the
    // newest, and the count never goes below 0.
    for (int i = 0; i < 40; ++i) {
        // The value is set before the record, so step i holds inner i.
        L(0).inner = float(i);
        RtlUndoRecord();
    }
    EXPECT_EQ(RtlEdit.undoSteps, RTL_UNDO_SLOTS - 1);
    // This last value is never recorded by the test. The redos at the end still bring it back, so
    // undo has to keep the live state before it steps away; that is why one slot fewer than
    // RTL_UNDO_SLOTS is available for steps.
    L(0).inner = 40;
    for (int i = 39; i >= 40 - (RTL_UNDO_SLOTS - 1); --i) {
        RtlUndo();
        EXPECT_EQ(L(0).inner, float(i));
    }
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    // One undo too many must leave the oldest kept value in place.
    RtlUndo();
    EXPECT_EQ(L(0).inner, float(40 - (RTL_UNDO_SLOTS - 1)));
    for (int i = 0; i < RTL_UNDO_SLOTS - 1; ++i) RtlRedo();
    EXPECT_EQ(L(0).inner, 40.0f);
}

TEST_F(RtlEditTest, TheMenusFollowTheSelectionTypeClipboardAndGroup) {
    struct Case {
        int selected;
        uint8_t kind;
        bool clipboard;
        const char* flickerWindow;  // null: inactive
        bool properties, pasteInto, copyToGroup;
    };
    // The second row has a clipboard but no selection and still expects Paste Into to be active,
    // so that item follows the clipboard alone. Copy To Group needs a selected light outside group
    // 0, which is why light 0 does not get it and lights 1 and 2 do.
    const Case cases[] = {
        {-1, 2, false, nullptr, false, false, false},
        {-1, 2, true, nullptr, false, true, false},
        {0, 2, false, nullptr, true, false, false},
        {1, 3, false, "High Time", true, false, true},
        {1, 6, true, "High Time", true, true, true},
        {2, 8, false, "Step", true, false, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure: light 1 with kind 6 shows as 106, and no selection with kind
        // 2 as -98.
        SCOPED_TRACE(c.selected * 100 + c.kind);
        RtlEdit.selected = c.selected;
        if (c.selected >= 0) L(c.selected).kind = c.kind;
        RtlEdit.clipboard = RtlLight{};
        // Light 0 keeps kind 2 in each row, so the clipboard holds a plain point light whatever is
        // selected.
        if (c.clipboard) RtlEdit.clipboard = L(0);
        RtlEditMenusRefresh();
        EXPECT_EQ(Active("Light Editor Options", "Light Properties..."), c.properties);
        EXPECT_EQ(Active("Light Editor Options", "Copy"), c.properties);
        EXPECT_EQ(Active("Light Editor Options", "Paste Into"), c.pasteInto);
        EXPECT_EQ(Active("Light Editor Options", "Copy To Group"), c.copyToGroup);
        EXPECT_EQ(Active("Light Properties", "Flicker Light Options..."), c.flickerWindow != nullptr);
        if (c.flickerWindow) {
            EXPECT_NE(Item("Flicker Light Options", c.flickerWindow), nullptr);
        }
        if (c.selected >= 0) {
            const char* label = c.kind == 2 ? "Point" : c.kind == 3 ? "Point Flicker" : c.kind == 6 ? "Point Blend" : "Yarl Flicker";
            EXPECT_TRUE(Item("Light Type", label)->flags & EDUI_ON);
        }
    }
}

TEST_F(RtlEditTest, FogSlidersNearPlaneAndUntouchedProperties) {
    RtlFileFog sphere;
    sphere.kind = 1;
    sphere.radius = 4;
    sphere.fogColour = 0x40112233;
    Load({Point(0, 1), Point(3, 0)}, {sphere});
    RtlEdit.mode = RTL_EDIT_FOG_MODE;
    RtlEdit.fog = 0;
    RtlEditMenusRefresh();
    Slide("Fog Settings", "Blur Density", 0.5f);
    // A slider value of 0.5 is stored as 64.
    EXPECT_EQ(WorldA.lights->fog[0].blur, 64);
    Slide("Fog Settings", "Fog Density", 100);
    // The density is the top byte: 100 is 0x64 and replaces 0x40, while the colour 0x112233 below
    // it must survive. In the same way a haze density of 128 is 0x80.
    EXPECT_EQ(WorldA.lights->fog[0].fogColour, 0x64112233u);
    Slide("Fog Settings", "Haze Density", 128);
    EXPECT_EQ(WorldA.lights->fog[0].hazeColour, 0x80000000u);
    RtlEdit.mode = RTL_EDIT_LIGHT_MODE;

    // Near clip at the cursor: never below 0.15.
    RtlEdit.nearClip = 1;
    RtlEdit.distance = 2;
    RtlEdit.cursor = ZeVec3{0, 0, 0};
    // The frame lets the editor place its camera from the distance and cursor just set; the near
    // plane is measured from that camera.
    Frame(0);
    EXPECT_GE(RtlEditNearPlane(), 0.15f);
    EXPECT_NEAR(RtlEditNearPlane(), 1.0f, 0.01f);
    // The distance stays 2 and only the camera's matrix moves, to 0.5 from the cursor. The answer
    // still drops to 0.15, so it has to follow the camera's real place and not this field.
    RtlEdit.distance = 2;
    RtlEdit.camera->matrix.m[3][0] = RtlEdit.cursor.x + 0.5f;
    RtlEdit.camera->matrix.m[3][1] = RtlEdit.cursor.y;
    RtlEdit.camera->matrix.m[3][2] = RtlEdit.cursor.z;
    EXPECT_FLOAT_EQ(RtlEditNearPlane(), 0.15f);
    RtlEdit.nearClip = 0;

    // A flickering light's properties opened and closed untouched record no step, however it animates.
    L(0).kind = RTL_POINT_FLICKER;
    // Thirty frames of 1/60 second are half a second, several times these 0.1 second phases, so
    // the flicker runs while the window is open. Closing must not take that animation for an edit.
    L(0).highTime = 0.1f;
    L(0).lowTime = 0.1f;
    L(0).colourB = ZeVec3{0.2f, 0, 0};
    RtlEdit.selected = 0;
    RtlEditMenusRefresh();
    Press("Light Editor Options", "Light Properties...");
    for (int i = 0; i < 30; ++i) RtlAnimateLights(WorldA.lights, 1.0f / 60.0f);
    EdUiWindow* properties = RtlMenuWindow("Light Properties");
    // Read while the window is still open, because its close handler is given the parent after
    // EdUiCloseChild has run.
    EdUiWindow* parent = properties->parent;
    EdUiCloseChild(properties);
    properties->close(properties, parent);
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    // Changed: one step holding the light as it was.
    Press("Light Editor Options", "Light Properties...");
    Slide("Light Properties", "Multiplier", 5);
    EdUiCloseChild(properties);
    properties->close(properties, parent);
    EXPECT_EQ(RtlEdit.undoSteps, 1);
    EXPECT_EQ(L(0).multiplier, 5.0f);
    RtlUndo();
    EXPECT_EQ(L(0).multiplier, 1.0f);
}

TEST_F(RtlEditTest, ReloadsAndSaves) {
    const RtlLightSet before = *WorldA.lights;
    // A missing file and one a byte too long leave the set as it was.
    for (const std::string& bytes : {std::string(), RtlFile(4, {Point(7)}, {}, 20357)}) {
        TempDir fresh;
        PlatUserRootSet(fresh.Path().c_str());
        if (!bytes.empty()) fresh.Write("levels/chapter01/c01_a.rtl", bytes);
        reports.Clear();
        RtlEditLoad();
        EXPECT_EQ(Message(), "File Load Error");
        EXPECT_EQ(memcmp(&before, WorldA.lights, sizeof before), 0);
    }
    // The folder of the last pass is gone, so the user root must point at the fixture's own again
    // before saving.
    PlatUserRootSet(user.Path().c_str());
    L(0).inner = 3;
    // Gives the load an undo step to throw away; without it the count of 0 at the end would prove
    // nothing.
    RtlUndoRecord();
    reports.Clear();
    RtlEditSave();
    EXPECT_EQ(Message(), "Saved OK");
    EXPECT_EQ(TempDir::Read(user.File("levels/chapter01/c01_a.rtl")).size(), 20356u);
    // Changed after the save, so the 3 found later can only come from the file.
    L(0).inner = 9;
    RtlEdit.selected = 1;
    RtlEditLoad();
    EXPECT_EQ(Message(), "Loaded OK");
    EXPECT_EQ(L(0).inner, 3.0f);
    EXPECT_EQ(RtlEdit.selected, -1);
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    EXPECT_FALSE(Active("Light Editor Options", "Undo"));
}

TEST_F(RtlEditTest, BothSchemesMoveTheCursorWithTheirStick) {
    EXPECT_EQ(RtlEdit.scheme, RTL_SCHEME_GUNDO);  // the run's first choice
    EXPECT_TRUE(Item("Light Editor Options", "Gundo Controls")->flags & EDUI_ON);
    for (int scheme : {RTL_SCHEME_GUNDO, RTL_SCHEME_BROSK}) {
        RtlEdit.scheme = scheme;
        RtlEdit.cursor = ZeVec3{0, 0, 0};
        const float yaw = RtlEdit.yaw;
        for (int i = 0; i < 60; ++i)
            Frame(0, scheme == RTL_SCHEME_GUNDO ? 127 : 0, scheme == RTL_SCHEME_BROSK ? 127 : 0);
        // One second at 4 units a second with the stick at 127 of 128 gives 3.97. The sum of both
        // axes equals the distance only while the yaw keeps the move along one of them.
        const float moved = fabsf(RtlEdit.cursor.x) + fabsf(RtlEdit.cursor.z);
        EXPECT_NEAR(moved, 4.0f * 127 / 128, 0.05f) << scheme;
        EXPECT_EQ(RtlEdit.yaw, yaw) << scheme;
    }
    // The cross held moves the selected light with the cursor, one step for the hold.
    RtlEdit.scheme = RTL_SCHEME_GUNDO;
    RtlEdit.selected = 0;
    // The cross is a new press in the first frame and merely held in the other nine, which is how
    // ten frames of movement come to a single step. Frame(0) ends the hold.
    for (int i = 0; i < 10; ++i) Frame(ZE_PAD_CROSS, 127);
    Frame(0);
    EXPECT_EQ(RtlEdit.undoSteps, 1);
    EXPECT_FLOAT_EQ(L(0).position.x, RtlEdit.cursor.x);
    // The d-pad: radius and fall-off, one step for the burst.
    const float inner = L(0).inner;
    Frame(ZE_PAD_RIGHT);
    Frame(0);
    EXPECT_FLOAT_EQ(L(0).inner, inner + 0.1f);
    EXPECT_EQ(RtlEdit.undoSteps, 2);
    // Start leaves the mode.
    EXPECT_EQ(Frame(ZE_PAD_START), 1);
}

TEST_F(RtlEditTest, ALevelChangeUnderTheModeHandsOverItsSet) {
    RtlEdit.selected = 1;
    RtlUndoRecord();
    // Only the world's pointer goes. RtlEdit.set still holds the old set until the next update
    // compares the two, and the selection and undo steps belong to that old set.
    WorldA.lights = nullptr;  // the world released
    Frame(0);
    EXPECT_EQ(RtlEdit.set, nullptr);
    EXPECT_EQ(RtlEdit.selected, -1);
    EXPECT_EQ(RtlEdit.undoSteps, 0);
    Frame(ZE_PAD_SQUARE);  // nothing to add to
    Load({Point(5)});
    Frame(0);
    EXPECT_EQ(RtlEdit.set, WorldA.lights);
}

TEST_F(RtlEditTest, ModesOpenAndCloseAHundredTimesOnTheSameMaterials) {
    // The pointer itself is the check: an editor that made its marker materials again at each
    // opening would end with a different one.
    const ZeMtl* first = EditorMarkerMaterial(0);
    for (int i = 0; i < 100; ++i) {
        RtlEditorDef.open();
        RtlEditorDef.enter();
        RtlEditorDef.leave();
        RtlEditorDef.closeWindow();
        PartEditorDef.open();
        PartEditorDef.enter();
        PartEditorDef.closeWindow();
    }
    EXPECT_EQ(EditorMarkerMaterial(0), first);
}

}  // namespace
