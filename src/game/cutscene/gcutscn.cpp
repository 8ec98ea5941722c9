// Cut-scene files: the load with its checks and relocation, the fix-up of names and the creation of
// playing copies.
#include "game/cutscene/gcutscn.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zespecial.h"

// The loader casts the loaded bytes straight to these structs, so their sizes and field offsets
// are the file format itself. A member added, widened or moved would make the code read the wrong
// bytes; these asserts turn that into a build error.
static_assert(sizeof(ZeGCutDef) == 80, "a cut-scene header is 80 bytes");
static_assert(offsetof(ZeGCutDef, length) == 8 && offsetof(ZeGCutDef, cameras) == 16 &&
                  offsetof(ZeGCutDef, rigid) == 20 && offsetof(ZeGCutDef, characters) == 24 &&
                  offsetof(ZeGCutDef, locators) == 28 && offsetof(ZeGCutDef, box) == 32 &&
                  offsetof(ZeGCutDef, triggers) == 36 && offsetof(ZeGCutDef, base2) == 40 &&
                  offsetof(ZeGCutDef, name) == 44 && offsetof(ZeGCutDef, bufferA) == 48 &&
                  offsetof(ZeGCutDef, bufferB) == 52 && offsetof(ZeGCutDef, flags) == 56 &&
                  offsetof(ZeGCutDef, chunkSize) == 60 && offsetof(ZeGCutDef, partCount) == 64 &&
                  offsetof(ZeGCutDef, scene) == 68 && offsetof(ZeGCutDef, triggerSource) == 72 &&
                  offsetof(ZeGCutDef, bufferOffset) == 76,
              "cut-scene header fields");
static_assert(sizeof(ZeGCutCamSys) == 24 && offsetof(ZeGCutCamSys, anims) == 8 && offsetof(ZeGCutCamSys, cuts) == 12 &&
                  offsetof(ZeGCutCamSys, start) == 16 && offsetof(ZeGCutCamSys, blends) == 20,
              "camera system fields");
static_assert(sizeof(ZeGCutCamera) == 80 && offsetof(ZeGCutCamera, flags) == 64 && offsetof(ZeGCutCamera, anim) == 66,
              "camera fields");
static_assert(sizeof(ZeGCutKeyedByte) == 12, "a keyed byte value is 12 bytes");
static_assert(sizeof(ZeGCutBlendEvent) == 16, "a blend event is 16 bytes");
static_assert(sizeof(ZeGCutRigidSys) == 8 && sizeof(ZeGCutCharSys) == 8, "entry systems are 8 bytes");
static_assert(sizeof(ZeGCutRigidEntry) == 92 && offsetof(ZeGCutRigidEntry, name) == 64 &&
                  offsetof(ZeGCutRigidEntry, scene) == 68 && offsetof(ZeGCutRigidEntry, special) == 72 &&
                  offsetof(ZeGCutRigidEntry, anim) == 76 && offsetof(ZeGCutRigidEntry, visibility) == 80 &&
                  offsetof(ZeGCutRigidEntry, locator) == 84 && offsetof(ZeGCutRigidEntry, flags) == 88 &&
                  offsetof(ZeGCutRigidEntry, locatorCount) == 89 && offsetof(ZeGCutRigidEntry, firstLocator) == 90,
              "rigid entry fields");
static_assert(sizeof(ZeGCutCharEntry) == 100 && offsetof(ZeGCutCharEntry, name) == 64 &&
                  offsetof(ZeGCutCharEntry, anim) == 76 && offsetof(ZeGCutCharEntry, character) == 80 &&
                  offsetof(ZeGCutCharEntry, locator) == 84 && offsetof(ZeGCutCharEntry, flags) == 92 &&
                  offsetof(ZeGCutCharEntry, locatorCount) == 94 && offsetof(ZeGCutCharEntry, firstLocator) == 96,
              "character entry fields");
static_assert(sizeof(ZeGCutLocSys) == 12 && offsetof(ZeGCutLocSys, count) == 8 &&
                  offsetof(ZeGCutLocSys, typeCount) == 9,
              "locator system fields");
static_assert(sizeof(ZeGCutLocEntry) == 100 && offsetof(ZeGCutLocEntry, offset) == 64 &&
                  offsetof(ZeGCutLocEntry, anim) == 80 && offsetof(ZeGCutLocEntry, direction) == 84 &&
                  offsetof(ZeGCutLocEntry, flags) == 88 && offsetof(ZeGCutLocEntry, type) == 89,
              "locator entry fields");
static_assert(sizeof(ZeGCutLocType) == 12 && offsetof(ZeGCutLocType, flags) == 4 &&
                  offsetof(ZeGCutLocType, bound) == 10,
              "locator type fields");
static_assert(sizeof(ZeGCutTrigSys) == 8 && sizeof(ZeGCutTrigRecord) == 12 && offsetof(ZeGCutTrigRecord, name) == 4,
              "trigger fields");

ZeMtx ZeGCutCameraMatrix;
int32_t ZeGCutCameraValid = 0;
ZeGCutFrameWords ZeGCutFrame;
// The hooks may be left unset: the fix-up and the creation below test a hook, or the locator type
// table, for null before using it.
ZeGCutHooks ZeGCutGameHooks;

namespace {

// --- The checked relocation. Every record that holds references or counts is claimed in a map of the
// image's 4-byte words, so that no two of them share bytes: a reference relocated after a count was
// checked can then never change that count.

struct Image {
    uint8_t* base;
    uint32_t size;
    // Arena offset of the image's first byte. Adding a position inside the image to it gives the
    // value a relocated ZePtr32 holds.
    uint32_t arenaOffset;
    uint32_t savedBase;   // word 4: the records
    uint32_t streamBase;  // word 40 (version 2) or word 4: the streamed data
    bool relocateStream;  // false while the first streamed part is still to be linked
    // A claim lasts for the whole load. Only records that hold references or counts are entered;
    // names, matrices and key arrays are range-checked but not claimed, so several records may
    // share them.
    uint32_t* claims;     // one bit per word
    const char* fault;
    uint32_t animOffset;  // the animation data buffer, 0 none
    // Null means that no animation data was loaded, which CheckPacked treats as a fault for an
    // entry that still refers to a record.
    uint32_t* records;    // its packed records' arena offsets, sorted
    uint32_t recordCount;
};

// Keeps the first fault, so a general message reported later by a caller can't hide the precise
// one. It returns false so that a check can report and leave in one statement.
bool Fail(Image& im, const char* fault) {
    if (!im.fault) im.fault = fault;
    return false;
}

// Reads the slot's raw 32 bits, since before relocation the slot holds a value from the file (an
// old address or an index) and not yet a usable reference.
uint32_t StoredWord(const void* slot) {
    uint32_t word;
    memcpy(&word, slot, 4);
    return word;
}

// Claims [offset, offset + bytes) for one record; false when it overlaps a claimed one.
bool Claim(Image& im, uint32_t offset, uint64_t bytes, const char* what) {
    // The range is widened to whole words: the 80-byte header at offset 0 takes words 0 to 19.
    // Zero bytes at an aligned offset give first == last and claim nothing, so empty arrays pass.
    // The caller must have checked the range against the image size, because the map has no bits
    // for anything beyond it.
    const uint64_t first = offset / 4, last = (offset + bytes + 3) / 4;
    for (uint64_t w = first; w < last; ++w) {
        uint32_t& word = im.claims[w / 32];
        const uint32_t bit = 1u << (w % 32);
        if (word & bit) return Fail(im, what);
        word |= bit;
    }
    return true;
}

// Relocates one reference slot of a target of bytes (aligned to align) against a saved base: the
// target must lie whole inside the image. Null stays null.
template <class T>
bool Relocate(Image& im, ZePtr32<T>* slot, uint32_t savedBase, uint64_t bytes, uint32_t align, const char* what,
              uint32_t* fileOffset = nullptr) {
    const uint32_t stored = StoredWord(slot);
    if (fileOffset) *fileOffset = 0;
    if (stored == 0) return true;
    // Unsigned subtraction turns the stored address into a position in the image. With a saved
    // base of 0x1000, a stored 0x1050 gives 0x50, the first byte behind the header. A stored value
    // below the base wraps round to a large number, which the range test is there to catch.
    const uint32_t offset = stored - savedBase;
    // The sum is made in 64 bits so that a large count can't wrap it back into range. Targets
    // inside the header are refused as well, because the header's fields are rewritten at the end
    // of the load.
    if (offset % align || uint64_t(offset) + bytes > im.size || offset < sizeof(ZeGCutDef)) return Fail(im, what);
    *slot = ZePtr32<T>::FromOffset(im.arenaOffset + offset);
    if (fileOffset) *fileOffset = offset;
    return true;
}

// A record slot: relocated, and the record claimed.
template <class T>
bool RelocateRecord(Image& im, ZePtr32<T>* slot, uint64_t bytes, const char* what) {
    // The claim also makes a second reference to the same record fail, which keeps the references
    // inside that record from being relocated twice. Callers read a record's fields only after
    // this has returned true.
    uint32_t offset = 0;
    if (!Relocate(im, slot, im.savedBase, bytes, 4, what, &offset)) return false;
    return !*slot || Claim(im, offset, bytes, what);
}

// A name: it must end inside the image.
bool RelocateName(Image& im, ZePtr32<char>* slot, const char* what) {
    uint32_t offset = 0;
    if (!Relocate(im, slot, im.savedBase, 1, 1, what, &offset)) return false;
    if (!*slot) return true;
    // The search for the terminator stops at the end of the image, so a string that runs off the
    // end is a fault. Names are not claimed, which lets entries share one string.
    if (!memchr(im.base + offset, 0, im.size - offset)) return Fail(im, what);
    return true;
}

bool RelocateKeys(Image& im, ZePtr32<ZeGCutKeyedByte>* slot, const char* what) {
    if (!RelocateRecord(im, slot, sizeof(ZeGCutKeyedByte), what)) return false;
    ZeGCutKeyedByte* keys = slot->get();
    if (!keys) return true;
    // The count must be checked before it is widened: a negative value would become a huge
    // unsigned size. A count of 5 needs 20 bytes of times and 5 bytes of values. A count of 0 may
    // leave both arrays null.
    if (keys->count < 0) return Fail(im, what);
    if (!Relocate(im, &keys->times, im.savedBase, uint64_t(keys->count) * 4, 4, what)) return false;
    if (!Relocate(im, &keys->values, im.savedBase, uint64_t(keys->count), 1, what)) return false;
    if (keys->count > 0 && (!keys->times || !keys->values)) return Fail(im, what);
    return true;
}

// A reference into the streamed data: null while the first part is still to be linked (that part
// brings its own), else relocated with the streamed data's base.
template <class T>
bool RelocateStream(Image& im, ZePtr32<T>* slot, uint64_t bytes, const char* what) {
    if (!im.relocateStream) {
        *slot = nullptr;
        return true;
    }
    // The size passed here covers only the fixed part of the target. Whether it is a complete
    // animation record is settled later by CheckPacked, once the animation data has been
    // relocated.
    return Relocate(im, slot, im.streamBase, bytes, 4, what);
}

// A packed record an entry refers to must be one of the buffer's records with at least the channels
// its entry reads.
bool CheckPacked(Image& im, const ZePtr32<ZeAnimPacked>& slot, int channels, const char* what) {
    if (!slot) return true;
    // The list holds arena offsets, the same form a relocated slot has, so the two compare
    // directly. An offset that lies in the buffer but doesn't start one of its records is refused.
    if (!im.records || !std::binary_search(im.records, im.records + im.recordCount, slot.offset()))
        return Fail(im, what);
    const ZeAnimPacked* packed = slot.get();
    if (packed->jointCount < 1 || packed->channelCount < channels) return Fail(im, what);
    return true;
}

// Entry locators: the carried locator (an index in the file) becomes that entry, and with it the
// first attached locator; count attached locators must exist from there.
template <class Entry>
bool ResolveLocator(Image& im, Entry* entry, const ZeGCutLocSys* locators, const char* what) {
    // The slot is read as an index here and overwritten with a reference below, so this must run
    // exactly once per entry, and after LoadLocators has relocated the locator array.
    const uint32_t index = StoredWord(&entry->locator);
    const int count = locators ? locators->count : 0;
    if (index >= ZE_GCUT_NONE) {
        entry->locator = nullptr;
        entry->firstLocator = ZE_GCUT_NONE;
        return true;
    }
    // A locator count of 0 still stands for the one carried locator. With index 3 and a count of
    // 2, locators 3 and 4 are needed, so a system of 5 passes and one of 4 fails. The attach step
    // in instZeGCutCreate counts the same way and relies on this check.
    const int attached = entry->locatorCount > 0 ? entry->locatorCount : 1;
    if (int(index) + attached > count) return Fail(im, what);
    entry->locator = locators->entries.get() + index;
    entry->firstLocator = static_cast<uint8_t>(index);
    return true;
}

bool LoadCameras(Image& im, ZeGCutDef* def) {
    if (!RelocateRecord(im, &def->cameras, sizeof(ZeGCutCamSys), "camera system")) return false;
    ZeGCutCamSys* sys = def->cameras.get();
    if (!sys) return true;
    if (sys->count > 255) return Fail(im, "camera count");
    if (!RelocateRecord(im, &sys->cameras, uint64_t(sys->count) * sizeof(ZeGCutCamera), "cameras")) return false;
    if (sys->count && !sys->cameras) return Fail(im, "cameras");
    if (!RelocateKeys(im, &sys->cuts, "camera cuts")) return false;
    // -1 and ZE_GCUT_NONE are let through unchanged; other values must be the index of an existing
    // camera.
    if (sys->start != -1 && sys->start != ZE_GCUT_NONE && (sys->start < 0 || uint32_t(sys->start) >= sys->count))
        return Fail(im, "start camera");
    if (!RelocateRecord(im, &sys->blends, sizeof(ZeGCutBlendTable), "blend table")) return false;
    if (ZeGCutBlendTable* table = sys->blends.get()) {
        // The table is variable in length: its events start 4 bytes in, behind the count. It is
        // therefore claimed in two steps, first the part that holds the count, then the events. A
        // table at offset 400 with 3 events of 16 bytes ends at 452, which must not exceed the
        // image size.
        const uint32_t at = sys->blends.offset() - im.arenaOffset;
        if (table->count < 0 || at + 4 + uint64_t(table->count) * sizeof(ZeGCutBlendEvent) > im.size)
            return Fail(im, "blend table");
        if (!Claim(im, at + 4, uint64_t(table->count) * sizeof(ZeGCutBlendEvent), "blend table")) return false;
        // instZeGCutCreate turns the source index into a matrix address without testing it again,
        // so an event with an index out of range has to be stopped here. With no cameras, even
        // index 0 fails.
        const ZeGCutBlendEvent* events = ZeGCutBlendEvents(table);
        for (int i = 0; i < table->count; ++i)
            if (events[i].source < 0 || uint32_t(events[i].source) >= sys->count || events[i].camera >= sys->count ||
                !std::isfinite(events[i].start) || !std::isfinite(events[i].duration))
                return Fail(im, "blend event");
    }
    return RelocateStream(im, &sys->anims, sizeof(ZeAnimDataHeader), "animation set");
}

bool LoadLocators(Image& im, ZeGCutDef* def) {
    if (!RelocateRecord(im, &def->locators, sizeof(ZeGCutLocSys), "locator system")) return false;
    ZeGCutLocSys* sys = def->locators.get();
    if (!sys) return true;
    if (!RelocateRecord(im, &sys->entries, uint64_t(sys->count) * sizeof(ZeGCutLocEntry), "locators")) return false;
    if (!RelocateRecord(im, &sys->types, uint64_t(sys->typeCount) * sizeof(ZeGCutLocType), "locator types"))
        return false;
    // A null array is accepted only together with a count of 0, which lets the loops here and in
    // the later steps index the arrays without a null test.
    if ((sys->count && !sys->entries) || (sys->typeCount && !sys->types)) return Fail(im, "locators");
    for (int i = 0; i < sys->typeCount; ++i) {
        ZeGCutLocType& type = sys->types.get()[i];
        if (!RelocateName(im, &type.name, "locator type name")) return false;
        // The value stored in the file is dropped; -1 means unbound until ZeGCutFixUp resolves the
        // name.
        type.bound = -1;
    }
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutLocEntry& entry = sys->entries.get()[i];
        if (!Relocate(im, &entry.offset, im.savedBase, sizeof(ZeMtx), 4, "locator offset")) return false;
        if (!RelocateStream(im, &entry.anim, sizeof(ZeAnimPacked), "locator animation")) return false;
        if (entry.type >= sys->typeCount) return Fail(im, "locator type");
        if (entry.direction < 0 || entry.direction > 8) return Fail(im, "locator direction");
    }
    return true;
}

bool LoadRigid(Image& im, ZeGCutDef* def) {
    if (!RelocateRecord(im, &def->rigid, sizeof(ZeGCutRigidSys), "rigid system")) return false;
    ZeGCutRigidSys* sys = def->rigid.get();
    if (!sys) return true;
    if (!RelocateRecord(im, &sys->entries, uint64_t(sys->count) * sizeof(ZeGCutRigidEntry), "rigid entries"))
        return false;
    if (sys->count && !sys->entries) return Fail(im, "rigid entries");
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutRigidEntry& entry = sys->entries.get()[i];
        if (!RelocateName(im, &entry.name, "rigid name")) return false;
        // These fields belong to the running game, so what the file holds in them is discarded.
        // The flag matters most: RigidFixUp skips an entry marked bound, and a stale mark would
        // leave it with a null scene and special for good.
        entry.scene = nullptr;
        entry.special = nullptr;
        entry.flags &= ~ZE_GCUTRIGID_BOUND;
        if (!RelocateStream(im, &entry.anim, sizeof(ZeAnimPacked), "rigid animation")) return false;
        if (!RelocateKeys(im, &entry.visibility, "rigid visibility")) return false;
        if (!ResolveLocator(im, &entry, def->locators.get(), "rigid locator")) return false;
    }
    return true;
}

bool LoadCharacters(Image& im, ZeGCutDef* def) {
    if (!RelocateRecord(im, &def->characters, sizeof(ZeGCutCharSys), "character system")) return false;
    ZeGCutCharSys* sys = def->characters.get();
    if (!sys) return true;
    if (!RelocateRecord(im, &sys->entries, uint64_t(sys->count) * sizeof(ZeGCutCharEntry), "character entries"))
        return false;
    if (sys->count && !sys->entries) return Fail(im, "character entries");
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutCharEntry& entry = sys->entries.get()[i];
        if (!RelocateName(im, &entry.name, "character name")) return false;
        entry.character = nullptr;
        // instZeGCutCreate chooses between the hook and the plain character pointer by this flag,
        // so it must start clear and be set again by a binding made in this run.
        entry.flags &= ~ZE_GCUTCHAR_GAME_BOUND;
        if (!RelocateStream(im, &entry.anim, sizeof(ZeAnimPacked), "character animation")) return false;
        if (!ResolveLocator(im, &entry, def->locators.get(), "character locator")) return false;
    }
    return true;
}

bool LoadTriggers(Image& im, ZeGCutDef* def) {
    if (!RelocateRecord(im, &def->triggers, sizeof(ZeGCutTrigSys), "trigger system")) return false;
    ZeGCutTrigSys* sys = def->triggers.get();
    if (!sys) return true;
    // The count is signed; a negative one would turn into an enormous size in the 64-bit product
    // below.
    if (sys->count < 0) return Fail(im, "trigger count");
    if (!RelocateRecord(im, &sys->records, uint64_t(sys->count) * sizeof(ZeGCutTrigRecord), "triggers")) return false;
    if (sys->count && !sys->records) return Fail(im, "triggers");
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutTrigRecord& record = sys->records.get()[i];
        if (!RelocateName(im, &record.name, "trigger name")) return false;
        record.bound = -1;
    }
    return true;
}

// The animation data buffer: from the header the camera system names (or, without one, the first
// entry's record's buffer is not known, so entries then need the camera system's) to the end of the
// image. It is relocated by the animation code and its records listed for the entries' checks.
bool LoadAnimations(Image& im, ZeGCutDef* def) {
    ZeGCutCamSys* cameras = def->cameras.get();
    if (!cameras || !cameras->anims) return true;
    im.animOffset = cameras->anims.offset() - im.arenaOffset;
    // The claim runs from the header to the end of the image, so it fails if a record claimed
    // earlier lies in that stretch. This is why the step comes after the other systems have
    // loaded: the animation code rewrites these bytes and must not touch a record that has already
    // been checked.
    if (!Claim(im, im.animOffset, im.size - im.animOffset, "animation data")) return false;
    ZeAnimDataHeader* header = cameras->anims.get();
    if (!ZeAnimDataFixNew(static_cast<int>(im.size - im.animOffset), &header) || !header)
        return Fail(im, "animation data");
    const ZeAnimDataRoot* root = header->root.get();
    im.recordCount = root->count;
    // At least one element is allocated, so a buffer with no records still gets a list, and null
    // keeps its meaning of no animation data.
    im.records = static_cast<uint32_t*>(ZE_ALLOC(static_cast<int>(std::max<uint32_t>(1, im.recordCount) * 4)));
    if (!im.records) return Fail(im, "animation records");
    // The references to the records follow the root directly. They are read after the animation
    // code has relocated them, then sorted because CheckPacked uses a binary search.
    for (uint32_t i = 0; i < im.recordCount; ++i)
        im.records[i] = reinterpret_cast<const ZePtr32<ZeAnimPacked>*>(root + 1)[i].offset();
    std::sort(im.records, im.records + im.recordCount);
    return true;
}

// Runs after LoadAnimations, whose record list it needs. While the first streamed part is pending,
// the entries' references are null and pass CheckPacked, and the cameras are skipped.
bool CheckAnimationUse(Image& im, ZeGCutDef* def) {
    if (ZeGCutCamSys* sys = def->cameras.get()) {
        for (uint32_t i = 0; i < sys->count; ++i) {
            ZeGCutCamera& camera = sys->cameras.get()[i];
            if (!(camera.flags & ZE_GCUTCAM_ANIMATED) || camera.anim < 0) continue;
            if (!im.relocateStream) continue;  // the first part brings the animations
            // Without animation data recordCount is 0, so an animated camera fails here before the
            // null set is followed below.
            if (uint32_t(camera.anim) >= im.recordCount) return Fail(im, "camera animation");
            // A camera names its animation by position in the root's own table. The sorted list
            // can't serve for this, since sorting may have changed the order.
            const ZeAnimPacked* packed =
                reinterpret_cast<const ZePtr32<ZeAnimPacked>*>(sys->anims->root.get() + 1)[camera.anim].get();
            if (packed->jointCount < 1 || packed->channelCount < ZE_GCUT_CHANNELS_MATRIX)
                return Fail(im, "camera animation");
        }
    }
    if (ZeGCutRigidSys* sys = def->rigid.get())
        for (int i = 0; i < sys->count; ++i)
            if (!CheckPacked(im, sys->entries.get()[i].anim, ZE_GCUT_CHANNELS_MATRIX, "rigid animation")) return false;
    if (ZeGCutCharSys* sys = def->characters.get())
        for (int i = 0; i < sys->count; ++i)
            if (!CheckPacked(im, sys->entries.get()[i].anim, ZE_GCUT_CHANNELS_CHARACTER, "character animation"))
                return false;
    if (ZeGCutLocSys* sys = def->locators.get())
        for (int i = 0; i < sys->count; ++i)
            if (!CheckPacked(im, sys->entries.get()[i].anim, ZE_GCUT_CHANNELS_LOCATOR, "locator animation"))
                return false;
    return true;
}

// Checks and relocates the image at base (size bytes). The header's words 4 and 40 become the deltas.
const char* Relocate(uint8_t* base, uint32_t size, const char* name) {
    ZeGCutDef* def = reinterpret_cast<ZeGCutDef*>(base);
    Image im{};
    im.base = base;
    im.size = size;
    im.arenaOffset = ZeArenaOffsetOf(base);
    // Both saved bases are taken before anything is changed, because the header words that hold
    // them are overwritten with the deltas at the end.
    im.savedBase = def->base;
    const bool v2 = def->version == ZE_GCUT_VERSION_STREAMED;
    im.streamBase = v2 ? def->base2 : def->base;
    im.relocateStream = !(v2 && (def->flags & ZE_GCUTDEF_LINK_PENDING));
    // One bit per word of the image, rounded up to whole 32-bit groups, plus one group to spare.
    // The spare is needed when the size isn't a multiple of 4: an image of 131 bytes has size / 4
    // = 32, which fills one group, but a claim up to its end also marks word 32, in the second
    // group.
    im.claims = static_cast<uint32_t*>(ZE_ALLOC(static_cast<int>((size / 4 + 31) / 32 * 4 + 4)));
    if (!im.claims) return "claim map";
    memset(im.claims, 0, (size / 4 + 31) / 32 * 4 + 4);
    // The length must be at least 1 because a new instance starts at time 1. The isfinite test
    // rejects an infinite length, which the comparison alone would let through.
    bool ok = Claim(im, 0, sizeof(ZeGCutDef), "header") && std::isfinite(def->length) && def->length >= 1.0f;
    if (!ok) Fail(im, "length");
    // The order matters. Rigid and character entries resolve their locator index against the
    // locator system, so that one loads before them; the animation data comes last because it
    // claims the rest of the image.
    ok = ok && LoadCameras(im, def) && LoadLocators(im, def) && LoadRigid(im, def) && LoadCharacters(im, def) &&
         LoadTriggers(im, def);
    ok = ok && Relocate(im, &def->box, im.savedBase, 6 * sizeof(float), 4, "box");
    ok = ok && LoadAnimations(im, def) && CheckAnimationUse(im, def);
    // Both work lists are released before the result is looked at, so the failing path frees them
    // too.
    if (im.records) ZE_FREE(im.records);
    ZE_FREE(im.claims);
    if (!ok) return im.fault ? im.fault : "image";
    // The delta is what must be added to an address in the file's terms to get an arena offset. An
    // image at arena offset 0x200000 with a saved base of 0x1000 gets 0x1FF000, and a stored
    // 0x1050 then becomes 0x200050. Wrap-around in the unsigned subtraction does no harm, as the
    // addition wraps back.
    def->base = im.arenaOffset - im.savedBase;
    if (v2) def->base2 = im.arenaOffset - im.streamBase;
    def->name = nullptr;
    def->bufferA = nullptr;
    def->bufferB = nullptr;
    def->scene = nullptr;
    def->triggerSource = nullptr;
    if (!v2) def->flags &= ~(ZE_GCUTDEF_STREAMED | ZE_GCUTDEF_LINK_PENDING);
    return nullptr;
}

// The start of the file's streamed data: the first non-null of the camera system's animation set and
// the first rigid and character entries' records; null when it has none.
uint8_t* FirstStreamedData(ZeGCutDef* def) {
    if (def->cameras && def->cameras->anims) return reinterpret_cast<uint8_t*>(def->cameras->anims.get());
    if (def->rigid && def->rigid->count && def->rigid->entries->anim)
        return reinterpret_cast<uint8_t*>(def->rigid->entries->anim.get());
    if (def->characters && def->characters->count && def->characters->entries->anim)
        return reinterpret_cast<uint8_t*>(def->characters->entries->anim.get());
    return nullptr;
}

// Rounds up to the next multiple of 16: 0x1001 becomes 0x1010, and 0x1010 stays as it is.
uint8_t* Align16(uint8_t* at) { return reinterpret_cast<uint8_t*>((uintptr_t(at) + 15) & ~uintptr_t(15)); }

}  // namespace

// The image must already lie at *fill rounded up to 16. On success *fill moves behind everything
// the cut-scene occupies: image, stream buffers and name. On failure it keeps its old value, but
// the image may be partly relocated by then, so it has to be read again before another try.
ZeGCutDef* ZeGCutLoadInPlace(const char* name, int size, uint8_t** fill, uint8_t* end, int noStream) {
    uint8_t* const saved = *fill;
    uint8_t* const base = Align16(saved);
    auto fail = [&](const char* format, auto... args) -> ZeGCutDef* {
        ZE_ERROR(format, args...);
        *fill = saved;
        return nullptr;
    };
    // The size is tested first, so that the header fields used below are known to lie in the
    // image. A negative size fails the same comparison.
    if (size < int(sizeof(ZeGCutDef)) || base + size > end || !ZeArenaContains(base, size))
        return fail("ZeGCutLoad - cutscene <%s> is truncated or does not fit", name);
    ZeGCutDef* def = reinterpret_cast<ZeGCutDef*>(base);
    if (def->version > ZE_GCUT_VERSION_STREAMED)
        return fail("Out of date version of cutscene <%s>, you have version <%d>", name, def->version);
    if (def->version < 1) return fail("ZeGCutLoad - cutscene <%s> has the unknown version <%d>", name, def->version);
    const bool v2 = def->version == ZE_GCUT_VERSION_STREAMED;
    const bool streamed = v2 && (def->flags & ZE_GCUTDEF_STREAMED);
    if (streamed && (def->chunkSize <= 0 || def->partCount > ZE_GCUT_PARTS_MAX || def->partCount < 1 ||
                     def->bufferOffset < 0 || def->bufferOffset >= size))
        return fail("ZeGCutLoad - cutscene <%s> has bad stream values", name);
    if (const char* fault = Relocate(base, static_cast<uint32_t>(size), name))
        return fail("ZeGCutLoad - cutscene <%s> is damaged (%s)", name, fault);
    uint8_t* cursor = base + size;
    if (streamed && !noStream) {
        // The buffers start at the file's streamed data, which buffer A then holds (it must fit there);
        // a file whose first part is still to link has none and places them behind itself.
        const uint64_t room = uint64_t(def->chunkSize) + ZE_GCUT_STREAM_SLACK;
        uint8_t* first = FirstStreamedData(def);
        // The place for buffer A is chosen in this order: the offset given in the header, the
        // file's first streamed data, or the aligned space behind the image.
        uint8_t* a = def->bufferOffset ? base + def->bufferOffset : first ? first : Align16(cursor);
        // The part of the image from a onwards must fit in buffer A. If it were longer, buffer B,
        // which starts at a + room, would lie over the end of the image and overwrite it.
        if (a < base || (a < cursor && uint64_t(cursor - a) > room))
            return fail("ZeGCutLoad - cutscene <%s>: its streamed data does not fit a stream buffer", name);
        if (uint64_t(end - a) < 2 * room) return fail("ZeGCutLoad - no room for the stream buffers of <%s>", name);
        def->bufferA = a;
        def->bufferB = a + room;
        cursor = a + 2 * room;
    } else if (!streamed) {
        // Reached when the file isn't streamed. A streamed file loaded with noStream takes neither
        // branch: it keeps its flag and its buffers stay null.
        std::atomic_ref<uint32_t>(def->flags).fetch_and(~ZE_GCUTDEF_STREAMED & ~ZE_GCUTDEF_LINK_PENDING);
    }
    if (v2) {
        // The copy lets the definition keep a name that doesn't depend on the caller's string. It
        // is placed behind the buffers, and its terminator is counted in the space needed. Version
        // 1 definitions keep the null name set by the relocation.
        const size_t length = strlen(name);
        if (uint64_t(end - cursor) < length + 1) return fail("ZeGCutLoad - no room for the name of <%s>", name);
        memcpy(cursor, name, length + 1);
        def->name = reinterpret_cast<char*>(cursor);
        cursor += length + 1;
    }
    *fill = cursor;
    return def;
}

ZeGCutDef* ZeGCutLoad(const char* name, uint8_t** fill, uint8_t* end, int noStream) {
    uint8_t* base = Align16(*fill);
    // The room is capped because the file loader takes an int, and is 0 when rounding up has
    // already reached the end. *fill isn't moved before ZeGCutLoadInPlace, which therefore
    // computes the same aligned base the data was read to.
    const int room = base < end ? static_cast<int>(std::min<int64_t>(end - base, INT32_MAX)) : 0;
    const int size = room > 0 ? ZeFileLoadBuffer(name, base, room) : 0;
    if (size <= 0) {
        ZE_ERROR("Could not read from cutscene <%s>, either file is not there or the buffer may be full", name);
        return nullptr;
    }
    return ZeGCutLoadInPlace(name, size, fill, end, noStream);
}

// ---------------------------------------------------------------------------------------------------
// Fix-up.

namespace {

void RigidFixUp(ZeGCutRigidSys* sys, ZeGScn* scene) {
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutRigidEntry& entry = sys->entries.get()[i];
        // Entries already bound are left alone. A second pass with another scene thus fills only
        // the gaps, and the first scene wins when both hold the name. An entry found only in the
        // second scene still leaves a trace message from the first pass.
        if (entry.flags & ZE_GCUTRIGID_BOUND) continue;
        ZeSpecial handle{};
        if (scene && entry.name && ZeSpecialFind(scene, &handle, entry.name.get(), 0)) {
            entry.flags |= ZE_GCUTRIGID_BOUND;
            entry.scene = scene;
            // The two kinds of special share this one untyped field. instZeGCutCreate tells them
            // apart by whether the entry's scene has newSpecials, so scene and special must be set
            // as a pair.
            entry.special = handle.objNew ? reinterpret_cast<uint8_t*>(handle.objNew.get())
                                          : reinterpret_cast<uint8_t*>(handle.obj.get());
        } else {
            ZE_TRACE("ZeGCutRigidSysFixUp: cannot fixup rigid object <%s> in cutscene",
                     entry.name ? entry.name.get() : "");
        }
    }
}

int LocatorTypeRow(const char* name) {
    // The table ends with a row whose name is null. Case is ignored, the first match gives the row
    // number, and an unset table gives -1.
    const ZeGCutLocTypeRow* rows = ZeGCutGameHooks.locatorTypes;
    for (int i = 0; rows && rows[i].name; ++i)
        if (strcasecmp(rows[i].name, name) == 0) return i;
    return -1;
}

}  // namespace

// May be called again on the same definition: bound rigid entries are kept, while locator types
// are resolved afresh, and triggers too if a source is given. It has to run before
// instZeGCutCreate, which leaves out rigid entries that aren't bound.
void ZeGCutFixUp(ZeGCutDef* def, ZeGScn* scene, ZeGScn* scene2, const uint8_t* triggerSource, int triggerCount) {
    if (!def) return;
    if (def->version == ZE_GCUT_VERSION_STREAMED) {
        def->scene = scene;
        def->triggerSource = const_cast<uint8_t*>(triggerSource);
    }
    if (ZeGCutRigidSys* sys = def->rigid.get()) {
        RigidFixUp(sys, scene);
        if (scene2) RigidFixUp(sys, scene2);
    }
    if (def->characters && ZeGCutGameHooks.characterBind) ZeGCutGameHooks.characterBind(def);
    if (ZeGCutLocSys* sys = def->locators.get()) {
        for (int i = 0; i < sys->typeCount; ++i) {
            ZeGCutLocType& type = sys->types.get()[i];
            const char* name = type.name ? type.name.get() : "";
            // The three sources are tried in order and a later one can replace an earlier result.
            // If the debris search gives 4 and the type also has the game flag, the row search
            // overwrites the 4 even with -1. The lookup hook differs: its -1 leaves the earlier
            // result in place.
            type.bound = -1;
            if (type.flags & ZE_GCUTLOCTYPE_DEBRIS) type.bound = static_cast<int16_t>(ZeGCutDebrisFind(name));
            if (type.flags & ZE_GCUTLOCTYPE_GAME) type.bound = static_cast<int16_t>(LocatorTypeRow(name));
            if ((type.flags & ZE_GCUTLOCTYPE_LOOKUP) && ZeGCutGameHooks.locatorLookup) {
                const int answer = ZeGCutGameHooks.locatorLookup(name);
                if (answer != -1) {
                    type.bound = static_cast<int16_t>(answer);
                    std::atomic_ref<uint32_t>(def->flags).fetch_or(ZE_GCUTDEF_GAME_LOOKUP);
                }
            }
            if (type.bound == -1) ZE_TRACE("ZeGCutLocatorSysFixUp: cannot fixup locator <%s> in cutscene", name);
        }
    }
    // Without a trigger source the records are left as they are, which after a fresh load means
    // -1.
    if (ZeGCutTrigSys* sys = def->triggers.get(); sys && triggerSource) {
        for (int i = 0; i < sys->count; ++i) {
            ZeGCutTrigRecord& record = sys->records.get()[i];
            const char* name = record.name ? record.name.get() : "";
            record.bound = -1;
            // The source is an array of fixed-size records, each beginning with its name; record k
            // starts k record sizes in. The search ends at the first match. Limiting the
            // comparison to the record size keeps it inside the record when the name fills it
            // without a terminator.
            for (int k = 0; k < triggerCount && record.bound < 0; ++k) {
                const char* candidate =
                    reinterpret_cast<const char*>(triggerSource + k * ZE_GCUT_TRIGGER_SOURCE_RECORD);
                if (strncmp(candidate, name, ZE_GCUT_TRIGGER_SOURCE_RECORD) == 0)
                    record.bound = static_cast<int16_t>(k);
            }
            if (record.bound < 0) ZE_ERROR("ZeGCutTriggerSysFixUp: Unable to find trigger <%s>", name);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Creation.

namespace {

// A state block in the level buffer: 16-aligned, a header word pointing at the array, then the array.
template <class T>
T* StateBlock(uint8_t** cursor, uint8_t* end, int count, bool* ok) {
    // With the cursor at 0x1004 and 3 elements of 8 bytes, the block starts at 0x1010, the array
    // at 0x1020, and the cursor ends at 0x1038; the next block then starts at 0x1040. A count of 0
    // still yields a block and a non-null array pointer.
    uint8_t* at = Align16(*cursor);
    const uint64_t bytes = 16 + uint64_t(count > 0 ? count : 0) * sizeof(T);
    // On failure ok is cleared and never set back here, so a caller can ask for several blocks in
    // a row and test once at the end.
    if (at > end || uint64_t(end - at) < bytes) {
        *ok = false;
        return nullptr;
    }
    T* array = reinterpret_cast<T*>(at + 16);
    *reinterpret_cast<T**>(at) = array;
    for (int i = 0; i < count; ++i) new (array + i) T{};
    *cursor = at + bytes;
    return array;
}

}  // namespace

int instZeGCutCreate(ZeGCutDef* def, ZeGCutInstance* instance, const char* name, ZeGScn* rigidOverride,
                     const uint8_t* triggerSource, uint8_t** fill, uint8_t* end) {
    if (!def || !instance || !fill) return 0;
    uint8_t* const saved = *fill;
    bool ok = true;
    ZeGCutCamSys* cameras = def->cameras.get();
    ZeGCutRigidSys* rigid = def->rigid.get();
    ZeGCutCharSys* characters = def->characters.get();
    ZeGCutLocSys* locators = def->locators.get();
    ZeGCutTrigSys* triggers = def->triggers.get();
    const int eventCount = cameras && cameras->blends ? cameras->blends->count : 0;

    // All state is allocated before the instance is touched. If space runs out, *fill is put back
    // and the instance keeps its previous contents.
    ZeGCutCamState* camera = cameras ? StateBlock<ZeGCutCamState>(fill, end, 1, &ok) : nullptr;
    ZeGCutBlendState* events = cameras ? StateBlock<ZeGCutBlendState>(fill, end, eventCount, &ok) : nullptr;
    uint32_t* perCamera = cameras ? StateBlock<uint32_t>(fill, end, static_cast<int>(cameras->count), &ok) : nullptr;
    ZeGCutRigidState* rigidStates = rigid ? StateBlock<ZeGCutRigidState>(fill, end, rigid->count, &ok) : nullptr;
    ZeGCutCharState* charStates = characters ? StateBlock<ZeGCutCharState>(fill, end, characters->count, &ok) : nullptr;
    ZeGCutLocState* locStates = locators ? StateBlock<ZeGCutLocState>(fill, end, locators->count, &ok) : nullptr;
    ZeGCutTrigState* trigStates =
        triggers && triggerSource ? StateBlock<ZeGCutTrigState>(fill, end, triggers->count, &ok) : nullptr;
    if (!ok) {
        ZE_ERROR("Out of buffer space fixing up cutscene.");
        *fill = saved;
        return 0;
    }

    // A copy made again from scratch.
    ZeGCutInstanceUnlink(instance);
    instance->~ZeGCutInstance();
    new (instance) ZeGCutInstance{};
    instance->def = def;
    if (name) {
        strncpy(instance->name, name, ZE_GCUT_NAME_SIZE - 1);
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand and longer names are cut.
        instance->name[ZE_GCUT_NAME_SIZE - 1] = 0;
    }
    ZeMtxIdentity(&instance->placement);
    instance->rate = 1.0f;
    instance->time = instance->previousTime = 1.0f;
    instance->musicA = instance->musicB = -1;
    // The box is six floats, the minimum corner and then the maximum. The centre is the midpoint
    // on each axis: 2 and 8 give 5. Without a box the three vectors keep their initial values.
    if (const float* box = def->box.get()) {
        instance->triggerMin = {box[0], box[1], box[2]};
        instance->triggerMax = {box[3], box[4], box[5]};
        instance->centre = {(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f};
    }
    if (camera) {
        camera->events = events;
        camera->cameras = perCamera;
        camera->eventCount = eventCount;
        const ZeGCutBlendEvent* stored = eventCount ? ZeGCutBlendEvents(cameras->blends.get()) : nullptr;
        for (int i = 0; i < eventCount; ++i) {
            // This points into the definition's camera record and isn't a copy, so the definition
            // must stay in memory as long as the instance uses its blends.
            events[i].source = &cameras->cameras.get()[stored[i].source].matrix;
            events[i].start = stored[i].start;
            events[i].duration = stored[i].duration;
            events[i].camera = stored[i].camera;
        }
        instance->camera = camera;
    }
    if (rigid) {
        instance->rigid = rigidStates;
        for (int i = 0; i < rigid->count; ++i) {
            ZeGCutRigidEntry& entry = rigid->entries.get()[i];
            ZeGCutRigidState& state = rigidStates[i];
            if (!(entry.flags & ZE_GCUTRIGID_BOUND)) {
                ZE_TRACE("instZeCGutRigidSysCreate: cannot reference rigid object <%s>, object was not fixed up",
                         entry.name ? entry.name.get() : "");
                // The state stays as StateBlock initialised it, so its index still matches the
                // entry's.
                continue;
            }
            ZeGScn* scene = entry.scene.get();
            uint8_t* special = entry.special.get();
            // A copy can play on another scene's objects. They are matched by position, not by
            // name: record 7 of the bound scene becomes record 7 of the override, or null if the
            // override has fewer than 8. This relies on both scenes listing their specials in the
            // same order.
            if (rigidOverride && rigidOverride != scene) {
                // The record with the same index in the override's arrays.
                if (scene->newSpecials && rigidOverride->newSpecials) {
                    const ZeSpecialObjNew* from =
                        reinterpret_cast<ZeSpecialSetNew*>(scene->newSpecials.get())->records.get();
                    ZeSpecialSetNew* to = reinterpret_cast<ZeSpecialSetNew*>(rigidOverride->newSpecials.get());
                    const int64_t index = reinterpret_cast<const ZeSpecialObjNew*>(special) - from;
                    special = index >= 0 && index < to->count ? reinterpret_cast<uint8_t*>(to->records.get() + index)
                                                              : nullptr;
                } else if (!scene->newSpecials && !rigidOverride->newSpecials) {
                    const int64_t index = reinterpret_cast<const ZeSpecialObj*>(special) - scene->specials.get();
                    special = index >= 0 && index < rigidOverride->specialCount
                                  ? reinterpret_cast<uint8_t*>(rigidOverride->specials.get() + index)
                                  : nullptr;
                } else {
                    // One scene has the new kind of records and the other doesn't, so an index in
                    // one says nothing about the other. The special is dropped, and the scene with
                    // it.
                    special = nullptr;
                }
                scene = special ? rigidOverride : nullptr;
            }
            state.scene = scene;
            // The scene tested is the one left after the override. An override is taken only when
            // both scenes have the same kind of records, so its kind also fits the special.
            if (scene && scene->newSpecials)
                state.specialNew = special;
            else
                state.special = special;
            if (entry.flags & ZE_GCUTRIGID_DRAWN) state.visible = entry.flags & ZE_GCUTRIGID_VISIBLE;
        }
    }
    if (characters) {
        instance->characters = charStates;
        for (int i = 0; i < characters->count; ++i) {
            ZeGCutCharEntry& entry = characters->entries.get()[i];
            ZeGCutCharState& state = charStates[i];
            state.clip = state.previous = ZE_GCUT_NONE;
            // For characters bound by the game, the hook fills in the state; without a hook the
            // object keeps its initial value.
            if (entry.flags & ZE_GCUTCHAR_GAME_BOUND) {
                if (ZeGCutGameHooks.characterStateBind) ZeGCutGameHooks.characterStateBind(&entry, &state);
            } else {
                state.object = entry.character.get();
            }
        }
    }
    if (locators) {
        instance->locators = locStates;
        for (int i = 0; i < locators->count; ++i) locStates[i].emitter = -1;
        auto attach = [&](const uint8_t first, const uint8_t count) {
            // Marks the locators carried by an entry: first 4 with a count of 3 marks 4, 5 and 6,
            // and a count of 0 marks just the first. The indices need no test here because
            // ResolveLocator checked the same range at load.
            for (int k = 0; first != ZE_GCUT_NONE && k < std::max<int>(count, 1); ++k)
                locStates[first + k].attached = 1;
        };
        for (int i = 0; rigid && i < rigid->count; ++i)
            attach(rigid->entries.get()[i].firstLocator, rigid->entries.get()[i].locatorCount);
        for (int i = 0; characters && i < characters->count; ++i)
            attach(characters->entries.get()[i].firstLocator, characters->entries.get()[i].locatorCount);
    }
    instance->triggers = trigStates;
    instance->streamA = def->bufferA.get();
    instance->streamB = def->bufferB.get();
    // When the file brought its first streamed part, buffer A already holds it, so the next part
    // goes to buffer B. The release store makes the fields written above visible to a thread that
    // reads the target with acquire order.
    if (std::atomic_ref<uint32_t>(def->flags).load(std::memory_order_acquire) & ZE_GCUTDEF_STREAMED)
        instance->streamTarget.store(instance->streamB, std::memory_order_release);
    // Comes last, after the definition, the state arrays and the stream buffers have been set on
    // the instance.
    ZeGCutSystemsReset(instance);
    return 1;
}
