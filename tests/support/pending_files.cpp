// pending: the file layer and the host-path resolver are being built on their own branch. Until they land on main, these minimal bodies let the archive, pack and parser tests run:
// host files under the data root, memory files, and whole-file loads (the data archive first).
// Delete this file when the real bodies arrive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/datsys.h"
#include "engine/core/zefile.h"
#include "platform/hostpath.h"
#include "platform/paths.h"

// Gives 1 and a zero-terminated path, or 0 with out untouched when the name is null, starts with a
// slash of either kind, or does not fit with its terminator. The mode plays no part, and nothing
// checks that the file exists.
int PlatPathResolve(const char* name, int, char* out, int outSize) {
    if (!name || name[0] == '/' || name[0] == '\\') return 0;
    std::string path = std::string(PlatDataRoot()) + "/" + name;
    for (char& c : path) if (c == '\\') c = '/';
    if (int(path.size()) >= outSize) return 0;
    memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

namespace {
// A handle's range tells which layer owns it: 1 to 32 is a slot here plus one, 1024 and up a slot
// of s_memory, 2048 to 4095 goes to the ZeDatFile calls, and 0 means failure.
FILE* s_host[32];
int s_hostSize[32];
struct Memory { uint8_t* start; int size; int at; bool used; } s_memory[32];
ZeDatArchive* s_archive;
}

// Mode 0 reads, trying the archive first and then the host; any other mode skips the archive and
// creates or empties the host file.
ZeFileHandle ZeFileOpen(const char* name, int mode) {
    if (s_archive && mode == 0) {
        ZeFileHandle member = ZeDatFileOpen(s_archive, name, 0);
        if (member) return member;
    }
    char path[1024];
    if (!PlatPathResolve(name, mode, path, sizeof(path))) return 0;
    FILE* file = fopen(path, mode ? "wb" : "rb");
    if (!file) return 0;
    for (int i = 0; i < 32; ++i)
        if (!s_host[i]) {
            s_host[i] = file;
            fseek(file, 0, SEEK_END);
            // Measured once at opening; ZeFileSize and the bounds in ZeFileSeek rely on this
            // stored value.
            s_hostSize[i] = int(ftell(file));
            fseek(file, 0, SEEK_SET);
            return i + 1;
        }
    fclose(file);
    return 0;
}

// The bytes are not copied, so the caller's buffer must stay alive until the handle is closed.
ZeFileHandle ZeMemFileOpen(void* start, int size) {
    for (int i = 0; i < 32; ++i)
        if (!s_memory[i].used) {
            s_memory[i] = {static_cast<uint8_t*>(start), size, 0, true};
            return 1024 + i;
        }
    return 0;
}

// The freed slot is reused by a later open, which can hand out the same number again, so a closed
// handle must not be kept. The result is 1 even when there was nothing to close.
int ZeFileClose(ZeFileHandle h) {
    if (h >= 2048 && h < 4096) ZeDatFileClose(h);
    else if (h >= 1024 && h < 2048) s_memory[h - 1024].used = false;
    else if (h >= 1 && h <= 32 && s_host[h - 1]) { fclose(s_host[h - 1]); s_host[h - 1] = nullptr; }
    return 1;
}

int ZeFileRead(ZeFileHandle h, void* buffer, int count) {
    if (h >= 2048 && h < 4096) return ZeDatFileRead(h, buffer, count);
    if (h >= 1024 && h < 2048) {
        Memory& m = s_memory[h - 1024];
        // Cut to what is left: at position 8 of 10, a request for 4 returns 2, and the next
        // returns 0.
        int n = count < m.size - m.at ? count : m.size - m.at;
        if (n < 0) n = 0;
        if (n > 0) memcpy(buffer, m.start + m.at, size_t(n));
        m.at += n;
        return n;
    }
    if (h >= 1 && h <= 32 && s_host[h - 1]) return int(fread(buffer, 1, size_t(count), s_host[h - 1]));
    return -1;
}

int ZeFileSize(ZeFileHandle h) {
    if (h >= 2048 && h < 4096) return ZeDatFileSize(h);
    if (h >= 1024 && h < 2048) return s_memory[h - 1024].size;
    if (h >= 1 && h <= 32) return s_hostSize[h - 1];
    return 0;
}

int ZeFilePos(ZeFileHandle h) {
    if (h >= 2048 && h < 4096) return ZeDatFilePos(h);
    if (h >= 1024 && h < 2048) return s_memory[h - 1024].at;
    if (h >= 1 && h <= 32 && s_host[h - 1]) return int(ftell(s_host[h - 1]));
    return -1;
}

int ZeFileSeek(ZeFileHandle h, int offset, int whence) {
    if (h >= 2048 && h < 4096) return ZeDatFileSeek(h, offset, whence);
    int size = ZeFileSize(h);
    // Whence 0 counts from the start, 1 from the current position, and anything else back from the
    // end, so offset 10 in a 100-byte file lands on 90. The end itself is a valid target; outside
    // the file the result is -1 and the position stays.
    int target = whence == 0 ? offset : whence == 1 ? ZeFilePos(h) + offset : size - offset;
    if (target < 0 || target > size) return -1;
    if (h >= 1024 && h < 2048) return s_memory[h - 1024].at = target;
    if (h >= 1 && h <= 32 && s_host[h - 1]) return fseek(s_host[h - 1], target, SEEK_SET) == 0 ? target : -1;
    return -1;
}

int ZeFileLoadBuffer(const char* name, void* buffer, int bufferSize) {
    if (s_archive) {
        int n = ZeDatFileLoadBuffer(s_archive, name, buffer, bufferSize);
        if (n) return n;
    }
    ZeDatArchive* archive = s_archive;
    // The archive has already been tried, so it is hidden while ZeFileOpen runs to reach the host
    // file directly. It must be put back before the early return below, or later loads would lose
    // it.
    s_archive = nullptr;
    ZeFileHandle h = ZeFileOpen(name, 0);
    s_archive = archive;
    if (!h) return 0;
    int size = ZeFileSize(h);
    // All or nothing: an empty file, one larger than the buffer or a short read gives 0.
    int n = size > 0 && size <= bufferSize && ZeFileRead(h, buffer, size) == size ? size : 0;
    ZeFileClose(h);
    return n;
}

// Only the pointer is kept, so the archive must outlive its use here; null goes back to host files
// alone.
void ZeFileSetDataArchive(ZeDatArchive* archive) { s_archive = archive; }
