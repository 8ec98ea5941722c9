/*
 * Chooses the implementation an interface runs on by trying table rows in order until one's create
 * returns an object. The headless flag, or the lack of a display, narrows the choice to rows named
 * "null".
 */
#include "platform/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/report.h"

static std::atomic<int> s_headless{0};

void PlatHeadlessSet(int headless) { s_headless = headless ? 1 : 0; }

int PlatHeadless() { return s_headless.load(); }

int PlatDisplayPresent() {
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]) ? 1 : 0;
}

const PlatBackEnd* PlatBackEndChoose(const char* interfaceName, const PlatBackEnd* table, int count, void** ops) {
    *ops = nullptr;
    const bool headless = PlatHeadless() || !PlatDisplayPresent();
    for (int i = 0; i < count; ++i) {
        const PlatBackEnd& row = table[i];
        if (headless && strcmp(row.name, "null") != 0) continue;
        if (row.available && !row.available()) continue;
        // A failed create is not final: the next row is tried, and *ops stays null unless one
        // succeeds.
        if (void* created = row.create()) {
            *ops = created;
            PLAT_TRACE("%s: using the %s back end", interfaceName, row.name);
            return &row;
        }
        PLAT_WARNING("%s: the %s back end failed to start", interfaceName, row.name);
    }
    PLAT_ERROR("%s: no back end could start", interfaceName);
    return nullptr;
}
