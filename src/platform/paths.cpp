/*
 * Keeps the data root and the user root as process-wide strings behind one mutex, and creates
 * folder chains on disk. An empty root means not set: a getter that finds it so fills in the
 * default and keeps it, so later changes to the environment are not seen. Setting a root from null
 * empties it, and the next get works the default out anew.
 */
#include "platform/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex s_lock;
std::string s_dataRoot;
std::string s_userRoot;

std::string Trimmed(const char* folder) {
    std::string text = folder ? folder : "";
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string DefaultUserRoot() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return Trimmed(xdg) + "/tamoquorvex";
    const char* home = getenv("HOME");
    if (home && home[0]) return Trimmed(home) + "/.local/share/tamoquorvex";
    return ".";
}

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
    if (s_dataRoot.empty()) s_dataRoot = ".";
    return s_dataRoot.c_str();
}

const char* PlatUserRoot() {
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_userRoot.empty()) s_userRoot = DefaultUserRoot();
    return s_userRoot.c_str();
}

int PlatMakeFolders(const char* folder) {
    if (!folder || !folder[0]) return 0;
    std::string path = folder;
    // Makes each prefix in turn, parents first: "/a/b" makes "/a", then "/a/b". Starting at 1
    // skips the empty prefix before a leading "/".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        }
    }
    struct stat info;
    return stat(folder, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}
