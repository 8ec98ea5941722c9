#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/filegap.h"
#include "platform/report.h"

namespace {

std::mutex s_lock;
std::string s_dataRoot;
std::string s_userRoot;
std::string s_cacheRoot;

std::string Trimmed(const char* folder) {
    std::string text = folder ? folder : "";
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The program's folder under an XDG base folder: the variable when it holds an absolute path, else the
// base's usual place under HOME, else the fallback.
std::string XdgRoot(const char* variable, const char* underHome, const char* fallback) {
    const char* xdg = getenv(variable);
    if (xdg && xdg[0] == '/') return Trimmed(xdg) + "/tamoquorvex";
    const char* home = getenv("HOME");
    if (home && home[0]) return Trimmed(home) + underHome + "/tamoquorvex";
    return fallback;
}

std::string DefaultUserRoot() { return XdgRoot("XDG_DATA_HOME", "/.local/share", "."); }

std::string DefaultCacheRoot() { return XdgRoot("XDG_CACHE_HOME", "/.cache", ""); }

}  // namespace

void PlatDataRootSet(const char* folder) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_dataRoot = Trimmed(folder);
}

void PlatUserRootSet(const char* folder) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_userRoot = Trimmed(folder);
}

// The returned texts stay valid until the root is set again, which only start-up and tests do.
const char* PlatDataRoot() {
    std::lock_guard<std::mutex> lock(s_lock);
    // One character appended, not a text assigned: GCC 12 optimizing sees an overlapping copy in the inlined
    // assignment of a literal and stops the -Werror build (-Wrestrict), though the copy cannot overlap.
    if (s_dataRoot.empty()) s_dataRoot.push_back('.');
    return s_dataRoot.c_str();
}

const char* PlatUserRoot() {
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_userRoot.empty()) s_userRoot = DefaultUserRoot();
    return s_userRoot.c_str();
}

void PlatCacheRootSet(const char* folder) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_cacheRoot = Trimmed(folder);
}

std::string PlatCacheRoot() {
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_cacheRoot.empty()) return s_cacheRoot;
    }
    return DefaultCacheRoot();
}

int PlatMakeFolders(const char* folder) {
    if (!folder || !folder[0]) return 0;
    std::string path = folder;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        }
    }
    struct stat info;
    return stat(folder, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

int PlatPathAbsolute(const char* name, char* out, int outSize) {
    if (!name || !name[0] || !out || outSize <= 0) return 0;
    int used = 0;
    if (name[0] != '/') {
        if (!getcwd(out, (size_t)outSize)) {
            if (errno != ERANGE) {
                PLAT_ERROR("PlatPathAbsolute - the current folder cannot be read for \"%s\" (%s)", name,
                           strerror(errno));
                return 0;
            }
            used = outSize;  // the folder alone is too long
        } else {
            used = (int)strlen(out);
            if (used > 1) out[used++] = '/';  // "/" itself ends in one
        }
    }
    const int length = (int)strlen(name);
    if (used + length >= outSize) {
        PLAT_ERROR("PlatPathAbsolute - the path of \"%s\" is longer than %d bytes", name, outSize - 1);
        return 0;
    }
    memcpy(out + used, name, (size_t)length + 1);
    return 1;
}

void PlatRootsReport() {
    const std::string data = PlatDataRoot();
    PLAT_TRACE("data folder: %s", data.c_str());
    PLAT_TRACE("user folder: %s", PlatUserRoot());
    struct stat info;
    if (stat(data.c_str(), &info) != 0)
        PLAT_WARNING("the data folder %s does not exist - no game data can be read from it", data.c_str());
    else if (!S_ISDIR(info.st_mode))
        PLAT_WARNING("the data folder %s is not a folder - no game data can be read from it", data.c_str());
}

int PlatUserRootWritable(std::string* reason) {
    const std::string root = PlatUserRoot();
    if (!PlatMakeFolders(root.c_str())) {
        const int error = errno;
        struct stat info;
        if (stat(root.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            *reason = "it is not a folder";
        else
            *reason = std::string("it cannot be made: ") + strerror(error);
        return 0;
    }
    // A file made and removed again: permissions alone do not tell (a read-only file system, or root).
    std::string probe = root + "/.write-test-XXXXXX";
    const int file = mkstemp(probe.data());
    if (file < 0) {
        *reason = strerror(errno);
        return 0;
    }
    close(file);
    unlink(probe.c_str());
    return 1;
}

namespace {

std::atomic<PlatFileGapHook> s_gapHook{nullptr};

}  // namespace

void PlatFileGapHookSet(PlatFileGapHook hook) { s_gapHook.store(hook); }

void PlatFileGapReached(PlatFileGap gap, const char* path) {
    if (const PlatFileGapHook hook = s_gapHook.load(std::memory_order_relaxed)) hook(gap, path);
}

namespace {

// Closes file, keeping errno for the caller.
PlatOpenResult OpenFailed(int file) {
    const int error = errno;
    close(file);
    errno = error;
    return PLAT_OPEN_FAILED;
}

// Opens the file that path names now: what is there is looked at first (an O_PATH open, which runs no
// device's open and connects to no pipe), and only a regular file is opened for real. With O_CREAT, a
// missing file is made (never through a link). -> PLAT_OPEN_DONE with *file open (not blocking yet).
PlatOpenResult OpenLookedAt(const char* path, int flags, int* file) {
    const int mode = (flags & ~(O_TRUNC | O_CREAT)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Twice at most: a file made by another between a look that found nothing and the making of a new one
    // is looked at again.
    for (int tries = 0; tries < 2; ++tries) {
        const int look = open(path, O_PATH | O_CLOEXEC);
        if (look >= 0) {
            struct stat info;
            const int looked = fstat(look, &info);
            close(look);
            if (looked != 0) return PLAT_OPEN_FAILED;
            if (!S_ISREG(info.st_mode)) return PLAT_OPEN_NOT_REGULAR;
            PlatFileGapReached(PLAT_GAP_OPEN_LOOKED, path);
            *file = open(path, mode);
            return *file >= 0 ? PLAT_OPEN_DONE : PLAT_OPEN_FAILED;
        }
        const int error = errno;
        struct stat link;
        // A link that leads nowhere (or round in a loop) is not followed: its target is not made.
        if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) return PLAT_OPEN_NOT_REGULAR;
        errno = error;
        if (error != ENOENT || !(flags & O_CREAT)) return PLAT_OPEN_FAILED;
        *file = open(path, mode | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (*file >= 0) return PLAT_OPEN_DONE;
        if (errno != EEXIST) return PLAT_OPEN_FAILED;
    }
    return PLAT_OPEN_FAILED;
}

}  // namespace

PlatOpenResult PlatOpenRegular(const char* path, int flags, int* descriptor) {
    *descriptor = -1;
    if (!path) {
        errno = EINVAL;
        return PLAT_OPEN_FAILED;
    }
    int file = -1;
    const PlatOpenResult opened = OpenLookedAt(path, flags, &file);
    if (opened != PLAT_OPEN_DONE) return opened;
    // What the look saw may have been swapped for something else before the open: the open did not block,
    // and what it opened is looked at again before anything is done to it.
    struct stat info;
    if (fstat(file, &info) != 0) return OpenFailed(file);
    if (!S_ISREG(info.st_mode)) {
        close(file);
        return PLAT_OPEN_NOT_REGULAR;
    }
    const int status = fcntl(file, F_GETFL);
    if (status == -1 || fcntl(file, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        ((flags & O_TRUNC) && ftruncate(file, 0) != 0))
        return OpenFailed(file);
    *descriptor = file;
    return PLAT_OPEN_DONE;
}

const char* PlatFileKind(const char* path) {
    struct stat info;
    if (!path || lstat(path, &info) != 0) return "not a regular file";
    if (S_ISLNK(info.st_mode) && stat(path, &info) != 0) return "a link that leads nowhere";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a regular file";
}

PlatReadResult PlatReadRegularFile(const char* path, size_t maxBytes, std::string* text) {
    text->clear();
    int file = -1;
    switch (PlatOpenRegular(path, O_RDONLY, &file)) {
        case PLAT_OPEN_DONE: break;
        case PLAT_OPEN_FAILED: return PLAT_READ_MISSING;
        case PLAT_OPEN_NOT_REGULAR: return PLAT_READ_NOT_REGULAR;
    }
    struct stat info;
    if (fstat(file, &info) != 0 || (uint64_t)info.st_size > maxBytes) {
        close(file);
        return PLAT_READ_NOT_REGULAR;
    }
    // Room for the size the look gave and one byte more, which tells a file that grew since the look; a
    // file that did is read on in larger steps, up to one byte past the limit.
    text->resize(std::min<uint64_t>((uint64_t)info.st_size, maxBytes) + 1);
    size_t used = 0;
    bool failed = false;
    for (;;) {
        if (used == text->size()) {
            if (used > maxBytes) break;
            text->resize(std::min(2 * used, maxBytes + 1));
        }
        const ssize_t got = read(file, &(*text)[used], text->size() - used);
        if (got > 0) {
            used += (size_t)got;
        } else if (got == 0 || errno != EINTR) {
            failed = got < 0;
            break;
        }
    }
    close(file);
    if (failed || used > maxBytes) {
        text->clear();
        return PLAT_READ_FAILED;
    }
    text->resize(used);
    return PLAT_READ_OK;
}
