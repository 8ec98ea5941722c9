#include "platform/hostpath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/report.h"

namespace {

enum { HOST_PATH_MAX = 4096, MAX_COMPONENTS = 256 };

// The name split into its components, ".." and "." already applied.
struct RelativeName {
    char text[HOST_PATH_MAX];  // the components, each ended by a zero
    int offsets[MAX_COMPONENTS];
    int count;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Splits name into components; an absolute name, a ".." that leaves the root, or a name too long or
// too deep is refused with a report.
bool Split(const char* name, RelativeName& rel) {
    if (IsSeparator(name[0]) || (isalpha((unsigned char)name[0]) && name[1] == ':')) {
        PLAT_ERROR("PlatPathResolve - absolute name refused: %s", name);
        return false;
    }
    if (strlen(name) >= sizeof rel.text) {
        PLAT_ERROR("PlatPathResolve - name too long: %.64s...", name);
        return false;
    }
    rel.count = 0;
    int used = 0;
    const char* at = name;
    while (*at) {
        while (IsSeparator(*at)) ++at;
        const char* end = at;
        while (*end && !IsSeparator(*end)) ++end;
        int length = (int)(end - at);
        if (length == 0 || (length == 1 && at[0] == '.')) {
            // an empty or "." component names the folder it is in
        } else if (length == 2 && at[0] == '.' && at[1] == '.') {
            if (rel.count == 0) {
                PLAT_ERROR("PlatPathResolve - name leaves its root: %s", name);
                return false;
            }
            used = rel.offsets[--rel.count];
        } else {
            if (rel.count == MAX_COMPONENTS) {
                PLAT_ERROR("PlatPathResolve - name too deep: %.64s...", name);
                return false;
            }
            rel.offsets[rel.count++] = used;
            memcpy(rel.text + used, at, length);
            used += length;
            rel.text[used++] = 0;
        }
        at = end;
    }
    return true;
}

bool Exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

// Looks in folder for an entry whose name matches component in any letter case. When several do, the
// one first in byte order wins, so the answer does not depend on the listing's order.
bool FindIgnoringCase(const char* folder, const char* component, char* found, int foundSize) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    bool any = false;
    while (struct dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component) != 0) continue;
        if (any && strcmp(entry->d_name, found) >= 0) continue;
        if ((int)strlen(entry->d_name) >= foundSize) continue;
        strcpy(found, entry->d_name);
        any = true;
    }
    closedir(dir);
    return any;
}

// Appends "/" + part to path (length *used); false when it does not fit.
bool Append(char* path, int size, int* used, const char* part) {
    int length = (int)strlen(part);
    if (*used + 1 + length >= size) return false;
    path[(*used)++] = '/';
    memcpy(path + *used, part, length + 1);
    *used += length;
    return true;
}

enum class Walk { Found, Missing, TooLong, Failed };

// Builds root + the components in path, matching each component that does not exist as written in
// any letter case. Writing creates missing folders; the last component may then be a new file.
Walk WalkComponents(const char* root, const RelativeName& rel, bool writing, char* path, int size) {
    int used = (int)strlen(root);
    if (used >= size) return Walk::TooLong;
    memcpy(path, root, used + 1);
    // Most names exist as written: one look settles them.
    for (int i = 0; i < rel.count; ++i)
        if (!Append(path, size, &used, rel.text + rel.offsets[i])) return Walk::TooLong;
    if (Exists(path)) return Walk::Found;
    used = (int)strlen(root);
    path[used] = 0;
    bool creating = false;  // below a folder made by this call nothing exists yet
    for (int i = 0; i < rel.count; ++i) {
        const char* component = rel.text + rel.offsets[i];
        int mark = used;
        if (!Append(path, size, &used, component)) return Walk::TooLong;
        if (creating || Exists(path)) {
            if (creating && i + 1 < rel.count && mkdir(path, 0755) != 0) return Walk::Failed;
            continue;
        }
        path[mark] = 0;
        char found[256];
        bool matched = FindIgnoringCase(path, component, found, sizeof found);
        used = mark;
        if (!Append(path, size, &used, matched ? found : component)) return Walk::TooLong;
        if (matched) continue;
        if (!writing) return Walk::Missing;
        if (i + 1 < rel.count) {
            if (mkdir(path, 0755) != 0 && errno != EEXIST) return Walk::Failed;
            creating = true;
        }
    }
    return Walk::Found;
}

}  // namespace

int PlatPathResolve(const char* name, int mode, char* out, int outSize) {
    if (!name || !name[0] || !out || outSize <= 0) {
        PLAT_ERROR("PlatPathResolve - no name given");
        return 0;
    }
    static thread_local RelativeName rel;
    if (!Split(name, rel)) return 0;
    const bool writing = mode == PLAT_PATH_WRITE;
    const char* roots[2] = {PlatUserRoot(), writing ? nullptr : PlatDataRoot()};
    if (writing && !PlatMakeFolders(roots[0])) {
        PLAT_ERROR("PlatPathResolve - cannot create the user folder %s", roots[0]);
        return 0;
    }
    for (const char* root : roots) {
        if (!root) continue;
        switch (WalkComponents(root, rel, writing, out, outSize)) {
            case Walk::Found: return 1;
            case Walk::Missing: break;
            case Walk::TooLong:
                PLAT_ERROR("PlatPathResolve - path too long for %s", name);
                return 0;
            case Walk::Failed:
                PLAT_ERROR("PlatPathResolve - cannot create the folders of %s", out);
                return 0;
        }
    }
    out[0] = 0;
    return 0;
}
