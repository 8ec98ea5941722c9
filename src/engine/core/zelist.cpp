/*
 * Links records by rewriting pointers held inside them, so nothing is allocated and one pair of
 * links serves one list at a time.
 */
#include "engine/core/zelist.h"

static ZeListLink* LinkOf(void* record) { return static_cast<ZeListLink*>(record); }

void ZeListAddTail(ZeList* list, void* record) {
    ZeListLink* link = LinkOf(record);
    link->next = nullptr;
    link->prev = list->last;
    if (list->last)
        list->last->next = link;
    else
        list->first = link;
    list->last = link;
}

void ZeListAddHead(ZeList* list, void* record) {
    ZeListLink* link = LinkOf(record);
    link->prev = nullptr;
    link->next = list->first;
    if (list->first)
        list->first->prev = link;
    else
        list->last = link;
    list->first = link;
}

void ZeListRemove(ZeList* list, void* record) {
    ZeListLink* link = LinkOf(record);
    // With no neighbour on a side, the list's own end pointer moves instead; removing the sole
    // record leaves both null.
    if (link->prev)
        link->prev->next = link->next;
    else
        list->first = link->next;
    if (link->next)
        link->next->prev = link->prev;
    else
        list->last = link->prev;
    // Cleared only after the neighbours are joined; a walk must fetch ZeListNext before removing,
    // or it ends here.
    link->next = nullptr;
    link->prev = nullptr;
}

void* ZeListFirst(const ZeList* list) { return list->first; }

void* ZeListNext(const void* record) { return static_cast<const ZeListLink*>(record)->next; }
