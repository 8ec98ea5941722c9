/*
 * Checks an intrusive doubly linked list whose links sit inside the caller's records. Each change
 * is followed by a walk in both directions, so a break in either the next or the prev chain shows
 * up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/zelist.h"

namespace {

// The link must stay the first member: a record's address is used as its link's address, and the
// reverse.
struct Record {
    ZeListLink link;
    int value;
};

std::vector<int> Values(const ZeList& list) {
    std::vector<int> values;
    for (void* r = ZeListFirst(&list); r; r = ZeListNext(r)) values.push_back(static_cast<Record*>(r)->value);
    return values;
}

// Walks back from the last record, so the prev links are checked too.
std::vector<int> ValuesBackwards(const ZeList& list) {
    std::vector<int> values;
    // Inserting at the front restores forward order, so the result compares directly with Values.
    for (ZeListLink* l = list.last; l; l = l->prev) values.insert(values.begin(), reinterpret_cast<Record*>(l)->value);
    return values;
}

TEST(ZeListTest, KeepsRecordsInOrderThroughAddsAndRemoves) {
    Record r[5] = {{{}, 0}, {{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}};
    ZeList list = {};
    EXPECT_EQ(ZeListFirst(&list), nullptr);

    ZeListAddTail(&list, &r[1]);
    ZeListAddTail(&list, &r[2]);
    ZeListAddHead(&list, &r[0]);
    ZeListAddTail(&list, &r[3]);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ValuesBackwards(list), Values(list));
    EXPECT_EQ(ZeListNext(&r[3]), nullptr);

    struct Step {
        int remove;
        std::vector<int> left;
    };
    // Removes from the middle, then the head, then the tail, then the sole record left.
    const Step steps[] = {{2, {0, 1, 3}}, {0, {1, 3}}, {3, {1}}, {1, {}}};
    for (const Step& step : steps) {
        ZeListRemove(&list, &r[step.remove]);
        EXPECT_EQ(Values(list), step.left);
        EXPECT_EQ(ValuesBackwards(list), step.left);
        EXPECT_EQ(r[step.remove].link.next, nullptr);
    }
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);

    ZeListAddHead(&list, &r[4]);  // an empty list takes a head record as first and last
    EXPECT_EQ(list.first, &r[4].link);
    EXPECT_EQ(list.last, &r[4].link);
}

}  // namespace
