#include "engine/core/zeconsole.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zelogbound.h"
#include "platform/report.h"
#include "platform/threads.h"
#include "platform/winuser.h"

const char* const ZE_CONSOLE_ERROR_CAPTION = "Ze2Api Runtime Error!";
const char* const ZE_CONSOLE_ERROR_FORMAT =
    "Important. Do not ignore!\n\n%s\n\n(Your application has generated an error message)\n\n";
const char* const ZE_CONSOLE_FATAL_CAPTION = "Fatal Error!";

namespace {
ZeConsole s_console;
ZeConsoleListener s_listener;
void* s_listenerUser;
unsigned s_echoMask = (1u << ZECON_ERROR) | (1u << ZECON_WARNING) | (1u << ZECON_D3DWARNING) | (1u << ZECON_FATAL);
int s_logWriteFailed;
#ifdef ZE_FUZZ_BUILD
std::atomic<int> s_quiet{1};
#else
std::atomic<int> s_quiet{0};
#endif

// Lines kept for the log until it opens (ZeConsoleHoldEarlyLines); guarded by the console lock.
int s_holding;
char s_held[ZE_CONSOLE_HELD_BYTES];
int s_heldUsed;

// The log's bound and the newest lines it keeps; guarded by the console lock.
ZeLogBound s_bound;
char s_newestLines[ZE_CONSOLE_LOG_TAIL_BYTES];
int s_headLimit = ZE_CONSOLE_LOG_HEAD_BYTES;
int s_tailLimit = ZE_CONSOLE_LOG_TAIL_BYTES;

// Set while this thread writes a line to the outputs (the log, standard error, the listener).
thread_local int t_writing;
}  // namespace

CRITICAL_SECTION& ZeConsoleLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

// Marks this thread as writing the outputs for as long as it lives.
struct WritingScope {
    WritingScope() { t_writing = 1; }
    ~WritingScope() { t_writing = 0; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;
};

// Writes text to the log. A write that fails (a full disk) is said once on standard error: the log
// cannot carry the news itself, and reporting it through the console would come back here. Called with
// the lock held and this thread marked as writing.
static void LogWrite(const char* text, int length) {
    if (ZeLogBoundWrite(&s_bound, text, length) || s_logWriteFailed) return;
    s_logWriteFailed = 1;
    fputs(
        "ZEERROR: the log file Log.txt cannot be written (is the disk full?); lines from here on may be missing "
        "from it\n",
        stderr);
}

// Writes one finished line (prefix and line end included) to every output.
static void Emit(int channel, const char* line) {
    // A line made while this thread writes the outputs (a log write or a listener that reports) would come
    // back into the same write without end: it goes to standard error alone.
    if (t_writing) {
        fputs(line, stderr);
        return;
    }
    CRITICAL_SECTION& lock = ZeConsoleLock();
    EnterCriticalSection(&lock);
    {
        WritingScope writing;
        // The log is written in place and unbuffered: every line is in the file at once, even if the
        // program ends abruptly.
        const int length = (int)strlen(line);
        if (s_console.log) {
            LogWrite(line, length);
        } else if (s_holding && length <= ZE_CONSOLE_HELD_BYTES - s_heldUsed) {
            memcpy(s_held + s_heldUsed, line, (size_t)length);
            s_heldUsed += length;
        }
        if (s_echoMask & (1u << channel)) fputs(line, stderr);
        if (s_listener) s_listener(channel, line, s_listenerUser);
    }
    LeaveCriticalSection(&lock);
}

static void EmitFormatted(int channel, const char* prefix, const char* format, va_list args) {
    if (s_quiet.load(std::memory_order_relaxed)) return;
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    char line[2100];
    snprintf(line, sizeof line, "%s%s\r\n", prefix, text);
    Emit(channel, line);
}

void ZeConsoleCreate(int logging) {
    ZeConsoleDestroy();
    s_console.enabled = 1;
    s_console.left = 100;
    s_console.top = 100;
    s_console.width = 600;
    s_console.height = 500;
    s_console.text = nullptr;
    s_console.logging = logging ? 1 : 0;
    CRITICAL_SECTION& lock = ZeConsoleLock();
    if (!s_console.logging) {
        EnterCriticalSection(&lock);
        s_holding = s_heldUsed = 0;
        LeaveCriticalSection(&lock);
        return;
    }
    ZeFileHandle log = ZeFileOpenHost("Log.txt", ZE_FILE_WRITE_IN_PLACE);
    if (!log) {
        ZeWarningAt(__FILE__, __LINE__)("failed to create log file!!");
        return;
    }
    const char banner[] = "-- Log Started --\n\n";
    EnterCriticalSection(&lock);
    s_logWriteFailed = 0;
    ZeLogBoundStart(&s_bound, log, s_headLimit, s_newestLines, s_tailLimit);
    {
        WritingScope writing;
        LogWrite(banner, (int)sizeof banner - 1);
        if (s_heldUsed) LogWrite(s_held, s_heldUsed);
    }
    s_holding = s_heldUsed = 0;
    s_console.log = log;
    LeaveCriticalSection(&lock);
}

void ZeConsoleLogLimitsSet(int headBytes, int tailBytes) {
    CRITICAL_SECTION& lock = ZeConsoleLock();
    EnterCriticalSection(&lock);
    s_headLimit = headBytes > 0 ? headBytes : ZE_CONSOLE_LOG_HEAD_BYTES;
    s_tailLimit = tailBytes > 0 && tailBytes < ZE_CONSOLE_LOG_TAIL_BYTES ? tailBytes : ZE_CONSOLE_LOG_TAIL_BYTES;
    LeaveCriticalSection(&lock);
}

void ZeConsoleHoldEarlyLines() {
    CRITICAL_SECTION& lock = ZeConsoleLock();
    EnterCriticalSection(&lock);
    s_holding = 1;
    s_heldUsed = 0;
    LeaveCriticalSection(&lock);
}

void ZeConsoleDestroy() {
    CRITICAL_SECTION& lock = ZeConsoleLock();
    EnterCriticalSection(&lock);
    ZeFileHandle log = s_console.log;
    s_console.log = 0;
    s_console.enabled = 0;
    LeaveCriticalSection(&lock);
    // Closed outside the lock: the close reports, and reports come back here.
    if (log) ZeFileClose(log);
}

ZeConsole* ZeConsoleGet() { return &s_console; }

void ZeConsoleError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitFormatted(ZECON_ERROR, "ZEERROR: ", format, args);
    va_end(args);
}

void ZeConsoleWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitFormatted(ZECON_WARNING, "ZEWARNING: ", format, args);
    va_end(args);
}

void ZeConsoleDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitFormatted(ZECON_DEBUG, "ZEDEBUG: ", format, args);
    va_end(args);
}

void ZeConsoleD3DWarning(const char* message, const char* resultName, const char* resultDescription) {
    if (s_quiet.load(std::memory_order_relaxed)) return;
    char line[2100];
    snprintf(line, sizeof line, "ZED3DWARNING: %s, DirectDescription: %s, %s\r\n", message ? message : "",
             resultName ? resultName : "", resultDescription ? resultDescription : "");
    Emit(ZECON_D3DWARNING, line);
}

void ZeConsoleFatal(const char* message) {
    char line[2100];
    snprintf(line, sizeof line, "\n%s\n", message ? message : "");
    Emit(ZECON_FATAL, line);
    PlatMessageBoxDisplay(message ? message : "", ZE_CONSOLE_FATAL_CAPTION);
}

void ZeConsoleListenerSet(ZeConsoleListener listener, void* user) {
    CRITICAL_SECTION& lock = ZeConsoleLock();
    EnterCriticalSection(&lock);
    s_listener = listener;
    s_listenerUser = user;
    LeaveCriticalSection(&lock);
}

void ZeConsoleEchoSet(unsigned mask) { s_echoMask = mask; }

void ZeConsoleQuietSet(int on) { s_quiet.store(on ? 1 : 0, std::memory_order_relaxed); }
int ZeConsoleQuiet() { return s_quiet.load(std::memory_order_relaxed); }

static void PlatformReport(int level, const char* file, int line, const char* message) {
    if (ZeConsoleQuiet()) return;
    switch (level) {
        case PLAT_REPORT_ERROR: ZeErrorAt(file, line)("%s", message); break;
        case PLAT_REPORT_WARNING: ZeWarningAt(file, line)("%s", message); break;
        default: ZeTraceAt(file, line)("%s", message); break;
    }
}

void ZeConsoleInstallPlatformHook() { PlatReportHookSet(PlatformReport); }
