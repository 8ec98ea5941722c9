// The engine's ordered list: an intrusive doubly linked list of records whose first fields are the
// two links. The list head is two words, the first and the last record. Every operation is O(1).
#pragma once

// The links at the start of every listed record.
struct ZeListLink {
    ZeListLink* next;
    ZeListLink* prev;
};

struct ZeList {
    ZeListLink* first;
    ZeListLink* last;
};
static_assert(sizeof(ZeList) == 2 * sizeof(void*), "a list head is two words");

// Records are passed as pointers to their start, where the links are.
void ZeListAddTail(ZeList* list, void* record);
void ZeListAddHead(ZeList* list, void* record);
// Takes a record that is in the list out of it; its links are cleared.
void ZeListRemove(ZeList* list, void* record);
// The first record, null when the list is empty.
void* ZeListFirst(const ZeList* list);
// The record after the given one, null after the last.
void* ZeListNext(const void* record);
