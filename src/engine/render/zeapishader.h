// The effect object (ZeShader): one created effect and the handles of the 45 parameter semantics and
// three techniques it was asked for at creation. Per queued item it selects the technique, binds the
// textures and render states and uploads every declared semantic's value from the item, its material
// and its render-state block; it also writes the skin palette and the blend-shape positions, and tells
// the effect about device resets. The item drawing runs the effect's passes through the calls below.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "platform/d3dx9.h"

struct ZeRndrGeomItem;
struct ZeRndrStateBlock;

// The semantics in slot order (slot = value + 1).
enum ZeSemantic {
    ZE_SEM_TEXTUREDIFFUSE,
    ZE_SEM_MTXWORLD,
    ZE_SEM_MTXVIEW,
    ZE_SEM_MTXPROJECTION,
    ZE_SEM_MTXVIEWPROJECTION,
    ZE_SEM_AMBIENTCOLOR,
    ZE_SEM_DIRLIGHT0,
    ZE_SEM_COLORLIGHT0,
    ZE_SEM_DIRLIGHT1,
    ZE_SEM_COLORLIGHT1,
    ZE_SEM_DIRLIGHT2,
    ZE_SEM_COLORLIGHT2,
    ZE_SEM_MATERIALCOLOR,
    ZE_SEM_ALPHAANIMUV,
    ZE_SEM_TEXTUREENVIROMENTCUBE,
    ZE_SEM_TEXTUREBUMP,
    ZE_SEM_PLAYERPOSITION,
    ZE_SEM_TAMOPARAMETERS,
    ZE_SEM_MTXSKINMATRIX,
    ZE_SEM_CAMERAPOSITION,
    ZE_SEM_MTXSPECULARMATRIX,
    ZE_SEM_SPECULARSTRENGTH,
    ZE_SEM_TEXTURESPECULAR,
    ZE_SEM_SPECULARPOWER,
    ZE_SEM_TEXTURE_ENVBACKBUFFER,
    ZE_SEM_TEXTURE_GLASSWATERBACKBUFFER,
    ZE_SEM_TEXTURE_FLOORBACKBUFFER,
    ZE_SEM_TEXTUREWATER,
    ZE_SEM_ENVIROMENTMAPSTRENGTH,
    ZE_SEM_FRESNELBIAS,
    ZE_SEM_FRESNELSCALE,
    ZE_SEM_FRESNELPOWER,
    ZE_SEM_MTXWATERTABLE,
    ZE_SEM_REFRACTSTRENGTH,
    ZE_SEM_TEXTUREGLASSFALLOFF,
    ZE_SEM_MTXSHADOWMAPTRANSFORM1,
    ZE_SEM_MTXSHADOWLIGHTWORLD1,
    ZE_SEM_SHADOWMAP,
    ZE_SEM_SHADOWATTENMAP,
    ZE_SEM_GLASSSTRENGTH,
    ZE_SEM_TEXTURERTY,
    ZE_SEM_BLOOMINTENSITY,
    ZE_SEM_FLOORLEVELY,
    ZE_SEM_HDRLIGHT1,
    ZE_SEM_HDRLIGHTFALLOFF1,
    ZE_SEM_COUNT
};
static_assert(ZE_SEM_COUNT == 45, "45 semantic slots");

// The semantic strings the effects declare, by slot ("SEMANTRIC_HDRLIGHTFALLOFF1" is spelt so), and the
// order (1 to 45) in which creation fetches them.
extern const char* const ZeSemanticNames[ZE_SEM_COUNT];
extern const int ZeSemanticFetchOrder[ZE_SEM_COUNT];

enum ZeTechnique { ZE_TECH_TEXTURE, ZE_TECH_NOTEXTURE, ZE_TECH_SPECIAL0, ZE_TECH_COUNT };
extern const char* const ZeTechniqueNames[ZE_TECH_COUNT];

// A skin palette holds 16 matrices; the blend buffer 2,000 vertices of three floats.
enum { ZE_SKIN_BONES = 16, ZE_BLEND_VERTICES = 2000 };

struct ZeShaderSlot {
    D3DXHANDLE handle;  // null when the effect has no parameter with the semantic
    uint32_t spare;
};

// What a set-up or a resume takes its material values from (the colour, the textures and the values the
// item's material and its layer give): two items bringing the same inputs within a flush get the same
// values. Plain bytes, compared whole.
struct ZeShaderMaterialInputs {
    uint32_t layer, sceneTextures;  // the material's references (arena offsets)
    float diffuse[3];
    float strength;
    float bloomValue;  // the material's first file value
    float uOffset, vOffset;
    float itemAlpha;      // the state block's
    float effectsValueA;  // the effects layer's, when the effect reads it
    int32_t tid;
    int32_t effectId;  // the item's
    uint8_t hasMaterial, unlit, secondStream, spare;
};
static_assert(sizeof(ZeShaderMaterialInputs) == 56, "no hidden padding: the record is compared as bytes");

struct ZeShader {
    ID3DXEffect* effect;  // null when the effect was not created
    int id;
    D3DXEFFECT_DESC desc;
    ZeShaderSlot semantics[ZE_SEM_COUNT];
    D3DXHANDLE techniques[ZE_TECH_COUNT];
    D3DXHANDLE viewProjectionByName;  // the "mtxViewProjection" parameter the GPU level 0 set-up writes
    int secondTargetOn;               // the set-up switched the second render target on for the item
    int streamsBound;                 // bit 1: stream 1, bit 2: stream 2 bound by the set-up
    // The lights the set-up last wrote into the effect (only the set-up writes those parameters): a run
    // whose state block brings the same lights skips their seven sets.
    int lightsKnown;
    float lights[25];  // the state block's light directions and colours, as they lie there
    // The state block whose lights were compared or sent since the last whole set-up: the pass that
    // set-up opened, taken up again for an item of that block (of the same flush), holds them already.
    const ZeRndrStateBlock* lightsBlock;
    // The inputs of the material values the last set-up or resume set (while materialInputsKnown): a
    // resume whose item brings the same inputs, with the lights held, sets none of them again.
    int materialInputsKnown;
    ZeShaderMaterialInputs materialInputs;
};

// The blend record a blend item's value names: the value is the record's offset in the engine arena (as a
// stored reference); the record holds a word, the number of weights, then the weights.
struct ZeBlendWeights {
    uint32_t word;
    uint32_t count;
};
static_assert(sizeof(ZeBlendWeights) == 8, "weights start 8 bytes into the record");

// Creates the effect from its descriptor in the pool, keeps the id, reads its description and fetches
// the handles. 1, or 0 after the warning "ZeShaderInit - effect %d not created" (the object stays empty).
int ZeShaderInit(ZeShader* shader, const void* data, int size, int id, ID3DXEffectPool* pool);
// Releases the effect and empties the object.
void ZeShaderRelease(ZeShader* shader);
// The per-item set-up: 1, or 2 when the object has no effect (nothing is drawn). At GPU level 0 it hands
// over to ZeShaderSetupLevel0.
int ZeShaderSetup(ZeShader* shader, ZeRndrGeomItem* item);
int ZeShaderSetupLevel0(ZeShader* shader, ZeRndrGeomItem* item);
// Undoes what the set-up switched for the item (second render target, extra streams).
void ZeShaderTeardown(ZeShader* shader, ZeRndrGeomItem* item);
// Items drawn one after another through one effect may share its pass. After the set-up of the first:
// 1 when the pass may stay open for later items (a geometry item whose set-up left nothing to undo, on
// shaders). Then 1 when a later item's set-up would upload what the first's did but for its matrices
// (the same state block and material over the same vertex type, no blend shapes and no extra stream), so
// committing its matrices readies it: ZeShaderContinuePass does both, 1 when the item is ready to draw in
// the open pass, 0 with nothing done when it needs its own set-up.
int ZeShaderPassMayStayOpen(const ZeShader* shader, const ZeRndrGeomItem* item);
int ZeShaderSameSetUp(const ZeShader* shader, const ZeRndrGeomItem* item, const ZeRndrGeomItem* first);
int ZeShaderContinuePass(ZeShader* shader, ZeRndrGeomItem* item, const ZeRndrGeomItem* first);
// A pass left open by a run may serve the next run's first item, after the material system set the
// device's states for that run's material: 1 when the item's set-up would differ from the pass's first
// item's only in what its material gives (the same state block and vertex type, no blend shapes and no
// extra stream); then ZeShaderResumePass sets the item's material values (those that differ from the last
// set), takes the pass up again over the device's states (PlatEffectResumePass) and commits the item's
// matrices, before the item's draw.
int ZeShaderSameSetUpButMaterial(const ZeShader* shader, const ZeRndrGeomItem* item, const ZeRndrGeomItem* first);
void ZeShaderResumePass(ZeShader* shader, ZeRndrGeomItem* item);
void ZeShaderUpload(ZeShader* shader, ZeRndrGeomItem* item);
// The item's skin palette: at most 16 bones (more are cut, with a warning); a bone index outside the
// item's matrices is reported and gives the identity. The item's matrices are not changed.
void ZeShaderSetSkinMatrices(ZeShader* shader, ZeRndrGeomItem* item);
// Writes the blended positions into the effect layer's blend buffer and binds it as stream 1. 1 when
// written; 0 (reported) without weights or blend shapes, or for a geometry of more than 2,000 vertices
// (drawn without its blend shapes). A weight index outside the item's list counts as weight 0.
int ZeShaderBlendPositions(ZeShader* shader, ZeRndrGeomItem* item);
void ZeShaderLost(ZeShader* shader);
void ZeShaderReset(ZeShader* shader);
ZeVec4* ZeVec4Set(ZeVec4* vector, float x, float y, float z, float w);

// The effect object of an effect id (any id 0-101; an id outside is the object of id 0, which is never
// created).
ZeShader* ZeShaderGet(int effectId);

// The pass loop of the item drawing. Begin returns the pass count (0 without an effect).
int ZeShaderBegin(ZeShader* shader, DWORD flags);
void ZeShaderBeginPass(ZeShader* shader, int pass);
void ZeShaderEndPass(ZeShader* shader);
void ZeShaderEnd(ZeShader* shader);
// Ends the passes as ZeShaderEnd does but leaves the shaders bound, for a caller whose next draw begins a
// pass (which binds its own) and that unbinds them before anything else draws.
void ZeShaderEndKeepingShaders(ZeShader* shader);
void ZeShaderCommitChanges(ZeShader* shader);
// The world matrix (bursts, per instance) and the diffuse texture (face-on parts, per material).
void ZeShaderSetWorld(ZeShader* shader, const ZeMtx* matrix);
void ZeShaderSetDiffuseTexture(ZeShader* shader, IDirect3DBaseTexture9* texture);
