// The file layer: every engine and game file access goes through an integer handle whose range says
// what it is. Host files live in the user and data folders (through the host-path resolver), memory
// files are ranges of memory read and written like files, archive members are served by datsys.h, and
// the device range answers 0 to everything. Whole-file loads, nested tagged blocks and the file
// device's current directory sit on top.
//
// Threads: the handle tables and the shared read buffers are locked per operation, so the main thread
// and the background worker may both use the layer; one handle is used by one thread at a time. The
// tagged-block stack belongs to the calling thread.
#pragma once

#include <cstdint>
#include <cstddef>

typedef int ZeFileHandle;

enum {
    ZE_FILE_HOST_FIRST = 1,
    ZE_FILE_MEMORY_FIRST = 1024,
    ZE_FILE_ARCHIVE_FIRST = 2048,
    ZE_FILE_DEVICE_FIRST = 4096,

    ZE_FILE_HOST_RECORDS = 32,     // one per host back-end slot
    ZE_FILE_MEMORY_RECORDS = 32,
    ZE_FILE_READ_BUFFERS = 4,      // shared by buffered host files, least recently used first
    ZE_FILE_READ_BUFFER_SIZE = 1024,
    ZE_FILE_BLOCK_STACK = 1024,    // entry 0 unused: at most 1,023 open blocks
    ZE_FILE_PATH_MAX = 256,        // a device path must be shorter
    ZE_FILE_RETRIES = 8,           // retries of a failing seek, read or close before giving up
};

// Open modes. 0 read and 3 append look in the data archive first (when one is set), then the host.
enum ZeFileMode {
    ZE_FILE_READ = 0,
    ZE_FILE_WRITE = 1,           // replaces the file when it is closed; a failed write keeps the old one
    ZE_FILE_WRITE_IN_PLACE = 2,  // created or emptied at once, every write reaches the file (the log)
    ZE_FILE_APPEND = 3,
};

// The header of a tagged block: the size counts from the header's first byte and includes the
// blocks nested in it; a negative size stands for its absolute value.
struct ZeFileBlockHeader {
    int32_t tag;
    int32_t size;
};
static_assert(sizeof(ZeFileBlockHeader) == 8, "block header is 8 bytes");
static_assert(offsetof(ZeFileBlockHeader, size) == 4, "size follows the tag");

// A memory file: a range read and written like a file. Size = end - start, position = cursor - start.
struct ZeMemFile {
    uint8_t* start;
    uint8_t* end;     // one past the last byte
    uint8_t* cursor;
    int32_t inUse;
    int32_t reserved;
};

struct ZeDatArchive;

// -> handle, 0 on failure (traced). Modes 4 and above are the error "assert".
ZeFileHandle ZeFileOpen(const char* name, int mode);
// Opens a host file only, never an archive member.
ZeFileHandle ZeFileOpenHost(const char* name, int mode);
// Opens a file of the user folder to read: never the data folder or an archive member (the player's own
// files, such as saves, which installed data must not stand in for).
ZeFileHandle ZeFileOpenUserRead(const char* name);
// Opens a memory file over size bytes at start. -> handle, 0 when all records are in use.
ZeFileHandle ZeMemFileOpen(void* start, int size);
// -> 1 when closed; 0 on failure (for a replacing write the old file is then kept).
int ZeFileClose(ZeFileHandle handle);
// Closes a file without keeping what was written to it: a replacing write leaves the old file whole (a
// writer that saw a write fail calls it). Any other handle closes as ZeFileClose does.
int ZeFileCloseDiscard(ZeFileHandle handle);

// -> bytes read, -1 for a bad handle or a failed read.
int ZeFileRead(ZeFileHandle handle, void* buffer, int count);
// Read 4 bytes; a short read gives 0.
int ZeFileReadInt(ZeFileHandle handle);
float ZeFileReadFloat(ZeFileHandle handle);
// -> bytes written. Host and memory files only; archive members and the device range write nothing.
int ZeFileWrite(ZeFileHandle handle, const void* buffer, int count);
int ZeFileWriteInt(ZeFileHandle handle, int value);

// Host: the size measured at the open (0 for files opened to write); memory: end - start; archive
// member: its stored size; device range: 0.
int ZeFileSize(ZeFileHandle handle);
// -> position from the start of the file or member, -1 on failure.
int ZeFilePos(ZeFileHandle handle);
// whence 0 from the start, 1 from the current position, anything else back from the end (size -
// offset), the same for every kind of file. -> the new position, negative on failure. Memory files and
// buffered host files refuse positions outside [0, size].
int ZeFileSeek(ZeFileHandle handle, int offset, int whence);

// Tagged blocks. Begin -> the block's tag, or 0 when no further block lies inside the enclosing one,
// or when the header is truncated or inconsistent (reported). A tag other than the expected one (0
// accepts any) is reported and the block is still entered.
int ZeFileBeginBlkRead(ZeFileHandle handle, int expectedTag);
// Leaves the innermost block: the file is moved to the block's end.
void ZeFileendBlockRead(ZeFileHandle handle);

// Ends a host file opened to write in place at its current position: what lay beyond goes. -> 1, or 0
// (for any other file too).
int ZeFileTruncate(ZeFileHandle handle);

// Loads a whole file into buffer (the data archive first, then the host). -> bytes loaded, 0 when
// the file is missing or empty, the buffer too small or the read failed.
int ZeFileLoadBuffer(const char* name, void* buffer, int bufferSize);
// -> 1 when a host file of that name exists, else 0.
int ZeFileExists(const char* name);
// Copies a host file over dst (replaced only once the copy is complete). -> 1 on success, 0 on failure.
int ZeFileCopy(const char* src, const char* dst);
// Removes a host file of the user folder (a file of the data folder is never touched). -> 1 when removed;
// 0 when there is none (traced) or it could not be removed (reported).
int ZeFileDelete(const char* name);

// The file device's current directory, put in front of every name. "" clears it; otherwise a "\" is
// appended unless it ends in "\" or "/". Get copies the text as set (at most bufferSize - 1 chars).
void ZeFileSetCurrentDir(const char* directory);
void ZeFileGetCurrentDir(char* buffer, int bufferSize = ZE_FILE_PATH_MAX);
// The device's path-building function: root + current directory + name, separators made "\", ".."
// parts removed. A ".." with nothing before it is reported and refused. -> 1, or 0 when refused or
// when the path is not shorter than outSize.
int ZeFileBuildPath(const char* name, char* out, int outSize);

// Module settings: the data archive that read opens try first (none at start), buffered reads for host
// files opened to read (off), and whole-file loads of host files through the packed loader (off).
void ZeFileSetDataArchive(ZeDatArchive* archive);
ZeDatArchive* ZeFileDataArchive();
void ZeFileSetBufferedReads(int on);
void ZeFileSetPackedLoads(int on);
// Traces of each host file opened and each file closed ("opening file %s ok!(%d)", "closing file (%d)"):
// off at start, since a level load opens hundreds of files and the log would say little else. A failed
// open is always traced.
void ZeFileSetOpenTraces(int on);
