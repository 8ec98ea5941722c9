// The effect object: creation with its semantic and technique handles, the per-item set-up and upload,
// the skin palette, the blend-shape positions and the reset calls.
#include "engine/render/zeapishader.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetex.h"

const char* const ZeSemanticNames[ZE_SEM_COUNT] = {
    "SEMANTIC_TEXTUREDIFFUSE",       "SEMANTIC_MTXWORLD",
    "SEMANTIC_MTXVIEW",              "SEMANTIC_MTXPROJECTION",
    "SEMANTIC_MTXVIEWPROJECTION",    "SEMANTIC_AMBIENTCOLOR",
    "SEMANTIC_DIRLIGHT0",            "SEMANTIC_COLORLIGHT0",
    "SEMANTIC_DIRLIGHT1",            "SEMANTIC_COLORLIGHT1",
    "SEMANTIC_DIRLIGHT2",            "SEMANTIC_COLORLIGHT2",
    "SEMANTIC_MATERIALCOLOR",        "SEMANTIC_ALPHAANIMUV",
    "SEMANTIC_TEXTUREENVIROMENTCUBE", "SEMANTIC_TEXTUREBUMP",
    "SEMANTIC_PLAYERPOSITION",       "SEMANTIC_TAMOPARAMETERS",
    "SEMANTIC_MTXSKINMATRIX",        "SEMANTIC_CAMERAPOSITION",
    "SEMANTIC_MTXSPECULARMATRIX",    "SEMANTIC_SPECULARSTRENGTH",
    "SEMANTIC_TEXTURESPECULAR",      "SEMANTIC_SPECULARPOWER",
    "SEMANTIC_TEXTURE_ENVBACKBUFFER", "SEMANTIC_TEXTURE_GLASSWATERBACKBUFFER",
    "SEMANTIC_TEXTURE_FLOORBACKBUFFER", "SEMANTIC_TEXTUREWATER",
    "SEMANTIC_ENVIROMENTMAPSTRENGTH", "SEMANTIC_FRESNELBIAS",
    "SEMANTIC_FRESNELSCALE",         "SEMANTIC_FRESNELPOWER",
    "SEMANTIC_MTXWATERTABLE",        "SEMANTIC_REFRACTSTRENGTH",
    "SEMANTIC_TEXTUREGLASSFALLOFF",  "SEMANTIC_MTXSHADOWMAPTRANSFORM1",
    "SEMANTIC_MTXSHADOWLIGHTWORLD1", "SEMANTIC_SHADOWMAP",
    "SEMANTIC_SHADOWATTENMAP",       "SEMANTIC_GLASSSTRENGTH",
    "SEMANTIC_TEXTURERTY",           "SEMANTIC_BLOOMINTENSITY",
    "SEMANTIC_FLOORLEVELY",          "SEMANTIC_HDRLIGHT1",
    "SEMANTRIC_HDRLIGHTFALLOFF1",
};

const int ZeSemanticFetchOrder[ZE_SEM_COUNT] = {1,  2,  41, 42, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 23, 40, 26, 27,
                                                28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 43, 44, 45};

const char* const ZeTechniqueNames[ZE_TECH_COUNT] = {"TECHNIQUE_TEXTURE", "TECHNIQUE_NOTEXTURE", "TECHNIQUE_SPECIAL0"};

namespace {

ZeShader s_shaders[ZE_EFFECT_IDS];
// Effect 14's world at level 0: face-on vertices are already in world space.
const ZeMtx kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
enum { kUnlit = 2, kCullModes = 4 };

const D3DXMATRIX* Dx(const ZeMtx* m) { return reinterpret_cast<const D3DXMATRIX*>(m); }
const D3DXVECTOR4* Dx(const ZeVec4* v) { return reinterpret_cast<const D3DXVECTOR4*>(v); }

D3DXHANDLE Handle(const ZeShader* s, int semantic) { return s->semantics[semantic].handle; }

// The material that draws the item: its geometry's, or its attached part's.
const ZeMtl* ItemMaterial(const ZeRndrGeomItem* item) {
    if (item->geometry) return item->geometry->material.get();
    return item->attachedPart ? item->attachedPart->material.get() : nullptr;
}

// A material's texture: the table's, or the scene list's for ids with bit 15 set; null for none.
IDirect3DBaseTexture9* MaterialTexture(const ZeMtl* m) {
    if (!m || m->tid == 0) return nullptr;
    if (m->tid == -1) return ZeTexGetD3DTexture(1);
    if (m->tid & 0x8000) {
        const int32_t* list = m->sceneTextures.get();
        return list ? ZeTexGetD3DTexture(list[m->tid & 0x7FFF]) : nullptr;
    }
    return ZeTexGetD3DTexture(m->tid);
}

void SetTexture(ZeShader* s, int semantic, IDirect3DBaseTexture9* texture) {
    if (D3DXHANDLE h = Handle(s, semantic)) s->effect->SetTexture(h, texture);
}
void SetFloat(ZeShader* s, int semantic, float value) {
    if (D3DXHANDLE h = Handle(s, semantic)) s->effect->SetFloat(h, value);
}
void SetVector(ZeShader* s, int semantic, float x, float y, float z, float w) {
    if (D3DXHANDLE h = Handle(s, semantic)) {
        ZeVec4 v{x, y, z, w};
        s->effect->SetVector(h, Dx(&v));
    }
}
void SetMatrix(ZeShader* s, int semantic, const ZeMtx* m) {
    if (D3DXHANDLE h = Handle(s, semantic)) s->effect->SetMatrix(h, Dx(m));
}
void SetMatrixTransposed(ZeShader* s, int semantic, const ZeMtx* m) {
    if (D3DXHANDLE h = Handle(s, semantic)) s->effect->SetMatrixTranspose(h, Dx(m));
}

// The lights, the ambient colour (halved) and the material colour. The lights are sent only when they
// differ from those the effect was last given; lightsHeld: the effect is known to hold the block's.
void UploadLights(ZeShader* s, const ZeRndrStateBlock* b, const ZeMtl* m, int textured, bool lightsHeld) {
    static const int kDirections[3] = {ZE_SEM_DIRLIGHT0, ZE_SEM_DIRLIGHT1, ZE_SEM_DIRLIGHT2};
    static const int kColours[3] = {ZE_SEM_COLORLIGHT0, ZE_SEM_COLORLIGHT1, ZE_SEM_COLORLIGHT2};
    // The directions and colours lie together in the block: one compare covers both.
    static_assert(offsetof(ZeRndrStateBlock, lightColours) ==
                      offsetof(ZeRndrStateBlock, lightDirections) + sizeof(ZeRndrStateBlock::lightDirections) &&
                  sizeof(ZeShader::lights) ==
                      sizeof(ZeRndrStateBlock::lightDirections) + sizeof(ZeRndrStateBlock::lightColours));
    if (!lightsHeld && (!s->lightsKnown || std::memcmp(s->lights, b->lightDirections, sizeof s->lights) != 0)) {
        for (int i = 0; i < 3; ++i) {
            const ZeVec3& d = b->lightDirections[i];
            SetVector(s, kDirections[i], d.x, d.y, d.z, 1.0f);
            const float* c = b->lightColours[i];
            SetVector(s, kColours[i], c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, c[3]);
        }
        const float* a = b->lightColours[3];
        SetVector(s, ZE_SEM_AMBIENTCOLOR, a[0] * 0.5f, a[1] * 0.5f, a[2] * 0.5f, a[3]);
        std::memcpy(s->lights, b->lightDirections, sizeof s->lights);
        s->lightsKnown = 1;
    }
    s->lightsBlock = b;
    if (m) {
        const float scale = textured ? 0.5f : 1.0f;
        SetVector(s, ZE_SEM_MATERIALCOLOR, m->diffuse[0] * scale, m->diffuse[1] * scale, m->diffuse[2] * scale, 1.0f);
    }
}

// The 32 water-table matrices: vertical offsets of sines of the material clock, phase index / 32 of a turn.
void UploadWaterTable(ZeShader* s) {
    D3DXHANDLE h = Handle(s, ZE_SEM_MTXWATERTABLE);
    if (!h) return;
    static float regs[32 * 16];
    const float clock = ZeMtlClock();
    for (int i = 0; i < 32; ++i) {
        float* m = &regs[i * 16];  // four columns of four
        std::memset(m, 0, sizeof(float) * 16);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        // Column 1 holds the matrix's y output: row 3 (the translation) is its fourth component.
        m[7] = 0.1f * std::sin(clock + 6.2831853f * static_cast<float>(i) / 32.0f);
    }
    s->effect->SetFloatArray(h, regs, 32 * 16);
}

// The item's blend weights, from the record its value names; null (reported) when the value names no
// record inside the engine arena.
const float* BlendWeights(const ZeRndrGeomItem* item, uint32_t* count) {
    *count = 0;
    if (!item->itemValue || !ze_arenaBase) return nullptr;
    const uint8_t* record = ze_arenaBase + item->itemValue;
    if (!ZeArenaContains(record, sizeof(ZeBlendWeights))) {
        ZE_ERROR("ZeShaderBlendPositions - the item's blend value %u names no record", item->itemValue);
        return nullptr;
    }
    const ZeBlendWeights* header = reinterpret_cast<const ZeBlendWeights*>(record);
    const float* weights = reinterpret_cast<const float*>(record + sizeof(ZeBlendWeights));
    if (!ZeArenaContains(weights, sizeof(float) * header->count)) {
        ZE_ERROR("ZeShaderBlendPositions - the item's %u blend weights run past the engine arena", header->count);
        return nullptr;
    }
    *count = header->count;
    return weights;
}

int HasBlend(const ZeRndrGeomItem* item) { return item->itemValue && item->geometry && item->geometry->blendShapes; }

// The second vertex stream of a geometry (12 bytes a vertex), or null.
IDirect3DVertexBuffer9* SecondStream(const ZeGeom* g) {
    return g && g->deviceObject ? ZeGeomVertexBufferOf(g->deviceObject) : nullptr;
}

void SetDeclaration(ZeShader* s, const ZeRndrGeomItem* item, int blended, int secondStream) {
    const ZeGeom* g = item->geometry;
    if (!g) return;
    if (g->vertexType == ZEVT_TC1) {
        if (s->id >= 5 && s->id <= 8) ZeWin32SetVertexDeclaration(VTXDCL_TC1_WATER);
        else ZeWin32SetVertexDeclaration(secondStream ? VTXDCL_TC1_STREAM2 : VTXDCL_TC1);
    } else if (g->vertexType == ZEVT_SK3TC1) {
        if (blended) ZeWin32SetVertexDeclaration(secondStream ? VTXDCL_SK3TC1_BLEND_STREAM2 : VTXDCL_SK3TC1_BLEND);
        else ZeWin32SetVertexDeclaration(secondStream ? VTXDCL_SK3TC1_STREAM2 : VTXDCL_SK3TC1);
    }
}

// The geometry's second stream: on stream 2 beside blended positions, else on stream 1.
int BindSecondStream(ZeShader* s, const ZeRndrGeomItem* item, int blended) {
    IDirect3DVertexBuffer9* stream = SecondStream(item->geometry);
    if (!stream) return 0;
    const UINT index = blended ? 2 : 1;
    d3dSetStreamSource(index, stream, 0, 12);
    s->streamsBound |= 1 << index;
    return 1;
}

// Water ids over ZEVT_TC1 read each vertex's water-table index from stream 1.
void BindWaterStream(ZeShader* s, const ZeRndrGeomItem* item) {
    const ZeGeom* g = item->geometry;
    if (!g || g->vertexType != ZEVT_TC1 || s->id < 5 || s->id > 8) return;
    const ZePrim* block = g->prims.get();
    const int first = block ? block->firstVertex : 0;
    if (ZedxFw_WaterTableStream(ZeGeomVertexBufferOf(g->vertexBuffer), first, g->vertexCount)) s->streamsBound |= 2;
}

// The reflection is drawn mirrored: the cull direction the material set turns round. Only for an item
// whose matrix mirrors: the reflection bracket gives every item it queues the per-item word, and the item
// draw puts the run's cull back after a mirrored item only.
void SetMirroredCull(const ZeRndrGeomItem* item, const ZeMtl* m) {
    static const DWORD kMirroredCull[kCullModes] = {D3DCULL_CW, D3DCULL_CCW, D3DCULL_NONE, D3DCULL_NONE};
    if (m && item->stateBlock && item->stateBlock->itemWord && (item->flags & ZE_RNDR_ITEM_MIRRORED))
        d3dSetRenderState(D3DRS_CULLMODE, kMirroredCull[m->attrib.cull()]);
}

// The inputs SetMaterialColourAndTexture and UploadMaterialValues read for the item, but for the lights
// (their own test) and what stays the same through a flush (the texture table, the effects layer's
// textures, the state block's other fields).
ZeShaderMaterialInputs MaterialInputs(const ZeShader* s, const ZeRndrGeomItem* item, const ZeMtl* m) {
    ZeShaderMaterialInputs in{};
    if (m) {
        in.hasMaterial = 1;
        in.layer = m->layer.offset();
        in.sceneTextures = m->sceneTextures.offset();
        std::memcpy(in.diffuse, m->diffuse, sizeof in.diffuse);
        in.strength = m->strength;
        in.bloomValue = m->fileValues[0];
        in.uOffset = m->uOffset;
        in.vOffset = m->vOffset;
        in.tid = m->tid;
        in.unlit = m->attrib.lighting() == kUnlit;
    }
    const ZeRndrStateBlock* b = item->stateBlock;
    in.itemAlpha = b ? b->itemAlpha : 0.0f;
    in.effectsValueA = Handle(s, ZE_SEM_TAMOPARAMETERS) ? ZeEffectsValueA() : 0.0f;
    in.effectId = item->effectId;
    in.secondStream = SecondStream(item->geometry) != nullptr;
    return in;
}

// Whether the set-up's material part would set the lights: a lit material or a second stream, with a block.
bool SetsLights(const ZeRndrGeomItem* item, const ZeMtl* m) {
    return item->stateBlock && ((m && m->attrib.lighting() != kUnlit) || SecondStream(item->geometry));
}

// The values the set-up takes from the item's material and its layer: all it sets that differs between
// two items of one state block, geometry kind and effect but for their matrices. The lights are compared
// before they are sent, unless the effect is known to hold the block's (lightsHeld).
void UploadMaterialValues(ZeShader* s, const ZeRndrGeomItem* item, const ZeMtl* m, bool lightsHeld) {
    const ZeMtl* layer = m ? m->layer.get() : nullptr;
    const ZeRndrStateBlock* b = item->stateBlock;
    if (SetsLights(item, m)) UploadLights(s, b, m, m && m->tid != 0, lightsHeld);
    if (Handle(s, ZE_SEM_TAMOPARAMETERS)) {
        const float strength = m ? m->strength : 0.0f;
        SetVector(s, ZE_SEM_TAMOPARAMETERS, ZeEffectsValueA() * strength + 0.05f, 0.32f * strength, 0.2f, 0.8f);
    }
    if (Handle(s, ZE_SEM_TEXTUREBUMP)) SetTexture(s, ZE_SEM_TEXTUREBUMP, MaterialTexture(layer));
    if (Handle(s, ZE_SEM_TEXTURESPECULAR)) SetTexture(s, ZE_SEM_TEXTURESPECULAR, MaterialTexture(layer));
    if (Handle(s, ZE_SEM_TEXTUREWATER)) SetTexture(s, ZE_SEM_TEXTUREWATER, MaterialTexture(layer ? layer : m));
    if (layer) {
        SetFloat(s, ZE_SEM_SPECULARSTRENGTH, layer->diffuse[0] * 0.1f);
        SetFloat(s, ZE_SEM_REFRACTSTRENGTH, layer->strength);
        SetFloat(s, ZE_SEM_ENVIROMENTMAPSTRENGTH, layer->diffuse[0]);
    }
    if (m) {
        SetFloat(s, ZE_SEM_GLASSSTRENGTH, m->strength);
        SetFloat(s, ZE_SEM_BLOOMINTENSITY, 1.0f - 0.1f * m->fileValues[0]);
        const float alpha = b && b->itemAlpha >= 0.0f ? b->itemAlpha : 1.0f;
        SetVector(s, ZE_SEM_ALPHAANIMUV, m->uOffset, m->vOffset, 0.0f, alpha);
    }
}

// The set-up's part that follows the material, after the technique and before the upload: effect 12's
// unscaled material colour and the diffuse texture (the white texture for none; effect 22 binds none).
void SetMaterialColourAndTexture(ZeShader* s, const ZeRndrGeomItem* item, const ZeMtl* m) {
    if (s->id == 12 && m) SetVector(s, ZE_SEM_MATERIALCOLOR, m->diffuse[0], m->diffuse[1], m->diffuse[2], 1.0f);
    if (item->effectId != 22) {
        IDirect3DBaseTexture9* texture = m && m->tid != 0 ? MaterialTexture(m) : nullptr;
        SetTexture(s, ZE_SEM_TEXTUREDIFFUSE, texture ? texture : ZeEffectsWhiteTexture());
    }
}

// Effect 22 draws without blending whatever its material set.
void SetEffectBlending(const ZeShader* s) {
    if (s->id == 22) d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

ZeVec4* ZeVec4Set(ZeVec4* v, float x, float y, float z, float w) {
    v->x = x;
    v->y = y;
    v->z = z;
    v->w = w;
    return v;
}

ZeShader* ZeShaderGet(int effectId) {
    return &s_shaders[effectId >= 0 && effectId < ZE_EFFECT_IDS ? effectId : 0];
}

int ZeShaderInit(ZeShader* s, const void* data, int size, int id, ID3DXEffectPool* pool) {
    ZeShaderRelease(s);
    s->id = id;
    if (!ZeD3DDevice || !data ||
        FAILED(D3DXCreateEffect(ZeD3DDevice, data, static_cast<UINT>(size), nullptr, nullptr, 0, pool, &s->effect,
                                nullptr)) ||
        !s->effect) {
        s->effect = nullptr;
        ZE_WARNING("ZeShaderInit - effect %d not created", id);
        return 0;
    }
    s->effect->GetDesc(&s->desc);
    // Fetched in the order of the fetch numbers.
    for (int fetch = 1; fetch <= ZE_SEM_COUNT; ++fetch)
        for (int slot = 0; slot < ZE_SEM_COUNT; ++slot)
            if (ZeSemanticFetchOrder[slot] == fetch)
                s->semantics[slot].handle = s->effect->GetParameterBySemantic(nullptr, ZeSemanticNames[slot]);
    for (int t = 0; t < ZE_TECH_COUNT; ++t) s->techniques[t] = s->effect->GetTechniqueByName(ZeTechniqueNames[t]);
    s->viewProjectionByName = s->effect->GetParameterByName(nullptr, "mtxViewProjection");
    return 1;
}

void ZeShaderRelease(ZeShader* s) {
    if (s->effect) s->effect->Release();
    const int id = s->id;
    *s = ZeShader{};
    s->id = id;
}

void ZeShaderLost(ZeShader* s) {
    if (s->effect) s->effect->OnLostDevice();
    s->lightsKnown = 0;
    s->lightsBlock = nullptr;
    s->materialInputsKnown = 0;
}

void ZeShaderReset(ZeShader* s) {
    if (s->effect) s->effect->OnResetDevice();
    s->lightsKnown = 0;
    s->lightsBlock = nullptr;
    s->materialInputsKnown = 0;
}

int ZeShaderSetup(ZeShader* s, ZeRndrGeomItem* item) {
    if (!s->effect || !item) return 2;
    if (ZeGpuLevel == 0) return ZeShaderSetupLevel0(s, item);
    const ZeMtl* m = ItemMaterial(item);
    s->streamsBound = 0;
    s->secondTargetOn = 0;
    s->lightsBlock = nullptr;  // the block may have been filled again since
    s->materialInputsKnown = 0;
    if (item->stateBlock && item->stateBlock->itemWord && s->id >= 52 && s->id <= 99) {
        ZeEffectsSetSecondTarget(1, 0);
        s->secondTargetOn = 1;
    }
    SetMirroredCull(item, m);
    if (s->techniques[ZE_TECH_TEXTURE]) s->effect->SetTechnique(s->techniques[ZE_TECH_TEXTURE]);
    if (item->stateBlock) SetMatrix(s, ZE_SEM_MTXVIEWPROJECTION, &item->stateBlock->viewProjection);
    if (item->attachedPart) return 1;
    SetMaterialColourAndTexture(s, item, m);
    ZeShaderUpload(s, item);
    s->materialInputs = MaterialInputs(s, item, m);
    s->materialInputsKnown = 1;
    int blended = 0;
    if (HasBlend(item)) blended = ZeShaderBlendPositions(s, item);
    if (blended) s->streamsBound |= 2;
    const int secondStream = BindSecondStream(s, item, blended);
    BindWaterStream(s, item);
    SetDeclaration(s, item, blended, secondStream);
    SetEffectBlending(s);
    return 1;
}

int ZeShaderSetupLevel0(ZeShader* s, ZeRndrGeomItem* item) {
    if (!s->effect || !item) return 2;
    s->materialInputsKnown = 0;
    s->streamsBound = 0;
    s->secondTargetOn = 0;
    if (s->techniques[ZE_TECH_TEXTURE]) s->effect->SetTechnique(s->techniques[ZE_TECH_TEXTURE]);
    const ZeMtl* m = ItemMaterial(item);
    const ZeRndrStateBlock* b = item->stateBlock;
    const int id = s->id;
    const int program = id == 1 || id == 2 || id == 3 || id == 9 || id == 15 || id == 16 || id == 19;
    if (program) {
        d3dSetSoftwareVertexProcessing(1);
        if (item->matrix) SetMatrix(s, ZE_SEM_MTXWORLD, item->matrix);
        if (b && s->viewProjectionByName) s->effect->SetMatrix(s->viewProjectionByName, Dx(&b->viewProjection));
    } else {
        const ZeMtx* world = id == 14 || !item->matrix ? &kIdentity : item->matrix;
        SetMatrixTransposed(s, ZE_SEM_MTXWORLD, world);
        if (b) {
            SetMatrixTransposed(s, ZE_SEM_MTXVIEW, &b->view);
            SetMatrixTransposed(s, ZE_SEM_MTXPROJECTION, &b->projection);
        }
    }
    if (m && m->attrib.lighting() != kUnlit && id != 10 && b) UploadLights(s, b, m, m->tid != 0, false);
    IDirect3DBaseTexture9* texture = m && m->tid ? MaterialTexture(m) : nullptr;
    SetTexture(s, ZE_SEM_TEXTUREDIFFUSE, texture ? texture : ZeEffectsWhiteTexture());
    int blended = 0;
    if (HasBlend(item)) blended = ZeShaderBlendPositions(s, item);
    if (blended) s->streamsBound |= 2;
    const ZeGeom* g = item->geometry;
    if (id == 14) {
        ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    } else if (g && g->vertexType == ZEVT_TC1) {
        ZeWin32SetVertexDeclaration(id >= 5 && id <= 8 ? VTXDCL_TC1_WATER : VTXDCL_TC1);
        BindWaterStream(s, item);
    } else if (g && g->vertexType == ZEVT_SK3TC1) {
        ZeShaderSetSkinMatrices(s, item);
        ZeWin32SetVertexDeclaration(blended ? VTXDCL_SK3TC1_BLEND : VTXDCL_SK3TC1);
    }
    return 1;
}

int ZeShaderPassMayStayOpen(const ZeShader* s, const ZeRndrGeomItem* item) {
    return s->effect && item && ZeGpuLevel != 0 && !s->secondTargetOn && !s->streamsBound && item->geometry &&
           !item->attachedPart;
}

namespace {
[[gnu::always_inline]] inline int SameSetUp(const ZeShader* s, const ZeRndrGeomItem* item,
                                            const ZeRndrGeomItem* first) {
    // Everything the set-up uploads but the item's matrices comes from these, or from what stays the same
    // through a flush (the camera, the effects layer's values and textures, the material clock).
    // The pass stays open only after an item with a geometry, whose material is its geometry's.
    const ZeGeom* g = item->geometry;
    const ZeGeom* firstGeometry = first->geometry;
    if (item->stateBlock != first->stateBlock || !g || item->attachedPart || !firstGeometry) return 0;
    if (g != firstGeometry && (g->material != firstGeometry->material || g->vertexType != firstGeometry->vertexType))
        return 0;
    return !(item->itemValue && g->blendShapes) && !(g->deviceObject && SecondStream(g)) &&
           !(s->id >= 5 && s->id <= 8);
}
}  // namespace

int ZeShaderSameSetUpButMaterial(const ZeShader* s, const ZeRndrGeomItem* item, const ZeRndrGeomItem* first) {
    // What the set-up does besides the material's values comes from the state block, the geometry's
    // vertex type and what stays the same through a flush; the pass stays open only after a geometry item.
    const ZeGeom* g = item->geometry;
    const ZeGeom* firstGeometry = first->geometry;
    return item->stateBlock == first->stateBlock && g && !item->attachedPart && firstGeometry &&
           g->vertexType == firstGeometry->vertexType && !(item->itemValue && g->blendShapes) &&
           !(g->deviceObject && SecondStream(g)) && !(s->id >= 5 && s->id <= 8);
}

namespace {
inline void CommitItem(ZeShader* s, ZeRndrGeomItem* item);
}  // namespace

void ZeShaderResumePass(ZeShader* s, ZeRndrGeomItem* item) {
    // The technique stays the one the pass's set-up chose: only set-ups choose one.
    const ZeMtl* m = ItemMaterial(item);
    SetMirroredCull(item, m);
    // Materials that differ only in device states (blending, culling, alpha test) give the effect the
    // values it holds: those sets are left out, as long as the effect holds the block's lights.
    const bool lightsHeld = s->lightsBlock == item->stateBlock;
    const ZeShaderMaterialInputs inputs = MaterialInputs(s, item, m);
    if (!s->materialInputsKnown || std::memcmp(&inputs, &s->materialInputs, sizeof inputs) != 0 ||
        (!lightsHeld && SetsLights(item, m))) {
        SetMaterialColourAndTexture(s, item, m);
        UploadMaterialValues(s, item, m, lightsHeld);
        s->materialInputs = inputs;
        s->materialInputsKnown = 1;
    }
    SetEffectBlending(s);
    // Taking the pass up again applies its states over the material's and binds its textures (left alone
    // when it has no states and the device still binds them); the item's commit sends the registers
    // changed since the last upload with its matrices.
    PlatEffectResumePass(s->effect);
    CommitItem(s, item);
}

int ZeShaderSameSetUp(const ZeShader* s, const ZeRndrGeomItem* item, const ZeRndrGeomItem* first) {
    return SameSetUp(s, item, first);
}

namespace {
// The item's world matrix, its position and its skin palette, committed to the open pass.
[[gnu::always_inline]] inline void CommitItem(ZeShader* s, ZeRndrGeomItem* item) {
    if (Handle(s, ZE_SEM_MTXSKINMATRIX)) ZeShaderSetSkinMatrices(s, item);
    const ZeMtx* world = item->matrix;
    if (!world) {
        s->effect->CommitChanges();
        return;
    }
    D3DXHANDLE positionHandle = Handle(s, ZE_SEM_PLAYERPOSITION);
    if (!positionHandle) {
        PlatEffectSetAndCommit(s->effect, Handle(s, ZE_SEM_MTXWORLD), Dx(world), nullptr, nullptr);
        return;
    }
    const ZeVec4 position{world->m[3][0], world->m[3][1], world->m[3][2], 1.0f};
    PlatEffectSetAndCommit(s->effect, Handle(s, ZE_SEM_MTXWORLD), Dx(world), positionHandle, Dx(&position));
}
}  // namespace

int ZeShaderContinuePass(ZeShader* s, ZeRndrGeomItem* item, const ZeRndrGeomItem* first) {
    if (!s->effect || !SameSetUp(s, item, first)) return 0;
    CommitItem(s, item);
    return 1;
}

void ZeShaderTeardown(ZeShader* s, ZeRndrGeomItem*) {
    if (s->secondTargetOn) ZeEffectsSetSecondTarget(0, 0);
    for (UINT stream = 1; stream <= 2; ++stream)
        if (s->streamsBound & (1 << stream)) d3dSetStreamSource(stream, nullptr, 0, 0);
    if (ZeGpuLevel == 0 && s->effect) d3dSetSoftwareVertexProcessing(0);
    s->secondTargetOn = 0;
    s->streamsBound = 0;
}

void ZeShaderUpload(ZeShader* s, ZeRndrGeomItem* item) {
    if (!s->effect || !item) return;
    s->materialInputsKnown = 0;  // the material colour and texture are the set-up's
    const ZeRndrStateBlock* b = item->stateBlock;
    UploadMaterialValues(s, item, ItemMaterial(item), false);
    // The rest stays the same through a flush for items of one state block: the camera, the effects
    // layer's values and textures, the material clock's water table, the shadow map; then the item's own.
    const ZeMtx* first = item->matrix;
    if (first) SetVector(s, ZE_SEM_PLAYERPOSITION, first->m[3][0], first->m[3][1], first->m[3][2], 1.0f);
    if (Handle(s, ZE_SEM_CAMERAPOSITION)) {
        ZeVec3 camera;
        ZeCameraGetPos(&camera);
        SetVector(s, ZE_SEM_CAMERAPOSITION, camera.x, camera.y, camera.z, 1.0f);
    }
    if (Handle(s, ZE_SEM_TEXTUREENVIROMENTCUBE)) SetTexture(s, ZE_SEM_TEXTUREENVIROMENTCUBE, ZeEffectsCubeTexture());
    if (Handle(s, ZE_SEM_MTXSKINMATRIX)) ZeShaderSetSkinMatrices(s, item);
    if (b) SetMatrixTransposed(s, ZE_SEM_MTXSPECULARMATRIX, &b->auxiliary);
    if (Handle(s, ZE_SEM_TEXTURE_ENVBACKBUFFER)) SetTexture(s, ZE_SEM_TEXTURE_ENVBACKBUFFER, ZeEffectsHalfCopy(0));
    if (Handle(s, ZE_SEM_TEXTURE_GLASSWATERBACKBUFFER))
        SetTexture(s, ZE_SEM_TEXTURE_GLASSWATERBACKBUFFER, ZeEffectsHalfCopy(1));
    UploadWaterTable(s);
    if (Handle(s, ZE_SEM_MTXSHADOWMAPTRANSFORM1) || Handle(s, ZE_SEM_MTXSHADOWLIGHTWORLD1) ||
        Handle(s, ZE_SEM_SHADOWMAP)) {
        // Identity and no texture while shadow maps are off.
        const ZeShadowMap* map = ZeShadowMapRecord(0);
        const ZeMtx* lightWorld = ZeShadowMapLightMatrix(0);
        SetMatrix(s, ZE_SEM_MTXSHADOWMAPTRANSFORM1, map ? &map->textureMatrix : &kIdentity);
        SetMatrixTransposed(s, ZE_SEM_MTXSHADOWLIGHTWORLD1, lightWorld ? lightWorld : &kIdentity);
        SetTexture(s, ZE_SEM_SHADOWMAP, map ? map->depthTexture : nullptr);
    }
    if (Handle(s, ZE_SEM_SHADOWATTENMAP)) SetTexture(s, ZE_SEM_SHADOWATTENMAP, ZeEffectsAttenTexture());
    if (Handle(s, ZE_SEM_TEXTURERTY)) SetTexture(s, ZE_SEM_TEXTURERTY, ZeEffectsSecondTargetTexture());
    if (Handle(s, ZE_SEM_TEXTURE_FLOORBACKBUFFER)) SetTexture(s, ZE_SEM_TEXTURE_FLOORBACKBUFFER, ZeEffectsFloorCopy());
    if (b) {
        SetMatrix(s, ZE_SEM_MTXVIEW, &b->view);
        SetMatrix(s, ZE_SEM_MTXPROJECTION, &b->projection);
    }
    if (Handle(s, ZE_SEM_FLOORLEVELY)) SetFloat(s, ZE_SEM_FLOORLEVELY, ZeEffectsFloorHeight());
    if (first) SetMatrix(s, ZE_SEM_MTXWORLD, first);
    if (Handle(s, ZE_SEM_HDRLIGHT1) || Handle(s, ZE_SEM_HDRLIGHTFALLOFF1)) {
        ZeVec4 light;
        float falloff;
        ZeEffectsHdrLight(&light, &falloff);
        SetVector(s, ZE_SEM_HDRLIGHT1, light.x, light.y, light.z, 0.0f);
        SetFloat(s, ZE_SEM_HDRLIGHTFALLOFF1, falloff);
    }
}

void ZeShaderSetSkinMatrices(ZeShader* s, ZeRndrGeomItem* item) {
    D3DXHANDLE h = Handle(s, ZE_SEM_MTXSKINMATRIX);
    const ZeGeom* g = item ? item->geometry : nullptr;
    const ZeGeomSkin* skin = g ? g->skin.get() : nullptr;
    if (!h || !skin || !item->matrix) return;
    int bones = skin->boneCount;
    if (bones > ZE_SKIN_BONES) {
        ZE_WARNING("ZeShaderSetSkinMatrices - a skin of %d bones; the first %d are drawn", bones, ZE_SKIN_BONES);
        bones = ZE_SKIN_BONES;
    }
    const uint16_t* indices = ZeGeomSkinBones(skin);
    const int matrices = item->instanceCount;
    float palette[ZE_SKIN_BONES * 12];
    for (int i = 0; i < bones; ++i) {
        // A copy is transposed: the item's matrices are shared by its bones and by later passes.
        const int index = indices[i];
        const ZeMtx* source = &kIdentity;
        if (index < matrices) {
            source = &item->matrix[index];
        } else {
            ZE_ERROR("ZeShaderSetSkinMatrices - bone %d names matrix %d of the item's %d", i, index, matrices);
        }
        float* out = &palette[i * 12];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) out[row * 4 + column] = source->m[column][row];
    }
    s->effect->SetFloatArray(h, palette, static_cast<UINT>(bones * 12));
}

int ZeShaderBlendPositions(ZeShader*, ZeRndrGeomItem* item) {
    uint32_t weightCount = 0;
    const float* weights = item ? BlendWeights(item, &weightCount) : nullptr;
    const ZeGeom* g = item ? item->geometry : nullptr;
    const ZeGeomBlendShapes* set = g ? g->blendShapes.get() : nullptr;
    if (!weights || !set) {
        ZE_WARNING("super error, who coded this?");
        return 0;
    }
    const int vertices = g->vertexCount;
    if (vertices > ZE_BLEND_VERTICES) {
        ZE_WARNING("ZeShaderBlendPositions - a geometry of %d vertices is drawn without its blend shapes (the buffer "
                   "holds %d)",
                   vertices, ZE_BLEND_VERTICES);
        return 0;
    }
    IDirect3DVertexBuffer9* buffer = ZeEffectsBlendBuffer();
    const ZeVec3* deltas = set->deltas.get();
    const uint32_t* targets = set->shapeWords.get();
    if (!buffer || vertices <= 0 || set->shapeCount <= 0 || !deltas || !targets) return 0;
    void* locked = nullptr;
    if (FAILED(d3dLockVertexBufferRange(buffer, 0, static_cast<UINT>(vertices * 12), &locked, D3DLOCK_DISCARD)) ||
        !locked)
        return 0;
    float* out = static_cast<float*>(locked);
    std::memset(out, 0, sizeof(float) * 3 * static_cast<size_t>(vertices));
    for (int t = 0; t < set->shapeCount; ++t) {
        const uint32_t index = targets[t];
        const float w = index < weightCount ? weights[index] : 0.0f;
        if (w == 0.0f) continue;
        const float* d = &deltas[static_cast<size_t>(t) * static_cast<size_t>(vertices)].x;
        for (int i = 0; i < 3 * vertices; ++i) out[i] += d[i] * w;
    }
    d3dUnlockVertexBuffer(buffer);
    d3dSetStreamSource(1, buffer, 0, 12);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// The pass loop.

int ZeShaderBegin(ZeShader* s, DWORD flags) {
    UINT passes = 0;
    if (!s->effect || FAILED(s->effect->Begin(&passes, flags))) return 0;
    return static_cast<int>(passes);
}

void ZeShaderBeginPass(ZeShader* s, int pass) {
    if (s->effect) s->effect->BeginPass(static_cast<UINT>(pass));
}

void ZeShaderEndPass(ZeShader* s) {
    if (s->effect) s->effect->EndPass();
}

void ZeShaderEndKeepingShaders(ZeShader* s) {
    if (s->effect) s->effect->End();
}

void ZeShaderEnd(ZeShader* s) {
    if (!s->effect) return;
    s->effect->End();
    // The pass states stay, but the device's fixed-function drawing (2D, fonts, clears) must not run
    // through the effect's shaders.
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
}

void ZeShaderCommitChanges(ZeShader* s) {
    if (s->effect) s->effect->CommitChanges();
}

void ZeShaderSetWorld(ZeShader* s, const ZeMtx* matrix) {
    if (!s->effect || !matrix) return;
    if (ZeGpuLevel == 0 && Handle(s, ZE_SEM_MTXWORLD) && !(s->id == 1 || s->id == 2 || s->id == 9 || s->id == 15 ||
                                                            s->id == 16 || s->id == 19 || s->id == 3))
        SetMatrixTransposed(s, ZE_SEM_MTXWORLD, matrix);
    else
        SetMatrix(s, ZE_SEM_MTXWORLD, matrix);
}

void ZeShaderSetDiffuseTexture(ZeShader* s, IDirect3DBaseTexture9* texture) {
    s->materialInputsKnown = 0;
    if (s->effect) SetTexture(s, ZE_SEM_TEXTUREDIFFUSE, texture);
}
