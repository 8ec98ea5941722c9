// pending: the data archive's header. Only the declarations the file layer calls, as the archive module
// declares them; replaced by the archive's own header when it lands.
#pragma once

typedef int ZeFileHandle;

struct ZeDatArchive;

ZeFileHandle ZeDatFileOpen(ZeDatArchive* archive, const char* name, int mode);
int ZeDatFileRead(ZeFileHandle handle, void* buffer, int count);
int ZeDatFileSeek(ZeFileHandle handle, int offset, int whence);
int ZeDatFilePos(ZeFileHandle handle);
int ZeDatFileSize(ZeFileHandle handle);
void ZeDatFileClose(ZeFileHandle handle);
int ZeDatFileLoadBuffer(ZeDatArchive* archive, const char* name, void* buffer, int size);
int ZePPLoadBuffer(ZeFileHandle handle, void* buffer, int size);
