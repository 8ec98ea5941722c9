// Where the editors' toolkit windows lie on the program's window, for the tests that read the picture back
// (support/gl_window.h), and what the mode chooser shows there. Header-only: it stands on the editors' and
// the render tier, which the support library does not link.
#pragma once

#include <gtest/gtest.h>

#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/render/zefont.h"
#include "support/gl_window.h"

// Toolkit units to window pixels: x × 16 and y × 8 are sixteenths of the 640 × 224 virtual screen.
inline int EditorPixelX(float x) { return int(x * kGlWindowWidth / 640.0f); }
inline int EditorPixelY(float y) { return int(y / 2.0f * kGlWindowHeight / 224.0f); }

// The window row of a line the 2D layer draws at toolkit y: lines lie on whole virtual pixels.
inline int EditorLineY(int y) { return (y * 8 >> 4) * kGlWindowHeight / 224; }

// The line height of a window's font at the editors' size.
inline int EditorLineOf(const EdUiWindow* window) {
    ZeFont* font = ZeFontGetCurrent();
    const float scale = ZeFontGetScale();
    ZeFontSet(window->font);
    ZeFontSetSize(12.0f, 12.0f);
    const int line = EdUiLineHeight();
    ZeFontSet(font);
    ZeFontSetScale(scale);
    return line;
}

inline int EditorBrightness(GlWindowPixel p) { return p.r + p.g + p.b; }

// Whether the focus outline's white crosses the column at y: far brighter than a row's grey.
inline bool EditorWhiteLineAt(int x, int y) { return EditorBrightness(GlWindowRead(x, y)) > 3 * 180; }

// The mode chooser as the last presented picture shows it (read with GlWindowReadBackBuffer first): the
// brightness of its title bar left of the centred title and of the scene beside the window at the same
// height, and whether the focus outline's top edge lies on the first or the second row's top, near the
// rows' left end (clear of their centred labels; the outline's bottom edge lies one unit above the next
// row's top, a window row apart). taken stays false while no chooser is open.
struct EditorChooserLook {
    bool taken = false;
    int titleBar = 0, scene = 0;
    bool firstRowOutlined = false, secondRowOutlined = false;
};
inline EditorChooserLook EditorChooserLookNow() {
    EditorChooserLook seen;
    const EdUiWindow* root = EditorRootWindow();
    if (!root) return seen;
    const int line = EditorLineOf(root);
    const int titleY = EditorPixelY(float(root->y) + float(line) / 2.0f);
    seen.titleBar = EditorBrightness(GlWindowRead(EditorPixelX(float(root->x) + 3.0f), titleY));
    seen.scene = EditorBrightness(GlWindowRead(EditorPixelX(float(root->x)) - 8, titleY));
    const int x = EditorPixelX(float(root->x) + 4.0f);
    seen.firstRowOutlined = EditorWhiteLineAt(x, EditorLineY(root->y + line));
    seen.secondRowOutlined = EditorWhiteLineAt(x, EditorLineY(root->y + 2 * line));
    seen.taken = true;
    return seen;
}

// The chooser as it opened (the title bar darker than the level beside it, the focus on the first row) and
// after one press of down (the focus on the second row).
inline void ExpectChooserFocusMovedDown(const EditorChooserLook& before, const EditorChooserLook& after) {
    ASSERT_TRUE(before.taken && after.taken) << "the chooser was not open";
    EXPECT_LT(before.titleBar + 60, before.scene) << "the title bar is not darker than the level beside it";
    EXPECT_TRUE(before.firstRowOutlined);
    EXPECT_FALSE(before.secondRowOutlined);
    EXPECT_FALSE(after.firstRowOutlined) << "down moved the focus one row";
    EXPECT_TRUE(after.secondRowOutlined);
}
