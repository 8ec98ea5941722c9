// The engine's three reporters. A reporter is given the caller's source file and line and hands back a
// printf-like sink that the caller calls at once:  ZeErrorAt(__FILE__, __LINE__)("ZeFoo - bad %d", n);
// Errors, warnings and traces go to the console (zeconsole.h). The caller carries on after every report.
#pragma once

typedef void (*ZeReportSink)(const char* format, ...);

ZeReportSink ZeErrorAt(const char* file, int line);
ZeReportSink ZeWarningAt(const char* file, int line);
ZeReportSink ZeTraceAt(const char* file, int line);

// Traces are written only when the filter is empty or occurs in the reporting source path
// (case-sensitive). Errors and warnings are never filtered. Null or "" clears the filter.
void ZeTraceFilterSet(const char* filter);

// The size of the shared message buffer; longer messages are cut to fit.
enum { ZE_REPORT_MESSAGE_SIZE = 1024 };

#define ZE_ERROR ZeErrorAt(__FILE__, __LINE__)
#define ZE_WARNING ZeWarningAt(__FILE__, __LINE__)
#define ZE_TRACE ZeTraceAt(__FILE__, __LINE__)
