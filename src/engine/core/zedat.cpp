#include "engine/core/zedat.h"

// pending: the data archive (members, whole-member loads and the packed loader). Until it is built no
// archive serves anything: every call fails.
ZeFileHandle ZeDatFileOpen(ZeDatArchive*, const char*, int) { return 0; }
int ZeDatFileRead(ZeFileHandle, void*, int) { return -1; }
int ZeDatFileSeek(ZeFileHandle, int, int) { return -1; }
int ZeDatFilePos(ZeFileHandle) { return -1; }
int ZeDatFileSize(ZeFileHandle) { return 0; }
void ZeDatFileClose(ZeFileHandle) {}
int ZeDatFileLoadBuffer(ZeDatArchive*, const char*, void*, int) { return 0; }
int ZePPLoadBuffer(ZeFileHandle, void*, int) { return 0; }
