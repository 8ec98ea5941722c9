#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/bgprocxbx.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeshared.h"
#include "platform/threads.h"
#include "support/capture.h"

namespace {

// What the requests did, in the order they did it.
std::mutex s_logLock;
std::vector<int> s_log;
std::vector<std::thread::id> s_threads;
std::atomic<int> s_finished{0};
HANDLE s_gate;

int DataOf(BgRequest* request) {
    int value;
    memcpy(&value, request->data, sizeof value);
    return value;
}

void Record(int value) {
    std::lock_guard<std::mutex> lock(s_logLock);
    s_log.push_back(value);
    s_threads.push_back(std::this_thread::get_id());
}

void Work(BgRequest* request) {
    EXPECT_EQ(bgCurrentRequest(), request);
    EXPECT_EQ(request->flags & BGREQ_TAKEN, BGREQ_TAKEN);
    Record(DataOf(request));
}

void Complete(BgRequest* request) {
    Record(-DataOf(request));
    ++s_finished;
}

void WaitAtGate(BgRequest*) { WaitForSingleObject(s_gate, INFINITE); }

// Copies of the records, taken under their lock (the worker may still be writing).
std::vector<int> Log() {
    std::lock_guard<std::mutex> lock(s_logLock);
    return s_log;
}

std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> lock(s_logLock);
    return s_threads;
}

bool WaitForFinished(int count) {
    for (int i = 0; i < 5000 && s_finished < count; ++i) Sleep(1);
    return s_finished == count;
}

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleEchoSet(0);
        s_log.clear();
        s_threads.clear();
        s_finished = 0;
        s_gate = CreateEventA(nullptr, 1, 0, nullptr);
        bgInit();
    }
    void TearDown() override {
        SetEvent(s_gate);
        bgShutdown();
        CloseHandle(s_gate);
    }
    // Posts a request whose work waits until the gate opens, and waits until the worker runs it.
    void BlockWorker() {
        ASSERT_NE(bgPostRequest(WaitAtGate, Complete, nullptr, 0), nullptr);
        for (int i = 0; i < 5000 && !bgCurrentRequest(); ++i) Sleep(1);
        ASSERT_NE(bgCurrentRequest(), nullptr);
    }
    BgRequest* Post(int value) { return bgPostRequest(Work, Complete, &value, sizeof value); }
    ReportCapture capture;
};

TEST_F(WorkerTest, RequestsPostedWhileOneRunsAllRunOldestFirst) {
    EXPECT_EQ(bgCurrentRequest(), nullptr);
    BlockWorker();
    for (int i = 1; i <= 5; ++i) ASSERT_NE(Post(i), nullptr);
    SetEvent(s_gate);
    ASSERT_TRUE(WaitForFinished(6));
    std::vector<int> expected = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5};
    EXPECT_EQ(Log(), expected);
    std::vector<std::thread::id> threads = Threads();
    for (std::thread::id id : threads) EXPECT_EQ(id, threads[0]);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_FALSE(capture.Has("ZEERROR"));
}

// A request that posts the next one, as a chain of loads does.
void PostNext(BgRequest* request) {
    Record(DataOf(request));
    const int next = DataOf(request) + 1;
    if (next <= 3) bgPostRequest(PostNext, Complete, &next, sizeof next);
}

// When no thread can be started for the worker, the game still has its requests run: each on the thread
// that posts it, before the post returns, in the order the worker keeps (a request that one of them posts
// runs after it). The missing thread is reported once, and nothing else.
TEST_F(WorkerTest, WithoutItsThreadTheWorkerRunsEachRequestAsItIsPosted) {
    bgShutdown();
    PlatThreadStartFailSet(1);
    capture.Clear();
    bgInit();
    EXPECT_EQ(capture.Count("the background worker's thread cannot be started"), 1) << capture.All();
    ASSERT_NE(Post(5), nullptr);
    EXPECT_EQ(Log(), (std::vector<int>{5, -5}));
    const int first = 1;
    ASSERT_NE(bgPostRequest(PostNext, Complete, &first, sizeof first), nullptr);
    EXPECT_EQ(Log(), (std::vector<int>{5, -5, 1, -1, 2, -2, 3, -3}));
    for (std::thread::id id : Threads()) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(bgCurrentRequest(), nullptr);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

TEST_F(WorkerTest, SeventeenthPostWhileBlockedGetsNothing) {
    BlockWorker();
    for (int i = 1; i < BG_REQUESTS; ++i) ASSERT_NE(Post(i), nullptr) << i;
    EXPECT_EQ(Post(BG_REQUESTS), nullptr);
    SetEvent(s_gate);
    ASSERT_TRUE(WaitForFinished(BG_REQUESTS));
    for (int i = 0; i < 100 && bgCurrentRequest(); ++i) Sleep(1);
    // Every posted request ran, and no wake-up found an empty queue.
    EXPECT_FALSE(capture.Has("signalled but no work"));
    EXPECT_NE(Post(99), nullptr);
    ASSERT_TRUE(WaitForFinished(BG_REQUESTS + 1));
}

TEST_F(WorkerTest, ACompletionOnlyRequestRunsItsCompletion) {
    int value = 7;
    BgRequest* request = bgPostRequest(nullptr, Complete, &value, sizeof value);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(WaitForFinished(1));
    EXPECT_EQ(Log(), std::vector<int>{-7});
    ASSERT_NE(bgPostRequest(NoOpCallback, NoOpCallback, nullptr, 0), nullptr);
}

TEST_F(WorkerTest, DataUpTo1024BytesIsCopiedAndMoreIsRefused) {
    static uint8_t big[BG_DATA_SIZE + 1];
    for (int i = 0; i <= BG_DATA_SIZE; ++i) big[i] = (uint8_t)(i * 3 + 1);
    static std::atomic<bool> same{false};
    BlockWorker();
    BgRequest* request = bgPostRequest(
        [](BgRequest* r) { same = memcmp(r->data, big, BG_DATA_SIZE) == 0 && r->result1 == 0 && r->result2 == 0; },
        Complete, big, BG_DATA_SIZE);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(capture.Has("ZEERROR"));
    EXPECT_EQ(bgPostRequest(Work, Complete, big, BG_DATA_SIZE + 1), nullptr);
    EXPECT_TRUE(capture.Has("Data size too big for bgPostRequest - max 1024"));
    EXPECT_EQ(bgPostRequest(Work, Complete, big, -1), nullptr);
    SetEvent(s_gate);
    ASSERT_TRUE(WaitForFinished(2));
    EXPECT_TRUE(same);
}

TEST_F(WorkerTest, InitTwiceStartsOneWorker) {
    bgInit();
    BlockWorker();
    bgInit();
    ASSERT_NE(Post(1), nullptr);
    SetEvent(s_gate);
    ASSERT_TRUE(WaitForFinished(2));
    std::vector<std::thread::id> threads = Threads();
    ASSERT_EQ(threads.size(), 3u);  // the blocker's completion, then the work and completion of 1
    for (std::thread::id id : threads) EXPECT_EQ(id, threads[0]);
}

// Posts a request, waiting for a free record while every one is taken.
BgRequest* PostWhenFree(BgFunction work, BgFunction completion, int* value) {
    BgRequest* request = nullptr;
    for (int i = 0; i < 5000 && !request; ++i) {
        request = bgPostRequest(work, completion, value, value ? (int)sizeof *value : 0);
        if (!request) Sleep(1);
    }
    return request;
}

// Requests whose work and completion are the shared do-nothing routine take their turn and give their
// records back: three pools' worth of them go through, and the worker goes on serving requests after them.
TEST_F(WorkerTest, DoNothingRequestsTakeTheirTurnAndGiveTheirRecordsBack) {
    for (int i = 0; i < 3 * BG_REQUESTS; ++i)
        ASSERT_NE(PostWhenFree(NoOpCallback, NoOpCallback, nullptr), nullptr) << i;
    int value = 1;
    ASSERT_NE(PostWhenFree(Work, Complete, &value), nullptr);
    ASSERT_TRUE(WaitForFinished(1));
    EXPECT_EQ(Log(), (std::vector<int>{1, -1}));
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

}  // namespace
