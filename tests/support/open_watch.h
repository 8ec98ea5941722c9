// Which files under a folder a program opens, whatever layer opens them: the kernel reports every open
// of a watched folder's files, so a test can tell the files a run read from the ones it never touched.
#pragma once

#include <map>
#include <set>
#include <string>

class FileOpenWatch {
public:
    // Watches root and every folder under it as they are now (folders made later are not watched).
    explicit FileOpenWatch(const std::string& root);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // The files opened since the watch began, relative to root with "/" separators (folders left out).
    const std::set<std::string>& Opened();
    // False when a folder could not be watched or the kernel dropped events: Opened() may then miss
    // files, and a test must not conclude that a file was left alone.
    bool Complete();

private:
    void Drain();

    int fd_ = -1;
    bool complete_ = true;
    std::map<int, std::string> folders_;  // watch descriptor -> folder relative to root ("" or "a/b/")
    std::set<std::string> opened_;
};
