/*
 * Records which files get opened through one non-blocking inotify descriptor. The constructor
 * registers the folders, the kernel then queues an event per open, and Drain() empties that queue
 * only when Opened() or Complete() asks. folders_ maps each event's watch descriptor back to a
 * path prefix. complete_ starts true and is never set back once a failure clears it.
 */
#include "support/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

FileOpenWatch::FileOpenWatch(const std::string& root) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        complete_ = false;
        return;
    }
    auto watch = [this](const std::filesystem::path& folder, const std::string& relative) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
        if (wd < 0)
            complete_ = false;
        else
            folders_[wd] = relative;
    };
    // The recursive iterator yields only what lies below root, so root needs its own watch; its
    // empty prefix leaves names bare.
    watch(root, "");
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory()) watch(it->path(), it->path().lexically_relative(root).generic_string() + "/");
    }
    if (error) complete_ = false;
}

FileOpenWatch::~FileOpenWatch() {
    if (fd_ >= 0) close(fd_);
}

const std::set<std::string>& FileOpenWatch::Opened() {
    Drain();
    return opened_;
}

bool FileOpenWatch::Complete() {
    Drain();
    return complete_;
}

void FileOpenWatch::Drain() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // On the non-blocking descriptor EAGAIN just means the queue is empty, the normal way out.
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN) complete_ = false;
            return;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // event.len counts the zero bytes that pad the name, so the step must use it, while
            // strnlen below trims them off.
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) complete_ = false;
            // Listing folders in the constructor itself raises open events on watched ones;
            // IN_ISDIR drops those.
            if (!(event.mask & IN_OPEN) || (event.mask & IN_ISDIR) || event.len == 0) continue;
            const auto folder = folders_.find(event.wd);
            if (folder != folders_.end()) opened_.insert(folder->second + std::string(name, strnlen(name, event.len)));
        }
    }
}
