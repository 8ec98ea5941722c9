/*
 * Looks a file up on every call but reports its name only once, whichever caller asks, with a lock
 * around the shared list of names.
 */
#include "engine/core/zepending.h"

#include <mutex>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

int ZePendingLoadReport(const char* caller, const char* name) {
    enum { REMEMBERED = 64 };
    static std::mutex lock;
    static std::string reported[REMEMBERED];
    static int count;
    const int exists = ZeFileExists(name);
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < count; ++i)
            if (reported[i] == name) return exists;
        // With 64 names held, a new one is not stored, so it is reported on every call.
        if (count < REMEMBERED) reported[count++] = name;
    }
    if (exists) ZE_TRACE("%s - \"%s\" is there, but reading it is not built yet", caller, name);
    else ZE_WARNING("%s - cannot open \"%s\"", caller, name);
    return exists;
}
