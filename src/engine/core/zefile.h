// pending: the file layer's header. Only the declarations the archive, pack and parser modules call,
// as the file layer declares them; replaced by the file layer's own header when it lands.
#pragma once

typedef int ZeFileHandle;

struct ZeDatArchive;

ZeFileHandle ZeFileOpen(const char* name, int mode);
ZeFileHandle ZeMemFileOpen(void* start, int size);
int ZeFileClose(ZeFileHandle handle);
int ZeFileRead(ZeFileHandle handle, void* buffer, int count);
int ZeFileSize(ZeFileHandle handle);
int ZeFilePos(ZeFileHandle handle);
int ZeFileSeek(ZeFileHandle handle, int offset, int whence);
int ZeFileLoadBuffer(const char* name, void* buffer, int bufferSize);
void ZeFileSetDataArchive(ZeDatArchive* archive);
