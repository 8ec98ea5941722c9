#include "platform/hostpath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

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

// A folder's entry names as listed, kept while the folder shows no change. Every read of a data file
// looks first in the user root, which does not hold it: without the kept listing each such open would
// list the user root again.
struct FolderListing {
    std::string folder;
    struct stat state;  // the folder as it was just before it was listed
    std::vector<std::string> names;
};

enum { LISTINGS_KEPT = 8 };

std::mutex s_listingLock;
FolderListing s_listings[LISTINGS_KEPT];
int s_listingNext;

int64_t Nanoseconds(const timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

// Any entry added, removed or renamed changes the folder's modification and change times.
bool Unchanged(const struct stat& was, const struct stat& now) {
    return was.st_dev == now.st_dev && was.st_ino == now.st_ino &&
           Nanoseconds(was.st_mtim) == Nanoseconds(now.st_mtim) && Nanoseconds(was.st_ctim) == Nanoseconds(now.st_ctim);
}

// A folder's times advance in ticks of the file system's clock: a change made in the tick of the last
// one would leave them as they are. A listing is kept only when the last change lies well before the
// listing began: a tick is at most 100 ms on a clock with fine times, up to 2 s where the times hold
// whole seconds only.
bool Settled(const struct stat& folder, const timespec& listedFrom) {
    const bool wholeSeconds = folder.st_mtim.tv_nsec == 0 && folder.st_ctim.tv_nsec == 0;
    const int64_t margin = wholeSeconds ? int64_t(2000000000) : int64_t(100000000);
    const int64_t lastChange = std::max(Nanoseconds(folder.st_mtim), Nanoseconds(folder.st_ctim));
    return Nanoseconds(listedFrom) - lastChange > margin;
}

// The entry of names matching component in any letter case into found. When several do, the one first
// in byte order wins, so the answer does not depend on the listing's order.
bool MatchIgnoringCase(const std::vector<std::string>& names, const char* component, char* found, int foundSize) {
    bool any = false;
    for (const std::string& name : names) {
        if (strcasecmp(name.c_str(), component) != 0) continue;
        if (any && strcmp(name.c_str(), found) >= 0) continue;
        if ((int)name.size() >= foundSize) continue;
        memcpy(found, name.c_str(), name.size() + 1);
        any = true;
    }
    return any;
}

// Looks in folder for an entry whose name matches component in any letter case: in the kept listing
// while the folder is unchanged, otherwise in a new one (kept when settled).
bool FindIgnoringCase(const char* folder, const char* component, char* found, int foundSize) {
    timespec listedFrom;
    clock_gettime(CLOCK_REALTIME, &listedFrom);
    struct stat state;
    if (stat(folder, &state) != 0) return false;
    std::lock_guard<std::mutex> guard(s_listingLock);
    for (const FolderListing& kept : s_listings)
        if (kept.folder == folder && Unchanged(kept.state, state))
            return MatchIgnoringCase(kept.names, component, found, foundSize);
    DIR* dir = opendir(folder);
    if (!dir) return false;
    std::vector<std::string> names;
    while (const struct dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    const bool any = MatchIgnoringCase(names, component, found, foundSize);
    if (Settled(state, listedFrom)) {
        FolderListing& slot = s_listings[s_listingNext];
        s_listingNext = (s_listingNext + 1) % LISTINGS_KEPT;
        slot.folder = folder;
        slot.state = state;
        slot.names = std::move(names);
    }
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
    bool asWritten = true;  // every component so far exists as written: the path is a prefix of the name's
    for (int i = 0; i < rel.count; ++i) {
        const char* component = rel.text + rel.offsets[i];
        int mark = used;
        if (!Append(path, size, &used, component)) return Walk::TooLong;
        // With every folder as written, the last component's path is the whole name, just found missing.
        const bool knownMissing = asWritten && i + 1 == rel.count;
        if (creating || (!knownMissing && Exists(path))) {
            if (creating && i + 1 < rel.count && mkdir(path, 0755) != 0) return Walk::Failed;
            continue;
        }
        path[mark] = 0;
        asWritten = false;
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
    const char* roots[2] = {PlatUserRoot(), writing || mode == PLAT_PATH_READ_USER ? nullptr : PlatDataRoot()};
    if (writing && !PlatMakeFolders(roots[0])) {
        PLAT_ERROR("PlatPathResolve - cannot create the user folder %s", roots[0]);
        return 0;
    }
    for (const char* root : roots) {
        if (!root) continue;
        switch (WalkComponents(root, rel, writing, out, outSize)) {
            case Walk::Found: return 1;
            case Walk::Missing: break;
            case Walk::TooLong: PLAT_ERROR("PlatPathResolve - path too long for %s", name); return 0;
            case Walk::Failed: PLAT_ERROR("PlatPathResolve - cannot create the folders of %s", out); return 0;
        }
    }
    out[0] = 0;
    return 0;
}
