// The small value types of the original platform's interfaces that several stand-ins share: integer
// widths, result codes, rectangles and four-character codes. Pointer-sized handles and window types
// belong to the stand-in that owns them.
#pragma once

#include <cstdint>

#include "platform/threads.h"  // BOOL, DWORD, HANDLE

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef float FLOAT;

// A result code: negative is failure, 0 and positive values are success.
typedef int32_t HRESULT;

#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)

// Failure codes outside any one interface's family.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = (HRESULT)0x80004001u;
constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;
constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057u;

struct RECT {
    LONG left, top, right, bottom;
};
static_assert(sizeof(RECT) == 16, "RECT is four 32-bit edges");

struct POINT {
    LONG x, y;
};

// Four characters packed lowest byte first, as tags are stored in files.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
    return (DWORD)(BYTE)a | ((DWORD)(BYTE)b << 8) | ((DWORD)(BYTE)c << 16) | ((DWORD)(BYTE)d << 24);
}
