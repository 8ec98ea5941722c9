// Shadows: the shadow map, stencil shadows and the joint-locator pass.
#include "engine/render/zeshadow.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zeptr32.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"
#include "engine/render/zerndrstore.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Shadow-map state.

int gEnabled = 1;
// Debug drawing is allowed while this is 0; any other value needs gDebug set as well.
int gOption = 0;
int gDebug = 0;
// The only shadow map there is: the functions that take an index accept 0 and refuse the rest.
ZeShadowMap gRecord{};
IDirect3DTexture9* gTarget = nullptr;  // the colour target beside the depth texture
// Direct3D 9 wants a colour target bound beside the depth surface, although receivers are given
// only the depth texture.
IDirect3DSurface9* gTargetSurface = nullptr;
ZeShadowLight gLightRecord{};
const ZeShadowLight* gLight = nullptr;  // the registered light
// World to light view, light view to clip space, and the product of the two.
// Shadow_Map_Light_update rebuilds all three before each pass, and DrawCaster puts them in place
// of the camera's.
ZeMtx gLightView, gLightProjection, gLightMatrix;
ZeCamera gLightCamera{};

// An open pass and what it saved.
int gPassOpen = 0;
ZeCamera gSavedCamera{};
// The two saved surfaces hold references from ZeShadowMapBegin until ZeShadowMapEnd releases them.
IDirect3DSurface9* gSavedTarget = nullptr;
IDirect3DSurface9* gSavedDepth = nullptr;
D3DVIEWPORT9 gSavedViewport{};
DWORD gSavedColourWrite = D3DCOLORWRITEENABLE_ALL;
DWORD gSavedDepthWrite = 1;
// The frame in which the last pass closed. It is read together with gDrawn, since a bare 0 could
// also mean that no map was drawn.
uint32_t gDrawnFrame = 0;
int gDrawn = 0;

bool On() { return gEnabled != 0; }
bool DebugAllowed() { return On() && (gOption == 0 || gDebug); }

// ---------------------------------------------------------------------------------------------------
// Stencil-shadow state.

ZeVec3 gDirection{0, -1, 0}, gNegDirection{0, 1, 0};
ZeMtx gStencilLight;
float gColour[4] = {0, 0, 0, 0};
uint32_t gColourWord = 0;
int gColourSet = 0;
ZeVec3 gPoint{0, 0, 0};
uint32_t gPointWord = 0;
uint32_t gSetting[2] = {0, 0};
int gTextureSwitch = 0;
IDirect3DTexture9* gShadowTexture = nullptr;
IDirect3DSurface9* g_oldSurface = nullptr;
IDirect3DSurface9* g_oldZBuffer = nullptr;
IDirect3DVertexShader9* gDarkenVS = nullptr;
IDirect3DPixelShader9* gDarkenPS = nullptr;

// The darkening pair: the quad's clip-space corners through the four constant rows, and its colour.
const char kDarkenVertex[] =
    "out vec4 v_colour;\n"
    "void main() {\n"
    "    vec4 p = vec4(ze_position.xyz, 1.0);\n"
    "    gl_Position = vec4(dot(p, vec4(ze_vc[0].x, ze_vc[1].x, ze_vc[2].x, ze_vc[3].x)),\n"
    "                       dot(p, vec4(ze_vc[0].y, ze_vc[1].y, ze_vc[2].y, ze_vc[3].y)),\n"
    "                       dot(p, vec4(ze_vc[0].z, ze_vc[1].z, ze_vc[2].z, ze_vc[3].z)),\n"
    "                       dot(p, vec4(ze_vc[0].w, ze_vc[1].w, ze_vc[2].w, ze_vc[3].w)));\n"
    "    v_colour = ze_colour0;\n"
    "}\n";
const char kDarkenPixel[] =
    "in vec4 v_colour;\n"
    "void main() { ze_out0 = v_colour; }\n";

// ---------------------------------------------------------------------------------------------------
// Joint-locator state.

ZeMtl* gLocatorMaterial = nullptr;

// The pass's shadow vertex store: its octagons joined into one strip by degenerate triangles, queued as
// one dynamic geometry when the pass ends or the store is full.
constexpr int kStoreVertices = 4000;
// The first octagon takes 8 vertices and each later one 10, so 400 octagons fill 3998 places and
// the next one queues the store first.
ZeVtxTC1 gStore[kStoreVertices];
int gStoreCount = 0;

// The dynamic geometry store takes its own copy, so the array can be refilled at once. An empty
// store is harmless here, as ZeShadowsQueueStrip ignores fewer than three vertices.
void QueueStore() {
    ZeShadowsQueueStrip(gStore, gStoreCount);
    gStoreCount = 0;
}

void StoreOctagon(const ZeVtxTC1 (&octagon)[8]) {
    if (gStoreCount + 10 > kStoreVertices) QueueStore();
    // Repeating the last vertex and the next first one gives four triangles without area between
    // two octagons. Two extra vertices also keep each octagon starting at an even index (0, 10,
    // 20), so its winding is not reversed.
    if (gStoreCount > 0) {
        gStore[gStoreCount] = gStore[gStoreCount - 1];
        gStore[gStoreCount + 1] = octagon[0];
        gStoreCount += 2;
    }
    memcpy(gStore + gStoreCount, octagon, sizeof octagon);
    gStoreCount += 8;
}

void MakeLocatorMaterial() {
    // Without the material the pass has nothing to draw with: ZeShadowsQueueStrip and
    // ZeShadowsDrawLocators both return early while the pointer is null.
    gLocatorMaterial = ZeMtlNew(1);
    if (!gLocatorMaterial) return;
    gLocatorMaterial->attrib.setAlpha(1);  // alpha blend
    gLocatorMaterial->attrib.setZmode(1);  // depth test, no write
    gLocatorMaterial->attrib.setCull(2);
    gLocatorMaterial->attrib.setLighting(2);
    gLocatorMaterial->attrib.setAtst(1);
    gLocatorMaterial->diffuse[0] = gLocatorMaterial->diffuse[1] = gLocatorMaterial->diffuse[2] = 1.0f;
    gLocatorMaterial->alpha = 1.0f;
    gLocatorMaterial->tid = 0;
    ZeMtlRefresh(gLocatorMaterial);
}

void ReleaseSurface(IDirect3DSurface9** surface) { ZeD3DRelease(surface); }

// ---------------------------------------------------------------------------------------------------
// The shape routine: an oriented box (origin and three half axes, at the record's world matrix) cast
// along the direction, outlined by an octagon in the plane across the direction.

struct GroupSetUp {
    // Its length counts too: DrawShape moves the shape by the whole vector, and uses the unit
    // vector only for the plane.
    ZeVec3 direction;
    // In mode 5 the first is the radius. Otherwise they scale the two measured radii, but only
    // when both are above 0.
    float parameters[2];
    int mode;  // 1 cast along the direction, 5 a round shape of the first parameter's radius
    uint32_t colour;
};

ZeVec3 Cross(const ZeVec3& a, const ZeVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Two unit axes across the unit direction n.
void Perpendiculars(const ZeVec3& n, ZeVec3* u, ZeVec3* v) {
    // The helper axis must not be parallel to n, or the cross product would vanish: x serves while
    // n.x is below about 0.707 in size, z otherwise. For n = (0, -1, 0) this gives u = (0, 0, 1)
    // and v = (-1, 0, 0).
    const ZeVec3 axis = (n.x * n.x < 0.5f) ? ZeVec3{1, 0, 0} : ZeVec3{0, 0, 1};
    *u = Cross(n, axis);
    // Only u needs normalising; the cross product of two perpendicular unit vectors already has
    // length 1.
    ZeVec3Normalise(u, u);
    *v = Cross(n, *u);
}

// Measures the box across the direction and stores one octagon for it. Returns 1 for a stored
// shape and 0 when the direction has no length, so callers can add up the results.
int DrawShape(const ZeVec3& origin, const ZeVec3 axes[3], const ZeMtx& world, const GroupSetUp& group) {
    // With w at 1 the origin takes the world matrix's translation; the axes below use w = 0 and
    // are only turned and scaled.
    ZeVec4 o = {origin.x, origin.y, origin.z, 1.0f}, centre4;
    ZeVec4MtxTransform(&centre4, &o, &world);
    const float lengthSqr = ZeVec3Dot(&group.direction, &group.direction);
    // Written as a negation so that a NaN length is turned away as well as 0.
    if (!(lengthSqr > 0.0f)) return 0;
    const float length = ZeFSqrt(lengthSqr);
    const ZeVec3 n = {group.direction.x / length, group.direction.y / length, group.direction.z / length};
    ZeVec3 u, v;
    Perpendiculars(n, &u, &v);
    // The box's extent across the direction: the sum of its axes' projections.
    float radiusU = 0.0f, radiusV = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ZeVec4 a = {axes[i].x, axes[i].y, axes[i].z, 0.0f}, turned;
        ZeVec4MtxTransform(&turned, &a, &world);
        const ZeVec3 t = {turned.x, turned.y, turned.z};
        const float du = ZeVec3Dot(&t, &u), dv = ZeVec3Dot(&t, &v);
        // The root of the square is the absolute value, so opposed axes cannot cancel. Half axes
        // of 1, 2 and 3 along x, y and z, seen along -y with u = z and v = -x, give radii 3 and 1.
        radiusU += ZeFSqrt(du * du);
        radiusV += ZeFSqrt(dv * dv);
    }
    if (group.mode == 5)
        radiusU = radiusV = group.parameters[0];
    else if (group.parameters[0] > 0.0f && group.parameters[1] > 0.0f) {
        radiusU *= group.parameters[0];
        radiusV *= group.parameters[1];
    }
    // The octagon lies the full direction vector away from the box's origin, four units for the
    // directions ZeShadowsDrawLocators builds.
    const ZeVec3 centre = {centre4.x + group.direction.x, centre4.y + group.direction.y, centre4.z + group.direction.z};
    // Angles are binary, 0x10000 to a full turn, so these are the sines of 45, 135 and 225
    // degrees. The diagonal cosines come from them too: cos 135 is -s135, and cos 315 is -s225.
    const float s45 = ZeSin(ZeAngle(0x2000)), s135 = ZeSin(ZeAngle(0x6000)), s225 = ZeSin(ZeAngle(0xA000));
    // The eight corners counter-clockwise: (cos, sin) of 0, 45, ..., 315 degrees.
    const float cosines[8] = {1, s45, 0, -s135, -1, s225, 0, -s225};
    const float sines[8] = {0, s45, 1, s135, 0, s225, -1, s225};
    // Zigzags across the outline so that one strip fills it: triangles 0-1-7, 1-7-2, 7-2-6 and so
    // on, six in all for eight corners.
    static const int kStripOrder[8] = {0, 1, 7, 2, 6, 3, 5, 4};
    ZeVtxTC1 vertices[8];
    for (int i = 0; i < 8; ++i) {
        const int k = kStripOrder[i];
        const float a = cosines[k] * radiusU, b = sines[k] * radiusV;
        vertices[i] = {{centre.x + u.x * a + v.x * b, centre.y + u.y * a + v.y * b, centre.z + u.z * a + v.z * b},
                       {-n.x, -n.y, -n.z},
                       group.colour,
                       0.0f,
                       0.0f};
    }
    StoreOctagon(vertices);
    return 1;
}

// The third list's entries: the block at an entry's second offset holds m 16-byte points (m the int at
// its offset 12); the shape is the box around them.
constexpr int kMaxListPoints = 256;

// Returns 0 for a null block or a count outside 1 to 256, else the result of DrawShape.
int DrawPointBlock(uint32_t blockOffset, const ZeMtx& world, const GroupSetUp& group) {
    const uint8_t* block = ZePtr32<const uint8_t>::FromOffset(blockOffset).get();
    if (!block) return 0;
    int32_t m = 0;
    // The count sits in the unused fourth word of the first 16-byte point; the loop below copies
    // only the 12 bytes of x, y and z from each point.
    memcpy(&m, block + 12, 4);
    if (m < 1 || m > kMaxListPoints) return 0;
    ZeVec3 low, high;
    memcpy(&low, block, sizeof low);
    // Both bounds start at point 0, so the loop begins at 1 and a single point gives a box of no
    // size.
    high = low;
    for (int i = 1; i < m; ++i) {
        ZeVec3 p;
        memcpy(&p, block + 16 * i, sizeof p);
        low = {p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z};
        high = {p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z};
    }
    // The midpoint is the origin and half the extent each axis: x from -1 to 3 gives origin 1 and
    // half axis 2.
    const ZeVec3 origin = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    const ZeVec3 axes[3] = {
        {(high.x - low.x) * 0.5f, 0, 0}, {0, (high.y - low.y) * 0.5f, 0}, {0, 0, (high.z - low.z) * 0.5f}};
    return DrawShape(origin, axes, world, group);
}

// Draws the shapes of one record's three lists with the group's settings and returns how many were
// stored. A list whose offset resolves to null is skipped whatever its count says.
int DrawRecord(const ZeRndrJointLocator& record, const GroupSetUp& group) {
    int drawn = 0;
    // The second list: matrices (rows 0 to 2 the axes, row 3 the origin).
    if (const ZeMtx* matrices = ZePtr32<const ZeMtx>::FromOffset(record.words[1]).get()) {
        for (int i = 0; i < record.counts[1]; ++i) {
            const ZeMtx& m = matrices[i];
            const ZeVec3 axes[3] = {{m.m[0][0], m.m[0][1], m.m[0][2]},
                                    {m.m[1][0], m.m[1][1], m.m[1][2]},
                                    {m.m[2][0], m.m[2][1], m.m[2][2]}};
            drawn += DrawShape({m.m[3][0], m.m[3][1], m.m[3][2]}, axes, record.world, group);
        }
    }
    // The first list: 48-byte entries of an origin and three axes.
    if (const ZeVec3* entries = ZePtr32<const ZeVec3>::FromOffset(record.words[0]).get()) {
        // An entry is four 12-byte vectors: entry 2 has its origin at index 8 and its axes at 9 to
        // 11.
        for (int i = 0; i < record.counts[0]; ++i)
            drawn += DrawShape(entries[4 * i], &entries[4 * i + 1], record.world, group);
    }
    // The third list: 8-byte entries.
    if (const uint32_t* entries = ZePtr32<const uint32_t>::FromOffset(record.words[2]).get()) {
        // The second word of each pair is the block's offset, so entry 3 reads word 7.
        for (int i = 0; i < record.counts[2]; ++i) drawn += DrawPointBlock(entries[2 * i + 1], record.world, group);
    }
    return drawn;
}

// ---------------------------------------------------------------------------------------------------
// The frame's caster pass.

// Receivers, and the unshadowed effects a receiver's replaces: they take the map, they do not fill it.
bool Receives(int effectId) {
    // An effect id left out of this list makes its items casters, which then fill the map.
    switch (effectId) {
        case 10: case 23: case 24: case 25: case 26: case 73: case 74: return true;
        default: return false;
    }
}

// An opaque geometry item that is not a receiver is drawn through its own effect (which places its
// vertices, skinned or blended) with the light's view and projection in a copy of its state block (the
// block is shared with other items); only the depth it leaves in the map counts.
void DrawCaster(void*, ZeRndrGeomItem* item, ZeMtl* material) {
    const bool geometryItem =
        item->type == ZE_RNDR_RIGID || item->type == ZE_RNDR_SKINNED || item->type == ZE_RNDR_BLENDED;
    if (!geometryItem || !item->geometry || !item->stateBlock || item->effectId == 0 || Receives(item->effectId) ||
        (item->flags & ZE_RNDR_ITEM_DEPTH_SORTED))
        return;
    ZeRndrStateBlock* block = item->stateBlock;
    // The copy lives on this stack frame, so the item's own pointer must be put back before
    // returning; otherwise the later real draw would read a dead block and the light's matrices.
    ZeRndrStateBlock light = *block;
    light.view = gLightView;
    light.projection = gLightProjection;
    light.viewProjection = gLightMatrix;
    item->stateBlock = &light;
    ZeMtlApply(material);
    ZeRndrDrawGeomItem(item);
    item->stateBlock = block;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The shadow map.

void ZeShadowMapInit() {
    // Without support only the flag is cleared, and the other shadow-map functions that test it
    // then do nothing.
    if (!ZeWin32GetRenderOption(ZE_SHADOW_SUPPORT_OPTION)) {
        gEnabled = 0;
        return;
    }
    gEnabled = 1;
    // The sizes must be in the record before the textures are made from them further down.
    ZeShadowMapRecordInit(&gRecord, ZE_SHADOW_MAP_SIZE, ZE_SHADOW_MAP_SIZE);
    gLight = nullptr;
    ZeMtxIdentity(&gLightView);
    ZeMtxIdentity(&gLightProjection);
    ZeMtxIdentity(&gLightMatrix);
    ZeShadowMapCreateTextures();
    gPassOpen = 0;
    gDrawn = 0;
    gDrawnFrame = 0;
    ZeShadowMapLightInit();
    // The built-in light takes the single light place, so ZeShadowMapAddLight returns -1 from here
    // on.
    gLight = &gLightRecord;
    // The textures are in the default pool and do not survive a device reset, so the device layer
    // gets the pair that releases and remakes them. The test keeps a repeated start from
    // registering the pair twice.
    if (ZeHooks.deviceObjects.release[ZED3D_HOOK_SHADOW_MAP] != ZeShadowMapRelease)
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_SHADOW_MAP, ZeShadowMapRelease, ZeShadowMapCreateTextures);
}

// Sets a viewport over the whole map and the clip-to-texture matrix. The texture pointers are
// nulled without a release, so the record must not own any when it comes here.
ZeShadowMap* ZeShadowMapRecordInit(ZeShadowMap* record, int width, int height) {
    if (!On() || !record) return nullptr;
    record->width = record->viewportWidth = width;
    record->height = record->viewportHeight = height;
    record->viewportX = record->viewportY = 0;
    record->minDepth = 0.0f;
    record->maxDepth = 1.0f;
    ZeMtxIdentity(&record->textureMatrix);
    // Takes clip space to texture space with y turned over: u = 0.5x + 0.5 and v = -0.5y + 0.5, so
    // the corner (-1, 1) lands on (0, 0). Row 3 holds the offsets because vectors multiply from
    // the left.
    record->textureMatrix.m[0][0] = 0.5f;
    record->textureMatrix.m[1][1] = -0.5f;
    record->textureMatrix.m[3][0] = 0.5f;
    record->textureMatrix.m[3][1] = 0.5f;
    record->textureMatrix.m[3][2] = 0.0f;
    record->depthTexture = nullptr;
    record->depthSurface = nullptr;
    return record;
}

// Does nothing when the record already has its texture, so it can be called again after a partial
// failure.
void ZeShadowMapRecordCreateTextures(ZeShadowMap* record) {
    if (!On() || !record || record->depthTexture) return;
    if (SUCCEEDED(d3dCreateTexture(UINT(record->width), UINT(record->height), 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8,
                                   D3DPOOL_DEFAULT, &record->depthTexture, nullptr)) &&
        record->depthTexture)
        record->depthTexture->GetSurfaceLevel(0, &record->depthSurface);
}

// The colour target is made at the depth texture's size, because the two are bound together.
void ZeShadowMapCreateTextures() {
    if (!On()) return;
    ZeShadowMapRecordCreateTextures(&gRecord);
    if (!gTarget &&
        SUCCEEDED(d3dCreateTexture(UINT(gRecord.width), UINT(gRecord.height), 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &gTarget, nullptr)) &&
        gTarget)
        gTarget->GetSurfaceLevel(0, &gTargetSurface);
}

// Each surface goes before the texture it belongs to. The darkening shaders are released here too;
// ZeShadowsDarken makes them when it finds their pointers null.
void ZeShadowMapRelease() {
    ReleaseSurface(&gRecord.depthSurface);
    ZeD3DRelease(&gRecord.depthTexture);
    ReleaseSurface(&gTargetSurface);
    ZeD3DRelease(&gTarget);
    ZeD3DRelease(&gDarkenVS);
    ZeD3DRelease(&gDarkenPS);
}

// Resets the whole record, so values written through ZeShadowMapStartupLight are lost when this
// runs again.
void ZeShadowMapLightInit() {
    gLightRecord = ZeShadowLight{};
    gLightRecord.type = ZE_SHADOW_LIGHT_SPOT;
    gLightRecord.range = 50.0f;
    ZeMtxIdentity(&gLightRecord.orientation);
    ZeMtxRotateA(&gLightRecord.orientation, ZeAngle(0x4000));  // a quarter turn about x
    gLightRecord.position = {-7.21f, 2.1f, -0.054f};
    gLightRecord.nearPlane = 0.1f;
    gLightRecord.cone = 2.583087f;
}

// Keeps the pointer, not a copy, so the light must outlive its use here. Returns 0 when it was
// taken and -1 when a light is already registered.
int ZeShadowMapAddLight(const ZeShadowLight* light) {
    if (!On() || !light || gLight) return -1;
    gLight = light;
    return 0;
}

// Rebuilds the light's camera, its three matrices and the record's texture matrix from the
// registered light. Returns 1 on success and 0, with the matrices untouched, when the light is
// missing or is not a spot.
int Shadow_Map_Light_update(ZeShadowMap* record) {
    if (!On() || !gLight || !record) return 0;
    if (gLight->type != ZE_SHADOW_LIGHT_SPOT) {
        ZE_ERROR("Shadow_Map_Light_update() - Un-supported shadow map light type");
        return 0;
    }
    // The light's camera: at its position, looking along its orientation's row 2.
    const ZeVec3 forward = {gLight->orientation.m[2][0], gLight->orientation.m[2][1], gLight->orientation.m[2][2]};
    const ZeVec3 target = {gLight->position.x + forward.x, gLight->position.y + forward.y,
                           gLight->position.z + forward.z};
    gLightCamera = ZeCamera{};
    ZeCameraLookAt(&gLightCamera.matrix, &gLight->position, &target);
    // The cone is the full angle and the camera takes half: 2.583087 becomes about 1.2915.
    gLightCamera.fov = gLight->cone * 0.5f;
    gLightCamera.aspect = 1.0f;
    gLightCamera.nearPlane = gLight->nearPlane;
    gLightCamera.farPlane = gLight->range;
    gLightCamera.viewScale = {1, 1, 1};
    // The view is the inverse of the camera's placement; a matrix that cannot be inverted falls
    // back to the identity.
    if (!ZeMtxInvert(&gLightView, &gLightCamera.matrix)) ZeMtxIdentity(&gLightView);
    ZeCameraPerspective(&gLightProjection, gLightCamera.fov, 1.0f, gLight->nearPlane, gLight->range);
    ZeMtxMulFull(&gLightMatrix, &gLightView, &gLightProjection);
    // A scratch record, used only for its clip-to-texture matrix; it never gets textures, so there
    // is nothing to release.
    ZeShadowMap bias{};
    const int enabled = gEnabled;
    gEnabled = 1;
    ZeShadowMapRecordInit(&bias, record->width, record->height);
    gEnabled = enabled;
    // Leads a world position straight to map coordinates: light view, projection, then the halving
    // and offset. A point on the light's axis has clip x and y of 0 and lands at (0.5, 0.5).
    ZeMtxMulFull(&record->textureMatrix, &gLightMatrix, &bias.textureMatrix);
    return 1;
}

// Opens the pass on map 0 and returns the index, or -1 when something it needs is absent or a pass
// is open already. Each success needs a ZeShadowMapEnd, which restores what is saved here.
int ZeShadowMapBegin(int index) {
    if (!On() || index != 0 || !gLight || gPassOpen || !gRecord.depthSurface || !gTargetSurface) return -1;
    // Done before anything is saved or bound, so a refused light leaves the device as it was.
    if (!Shadow_Map_Light_update(&gRecord)) return -1;
    ZeCameraGetCurrent(&gSavedCamera);
    d3dGetRenderTarget(0, &gSavedTarget);
    d3dGetDepthStencilSurface(&gSavedDepth);
    d3dGetViewport(&gSavedViewport);
    d3dGetRenderState(D3DRS_COLORWRITEENABLE, &gSavedColourWrite);
    d3dGetRenderState(D3DRS_ZWRITEENABLE, &gSavedDepthWrite);
    d3dSetRenderTarget(0, gTargetSurface);
    d3dSetDepthStencilSurface(gRecord.depthSurface);
    const D3DVIEWPORT9 viewport = {
        DWORD(gRecord.viewportX),      DWORD(gRecord.viewportY), DWORD(gRecord.viewportWidth),
        DWORD(gRecord.viewportHeight), gRecord.minDepth,         gRecord.maxDepth};
    // Setting a render target resets the viewport to the whole target in Direct3D 9, so the
    // viewport comes after it, here and in ZeShadowMapEnd.
    d3dSetViewport(&viewport);
    // Depth starts at 1, the far end, so places no caster covers count as farthest from the light.
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    ZeCameraSet(&gLightCamera);
    gPassOpen = 1;
    return index;
}

int ZeShadowMapEnd(const ZeCamera* camera, int index) {
    if (!On() || index != 0 || !gPassOpen) return -1;
    // A null camera brings back the one that was current when the pass opened.
    ZeCameraSet(camera ? camera : &gSavedCamera);
    d3dSetRenderTarget(0, gSavedTarget);
    d3dSetDepthStencilSurface(gSavedDepth);
    // The getters in ZeShadowMapBegin added these references; keeping them would block a device
    // reset.
    ReleaseSurface(&gSavedTarget);
    ReleaseSurface(&gSavedDepth);
    d3dSetViewport(&gSavedViewport);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, gSavedColourWrite);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, gSavedDepthWrite);
    gPassOpen = 0;
    // Marks the map as valid for this frame only, which is what ZeShadowMapReceiver tests.
    gDrawn = 1;
    gDrawnFrame = ZeRndrFrameNumber();
    return index;
}

// Draws the queued casters into the map, then lets each queued item choose its effect again.
// Returns 1 when the map was drawn; on 0 the items keep the effects they were queued with.
int ZeShadowMapFramePass() {
    if (!On() || !gLight || !ZeRndrInFrame() || !ZeWin32GetRenderOption(ZE_SHADOW_SUPPORT_OPTION) ||
        !ZeWin32GetRenderOption(ZE_SHADOW_MAP_FRAME_OPTION) || !ZeEffectsShadowMapSwitch())
        return 0;
    if (ZeShadowMapBegin(0) != 0) return 0;
    ZeMtlQueuedItems(DrawCaster, nullptr);
    // The pass has to close before the effects are chosen again, since ZeShadowMapReceiver answers
    // 1 only once the frame is stamped.
    ZeShadowMapEnd(nullptr, 0);
    // The items were queued before the map existed, so each chose its unshadowed effect.
    ZeMtlQueuedItems(
        [](void*, ZeRndrGeomItem* item, ZeMtl*) { item->effectId = ZeEffectSelectReceiver(item); }, nullptr);
    return 1;
}

void ZeShadowMapBindTexture(int index, int, int stage) {
    if (!On() || index != 0) return;
    ZeMtx rows;
    // The constants hold the matrix's columns as rows (a shader takes dot products with them).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows.m[r][c] = gRecord.textureMatrix.m[c][r];
    // After the swap of rows and columns the x offset m[3][0] is the last value of the first
    // constant, so a dot product with (x, y, z, 1) gives u.
    d3dSetVertexShaderConstantF(ZE_SHADOW_MAP_CONSTANT, &rows.m[0][0], 4);
    d3dSetTexture(DWORD(stage), gRecord.depthTexture);
}

// Copies the colour target, not the depth texture, into a 128-pixel square at the top left. The
// render states set here are not put back, so later drawing must set its own.
void ZeShadowMapDebugDraw(int index) {
    if (!DebugAllowed() || index != 0 || !gTarget) return;
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dSetRenderState(D3DRS_FOGENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // One and zero make the blend a plain copy, although blending is on.
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    const float size = 128.0f;
    const ZeVtxTLTC1 quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                {size, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                {0, size, 0, 1, 0xFFFFFFFFu, 0, 1},
                                {size, size, 0, 1, 0xFFFFFFFFu, 1, 1}};
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    d3dSetTexture(0, gTarget);
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTLTC1));
    // Unbound again because a texture must not be sampled while it is the render target, which it
    // becomes in the next pass.
    d3dSetTexture(0, nullptr);
}

// Marks the light with three lines of length 1, one along each axis. The given x, y and z serve
// only when no light is registered.
void ZeShadowMapDrawLight(int index, float x, float y, float z) {
    if (!DebugAllowed() || index != 0) return;
    const ZeVec3 at = gLight ? gLight->position : ZeVec3{x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        ZeVtxTC1 line[2] = {};
        for (int end = 0; end < 2; ++end) {
            line[end].position = at;
            (&line[end].position.x)[axis] += end ? 0.5f : -0.5f;
            line[end].colour = 0xFFFFFFFFu;
        }
        ZeRndrLine3d(line, nullptr, nullptr);
    }
}

void ZeShadowMapSetOption(int option) { gOption = option; }
int ZeShadowMapGetOption() { return gOption; }
void ZeShadowMapSetDebug(int on) { gDebug = on ? 1 : 0; }
int ZeShadowMapEnabled() { return gEnabled; }
// Changes the flag alone. Switching on creates no textures, so ZeShadowMapBegin goes on returning
// -1 until the surfaces exist.
void ZeShadowMapSetEnabled(int on) { gEnabled = on ? 1 : 0; }
ZeShadowMap* ZeShadowMapRecord(int index) { return On() && index == 0 ? &gRecord : nullptr; }
const ZeMtx* ZeShadowMapLightMatrix(int index) { return On() && index == 0 ? &gLightMatrix : nullptr; }
const ZeShadowLight* ZeShadowMapLight(int index) { return On() && index == 0 ? &gLightRecord : nullptr; }
// Handed out writable and even while shadow maps are off. While this is the registered light,
// changes show at the next ZeShadowMapBegin, which recomputes the matrices.
ZeShadowLight* ZeShadowMapStartupLight() { return &gLightRecord; }
int ZeShadowMapPassDrawing() { return gPassOpen; }

// ---------------------------------------------------------------------------------------------------
// The floor reflection's bracket.

namespace {
// Counts nested opens of both bracket functions, so only the outermost open and its matching close
// reach the queue.
int gBracketDepth = 0;
bool gOpenAtFrameEndReported = false;
}  // namespace

// The reflection counts as inactive while the shadow map is being filled, even with the floor path
// on.
int ShadowReflectionActive() { return ZeEffectsFloorPathOn() && !gPassOpen ? 1 : 0; }

void ShadowReflectionPrepare(ZeGScn*) {}

// While open, the queue's floor-reflection pass is set and the items queued take a nonzero per-item word:
// their second-target effects then write the second target the floor reads.
void ShadowReflectionBracket(int open) {
    if (open) {
        // For open, open, close, close the depth runs 1, 2, 1, 0: the settings go on at the first
        // call and off at the fourth. A close without an open is ignored.
        if (gBracketDepth++ == 0) {
            ZeRndrSetFloorReflectionPass(1);
            ZeRndrSetItemWord(1);
        }
    } else if (gBracketDepth > 0 && --gBracketDepth == 0) {
        ZeRndrSetFloorReflectionPass(0);
        ZeRndrSetItemWord(0);
    }
}

// Shares the counter with the first bracket, so either function can nest inside the other.
void ShadowSecondBracket(int open) { ShadowReflectionBracket(open); }

int ShadowBracketDepth() { return gBracketDepth; }

// Closes a bracket left open so that the next frame's items do not inherit its settings. The error
// is reported once per run, while the closing happens each time.
void ShadowBracketsFrameEnd() {
    if (gBracketDepth == 0) return;
    if (!gOpenAtFrameEndReported)
        ZE_ERROR("ShadowBracketsFrameEnd - the reflection bracket is still open (%d deep) at the frame's end; "
                 "it is closed",
                 gBracketDepth);
    gOpenAtFrameEndReported = true;
    gBracketDepth = 0;
    ZeRndrSetFloorReflectionPass(0);
    ZeRndrSetItemWord(0);
}

// A map from an earlier frame does not count; gDrawn covers the time before the first pass, when
// the stored frame number is just 0.
int ZeShadowMapReceiver() { return On() && gLight && gDrawn && gDrawnFrame == ZeRndrFrameNumber() ? 1 : 0; }

int ZeShadowMapReceiverInRange(const ZeVec3* point) {
    if (!On() || !gLight || !point) return 0;
    // Compares squares to save a root: with the default range of 50 the limit is 2500, and a point
    // exactly at the range is inside.
    return ZeVec3DistSqr(point, &gLight->position, nullptr) <= gLight->range * gLight->range ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Stencil shadows.

void ZeShadowsBegin() {
    // The getters add references, which ZeShadowsEnd releases; the target and depth surface
    // themselves stay bound.
    d3dGetRenderTarget(0, &g_oldSurface);
    d3dGetDepthStencilSurface(&g_oldZBuffer);
    ZE_TRACE("d3dSetRenderTargetSurface(g_sbSurface,g_sbStencilSurface);");
    // Only the stencil: the pass shadows the frame already in the target and its depth.
    d3dClear(0, nullptr, D3DCLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
    d3dSetRenderState(D3DRS_STENCILENABLE, 1);
    d3dSetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    // Every covered pixel adds one to its count whether or not the depth test passes. The count
    // stops at its maximum, since wrapping round to 0 would read as no shadow.
    d3dSetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_INCRSAT);
    d3dSetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCRSAT);
    d3dSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // The shapes only mark the stencil; the visible change comes from the quad in ZeShadowsDarken.
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 0);
}

void ZeShadowsEnd() {
    // Must come before the darkening, whose quad would otherwise write no colour.
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL);
    ZeShadowsDarken();
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
    ZE_TRACE("ZedxFw_SetRenderTargetSurface(g_oldSurface,g_oldZBuffer);");
    ReleaseSurface(&g_oldSurface);
    ReleaseSurface(&g_oldZBuffer);
}

void ZeShadowsDarken() {
    ZE_TRACE("ZedxFw_BeginScene(0);");
    // Made on first use, and again after ZeShadowMapRelease has dropped them.
    if (!gDarkenVS) d3dCreateVertexShader(kDarkenVertex, &gDarkenVS);
    if (!gDarkenPS) d3dCreatePixelShader(kDarkenPixel, &gDarkenPS);
    d3dSetVertexShader(gDarkenVS);
    d3dSetPixelShader(gDarkenPS);
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    ZeMtx identity;
    ZeMtxIdentity(&identity);
    // The identity passes the quad's corners through unchanged, as they are already in clip space.
    d3dSetVertexShaderConstantF(0, &identity.m[0][0], 4);
    d3dSetRenderState(D3DRS_STENCILENABLE, 1);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // With blending off the grey is written as it stands, in place of what the pixel held.
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_STENCILREF, 0);
    d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);  // drawn where 0 < the count
    d3dSetTexture(0, nullptr);
    d3dSetTexture(1, nullptr);
    const uint32_t grey = 0xFF888888u;
    const ZeVtxLC1 quad[4] = {{{-1, 1, 0.5f}, grey, 0, 0},
                              {{1, 1, 0.5f}, grey, 1, 0},
                              {{-1, -1, 0.5f}, grey, 0, 1},
                              {{1, -1, 0.5f}, grey, 1, 1}};
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxLC1));
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
}

// A null argument leaves its stored value alone. The direction and its negation are written
// together so that the two getters always agree.
void ZeShadowsSetLight(const ZeVec3* direction, const ZeMtx* matrix) {
    if (direction) {
        gDirection = *direction;
        gNegDirection = {-direction->x, -direction->y, -direction->z};
    }
    if (matrix) gStencilLight = *matrix;
}

void ZeShadowsSetColour(const ZeVec3* point, uint32_t colour) {
    // Bytes are taken from the lowest up, and 128 stands for 1.0: 0x80402000 gives 0, 0.25, 0.5
    // and 1.0, while a byte of 255 gives about 1.99.
    for (int i = 0; i < 4; ++i) gColour[i] = float((colour >> (8 * i)) & 0xFF) * (1.0f / 128.0f);
    gColourWord = colour;
    gColourSet = 1;
    if (point) gPoint = *point;
    gPointWord = colour;
}

// Clears the flag only; the stored values stay readable, and ZeShadowsDrawLocators goes back to
// black at the default alpha.
void ZeShadowsClearColour() { gColourSet = 0; }

void ZeShadowsBindTexture() {
    if (gTextureSwitch && gShadowTexture) {
        d3dSetTexture(1, gShadowTexture);
        d3dSetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    } else {
        // Unbinds the stage so that a texture left there by earlier drawing is not sampled.
        d3dSetTexture(1, nullptr);
    }
}

void ZeShadowsSetTextureSwitch(int on) { gTextureSwitch = on ? 1 : 0; }
// Stored without taking a reference, so the owner must keep the texture alive, or pass null, while
// it is set here.
void ZeShadowsSetTexture(IDirect3DTexture9* texture) { gShadowTexture = texture; }
const ZeVec3* ZeShadowsGetDirection() { return &gDirection; }
const ZeVec3* ZeShadowsGetNegDirection() { return &gNegDirection; }
const ZeMtx* ZeShadowsGetLightMatrix() { return &gStencilLight; }
const float* ZeShadowsGetColour() { return gColour; }
int ZeShadowsColourSet() { return gColourSet; }
uint32_t ZeShadowsGetColourWord() { return gColourWord; }
const ZeVec3* ZeShadowsGetPoint() { return &gPoint; }
void ZeShadowsGetPoint4(ZeVec4* out) {
    if (out) *out = {gPoint.x, gPoint.y, gPoint.z, 1.0f};
}
void ZeShadowsSetSetting(uint32_t first, uint32_t second) {
    gSetting[0] = first;
    gSetting[1] = second;
}
void ZeShadowsGetSetting(uint32_t* first, uint32_t* second) {
    if (first) *first = gSetting[0];
    if (second) *second = gSetting[1];
}

// ---------------------------------------------------------------------------------------------------
// The joint-locator pass.

void ZeRndrLocatorShadowsInit() {
    MakeLocatorMaterial();
    // Puts the startup light back to its defaults, which also undoes changes made to it before
    // this call.
    ZeShadowMapLightInit();
}

ZeMtl* ZeShadowsLocatorMaterial() { return gLocatorMaterial; }

// Queues the strip at the identity matrix, so its vertices must be in world space.
void ZeShadowsQueueStrip(const ZeVtxTC1* vertices, int count) {
    if (!vertices || count < 3 || !gLocatorMaterial) return;
    uint32_t wordA = 0, wordB = 0;
    // Depth sorting is forced on for this strip and then put back, so items queued later keep the
    // caller's setting.
    const int sorted = ZeRndrDepthSortGet(&wordA, &wordB);
    ZeRndrSetDepthSort(1, wordA, wordB);
    ZeRndrDynGeom(vertices, gLocatorMaterial, nullptr, count);
    ZeRndrSetDepthSort(sorted, wordA, wordB);
}

void ZeRndrLocatorShadows(int mask, int value) {
    ZeShadowsDrawLocators(ZeRndrJointLocators(), ZeRndrJointLocatorCount(), mask, value);
}

// Draws the records whose group passes the mask and distance tests, and returns the number of
// shapes stored. Records of one group must be adjacent: the first decides visibility, colour and
// direction for the rest.
int ZeShadowsDrawLocators(const ZeRndrJointLocator* records, int count, int mask, int value) {
    if (!records || count <= 0 || !gLocatorMaterial) return 0;
    gStoreCount = 0;
    ZeVec3 eye;
    ZeCameraGetPos(&eye);
    const uint32_t baseColour = gColourSet ? gColourWord : uint32_t(ZE_SHADOW_DEFAULT_ALPHA) << 24;
    GroupSetUp group{};
    bool drawGroup = false;
    int drawn = 0;
    for (int i = 0; i < count; ++i) {
        const ZeRndrJointLocator& record = records[i];
        if (i == 0 || record.group != records[i - 1].group) {
            // With mask 3 and value 1 a byte of 5 passes (5 & 3 = 1) and 6 does not; mask 0 with
            // value 0 lets every group through.
            drawGroup = (record.colourByte & mask) == value;
            if (drawGroup) {
                const ZeVec3 at = {record.world.m[3][0], record.world.m[3][1], record.world.m[3][2]};
                const float distance = ZeFSqrt(ZeVec3DistSqr(&eye, &at, nullptr));
                const float range = record.farValue - record.nearValue;
                // Nothing is drawn nearer than nearValue; from there the strength rises to full at
                // farValue. With 10 and 30, a distance of 15 gives 0.25, and a base alpha of 128
                // becomes 32. An empty or reversed range means full strength.
                drawGroup = distance >= record.nearValue;
                float strength = range > 0.0f ? (distance - record.nearValue) / range : 1.0f;
                strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
                const uint32_t alpha = uint32_t(float(baseColour >> 24) * strength + 0.5f);
                group.colour = (baseColour & 0x00FFFFFFu) | alpha << 24;
            }
            if (drawGroup) {
                // An x this large cannot belong to a direction; it says that y and z carry
                // parameters and the cast is straight down. With z at 0, y is the radius of a
                // round shape, otherwise y and z scale the box's two radii.
                if (record.direction.x >= 65536.0f) {
                    group.direction = {0.0f, -4.0f, 0.0f};
                    group.parameters[0] = record.direction.y;
                    group.parameters[1] = record.direction.z;
                    group.mode = record.direction.z == 0.0f ? 5 : 1;
                } else {
                    ZeVec3Normalise(&group.direction, &record.direction);
                    // Both branches give a direction of length 4, so the record's own vector
                    // decides only where the shape goes, not how far.
                    group.direction = {group.direction.x * 4.0f, group.direction.y * 4.0f, group.direction.z * 4.0f};
                    // Zeros leave the radii as DrawShape measures them.
                    group.parameters[0] = group.parameters[1] = 0.0f;
                    group.mode = 1;
                }
            }
        }
        if (drawGroup) drawn += DrawRecord(record, group);
    }
    // Queues what is left since the store last filled up; without it the last shapes would be
    // lost.
    QueueStore();
    return drawn;
}
