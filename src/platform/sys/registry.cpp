#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/filereplace.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "platform/winreg.h"

struct PlatRegKey {
    char path[256];  // "HKEY_CLASSES_ROOT\TAMOQuorvex"
    int open;
};

namespace {

enum { MAX_OPEN_KEYS = 8, LINE_SIZE = 512, MAX_FILE_SIZE = 64 * 1024 };

std::mutex s_lock;
PlatRegKey s_keys[MAX_OPEN_KEYS];

const char* RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    return nullptr;
}

bool KeyValid(HKEY key) { return key >= s_keys && key < s_keys + MAX_OPEN_KEYS && key->open; }

std::string FilePath() { return std::string(PlatUserRoot()) + "/" + PlatRegistryFileName(); }

void TrimEnd(char* text) {
    size_t length = strlen(text);
    while (length && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ' ||
                      text[length - 1] == '\t'))
        text[--length] = 0;
}

// Reads the file whole into text: only a regular file of at most MAX_FILE_SIZE bytes (a FIFO, a device or
// a link to one could hold start-up for ever or never end). A missing file is silent; one that is refused
// or fails to read is reported when report is set.
bool ReadWhole(const std::string& path, std::string& text, bool report) {
    switch (PlatReadRegularFile(path.c_str(), MAX_FILE_SIZE, &text)) {
        case PLAT_READ_OK: return true;
        case PLAT_READ_MISSING: return false;
        case PLAT_READ_NOT_REGULAR:
            if (report)
                PLAT_WARNING("registry: %s is not a regular file of at most %d bytes; it is not read", path.c_str(),
                             (int)MAX_FILE_SIZE);
            return false;
        case PLAT_READ_FAILED:
            if (report) PLAT_WARNING("registry: %s could not be read whole; it is not read", path.c_str());
            return false;
    }
    return false;
}

// A dword value's digits: one to eight hexadecimal digits after any leading zeros, nothing else. A longer
// number does not fit the 32 bits of the value; cut to them it would read as some other value.
bool DwordRead(const char* digits, uint32_t* word) {
    while (*digits == '0' && isxdigit(static_cast<unsigned char>(digits[1]))) ++digits;
    const size_t count = strspn(digits, "0123456789abcdefABCDEF");
    if (count == 0 || count > 8 || digits[count]) return false;
    *word = static_cast<uint32_t>(strtoul(digits, nullptr, 16));
    return true;
}

// Walks a text: calls visit(section, name, value, lineStart, lineNext) for each value line, with the
// line's span in the text; a null name marks a section line. Stops when visit returns true. A line too
// long for the line buffer is skipped whole, never read in pieces: its tail could read as a value of its
// own.
template <typename Visit>
void WalkText(const std::string& text, const std::string& path, Visit visit, bool report) {
    char line[LINE_SIZE];
    char section[LINE_SIZE] = "";
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        const size_t length = end - start;
        const size_t lineStart = start;
        const size_t next = newline == std::string::npos ? text.size() : end + 1;
        ++lineNumber;
        start = next;
        if (length >= sizeof line) {
            if (report)
                PLAT_WARNING("registry: line %d of %s is longer than %d characters; it is skipped", lineNumber,
                             path.c_str(), (int)sizeof line - 1);
            continue;
        }
        memcpy(line, text.data() + lineStart, length);
        line[length] = 0;
        TrimEnd(line);
        const char* at = line;
        while (*at == ' ' || *at == '\t') ++at;
        if (*at == 0 || *at == ';' || *at == '#') continue;
        if (*at == '[') {
            const char* close = strchr(at, ']');
            if (!close) continue;
            snprintf(section, sizeof section, "%.*s", static_cast<int>(close - at - 1), at + 1);
            if (visit(section, nullptr, nullptr, lineStart, next)) break;
            continue;
        }
        const char* equals = strchr(at, '=');
        if (!equals || equals == at) continue;
        char name[LINE_SIZE];
        snprintf(name, sizeof name, "%.*s", static_cast<int>(equals - at), at);
        TrimEnd(name);
        if (visit(section, name, equals + 1, lineStart, next)) break;
    }
}

// Walks the file (see WalkText) with visit(section, name, value). Returns false when the file cannot be
// read.
template <typename Visit>
bool Walk(Visit visit, bool report) {
    const std::string path = FilePath();
    std::string text;
    if (!ReadWhole(path, text, report)) return false;
    WalkText(
        text, path,
        [&](const char* section, const char* name, const char* value, size_t, size_t) {
            return visit(section, name, value);
        },
        report);
    return true;
}

// Replaces the file with text through the replacing write (platform/filereplace.h); a failure is reported
// and, unless the new file is already in place, the old file stays.
bool ReplaceFile(const std::string& path, const std::string& text) {
    int error = 0;
    const PlatReplaceResult result = PlatReplaceFileText(path.c_str(), text, &error);
    if (result == PLAT_REPLACED) return true;
    if (result == PLAT_REPLACE_NOT_REGULAR)
        PLAT_ERROR("registry: %s is %s, not a regular file; it is left as it is", path.c_str(),
                   PlatFileKind(path.c_str()));
    else
        PLAT_ERROR("registry: %s %s (%s)", path.c_str(), PlatReplaceResultText(result), strerror(error));
    return false;
}

}  // namespace

const char* PlatRegistryFileName() { return "registry.txt"; }

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_HANDLE;
    *result = nullptr;
    const char* rootName = RootName(root);
    if (!rootName || !subKey) return ERROR_FILE_NOT_FOUND;
    char path[256];
    if (snprintf(path, sizeof path, "%s\\%s", rootName, subKey) >= static_cast<int>(sizeof path))
        return ERROR_FILE_NOT_FOUND;
    bool found = false;
    // The open walks the whole file and reports what is wrong with it; the look-ups in the key that follow
    // do not repeat it.
    Walk(
        [&](const char* section, const char* name, const char*) {
            if (!name && strcasecmp(section, path) == 0) found = true;
            return false;
        },
        true);
    if (!found) return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> lock(s_lock);
    for (PlatRegKey& key : s_keys)
        if (!key.open) {
            strcpy(key.path, path);
            key.open = 1;
            *result = &key;
            return ERROR_SUCCESS;
        }
    PLAT_ERROR("RegOpenKeyExA - no room for more than %d open keys", MAX_OPEN_KEYS);
    return ERROR_FILE_NOT_FOUND;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, uint8_t* data, DWORD* size) {
    char path[256];
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!KeyValid(key)) return ERROR_INVALID_HANDLE;
        strcpy(path, key->path);
    }
    if (!valueName) valueName = "";
    LONG status = ERROR_FILE_NOT_FOUND;
    Walk(
        [&](const char* section, const char* name, const char* value) {
            if (!name || strcasecmp(section, path) != 0 || strcasecmp(name, valueName) != 0) return false;
            uint8_t bytes[LINE_SIZE];
            DWORD length = 0, valueType = 0;
            if (strncasecmp(value, "dword:", 6) == 0) {
                uint32_t word = 0;
                if (!DwordRead(value + 6, &word)) {
                    PLAT_WARNING("registry: %s in %s: \"%s=%s\" is not a 32-bit hexadecimal number; it is not read",
                                 path, FilePath().c_str(), name, value);
                    return false;  // skipped
                }
                memcpy(bytes, &word, 4);
                length = 4;
                valueType = REG_DWORD;
            } else if (value[0] == '"') {
                const char* end = strrchr(value + 1, '"');
                if (!end) return false;
                length = static_cast<DWORD>(end - value - 1);
                memcpy(bytes, value + 1, length);
                bytes[length++] = 0;
                valueType = REG_SZ;
            } else {
                return false;
            }
            if (type) *type = valueType;
            if (size) {
                if (data && *size < length) {
                    status = ERROR_MORE_DATA;
                } else {
                    if (data) memcpy(data, bytes, length);
                    status = ERROR_SUCCESS;
                }
                *size = length;
            } else {
                status = data ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
            }
            return true;
        },
        false);
    return status;
}

LONG RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!KeyValid(key)) return ERROR_INVALID_HANDLE;
    key->open = 0;
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return ERROR_INVALID_HANDLE;
    *result = nullptr;
    const char* rootName = RootName(root);
    if (!rootName || !subKey) return ERROR_FILE_NOT_FOUND;
    char path[256];
    if (snprintf(path, sizeof path, "%s\\%s", rootName, subKey) >= static_cast<int>(sizeof path))
        return ERROR_FILE_NOT_FOUND;
    bool found = false;
    Walk(
        [&](const char* section, const char* name, const char*) {
            if (!name && strcasecmp(section, path) == 0) found = true;
            return found;
        },
        true);
    std::lock_guard<std::mutex> lock(s_lock);
    for (PlatRegKey& key : s_keys)
        if (!key.open) {
            strcpy(key.path, path);
            key.open = 1;
            *result = &key;
            if (disposition) *disposition = found ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
            return ERROR_SUCCESS;
        }
    PLAT_ERROR("RegCreateKeyExA - no room for more than %d open keys", MAX_OPEN_KEYS);
    return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const uint8_t* data, DWORD size) {
    char path[256];
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!KeyValid(key)) return ERROR_INVALID_HANDLE;
        strcpy(path, key->path);
    }
    if (!valueName || !valueName[0] || strchr(valueName, '=') || strchr(valueName, '\n') || type != REG_DWORD ||
        !data || size != 4)
        return ERROR_INVALID_PARAMETER;
    uint32_t word;
    memcpy(&word, data, 4);
    char line[LINE_SIZE];
    if (snprintf(line, sizeof line, "%s=dword:%08x\n", valueName, static_cast<unsigned>(word)) >=
        static_cast<int>(sizeof line))
        return ERROR_INVALID_PARAMETER;
    // One writer at a time: two settings must not each rewrite the file from the same old text.
    static std::mutex s_writeLock;
    std::lock_guard<std::mutex> writing(s_writeLock);
    const std::string file = FilePath();
    std::string text;
    if (!ReadWhole(file, text, true)) {
        struct stat info;
        if (lstat(file.c_str(), &info) == 0) {
            PLAT_ERROR("registry: %s cannot be read whole; %s is not set", file.c_str(), valueName);
            return ERROR_ACCESS_DENIED;
        }
        text.clear();  // no file yet
    }
    // Where the line goes: over the value's own line, else after the section's last line, else a new
    // section at the end.
    size_t replaceFrom = std::string::npos, replaceTo = 0, sectionEnd = std::string::npos;
    bool inSection = false;
    WalkText(
        text, file,
        [&](const char* section, const char* name, const char*, size_t start, size_t next) {
            inSection = strcasecmp(section, path) == 0;
            if (!inSection) return false;
            sectionEnd = next;
            if (name && strcasecmp(name, valueName) == 0) {
                replaceFrom = start;
                replaceTo = next;
                return true;
            }
            return false;
        },
        false);
    std::string updated;
    const auto endLine = [](std::string& out) {
        if (!out.empty() && out.back() != '\n') out += '\n';
    };
    if (replaceFrom != std::string::npos) {
        updated = text.substr(0, replaceFrom) + line + text.substr(replaceTo);
    } else if (sectionEnd != std::string::npos) {
        updated = text.substr(0, sectionEnd);
        endLine(updated);
        updated += line + text.substr(sectionEnd);
    } else {
        updated = text;
        endLine(updated);
        updated += std::string("[") + path + "]\n" + line;
    }
    if (!PlatMakeFolders(PlatUserRoot())) {
        PLAT_ERROR("registry: the user folder %s cannot be made; %s is not set", PlatUserRoot(), valueName);
        return ERROR_ACCESS_DENIED;
    }
    return ReplaceFile(file, updated) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
