// The background worker: one thread that runs posted requests one at a time, oldest first, each its
// work function and then its completion function. Slow work (loading the next level while the current
// one is drawn) is posted from the main thread with up to 1,024 bytes of data copied into the request.
#pragma once

#include <cstddef>
#include <cstdint>

struct BgRequest;
typedef void (*BgFunction)(BgRequest* request);

enum {
    BG_DATA_SIZE = 1024,
    BG_REQUESTS = 16,
    BG_STACK_SIZE = 0x10000,
};

// Bits 0 and 1 of the flags are cleared at posting; bit 0 is set when the worker takes the request.
enum BgRequestFlags { BGREQ_TAKEN = 1 };

struct BgRequest {
    BgFunction work;        // run first on the worker thread; may be null
    BgFunction completion;  // run after work on the worker thread; may be null
    int32_t flags;
    int32_t reserved;
    uint8_t data[BG_DATA_SIZE];  // the caller's data, copied at posting
    int32_t result1;        // 0 at posting; for the functions' own use
    int32_t result2;
};
static_assert(offsetof(BgRequest, result1) == offsetof(BgRequest, data) + BG_DATA_SIZE, "results follow the data");

// Starts the worker once; later calls return at once. When no thread can be started for it (reported),
// the worker runs each request on the thread that posts it, before the post returns.
void bgInit();
// Posts a request; data (size bytes, at most 1,024) is copied into it. -> the request (without the
// worker's thread it has run already: the pointer only tells that it was taken), or null when all 16 are
// in use, the data is too big (reported) or the worker is not started.
BgRequest* bgPostRequest(BgFunction work, BgFunction completion, const void* data, int size);
// The request being run, or null. Work functions read their data through it; the overlay prints
// "Loading ''%s''" while it is not null.
BgRequest* bgCurrentRequest();
// Stops the worker once the posted requests have run, and frees the pool; bgInit may start it again.
// The game never stops it; tests and a clean shut-down do.
void bgShutdown();
