// The registry stand-in: a small key/value text file, "registry.txt" in the user folder
// (platform/paths.h). Its layout:
//
//   [HKEY_CLASSES_ROOT\TAMOQuorvex]
//   LanguageVal=dword:0000040c
//   SomeText="a string value"
//
// A key opens when the file has its section. Lines that do not parse are skipped. Only a regular file of
// at most 64 KiB is read, and a line of more than 511 characters is skipped whole (both reported).
// Setting a value rewrites the file through a replacing write (a temporary beside it, flushed, synced and
// renamed over it), keeping every other line as it was.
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
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,
};

enum : DWORD {
    REG_SZ = 1,
    REG_DWORD = 4,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Copies the value's data; size is the buffer's size on entry and the data's size on return.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, uint8_t* data, DWORD* size);
LONG RegCloseKey(HKEY key);
// Opens a key, whether or not the file holds its section yet (the first value set writes the section);
// disposition, when given, says which. className and security are not used.
LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD reserved, char* className, DWORD options, REGSAM access,
                     void* security, HKEY* result, DWORD* disposition);
// Sets a 32-bit number (REG_DWORD, size 4; other types are refused with ERROR_INVALID_PARAMETER): the
// value's line is replaced, or added at the end of its section, or the section is added at the file's end.
// A file that cannot be read whole or written is reported and left as it was (ERROR_ACCESS_DENIED).
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const uint8_t* data, DWORD size);

// The file's path in the user folder (tests write it).
const char* PlatRegistryFileName();
