// The data archive as the file layer sees it: member handles (2048 to 4095) opened, read, moved and
// closed through the archive, and whole-member loads. The archive module owns the archive record.
#pragma once

#include "engine/core/zefile.h"

struct ZeDatArchive;

// -> member handle, or 0 (mode other than 0, member missing or stored with size 0, the archive's one
// open member busy, no free member record).
ZeFileHandle ZeDatFileOpen(ZeDatArchive* archive, const char* name, int mode);
// -> bytes read (never past the member's end).
int ZeDatFileRead(ZeFileHandle handle, void* buffer, int count);
// whence 0 from the member's start, 1 from the current offset, anything else back from its end.
// -> the new offset within the archive file, negative on failure.
int ZeDatFileSeek(ZeFileHandle handle, int offset, int whence);
// -> the position within the member, -1 for a bad handle.
int ZeDatFilePos(ZeFileHandle handle);
// -> the member's stored size.
int ZeDatFileSize(ZeFileHandle handle);
// Frees the member record and the archive's open-member slot.
void ZeDatFileClose(ZeFileHandle handle);
// -> bytes placed in the buffer (unpacked when the member is packed), 0 on failure.
int ZeDatFileLoadBuffer(ZeDatArchive* archive, const char* name, void* buffer, int bufferSize);
// Loads an open file whole, unpacking it when it is RNC-packed. -> bytes placed in the buffer.
int ZePPLoadBuffer(ZeFileHandle handle, void* buffer, int bufferSize);
