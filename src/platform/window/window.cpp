// The window stand-in's shared part: class and window records, the thread's message queue, dispatch to
// the window procedure and the choice of back end.
#include <time.h>

#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/report.h"
#include "platform/sys/backend_table.h"
#include "platform/window/window_backend.h"

namespace {

// Keeps tables of window classes and windows and one message queue, and answers the window calls
// from them; the visible work goes through the operation table s_ops. A class has to be registered
// before a window of it can be created, and the first of these calls starts the back end. Messages
// enter through Post, from callers, the back end's pump or a signal's close. PeekMessageA takes
// them out, and DispatchMessageA hands them to the class's procedure through SendMessageA.
// PlatWindowShutdown clears the tables, after which the sequence can begin again.
enum { MAX_CLASSES = 8, MAX_WINDOWS = 8, QUEUE_CAPACITY = 256 };

const PlatBackEnd kRows[] = {
    {"sdl", PlatWindowSdlAvailable, PlatWindowSdlCreate},
    {"null", nullptr, PlatWindowNullCreate},
};

// Recursive because locked calls nest: PeekMessageA holds it while the pump posts, and
// DestroyWindow holds it while the window procedure runs and may call back in.
std::recursive_mutex s_lock;
const PlatWindowOps* s_ops;
bool s_startTried;
PlatWindowClass s_classes[MAX_CLASSES];
int s_classCount;
// An HWND is the address of a slot here, so slots must not move. A slot is free when it is neither
// alive nor holding a native window.
PlatWindow s_windows[MAX_WINDOWS];
MSG s_queue[QUEUE_CAPACITY];
// The next free place is (head + count) % 256. Removal shifts later messages towards the head, so
// the head itself stays at 0.
int s_queueHead, s_queueCount;
// The quit request is a flag beside the queue, so a full queue cannot drop it; a second request
// replaces the exit code.
int s_quitPending, s_quitCode;
int s_failNext;
int s_fullscreen;
HCURSOR s_cursor;
// The signal that asked for the close, 0 when none is waiting (written by the handler).
volatile sig_atomic_t s_closeSignal;

// Starts the back end on first use; it runs until PlatWindowShutdown. A start that failed (reported) is
// not tried again before then.
const PlatWindowOps* Ops() {
    if (!s_startTried) {
        s_startTried = true;
        // The rows' create functions return void*, so this cast holds only while each of them
        // returns a PlatWindowOps table.
        s_ops = static_cast<const PlatWindowOps*>(PlatBackEndStart(PLAT_WINDOW));
    }
    return s_ops;
}

// The range test comes first, so a null or foreign pointer is refused before alive is read through
// it.
bool Valid(HWND window) { return window >= s_windows && window < s_windows + MAX_WINDOWS && window->alive; }

// A null window matches messages for any window and those for none. Both ends of the range are
// included: 0x0100 to 0x0104 takes WM_KEYDOWN and WM_SYSKEYDOWN.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window && message.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// The window is not checked here; PostMessageA does that for its callers. When the queue is full
// the new message is dropped and the waiting ones stay.
BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (s_queueCount == QUEUE_CAPACITY) {
        PLAT_WARNING("PostMessageA - the message queue is full (%d messages); message 0x%04x dropped", QUEUE_CAPACITY,
                     message);
        return 0;
    }
    MSG& slot = s_queue[(s_queueHead + s_queueCount) % QUEUE_CAPACITY];
    slot = MSG{};
    slot.hwnd = window;
    slot.message = message;
    slot.wParam = wParam;
    slot.lParam = lParam;
    slot.time = GetTickCount();
    ++s_queueCount;
    return 1;
}

// The monotonic second of the last close a signal asked for.
volatile sig_atomic_t s_closeSignalSecond;

// Runs inside a signal handler, so it only sets flags. Posting from here could break into a queue
// change that the interrupted thread has half done; TakeCloseSignal posts later, from
// PeekMessageA.
void CloseOnSignal(int signal) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Only whole seconds are compared, so the window can reach almost two: signals at 10.0 and
    // 11.9 give 10 and 11, a difference of 1, and count as one request.
    const sig_atomic_t second = static_cast<sig_atomic_t>(now.tv_sec);
    // One request may arrive twice at once (a signal sent to the process and to its group, as timeout(1)
    // sends it): a repeat within a second of the first is the same request.
    if (s_closeSignal && second - s_closeSignalSecond <= 1) return;
    if (s_closeSignal) {
        // Asked again later and not yet taken: the program is not pumping; end it the default way.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so this one stays pending and takes
        // the default action once the handler returns.
        std::raise(signal);
        return;
    }
    // The time is stored before the flag, so a different signal that interrupts this handler never
    // sees the flag set with an old time.
    s_closeSignalSecond = second;
    s_closeSignal = signal;
}

// A close asked for by a signal, as the window's close button asks for it (lock held).
void TakeCloseSignal() {
    if (!s_closeSignal) return;
    // Cleared before posting, so a signal that arrives from here on counts as a new request.
    s_closeSignal = 0;
    if (PlatWindow* window = PlatWindowFirstAlive()) {
        Post(window, WM_CLOSE, 0, 0);
    } else {
        // With no window there is no procedure to react to WM_CLOSE, so the quit is requested
        // directly, with exit code 0.
        s_quitPending = 1;
        s_quitCode = 0;
    }
}

}  // namespace

void PlatWindowCloseOnSignals() {
    struct sigaction action = {};
    action.sa_handler = CloseOnSignal;
    action.sa_flags = SA_RESTART;
    // The empty mask leaves the other signal unblocked: SIGTERM can interrupt the handler while it
    // runs for SIGINT.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const PlatBackEndTable PlatWindowBackEnds = {"window", "ZE_WINDOW_DRIVER", kRows, sizeof kRows / sizeof kRows[0]};

void PlatWindowPostFromSystem(PlatWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(window, message, wParam, lParam);
}

// First means lowest slot, not oldest window: a new window that reuses slot 0 comes before older
// ones.
PlatWindow* PlatWindowFirstAlive() {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    for (PlatWindow& window : s_windows)
        if (window.alive) return &window;
    return nullptr;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // Starts the back end even if the registration then fails. The result is ignored here; without
    // a back end it is CreateWindowExA that fails.
    Ops();
    // Works once, and only for its own kind: a failure set for creation passes through
    // registration untouched.
    if (s_failNext == PLAT_WINDOW_FAIL_REGISTER) {
        s_failNext = 0;
        return 0;
    }
    // The longest name accepted has 63 characters, which leaves room for the terminator in the
    // strcpy below.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || !windowClass->lpszClassName[0] ||
        strlen(windowClass->lpszClassName) >= sizeof s_classes[0].name)
        return 0;
    for (int i = 0; i < s_classCount; ++i)
        if (strcmp(s_classes[i].name, windowClass->lpszClassName) == 0) return 0;  // already registered
    if (s_classCount == MAX_CLASSES) {
        PLAT_ERROR("RegisterClassExA - no room for more than %d window classes", MAX_CLASSES);
        return 0;
    }
    // Classes are only appended, because each window keeps a pointer to its class.
    PlatWindowClass& slot = s_classes[s_classCount++];
    strcpy(slot.name, windowClass->lpszClassName);
    slot.procedure = windowClass->lpfnWndProc;
    slot.style = windowClass->style;
    // The count after the increment is the atom, so the first class gets 1 and 0 stays free to
    // mean failure.
    return static_cast<ATOM>(s_classCount);
}

HICON LoadIconA(HINSTANCE, uintptr_t resourceId) { return reinterpret_cast<HICON>(resourceId); }

// The id itself becomes the handle and nothing is loaded, so it must not be dereferenced;
// SetCursor only tests it for null.
HCURSOR LoadCursorA(HINSTANCE, uintptr_t resourceId) { return reinterpret_cast<HCURSOR>(resourceId); }

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL) {
    if (!rect) return 0;
    // The whole bit pattern must be present, or no frame is added. A client area of 640 by 480 at
    // 0, 0 becomes -8, -31, 648, 488, an outer size of 656 by 519, which CreateWindowExA reduces
    // to 640 by 480 again.
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        rect->left -= PLAT_FRAME_LEFT;
        rect->top -= PLAT_FRAME_TOP;
        rect->right += PLAT_FRAME_RIGHT;
        rect->bottom += PLAT_FRAME_BOTTOM;
    }
    return 1;
}

// The position, parent, menu and parameter are ignored, and no WM_CREATE is sent to the procedure.
HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int, int, int width, int height,
                     HWND, HMENU, HINSTANCE, void*) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    const PlatWindowOps* ops = Ops();
    if (s_failNext == PLAT_WINDOW_FAIL_CREATE) {
        s_failNext = 0;
        return nullptr;
    }
    if (!ops || !className) return nullptr;
    const PlatWindowClass* windowClass = nullptr;
    for (int i = 0; i < s_classCount; ++i)
        if (strcmp(s_classes[i].name, className) == 0) windowClass = &s_classes[i];
    if (!windowClass) return nullptr;
    PlatWindow* window = nullptr;
    // A destroyed window that still has a native window keeps its slot, since reuse would lose the
    // pointer that release needs.
    for (PlatWindow& slot : s_windows)
        if (!slot.alive && !slot.native) {
            window = &slot;
            break;
        }
    if (!window) {
        PLAT_ERROR("CreateWindowExA - no room for more than %d windows", MAX_WINDOWS);
        return nullptr;
    }
    // The size given is the outer size; the client area is what the frame leaves.
    int clientWidth = width, clientHeight = height;
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        clientWidth -= PLAT_FRAME_LEFT + PLAT_FRAME_RIGHT;
        clientHeight -= PLAT_FRAME_TOP + PLAT_FRAME_BOTTOM;
    }
    if (clientWidth <= 0 || clientHeight <= 0) return nullptr;
    *window = PlatWindow{};
    // The record is filled before the back end is called, because its create reads the client size
    // from it.
    window->windowClass = windowClass;
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    window->style = style;
    if (!ops->create(window, title ? title : "", s_fullscreen)) {
        *window = PlatWindow{};
        return nullptr;
    }
    window->alive = 1;
    return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (!Valid(window)) return 0;
    // A live window implies a started back end, so s_ops needs no null test here.
    s_ops->show(window, showCommand);
    return 1;
}

BOOL UpdateWindow(HWND window) { return Valid(window) ? 1 : 0; }

BOOL IsWindow(HWND window) { return Valid(window) ? 1 : 0; }

BOOL PlatWindowOnDisplay(HWND window) { return Valid(window) && window->native ? 1 : 0; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!Valid(window) || !rect) return 0;
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (!Valid(window)) return 0;
    int clientWidth = width, clientHeight = height;
    if ((window->style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        clientWidth -= PLAT_FRAME_LEFT + PLAT_FRAME_RIGHT;
        clientHeight -= PLAT_FRAME_TOP + PLAT_FRAME_BOTTOM;
    }
    // Refused before the record is touched, so a failed move leaves the old position and size.
    if (clientWidth <= 0 || clientHeight <= 0) return 0;
    window->x = x;
    window->y = y;
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    s_ops->move(window);
    return 1;
}

BOOL DestroyWindow(HWND window) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (!Valid(window)) return 0;
    // Sent while the handle is still valid; once alive is 0, SendMessageA would return 0 without
    // calling the procedure.
    SendMessageA(window, WM_DESTROY, 0, 0);
    s_ops->hide(window);
    window->alive = 0;
    return 1;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (s_ops) s_ops->pump();
    // Taken after the pump, so the close queues behind the events the back end has just posted.
    TakeCloseSignal();
    for (int i = 0; i < s_queueCount; ++i) {
        const int at = (s_queueHead + i) % QUEUE_CAPACITY;
        if (!Matches(s_queue[at], window, filterMin, filterMax)) continue;
        *message = s_queue[at];
        // With A, B, C waiting and B taken, C moves into B's place and the count drops to 2.
        if (removeFlags & PM_REMOVE) {
            // Close the gap so the queue stays in posting order.
            for (int j = i; j + 1 < s_queueCount; ++j)
                s_queue[(s_queueHead + j) % QUEUE_CAPACITY] = s_queue[(s_queueHead + j + 1) % QUEUE_CAPACITY];
            --s_queueCount;
        }
        return 1;
    }
    // WM_QUIT arrives once every other message has been taken.
    if (s_quitPending && !window) {
        *message = MSG{};
        // Reached when no queued message matched; the filter range is not applied to the quit
        // itself.
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(s_quitCode);
        message->time = GetTickCount();
        if (removeFlags & PM_REMOVE) s_quitPending = 0;
        return 1;
    }
    return 0;
}

BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageA(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !Valid(window)) return 0;
    return Post(window, message, wParam, lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    {
        // The lock covers only the lookup, so this call does not hold it while the procedure runs;
        // a caller such as DestroyWindow still may.
        std::lock_guard<std::recursive_mutex> lock(s_lock);
        if (!Valid(window)) return 0;
        procedure = window->windowClass->procedure;
    }
    return procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    s_quitPending = 1;
    s_quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    // Destroying sends WM_DESTROY back to the same procedure, which can call PostQuitMessage
    // there.
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    PlatReport(PLAT_REPORT_ERROR, __FILE__, __LINE__, "%s - %s", caption ? caption : "", text ? text : "");
    PlatMessageBoxDisplay(text, caption);
    return IDOK;
}

// The box waits for a click; an unattended run has the message in its log already and goes on.
void PlatMessageBoxDisplay(const char* text, const char* caption) {
    if (PlatUnattended()) return;
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (s_ops) s_ops->messageBox(text ? text : "", caption ? caption : "");
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    HCURSOR previous = s_cursor;
    s_cursor = cursor;
    if (s_ops) s_ops->cursorShow(cursor != nullptr);
    return previous;
}

// Read only when a window is created; existing windows do not change.
void PlatWindowFullscreenSet(int fullscreen) { s_fullscreen = fullscreen ? 1 : 0; }

void PlatWindowFailNext(int failure) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    s_failNext = failure;
}

void PlatWindowShutdown() {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // Windows go first: their native windows must be released before the back end shuts down, and
    // destroyed ones may still hold one. No WM_DESTROY is sent.
    for (PlatWindow& window : s_windows) {
        if (s_ops && (window.alive || window.native)) s_ops->release(&window);
        window = PlatWindow{};
    }
    if (s_ops) s_ops->shutdown();
    s_ops = nullptr;
    s_startTried = false;
    s_classCount = 0;
    s_queueHead = s_queueCount = 0;
    s_quitPending = s_quitCode = 0;
    s_failNext = 0;
    s_cursor = nullptr;
}

int PlatWindowQueueCount() {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // A pending quit counts as one message.
    return s_queueCount + s_quitPending;
}
