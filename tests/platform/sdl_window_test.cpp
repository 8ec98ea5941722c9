// The SDL window back end on a real display (run under Xvfb by ctest; skipped without a display):
// the window has the asked client size and title, and SDL's events arrive as window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/window/window_sdl.h"
#include "platform/winuser.h"

namespace {

// Opens a real SDL window through the Win32-style calls, pushes SDL events at it and checks which
// window messages come out. Push fills SDL's queue, the PeekMessageA loop drains it, and
// DispatchMessageA hands the messages to RecordProc, which notes them in g_dispatched. A window
// procedure gets no pointer of the test's own, so that record is a global, and it is cleared once
// the start-up messages are out of the way.
std::vector<MSG> g_dispatched;

// Records before passing the message on, so WM_CLOSE stands ahead of the WM_DESTROY that its
// default handling brings about.
LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG record = {};
    record.message = message;
    record.wParam = wParam;
    g_dispatched.push_back(record);
    return DefWindowProcA(window, message, wParam, lParam);
}

void Push(SDL_Window* native, Uint8 windowEvent) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(native);
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

TEST(SdlWindow, RealWindowTurnsEventsIntoMessages) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    PlatHeadlessSet(0);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordProc;
    windowClass.lpszClassName = "Tamo Quorvex";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    ASSERT_STREQ(PlatBackEndName(PLAT_WINDOW), "sdl");
    RECT rect = {0, 0, 1024, 768};
    // Creation takes the outer size, so the rectangle is first grown by the frame; the client area
    // then comes out as 1024 x 768.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, 0);
    HWND window = CreateWindowExA(0, "Tamo Quorvex", "Tamo Quorvex", WS_OVERLAPPEDWINDOW, 0, 0,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    SDL_Window* native = PlatWindowSdlHandle(window);
    ASSERT_NE(native, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(native, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Tamo Quorvex");

    int seenByListener = 0;
    auto listener = [](const SDL_Event*, void* user) { ++*static_cast<int*>(user); };
    ASSERT_TRUE(PlatSdlEventListenerAdd(listener, &seenByListener));

    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}  // the window system's own start-up events
    g_dispatched.clear();
    Push(native, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(native, SDL_WINDOWEVENT_ENTER);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(native);
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    // SDL_PushEvent copies the event, so the same structure can be changed and pushed again. F10
    // is a system key and arrives as WM_SYSKEYDOWN.
    key.key.keysym.sym = SDLK_F10;
    SDL_PushEvent(&key);
    Push(native, SDL_WINDOWEVENT_CLOSE);
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quit = true;
        DispatchMessageA(&message);
    }
    std::vector<UINT> messages;
    for (const MSG& m : g_dispatched) messages.push_back(m.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_ACTIVATE, WM_SETCURSOR, WM_KEYDOWN, WM_SYSKEYDOWN, WM_CLOSE,
                                          WM_DESTROY}));
    // Stops the test before the indexing below could run past the end of a short record.
    ASSERT_GE(g_dispatched.size(), 3u);
    EXPECT_EQ(g_dispatched[0].wParam, static_cast<WPARAM>(WA_INACTIVE));
    // SDLK_a is the lower-case character, while the message carries the virtual key code, which is
    // the capital letter.
    EXPECT_EQ(g_dispatched[2].wParam, static_cast<WPARAM>('A'));
    EXPECT_FALSE(quit);  // the test procedure posts no quit; the window is gone
    EXPECT_FALSE(IsWindow(window));
    // Two focus and pointer events, two keys and one close make five; the window system may add
    // its own.
    EXPECT_GE(seenByListener, 5);
    PlatSdlEventListenerRemove(listener, &seenByListener);
    PlatWindowShutdown();
    PlatHeadlessSet(1);
}

}  // namespace
