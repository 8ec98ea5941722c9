// Bindings files ("controls.txt") from the fuzzer's bytes: a text the reader takes gives two maps of codes
// the input layer can decode and the screen can name; a refused one leaves the maps as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "frontend/menus/controlmaps.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2 * CONTROLS_FILE_MAX) return 0;
    ZeControlMap maps[2];
    memset(maps, 0x5A, sizeof maps);
    ZeControlMap before[2];
    memcpy(before, maps, sizeof maps);
    char error[CONTROLS_ERROR_SIZE];
    const int read = ControlMapsParse(reinterpret_cast<const char*>(data), static_cast<int>(size), maps, error, sizeof error);
    if (!read) {
        if (memcmp(maps, before, sizeof maps) != 0 || !memchr(error, 0, sizeof error)) abort();
        return 0;
    }
    for (const ZeControlMap& map : maps)
        for (int32_t code : map.code) {
            if (!ControlCodeValid(code)) abort();
            const char* name = ControlBindingName(code);
            if (!name || !name[0]) abort();
        }
    // What the reader takes, the writer gives back the same.
    char text[CONTROLS_FILE_MAX];
    const int length = ControlMapsFormat(maps, text, sizeof text);
    ZeControlMap again[2];
    if (length <= 0 || !ControlMapsParse(text, length, again, error, sizeof error) ||
        memcmp(again, maps, sizeof maps) != 0)
        abort();
    return 0;
}
