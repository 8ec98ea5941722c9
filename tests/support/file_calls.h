// Records the host calls that put written files in place (platform/filereplace.h), each passed on to the
// host, so that a test can check their order against its own events. One recorder at a time.
#pragma once

#include <string>
#include <vector>

class FileCallRecorder {
public:
    FileCallRecorder();
    ~FileCallRecorder();
    FileCallRecorder(const FileCallRecorder&) = delete;
    FileCallRecorder& operator=(const FileCallRecorder&) = delete;

    // One line per call, in order: "sync NAME" (a file's bytes synced), "rename FROM TO", "sync folder
    // FOLDER" (FOLDER its full path). Files are named without their folder, a replacing write's temporary
    // as its file's name + ".tmp" (the letters that make it unique dropped); a test's own events go
    // between them with Note.
    const std::vector<std::string>& Calls() const { return calls_; }
    void Note(const std::string& event) { calls_.push_back(event); }
    // From now on every folder sync is recorded and then fails with this errno (0: they pass on again).
    void FailFolderSyncs(int error) { folderSyncError_ = error; }

private:
    static int SyncFile(int descriptor);
    static int Rename(const char* from, const char* to);
    static int SyncFolder(const char* folder);
    std::vector<std::string> calls_;
    int folderSyncError_ = 0;
};
