/*
 * Installs a table of file calls that log a line to the current recorder and then forward to
 * PlatHostFileCalls. The table's functions carry no user argument, so they reach the recorder
 * through s_recorder, which lives from constructor to destructor.
 */
#include "support/file_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/filereplace.h"

namespace {

FileCallRecorder* s_recorder;

// The name without its folder; a temporary ("NAME.tmp-" and six letters or digits) as "NAME.tmp".
std::string Shown(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t mark = name.rfind(".tmp-");
    // Keeps the four characters of ".tmp": "a.cut.tmp-Ab12Cd" has its mark at 5 and is cut to 9,
    // "a.cut.tmp".
    if (mark != std::string::npos) name.resize(mark + 4);
    return name;
}

}  // namespace

FileCallRecorder::FileCallRecorder() {
    static const PlatFileCalls kRecording = {SyncFile, Rename, SyncFolder};
    s_recorder = this;
    PlatFileCallsSet(&kRecording);
}

FileCallRecorder::~FileCallRecorder() {
    PlatFileCallsSet(nullptr);
    s_recorder = nullptr;
}

int FileCallRecorder::SyncFile(int descriptor) {
    char link[64], path[1024];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    // readlink writes no terminator, hence the byte held back above; a failed call leaves an empty
    // name.
    path[length > 0 ? length : 0] = 0;
    if (s_recorder) s_recorder->calls_.push_back("sync " + Shown(path));
    return PlatHostFileCalls.syncFile(descriptor);
}

int FileCallRecorder::Rename(const char* from, const char* to) {
    if (s_recorder) s_recorder->calls_.push_back("rename " + Shown(from) + " " + Shown(to));
    return PlatHostFileCalls.rename(from, to);
}

int FileCallRecorder::SyncFolder(const char* folder) {
    if (s_recorder) {
        s_recorder->calls_.push_back(std::string("sync folder ") + folder);
        if (s_recorder->folderSyncError_) {
            // Set after the push_back, whose allocation might change errno.
            errno = s_recorder->folderSyncError_;
            return -1;
        }
    }
    return PlatHostFileCalls.syncFolder(folder);
}
