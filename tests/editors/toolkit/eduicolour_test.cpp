// The colour controls: HSV, the stick, the field and bar, ramps and their pop-up, the picker, the point pad
// and the texture selector.
#include <cmath>
#include <limits>
#include <vector>

#include "edui_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(EdUiTest, HsvToRgbTable) {
    // Hue in degrees, saturation and value from 0 to 1, and the components expected for them.
    struct Case {
        float h, s, v;
        float r, g, b;
    } cases[] = {
        {123.0f, 0.0f, 0.4f, 0.4f, 0.4f, 0.4f},  // no saturation: grey whatever the hue
        {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {360.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},   // 360 is 0
        {30.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f},    // the six sectors
        {90.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f},
        {150.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.5f},
        {210.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f},
        {270.0f, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f},
        {330.0f, 0.5f, 1.0f, 1.0f, 0.5f, 0.75f},
        {-60.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},   // out of range wraps: −60 is 300
        {720.0f + 120.0f, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},  // not a number: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        // Starting from −1, which no colour component can be, shows up an output that was never
        // written.
        float r = -1, g = -1, b = -1;
        EdUiHsvToRgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-5f);
        EXPECT_NEAR(g, c.g, 1e-5f);
        EXPECT_NEAR(b, c.b, 1e-5f);
        // The way back is tested only where it has one answer. A grey has lost its hue, a hue
        // outside 0 to 360 comes back wrapped, and the entry that is not a number fails both
        // comparisons and so drops out by itself.
        if (c.s > 0.0f && c.h >= 0.0f && c.h < 360.0f) {
            float h, s, v;
            EdUiRgbToHsv(r, g, b, &h, &s, &v);
            EXPECT_NEAR(h, c.h, 1e-3f);
            EXPECT_NEAR(s, c.s, 1e-5f);
            EXPECT_NEAR(v, c.v, 1e-5f);
        }
    }
    float h = -1, s = -1, v = -1;
    EdUiRgbToHsv(0.3f, 0.3f, 0.3f, &h, &s, &v);
    // With equal components no hue can be worked out; both hue and saturation are set to 0, not
    // left as they were.
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(v, 0.3f);
    // The packed word has 0x80 on top, then blue, green and red downwards. Components are scaled
    // by 255 and cut off: 0.5 gives 127.5, stored as 7f.
    EXPECT_EQ(EdUiPackRgb(1.0f, 0.5f, 0.0f), 0x80007fffu);
    EXPECT_EQ(EdUiPackRgb(2.0f, -1.0f, 0.25f), 0x803f00ffu) << "components clamped";
}

TEST_F(EdUiTest, StickValuesHaveADeadZoneAndEnds) {
    // The axis byte rests at 128, and up to 32 either way counts as nothing. What lies beyond is
    // stretched: 64 − 32 = 32 gives 36. The ends differ because there are 128 values below the
    // centre and 127 above it.
    const int table[][2] = {{128, 0}, {128 + 31, 0}, {128 - 31, 0}, {128 + 32, 0}, {128 + 33, 1}, {128 - 33, -1},
                            {0, -109}, {255, 108}, {128 + 64, 36}};
    for (const auto& row : table) EXPECT_EQ(EdUiStickValue(row[0]), row[1]) << row[0];
}

TEST_F(EdUiTest, ColourFieldBarAndSwatches) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 160, 250, font, nullptr, "Colour");
    EdUiColourField* field = EdUiColourFieldNew(0, EdUiStandardColours, nullptr, nullptr);
    EdUiBar* bar = EdUiBarItemNew(0, EdUiStandardColours, nullptr, "Grey");
    EdUiAddItem(window, field);
    EdUiAddItem(window, bar);
    // The focus is set directly, since the pad goes to the current item and the test wants no
    // navigation first.
    window->current = field;
    // The stick moves the hue and brightness positions; in the dead zone nothing moves.
    EdUiUpdate(window, kFrame, pad.Frame(0, 128 + 31, 128));
    EXPECT_EQ(field->huePosition, 0.0f);
    EdUiUpdate(window, kFrame, pad.Frame(0, 255, 255));
    // Full deflection reads as 108, so one update moves a position by 108 / 8192, about 0.013. The
    // hue in degrees is the position times 360.
    EXPECT_FLOAT_EQ(field->huePosition, 108.0f / 8192.0f);
    EXPECT_FLOAT_EQ(field->brightnessPosition, 108.0f / 8192.0f);
    EXPECT_FLOAT_EQ(field->hue, 108.0f / 8192.0f * 360.0f);
    // Two hundred updates at this rate cover more than twice the whole track, so both ends are
    // reached: the hue at 0 and the brightness at 1, which together with full saturation is pure
    // red.
    for (int i = 0; i < 200; ++i) EdUiUpdate(window, kFrame, pad.Frame(0, 0, 255));
    EXPECT_EQ(field->huePosition, 0.0f) << "clamped";
    EXPECT_EQ(field->brightnessPosition, 1.0f);
    EXPECT_FLOAT_EQ(field->red, 1.0f);
    // L2 and R2 change the saturation and take the input.
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_FLOAT_EQ(field->saturation, 1.0f - 255.0f / 4192.0f);
    // One update at full pressure takes off 255 / 4192, about 0.061, so twenty are enough to
    // arrive at 0 from any saturation.
    for (int i = 0; i < 20; ++i) EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_EQ(field->saturation, 0.0f);
    pad.Frame(0);
    pad.Frame(ZE_PAD_DOWN);
    // Down and R2 have to arrive in the same update, so the pressure is added to a frame in which
    // down has just been pressed.
    pad.pad.pressure[ZE_PAD_PRESSURE_R2] = 100;
    EdUiUpdate(window, kFrame, &pad.pad);
    EXPECT_FLOAT_EQ(field->saturation, 100.0f / 4192.0f);
    EXPECT_EQ(window->current, field) << "taken: down does not move the focus";

    // The bar: L1 (or L2) down, R1 (or R2) up, clamped.
    window->current = bar;
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_R1, 255));
    EXPECT_FLOAT_EQ(bar->position, 255.0f / 4192.0f);
    // The first update takes back what R1 added, and the second would go below 0.
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_EQ(bar->position, 0.0f);

    // The field draws six hue quads, its cross-hair, the saturation bar and marker, and the colour.
    ZeRndr2DFlush();
    const int height = EdUiDrawItem(field, 70, 78, 160, 0);
    // The height returned is what the next row is placed by, so it has to cover everything the
    // item draws.
    EXPECT_EQ(height, 120 + 16);
    const ZeRndr2DBatch first = Batch(0);
    EXPECT_EQ(Vertex(first.firstVertex).colour, Ze2DSwapRedBlue(0x80000000u)) << "black along the top";
    EXPECT_EQ(Vertex(first.firstVertex + 2).colour, Ze2DSwapRedBlue(0x800000ffu)) << "red at the bottom left";
    // Each quad spans 60 degrees of hue, a sixth of the width. The third starts at 2 × 60 = 120
    // degrees, which is green.
    EXPECT_EQ(Vertex(Batch(2).firstVertex + 2).colour, Ze2DSwapRedBlue(0x8000ff00u)) << "green a third across";
    EXPECT_FLOAT_EQ(Vertex(Batch(2).firstVertex).x, PixelX(70 * 16 + 160 * 16 * 2 / 6));
    ZeRndr2DFlush();
    EXPECT_EQ(EdUiDrawItem(bar, 70, 78, 160, 0), 40) << "a quarter of the width";
    EdUiDelete(window);
}

TEST_F(EdUiTest, RampKeysKeepTheirOrderAndStayBetweenTheirNeighbours) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 160, 250, font, nullptr, "Ramp");
    EdUiRamp* ramp = EdUiRampItemNew(0, EdUiStandardColours, nullptr, "Colour");
    EdUiAddItem(window, ramp);
    // The keys go in out of order, the last one first, and the list must still come out sorted by
    // t with its links right in both directions.
    EdUiRampKey* last = EdUiRampInsertKeyRgb(ramp, 1.0f, 0.0f, 0.0f, 1.0f);
    EdUiRampKey* first = EdUiRampInsertKeyRgb(ramp, -3.0f, 1.0f, 0.0f, 0.0f);
    EdUiRampKey* middle = EdUiRampInsertKey(ramp, 0.5f, 120.0f, 1.0f, 1.0f);
    EXPECT_EQ(first->t, 0.0f) << "clamped";
    EXPECT_EQ(ramp->firstKey, first);
    EXPECT_EQ(first->next, middle);
    EXPECT_EQ(middle->next, last);
    EXPECT_EQ(last->previous, middle);
    EXPECT_EQ(middle->packed, 0x8000ff00u);

    // Left and right choose the key (and take the input); L1 and R1 move it, never past a neighbour.
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_RIGHT));
    EXPECT_EQ(ramp->currentKey, middle);
    // Far more updates than the way needs. The key may share its neighbour's t but not pass it, so
    // the order of the list never has to change.
    for (int i = 0; i < 200; ++i) EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_R1, 255));
    EXPECT_EQ(middle->t, 1.0f) << "stopped at the next key";
    EXPECT_EQ(ramp->displayCounter, 60);
    // L2 moves the key down just as L1 does.
    for (int i = 0; i < 400; ++i) EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_EQ(middle->t, 0.0f) << "and at the previous one";
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_RIGHT));
    // The release comes between choosing the last key and moving it, so that right is no longer
    // held when R1 arrives.
    EdUiUpdate(window, kFrame, pad.Frame(0));
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_R1, 255));
    EXPECT_EQ(last->t, 1.0f) << "the last key stops at 1";

    // Export: the count even beyond the capacity, records in key order.
    EdUiRampExportRecord records[2] = {};
    // There is room for two records and there are three keys: two are written and 3 is returned. A
    // caller can thus ask with a null array first, as below, and then allocate.
    EXPECT_EQ(EdUiRampExport(ramp, records, 2), 3);
    EXPECT_EQ(records[0].r, 1.0f);
    EXPECT_EQ(records[0].packed, 0x800000ffu);
    // The middle key was pushed down to 0 above, level with the first one, and still comes second
    // because the list order decides.
    EXPECT_EQ(records[1].t, 0.0f);
    EXPECT_FLOAT_EQ(records[1].g, 1.0f);
    EXPECT_EQ(EdUiRampExport(ramp, nullptr, 0), 3);

    // Removing the current key hands the focus to the previous one.
    ramp->currentKey = middle;
    // The key must not be used after this call. The focus goes to the previous key if there is
    // one, otherwise to the next.
    EdUiRampRemoveKey(ramp, middle);
    EXPECT_EQ(ramp->currentKey, first);
    EXPECT_EQ(first->next, last);
    EdUiRampRemoveKey(ramp, first);
    EXPECT_EQ(ramp->currentKey, last) << "or to the next one";
    EXPECT_EQ(ramp->firstKey, last);
    EdUiDelete(window);
    // The two keys removed by hand count as well: the total comes out even only if removing a key
    // frees it.
    EXPECT_EQ(ZeMemTotal(), memoryAtStart) << "the keys go with the ramp";
}

int s_afterCalls = 0;
// One counter serves all the ramp's hooks, so a test sees that a hook ran but not which one.
void CountAfter(EdUiWindow*, EdUiItem*, int) { ++s_afterCalls; }

// The pop-up's item by label.
EdUiItem* PopupItem(EdUiWindow* popup, const char* label) {
    // Stops at the first item whose label matches and gives null if none does. Items without a
    // label are skipped, as strcmp must not be given null.
    for (EdUiItem* item = popup->first; item; item = item->next)
        if (item->label && strcmp(item->label, label) == 0) return item;
    return nullptr;
}

TEST_F(EdUiTest, RampPopUpAddsDeletesPicksAndSetsKeys) {
    s_afterCalls = 0;
    EdUiWindow* window = EdUiWindowNew(70, 70, 160, 250, font, nullptr, "Ramp");
    EdUiRamp* ramp = EdUiRampItemNew(0, EdUiStandardColours, nullptr, "Colour");
    // The hooks are set on the ramp and not on the pop-up, since the pop-up is built anew at each
    // opening.
    ramp->afterAdd = ramp->afterDelete = ramp->afterPick = ramp->afterColour = ramp->afterPreset = CountAfter;
    EdUiAddItem(window, ramp);
    // Cross opens the pop-up; with no key "Add Key" makes a white key at 0.
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_CROSS));
    EdUiWindow* popup = window->child;
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->title, "Ramp");
    EXPECT_EQ(popup->x, 80);
    EXPECT_EQ(popup->y, 110);
    int presets = 0;
    for (EdUiItem* item = popup->first; item; item = item->next) {
        // Each item of the pop-up carries the ramp's address in its id, and an action finds the
        // ramp to change there.
        EXPECT_EQ(item->id, reinterpret_cast<intptr_t>(static_cast<EdUiItem*>(ramp)));
        if (EdUiAsPreset(item)) ++presets;
    }
    EXPECT_EQ(presets, 9) << "six hues and three greys";
    EdUiRampAddKey(popup, PopupItem(popup, "Add Key"), 0);
    EXPECT_EQ(window->child, nullptr) << "each action closes the pop-up";
    ASSERT_NE(ramp->firstKey, nullptr);
    EXPECT_EQ(ramp->firstKey->t, 0.0f);
    EXPECT_EQ(ramp->firstKey->packed, 0x80ffffffu);
    EXPECT_EQ(s_afterCalls, 1);

    // Adding again puts a key halfway to 1 with the current key's colour, and makes it current.
    EdUiRampKeySetHsv(ramp->firstKey, 240.0f, 1.0f, 1.0f);
    popup = EdUiRampPopup(window, ramp);
    EdUiRampAddKey(popup, PopupItem(popup, "Add Key"), 0);
    ASSERT_NE(ramp->currentKey, nullptr);
    EXPECT_EQ(ramp->currentKey->t, 0.5f);
    EXPECT_EQ(ramp->currentKey->packed, 0x80ff0000u);
    // The key at 0 is made current again. Its next key now stands at 0.5, so the new one goes to
    // (0 + 0.5) / 2 = 0.25.
    ramp->currentKey = ramp->firstKey;
    popup = EdUiRampPopup(window, ramp);
    EdUiRampAddKey(popup, PopupItem(popup, "Add Key"), 0);
    EXPECT_EQ(ramp->currentKey->t, 0.25f) << "halfway to the next key";

    // A preset writes its colour; pick copies the key into the picker; set writes the picker's.
    popup = EdUiRampPopup(window, ramp);
    EdUiRampApplyPreset(popup, PopupItem(popup, "Yellow"), 0);
    EXPECT_EQ(ramp->currentKey->packed, 0x8000ffffu);
    popup = EdUiRampPopup(window, ramp);
    EdUiRampPickKeyColour(popup, PopupItem(popup, "Pick Colour"), 0);
    EXPECT_EQ(EdUiPicker.hue, 60.0f);
    EXPECT_EQ(EdUiPicker.saturation, 1.0f);
    // Only the hue changes here. The saturation and brightness picked up from the yellow key stay
    // in the picker, so setting the colour gives full red.
    EdUiPicker.hue = 0.0f;
    popup = EdUiRampPopup(window, ramp);
    EdUiRampSetKeyColour(popup, PopupItem(popup, "Set Colour"), 0);
    EXPECT_EQ(ramp->currentKey->packed, 0x800000ffu);
    const int before = s_afterCalls;
    popup = EdUiRampPopup(window, ramp);
    EdUiRampDeleteKey(popup, PopupItem(popup, "Delete Key"), 0);
    EXPECT_EQ(s_afterCalls, before + 1);
    // Three keys had been added and one was deleted.
    EXPECT_EQ(EdUiRampExport(ramp, nullptr, 0), 2);

    // A value ramp's pop-up has grey swatches and no hue presets.
    EdUiRamp* values = EdUiValueRampItemNew(0, EdUiStandardColours, nullptr, "Alpha");
    EdUiAddItem(window, values);
    EdUiRampInsertKeyRgb(values, 0.3f, 0.5f, 0.5f, 0.5f);
    popup = EdUiRampPopup(window, values);
    EXPECT_EQ(PopupItem(popup, "Red"), nullptr);
    EXPECT_EQ(PopupItem(popup, "Pick Colour")->kind, EDUI_KIND_GREY_SWATCH);
    EdUiRampPickKeyColour(popup, PopupItem(popup, "Pick Colour"), 0);
    // A value ramp exchanges a single grey with the picker, apart from the hue and saturation that
    // a colour ramp uses, and setting it writes the same number to red, green and blue.
    EXPECT_FLOAT_EQ(EdUiPicker.grey, 0.5f);
    EdUiPicker.grey = 0.25f;
    popup = EdUiRampPopup(window, values);
    EdUiRampSetKeyColour(popup, PopupItem(popup, "Set Colour"), 0);
    EdUiRampExportRecord record;
    EdUiRampExport(values, &record, 1);
    EXPECT_FLOAT_EQ(record.r, 0.25f);
    EXPECT_FLOAT_EQ(record.b, 0.25f);

    // With no key the actions other than adding do nothing.
    EdUiRamp* empty = EdUiRampItemNew(0, EdUiStandardColours, nullptr, "Empty");
    EdUiAddItem(window, empty);
    // Each action still closes the pop-up when the ramp has no key, but as nothing was changed the
    // hooks must stay silent.
    const int calls = s_afterCalls;
    for (const char* label : {"Delete Key", "Pick Colour", "Set Colour", "Red"}) {
        popup = EdUiRampPopup(window, empty);
        EdUiItem* item = PopupItem(popup, label);
        EdUiButton* button = EdUiAsButton(item);
        // Called through the item's own callback, so the loop also checks that each label is wired
        // to an action.
        button->callback(popup, item, 0);
        EXPECT_EQ(window->child, nullptr);
    }
    EXPECT_EQ(s_afterCalls, calls);
    EdUiDelete(window);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

TEST_F(EdUiTest, PickerCommitsRevertsAndKeepsWhatItIsNotGiven) {
    EdUiWindow* page = EdUiWindowNew(70, 70, 160, 250, font, nullptr, "Light");
    EdUiAddItem(page, EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, "Colour..."));
    // Three float targets.
    float rgb[3] = {0.0f, 0.5f, 1.0f};
    EdUiWindow* picker = EdUiColourPickerOpen(page, page->first, &rgb[0], &rgb[1], &rgb[2], nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(page->child, picker);
    // The title is the item's label without its trailing dots.
    EXPECT_STREQ(picker->title, "Colour");
    EXPECT_EQ(EdUiPicker.swatch->packed, EdUiPackRgb(0.0f, 0.5f, 1.0f)) << "the \"Before\" swatch";
    // Blue is the largest component and green is half of it, which puts the hue half a sector
    // before blue: 240 − 30 = 210.
    EXPECT_NEAR(EdUiPicker.field->hue, 210.0f, 1e-3f);
    EXPECT_STREQ(EdUiPicker.label->label, "R:0.00 G:0.50 B:1.00");
    // Stick right for a while turns the hue; cross commits.
    for (int i = 0; i < 10; ++i) EdUiUpdate(page, kFrame, pad.Frame(0, 255, 128));
    EXPECT_GT(EdUiPicker.field->hue, 210.0f);
    // The colour is copied before cross is pressed, because committing closes the picker and sets
    // its field pointer to null.
    const float red = EdUiPicker.field->red, green = EdUiPicker.field->green, blue = EdUiPicker.field->blue;
    const float hue = EdUiPicker.field->hue;
    EdUiUpdate(page, kFrame, pad.Frame(ZE_PAD_CROSS));
    EXPECT_EQ(page->child, nullptr) << "committed and closed";
    EXPECT_EQ(EdUiPicker.window, nullptr);
    EXPECT_EQ(EdUiPicker.field, nullptr);
    EXPECT_EQ(rgb[0], red);
    EXPECT_EQ(rgb[1], green);
    EXPECT_EQ(rgb[2], blue);
    EXPECT_EQ(EdUiPicker.hue, hue);

    // A packed word only (fog): its top byte is kept; the float targets are absent.
    uint32_t fog = 0x40102030u;
    picker = EdUiColourPickerOpen(page, page->first, nullptr, nullptr, nullptr, &fog);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(EdUiPicker.swatch->packed, 0x80102030u) << "saved from the packed word";
    EdUiPickerSetRgb(1.0f, 0.0f, 0.0f);
    EdUiPickerOk(picker, picker->first, 0);
    // Red goes to the lowest byte and the 0x40 on top survives. The swatch above shows 0x80 there
    // because it is drawn with the toolkit's usual alpha.
    EXPECT_EQ(fog, 0x400000ffu);
    // With an alpha target the top byte is alpha × 255.
    float alpha = 0.5f;
    picker = EdUiColourPickerOpen(page, page->first, nullptr, nullptr, nullptr, &fog, &alpha);
    EdUiPickerSetRgb(0.0f, 0.0f, 1.0f);
    EdUiPickerOk(picker, picker->first, 0);
    // 0.5 × 255 is 127.5, cut to 7f, which replaces the 0x40 kept before.
    EXPECT_EQ(fog, 0x7fff0000u);

    // Revert writes back what the open saved; a second open closes the first.
    rgb[0] = 0.25f;
    picker = EdUiColourPickerOpen(page, page->first, &rgb[0], &rgb[1], &rgb[2], nullptr);
    // The value changes between the two openings, so the revert below can show which one was
    // saved. It must be the second's 0.75, and neither the first's 0.25 nor the 0.1 written later.
    rgb[0] = 0.75f;
    EdUiWindow* second = EdUiColourPickerOpen(page, page->first, &rgb[0], &rgb[1], &rgb[2], nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(page->child, second);
    EXPECT_EQ(second->child, nullptr);
    rgb[0] = 0.1f;
    EdUiPickerRevert(second, nullptr, 0);
    EXPECT_EQ(rgb[0], 0.75f);
    EXPECT_FLOAT_EQ(EdUiPicker.field->red, 0.75f);
    // The page goes while the picker is still open. The picker must go with it, and its shared
    // pointers must not be left aimed at freed windows.
    EdUiDelete(page);
    EXPECT_EQ(EdUiPicker.window, nullptr);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

TEST_F(EdUiTest, PointPadZoomsSnapsAndSwitchesPoints) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 160, 250, font, nullptr, "Texture");
    EdUiTextureSelect* select = EdUiTextureSelectItemNew(0, EdUiStandardColours, nullptr, "Texture Select");
    EdUiAddItem(window, select);
    // The two corners need not be in order: x1 lies left of x0 and is kept so. The 2.0 given for
    // y1 is brought down to 1.
    EdUiTextureSelectSet(select, nullptr, 0.25f, 0.75f, 0.125f, 2.0f);
    float rect[4];
    ASSERT_EQ(EdUiTextureSelectRect(select, rect), 1);
    EXPECT_EQ(rect[0], 0.25f);
    EXPECT_EQ(rect[1], 0.75f);
    EXPECT_EQ(rect[2], 0.125f);
    EXPECT_EQ(rect[3], 1.0f) << "fractions of the texture";
    // The selector is the window's only item, so this passes null, and the call answers 0.
    EXPECT_EQ(EdUiTextureSelectRect(window->first->next, rect), 0);

    // The stick moves point 0 by value / (zoom × 8192); R1 zooms in (to 16 at most), L1 out (to 1).
    EdUiUpdate(window, kFrame, pad.Frame(0, 255, 128));
    EXPECT_FLOAT_EQ(select->x0, 0.25f + 108.0f / 8192.0f);
    for (int i = 0; i < 300; ++i) EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_R1, 255));
    EXPECT_EQ(select->zoom, 16.0f);
    const float x = select->x0;
    EdUiUpdate(window, kFrame, pad.Frame(0, 255, 128));
    // At zoom 16 the same push moves the point a sixteenth as far, about 0.0008 instead of 0.013,
    // which gives finer control when close in.
    EXPECT_FLOAT_EQ(select->x0, x + 108.0f / (16.0f * 8192.0f));
    for (int i = 0; i < 300; ++i) EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_L1, 255));
    EXPECT_EQ(select->zoom, 1.0f);
    // Select snaps to 1/256; square switches the point.
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_SELECT));
    EXPECT_EQ(select->x0 * 256.0f, std::trunc(select->x0 * 256.0f));
    // Adding a half before cutting off rounds to the nearest step: x0 is about 0.2640, or 67.59
    // steps, and becomes 68 / 256 = 0.265625.
    EXPECT_EQ(select->x0, std::trunc((x + 108.0f / (16.0f * 8192.0f)) * 256.0f + 0.5f) / 256.0f);
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_SQUARE));
    EXPECT_EQ(select->selected, 1);
    EdUiUpdate(window, kFrame, pad.Frame(0, 128, 0));
    // Point 1 is now the one that moves. It starts from the clamped 1.0, and pushing the stick up
    // takes off 109 / 8192.
    EXPECT_EQ(select->y1, 1.0f - 109.0f / 8192.0f);
    // The field is plain data that can hold any number, so the switch must lead back to a valid
    // point from one that is not.
    select->selected = 7;
    EdUiUpdate(window, kFrame, pad.Frame(ZE_PAD_SQUARE));
    EXPECT_EQ(select->selected, 1) << "anything but 1 becomes 1";
    ZeRndr2DFlush();
    EXPECT_EQ(EdUiDrawItem(select, 70, 78, 160, 0), 120 + 8);
    EdUiDelete(window);
}

}  // namespace
