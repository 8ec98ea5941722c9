#include "engine/core/zemissing.h"

#include <mutex>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

namespace {
enum { REMEMBERED = 256 };
std::mutex s_lock;
std::string s_reported[REMEMBERED];
int s_count;

// 1 the first time the name is asked about (it is remembered then), 0 after. Past the list's room every
// name counts as new, so a report may repeat but is never lost.
int FirstTime(const char* name) {
    std::lock_guard<std::mutex> guard(s_lock);
    for (int i = 0; i < s_count; ++i)
        if (s_reported[i] == name) return 0;
    if (s_count < REMEMBERED) s_reported[s_count++] = name;
    return 1;
}
}  // namespace

// A host file, or a member of the data archive when one is set.
int ZeDataFileFound(const char* name) {
    if (!name) return 0;
    if (ZeFileExists(name)) return 1;
    if (!ZeFileDataArchive()) return 0;
    const ZeFileHandle handle = ZeFileOpen(name, ZE_FILE_READ);
    if (handle) ZeFileClose(handle);
    return handle != 0;
}

int ZeMissingFileReport(const char* caller, const char* name, ZeMissingReport kind) {
    if (!name) return 0;
    if (ZeDataFileFound(name)) return 1;
    if (FirstTime(name)) {
        if (kind == ZE_MISSING_WARNING)
            ZE_WARNING("%s - cannot open \"%s\"", caller, name);
        else
            ZE_TRACE("%s - cannot open \"%s\"", caller, name);
    }
    return 0;
}

void ZeReportedFilesForget() {
    std::lock_guard<std::mutex> guard(s_lock);
    for (int i = 0; i < s_count; ++i) s_reported[i].clear();
    s_count = 0;
}
