// The program's module, folders and COM, in the shape the entry point calls them.
#pragma once

#include "platform/winuser.h"

enum { MAX_PATH = 260 };

enum : DWORD { COINIT_APARTMENTTHREADED = 0x2 };

// The program's own module (the only one there is).
HMODULE GetModuleHandleA(const char* moduleName);
// Writes the program's full path into buffer (size bytes, always terminated). Returns the length
// written, or size when the path was cut to fit; 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
// Cuts the last path component (and its separator, "/" or "\") off the text in place. Returns 1 when
// something was removed.
BOOL PathRemoveFileSpecA(char* path);
BOOL SetCurrentDirectoryA(const char* path);
// Writes the current folder; returns its length, or the size needed when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

// The program's resident memory in kB (from /proc/self/statm), or -1 when it cannot be read.
int PlatResidentMemoryKb();

// COM has nothing to set up here; both succeed.
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
