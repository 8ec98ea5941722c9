/*
 * Answers a few Win32 calls for modules, folders and COM on Linux, and measures the process's
 * resident memory through /proc. The functions share no state of their own; the working folder is
 * held by the kernel for the whole process, and the module handle is merely the address of a
 * static object.
 */
#include "platform/module.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

struct PlatModule {
    int unused;
};

namespace {
PlatModule s_module;
}  // namespace

HMODULE GetModuleHandleA(const char* moduleName) { return moduleName ? nullptr : &s_module; }

DWORD GetModuleFileNameA(HMODULE, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    char path[4096];
    // readlink adds no terminating zero, so one byte is kept back for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        buffer[0] = 0;
        return 0;
    }
    path[length] = 0;
    // A cut path is still terminated, and returning size tells the caller: "/a/bcd" with size 5
    // gives "/a/b" and 5.
    if (static_cast<DWORD>(length) >= size) {
        memcpy(buffer, path, size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    memcpy(buffer, path, static_cast<size_t>(length) + 1);
    return static_cast<DWORD>(length);
}

BOOL PathRemoveFileSpecA(char* path) {
    if (!path || !path[0]) return 0;
    char* slash = strrchr(path, '/');
    char* backslash = strrchr(path, '\\');
    // The later of the two separators wins, so "a/b\c" becomes "a/b".
    char* cut = slash > backslash ? slash : backslash;
    if (!cut) {
        path[0] = 0;
        return 1;
    }
    if (cut == path) {  // the root folder keeps its separator
        if (path[1] == 0) return 0;
        path[1] = 0;
        return 1;
    }
    *cut = 0;
    return 1;
}

BOOL SetCurrentDirectoryA(const char* path) { return path && chdir(path) == 0 ? 1 : 0; }

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    char path[4096];
    if (!getcwd(path, sizeof path)) return 0;
    const DWORD length = static_cast<DWORD>(strlen(path));
    // "/tmp" returns 4 when it fits, but 5, the room needed with the zero, when it does not.
    if (!buffer || size <= length) return length + 1;
    memcpy(buffer, path, length + 1);
    return length;
}

HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }

void CoUninitialize() {}

int PlatResidentMemoryKb() {
    // The second number of statm is the resident size in pages. Read with plain calls: no allocation.
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    char text[128];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return -1;
    text[length] = 0;
    char* end = nullptr;
    strtol(text, &end, 10);
    const long pages = strtol(end, &end, 10);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0) return -1;
    // With 4096-byte pages, 2500 pages come to 10000 KiB.
    return static_cast<int>(pages * (pageBytes / 1024));
}
