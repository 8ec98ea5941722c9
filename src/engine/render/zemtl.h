// Materials and render planes. A material (ZeMtl, 180 bytes) says how geometry is drawn: texture,
// colours, blend and depth modes, alpha test, address modes, lighting, effect family and an optional
// animation of its texture coordinates. Run-time materials come from one pool of 1,800 records; scenes
// and models keep records of the same layout inside their images and link them in place. Every linked
// material sits in one of 24 render planes, lists kept sorted by (sort id << 16 | texture id & 0x7FFF);
// the frame's draw step walks the planes and draws what the render queue handed in.
//
// Threads: loads run on the background worker, so the pool and the plane lists change under the
// engine lock (ZeEngineLock) per operation, and each per-frame walk (UV animation, the frame draw)
// takes it once. The per-frame lists (buckets, face-on, transparent, bloom) belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zefile.h"
#include "engine/core/zeptr32.h"

struct ZeGeom;
struct ZeRndrGeomItem;

enum {
    ZE_MTL_POOL_SIZE = 1800,
    ZE_MTL_RECORD_SIZE = 180,
    ZE_MTL_V1_RECORD_SIZE = 84,
    ZE_MTL_PLANES = 24,
    ZE_MTL_DRAWN_PLANES = 16,      // positions 0 to 15 of the draw order are drawn
    ZE_MTL_BUCKET_SLOTS = 257,     // per plane: 256 hashed slots and the overflow slot
    ZE_MTL_FACEON_SLOTS = 50,      // material slots of a plane's face-on row
    ZE_MTL_FACEON_ENTRIES = 1024,  // face-on entries per frame
    ZE_MTL_TRANSPARENT_ENTRIES = 1800,
    ZE_MTL_BLOOM_ITEMS = 1000,
    ZE_MTL_SCREEN_QUADS = 4,       // full-screen quads per frame
};

// attrib: two 32-bit words of bit fields, read and written through the accessors (never C++ bit-fields,
// whose layout is the compiler's).
// Word one: 0-3 blend mode, 4-7 two fields carried from files, 8-9 U address, 10-11 V address, 12-13 cull,
// 14-15 z mode, 16-17 lighting, 18 a file flag, 19 vertex colours ignored, 20-22 atst, 23-30 alpha reference.
// Word two: 0-1 afail, 2 a file flag, 3-6 cleared by the readers.
struct ZeMtlAttrib {
    uint32_t word1;
    uint32_t word2;

    static uint32_t Field(uint32_t word, int shift, int bits) { return (word >> shift) & ((1u << bits) - 1); }
    static void SetField(uint32_t& word, int shift, int bits, uint32_t value) {
        const uint32_t mask = ((1u << bits) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }

    // Blend: 0 opaque, 1 alpha blend, 2 and 4 additive, 3 subtractive, 5 darken, 6 source times destination
    // colour (ZEMTL_ALPHASCALE), 10 opaque.
    uint32_t alpha() const { return Field(word1, 0, 4); }
    void setAlpha(uint32_t v) { SetField(word1, 0, 4, v); }
    uint32_t addressU() const { return Field(word1, 8, 2); }  // 1 clamp; 0, 2, 3 wrap
    void setAddressU(uint32_t v) { SetField(word1, 8, 2, v); }
    uint32_t addressV() const { return Field(word1, 10, 2); }
    void setAddressV(uint32_t v) { SetField(word1, 10, 2, v); }
    uint32_t cull() const { return Field(word1, 12, 2); }  // 0 counter-clockwise culled, 1 clockwise, 2-3 none
    void setCull(uint32_t v) { SetField(word1, 12, 2, v); }
    uint32_t zmode() const { return Field(word1, 14, 2); }  // 0 test and write, 1 test, 2 always and write, 3 off
    void setZmode(uint32_t v) { SetField(word1, 14, 2, v); }
    uint32_t lighting() const { return Field(word1, 16, 2); }  // 2 unlit
    void setLighting(uint32_t v) { SetField(word1, 16, 2, v); }
    uint32_t ignoreVertexColour() const { return Field(word1, 19, 1); }
    void setIgnoreVertexColour(uint32_t v) { SetField(word1, 19, 1, v); }
    // Alpha test: 0 never, 1 always (test off), 2 less, 3 less-or-equal, 4 equal, 5 greater-or-equal,
    // 6 greater, 7 not equal.
    uint32_t atst() const { return Field(word1, 20, 3); }
    void setAtst(uint32_t v) { SetField(word1, 20, 3, v); }
    uint32_t alphaRef() const { return Field(word1, 23, 8); }
    void setAlphaRef(uint32_t v) { SetField(word1, 23, 8, v); }
    // What a pixel that fails the alpha test writes: 0 nothing, 1 colour, 2 depth, 3 colour without alpha.
    uint32_t afail() const { return Field(word2, 0, 2); }
    void setAfail(uint32_t v) { SetField(word2, 0, 2, v); }
};
static_assert(sizeof(ZeMtlAttrib) == 8, "attrib is two words");

// A geometry attachment of a material: its geometry is released with the material; the list of further
// attachments is linked through the first word.
struct ZeMtlAttachment {
    ZePtr32<ZeMtlAttachment> next;
    uint8_t notInterpreted[28];
    ZePtr32<ZeGeom> geometry;
};
static_assert(offsetof(ZeMtlAttachment, geometry) == 32, "the attachment's geometry is at 32");

struct ZeMtl {
    uint16_t flags;  // bit 0 in use (taken from the pool); bits 4-11 the render plane
    uint8_t notInterpreted0[6];
    ZePtr32<ZeMtlAttachment> attachment1;
    ZePtr32<ZeMtlAttachment> attachment2;
    ZePtr32<ZeMtlAttachment> attachments;
    uint8_t notInterpreted1[16];
    uint8_t cellsAcross;  // face-on cells
    uint8_t cellsDown;
    uint8_t notInterpreted2[2];
    ZePtr32<ZeMtl> next;   // render-plane list
    ZePtr32<ZeMtl> prev;   // null at the list head
    ZePtr32<ZeMtl> layer;  // the next material of a multi-layer material
    uint8_t notInterpreted3[12];
    ZeMtlAttrib attrib;
    float colour2[3];
    float diffuse[3];
    float strength;
    float fileValues[3];
    // The owning scene's texture array: texture ids of the table (zetex.h), indexed by a texture id with
    // bit 15 set.
    ZePtr32<int32_t> sceneTextures;
    float alpha;
    int16_t tid;
    int16_t sortId;
    int16_t priority;
    uint8_t smallValue;
    uint8_t uMode;  // 0 none, 1 fixed, 2 scroll, 3 sine wave, 4 cosine wave
    uint8_t vMode;
    uint8_t notInterpreted4[3];
    float uValue;
    float vValue;
    float uSpeed;
    float vSpeed;
    uint8_t notInterpreted5[9];
    uint8_t fxKind;
    uint8_t objectIndex;  // 1-based slot in the render queue's per-object material table
    uint8_t notInterpreted6;
    uint32_t vertexColourMask;  // 0 when attrib bit 19 is set, else 0xFF000000
    uint8_t notInterpreted7[8];
    float uOffset;  // written every frame by the UV animation
    float vOffset;
};
static_assert(sizeof(ZeMtl) == ZE_MTL_RECORD_SIZE, "a material is 180 bytes");
static_assert(offsetof(ZeMtl, attachment1) == 8 && offsetof(ZeMtl, attachment2) == 12 &&
                  offsetof(ZeMtl, attachments) == 16 && offsetof(ZeMtl, cellsAcross) == 36,
              "attachments and cells");
static_assert(offsetof(ZeMtl, next) == 40 && offsetof(ZeMtl, prev) == 44 && offsetof(ZeMtl, layer) == 48, "links");
static_assert(offsetof(ZeMtl, attrib) == 64 && offsetof(ZeMtl, colour2) == 72 && offsetof(ZeMtl, diffuse) == 84 &&
                  offsetof(ZeMtl, strength) == 96 && offsetof(ZeMtl, fileValues) == 100,
              "attributes and colours");
static_assert(offsetof(ZeMtl, sceneTextures) == 112 && offsetof(ZeMtl, alpha) == 116 && offsetof(ZeMtl, tid) == 120 &&
                  offsetof(ZeMtl, sortId) == 122 && offsetof(ZeMtl, priority) == 124,
              "texture and sort");
static_assert(offsetof(ZeMtl, uMode) == 127 && offsetof(ZeMtl, vMode) == 128 && offsetof(ZeMtl, uValue) == 132 &&
                  offsetof(ZeMtl, vValue) == 136 && offsetof(ZeMtl, uSpeed) == 140 && offsetof(ZeMtl, vSpeed) == 144,
              "UV animation");
static_assert(offsetof(ZeMtl, fxKind) == 157 && offsetof(ZeMtl, objectIndex) == 158 &&
                  offsetof(ZeMtl, vertexColourMask) == 160 && offsetof(ZeMtl, uOffset) == 172 &&
                  offsetof(ZeMtl, vOffset) == 176,
              "effect and offsets");

// The 84-byte record of earlier scene files.
struct ZeMtlV1 {
    uint32_t layer;
    uint32_t packedAttrib;
    float colour2[3];
    float diffuse[3];
    float values[4];  // strength and the three file values
    uint32_t unused0;
    float alpha;
    int16_t tid;
    uint16_t unused1;
    int16_t sortId;
    uint8_t fxKind;
    uint8_t objectIndex;
    int16_t priority;
    uint8_t smallValue;
    uint8_t animModes;  // low four bits U, high four bits V
    float uValue;
    float vValue;
    float uSpeed;
    float vSpeed;
};
static_assert(sizeof(ZeMtlV1) == ZE_MTL_V1_RECORD_SIZE, "the older material record is 84 bytes");
static_assert(offsetof(ZeMtlV1, alpha) == 52 && offsetof(ZeMtlV1, tid) == 56 && offsetof(ZeMtlV1, sortId) == 60 &&
                  offsetof(ZeMtlV1, fxKind) == 62 && offsetof(ZeMtlV1, priority) == 64 &&
                  offsetof(ZeMtlV1, animModes) == 67 && offsetof(ZeMtlV1, uValue) == 68 &&
                  offsetof(ZeMtlV1, vSpeed) == 80,
              "older record offsets");

// A {next, material} node of the material lists kept by model parts.
struct ZeMtlListNode {
    ZePtr32<ZeMtlListNode> next;
    ZePtr32<ZeMtl> material;
};
static_assert(sizeof(ZeMtlListNode) == 8, "a material list node is two words");

// --- Set-up and the pool ---

// Frees every linked material when set up already, then empties the pool, planes, counters and
// per-frame lists, makes the draw order the identity and creates the two built-in materials. Returns 0.
int ZeMtlInit();
// Empties every plane, deleting each material; ZeMtlFreeAllIfSetUp does it only when set up and then
// marks the system not set up.
void ZeMtlFreeAll();
void ZeMtlFreeAllIfSetUp();
// Takes n materials from the pool into the plane (each with the defaults, the previous one of the call in
// its layer link) and returns the last; null after "Too many materials taken from matpool" when the pool
// runs out (nothing of the call is kept) or after a report for a plane outside 0 to 23.
ZeMtl* ZeMtlCreate(int count, int plane);
// ZeMtlCreate(n, the current plane).
ZeMtl* ZeMtlNew(int count);
// Releases the texture reference and the attached geometries, unlinks the material and returns a pool
// record to the pool. Returns the live count. Records outside the pool (scene and model materials) leave
// the counts alone.
int ZeMtlDelete(ZeMtl* material);
// The built-in materials made by ZeMtlInit (full-screen fade and clear quads): white (blend 0, depth
// mode 3) and black (cull 2, depth mode 1), both priority -100 in plane 0.
ZeMtl* ZeMtlWhite();
ZeMtl* ZeMtlBlack();

// --- Render planes ---

// Writes the plane into the flags and inserts the material after every material whose key is not
// larger. The caller has unlinked it. A plane outside 0 to 23 is reported and the material left out.
void ZeMtlAddToRenderPlane(ZeMtl* material, int plane);
void ZeMtlRemoveFromRenderPlane(ZeMtl* material);
void ZeMtlSetRenderPlane(ZeMtl* material, int plane);
// For a record read in place: clears the attachment words and the layer link, recomputes the vertex
// colour mask and inserts the record into the plane.
void ZeMtlRelink(ZeMtl* material, int plane);
// The finishing step after a material's fields were set: the vertex colour mask is recomputed and a
// linked material whose key no longer fits its place is moved.
void ZeMtlRefresh(ZeMtl* material);
// The plane new materials of the readers go into; returns the previous one. Out of range is the error
// "ZeMtlSetCurrentRenderPlane out of range" and nothing changes.
int ZeMtlSetCurrentRenderPlane(int plane);
int ZeMtlGetCurrentRenderPlane();
// Moves a plane to a new position of the draw order.
void ZeMtlSetRenderPlaneOrder(int plane, int position);
int ZeMtlGetRenderPlaneAt(int position);
int ZeMtlGetRenderPlanePosition(int plane);
ZeMtl* ZeMtlGetLastInPlane(int plane);
// The plane a material's flags name (its byte read back as signed: -128 to 127).
int ZeMtlGetPlane(const ZeMtl* material);
// (sort id << 16) | (texture id & 0x7FFF), compared as a signed word.
int32_t ZeMtlSortKey(const ZeMtl* material);

// --- Files ---

// Take a material into the current plane and read the older 84-byte or the 180-byte record over it.
// A short read is reported, the material returned and null given. ZeMtlRead leaves the record unlinked
// for the caller's ZeMtlRelink (its links, attachment words and scene texture array are run-time fields).
ZeMtl* ZeMtlReadV1(ZeFileHandle file);
ZeMtl* ZeMtlRead(ZeFileHandle file);
// The last record ZeMtlRead read, as read, and the material it went into.
const ZeMtl* ZeMtlLastReadRecord();
ZeMtl* ZeMtlLastReadMaterial();
// Writes the 180 bytes; returns the bytes written.
int ZeMtlWrite(ZeFileHandle file, const ZeMtl* material);
// Converts an older record into a material's fields (layer word, attributes, colours, texture, animation).
void ZeMtlConvertV1(ZeMtl* material, const ZeMtlV1* record);

// --- Copies in caller memory ---

// A material built at *cursor (4-aligned, 180 bytes) and linked into plane 0; null after the carve's
// overflow report when it would pass end.
ZeMtl* ZeMtlCreateAt(int unused, uint8_t** cursor, uint8_t* end);
// For each node: two copies of its material at *cursor, relinked into the plane their flags name, stored
// at the same 1-based index of the two tables (entry 0 unused), the index written into the source's
// per-object byte. Stops with a report when the buffer, the tables or the 255 indices run out. Returns
// the number of pairs made plus one.
int ZeMtlDuplicatePairs(const ZeMtlListNode* list, uint8_t** cursor, uint8_t* end, ZeMtl** firstTable,
                        ZeMtl** secondTable, int tableSize);
// Copies the 104 bytes from offset 64 (attributes, colours, texture, animation, effect kind).
void ZeMtlCopyAttributes(ZeMtl* destination, const ZeMtl* source);
// Sets U and V values of every material of an instance's part list (see zemtl.cpp); returns the
// count plus one.
int ZeMtlSetListUV(const void* instance, float u, float v);

// --- Device states ---

void ZeMtlApply(const ZeMtl* material);
void ZeMtlSetRenderState(const ZeMtl* material);
void ZeMtlSetAlphaTest(const ZeMtl* material);
void ZeMtlSetAlphaFail(const ZeMtl* material);
void ZeMtlSetTextureStages(const ZeMtl* material);
// Depth overrides: while on, the value replaces the material's depth enable, depth write or function.
void ZeMtlSetZTestOverride(int on, int value);
void ZeMtlSetZWriteOverride(int on, int value);
void ZeMtlSetZFuncOverride(int on, int value);
// What ZeMtlSetRenderState stored for the passes: atst, the reference sent (min(2 x reference, 255)),
// afail.
int ZeMtlCurrentAtst();
int ZeMtlCurrentAlphaRef();
int ZeMtlCurrentAfail();

// --- Per frame ---

// Texture-coordinate animation of every linked material; the mask is not used.
void ZeMtlAnimateUV(float frameTime, int mask);
float ZeMtlClock();
void ZeMtlSetFaceOnCells(ZeMtl* material, int across, int down);
// Queue an item for the frame's draw: in its material's bucket of the material's plane (depth-sorted items
// in the transparent list); an item of a glowing material (below) goes to the bloom list too. Running out
// of a per-frame list is reported once per frame and the item is not drawn.
void ZeMtlAddItem(ZeMtl* material, ZeRndrGeomItem* item);
void ZeMtlAddFaceOn(ZeMtl* material, ZeRndrGeomItem* item);
// Queue a full-screen quad of a material for the frame: its plane's material pass draws it (the render
// queue's quad buffer, ZeRndrScreenQuadDraw) before the plane's items, so those show over it. The built-in
// black material's quad blanks, under the frame's 3D, whatever earlier frames left on the screen. A null
// material or a plane outside 0 to 23 queues nothing; past ZE_MTL_SCREEN_QUADS a frame the quad is
// reported once a frame and dropped.
void ZeMtlAddScreenQuad(ZeMtl* material);
// A material asks for a glow with a bloom value (its first file value) above 0: the render queue hands
// each item it queues in such a material to the bloom list too, which the bloom pass draws into the glow
// image after the displayed frame's last pass (the queue holds those items until then, zerndr.h).
// Appends the item to the bloom list, except while the shadow map is drawn; a full list (1,000 entries)
// is reported and the item left out.
void ZeMtlAddBloomItem(ZeMtl* material, ZeRndrGeomItem* item);
void ZeMtlDrawBloomItems(int flag);
int ZeMtlBloomItemCount();
// Gives every bloom item an effect id: withGeometry for items with a geometry, faceOn for the others
// (the bloom pass's second drawing of them).
void ZeMtlSetBloomItemEffects(int withGeometry, int faceOn);
// Empties the bloom list: once the bloom pass has read it (ZeEffectsPostProcess) and at every present. The
// frame draws leave it alone, so the glow items of every pass of a displayed frame reach the bloom pass.
void ZeMtlBloomItemsReset();
// The frame's draw step: samplers, the queue's preparation, the planes of draw positions 0 to 15 (each
// its buckets in key order, then face-on items by material and transparent items far to near), the
// debris draws and the 2D flush; then the per-frame lists are emptied. Returns 0.
int ZeMtlFlushPlanes();
void ZeMtlClearBuckets();
// Clears bucket slots first to end - 1 (plane p owns p x 257 to p x 257 + 256).
void ZeMtlClearBucketRange(int first, int end);
// Items drawn this frame with the screen-copy effects; counted by the item drawing, reset by the frame draw.
extern int ZeMtlScreenCopyCount;
// What was queued since the last frame draw (or clear), for tests and tools; reads only. Calls visit for
// every item waiting in the per-frame lists, with the material it was queued under, plane by plane
// (plane number order, all 24): the plane's buckets in the order they were first filled, each with its
// items in queue order; its overflow slot; its face-on rows by slot (each row newest first, the order
// it is drawn in); its transparent entries in queue order. Items dropped at a limit are not there.
// Returns the number visited; visit may be null to count.
typedef void (*ZeMtlQueuedVisit)(void* context, ZeRndrGeomItem* item, ZeMtl* material);
int ZeMtlQueuedItems(ZeMtlQueuedVisit visit, void* context);

// The item calls of the passes, the render queue's by default. A benchmark leaves the drawing out, a
// test records it; null restores the defaults.
struct ZeMtlItemCalls {
    int (*draw)(ZeRndrGeomItem* item);
    float (*depth)(const ZeRndrGeomItem* item);
};
void ZeMtlSetItemCalls(const ZeMtlItemCalls* calls);

// Five switches read only by the plane passes: drawing on (starts 1), and the bucket, face-on,
// transparent and alpha-fail passes skipped (start 0).
void ZeMtlSetPlaneDrawing(int on);
void ZeMtlSetSkipBuckets(int skip);
void ZeMtlSetSkipFaceOns(int skip);
void ZeMtlSetSkipTransparent(int skip);
void ZeMtlSetSkipAlphaFail(int skip);

// --- Accessors ---

int ZeMtlGetLiveCount();
int ZeMtlGetTakenCount();
ZeMtl* const* ZeMtlGetPlaneHeads();
int ZeMtlRecordSize(int count);
// The first free pool index (1,800 when full); raises the highest index used.
int ZeMtlFindFree();
int ZeMtlHighestIndexUsed();
// The n-th material in use in the pool; null when n is not below the live count.
ZeMtl* ZeMtlGetNth(int n);
// Appends a material at the end of the layer chain that starts at first.
void ZeMtlLayerAppend(ZeMtl* first, ZeMtl* material);
// Takes the material after the given one out of its layer chain.
void ZeMtlLayerUnlinkAfter(ZeMtl* material);
// Two pointers kept for code outside this module.
void ZeMtlSetUserPointers(void* first, void* second);
void* ZeMtlUserPointer(int which);
// Immediate geometry of a material: not on this platform ("needs investigating"), null.
ZeGeom* ZeMtlImmediateGeom(ZeMtl* material);
void* ZeMtlImmediatePrim(ZeMtl* material);

// The statistics over all planes; a material whose U and V address modes differ is reported as "is not
// expected".
struct ZeMtlStatistics {
    int materials;
    int textures;  // distinct texture ids
    int untextured;
    int blended;
    int addressModes[4][4];  // by U and V address mode
};
ZeMtlStatistics ZeMtlStats();
