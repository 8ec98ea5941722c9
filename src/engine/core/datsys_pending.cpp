// pending: the data archive (member handles, whole-member loads and the packed loader). Until it lands
// no archive serves anything: every call fails. Delete this file when the archive's bodies arrive.
#include "engine/core/datsys.h"

ZeFileHandle ZeDatFileOpen(ZeDatArchive*, const char*, int) { return 0; }
int ZeDatFileRead(ZeFileHandle, void*, int) { return -1; }
int ZeDatFileSeek(ZeFileHandle, int, int) { return -1; }
int ZeDatFilePos(ZeFileHandle) { return -1; }
int ZeDatFileSize(ZeFileHandle) { return 0; }
void ZeDatFileClose(ZeFileHandle) {}
int ZeDatFileLoadBuffer(ZeDatArchive*, const char*, void*, int) { return 0; }
int ZePPLoadBuffer(ZeFileHandle, void*, int) { return 0; }
