// Nested tagged blocks ({tag, size} headers) read through any file handle.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

namespace {

struct BlockEntry {
    int32_t tag;
    int32_t size;
    int32_t start;
};

// Blocks are begun and ended in strict nesting, one file at a time per thread: each thread (the main
// thread and the background worker) has its own stack. Entry 0 is never used.
struct BlockStack {
    BlockEntry entries[ZE_FILE_BLOCK_STACK];
    int depth = 1;
};

thread_local BlockStack t_blocks;

}  // namespace

int ZeFileBeginBlkRead(ZeFileHandle handle, int expectedTag) {
    BlockStack& stack = t_blocks;
    if (stack.depth >= ZE_FILE_BLOCK_STACK) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Block stack full (%d)", ZE_FILE_BLOCK_STACK - 1);
        return 0;
    }
    int start = ZeFilePos(handle);
    if (start < 0) return 0;
    const BlockEntry* parent = stack.depth > 1 ? &stack.entries[stack.depth - 1] : nullptr;
    int64_t parentEnd = parent ? (int64_t)parent->start + parent->size : INT64_MAX;
    if (start >= parentEnd) return 0;

    ZeFileBlockHeader header;
    int got = ZeFileRead(handle, &header, sizeof header);
    if (got <= 0 && !parent) return 0;  // the end of a file of top-level blocks
    if (got != (int)sizeof header) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Truncated block header at %d", start);
        return 0;
    }
    // A negative size stands for its absolute value; no block is smaller than its own header.
    if (header.size == INT32_MIN || (header.size < 0 ? -header.size : header.size) < (int)sizeof header) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Bad block size %d at %d", header.size, start);
        return 0;
    }
    // A tag of 0 would read as "no block" to the caller, who would then never end it.
    if (header.tag == 0) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Block without a tag at %d", start);
        return 0;
    }
    if (header.size < 0) header.size = -header.size;
    int64_t end = (int64_t)start + header.size;
    int fileSize = ZeFileSize(handle);
    if (end > parentEnd || end > INT32_MAX || (fileSize > 0 && end > fileSize)) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Block at %d (size %d) runs past its %s", start,
                                      header.size, end > parentEnd ? "parent" : "file");
        return 0;
    }
    BlockEntry& entry = stack.entries[stack.depth++];
    entry.tag = header.tag;
    entry.size = header.size;
    entry.start = start;
    if (expectedTag != 0 && expectedTag != header.tag)
        ZeErrorAt(__FILE__, __LINE__)("ZeFileBeginBlkRead : Block header mismatch!");
    return header.tag;
}

void ZeFileendBlockRead(ZeFileHandle handle) {
    BlockStack& stack = t_blocks;
    if (stack.depth <= 1) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileendBlockRead : no block is open");
        return;
    }
    const BlockEntry& entry = stack.entries[--stack.depth];
    int end = entry.start + entry.size;
    int position = ZeFilePos(handle);
    if (position == end) return;
    if (position > end) ZeTraceAt(__FILE__, __LINE__)("ZeFileendBlockRead : read past end of block");
    ZeFileSeek(handle, end, SEEK_SET);
}
