// Shadows: the shadow map (the scene's depth from one light into a 512 x 512 depth texture, with the
// texture matrix the effects sample it through), stencil shadows (a stencil pass over the scene, then
// the stencilled pixels darkened by a screen quad) and the joint-locator pass (octagonal shadow shapes
// under the joints of jointed models, from the locator records the render queue writes every frame).
// Every shadow-map call does nothing (and answers -1, 0 or null) while shadow maps are off, when the
// device lacks support, or for an index other than 0. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/zemath.h"

class IDirect3DTexture9;
class IDirect3DSurface9;
struct ZeCamera;
struct ZeGScn;
struct ZeRndrJointLocator;

enum {
    ZE_SHADOW_MAP_SIZE = 512,
    ZE_SHADOW_LIGHT_SPOT = 2,        // the only light type the map's update accepts
    ZE_SHADOW_MAP_CONSTANT = 40,     // the first of the four vertex-shader constant rows of the texture matrix
    ZE_SHADOW_SUPPORT_OPTION = 5,    // the render option that says the device supports shadow maps
    ZE_SHADOW_MAP_FRAME_OPTION = 7,  // the render option that asks for the map to be drawn each frame
};

// The shadow-map record (one; index 0).
struct ZeShadowMap {
    int32_t width;
    int32_t height;
    int32_t viewportX;
    int32_t viewportY;
    int32_t viewportWidth;
    int32_t viewportHeight;
    float minDepth;
    float maxDepth;
    ZeMtx textureMatrix;  // scale and bias from clip space to texture space, then times the light's matrix
    IDirect3DTexture9* depthTexture;
    IDirect3DSurface9* depthSurface;
};

// The light the map is drawn from.
struct ZeShadowLight {
    int32_t type;
    float range;        // the far plane of the light's projection
    ZeMtx orientation;  // row 2 is the direction it shines
    ZeVec3 position;
    float nearPlane;
    float cone;  // radians; the projection's field of view is half of it
};

// ---------------------------------------------------------------------------------------------------
// The shadow map.

// The shadow-map set-up (from the effects' start-up, once the device and its options are settled): with
// render option 5 off the switch is cleared and nothing else happens; otherwise the record, its textures
// and the start-up light record are made, that light is registered and the device-reset steps registered.
void ZeShadowMapInit();
// Fills the record (texture fields null); null while shadow maps are off.
ZeShadowMap* ZeShadowMapRecordInit(ZeShadowMap* record, int width, int height);
// Creates the depth texture (D24S8) and the A8R8G8B8 target with their surfaces when missing.
void ZeShadowMapCreateTextures();
void ZeShadowMapRecordCreateTextures(ZeShadowMap* record);
// Releases both textures and surfaces and the darkening shaders (before a device reset, at shut-down).
void ZeShadowMapRelease();
void ZeShadowMapLightInit();
// Registers the light (at most one); returns its index (0) or -1.
int ZeShadowMapAddLight(const ZeShadowLight* light);
// Builds the light's view and projection into the record; 0 without shadow maps or a light, else 1.
int Shadow_Map_Light_update(ZeShadowMap* record);
// Opens the pass: saves the camera, render target, depth surface, colour-write mask and depth write,
// targets the shadow textures and sets the light's camera. Returns the index, or -1 (off, a bad index,
// no light, a pass already open).
int ZeShadowMapBegin(int index);
// Closes the pass and sets the camera (null: the one saved at the begin). Returns the index or -1.
int ZeShadowMapEnd(const ZeCamera* camera, int index);
// The frame's shadow-map pass, run in frame 4 once its items are queued and before they are drawn: with
// options 5 and 7 on, the level's shadow-map switch on (ZeEffectsShadowMapSwitch) and a light registered, the queued casters are drawn into the map with the light's
// view and projection, then the queued receivers take their shadowed effects. Returns 1 when the map was
// drawn. Casters are the opaque geometry items that are not receivers (those whose effect a receiver's
// replaces, 10 and 25, and the receivers themselves): the prelit world receives, the objects cast.
int ZeShadowMapFramePass();
// The texture matrix into vertex-shader constants ZE_SHADOW_MAP_CONSTANT to +3 and the depth texture on
// the stage.
void ZeShadowMapBindTexture(int index, int unused, int stage);
void ZeShadowMapDebugDraw(int index);
// Three unit lines along the axes through the light's position (or through x, y, z without a light).
void ZeShadowMapDrawLight(int index, float x, float y, float z);
void ZeShadowMapSetOption(int option);
int ZeShadowMapGetOption();
// While the option word is nonzero the two debug calls also need this flag.
void ZeShadowMapSetDebug(int on);
// The switch (on at first; cleared by ZeShadowMapInit without support).
int ZeShadowMapEnabled();
void ZeShadowMapSetEnabled(int on);
ZeShadowMap* ZeShadowMapRecord(int index);
// The light's view x projection (world to the light's clip space) of the last update; null while off.
const ZeMtx* ZeShadowMapLightMatrix(int index);
const ZeShadowLight* ZeShadowMapLight(int index);
// The start-up light record itself (the one ZeShadowMapInit registers), for a level or a test to place.
ZeShadowLight* ZeShadowMapStartupLight();
// 1 while the shadow-map pass is drawing (between ZeShadowMapBegin and ZeShadowMapEnd).
int ZeShadowMapPassDrawing();
// Effect selection's tests: a light is registered and the map was drawn this frame; and the point lies
// within the light's range.
int ZeShadowMapReceiver();
int ZeShadowMapReceiverInRange(const ZeVec3* point);

// ---------------------------------------------------------------------------------------------------
// The floor reflection and its brackets.

// 1 while the floor path is on (render option 6 and both of the level's floor switches) and no shadow-map
// pass draws: the scenes' reflected instances and the characters' reflections are then drawn.
int ShadowReflectionActive();
// The per-scene preparation of a reflection pass: nothing to prepare here.
void ShadowReflectionPrepare(ZeGScn* scene);
// The reflection bracket and the second bracket are one counted bracket (1 opens, 0 closes): while it is
// open the render queue's floor-reflection pass is set, so the items queued take the second-target
// effects on the floor path, and an item whose matrix mirrors draws with its cull mode reversed.
void ShadowReflectionBracket(int open);
void ShadowSecondBracket(int open);
// How deep the bracket is open (0 closed).
int ShadowBracketDepth();
// The frame's end: a bracket still open is closed (reported once a run).
void ShadowBracketsFrameEnd();

// ---------------------------------------------------------------------------------------------------
// Stencil shadows.

// Opens the stencil pass on the current target: clears the stencil only, counts every drawn pixel up
// (saturating) with colour writes off.
void ZeShadowsBegin();
// Colour writes back on, the stencilled pixels darkened, the stencil off.
void ZeShadowsEnd();
// A clip-space full-screen quad in grey (0xFF888888, blending off) where the stencil count is above 0.
void ZeShadowsDarken();
void ZeShadowsSetLight(const ZeVec3* direction, const ZeMtx* matrix);
// Colour components = bytes 0 to 3 of the colour x 1/128; the colour counts as set.
void ZeShadowsSetColour(const ZeVec3* point, uint32_t colour);
void ZeShadowsClearColour();
void ZeShadowsBindTexture();
void ZeShadowsSetTextureSwitch(int on);
void ZeShadowsSetTexture(IDirect3DTexture9* texture);
const ZeVec3* ZeShadowsGetDirection();
const ZeVec3* ZeShadowsGetNegDirection();
const ZeMtx* ZeShadowsGetLightMatrix();
const float* ZeShadowsGetColour();
int ZeShadowsColourSet();
uint32_t ZeShadowsGetColourWord();
const ZeVec3* ZeShadowsGetPoint();
void ZeShadowsGetPoint4(ZeVec4* out);
void ZeShadowsSetSetting(uint32_t first, uint32_t second);
void ZeShadowsGetSetting(uint32_t* first, uint32_t* second);

// ---------------------------------------------------------------------------------------------------
// The joint-locator pass.

enum { ZE_SHADOW_NEAR_DEFAULT = 4, ZE_SHADOW_FAR_DEFAULT = 6, ZE_SHADOW_DEFAULT_ALPHA = 0x50 };
// The render queue's start-up: the pass's material (the material system must be set up) and the
// shadow-map light record.
void ZeRndrLocatorShadowsInit();
// Draws the frame's joint-locator records of the render queue.
void ZeRndrLocatorShadows(int mask, int value);
struct ZeMtl;
// The pass's material (vertex colour, alpha blend, depth test without writes), which the game's blob
// shadows share; null before the start-up.
ZeMtl* ZeShadowsLocatorMaterial();
struct ZeVtxTC1;
// Queues a triangle strip of shadow shapes (black vertex colours with the shadow's alpha) with that
// material, depth-sorted: the shadows lie on the ground without writing depth, so they are drawn in their
// plane's transparent pass, after the plane's opaque geometry (the ground itself, which would otherwise
// cover them where it is drawn later). Nothing without the material or for fewer than 3 vertices.
void ZeShadowsQueueStrip(const ZeVtxTC1* vertices, int count);
// The same over given records: a group (records of one group number in a row) is skipped when its first
// record's colour byte AND mask differs from value, or when the camera is nearer than the record's near
// value to it; from its far value on it is drawn at full strength. Returns the octagons queued.
int ZeShadowsDrawLocators(const ZeRndrJointLocator* records, int count, int mask, int value);
