#include "engine/core/zeerror.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "platform/threads.h"

// The stored source path and line belong to the calling thread, so a report from the worker or sound
// thread cannot take another thread's location. The message buffer is shared and guarded by the console's
// lock, held from formatting to output (one lock, so a report and a direct console line cannot wait on
// each other). A report made while its thread writes the console's outputs formats into the buffer again:
// the report that was being written has no further use for it.
namespace {
thread_local const char* s_file = "";
thread_local int s_line = 0;
char s_message[ZE_REPORT_MESSAGE_SIZE];
char s_traceFilter[ZE_REPORT_MESSAGE_SIZE];
}  // namespace

static CRITICAL_SECTION& ReportLock() { return ZeConsoleLock(); }

static void FormatMessage(const char* format, va_list args) {
    if (!format) format = "";
    vsnprintf(s_message, sizeof s_message, format, args);
}

static void ErrorSink(const char* format, ...) {
    if (ZeConsoleQuiet()) return;
    CRITICAL_SECTION& lock = ReportLock();
    EnterCriticalSection(&lock);
    va_list args;
    va_start(args, format);
    FormatMessage(format, args);
    va_end(args);
    ZeConsoleError("File: %s\nLine: %i\n\nDescription: %s", s_file, s_line, s_message);
    LeaveCriticalSection(&lock);
}

static void WarningSink(const char* format, ...) {
    if (ZeConsoleQuiet()) return;
    CRITICAL_SECTION& lock = ReportLock();
    EnterCriticalSection(&lock);
    va_list args;
    va_start(args, format);
    FormatMessage(format, args);
    va_end(args);
    ZeConsoleWarning("%s - File: %s - Line: %i", s_message, s_file, s_line);
    LeaveCriticalSection(&lock);
}

static void TraceSink(const char* format, ...) {
    if (ZeConsoleQuiet()) return;
    CRITICAL_SECTION& lock = ReportLock();
    EnterCriticalSection(&lock);
    if (s_traceFilter[0] == 0 || strstr(s_file, s_traceFilter) != nullptr) {
        va_list args;
        va_start(args, format);
        FormatMessage(format, args);
        va_end(args);
        ZeConsoleDebug("%s - File: %s - Line: %i", s_message, s_file, s_line);
    }
    LeaveCriticalSection(&lock);
}

static void StoreLocation(const char* file, int line) {
    s_file = file ? file : "";
    s_line = line;
}

ZeReportSink ZeErrorAt(const char* file, int line) {
    StoreLocation(file, line);
    return ErrorSink;
}

ZeReportSink ZeWarningAt(const char* file, int line) {
    StoreLocation(file, line);
    return WarningSink;
}

ZeReportSink ZeTraceAt(const char* file, int line) {
    StoreLocation(file, line);
    return TraceSink;
}

void ZeTraceFilterSet(const char* filter) {
    CRITICAL_SECTION& lock = ReportLock();
    EnterCriticalSection(&lock);
    snprintf(s_traceFilter, sizeof s_traceFilter, "%s", filter ? filter : "");
    LeaveCriticalSection(&lock);
}
