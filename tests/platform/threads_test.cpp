/*
 * Exercises the Win32-style locks, events, threads and clocks of platform/threads.h. A wait of 0
 * milliseconds polls an event without blocking, which lets one thread check both its states. The
 * thread tests pass a pointer to a local variable, so they wait for the thread to end before they
 * return.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/threads.h"

namespace {

TEST(Threads, CriticalSectionIsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    // Each successful entry needs its own leave, the one by TryEnterCriticalSection included.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

TEST(Threads, AutoResetEventReleasesOneWaitAndCountsRepeatedSetsOnce) {
    HANDLE event = CreateEventA(nullptr, 0, 0, "BGWorkToDo");
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    SetEvent(event);
    // An event holds a state and no count: the second set changes nothing, the first wait uses the
    // state up, and the second wait times out.
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Threads, ManualResetEventStaysSetUntilReset) {
    // Created as manual-reset and already set, so both waits pass without a SetEvent.
    HANDLE event = CreateEventA(nullptr, 1, 1, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    CloseHandle(event);
}

std::atomic<int> s_ran{0};
// Holds Worker back until the test lets it go; it must exist before the thread starts.
HANDLE s_go;

DWORD Worker(void* parameter) {
    WaitForSingleObject(s_go, INFINITE);
    s_ran += *static_cast<int*>(parameter);
    return 0;
}

TEST(Threads, ThreadRunsAndCanBeWaitedFor) {
    s_go = CreateEventA(nullptr, 0, 0, nullptr);
    int add = 3;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0x10000, Worker, &add, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // Worker is still blocked on s_go, so the thread cannot have ended yet.
    EXPECT_EQ(WaitForSingleObject(thread, 10), (DWORD)WAIT_TIMEOUT);
    SetEvent(s_go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(s_ran.load(), 3);
    CloseHandle(thread);
    CloseHandle(s_go);
}

// A thread that cannot be started (the system's limit reached) is a null handle for its caller to go on
// without, not the end of the program; the next start is not held against it.
DWORD CountRun(void* parameter) {
    ++*static_cast<std::atomic<int>*>(parameter);
    return 0;
}

TEST(Threads, AThreadThatCannotBeStartedIsANullHandle) {
    std::atomic<int> runs{0};
    // Makes one start fail: the first CreateThread below returns null and the second works.
    PlatThreadStartFailSet(1);
    EXPECT_EQ(CreateThread(nullptr, 0, CountRun, &runs, 0, nullptr), nullptr);
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &runs, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(runs.load(), 1) << "the refused start ran nothing";
    CloseHandle(thread);
}

TEST(Threads, CountersMoveForward) {
    int64_t a = 0, b = 0, frequency = 0;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency, 0);
    QueryPerformanceCounter(&a);
    DWORD tick = GetTickCount();
    Sleep(2);
    QueryPerformanceCounter(&b);
    EXPECT_GT(b, a);
    // The unsigned difference stays right even when the tick counter wraps between the two
    // readings.
    EXPECT_GE(GetTickCount() - tick, 1u);
}

}  // namespace
