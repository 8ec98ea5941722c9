// The program's own window, made headless as its start makes it (the class with its window procedure, the
// title, the default size), for the tests of its window procedure and of what runs on its window.
#pragma once

#include <gtest/gtest.h>

#include "engine/pc/pcapi.h"
#include "platform/backend.h"
#include "platform/winuser.h"

// Leaves the window in *window; the caller checks with ASSERT_NO_FATAL_FAILURE and shuts the window layer
// down when done.
inline void ProgramWindowCreate(HWND* window) {
    PlatHeadlessSet(1);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ZeWndProc;
    windowClass.lpszClassName = ZE_WINDOW_TITLE;
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    *window = CreateWindowExA(0, ZE_WINDOW_TITLE, ZE_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, 0, 0, 1040, 807, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(*window, nullptr);
}
