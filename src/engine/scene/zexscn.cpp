#include "engine/scene/zexscn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zeghgfix.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zegscnstate.h"
#include "engine/scene/zescnload.h"

namespace {

constexpr int kVertexBytes = 36;

// A block of size + 4,096 bytes for an image of size bytes, the image at the next multiple of 4,096;
// null for an empty or too large size, or no memory. The read fills every byte the loader reads: the block
// needs no zero fill first.
uint8_t* ImageBlock(int size, uint8_t** block) {
    *block = nullptr;
    if (size <= 0 || size >= 0x7FFFFFFF - 8192) return nullptr;
    *block = static_cast<uint8_t*>(ZE_ALLOC_UNFILLED(size + 4096));
    if (!*block) return nullptr;
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*block) + 4096) & ~uintptr_t(4095));
}

// The file read whole into a block of size + 4,096 bytes, the image at the next multiple of 4,096.
uint8_t* ReadImage(const char* name, uint8_t** block, int* size) {
    *block = nullptr;
    *size = 0;
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return nullptr;
    const int bytes = ZeFileSize(file);
    uint8_t* image = ImageBlock(bytes, block);
    if (image && ZeFileRead(file, image, bytes) != bytes) {
        ZE_ERROR("ZeXScn - \"%s\" could not be read", name);
        ZE_FREE(*block);
        *block = nullptr;
        image = nullptr;
    }
    ZeFileClose(file);
    *size = bytes;
    return image;
}

// A scene image's vertex bytes read from the file straight into the device's vertex buffer, when the
// vertex block's entries are one run of bytes after their table: the image's block never holds that run
// (its bytes there are left unfilled), and the fix-up refuses any reference that reaches it.
struct ZepVertexRun {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint64_t at = 0;     // the run's offset from the data start
    uint64_t bytes = 0;  // the buffer's size
};

void ReleaseVertexRun(ZepVertexRun* run) {
    if (run->buffer) run->buffer->Release();
    run->buffer = nullptr;
}

// Reads count bytes of the file at its read position into to: false (reported) when fewer came.
bool ReadExactly(ZeFileHandle file, void* to, int64_t count, const char* name) {
    if (count <= 0) return true;
    if (ZeFileRead(file, to, int(count)) == count) return true;
    ZE_ERROR("ZeXScn - \"%s\" could not be read", name);
    return false;
}

// The file offset of the vertex entries named by the header, when the block's 16-byte head fits the
// file of size bytes; 0 for none.
int64_t VertexEntriesAt(const uint8_t* header, int64_t size) {
    int32_t block;
    memcpy(&block, header + 5 * 4, 4);
    const int64_t entries = ZE_XSCN_SCENE_HEADER + int64_t(uint32_t(block)) + 16;
    return block != 0 && (block & 3) == 0 && entries <= size ? entries : 0;
}

// Where the count vertex entries at table (read into image) put their bytes: one run [*from, *to) in file
// offsets after the table and inside the file, each entry from a 4-byte aligned offset, or false (the
// loader then copies each entry from the image as it checks it).
bool FindVertexRun(const uint8_t* image, int64_t table, int64_t count, int64_t size, int64_t* from, int64_t* to) {
    int64_t at = 0;
    for (int64_t e = 0; e < count; ++e) {
        int32_t entry[3];
        memcpy(entry, image + table + 12 * e, 12);
        const int64_t entryAt = ZE_XSCN_SCENE_HEADER + int64_t(uint32_t(entry[2]));
        if (e == 0) *from = at = entryAt;
        if (entry[0] < 0 || entryAt != at || (entryAt & 3)) return false;
        at += entry[0];
    }
    *to = at;
    return count > 0 && *from >= table + 12 * count && (*from & 3) == 0 && *to > *from && *to <= size &&
           *to - *from <= 0x7FFFFFFF;
}

// The file read into block (size + 4,096 bytes, the image at the next multiple of 4,096); the vertex run,
// when there is one, into a new vertex buffer instead, its bytes in the block left unfilled.
bool ReadZepImage(ZeFileHandle file, uint8_t* image, int64_t size, const char* name, ZepVertexRun* run) {
    // The header first, then up to the end of the vertex entries, which say where the run lies.
    int64_t known = std::min<int64_t>(size, ZE_XSCN_SCENE_HEADER);
    if (!ReadExactly(file, image, known, name)) return false;
    const int64_t table = known == ZE_XSCN_SCENE_HEADER ? VertexEntriesAt(image, size) : 0;
    int64_t count = 0, from = 0, to = 0;
    if (table) {
        if (!ReadExactly(file, image + known, table - known, name)) return false;
        known = table;
        int32_t stored;
        memcpy(&stored, image + table - 16, 4);
        count = stored > 0 && table + 12 * int64_t(stored) <= size ? stored : 0;
        if (!ReadExactly(file, image + known, 12 * count, name)) return false;
        known += 12 * count;
    }
    if (FindVertexRun(image, table, count, size, &from, &to)) {
        const UINT bytes = UINT(to - from);
        if (FAILED(d3dCreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &run->buffer, nullptr)) || !run->buffer) {
            ZE_ERROR("ZeXScnReadZep - a vertex buffer of %u bytes could not be made", bytes);
            run->buffer = nullptr;
            return false;
        }
        void* data = nullptr;
        // The read below fills the whole buffer: its old contents are not needed.
        if (FAILED(d3dLockVertexBufferRange(run->buffer, 0, bytes, &data, D3DLOCK_DISCARD)) || !data) {
            ZE_ERROR("ZeXScnReadZep - the vertex buffer could not be locked");
            return false;
        }
        const bool read =
            ReadExactly(file, image + known, from - known, name) && ReadExactly(file, data, to - from, name);
        d3dUnlockVertexBuffer(run->buffer);
        if (!read) return false;
        run->at = uint64_t(from - ZE_XSCN_SCENE_HEADER);
        run->bytes = bytes;
        known = to;
    }
    return ReadExactly(file, image + known, size - known, name);
}

// The texture block's header and entry table, which the texture ids are laid over, as one record.
bool ClaimTextureTable(ZeImageSpan* image, uint8_t* block) {
    int32_t count;
    memcpy(&count, block + 8, 4);
    return count < 0 || ZeImageClaim(image, block, 12 + uint64_t(count) * 20, "texture block");
}

struct VertexEntries {
    std::unique_ptr<int64_t[]> first;  // first vertex of each entry, written as each entry is checked
    size_t count = 0;
    int64_t totalBytes = 0;
    int64_t totalVertices = 0;  // the whole vertices the buffer holds
};

// The vertex block: one vertex buffer holding every entry back to back. Entries whose bytes follow each
// other in the image are copied as one run; a run already read into a buffer (prepared) is taken over
// instead, once the entries are checked to be that run.
bool MakeVertexBuffer(ZeImageSpan* image, uint32_t offset, uint32_t* handle, VertexEntries* entries,
                      ZepVertexRun* prepared) {
    *handle = 0;
    if (!offset) return true;
    uint8_t* block = ZeImageAt(image, offset, 16, "vertex block");
    if (!block) return false;
    int32_t count;
    memcpy(&count, block, 4);
    const auto* table = reinterpret_cast<const int32_t*>(
        ZeImageAt(image, uint64_t(offset) + 16, uint64_t(count < 0 ? 0 : count) * 12, "vertex entries"));
    if (count < 0 || !table) {
        ZeImageFail(image, "%s - a vertex block of %d entries", image->what, count);
        return false;
    }
    entries->first.reset(new int64_t[size_t(count)]);
    entries->count = size_t(count);
    if (prepared->buffer) {
        // The entries were checked before the read to be one run inside the file, each from a 4-byte
        // aligned offset; one that now names other bytes was rewritten by a fix-up.
        uint64_t at = prepared->at;
        for (int e = 0; e < count; ++e) {
            const int32_t bytes = table[3 * e];
            if (bytes < 0 || uint32_t(table[3 * e + 2]) != at) {
                ZeImageFail(image, "%s - the vertex entries were overwritten by another record", image->what);
                return false;
            }
            entries->first[size_t(e)] = entries->totalBytes / kVertexBytes;
            entries->totalBytes += bytes;
            at += uint64_t(bytes);
        }
        entries->totalVertices = entries->totalBytes / kVertexBytes;
        if (uint64_t(entries->totalBytes) != prepared->bytes) {
            ZeImageFail(image, "%s - the vertex entries were overwritten by another record", image->what);
            return false;
        }
        IDirect3DVertexBuffer9* buffer = prepared->buffer;
        prepared->buffer = nullptr;
        *handle = ZeGeomDeviceObjectAdd(buffer);
        return *handle != 0;
    }
    // Each entry's bytes lie in [start, end) from a 4-byte aligned offset.
    const uint64_t first = uint64_t(image->start - image->base), last = uint64_t(image->end - image->base);
    for (int e = 0; e < count; ++e) {
        const int32_t bytes = table[3 * e];
        const uint64_t at = uint32_t(table[3 * e + 2]);
        if (bytes < 0 || at < first || at > last || (at & 3) || uint64_t(bytes) > last - at) {
            ZeImageFail(image, "%s - vertex entry %d lies outside the image", image->what, e);
            return false;
        }
        entries->first[size_t(e)] = entries->totalBytes / kVertexBytes;
        entries->totalBytes += bytes;
    }
    entries->totalVertices = entries->totalBytes / kVertexBytes;
    if (entries->totalBytes == 0) return true;
    if (entries->totalBytes > 0x7FFFFFFF) {
        ZeImageFail(image, "%s - %lld bytes of vertices", image->what, static_cast<long long>(entries->totalBytes));
        return false;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    if (FAILED(d3dCreateVertexBuffer(UINT(entries->totalBytes), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr)) || !buffer) {
        ZE_ERROR("%s - a vertex buffer of %lld bytes could not be made", image->what,
                 static_cast<long long>(entries->totalBytes));
        return false;
    }
    // The runs below write every byte of the buffer: its old contents are not needed.
    if (FAILED(d3dLockVertexBufferRange(buffer, 0, UINT(entries->totalBytes), &data, D3DLOCK_DISCARD)) || !data) {
        ZE_ERROR("%s - the vertex buffer could not be locked", image->what);
        buffer->Release();
        return false;
    }
    auto* to = static_cast<uint8_t*>(data);
    const uint8_t* run = nullptr;
    size_t runBytes = 0;
    for (int e = 0; e < count; ++e) {
        const uint8_t* from = image->base + uint32_t(table[3 * e + 2]);
        if (from != run + runBytes) {
            if (runBytes) memcpy(to, run, runBytes);
            to += runBytes;
            run = from;
            runBytes = 0;
        }
        runBytes += size_t(table[3 * e]);
    }
    if (runBytes) memcpy(to, run, runBytes);
    d3dUnlockVertexBuffer(buffer);
    *handle = ZeGeomDeviceObjectAdd(buffer);
    return *handle != 0;
}

ZePtr32<ZeMtl> MaterialOf(ZeImageSpan* image, ZePtr32<ZeMtl>* table, int count, int32_t index) {
    if (index == -1) return nullptr;
    if (index < 0 || index >= count) {
        ZeImageFail(image, "%s - material index %d of %d materials", image->what, index, count);
        return nullptr;
    }
    return table[index];
}

// The material table {count, offsets}: each offset made an address, each link word fixed.
ZePtr32<ZeMtl>* FixMaterials(ZeImageSpan* image, uint32_t offset, int* count) {
    *count = 0;
    if (!offset) return nullptr;
    uint8_t* at = ZeImageAt(image, offset, 4, "material table");
    if (!at) return nullptr;
    int32_t n;
    memcpy(&n, at, 4);
    auto* table = reinterpret_cast<ZePtr32<ZeMtl>*>(
        ZeImageAt(image, uint64_t(offset) + 4, uint64_t(n < 0 ? 0 : n) * 4, "material table"));
    if (n < 0 || !table) {
        ZeImageFail(image, "%s - a material table of %d entries", image->what, n);
        return nullptr;
    }
    // The table is a record of its own: a material laid over it would rewrite its entries when fixed up.
    if (!ZeImageClaim(image, at, 4 + uint64_t(n) * 4, "material table")) return nullptr;
    for (int i = 0; i < n && image->ok; ++i) ZeImageFix(image, &table[i], sizeof(ZeMtl), "material");
    if (image->ok && !ZeLoadMaterialsApart(table, n, image->what)) image->ok = false;
    for (int i = 0; i < n && image->ok; ++i) {
        if (!table[i]) {
            ZeImageFail(image, "%s - material %d has no record", image->what, i);
            break;
        }
        ZeMtl* material = table[i].get();
        if (ZeImageFirstVisit(image, material, ZE_IMAGE_MATERIAL))
            material->layer = ZeLoadMaterialLink(material->layer.offset(), table, n, image->what);
    }
    *count = n;
    return image->ok ? table : nullptr;
}

// Scene objects of an image: geometry chains, primitive blocks and their draw fields, face-on parts,
// level-of-detail links. Each geometry's blocks have their indices checked and gathered for the index
// buffer as they are fixed, and the geometry is given the buffer's handle then, taken before the walk:
// a second pass over every geometry record once the buffer is made would read them all again.
// The index buffer's contents, gathered block by block; grown by doubling, and not filled before the
// blocks' indices are copied in.
class IndexGather {
public:
    // Room for count indices in all, taken at once (no copies while the gather grows to that size).
    void Reserve(size_t count) {
        if (count > capacity_) Grow(count);
    }
    // Room for count more indices at the end.
    uint16_t* Append(size_t count) {
        if (size_ + count > capacity_) Grow(size_ + count);
        uint16_t* at = data_.get() + size_;
        size_ += count;
        return at;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint16_t* data() const { return data_.get(); }

private:
    void Grow(size_t need) {
        size_t capacity = capacity_ ? capacity_ * 2 : 4096;
        while (capacity < need) capacity *= 2;
        std::unique_ptr<uint16_t[]> larger(new uint16_t[capacity]);
        if (size_) memcpy(larger.get(), data_.get(), size_ * 2);
        data_ = std::move(larger);
        capacity_ = capacity;
    }
    std::unique_ptr<uint16_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

struct ZepGeometryPass {
    ZeImageSpan* image;
    ZeGScn* scene;
    ZePtr32<ZeMtl>* materials;
    int materialCount;
    const VertexEntries* entries;
    IndexGather indices;
    uint32_t indexBuffer;       // taken before the walk, the buffer put behind it after
    int64_t tangentGeometries;  // geometries whose material asks for a tangent stream
};

inline __attribute__((always_inline)) void FixZepGeometry(ZepGeometryPass& pass, ZeGeom* geometry) {
    ZeImageSpan* image = pass.image;
    geometry->material = MaterialOf(image, pass.materials, pass.materialCount, geometry->materialIndex);
    pass.tangentGeometries += ZeLoadWantsTangents(geometry);
    const uint32_t entry = geometry->vertexBuffer;
    geometry->vertexBuffer = pass.scene->vertexBuffer;
    geometry->locked = 0;
    geometry->sysCopy = nullptr;
    geometry->vertexRecords = nullptr;
    geometry->vertexRecords16 = nullptr;
    geometry->indexBuffer = pass.indexBuffer;
    geometry->deviceObject = 0;
    if (geometry->blendShapes) ZeImageFixBlendData(image, geometry);
    if (geometry->skin) ZeImageFixSkin(image, geometry);
    int64_t first = 0;
    if (entry >= 1 && entry <= pass.entries->count) {
        first = pass.entries->first[entry - 1];
    } else if (entry != 0) {
        ZeImageFail(image, "%s - a geometry names vertex entry %u of %zu", image->what, entry, pass.entries->count);
        return;
    }
    const int vertexCount = geometry->vertexCount;
    if (vertexCount < 0 || first + vertexCount > pass.entries->totalVertices) {
        ZeImageFail(image, "%s - a geometry of %d vertices from vertex %lld passes the vertex buffer", image->what,
                    vertexCount, static_cast<long long>(first));
        return;
    }
    ZePrim* block = ZeImageFix(image, &geometry->prims, sizeof(ZePrim), "primitive list");
    for (int64_t steps = 0; block && image->ok; ++steps) {
        if (ZeImageChainTooLong(image, steps, sizeof(ZePrim))) {
            ZeImageFail(image, "%s - a chain of primitive blocks loops", image->what);
            return;
        }
        const uint16_t* indices =
            reinterpret_cast<uint16_t*>(ZeImageFix(image, &block->indices, uint64_t(block->indexCount) * 2, "indices"));
        const int count = block->indexCount;
        if (count == 0) ZE_ERROR("cnt=0");
        block->d3dType = ZedxFw_GetD3DPrimType(block->kind);
        switch (block->d3dType) {
            case D3DPT_TRIANGLESTRIP: block->primitiveCount = count >= 2 ? count - 2 : 0; break;
            case D3DPT_TRIANGLELIST: block->primitiveCount = count / 3; break;
            case D3DPT_POINTLIST: block->primitiveCount = count; break;
            default:
                ZE_ERROR("readzep");
                block->primitiveCount = 0;
                break;
        }
        block->firstVertex = int32_t(first);
        block->minIndex = 0;
        block->vertexCount = vertexCount;
        block->startIndex = int32_t(pass.indices.size());
        uint16_t* gathered = pass.indices.Append(size_t(count));
        if (indices && block->indices.offset() != ZE_PRIM_INDEX_MARKER) {
            if (count > 0 && ZeLoadCopyIndices(gathered, indices, count) >= vertexCount) {
                int bad = 0;
                while (indices[bad] < vertexCount) ++bad;
                ZeImageFail(image, "%s - index %d of a geometry of %d vertices", image->what, indices[bad],
                            vertexCount);
                return;
            }
        } else {
            std::fill_n(gathered, count, uint16_t(0));
        }
        block = ZeImageFix(image, &block->next, sizeof(ZePrim), "primitive block");
    }
}

// Every geometry of the object's level-of-detail chain left without an index buffer (the chains were
// walked and checked to end before).
void ClearIndexBuffers(ZeGobj* object) {
    for (; object; object = object->nextLod.get())
        for (ZeGeom* g = object->geoms.get(); g; g = g->next.get()) g->indexBuffer = 0;
}

void FixZepObject(ZepGeometryPass& pass, ZeGobj* object) {
    ZeImageFixObject(
        pass.image, object, [&](ZeGeom* geometry) { FixZepGeometry(pass, geometry); },
        [&](int32_t index) { return MaterialOf(pass.image, pass.materials, pass.materialCount, index).get(); });
}

// The size to give ZeLoadName for a string at offset from base: the string must end before the vertex
// run when it starts before it, and one inside the run has no room at all.
int NameTableRoom(const ZeImageSpan* image, uint32_t offset) {
    const uint64_t all = uint64_t(image->end - image->base);
    if (offset >= all) return int(all);  // ZeLoadName reports the offset outside the table
    return int(offset + ZeImageRoomAt(image, image->base + offset));
}

bool LoadZep(ZeImageSpan* image, int32_t* h, ZeGScn* scene, ZepVertexRun* run) {
    // Header record 0, the name table, the materials.
    if (uint8_t* record = ZeImageAt(image, uint32_t(h[0]), h[0] ? 20 : 0, "record 0")) {
        if (h[0]) {
            scene->record412 = record;
            ZeImageFix(image, reinterpret_cast<ZePtr32<uint8_t>*>(record + 8), 0, "record 0 word");
            ZeImageFix(image, reinterpret_cast<ZePtr32<uint8_t>*>(record + 16), 0, "record 0 word");
        }
    }
    if (h[1]) {
        char* names = reinterpret_cast<char*>(ZeImageAt(image, uint32_t(h[1]), 0, "name table"));
        scene->names = names;
        scene->namesSize = names ? int(ZeImageRoomAt(image, names)) : 0;
    }
    int materialCount = 0;
    ZePtr32<ZeMtl>* materials = FixMaterials(image, uint32_t(h[3]), &materialCount);
    if (!image->ok) return false;
    scene->materials = materials;
    scene->materialCount = materialCount;
    VertexEntries entries;
    if (!MakeVertexBuffer(image, uint32_t(h[5]), &scene->vertexBuffer, &entries, run)) return false;
    const ZeGScn* stored = reinterpret_cast<ZeGScn*>(ZeImageAt(image, uint32_t(h[6]), sizeof(ZeGScn), "scene record"));
    if (!stored) return false;
    // The record's counts are read from a copy taken before any fix-up: a record laid over it in the image
    // would otherwise change a count after the arrays were checked against it.
    const ZeGScn storedCopy = *stored;
    const ZeGScn* embedded = &storedCopy;
    // Instances, specials, splines, animation library, bounds, portals from the embedded record.
    const int objects = embedded->objectCount;
    if (objects < 0 || embedded->instanceCount < 0 || embedded->specialCount < 0 || embedded->splineCount < 0 ||
        embedded->animCount < 0 || embedded->count80 < 0 || embedded->bounds.count < 0) {
        ZeImageFail(image, "%s - a negative count in the scene record", image->what);
        return false;
    }
    // The arrays used in place are claimed like the records they hold, so that no record fixed up later lies
    // over them and rewrites an entry after it was checked (an instance's object index, a table's reference).
    auto claimedAt = [image](uint32_t offset, uint64_t bytes, const char* field) {
        uint8_t* array = ZeImageAt(image, offset, bytes, field);
        return array && ZeImageClaim(image, array, bytes, field) ? array : nullptr;
    };
    ZePtr32<ZeGobj>* objectTable = reinterpret_cast<ZePtr32<ZeGobj>*>(
        claimedAt(embedded->objects.offset(), uint64_t(objects) * 4, "object table"));
    for (int i = 0; objectTable && i < objects && image->ok; ++i)
        if (!ZeImageFix(image, &objectTable[i], sizeof(ZeGobj), "object"))
            ZeImageFail(image, "%s - object %d has no record", image->what, i);
    auto* instances = reinterpret_cast<ZeGScnInst*>(
        claimedAt(uint32_t(h[7]), uint64_t(embedded->instanceCount) * sizeof(ZeGScnInst), "instances"));
    for (int i = 0; instances && i < embedded->instanceCount && image->ok; ++i) {
        ZeImageFix(image, &instances[i].overrideMatrix, sizeof(ZeMtx), "override matrix");
        if (instances[i].object >= objects)
            ZeImageFail(image, "%s - instance %d shows object %d of %d", image->what, i, instances[i].object, objects);
    }
    // The array beside the count at 80: its entries' layout is not described, but each is a byte at least,
    // so the count's bytes must lie in the image for a reader of that many entries to stay inside it.
    uint8_t* array84 = h[8] ? ZeImageAt(image, uint32_t(h[8]), uint64_t(embedded->count80), "array") : nullptr;
    if (!array84 && embedded->count80 > 0 && image->ok)
        ZeImageFail(image, "%s - array: %d records and no array", image->what, embedded->count80);
    auto* specials = reinterpret_cast<ZeSpecialObj*>(
        claimedAt(uint32_t(h[9]), uint64_t(embedded->specialCount) * sizeof(ZeSpecialObj), "specials"));
    for (int i = 0; specials && i < embedded->specialCount && image->ok; ++i) {
        ZeSpecialObj& special = specials[i];
        // A special names one of the instances, inside the array claimed above: checked below instead.
        image->claiming = false;
        ZeGScnInst* instance = ZeImageFix(image, &special.instance, sizeof(ZeGScnInst), "special instance");
        image->claiming = true;
        if (instance && (!instances || instance < instances || instance >= instances + embedded->instanceCount ||
                         (reinterpret_cast<uint8_t*>(instance) - reinterpret_cast<uint8_t*>(instances)) % 80))
            ZeImageFail(image, "%s - special %d names no instance of the scene", image->what, i);
        if (special.name.offset() &&
            !ZeLoadName(reinterpret_cast<char*>(image->base), NameTableRoom(image, special.name.offset()),
                        special.name.offset(), image->what))
            ZeImageFail(image, "%s - special %d has no name", image->what, i);
        ZeImageFix(image, &special.name, 1, "special name");
    }
    ZeGScn fields = *embedded;
    ZeSpline* splines = embedded->splineCount ? ZeImageFixArray(image, &fields.splines, embedded->splineCount,
                                                                sizeof(ZeSpline), "splines")
                                              : nullptr;
    for (int i = 0; splines && i < embedded->splineCount && image->ok; ++i) {
        if (splines[i].stride < 12)
            ZeImageFail(image, "%s - spline %d has a stride of %d", image->what, i, splines[i].stride);
        ZeImageFixArray(image, &splines[i].points, splines[i].count, uint64_t(splines[i].stride), "spline points");
        if (splines[i].name.offset() &&
            !ZeLoadName(reinterpret_cast<char*>(image->base), NameTableRoom(image, splines[i].name.offset()),
                        splines[i].name.offset(), image->what))
            ZeImageFail(image, "%s - spline %d has no name", image->what, i);
        ZeImageFix(image, &splines[i].name, 1, "spline name");
    }
    ZePtr32<ZeAnim>* library =
        embedded->animCount ? ZeImageFixArray(image, &fields.animLibrary, embedded->animCount, 4, "animation library")
                            : nullptr;
    if (library) ZeImageFixAnimLibrary(image, library, embedded->animCount);
    ZeGScnBounds bounds = embedded->bounds;
    ZeImageFixArray(image, &bounds.spheres, bounds.count, 16, "bound spheres");
    ZeImageFixArray(image, &bounds.boxes, bounds.count, 32, "bound boxes");
    ZeGScnPortalSet portals = embedded->portals;
    auto portalArray = [&](int32_t count, auto* slot, int size) {
        if (count > 0)
            ZeImageFixArray(image, slot, count, uint64_t(size), "portal array");
        else
            *slot = nullptr;
    };
    portalArray(portals.portalCount, &portals.portals, 32);
    portalArray(portals.roomCount, &portals.rooms, 24);
    portalArray(portals.instanceIndexCount, &portals.instanceIndices, 2);
    portalArray(portals.recordCount, &portals.records, 16);
    portalArray(portals.vertexCount, &portals.vertices, 12);
    portalArray(portals.portalIndexCount, &portals.portalIndices, 2);
    if (!image->ok) return false;
    if (portals.constant256 && !ZeImageCheckPortals(&portals, embedded->instanceCount, image->what)) return false;
    ZeTexAnimSet* texAnims = nullptr;
    int16_t* texAnimIds = nullptr;
    if (embedded->texAnimCount > 0) {
        texAnims = ZeImageFixArray(image, &fields.texAnims, embedded->texAnimCount, 32, "texture-animation sets");
        texAnimIds = reinterpret_cast<int16_t*>(ZeImageFix(image, &fields.texAnimIds, 0, "texture-animation ids"));
    }
    if (!image->ok) return false;
    // Textures.
    if (h[2]) {
        uint8_t* block = ZeImageAt(image, uint32_t(h[2]), 12, "texture block");
        int count = 0;
        int32_t* ids = block && ClaimTextureTable(image, block)
                           ? ZeLoadTextureBlock(block, block + ZeImageRoomAt(image, block), &count, image->what)
                           : nullptr;
        if (!ids) {
            ZeImageFail(image, "%s - the texture block is bad", image->what);
            return false;
        }
        scene->textures = ids;
        scene->textureCount = count;
    }
    // Objects, their draw fields and the index buffer.
    // The scene holds the index buffer's handle from here on, so a failed load releases it.
    scene->indexBuffer = objects > 0 ? ZeGeomDeviceObjectReserve() : 0;
    if (objects > 0 && !scene->indexBuffer) {
        ZeImageFail(image, "%s - no room for an index buffer in the geometry device-object table", image->what);
        return false;
    }
    ZepGeometryPass pass = {image, scene, materials, materialCount, &entries, {}, scene->indexBuffer, 0};
    // A mesh has about as many indices as vertices; the image's size bounds the guess for a bad vertex table.
    pass.indices.Reserve(size_t(std::min<int64_t>(entries.totalVertices, int64_t(image->size / 2))));
    for (int i = 0; objectTable && i < objects && image->ok; ++i) FixZepObject(pass, objectTable[i].get());
    if (!image->ok) return false;
    scene->objects = objectTable;
    scene->objectCount = objects;
    scene->instances = instances;
    scene->instanceCount = embedded->instanceCount;
    scene->count80 = embedded->count80;
    scene->array84 = array84;
    scene->specials = specials;
    scene->specialCount = embedded->specialCount;
    scene->splines = splines;
    scene->splineCount = embedded->splineCount;
    scene->animLibrary = library;
    scene->animCount = embedded->animCount;
    scene->bounds = bounds;
    scene->portals = portals;
    if (!pass.indices.empty()) {
        if (pass.indices.size() * 2 > 0x7FFFFFFF) {
            ZeImageFail(image, "%s - %zu indices do not fit one index buffer", image->what, pass.indices.size());
            return false;
        }
        IDirect3DIndexBuffer9* buffer =
            ZeLoadIndexBufferObject(pass.indices.data(), int(pass.indices.size() * 2), 0, image->what);
        if (!buffer || !ZeGeomDeviceObjectFill(scene->indexBuffer, buffer)) return false;
    } else if (scene->indexBuffer) {
        // No block has an index: no buffer, and no geometry names one.
        ZeGeomDeviceObjectRelease(scene->indexBuffer);
        scene->indexBuffer = 0;
        for (int i = 0; i < objects; ++i) ClearIndexBuffers(objectTable[i].get());
    }
    // Texture-animation sets, then tangents.
    if (texAnims) {
        const int count = embedded->texAnimCount;
        const int64_t idCount = texAnimIds ? int64_t(ZeImageRoomAt(image, texAnimIds) / 2) : 0;
        for (int i = 0; i < count; ++i) {
            ZeTexAnimSet& set = texAnims[i];
            const uint32_t start = set.ids.offset();
            ZeMtl* material =
                MaterialOf(image, materials, materialCount, int32_t(set.programOrMaterial.offset())).get();
            char* name = ZeLoadName(scene->names.get(), scene->namesSize, set.name.offset(), image->what);
            char* script =
                ZeLoadName(scene->names.get(), scene->namesSize, set.scriptNameOrSpare.offset(), image->what);
            if (start > idCount || set.count > idCount - start || !image->ok || !name || !script ||
                !ZeImageClaim(image, texAnimIds + start, uint64_t(set.count) * 2, "texture ids") ||
                !ZeLoadTexAnimSet(&set, texAnimIds + start, material, name, script,
                                  scene->textures ? scene->textureCount : -1, nullptr, nullptr, image->what)) {
                ZeLoadTexAnimRelease(texAnims, i, 0);
                ZeImageFail(image, "%s - texture-animation set %d is bad", image->what, i);
                return false;
            }
        }
        ZeLoadTexAnimChain(texAnims, count);
        scene->texAnims = texAnims;
        scene->texAnimIds = texAnimIds;
        scene->texAnimCount = count;
        scene->release |= ZE_GSCN_TEXANIM_REGISTERED;
    }
    // The materials join the render plane last, once nothing more is written into the image.
    if (!ZeLoadLinkMaterials(materials, materialCount, scene->textures.get(), scene->textureCount, image->what))
        return false;
    scene->release |= ZE_GSCN_MATERIALS_LINKED;
    if (pass.tangentGeometries && ZeWin32GetRenderOption(4))
        for (int i = 0; i < scene->objectCount; ++i) ZeLoadObjectTangents(scene->objects.get()[i].get(), 1);
    return true;
}

// ZeXScnLoadZepImage with the image's vertex run, when it was read into a buffer; the buffer is the
// scene's or released.
int LoadZepImage(uint8_t* image, int size, const char* file, ZeGScn* scene, ZepVertexRun* run) {
    if (size < ZE_XSCN_SCENE_HEADER) {
        ZE_ERROR("ZeXScnReadZep - \"%s\" is %d bytes, shorter than its header", file, size);
        return 0;
    }
    int32_t h[16];
    memcpy(h, image, sizeof h);
    ZeImageSpan span;
    bool ok =
        ZeImageOpen(&span, image + ZE_XSCN_SCENE_HEADER, image + ZE_XSCN_SCENE_HEADER, image + size, "ZeXScnReadZep");
    if (ok && run->buffer) ZeImageMarkAbsent(&span, span.start + run->at, span.start + run->at + run->bytes);
    ok = ok && LoadZep(&span, h, scene, run) && span.ok;
    ZeImageClose(&span);
    ReleaseVertexRun(run);
    if (!ok) {
        ZeGScnReleaseHeld(scene);
        memset(scene, 0, sizeof *scene);
        return 0;
    }
    return 1;
}

}  // namespace

int ZeXScnLoadZepImage(uint8_t* image, int size, const char* file, ZeGScn* scene) {
    if (!image || !scene) return 0;
    ZepVertexRun none;
    return LoadZepImage(image, size, file, scene, &none);
}

int ZeXScnReadZep(const char* name, ZeGScn* scene) { return ZeXScnReadZepOpened(name, 0, scene); }

int ZeXScnReadZepOpened(const char* name, ZeFileHandle opened, ZeGScn* scene) {
    char file[ZE_FILE_PATH_MAX];
    char* extension = nullptr;
    if (name && scene && ZeStrLen(name) < int(sizeof file)) {
        ZeStrCpy(file, name);
        extension = ZeStrIStr(file, ".zes");
        if (!extension) extension = ZeStrIStr(file, ".zep");
        if (!extension) ZE_ERROR("ZeXScnReadZep - \"%s\" is no \".zes\" or \".zep\" name", name);
    }
    if (!extension) {
        if (opened) ZeFileClose(opened);
        return 0;
    }
    memcpy(extension, ".zep", 4);
    // The caller's handle serves when it is open on the very name read here.
    if (opened && ZeStrCmp(file, name) != 0) {
        ZeFileClose(opened);
        opened = 0;
    }
    const ZeFileHandle handle = opened ? opened : ZeFileOpen(file, ZE_FILE_READ);
    if (!handle) return 0;
    const int size = ZeFileSize(handle);
    uint8_t* block = nullptr;
    uint8_t* image = ImageBlock(size, &block);
    ZepVertexRun run;
    const bool read = image && ReadZepImage(handle, image, size, file, &run);
    ZeFileClose(handle);
    if (!read || !LoadZepImage(image, size, file, scene, &run)) {
        ReleaseVertexRun(&run);
        if (block) ZE_FREE(block);
        return 0;
    }
    scene->release |= ZE_GSCN_IMAGE;
    scene->imageBlock = block;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Model images.

namespace {

struct HgpContext {
    ZeHGobj* model;
    uint32_t* buffers;
    std::vector<int64_t>* sizes;
    std::vector<uint16_t>* indices;
    ZeImageSpan* image;
    bool ok;
};

void HgpObject(ZeGobj* object, void* raw) {
    auto* c = static_cast<HgpContext*>(raw);
    if (!c->ok || object->kind != 0) return;
    for (ZeGeom* g = object->geoms.get(); g && c->ok; g = g->next.get()) {
        const uint32_t entry = g->vertexBuffer;
        int64_t bytes = 0;
        g->vertexBuffer = 0;
        if (entry >= 1 && entry <= c->sizes->size()) {
            g->vertexBuffer = c->buffers[entry - 1];
            bytes = (*c->sizes)[entry - 1];
        } else if (entry != 0) {
            ZE_ERROR("ZeXScnReadHgp - a geometry names vertex entry %u of %zu", entry, c->sizes->size());
            c->ok = false;
            return;
        }
        const int stride = ZeVtxStride(g->vertexType);
        if (stride <= 0 || g->vertexCount < 0 || int64_t(g->vertexCount) * stride > bytes) {
            ZE_ERROR("ZeXScnReadHgp - a geometry of %d vertices of type %d passes its %lld-byte buffer", g->vertexCount,
                     g->vertexType, static_cast<long long>(bytes));
            c->ok = false;
            return;
        }
        for (ZePrim* block = g->prims.get(); block; block = block->next.get()) {
            const int count = block->indexCount;
            const D3DPRIMITIVETYPE type = ZedxFw_GetD3DPrimType(block->kind);
            block->d3dType = type;
            if (count == 0) ZE_ERROR("cnt=0");
            if (type == D3DPT_TRIANGLESTRIP)
                block->primitiveCount = count >= 2 ? count - 2 : 0;
            else if (type == D3DPT_TRIANGLELIST)
                block->primitiveCount = count / 3;
            else {
                ZE_ERROR("readhgp");
                block->primitiveCount = 0;
            }
            block->firstVertex = 0;
            block->minIndex = 0;
            block->vertexCount = g->vertexCount;
            block->startIndex = int32_t(c->indices->size());
            const uint16_t* indices = block->indices.get();
            for (int i = 0; i < count; ++i) {
                if (!indices || indices[i] >= g->vertexCount) {
                    ZE_ERROR("ZeXScnReadHgp - an index passes a geometry of %d vertices", g->vertexCount);
                    c->ok = false;
                    return;
                }
                c->indices->push_back(indices[i]);
            }
        }
    }
}

}  // namespace

ZeHGobj* ZeHGobjReadPc(const char* name) {
    const int length = name ? ZeStrLen(name) : 0;
    char file[ZE_FILE_PATH_MAX];
    if (length < 3 || length >= int(sizeof file)) return nullptr;
    ZeStrCpy(file, name);
    memcpy(file + length - 3, "hgp", 3);
    const ZeFileHandle test = ZeFileOpen(file, ZE_FILE_READ);
    if (!test) {
        ZE_WARNING("Failed to load a HGO<%s>", name);
        return nullptr;
    }
    ZeFileClose(test);
    ZE_TRACE("Reading HGX file '%s'...", file);
    auto* model = static_cast<ZeHGobj*>(ZE_ALLOC(sizeof(ZeHGobj)));
    if (!model) return nullptr;
    memset(model, 0, sizeof *model);
    if (!ZeXScnReadHgp(file, model)) {
        ZE_FREE(model);
        return nullptr;
    }
    return model;
}

int ZeXScnReadHgp(const char* imageName, ZeHGobj* model) {
    uint8_t* block = nullptr;
    int size = 0;
    uint8_t* image = ReadImage(imageName, &block, &size);
    if (!image) return 0;
    if (size < ZE_XSCN_MODEL_HEADER) {
        ZE_ERROR("ZeXScnReadHgp - \"%s\" is %d bytes, shorter than its header", imageName, size);
        ZE_FREE(block);
        return 0;
    }
    int32_t h[12];
    memcpy(h, image, sizeof h);
    ZeImageSpan span;
    bool ok = ZeImageOpen(&span, image + ZE_XSCN_MODEL_HEADER, image + ZE_XSCN_MODEL_HEADER, image + size,
                          "ZeXScnReadHgp") != 0;
    const ZeHGobj* stored =
        ok ? reinterpret_cast<ZeHGobj*>(ZeImageAt(&span, uint32_t(h[6]), sizeof(ZeHGobj), "model record")) : nullptr;
    std::vector<int64_t> sizes;
    std::vector<uint16_t> indices;
    if (stored) {
        *model = *stored;
        model->release = 0;
        model->textures = nullptr;
        model->textureCount = 0;
        model->imageBlock = nullptr;
        model->vertexBuffers = nullptr;
        model->vertexBufferCount = 0;
        model->indexBuffer = 0;
        int materialCount = 0;
        ZePtr32<ZeMtl>* materials = FixMaterials(&span, uint32_t(h[3]), &materialCount);
        model->materials = materials;
        model->materialCount = materialCount;
        if (span.ok) ZeModelFixRecord(&span, model, ZE_MODEL_IMAGE);
        // Textures, vertex buffers (one per entry) and the index buffer of every layer's blocks.
        if (span.ok && h[2]) {
            uint8_t* textureBlock = ZeImageAt(&span, uint32_t(h[2]), 12, "texture block");
            int count = 0;
            int32_t* ids = textureBlock && ClaimTextureTable(&span, textureBlock)
                               ? ZeLoadTextureBlock(textureBlock, span.end, &count, span.what)
                               : nullptr;
            if (!ids) ZeImageFail(&span, "%s - the texture block is bad", span.what);
            model->textures = ids;
            model->textureCount = ids ? count : 0;
        }
        if (span.ok && h[5]) {
            uint8_t* vertexBlock = ZeImageAt(&span, uint32_t(h[5]), 16, "vertex block");
            int32_t count = 0;
            if (vertexBlock) memcpy(&count, vertexBlock, 4);
            auto* table = reinterpret_cast<int32_t*>(ZeImageAt(&span, uint64_t(uint32_t(h[5])) + 16,
                                                               uint64_t(count < 0 ? 0 : count) * 12, "vertex entries"));
            if (count < 0 || !table) ZeImageFail(&span, "%s - a vertex block of %d entries", span.what, count);
            if (table && !ZeImageClaim(&span, table, uint64_t(count) * 12, "vertex entries")) table = nullptr;
            for (int e = 0; table && e < count && span.ok; ++e) {
                const int32_t bytes = table[3 * e], offset = table[3 * e + 2];
                sizes.push_back(bytes);
                table[e] = 0;
                if (bytes == 0) continue;
                if (bytes < 0 || !ZeImageAt(&span, uint32_t(offset), 0, "vertex data") ||
                    !ZeImageHas(&span, span.base + uint32_t(offset), uint64_t(bytes))) {
                    ZeImageFail(&span, "%s - vertex entry %d lies outside the image", span.what, e);
                    break;
                }
                const uint32_t handle = ZeLoadVertexBuffer(span.base + uint32_t(offset), bytes, 0, span.what);
                if (!handle) ZeImageFail(&span, "%s - vertex entry %d", span.what, e);
                reinterpret_cast<uint32_t*>(table)[e] = handle;
                model->vertexBuffers = reinterpret_cast<uint32_t*>(table);
                model->vertexBufferCount = e + 1;
            }
            if (table && span.ok) {
                model->vertexBuffers = reinterpret_cast<uint32_t*>(table);
                model->vertexBufferCount = count;
            }
        }
        HgpContext context = {model, model->vertexBuffers.get(), &sizes, &indices, &span, span.ok};
        if (context.ok) ZeModelVisitObjects(model, HgpObject, &context);
        if (!context.ok) ZeImageFail(&span, "%s - a geometry is bad", span.what);
        if (span.ok && !indices.empty()) {
            model->indexBuffer = ZeLoadIndexBuffer(indices.data(), int(indices.size() * 2), 0, span.what);
            if (!model->indexBuffer) ZeImageFail(&span, "%s - no index buffer", span.what);
            ZeModelVisitObjects(
                model,
                [](ZeGobj* object, void* handle) {
                    for (ZeGeom* g = object->geoms.get(); object->kind == 0 && g; g = g->next.get())
                        g->indexBuffer = *static_cast<uint32_t*>(handle);
                },
                &model->indexBuffer);
        }
        // Materials: a texture id of -1 becomes 0 with bytes 36 and 37 cleared, then the set-up.
        for (int i = 0; span.ok && i < model->materialCount; ++i) {
            ZeMtl* material = model->materials.get()[i].get();
            if (material->tid == -1) {
                material->tid = 0;
                material->cellsAcross = material->cellsDown = 0;
            }
        }
        if (span.ok) ZeModelSetupTexAnims(&span, model, nullptr, nullptr);
        // The materials join the render plane last, once nothing more is written into the image.
        if (span.ok && ZeLoadLinkMaterials(model->materials.get(), model->materialCount, model->textures.get(),
                                           model->textureCount, span.what))
            model->release |= ZE_HGOBJ_MATERIALS_LINKED;
        else
            ZeImageFail(&span, "%s - materials", span.what);
        if (span.ok)
            ZeModelVisitObjects(
                model, [](ZeGobj* object, void*) { ZeLoadObjectTangents(object, 0); }, nullptr);
    }
    ok = ok && stored && span.ok;
    ZeImageClose(&span);
    if (!ok) {
        ZeModelReleaseHeld(model);
        ZE_FREE(block);
        memset(model, 0, sizeof *model);
        return 0;
    }
    model->release |= ZE_HGOBJ_IMAGE;
    model->imageBlock = block;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Tangent streams.

void ZeXScnBuildTangents(ZeGeom* geometry, int) {
    if (!geometry || !geometry->prims || geometry->vertexCount <= 0) return;
    for (ZePrim* block = geometry->prims.get(); block; block = block->next.get()) {
        if (block->d3dType != D3DPT_TRIANGLESTRIP) {
            ZE_ERROR("should be a strip");
            return;
        }
    }
    IDirect3DVertexBuffer9* vertices = ZeGeomVertexBufferOf(geometry->vertexBuffer);
    IDirect3DIndexBuffer9* indexBuffer = ZeGeomIndexBufferOf(geometry->indexBuffer);
    if (!vertices || !indexBuffer) return;
    const int stride = geometry->vertexType == ZEVT_TC1 ? 36 : 56;
    const int uv = geometry->vertexType == ZEVT_TC1 ? 28 : 48;
    const int count = geometry->vertexCount;
    std::vector<ZeVec3> table(size_t(count), ZeVec3{0.0f, 0.0f, 0.0f});
    const ZePrim* firstBlock = geometry->prims.get();
    const int64_t base = int64_t(firstBlock->firstVertex) + firstBlock->minIndex;
    void* vertexData = nullptr;
    if (FAILED(d3dLockVertexBufferRange(vertices, UINT(base * stride), UINT(count * stride), &vertexData, 0)) ||
        !vertexData)
        return;
    const auto* v = static_cast<const uint8_t*>(vertexData);
    for (const ZePrim* block = firstBlock; block; block = block->next.get()) {
        void* indexData = nullptr;
        if (block->indexCount < 3 ||
            FAILED(d3dLockIndexBufferRange(indexBuffer, UINT(block->startIndex * 2), UINT(block->indexCount * 2),
                                           &indexData, 0)) ||
            !indexData)
            continue;
        const auto* indices = static_cast<const uint16_t*>(indexData);
        const int64_t shift = int64_t(block->firstVertex) - firstBlock->firstVertex - firstBlock->minIndex;
        for (int k = 0; k + 2 < block->indexCount; ++k) {
            int64_t corner[3] = {indices[k] + shift, indices[k + 1] + shift, indices[k + 2] + shift};
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) continue;
            if (k & 1) std::swap(corner[1], corner[2]);
            bool inside = true;
            for (int64_t c : corner) inside = inside && c >= 0 && c < count;
            if (!inside) continue;
            float p[3][3], s[3], t[3];
            for (int c = 0; c < 3; ++c) {
                memcpy(p[c], v + corner[c] * stride, 12);
                memcpy(&s[c], v + corner[c] * stride + uv, 4);
                memcpy(&t[c], v + corner[c] * stride + uv + 4, 4);
            }
            const float ds1 = s[1] - s[0], ds2 = s[2] - s[0], dt1 = t[1] - t[0], dt2 = t[2] - t[0];
            const float denominator = ds1 * dt2 - ds2 * dt1;
            if (denominator == 0.0f || !std::isfinite(denominator)) continue;
            ZeVec3 tangent;
            float* out = &tangent.x;
            for (int a = 0; a < 3; ++a) out[a] = (dt2 * (p[1][a] - p[0][a]) - dt1 * (p[2][a] - p[0][a])) / denominator;
            const float length = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z);
            if (!(length > 0.0f) || !std::isfinite(length)) continue;
            tangent = {tangent.x / length, tangent.y / length, tangent.z / length};
            for (int64_t c : corner) table[size_t(c)] = tangent;
        }
        d3dUnlockIndexBuffer(indexBuffer);
    }
    d3dUnlockVertexBuffer(vertices);
    if (geometry->deviceObject) {
        ZE_ERROR("should be null");
        return;
    }
    geometry->deviceObject = ZeLoadVertexBuffer(table.data(), count * 12, 0, "ZeXScnBuildTangents");
}
