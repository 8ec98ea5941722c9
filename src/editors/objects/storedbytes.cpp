// The moving-scenery files' whole-file write and load.
#include "editors/objects/storedbytes.h"

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

// Moves whole files between disk and a caller's buffer. The write opens the file only for
// non-empty bytes, and discards it on a partial write so that the old file survives; the load
// returns a size only when everything was read.
int StoredFileWrite(const char* path, const uint8_t* bytes, int size, const char* caller) {
    const ZeFileHandle file = bytes && size > 0 && path ? ZeFileOpen(path, ZE_FILE_WRITE) : 0;
    if (!file) {
        ZE_ERROR("%s - cannot write %s", caller, path ? path : "");
        return 0;
    }
    if (ZeFileWrite(file, bytes, size) != size) {
        ZeFileCloseDiscard(file);
        ZE_ERROR("%s - writing %s failed; the old file is kept", caller, path);
        return 0;
    }
    if (!ZeFileClose(file)) {
        ZE_ERROR("%s - closing %s failed; the old file is kept", caller, path);
        return 0;
    }
    return 1;
}

int StoredFileLoad(const char* path, uint8_t* buffer, int capacity, const char* caller) {
    if (!path || !ZeFileExists(path)) return -1;
    const ZeFileHandle file = ZeFileOpen(path, ZE_FILE_READ);
    if (!file) return -1;
    const int size = ZeFileSize(file);
    int read = -1;
    if (size > capacity)
        ZE_ERROR("%s - %s: %d bytes is more than the file can hold (%d)", caller, path, size, capacity);
    else
        read = ZeFileRead(file, buffer, size);
    ZeFileClose(file);
    // An oversized file leaves read at -1 and a partial read differs from size, so both return -1,
    // the second with the buffer already partly overwritten.
    return read == size ? size : -1;
}
