// How the stand-in layer reports. The layer sits below the engine, so it cannot call the engine's
// reporters directly; the engine installs a hook at start-up that routes these reports to them.
// Without a hook, reports go to stderr.
#pragma once

enum PlatReportLevel {
    PLAT_REPORT_ERROR = 0,
    PLAT_REPORT_WARNING = 1,
    PLAT_REPORT_TRACE = 2,
};

typedef void (*PlatReportHook)(int level, const char* file, int line, const char* message);

void PlatReportHookSet(PlatReportHook hook);
void PlatReport(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define PLAT_ERROR(...) PlatReport(PLAT_REPORT_ERROR, __FILE__, __LINE__, __VA_ARGS__)
#define PLAT_WARNING(...) PlatReport(PLAT_REPORT_WARNING, __FILE__, __LINE__, __VA_ARGS__)
#define PLAT_TRACE(...) PlatReport(PLAT_REPORT_TRACE, __FILE__, __LINE__, __VA_ARGS__)
