// The binary data stream: one module-wide stream over a file handle with a 4,096-byte block that is
// refilled from, or flushed to, the file a block at a time. Values are little-endian with no padding.
// Used by save data, the AI loader, the level's special-object list and the editors' files.
//
// One stream exists: a second open while one is open is refused. Reading past the end of the data or a
// failed write sets the stream's error state; the bytes asked for after that read as zeros.
#pragma once

#include <cstdint>

#include "engine/core/zefile.h"

enum { DATASTREAM_BLOCK_SIZE = 4096 };

enum DataStreamMode {
    DATASTREAM_CLOSED = 0,
    DATASTREAM_READING = 1,  // refilled from the file
    DATASTREAM_WRITING = 2,  // flushed to the file
};

// Where the next stream opens: 1 the ordinary way (data archive first for reading, then the host),
// 2 host files only.
enum DataStreamSource {
    DATASTREAM_SOURCE_FILES = 1,
    DATASTREAM_SOURCE_HOST = 2,
};

struct DataStream {
    uint8_t block[DATASTREAM_BLOCK_SIZE];
    int32_t position;   // in the block
    ZeFileHandle file;  // -1 when no file is attached
    int32_t mode;       // DataStreamMode
    int32_t filled;     // reading: bytes of the block that came from the file
    int32_t error;      // set by a read past the data or a failed write
};

void DataStreamSetSource(int source);
// mode 0 read (the block is filled from the file's start), 1 write (the file is replaced at the close).
// -> 1 when open, 0 when the file cannot be opened or a stream is already open.
int DataStreamOpen(const char* path, int mode);
// Flushes a write stream's block and closes the file. -> 1 when everything was read or written as
// asked, 0 when the stream had an error (a file whose write failed keeps its old contents).
int DataStreamClose();
// Non-zero once a read ran past the data or a write failed; cleared by the next open.
int DataStreamError();

// Copies count bytes from the stream (counts below 1 copy nothing). -> bytes that came from the data;
// the rest of the destination is zero-filled.
int DataStreamRead(void* destination, int count);
int DataStreamReadInt();
float DataStreamReadFloat();
int DataStreamReadByte();        // 0 to 255
uint16_t DataStreamReadShort();

void DataStreamWrite(const void* data, int count);
void DataStreamWriteInt(int value);    // its 4 bytes
void DataStreamWriteShort(int value);  // its low 2 bytes
void DataStreamWriteByte(int value);   // its low byte
