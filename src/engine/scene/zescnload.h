// What the scene, scene-image and model loaders share: a checked view of a loaded image (every offset a
// fix-up turns into a reference is checked against the image's bytes first, and each word is fixed
// once), the device buffers made from image bytes, and the end-of-load step: materials into render
// plane 0, each geometry's buffers and primitive draw fields checked against them, tangent streams, and
// texture-animation sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/zeptr32.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"

struct ZeAnim;
struct ZeGobj;
struct ZeTexAnimSet;

// The kinds of the records met again, by word index: an open-addressed table.
struct ZeImageVisitTable {
    uint32_t* words;  // word index + 1, 0 for an empty entry
    uint8_t* kinds;
    uint32_t mask;  // entries - 1 (a power of two)
    uint32_t used;
};
// The records walked: a bit per word of the image marks each walked record's first word, and a log keeps
// each one's kind in walk order (a write in order, where a table of kinds would be read at a scattered
// entry for every record). Kinds are looked up only when a record is met again: the log is then gathered
// into the table, which is kept up to date from then on.
struct ZeImageVisits {
    uint64_t* walkedBits;  // in the span's map block
    uint32_t* logWords;    // word index + 1 of each record walked, in walk order
    uint8_t* logKinds;
    uint32_t logCount;
    uint32_t logCapacity;
    uint32_t tabled;  // log entries in the table so far
    ZeImageVisitTable table;
};

// A loaded image: offsets count from base; every reference must land inside [start, end). A word
// fixed once is not fixed again (one bit per 4-byte word), and records walked once are not walked
// again. The first failure is reported and leaves ok false.
struct ZeImageSpan {
    uint8_t* base;
    uint8_t* start;
    uint8_t* end;
    const char* what;  // the loader's name for reports
    bool ok;
    bool claiming;          // off while fixing references that point inside a claimed record on purpose
    bool inArena;           // [start, end) lies in the engine arena: a reference is its address less the arena's base
    bool quickFixes;        // inArena, and start is 4-byte aligned: ZeImageFixWord's common case applies
    uint64_t* fixedBits;    // slots fixed so far, one bit per word
    uint64_t* claimedBits;  // words of the records claimed so far
    uint64_t* startBits;    // each claimed record's first word: a record ends before the next start or free word
    ZeImageVisits visits;
    // What each reference's common case needs, worked out once by ZeImageOpen.
    uint64_t size;         // end - start
    uint64_t slotLimit;    // a 4-byte slot at an offset below this lies inside the image
    uint64_t baseToStart;  // start - base: an offset less this is the target's place from start (wrapping)
    uint32_t arenaStart;   // start's offset in the engine arena, when inArena
    // Bytes [absentFrom, absentTo) from start that the image's block does not hold (a scene image's vertex
    // run, read straight into its vertex buffer and never into the block): no reference may reach them.
    // Both 0 when the block holds every byte.
    uint64_t absentFrom;
    uint64_t absentTo;
};
// ZeImageFixWord reads the four flags as one word.
static_assert(offsetof(ZeImageSpan, claiming) == offsetof(ZeImageSpan, ok) + 1 &&
                  offsetof(ZeImageSpan, inArena) == offsetof(ZeImageSpan, ok) + 2 &&
                  offsetof(ZeImageSpan, quickFixes) == offsetof(ZeImageSpan, ok) + 3 && sizeof(bool) == 1,
              "the span's flags are four adjacent bytes");

// Zeroes count bytes with 16-byte stores. The loaders clear blocks of about a tenth of an image or more;
// memset clears blocks that large with a string instruction, which the instruction count of the load
// benchmarks counts a step per byte, though it runs no faster than this.
void ZeLoadZero(void* bytes, size_t count);
// The maps come from the engine allocator; 0 (reported) when there is no room.
int ZeImageOpen(ZeImageSpan* image, uint8_t* base, uint8_t* start, uint8_t* end, const char* what);
void ZeImageClose(ZeImageSpan* image);
// Reports once (the first failure of the image) and marks it failed.
void ZeImageFail(ZeImageSpan* image, const char* format, ...) __attribute__((format(printf, 2, 3)));
// base + offset when [it, + bytes) lies inside the image and is 4-byte aligned; null (failed) else.
uint8_t* ZeImageAt(ZeImageSpan* image, uint64_t offset, uint64_t bytes, const char* field);
// Marks [from, to) (4-byte aligned from, inside the image) as bytes the block does not hold: their words are
// claimed, so that any reference reaching them is refused. Once, right after ZeImageOpen.
void ZeImageMarkAbsent(ZeImageSpan* image, const uint8_t* from, const uint8_t* to);
// 1 when the address range lies inside the image and reaches no absent byte.
int ZeImageHas(const ZeImageSpan* image, const void* address, uint64_t bytes);
// The bytes a reader of data without a size of its own (names, a texture block, an id table) may read
// from at, inside the image: up to the absent bytes when at lies before them, none inside them, else up
// to the end.
uint64_t ZeImageRoomAt(const ZeImageSpan* image, const void* at);
// Turns the offset in the slot into a reference to base + offset (0 stays null), checking bytes there;
// a slot fixed before keeps its reference. Returns the target, null for null or a failure.
uint8_t* ZeImageFixWordChecked(ZeImageSpan* image, uint32_t* slot, uint64_t bytes, const char* field);
// The same, with the common case inline: a 4-byte aligned image in the engine arena, a slot in it not
// fixed before, naming a 4-byte aligned record of 4 to 256 bytes inside the image whose words are free.
// That case passes every check ZeImageFixWordChecked makes; anything else goes there, which reports what
// is wrong.
inline __attribute__((always_inline)) uint8_t* ZeImageFixWord(ZeImageSpan* image, uint32_t* slot, uint64_t bytes,
                                                              const char* field) {
    const uint64_t size = image->size;
    const uint32_t value = *slot;
    const uint64_t slotAt = reinterpret_cast<uintptr_t>(slot) - reinterpret_cast<uintptr_t>(image->start);
    const uint64_t targetAt = uint64_t(value) - image->baseToStart;
    // The span's flags tested together: ok, claiming, inArena and quickFixes all true.
    uint32_t flags;
    memcpy(&flags, &image->ok, sizeof flags);
    const bool usual = flags == 0x01010101u;
    if (usual && value != 0 && slotAt < image->slotLimit && bytes >= 4 && targetAt <= size &&
        bytes <= size - targetAt && !((targetAt | slotAt) & 3)) {
        // A record of at most 64 words has its bits in the map word of its first word and the next one (the
        // map keeps a spare word past the last): a run of ones shifted to its first word, split over the two.
        // Whole map words are read and written: a read of bits just written then comes from the store.
        const uint64_t words = (bytes + 3) >> 2;  // targetAt is 4-byte aligned
        const uint64_t first = targetAt >> 2, firstWord = first >> 6;
        const unsigned shift = unsigned(first & 63);
        uint64_t& fixed = image->fixedBits[slotAt >> 8];
        const uint64_t slotBit = uint64_t(1) << ((slotAt >> 2) & 63);
        uint64_t* claimed = image->claimedBits + firstWord;
        if (words <= 64) {
            const uint64_t run = ~uint64_t(0) >> (64 - words);
            const uint64_t inFirst = run << shift, inNext = (run >> 1) >> (63 - shift);
            if (!(fixed & slotBit) && !((claimed[0] & inFirst) | (claimed[1] & inNext))) {
                fixed |= slotBit;
                claimed[0] |= inFirst;
                claimed[1] |= inNext;
                image->startBits[firstWord] |= uint64_t(1) << shift;
                *slot = image->arenaStart + uint32_t(targetAt);
                return image->start + targetAt;
            }
        }
    }
    return ZeImageFixWordChecked(image, slot, bytes, field);
}
template <class T>
inline __attribute__((always_inline)) T* ZeImageFix(ZeImageSpan* image, ZePtr32<T>* slot, uint64_t bytes,
                                                    const char* field) {
    if (!*slot) return nullptr;  // null stays null: most slots of a scene are, so no call for them
    return reinterpret_cast<T*>(ZeImageFixWord(image, reinterpret_cast<uint32_t*>(slot), bytes, field));
}
// The same for a self-relative offset (the slot's own address + its value).
uint8_t* ZeImageFixRelative(ZeImageSpan* image, uint32_t* slot, uint64_t bytes, const char* field);
// A counted array: fixed up as ZeImageFix does for count records of recordBytes; a positive count with no
// array (offset 0) is a fault, since whoever reads the count indexes the array.
template <class T>
T* ZeImageFixArray(ZeImageSpan* image, ZePtr32<T>* slot, int64_t count, uint64_t recordBytes, const char* field) {
    T* array = ZeImageFix(image, slot, uint64_t(count > 0 ? count : 0) * recordBytes, field);
    if (!array && count > 0 && image->ok)
        ZeImageFail(image, "%s - %s: %lld records and no array", image->what, field, static_cast<long long>(count));
    return array;
}
// Claims the words of [record, + bytes) as one record (every 4-byte aligned reference a fix-up makes
// claims its target): 1 when no other record holds those words, or it is the same record again (the
// same first and last word); 0 (reported) when records share words, since the loader's writes into one would change the
// references of the other.
int ZeImageClaim(ZeImageSpan* image, const void* record, uint64_t bytes, const char* field);
// The kinds of records a walk visits once each.
enum ZeImageKind : uint8_t {
    ZE_IMAGE_MATERIAL = 1,
    ZE_IMAGE_OBJECT,
    ZE_IMAGE_GEOMETRY,
    ZE_IMAGE_FACE_ON_PART,
    ZE_IMAGE_BLEND_DATA,
    ZE_IMAGE_CLIP,
    ZE_IMAGE_ANIM_NODE,
    ZE_IMAGE_CHANNEL_SET,
    ZE_IMAGE_MODEL_RECORD,
    // The animation arrays and curve headers: the loader writes references into curve tables and curve
    // headers, so none of them may start where a record of another kind does.
    ZE_IMAGE_ANIM_NODE_TABLE,
    ZE_IMAGE_CHANNEL_SET_TABLE,
    ZE_IMAGE_CHANNEL_VALUES,
    ZE_IMAGE_CURVE_TABLE,
    ZE_IMAGE_CURVE_HEADER,
    // The animation library's table of clip references, rewritten as its slots are fixed up.
    ZE_IMAGE_ANIM_LIBRARY,
};
// 1 the first time a record is walked, 0 after (records outside the image: always 1). A record walked
// before as another kind is a fault (0, reported): its fields were fixed up, or skipped, for that kind.
int ZeImageFirstVisitChecked(ZeImageSpan* image, const void* record, ZeImageKind kind);
// The same, with the common case inline: a record inside the image not walked before, with room in the log.
inline __attribute__((always_inline)) int ZeImageFirstVisit(ZeImageSpan* image, const void* record, ZeImageKind kind) {
    const uint64_t at = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(image->start);
    ZeImageVisits& visits = image->visits;
    if (at < image->slotLimit && !(at & 3) && visits.logCount < visits.logCapacity) {
        const uint64_t word = at >> 2;
        uint64_t& walked = visits.walkedBits[word >> 6];
        const uint64_t bit = uint64_t(1) << (word & 63);
        if (!(walked & bit)) {
            walked |= bit;
            visits.logWords[visits.logCount] = static_cast<uint32_t>(word) + 1;
            visits.logKinds[visits.logCount] = kind;
            ++visits.logCount;
            return 1;
        }
    }
    return ZeImageFirstVisitChecked(image, record, kind);
}
// The bound of a chain walk: true once steps passes the most records of a size that fit the image
// (steps - 1 records of size bytes would not fit), without dividing at every step.
inline bool ZeImageChainTooLong(const ZeImageSpan* image, int64_t steps, int size) {
    return steps > 0 && uint64_t(steps - 1) * uint64_t(size) > uint64_t(image->end - image->start);
}

// An object's level-of-detail chain in an image: each object's geometry chain (fixGeometry(geometry) for
// each geometry met the first time) and face-on parts (their material from materialOf(index), their item
// arrays checked), every chain bounded by the records the image can hold.
template <class FixGeometry, class MaterialOf>
void ZeImageFixObject(ZeImageSpan* image, ZeGobj* object, FixGeometry fixGeometry, MaterialOf materialOf) {
    for (int64_t lod = 0; object && image->ok; ++lod) {
        if (ZeImageChainTooLong(image, lod, sizeof(ZeGobj))) {
            ZeImageFail(image, "%s - a level-of-detail chain loops", image->what);
            return;
        }
        if (!ZeImageFirstVisit(image, object, ZE_IMAGE_OBJECT)) {
            // Met before: chains may share a tail (fixed up then), but the chain must still end, or every
            // later walk of it would never stop.
            for (int64_t more = lod; object; object = object->nextLod.get(), ++more) {
                if (ZeImageChainTooLong(image, more, sizeof(ZeGobj))) {
                    ZeImageFail(image, "%s - a level-of-detail chain loops", image->what);
                    return;
                }
            }
            return;
        }
        ZeGeom* geometry = ZeImageFix(image, &object->geoms, sizeof(ZeGeom), "geometry");
        for (int64_t steps = 0; geometry && image->ok; ++steps) {
            if (ZeImageChainTooLong(image, steps, sizeof(ZeGeom))) {
                ZeImageFail(image, "%s - a geometry chain loops", image->what);
                return;
            }
            if (ZeImageFirstVisit(image, geometry, ZE_IMAGE_GEOMETRY)) fixGeometry(geometry);
            geometry = ZeImageFix(image, &geometry->next, sizeof(ZeGeom), "geometry");
        }
        ZeFaceOnPart* part = ZeImageFix(image, &object->faceOns, sizeof(ZeFaceOnPart), "face-on part");
        for (int64_t steps = 0; part && image->ok; ++steps) {
            if (ZeImageChainTooLong(image, steps, sizeof(ZeFaceOnPart))) {
                ZeImageFail(image, "%s - a face-on chain loops", image->what);
                return;
            }
            if (ZeImageFirstVisit(image, part, ZE_IMAGE_FACE_ON_PART)) {
                part->material = materialOf(part->materialIndex);
                if (part->itemCount < 0)
                    ZeImageFail(image, "%s - a face-on part of %d items", image->what, part->itemCount);
                ZeImageFix(image, &part->items, uint64_t(part->itemCount) * sizeof(ZeFaceOnItem), "face-on items");
            }
            part = ZeImageFix(image, &part->next, sizeof(ZeFaceOnPart), "face-on part");
        }
        object = ZeImageFix(image, &object->nextLod, sizeof(ZeGobj), "next level of detail");
    }
}

// Blend data in place at a geometry's word 60 (self-relative): the record's words at 4, 8 and 12 and
// its array of shape offsets are self-relative; everything must lie in [image->start, image->end).
int ZeImageFixBlendData(ZeImageSpan* image, ZeGeom* geometry);
// A skinned geometry's bone list at word 16: a reference of the image, fixed up like the others; the bone
// count byte and that many 16-bit indices must lie in the image (the renderer reads them all).
int ZeImageFixSkin(ZeImageSpan* image, ZeGeom* geometry);
// The animation library laid out as in scene images: count entries of offsets (0 empty), each a clip
// whose nodes, channel sets, keys and curve headers are fixed up and whose curves are assigned.
int ZeImageFixAnimLibrary(ZeImageSpan* image, ZePtr32<ZeAnim>* table, int count);
// The portal set's arrays and their records' indices (the rooms' instance indices are checked
// against instanceCount). arrays: the set's six count/array pairs already fixed up.
struct ZeGScnPortalSet;
int ZeImageCheckPortals(ZeGScnPortalSet* set, int instanceCount, const char* what);

// ---------------------------------------------------------------------------------------------------
// Device buffers and textures.

// A vertex or index buffer (managed, 16-bit indices) filled with the bytes; its geometry device-object
// handle, or 0 (reported) when creating or locking failed.
uint32_t ZeLoadVertexBuffer(const void* bytes, int size, unsigned usage, const char* what);
uint32_t ZeLoadIndexBuffer(const void* bytes, int size, unsigned usage, const char* what);
// The index buffer alone, for a handle taken before (ZeGeomDeviceObjectFill); null (reported) as above.
IDirect3DIndexBuffer9* ZeLoadIndexBufferObject(const void* bytes, int size, unsigned usage, const char* what);
// The texture block of scene and model images at block (its bytes up to end): each entry's ".dds"
// bytes become a texture; the texture ids are laid over the entry table (4 bytes per entry). Returns the
// id array, *count the number of textures; null with *count -1 (reported) for a bad block or a texture
// that could not be made (those made are deleted again).
int32_t* ZeLoadTextureBlock(uint8_t* block, uint8_t* end, int* count, const char* what);
void ZeLoadDeleteTextures(int32_t* ids, int count);

// ---------------------------------------------------------------------------------------------------
// The end-of-load step.

// Each material: its texture id checked against the owner's texture array (ids with bit 15), the
// texture array set, the pointer words cleared and the record linked into render plane 0 with its link
// word kept. 0 (reported, nothing linked) when a texture id is out of range.
int ZeLoadLinkMaterials(ZePtr32<ZeMtl>* table, int count, int32_t* textures, int textureCount, const char* what);
void ZeLoadUnlinkMaterials(ZePtr32<ZeMtl>* table, int count);
// 1 when no two material records of the table share a byte; else 0 (reported): linking a record twice,
// or one that lies inside another, would corrupt the render plane's list.
int ZeLoadMaterialsApart(const ZePtr32<ZeMtl>* table, int count, const char* what);
// A 32-bit material link: -1 and 0 null, 1 to count the material, anything else reported and null.
ZeMtl* ZeLoadMaterialLink(uint32_t link, ZePtr32<ZeMtl>* table, int count, const char* what);

// The buffers a geometry's primitive blocks draw from: the vertex buffer's bytes and the index data
// (a copy of the index buffer's contents) the indices are checked against.
struct ZeLoadBuffers {
    uint32_t vertexBuffer;
    int64_t vertexBytes;
    uint32_t indexBuffer;
    const uint16_t* indices;
    int64_t indexCount;
};
// The smallest and largest of count (> 0) 16-bit indices, eight at a time where the host has the vector
// instructions: the index checks of a load read every index once.
struct ZeIndexBounds {
    uint16_t smallest;
    uint16_t largest;
};
ZeIndexBounds ZeLoadIndexBounds(const uint16_t* indices, int64_t count);
// Copies count indices and returns the largest (0 for none): a check and a gather in one pass.
uint16_t ZeLoadCopyIndices(uint16_t* to, const uint16_t* from, int64_t count);
// Gives the geometry its buffers; every primitive block's device type from its kind, its primitive
// count from its index count (a block of 0 indices reports "cnt=0" and is not drawn) and its vertex and
// index ranges checked against the buffers, each index against its block's vertex range. 0 (reported)
// for a bad block.
int ZeLoadGeometryBuffers(ZeGeom* geometry, const ZeLoadBuffers* buffers, const char* what);
// Tangent streams of every mesh geometry of the object chain whose material has effect byte 135, while
// renderer option 4 is on.
void ZeLoadObjectTangents(ZeGobj* object, int flag);
// True when the geometry's material has that effect byte: a loader that counts none skips the walk.
inline bool ZeLoadWantsTangents(const ZeGeom* geometry) {
    return geometry->material && geometry->material->fxKind == 135;
}
// Releases every geometry's tangent stream and further objects, for each object of the table.
void ZeLoadReleaseObject(ZeGobj* object);

// A texture-animation set record in place: ids (count of them) made local to the owner (bit 15 set,
// checked against textureCount when the owner has textures), links cleared, names and material set and
// its script instance made for the program the script name names (at the 16-aligned *cursor, or engine
// memory without a cursor). 0 (reported) when the instance cannot be made or an id is out of range.
int ZeLoadTexAnimSet(ZeTexAnimSet* set, int16_t* ids, ZeMtl* material, char* name, char* script, int textureCount,
                     uint8_t** cursor, uint8_t* end, const char* what);
// Chains count records in order and registers the first.
void ZeLoadTexAnimChain(ZeTexAnimSet* records, int count);
// Unregisters the chain and frees the instances made in engine memory.
void ZeLoadTexAnimRelease(ZeTexAnimSet* records, int count, int registered);
// A name offset into a name table of size bytes: the zero-ended string there, null (reported) when
// the offset lies outside or the string runs past the table.
char* ZeLoadName(char* table, int size, uint32_t offset, const char* what);
