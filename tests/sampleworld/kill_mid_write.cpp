// Preloaded into a child program by the killed-save test: the first write into the file named by
// ZE_KILL_WRITING, or into a replacing write's temporary of it ("<name>.tmp-XXXXXX" beside it), puts half of its
// bytes on disk and kills the program there, as a kill in the middle of a save would. Every other write passes
// on to the next definition of fwrite.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using FwriteFunction = size_t (*)(const void*, size_t, size_t, FILE*);

// Whether the stream writes the named file or a temporary of it.
bool Writes(FILE* stream, const char* name) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = 0;
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    const size_t nameLength = std::strlen(name);
    return std::strncmp(base, name, nameLength) == 0 &&
           (base[nameLength] == 0 || std::strncmp(base + nameLength, ".tmp-", 5) == 0);
}

}  // namespace

extern "C" size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    static const FwriteFunction next = reinterpret_cast<FwriteFunction>(dlsym(RTLD_NEXT, "fwrite"));
    const char* name = std::getenv("ZE_KILL_WRITING");
    if (name && name[0] && Writes(stream, name)) {
        next(buffer, 1, size * count / 2, stream);
        std::fflush(stream);
        kill(getpid(), SIGKILL);
    }
    return next(buffer, size, count, stream);
}
