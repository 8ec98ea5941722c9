/*
 * Opens a folder through its built path, hands out slot + 1 so that 0 can mean failure, and takes
 * the 1 off again when closing.
 */
#include "engine/core/zedir.h"

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"

int ZeFileOpenDir(const char* path) {
    char built[ZE_FILE_PATH_MAX];
    int slot = path && ZeFileBuildPath(path, built, sizeof built) ? ZePcDirOpen(built) : -1;
    if (slot < 0) {
        ZeTraceAt(__FILE__, __LINE__)("ZeFileOpenDir - failed to open dir %s", path ? path : "");
        return 0;
    }
    return slot + 1;
}

void ZeFileCloseDir(int directory) {
    if (ZePcDirClose(directory - 1) < 0) ZeTraceAt(__FILE__, __LINE__)("ZeFileCloseDir - close failed!");
}
