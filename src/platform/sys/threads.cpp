/*
 * Builds waitable handles out of heap objects, each with a mutex, a condition variable and a kind
 * tag. A HANDLE is the untyped address of such an object; the calls that take one cast it back to
 * the common base and check for null, and go by the tag before touching event or thread fields.
 * SetEvent and an ending thread set a flag under the object's mutex and then notify, while
 * WaitForSingleObject sleeps until that flag holds or the time is up. CloseHandle must be the last
 * use of a handle.
 */
#include "platform/threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <string>
#include <system_error>
#include <thread>

namespace {

enum class HandleKind { Event, Thread };

struct HandleObject {
    explicit HandleObject(HandleKind k) : kind(k) {}
    // Virtual because CloseHandle deletes events and threads through this base.
    virtual ~HandleObject() = default;
    HandleKind kind;
    std::mutex mutex;
    std::condition_variable changed;
};

struct EventObject : HandleObject {
    EventObject() : HandleObject(HandleKind::Event) {}
    bool manualReset = false;
    bool signalled = false;
    std::string name;
};

struct ThreadObject : HandleObject {
    ThreadObject() : HandleObject(HandleKind::Thread) {}
    // Must be joined or detached before the object is deleted, since destroying a joinable
    // std::thread ends the program. It is still empty when a start fails.
    std::thread thread;
    bool finished = false;
};

// Starts still to refuse (PlatThreadStartFailSet): a count, or negative for every start.
std::atomic<int> s_refusedStarts{0};

// Uses up one refusal per call. A failed exchange reloads count, so two starts racing for the last
// refusal cannot both get it. With 2 set, two calls return true and the third false; a negative
// count is never changed.
bool StartRefused() {
    int count = s_refusedStarts.load();
    while (count != 0) {
        if (count < 0) return true;
        if (s_refusedStarts.compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

std::chrono::steady_clock::time_point ClockStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

// Waits until ready() holds, for at most the given time. Called with the object's lock held.
template <typename Ready>
bool WaitUntil(HandleObject* object, std::unique_lock<std::mutex>& lock, DWORD milliseconds, Ready ready) {
    // INFINITE needs its own branch: as a plain number it would end the wait after about 49.7
    // days. Both waits test ready() again after each wake-up, so a spurious one does not end them,
    // and a time of 0 just tests the flag.
    if (milliseconds == INFINITE) {
        object->changed.wait(lock, ready);
        return true;
    }
    return object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock() ? 1 : 0; }

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char* name) {
    auto* event = new EventObject;
    event->manualReset = manualReset != 0;
    event->signalled = initialState != 0;
    if (name) event->name = name;
    // Converted to the base before it becomes void*, because the other calls cast the void*
    // straight back to HandleObject*.
    return static_cast<HandleObject*>(event);
}

BOOL SetEvent(HANDLE handle) {
    auto* object = static_cast<HandleObject*>(handle);
    if (!object || object->kind != HandleKind::Event) return 0;
    auto* event = static_cast<EventObject*>(object);
    {
        std::lock_guard<std::mutex> lock(event->mutex);
        event->signalled = true;
    }
    // A manual-reset event stays set, so every waiter can pass; an auto-reset one is cleared by
    // the first waiter through, so waking more would be useless.
    if (event->manualReset)
        event->changed.notify_all();
    else
        event->changed.notify_one();
    return 1;
}

BOOL ResetEvent(HANDLE handle) {
    auto* object = static_cast<HandleObject*>(handle);
    if (!object || object->kind != HandleKind::Event) return 0;
    std::lock_guard<std::mutex> lock(object->mutex);
    static_cast<EventObject*>(object)->signalled = false;
    return 1;
}

void PlatThreadStartFailSet(int count) { s_refusedStarts.store(count); }

HANDLE CreateThread(void*, uint32_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD, DWORD* threadId) {
    if (!start) return nullptr;
    auto* object = new ThreadObject;
    // The library says that no thread can be had (the process's or the system's limit reached) by
    // throwing: the caller is told with a null handle instead, and goes on without the thread. A start
    // refused for a test takes the same way.
    try {
        if (StartRefused()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        object->thread = std::thread([object, start, parameter] {
            start(parameter);
            {
                // Set under the lock, so a waiter cannot test the flag, miss the notification and
                // then sleep for good.
                std::lock_guard<std::mutex> lock(object->mutex);
                object->finished = true;
            }
            object->changed.notify_all();
        });
    } catch (const std::system_error&) {
        delete object;
        return nullptr;
    }
    static std::atomic<DWORD> nextId{1};
    if (threadId) *threadId = nextId++;
    return static_cast<HandleObject*>(object);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto* object = static_cast<HandleObject*>(handle);
    if (!object) return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(object->mutex);
    if (object->kind == HandleKind::Event) {
        auto* event = static_cast<EventObject*>(object);
        if (!WaitUntil(object, lock, milliseconds, [event] { return event->signalled; })) return WAIT_TIMEOUT;
        // Cleared under the same lock the wait returned with, so one SetEvent lets only one waiter
        // through.
        if (!event->manualReset) event->signalled = false;
        return WAIT_OBJECT_0;
    }
    auto* thread = static_cast<ThreadObject*>(object);
    if (!WaitUntil(object, lock, milliseconds, [thread] { return thread->finished; })) return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
    auto* object = static_cast<HandleObject*>(handle);
    if (!object) return 0;
    if (object->kind == HandleKind::Thread) {
        auto* thread = static_cast<ThreadObject*>(object);
        bool finished;
        {
            std::lock_guard<std::mutex> lock(thread->mutex);
            finished = thread->finished;
        }
        if (finished) {
            // The flag is set shortly before the thread function returns, and the thread still
            // notifies through the object after that. Joining first keeps the object alive until
            // the thread has let go of it.
            thread->thread.join();
        } else {
            // A running thread keeps its object: closing the handle only gives up waiting on it.
            thread->thread.detach();
            return 1;
        }
    }
    delete object;
    return 1;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Counts nanoseconds since ClockStart, which is why QueryPerformanceFrequency gives 1000000000;
// the two must change together.
BOOL QueryPerformanceCounter(int64_t* count) {
    if (!count) return 0;
    *count = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - ClockStart()).count();
    return 1;
}

BOOL QueryPerformanceFrequency(int64_t* frequency) {
    if (!frequency) return 0;
    *frequency = 1000000000;
    return 1;
}

DWORD GetTickCount() {
    auto elapsed = std::chrono::steady_clock::now() - ClockStart();
    // Cutting to 32 bits makes the wrap: 4294967296 ms becomes 0. Unsigned differences between two
    // ticks stay right across it.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
