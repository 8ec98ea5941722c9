// The registry stand-in: a small key/value text file, "registry.txt" in the user folder
// (platform/paths.h), read-only for the program. Its layout:
//
//   [HKEY_CLASSES_ROOT\TAMOQuorvex]
//   LanguageVal=dword:0000040c
//   SomeText="a string value"
//
// A key opens when the file has its section. Lines that do not parse are skipped. Only a regular file of
// at most 64 KiB is read, and a line of more than 511 characters is skipped whole (both reported).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

struct PlatRegKey;
typedef PlatRegKey* HKEY;
typedef uint32_t REGSAM;

// The predefined root keys keep their numbers.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

enum : LONG {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_INVALID_HANDLE = 6,
    ERROR_MORE_DATA = 234,
};

enum : DWORD {
    REG_SZ = 1,
    REG_DWORD = 4,
    KEY_READ = 0x20019,
};

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Copies the value's data; size is the buffer's size on entry and the data's size on return.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, uint8_t* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// The file's path in the user folder (tests write it).
const char* PlatRegistryFileName();
