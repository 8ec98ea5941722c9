/*
 * Turns a GHG model image, held in memory the caller supplies, into a live ZeHGobj, and also
 * copies, queries and releases such models. Loading runs from ZeHGobjLoad through ZeGHGLoad to
 * ZeGHGReadEx, which turns file offsets into pointers in place, so the image must stay in memory
 * as long as the model. ZeModelFixRecord has to come before ZeModelVisitObjects, because binding
 * geometry to buffers, tangents and object release all use that walk. The model's release word
 * records what has been acquired, which lets ZeModelReleaseHeld undo a load that stopped halfway.
 * Duplicates share materials and buffers with their source and have their own free function.
 */
#include "engine/scene/zeghg.h"

#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zeghgfix.h"
#include "engine/scene/zescnload.h"
#include "engine/scene/zexscn.h"

namespace {

// The bytes read "ZE20" in file order on a little-endian machine. As an integer this is
// 0x3032455A, so the last character weighs most when VersionRule compares versions.
constexpr int32_t kVersion = int32_t('Z' | 'E' << 8 | '2' << 16 | '0' << 24);
// Equals 36 four-byte words, so the header array h in ZeGHGReadEx is indexed 0 to 35.
constexpr int kHeaderBytes = 144;
// Shares the model's release word with the ZE_HGOBJ_ flags, so its bit must stay distinct from
// theirs. While it is clear, the object slots may still hold file offsets and must not be
// followed.
constexpr uint32_t OBJECTS_READY = 0x8;

// Rounds up to a multiple of 16: 0x1001 becomes 0x1010, and 0x1010 stays. The result can lie up to
// 15 bytes past the end of a buffer, so callers compare it with their end afterwards.
uint8_t* Align16(uint8_t* p) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

// Reports a mismatch but hands no result back, so the callers do not branch on it. ZeGHGFileTest
// is the strict check and wants an exact match.
void VersionRule(int32_t version) {
    if (version < kVersion)
        ZE_ERROR("GHG file is out of date - needs to be reconverted (FILE VER:%d SYS VER:%d)", version, kVersion);
    if (version > kVersion)
        ZE_ERROR("GHG loader is out of date - need newer 3d system (FILE VER:%d SYS VER:%d)", version, kVersion);
}

// Index -1 means no material and is no error; another index outside the table fails the whole
// image. A null result is therefore ambiguous, and callers look at image->ok. The materials table
// has to be in place before the first call.
ZeMtl* ModelMaterial(ZeImageSpan* image, ZeHGobj* model, int32_t index) {
    if (index == -1) return nullptr;
    if (index < 0 || index >= model->materialCount || !model->materials) {
        ZeImageFail(image, "%s - material index %d of %d materials", image->what, index, model->materialCount);
        return nullptr;
    }
    return model->materials.get()[index].get();
}

// Offset 0 means no name and gives null without failing the image. Otherwise the terminator has to
// be found before the image ends, so later string calls cannot run past it.
char* ImageName(ZeImageSpan* image, ZePtr32<char>* slot) {
    const uint32_t offset = slot->offset();
    if (!image->ok || offset == 0) return nullptr;
    const uint64_t room = image->end - image->base;
    // The offset test comes first, since room - offset is unsigned and would wrap for an offset
    // beyond the image.
    if (offset >= room || !memchr(image->base + offset, 0, room - offset)) {
        ZeImageFail(image, "%s - name offset %u does not name a string inside the image", image->what, offset);
        *slot = nullptr;
        return nullptr;
    }
    ZeImageFix(image, slot, 1, "name");
    return slot->get();
}

// Sets up one geometry for either file layout. The layouts differ in how primitive blocks are
// found: GHG packs them directly behind the geometry, the other links them by offsets.
void FixGeometry(ZeImageSpan* image, ZeHGobj* model, ZeGeom* geometry, ZeModelLayout layout) {
    // Read first, because the GHG branch clears the slot before it needs to know whether there
    // were any primitives.
    const uint32_t primWord = geometry->prims.offset();
    geometry->material = ModelMaterial(image, model, geometry->materialIndex);
    // From here the runtime fields are reset, since whatever the file stored in them is no valid
    // pointer or handle in this process.
    geometry->locked = 0;
    geometry->sysCopy = nullptr;
    geometry->vertexRecords = nullptr;
    geometry->vertexRecords16 = nullptr;
    geometry->indexBuffer = 0;
    geometry->deviceObject = 0;
    if (layout == ZE_MODEL_GHG) {
        geometry->prims = nullptr;
        if (primWord) {
            // In GHG the word in prims only tells whether blocks exist. Their place is fixed: the
            // first starts sizeof(ZeGeom) bytes after the geometry, and each further one follows
            // the last.
            auto* block = reinterpret_cast<ZePrim*>(reinterpret_cast<uint8_t*>(geometry) + sizeof(ZeGeom));
            ZePtr32<ZePrim>* link = &geometry->prims;
            for (;;) {
                if (!ZeImageHas(image, block, sizeof(ZePrim))) {
                    ZeImageFail(image, "%s - primitive blocks run past the image", image->what);
                    return;
                }
                if (!ZeImageClaim(image, block, sizeof(ZePrim), "primitive block")) return;
                // The stored next word is a mere "another block follows" flag here. It must be
                // read before next is cleared, and the real link is written on the following pass
                // through the link pointer.
                const bool more = block->next.offset() != 0;
                // The marker stands in for an index array that this block does not own. FreeObject
                // compares against it so that it never frees the marker as if it were a heap
                // address.
                block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
                block->next = nullptr;
                *link = block;
                link = &block->next;
                if (!more) break;
                ++block;
            }
        }
    } else {
        ZePrim* block = ZeImageFix(image, &geometry->prims, sizeof(ZePrim), "primitive list");
        // This layout follows offsets from the file, which may lead back to an earlier block, so
        // the number of steps is bounded by what the image could hold.
        for (int64_t steps = 0; block && image->ok; ++steps) {
            if (ZeImageChainTooLong(image, steps, sizeof(ZePrim))) {
                ZeImageFail(image, "%s - a chain of primitive blocks loops", image->what);
                return;
            }
            ZeImageFix(image, &block->indices, uint64_t(block->indexCount) * 2, "index array");
            block = ZeImageFix(image, &block->next, sizeof(ZePrim), "primitive block");
        }
    }
    if (geometry->blendShapes) ZeImageFixBlendData(image, geometry);
    ZeImageFixSkin(image, geometry);
}

// Leaves the object's own slots to ZeImageFixObject and lends it two callbacks, so that geometry
// layout and material lookup stay tied to this model.
void FixObject(ZeImageSpan* image, ZeHGobj* model, ZeGobj* object, ZeModelLayout layout) {
    ZeImageFixObject(
        image, object, [&](ZeGeom* geometry) { FixGeometry(image, model, geometry, layout); },
        [&](int32_t index) { return ModelMaterial(image, model, index); });
}

// The level-of-detail chains end (a loop would hang the renderer's walk).
bool ChainsEnd(ZeHGobj* model) {
    // Reached by the visitor through its context pointer, because a plain function pointer cannot
    // carry captures.
    bool ok = true;
    const int64_t limit = 1 << 20;
    ZeModelVisitObjects(
        model,
        [](ZeGobj* object, void* context) {
            // Counting restarts at each visited object. In a chain A to B to A the count passes 1
            // << 20 and clears the flag, while a chain of three objects stops at 3.
            int64_t steps = 0;
            for (ZeGobj* o = object; o; o = o->nextLod.get())
                if (++steps > (1 << 20)) {
                    *static_cast<bool*>(context) = false;
                    return;
                }
        },
        &ok);
    (void)limit;
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The shared fix-up.

int ZeModelFixRecord(ZeImageSpan* image, ZeHGobj* model, ZeModelLayout layout) {
    const int joints = model->jointCount;
    ZeJoint* jointArray = ZeImageFix(image, &model->joints, uint64_t(joints) * sizeof(ZeJoint), "joints");
    for (int j = 0; jointArray && j < joints && image->ok; ++j) {
        ZeImageFix(image, &jointArray[j].word76, 0, "joint word");
        // 255 marks a joint without a parent. Otherwise the parent must have a lower index, so a
        // single forward pass meets parents first: joint 3 may hang on joint 2, but not on itself
        // or on joint 4.
        const int parent = jointArray[j].parent;
        if (parent != 255 && parent >= j)
            ZeImageFail(image, "%s - joint %d has parent %d: parents must precede their children", image->what, j,
                        parent);
    }
    // A zero offset leaves the pointer null without failing the image, so a nonzero count with no
    // array has to be caught separately.
    if (joints && !jointArray && image->ok)
        ZeImageFail(image, "%s - %d joints without a joint array", image->what, joints);
    ZeImageFix(image, &model->bindMatrices, uint64_t(joints) * 64, "per-joint table");
    ZeImageFix(image, &model->jointTable2, uint64_t(joints) * 64, "second per-joint table");
    ZeImageFix(image, &model->furtherTable, model->count40, "further table");
    ZeLocator* locators =
        ZeImageFix(image, &model->locators80, uint64_t(model->locatorCount80) * sizeof(ZeLocator), "locators");
    for (int l = 0; locators && l < model->locatorCount80 && image->ok; ++l) {
        ZeImageFix(image, &locators[l].word64, 0, "locator word");
        // As with joint parents, 255 means unattached. Other values index the joint matrices later
        // in ZeHGobjLocatorMatrix, which does not check them again.
        if (locators[l].joint != 255 && locators[l].joint >= joints)
            ZeImageFail(image, "%s - locator %d is attached to joint %d of %d", image->what, l, locators[l].joint,
                        joints);
    }
    if (model->count56)
        ZeImageFix(image, &model->table56, model->count56, "table");
    else
        model->table56 = nullptr;
    ZeImageFix(image, &model->block48, model->value52, "block");
    ZeHGobjLayer* layers =
        ZeImageFix(image, &model->layers, uint64_t(model->layerCount) * sizeof(ZeHGobjLayer), "layers");
    for (int l = 0; layers && l < model->layerCount && image->ok; ++l) {
        ZeHGobjLayer& layer = layers[l];
        ImageName(image, &layer.name);
        // Rigid slots point to a table with one object pointer per joint, 4 bytes each, so 20
        // joints need 80 bytes. The skinned slots below point straight at a single object.
        for (ZePtr32<ZePtr32<ZeGobj>>* slot : {&layer.rigid1, &layer.rigid2}) {
            ZePtr32<ZeGobj>* table = ZeImageFix(image, slot, uint64_t(joints) * 4, "per-joint objects");
            for (int j = 0; table && j < joints && image->ok; ++j)
                FixObject(image, model, ZeImageFix(image, &table[j], sizeof(ZeGobj), "object"), layout);
        }
        for (ZePtr32<ZeGobj>* slot : {&layer.skinned1, &layer.skinned2})
            FixObject(image, model, ZeImageFix(image, slot, sizeof(ZeGobj), "object"), layout);
    }
    if (model->layerCount && !layers && image->ok) ZeImageFail(image, "%s - layers without a layer array", image->what);
    // The 16-byte record list, to the record whose byte 15 is 255.
    model->locatorCount = 0;
    ZeHGobjLocator* record = ZeImageFix(image, &model->locators, 16, "record list");
    for (; record && image->ok; ++record) {
        // Checked before reading joint, since a list without an end record would otherwise be read
        // past the image.
        if (!ZeImageHas(image, record, 16)) {
            ZeImageFail(image, "%s - the record list runs past the image", image->what);
            break;
        }
        if (record->joint == 255) break;
        // The words of a record met before have been through the fix-up, and treating them as
        // offsets again would spoil them.
        if (!ZeImageFirstVisit(image, record, ZE_IMAGE_MODEL_RECORD)) continue;
        auto* words = reinterpret_cast<ZePtr32<uint8_t>*>(record->words);
        // Each count scales its own block size, and a block with count zero is left alone, so its
        // word must not be followed without looking at the count.
        if (record->counts[0]) ZeImageFix(image, &words[0], uint64_t(record->counts[0]) * 48, "record block");
        if (record->counts[1]) ZeImageFix(image, &words[1], uint64_t(record->counts[1]) * 64, "record block");
        if (record->counts[2]) {
            auto* entries = reinterpret_cast<ZePtr32<uint8_t>*>(
                ZeImageFix(image, &words[2], uint64_t(record->counts[2]) * 8, "record entries"));
            // An entry is 8 bytes made of two offsets, so a count of 3 covers 24 bytes and six
            // slots.
            for (int e = 0; entries && e < 2 * record->counts[2]; ++e)
                ZeImageFix(image, &entries[e], 0, "record entry");
        }
        ++model->locatorCount;
    }
    // The table starts with a 4-byte count and a 4-byte offset to the entries, which is why 8
    // bytes are asked for before the count is known.
    if (uint8_t* table = ZeImageFix(image, &model->entryTable, 8, "entry table")) {
        int32_t count;
        memcpy(&count, table, 4);
        if (count < 0) ZeImageFail(image, "%s - an entry table of %d entries", image->what, count);
        auto* entries = reinterpret_cast<ZePtr32<uint8_t>*>(
            ZeImageFix(image, reinterpret_cast<ZePtr32<uint8_t>*>(table + 4), uint64_t(count) * 8, "entries"));
        // Only the second word of each 8-byte entry is an offset: word 1 for entry 0, word 3 for
        // entry 1. The first words stay as stored.
        for (int e = 0; entries && e < count && image->ok; ++e) ZeImageFix(image, &entries[2 * e + 1], 0, "entry");
    }
    if (model->texAnimCount < 0) ZeImageFail(image, "%s - %d texture-animation sets", image->what, model->texAnimCount);
    // A negative count has already failed the image; using 0 here keeps it from turning into a
    // huge unsigned size.
    ZeImageFix(image, &model->texAnimRecords, uint64_t(model->texAnimCount > 0 ? model->texAnimCount : 0) * 32,
               "texture-animation sets");
    // Set before ChainsEnd, because that check goes through ZeModelVisitObjects, which visits
    // nothing while the flag is clear.
    if (image->ok) model->release |= OBJECTS_READY;
    if (image->ok && !ChainsEnd(model)) ZeImageFail(image, "%s - a level-of-detail chain loops", image->what);
    return image->ok;
}

// Calls visit once for each distinct object, even if several slots or detail chains share it, so
// release and buffer setup do not run twice on one object. The visitor must not free the object,
// as nextLod is read after the call.
void ZeModelVisitObjects(ZeHGobj* model, void (*visit)(ZeGobj*, void*), void* context) {
    if (!model || !(model->release & OBJECTS_READY) || !model->layers) return;
    std::unordered_set<const ZeGobj*> seen;
    auto each = [&](ZeGobj* object) {
        // The cap makes the walk end even on a looping chain, which is needed because ChainsEnd
        // uses this function to find such loops.
        for (int steps = 0; object && steps < (1 << 20); object = object->nextLod.get(), ++steps)
            if (seen.insert(object).second) visit(object, context);
    };
    for (int l = 0; l < model->layerCount; ++l) {
        ZeHGobjLayer& layer = model->layers.get()[l];
        for (ZePtr32<ZePtr32<ZeGobj>> table : {layer.rigid1, layer.rigid2})
            for (int j = 0; table && j < model->jointCount; ++j) each(table.get()[j].get());
        each(layer.skinned1.get());
        each(layer.skinned2.get());
    }
}

// Builds the sets one by one, taking extra memory from *cursor, and returns 1 on success or 0 on
// failure. Materials must be loaded and ZeModelFixRecord must have run, because the record array
// and the material indices are used here.
int ZeModelSetupTexAnims(ZeImageSpan* image, ZeHGobj* model, uint8_t** cursor, uint8_t* end) {
    ZeTexAnimSet* records = model->texAnimRecords.get();
    const int count = model->texAnimCount;
    for (int i = 0; records && i < count && image->ok; ++i) {
        ZeTexAnimSet& set = records[i];
        int16_t* ids = reinterpret_cast<int16_t*>(ZeImageFix(image, &set.ids, uint64_t(set.count) * 2, "texture ids"));
        if (ids) ZeImageClaim(image, ids, uint64_t(set.count) * 2, "texture ids");
        // Before the set is loaded this word holds a material index rather than an address, so it
        // is read as a raw number; all bits set reads as -1, no material.
        ZeMtl* material = ModelMaterial(image, model, static_cast<int32_t>(set.programOrMaterial.offset()));
        char* name = ImageName(image, &set.name);
        char* script = ImageName(image, &set.scriptNameOrSpare);
        // A model without a texture table passes -1 as the count, which keeps that case apart from
        // a table with zero textures.
        if (!image->ok || (set.count && !ids) ||
            !ZeLoadTexAnimSet(&set, ids, material, name, script, model->textures ? model->textureCount : -1, cursor,
                              end, image->what)) {
            // Only the i sets finished before this one are released, with 0 as last argument
            // because they are not registered yet. Zeroing the count keeps later code from walking
            // half-built sets.
            ZeLoadTexAnimRelease(records, i, 0);
            model->texAnimCount = 0;
            if (image->ok) ZeImageFail(image, "%s - texture-animation set %d", image->what, i);
            return 0;
        }
    }
    if (records && count > 0) {
        ZeLoadTexAnimChain(records, count);
        // Without this flag ZeModelReleaseHeld would leave the sets registered.
        model->release |= ZE_HGOBJ_TEXANIM_REGISTERED;
    }
    return 1;
}

// Gives back what the model has acquired but not its memory. It also serves half-built models:
// flags tell which steps were completed, and counts and handles start at zero.
void ZeModelReleaseHeld(ZeHGobj* model) {
    if (!model) return;
    if (model->release & ZE_HGOBJ_MATERIALS_LINKED) ZeLoadUnlinkMaterials(model->materials.get(), model->materialCount);
    model->release &= ~ZE_HGOBJ_MATERIALS_LINKED;
    if (model->release & ZE_HGOBJ_TEXANIM_REGISTERED) {
        ZeLoadTexAnimRelease(model->texAnimRecords.get(), model->texAnimCount, 1);
        model->release &= ~ZE_HGOBJ_TEXANIM_REGISTERED;
    }
    ZeModelVisitObjects(
        model, [](ZeGobj* object, void*) { ZeLoadReleaseObject(object); }, nullptr);
    // Handles are cleared and counts zeroed as they go, so a repeated call does not release the
    // same buffer twice. Slots of empty entries hold 0 and pass through as well.
    if (uint32_t* buffers = model->vertexBuffers.get())
        for (int i = 0; i < model->vertexBufferCount; ++i) {
            ZeGeomDeviceObjectRelease(buffers[i]);
            buffers[i] = 0;
        }
    model->vertexBufferCount = 0;
    ZeGeomDeviceObjectRelease(model->indexBuffer);
    model->indexBuffer = 0;
    ZeLoadDeleteTextures(model->textures.get(), model->textureCount);
    model->textureCount = 0;
}

// ---------------------------------------------------------------------------------------------------
// GHG files.

namespace {

// Carries index data from MakeBuffers to FinishObject. The index pointer refers into the image and
// is no copy.
struct GhgBuffers {
    const uint8_t* indexData;
    int64_t indexCount;
    const int32_t* vertexSizes;  // per entry (the table before it is laid over)
};

// The vertex/index block: one vertex buffer per non-empty entry (handles laid over the entry table),
// the last non-empty index entry's index buffer.
bool MakeBuffers(ZeImageSpan* image, ZeHGobj* model, uint8_t* block, std::vector<int64_t>* sizes, GhgBuffers* out) {
    if (!block) return true;
    int32_t h[9];
    memcpy(h, block, 36);
    // Offsets count from the start of the block, and a negative one is refused before any pointer
    // is formed from it.
    auto inside = [&](int64_t offset, int64_t bytes) {
        return offset >= 0 && bytes >= 0 && ZeImageHas(image, block + offset, uint64_t(bytes));
    };
    for (int kind = 0; kind < 2; ++kind) {
        // Pass 0 handles vertices with count h[0], table h[3] and data h[4]; pass 1 handles
        // indices with h[1], h[6] and h[7].
        const int64_t count = h[kind], table = h[kind ? 6 : 3], data = h[kind ? 7 : 4];
        if (count < 0 || !inside(table, count * 12) || ((reinterpret_cast<uintptr_t>(block) + table) & 3) ||
            !inside(data, 0)) {
            ZeImageFail(image, "%s - the buffer block's entry table lies outside the image", image->what);
            return false;
        }
        auto* entries = reinterpret_cast<int32_t*>(block + table);
        // Only the vertex table is claimed, as it is the one written over; another structure in
        // the same bytes would be destroyed.
        if (kind == 0 && !ZeImageClaim(image, entries, uint64_t(count) * 12, "vertex entries")) return false;
        if (kind == 0) {
            sizes->assign(size_t(count), 0);
            model->vertexBuffers = reinterpret_cast<uint32_t*>(entries);
        }
        for (int64_t e = 0; e < count; ++e) {
            // An entry has three words, with the size in the first and the data offset in the
            // third. Handle e goes to word e, which never lies beyond entry e: handle 1 lands in
            // entry 0, and entry 1 at words 3 to 5 is still whole.
            const int32_t size = entries[3 * e], offset = entries[3 * e + 2];
            if (kind == 0) {
                (*sizes)[size_t(e)] = size;
                entries[e] = 0;  // the handle slot laid over the table; entry e's words were read above
            }
            if (size == 0) continue;
            if (size < 0 || !inside(data + int64_t(offset), size) || (kind && ((data + offset) & 1))) {
                ZeImageFail(image, "%s - a buffer entry lies outside the image", image->what);
                return false;
            }
            const uint8_t* bytes = block + data + offset;
            if (kind == 0) {
                const uint32_t handle = ZeLoadVertexBuffer(bytes, size, D3DUSAGE_WRITEONLY, image->what);
                if (!handle) return false;
                reinterpret_cast<uint32_t*>(entries)[e] = handle;
                // Raised after each buffer, so that a failure at a later entry still lets the
                // release loop reach this handle.
                model->vertexBufferCount = int32_t(e + 1);
            } else {
                // An earlier non-empty entry may have made a buffer already; it is released here
                // so that replacing it does not leak.
                ZeGeomDeviceObjectRelease(model->indexBuffer);
                model->indexBuffer = ZeLoadIndexBuffer(bytes, size, D3DUSAGE_WRITEONLY, image->what);
                if (!model->indexBuffer) return false;
                out->indexData = bytes;
                // Indices are 16 bits wide, so 600 bytes give 300 indices.
                out->indexCount = size / 2;
            }
        }
        // Trailing empty entries are counted too, so a geometry may name any entry of the table.
        if (kind == 0) model->vertexBufferCount = int32_t(count);
    }
    return true;
}

// State passed through the visitor's void pointer. The walk cannot be stopped from inside, so once
// ok is false the remaining calls return at once.
struct FinishContext {
    ZeHGobj* model;
    const std::vector<int64_t>* sizes;
    const GhgBuffers* buffers;
    bool ok;
};

// Connects each geometry of a kind 0 object to the buffers made by MakeBuffers; other kinds are
// skipped.
void FinishObject(ZeGobj* object, void* raw) {
    auto* context = static_cast<FinishContext*>(raw);
    if (!context->ok || object->kind != 0) return;
    for (ZeGeom* geometry = object->geoms.get(); geometry && context->ok; geometry = geometry->next.get()) {
        // At this point the field still holds the file's entry number, counted from 1: entry 1
        // uses handle 0. Zero means no vertex buffer and is accepted only for a geometry without
        // primitives.
        const uint32_t entry = geometry->vertexBuffer;
        ZeLoadBuffers buffers = {0, 0, context->model->indexBuffer,
                                 reinterpret_cast<const uint16_t*>(context->buffers->indexData),
                                 context->buffers->indexCount};
        if (entry >= 1 && entry <= context->sizes->size()) {
            buffers.vertexBuffer = context->model->vertexBuffers.get()[entry - 1];
            buffers.vertexBytes = (*context->sizes)[entry - 1];
        } else if (entry != 0 || geometry->prims) {
            ZE_ERROR("ZeGHGReadEx - a geometry names vertex entry %u of %zu", entry, context->sizes->size());
            context->ok = false;
            return;
        }
        const int stride = ZeVtxStride(geometry->vertexType);
        // The product is taken in 64 bits so a large count cannot wrap. With a stride of 32, 100
        // vertices need 3200 bytes, and a 3000-byte buffer is refused.
        if (geometry->vertexCount < 0 ||
            (stride > 0 && int64_t(geometry->vertexCount) * stride > buffers.vertexBytes)) {
            ZE_ERROR("ZeGHGReadEx - a geometry of %d vertices passes its %lld-byte vertex buffer",
                     geometry->vertexCount, static_cast<long long>(buffers.vertexBytes));
            context->ok = false;
            return;
        }
        if (!ZeLoadGeometryBuffers(geometry, &buffers, "ZeGHGReadEx")) context->ok = false;
    }
}

}  // namespace

// Builds the model record at *cursor, takes further tables from the space behind it, and leaves
// objects and names inside the image. On success *cursor moves past what was used; on failure null
// is returned, *cursor is unchanged and acquired resources are given back.
ZeHGobj* ZeGHGReadEx(uint8_t* image, uint8_t* imageEnd, uint8_t** cursor, uint8_t* end) {
    if (!image || !cursor || !*cursor || imageEnd - image < kHeaderBytes || (reinterpret_cast<uintptr_t>(image) & 3)) {
        ZE_ERROR("ZeGHGReadEx - no image, or one shorter than its %d-byte header", kHeaderBytes);
        return nullptr;
    }
    int32_t h[kHeaderBytes / 4];
    memcpy(h, image, kHeaderBytes);
    VersionRule(h[1]);
    uint8_t* const start = *cursor;
    auto* model = reinterpret_cast<ZeHGobj*>(Align16(*cursor));
    if (reinterpret_cast<uint8_t*>(model) > end || end - reinterpret_cast<uint8_t*>(model) < int64_t(sizeof(ZeHGobj))) {
        ZE_ERROR("ZeGHGReadEx - buffer overflow by %d bytes",
                 int(reinterpret_cast<uint8_t*>(model) + sizeof(ZeHGobj) - end));
        return nullptr;
    }
    // Release after a failed load depends on these zeros, since null pointers, zero counts and
    // clear flags mean nothing was acquired.
    memset(model, 0, sizeof *model);
    model->one = 1;
    uint8_t* work = reinterpret_cast<uint8_t*>(model) + sizeof(ZeHGobj);
    ZeImageSpan span;
    if (!ZeImageOpen(&span, image, image, imageEnd, "ZeGHGReadEx")) return nullptr;
    bool ok = true;
    // Materials: a table of their addresses at the cursor, links fixed after all are known.
    const int32_t materials = h[4];
    if (h[5]) {
        const uint32_t* offsets = reinterpret_cast<uint32_t*>(
            ZeImageAt(&span, uint32_t(h[5]), uint64_t(materials < 0 ? 0 : materials) * 4, "material table"));
        if (materials < 0 || !offsets) {
            ZeImageFail(&span, "ZeGHGReadEx - a material table of %d entries", materials);
        } else if (int64_t(materials) * 4 > end - work) {
            ZeImageFail(&span, "ZeGHGReadEx - buffer overflow by %lld bytes",
                        static_cast<long long>(int64_t(materials) * 4 - (end - work)));
        } else {
            // The file stores offsets to materials; the model needs a table of addresses, which
            // takes 4 bytes per material from the work space.
            auto* table = reinterpret_cast<ZePtr32<ZeMtl>*>(work);
            work = Align16(work + 4 * materials);
            for (int i = 0; i < materials && span.ok; ++i)
                table[i] = reinterpret_cast<ZeMtl*>(ZeImageAt(&span, offsets[i], sizeof(ZeMtl), "material"));
            for (int i = 0; i < materials && span.ok; ++i)
                if (!ZeImageClaim(&span, table[i].get(), sizeof(ZeMtl), "material")) break;
            model->materials = table;
            model->materialCount = materials;
            if (span.ok && !ZeLoadMaterialsApart(table, materials, "ZeGHGReadEx")) span.ok = false;
            // A link may name a material later in the table, so links are resolved in a second
            // pass, when all addresses are known.
            for (int i = 0; i < materials && span.ok; ++i) {
                ZeMtl* material = table[i].get();
                material->layer = ZeLoadMaterialLink(material->layer.offset(), table, materials, "ZeGHGReadEx");
            }
        }
    }
    // The header's offsets into the record's slots, then the shared fix-up.
    auto raw = [](auto* slot, int32_t value) {
        *slot = std::remove_reference_t<decltype(*slot)>::FromOffset(uint32_t(value));
    };
    // Only the low byte of the header word is kept, here and for the other small counts: 0x103
    // would give 3.
    model->jointCount = uint8_t(h[6]);
    raw(&model->joints, h[7]);
    raw(&model->bindMatrices, h[8]);
    raw(&model->jointTable2, h[9]);
    model->count40 = uint8_t(h[10]);
    raw(&model->furtherTable, h[11]);
    raw(&model->block48, h[12]);
    model->value52 = uint32_t(h[13]);
    model->count56 = uint8_t(h[14]);
    raw(&model->table56, h[15]);
    model->locatorCount80 = uint8_t(h[16]);
    raw(&model->locators80, h[17]);
    model->layerCount = uint8_t(h[18]);
    raw(&model->layers, h[19]);
    raw(&model->locators, h[20]);
    // These are header words 21 to 31, since 84 / 4 is 21 and 44 bytes make 11 words. They are
    // copied as plain values and get no fix-up.
    memcpy(model->copiedValues, image + 84, 44);
    raw(&model->entryTable, h[32]);
    model->value132 = uint32_t(h[33]);
    model->texAnimCount = h[34];
    raw(&model->texAnimRecords, h[35]);
    if (span.ok) ZeModelFixRecord(&span, model, ZE_MODEL_GHG);
    // Has to follow the fix-up, which makes texAnimRecords a real pointer, and moves work past
    // whatever the sets take.
    if (span.ok && !ZeModelSetupTexAnims(&span, model, &work, end)) ok = false;
    // Buffers: the first buffer block needs nothing here; the vertex/index block makes the buffers.
    std::vector<int64_t> sizes;
    GhgBuffers buffers = {nullptr, 0, nullptr};
    if (span.ok && h[3]) {
        const uint32_t* pair = reinterpret_cast<uint32_t*>(ZeImageAt(&span, uint32_t(h[3]), 8, "buffer blocks"));
        // The header leads to a pair of offsets, and the second names the 36-byte block
        // MakeBuffers reads. If it is zero, the model has no buffers and a geometry with
        // primitives fails in FinishObject.
        uint8_t* block = pair && pair[1] ? ZeImageAt(&span, pair[1], 36, "buffer block") : nullptr;
        if (span.ok && !MakeBuffers(&span, model, block, &sizes, &buffers)) ok = false;
    }
    FinishContext context = {model, &sizes, &buffers, span.ok && ok};
    if (context.ok) ZeModelVisitObjects(model, FinishObject, &context);
    ok = ok && span.ok && context.ok;
    // Reached on success and failure alike, once nothing below needs the image checks.
    ZeImageClose(&span);
    // Linking waits until everything else has succeeded, and the flag is set only if it worked, so
    // the release path never unlinks materials that were not linked.
    if (ok && ZeLoadLinkMaterials(model->materials.get(), model->materialCount, nullptr, 0, "ZeGHGReadEx"))
        model->release |= ZE_HGOBJ_MATERIALS_LINKED;
    else
        ok = false;
    if (ok)
        ZeModelVisitObjects(
            model, [](ZeGobj* object, void*) { ZeLoadObjectTangents(object, 0); }, nullptr);
    work = Align16(work);
    // The last alignment can push work past the end even when each earlier piece fitted, so the
    // total is checked once more.
    if (ok && work > end) {
        ZE_ERROR("ZeGHGReadEx - buffer overflow by %d bytes", int(work - end));
        ok = false;
    }
    if (!ok) {
        // Device buffers and registrations live outside the caller's memory and would leak if the
        // space were just reused.
        ZeModelReleaseHeld(model);
        *cursor = start;
        return nullptr;
    }
    *cursor = work;
    return model;
}

// Reads the file straight into the caller's buffer and builds the model behind it. On success
// *cursor passes both image and model, which must be kept together; on failure it does not move,
// so the space can be used again.
ZeHGobj* ZeGHGLoad(const char* name, uint8_t** cursor, uint8_t* end) {
    if (!name || !cursor || !*cursor || !end) return nullptr;
    uint8_t* image = Align16(*cursor);
    if (image >= end) return nullptr;
    const int64_t room = end - image;
    // The loader takes an int size, so larger room is cut to the highest int value.
    const int bytes = ZeFileLoadBuffer(name, image, room > 0x7FFFFFFF ? 0x7FFFFFFF : int(room));
    if (bytes <= 0) return nullptr;
    if (bytes < kHeaderBytes) {
        ZE_ERROR("ZeGHGLoad - \"%s\" is %d bytes, shorter than a model header", name, bytes);
        return nullptr;
    }
    int32_t length, version;
    memcpy(&length, image, 4);
    memcpy(&version, image + 4, 4);
    VersionRule(version);
    ZE_TRACE("Reading %s", name);
    // The first word gives the length of the model data, which may be less than the file. It must
    // cover the header and not exceed what was loaded.
    if (length < kHeaderBytes || length > bytes) {
        ZE_ERROR("ZeGHGLoad - \"%s\": a data length of %d for %d bytes loaded", name, length, bytes);
        return nullptr;
    }
    // Work space begins right after the model data, so any file bytes beyond length are
    // overwritten.
    uint8_t* work = image + length;
    ZeHGobj* model = ZeGHGReadEx(image, image + length, &work, end);
    if (model) *cursor = work;
    return model;
}

// Tells whether the second word of the file equals the current version, without loading the rest.
// A missing file, or one under 8 bytes, gives 0.
int ZeGHGFileTest(const char* name) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return 0;
    int32_t words[2] = {0, 0};
    const int ok = ZeFileSize(file) >= 8 && ZeFileRead(file, words, 8) == 8 && words[1] == kVersion;
    ZeFileClose(file);
    return ok;
}

// Prefers a sibling file whose last three letters are "hgp": "tree.ghg" is tried as "tree.hgp". If
// that opens, its reader decides the result, with no return to GHG on failure, and *cursor is not
// touched.
ZeHGobj* ZeHGobjLoad(const char* name, uint8_t** cursor, uint8_t* end) {
    const int length = name ? ZeStrLen(name) : 0;
    // Below three characters there is no ending to replace, and a longer name would not fit the
    // path buffer with its terminator. Both cases, and a null name, go on to ZeGHGLoad.
    if (length >= 3 && length < ZE_FILE_PATH_MAX) {
        char image[ZE_FILE_PATH_MAX];
        ZeStrCpy(image, name);
        memcpy(image + length - 3, "hgp", 3);
        const ZeFileHandle file = ZeFileOpen(image, ZE_FILE_READ);
        if (file) {
            ZeFileClose(file);
            return ZeHGobjReadPc(name);
        }
    }
    return ZeGHGLoad(name, cursor, end);
}

// ---------------------------------------------------------------------------------------------------
// Locators, copies and release.

void ZeHGobjLocatorMatrix(const ZeHGobj* model, int index, const ZeMtx* joints, ZeMtx* out) {
    if (!model || !out || index < 0 || index >= model->locatorCount80 || !model->locators80) return;
    const ZeLocator& locator = model->locators80.get()[index];
    if (locator.joint == 255 || !joints)
        *out = locator.matrix;
    else
        ZeMtxMul(out, &locator.matrix, &joints[locator.joint]);
}

// The two outer matrices serve different cases: a applies only to a locator without a usable
// joint, and b only after the joint matrix. Either may be null and is then left out.
void ZeHGobjLocatorWorldMatrix(const ZeHGobj* model, int index, const ZeMtx* a, const ZeMtx* joints, ZeMtx* out,
                               const ZeMtx* b) {
    if (!model || !out || index < 0 || index >= model->locatorCount80 || !model->locators80) return;
    const ZeLocator& locator = model->locators80.get()[index];
    if (locator.joint == 255 || !joints) {
        if (a)
            ZeMtxMul(out, &locator.matrix, a);
        else
            *out = locator.matrix;
        return;
    }
    ZeMtx step;
    ZeMtxMul(&step, &locator.matrix, &joints[locator.joint]);
    if (b)
        ZeMtxMul(out, &step, b);
    else
        *out = step;
}

namespace {

// Makes a byte copy on the heap, or null for a null source, a size of zero or less, one too large
// for int, or a failed allocation. Pointers inside the copy still lead to the source's data until
// the caller replaces them.
template <class T>
T* CopyOf(const T* source, int64_t bytes) {
    if (!source || bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
    auto* copy = static_cast<T*>(ZE_ALLOC(int(bytes)));
    if (copy) memcpy(copy, source, size_t(bytes));
    return copy;
}

// Copies an object with its geometry, face-on parts and lower detail levels. An object shared by
// two slots in the source becomes two copies, which is why FreeObject can free every slot without
// tracking duplicates.
ZeGobj* DuplicateObject(ZeGobj* source) {
    ZeGobj* copy = CopyOf(source, sizeof(ZeGobj));
    if (!copy) return nullptr;
    copy->geoms = ZeGeomDuplicate(source->geoms.get());
    // The byte copy still points at the source's list, so the head is cleared first. If an
    // allocation then fails, the copy ends in a shorter but properly closed list.
    ZePtr32<ZeFaceOnPart>* link = &copy->faceOns;
    *link = nullptr;
    for (ZeFaceOnPart* part = source->faceOns.get(); part; part = part->next.get()) {
        ZeFaceOnPart* partCopy = CopyOf(part, sizeof(ZeFaceOnPart));
        if (!partCopy) break;
        partCopy->next = nullptr;
        partCopy->items = CopyOf(part->items.get(), int64_t(part->itemCount) * int64_t(sizeof(ZeFaceOnItem)));
        *link = partCopy;
        link = &partCopy->next;
    }
    copy->nextLod = source->nextLod ? DuplicateObject(source->nextLod.get()) : nullptr;
    return copy;
}

// Meant for objects from DuplicateObject, whose parts are separate heap blocks. Each next pointer
// is read before its owner is freed.
void FreeObject(ZeGobj* object) {
    while (object) {
        for (ZeGeom* g = object->geoms.get(); g;) {
            ZeGeom* next = g->next.get();
            for (ZePrim* p = g->prims.get(); p;) {
                ZePrim* following = p->next.get();
                if (p->indices && p->indices.offset() != ZE_PRIM_INDEX_MARKER) ZE_FREE(p->indices.get());
                ZE_FREE(p);
                p = following;
            }
            ZE_FREE(g);
            g = next;
        }
        for (ZeFaceOnPart* part = object->faceOns.get(); part;) {
            ZeFaceOnPart* next = part->next.get();
            if (part->items) ZE_FREE(part->items.get());
            ZE_FREE(part);
            part = next;
        }
        ZeGobj* next = object->nextLod.get();
        ZE_FREE(object);
        object = next;
    }
}

}  // namespace

// Makes a copy with its own joints, tables, objects and animation sets. Buffers, textures,
// materials, layer names and the entry table still belong to the source, which must outlive the
// copy. Use ZeHGobjFreeDuplicate on it, since ZeHGobjRelease would release the shared buffers.
ZeHGobj* ZeHGobjDuplicate(ZeHGobj* model) {
    if (!model) return nullptr;
    ZeHGobj* copy = CopyOf(model, sizeof(ZeHGobj));
    if (!copy) return nullptr;
    // The materials are shared and stay the source's to unlink; the copy has its own table of them.
    copy->materials = CopyOf(model->materials.get(), int64_t(model->materialCount) * 4);
    // Drops the flags copied from the source, so the copy claims neither the material links nor
    // the image block.
    copy->release = OBJECTS_READY;
    const int joints = model->jointCount;
    copy->block48 = CopyOf(model->block48.get(), model->value52);
    copy->joints = CopyOf(model->joints.get(), int64_t(joints) * int64_t(sizeof(ZeJoint)));
    copy->bindMatrices = CopyOf(model->bindMatrices.get(), int64_t(joints) * 64);
    copy->jointTable2 = CopyOf(model->jointTable2.get(), int64_t(joints) * 64);
    copy->furtherTable = CopyOf(model->furtherTable.get(), model->count40);
    copy->locators80 = CopyOf(model->locators80.get(), int64_t(model->locatorCount80) * int64_t(sizeof(ZeLocator)));
    copy->table56 = CopyOf(model->table56.get(), model->count56);
    copy->layers = CopyOf(model->layers.get(), int64_t(model->layerCount) * int64_t(sizeof(ZeHGobjLayer)));
    for (int l = 0; copy->layers && l < model->layerCount; ++l) {
        ZeHGobjLayer& layer = copy->layers.get()[l];
        for (ZePtr32<ZePtr32<ZeGobj>>* slot : {&layer.rigid1, &layer.rigid2}) {
            ZePtr32<ZeGobj>* table = CopyOf(slot->get(), int64_t(joints) * 4);
            // The copied table still holds the source's object pointers, and each non-null one is
            // replaced by a duplicate.
            for (int j = 0; table && j < joints; ++j)
                if (table[j]) table[j] = DuplicateObject(table[j].get());
            *slot = table;
        }
        for (ZePtr32<ZeGobj>* slot : {&layer.skinned1, &layer.skinned2})
            if (*slot) *slot = DuplicateObject(slot->get());
    }
    // One record more than the count takes the end record along: 4 records need 80 bytes. Without
    // it, a walk over the copy would find no end.
    copy->locators = CopyOf(model->locators.get(), int64_t(model->locatorCount + 1) * 16);
    // Texture-animation sets: own records, ids, names and script instances, registered.
    copy->texAnimRecords = nullptr;
    copy->texAnimCount = 0;
    const int sets = model->texAnimCount;
    ZeTexAnimSet* records = sets > 0 ? CopyOf(model->texAnimRecords.get(), int64_t(sets) * 32) : nullptr;
    int made = 0;
    for (int i = 0; records && i < sets; ++i, ++made) {
        ZeTexAnimSet& set = records[i];
        const ZeTexAnimSet& source = model->texAnimRecords.get()[i];
        set.ids = CopyOf(source.ids.get(), int64_t(source.count) * 2);
        set.name = source.name ? CopyOf(source.name.get(), ZeStrLen(source.name.get()) + 1) : nullptr;
        set.scriptNameOrSpare = source.scriptNameOrSpare ? CopyOf(source.scriptNameOrSpare.get(),
                                                                  ZeStrLen(source.scriptNameOrSpare.get()) + 1)
                                                         : nullptr;
        // The program is looked up again by script name, and the new instance works on the
        // source's material, which both models share.
        ZeTexAnimProgram* program = set.scriptNameOrSpare ? ZeTexAnimProgramFind(set.scriptNameOrSpare.get()) : nullptr;
        set.instance = ZeTexAnimInstanceNew(nullptr, nullptr, program, set.ids.get(), set.count,
                                            static_cast<ZeMtl*>(source.programOrMaterial.get()));
    }
    if (records && sets > 0) {
        copy->texAnimRecords = records;
        copy->texAnimCount = sets;
        ZeLoadTexAnimChain(records, sets);
        copy->release |= ZE_HGOBJ_TEXANIM_REGISTERED;
    }
    return copy;
}

// Takes back just what ZeHGobjDuplicate allocated. Shared buffers, textures and the materials
// themselves are left to the source; only the copy's table of material pointers is freed.
void ZeHGobjFreeDuplicate(ZeHGobj* copy) {
    if (!copy) return;
    if (copy->release & ZE_HGOBJ_TEXANIM_REGISTERED) {
        ZeTexAnimSet* records = copy->texAnimRecords.get();
        // Done before the records are freed, so that the registered list does not point into freed
        // memory.
        ZeTexAnimUnregister(records);
        for (int i = 0; i < copy->texAnimCount; ++i) {
            ZeTexAnimSetFree(&records[i]);
            for (void* p : {static_cast<void*>(records[i].ids.get()), static_cast<void*>(records[i].name.get()),
                            static_cast<void*>(records[i].scriptNameOrSpare.get())})
                if (p) ZE_FREE(p);
        }
        ZE_FREE(records);
    }
    for (int l = 0; copy->layers && l < copy->layerCount; ++l) {
        ZeHGobjLayer& layer = copy->layers.get()[l];
        for (ZePtr32<ZePtr32<ZeGobj>> table : {layer.rigid1, layer.rigid2}) {
            for (int j = 0; table && j < copy->jointCount; ++j) FreeObject(table.get()[j].get());
            if (table) ZE_FREE(table.get());
        }
        FreeObject(layer.skinned1.get());
        FreeObject(layer.skinned2.get());
    }
    for (void* p : {static_cast<void*>(copy->materials.get()), static_cast<void*>(copy->block48.get()),
                    static_cast<void*>(copy->joints.get()), static_cast<void*>(copy->bindMatrices.get()),
                    static_cast<void*>(copy->jointTable2.get()), static_cast<void*>(copy->furtherTable.get()),
                    static_cast<void*>(copy->locators80.get()), static_cast<void*>(copy->table56.get()),
                    static_cast<void*>(copy->layers.get()), static_cast<void*>(copy->locators.get())})
        if (p) ZE_FREE(p);
    ZE_FREE(copy);
}

// Gives up held resources first, while the objects can still be walked. Memory is freed only with
// ZE_HGOBJ_IMAGE set; a model built by ZeGHGReadEx lies in the caller's buffer and stays there.
void ZeHGobjRelease(ZeHGobj* model) {
    if (!model) return;
    ZeModelReleaseHeld(model);
    if (model->release & ZE_HGOBJ_IMAGE) {
        // The block's address is stored in the model, so it has to be read before the model is
        // freed.
        if (uint8_t* block = model->imageBlock.get()) ZE_FREE(block);
        ZE_FREE(model);
    }
}
