// Retried file operations: a host seek, read or close that fails is tried again, at most ZE_FILE_RETRIES
// times, and each retry is traced with the caller's text at the caller's source line. Every retry loop of
// the file layer and the archives goes through these two helpers, so the bound and the traces are the
// same everywhere.
//
//     int size = ZeFileRetried(__FILE__, __LINE__, "ZeFileOpen - size seek failed - retrying",
//                              [&] { return ZePcFileSeek(slot, 0, SEEK_END); }, [](int at) { return at >= 0; });
#pragma once

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

// The success test of a seek: it reached a position.
inline bool ZeFileSeekReached(int position) { return position >= 0; }

// Runs attempt() until succeeded(result) holds, at most 1 + ZE_FILE_RETRIES times. Before each retry the
// trace is written with the failed result as its one argument (a text without "%d" ignores it).
// -> the last result.
template <class Attempt, class Succeeded>
int ZeFileRetried(const char* file, int line, const char* trace, Attempt attempt, Succeeded succeeded) {
    for (int tries = 0;; ++tries) {
        const int result = attempt();
        if (succeeded(result) || tries == ZE_FILE_RETRIES) return result;
        ZeTraceAt(file, line)(trace, result);
    }
}

// A read that starts over when it fails: runs read() until succeeded(got), at most 1 + ZE_FILE_RETRIES
// times. Before each retry readTrace is written (with the failed result) and the file is moved back by
// rewind(), a seek retried with seekTrace; when the rewind keeps failing the read gives up.
// -> the last read's result.
template <class Read, class Rewind, class Succeeded>
int ZeFileReadRetried(const char* file, int line, const char* readTrace, const char* seekTrace, Read read,
                      Rewind rewind, Succeeded succeeded) {
    for (int tries = 0;; ++tries) {
        const int got = read();
        if (succeeded(got) || tries == ZE_FILE_RETRIES) return got;
        ZeTraceAt(file, line)(readTrace, got);
        if (!ZeFileSeekReached(ZeFileRetried(file, line, seekTrace, rewind, ZeFileSeekReached))) return got;
    }
}
