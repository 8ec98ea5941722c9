// pending: the file layer (ZeFileOpen in write mode replaces a file only once it is complete); until it is
// on main, screenshots are written here with the same rules: user folder, "\" separators, no ".." and no
// absolute names, a temporary file renamed over the old one.
#include "engine/pc/zeshotfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "platform/paths.h"

struct ZeShotFile {
    FILE* stream;
    char path[1024];
    char temporary[1040];
};

namespace {

// The host path of a name inside the user folder; 0 when the name is refused or too long.
int HostPath(const char* name, char* out, int size) {
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':')) return 0;
    int n = snprintf(out, size, "%s/", PlatUserRoot());
    if (n < 0 || n >= size) return 0;
    const char* part = name;
    for (const char* c = name;; ++c) {
        if (*c == '\\' || *c == '/' || *c == 0) {
            int length = (int)(c - part);
            if (length == 2 && part[0] == '.' && part[1] == '.') return 0;
            if (n + length + 1 >= size) return 0;
            memcpy(out + n, part, length);
            n += length;
            if (*c == 0) break;
            out[n++] = '/';
            part = c + 1;
        }
    }
    out[n] = 0;
    return 1;
}

}  // namespace

int ZeShotFileLength(const char* name) {
    char path[1024];
    struct stat info;
    if (!HostPath(name, path, sizeof path) || stat(path, &info) != 0) return 0;
    return info.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)info.st_size;
}

ZeShotFile* ZeShotFileOpen(const char* name) {
    ZeShotFile* file = (ZeShotFile*)ZE_ALLOC((int)sizeof(ZeShotFile));
    if (!file) return nullptr;
    if (!HostPath(name, file->path, sizeof file->path)) {
        ZE_ERROR("ZeShotFileOpen - the name \"%s\" is refused", name ? name : "");
        ZE_FREE(file);
        return nullptr;
    }
    char folder[1024];
    snprintf(folder, sizeof folder, "%s", file->path);
    char* slash = strrchr(folder, '/');
    if (slash) *slash = 0;
    snprintf(file->temporary, sizeof file->temporary, "%s.tmp", file->path);
    file->stream = PlatMakeFolders(folder) ? fopen(file->temporary, "wb") : nullptr;
    if (!file->stream) {
        ZE_FREE(file);
        return nullptr;
    }
    return file;
}

int ZeShotFileWrite(ZeShotFile* file, const void* bytes, int count) {
    return file && count >= 0 && fwrite(bytes, 1, (size_t)count, file->stream) == (size_t)count;
}

int ZeShotFileClose(ZeShotFile* file, int keep) {
    if (!file) return 0;
    int closed = fclose(file->stream) == 0;
    int kept = keep && closed && rename(file->temporary, file->path) == 0;
    if (!kept) remove(file->temporary);
    ZE_FREE(file);
    return kept;
}
