/*
 * Checks a fixed-size record pool through its public calls and through the header stored in front
 * of each record. The fixture makes a fresh pool for each of its tests, and the tests take and
 * release records, then compare the used list, the used count and the header flags with what those
 * steps must leave. Owner id, lock hooks and console echo are globals shared by the whole test
 * program, so whatever a test changes has to be put back before the next one runs. The engine lock
 * and the refusal of bad pool sizes are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/core/zepool.h"
#include "support/capture.h"

namespace {

// The header lies directly before the record, so stepping back one whole header reaches it. The
// pointer must be the exact one ZePoolTake returned, and not null.
ZePoolBlockHeader* HeaderOf(void* record) { return static_cast<ZePoolBlockHeader*>(record) - 1; }

// Passing null starts the walk at the oldest used record, and a null result ends it. Each step
// continues from the previous record, so that record must still be in use.
std::vector<void*> UsedInOrder(ZePool* pool) {
    std::vector<void*> used;
    for (void* record = ZePoolNextUsed(pool, nullptr); record; record = ZePoolNextUsed(pool, record))
        used.push_back(record);
    return used;
}

// The background worker's pool: 16 records of 1,048 bytes.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleEchoSet(0);
        pool = ZePoolCreate(16, 1048);
        ASSERT_NE(pool, nullptr);
    }
    // The hooks are restored here because DefaultHooksAreTheEngineLock compares them with the
    // engine's functions and would fail after a test that replaced them.
    void TearDown() override {
        ZePoolDestroy(pool);
        ZeCurrentOwnerId = 0;
        ZePoolLockHook = ZeEngineLock;
        ZePoolUnlockHook = ZeEngineUnlock;
        ZeConsoleEchoSet(~0u);
    }
    ZePool* pool = nullptr;
};

TEST_F(PoolTest, TakesEveryRecordOnceThenNull) {
    std::set<void*> taken;
    for (int i = 0; i < 16; ++i) {
        auto* record = static_cast<uint8_t*>(ZePoolTake(pool));
        ASSERT_NE(record, nullptr);
        // 1,048 is 65 x 16 + 8, so the record size alone does not give this alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
        EXPECT_EQ(HeaderOf(record)->pool, pool);
        EXPECT_TRUE(HeaderOf(record)->flags & ZEPOOL_IN_USE);
        memset(record, 0xAB, 1048);  // the whole record is the caller's
        taken.insert(record);
    }
    EXPECT_EQ(taken.size(), 16u);
    EXPECT_EQ(ZePoolUsedCount(pool), 16);
    EXPECT_EQ(ZePoolTake(pool), nullptr);
    // Filling the records left every header intact.
    EXPECT_EQ(UsedInOrder(pool).size(), 16u);
    for (void* record : taken) EXPECT_EQ(HeaderOf(record)->pool, pool);
}

TEST_F(PoolTest, UsedRecordsRunOldestFirstAndReleaseMakesRoom) {
    void* records[16];
    for (void*& record : records) record = ZePoolTake(pool);
    ZePoolRelease(records[0]);
    ZePoolRelease(records[5]);
    std::vector<void*> used = UsedInOrder(pool);
    ASSERT_EQ(used.size(), 14u);
    EXPECT_EQ(used.front(), records[1]);  // the oldest still taken
    // With 0 and 5 gone the list runs 1, 2, 3, 4, 6, so index 4 holds record 6.
    EXPECT_EQ(used[4], records[6]);       // the released record is skipped
    EXPECT_EQ(used.back(), records[15]);
    EXPECT_FALSE(HeaderOf(records[0])->flags & ZEPOOL_IN_USE);

    // Released records are taken again, the first released first, and join the used list as newest.
    EXPECT_EQ(ZePoolTake(pool), records[0]);
    EXPECT_EQ(ZePoolTake(pool), records[5]);
    EXPECT_EQ(ZePoolTake(pool), nullptr);
    EXPECT_EQ(UsedInOrder(pool).back(), records[5]);

    for (void* record : records) ZePoolRelease(record);
    EXPECT_EQ(ZePoolUsedCount(pool), 0);
    EXPECT_EQ(ZePoolNextUsed(pool, nullptr), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NE(ZePoolTake(pool), nullptr);
}

std::string s_hookCalls;
ZePool* s_hookPool;
// Logging the used count at the moment of the call shows on which side of the release each hook
// ran. s_hookPool must be set before a hook can fire.
void LockHook() { s_hookCalls += "lock(" + std::to_string(ZePoolUsedCount(s_hookPool)) + ")"; }
void UnlockHook() { s_hookCalls += "unlock(" + std::to_string(ZePoolUsedCount(s_hookPool)) + ")"; }

TEST_F(PoolTest, OnlyAForeignReleaseRunsBetweenTheHooks) {
    ZePoolLockHook = LockHook;
    ZePoolUnlockHook = UnlockHook;
    s_hookPool = pool;
    s_hookCalls.clear();
    void* own = ZePoolTake(pool);
    void* foreign = ZePoolTake(pool);
    ZePoolRelease(own);
    EXPECT_EQ(s_hookCalls, "");
    // An id different from the pool's makes the next release a foreign one.
    ZeCurrentOwnerId = pool->ownerId + 1;
    ZePoolRelease(foreign);
    // Two were taken and one released by its owner, so the lock sees 1 and the unlock sees 0.
    EXPECT_EQ(s_hookCalls, "lock(1)unlock(0)");  // the release happened between the two
}

TEST_F(PoolTest, DefaultHooksAreTheEngineLock) {
    EXPECT_EQ(ZePoolLockHook, &ZeEngineLock);
    EXPECT_EQ(ZePoolUnlockHook, &ZeEngineUnlock);
    ZeCurrentOwnerId = pool->ownerId + 1;
    ZePoolRelease(ZePoolTake(pool));
    EXPECT_EQ(ZePoolUsedCount(pool), 0);
}

// The engine lock knows whether the calling thread holds it, through nested holds, and no other thread
// sees it as its own.
TEST(EngineLock, IsHeldByTheThreadThatTookItUntilItsLastRelease) {
    EXPECT_FALSE(ZeEngineLockHeld());
    ZeEngineLock();
    ZeEngineLock();
    EXPECT_TRUE(ZeEngineLockHeld());
    // Starts at -1 so that the 0 expected below can only have come from the other thread.
    int heldElsewhere = -1;
    std::thread other([&heldElsewhere] { heldElsewhere = ZeEngineLockHeld(); });
    other.join();
    EXPECT_EQ(heldElsewhere, 0);
    ZeEngineUnlock();
    EXPECT_TRUE(ZeEngineLockHeld());
    ZeEngineUnlock();
    EXPECT_FALSE(ZeEngineLockHeld());
}

TEST_F(PoolTest, ReleasingARecordNotInUseIsRefused) {
    void* a = ZePoolTake(pool);
    void* b = ZePoolTake(pool);
    ZePoolRelease(a);
    // Capturing starts after the valid release, so the two reports counted are those of the
    // repeated release and the null one.
    ReportCapture capture;
    ZePoolRelease(a);
    ZePoolRelease(nullptr);
    EXPECT_EQ(capture.Count("Description: ZePoolRelease - the record is not in use"), 2) << capture.All();
    EXPECT_EQ(ZePoolUsedCount(pool), 1);
    EXPECT_EQ(UsedInOrder(pool), std::vector<void*>{b});
    // The free list is intact: all 15 free records can be taken, and no more.
    for (int i = 0; i < 15; ++i) EXPECT_NE(ZePoolTake(pool), nullptr);
    EXPECT_EQ(ZePoolTake(pool), nullptr);
}

TEST(PoolCreate, RefusesEmptyOrOversizedPools) {
    ZeConsoleEchoSet(0);
    struct Case {
        int count, recordSize;
    };
    // 70,000 x 16 is only 1,120,000 bytes, so that case is refused for its count, while 60,000 x
    // 1,048,576 is about 62.9 billion bytes, more than 32 bits can hold.
    for (const Case& c : {Case{0, 16}, Case{16, 0}, Case{70000, 16}, Case{60000, 1 << 20}}) {
        ReportCapture capture;
        EXPECT_EQ(ZePoolCreate(c.count, c.recordSize), nullptr);
        EXPECT_TRUE(capture.Has("ZePoolCreate - cannot make a pool of " + std::to_string(c.count) + " records of " +
                                std::to_string(c.recordSize) + " bytes"))
            << capture.All();
    }
    ZeConsoleEchoSet(~0u);
}

}  // namespace
