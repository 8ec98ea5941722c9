#include "platform/sys/shared_library.h"

#include <dlfcn.h>

#include "platform/report.h"

int PlatSharedLibraryOpen(PlatSharedLibrary* library) {
    if (library->handle) return 1;
    // Bound at once and kept to itself: a missing symbol shows here, not at a later call, and the
    // library's names do not resolve another library's.
    library->handle = dlopen(library->file, RTLD_NOW | RTLD_LOCAL);
    if (library->handle) return 1;
    const char* why = dlerror();
    PLAT_ERROR("%s: cannot open %s (%s); %s", library->user, library->file, why ? why : "not found",
               library->consequence);
    return 0;
}

void* PlatSharedLibraryAddress(const PlatSharedLibrary& library, const char* function) {
    void* address = library.handle ? dlsym(library.handle, function) : nullptr;
    if (!address) PLAT_ERROR("%s: %s has no %s; %s", library.user, library.file, function, library.consequence);
    return address;
}
