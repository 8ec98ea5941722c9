// The effect pool and the effect layer: the GPU shader level, the effects of that level created in one
// pool (one ZeShader per effect id 0-101), the layer's device resources (reference textures, screen
// copies, the second target, the blend buffer), the 19 render options, the selection of each item's
// effect and the end-of-frame post-processing. The module also holds the editor overlay draw, the text
// measurer's fixed-digits switch and the Latin-1 case conversions. Main thread only.
#pragma once

#include "engine/core/VuMath.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"

struct ZeMtl;
struct ZeRndrGeomItem;
struct ZeShader;

enum { ZE_EFFECT_IDS = 102, ZE_GPU_LEVELS = 5 };

// --- GPU level ---

// The GPU shader level 0-4 (set before ZeEffectsInit).
extern int ZeGpuLevel;
// Chooses the level from the device's capabilities after it was created: 0 below vertex or pixel shader
// 1.1, 1 for pixel shader 1.x, 2 for 2.0 and up when option 17 is off (no float targets), else 3; then
// clears the options the level cannot draw (below 3: 6/16, 17/18; below 2: 3, 4, 5, 7, 12).
void ZeGpuLevelChoose(const D3DCAPS9* caps);

// --- Render options 0 to 18 ---

// 6 and 16 share a switch; 2, 11 and above 18 are none: reading gives 0, writing does nothing. Bloom runs
// while 12 (the device can) and 1 (the player's glow switch) are on; tone mapping while 17 (the device
// can) and 18 (the player's HDR switch) are on.
int ZeWin32GetRenderOption(int index);
void ZeWin32SetRenderOption(int index, int value);
// Every option back to its start value: 1, 3, 4, 5, 6/16, 7, 12, 15, 17 and 18 on, the rest off.
void ZeWin32RenderOptionsDefault();

// --- The effects ---

// Creates the pool and the effects of ZeGpuLevel (a level above 4 reports "Shaders do not exist for
// this GPU" and creates none), then the shadow-map set-up, ZeEffectsCreateResources and ZeBloomInit.
// Installs the device hooks of the effect pool, the effect layer and bloom. Called once with the device.
void ZeEffectsInit();
// Releases every effect, the resources and the pool (device shut-down).
void ZeEffectsShutdown();
// Releases the previous resources and creates the tone-mapping targets (option 17), the four textures,
// the floor copy and second target (option 15), the two half-size copies and the blend buffer. 1.
int ZeEffectsCreateResources();
int ZeEffectsReleaseResources();
void ZeEffectsCreateRTY();
// Clears the second target to 0 (no reflection under the floor anywhere); the frame's target and viewport
// stay. The render queue calls it after each presented frame.
void ZeEffectsSecondTargetClear();
void ZeEffectsReleaseRTY();
int ZeEffectsReleasePool();
// While the shadow-map pass draws: an error and nothing. Else render target 1 = the second target when
// force is set, or when on is set and option 6 is on; otherwise render target 1 is cleared.
void ZeEffectsSetSecondTarget(int on, int force);
// The ids the level creates (ZeGpuLevel 0-4) into ids; returns their count (0 above 4).
int ZeEffectsLevelIds(int level, int* ids, int capacity);
ID3DXEffectPool* ZeEffectsPool();

// --- Selection ---

int ZeEffectSelect(const ZeRndrGeomItem* item);
// ZeEffectSelect for a queued geometry part outside the floor-reflection pass, whose kind material the
// queue has resolved (ZeRndrKindMaterial): the same choice without asking the queue again.
int ZeEffectSelectPart(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial);
int ZeEffectSelectMRT(const ZeRndrGeomItem* item);
// The effect a queued item takes once the frame's shadow map is drawn: an item that chose the unshadowed
// effect a receiver's replaces gets the receiver's (10 becomes 23 within the light's range, 25 becomes
// 26); any other keeps its effect.
int ZeEffectSelectReceiver(const ZeRndrGeomItem* item);

// --- Settings of later modules (level start, the light set, the HDR light): 0 and off until set ---

// The level's floor-copy switch and floor-reflection switch.
void ZeEffectsSetFloorSwitches(int floorCopy, int floorReflection);
int ZeEffectsFloorCopySwitch();
int ZeEffectsFloorReflectionSwitch();
// The floor path: render option 6 and both of the level's floor switches.
int ZeEffectsFloorPathOn();
// The level's shadow-map switch and its companion.
void ZeEffectsSetShadowMapSwitches(int shadowMap, int companion);
int ZeEffectsShadowMapSwitch();
int ZeEffectsShadowMapCompanion();
// The level's bias value, set by level start, is the level's floor height the effects read (the floor
// level semantic): one value.
void ZeEffectsSetLevelBias(float bias);
float ZeEffectsFloorHeight();
// The HDR light: its switch (selection rule for ZEVT_TC1), position and fall-off.
void ZeEffectsSetHdrLight(int on, const ZeVec3* position, float falloff);
int ZeEffectsHdrLightOn();
void ZeEffectsHdrLight(ZeVec4* position, float* falloff);
// The value A of the parameter vector.
void ZeEffectsSetValueA(float value);
float ZeEffectsValueA();

// --- Resources the effect objects bind ---

IDirect3DTexture9* ZeEffectsWhiteTexture();
IDirect3DCubeTexture9* ZeEffectsCubeTexture();
IDirect3DTexture9* ZeEffectsAttenTexture();
IDirect3DTexture9* ZeEffectsDebrisGlassTexture();
// 0: the environment copy, 1: the glass/water copy.
IDirect3DTexture9* ZeEffectsHalfCopy(int which);
IDirect3DTexture9* ZeEffectsFloorCopy();
IDirect3DTexture9* ZeEffectsSecondTargetTexture();
IDirect3DVertexBuffer9* ZeEffectsBlendBuffer();
// The screen copies of the item drawing: the frame stretched into the glass/water half-size copy (0,
// ZeSurfaceCopy) or into the floor copy (1).
void ZeEffectsScreenCopy(int which);
// The scene texture stretched into the destination surface: by default (null) the glass/water half-size copy.
void ZeSurfaceCopy(IDirect3DSurface9* destination = nullptr);

// --- The frame ---

// The bloom pass (zehdr.h), then the bloom list emptied; called by the game render at the end of the frame.
void ZeEffectsPostProcess();

// --- Other operations of the module ---

// The current editor mode's draw, or the open editor windows (the editors' hook); nothing without one.
void ZeEditorOverlayDraw();
// Latin-1: a-z and 0xE0-0xFE lose 0x20, A-Z and 0xC0-0xDE gain 0x20; the signs 0xD7 and 0xF7 and the
// letters 0xDF and 0xFF (which have no partner of the other case) and every other code stay.
int ZeCharToUpper(int character);
int ZeCharToLower(int character);
