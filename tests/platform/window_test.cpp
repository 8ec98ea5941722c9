// The window stand-in: classes, windows, the queue and its dispatch, on the null back end.
#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_sdl.h"
#include "platform/winuser.h"

namespace {

std::vector<UINT> g_seen;
HWND g_destroyedWhileValid;

LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_DESTROY) {
        g_destroyedWhileValid = IsWindow(window) ? window : nullptr;
        PostQuitMessage(7);
    }
    if (message == WM_SYSKEYDOWN) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatHeadlessSet(1);
        g_seen.clear();
        g_destroyedWhileValid = nullptr;
    }
    void TearDown() override { PlatWindowShutdown(); }

    static ATOM Register(const char* name = "Test Class") {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TestProc;
        windowClass.lpszClassName = name;
        return RegisterClassExA(&windowClass);
    }
    static HWND Create(int clientWidth = 1024, int clientHeight = 768) {
        RECT rect = {0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, 0);
        return CreateWindowExA(0, "Test Class", "Title", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    }
    static std::vector<UINT> Drain() {
        std::vector<UINT> taken;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(message.message);
            DispatchMessageA(&message);
        }
        return taken;
    }
};

TEST_F(WindowTest, FramedWindowKeepsTheClientSizeItWasGrownFrom) {
    ASSERT_NE(Register(), 0);
    HWND window = Create(1024, 768);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(PlatBackEndName(PLAT_WINDOW), "null");
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(PlatWindowSdlHandle(window), nullptr);  // the null back end has no SDL window
    EXPECT_FALSE(GetClientRect(nullptr, &client));
}

// MoveWindow takes the outer size: the client area is what the frame leaves; a size the frame fills is
// refused and changes nothing.
TEST_F(WindowTest, MovingAFramedWindowSetsTheClientAreaItsOuterSizeLeaves) {
    ASSERT_NE(Register(), 0);
    HWND window = Create(1024, 768);
    ASSERT_NE(window, nullptr);
    RECT outer = {0, 0, 800, 600};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, 0);
    ASSERT_TRUE(MoveWindow(window, 0, 0, outer.right - outer.left, outer.bottom - outer.top, 1));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_FALSE(MoveWindow(window, 0, 0, 10, 10, 1));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_FALSE(MoveWindow(nullptr, 0, 0, 100, 100, 1));
}

// A box waits for a click: an unattended run (ZE_UNATTENDED set to anything but "" or "0") shows none,
// whoever asks for it, and still writes the message to the log.
TEST_F(WindowTest, MessageBoxesAreShownOnlyToAnAttendedRun) {
    const char* before = getenv("ZE_UNATTENDED");
    const std::string kept = before ? before : "";
    ASSERT_NE(Register(), 0);
    struct Case {
        const char* value;  // null: not set
        int shown;          // boxes shown by the two calls
    };
    for (const Case& c : {Case{nullptr, 2}, Case{"", 2}, Case{"0", 2}, Case{"1", 0}, Case{"yes", 0}}) {
        if (c.value) setenv("ZE_UNATTENDED", c.value, 1);
        else unsetenv("ZE_UNATTENDED");
        const int start = PlatWindowNullMessageBoxCount();
        EXPECT_EQ(MessageBoxA(nullptr, "Window Creation Failed!", "Error!", MB_OK), IDOK);
        PlatMessageBoxDisplay("fatal", "Error");
        EXPECT_EQ(PlatWindowNullMessageBoxCount() - start, c.shown) << (c.value ? c.value : "(not set)");
        EXPECT_EQ(PlatUnattended(), c.shown == 0 ? 1 : 0);
    }
    if (before) setenv("ZE_UNATTENDED", kept.c_str(), 1);
    else unsetenv("ZE_UNATTENDED");
}

TEST_F(WindowTest, RegistrationRefusesDuplicatesAndBadRecords) {
    EXPECT_NE(Register(), 0);
    EXPECT_EQ(Register(), 0);  // already registered
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpszClassName = "No Procedure";
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(
        CreateWindowExA(0, "Unknown", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowTest, ScriptedFailuresFailOnceEach) {
    PlatWindowFailNext(PLAT_WINDOW_FAIL_REGISTER);
    EXPECT_EQ(Register(), 0);
    EXPECT_NE(Register(), 0);
    PlatWindowFailNext(PLAT_WINDOW_FAIL_CREATE);
    EXPECT_EQ(Create(), nullptr);
    EXPECT_NE(Create(), nullptr);
}

TEST_F(WindowTest, QueueKeepsPostingOrderAndDeliversQuitLast) {
    ASSERT_NE(Register(), 0);
    HWND window = Create();
    ASSERT_TRUE(PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 1));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_ACTIVATE, WM_KEYDOWN, WM_QUIT}));
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_ACTIVATE, WM_KEYDOWN}));  // WM_QUIT goes to no window
    EXPECT_EQ(PlatWindowQueueCount(), 0);
}

TEST_F(WindowTest, SendRunsTheProcedureAtOnceAndCloseDestroysTheWindow) {
    ASSERT_NE(Register(), 0);
    HWND window = Create();
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_F10, 0), 1);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_SYSKEYDOWN}));
    // Closing goes through the default procedure: the window is destroyed, WM_DESTROY seen while the
    // handle is still valid, and the quit message follows.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_SYSKEYDOWN, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(g_destroyedWhileValid, window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

// SIGINT and SIGTERM close the window as its close button does: the program leaves through its quit path.
// With no window left the signal asks for the quit itself.
TEST_F(WindowTest, InterruptAndTerminateCloseTheWindow) {
    PlatWindowCloseOnSignals();
    ASSERT_NE(Register(), 0);
    HWND window = Create();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_QUIT}));
    EXPECT_EQ(Drain(), (std::vector<UINT>{}));  // taken once
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

TEST_F(WindowTest, FullQueueDropsWithAWarning) {
    ASSERT_NE(Register(), 0);
    HWND window = Create();
    int posted = 0;
    while (PostMessageA(window, WM_SIZE, 0, 0) && posted < 100000) ++posted;
    EXPECT_EQ(posted, 256);
    EXPECT_EQ(PlatWindowQueueCount(), 256);
}

}  // namespace
