#include "engine/core/zelogbound.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// The newest bytes after the head, kept for the next cut.
void RingAdd(ZeLogBound* log, const char* text, int length) {
    const int capacity = log->ringCapacity;
    if (capacity <= 0) return;
    if (length >= capacity) {
        memcpy(log->ring, text + length - capacity, size_t(capacity));
        log->ringStart = 0;
        log->ringUsed = capacity;
        return;
    }
    const int over = log->ringUsed + length - capacity;
    if (over > 0) {
        log->ringStart = (log->ringStart + over) % capacity;
        log->ringUsed -= over;
    }
    const int at = (log->ringStart + log->ringUsed) % capacity;
    const int first = length < capacity - at ? length : capacity - at;
    memcpy(log->ring + at, text, size_t(first));
    memcpy(log->ring, text + first, size_t(length - first));
    log->ringUsed += length;
}

char RingAt(const ZeLogBound* log, int index) { return log->ring[(log->ringStart + index) % log->ringCapacity]; }

// Writes count ring bytes from index on. -> 1 when all were written.
int RingWrite(const ZeLogBound* log, int index, int count) {
    const int at = (log->ringStart + index) % log->ringCapacity;
    const int first = count < log->ringCapacity - at ? count : log->ringCapacity - at;
    return ZeFileWrite(log->file, log->ring + at, first) == first &&
           ZeFileWrite(log->file, log->ring, count - first) == count - first;
}

// The file cut back to its head, the drop line and the newest whole lines.
int Cut(ZeLogBound* log) {
    int skip = 0;
    while (skip < log->ringUsed && RingAt(log, skip) != '\n') ++skip;
    // Kept from the first line start; a ring without an earlier line end is kept whole.
    skip = skip + 1 < log->ringUsed ? skip + 1 : 0;
    const int kept = log->ringUsed - skip;
    log->dropped += log->tailBytes - kept;
    char line[160];
    const int length = snprintf(line, sizeof line,
                                "-- %" PRId64 " bytes of lines dropped here: the log keeps the start of the run "
                                "and its newest lines --\r\n",
                                log->dropped);
    if (log->headEnd > INT32_MAX || ZeFileSeek(log->file, int(log->headEnd), 0) != log->headEnd) return 0;
    const int written = ZeFileWrite(log->file, line, length) == length && RingWrite(log, skip, kept) &&
                        ZeFileTruncate(log->file);
    log->size = log->headEnd + length + kept;
    log->tailBytes = kept;
    return written;
}

}  // namespace

void ZeLogBoundStart(ZeLogBound* log, ZeFileHandle file, int64_t headLimit, char* ring, int ringCapacity) {
    *log = ZeLogBound{};
    log->file = file;
    log->headLimit = headLimit > 0 ? headLimit : 0;
    log->ring = ring;
    log->ringCapacity = ring && ringCapacity > 0 ? ringCapacity : 0;
    log->tailLimit = log->ringCapacity;
}

int ZeLogBoundWrite(ZeLogBound* log, const char* text, int length) {
    if (length <= 0) return 1;
    const int written = ZeFileWrite(log->file, text, length);
    log->size += written > 0 ? written : 0;
    if (!log->headFull && log->size <= log->headLimit) {
        log->headEnd = log->size;
        return written == length;
    }
    log->headFull = 1;
    // Without room for the newest lines nothing is cut: the file grows as it would without a bound.
    if (log->ringCapacity <= 0) return written == length;
    log->tailBytes += written > 0 ? written : 0;
    RingAdd(log, text, length);
    if (log->tailBytes > 2 * log->tailLimit && !Cut(log)) return 0;
    return written == length;
}
