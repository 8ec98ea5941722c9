#include "platform/filereplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

int HostSyncFolder(const char* folder) {
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    int result = fsync(descriptor);
    // A file system that cannot sync a folder says EINVAL: nothing more can be done there.
    if (result != 0 && errno == EINVAL) result = 0;
    const int error = errno;
    close(descriptor);
    errno = error;
    return result;
}

int HostRename(const char* from, const char* to) { return rename(from, to); }

std::atomic<const PlatFileCalls*> s_calls{&PlatHostFileCalls};

enum { FOLDER_SIZE = 1024 };

}  // namespace

const PlatFileCalls PlatHostFileCalls = {fsync, HostRename, HostSyncFolder};

void PlatFileCallsSet(const PlatFileCalls* calls) { s_calls.store(calls ? calls : &PlatHostFileCalls); }

int PlatFileSync(int descriptor) { return s_calls.load()->syncFile(descriptor); }

int PlatFileReplace(const char* temporary, const char* final) {
    const PlatFileCalls* calls = s_calls.load();
    if (calls->rename(temporary, final) != 0) return PLAT_REPLACE_NOT_RENAMED;
    char folder[FOLDER_SIZE];
    const char* slash = strrchr(final, '/');
    if (!slash) {
        strcpy(folder, ".");
    } else if (slash == final) {
        strcpy(folder, "/");
    } else if (static_cast<size_t>(slash - final) < sizeof folder) {
        snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - final), final);
    } else {
        errno = ENAMETOOLONG;
        return PLAT_REPLACE_NOT_SYNCED;
    }
    return calls->syncFolder(folder) == 0 ? PLAT_REPLACE_DONE : PLAT_REPLACE_NOT_SYNCED;
}

PlatTextReplaceResult PlatReplaceFileText(const char* path, const std::string& text, int* error) {
    std::string temporary = std::string(path) + ".tmp-XXXXXX";
    const int file = mkstemp(temporary.data());
    if (file < 0) {
        if (error) *error = errno;
        return PLAT_TEXT_NO_TEMPORARY;
    }
    int failure = 0;  // errno of the step that failed
    for (size_t done = 0; !failure && done < text.size();) {
        const ssize_t count = write(file, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) failure = count < 0 ? errno : EIO;
        else done += static_cast<size_t>(count);
    }
    if (!failure && PlatFileSync(file) != 0) failure = errno;
    if (close(file) != 0 && !failure) failure = errno;
    if (!failure) {
        const int replaced = PlatFileReplace(temporary.c_str(), path);
        if (replaced == PLAT_REPLACE_DONE) return PLAT_TEXT_REPLACED;
        if (error) *error = errno;
        if (replaced == PLAT_REPLACE_NOT_SYNCED) return PLAT_TEXT_NOT_SYNCED;
        failure = errno;
    }
    if (error) *error = failure;
    unlink(temporary.c_str());
    return PLAT_TEXT_NOT_WRITTEN;
}
