// Data archives: one file holding a directory and its members' bytes, each member stored plain or
// RNC-packed (rnc.h). The game's main archive serves read opens through member handles (2048-4095 of the
// file layer's handle space); the sound-effect bank is an archive of the same directory format whose
// members the sound device reads at their offsets.
//
// Archive file layout (little-endian 32-bit words):
//   bytes 0-7   directory offset, directory size (bytes)
//   directory   leading word, member count N, N ZeDatDirEntry records, name count M,
//               M name references {member index, offset of the name from the start of the names area},
//               one further word, then the names area of zero-terminated names.
// Name reference 0 is a placeholder whose name is never looked up. Every other reference names the
// member whose index is its first word. Names are stored and looked up normalised: letters upper-cased,
// "/" turned into "\".
//
// One member of an archive may be open at a time. Member records are shared by every thread that loads
// files (main thread and background worker) and are guarded by one lock; a second open on an archive whose
// member is still open fails (see ZeDatFileOpen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zefile.h"

enum {
    ZE_DAT_FIRST_HANDLE = 2048,     // member handle = ZE_DAT_FIRST_HANDLE + record number
    ZE_DAT_LAST_HANDLE = 4095,
    ZE_DAT_MAX_MEMBERS = 20,        // member records shared by all archives
    ZE_DAT_UNPACK_MARGIN = 256,     // room past the unpacked end that an in-place unpack needs
    ZE_DAT_FLAG_PACKED = 1,         // ZeDatDirEntry::flags bit 0: RNC method 2 packed
};

struct ZeDatDirEntry {
    int32_t offset;        // of the member's bytes in the archive file
    int32_t storedSize;    // bytes in the archive (packed size including the RNC header when packed)
    int32_t unpackedSize;
    int32_t flags;         // ZE_DAT_FLAG_PACKED
};
static_assert(sizeof(ZeDatDirEntry) == 16, "directory entry is 16 bytes");

// A name reference, as in the file. The name offset is checked at load (the name ends inside the names
// area) and stays an offset; ZeDatRefName turns it into the name.
struct ZeDatNameRef {
    int32_t member;       // index of the member this name belongs to
    uint32_t nameOffset;  // from the start of the names area
};
static_assert(sizeof(ZeDatNameRef) == 8, "name reference is 8 bytes, as in the file");
static_assert(offsetof(ZeDatNameRef, nameOffset) == 4, "the name offset follows the member index");

// A loaded directory: what the sound-effect bank's record holds, and the directory part of an archive.
struct ZeDatDirectory {
    int32_t leadingWord;
    int32_t entryCount;
    ZeDatDirEntry* entries;
    int32_t nameCount;
    ZeDatNameRef* nameRefs;
    int32_t furtherWord;
    char* names;          // the names area
    uint8_t* buffer;      // the directory bytes followed by a copy of the archive's path
    char* path;           // the path copy, inside buffer
    int32_t* lookup;      // open-addressed table of name reference indices (-1 empty)
    int32_t lookupMask;   // table size - 1
};

// The main archive record (what ZeDatFileOpen takes). The caller owns the record.
struct ZeDatArchive {
    ZeDatDirectory directory;
    ZeFileHandle openMember;  // the member handle currently open, 0 when none
    ZeFileHandle file;        // the archive file itself (any file-layer handle)
    int32_t sectorAccess;     // direct sector reads: none on this platform, always 0
    int32_t position;         // the archive file's position as last set by this layer
};

// --- Directory ---

// Letters a-z upper-cased, "/" and "\" become "\". In place.
void ZeDatNormaliseName(char* name);
// Checks a directory image of size bytes and fixes it up in place: counts, entries and name offsets are
// checked against the bytes there are, names must end inside the names area, each name is normalised
// and its reference made to point at it; then the name lookup table is built. The directory keeps
// pointing into bytes (it does not own them). Returns 1, or 0 after reporting what is wrong (the directory
// is then left empty).
int ZeDatDirectoryParse(ZeDatDirectory* directory, uint8_t* bytes, int size);
// The normalised name of name reference ref; null for reference 0 and for a reference out of range.
const char* ZeDatRefName(const ZeDatDirectory* directory, int ref);
// Index of the member the name belongs to (any case, either separator), or -1 when absent.
int ZeDatFindName(const ZeDatDirectory* directory, const char* name);
// Frees a loaded directory (its buffer and lookup table) and clears it.
void ZeDatDirectoryFree(ZeDatDirectory* directory);

// --- The sound-effect bank ---

// Opens the bank file named relative to the data folder (a host file of the file layer, opened once) and
// loads its directory with the main archive's loader; the file stays open for reading the members at
// their offsets. Returns 1 when loaded, 0 when the file cannot be opened or its directory is bad
// (reported; nothing is left open). An open bank is closed first.
int DatFileOpen(const char* path);
// The bank's directory record (empty until DatFileOpen succeeds).
ZeDatDirectory* DatFileBank();
// The open bank file's handle, 0 when no bank is open.
ZeFileHandle DatFileBankFile();
// Frees the bank's directory and closes its file.
void DatFileClose();

// --- The main archive ---

// Reads the archive's directory through an open file-layer handle, which the archive then keeps.
// Returns 1, or 0 (reported) leaving the record cleared and the handle still the caller's.
int ZeDatArchiveOpen(ZeDatArchive* archive, ZeFileHandle file);
// Frees the directory and closes the archive's file. Refused (0) while a member is open.
int ZeDatArchiveClose(ZeDatArchive* archive);

// --- Members (the file layer dispatches handles 2048-4095 here) ---

// Opens a member for reading (mode 0 only). 0 when the mode is not 0, the archive already has a member
// open, no member record is free ("ZeDatFileOpen - No free dat handles"), the name is absent, or the
// member is stored with size 0.
ZeFileHandle ZeDatFileOpen(ZeDatArchive* archive, const char* name, int mode);
// Bytes read (at most what is left of the member), 0 at the end, -1 for a handle that is not open.
int ZeDatFileRead(ZeFileHandle handle, void* buffer, int count);
// whence 0 from the member start, 1 from the current offset, any other value back from the member end
// (end - offset), the file layer's one rule. Returns the new offset within the archive file, or -1 when the target lies outside the member or the
// seek fails.
int ZeDatFileSeek(ZeFileHandle handle, int offset, int whence);
// Position from the member's start, or -1.
int ZeDatFilePos(ZeFileHandle handle);
// The member's stored size, or 0.
int ZeDatFileSize(ZeFileHandle handle);
// Frees the member record and the archive's open-member slot.
void ZeDatFileClose(ZeFileHandle handle);

// Loads a member whole into buffer, unpacking a packed one. A packed member needs unpacked size + 256
// bytes of buffer: its stored bytes are read to end 256 bytes past the unpacked end and unpacked in place.
// Returns the bytes placed in the buffer, 0 on failure.
int ZeDatFileLoadBuffer(ZeDatArchive* archive, const char* name, void* buffer, int size);

// Loads an open file whole into buffer, unpacking it when it is RNC-packed (the buffer then needs
// unpacked size + 256 bytes). Returns the bytes placed in the buffer, 0 on failure.
int ZePPLoadBuffer(ZeFileHandle handle, void* buffer, int size);
