// For loaders that are not built yet: each file they would read is reported once per run, as missing
// (a warning) or as present but not read (a trace).
#pragma once

// Returns 1 when the file exists.
int ZePendingLoadReport(const char* caller, const char* name);
