// Reports of missing files, once per run: a loader of an optional file says "cannot open" the first time
// a name is missing (a warning or a trace, as its kind of file asks), not at every level that asks again.
#pragma once

enum ZeMissingReport { ZE_MISSING_TRACE = 0, ZE_MISSING_WARNING = 1 };
// Returns 1 when the file exists (a host file, or a member of the data archive when one is set);
// otherwise reports "cannot open" the first time the name is asked about in this run and returns 0.
int ZeMissingFileReport(const char* caller, const char* name, ZeMissingReport kind);
// 1 when the file exists as ZeMissingFileReport looks for it; nothing is reported either way.
int ZeDataFileFound(const char* name);
// Forgets the names reported so far (tests, which run many games in one process).
void ZeReportedFilesForget();
