// Reports about files that are reported once per run: for loaders that are not built yet, each file they
// would read (as missing, a warning, or as present but not read, a trace); for loaders of optional files,
// each file that is missing (a warning or a trace, as the loader's kind of file asks).
#pragma once

// Returns 1 when the file exists.
int ZePendingLoadReport(const char* caller, const char* name);

enum ZeMissingReport { ZE_MISSING_TRACE = 0, ZE_MISSING_WARNING = 1 };
// Returns 1 when the file exists; otherwise reports "cannot open" the first time the name is asked
// about in this run and returns 0.
int ZeMissingFileReport(const char* caller, const char* name, ZeMissingReport kind);
// Forgets the names reported so far (tests, which run many games in one process).
void ZeReportedFilesForget();
