/*
 * Gathers console lines through the engine's listener and manages scratch folders that live as
 * long as their object. The listener gets the capture's own address, so a ReportCapture is neither
 * copied nor moved.
 */
#include "support/capture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/zeconsole.h"

ReportCapture::ReportCapture() { ZeConsoleListenerSet(&ReportCapture::Listen, this); }

// Clears the listener so that later lines don't reach a destroyed object.
ReportCapture::~ReportCapture() { ZeConsoleListenerSet(nullptr, nullptr); }

void ReportCapture::Listen(int, const char* line, void* user) {
    static_cast<ReportCapture*>(user)->lines_.emplace_back(line);
}

// Counts lines, not occurrences: a line holding the text twice counts once.
int ReportCapture::Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

std::string ReportCapture::All() const {
    std::string all;
    for (const std::string& line : lines_) all += line;
    return all;
}

TempDir::TempDir() {
    // The process id keeps parallel test programs apart, and the counter keeps folders within one
    // program apart.
    static std::atomic<int> counter{0};
    const char* base = getenv("ZE_TEST_TMP");
    std::filesystem::path root = base && base[0] ? base : std::filesystem::temp_directory_path().string();
    std::ostringstream name;
    name << "t" << getpid() << "_" << counter++;
    std::filesystem::path path = root / name.str();
    // A finished process's id can come round again, so a leftover folder of the same name is
    // emptied first.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    path_ = path.string();
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

std::string TempDir::Read(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
