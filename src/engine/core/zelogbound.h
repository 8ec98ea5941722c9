// The log file's bound: a long run keeps the start of its log and its newest lines, so that the log cannot
// fill a disk. Every line reaches the file at once, whole (the file holds everything said so far even if
// the program stops abruptly). Once the file has passed the head limit, the lines after it are also kept in
// memory, the newest tail-limit bytes of them; when the part after the head has grown past twice the tail
// limit, the file is cut back to its head, one line saying how many bytes were dropped there, and the newest
// lines (from the first whole line of the kept bytes). The file never holds much more than the head limit
// and twice the tail limit.
#pragma once

#include <cstdint>

#include "engine/core/zefile.h"

struct ZeLogBound {
    ZeFileHandle file;   // a host file written in place
    int64_t headLimit;   // bytes of the run's start kept
    int64_t tailLimit;   // bytes of the newest lines kept at least
    int64_t size;        // bytes in the file
    int64_t headEnd;     // the end of the last whole line within the head limit: the drop line goes there
    int headFull;        // a line went past the head limit
    int64_t tailBytes;   // bytes of lines in the file after the head (and its drop line)
    int64_t dropped;     // bytes of lines dropped so far
    char* ring;          // the newest lines after the head, ringUsed bytes from ringStart, wrapping
    int ringCapacity;    // tailLimit bytes
    int ringStart;
    int ringUsed;
};

// Starts the bound of an empty file. ring: ringCapacity bytes the bound keeps the newest lines in; the tail
// limit is the ring's capacity.
void ZeLogBoundStart(ZeLogBound* log, ZeFileHandle file, int64_t headLimit, char* ring, int ringCapacity);
// Writes whole lines to the end of the file, cutting it back when the part after its head has grown too
// long. -> 1 when every byte was written, 0 when a write failed.
int ZeLogBoundWrite(ZeLogBound* log, const char* text, int length);
