/*
 * Reads and writes binary values through one shared block, so that small values rarely touch the
 * file. Opening attaches a file and, for reading, loads the first block; the readers then advance
 * a position through it and refill it when it runs out. The writers fill the same block and flush
 * it when full, and closing flushes what is left. Errors do not interrupt the caller: they are
 * remembered, and can be checked once after a whole run of reads or writes. The lock covers
 * opening and closing only, not the reads and writes between them.
 */
#include "engine/core/datastream.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "platform/byteorder.h"
#include "platform/threads.h"

namespace {

DataStream s_stream = {{}, 0, -1, DATASTREAM_CLOSED, 0, 0};
// Looked at only while opening, so a change does not affect a stream that is already open.
int s_source = DATASTREAM_SOURCE_FILES;

// Guards opening and closing, so that two threads cannot both take the one stream.
CRITICAL_SECTION& StreamLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

// Reports only the first error of a stream; the state then stays set until the next successful
// open.
void SetError(const char* what) {
    if (!s_stream.error) ZeErrorAt(__FILE__, __LINE__)("%s", what);
    s_stream.error = 1;
}

// When writing, position is the number of bytes waiting in the block. It returns to 0 even after a
// failed write, so that later writes still have room.
void FlushBlock() {
    if (s_stream.position == 0) return;
    if (ZeFileWrite(s_stream.file, s_stream.block, s_stream.position) != s_stream.position)
        SetError("DataStreamWrite - write failed");
    s_stream.position = 0;
}

// Reads the next block of the file. A short block means the file ended: nothing follows it.
void RefillBlock() {
    // Emptied before the read, so a failed read leaves no stale bytes and counts as the end of the
    // data.
    s_stream.position = 0;
    s_stream.filled = 0;
    int got = ZeFileRead(s_stream.file, s_stream.block, DATASTREAM_BLOCK_SIZE);
    if (got > 0) s_stream.filled = got;
}

}  // namespace

void DataStreamSetSource(int source) {
    if (source != DATASTREAM_SOURCE_FILES && source != DATASTREAM_SOURCE_HOST) {
        ZeErrorAt(__FILE__, __LINE__)("DataStreamSetSource - unknown source %d", source);
        return;
    }
    s_source = source;
}

int DataStreamOpen(const char* path, int mode) {
    if (mode != 0 && mode != 1) {
        ZeErrorAt(__FILE__, __LINE__)("DataStreamOpen - unknown mode %d", mode);
        return 0;
    }
    CRITICAL_SECTION& lock = StreamLock();
    EnterCriticalSection(&lock);
    if (s_stream.mode != DATASTREAM_CLOSED) {
        LeaveCriticalSection(&lock);
        ZeErrorAt(__FILE__, __LINE__)("DataStreamOpen - a stream is already open");
        return 0;
    }
    int fileMode = mode == 0 ? ZE_FILE_READ : ZE_FILE_WRITE;
    ZeFileHandle file = s_source == DATASTREAM_SOURCE_HOST ? ZeFileOpenHost(path, fileMode) : ZeFileOpen(path, fileMode);
    if (file) {
        s_stream.file = file;
        s_stream.mode = mode == 0 ? DATASTREAM_READING : DATASTREAM_WRITING;
        s_stream.position = 0;
        s_stream.filled = 0;
        s_stream.error = 0;
        // Filled at once, so the first typed read can decode straight from the block.
        if (mode == 0) RefillBlock();
    }
    LeaveCriticalSection(&lock);
    return file ? 1 : 0;
}

// Leaves the error state as it is, so DataStreamError still answers after the close. Closing when
// nothing is open returns 0.
int DataStreamClose() {
    CRITICAL_SECTION& lock = StreamLock();
    EnterCriticalSection(&lock);
    int complete = 0;
    if (s_stream.mode != DATASTREAM_CLOSED) {
        // Flushed before the error is looked at, since this last write can fail too.
        if (s_stream.mode == DATASTREAM_WRITING) FlushBlock();
        complete = !s_stream.error;
        if (!ZeFileClose(s_stream.file)) complete = 0;
    }
    s_stream.file = -1;
    s_stream.mode = DATASTREAM_CLOSED;
    s_stream.position = 0;
    s_stream.filled = 0;
    LeaveCriticalSection(&lock);
    return complete;
}

int DataStreamError() { return s_stream.error; }

// Copies in pieces as blocks run out: 10 bytes with 4 left in a full block take 4, refill, then
// take 6. On a stream open for writing, filled is 0, so a read sets the error and gives zeros.
int DataStreamRead(void* destination, int count) {
    if (count < 1 || !destination) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int copied = 0;
    while (count > 0) {
        if (s_stream.position >= s_stream.filled) {
            // Only a full block can have more data behind it.
            if (s_stream.mode == DATASTREAM_READING && !s_stream.error && s_stream.filled == DATASTREAM_BLOCK_SIZE)
                RefillBlock();
            // Still nothing after the refill, or no refill was allowed. A file of exactly 4,096
            // bytes gets here through a refill that brings 0 bytes.
            if (s_stream.position >= s_stream.filled) {
                SetError("DataStreamRead - read past the end of the data");
                memset(out, 0, count);
                break;
            }
        }
        int take = s_stream.filled - s_stream.position;
        if (take > count) take = count;
        memcpy(out, s_stream.block + s_stream.position, take);
        s_stream.position += take;
        out += take;
        count -= take;
        copied += take;
    }
    return copied;
}

// The typed readers decode their bytes straight from the block when they are all there, else from spare
// (filled by DataStreamRead, zeros past the end of the data).
static const uint8_t* ValueBytes(uint8_t* spare, int size) {
    // A value split between blocks takes the slow path: a 4-byte value at position 4,094 has only
    // 2 bytes here. The returned pointer into the block holds only until the next refill, so
    // callers decode it at once.
    if (s_stream.filled - s_stream.position >= size) {
        const uint8_t* bytes = s_stream.block + s_stream.position;
        s_stream.position += size;
        return bytes;
    }
    DataStreamRead(spare, size);
    return spare;
}

int DataStreamReadInt() {
    uint8_t spare[4];
    return (int32_t)PlatReadLe32(ValueBytes(spare, 4));
}

float DataStreamReadFloat() {
    uint8_t spare[4];
    const uint32_t bits = PlatReadLe32(ValueBytes(spare, 4));
    float value;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    memcpy(&value, &bits, sizeof value);
    return value;
}

int DataStreamReadByte() {
    uint8_t spare[1];
    return *ValueBytes(spare, 1);
}

uint16_t DataStreamReadShort() {
    uint8_t spare[2];
    return PlatReadLe16(ValueBytes(spare, 2));
}

void DataStreamWrite(const void* data, int count) {
    if (count < 1 || !data) return;
    if (s_stream.mode != DATASTREAM_WRITING) {
        SetError("DataStreamWrite - the stream is not open for writing");
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (count > 0) {
        // At least 1, because a block is flushed as soon as it fills and position is below 4,096
        // on entry.
        int take = DATASTREAM_BLOCK_SIZE - s_stream.position;
        if (take > count) take = count;
        memcpy(s_stream.block + s_stream.position, in, take);
        s_stream.position += take;
        in += take;
        count -= take;
        if (s_stream.position == DATASTREAM_BLOCK_SIZE) FlushBlock();
    }
}

// The typed writers put their bytes straight into the block while it has room to spare.
static void WriteValueBytes(const uint8_t* bytes, int size) {
    // Strictly greater, so the block is never left full without a flush: 4 bytes at position 4,092
    // go through DataStreamWrite, which flushes. A stream not open for writing goes there too, and
    // gets its error set.
    if (s_stream.mode == DATASTREAM_WRITING && DATASTREAM_BLOCK_SIZE - s_stream.position > size) {
        memcpy(s_stream.block + s_stream.position, bytes, size);
        s_stream.position += size;
    } else {
        DataStreamWrite(bytes, size);
    }
}

void DataStreamWriteInt(int value) {
    uint8_t bytes[4];
    PlatWriteLe32(bytes, (uint32_t)value);
    WriteValueBytes(bytes, 4);
}

void DataStreamWriteShort(int value) {
    uint8_t bytes[2];
    PlatWriteLe16(bytes, (uint16_t)value);
    WriteValueBytes(bytes, 2);
}

void DataStreamWriteByte(int value) {
    const uint8_t byte = (uint8_t)value;
    WriteValueBytes(&byte, 1);
}
