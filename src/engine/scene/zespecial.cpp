/*
 * Resolves names to records inside a scene's arrays, then draws, reads or changes the record a
 * handle points at, and picks points on the scene's splines. A find or first-record call fills the
 * handle with the scene and one record pointer, and the later calls branch on which pointer is
 * set. Older-form drawing, boxes and materials go on from the record through its instance to the
 * scene object and its level chain, while the newer form keeps these in the record and its set.
 * Handles own nothing, so they last only as long as the scene's arrays. For many look-ups, the
 * name index must be built before it is searched.
 */
#include "engine/scene/zespecial.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndr.h"

namespace {

int s_trace = 0;

// The scene holds the set under another pointer type, hence the cast. A null result means the
// scene has no newer form, and callers use that to choose the array they walk.
ZeSpecialSetNew* NewSet(const ZeGScn* scene) {
    return scene ? reinterpret_cast<ZeSpecialSetNew*>(scene->newSpecials.get()) : nullptr;
}

// A record without a name reads as empty text, so the compares, searches and traces below never
// receive a null.
const char* NameOf(const ZePtr32<char>& name) { return name ? name.get() : ""; }

// Callers pass one record pointer and null for the other. Keep it so: some functions test obj
// first and others objNew, and they would disagree on a handle carrying both.
void Fill(ZeSpecial* handle, ZeGScn* scene, ZeSpecialObj* obj, ZeSpecialObjNew* objNew) {
    handle->scene = scene;
    handle->obj = obj;
    handle->objNew = objNew;
}

void Clear(ZeSpecial* handle) { *handle = ZeSpecial{}; }

// A null scene alone marks an empty handle, whatever the record pointers hold.
bool None(const ZeSpecial* handle) { return !handle || !handle->scene; }

// The older form's scene object: the scene's object at the instance's object index (checked).
ZeGobj* SceneObject(const ZeSpecial* handle) {
    if (None(handle) || !handle->obj) return nullptr;
    const ZeGScn* scene = handle->scene.get();
    const ZeGScnInst* instance = handle->obj->instance.get();
    if (!instance || !scene->objects || instance->object >= scene->objectCount) return nullptr;
    return scene->objects.get()[instance->object].get();
}

// Follows nextLod to the end of the chain: with levels A, B and C it gives C, and a lone object
// gives itself. Null in gives null out.
ZeGobj* LastLevel(ZeGobj* object) {
    while (object && object->nextLod) object = object->nextLod.get();
    return object;
}

// The newer form's level entry: the one indexed by the number of non-zero distances.
const ZeSpecialLevel& LevelEntry(const ZeSpecialObjNew* record) {
    // Distances 10, 20, 0, 0 select entry 2. Four non-zero distances select entry 4, which still
    // lies inside the eight level entries. The index test must come before the read, or the loop
    // would run past the distances.
    int level = 0;
    while (level < ZE_SPECIAL_DISTANCES && record->distances[level] != 0.0f) ++level;
    return record->levels[level];
}

// What the newer form's drawing would read (it draws nothing on this platform).
struct NewFormParams {
    const void* pairPointer;
    uint32_t pairValue;
    uint32_t vectorWord;
    ZeVec4 vector;
} s_newFormParams;
const void* s_materialTableOwner;

int DrawNew(const ZeSpecial* handle, const ZeMtx* matrix, int mode, uint32_t value) {
    return ZeSpecialDrawNew(handle, matrix, mode, value);
}

// FNV-1a over the name with letters folded to lower case.
uint32_t NameHash(const char* name) {
    // Names that ZeStrICmp calls equal must hash alike, or a search would start at the wrong slot
    // and miss; that is why the case is folded. The cast to an unsigned byte keeps characters
    // above 127 from being sign-extended into the hash, and the multiplication wraps at 32 bits.
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c)) * 16777619u;
    return hash;
}

// Turns a null scene, a missing array or a negative count into 0, so a caller that gets more than
// 0 may index the array without further tests.
int OlderCount(const ZeGScn* scene) {
    return scene && scene->specials && scene->specialCount > 0 ? scene->specialCount : 0;
}

}  // namespace

void ZeSpecialSetTrace(int on) { s_trace = on; }

// ---------------------------------------------------------------------------------------------------
// Finding.

int ZeSpecialFind(ZeGScn* scene, ZeSpecial* handle, const char* name, int report) {
    if (!scene || !handle || !name) return 0;
    // A scene with a newer set is searched there alone, even if it also has older records.
    // ZeSpecialCount and ZeSpecialGetFirst test the older array first.
    if (NewSet(scene)) return ZeSpecialFindNew(scene, handle, name, report);
    ZeSpecialObj* records = scene->specials.get();
    for (int i = 0; records && i < scene->specialCount; ++i) {
        if (ZeStrICmp(NameOf(records[i].name), name) == 0) {
            Fill(handle, scene, &records[i], nullptr);
            return 1;
        }
    }
    // Zeroing the handle keeps a record from an earlier find from being taken for this name.
    Clear(handle);
    return 0;
}

int ZeSpecialFindNew(ZeGScn* scene, ZeSpecial* handle, const char* name, int report) {
    if (!scene || !handle || !name) return 0;
    ZeSpecialSetNew* set = NewSet(scene);
    ZeSpecialObjNew* records = set ? set->records.get() : nullptr;
    for (int i = 0; records && i < set->count; ++i) {
        if (ZeStrICmp(NameOf(records[i].name), name) == 0) {
            Fill(handle, scene, nullptr, &records[i]);
            return 1;
        }
    }
    if (report && s_trace) ZE_TRACE("ZeSpecialFind: Unable to find special object <%s>", name);
    Clear(handle);
    return 0;
}

// Fills handles from the front in record order. Entries past the returned count are left as they
// were, unlike the single find, which clears its handle on a miss.
int ZeSpecialFindMulti(ZeGScn* scene, ZeSpecial* handles, const char* text, int maximum, int report) {
    if (!scene) {
        ZE_TRACE("ZeSpecialFindMulti scene is NULL");
        return 0;
    }
    if (!handles || !text) return 0;
    int count = 0;
    if (ZeSpecialSetNew* set = NewSet(scene)) {
        ZeSpecialObjNew* records = set->records.get();
        // The limit is tested before each write, so a maximum of 0 or less writes nothing.
        for (int i = 0; records && i < set->count && count < maximum; ++i)
            if (ZeStrIStr(NameOf(records[i].name), text)) Fill(&handles[count++], scene, nullptr, &records[i]);
    } else {
        ZeSpecialObj* records = scene->specials.get();
        for (int i = 0; records && i < scene->specialCount && count < maximum; ++i)
            if (ZeStrIStr(NameOf(records[i].name), text)) Fill(&handles[count++], scene, &records[i], nullptr);
    }
    // The trace depends on the array not being filled, not on there being no match: 3 matches with
    // a maximum of 8 still give it.
    if (count < maximum && report && s_trace) ZE_TRACE("ZeSpecialFind: Unable to find special object <%s>", text);
    return count;
}

int ZeSpecialCount(const ZeGScn* scene) {
    if (!scene) return 0;
    if (scene->specials && scene->specialCount > 0) return scene->specialCount;
    if (const ZeSpecialSetNew* set = NewSet(scene)) return set->count;
    return 0;
}

// Doubles from 16 until at least half the slots stay free: 100 specials need 200, which gives 256.
// The bound of 1 << 30 stops the shift before it overflows an int.
int ZeSpecialIndexSlots(const ZeGScn* scene) {
    int slots = 16;
    while (slots < 2 * OlderCount(scene) && slots < (1 << 30)) slots <<= 1;
    return slots;
}

void ZeSpecialIndexBuild(const ZeGScn* scene, int32_t* slots, int slotCount) {
    // Only a power of two passes, since the mask below stands in for a modulo. For example 12 & 11
    // is 8, so 12 is refused, while 16 & 15 is 0.
    if (!slots || slotCount <= 0 || (slotCount & (slotCount - 1))) return;
    // -1 marks a free slot. This runs before the count test so that a table left unfilled still
    // reads as empty: 9 specials in 16 slots fail the test, and a search then meets -1 at once.
    for (int i = 0; i < slotCount; ++i) slots[i] = -1;
    const int count = OlderCount(scene);
    if (count == 0 || count * 2 > slotCount) return;  // none, or too small: every find answers none
    const ZeSpecialObj* specials = scene->specials.get();
    const uint32_t mask = static_cast<uint32_t>(slotCount - 1);
    for (int i = 0; i < count; ++i) {
        const char* name = specials[i].name ? specials[i].name.get() : nullptr;
        if (!name) continue;
        // Linear probing: a taken slot passes the search on to the next, and slot 15 of 16 wraps
        // to 0. The loop ends because the test above keeps at least half the slots free.
        uint32_t at = NameHash(name) & mask;
        while (slots[at] != -1 && ZeStrICmp(NameOf(specials[slots[at]].name), name) != 0) at = (at + 1) & mask;
        // If the probe stopped on an equal name, the slot keeps its earlier index, so the first of
        // several same-named records wins, as in the linear search.
        if (slots[at] == -1) slots[at] = i;
    }
}

// The slot count must be the one the table was built with, because the mask decides where each
// probe starts.
int ZeSpecialIndexFind(const ZeGScn* scene, const int32_t* slots, int slotCount, const char* name) {
    if (!slots || !name || slotCount <= 0 || (slotCount & (slotCount - 1)) || !OlderCount(scene)) return -1;
    const ZeSpecialObj* specials = scene->specials.get();
    const uint32_t mask = static_cast<uint32_t>(slotCount - 1);
    // A free slot proves the name absent, since building would have used it. The probe limit ends
    // the search even in a table with no free slot.
    for (uint32_t at = NameHash(name) & mask, probes = 0; slots[at] != -1 && probes < uint32_t(slotCount);
         at = (at + 1) & mask, ++probes) {
        const int32_t index = slots[at];
        // The stored index is checked against the present count before use, so an entry beyond the
        // array is passed over rather than read.
        if (index >= 0 && index < scene->specialCount && ZeStrICmp(NameOf(specials[index].name), name) == 0)
            return index;
    }
    return -1;
}

int ZeSpecialLongestName(const ZeGScn* scene) {
    int longest = 0;
    const int count = OlderCount(scene);
    for (int i = 0; i < count; ++i) {
        const int length = ZeStrLen(NameOf(scene->specials.get()[i].name));
        if (length > longest) longest = length;
    }
    return longest;
}

// Prefers the older array, in the same order as ZeSpecialCount, so that count tells how many
// records a walk with ZeSpecialNext may visit.
int ZeSpecialGetFirst(ZeGScn* scene, ZeSpecial* handle, int report) {
    if (!handle) return 0;
    if (scene && scene->specials && scene->specialCount > 0) {
        Fill(handle, scene, scene->specials.get(), nullptr);
        return 1;
    }
    if (ZeSpecialSetNew* set = NewSet(scene); set && set->records && set->count > 0) {
        Fill(handle, scene, nullptr, set->records.get());
        return 1;
    }
    Clear(handle);
    // This trace follows report alone and ignores the module's trace switch.
    if (report) ZE_TRACE("ZeSpecialGetFirst: Scene contains no special objects");
    return 0;
}

// The step is one whole record, 80 or 208 bytes. Past the last record the handle still passes
// ZeSpecialValid, which only tests for null.
void ZeSpecialNext(ZeSpecial* handle) {
    if (None(handle)) return;
    if (handle->obj)
        handle->obj = handle->obj.get() + 1;
    else if (handle->objNew)
        handle->objNew = handle->objNew.get() + 1;
}

void ZeSpecialList(const ZeGScn* scene) {
    if (!s_trace || !scene) return;
    const ZeSpecialObj* records = scene->specials.get();
    for (int i = 0; records && i < scene->specialCount; ++i) ZE_TRACE("Obj %d) <%s>", i, NameOf(records[i].name));
    if (const ZeSpecialSetNew* set = NewSet(scene)) {
        const ZeSpecialObjNew* newer = set->records.get();
        for (int i = 0; newer && i < set->count; ++i) ZE_TRACE("Obj %d) <%s>", i, NameOf(newer[i].name));
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing and state.

int ZeSpecialDrawNew(const ZeSpecial*, const ZeMtx*, int, uint32_t) { return 1; }

// Keeps the pointer itself, so what it points at stays the caller's. ZeSpecialSetParamVector
// copies its vector instead, and stores zeros for a null one.
void ZeSpecialSetParamPair(const void* pointer, uint32_t value) {
    s_newFormParams.pairPointer = pointer;
    s_newFormParams.pairValue = value;
}

void ZeSpecialSetParamVector(uint32_t word, const ZeVec4* vector) {
    s_newFormParams.vectorWord = word;
    s_newFormParams.vector = vector ? *vector : ZeVec4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Owner and table are set together. With a null owner the given table is dropped, so no table
// stays in force without an owner on record.
void ZeRndrSetObjectMaterialTable(const void* owner, ZeMtl* const* table) {
    s_materialTableOwner = owner;
    ZeRndrSetObjectMtlTable(owner ? table : nullptr);
}

const void* ZeRndrObjectMaterialTableOwner() { return s_materialTableOwner; }

void ZeRndrSetDefaultMaterial(ZeMtl* material) { ZeRndrSetDefaultMtl(material); }

// The given matrix is used as it is; the special's own matrix and its visible flag are not
// consulted here. ZeSpecialDrawRelative brings in the own matrix.
int ZeSpecialDraw(const ZeSpecial* handle, const ZeMtx* matrix) {
    if (None(handle)) return 0;
    if (handle->obj) {
        ZeGobj* object = SceneObject(handle);
        return object ? ZeRndrGobjVisible(object, matrix) : 0;
    }
    return handle->objNew ? DrawNew(handle, matrix, 0, 0) : 0;
}

int ZeSpecialDrawMode1(const ZeSpecial* handle, uint32_t value, const ZeMtx* matrix) {
    return !None(handle) && handle->objNew ? DrawNew(handle, matrix, 1, value) : 0;
}

int ZeSpecialDrawMode2(const ZeSpecial* handle, uint32_t value, const ZeMtx* matrix) {
    return !None(handle) && handle->objNew ? DrawNew(handle, matrix, 2, value) : 0;
}

int ZeSpecialDrawRelative(const ZeSpecial* handle, const ZeMtx* matrix) {
    if (None(handle) || !matrix) return 0;
    // The product goes into a local, so the matrix stored in the record is unchanged by drawing.
    ZeMtx product;
    if (handle->objNew) {
        ZeMtxMul(&product, &handle->objNew->matrix, matrix);
        return DrawNew(handle, &product, 0, 0);
    }
    if (!handle->obj) return 0;
    ZeMtxMul(&product, &handle->obj->matrix, matrix);
    ZeGobj* object = SceneObject(handle);
    return object ? ZeRndrGobjVisible(object, &product) : 0;
}

// The handle is const but the record is not: the new matrix shows through every handle to the same
// special. The older form's instance is not touched here.
void ZeSpecialSetMatrix(const ZeSpecial* handle, const ZeMtx* matrix) {
    if (None(handle) || !matrix) return;
    if (handle->objNew)
        handle->objNew->matrix = *matrix;
    else if (handle->obj)
        handle->obj->matrix = *matrix;
}

void ZeSpecialSetVisible(const ZeSpecial* handle, int on) {
    if (None(handle)) return;
    // Only the lowest bit counts, so an on value of 2 hides the special. The other flag bits are
    // kept: newer-form flags of 5 become 7 when shown.
    const uint32_t bit = static_cast<uint32_t>(on) & 1u;
    if (handle->obj) {
        if (ZeGScnInst* instance = handle->obj->instance.get()) instance->flags = (instance->flags & ~1u) | bit;
    } else if (handle->objNew) {
        handle->objNew->flags = (handle->objNew->flags & ~2u) | (bit << 1);
    }
}

// If the handle leads to no box, both outputs keep their old values, so a caller that cannot be
// sure should preset them.
void ZeSpecialGetBounds(const ZeSpecial* handle, ZeVec3* minimum, ZeVec3* maximum) {
    if (None(handle) || !minimum || !maximum) return;
    if (handle->objNew) {
        *minimum = handle->objNew->boxMin;
        *maximum = handle->objNew->boxMax;
    } else if (const ZeGobj* last = LastLevel(SceneObject(handle))) {
        *minimum = last->boxMin;
        *maximum = last->boxMax;
    }
}

void ZeSpecialSetBounds(const ZeSpecial* handle, const ZeVec3* minimum, const ZeVec3* maximum) {
    if (None(handle) || !minimum || !maximum) return;
    if (handle->objNew) {
        handle->objNew->boxMin = *minimum;
        handle->objNew->boxMax = *maximum;
        return;
    }
    // The box belongs to the scene object, so specials whose instances carry the same object index
    // share the change. Writing each level includes the last, the one ZeSpecialGetBounds reads.
    for (ZeGobj* object = SceneObject(handle); object; object = object->nextLod.get()) {
        object->boxMin = *minimum;
        object->boxMax = *maximum;
    }
}

float ZeSpecialGetOriginRadius(const ZeSpecial* handle) {
    if (None(handle)) return 0.0f;
    if (handle->objNew) {
        // The newer record has a box but no radius field to answer from.
        ZE_ERROR("ZeSpecialGetOriginRadius: New system does not work with this yet, see Dorvin.");
        return 0.0f;
    }
    const ZeGobj* object = SceneObject(handle);
    return object ? object->radius : 0.0f;
}

int ZeSpecialGetGeomCount(const ZeSpecial* handle) {
    if (None(handle)) return 0;
    // Only the entry chosen by the distances is counted. The older form walks the geometry list of
    // its last level instead.
    if (handle->objNew) return LevelEntry(handle->objNew.get()).count;
    int count = 0;
    if (const ZeGobj* last = LastLevel(SceneObject(handle)))
        for (const ZeGeom* geometry = last->geoms.get(); geometry; geometry = geometry->next.get()) ++count;
    return count;
}

ZeMtl* ZeSpecialGetMaterial(const ZeSpecial* handle, int n) {
    // A negative n must stop here: it would pass the upper test below and read before the indices,
    // or give the first geometry in the older form.
    if (None(handle) || n < 0) return nullptr;
    if (handle->objNew) {
        const ZeSpecialLevel& level = LevelEntry(handle->objNew.get());
        const ZeSpecialSetNew* set = NewSet(handle->scene.get());
        if (!set || !set->materials || !level.indices || n >= level.count) return nullptr;
        // The look-up takes two steps with a bound on each: with indices 4 and 7, n = 1 gives
        // material 7, which needs a table of at least 8 entries.
        const int index = level.indices.get()[n];
        return index >= 0 && index < set->materialCount ? set->materials.get()[index].get() : nullptr;
    }
    const ZeGobj* last = LastLevel(SceneObject(handle));
    const ZeGeom* geometry = last ? last->geoms.get() : nullptr;
    // Stops early when the list is short: n = 3 on two geometries ends at null, and so gives no
    // material.
    for (int i = 0; geometry && i < n; ++i) geometry = geometry->next.get();
    return geometry ? geometry->material.get() : nullptr;
}

void ZeSpecialObjectMaterialOp1(const ZeSpecial* handle, int value) {
    if (!None(handle) && handle->obj) ZeGobjSetRenderPlane(SceneObject(handle), value);
}

void ZeSpecialObjectMaterialOp2(const ZeSpecial* handle, int a, int b) {
    if (!None(handle) && handle->obj) ZeGobjSetMtlBits(SceneObject(handle), a, b);
}

int ZeSpecialValid(const ZeSpecial* handle) { return !None(handle) && (handle->obj || handle->objNew); }

// The text is the record's own, not a copy, and the result is never null.
const char* ZeSpecialName(const ZeSpecial* handle) {
    if (None(handle)) return "";
    if (handle->obj) return NameOf(handle->obj->name);
    return handle->objNew ? NameOf(handle->objNew->name) : "";
}

// Reads the bits ZeSpecialSetVisible writes. An older-form special without an instance counts as
// hidden.
int ZeSpecialVisible(const ZeSpecial* handle) {
    if (None(handle)) return 0;
    if (handle->obj) {
        const ZeGScnInst* instance = handle->obj->instance.get();
        return instance && (instance->flags & 1u);
    }
    return handle->objNew && (handle->objNew->flags & 2u);
}

const ZeMtx* ZeSpecialMatrix(const ZeSpecial* handle) {
    if (None(handle)) return nullptr;
    return handle->objNew ? &handle->objNew->matrix : handle->obj ? &handle->obj->matrix : nullptr;
}

ZeVec3* ZeSpecialPosition(const ZeSpecial* handle) {
    if (None(handle)) return nullptr;
    ZeMtx* matrix = handle->objNew ? &handle->objNew->matrix : handle->obj ? &handle->obj->matrix : nullptr;
    // Points at the first three values of the matrix's row 3, so writing through the result moves
    // the special itself.
    return matrix ? reinterpret_cast<ZeVec3*>(&matrix->m[3][0]) : nullptr;
}

// The zero vector for an empty handle looks the same as a special at the origin; ZeSpecialValid
// tells them apart.
void ZeSpecialGetPosition(const ZeSpecial* handle, ZeVec3* out) {
    if (!out) return;
    const ZeVec3* position = ZeSpecialPosition(handle);
    *out = position ? *position : ZeVec3{0.0f, 0.0f, 0.0f};
}

ZeGScnInst* ZeSpecialGetInstance(const ZeSpecial* handle) {
    return !None(handle) && handle->obj ? handle->obj->instance.get() : nullptr;
}

ZeGScnInstAnim* ZeSpecialAnimation(const ZeSpecial* handle) {
    ZeGScnInst* instance = ZeSpecialGetInstance(handle);
    ZeGScn* scene = instance ? handle->scene.get() : nullptr;
    if (!scene || !scene->instances) return nullptr;
    // The instance's index comes from its distance to the start of the scene's array, so the
    // pointer must lie within that array. Newer-form handles have no instance and return null
    // earlier.
    return ZeGScnInstanceAnim(scene, static_cast<int>(instance - scene->instances.get()));
}

// ---------------------------------------------------------------------------------------------------
// Splines.

ZeSpline* ZeSplineFind(ZeGScn* scene, const char* name) {
    if (!scene || !name || !scene->splines) return nullptr;
    ZeSpline* splines = scene->splines.get();
    for (int i = 0; i < scene->splineCount; ++i)
        if (ZeStrICmp(NameOf(splines[i].name), name) == 0) return &splines[i];
    return nullptr;
}

// The results point into the scene's spline array, in array order, and entries past the returned
// count are not written.
int ZeSplineFindMulti(ZeGScn* scene, const char* text, ZeSpline** splines, int maximum) {
    if (maximum <= 0 || !scene || !text || !splines || !scene->splines) return 0;
    int count = 0;
    ZeSpline* all = scene->splines.get();
    for (int i = 0; i < scene->splineCount && count < maximum; ++i)
        if (ZeStrIStr(NameOf(all[i].name), text)) splines[count++] = &all[i];
    return count;
}

void ZeSplineRandomPoint(const ZeSpline* spline, ZeVec3* out) {
    if (!spline || !out) return;
    // Also keeps the modulo below from dividing by zero.
    if (spline->count == 0 || !spline->points) {
        ZE_ERROR("ZeSplineRandomPoint: spline <%s> has no points", NameOf(spline->name));
        return;
    }
    const int i = ZeCRand() % spline->count;
    // The last point pairs with the first, so the spline is sampled as a closed loop: with 5
    // points, i = 4 gives j = 0. A single point pairs with itself and is returned unchanged.
    const int j = (i + 1) % spline->count;
    // The mask keeps 15 bits, so t runs from 0 to 32767/32768 and never reaches 1; a masked value
    // of 16384 gives 0.5. This is the second draw of the call, after the one for the index, and
    // swapping them would change the points a given random sequence yields.
    const float t = static_cast<float>(ZeCRand() & 32767) * (1.0f / 32768.0f);
    const ZeVec3 a = ZeSplinePoint(spline, i), b = ZeSplinePoint(spline, j);
    out->x = a.x + (b.x - a.x) * t;
    out->y = a.y + (b.y - a.y) * t;
    out->z = a.z + (b.z - a.z) * t;
}

// Traces whatever the module's trace switch says, unlike ZeSpecialList, and returns the scene's
// count even when there is no array to list.
int ZeSplineList(const ZeGScn* scene) {
    if (!scene) return 0;
    const ZeSpline* splines = scene->splines.get();
    for (int i = 0; splines && i < scene->splineCount; ++i) ZE_TRACE("Spline %d) <%s>", i, NameOf(splines[i].name));
    return scene->splineCount;
}
