// What the toolkit tests share: the 2D layer and a solid font over the null device (1024 × 768), the
// font current at the editors' size (12 pixels: H 56, L 8, T 4), a scripted pad, and readers of the 2D
// batches in 2D units.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editors/toolkit/edui.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/core/zemem.h"
#include "engine/pc/zepad.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "support/font_file.h"
#include "support/render_fixture.h"

// A pad record driven frame by frame: held buttons (every held button's pressure 255 unless given).
struct ScriptPad {
    ZePad pad{};
    ScriptPad() {
        for (uint8_t& byte : pad.analog) byte = 128;
    }
    const ZePad* Frame(int held, int stickX = 128, int stickY = 128) {
        pad.previous = pad.buttons;
        pad.buttons = held;
        pad.pressed = held & ~pad.previous;
        pad.analog[ZE_PAD_ANALOG_LEFT_X] = uint8_t(stickX);
        pad.analog[ZE_PAD_ANALOG_LEFT_Y] = uint8_t(stickY);
        struct Bit {
            int button, pressure;
        };
        static const Bit kBits[] = {{ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT}, {ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},
                                    {ZE_PAD_UP, ZE_PAD_PRESSURE_UP},       {ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
                                    {ZE_PAD_TRIANGLE, ZE_PAD_PRESSURE_TRIANGLE},
                                    {ZE_PAD_CIRCLE, ZE_PAD_PRESSURE_CIRCLE}, {ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS},
                                    {ZE_PAD_SQUARE, ZE_PAD_PRESSURE_SQUARE}, {ZE_PAD_L1, ZE_PAD_PRESSURE_L1},
                                    {ZE_PAD_R1, ZE_PAD_PRESSURE_R1},       {ZE_PAD_L2, ZE_PAD_PRESSURE_L2},
                                    {ZE_PAD_R2, ZE_PAD_PRESSURE_R2}};
        for (const Bit& bit : kBits) pad.pressure[bit.pressure] = (held & bit.button) ? 255 : 0;
        return &pad;
    }
    // Only the pressure bytes change (no button bits).
    const ZePad* Pressure(int index, int value) {
        Frame(0);
        pad.pressure[index] = uint8_t(value);
        return &pad;
    }
};

class EdUiTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ZeFontInit(nullptr, nullptr);
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        ZeRndr2DFlush();
        Ze2DVirtualWidth = 640;
        Ze2DVirtualHeight = 224;
        const SolidFont solid = BuildSolidFont(24);
        font = ZeFontFromMemory(solid.fnt.data(), int(solid.fnt.size()), solid.dds.data(), int(solid.dds.size()));
        ASSERT_NE(font, nullptr);
        ZeFontSet(font);
        ZeFontSetSize(12.0f, 12.0f);
        EdUiReset();
        EdUiPicker = EdUiPickerState{};
        EdUiPicker.value = 1.0f;
        memoryAtStart = ZeMemTotal();
    }
    void TearDown() override {
        ZeRndr2DFlush();
        d3dEndScene();
        ZeFontResetPrintState();
        ZeFontFree(font);
        ZeRndr2DReleaseBuffer();
        EdUiReset();
        RenderTest::TearDown();
    }

    // A window at (70, 70) in the font, with count buttons "Item 0", "Item 1", ... (ids 0, 1, ...).
    EdUiWindow* Menu(int count, int height, const char* title = "Menu", EdUiCloseRoutine close = nullptr) {
        EdUiWindow* window = EdUiWindowNew(70, 70, 100, height, font, close, title);
        for (int i = 0; i < count; ++i) {
            char label[16];
            snprintf(label, sizeof label, "Item %d", i);
            EdUiAddItem(window, EdUiItemNew(i, EdUiStandardColours, 0, 0, nullptr, label));
        }
        return window;
    }
    static int IndexOf(const EdUiWindow* window, const EdUiItem* item) {
        int index = 0;
        for (const EdUiItem* walk = window->first; walk; walk = walk->next, ++index)
            if (walk == item) return index;
        return -1;
    }
    static EdUiItem* ItemAt(const EdUiWindow* window, int index) {
        EdUiItem* item = window->first;
        while (item && index-- > 0) item = item->next;
        return item;
    }

    // 2D units to the pixels the layer stores.
    static float PixelX(float units) { return units * 1024.0f / 10240.0f; }
    static float PixelY(float units) { return units * 768.0f / 3584.0f; }
    // Strips are placed on whole virtual pixels: (units >> 4) × screen / virtual size.
    static float StripX(int units) { return float((units >> 4) * 1024 / 640); }
    static float StripY(int units) { return float((units >> 4) * 768 / 224); }
    static ZeRndr2DBatch Batch(int i) { return ZeRndr2DBatches()[i]; }
    static ZeVtx2D Vertex(int i) { return ZeRndr2DVertices()[i]; }
    // The batches drawn with the font's page (one per glyph) and the others.
    int GlyphBatches() const {
        int count = 0;
        for (int i = 0; i < ZeRndr2DBatchCount(); ++i)
            if (Batch(i).material == font->material.get()) ++count;
        return count;
    }

    ZeFont* font = nullptr;
    int memoryAtStart = 0;
    ScriptPad pad;
};
