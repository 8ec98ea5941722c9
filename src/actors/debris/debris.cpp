// Debris types and emitters: the tables and their set-up, emitter handles, allocation, phase and release,
// and the life cycle of particle blocks (pools, their events, the draw nodes that hold them).
#include "actors/debris/debris.h"

#include <cmath>
#include <cstring>

#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisemit.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zepool.h"
#include "engine/core/zerand.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "game/config/chartype.h"

// Sets up and runs the debris system's shared tables, all reached through this one global.
// DebrisSetupBuffers must run first: it carves the tables, lays out the block pools and turns
// debris on last. Creating an emitter takes a slot from the free list, fills it from its type and
// puts it on the emitter wheel; growing it takes blocks, each with a life-cycle event, and chains
// them on a draw node. On release the node and blocks stay behind as an orphan that keeps drawing
// until its events expire. Further down, emitters near the camera are gathered into kill volume
// tables and tested against characters.
DebrisTables DebrisSys;

namespace {

// Start value of both random words, randomBirths and randomTimes. They are separate words, so
// draws from one do not shift the sequence of the other.
constexpr uint32_t kRandomSeed = 6031769u;

// Builds the defaults of a type. Everything not set here stays zero from the value initialisation,
// which also pads the name after its four copied bytes.
DebrisType MakeTemplate() {
    DebrisType t{};
    memcpy(t.name, "null", 4);
    t.budget = 100;
    t.rate = 60;
    t.onTime = 1.0f;
    t.storedFloat = 40000.0f;
    t.cutOff = 25.0f;
    t.cameraCutOff = 0.5f;
    t.emitterVelocity = 1.0f;
    t.life = 1.0f;
    t.colour[0] = {0.0f, 64, 64, 64, 0};
    t.colour[1] = {1.0f, 0, 0, 0, 0};
    t.alpha[0] = {0.0f, 64.0f};
    t.alpha[1] = {1.0f, 0.0f};
    t.distortionX = t.distortionY = 0.125f;
    t.maxSize = 500.0f;
    t.width[0] = {0.0f, 500.0f};
    t.width[1] = {1.0f, 500.0f};
    t.height[0] = {0.0f, 500.0f};
    t.height[1] = {1.0f, 500.0f};
    t.minRotation = -360.0f;
    t.maxRotation = 360.0f;
    // The second key of each of these envelopes sits at time 1, so that its two keys span the
    // whole range from 0 to 1 even where both values are zero.
    t.rotation[1].t = 1.0f;
    t.storedEnvelope[1].t = 1.0f;
    const DebrisKey block[2] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    memcpy(t.storedBlock, block, sizeof block);
    t.textureRect[2] = t.textureRect[3] = 256.0f;
    t.collision[1].t = 1.0f;
    // Both damage bits, 1 for the good side and 2 for the baddies, so the default hurts either.
    t.damageFlags = 3;
    t.repeatBox[0] = t.repeatBox[1] = t.repeatBox[2] = 1.0f;
    t.torusMajor = 1.0f;
    t.torusMinor = 0.1f;
    for (DebrisKey* envelope : {t.majorRadius, t.minorRadius1, t.minorRadius2}) envelope[1] = {1.0f, 1.0f};
    // Zero is a valid emitter index, so an empty slot has to be marked with -1. The sounds below
    // use the same mark.
    for (int16_t& slot : t.attached) slot = -1;
    for (DebrisSound& sound : t.sounds) sound.index = -1;
    return t;
}

// Takes an emitter out of its wheel slot's doubly linked list. A wheelSlot of -1 means not linked,
// which makes a second call harmless. Without a previous emitter it was the head, so the slot
// itself has to move on to the next one.
void WheelUnlink(DebrisEmitter* e) {
    if (e->wheelSlot < 0) return;
    if (e->previous)
        e->previous->next = e->next;
    else
        DebrisSys.emitterWheel[e->wheelSlot] = e->next;
    if (e->next) e->next->previous = e->previous;
    e->next = e->previous = nullptr;
    e->wheelSlot = -1;
}

// Takes the emitter off its type's attached slots.
void AttachedClear(DebrisEmitter* e, int index) {
    // The type is found through e->type, so this has to run before the emitter's type is set to 0.
    DebrisType* t = DebrisTypeGet(e->type);
    if (!t) return;
    for (int16_t& slot : t->attached)
        if (slot == index) slot = -1;
}

int EmitterIndex(const DebrisEmitter* e) { return static_cast<int>(e - DebrisSys.emitters); }

// The emitter's type, with its bit of the in-use mask kept in step (type 0 is a free emitter).
void EmitterTypeSet(DebrisEmitter* e, int type) {
    e->type = static_cast<int16_t>(type);
    const int index = EmitterIndex(e);
    const uint64_t bit = uint64_t(1) << (index & 63);
    // One bit per emitter in 64-bit words: index 70 is bit 6 of word 1. Writing e->type directly
    // would leave the mask out of step with the table.
    uint64_t& word = DebrisSys.emittersUsed[index / 64];
    word = type != 0 ? word | bit : word & ~bit;
}

// Rebuilds the block chain from the emitter's array, which holds the true order; the node's list
// mirrors it. It must run after each change to blocks or blockCount, or the node would go on
// holding blocks the emitter no longer has.
void ChainLink(DebrisEmitter* e) {
    for (int i = 0; i < e->blockCount; ++i) e->blocks[i]->next = i + 1 < e->blockCount ? e->blocks[i + 1] : nullptr;
    if (e->node) e->node->first = e->blockCount ? e->blocks[0] : nullptr;
}

// Stamps the same birth and age rate into all slots of a block. The taken and free marks are both
// written this way, so no slot keeps a particle from the block's previous use.
void MarkSlots(DebrisBlock* block, float birth, float rate) {
    DebrisParticle* p = block->Slots();
    const int count = block->slotCount;
    // Four slots a step (blocks hold 32 or 12): a block is marked each time it is taken, which a new
    // emitter does with its first emission.
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        p[i].birth = birth, p[i].ageRate = rate;
        p[i + 1].birth = birth, p[i + 1].ageRate = rate;
        p[i + 2].birth = birth, p[i + 2].ageRate = rate;
        p[i + 3].birth = birth, p[i + 3].ageRate = rate;
    }
    for (; i < count; ++i) p[i].birth = birth, p[i].ageRate = rate;
}

}  // namespace

const DebrisType DebrisTypeTemplate = MakeTemplate();

// ---------------------------------------------------------------------------------------------------
// Set-up.

void DebrisTypePrepare(DebrisType* t) {
    // Makes a loaded type ready for use, once per load: a second run would divide the alpha by the
    // life again and shift the texture rectangle again. A zero divisor becomes 1 to keep the
    // division below defined.
    if (t->animDivisor == 0) t->animDivisor = 1;
    // Integer arithmetic throughout, so fractions are dropped: 4 frames with divisor 2 give 120,
    // with divisor 7 they give 34.
    const float rate = static_cast<float>(t->animFrames * 60 / t->animDivisor);
    uint32_t bits;
    memcpy(&bits, &rate, sizeof bits);
    // Packs two values into one float: the low 11 bits of the rate's mantissa are cleared and the
    // first frame's offset goes into the lowest 10. With animStart 3 and 4 frames the offset is (3
    // - 1) * 4 = 8, so 120.0 (0x42F00000) is stored as 0x42F00008. Whole rates below 8192 lose
    // nothing by the clearing.
    const uint32_t low = static_cast<uint32_t>((t->animStart - 1) * t->animFrames) & 1023u;
    bits = (bits & ~0x7FFu) | low;
    memcpy(&t->animRate, &bits, sizeof bits);
    // Turns the starting alpha into a value per second of life: 64 over a life of 2 seconds
    // becomes 32. A life of zero or less leaves it as it is.
    if (t->life > 0.0f) t->alpha[0].value /= t->life;
    for (float& value : t->textureRect) value += DEBRIS_TEXTURE_OFFSET;
}

// Makes a material that shares the page's texture but has its own blend mode. Returns null when
// there is no page or no material can be had, so callers must expect null entries in the materials
// table.
ZeMtl* DebrisMaterialMake(const ZeMtl* page, int blend) {
    if (!page) return nullptr;
    ZeEngineLockGuard lock;
    ZeMtl* m = ZeMtlNew(1);
    if (!m) return nullptr;
    ZeMtlCopyAttributes(m, page);
    // The new material names the same texture as the page, so it takes its own reference;
    // otherwise freeing one of them could drop the texture under the other.
    if (m->tid > 0) ZeTexAddRef(m->tid);
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = page->alpha;
    m->attrib.setAlpha(static_cast<uint32_t>(blend));
    ZeMtlRefresh(m);
    return m;
}

// Picks the shared material by render kind; kinds not named here draw with the additive one. The
// result is null when the particle page did not load.
ZeMtl* DebrisTypeMaterial(const DebrisType* t) {
    switch (t->renderKind) {
        case DEBRIS_ALPHA: return DebrisSys.materials[DEBRIS_MATERIAL_ALPHA];
        case DEBRIS_SUBTRACTIVE: return DebrisSys.materials[DEBRIS_MATERIAL_SUBTRACTIVE];
        case DEBRIS_GLASS: return DebrisSys.materials[DEBRIS_MATERIAL_GLASS];
        default: return DebrisSys.materials[DEBRIS_MATERIAL_ADDITIVE];
    }
}

// Lays the particle blocks out in the trash area and rebuilds the block pools, the event wheels
// and the free lists of events and nodes. The tables must be carved already, and blockCount must
// not exceed the count they were carved for. No emitter may still hold a block or node, since all
// of them are rewritten here.
void DebrisTrashableSetup(uint8_t** trashCursor, uint8_t* trashEnd, int blockCount) {
    DebrisTables& d = DebrisSys;
    // Rounds the start up to a multiple of 16: 0x1009 becomes 0x1010. If that passes the end, the
    // room counts as 0 and no block is laid out.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(*trashCursor) + 15u) & ~uintptr_t(15);
    const uintptr_t end = reinterpret_cast<uintptr_t>(trashEnd);
    const int64_t room = end > start ? static_cast<int64_t>(end - start) : 0;
    const int64_t need =
        int64_t(blockCount) * DEBRIS_BLOCK_BYTES + int64_t(DEBRIS_GLASS_BLOCKS) * DEBRIS_GLASS_BLOCK_BYTES;
    if (need > room)
        ZE_ERROR("DebrisTrashableSetup - trash buffer is too small by %d bytes", static_cast<int>(need - room));
    // Only the blocks that fit are laid out: ordinary ones first, then Glass.
    uint8_t* at = reinterpret_cast<uint8_t*>(start);
    int64_t left = room;
    // Places up to count blocks one after another and fills the full list and the free list alike.
    // It stops at the first block that does not fit; the rest of the full list is set to null, and
    // the free count covers just the blocks laid out.
    auto layOut = [&](DebrisBlock** list, DebrisBlock** freeList, int count, int slots, int bytes, int* laidOut) {
        int n = 0;
        for (; n < count && left >= bytes; ++n, at += bytes, left -= bytes) {
            DebrisBlock* block = reinterpret_cast<DebrisBlock*>(at);
            *block = DebrisBlock{};
            block->slotCount = static_cast<int16_t>(slots);
            block->glass = slots == DEBRIS_GLASS_BLOCK_SLOTS;
            DebrisParticle* p = block->Slots();
            // Each slot starts with the free marks, the same state in which DebrisBlockReturn
            // leaves a block.
            for (int i = 0; i < slots; ++i) p[i] = DebrisParticle{{0, 0, 0}, DEBRIS_FREE_BIRTH, {0, 0, 0}, DEBRIS_FREE_RATE};
            list[n] = freeList[n] = block;
        }
        for (int i = n; i < count; ++i) list[i] = nullptr;
        *laidOut = n;
    };
    layOut(d.blocks, d.freeBlocks, blockCount, DEBRIS_BLOCK_SLOTS, DEBRIS_BLOCK_BYTES, &d.blocksLaidOut);
    layOut(d.glassBlocks, d.freeGlassBlocks, DEBRIS_GLASS_BLOCKS, DEBRIS_GLASS_BLOCK_SLOTS, DEBRIS_GLASS_BLOCK_BYTES,
           &d.glassBlocksLaidOut);
    d.freeBlockCount = d.blocksLaidOut;
    d.freeGlassBlockCount = d.glassBlocksLaidOut;
    *trashCursor = at;

    for (DebrisEventWheel& wheel : d.eventWheels) wheel = DebrisEventWheel{};
    d.freeEvents = nullptr;
    // Built from the last entry down, so that the free list hands out events[0] first. A wheelSlot
    // of -1 marks an event that is on no wheel, which DebrisEventUnlink relies on.
    for (int i = d.eventCount - 1; i >= 0; --i) {
        d.events[i] = DebrisEvent{};
        d.events[i].wheelSlot = -1;
        d.events[i].next = d.freeEvents;
        d.freeEvents = &d.events[i];
    }
    d.eventsInUse = 0;
    d.freeNodes = nullptr;
    for (int i = d.nodeCount - 1; i >= 0; --i) {
        d.nodes[i] = DebrisDrawNode{};
        d.nodes[i].next = d.freeNodes;
        d.freeNodes = &d.nodes[i];
    }
    for (DebrisDrawNode*& list : d.drawLists) list = nullptr;
}

void DebrisSetupBuffers(uint8_t** cursor, uint8_t** trashCursor, uint8_t* trashEnd, const char* textureName,
                        int blockCount, int emitterCount, int typeCount) {
    DebrisTables& d = DebrisSys;
    // Stays 0 until the last line of the set-up, so each early return leaves debris switched off
    // and DebrisEmitterAlloc refuses.
    d.enabled = 0;
    if (blockCount <= 0) blockCount = DEBRIS_DEFAULT_BLOCKS;
    // Type 0 means a free emitter, so at least two types are needed. The upper limit is the range
    // of the int16 that holds an emitter's type.
    if (emitterCount <= 0 || emitterCount > DEBRIS_MAX_EMITTERS || typeCount <= 1 || typeCount > 32767) {
        ZE_ERROR("DebrisSetupBuffers - %d emitters and %d types cannot be set up", emitterCount, typeCount);
        return;
    }
    // A draw node is taken for an emitter that gets blocks, so one node per block is enough.
    // Events number twice the blocks: each taken block holds one for its whole use and the other
    // half stays free for further events.
    const int pooled = blockCount + DEBRIS_GLASS_BLOCKS;
    // The tables come from *cursor, which lies before the trash area's end: both end at trashEnd.
    uint8_t* end = trashEnd;
    auto carve = [&](size_t size, int align) { return ZeCarve(cursor, end, static_cast<int>(size), align); };
    const size_t rows = sizeof(int32_t[2]);
    void* parts[] = {
        d.events = static_cast<DebrisEvent*>(carve(sizeof(DebrisEvent) * pooled * 2, 8)),
        d.blocks = static_cast<DebrisBlock**>(carve(sizeof(DebrisBlock*) * blockCount, 8)),
        d.freeBlocks = static_cast<DebrisBlock**>(carve(sizeof(DebrisBlock*) * blockCount, 8)),
        d.glassBlocks = static_cast<DebrisBlock**>(carve(sizeof(DebrisBlock*) * DEBRIS_GLASS_BLOCKS, 8)),
        d.freeGlassBlocks = static_cast<DebrisBlock**>(carve(sizeof(DebrisBlock*) * DEBRIS_GLASS_BLOCKS, 8)),
        d.nodes = static_cast<DebrisDrawNode*>(carve(sizeof(DebrisDrawNode) * pooled, 8)),
        d.emitters = static_cast<DebrisEmitter*>(carve(sizeof(DebrisEmitter) * emitterCount, 16)),
        d.freeList = static_cast<int16_t*>(carve(sizeof(int16_t) * emitterCount, 2)),
        d.types = static_cast<DebrisType*>(carve(sizeof(DebrisType) * typeCount, 8)),
        d.typeList = static_cast<std::atomic<DebrisType*>*>(carve(sizeof(std::atomic<DebrisType*>) * typeCount, 8)),
        d.renderBlocks = static_cast<DebrisRenderBlock*>(carve(sizeof(DebrisRenderBlock) * typeCount, 16)),
        d.freeRenderBlocks = static_cast<DebrisRenderBlock**>(carve(sizeof(DebrisRenderBlock*) * typeCount, 8)),
        d.hitTests[0] = static_cast<int32_t(*)[2]>(carve(rows * emitterCount, 4)),
        d.hitTests[1] = static_cast<int32_t(*)[2]>(carve(rows * emitterCount, 4)),
        d.emitterMarks = static_cast<uint8_t*>(carve(size_t(emitterCount), 1)),
    };
    // The carving above does not stop at a failure; the results are checked together here. The
    // type list and count are cleared so that no lookup walks a half-made table.
    for (void* part : parts)
        if (!part) {
            ZE_ERROR("DebrisSetupBuffers - the debris tables do not fit; debris is off");
            d.typeList = nullptr;
            d.typeCount = 0;
            return;
        }
    d.blockCount = blockCount;
    d.emitterCount = emitterCount;
    d.typeCount = typeCount;
    d.eventCount = pooled * 2;
    d.nodeCount = pooled;

    memset(d.freeList, 0, sizeof(int16_t) * emitterCount);
    // All-zero emitters have type 0, which is free, and this agrees with the cleared in-use mask
    // on the next line.
    memset(static_cast<void*>(d.emitters), 0, sizeof(DebrisEmitter) * emitterCount);
    memset(d.emittersUsed, 0, sizeof d.emittersUsed);
    memset(static_cast<void*>(d.types), 0, sizeof(DebrisType) * typeCount);
    // The atomics are constructed in place because the carved memory holds no objects yet.
    for (int i = 0; i < typeCount; ++i) new (&d.typeList[i]) std::atomic<DebrisType*>(nullptr);
    for (int i = 0; i < emitterCount; ++i) {
        // Until the first DebrisKillVolumesRefresh each emitter has a row that counts for both
        // sides (mask 3). The torus table starts with no rows.
        d.hitTests[0][i][0] = d.hitTests[1][i][0] = i;
        d.hitTests[0][i][1] = d.hitTests[1][i][1] = 3;
    }
    d.hitTestRows = emitterCount;
    d.torusRows = 0;
    d.types[0] = DebrisTypeTemplate;
    d.typeList[0].store(&d.types[0], std::memory_order_release);

    // The particle page and the materials that copy it (null when the page does not load).
    d.pageMaterial = textureName ? ZeTexLoadPntMaterial(textureName, 1, 2, 256, 0, 3) : nullptr;
    d.pageTexture = d.pageMaterial ? d.pageMaterial->tid : 0;
    d.materials[DEBRIS_MATERIAL_ADDITIVE] = DebrisMaterialMake(d.pageMaterial, 2);
    d.materials[DEBRIS_MATERIAL_ALPHA] = DebrisMaterialMake(d.pageMaterial, 1);
    d.materials[DEBRIS_MATERIAL_SUBTRACTIVE] = DebrisMaterialMake(d.pageMaterial, 3);
    d.materials[DEBRIS_MATERIAL_GLASS] = DebrisMaterialMake(d.pageMaterial, 1);

    // Prepares the copy in the table; DebrisTypeTemplate itself stays unprepared, so a new type
    // copied from it can be prepared once in its turn.
    DebrisTypePrepare(&d.types[0]);
    for (int i = 0; i < typeCount; ++i) d.freeRenderBlocks[i] = &d.renderBlocks[typeCount - 1 - i];
    d.freeRenderBlockCount = typeCount;
    d.renderBlocksReported = 0;
    DebrisTrashableSetup(trashCursor, trashEnd, blockCount);
    for (int i = 0; i < emitterCount; ++i) {
        // The free list works as a stack with emittersInUse as its mark: entries from that mark on
        // are free slots. Starting in order, the first emitter made gets index 0.
        d.freeList[i] = static_cast<int16_t>(i);
        DebrisEmitter& e = d.emitters[i];
        // Generations start at 1, so a handle of 0 matches no emitter.
        e.generation = 1;
        e.wheelSlot = -1;
    }
    d.emittersInUse = 0;
    for (DebrisEmitter*& slot : d.emitterWheel) slot = nullptr;
    d.emitterWheelCurrent = 0;
    d.clocks[DEBRIS_GAME_CLOCK] = d.clocks[DEBRIS_FREE_CLOCK] = 0.0f;
    d.frameCounter = 0;
    d.randomBirths = d.randomTimes = kRandomSeed;
    DebrisCameraPosition = ZeCameraPosPtr();
    DebrisDrawReset();
    d.enabled = 1;
}

// ---------------------------------------------------------------------------------------------------
// Handles.

int32_t DebrisEmitterHandleOf(int index) {
    // A handle is the generation in the high half and the index in the low half: generation 1,
    // index 5 gives 0x10005. Generations stay within 1 to 32767, so the handles of set-up emitters
    // are positive.
    if (index < 0 || index >= DebrisSys.emitterCount) return DEBRIS_NO_EMITTER;
    return static_cast<int32_t>(DebrisSys.emitters[index].generation) << 16 | index;
}

// Turns a handle into its emitter, or null. A free slot fails on type 0, and a slot that was
// released and taken again fails on its generation, so an old handle cannot reach the new owner.
DebrisEmitter* DebrisEmitterGet(int32_t handle) {
    if (handle < 0 || handle == DEBRIS_PLACEMENT_WAITING) return nullptr;
    const int index = handle & 0xFFFF;
    if (index >= DebrisSys.emitterCount) return nullptr;
    DebrisEmitter* e = &DebrisSys.emitters[index];
    if (e->type == 0 || e->generation != (handle >> 16)) return nullptr;
    return e;
}

// ---------------------------------------------------------------------------------------------------
// The life cycle of blocks: pools, events and draw nodes.

DebrisEvent* DebrisEventTake() {
    // The link to the next free event has to be read before the reset wipes it. Returns null when
    // the free list is empty.
    DebrisEvent* e = DebrisSys.freeEvents;
    if (!e) return nullptr;
    DebrisSys.freeEvents = e->next;
    *e = DebrisEvent{};
    e->wheelSlot = -1;
    ++DebrisSys.eventsInUse;
    return e;
}

// Takes an event off the wheel it was put on, found through its stored clock and slot; an event on
// no wheel is left alone. The slot keeps both ends of its list, so removing the first or last
// event has to move that end.
void DebrisEventUnlink(DebrisEvent* e) {
    if (e->wheelSlot < 0) return;
    DebrisSlotList& list = DebrisSys.eventWheels[e->clock].slots[e->wheelSlot];
    if (e->previous)
        e->previous->next = e->next;
    else
        list.first = e->next;
    if (e->next)
        e->next->previous = e->previous;
    else
        list.last = e->previous;
    e->next = e->previous = nullptr;
    e->wheelSlot = -1;
}

void DebrisEventFree(DebrisEvent* e) {
    // Unlinking comes first because the free list uses the same next pointer; a linked event
    // pushed straight onto it would tear its wheel slot's list.
    DebrisEventUnlink(e);
    e->block = nullptr;
    e->emitter = nullptr;
    e->next = DebrisSys.freeEvents;
    DebrisSys.freeEvents = e;
    --DebrisSys.eventsInUse;
}

// Puts an event at the end of a slot's list, so events of one slot keep the order in which they
// were added. It unlinks the event first, so one already timed can simply be appended again with a
// new time and kind. slotsAhead counts from the clock's current slot, wraps past the last one and
// must not be negative.
void DebrisEventAppend(DebrisEvent* e, int clock, int slotsAhead, int frames, int kind) {
    DebrisEventUnlink(e);
    DebrisEventWheel& wheel = DebrisSys.eventWheels[clock];
    const int slot = (wheel.current + slotsAhead) % DEBRIS_WHEEL_SLOTS;
    DebrisSlotList& list = wheel.slots[slot];
    e->clock = static_cast<int16_t>(clock);
    e->wheelSlot = static_cast<int16_t>(slot);
    e->frames = frames;
    e->kind = kind;
    e->next = nullptr;
    e->previous = list.last;
    if (list.last)
        list.last->next = e;
    else
        list.first = e;
    list.last = e;
}

int DebrisBlocksAvailable(int glass, int count) {
    // The comparison is strict, so one block stays in the pool: with 4 free, a request for 3
    // passes and one for 4 does not.
    return count < (glass ? DebrisSys.freeGlassBlockCount : DebrisSys.freeBlockCount);
}

// Pops a block off its pool and ties a fresh event to it. Both the pool and the event list are
// tested before anything changes, so a null result leaves the tables as they were. The event is on
// no wheel yet, and the caller sets the block's node and chain.
DebrisBlock* DebrisBlockTake(int glass) {
    DebrisTables& d = DebrisSys;
    int& free = glass ? d.freeGlassBlockCount : d.freeBlockCount;
    if (free <= 0 || !d.freeEvents) return nullptr;
    DebrisBlock* block = (glass ? d.freeGlassBlocks : d.freeBlocks)[--free];
    block->event = DebrisEventTake();
    block->event->block = block;
    block->taken = 1;
    block->next = nullptr;
    block->node = nullptr;
    MarkSlots(block, DEBRIS_TAKEN_BIRTH, DEBRIS_TAKEN_RATE);
    return block;
}

void DebrisBlockReturn(DebrisBlock* block) {
    // Keeps a block from being pushed onto its free list twice, which would later hand it to two
    // owners. The block must already be out of its emitter's array and its node's chain, since
    // neither is touched here.
    if (!block->taken) return;
    DebrisTables& d = DebrisSys;
    if (block->event) DebrisEventFree(block->event);
    block->event = nullptr;
    block->taken = 0;
    block->next = nullptr;
    block->node = nullptr;
    // Bounce events of this use find the epoch changed and drop out.
    ++block->epoch;
    MarkSlots(block, DEBRIS_FREE_BIRTH, DEBRIS_FREE_RATE);
    if (block->glass)
        d.freeGlassBlocks[d.freeGlassBlockCount++] = block;
    else
        d.freeBlocks[d.freeBlockCount++] = block;
}

DebrisDrawNode* DebrisNodeTake() {
    DebrisDrawNode* n = DebrisSys.freeNodes;
    if (!n) return nullptr;
    DebrisSys.freeNodes = n->next;
    *n = DebrisDrawNode{};
    return n;
}

// Gives a node back to the free list. It leaves the draw list before the reset wipes its links.
// The blocks lose their node but keep their next pointers, and DebrisOrphansReturn relies on that
// to walk them afterwards.
void DebrisNodeFree(DebrisDrawNode* n) {
    DebrisDrawNodeUnlink(n);
    for (DebrisBlock* b = n->first; b; b = b->next)
        if (b->node == n) b->node = nullptr;
    *n = DebrisDrawNode{};
    n->next = DebrisSys.freeNodes;
    DebrisSys.freeNodes = n;
}

// Raises the emitter to blocksWanted blocks and returns 1, also when it has that many already. The
// pool is asked for the whole number first, so a shortage of blocks returns 0 with nothing added
// rather than part of the request.
int DebrisEmitterGrow(DebrisEmitter* e, const DebrisType* t, int blocksWanted) {
    const int glass = DebrisTypeIsGlass(t);
    const int added = blocksWanted - e->blockCount;
    if (added <= 0) return 1;
    if (blocksWanted > DEBRIS_EMITTER_BLOCKS || !DebrisBlocksAvailable(glass, added)) return 0;
    // The node comes with the first blocks and is kept for later growth. It carries the type
    // itself, so it can still be drawn once the emitter is gone.
    if (!e->node) {
        DebrisDrawNode* n = DebrisNodeTake();
        if (!n) return 0;
        n->type = DebrisTypeGet(e->type);
        n->emitter = e;
        n->priority = e->priority;
        e->node = n;
    }
    for (int i = 0; i < added; ++i) {
        DebrisBlock* block = DebrisBlockTake(glass);
        block->node = e->node;
        e->blocks[e->blockCount++] = block;
    }
    ChainLink(e);
    // A node without a head is on no draw list yet; one that has a head must not be inserted a
    // second time.
    if (!e->node->head) DebrisDrawNodeInsert(e->node, &DebrisSys.drawLists[DebrisTypeDrawList(t)]);
    return 1;
}

// Frames from a time in seconds, range-checked before the conversion.
int DebrisFrames(float seconds) {
    const float frames = seconds * 60.0f;
    // Written as a negated comparison so that a NaN gives 0 as well, along with zero and negative
    // times. 1.5 seconds give 90 frames.
    if (!(frames > 0.0f)) return 0;
    return frames < 2.0e9f ? static_cast<int>(frames) : 2000000000;
}

int DebrisBlockLifeFrames(const DebrisType* t) {
    // The last ghost trails the particle by the number of ghosts times their separation, so a
    // block must outlast the life by that much: 2 ghosts 0.25 seconds apart and a life of 1 second
    // give 1.5 seconds, 90 frames.
    return DebrisFrames(static_cast<float>(DebrisTypeGhosts(t)) * t->ghostSeparation + t->life);
}

// Turns the emitter's node and blocks into an orphan that lives on without it. The emitter must
// still have its type, since clock and life come from it, so this goes before DebrisEmitterFree.
// Afterwards the emitter holds no blocks and no node.
void DebrisEmitterLetBlocksGo(DebrisEmitter* e) {
    DebrisDrawNode* n = e->node;
    const DebrisType* t = DebrisTypeGet(e->type);
    if (n) {
        n->emitter = nullptr;
        // The node takes its own copy of the orientation, because the emitter's slot may be given
        // to another emitter while the orphan still shows.
        n->orientation = e->orientation;
        const int glass = e->blockCount && e->blocks[0]->glass;
        const int clock = t ? DebrisTypeClock(t) : DEBRIS_GAME_CLOCK;
        const int frames = t ? DebrisBlockLifeFrames(t) : 0;
        for (int i = 0; i < e->blockCount; ++i) {
            DebrisEvent* ev = e->blocks[i]->event;
            ev->emitter = nullptr;
            // A block timed for removal keeps its time and now expires from the orphan; an untimed one
            // expires one life from now, when its last particle has died.
            const int kind = glass ? DEBRIS_EVENT_GLASS_EXPIRY : DEBRIS_EVENT_EXPIRY;
            if (ev->wheelSlot >= 0 && ev->kind == DEBRIS_EVENT_REMOVAL)
                ev->kind = kind;
            else if (ev->wheelSlot < 0)
                DebrisEventAppend(ev, clock, 0, frames, kind);
        }
        // An orphan without blocks has no event that could free it later, so it goes at once.
        if (!n->first) DebrisNodeFree(n);
    }
    for (DebrisBlock*& block : e->blocks) block = nullptr;
    e->node = nullptr;
    e->blockCount = e->slots = e->slotsCopy = e->ringIndex = e->buffersMark = e->blocksTimed = 0;
}

// Gives the slot back. It does not touch blocks or the node, which must have been let go before.
// It must run once per allocation, since each call lowers emittersInUse and pushes the index.
void DebrisEmitterFree(DebrisEmitter* e) {
    const int index = EmitterIndex(e);
    WheelUnlink(e);
    AttachedClear(e, index);
    EmitterTypeSet(e, 0);
    e->active = 0;
    // The new generation makes all handles to the old emitter stale. After 32767 it goes back to
    // 1, skipping 0 and keeping the handle's sign bit clear.
    e->generation = static_cast<uint16_t>(e->generation >= 32767 ? 1 : e->generation + 1);
    DebrisSys.freeList[--DebrisSys.emittersInUse] = static_cast<int16_t>(index);
}

// Takes one block out of an orphan's singly linked chain and frees the node when the last block
// has gone. The block itself is not put back into its pool here.
void DebrisBlockOrphanExpire(DebrisBlock* block) {
    DebrisDrawNode* n = block->node;
    if (!n) return;
    if (n->first == block) {
        n->first = block->next;
    } else {
        DebrisBlock* b = n->first;
        while (b && b->next != block) b = b->next;
        if (b) b->next = block->next;
    }
    block->next = nullptr;
    block->node = nullptr;
    if (!n->first) DebrisNodeFree(n);
}

// Takes one block out of a living emitter and closes the gap in its array. Removing the last block
// also frees the emitter, so the caller must not go on using it after that. The block does not
// return to its pool here.
void DebrisEmitterBlockRemove(DebrisEmitter* e, DebrisBlock* block) {
    int at = 0;
    while (at < e->blockCount && e->blocks[at] != block) ++at;
    if (at == e->blockCount) return;
    for (int i = at; i + 1 < e->blockCount; ++i) e->blocks[i] = e->blocks[i + 1];
    e->blocks[--e->blockCount] = nullptr;
    if (e->buffersMark > 0) --e->buffersMark;
    if (e->blocksTimed > 0) --e->blocksTimed;
    block->node = nullptr;
    block->next = nullptr;
    if (e->blockCount == 0) {
        e->slots = e->slotsCopy = 0;
        e->ringIndex = 0;
        if (e->node) DebrisNodeFree(e->node);
        e->node = nullptr;
        DebrisEmitterFree(e);
        return;
    }
    const int perBlock = block->slotCount;
    e->slots = static_cast<int16_t>(e->slots > perBlock ? e->slots - perBlock : 0);
    e->slotsCopy = e->slots;
    // The ring index counts slots across all blocks, so it moves back when a whole block before it
    // goes. With three blocks of 32 and index 70, removing the second gives 38, as 64 <= 70.
    // Removing the third leaves 70, which the next line limits to the 64 slots left.
    if ((at + 1) * perBlock <= e->ringIndex) e->ringIndex = static_cast<int16_t>(e->ringIndex - perBlock);
    if (e->ringIndex > e->slots) e->ringIndex = e->slots;
    ChainLink(e);
}

// ---------------------------------------------------------------------------------------------------
// Emitters.

int DebrisEmitterAlloc() {
    // Takes the next free index, or returns -1 when debris is off or all emitters are in use. The
    // slot still has type 0 afterwards, so handles to it do not resolve until DebrisEmitterInit
    // sets the type.
    DebrisTables& d = DebrisSys;
    if (!d.enabled || d.emittersInUse >= d.emitterCount) return -1;
    const int index = d.freeList[d.emittersInUse++];
    DebrisEmitter& e = d.emitters[index];
    memset(static_cast<void*>(e.blocks), 0, sizeof e.blocks);  // null pointers: all bits 0 here
    e.blockCount = e.ringIndex = e.slots = e.buffersMark = e.slotsCopy = e.blocksTimed = 0;
    e.onMode = 1;
    e.flags[0] = e.flags[1] = 1;
    e.node = nullptr;
    return index;
}

// Resets an allocated emitter to the start state of its type and picks its emission and motion
// functions. The type must exist, since it is read without a test. The emitter is left inactive
// and on no wheel; the caller does the rest.
void DebrisEmitterInit(DebrisEmitter* e, int typeIndex) {
    DebrisType* t = DebrisTypeGet(typeIndex);
    EmitterTypeSet(e, typeIndex);
    e->active = 0;
    e->cyclesLeft = 0;
    e->emit = DebrisEmitFuncs[DebrisTypeEmitShape(t)];
    e->motion = DebrisMotionFuncs[DebrisTypeMotion(t)];
    ZeMtxIdentity(&e->orientation);
    ZeMtxIdentity(&e->emission);
    e->position = e->birthOffset = e->birthVelocity = e->driftVelocity = ZeVec3{0, 0, 0};
    e->next = e->previous = nullptr;
    e->wheelSlot = -1;
    e->rotorY = e->rotorZ = 0;
    e->skip = 0;
    e->previousCycleStart = e->cycleStart = e->cycleEnd = 0.0f;
    e->sphereIndex = e->sphereSkip = 0;
    e->nextSphereTime = 0.0f;
    for (DebrisSphere& s : e->spheres) s = DebrisSphere{{0, 0, 0}, {0, 0, 0}, -1.0e10f};
    e->switchType = 0;
    e->switchId = -1;
    e->switchVar = 0.0f;
    e->bounceWord = e->wallAngle = 0;
    e->planeOffset = 0.0f;
    e->bounceFactor = 0.9f;
    for (int16_t& timer : e->soundTimers) timer = 0;
    e->groupId = 0;
    e->hasSounds = 0;
    for (const DebrisSound& sound : t->sounds)
        if (sound.index != -1) e->hasSounds = 1;
    e->userByte = 0;
    e->releaseFlag = 0;
    e->hidden = 0;
    e->emitRotation[0] = e->emitRotation[1] = 0;
    e->tilt[0] = e->tilt[1] = e->tilt[2] = 0;
    e->scene = nullptr;
    e->cameraDistance = 0.0f;
    // Read from the type's own clock, so the time elapsed since the start and since the last
    // emission begins at 0.
    e->rampStart = e->lastEmission = DebrisSys.clocks[DebrisTypeClock(t)];
    e->priority = DebrisPriorityOf(t);
}

uint16_t DebrisPriorityOf(const DebrisType* t) {
    // A null type takes the -1 path and gets the default, the same priority as additive types.
    switch (t ? t->renderKind : -1) {
        case DEBRIS_ALPHA: return 50000;
        case DEBRIS_SUBTRACTIVE: return 40000;
        case DEBRIS_GLASS: return 20000;
        default: return 30000;
    }
}

// Puts the emitter at the head of a wheel slot, counted from the current one and wrapped past the
// last. It leaves its old slot first, so calling this again simply moves it. Unlike the event
// wheels, the latest one inserted stands first.
void DebrisWheelInsert(DebrisEmitter* e, int slotsAhead) {
    WheelUnlink(e);
    const int slot = (DebrisSys.emitterWheelCurrent + slotsAhead) % DEBRIS_WHEEL_SLOTS;
    e->wheelSlot = static_cast<int16_t>(slot);
    e->previous = nullptr;
    e->next = DebrisSys.emitterWheel[slot];
    if (e->next) e->next->previous = e;
    DebrisSys.emitterWheel[slot] = e;
}

DebrisEmitter** DebrisEmitterFindWheelSlot(const DebrisEmitter* e) {
    return e && e->wheelSlot >= 0 ? &DebrisSys.emitterWheel[e->wheelSlot] : nullptr;
}

// Makes a running emitter at a position and returns its handle, also through the pointer if one is
// given. On failure both are DEBRIS_NO_EMITTER, so the caller's old handle is overwritten either
// way.
int32_t DebrisEmitterCreate(int32_t* handle, int type, float x, float y, float z) {
    int32_t made = DEBRIS_NO_EMITTER;
    const DebrisType* t = DebrisSys.enabled ? DebrisTypeGet(type) : nullptr;
    const int index = t ? DebrisEmitterAlloc() : -1;
    if (index >= 0) {
        DebrisEmitter* e = &DebrisSys.emitters[index];
        DebrisEmitterInit(e, type);
        e->active = 1;
        e->releaseFlag = 1;
        // The handle can be used only after DebrisEmitterInit has set the type; position and phase
        // are set through it. The wheel comes last, once the emitter is complete.
        made = DebrisEmitterHandleOf(index);
        DebrisEmitterSetPosition(made, x, y, z);
        DebrisEmitterSetPhase(made, 0.0f);
        DebrisWheelInsert(e, 0);
    }
    if (handle) *handle = made;
    return made;
}

// Ends emission but keeps the slot and its type; the particles already out live on as an orphan.
// DebrisEmitterFree must follow to give the slot back.
void DebrisEmitterStop(DebrisEmitter* e) {
    WheelUnlink(e);
    e->active = 0;
    DebrisEmitterLetBlocksGo(e);
}

int DebrisEmitterRelease(int32_t* handle) {
    if (!handle || *handle == DEBRIS_NO_EMITTER) return 0;
    const int32_t h = *handle;
    const int index = h & 0xFFFF;
    if (h < 0 || h == DEBRIS_PLACEMENT_WAITING || index >= DebrisSys.emitterCount) {
        // Not a handle of this table: nothing is released and the caller's word stays as it was.
        if (h != DEBRIS_PLACEMENT_WAITING) ZE_ERROR("DebrisEmitterRelease - handle %d is out of range", h);
        return 0;
    }
    // Looked up before the caller's word is cleared. A stale handle clears the word too but
    // returns 0; 1 means that a living emitter was released.
    DebrisEmitter* e = DebrisEmitterGet(h);
    *handle = DEBRIS_NO_EMITTER;
    if (!e) return 0;
    DebrisEmitterStop(e);
    DebrisEmitterFree(e);
    return 1;
}

// A random value in [0, 1) from the word of the on, off and skip times.
static float TimeRandom() { return ZeRandFloatSeeded(&DebrisSys.randomTimes); }

// Sets the current cycle as if the emitter had been running in step with its clock, shifted by
// phase seconds. Emitters of one type with the same phase therefore run together, whenever they
// were made.
void DebrisEmitterSetPhase(int32_t emitter, float phase) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    const DebrisType* t = e ? DebrisTypeGet(e->type) : nullptr;
    if (!t) return;
    const float now = DebrisSys.clocks[DebrisTypeClock(t)];
    const float period = t->onTime + t->offTime;
    if (t->randomOnTime != 0.0f || t->randomOffTime != 0.0f || !(period > 0.0f) || !std::isfinite(phase)) {
        // Random times, or no period to step by: the cycle starts now.
        e->cycleStart = now;
    } else {
        const double p = period, base = p * std::floor(double(now) / p);
        double start;
        // With no off time a Glass emitter's cycles follow without a gap, so the phase goes into
        // the rotors instead: 0.5 seconds are 30 frames, each turning by emitVariation. The cycle
        // itself starts at the last whole period.
        if (DebrisTypeIsGlass(t) && t->offTime == 0.0f) {
            const int frames = DebrisFrames(phase);
            e->rotorY = DebrisAngleOf(static_cast<float>(frames) * t->emitVariation.y);
            e->rotorZ = DebrisAngleOf(static_cast<float>(frames) * t->emitVariation.z);
            start = p + base;
        } else {
            // phase + k x period for any whole k: the phase within one period stands for them all.
            start = std::fmod(double(phase), p) + p + base;
        }
        // Back by whole periods to the latest start not after now, in one step.
        if (start > now) start -= p * std::ceil((start - now) / p);
        e->cycleStart = static_cast<float>(start);
    }
    // The random word moves on with each call, even when randomOnTime is 0 and the draw adds
    // nothing.
    e->cycleEnd = e->cycleStart + t->onTime + TimeRandom() * t->randomOnTime;
    e->previousCycleStart = -10.0f;
}

// Wraps an angle of 65536 units per turn into 16 bits: 70000 gives 4464, and 40000 gives -25536,
// the same direction. The remainder is taken before the conversion so that a large angle still
// fits an int; NaN and infinity give 0.
int16_t DebrisAngleOf(float angle) {
    if (!std::isfinite(angle)) return 0;
    const float wrapped = std::fmod(angle, 65536.0f);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(wrapped) & 0xFFFF));
}

// Releases the emitters whose releaseFlag is set, as DebrisEmitterCreate does for those it makes.
// Their particles stay as orphans and fade out in their own time.
void DebrisEmittersReleaseFlagged() {
    DebrisTables& d = DebrisSys;
    if (!d.enabled) return;
    for (int i = 0; i < d.emitterCount; ++i)
        if (d.emitters[i].type != 0 && d.emitters[i].releaseFlag) {
            int32_t handle = DebrisEmitterHandleOf(i);
            DebrisEmitterRelease(&handle);
        }
}

// Handles the orphaned nodes of the type: their blocks get a release event four slots ahead on the
// type's clock, and their nodes are freed at once, so they stop drawing. Nodes that still have an
// emitter are passed over.
void DebrisTypeReleaseEmitters(int type) {
    const DebrisType* t = DebrisTypeGet(type);
    if (!t) return;
    const int clock = DebrisTypeClock(t);
    for (DebrisDrawNode* list : DebrisSys.drawLists) {
        for (DebrisDrawNode* n = list; n;) {
            // Read before the node is freed, because DebrisNodeFree reuses next for the free list.
            DebrisDrawNode* next = n->next;
            if (!n->emitter && n->type == t) {
                // Their life-cycle events come forward to the draw-side release; nothing new is taken.
                for (DebrisBlock* b = n->first; b; b = b->next) {
                    const int kind = b->glass ? DEBRIS_EVENT_GLASS_RELEASE : DEBRIS_EVENT_RELEASE;
                    DebrisEventAppend(b->event, clock, 4, 0, kind);
                }
                DebrisNodeFree(n);
            }
            n = next;
        }
    }
}

int DebrisTypeFind(const char* name) {
    if (!name || !DebrisSys.enabled) return -1;
    DebrisLockGuard lock;
    // Starts at 1 because entry 0 is the template. The comparison is limited to the size of the
    // name field, so a name that fills it without a terminator still matches. Of several equal
    // names the lowest index is returned.
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && strncmp(t->name, name, sizeof t->name) == 0) return i;
    }
    return -1;
}

int DebrisTypeFindInSlot(const char* name, int slot) {
    if (!name || !DebrisSys.enabled) return -1;
    DebrisLockGuard lock;
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        // The same name may occur in more than one list slot, so both have to match here.
        if (t && t->listSlot == slot && strncmp(t->name, name, sizeof t->name) == 0) return i;
    }
    return -1;
}

int DebrisTypeExists(int type) { return DebrisTypeGet(type) != nullptr; }

int DebrisTypeParticlesPerSecond(int type) {
    const DebrisType* t = DebrisTypeGet(type);
    return t ? t->rate : 0;
}

// Clears the debris of the last level except for the emitters the particle placements have marked.
// The releases come first because they turn blocks into orphans, which the final
// DebrisOrphansReturn then collects along with the older ones.
void DebrisLevelReset() {
    DebrisTables& d = DebrisSys;
    if (!d.enabled) return;
    // The frame's limits are reported once a level.
    DebrisDrawReset();
    // The placements' emitters were just started by the level start: they run on.
    memset(d.emitterMarks, 0, size_t(d.emitterCount));
    ParticlePlacementEmitterMarks(d.emitterMarks, d.emitterCount);
    for (int i = 0; i < d.emitterCount; ++i)
        if (d.emitters[i].type != 0 && !d.emitterMarks[i]) {
            int32_t handle = DebrisEmitterHandleOf(i);
            DebrisEmitterRelease(&handle);
        }
    // Nothing of the last level shows: orphaned blocks go straight back to their pools.
    DebrisOrphansReturn(nullptr);
}

// Frees orphaned nodes, of one type or of all types when it is null, and puts their blocks
// straight back into the pools without waiting for their events.
void DebrisOrphansReturn(const DebrisType* type) {
    for (DebrisDrawNode* list : DebrisSys.drawLists) {
        for (DebrisDrawNode* n = list; n;) {
            DebrisDrawNode* next = n->next;
            if (!n->emitter && (!type || n->type == type)) {
                // The first block is fetched before the node is wiped, and each following one
                // before its block is returned, since DebrisBlockReturn clears next.
                DebrisBlock* b = n->first;
                DebrisNodeFree(n);
                while (b) {
                    DebrisBlock* following = b->next;
                    DebrisBlockReturn(b);
                    b = following;
                }
            }
            n = next;
        }
    }
}

// Applies DebrisTypeReleaseEmitters to each type of one list slot, so that no orphan goes on
// drawing with a type of that set.
void DebrisTypeSetRelease(int slot) {
    if (!DebrisSys.enabled) return;
    DebrisLockGuard lock;
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && t->listSlot == slot) DebrisTypeReleaseEmitters(i);
    }
}

// --- Kill volumes ---
// The damaging effects near the camera, in two sets: the first the emitters whose types have collision
// spheres (tested by DebrisHitTest), the second those whose types have a torus (a ring of the major radius
// about the emitter, its tube of the minor radius, for the torus life of each emission cycle). A row's
// side mask is its type's damage flags: 1 hurts the good side, 2 the baddies.

namespace {

// The side a character of the type is on, as the damage flags name it.
int SideMaskOfType(int typeNumber) {
    // A type number outside the table counts as the good side.
    const bool baddie = typeNumber >= 0 && typeNumber < CHARACTER_TYPE_COUNT &&
                        (CharacterTypeTable[typeNumber].flags & CHARF_BADDIE);
    return baddie ? 2 : 1;
}

// Whether the point's sphere touches the emitter's torus during the torus life of its current cycle.
bool TorusHit(int index, const float* position, float radius, int sideMask) {
    if (index < 0 || index >= DebrisSys.emitterCount) return false;
    // The emitter is checked afresh because the rows are from the last refresh: since then it may
    // have been freed or its slot given to another type.
    const DebrisEmitter& e = DebrisSys.emitters[index];
    const DebrisType* t = e.type ? DebrisTypeGet(e.type) : nullptr;
    if (!t || !(t->damageFlags & sideMask) || !(t->torusLife > 0.0f)) return false;
    const float age = DebrisSys.clocks[DEBRIS_GAME_CLOCK] - e.cycleStart;
    if (!(age >= 0.0f && age <= t->torusLife)) return false;
    // The ring lies flat in x and z, and this measures from the centre line of its tube. With
    // major radius 5, minor radius 1 and a sphere of 0.5, a point 6 out and 1 up is 1 off the
    // ring: 1 + 1 = 2 is below 1.5 squared, 2.25, so it hits.
    const float dx = position[0] - e.position.x, dy = position[1] - e.position.y, dz = position[2] - e.position.z;
    const float fromRing = std::sqrt(dx * dx + dz * dz) - t->torusMajor;
    const float reach = t->torusMinor + radius;
    return fromRing * fromRing + dy * dy < reach * reach;
}

}  // namespace

// Rebuilds both kill volume tables from the emitters in use. An emitter whose type has both
// spheres and a torus gets a row in each. Without a camera position the range test is skipped. The
// distance is taken to the emitter's position, so range must allow for the size of the volumes.
void DebrisKillVolumesRefresh(const float* cameraPosition, float range) {
    DebrisTables& d = DebrisSys;
    if (!d.enabled || !d.hitTests[0] || !d.hitTests[1]) return;
    DebrisLockGuard lock;
    const ZeVec3 camera = cameraPosition ? ZeVec3{cameraPosition[0], cameraPosition[1], cameraPosition[2]}
                                         : ZeVec3{0.0f, 0.0f, 0.0f};
    int spheres = 0, tori = 0;
    const float rangeSquared = range * range;
    // Each table has a row for every emitter, so neither can overflow. The emitters in use only, in the
    // order of their indices as before.
    DebrisForEachEmitterInUse([&](int i) {
        const DebrisEmitter& e = d.emitters[i];
        const DebrisType* t = e.type ? DebrisTypeGet(e.type) : nullptr;
        if (!t || !t->damageFlags) return;
        if (cameraPosition) {
            const float dx = camera.x - e.position.x, dy = camera.y - e.position.y, dz = camera.z - e.position.z;
            if (dx * dx + dy * dy + dz * dz > rangeSquared) return;
        }
        if (DebrisTypeSpheres(t) > 0) {
            d.hitTests[0][spheres][0] = i;
            // The row count goes up with this second write, so index and mask land in the same
            // row.
            d.hitTests[0][spheres++][1] = t->damageFlags;
        }
        if (t->torusLife > 0.0f) {
            d.hitTests[1][tori][0] = i;
            d.hitTests[1][tori++][1] = t->damageFlags;
        }
    });
    d.hitTestRows = spheres;
    d.torusRows = tori;
}

// Tests a character's sphere against the collision spheres, for the side its type is on. A null
// position gives -1, the value for no hit.
int DebrisKillVolumeTest(const float* position, int typeWord, float radius) {
    if (!position) return -1;
    const ZeVec3 point = {position[0], position[1], position[2]};
    return DebrisHitTest(&point, radius, 1.0f, SideMaskOfType(typeWord));
}

// The same test against the torus rows. Returns the index, not a handle, of the first emitter hit
// in row order, or -1.
int DebrisKillVolumeTest2(const float* position, int typeWord, float radius) {
    const DebrisTables& d = DebrisSys;
    if (!position || !d.enabled || !d.hitTests[1]) return -1;
    const int side = SideMaskOfType(typeWord);
    for (int row = 0; row < d.torusRows; ++row) {
        const int32_t* entry = d.hitTests[1][row];
        // The row's mask is a cheap first filter; TorusHit then checks the type's present damage
        // flags and the age of the cycle.
        if ((entry[1] & side) && TorusHit(entry[0], position, radius, side)) return entry[0];
    }
    return -1;
}
