// The console object: writes every report, with its channel's prefix, to the log file "Log.txt" in the
// user folder, echoes errors and warnings to stderr (the debugger output of this platform), and passes
// each line to an optional listener (tests and an on-screen console listen there). The log keeps the
// start of the run and its newest lines (engine/core/zelogbound.h), so a long session cannot fill a disk.
#pragma once

#include <cstdint>

#include "engine/core/zefile.h"
#include "platform/threads.h"

enum ZeConsoleChannel {
    ZECON_ERROR = 0,
    ZECON_WARNING = 1,
    ZECON_DEBUG = 2,
    ZECON_D3DWARNING = 3,
    ZECON_FATAL = 4,
};

struct ZeConsole {
    int enabled;
    int left, top, width, height;  // where an on-screen console would sit: 100, 100, 600, 500
    char* text;                    // the on-screen console's text area; none on this platform
    ZeFileHandle log;              // "Log.txt" in the user folder, 0 when not logging
    uint8_t logging;
};

// Builds the console; with logging on it creates "Log.txt" in the user folder and writes
// "-- Log Started --". A failed create is the warning "failed to create log file!!" and reporting goes on.
void ZeConsoleCreate(int logging);
// Keeps the lines reported before the log opens (the program's option reports, made before the user folder
// is known), at most ZE_CONSOLE_HELD_BYTES of them, for the next ZeConsoleCreate to write after its banner;
// they reach stderr and the listener at once as usual. A create without logging drops them.
enum { ZE_CONSOLE_HELD_BYTES = 4096 };
void ZeConsoleHoldEarlyLines();
// The log's bound: the first ZE_CONSOLE_LOG_HEAD_BYTES of a run, then at least the newest
// ZE_CONSOLE_LOG_TAIL_BYTES and at most twice as many (a line between them says how much was dropped).
enum { ZE_CONSOLE_LOG_HEAD_BYTES = 1 << 20, ZE_CONSOLE_LOG_TAIL_BYTES = 1 << 20 };
// Sets the two limits of the logs that the next ZeConsoleCreate opens (tests use tiny ones); 0 or less
// restores a default, and the tail limit is at most ZE_CONSOLE_LOG_TAIL_BYTES.
void ZeConsoleLogLimitsSet(int headBytes, int tailBytes);
// Closes the log. Reports made afterwards still reach stderr and the listener.
void ZeConsoleDestroy();
ZeConsole* ZeConsoleGet();

// The channel outputs. Each formats its line and writes it with the channel's prefix.
void ZeConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ZeConsoleWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ZeConsoleDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A failed device call: message, the result code's name and its description.
void ZeConsoleD3DWarning(const char* message, const char* resultName, const char* resultDescription);
// An error that ends the program (the device core's fatal path): written as "\n%s\n".
void ZeConsoleFatal(const char* message);

// The texts the console owns for showing an error or a fatal message to the user.
extern const char* const ZE_CONSOLE_ERROR_CAPTION;  // "Ze2Api Runtime Error!"
extern const char* const ZE_CONSOLE_ERROR_FORMAT;   // "Important. Do not ignore!\n\n%s\n\n(...)\n\n"
extern const char* const ZE_CONSOLE_FATAL_CAPTION;  // "Fatal Error!"

// Receives every line as written to the log (prefix and line end included).
typedef void (*ZeConsoleListener)(int channel, const char* line, void* user);
void ZeConsoleListenerSet(ZeConsoleListener listener, void* user);

// Channels echoed to stderr, as a bit mask of (1 << channel). Errors, warnings, Direct3D warnings and
// fatal messages by default.
void ZeConsoleEchoSet(unsigned mask);

// While quiet, reports, channel lines and Direct3D warnings are dropped before anything is formatted; fatal
// messages still go out. The fuzz build starts quiet: its targets make thousands of reports a second that
// nobody reads, and formatting them would be most of the work.
void ZeConsoleQuietSet(int on);
int ZeConsoleQuiet();

// The one lock of the reporters (zeerror.h) and the console, held from a report's formatting to its last
// output, so that a report and a direct console line never wait on each other's lock. Recursive: a report
// made on the way out (a log write that fails and reports) takes it again on the same thread. Such a
// report does not come back into the outputs it was made from: each thread notes when it is writing them,
// and a line made meanwhile goes to standard error alone.
CRITICAL_SECTION& ZeConsoleLock();

// Routes the stand-in layer's reports (platform/report.h) to the engine's reporters.
void ZeConsoleInstallPlatformHook();
