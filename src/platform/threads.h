// Threads, recursive critical sections, events, sleep and the performance counter, in the shape the
// engine calls them (the original platform's thread API), over the C++ standard library.
#pragma once

#include <cstdint>
#include <mutex>

typedef int BOOL;
typedef uint32_t DWORD;
typedef void* HANDLE;
typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

enum : DWORD {
    INFINITE = 0xFFFFFFFFu,
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
};

// Recursive, as the original's critical sections are: the owning thread may enter again.
// Usable without InitializeCriticalSection; the pair is kept so callers read as they were written.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);

// Events: manual or auto-reset. An auto-reset event releases one waiter per SetEvent and clears itself;
// setting an event that is already set counts once. The name is kept for reports only.
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads. The stack size is accepted and ignored: the C++ library picks a stack big enough for the
// sanitizers. Waiting on a thread handle waits for the thread to end. -> null when no thread can be
// started (the system's limit reached): the caller does its work without it.
HANDLE CreateThread(void* security, uint32_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId);
// Makes thread starts fail, for the paths of callers that must go on without their thread (tests): the
// next count starts fail; a negative count fails every start until cleared with 0.
void PlatThreadStartFailSet(int count);

// Waits on an event or a thread. Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(int64_t* count);
BOOL QueryPerformanceFrequency(int64_t* frequency);
// Milliseconds since an arbitrary start; wraps after 49.7 days like the original.
DWORD GetTickCount();
