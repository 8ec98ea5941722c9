/*
 * Loads scene files built from tagged blocks and keeps the list of loaded scenes, which it also
 * draws. ZeGScnLoad puts the file in the caller's buffer; ZeGScnParse then lays a zeroed scene
 * record behind it, and ParseBlocks runs one reader per block kind in a fixed order, since later
 * readers look up what earlier ones stored. Most records stay where the file put them, their
 * indices and offsets overwritten by references, so the image has to live as long as the scene.
 * The load state t_gscn carries buffer limits and raw buffer data between the steps. A failed
 * parse releases what the scene already holds and puts the caller's cursor back; a good one enters
 * the live list, which a mutex guards. ZeGScnRead takes the other way in, through a scene image in
 * engine memory.
 */
#include "engine/scene/zegscn.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscnstate.h"
#include "engine/scene/zescnload.h"
#include "engine/scene/zexscn.h"

thread_local int ZeGScnLoadOption;

namespace {

// Packs the first character into the lowest byte, so the value equals the four file bytes copied
// into an int on a little-endian machine: "ZE20" gives 0x3032455A. The cast through uint8_t stops
// a character above 127 from spreading its sign over the other bytes. Being constexpr, it can
// serve as a case label, and the array type takes just four-letter literals.
constexpr int32_t Tag(const char (&text)[5]) {
    return int32_t(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
                   uint32_t(uint8_t(text[3])) << 24);
}

// Held by pointer, not copied: the table must outlive every later load. While it is null, each
// spline gets the plain 12-byte stride.
const ZeGScnStrideRow* s_strideTable;
// All zero until ZeBrightnessRamp has run once.
uint8_t s_brightnessRamp[256];

// Guards s_live and s_liveHeld together. It is not recursive, so no function that takes it may be
// called while it is held.
std::mutex s_liveLock;
// A null entry is a free slot. A listed scene knows its place as liveSlot, one more than its index
// here.
ZeGScn* s_live[ZE_GSCN_LIVE_SCENES];
bool s_liveHeld[ZE_GSCN_LIVE_SCENES];  // listed, but left out of the per-frame animation until released
// Set per thread, so a thread that loads in the background can hold its scenes while scenes loaded
// by other threads are listed as usual.
thread_local bool t_holdNewScenes;

// Takes the first free slot. liveSlot is stored one higher than the index so that the 0 of a
// freshly zeroed record means "not listed". With a full list the scene stays loaded and usable,
// but ZeGScnFreeAll will not reach it and its owner has to free it.
void LiveAdd(ZeGScn* scene) {
    std::lock_guard<std::mutex> guard(s_liveLock);
    for (int i = 0; i < ZE_GSCN_LIVE_SCENES; ++i) {
        if (!s_live[i]) {
            s_live[i] = scene;
            s_liveHeld[i] = t_holdNewScenes;
            scene->liveSlot = i + 1;
            return;
        }
    }
    ZE_ERROR("ZeGScn - the list of %d live scenes is full; the scene is not listed", ZE_GSCN_LIVE_SCENES);
}

// Works for a scene that was not listed too: its liveSlot of 0 becomes slot -1 and the list is
// left alone. The pointer comparison keeps a stale slot number from dropping another scene that
// has taken the place since.
void LiveRemove(ZeGScn* scene) {
    std::lock_guard<std::mutex> guard(s_liveLock);
    const int slot = scene->liveSlot - 1;
    if (slot >= 0 && slot < ZE_GSCN_LIVE_SCENES && s_live[slot] == scene) {
        s_live[slot] = nullptr;
        s_liveHeld[slot] = false;
    }
    scene->liveSlot = 0;
}


// ---------------------------------------------------------------------------------------------------
// A block's payload, read with checks.

struct Payload {
    // Base of the offsets stored inside a block and of the byte positions in messages.
    uint8_t* start;
    // The next unread byte. The readers move it only after a check against end, so it stays
    // between start and end.
    uint8_t* p;
    uint8_t* end;
    // Used for messages; nothing is parsed by it.
    const char* block;
    bool inArena = false;  // the bytes lie in the engine arena (the scene buffer does)

    // A payload over [from, to).
    static Payload Over(uint8_t* from, uint8_t* to, const char* block) {
        Payload in{from, from, to, block};
        // The test asks for one byte more than the payload, so the address just past it lies in
        // the arena too. A payload at the arena base is left out because its first record would
        // get offset 0, which the readers take to mean "no reference".
        in.inArena = ZeArenaContains(from, static_cast<size_t>(to - from) + 1) && from != ze_arenaBase;
        return in;
    }
    // The reference to a record taken in place: its offset in the arena, without a look-up when the
    // payload is known to lie there.
    template <class T>
    ZePtr32<T> Ref(T* record) const {
        // Payloads built without Over leave inArena false and take this slower way. The
        // subtraction below holds just for addresses inside the arena.
        if (!inArena) return ZePtr32<T>::FromPointer(record);
        return ZePtr32<T>::FromOffset(static_cast<uint32_t>(reinterpret_cast<uint8_t*>(record) - ze_arenaBase));
    }

    int64_t Left() const { return end - p; }
    // Returns false in every case, so a reader can report and leave in one statement.
    bool Fail(const char* what) {
        ZE_ERROR("ZeGScnParse - %s block: %s (at payload byte %lld of %lld)", block, what,
                 static_cast<long long>(p - start), static_cast<long long>(end - start));
        return false;
    }
    bool Int(int32_t* value) {
        // The value is copied out bytewise, so p need not be aligned here. On failure neither p
        // nor the value changes.
        if (Left() < 4) return Fail("cut short");
        memcpy(value, p, 4);
        p += 4;
        return true;
    }
    bool Skip(int64_t bytes) {
        // A negative step would move the cursor back over bytes already read, so it is refused
        // like one that is too long.
        if (bytes < 0 || bytes > Left()) return Fail("cut short");
        p += bytes;
        return true;
    }
    // count x size bytes in place, 4-byte aligned (a block's payload is; a record inside it may not be);
    // null (reported) when they do not fit.
    uint8_t* Take(int64_t count, int64_t size, int align = 4) {
        // Dividing instead of multiplying keeps a huge count from overflowing. With 70 bytes left
        // and a size of 16, 70 / 16 = 4, so a count of 5 fails. A size of 0 is tested first to
        // avoid dividing by it, and a negative size fails as well, because 1 > 70 / -1. A count of
        // 0 passes and gives the current position, not null, so null does mean failure.
        if (count < 0 || (size && count > Left() / size)) {
            Fail("a count runs past the block");
            return nullptr;
        }
        // The bytes are used directly as structs, so their address has to suit the fields. This is
        // tested for a count of 0 as well.
        if (reinterpret_cast<uintptr_t>(p) & uintptr_t(align - 1)) {
            Fail("a record in place is not aligned");
            return nullptr;
        }
        uint8_t* at = p;
        p += count * size;
        return at;
    }
};

// Turns a name-table offset from the file into a string inside that table. The table must have
// been read before; the callers treat null as a bad block.
char* Name(ZeGScn* scene, uint32_t offset) {
    return ZeLoadName(scene->names.get(), scene->namesSize, offset, "ZeGScnParse");
}

// Zeroed room for count records in the scene buffer, or null. Readers depend on the zeroes: fields
// they do not fill count as empty when a half-read scene is released. Callers write "!table && n"
// because null is no failure when nothing was asked for. The limit is the largest int, the type
// the buffer allocator takes.
template <class T>
T* Alloc(int alignment, int64_t count) {
    if (count < 0 || count * int64_t(sizeof(T)) > 0x7FFFFFFF) {
        ZE_ERROR("ZeGScnBufferAllocAligned failed, scene buffer overrun. ");
        return nullptr;
    }
    void* at = ZeGScnBufferAllocAligned(alignment, static_cast<int>(count * int64_t(sizeof(T))));
    if (at) memset(at, 0, static_cast<size_t>(count * int64_t(sizeof(T))));
    return static_cast<T*>(at);
}

// ---------------------------------------------------------------------------------------------------
// Block readers. Each returns false (reported) for a bad block.

bool ReadNames(Payload& in, ZeGScn* scene) {
    int32_t n = 0;  // Int sets it; GCC 12 optimizing cannot see that on every path (-Wmaybe-uninitialized)
    if (!in.Int(&n)) return false;
    // n counts bytes, not names.
    if (n < 0 || n > in.Left()) return in.Fail("the name table runs past the block");
    // Used in place: every name handed out by Name points into these bytes.
    scene->names = reinterpret_cast<char*>(in.p);
    scene->namesSize = n;
    return true;
}

// The records stay in the image; what is allocated is a table of references, so that the other
// readers can find a material by its index.
bool ReadMaterials(Payload& in, ZeGScn* scene) {
    int32_t n, ignored;
    if (!in.Int(&n) || !in.Int(&ignored)) return false;
    auto* records = reinterpret_cast<ZeMtl*>(in.Take(n, sizeof(ZeMtl)));
    if (!records) return false;
    auto* table = Alloc<ZePtr32<ZeMtl>>(4, n);
    if (!table && n) return false;
    // The whole table is filled before any link is resolved, since a material may link to one that
    // comes later.
    for (int i = 0; i < n; ++i) table[i] = &records[i];
    for (int i = 0; i < n; ++i) {
        ZeMtl& material = records[i];
        // On entry the layer field holds the file's number for the linked material, not a
        // reference. It has to be read before the assignment below replaces it.
        const int32_t link = static_cast<int32_t>(material.layer.offset());
        ZeMtl* linked = ZeLoadMaterialLink(static_cast<uint32_t>(link), table, n, "ZeGScnParse");
        // Links are handled in record order, so the kind copied is the one the linked record has
        // at that moment. If record 0 links to 1 and 1 links to 2, record 0 gets the kind record 1
        // had in the file.
        if (linked) material.fxKind = linked->fxKind;
        material.layer = linked;
    }
    // Stored only now, so the scene shows no table with unresolved links when the block turns out
    // bad.
    scene->materials = table;
    scene->materialCount = n;
    return true;
}

bool ReadTextures(Payload& in, ZeGScn* scene) {
    // A further texture block replaces the earlier one. The fields are cleared before the new
    // block is read, so a failure there leaves no deleted ids for ZeGScnReleaseHeld to delete
    // again.
    ZeLoadDeleteTextures(scene->textures.get(), scene->textureCount);
    scene->textures = nullptr;
    scene->textureCount = 0;
    int count = 0;
    int32_t* ids = ZeLoadTextureBlock(in.p, in.end, &count, "ZeGScnParse");
    if (!ids) return false;
    scene->textures = ids;
    scene->textureCount = count;
    return true;
}

// The block starts with nine ints. The first two count the vertex and index entries; ints 3 and 4
// give the entry table and data of the vertices, ints 6 and 7 those of the indices, as offsets
// from the payload start. The scene keeps one buffer of each kind, so a later entry that is not
// empty replaces the one before.
bool ReadBuffers(Payload& in, ZeGScn* scene) {
    int32_t h[9];
    for (int i = 0; i < 9; ++i)
        if (!in.Int(&h[i])) return false;
    const int64_t size = in.end - in.start;
    // Written as a subtraction so that no sum can run past the type's range: with a size of 100
    // and an offset of 90, at most 10 bytes pass.
    auto range = [&](int64_t offset, int64_t bytes) {
        return offset >= 0 && bytes >= 0 && offset <= size && bytes <= size - offset;
    };
    // Kind 0 is the vertex half, kind 1 the index half; the same checks serve both.
    for (int kind = 0; kind < 2; ++kind) {
        const int64_t count = h[kind], table = h[kind ? 6 : 3], data = h[kind ? 7 : 4];
        if (count < 0 || count > size / 12 || !range(table, count * 12) || (table & 3) || data < 0 || data > size)
            return in.Fail("an entry table lies outside the block");
        for (int64_t e = 0; e < count; ++e) {
            int32_t entry[3];
            memcpy(entry, in.start + table + 12 * e, 12);
            // Word 0 is the size in bytes and word 2 the place within the data. An entry of size 0
            // is passed over and leaves the buffer from an earlier entry in use.
            if (entry[0] == 0) continue;
            // The negative test is separate because a negative place added to a large data offset
            // could still land inside the block. Index data is read as 16-bit values and so must
            // start on an even offset: data 64 and place 6 give 70, which passes, while place 7
            // gives 71 and fails.
            if (!range(data + int64_t(entry[2]), entry[0]) || entry[2] < 0 || (kind && ((data + entry[2]) & 1)))
                return in.Fail("a buffer entry lies outside the block");
            const uint8_t* bytes = in.start + data + entry[2];
            uint32_t* field = kind ? &scene->indexBuffer : &scene->vertexBuffer;
            // The old handle is released and zeroed before the new buffer is made. If making it
            // fails, ZeGScnReleaseHeld then finds 0 and not a handle that is already gone.
            ZeGeomDeviceObjectRelease(*field);
            *field = 0;
            const uint32_t handle = kind ? ZeLoadIndexBuffer(bytes, entry[0], D3DUSAGE_WRITEONLY, "ZeGScnParse")
                                         : ZeLoadVertexBuffer(bytes, entry[0], D3DUSAGE_WRITEONLY, "ZeGScnParse");
            if (!handle) return false;
            *field = handle;
            if (kind) {
                // The raw bytes in the image are remembered beside the device buffer, because
                // ReadObjects checks each geometry against them.
                t_gscn.indexData = reinterpret_cast<const uint16_t*>(bytes);
                // Counted in 16-bit indices: 600 bytes hold 300.
                t_gscn.indexCount = entry[0] / 2;
            } else {
                t_gscn.vertexData = bytes;
                t_gscn.vertexBytes = entry[0];
            }
        }
    }
    return true;
}

// The larger of two squares, one that is not a number left out (both: not a number).
float LargerSquare(float a, float b) {
    const float aa = a * a, bb = b * b;
    // aa != aa is true just when aa is not a number, and then bb is taken. When bb is not a number
    // both tests are false and aa stands.
    return bb > aa || aa != aa ? bb : aa;
}

// The farthest corner of the box from the origin and from its centre. A squared distance sums one term
// per axis, so the farthest corner takes the larger square on each axis: the same sums the eight corners
// give, without walking them. A sum that is not positive (or not a number) leaves the radius 0.
// The box comes by value, read from where it lies rather than from the record just written (a load from
// a store still in flight stalls).
void FinishBox(ZeGobj* object, const ZeVec3 lo, const ZeVec3 hi) {
    object->boxMin = lo;
    object->boxMax = hi;
    const ZeVec3 c = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    object->centre = c;
    // Example: corners (-1, 0, 0) and (3, 2, 0) have the centre (1, 1, 0). From the origin the
    // larger squares are 9 + 4 + 0 = 13, a radius of about 3.61; from the centre they are 4 + 1 +
    // 0 = 5, a radius of about 2.24.
    float origin = LargerSquare(lo.x, hi.x) + LargerSquare(lo.y, hi.y) + LargerSquare(lo.z, hi.z);
    float centre = LargerSquare(lo.x - c.x, hi.x - c.x) + LargerSquare(lo.y - c.y, hi.y - c.y) +
                   LargerSquare(lo.z - c.z, hi.z - c.z);
    if (!(origin > 0.0f)) origin = 0.0f;
    if (!(centre > 0.0f)) centre = 0.0f;
    object->radiusSqr = origin;
    object->radius = std::sqrt(origin);
    object->centreRadiusSqr = centre;
    object->centreRadius = std::sqrt(centre);
}

// Gives the members of a level-of-detail chain one common centre and common radii, those of the
// head, so that the level chosen does not change where the object is taken to be. The members' own
// boxes stay as they are.
void FinishChain(ZeGobj* head) {
    // LinkLevelsOfDetail has widened the head's box since it was first finished, so centre and
    // radii are worked out again from it.
    FinishBox(head, head->boxMin, head->boxMax);
    const float tolerance = 0.1f;
    // Tested axis by axis, not as a distance: a centre at (0.09, 0.09, 0.09) passes although it
    // lies about 0.156 from the origin. A coordinate that is not a number fails the test and
    // clears the flag.
    if (std::fabs(head->centre.x) <= tolerance && std::fabs(head->centre.y) <= tolerance &&
        std::fabs(head->centre.z) <= tolerance)
        head->centreFlags |= ZEGOBJ_CENTRE_AT_ORIGIN;
    else
        head->centreFlags &= ~uint32_t(ZEGOBJ_CENTRE_AT_ORIGIN);
    const ZeGobj* previous = nullptr;
    // Each member copies from the one before it, so the head's values travel down the whole chain.
    for (ZeGobj* member = head; member; member = member->nextLod.get()) {
        if (previous) {
            member->centre = previous->centre;
            member->radius = previous->radius;
            member->radiusSqr = previous->radiusSqr;
            member->centreRadius = previous->centreRadius;
            member->centreRadiusSqr = previous->centreRadiusSqr;
            // Only bit 0 is taken over; the member's other flag bits stay its own.
            member->centreFlags = (member->centreFlags & ~uint32_t(1)) | (previous->centreFlags & 1);
        }
        // Uses the radius just copied, so it must come after the copying. A distance of 20 and a
        // radius of 5 store 25 x 25 = 625.
        const float distance = member->lodDistance + member->centreRadius;
        member->lodDistanceSqr = distance * distance;
        previous = member;
    }
}

// Builds chains from neighbours in the object table: a flagged object is followed by its next
// level, and the first object without the flag ends the chain. With objects 0 and 1 flagged and 2
// and 3 not, 0 links to 1 and 1 to 2, object 0 is the head, and the chain is finished at object 2.
// Needs every object's box to be filled in already.
void LinkLevelsOfDetail(ZePtr32<ZeGobj>* table, int n) {
    ZeGobj* head = nullptr;
    // Stops one short of the end, since the last entry has nothing behind it to link to.
    for (int i = 0; i + 1 < n; ++i) {
        ZeGobj* object = table[i].get();
        if (head && head != object) {
            // The head's box grows around the further members as they are passed. fmin and fmax
            // skip a value that is not a number, so one bad corner does not spoil the head's box.
            ZeVec3 &lo = head->boxMin, &hi = head->boxMax;
            lo = {std::fmin(lo.x, object->boxMin.x), std::fmin(lo.y, object->boxMin.y),
                  std::fmin(lo.z, object->boxMin.z)};
            hi = {std::fmax(hi.x, object->boxMax.x), std::fmax(hi.y, object->boxMax.y),
                  std::fmax(hi.z, object->boxMax.z)};
        }
        // The first flagged object after a finished chain becomes the new head; flagged objects
        // after it just extend the chain.
        if (object->flags & ZEGOBJ_LOD_MEMBER) {
            object->nextLod = table[i + 1].get();
            if (!head) head = object;
        } else if (head) {
            FinishChain(head);
            head = nullptr;
        }
    }
    // A chain still open when the table ends is finished here.
    if (head) FinishChain(head);
}

// A material index past the table: reported, the parse failed (out of line: the common case is inline).
__attribute__((noinline)) ZePtr32<ZeMtl> MaterialOutOfRange(ZeGScn* scene, int32_t index, bool* ok) {
    ZE_ERROR("ZeGScnParse - material index %d of %d materials", index, scene->materialCount);
    *ok = false;
    return nullptr;
}

// The table's reference itself, so the record's slot takes it without converting an address.
inline ZePtr32<ZeMtl> MaterialAt(ZeGScn* scene, int32_t index, bool* ok) {
    // -1 stands for "no material" and is no error. As null is thus a valid answer, a bad index is
    // told through ok, which callers set to true beforehand and test afterwards.
    if (index == -1) return nullptr;
    if (index < 0 || index >= scene->materialCount) return MaterialOutOfRange(scene, index, ok);
    return scene->materials.get()[index];
}

// A mesh object's geometries, each checked against the scene's buffers (read before any object) as it is
// read, while its blocks are in the cache.
bool ReadMesh(Payload& in, ZeGScn* scene, ZeGobj* object, const ZeLoadBuffers& buffers) {
    // Layout: the geometry count, 12 bytes for the object, 12 that are passed over, then the
    // geometries. Behind each geometry come its primitive blocks and, if it has any, its blend
    // data, so everything must be consumed in exactly this order for the next record to be found.
    int32_t count;
    if (!in.Int(&count)) return false;
    if (in.Left() < 12) return in.Fail("cut short");
    // Fills three words of the object from lodDistance on. The order of the fields behind it in
    // ZeGobj is therefore part of the file format.
    memcpy(&object->lodDistance, in.p, 12);
    if (!in.Skip(12) || !in.Skip(12)) return false;
    if (count < 0) return in.Fail("a negative geometry count");
    // Points at the slot that takes the next record, first the object's, then the previous
    // geometry's. The list so keeps the file's order and needs no special case for its head.
    ZePtr32<ZeGeom>* link = &object->geoms;
    for (int g = 0; g < count; ++g) {
        auto* geometry = reinterpret_cast<ZeGeom*>(in.Take(1, sizeof(ZeGeom)));
        if (!geometry) return false;
        bool ok = true;
        geometry->next = nullptr;
        geometry->material = MaterialAt(scene, geometry->materialIndex, &ok);
        geometry->skin = nullptr;  // scene files carry no bone lists: the word is not a reference here
        // These fields belong to the running program. The record lies in the image, so whatever
        // the file has in them must be cleared, or it would be taken for handles and addresses.
        geometry->vertexBuffer = 0;
        geometry->locked = 0;
        geometry->sysCopy = nullptr;
        geometry->vertexRecords = nullptr;
        geometry->vertexRecords16 = nullptr;
        geometry->indexBuffer = 0;
        geometry->deviceObject = 0;
        // Saved before the field is cleared: a word other than 0 says that blend data follows the
        // primitives. With the field null, an early exit leaves no raw offset behind.
        const uint32_t blendWord = geometry->blendShapes.offset();
        geometry->blendShapes = nullptr;
        if (!ok) return false;
        // In the file, prims and each block's next are mere flags: a value other than 0 says that
        // another block follows directly. Their contents are not used as offsets.
        if (geometry->prims) {
            ZePrim* previous = nullptr;
            for (;;) {
                auto* block = reinterpret_cast<ZePrim*>(in.Take(1, sizeof(ZePrim)));
                if (!block) return false;
                // Must be read before next is overwritten two lines down.
                const bool more = block->next.offset() != 0;
                block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
                block->next = nullptr;
                if (previous)
                    previous->next = in.Ref(block);
                else
                    geometry->prims = in.Ref(block);
                previous = block;
                if (!more) break;
            }
        }
        if (blendWord) {
            int32_t size;
            if (!in.Int(&size)) return false;
            // A negative size is passed on as -1, which Take refuses and reports.
            uint8_t* data = in.Take(1, size < 0 ? -1 : size);
            if (!data) return false;
            // The field is relative to its own address; its target must lie in the blend data.
            geometry->blendShapes = ZePtr32<ZeGeomBlendShapes>::FromOffset(blendWord);
            ZeImageSpan span;
            if (!ZeImageOpen(&span, data, data, data + size, "ZeGScnParse")) return false;
            // The word is taken as signed and added to the address of the field itself: a field at
            // 0x1000 with the word 0x40 points to 0x1040. The sum is checked as a plain number
            // before anything is read through it.
            const uintptr_t target = reinterpret_cast<uintptr_t>(&geometry->blendShapes) + int32_t(blendWord);
            if (target < reinterpret_cast<uintptr_t>(data) || target > reinterpret_cast<uintptr_t>(data + size)) {
                geometry->blendShapes = nullptr;
                ZeImageClose(&span);
                return in.Fail("blend data outside its bytes");
            }
            const int fixed = ZeImageFixBlendData(&span, geometry);
            // Closed before the result is looked at, so that both outcomes close the span.
            ZeImageClose(&span);
            if (!fixed) {
                geometry->blendShapes = nullptr;
                return false;
            }
        }
        // Runs after the primitives are linked and before the geometry joins the object's list, so
        // the list holds checked geometries only.
        if (!ZeLoadGeometryBuffers(geometry, &buffers, "ZeGScnParse")) return false;
        // Counted so that FinishScene can leave out its walk over all objects when no geometry
        // wants tangents.
        t_gscn.tangentGeometries += ZeLoadWantsTangents(geometry);
        *link = in.Ref(geometry);
        link = &geometry->next;
    }
    return true;
}

// Layout: the part count, 8 bytes of level-of-detail data, then each part with its items directly
// behind it.
bool ReadFaceOns(Payload& in, ZeGScn* scene, ZeGobj* object) {
    int32_t count;
    if (!in.Int(&count)) return false;
    // The 8 bytes are present for every object but are taken over just for chain members; for
    // others the fields stay 0 from the allocation.
    if (object->flags & ZEGOBJ_LOD_MEMBER) {
        if (in.Left() < 8) return in.Fail("cut short");
        memcpy(&object->lodDistance, in.p, 8);
    }
    if (!in.Skip(8)) return false;
    if (count < 0) return in.Fail("a negative part count");
    ZePtr32<ZeFaceOnPart>* link = &object->faceOns;
    for (int i = 0; i < count; ++i) {
        auto* part = reinterpret_cast<ZeFaceOnPart*>(in.Take(1, sizeof(ZeFaceOnPart)));
        if (!part) return false;
        bool ok = true;
        part->next = nullptr;
        part->material = MaterialAt(scene, part->materialIndex, &ok);
        if (!ok) return false;
        part->items = reinterpret_cast<ZeFaceOnItem*>(in.Take(part->itemCount, sizeof(ZeFaceOnItem)));
        // A part without items is valid; a negative item count ends here, since Take refuses it.
        if (!part->items && part->itemCount) return false;
        *link = part;
        link = &part->next;
    }
    return true;
}

// Unlike materials and instances, objects are not used in place: each is built in the scene buffer
// from fields of varying length. Materials and buffers must have been read, as the geometries are
// resolved against them.
bool ReadObjects(Payload& in, ZeGScn* scene) {
    int32_t n, ignored;
    if (!in.Int(&n) || !in.Int(&ignored)) return false;
    // Each object starts with at least 16 bytes (its flags and 12 passed over), which bounds the
    // count before the table is allocated: 160 bytes left allow no more than 10 objects.
    if (n < 0 || n > in.Left() / 16) return in.Fail("the object count runs past the block");
    auto* table = Alloc<ZePtr32<ZeGobj>>(4, n);
    if (!table && n) return false;
    scene->objects = table;
    // The count rises as objects are stored, never ahead of them. When a block fails halfway,
    // ZeGScnReleaseHeld walks exactly the objects that exist, the half-read one included.
    scene->objectCount = 0;
    // Every VBIB block is read before the objects: these are the buffers the scene keeps.
    const ZeLoadBuffers buffers = {scene->vertexBuffer, t_gscn.vertexBytes, scene->indexBuffer, t_gscn.indexData,
                                   t_gscn.indexCount};
    for (int i = 0; i < n; ++i) {
        int32_t flags, kind;
        if (!in.Int(&flags) || !in.Skip(12)) return false;
        ZeGobj* object = Alloc<ZeGobj>(4, 1);
        if (!object) return false;
        table[i] = object;
        scene->objectCount = i + 1;
        object->flags = static_cast<uint32_t>(flags);
        if (!in.Int(&kind)) return false;
        object->kind = kind;
        if (kind == 0) {
            if (!ReadMesh(in, scene, object, buffers)) return false;
        } else if (kind == 1 || kind == 2) {
            if (!ReadFaceOns(in, scene, object)) return false;
        } else {
            ZE_ERROR("Unknown geom type");
        }
        // The object ends with 32 bytes: two corners of 12 bytes each and 8 that are not used.
        if (in.Left() < 32) return in.Fail("cut short");
        ZeVec3 box[2];
        memcpy(box, in.p, 24);
        in.p += 32;
        FinishBox(object, box[0], box[1]);
    }
    // Done after the last object, since links point forward in the table and the boxes of later
    // members are needed.
    LinkLevelsOfDetail(table, n);
    return true;
}

// The records are used in place. Objects must be read first, because the object number of each
// instance is compared with their count.
bool ReadInstances(Payload& in, ZeGScn* scene) {
    int32_t n, ignored;
    if (!in.Int(&n) || !in.Int(&ignored)) return false;
    auto* instances = reinterpret_cast<ZeGScnInst*>(in.Take(n, sizeof(ZeGScnInst)));
    if (!instances) return false;
    for (int i = 0; i < n; ++i) {
        // Drawing takes any value here for the matrix to use, and ReadInstanceAnims is what fills
        // the field, so the file has to leave it 0.
        if (instances[i].overrideMatrix.offset() != 0) return in.Fail("an instance's override matrix is not 0");
        if (instances[i].object >= scene->objectCount) {
            ZE_ERROR("ZeGScnParse - instance %d shows object %d of %d", i, instances[i].object, scene->objectCount);
            return false;
        }
    }
    scene->instances = instances;
    scene->instanceCount = n;
    return true;
}

bool ReadInstanceNames(Payload& in, ZeGScn* scene) {
    int32_t n;
    if (!in.Int(&n)) return false;
    // ZeGScnInstanceName checks its index against the instance count alone, so the two tables must
    // be equally long.
    if (n != scene->instanceCount) return in.Fail("the name count differs from the instance count");
    auto* names = reinterpret_cast<ZePtr32<char>*>(in.Take(n, 4));
    if (!names) return false;
    for (int i = 0; i < n; ++i) {
        char* name = Name(scene, names[i].offset());
        if (!name) return false;
        // The table is rewritten in place, each offset giving way to its reference.
        names[i] = name;
    }
    scene->instanceNames = names;
    return true;
}

// Each record comes with an instance number and a name offset in the fields that later hold
// references. Both are read and checked before either field is overwritten.
bool ReadSpecials(Payload& in, ZeGScn* scene) {
    int32_t n, ignored;
    if (!in.Int(&n) || !in.Int(&ignored)) return false;
    auto* specials = reinterpret_cast<ZeSpecialObj*>(in.Take(n, sizeof(ZeSpecialObj)));
    if (!specials) return false;
    for (int i = 0; i < n; ++i) {
        const uint32_t instance = specials[i].instance.offset();
        // Compared as unsigned, so a negative number fails too: -1 becomes 4294967295.
        if (instance >= uint32_t(scene->instanceCount)) {
            ZE_ERROR("ZeGScnParse - special %d names instance %u of %d", i, instance, scene->instanceCount);
            return false;
        }
        char* name = Name(scene, specials[i].name.offset());
        if (!name) return false;
        specials[i].instance = &scene->instances.get()[instance];
        specials[i].name = name;
    }
    scene->specials = specials;
    scene->specialCount = n;
    return true;
}

bool ReadSplines(Payload& in, ZeGScn* scene) {
    int32_t n, size;
    if (!in.Int(&n) || !in.Int(&size)) return false;
    // Every spline needs at least 8 bytes, for its point count and its name offset, so n cannot
    // exceed size / 8.
    if (n < 0 || size < 0 || size > in.Left() || n > size / 8) return in.Fail("the spline data runs past the block");
    ZeSpline* splines = Alloc<ZeSpline>(4, n);
    if (!splines && n) return false;
    // The spline data is walked in a temporary copy; only the points, spread to their stride, stay
    // in the scene buffer. From here on every way out has to pass the reset below, which is why
    // the loop breaks and does not return.
    auto* data = static_cast<uint8_t*>(ZeGScnBufferAllocTemp(4, size));
    if (!data) return false;
    memcpy(data, in.p, static_cast<size_t>(size));
    Payload source{data, data, data + size, "SST0"};
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        int32_t head, nameOffset;
        if (!source.Int(&head) || !source.Int(&nameOffset)) {
            ok = false;
            break;
        }
        // The point count is the low half of the word: 0x00030005 means 5 points.
        const int count = head & 0xFFFF;
        char* name = Name(scene, static_cast<uint32_t>(nameOffset));
        const uint8_t* points = source.p;
        if (!name || !source.Skip(int64_t(count) * 12)) {
            ok = false;
            break;
        }
        // The stride depends on the spline's name, so the stride table must be set before the
        // scene is loaded.
        const int stride = ZeGScnSplineStride(name);
        auto* slots = static_cast<uint8_t*>(ZeGScnBufferAllocAligned(4, count * stride));
        if (!slots && count) {
            ok = false;
            break;
        }
        // Each point fills the first 12 bytes of its slot. With a stride of 20, three points take
        // 60 bytes and start at 0, 20 and 40; the rest of each slot is not written here.
        for (int k = 0; k < count; ++k) memcpy(slots + k * stride, points + k * 12, 12);
        splines[i] = ZeSpline{static_cast<uint16_t>(count), static_cast<uint16_t>(stride), nullptr, nullptr};
        splines[i].name = name;
        splines[i].points = count ? slots : nullptr;
    }
    // Gives back the temporary copy for good and bad blocks alike.
    ZeGScnBufferResetTemp();
    if (!ok) return false;
    scene->splines = splines;
    scene->splineCount = n;
    return true;
}

// The flag in scene->release tells the call whether the sets were registered. Flag, table and
// count are cleared together, so a second call finds nothing to release.
void ReleaseTexAnims(ZeGScn* scene) {
    ZeLoadTexAnimRelease(scene->texAnims.get(), scene->texAnimCount, scene->release & ZE_GSCN_TEXANIM_REGISTERED);
    scene->release &= ~ZE_GSCN_TEXANIM_REGISTERED;
    scene->texAnims = nullptr;
    scene->texAnimCount = 0;
}

// The two block kinds differ in their header: the first has the count and one ignored int, the
// second has an ignored int before the count and another after it. Behind that both hold the set
// records, 4 bytes passed over, and 16-bit texture ids up to the end of the block.
bool ReadTexAnims(Payload& in, ZeGScn* scene, bool second) {
    int32_t n, ignored;
    if (!second) {
        // This applies to the first kind only: one such block is read and later ones are skipped
        // as good. A block of the second kind replaces the sets read so far.
        if (t_gscn.texAnimRead) {
            ZE_TRACE("More than one texanimset - ignoring");
            return true;
        }
        t_gscn.texAnimRead = true;
        if (!in.Int(&n) || !in.Int(&ignored)) return false;
    } else if (!in.Int(&ignored) || !in.Int(&n) || !in.Int(&ignored)) {
        return false;
    }
    ZE_TRACE("Reading Animated texture set...");
    auto* records = reinterpret_cast<ZeTexAnimSet*>(in.Take(n, sizeof(ZeTexAnimSet)));
    if (!records || !in.Skip(4)) return false;
    auto* ids = reinterpret_cast<int16_t*>(in.p);
    const int64_t idCount = in.Left() / 2;
    // Comes after the records were found to fit, so a block that is cut short does not cost the
    // scene its earlier sets at this point.
    ReleaseTexAnims(scene);
    for (int i = 0; i < n; ++i) {
        ZeTexAnimSet& set = records[i];
        // Here ids holds an index into the id list, programOrMaterial a material index, and the
        // two name fields offsets. All are read before ZeLoadTexAnimSet gets the record.
        const uint32_t start = set.ids.offset();
        bool ok = true;
        ZeMtl* material = MaterialAt(scene, static_cast<int32_t>(set.programOrMaterial.offset()), &ok).get();
        char* name = Name(scene, set.name.offset());
        char* script = Name(scene, set.scriptNameOrSpare.offset());
        // With 10 ids, a start of 8 leaves 2, so a count of 3 fails. Testing start first keeps the
        // difference from going negative.
        if (start > idCount || set.count > idCount - start) {
            ZE_ERROR("ZeGScnParse - texture-animation set %d takes ids %u + %d of %lld", i, start, set.count,
                     static_cast<long long>(idCount));
            ok = false;
        }
        if (!ok || !name || !script ||
            !ZeLoadTexAnimSet(&set, ids + start, material, name, script, scene->textures ? scene->textureCount : -1,
                              t_gscn.top, t_gscn.tempTop, "ZeGScnParse")) {
            // Releases just the i sets before this one, which were set up completely. The last
            // argument is 0 because none has been registered yet.
            ZeLoadTexAnimRelease(records, i, 0);
            return false;
        }
    }
    // Chaining waits until every set is good, so no chain ever contains part of a failed block.
    ZeLoadTexAnimChain(records, n);
    scene->texAnims = n ? records : nullptr;
    scene->texAnimCount = n;
    // Tells ReleaseTexAnims that the sets have to be unregistered.
    if (n) scene->release |= ZE_GSCN_TEXANIM_REGISTERED;
    return true;
}

// The table of clips is used in place. Its offsets count from the payload start, which is why the
// span is opened there and not at the table.
bool ReadAnimLibrary(Payload& in, ZeGScn* scene) {
    int32_t n;
    if (!in.Int(&n)) return false;
    auto* table = reinterpret_cast<ZePtr32<ZeAnim>*>(in.Take(n, 4));
    if (!table) return false;
    ZeImageSpan span;
    if (!ZeImageOpen(&span, in.start, in.start, in.end, "ZeGScnParse ALIB")) return false;
    const int ok = ZeImageFixAnimLibrary(&span, table, n);
    ZeImageClose(&span);
    if (!ok) return false;
    // An empty library is stored as null; readers go by the count.
    scene->animLibrary = n ? table : nullptr;
    scene->animCount = n;
    return true;
}

// Each 20-byte entry holds an instance number, a clip number, flags, and the bits of two floats,
// speed and delay. Instances and the clip library must have been read before.
bool ReadInstanceAnims(Payload& in, ZeGScn* scene) {
    int32_t n;
    if (!in.Int(&n)) return false;
    auto* entries = in.Take(n, 20);
    if (!entries) return false;
    ZeGScnInstAnim* anims = Alloc<ZeGScnInstAnim>(16, n);
    if (!anims && n) return false;
    for (int i = 0; i < n; ++i) {
        int32_t entry[5];
        memcpy(entry, entries + 20 * i, 20);
        // The range test comes first: with no library the count is 0 and the null table is not
        // touched.
        ZeAnim* clip =
            entry[1] >= 0 && entry[1] < scene->animCount ? scene->animLibrary.get()[entry[1]].get() : nullptr;
        if (entry[0] < 0 || entry[0] >= scene->instanceCount || !clip) {
            ZE_ERROR("ZeGScnParse - instance animation %d: instance %d of %d, clip %d of %d", i, entry[0],
                     scene->instanceCount, entry[1], scene->animCount);
            return false;
        }
        ZeGScnInst& instance = scene->instances.get()[entry[0]];
        ZeGScnInstAnim& anim = anims[i];
        // The animation starts from a copy of the instance's matrix. Since the override set below
        // points at this copy, animating it leaves the instance's own matrix as loaded. If two
        // entries name the same instance, the later one sets the override.
        anim.matrix = instance.matrix;
        // Copied as bits, since the entry was read as ints; a plain assignment would convert the
        // number instead.
        memcpy(&anim.speed, &entry[3], 4);
        memcpy(&anim.delayTimer, &entry[4], 4);
        anim.baseSpeed = anim.speed;
        anim.pause = 0.0f;
        anim.time = 1.0f;
        // Keeps the low five bits: 0x2B becomes 0x0B.
        anim.flags = static_cast<uint32_t>(entry[2]) & 0x1F;
        anim.slot = static_cast<uint8_t>(i);
        anim.clip = clip;
        anim.instance = entry[0];
        instance.overrideMatrix = &anim.matrix;
    }
    scene->instanceAnims = n ? anims : nullptr;
    scene->instanceAnimCount = n;
    return true;
}

// An array of the portal block: in place when aligned, else copied into the scene buffer.
template <class T>
bool PortalArray(Payload& in, int count, int size, ZePtr32<T>* slot) {
    *slot = nullptr;
    // A negative count is treated as an empty array and leaves the slot null.
    const int64_t n = count > 0 ? count : 0;
    if (n * size > in.Left()) return in.Fail("a portal array runs past the block");
    if (n == 0) return true;
    uint8_t* at = in.p;
    // The arrays follow each other without padding, so one of 2-byte indices can leave the next
    // unaligned: three indices move the cursor by 6.
    if (reinterpret_cast<uintptr_t>(at) & 3) {
        at = static_cast<uint8_t*>(ZeGScnBufferAllocAligned(4, static_cast<int>(n * size)));
        if (!at) return false;
        memcpy(at, in.p, static_cast<size_t>(n * size));
    }
    // Advances by the size in the file, whether the array was copied or not.
    in.p += n * size;
    *slot = reinterpret_cast<T*>(at);
    return true;
}

bool ReadPortals(Payload& in, ZeGScn* scene) {
    ZE_TRACE("Reading Portal set...");
    int32_t version;
    if (!in.Int(&version)) return false;
    // A version that differs is reported, but reading goes on.
    if (version < ZE_PORTAL_DATA_VERSION) ZE_ERROR("Portal data out of date, re-export with latest exporter.");
    if (version > ZE_PORTAL_DATA_VERSION) ZE_ERROR("Portal code out of date, update code.");
    if (in.Left() < 12) return in.Fail("cut short");
    int16_t counts[6];
    memcpy(counts, in.p, 12);
    in.p += 12;
    ZeGScnPortalSet& set = scene->portals;
    // Clears what an earlier portal block may have left, so no old array stays beside new counts.
    set = ZeGScnPortalSet{};
    set.portalCount = counts[0];
    set.roomCount = counts[1];
    set.instanceIndexCount = counts[2];
    set.recordCount = counts[3];
    set.vertexCount = counts[4];
    set.portalIndexCount = counts[5];
    set.constant256 = 256;
    set.version = version;
    // The arrays come in a different order from their counts: instance indices, records, portal
    // indices, vertices, rooms, portals. The calls must keep this order, because each starts where
    // the one before ended.
    if (!PortalArray(in, counts[2], 2, &set.instanceIndices) || !PortalArray(in, counts[3], 16, &set.records) ||
        !PortalArray(in, counts[5], 2, &set.portalIndices) || !PortalArray(in, counts[4], 12, &set.vertices) ||
        !PortalArray(in, counts[1], 24, &set.rooms) || !PortalArray(in, counts[0], 32, &set.portals))
        return false;
    // The contents are checked once all arrays are in place, against the instance count, so the
    // instances must be read before this block.
    return ZeImageCheckPortals(&set, scene->instanceCount, "ZeGScnParse") != 0;
}

bool ReadBounds(Payload& in, ZeGScn* scene) {
    ZE_TRACE("Reading Bounds set...");
    int32_t ignored, n;
    if (!in.Int(&ignored) || !in.Int(&n) || !in.Skip(8)) return false;
    // Two parallel arrays under one count: all spheres of 16 bytes, then all boxes of 32.
    uint8_t* spheres = in.Take(n, 16);
    uint8_t* boxes = spheres ? in.Take(n, 32) : nullptr;
    if (!spheres || !boxes) return false;
    scene->bounds.count = scene->bounds.count2 = n;
    scene->bounds.spheres = n ? spheres : nullptr;
    scene->bounds.boxes = n ? boxes : nullptr;
    return true;
}

// Layout: a 16-byte header and the light and index arrays, a second header with the group count,
// each group behind a header of its own, then the records and three closing values. The headers
// are 16 bytes each, of which the unused part is skipped.
bool ReadPrelight(Payload& in, ZeGScn* scene) {
    ZE_TRACE("Reading Live Prelighting set...");
    ZeGScnPrelight& set = scene->prelight;
    int32_t lights, indices, ignored, groups, records;
    if (!in.Int(&lights) || !in.Int(&indices) || !in.Skip(8)) return false;
    uint8_t* lightArray = in.Take(lights, 32);
    uint8_t* indexArray = lightArray ? in.Take(indices, 4) : nullptr;
    if (!lightArray || !indexArray || !in.Int(&ignored) || !in.Int(&groups) || !in.Skip(8)) return false;
    // The set has room for four groups; this must be tested before the loop writes to them.
    if (groups < 0 || groups > 4) return in.Fail("more than four prelighting groups");
    set.lightCount = lights;
    set.indexCount = indices;
    set.lights = lights ? lightArray : nullptr;
    set.indices = indices ? reinterpret_cast<uint32_t*>(indexArray) : nullptr;
    set.groupCount = groups;
    for (int g = 0; g < groups; ++g) {
        int32_t m;
        if (!in.Int(&m) || !in.Skip(12)) return false;
        uint8_t* group = in.Take(m, 48);
        if (!group) return false;
        set.groupCounts[g] = m;
        set.groups[g] = m ? group : nullptr;
    }
    if (!in.Int(&records) || !in.Skip(12)) return false;
    uint8_t* recordArray = in.Take(records, 112);
    if (!recordArray || in.Left() < 12) return in.Fail("cut short");
    set.recordCount = records;
    set.records = records ? recordArray : nullptr;
    memcpy(set.values, in.p, 12);
    in.p += 12;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The parse.

struct BlockKind {
    int32_t tag;
    int32_t tag2;
    int order;
};

// The readers by kind, in the order they run.
bool RunReader(int32_t tag, Payload& in, ZeGScn* scene) {
    switch (tag) {
        // The name table has no work left here: ParseBlocks reads it during its first walk.
        case Tag("NTBL"): return true;
        case Tag("MS00"):
        case Tag("MS02"): return ReadMaterials(in, scene);
        case Tag("TST0"):
        case Tag("TST2"): return ReadTextures(in, scene);
        case Tag("VBIB"): return ReadBuffers(in, scene);
        case Tag("OBJ0"): return ReadObjects(in, scene);
        case Tag("INST"): return ReadInstances(in, scene);
        case Tag("INID"): return ReadInstanceNames(in, scene);
        case Tag("SPEC"): return ReadSpecials(in, scene);
        case Tag("SST0"): return ReadSplines(in, scene);
        case Tag("TAS0"): return ReadTexAnims(in, scene, false);
        case Tag("TAS2"): return ReadTexAnims(in, scene, true);
        case Tag("ALIB"): return ReadAnimLibrary(in, scene);
        case Tag("IABL"): return ReadInstanceAnims(in, scene);
        case Tag("PORT"): return ReadPortals(in, scene);
        case Tag("BNDS"): return ReadBounds(in, scene);
        case Tag("PLGT"): return ReadPrelight(in, scene);
        case Tag("BIN0"):
        case Tag("BINH"): ZE_TRACE("ZeGScnParse - %s block skipped", ZeGScnBlockTypeName(tag)); return true;
        // Unknown kinds count as good, so a file with blocks this reader does not know still
        // loads.
        default: return true;
    }
}

// The place in the list is the pass in which a kind is read, and it states what depends on what:
// materials, textures and buffers before objects, objects before instances, instances before their
// names, specials, animations and portals. The second variant of a kind shares the pass of the
// first, so TAS2 gives 9 like TAS0. Unknown tags give -1.
int ReaderOrder(int32_t tag) {
    static const int32_t kOrder[] = {Tag("NTBL"), Tag("MS00"), Tag("TST0"), Tag("VBIB"), Tag("OBJ0"),
                                     Tag("INST"), Tag("INID"), Tag("SPEC"), Tag("SST0"), Tag("TAS0"),
                                     Tag("ALIB"), Tag("IABL"), Tag("PORT"), Tag("BNDS"), Tag("PLGT")};
    if (tag == Tag("MS02")) tag = Tag("MS00");
    if (tag == Tag("TST2")) tag = Tag("TST0");
    if (tag == Tag("TAS2")) tag = Tag("TAS0");
    for (int i = 0; i < int(sizeof kOrder / sizeof kOrder[0]); ++i)
        if (kOrder[i] == tag) return i;
    return -1;
}
// Must equal the number of entries in kOrder: the last pass is one less, so a kind added at the
// end would not be read without raising this.
constexpr int READER_PASSES = 15;

struct BlockHeader {
    int32_t tag;
    // Includes the 8 bytes of the header. It is 64 bits wide so that the smallest int can be
    // negated without overflow.
    int64_t size;
};

// The header at p, with the negative-size rule of tagged blocks; false for a header that does not fit.
bool HeaderAt(const uint8_t* p, const uint8_t* end, BlockHeader* header) {
    if (end - p < 8) return false;
    int32_t words[2];
    memcpy(words, p, 8);
    header->tag = words[0];
    // A stored size of -40 means a block of 40 bytes.
    header->size = words[1] < 0 ? -int64_t(words[1]) : words[1];
    // The lower bound of 8 is also what makes the walks end: each block moves them on by at least
    // its header.
    return header->size >= 8 && header->size <= end - p;
}

bool ParseBlocks(uint8_t* image, int size, ZeGScn* scene) {
    const uint8_t* fileEnd = image + size;
    BlockHeader root;
    // The root needs 16 bytes: tag, size, version and 4 bytes that are not read.
    if (!HeaderAt(image, fileEnd, &root) || root.tag != Tag("ZE20") || root.size < 16) {
        ZE_ERROR("ZeGScnParse - \"%s\" is not a scene file (its root block is not a whole \"ZE20\" block)",
                 t_gscn.imageName);
        return false;
    }
    int32_t version;
    memcpy(&version, image + 8, 4);
    // Both version messages only report; the parse goes on.
    if (version < 1) ZE_ERROR("GSC File out of date - need newer \"%s\" file", t_gscn.imageName);
    if (version > 1) ZE_ERROR("Loader out of date - need newer 3D");
    uint8_t* first = image + 16;
    // Blocks are read up to the root's own end; bytes of the file behind it are ignored.
    uint8_t* rootEnd = image + root.size;
    // Check every block header first and find the name table.
    for (uint8_t* p = first; p < rootEnd;) {
        BlockHeader header;
        if (!HeaderAt(p, rootEnd, &header)) {
            ZE_ERROR("ZeGScnParse - \"%s\": a block at byte %lld is cut short or runs past its parent",
                     t_gscn.imageName, static_cast<long long>(p - image));
            return false;
        }
        // The first name table counts and later ones are ignored. It is read during this walk
        // because the other readers resolve names wherever the table stands in the file.
        if (header.tag == Tag("NTBL") && !scene->names) {
            Payload in{p + 8, p + 8, p + header.size, "NTBL"};
            if (!ReadNames(in, scene)) return false;
        }
        p += header.size;
    }
    // Each pass walks all blocks but runs the readers of one kind, so blocks may stand in any
    // order in the file. Several of the same kind are read in file order. Pass 0, the name table,
    // has been dealt with above.
    for (int pass = 1; pass < READER_PASSES; ++pass) {
        for (uint8_t* p = first; p < rootEnd;) {
            BlockHeader header;
            if (!HeaderAt(p, rootEnd, &header)) return false;  // checked above: never taken
            // Unknown kinds are taken in pass 1, so each is traced once and not in every pass.
            if (ReaderOrder(header.tag) == pass || (pass == 1 && ReaderOrder(header.tag) < 0)) {
                ZeGScnBlockName(header.tag);
                uint8_t* payload = p + 8;
                const int64_t payloadSize = header.size - 8;
                // The format sets no alignment: blocks of any size may come before this one. Records used in
                // place need 4-byte alignment, so a block that does not have it is read from an aligned copy
                // in the scene buffer (where it stays, as the loaded image would).
                if ((reinterpret_cast<uintptr_t>(payload) & 3) && ReaderOrder(header.tag) > 0) {
                    payload = Alloc<uint8_t>(4, payloadSize);
                    if (!payload) return false;
                    memcpy(payload, p + 8, static_cast<size_t>(payloadSize));
                }
                Payload in = Payload::Over(payload, payload + payloadSize, ZeGScnBlockTypeName(header.tag));
                if (!RunReader(header.tag, in, scene)) return false;
            }
            p += header.size;
        }
    }
    return true;
}

// The end-of-load step of a parsed scene: materials into plane 0, then tangent streams (the geometries'
// buffers and draw fields were checked as they were read).
bool FinishScene(ZeGScn* scene) {
    if (!ZeLoadLinkMaterials(scene->materials.get(), scene->materialCount, scene->textures.get(), scene->textureCount,
                             "ZeGScnParse"))
        return false;
    // Set only after linking succeeded, so that a release does not unlink materials that were not
    // linked.
    scene->release |= ZE_GSCN_MATERIALS_LINKED;
    if (t_gscn.tangentGeometries && ZeWin32GetRenderOption(4))
        for (int i = 0; i < scene->objectCount; ++i) ZeLoadObjectTangents(scene->objects.get()[i].get(), 1);
    return true;
}

// Releases what the scene holds outside its buffer.
}  // namespace

// Also serves a scene whose parse stopped halfway: the flags and counts say how far it got, and
// fields not reached are still 0. It frees neither the record nor the buffer it lies in. A scene
// that was not listed yet passes LiveRemove unharmed.
void ZeGScnReleaseHeld(ZeGScn* scene) {
    if (scene->release & ZE_GSCN_MATERIALS_LINKED) ZeLoadUnlinkMaterials(scene->materials.get(), scene->materialCount);
    scene->release &= ~ZE_GSCN_MATERIALS_LINKED;
    ReleaseTexAnims(scene);
    for (int i = 0; scene->objects && i < scene->objectCount; ++i) ZeLoadReleaseObject(scene->objects.get()[i].get());
    ZeGeomDeviceObjectRelease(scene->vertexBuffer);
    ZeGeomDeviceObjectRelease(scene->indexBuffer);
    scene->vertexBuffer = scene->indexBuffer = 0;
    ZeLoadDeleteTextures(scene->textures.get(), scene->textureCount);
    scene->textureCount = 0;
    LiveRemove(scene);
}

namespace {

// Puts the caller's cursor back to the value saved for this load, which gives up the image and all
// that was allocated behind it. Without a saved value the cursor is left alone.
void RestoreTop() {
    if (t_gscn.restoreValid && t_gscn.top) *t_gscn.top = t_gscn.restoreTop;
}

bool FileOpens(const char* name) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return false;
    ZeFileClose(file);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Loading.

int ZeGScnFileTest(const char* name) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return 0;
    int32_t tag = 0;
    // Looks at the tag alone, so a result of 1 does not promise that the file will parse.
    const int ok = ZeFileSize(file) >= 4 && ZeFileRead(file, &tag, 4) == 4 && tag == Tag("ZE20");
    ZeFileClose(file);
    return ok;
}

// Expects the load state as ZeGScnBufferLoadFile leaves it: image, size, name, cursor and upper
// limit. Returns the scene with the cursor moved behind it, or null with the cursor restored.
ZeGScn* ZeGScnParse() {
    // What an earlier parse left must go first: old buffer data would otherwise be used to check
    // the new geometries.
    t_gscn.scene = nullptr;
    t_gscn.texAnimRead = false;
    t_gscn.vertexData = nullptr;
    t_gscn.vertexBytes = 0;
    t_gscn.indexData = nullptr;
    t_gscn.indexCount = 0;
    t_gscn.tangentGeometries = 0;
    ZeGScn* result = nullptr;
    if (t_gscn.imageSize > 0 && t_gscn.top && *t_gscn.top) {
        // The image starts at the first 16-aligned address from the cursor on: a cursor at 0x1004
        // means 0x1010. The cursor is then moved past the image before anything is allocated, so
        // the scene record lands behind the file bytes and not on them.
        const uintptr_t start = (reinterpret_cast<uintptr_t>(*t_gscn.top) + 15) & ~uintptr_t(15);
        const uintptr_t size = static_cast<uintptr_t>(t_gscn.imageSize);
        if (start + size >= reinterpret_cast<uintptr_t>(t_gscn.tempTop)) {
            ZE_ERROR("ZeGScnBufferAllocAligned failed, scene buffer overrun. ");
            ZE_ERROR("GSC File too large, \"%s\" ", t_gscn.imageName);
        } else {
            *t_gscn.top = reinterpret_cast<uint8_t*>(start + size);
            ZeGScn* scene = Alloc<ZeGScn>(4, 1);
            if (scene) {
                t_gscn.scene = scene;
                if (ParseBlocks(t_gscn.image, t_gscn.imageSize, scene) && FinishScene(scene))
                    result = scene;
                else
                    ZeGScnReleaseHeld(scene);
            }
            // Leaves the cursor 16-aligned for whatever is loaded next.
            if (*t_gscn.top) *t_gscn.top = ZeGScnBufferPeekAligned(16);
        }
    }
    // The scene is listed only when it is complete, so other threads do not find a half-built one
    // in the list.
    if (result)
        LiveAdd(result);
    else
        RestoreTop();
    t_gscn.scene = nullptr;
    return result;
}

ZeGScn* ZeGScnLoad(uint8_t** top, uint8_t* end, const char* name) {
    if (ZeGScnBufferLoadFile(top, end, name) > 0) return ZeGScnParse();
    RestoreTop();
    return nullptr;
}

namespace {

// ZeGScnRead; opened: a handle the caller has just opened on the name (0 for none), so a probe of the
// same text is not repeated and the read goes on with it. The call closes it.
ZeGScn* ReadSceneImage(const char* name, ZeFileHandle opened) {
    // Leaves room for names of up to 99 characters.
    char copy[100];
    const int length = name ? ZeStrLen(name) : 0;
    auto fail = [opened]() -> ZeGScn* {
        if (opened) ZeFileClose(opened);
        return nullptr;
    };
    if (!name || length >= int(sizeof copy) || length < 4 ||
        (ZeStrICmp(name + length - 4, ".zes") != 0 && ZeStrICmp(name + length - 4, ".zep") != 0)) {
        ZE_ERROR("ZeGScnRead - \"%s\" is no \".zes\" or \".zep\" name of fewer than %d characters", name ? name : "",
                 int(sizeof copy));
        return fail();
    }
    ZeStrCpy(copy, name);
    // Both endings lead to the same image: "levels/a.zes" is first tried as "levels\a.zep".
    copy[length - 1] = 'p';
    for (char* c = copy; *c; ++c)
        if (*c == '/') *c = '\\';
    // The caller's handle saves the probe only when the rewritten name is still the text it was
    // opened with; a name with a forward slash, for example, is probed again.
    const bool opens = (opened && ZeStrCmp(copy, name) == 0) || FileOpens(copy);
    if (!opens) ZeStrCpy(copy, name);
    bool lowered = false;
    for (char* c = copy; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            *c = static_cast<char>(*c - 'A' + 'a');
            lowered = true;
        }
    }
    ZE_TRACE("Reading scene file %s...", copy);
    // Tries again just when the name differs from the one that opened, or when none has opened
    // yet.
    if ((!opens || lowered) && !FileOpens(copy)) {
        ZE_WARNING("ZeGScnRead - cannot open the scene image \"%s\"", copy);
        return fail();
    }
    // The record comes from engine memory and not from a scene buffer, so ZeGScnFree has to free
    // it.
    auto* scene = static_cast<ZeGScn*>(ZE_ALLOC(sizeof(ZeGScn)));
    if (!scene) return fail();
    memset(scene, 0, sizeof *scene);
    // The handle goes along with this call, so the failure path frees the record and does not use
    // fail, which would close the handle once more.
    if (!ZeXScnReadZepOpened(name, opened, scene)) {
        ZE_FREE(scene);
        return nullptr;
    }
    LiveAdd(scene);
    return scene;
}

}  // namespace

ZeGScn* ZeGScnRead(const char* name) { return ReadSceneImage(name, 0); }

// Prefers a ready-made image beside the scene file: for "a.gsc" it tries "a.zep". Once that image
// opens, its result is final, even when it is null; there is no second attempt with the ".gsc"
// file. On that way the caller's buffer and cursor are not used.
ZeGScn* ZeGScnLoadScene(uint8_t** top, uint8_t* end, const char* name) {
    ZE_TRACE("ZeGScnLoadScene - \"%s\" with load option %d", name ? name : "", ZeGScnLoadOption);
    char image[100];
    const int length = name ? ZeStrLen(name) : 0;
    if (length >= 4 && length < int(sizeof image) && ZeStrICmp(name + length - 4, ".gsc") == 0) {
        ZeStrCpy(image, name);
        ZeStrCpy(image + length - 4, ".zep");
        if (const ZeFileHandle opened = ZeFileOpen(image, ZE_FILE_READ)) return ReadSceneImage(image, opened);
    }
    return ZeGScnLoad(top, end, name);
}

// Text for messages and traces; the parse itself goes by the tag. The strings are literals and are
// not to be freed.
const char* ZeGScnBlockTypeName(int tag) {
    switch (tag) {
        case Tag("MS00"): return "MTLSET";
        case Tag("MS02"): return "MTLSET2";
        case Tag("MS03"): return "MTLSET3";
        case Tag("MS04"): return "MTLSET4";
        case Tag("OBJ0"): return "OBJSET";
        case Tag("TAS0"): return "TEXANIMSET";
        case Tag("TAS2"): return "TEXANIMSET2";
        case Tag("SST0"): return "SPLINESET";
        case Tag("TST0"): return "TEXSET";
        case Tag("TST2"): return "TEXSET2";
        case Tag("ALIB"): return "ANIMLIB";
        case Tag("SPEC"): return "SPECIALSET";
        case Tag("INID"): return "INSTIDS";
        case Tag("IABL"): return "INSTANIMBLOCK";
        case Tag("NTBL"): return "NAMETABLE";
        case Tag("INST"): return "INSTSET";
        default: return "unknown";
    }
}

void ZeGScnBlockName(int tag) { ZE_TRACE("Pim %d Block Type = %s", 0, ZeGScnBlockTypeName(tag)); }

void ZeGScnSetSplineStrideTable(const ZeGScnStrideRow* table) { s_strideTable = table; }

// The first row whose fragment occurs anywhere in the name decides, so a longer fragment must
// stand before a shorter one it contains: with "cam" ahead of "camera", the name "camera01" takes
// the row of "cam". Upper and lower case differ. A row with a null fragment ends the table.
int ZeGScnSplineStride(const char* name) {
    for (const ZeGScnStrideRow* row = s_strideTable; row && row->fragment; ++row) {
        if (!name || !strstr(name, row->fragment)) continue;
        // A slot must hold at least the 12 bytes of a point, and the stride is stored in 16 bits
        // of the spline.
        if (row->stride < 12 || row->stride > 0xFFFF) {
            ZE_ERROR("ZeGScnSplineStride - a stride of %d bytes cannot hold a point; 12 is used", row->stride);
            return 12;
        }
        return row->stride;
    }
    return 12;
}

// ---------------------------------------------------------------------------------------------------
// Release and the live scenes.

void ZeGScnFree(ZeGScn* scene) {
    if (!scene) return;
    ZeGScnReleaseHeld(scene);
    // Just scenes read from an image own their memory. A parsed scene lies in its caller's buffer,
    // which the caller gives back.
    if (scene->release & ZE_GSCN_IMAGE) {
        // Freed before the record, since the reference to the block is read from the record.
        if (uint8_t* block = scene->imageBlock.get()) ZE_FREE(block);
        ZE_FREE(scene);
    }
}

// Goes slot by slot and does not hold the lock across the loop, because ZeGScnFree takes the same
// lock when it removes the scene from the list.
void ZeGScnFreeAll() {
    for (int i = 0; i < ZE_GSCN_LIVE_SCENES; ++i)
        if (ZeGScn* scene = ZeGScnLiveAt(i)) ZeGScnFree(scene);
}

// Counts held scenes too, so the result can be higher than that of ZeGScnLiveScenes.
int ZeGScnLiveCount() {
    std::lock_guard<std::mutex> guard(s_liveLock);
    int count = 0;
    for (ZeGScn* scene : s_live) count += scene != nullptr;
    return count;
}

// Fills out from the front without gaps and leaves out held scenes. The pointers are a snapshot:
// the lock is gone on return, so the caller must see to it that the scenes are not freed while it
// uses them.
int ZeGScnLiveScenes(ZeGScn* out[ZE_GSCN_LIVE_SCENES]) {
    std::lock_guard<std::mutex> guard(s_liveLock);
    int count = 0;
    for (int i = 0; i < ZE_GSCN_LIVE_SCENES; ++i)
        if (s_live[i] && !s_liveHeld[i]) out[count++] = s_live[i];
    return count;
}

// Affects scenes this thread lists from now on; those already listed keep their state, and the
// setting stays until it is changed.
void ZeGScnHoldNewScenes(int hold) { t_holdNewScenes = hold != 0; }

void ZeGScnReleaseHeld() {
    // Taken under the list's lock, which the animation's read of the list takes too: everything the
    // loading thread wrote into the scenes is seen by the thread that animates them next.
    std::lock_guard<std::mutex> guard(s_liveLock);
    // Clears the marks of all threads' scenes, but not t_holdNewScenes: a thread that is still
    // holding goes on to list its next scenes as held.
    for (bool& held : s_liveHeld) held = false;
}

// Gives held scenes as well; null for a free slot or one out of range.
ZeGScn* ZeGScnLiveAt(int slot) {
    std::lock_guard<std::mutex> guard(s_liveLock);
    return slot >= 0 && slot < ZE_GSCN_LIVE_SCENES ? s_live[slot] : nullptr;
}

// Resets the load state only. The live list, the stride table and the brightness ramp stay as they
// are.
void ZeGScnModuleReset(int) {
    const ZeGScnState cleared{};
    t_gscn = cleared;
}

ZeGScnPortalSet* ZeGScnPortals(ZeGScn* scene) { return scene ? &scene->portals : nullptr; }

// Searches in table order and returns the first match. A null scene or one without animations
// gives null.
ZeGScnInstAnim* ZeGScnInstanceAnim(ZeGScn* scene, int instance) {
    for (int i = 0; scene && i < scene->instanceAnimCount; ++i)
        if (scene->instanceAnims.get()[i].instance == instance) return &scene->instanceAnims.get()[i];
    return nullptr;
}

const char* ZeGScnInstanceName(const ZeGScn* scene, int instance) {
    // A scene file may come without instance names, in which case there is no table to look in.
    if (!scene || !scene->instanceNames || instance < 0 || instance >= scene->instanceCount) return nullptr;
    return scene->instanceNames.get()[instance].get();
}

// ---------------------------------------------------------------------------------------------------
// Drawing.

void ZeGScnDrawInstances(ZeGScn* scene) {
    if (!scene || !scene->instances || !scene->objects) return;
    // Asked once for the whole walk, so all instances are handled alike.
    const int reflection = ShadowReflectionActive();
    if (reflection) ShadowReflectionPrepare(scene);
    ZeGScnInst* instances = scene->instances.get();
    ZePtr32<ZeGobj>* objects = scene->objects.get();
    // Instances are drawn from last to first.
    for (int i = scene->instanceCount - 1; i >= 0; --i) {
        ZeGScnInst& instance = instances[i];
        // A copy from before the changes below; the brackets are opened by these values even when
        // the instance's flags are altered meanwhile.
        const uint32_t flags = instance.flags;
        // An instance needs the shown bit and at least one of the two enable bits. One passed over
        // here keeps the visible bit of its last drawing.
        if (!(flags & ZE_GSCN_INST_SHOWN) || !(flags & (ZE_GSCN_INST_ENABLE_A | ZE_GSCN_INST_ENABLE_B))) continue;
        const bool second = flags & ZE_GSCN_INST_BRACKET2;
        if (second) ShadowSecondBracket(1);
        bool reflected = false;
        // Without an active reflection the instance's mark is removed, so the mark has to be set
        // anew for the next one.
        if (!reflection) {
            instance.flags &= ~ZE_GSCN_INST_REFLECTION;
        } else if (flags & ZE_GSCN_INST_REFLECTION) {
            ShadowReflectionBracket(1);
            reflected = true;
        }
        // An animated instance is drawn at the matrix of its animation, others at their own.
        const ZeMtx* matrix = instance.overrideMatrix ? instance.overrideMatrix.get() : &instance.matrix;
        if (!instance.overrideMatrix && instance.transformMode) {
            static bool reported;
            if (!reported)
                ZE_TRACE("ZeGScnDrawInstances - transform mode %d draws at the instance matrix",
                         instance.transformMode);
            reported = true;
        }
        const int result = ZeRndrGobjVisible(objects[instance.object].get(), matrix);
        // Bit 0 of the result is stored as bit 1 of the flags: a result of 3 gives 1, shifted to
        // 2.
        instance.flags = (instance.flags & ~ZE_GSCN_INST_VISIBLE) | (uint32_t(result & 1) << 1);
        if (second) ShadowSecondBracket(0);
        if (reflected) ShadowReflectionBracket(0);
    }
}

// The scale is chosen so that input 255 maps to brightness x 255 for any exponent. With exponent 2
// and brightness 1 the scale is 255 / 65025, and input 128 gives 16384 x 0.00392 = 64.25, stored
// as 64. With brightness 2, input 255 gives 510 and is cut to 255.
void ZeBrightnessRamp(float exponent, float brightness) {
    const float scale = brightness * 255.0f / std::pow(255.0f, exponent);
    for (int i = 0; i < 256; ++i) {
        const float value = std::pow(float(i), exponent) * scale;
        // The limits are applied before the conversion, because converting a float outside the
        // target's range is undefined. A value that is not a number fails both tests and becomes
        // 0.
        s_brightnessRamp[i] = static_cast<uint8_t>(value >= 255.0f ? 255 : value > 0.0f ? int(value) : 0);
    }
}

// Points at the one shared table, so its contents change with the next call of ZeBrightnessRamp.
const uint8_t* ZeBrightnessRampTable() { return s_brightnessRamp; }
