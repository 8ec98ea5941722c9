// The one back-end chooser of the stand-in layer (see platform/backend.h for the order it keeps).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/report.h"
#include "platform/sys/backend_table.h"

namespace {

// Chooses, starts and remembers one back end for each interface, using the interface number as the
// index into the tables, the selections and the used names. PlatBackEndSelect only stores a row.
// PlatBackEndStart later hands that row's name to PlatBackEndStartFrom, which weighs it against
// the headless switch, the environment and the display, then runs the chosen row's create. The
// name of the row that started is kept for PlatBackEndName. The entries must stand in the order of
// PlatInterface's values.
const PlatBackEndTable* const kTables[PLAT_INTERFACE_COUNT] = {
    &PlatWindowBackEnds, &PlatD3DBackEnds, &PlatSoundBackEnds, &PlatInputBackEnds, &PlatVideoBackEnds,
};

std::atomic<int> s_headless{0};
std::atomic<const PlatBackEnd*> s_selected[PLAT_INTERFACE_COUNT];  // named by call; null for the automatic choice
std::atomic<const char*> s_used[PLAT_INTERFACE_COUNT];             // the row name of the last start, or null

bool Known(PlatInterface which, const char* operation) {
    if (which >= 0 && which < PLAT_INTERFACE_COUNT) return true;
    PLAT_ERROR("%s - there is no interface %d", operation, static_cast<int>(which));
    return false;
}

const PlatBackEnd* Find(const PlatBackEndTable& table, const char* name) {
    for (int i = 0; i < table.count; ++i)
        if (strcmp(table.rows[i].name, name) == 0) return &table.rows[i];
    return nullptr;
}

bool Available(const PlatBackEnd& row) { return !row.available || row.available(); }

// "sdl, null": the names a report offers in place of a wrong one.
void ListNames(const PlatBackEndTable& table, char* out, size_t size) {
    out[0] = 0;
    size_t used = 0;
    for (int i = 0; i < table.count && used < size; ++i) {
        const int written = snprintf(out + used, size - used, "%s%s", i ? ", " : "", table.rows[i].name);
        if (written < 0) break;
        // snprintf returns the length it wanted, not what fitted, so a cut name pushes used to
        // size or past it. The loop condition then stops before size - used could wrap: with size
        // 128 and used 120, a 10-character piece gives 130 and ends the list, still
        // zero-terminated.
        used += static_cast<size_t>(written);
    }
}

// A back end named by call or by the environment: it runs, or the start fails.
const PlatBackEnd* StartNamed(const PlatBackEndTable& table, const PlatBackEnd& row, const char* namedBy,
                              void** created) {
    if (!Available(row)) {
        PLAT_ERROR("%s: the %s back end named by %s cannot run here", table.interfaceName, row.name, namedBy);
        return nullptr;
    }
    *created = row.create();
    if (!*created) {
        PLAT_ERROR("%s: the %s back end named by %s failed to start", table.interfaceName, row.name, namedBy);
        return nullptr;
    }
    return &row;
}

}  // namespace

void PlatHeadlessSet(int headless) { s_headless = headless ? 1 : 0; }

int PlatHeadless() { return s_headless.load(); }

int PlatDisplayPresent() {
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset. The test looks only at the environment;
    // it does not try to connect to a display.
    return (x11 && x11[0]) || (wayland && wayland[0]) ? 1 : 0;
}

int PlatUnattended() {
    const char* unattended = getenv("ZE_UNATTENDED");
    // Only unset, empty and exactly "0" mean attended; "00" or "no" counts as unattended.
    return unattended && unattended[0] && strcmp(unattended, "0") != 0 ? 1 : 0;
}

const PlatBackEnd* PlatBackEndStartFrom(const PlatBackEndTable& table, const char* selected, void** created) {
    *created = nullptr;
    // A name given by call outranks even the headless switch, and a wrong one fails the start
    // instead of falling back.
    if (selected && selected[0]) {
        const PlatBackEnd* row = Find(table, selected);
        if (row) return StartNamed(table, *row, "the program", created);
        PLAT_ERROR("%s: there is no back end named \"%s\"", table.interfaceName, selected);
        return nullptr;
    }
    const bool headless = PlatHeadless() != 0;
    // Headless skips the environment variable altogether, so a back end named there cannot
    // override it.
    if (!headless) {
        const char* named = getenv(table.variable);
        if (named && named[0]) {
            if (const PlatBackEnd* row = Find(table, named)) return StartNamed(table, *row, table.variable, created);
            char names[128];
            ListNames(table, names, sizeof names);
            PLAT_WARNING("%s: %s names no back end \"%s\" (there are: %s); the default order is used",
                         table.interfaceName, table.variable, named, names);
        }
    }
    // Without a display the automatic choice is narrowed to the "null" row. A back end named by
    // the environment has already returned above, so it is tried even then.
    const bool nullOnly = headless || !PlatDisplayPresent();
    for (int i = 0; i < table.count; ++i) {
        const PlatBackEnd& row = table.rows[i];
        if (nullOnly && strcmp(row.name, "null") != 0) continue;
        if (!Available(row)) continue;
        // With rows "sdl, null" and a display, a failed sdl create is reported and null is tried
        // next. Each failure stores null, so created is null when the loop runs out.
        if ((*created = row.create()) != nullptr) return &row;
        PLAT_WARNING("%s: the %s back end failed to start", table.interfaceName, row.name);
    }
    PLAT_ERROR("%s: no back end could start", table.interfaceName);
    return nullptr;
}

void* PlatBackEndStart(PlatInterface which) {
    if (!Known(which, "PlatBackEndStart")) return nullptr;
    const PlatBackEnd* selected = s_selected[which].load();
    void* created = nullptr;
    const PlatBackEndTable& table = *kTables[which];
    const PlatBackEnd* row = PlatBackEndStartFrom(table, selected ? selected->name : nullptr, &created);
    // The log names the back end at the first start and whenever it changes (a movie open is a start).
    const char* previous = s_used[which].exchange(row ? row->name : nullptr);
    // The names are compared by address, which is enough because both come from rows of the same
    // table.
    if (row && row->name != previous) PLAT_TRACE("%s: using the %s back end", table.interfaceName, row->name);
    return created;
}

int PlatBackEndSelect(PlatInterface which, const char* name) {
    if (!Known(which, "PlatBackEndSelect")) return 0;
    const PlatBackEndTable& table = *kTables[which];
    // A null or empty name returns the interface to the automatic choice.
    if (!name || !name[0]) {
        s_selected[which] = nullptr;
        return 1;
    }
    const PlatBackEnd* row = Find(table, name);
    if (!row) {
        char names[128];
        ListNames(table, names, sizeof names);
        PLAT_ERROR("PlatBackEndSelect - %s: there is no back end named \"%s\" (there are: %s)", table.interfaceName,
                   name, names);
        return 0;
    }
    // A refused name leaves the earlier selection in place. StartNamed asks again at the start, as
    // the answer may have changed by then.
    if (!Available(*row)) {
        PLAT_ERROR("PlatBackEndSelect - %s: the %s back end cannot run here", table.interfaceName, name);
        return 0;
    }
    // Takes effect at the next PlatBackEndStart; a back end already running is not touched.
    s_selected[which] = row;
    return 1;
}

// Gives "" for an unknown interface, before the first start and after a failed one, so callers
// never get null.
const char* PlatBackEndName(PlatInterface which) {
    if (which < 0 || which >= PLAT_INTERFACE_COUNT) return "";
    const char* used = s_used[which].load();
    return used ? used : "";
}

const char* PlatBackEndVariable(PlatInterface which) {
    return which >= 0 && which < PLAT_INTERFACE_COUNT ? kTables[which]->variable : "";
}
