// The screenshot writer's file output: names in the system's form ("dump\dump_pc000.bmp") resolved in
// the user folder, written to a temporary file that replaces the named one only when complete.
#pragma once

struct ZeShotFile;

// The file's length in bytes, 0 when it does not exist.
int ZeShotFileLength(const char* name);
// Null (reported by the caller) when the file cannot be made.
ZeShotFile* ZeShotFileOpen(const char* name);
// 1 when every byte was written.
int ZeShotFileWrite(ZeShotFile* file, const void* bytes, int count);
// With keep set the file takes its name; otherwise (or when closing fails) it is removed. 1 when kept.
int ZeShotFileClose(ZeShotFile* file, int keep);
