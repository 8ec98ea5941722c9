// Special objects and splines: the named things of a loaded scene that game code finds by name at set-up
// time and keeps handles to.
//
// A scene holds its special objects in one of two forms: the older form, an array of 80-byte
// ZeSpecialObj records in the scene, each tied to one scene instance; or the newer form, a set of 208-byte
// ZeSpecialObjNew records the scene points to (scene offset 416). Every operation tests which form the
// handle carries; the newer form is not drawn on this platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "engine/scene/zegscn.h"

struct ZeMtl;

enum { ZE_SPECIAL_LEVELS = 8, ZE_SPECIAL_DISTANCES = 4 };

// A level-of-detail entry of a newer-form special: its geometry count and the indices of their
// materials in the set's material table.
struct ZeSpecialLevel {
    int32_t count;
    ZePtr32<int32_t> indices;
    uint32_t unused8;
};
static_assert(sizeof(ZeSpecialLevel) == 12, "a level entry is 12 bytes");

// A newer-form special (208 bytes): matrix, box, level entries, level distances (ended by the first
// 0.0), name and flags (bit 1 visible).
struct ZeSpecialObjNew {
    ZeMtx matrix;
    ZeVec3 boxMin;
    ZeVec3 boxMax;
    ZeSpecialLevel levels[ZE_SPECIAL_LEVELS];
    float distances[ZE_SPECIAL_DISTANCES];
    ZePtr32<char> name;
    uint32_t flags;
};
static_assert(sizeof(ZeSpecialObjNew) == 208, "a newer-form special is 208 bytes");
static_assert(offsetof(ZeSpecialObjNew, boxMin) == 64 && offsetof(ZeSpecialObjNew, boxMax) == 76 &&
                  offsetof(ZeSpecialObjNew, levels) == 88 && offsetof(ZeSpecialObjNew, distances) == 184 &&
                  offsetof(ZeSpecialObjNew, name) == 200 && offsetof(ZeSpecialObjNew, flags) == 204,
              "newer-form special fields");

// The newer-form set a scene points to: the records and the material table their levels index.
struct ZeSpecialSetNew {
    int32_t count;
    ZePtr32<ZeSpecialObjNew> records;
    ZePtr32<ZePtr32<ZeMtl>> materials;
    int32_t materialCount;
};
static_assert(sizeof(ZeSpecialSetNew) == 16, "a newer-form set is 16 bytes");

// A special handle (three words): the scene (null: none), the older-form record or null, the newer-form
// record or null.
struct ZeSpecial {
    ZePtr32<ZeGScn> scene;
    ZePtr32<ZeSpecialObj> obj;
    ZePtr32<ZeSpecialObjNew> objNew;
};
static_assert(sizeof(ZeSpecial) == 12, "a special handle is 12 bytes");

// The module's trace switch: the listing traces and the "Unable to find" traces (off unless set).
void ZeSpecialSetTrace(int on);

// Finding. A null scene gives 0 and leaves the handle; a name not found zeroes the handle and gives 0.
// Names compare ignoring case; the multi finds take every record whose name contains the text.
// report: the newer form's "Unable to find" trace (the older form's single find never traces).
int ZeSpecialFind(ZeGScn* scene, ZeSpecial* handle, const char* name, int report = 1);
int ZeSpecialFindNew(ZeGScn* scene, ZeSpecial* handle, const char* name, int report);
int ZeSpecialFindMulti(ZeGScn* scene, ZeSpecial* handles, const char* text, int maximum, int report);
int ZeSpecialCount(const ZeGScn* scene);
// A name index of a scene's older-form specials, for set-ups that look up many names at once: open
// addressing over a case-blind hash, in caller memory of ZeSpecialIndexSlots(scene) words (a power of
// two at least twice the special count); the first special of a name is kept.
int ZeSpecialIndexSlots(const ZeGScn* scene);
void ZeSpecialIndexBuild(const ZeGScn* scene, int32_t* slots, int slotCount);
// The position of the special of that name in the scene's array, -1 none.
int ZeSpecialIndexFind(const ZeGScn* scene, const int32_t* slots, int slotCount, const char* name);
// A scene's older-form specials by name, indexed once so that a set-up looking up many names does not
// walk every special for each (the first special of a name kept). A scene with more specials than the
// table takes falls back to ZeSpecialFind. 8 KB: keep it on the stack of one set-up.
class ZeSpecialNameIndex {
public:
    explicit ZeSpecialNameIndex(const ZeGScn* scene) : scene_(scene) {
        usable_ = scene && scene->specials && ZeSpecialIndexSlots(scene) <= kSlots;
        if (usable_) ZeSpecialIndexBuild(scene, slots_, kSlots);
    }
    // The index of the scene's special of that name, -1 none.
    int Find(const char* name) const {
        if (!scene_ || !scene_->specials) return -1;
        if (usable_) return ZeSpecialIndexFind(scene_, slots_, kSlots, name);
        ZeSpecial special{};
        if (!ZeSpecialFind(const_cast<ZeGScn*>(scene_), &special, name, 0) || !special.obj) return -1;
        return static_cast<int>(special.obj.get() - scene_->specials.get());
    }
    // Fills the handle with the special of that name; -> 0 (the handle cleared) when there is none.
    int Find(const char* name, ZeSpecial* handle) const {
        const int index = Find(name);
        *handle = ZeSpecial{};
        if (index < 0) return 0;
        handle->scene = const_cast<ZeGScn*>(scene_);
        handle->obj = scene_->specials.get() + index;
        return 1;
    }

private:
    static constexpr int kSlots = 2048;
    const ZeGScn* scene_;
    bool usable_ = false;
    int32_t slots_[kSlots];
};
// The length of the scene's longest older-form special name.
int ZeSpecialLongestName(const ZeGScn* scene);
int ZeSpecialGetFirst(ZeGScn* scene, ZeSpecial* handle, int report);
// Steps to the next record of the same array (no end test: the caller counts).
void ZeSpecialNext(ZeSpecial* handle);
void ZeSpecialList(const ZeGScn* scene);

// Drawing and state.
// The newer form's drawing in a mode (0 plain, 1 and 2 with the value): nothing is drawn on this platform;
// answers 1.
int ZeSpecialDrawNew(const ZeSpecial* handle, const ZeMtx* matrix, int mode, uint32_t value);
// Values for the newer form's drawing, stored; the inert drawing ignores them.
void ZeSpecialSetParamPair(const void* pointer, uint32_t value);
void ZeSpecialSetParamVector(uint32_t word, const ZeVec4* vector);
// The render queue's per-object material table with its owner: a null owner sets the table to none.
void ZeRndrSetObjectMaterialTable(const void* owner, ZeMtl* const* table);
const void* ZeRndrObjectMaterialTableOwner();
// The render queue's default material.
void ZeRndrSetDefaultMaterial(ZeMtl* material);
// Older form: the scene object drawn at the matrix (ZeRndrGobjVisible's result); newer form: 1, nothing
// drawn; none: 0.
int ZeSpecialDraw(const ZeSpecial* handle, const ZeMtx* matrix);
// Newer form only; 0 otherwise.
int ZeSpecialDrawMode1(const ZeSpecial* handle, uint32_t value, const ZeMtx* matrix);
int ZeSpecialDrawMode2(const ZeSpecial* handle, uint32_t value, const ZeMtx* matrix);
// Draws at the special's own matrix times the given one.
int ZeSpecialDrawRelative(const ZeSpecial* handle, const ZeMtx* matrix);
void ZeSpecialSetMatrix(const ZeSpecial* handle, const ZeMtx* matrix);
// Bit 0 of on becomes the instance's shown bit (older form) or the record's visible bit 1 (newer form).
void ZeSpecialSetVisible(const ZeSpecial* handle, int on);
// The box of the last level of the scene object's chain (older form) or the record's box.
void ZeSpecialGetBounds(const ZeSpecial* handle, ZeVec3* minimum, ZeVec3* maximum);
// Writes the box into every level of the chain (older form) or the record.
void ZeSpecialSetBounds(const ZeSpecial* handle, const ZeVec3* minimum, const ZeVec3* maximum);
// The scene object's radius about the origin; the newer form reports and gives 0.0.
float ZeSpecialGetOriginRadius(const ZeSpecial* handle);
int ZeSpecialGetGeomCount(const ZeSpecial* handle);
// The material of geometry n of the last level; null past the chain or the level's entries.
ZeMtl* ZeSpecialGetMaterial(const ZeSpecial* handle, int n);
// Older form only: the value to every geometry's material; the flags word's bits 5 and 6 from bit 0 of a
// and b, then the material refreshed.
void ZeSpecialObjectMaterialOp1(const ZeSpecial* handle, int value);
void ZeSpecialObjectMaterialOp2(const ZeSpecial* handle, int a, int b);
// Whether the handle names a special: a scene and a record of either form.
int ZeSpecialValid(const ZeSpecial* handle);
// The special's name ("" for none).
const char* ZeSpecialName(const ZeSpecial* handle);
// Whether the special shows: its instance's shown bit (older form) or the record's visible bit (newer
// form); 0 for none.
int ZeSpecialVisible(const ZeSpecial* handle);
// The special's current matrix, null for none.
const ZeMtx* ZeSpecialMatrix(const ZeSpecial* handle);
// The special's current position (its matrix's translation row), null for none.
ZeVec3* ZeSpecialPosition(const ZeSpecial* handle);
// The position copied out; a zero vector for none.
void ZeSpecialGetPosition(const ZeSpecial* handle, ZeVec3* out);
// The older form's scene instance, else null.
ZeGScnInst* ZeSpecialGetInstance(const ZeSpecial* handle);
// The animation state of the special's scene instance, null when it has none.
ZeGScnInstAnim* ZeSpecialAnimation(const ZeSpecial* handle);

// Splines.
// The scene's spline of the name (ignoring case), null for none.
ZeSpline* ZeSplineFind(ZeGScn* scene, const char* name);
// Point index of the spline (the caller keeps index below the count; points are stride bytes apart).
inline ZeVec3 ZeSplinePoint(const ZeSpline* spline, int index) {
    ZeVec3 point;
    std::memcpy(&point, spline->points.get() + static_cast<size_t>(index) * spline->stride, sizeof point);
    return point;
}
int ZeSplineFindMulti(ZeGScn* scene, const char* text, ZeSpline** splines, int maximum);
// A point between two neighbouring points, both chosen with ZeCRand: i = rand % count, j = (i + 1) % count,
// t = rand / 32768, out = point i + (point j - point i) x t. An empty spline reports and leaves out alone.
void ZeSplineRandomPoint(const ZeSpline* spline, ZeVec3* out);
int ZeSplineList(const ZeGScn* scene);
