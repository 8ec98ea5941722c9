#include "engine/core/bgprocxbx.h"

#include <atomic>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zepool.h"
#include "platform/threads.h"

namespace {

ZePool* s_pool;              // the requests, posted ones oldest first in its used list
BgRequest* s_current;        // the request being run
bool s_stopping;
HANDLE s_workToDo;           // auto-reset "BGWorkToDo"
HANDLE s_thread;             // null when no thread could be started: requests run as they are posted
bool s_runningHere;          // a posting thread runs the requests (no worker thread)
std::atomic<bool> s_started{false};

// One critical section over the pool, the current request and the stop flag.
CRITICAL_SECTION& WorkerLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

// Takes the oldest posted request and makes it current; null when none is posted.
BgRequest* TakeOldest(bool* stopping) {
    EnterCriticalSection(&WorkerLock());
    // A wake-up signal given before this look is answered by it, so the worker does not wake again
    // later to an empty queue.
    ResetEvent(s_workToDo);
    auto* request = static_cast<BgRequest*>(ZePoolNextUsed(s_pool, nullptr));
    if (request) request->flags |= BGREQ_TAKEN;
    s_current = request;
    *stopping = s_stopping;
    LeaveCriticalSection(&WorkerLock());
    return request;
}

void Finish(BgRequest* request) {
    EnterCriticalSection(&WorkerLock());
    ZePoolRelease(request);
    s_current = nullptr;
    LeaveCriticalSection(&WorkerLock());
}

// Runs every posted request, oldest first: a request posted while another runs is taken as soon as that
// one ends. -> whether the worker is told to stop; *ranAny tells whether there was a request.
bool RunPosted(bool* ranAny) {
    bool stopping = false;
    while (BgRequest* request = TakeOldest(&stopping)) {
        *ranAny = true;
        if (request->work) request->work(request);
        if (request->completion) request->completion(request);
        Finish(request);
    }
    return stopping;
}

// Runs every posted request at each wake-up.
DWORD WorkerThread(void*) {
    for (;;) {
        WaitForSingleObject(s_workToDo, INFINITE);
        bool ranAny = false;
        if (RunPosted(&ranAny)) return 0;
        if (!ranAny) ZeErrorAt(__FILE__, __LINE__)("Background thread was signalled but no work to do!");
    }
}

// Without the worker's thread the posting thread runs the requests, until none is left; a request that
// one of them posts runs after it, as on the worker.
void RunPostedHere() {
    for (;;) {
        bool ranAny = false;
        RunPosted(&ranAny);
        EnterCriticalSection(&WorkerLock());
        const bool done = ZePoolNextUsed(s_pool, nullptr) == nullptr;
        if (done) s_runningHere = false;
        LeaveCriticalSection(&WorkerLock());
        if (done) return;
    }
}

}  // namespace

void bgInit() {
    if (s_started.exchange(true)) return;
    s_pool = ZePoolCreate(BG_REQUESTS, sizeof(BgRequest));
    InitializeCriticalSection(&WorkerLock());
    s_stopping = false;
    s_workToDo = CreateEventA(nullptr, 0, 0, "BGWorkToDo");
    if (!s_workToDo) ZeErrorAt(__FILE__, __LINE__)("assert");
    s_runningHere = false;
    s_thread = s_workToDo ? CreateThread(nullptr, BG_STACK_SIZE, WorkerThread, nullptr, 0, nullptr) : nullptr;
    if (s_workToDo && !s_thread)
        ZE_WARNING("bgInit - the background worker's thread cannot be started: each request runs as it is posted");
}

BgRequest* bgPostRequest(BgFunction work, BgFunction completion, const void* data, int size) {
    if (data && (size > BG_DATA_SIZE || size < 0)) {
        ZeErrorAt(__FILE__, __LINE__)("Data size too big for bgPostRequest - max %d", (int)BG_DATA_SIZE);
        return nullptr;
    }
    EnterCriticalSection(&WorkerLock());
    if (!s_pool || !s_workToDo) {
        LeaveCriticalSection(&WorkerLock());
        ZeErrorAt(__FILE__, __LINE__)("bgPostRequest - the background worker is not running");
        return nullptr;
    }
    auto* request = static_cast<BgRequest*>(ZePoolTake(s_pool));
    if (request) {
        request->completion = completion;
        request->work = work;
        request->flags &= ~3;
        request->result1 = 0;
        request->result2 = 0;
        if (data && size) memcpy(request->data, data, size);
    }
    // Signalled inside the lock (and also with no request free), so that the worker's look at the
    // queue always sees the request of any signal it clears.
    SetEvent(s_workToDo);
    const bool runHere = !s_thread && request && !s_runningHere;
    if (runHere) s_runningHere = true;
    LeaveCriticalSection(&WorkerLock());
    if (runHere) RunPostedHere();
    return request;
}

BgRequest* bgCurrentRequest() {
    EnterCriticalSection(&WorkerLock());
    BgRequest* request = s_current;
    LeaveCriticalSection(&WorkerLock());
    return request;
}

void bgShutdown() {
    if (!s_started) return;
    EnterCriticalSection(&WorkerLock());
    s_stopping = true;
    if (s_workToDo) SetEvent(s_workToDo);
    LeaveCriticalSection(&WorkerLock());
    if (s_thread) {
        WaitForSingleObject(s_thread, INFINITE);
        CloseHandle(s_thread);
    }
    if (s_workToDo) CloseHandle(s_workToDo);
    EnterCriticalSection(&WorkerLock());
    ZePoolDestroy(s_pool);
    s_pool = nullptr;
    s_thread = nullptr;
    s_workToDo = nullptr;
    s_current = nullptr;
    LeaveCriticalSection(&WorkerLock());
    s_started = false;
}
