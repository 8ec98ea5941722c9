// Test helpers: catch what the engine reports, and make throw-away folders.
#pragma once

#include <string>
#include <vector>

// Collects every console line (prefix and line end included) while it lives.
class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // The number of lines that contain the text.
    int Count(const std::string& text) const;
    bool Has(const std::string& text) const { return Count(text) > 0; }
    void Clear() { lines_.clear(); }
    std::string All() const;

private:
    static void Listen(int channel, const char* line, void* user);
    std::vector<std::string> lines_;
};

// A new empty folder under the test build's scratch folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path + "/" + relative.
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes bytes to a file under the folder (making its folders); returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    static std::string Read(const std::string& fullPath);

private:
    std::string path_;
};
