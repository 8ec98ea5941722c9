// Materials and render planes: the pool, the plane lists, the device states of a material, the UV
// animation, the per-frame lists and the frame's plane-by-plane draw.
#include "engine/render/zemtl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/core/zepool.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetex.h"

int ZeMtlScreenCopyCount;

namespace {

enum : uint16_t { kInUse = 0x1, kPlaneBits = 0xFF0 };
enum { kHashedSlots = 256, kOverflowSlot = 256, kOverflowEntries = 4096 };

// Defaults of a pool material: blend 0, bit 5, atst 5 (greater-or-equal), reference 127, afail 3.
constexpr uint32_t kPoolWord1 = 0x20u | (5u << 20) | (127u << 23);
constexpr uint32_t kPoolWord2 = 0x3u;
// Defaults of a material built in caller memory: bit 4, atst 5, reference 127; afail 3 and bit 4.
constexpr uint32_t kCallerWord1 = 0x10u | (5u << 20) | (127u << 23);
constexpr uint32_t kCallerWord2 = 0x13u;
constexpr uint32_t kReaderClearedWord2 = 0x78u;  // bits 3-6

// --- The pool and the planes (engine lock) ---
ZeMtl* s_pool;  // ZE_MTL_POOL_SIZE records in the arena, so plane links can name them
ZeMtl* s_heads[ZE_MTL_PLANES];
uint8_t s_planeAt[ZE_MTL_PLANES];     // draw position -> plane
uint8_t s_positionOf[ZE_MTL_PLANES];  // plane -> draw position
int s_live;
int s_taken;
int s_highest;
int s_currentPlane;
int s_setUp;
float s_clock;
ZeMtl* s_white;
ZeMtl* s_black;
ZeMtl s_lastRead;
ZeMtl* s_lastReadMaterial;
void* s_userPointers[2];

// --- Device-state globals ---
struct Override {
    int on;
    int value;
};
Override s_zTest = {0, 1};
Override s_zWrite = {0, 1};
Override s_zFunc = {0, D3DCMP_LESSEQUAL};
int s_storedAtst;
int s_storedAlphaRef;
int s_storedAfail;

// --- Per-frame lists (main thread) ---
struct Bucket {
    ZeMtl* material;
    ZeRndrGeomItem* first;
    ZeRndrGeomItem* last;
};
Bucket s_buckets[ZE_MTL_PLANES * ZE_MTL_BUCKET_SLOTS];
uint16_t s_filled[ZE_MTL_PLANES][kHashedSlots];  // the plane's filled hashed slots, in fill order
int s_filledCount[ZE_MTL_PLANES];
// The hashed bucket the last item went to, and its plane: items of one material mostly come in runs,
// and a hit skips the probe. It is checked before use, so a cleared or reused slot (which no longer
// names the material) or a material moved to another plane takes the probe again.
Bucket* s_lastBucket = &s_buckets[0];
int s_lastBucketPlane = -1;
// The flags word of the material as it was remembered with its bucket (0 with the first bucket, of plane
// 0): a material whose word is unchanged is still in that plane, one compare.
uint16_t s_lastBucketFlags;

// Items of a plane whose 256 hashed slots all hold other materials: each entry keeps its material.
struct OverflowEntry {
    OverflowEntry* next;
    ZeRndrGeomItem* item;
    ZeMtl* material;
};
OverflowEntry s_overflow[kOverflowEntries];
int s_overflowFree = kOverflowEntries;
OverflowEntry* s_overflowFirst[ZE_MTL_PLANES];
OverflowEntry* s_overflowLast[ZE_MTL_PLANES];

struct FaceOnEntry {
    FaceOnEntry* next;
    ZeRndrGeomItem* item;
    ZeMtl* material;
};
FaceOnEntry s_faceOn[ZE_MTL_FACEON_ENTRIES];
int s_faceOnFree = ZE_MTL_FACEON_ENTRIES;
FaceOnEntry* s_faceOnRows[ZE_MTL_PLANES][ZE_MTL_FACEON_SLOTS];
int s_faceOnCount[ZE_MTL_PLANES];

struct SortEntry {
    SortEntry* link;
    ZeRndrGeomItem* item;
    float depth;
    ZeMtl* material;
    int order;  // queue order, which keeps equal depths in the order they came
};
SortEntry s_sorted[ZE_MTL_TRANSPARENT_ENTRIES];
int s_sortedFree = ZE_MTL_TRANSPARENT_ENTRIES;
SortEntry* s_sortedFirst[ZE_MTL_PLANES];
SortEntry* s_sortedLast[ZE_MTL_PLANES];
SortEntry* s_sortScratch[ZE_MTL_TRANSPARENT_ENTRIES];
// A bit for each plane whose lists were started since they were last cleared (all of them until the first
// clear), so the flush and the clear visit only those: an empty level's frame queues into none. Set when a
// list of the plane gets its first entry, so an item added to a list already begun costs nothing more.
uint32_t s_queuedPlanes = ~0u;
static_assert(ZE_MTL_PLANES <= 32, "one bit of s_queuedPlanes for each plane");
uint64_t s_bucketScratch[kHashedSlots];
// Each plane's bucket order of the last flush: the sort keys in fill order, the fill indices in draw order.
// A flush that fills the plane's buckets with the same keys in the same order, as frame after frame of one
// scene does, draws them in the kept order without sorting them again.
struct BucketOrder {
    int count;
    uint32_t keys[kHashedSlots];
    uint16_t fillIndices[kHashedSlots];
};
BucketOrder s_bucketOrder[ZE_MTL_PLANES];

struct BloomEntry {
    ZeRndrGeomItem* item;
    ZeMtl* material;
};
BloomEntry s_bloom[ZE_MTL_BLOOM_ITEMS];
int s_bloomCount;

// The frame's full-screen quads, in the order they came, each with the plane it was queued in.
struct ScreenQuad {
    ZeMtl* material;
    int plane;
};
ScreenQuad s_screenQuads[ZE_MTL_SCREEN_QUADS];
int s_screenQuadCount;

// Limits met this frame, each reported once per frame.
enum {
    kReportedFaceOnRow = 1,
    kReportedFaceOnPool = 2,
    kReportedTransparentPool = 4,
    kReportedOverflowPool = 8,
    kReportedPlane = 16,
    kReportedNoMaterial = 32,
    kReportedScreenQuads = 64,
};
int s_reportedThisFrame;

ZeMtlItemCalls s_calls = {ZeRndrItem, ZeRndrItemDepth};

int s_planeDrawing = 1;
int s_skipBuckets;
int s_skipFaceOns;
int s_skipTransparent;
int s_skipAlphaFail;

bool IsPoolRecord(const ZeMtl* material) {
    return s_pool && material >= s_pool && material < s_pool + ZE_MTL_POOL_SIZE;
}

bool ValidPlane(int plane) { return plane >= 0 && plane < ZE_MTL_PLANES; }

int PlaneOf(const ZeMtl* material) { return static_cast<int8_t>((material->flags >> 4) & 0xFF); }

void RecomputeVertexColourMask(ZeMtl* material) {
    material->vertexColourMask = material->attrib.ignoreVertexColour() ? 0u : 0xFF000000u;
}

void ReportOncePerFrame(int which, const char* format, int value) {
    if (s_reportedThisFrame & which) return;
    s_reportedThisFrame |= which;
    ZE_ERROR(format, value);
}

// --- Plane lists (engine lock held) ---

bool IsLinked(const ZeMtl* material) {
    if (material->prev) return true;
    const int plane = PlaneOf(material);
    return ValidPlane(plane) && s_heads[plane] == material;
}

void Unlink(ZeMtl* material) {
    ZeMtl* next = material->next.get();
    ZeMtl* prev = material->prev.get();
    if (prev) {
        prev->next = next;
        if (next) next->prev = prev;
    } else {
        for (ZeMtl*& head : s_heads) {
            if (head == material) {
                head = next;
                if (next) next->prev = nullptr;
                break;
            }
        }
    }
    material->next = nullptr;
    material->prev = nullptr;
}

void Link(ZeMtl* material, int plane) {
    if (!ValidPlane(plane)) {
        ZE_ERROR("ZeMtlAddToRenderPlane - plane %d is outside 0 to 23; the material is left unlinked", plane);
        return;
    }
    if (!ZeArenaContains(material, sizeof(ZeMtl))) {
        ZE_ERROR("ZeMtlAddToRenderPlane - material %p lies outside the engine arena", static_cast<void*>(material));
        return;
    }
    material->flags = static_cast<uint16_t>((material->flags & ~kPlaneBits) | (plane << 4));
    material->next = nullptr;
    material->prev = nullptr;
    RecomputeVertexColourMask(material);
    // After every material whose key is not larger: equal keys keep the order they came in.
    const int32_t key = ZeMtlSortKey(material);
    ZeMtl* after = nullptr;
    for (ZeMtl* m = s_heads[plane]; m && ZeMtlSortKey(m) <= key; m = m->next.get()) after = m;
    ZeMtl* next = after ? after->next.get() : s_heads[plane];
    material->next = next;
    material->prev = after;
    if (next) next->prev = material;
    if (after)
        after->next = material;
    else
        s_heads[plane] = material;
}

int FindFreeLocked() {
    if (!s_pool) return ZE_MTL_POOL_SIZE;
    for (int i = 0; i < ZE_MTL_POOL_SIZE; ++i) {
        if (!(s_pool[i].flags & kInUse)) {
            s_highest = std::max(s_highest, i);
            return i;
        }
    }
    return ZE_MTL_POOL_SIZE;
}

void ReleaseAttachment(const ZeMtlAttachment* attachment) {
    if (attachment && attachment->geometry) ZeGeomRelease(attachment->geometry.get());
}

int DeleteLocked(ZeMtl* material) {
    if (material->tid) ZeTexRelease(material->tid);
    ReleaseAttachment(material->attachment1.get());
    ReleaseAttachment(material->attachment2.get());
    for (ZeMtlAttachment* a = material->attachments.get(); a; a = a->next.get()) ReleaseAttachment(a);
    Unlink(material);
    if (IsPoolRecord(material) && (material->flags & kInUse)) {
        --s_live;
        --s_taken;
    }
    material->flags &= ~kInUse;
    return s_live;
}

// --- Per-frame lists ---

void ClearFrameLists() {
    for (uint32_t planes = s_queuedPlanes; planes; planes &= planes - 1) {
        const int plane = std::countr_zero(planes);
        if (plane >= ZE_MTL_PLANES) break;
        Bucket* base = &s_buckets[plane * ZE_MTL_BUCKET_SLOTS];
        for (int i = 0; i < s_filledCount[plane]; ++i) base[s_filled[plane][i]] = Bucket{};
        s_filledCount[plane] = 0;
        base[kOverflowSlot] = Bucket{};
        s_overflowFirst[plane] = s_overflowLast[plane] = nullptr;
        for (int i = 0; i < s_faceOnCount[plane]; ++i) s_faceOnRows[plane][i] = nullptr;
        s_faceOnCount[plane] = 0;
        s_sortedFirst[plane] = s_sortedLast[plane] = nullptr;
    }
    s_queuedPlanes = 0;
    s_screenQuadCount = 0;
    s_overflowFree = kOverflowEntries;
    s_faceOnFree = ZE_MTL_FACEON_ENTRIES;
    s_sortedFree = ZE_MTL_TRANSPARENT_ENTRIES;
    ZeMtlScreenCopyCount = 0;
    s_reportedThisFrame = 0;
}

uint32_t SlotHash(const ZeMtl* material) {
    const uint64_t address = reinterpret_cast<uintptr_t>(material);
    return static_cast<uint32_t>(((address >> 2) * 0x9E3779B97F4A7C15ull) >> 56);
}

void AddTransparent(ZeMtl* material, ZeRndrGeomItem* item, int plane) {
    if (s_sortedFree == 0) {
        ReportOncePerFrame(kReportedTransparentPool,
                           "ZeMtl - the frame's %d transparent entries are used up; the item is not drawn",
                           ZE_MTL_TRANSPARENT_ENTRIES);
        return;
    }
    SortEntry* entry = &s_sorted[--s_sortedFree];
    entry->link = nullptr;
    entry->item = item;
    entry->depth = s_calls.depth(item);
    entry->material = material;
    entry->order = ZE_MTL_TRANSPARENT_ENTRIES - s_sortedFree;
    if (s_sortedLast[plane]) {
        s_sortedLast[plane]->link = entry;
    } else {
        s_sortedFirst[plane] = entry;
        s_queuedPlanes |= 1u << plane;
    }
    s_sortedLast[plane] = entry;
}

// The plane a queued item goes into; -1 (reported once per frame) when it has none.
[[gnu::always_inline]] inline int QueuePlane(const ZeMtl* material) {
    if (!material) {
        ReportOncePerFrame(kReportedNoMaterial, "ZeMtl - an item was queued without a material (%d)", 0);
        return -1;
    }
    const int plane = PlaneOf(material);
    if (!ValidPlane(plane)) {
        ReportOncePerFrame(kReportedPlane, "ZeMtl - an item's material names plane %d; the item is not drawn", plane);
        return -1;
    }
    return plane;
}

// --- Drawing (engine lock held) ---

// Draws an item of a run; the run's fail pass leaves out the items that run their own.
void DrawItem(ZeRndrGeomItem* item, bool failPass) {
    if (failPass && ZeRndrDrawsOwnFailPass(item)) return;
    s_calls.draw(item);
}

void ApplyForRun(const ZeMtl* material);

// Draws a run of items of one material: applied once, then the alpha-test pass and, when the material
// tests alpha, the pass of the pixels that failed it, with the colour write mask and depth write restored.
// forEachItem(failPass) draws every item of the run through DrawItem.
template <class ForEachItem>
void DrawRun(const ZeMtl* material, ForEachItem forEachItem) {
    ApplyForRun(material);
    ZeRndrRunBegin();
    forEachItem(false);
    ZeRndrRunEnd();
    if (!material || material->attrib.atst() == 1 || s_skipAlphaFail) return;
    DWORD colourWrite = D3DCOLORWRITEENABLE_ALL;
    DWORD depthWrite = 1;
    d3dGetRenderState(D3DRS_COLORWRITEENABLE, &colourWrite);
    d3dGetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    ZeMtlSetAlphaFail(material);
    ZeRndrRunBegin();
    forEachItem(true);
    ZeRndrRunEnd();
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, colourWrite);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
}

// The material pass draws the plane's full-screen quads, first of the plane: materials themselves are
// applied with their items. The built-in black material's quad tests depth (less or equal) and writes
// black: drawn over a frame just cleared to a depth it passes, it leaves nothing but black unless fog
// tints it, and the passes that read the frame then skip their work on it.
void MaterialPass(int plane) {
    for (int i = 0; i < s_screenQuadCount; ++i) {
        if (s_screenQuads[i].plane != plane) continue;
        const ZeMtl* material = s_screenQuads[i].material;
        float clearedDepth = 0.0f;
        const bool blanksAll = material == s_black && ZeD3DTarget0JustCleared(&clearedDepth) &&
                               ZE_RNDR_SCREEN_QUAD_DEPTH <= clearedDepth;
        DrawRun(material, [](bool failPass) { ZeRndrScreenQuadDraw(failPass); });
        if (blanksAll && ZeD3DStatesKeepBlackAt(ZE_RNDR_SCREEN_QUAD_DEPTH))
            ZeD3DNoteTargetCoveredBlack(static_cast<float>(ZeScreenWidth), static_cast<float>(ZeScreenHeight));
    }
}

void BucketPass(int plane) {
    const Bucket* base = &s_buckets[plane * ZE_MTL_BUCKET_SLOTS];
    const int count = s_filledCount[plane];
    // Key order; equal keys in the order their first item came.
    BucketOrder& order = s_bucketOrder[plane];
    bool sameKeys = order.count == count;
    for (int i = 0; i < count; ++i) {
        const uint32_t key = static_cast<uint32_t>(ZeMtlSortKey(base[s_filled[plane][i]].material)) ^ 0x80000000u;
        sameKeys &= order.keys[i] == key;
        order.keys[i] = key;
    }
    if (!sameKeys) {
        for (int i = 0; i < count; ++i)
            s_bucketScratch[i] = static_cast<uint64_t>(order.keys[i]) << 16 | static_cast<uint64_t>(i);
        std::sort(s_bucketScratch, s_bucketScratch + count);
        for (int i = 0; i < count; ++i) order.fillIndices[i] = static_cast<uint16_t>(s_bucketScratch[i] & 0xFFFF);
        order.count = count;
    }
    for (int i = 0; i < count; ++i) {
        const Bucket& bucket = base[s_filled[plane][order.fillIndices[i]]];
        DrawRun(bucket.material, [&bucket](bool failPass) {
            // Drawn through the effects, the bucket's list is drawn as a whole (one loop over its items).
            if (s_calls.draw == ZeRndrItem)
                ZeRndrItems(bucket.first, failPass);
            else
                for (ZeRndrGeomItem* item = bucket.first; item; item = item->link) DrawItem(item, failPass);
        });
    }
    for (OverflowEntry* run = s_overflowFirst[plane]; run;) {
        OverflowEntry* end = run;
        while (end && end->material == run->material) end = end->next;
        DrawRun(run->material, [run, end](bool failPass) {
            for (OverflowEntry* e = run; e != end; e = e->next) DrawItem(e->item, failPass);
        });
        run = end;
    }
}

void FaceOnAndTransparentPass(int plane) {
    if (!s_skipFaceOns) {
        for (int slot = 0; slot < s_faceOnCount[plane]; ++slot) {
            FaceOnEntry* first = s_faceOnRows[plane][slot];
            DrawRun(first->material, [first](bool failPass) {
                for (FaceOnEntry* e = first; e; e = e->next) DrawItem(e->item, failPass);
            });
        }
    }
    if (s_skipTransparent) return;
    int count = 0;
    for (SortEntry* e = s_sortedFirst[plane]; e; e = e->link) s_sortScratch[count++] = e;
    // Far to near; equal depths in queue order.
    std::sort(s_sortScratch, s_sortScratch + count, [](const SortEntry* a, const SortEntry* b) {
        return a->depth > b->depth || (!(b->depth > a->depth) && a->order < b->order);
    });
    for (int i = 0; i < count;) {
        int end = i;
        while (end < count && s_sortScratch[end]->material == s_sortScratch[i]->material) ++end;
        DrawRun(s_sortScratch[i]->material, [i, end](bool failPass) {
            for (int k = i; k < end; ++k) DrawItem(s_sortScratch[k]->item, failPass);
        });
        i = end;
    }
}

// --- UV animation ---

void AnimateAxis(uint8_t mode, float* value, float speed, float* offset, float frameTime, float clock) {
    switch (mode) {
        case 1: *offset = *value; break;
        case 2:
            *value += frameTime * speed;
            *value -= std::floor(*value);
            *offset = *value;
            break;
        case 3:
        case 4: {
            // The angle is wrapped to one turn before its conversion: clock x speed x 65,536 passes the
            // range of an int within an hour.
            const double turns = static_cast<double>(clock) * speed;
            double fraction = turns - std::floor(turns);
            if (!std::isfinite(fraction)) fraction = 0.0;
            const ZeAngle angle = static_cast<ZeAngle>(fraction * 65536.0) & 0xFFFF;
            *offset = *value * (mode == 3 ? ZeSin(angle) : ZeCos(angle));
            break;
        }
        default:
            *value = 0.0f;
            *offset = 0.0f;
            break;
    }
}

ZeMtl* CreateLocked(int count, int plane) {
    ZeMtl* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const int index = s_taken >= ZE_MTL_POOL_SIZE ? ZE_MTL_POOL_SIZE : FindFreeLocked();
        if (index >= ZE_MTL_POOL_SIZE) {
            ZE_ERROR("Too many materials taken from matpool");
            // Nothing of this call is kept.
            while (previous) {
                ZeMtl* layer = previous->layer.get();
                DeleteLocked(previous);
                previous = layer;
            }
            return nullptr;
        }
        ZeMtl* material = &s_pool[index];
        memset(material, 0, sizeof *material);
        material->flags = kInUse;
        material->attrib.word1 = kPoolWord1;
        material->attrib.word2 = kPoolWord2;
        material->alpha = 1.0f;
        Link(material, plane);
        material->layer = previous;
        ++s_live;
        ++s_taken;
        previous = material;
    }
    return previous;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Set-up and the pool.

int ZeMtlInit() {
    ZeEngineLockGuard lock;
    if (!s_pool) {
        s_pool = static_cast<ZeMtl*>(ZeArenaAllocPermanent(ZE_MTL_POOL_SIZE * ZE_MTL_RECORD_SIZE, 16, "matpool"));
        if (!s_pool) return 0;
    }
    if (s_setUp) ZeMtlFreeAll();
    memset(s_pool, 0, ZE_MTL_POOL_SIZE * sizeof(ZeMtl));
    memset(s_heads, 0, sizeof s_heads);
    s_live = s_taken = s_highest = s_currentPlane = 0;
    s_clock = 0.0f;
    s_lastReadMaterial = nullptr;
    memset(&s_lastRead, 0, sizeof s_lastRead);
    memset(s_buckets, 0, sizeof s_buckets);
    memset(s_filledCount, 0, sizeof s_filledCount);
    memset(s_faceOnRows, 0, sizeof s_faceOnRows);
    memset(s_faceOnCount, 0, sizeof s_faceOnCount);
    s_queuedPlanes = ~0u;
    s_bloomCount = 0;
    for (int i = 0; i < ZE_MTL_PLANES; ++i) s_planeAt[i] = s_positionOf[i] = static_cast<uint8_t>(i);
    s_setUp = 1;

    s_white = CreateLocked(1, 0);
    if (s_white) {
        s_white->attrib.setAlpha(0);
        s_white->attrib.setZmode(3);
        s_white->priority = -100;
        s_white->diffuse[0] = s_white->diffuse[1] = s_white->diffuse[2] = 1.0f;
    }
    s_black = CreateLocked(1, 0);
    if (s_black) {
        s_black->attrib.setCull(2);
        s_black->attrib.setZmode(1);
        s_black->priority = -100;
    }
    ClearFrameLists();
    return 0;
}

void ZeMtlFreeAll() {
    ZeEngineLockGuard lock;
    for (ZeMtl*& head : s_heads)
        while (head) DeleteLocked(head);
}

void ZeMtlFreeAllIfSetUp() {
    ZeEngineLockGuard lock;
    if (!s_setUp) return;
    ZeMtlFreeAll();
    s_setUp = 0;
}

ZeMtl* ZeMtlCreate(int count, int plane) {
    if (!ValidPlane(plane)) {
        ZE_ERROR("ZeMtlCreate - plane %d is outside 0 to 23", plane);
        return nullptr;
    }
    if (count < 1) return nullptr;
    ZeEngineLockGuard lock;
    if (!s_pool) {
        ZE_ERROR("ZeMtlCreate - the materials are not set up (ZeMtlInit)");
        return nullptr;
    }
    return CreateLocked(count, plane);
}

ZeMtl* ZeMtlNew(int count) { return ZeMtlCreate(count, s_currentPlane); }

int ZeMtlDelete(ZeMtl* material) {
    ZeEngineLockGuard lock;
    if (!material) return s_live;
    return DeleteLocked(material);
}

ZeMtl* ZeMtlWhite() { return s_white; }
ZeMtl* ZeMtlBlack() { return s_black; }

// ---------------------------------------------------------------------------------------------------
// Render planes.

void ZeMtlAddToRenderPlane(ZeMtl* material, int plane) {
    if (!material) return;
    ZeEngineLockGuard lock;
    Link(material, plane);
}

void ZeMtlRemoveFromRenderPlane(ZeMtl* material) {
    if (!material) return;
    ZeEngineLockGuard lock;
    Unlink(material);
}

void ZeMtlSetRenderPlane(ZeMtl* material, int plane) { ZeMtlAddToRenderPlane(material, plane); }

void ZeMtlRelink(ZeMtl* material, int plane) {
    if (!material) return;
    ZeEngineLockGuard lock;
    material->attachment1 = nullptr;
    material->attachment2 = nullptr;
    material->attachments = nullptr;
    material->layer = nullptr;
    Link(material, plane);
}

void ZeMtlRefresh(ZeMtl* material) {
    if (!material) return;
    ZeEngineLockGuard lock;
    RecomputeVertexColourMask(material);
    if (!IsLinked(material)) return;
    const int32_t key = ZeMtlSortKey(material);
    const ZeMtl* prev = material->prev.get();
    const ZeMtl* next = material->next.get();
    if ((prev && ZeMtlSortKey(prev) > key) || (next && ZeMtlSortKey(next) < key)) {
        const int plane = PlaneOf(material);
        Unlink(material);
        Link(material, plane);
    }
}

int ZeMtlSetCurrentRenderPlane(int plane) {
    const int previous = s_currentPlane;
    if (!ValidPlane(plane)) {
        ZE_ERROR("ZeMtlSetCurrentRenderPlane out of range");
        return previous;
    }
    s_currentPlane = plane;
    return previous;
}

int ZeMtlGetCurrentRenderPlane() { return s_currentPlane; }

void ZeMtlSetRenderPlaneOrder(int plane, int position) {
    if (position >= ZE_MTL_PLANES || position < 0) {
        ZE_ERROR("neworder of %d exceeds maximum renderplane position of %d", position, ZE_MTL_PLANES - 1);
        return;
    }
    if (!ValidPlane(plane)) {
        ZE_ERROR("ZeMtlSetRenderPlaneOrder - plane %d is outside 0 to 23", plane);
        return;
    }
    ZeEngineLockGuard lock;
    const int from = s_positionOf[plane];
    if (from < position)
        for (int i = from; i < position; ++i) s_planeAt[i] = s_planeAt[i + 1];
    else
        for (int i = from; i > position; --i) s_planeAt[i] = s_planeAt[i - 1];
    s_planeAt[position] = static_cast<uint8_t>(plane);
    for (int i = 0; i < ZE_MTL_PLANES; ++i) s_positionOf[s_planeAt[i]] = static_cast<uint8_t>(i);
}

int ZeMtlGetRenderPlaneAt(int position) { return ValidPlane(position) ? s_planeAt[position] : -1; }
int ZeMtlGetRenderPlanePosition(int plane) { return ValidPlane(plane) ? s_positionOf[plane] : -1; }

ZeMtl* ZeMtlGetLastInPlane(int plane) {
    if (!ValidPlane(plane)) return nullptr;
    ZeEngineLockGuard lock;
    ZeMtl* last = s_heads[plane];
    while (last && last->next) last = last->next.get();
    return last;
}

int ZeMtlGetPlane(const ZeMtl* material) { return material ? PlaneOf(material) : -1; }

int32_t ZeMtlSortKey(const ZeMtl* material) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(material->sortId)) << 16 |
                                (static_cast<uint32_t>(material->tid) & 0x7FFFu));
}

// ---------------------------------------------------------------------------------------------------
// Files.

void ZeMtlConvertV1(ZeMtl* material, const ZeMtlV1* record) {
    const uint32_t packed = record->packedAttrib;
    uint32_t word1 = packed & 0x3u;           // blend mode (its bits 2-3 zero)
    word1 |= (packed & 0xFFFCu) << 2;         // bits 2-15 become 4-17
    word1 |= ((packed >> 16) & 0x1u) << 18;   // bit 16 becomes 18
    word1 |= ((packed >> 18) & 0x7u) << 20;   // atst
    word1 |= ((packed >> 21) & 0xFFu) << 23;  // alpha reference
    uint32_t word2 = material->attrib.word2 & ~(0x7u | kReaderClearedWord2);
    word2 |= (packed >> 29) & 0x3u;  // afail
    word2 |= ((packed >> 31) & 0x1u) << 2;
    material->attrib.word1 = word1;
    material->attrib.word2 = word2;
    material->layer = ZePtr32<ZeMtl>::FromOffset(record->layer);  // a file word the loader fixes up
    memcpy(material->colour2, record->colour2, sizeof material->colour2);
    memcpy(material->diffuse, record->diffuse, sizeof material->diffuse);
    material->strength = record->values[0];
    memcpy(material->fileValues, &record->values[1], sizeof material->fileValues);
    material->alpha = record->alpha;
    material->tid = record->tid;
    material->sortId = record->sortId;
    material->fxKind = record->fxKind;
    material->objectIndex = record->objectIndex;
    material->priority = static_cast<int16_t>(material->priority + record->priority);
    material->smallValue = static_cast<uint8_t>(material->smallValue + record->smallValue);
    material->uMode = record->animModes & 0xF;
    material->vMode = record->animModes >> 4;
    material->uValue = record->uValue;
    material->vValue = record->vValue;
    material->uSpeed = record->uSpeed;
    material->vSpeed = record->vSpeed;
}

ZeMtl* ZeMtlReadV1(ZeFileHandle file) {
    ZeMtlV1 record;
    const int got = ZeFileRead(file, &record, sizeof record);
    if (got != static_cast<int>(sizeof record)) {
        ZE_ERROR("ZeMtlReadV1 - the file ends inside a material record (%d of %d bytes)", got < 0 ? 0 : got,
                 ZE_MTL_V1_RECORD_SIZE);
        return nullptr;
    }
    ZeEngineLockGuard lock;
    ZeMtl* material = ZeMtlNew(1);
    if (!material) return nullptr;
    ZeMtlConvertV1(material, &record);
    // The texture and sort id changed the key: the material moves to its place.
    ZeMtlRefresh(material);
    ZE_TRACE("mtlsize=%d", ZE_MTL_RECORD_SIZE);
    return material;
}

ZeMtl* ZeMtlRead(ZeFileHandle file) {
    ZeMtl record;
    const int got = ZeFileRead(file, &record, sizeof record);
    if (got != static_cast<int>(sizeof record)) {
        ZE_ERROR("ZeMtlRead - the file ends inside a material record (%d of %d bytes)", got < 0 ? 0 : got,
                 ZE_MTL_RECORD_SIZE);
        return nullptr;
    }
    ZeEngineLockGuard lock;
    ZeMtl* material = ZeMtlNew(1);
    if (!material) return nullptr;
    // The record's links, attachment words and scene texture array are the file's words: the material
    // leaves its list before they are read over it and keeps its in-use bit; the caller relinks it.
    Unlink(material);
    memcpy(static_cast<void*>(material), &record, sizeof record);
    material->flags |= kInUse;
    material->next = nullptr;
    material->prev = nullptr;
    material->attachment1 = nullptr;
    material->attachment2 = nullptr;
    material->attachments = nullptr;
    material->sceneTextures = nullptr;
    material->attrib.word2 &= ~kReaderClearedWord2;
    s_lastRead = record;
    s_lastReadMaterial = material;
    ZE_TRACE("mtlsize=%d", ZE_MTL_RECORD_SIZE);
    return material;
}

const ZeMtl* ZeMtlLastReadRecord() { return &s_lastRead; }
ZeMtl* ZeMtlLastReadMaterial() { return s_lastReadMaterial; }

int ZeMtlWrite(ZeFileHandle file, const ZeMtl* material) {
    return material ? ZeFileWrite(file, material, ZE_MTL_RECORD_SIZE) : 0;
}

// ---------------------------------------------------------------------------------------------------
// Copies in caller memory.

ZeMtl* ZeMtlCreateAt(int, uint8_t** cursor, uint8_t* end) {
    ZeMtl* material = static_cast<ZeMtl*>(ZeCarve(cursor, end, ZE_MTL_RECORD_SIZE, 4));
    if (!material) return nullptr;
    memset(material, 0, sizeof *material);
    material->attrib.word1 = kCallerWord1;
    material->attrib.word2 = kCallerWord2;
    material->alpha = 1.0f;
    material->sortId = 32767;
    material->priority = -90;
    ZeMtlAddToRenderPlane(material, 0);
    return material;
}

int ZeMtlDuplicatePairs(const ZeMtlListNode* list, uint8_t** cursor, uint8_t* end, ZeMtl** firstTable,
                        ZeMtl** secondTable, int tableSize) {
    int index = 0;
    for (const ZeMtlListNode* node = list; node; node = node->next.get()) {
        const ZeMtl* source = node->material.get();
        if (!source) continue;
        // The index is a byte of the source material and an entry of both tables (entry 0 unused).
        if (index + 1 >= tableSize || index + 1 > 255) {
            ZE_ERROR("ZeMtlDuplicatePairs - the per-object tables hold %d entries; the other materials get none",
                     std::min(tableSize - 1, 255));
            break;
        }
        ZeMtl* pair = static_cast<ZeMtl*>(ZeCarve(cursor, end, 2 * ZE_MTL_RECORD_SIZE, 4));
        if (!pair) break;
        ++index;
        for (int k = 0; k < 2; ++k) {
            memcpy(static_cast<void*>(&pair[k]), source, sizeof(ZeMtl));
            ZeMtlRelink(&pair[k], PlaneOf(&pair[k]));
        }
        firstTable[index] = &pair[0];
        secondTable[index] = &pair[1];
        const_cast<ZeMtl*>(source)->objectIndex = static_cast<uint8_t>(index);
    }
    return index + 1;
}

void ZeMtlCopyAttributes(ZeMtl* destination, const ZeMtl* source) {
    memcpy(reinterpret_cast<uint8_t*>(destination) + 64, reinterpret_cast<const uint8_t*>(source) + 64, 104);
}

namespace {

// The 4-byte reference at a byte offset of a record.
template <class T>
T* ReferenceAt(const void* record, int offset) {
    uint32_t word;
    memcpy(&word, static_cast<const uint8_t*>(record) + offset, 4);
    return ZePtr32<T>::FromOffset(word).get();
}

}  // namespace

// The instance's first word is its model, whose word at 20 is a table of 4-byte references to part
// records; the instance's second word is a record whose word at 64 is a record whose 16-bit value at
// 64 indexes that table. The part's word at 12 heads its {next, material} list.
int ZeMtlSetListUV(const void* instance, float u, float v) {
    if (!instance) return 1;
    const void* model = ReferenceAt<const void>(instance, 0);
    const void* record = ReferenceAt<const void>(instance, 4);
    const void* inner = record ? ReferenceAt<const void>(record, 64) : nullptr;
    const uint8_t* table = model ? ReferenceAt<const uint8_t>(model, 20) : nullptr;
    if (!table || !inner) return 1;
    uint16_t index;
    memcpy(&index, static_cast<const uint8_t*>(inner) + 64, 2);
    const void* part = ReferenceAt<const void>(table, 4 * index);
    int count = 0;
    for (ZeMtlListNode* node = part ? ReferenceAt<ZeMtlListNode>(part, 12) : nullptr; node; node = node->next.get()) {
        if (ZeMtl* material = node->material.get()) {
            material->uValue = u;
            material->vValue = v;
            ++count;
        }
    }
    return count + 1;
}

// ---------------------------------------------------------------------------------------------------
// Device states.

void ZeMtlApply(const ZeMtl* material) {
    ZeMtlSetTextureStages(material);
    ZeMtlSetRenderState(material);
}

namespace {

// The bodies of ZeMtlSetRenderState, ZeMtlSetAlphaTest and ZeMtlSetTextureStages, inline in the run's
// material switch (ApplyForRun).
[[gnu::always_inline]] inline void SetRenderStateOf(const ZeMtl* material) {
    if (!material) {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        return;
    }
    const ZeMtlAttrib& attrib = material->attrib;
    struct Blend {
        DWORD op, source, destination;
    };
    auto setBlend = [](Blend blend) {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_BLENDOP, blend.op);
        d3dSetRenderState(D3DRS_SRCBLEND, blend.source);
        d3dSetRenderState(D3DRS_DESTBLEND, blend.destination);
    };
    switch (attrib.alpha()) {
        case 0:
        case 10:
            d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            break;
        case 1: setBlend({D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}); break;
        case 2:
        case 4: setBlend({D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE}); break;
        case 3: setBlend({D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE}); break;
        case 5: setBlend({D3DBLENDOP_REVSUBTRACT, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA}); break;
        case 6: setBlend({D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_SRCALPHA}); break;
        default: ZE_WARNING("Unhandled material state found"); break;
    }
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    static const DWORD kCull[4] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE, D3DCULL_NONE};
    d3dSetRenderState(D3DRS_CULLMODE, kCull[attrib.cull()]);
    struct Depth {
        DWORD enable, write, function;
    };
    static const Depth kDepth[4] = {{D3DZB_TRUE, 1, D3DCMP_LESSEQUAL},
                                    {D3DZB_TRUE, 0, D3DCMP_LESSEQUAL},
                                    {D3DZB_TRUE, 1, D3DCMP_ALWAYS},
                                    {D3DZB_FALSE, 0, D3DCMP_LESSEQUAL}};
    Depth depth = kDepth[attrib.zmode()];
    if (s_zTest.on) depth.enable = static_cast<DWORD>(s_zTest.value);
    if (s_zWrite.on) depth.write = static_cast<DWORD>(s_zWrite.value);
    if (s_zFunc.on) depth.function = static_cast<DWORD>(s_zFunc.value);
    d3dSetRenderState(D3DRS_ZENABLE, depth.enable);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, depth.write);
    d3dSetRenderState(D3DRS_ZFUNC, depth.function);
    s_storedAtst = static_cast<int>(attrib.atst());
    s_storedAlphaRef = std::min(2 * static_cast<int>(attrib.alphaRef()), 255);
    s_storedAfail = static_cast<int>(attrib.afail());
}

// Twice the reference; the device keeps 8 bits, so 2 x 128 is sent as 255 rather than wrapping to 0.
DWORD AlphaReference(const ZeMtl* material) {
    return static_cast<DWORD>(std::min(2 * static_cast<int>(material->attrib.alphaRef()), 255));
}

[[gnu::always_inline]] inline void SetAlphaTestOf(const ZeMtl* material) {
    if (!material || material->attrib.atst() == 1) {
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        return;
    }
    static const DWORD kFunction[8] = {D3DCMP_NEVER, D3DCMP_ALWAYS,       D3DCMP_LESS,    D3DCMP_LESSEQUAL,
                                       D3DCMP_EQUAL, D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_NOTEQUAL};
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHAFUNC, kFunction[material->attrib.atst()]);
    d3dSetRenderState(D3DRS_ALPHAREF, AlphaReference(material));
}

}  // namespace

void ZeMtlSetRenderState(const ZeMtl* material) { SetRenderStateOf(material); }
void ZeMtlSetAlphaTest(const ZeMtl* material) { SetAlphaTestOf(material); }

void ZeMtlSetAlphaFail(const ZeMtl* material) {
    if (!material || material->attrib.atst() == 1) return;
    // The complement of the first pass's function.
    static const DWORD kComplement[8] = {D3DCMP_ALWAYS,   D3DCMP_NEVER, D3DCMP_GREATEREQUAL, D3DCMP_GREATER,
                                         D3DCMP_NOTEQUAL, D3DCMP_LESS,  D3DCMP_LESSEQUAL,    D3DCMP_EQUAL};
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHAFUNC, kComplement[material->attrib.atst()]);
    d3dSetRenderState(D3DRS_ALPHAREF, AlphaReference(material));
    switch (material->attrib.afail()) {
        case 0:
            d3dSetRenderState(D3DRS_COLORWRITEENABLE, 0);
            d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
            break;
        case 1: d3dSetRenderState(D3DRS_ZWRITEENABLE, 0); break;
        case 2:
            d3dSetRenderState(D3DRS_COLORWRITEENABLE, 0);
            d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
            break;
        default:
            d3dSetRenderState(D3DRS_COLORWRITEENABLE,
                              D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
            d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
            break;
    }
}

namespace {

// The stage and sampler states a material sets, by kind of material: none, untextured and unlit,
// untextured and lit, textured; with its texture addressing.
enum StageKind : uint32_t { kNoMaterialStages = 1, kUnlitStages, kLitStages, kTexturedStages };

// The stage and sampler states ZeMtlSetTextureStages last set (kind and addressing as one word, 0 for
// none), with the devices' stage and sampler change counts after them: while both counts stand there,
// the device holds them all, and a material that would set the same has nothing to set.
struct StageStatesSet {
    uint32_t word;
    uint32_t stageSerial, samplerSerial;
};
StageStatesSet s_stageStatesSet;

[[gnu::noinline]] void SetStageStatesOnDevice(StageKind kind, DWORD u, DWORD v, uint32_t word) {
    bool allSet = true;
    auto set = [&allSet](DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        allSet &= SUCCEEDED(d3dSetTextureStageState(stage, type, value));
    };
    set(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    switch (kind) {
        case kNoMaterialStages:
        case kUnlitStages:
            set(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            set(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            break;
        case kLitStages:
            set(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            set(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            set(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            break;
        case kTexturedStages:
            set(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
            set(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            set(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            break;
    }
    if (kind == kTexturedStages) {
        set(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        set(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        set(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        set(0, D3DTSS_TEXCOORDINDEX, 0);
        set(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    } else {
        // Alpha = diffuse x texture factor x 2.
        set(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        set(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        set(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    if (kind != kNoMaterialStages) {
        for (DWORD sampler = 0; sampler < 4; ++sampler) {
            allSet &= SUCCEEDED(d3dSetSamplerState(sampler, D3DSAMP_ADDRESSU, u));
            allSet &= SUCCEEDED(d3dSetSamplerState(sampler, D3DSAMP_ADDRESSV, v));
        }
    }
    s_stageStatesSet =
        allSet ? StageStatesSet{word, PlatD3DStageStateSerial(), PlatD3DSamplerStateSerial()} : StageStatesSet{};
}

[[gnu::always_inline]] inline void SetStageStates(StageKind kind, DWORD u, DWORD v) {
    const uint32_t word = kind | u << 8 | v << 16;
    if (word == s_stageStatesSet.word && ZeD3DDevice && PlatD3DStageStateSerial() == s_stageStatesSet.stageSerial &&
        PlatD3DSamplerStateSerial() == s_stageStatesSet.samplerSerial) [[likely]] {
        ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
        return;
    }
    SetStageStatesOnDevice(kind, u, v, word);
}

[[gnu::always_inline]] inline void SetTextureStagesOf(const ZeMtl* material) {
    // Stage textures go through the run, which leaves out those an open effect pass replaces.
    if (!material || material->tid == 0) {
        ZeRndrSetRunStageTexture(0, nullptr);
    } else {
        ZeRndrSetHeldStageTextures();  // the material's texture set below comes after them
        ZeRndrSetRunStageTexture(1, nullptr);
        ZeTexSetMtlTexture(material);
    }
    if (!material) {
        d3dSetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        SetStageStates(kNoMaterialStages, 0, 0);
        return;
    }
    const bool unlit = material->tid == 0 && material->attrib.lighting() == 2;
    if (unlit) d3dSetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    const DWORD u = material->attrib.addressU() == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    const DWORD v = material->attrib.addressV() == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    SetStageStates(material->tid != 0 ? kTexturedStages : unlit ? kUnlitStages : kLitStages, u, v);
}

// A run's material, applied with its alpha test in one call.
void ApplyForRun(const ZeMtl* material) {
    SetTextureStagesOf(material);
    SetRenderStateOf(material);
    SetAlphaTestOf(material);
}

}  // namespace

void ZeMtlSetTextureStages(const ZeMtl* material) { SetTextureStagesOf(material); }

void ZeMtlSetZTestOverride(int on, int value) { s_zTest = {on, value}; }
void ZeMtlSetZWriteOverride(int on, int value) { s_zWrite = {on, value}; }
void ZeMtlSetZFuncOverride(int on, int value) { s_zFunc = {on, value}; }
int ZeMtlCurrentAtst() { return s_storedAtst; }
int ZeMtlCurrentAlphaRef() { return s_storedAlphaRef; }
int ZeMtlCurrentAfail() { return s_storedAfail; }

// ---------------------------------------------------------------------------------------------------
// Per frame.

void ZeMtlAnimateUV(float frameTime, int) {
    ZeEngineLockGuard lock;
    s_clock += frameTime;
    for (ZeMtl* head : s_heads) {
        for (ZeMtl* m = head; m; m = m->next.get()) {
            AnimateAxis(m->uMode, &m->uValue, m->uSpeed, &m->uOffset, frameTime, s_clock);
            AnimateAxis(m->vMode, &m->vValue, m->vSpeed, &m->vOffset, frameTime, s_clock);
        }
    }
}

float ZeMtlClock() { return s_clock; }

void ZeMtlSetFaceOnCells(ZeMtl* material, int across, int down) {
    if (!material) return;
    material->cellsAcross = static_cast<uint8_t>(across);
    material->cellsDown = static_cast<uint8_t>(down);
    if (material->tid > 0) ZeTexSetCells(material->tid, across, down);
}

namespace {

// A material with a bloom value (its first file value) above 0 asks for a glow.
inline bool Glows(const ZeMtl* material) { return material->fileValues[0] > 0.0f; }

// Remembers the bucket the next item of the same material goes to, unless the material glows: each item
// of a glowing material takes the lookup, which hands it to the bloom list, so the remembered path pays
// nothing for glows.
inline void Remember(Bucket* bucket, int plane, const ZeMtl* material) {
    if (Glows(material)) return;
    s_lastBucket = bucket;
    s_lastBucketPlane = plane;
    s_lastBucketFlags = material->flags;
}

// ZeMtlAddItem past the remembered bucket: the glow, the checks and reports, the transparent list, the
// lookup.
[[gnu::noinline]] void AddItemLookup(ZeMtl* material, ZeRndrGeomItem* item) {
    if (material && item && Glows(material)) ZeMtlAddBloomItem(material, item);
    const int plane = QueuePlane(material);
    if (plane < 0 || !item) return;
    if (item->flags & ZE_RNDR_ITEM_DEPTH_SORTED) {
        AddTransparent(material, item, plane);
        return;
    }
    item->link = nullptr;
    if (s_lastBucket->material == material && s_lastBucketPlane == plane) {
        s_lastBucket->last->link = item;
        s_lastBucket->last = item;
        return;
    }
    Bucket* base = &s_buckets[plane * ZE_MTL_BUCKET_SLOTS];
    const uint32_t hash = SlotHash(material);
    for (uint32_t probe = 0; probe < kHashedSlots; ++probe) {
        const uint32_t slot = (hash + probe) & (kHashedSlots - 1);
        Bucket& bucket = base[slot];
        if (bucket.material == material) {
            bucket.last->link = item;
            bucket.last = item;
            Remember(&bucket, plane, material);
            return;
        }
        if (!bucket.material) {
            bucket = Bucket{material, item, item};
            s_filled[plane][s_filledCount[plane]++] = static_cast<uint16_t>(slot);
            s_queuedPlanes |= 1u << plane;
            Remember(&bucket, plane, material);
            return;
        }
    }
    // Every hashed slot holds another material: the overflow slot keeps each item with its material.
    if (s_overflowFree == 0) {
        ReportOncePerFrame(kReportedOverflowPool, "ZeMtl - the frame's %d overflow entries are used up",
                           kOverflowEntries);
        return;
    }
    OverflowEntry* entry = &s_overflow[--s_overflowFree];
    *entry = OverflowEntry{nullptr, item, material};
    if (s_overflowLast[plane]) {
        s_overflowLast[plane]->next = entry;
    } else {
        s_overflowFirst[plane] = entry;
        s_queuedPlanes |= 1u << plane;
    }
    s_overflowLast[plane] = entry;
}

}  // namespace

void ZeMtlAddScreenQuad(ZeMtl* material) {
    ZeEngineLockGuard lock;
    if (!material) return;
    const int plane = QueuePlane(material);
    if (plane < 0) return;
    if (s_screenQuadCount == ZE_MTL_SCREEN_QUADS) {
        ReportOncePerFrame(kReportedScreenQuads, "ZeMtl - the frame's %d full-screen quads are used up; the quad is not drawn",
                           ZE_MTL_SCREEN_QUADS);
        return;
    }
    s_screenQuads[s_screenQuadCount++] = {material, plane};
    s_queuedPlanes |= 1u << plane;
}

void ZeMtlAddItem(ZeMtl* material, ZeRndrGeomItem* item) {
    // Most items go where the one before went: the same material, still in the plane it was remembered
    // in (a remembered plane is a valid one), not depth-sorted.
    Bucket* const last = s_lastBucket;
    if (material && item && last->material == material && !(item->flags & ZE_RNDR_ITEM_DEPTH_SORTED) &&
        material->flags == s_lastBucketFlags) [[likely]] {
        item->link = nullptr;
        last->last->link = item;
        last->last = item;
        return;
    }
    AddItemLookup(material, item);
}

void ZeMtlAddFaceOn(ZeMtl* material, ZeRndrGeomItem* item) {
    const int plane = QueuePlane(material);
    if (plane < 0 || !item) return;
    item->cellsAcross = material->cellsAcross;
    item->cellsDown = material->cellsDown;
    if (material->attrib.alpha() != 0 || (item->flags & ZE_RNDR_ITEM_DEPTH_SORTED)) {
        AddTransparent(material, item, plane);
        return;
    }
    FaceOnEntry** row = s_faceOnRows[plane];
    int slot = 0;
    while (slot < s_faceOnCount[plane] && row[slot]->material != material) ++slot;
    if (slot == ZE_MTL_FACEON_SLOTS) {
        ReportOncePerFrame(kReportedFaceOnRow, "Out of room for face-ons in the list (%d materials)",
                           ZE_MTL_FACEON_SLOTS);
        return;
    }
    if (s_faceOnFree == 0) {
        ReportOncePerFrame(kReportedFaceOnPool, "ZeMtl - the frame's %d face-on entries are used up",
                           ZE_MTL_FACEON_ENTRIES);
        return;
    }
    if (slot == s_faceOnCount[plane]) {
        ++s_faceOnCount[plane];
        s_queuedPlanes |= 1u << plane;
    }
    FaceOnEntry* entry = &s_faceOn[--s_faceOnFree];
    *entry = FaceOnEntry{row[slot], item, material};
    row[slot] = entry;
}

void ZeMtlAddBloomItem(ZeMtl* material, ZeRndrGeomItem* item) {
    if (ZeShadowMapPassDrawing()) return;
    if (s_bloomCount >= ZE_MTL_BLOOM_ITEMS) {
        ZE_WARNING("no more bloom items can be added. max reached");
        return;
    }
    s_bloom[s_bloomCount++] = BloomEntry{item, material};
}

void ZeMtlDrawBloomItems(int) {
    ZeEngineLockGuard lock;
    for (int i = 0; i < s_bloomCount; ++i) {
        ZeMtlApply(s_bloom[i].material);
        s_calls.draw(s_bloom[i].item);
    }
}

int ZeMtlBloomItemCount() { return s_bloomCount; }

void ZeMtlSetBloomItemEffects(int withGeometry, int faceOn) {
    for (int i = 0; i < s_bloomCount; ++i)
        s_bloom[i].item->effectId = s_bloom[i].item->geometry ? withGeometry : faceOn;
}
void ZeMtlBloomItemsReset() { s_bloomCount = 0; }

int ZeMtlFlushPlanes() {
    ZeD3DSetClampedLinearSamplers();
    ZeRndrFlushPrepare();
    // A plane nothing was queued into draws nothing.
    if (s_planeDrawing && s_queuedPlanes) {
        ZeEngineLockGuard lock;
        // Shaders stay bound between runs only when every item is drawn through its effect: another
        // item draw may draw without one.
        const bool effectDraws = s_calls.draw == ZeRndrItem;
        if (effectDraws) ZeRndrRunsBegin();
        for (int position = 0; position < ZE_MTL_DRAWN_PLANES; ++position) {
            const int plane = s_planeAt[position];
            if (!(s_queuedPlanes & (1u << plane))) continue;
            MaterialPass(plane);
            if (!s_skipBuckets) BucketPass(plane);
            FaceOnAndTransparentPass(plane);
        }
        if (effectDraws) ZeRndrRunsEnd();
    }
    if (ZeHooks.debris.endOfFrameDraw) ZeHooks.debris.endOfFrameDraw();
    if (ZeHooks.debris.drawGlass) ZeHooks.debris.drawGlass();
    ZeRndr2DFlush();
    ZeMtlClearBuckets();
    return 0;
}

void ZeMtlClearBuckets() { ClearFrameLists(); }

int ZeMtlQueuedItems(ZeMtlQueuedVisit visit, void* context) {
    int count = 0;
    auto take = [&](ZeRndrGeomItem* item, ZeMtl* material) {
        if (visit) visit(context, item, material);
        ++count;
    };
    for (int plane = 0; plane < ZE_MTL_PLANES; ++plane) {
        const Bucket* base = &s_buckets[plane * ZE_MTL_BUCKET_SLOTS];
        for (int i = 0; i < s_filledCount[plane]; ++i) {
            const Bucket& bucket = base[s_filled[plane][i]];
            for (ZeRndrGeomItem* item = bucket.first; item; item = item->link) take(item, bucket.material);
        }
        for (OverflowEntry* e = s_overflowFirst[plane]; e; e = e->next) take(e->item, e->material);
        for (int slot = 0; slot < s_faceOnCount[plane]; ++slot)
            for (FaceOnEntry* e = s_faceOnRows[plane][slot]; e; e = e->next) take(e->item, e->material);
        for (SortEntry* e = s_sortedFirst[plane]; e; e = e->link) take(e->item, e->material);
    }
    return count;
}

void ZeMtlClearBucketRange(int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, ZE_MTL_PLANES * ZE_MTL_BUCKET_SLOTS);
    for (int slot = first; slot < end; ++slot) {
        const int plane = slot / ZE_MTL_BUCKET_SLOTS;
        if (slot % ZE_MTL_BUCKET_SLOTS == kOverflowSlot) s_overflowFirst[plane] = s_overflowLast[plane] = nullptr;
        s_buckets[slot] = Bucket{};
    }
    // The filled lists keep only the slots that still hold a material.
    for (int plane = first / ZE_MTL_BUCKET_SLOTS; plane < ZE_MTL_PLANES && plane * ZE_MTL_BUCKET_SLOTS < end; ++plane) {
        const Bucket* base = &s_buckets[plane * ZE_MTL_BUCKET_SLOTS];
        int kept = 0;
        for (int i = 0; i < s_filledCount[plane]; ++i)
            if (base[s_filled[plane][i]].material) s_filled[plane][kept++] = s_filled[plane][i];
        s_filledCount[plane] = kept;
    }
}

void ZeMtlSetItemCalls(const ZeMtlItemCalls* calls) {
    s_calls.draw = calls && calls->draw ? calls->draw : ZeRndrItem;
    s_calls.depth = calls && calls->depth ? calls->depth : ZeRndrItemDepth;
}

void ZeMtlSetPlaneDrawing(int on) { s_planeDrawing = on; }
void ZeMtlSetSkipBuckets(int skip) { s_skipBuckets = skip; }
void ZeMtlSetSkipFaceOns(int skip) { s_skipFaceOns = skip; }
void ZeMtlSetSkipTransparent(int skip) { s_skipTransparent = skip; }
void ZeMtlSetSkipAlphaFail(int skip) { s_skipAlphaFail = skip; }

// ---------------------------------------------------------------------------------------------------
// Accessors.

int ZeMtlGetLiveCount() { return s_live; }
int ZeMtlGetTakenCount() { return s_taken; }
ZeMtl* const* ZeMtlGetPlaneHeads() { return s_heads; }
int ZeMtlRecordSize(int count) { return count * ZE_MTL_RECORD_SIZE; }

int ZeMtlFindFree() {
    ZeEngineLockGuard lock;
    return FindFreeLocked();
}

int ZeMtlHighestIndexUsed() { return s_highest; }

ZeMtl* ZeMtlGetNth(int n) {
    ZeEngineLockGuard lock;
    if (n < 0 || n >= s_live || !s_pool) return nullptr;
    for (int i = 0; i < ZE_MTL_POOL_SIZE; ++i)
        if ((s_pool[i].flags & kInUse) && n-- == 0) return &s_pool[i];
    return nullptr;
}

void ZeMtlLayerAppend(ZeMtl* first, ZeMtl* material) {
    if (!first || !material) return;
    ZeMtl* last = first;
    while (last->layer) last = last->layer.get();
    last->layer = material;
}

void ZeMtlLayerUnlinkAfter(ZeMtl* material) {
    if (!material || !material->layer) return;
    ZeMtl* after = material->layer.get();
    material->layer = after->layer;
    after->layer = nullptr;
}

void ZeMtlSetUserPointers(void* first, void* second) {
    s_userPointers[0] = first;
    s_userPointers[1] = second;
}

void* ZeMtlUserPointer(int which) { return which == 0 || which == 1 ? s_userPointers[which] : nullptr; }

ZeGeom* ZeMtlImmediateGeom(ZeMtl*) {
    ZE_ERROR("needs investigating");
    return nullptr;
}

void* ZeMtlImmediatePrim(ZeMtl*) {
    ZE_ERROR("needs investigating");
    return nullptr;
}

ZeMtlStatistics ZeMtlStats() {
    ZeEngineLockGuard lock;
    ZeMtlStatistics stats{};
    int16_t seen[ZE_MTL_POOL_SIZE];
    int seenCount = 0;
    for (ZeMtl* head : s_heads) {
        for (ZeMtl* m = head; m; m = m->next.get()) {
            ++stats.materials;
            if (m->tid == 0) {
                ++stats.untextured;
            } else if (std::find(seen, seen + seenCount, m->tid) == seen + seenCount && seenCount < ZE_MTL_POOL_SIZE) {
                seen[seenCount++] = m->tid;
            }
            if (m->attrib.alpha() != 0 && m->attrib.alpha() != 10) ++stats.blended;
            ++stats.addressModes[m->attrib.addressU()][m->attrib.addressV()];
            if (m->attrib.addressU() != m->attrib.addressV()) ZE_ERROR("is not expected");
        }
    }
    stats.textures = seenCount;
    return stats;
}
