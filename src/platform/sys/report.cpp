#include "platform/report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<PlatReportHook> s_hook{nullptr};
}  // namespace

void PlatReportHookSet(PlatReportHook hook) { s_hook = hook; }

void PlatReport(int level, const char* file, int line, const char* format, ...) {
#ifdef ZE_FUZZ_BUILD
    // The fuzz build's reports would be formatted by the thousand a second for nobody to read.
    return;
#endif
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (PlatReportHook hook = s_hook.load()) {
        hook(level, file, line, message);
        return;
    }
    if (level == PLAT_REPORT_TRACE) return;
    fprintf(stderr, "%s: %s - File: %s - Line: %d\n", level == PLAT_REPORT_ERROR ? "error" : "warning", message, file,
            line);
}
