// Language text files from the fuzzer's bytes, loaded into a small share of texts: every entry of the text
// table afterwards is null or a text ended inside the share, and every save-menu message is either its
// built-in or a loaded text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "frontend/menus/apisave.h"
#include "frontend/text/gametext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

namespace {

bool InsideShare(const char* text, const uint8_t* share, size_t size) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text);
    if (at < share || at >= share + size) return false;
    return memchr(at, 0, share + size - at) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t share[300];
    uint8_t* cursor = share;
    GameTextLoadMemory(data, static_cast<int>(size), "fuzz", &cursor, share + sizeof share);
    if (cursor < share || cursor > share + sizeof share) abort();
    for (const char* text : GameTextTable)
        if (text && !InsideShare(text, share, sizeof share)) abort();
    for (const char* text : SaveMenuMessageTable)
        if (!text || (!InsideShare(text, share, sizeof share) && strlen(text) > 200)) abort();
    return 0;
}
