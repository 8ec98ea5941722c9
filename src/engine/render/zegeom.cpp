/*
 * Builds, copies, locks and releases the geometry records that live in the engine arena, and keeps
 * the two global structures behind them. Records cannot hold device pointers, so buffers go into a
 * handle table first, and locking resolves the handle each time before touching the device.
 * Duplicating a geometry moves its material, vertex buffer and system copy to the new record and
 * strips them from the source. Freeing a scene-object node releases the geometries of its object
 * and so their device handles. The table is changed under a mutex, while the node list and its
 * count take no lock.
 */
#include "engine/render/zegeom.h"

#include <cstring>
#include <mutex>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zehandle.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zemtl.h"

namespace {

// The device objects geometry records name by handle. Scene loads add them on the background worker,
// so adding and releasing take the lock; look-ups are of handles already published.
struct DeviceObject {
    // Null while the handle is only reserved. Otherwise the table owns one reference to it.
    IDirect3DResource9* object;
    // Noted when the object is stored, so a look-up can check its cast without calling the object.
    D3DRESOURCETYPE type;
};
ZeHandleTable<DeviceObject, 32768> s_objects("geometry device object");
std::mutex s_objectsLock;

// The list is circular around this sentinel, which points at itself when empty. Linking and
// unlinking therefore need no case for the first or last node.
ZeGobjNode s_gobjList = {&s_gobjList, &s_gobjList, nullptr};
int s_gobjCount;

// Callers rely on the zero fill: a new record starts with null links, zero counts and handle 0,
// which means none.
void* Allocate(int bytes) {
    void* block = ZE_ALLOC(bytes);
    if (block) std::memset(block, 0, static_cast<size_t>(bytes));
    return block;
}

// A copy of count bytes at source; null for no source, no bytes, or more than one allocation holds (the
// sizes come from records a file filled, so they are reckoned in 64 bits).
template <class T>
T* CopyBlock(const T* source, int64_t bytes) {
    // The range is tested before the narrowing casts, so a negative or huge count never reaches
    // them. A source that does not lie wholly in the arena also yields null, which guards against
    // bad references in loaded records.
    if (!source || bytes <= 0 || bytes > INT32_MAX || !ZeArenaContains(source, static_cast<size_t>(bytes)))
        return nullptr;
    void* copy = ZE_ALLOC(static_cast<int>(bytes));
    if (copy) std::memcpy(copy, source, static_cast<size_t>(bytes));
    return static_cast<T*>(copy);
}

}  // namespace

// The stride covers the whole vertex, for example ZEVT_TC1 is 12 + 12 + 4 + 8 = 36 bytes.
// ZEVT_NONE gives 0 without a report, so a caller cannot tell it from an unknown code by the
// result.
int ZeVtxStride(int type) {
    switch (type) {
        case ZEVT_NONE: return 0;
        case ZEVT_OFFSET: return 12;
        case ZEVT_BLENDOFFSETS: return 160;
        case ZEVT_PS: return 16;
        case ZEVT_DEBRIS: return 36;
        case ZEVT_LC1: return 24;
        case ZEVT_TLTC1: return 28;
        case ZEVT_TC1: return 36;
        case ZEVT_SK3TC1: return 56;
        case ZEVT_TC2: return 44;
        case ZEVT_SK3TC2: return 64;
        default: ZE_ERROR("ZeVtxStride: Unknown vertex type!"); return 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Device objects.

uint32_t ZeGeomDeviceObjectAdd(IDirect3DResource9* object) {
    if (!object) return 0;
    std::lock_guard<std::mutex> guard(s_objectsLock);
    const uint32_t handle = s_objects.Add(DeviceObject{object, object->GetType()});
    // The caller gave up its reference with the call, so when no handle could be made it is
    // dropped here. After a result of 0 the caller must not use the object on the strength of that
    // reference.
    if (!handle) object->Release();
    return handle;
}

uint32_t ZeGeomDeviceObjectReserve() {
    std::lock_guard<std::mutex> guard(s_objectsLock);
    return s_objects.Add(DeviceObject{nullptr, 0});  // no type: resolves to no kind of object
}

// A null object returns 0 at once, with no report, and leaves the handle reserved.
int ZeGeomDeviceObjectFill(uint32_t handle, IDirect3DResource9* object) {
    if (!object) return 0;
    {
        std::lock_guard<std::mutex> guard(s_objectsLock);
        DeviceObject* entry = s_objects.Get(handle);
        // Only an empty entry is filled, so a handle can never have its object swapped and the
        // first reference lost.
        if (entry && !entry->object) {
            *entry = DeviceObject{object, object->GetType()};
            return 1;
        }
    }
    ZE_ERROR("ZeGeomDeviceObjectFill - handle %08x is no reserved handle", handle);
    object->Release();
    return 0;
}

// The object is taken out and its handle retired under the lock, but its reference is dropped
// after the lock is gone, so device clean-up does not hold up other threads. A handle that
// resolves to no entry is ignored.
void ZeGeomDeviceObjectRelease(uint32_t handle) {
    IDirect3DResource9* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_objectsLock);
        DeviceObject* entry = s_objects.Get(handle);
        if (!entry) return;
        object = entry->object;
        s_objects.Release(handle);
    }
    if (object) object->Release();
}

IDirect3DVertexBuffer9* ZeGeomVertexBufferOf(uint32_t handle) {
    const DeviceObject* entry = s_objects.Get(handle);
    // The type test is what makes the downcast valid. The pointer is borrowed: no reference is
    // added, so it must not be used once the handle is released.
    return entry && entry->type == D3DRTYPE_VERTEXBUFFER ? static_cast<IDirect3DVertexBuffer9*>(entry->object)
                                                         : nullptr;
}

IDirect3DIndexBuffer9* ZeGeomIndexBufferOf(uint32_t handle) {
    const DeviceObject* entry = s_objects.Get(handle);
    return entry && entry->type == D3DRTYPE_INDEXBUFFER ? static_cast<IDirect3DIndexBuffer9*>(entry->object) : nullptr;
}

int ZeGeomDeviceObjectCount() { return static_cast<int>(s_objects.Count()); }

// ---------------------------------------------------------------------------------------------------
// Making and copying geometry.

ZeGeom* ZeGeomCreate() { return static_cast<ZeGeom*>(Allocate(sizeof(ZeGeom))); }
ZeGeom* ZeGeomCreateEx() { return ZeGeomCreate(); }

ZeGeom* ZeGeomCreateFrom(const ZeGeom* source) {
    ZeGeom* geometry = ZeGeomCreate();
    if (geometry && source) {
        // The 24 bytes from offset 4 run from material to vertexCapacity. They stop just short of
        // vertexBuffer at offset 28, so the new part shares no buffer handle with the source.
        std::memcpy(reinterpret_cast<uint8_t*>(geometry) + 4, reinterpret_cast<const uint8_t*>(source) + 4, 24);
    }
    ZE_ERROR("Unhandled geom type!");
    return geometry;
}

ZePrim* ZePrimCreate(int count, int kind) {
    // Both index counts are stored in 16 bits, so a larger count would be cut short without
    // notice.
    if (count < 0 || count > 0xFFFF) {
        ZE_ERROR("ZePrimCreate - %d indices do not fit a block", count);
        return nullptr;
    }
    ZePrim* block = static_cast<ZePrim*>(Allocate(sizeof(ZePrim)));
    if (!block) return nullptr;
    block->kind = kind;
    block->indexCount = static_cast<uint16_t>(count);
    block->indexCapacity = static_cast<uint16_t>(count);
    block->made = 255;
    // A strip of 100 indices gets 200 zeroed bytes, while a list (kind 2) gets no array. If this
    // allocation fails the block is still returned, with its count set and indices null.
    if (kind > 2 && count > 0) block->indices = static_cast<uint16_t*>(Allocate(count * 2));
    return block;
}

// Walking the address of each link treats an empty list like any other. The block's own next is
// kept, so a whole chain can be appended, but a block already in the list would close it into a
// loop.
void ZeGeomAddPrim(ZeGeom* geometry, ZePrim* block) {
    if (!geometry || !block) return;
    ZePtr32<ZePrim>* link = &geometry->prims;
    while (*link) link = &(*link)->next;
    *link = block;
}

// Only the reference is dropped; the array itself is not freed here.
ZePrim* ZePrimClearIndices(ZePrim* block) {
    if (block) block->indices = nullptr;
    return block;
}

ZePrim* ZePrimListDuplicate(ZePrim* block) {
    ZePrim* first = nullptr;
    ZePtr32<ZePrim>* link = nullptr;
    for (ZePrim* source = block; source; source = source->next.get()) {
        ZePrim* copy = CopyBlock(source, sizeof(ZePrim));
        // A failed copy ends the walk, and the caller gets the blocks copied so far. The source
        // blocks already passed have lost their index references by then.
        if (!copy) break;
        // The byte copy still points at the source's next block. Clearing it keeps a list cut
        // short from running on into the source.
        copy->next = nullptr;
        if (source->indices) {
            // Blocks read from files hold the marker 1, not an array: the copy keeps the marker.
            if (source->indices.offset() != ZE_PRIM_INDEX_MARKER)
                copy->indices = CopyBlock(source->indices.get(), source->indexCapacity * 2);
            // The copy now has the array or the marker, and the source block is left without
            // either.
            source->indices = nullptr;
        }
        if (link)
            *link = copy;
        else
            first = copy;
        link = &copy->next;
    }
    return first;
}

ZeGeom* ZeGeomDuplicate(ZeGeom* geometry) {
    if (!geometry) return nullptr;
    ZeGeom* copy = CopyBlock(geometry, sizeof(ZeGeom));
    if (!copy) return nullptr;
    // Recurses once for each following part, so stack use grows with the length of the chain.
    copy->next = geometry->next ? ZeGeomDuplicate(geometry->next.get()) : nullptr;
    if (geometry->material) {
        // The byte copy above already carries the material and its index, so clearing them here
        // leaves the copy as the one holder.
        geometry->material = nullptr;
        geometry->materialIndex = -1;
    }
    copy->prims = ZePrimListDuplicate(geometry->prims.get());
    // A negative count is taken as 0, which makes the sizes below 0 and CopyBlock return null.
    const int vertices = geometry->vertexCount > 0 ? geometry->vertexCount : 0;
    if (geometry->vertexRecords && vertices > 0) {
        ZeGeomVertexRecord* records = CopyBlock(geometry->vertexRecords.get(), int64_t(vertices) * 24);
        copy->vertexRecords = records;
        for (int i = 0; records && i < vertices; ++i) {
            ZeGeomVertexRecord& record = records[i];
            // The copied links still lead into the source's array, so the chain is rebuilt within
            // the new one. The word arrays below are replaced for the same reason.
            record.next = i + 1 < vertices ? &records[i + 1] : nullptr;
            record.wordsA = CopyBlock(record.wordsA.get(), int64_t(record.countA) * 4);
            record.wordsB = CopyBlock(record.wordsB.get(), int64_t(record.countB) * 4);
        }
    }
    copy->vertexRecords16 = CopyBlock(geometry->vertexRecords16.get(), int64_t(vertices) * 16);
    if (const ZeGeomBlendShapes* source = geometry->blendShapes.get()) {
        ZeGeomBlendShapes* shapes = CopyBlock(source, sizeof(ZeGeomBlendShapes));
        copy->blendShapes = shapes;
        if (shapes) {
            const int count = source->shapeCount > 0 ? source->shapeCount : 0;
            shapes->shapeWords = CopyBlock(source->shapeWords.get(), int64_t(count) * 4);
            // Deltas lie shape after shape: 3 shapes of 100 vertices take 3 x 100 x 12 = 3600
            // bytes, and entry 2 of the table points at delta 200. The table is rebuilt, not
            // copied, because the old entries point into the source's deltas.
            ZeVec3* deltas = CopyBlock(source->deltas.get(), int64_t(count) * vertices * 12);
            shapes->deltas = deltas;
            auto* table = static_cast<ZePtr32<ZeVec3>*>(deltas && count > 0 ? Allocate(count * 4) : nullptr);
            shapes->shapes = table;
            for (int i = 0; table && deltas && i < count; ++i) table[i] = deltas + i * vertices;
        }
    }
    // The copy took these values with the first block copy, so the source must forget them or two
    // records would free the same system copy. The index buffer handle is not cleared and stays in
    // both.
    geometry->vertexBuffer = 0;
    geometry->firstVertex = 0;
    geometry->locked = 0;
    geometry->sysCopy = nullptr;
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// Vertices.

void* ZeGeomLockVB(ZeGeom* geometry, int preferCopy) {
    if (!geometry) return nullptr;
    // No lock is taken on this path, and the locked flag stays as it was.
    if (preferCopy && geometry->sysCopy) return geometry->sysCopy.get();
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(geometry->vertexBuffer);
    if (!buffer) return nullptr;
    const int stride = ZeVtxStride(geometry->vertexType);
    void* data = nullptr;
    // With ZEVT_TC1, firstVertex 100 and 50 vertices, the range starts at byte 3600 and is 1800
    // bytes long.
    if (FAILED(d3dLockVertexBufferRange(buffer, static_cast<UINT>(stride * geometry->firstVertex),
                                        static_cast<UINT>(stride * geometry->vertexCount), &data, 0)))
        return nullptr;
    geometry->locked = data ? 1 : 0;
    return data;
}

void ZeGeomUnlockVB(ZeGeom* geometry, int copyBack) {
    if (!geometry) return;
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(geometry->vertexBuffer);
    if (copyBack && geometry->sysCopy && buffer) {
        // The device's pointer is not kept in the record: a locked buffer is locked afresh for it.
        if (geometry->locked) d3dUnlockVertexBuffer(buffer);
        geometry->locked = 0;
        const int stride = ZeVtxStride(geometry->vertexType);
        const UINT bytes = static_cast<UINT>(stride * geometry->vertexCount);
        void* data = nullptr;
        if (FAILED(
                d3dLockVertexBufferRange(buffer, static_cast<UINT>(stride * geometry->firstVertex), bytes, &data, 0)) ||
            !data) {
            ZE_ERROR("ZeGeomUnlockVB : Failed to lock vertex buffer!");
        } else {
            // Set again so that the shared unlock below ends this lock too. After a failed lock it
            // stays 0 and nothing is unlocked.
            geometry->locked = 1;
            std::memcpy(data, geometry->sysCopy.get(), bytes);
        }
    }
    if (geometry->locked && buffer) d3dUnlockVertexBuffer(buffer);
    geometry->locked = 0;
}

void ZeGeomFreeSysCopy(ZeGeom* geometry) {
    if (!geometry) return;
    if (geometry->sysCopy) ZE_FREE(geometry->sysCopy.get());
    geometry->sysCopy = nullptr;
}

// The record itself is not freed, and its vertex and index buffer handles are left as they are.
// Released handles are set to 0, so a second call does not release them again.
void ZeGeomRelease(ZeGeom* geometry) {
    if (!geometry) return;
    ZeGeomFreeSysCopy(geometry);
    for (ZePrim* block = geometry->prims.get(); block; block = block->next.get()) block->indices = nullptr;
    ZeGeomDeviceObjectRelease(geometry->deviceObject);
    geometry->deviceObject = 0;
    if (ZeGeomBlendShapes* shapes = geometry->blendShapes.get()) {
        ZeGeomDeviceObjectRelease(shapes->deviceObject);
        shapes->deviceObject = 0;
    }
}

void* ZeGeomVertices(ZeGeom* geometry, int preferCopy) {
    if (geometry && preferCopy && geometry->sysCopy) return geometry->sysCopy.get();
    // A pointer from here is a device lock, which the caller must end with ZeGeomUnlockVB. A null
    // geometry also ends here and gives null.
    return ZeGeomLockVB(geometry, 0);
}

int ZeGeomWeirdFunc(const ZeGeom* geometry) {
    ZE_WARNING("weird func");
    return geometry ? geometry->vertexType : 0;
}
void ZeGeomEmptyFunc(ZeGeom*) { ZE_ERROR("empty func"); }
void ZeGeomNop(ZeGeom*) {}

// ---------------------------------------------------------------------------------------------------
// Scene objects.

void ZeGobjSetRenderPlane(ZeGobj* object, int plane) {
    if (!object) return;
    for (ZeGeom* geometry = object->geoms.get(); geometry; geometry = geometry->next.get()) {
        if (!geometry->material) continue;
        ZeMtlRemoveFromRenderPlane(geometry->material.get());
        ZeMtlSetRenderPlane(geometry->material.get(), plane);
    }
}

void ZeGobjSetMtlBits(ZeGobj* object, int a, int b) {
    if (!object) return;
    for (ZeGeom* geometry = object->geoms.get(); geometry; geometry = geometry->next.get()) {
        ZeMtl* material = geometry->material.get();
        if (!material) continue;
        uint32_t& word = material->attrib.word2;
        // Only bits 5 and 6 change: a word of 0x41 with a = 1 and b = 0 becomes 0x21. Just the
        // lowest bit of each argument counts, so 2 acts as 0.
        word = (word & ~0x60u) | (static_cast<uint32_t>(a & 1) << 5) | (static_cast<uint32_t>(b & 1) << 6);
        ZeMtlRefresh(material);
    }
}

void ZeGobjInit() {
    // Nodes still linked are dropped without being released, and their own links are left
    // untouched.
    s_gobjList.next = s_gobjList.prev = &s_gobjList;
    s_gobjCount = 0;
}

// The node must not be in the list already, since its old neighbours would keep pointing at it.
void ZeGobjLink(ZeGobjNode* node) {
    if (!node) return;
    node->prev = s_gobjList.prev;
    node->next = &s_gobjList;
    // This must come before the sentinel's prev changes, as prev still names the old tail. In an
    // empty list that tail is the sentinel, so its next becomes the node.
    s_gobjList.prev->next = node;
    s_gobjList.prev = node;
    ++s_gobjCount;
}

void ZeGobjFree(ZeGobjNode* node) {
    // The null links set at the end of this function mark a node as unlinked, so freeing it twice
    // does nothing and the count stays right. The sentinel is refused as well.
    if (!node || node == &s_gobjList || !node->next || !node->prev) return;
    if (node->object)
        for (ZeGeom* geometry = node->object->geoms.get(); geometry; geometry = geometry->next.get())
            ZeGeomRelease(geometry);
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
    --s_gobjCount;
}

// The loop ends because each call unlinks the first node and so moves the sentinel's next along.
void ZeGobjFreeAll() {
    while (s_gobjList.next != &s_gobjList) ZeGobjFree(s_gobjList.next);
    // Only a list whose walk ended away from its count is reported.
    if (s_gobjCount != 0) {
        ZE_ERROR("assert");
        // Counting starts again from 0, so one mismatch is not reported again by the next call.
        s_gobjCount = 0;
    }
}

int ZeGobjLiveCount() { return s_gobjCount; }
