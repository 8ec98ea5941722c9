#include "platform/filereplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/filegap.h"
#include "platform/report.h"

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

const char kTemporaryMark[] = ".tmp-";
enum { TEMPORARY_UNIQUE_CHARS = 6, TEMPORARY_TRIES = 100 };

// Splits path into its folder (written to folder) and its name (returned). -> null when the folder does
// not fit.
const char* SplitFolder(const char* path, char* folder, size_t size) {
    const char* slash = strrchr(path, '/');
    if (!slash) {
        snprintf(folder, size, ".");
        return path;
    }
    if (slash == path) {
        snprintf(folder, size, "/");
        return slash + 1;
    }
    if (static_cast<size_t>(slash - path) >= size) return nullptr;
    snprintf(folder, size, "%.*s", static_cast<int>(slash - path), path);
    return slash + 1;
}

bool IsTemporaryOf(const char* name, const char* base, size_t baseLength) {
    const size_t markLength = sizeof kTemporaryMark - 1;
    if (strncmp(name, base, baseLength) != 0 || strncmp(name + baseLength, kTemporaryMark, markLength) != 0)
        return false;
    const char* unique = name + baseLength + markLength;
    for (int i = 0; i < TEMPORARY_UNIQUE_CHARS; ++i)
        if (!isalnum(static_cast<unsigned char>(unique[i]))) return false;
    return unique[TEMPORARY_UNIQUE_CHARS] == 0;
}

// Removes the temporaries of path that replacing writes killed before their end left behind: regular
// files of the temporaries' names that no write holds locked. A file system without locks keeps them. A
// temporary is removed only while this sweep holds its lock and its name still leads to the file locked;
// a write that made its temporary but has not locked it yet sees at its lock that the name is gone, and
// makes another (TakeTemporary).
void RemoveKilledTemporaries(const char* path) {
    char folder[PLAT_REPLACE_PATH_SIZE];
    const char* base = SplitFolder(path, folder, sizeof folder);
    DIR* search = base ? opendir(folder) : nullptr;
    if (!search) return;
    const size_t baseLength = strlen(base);
    while (const dirent* entry = readdir(search)) {
        if (!IsTemporaryOf(entry->d_name, base, baseLength)) continue;
        char candidate[PLAT_REPLACE_PATH_SIZE];
        if (snprintf(candidate, sizeof candidate, "%s/%s", folder, entry->d_name) >= (int)sizeof candidate) continue;
        const int file = open(candidate, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat info, named;
        if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0) {
            PlatFileGapReached(PLAT_GAP_SWEEP_LOCKED, candidate);
            // Since the open, another sweep may have removed the file and a live write made its temporary
            // under the same name: only the file this sweep holds locked is removed.
            if (lstat(candidate, &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino &&
                unlink(candidate) == 0)
                PLAT_TRACE("PlatReplaceBegin - removed %s, left by a write that did not end", candidate);
        }
        close(file);
    }
    closedir(search);
}

// Six letters or digits for a temporary's name.
void UniqueChars(char* out) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> s_counter{0};
    unsigned char bytes[TEMPORARY_UNIQUE_CHARS];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned mix = static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(getpid()) << 16) ^
                       (s_counter.fetch_add(1) * 2654435761u);
        for (unsigned char& byte : bytes) {
            mix = mix * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(mix >> 16);
        }
    }
    for (int i = 0; i < TEMPORARY_UNIQUE_CHARS; ++i) out[i] = kChars[bytes[i] % (sizeof kChars - 1)];
}

// Makes a new temporary at temporary (its six unique letters, at unique, chosen anew at each try) and
// takes its lock, which keeps the sweeps of other writes away from it, in this program or another. A sweep
// may come between the making and the lock: a temporary that a sweep holds locked by then, or has removed
// already, is given up (the sweep removes it) and another made. -> the descriptor, or -1 with errno set.
int TakeTemporary(char* temporary, char* unique) {
    for (int tries = 0; tries < TEMPORARY_TRIES; ++tries) {
        UniqueChars(unique);
        // 0666: the umask takes off what the user keeps from others, as for every file the program makes.
        const int file = open(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Where the file system has no locks, the sweeps cannot take one either and leave every temporary
        // alone: the write goes on without.
        if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(file);
            continue;
        }
        struct stat info;
        if (fstat(file, &info) == 0 && info.st_nlink == 0) {
            close(file);
            continue;
        }
        return file;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

const PlatFileCalls PlatHostFileCalls = {fsync, HostRename, HostSyncFolder};

void PlatFileCallsSet(const PlatFileCalls* calls) { s_calls.store(calls ? calls : &PlatHostFileCalls); }

PlatReplaceResult PlatReplaceBegin(const char* path, PlatReplacing* replacing) {
    replacing->stream = nullptr;
    replacing->path[0] = replacing->temporary[0] = 0;
    if (!path || !path[0]) {
        errno = EINVAL;
        return PLAT_REPLACE_NO_TEMPORARY;
    }
    // A link is written through: its target is replaced and the link stays. One that leads nowhere (or
    // round in a loop) is refused, as anything else that is not a regular file.
    struct stat old;
    const bool exists = lstat(path, &old) == 0;
    char* target = nullptr;
    if (exists && S_ISLNK(old.st_mode)) {
        target = realpath(path, nullptr);
        if (!target || stat(target, &old) != 0) {
            free(target);
            return PLAT_REPLACE_NOT_REGULAR;
        }
        path = target;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        free(target);
        return PLAT_REPLACE_NOT_REGULAR;
    }
    const size_t length = strlen(path);
    if (length + sizeof kTemporaryMark + TEMPORARY_UNIQUE_CHARS > sizeof replacing->temporary) {
        free(target);
        errno = ENAMETOOLONG;
        return PLAT_REPLACE_NO_TEMPORARY;
    }
    memcpy(replacing->path, path, length + 1);
    memcpy(replacing->temporary, path, length);
    free(target);
    memcpy(replacing->temporary + length, kTemporaryMark, sizeof kTemporaryMark - 1);
    char* unique = replacing->temporary + length + sizeof kTemporaryMark - 1;
    unique[TEMPORARY_UNIQUE_CHARS] = 0;
    RemoveKilledTemporaries(replacing->path);
    const int file = TakeTemporary(replacing->temporary, unique);
    if (file < 0) {
        replacing->temporary[0] = 0;
        return PLAT_REPLACE_NO_TEMPORARY;
    }
    // The file replaced keeps its permissions (a save the player made private stays private); a new one
    // has 0666 less the umask, as every file the program makes. They are set before a byte is written.
    if (!exists || fchmod(file, old.st_mode & 0777) == 0) replacing->stream = fdopen(file, "wb");
    if (!replacing->stream) {
        const int error = errno;
        unlink(replacing->temporary);
        close(file);
        replacing->temporary[0] = 0;
        errno = error;
        return PLAT_REPLACE_NO_TEMPORARY;
    }
    return PLAT_REPLACED;
}

PlatReplaceResult PlatReplaceEnd(PlatReplacing* replacing, int keep) {
    FILE* stream = replacing->stream;
    replacing->stream = nullptr;
    if (!stream) {
        errno = EBADF;
        return PLAT_REPLACE_NOT_WRITTEN;
    }
    const PlatFileCalls* calls = s_calls.load();
    int failure = 0;  // errno of the step that failed
    errno = 0;
    if (!keep)
        failure = ECANCELED;
    else if (fflush(stream) != 0 || ferror(stream))
        failure = errno ? errno : EIO;
    else if (calls->syncFile(fileno(stream)) != 0)
        failure = errno;
    // Renamed (or removed) while the stream still holds its lock, so that no sweep can take the temporary
    // between its close and its rename. The bytes are synced: the close cannot lose them any more.
    else if (calls->rename(replacing->temporary, replacing->path) != 0)
        failure = errno;
    if (failure) unlink(replacing->temporary);
    fclose(stream);
    if (failure) {
        errno = failure;
        return PLAT_REPLACE_NOT_WRITTEN;
    }
    char folder[PLAT_REPLACE_PATH_SIZE];
    SplitFolder(replacing->path, folder, sizeof folder);  // the temporary's, which is longer, fitted
    return calls->syncFolder(folder) == 0 ? PLAT_REPLACED : PLAT_REPLACE_NOT_SYNCED;
}

PlatReplaceResult PlatReplaceFileText(const char* path, const std::string& text, int* error) {
    PlatReplacing replacing;
    PlatReplaceResult result = PlatReplaceBegin(path, &replacing);
    if (result == PLAT_REPLACED) {
        // A short write shows in the stream's error flag, which the end checks.
        if (!text.empty()) fwrite(text.data(), 1, text.size(), replacing.stream);
        result = PlatReplaceEnd(&replacing, 1);
    }
    if (error) *error = result == PLAT_REPLACED || result == PLAT_REPLACE_NOT_REGULAR ? 0 : errno;
    return result;
}

const char* PlatReplaceResultText(PlatReplaceResult result) {
    switch (result) {
        case PLAT_REPLACED: return "is replaced";
        case PLAT_REPLACE_NOT_REGULAR: return "is not a regular file; it is left as it is";
        case PLAT_REPLACE_NO_TEMPORARY: return "cannot get a temporary file beside it; the old file is kept";
        case PLAT_REPLACE_NOT_WRITTEN: return "was not written whole; the old file is kept";
        case PLAT_REPLACE_NOT_SYNCED: return "is written, but its folder cannot be synced: a power cut may still lose it";
    }
    return "?";
}
