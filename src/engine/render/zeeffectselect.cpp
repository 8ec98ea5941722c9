// The choice of each queued item's effect id: a fixed decision list over the item, its geometry and
// material and the render options (ZeEffectSelect), and its variant for the floor-reflection pass, which
// draws a second render target (ZeEffectSelectMRT).
#include "engine/render/zeeffectselect.h"

#include "engine/core/zeerror.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"

namespace {

// What the rules read of an item: the plain rules' inputs, the material whose FX kind counts (M) and
// the geometry material's strength.
struct Inputs : ZeEffectPartInputs {
    const ZeMtl* kindMaterial;
    int kind;
    float strength;
};

// The inputs of an item whose kind material is known.
[[gnu::always_inline]] inline Inputs ReadWith(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial) {
    Inputs in{};
    in.kindMaterial = kindMaterial;
    in.kind = kindMaterial ? kindMaterial->fxKind : 0;
    if (const ZeGeom* geometry = item->geometry) {
        const ZeMtl* own = geometry->material.get();
        static_cast<ZeEffectPartInputs&>(in) = ZeEffectPartInputsOf(*geometry, own, item->itemValue);
        in.strength = own ? own->strength : 0.0f;
    }
    return in;
}

// The material whose FX kind counts, as the queue resolves it.
const ZeMtl* KindMaterialOf(const ZeRndrGeomItem* item) {
    const ZeGeom* geometry = item->geometry;
    const ZeMtl* own =
        geometry ? geometry->material.get() : (item->attachedPart ? item->attachedPart->material.get() : nullptr);
    return ZeRndrKindMaterial(own, geometry != nullptr);
}

Inputs Read(const ZeRndrGeomItem* item) { return ReadWith(item, KindMaterialOf(item)); }

// Option 6 and both of the level's floor switches.
int FloorPathOn() { return ZeEffectsFloorPathOn(); }

// The shadow map's receiver test (a light is registered and the map was drawn this frame) and its second
// test: the item's place (its first matrix's translation) lies within the light's range.
int ShadowReceiverTest(const ZeRndrGeomItem*) { return ZeShadowMapReceiver(); }
int ShadowSecondTest(const ZeRndrGeomItem* item) {
    const ZeVec3 at = item->matrix ? ZeVec3{item->matrix->m[3][0], item->matrix->m[3][1], item->matrix->m[3][2]}
                                   : ZeVec3{0.0f, 0.0f, 0.0f};
    return ZeShadowMapReceiverInRange(&at);
}

int HasLayer(const Inputs& in) { return in.kindMaterial && in.kindMaterial->layer; }

// The unsupported vertex types' errors; 1 when the type is one of them.
void ReportUnsupported(int vertexType) {
    switch (vertexType) {
        case ZEVT_TC2: ZE_ERROR("Vertex Type <ZEVT_TC2> not supported"); break;
        case ZEVT_SK3TC2: ZE_ERROR("Vertex Type <ZEVT_SK3TC2> not supported"); break;
        case ZEVT_TLTC1: ZE_ERROR("Vertex Type <ZEVT_TLTC1> not supported"); break;
        case ZEVT_LC1: ZE_ERROR("Vertex Type <ZEVT_LC1> not supported"); break;
        case ZEVT_PS: ZE_ERROR("Vertex Type <ZEVT_PS> not supported"); break;
        case ZEVT_OFFSET: ZE_ERROR("Vertex Type <ZEVT_OFFSET> not supported"); break;
        case ZEVT_BLENDOFFSETS: ZE_ERROR("Vertex Type <ZEVT_BLENDOFFSETS> not supported"); break;
        case ZEVT_DEBRIS: ZE_ERROR("Vertex Type <ZEVT_DEBRIS> not supported"); break;
        default: break;
    }
}

int NoEffect(int vertexType) {
    ReportUnsupported(vertexType);
    ZE_WARNING("ZeEffectSelect - no effect for vertex type %d", vertexType);
    return 0;
}

}  // namespace

// Kept out of the inline plain rules so their common ends call nothing.
int ZeEffectPlainUnlit(const ZeRndrGeomItem* item) {
    if (ZeEffectsHdrLightOn()) return 41;
    if (ShadowReceiverTest(item) && ShadowSecondTest(item)) return 23;
    return 10;
}

int ZeEffectPlainOtherType(int vertexType, bool alphaScale, bool lit) {
    if (alphaScale) ZE_WARNING("Shadowed alpha scale is only supported on ZEVT_TC1");
    if (lit) ZE_WARNING("Dynamic Lighting is only supported on ZEVT_TC1");
    return NoEffect(vertexType);
}

namespace {

int PlainMRT(const Inputs& in) {
    if (in.skinned) return in.morph ? 69 : 65;
    if (in.geomMaterial && in.geomMaterial->attrib.alpha() == ZE_EFFECT_ALPHA_SCALE)
        ZE_WARNING("MRT VERSION NOT SUPPORTED <if(geomitem->geom->mtl->attrib.alpha == ZEMTL_ALPHASCALE)> ");
    if (in.lit) {
        if (in.vertexType == ZEVT_TC1) return 59;
        ZE_WARNING("Dynamic Lighting is only supported on ZEVT_TC1");
    }
    if (in.vertexType == ZEVT_TC1) return 60;
    return NoEffect(in.vertexType);
}

// The rules of the FX kinds that have their own (129 to 148); -1 when the kind's rule does not apply
// and the plain rules choose. The options and switches a rule tests are read only for its kind.
[[gnu::noinline]] int KindRule(const ZeRndrGeomItem* item, const Inputs& in) {
    switch (in.kind) {
        case 145:
            if (ZeWin32GetRenderOption(3)) return in.skinned ? (in.morph ? 48 : 44) : (in.lit ? 35 : 36);
            return -1;
        case 135:
            if (!ZeWin32GetRenderOption(4)) return -1;
            if (ZeWin32GetRenderOption(3) && in.strength != 0.0f)
                return in.skinned ? (in.morph ? 49 : 45) : (in.lit ? 31 : 32);
            return in.skinned ? (in.morph ? 47 : 43) : (in.lit ? 27 : 28);
        case 148:
            if (ZedxFw_DrawingOffScreen()) return 101;
            return -1;
        case 147:
            if (FloorPathOn()) return ShadowReceiverTest(item) ? 26 : 25;
            return -1;
        case 129:
            if (ZeWin32GetRenderOption(3) && in.strength != 0.0f)
                return in.skinned ? (in.morph ? 50 : 46) : (in.lit ? 39 : 40);
            return in.skinned ? (in.morph ? 0 : 17) : (in.lit ? 2 : 3);
        case 130: return 12;
        case 131: return in.skinned ? (in.morph ? 0 : 16) : 1;
        case 132:
            if (HasLayer(in)) ZE_WARNING("ZEMTL_FX_WATER_REFRACTION water case not handled");
            return 8;
        case 133:
            if (HasLayer(in)) ZE_WARNING("ZEMTL_FX_WATER_SPECULAR water case not handled");
            return 7;
        case 134: return 5;
        case 142:
            if (HasLayer(in)) ZE_WARNING("ZEMTL_FX_WATER_UV_MAPPED_ONLY water case not handled");
            return 6;
        default: break;
    }
    return -1;
}

// The decision list after the floor-reflection and face-on rules.
int FromList(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial) {
    const Inputs in = ReadWith(item, kindMaterial);
    if (ZeEffectHasKindRule(in.kind)) {
        const int id = KindRule(item, in);
        if (id >= 0) return id;
    }
    return ZeEffectPlainRule(item, in);
}

}  // namespace

int ZeEffectSelect(const ZeRndrGeomItem* item) {
    if (!item) return 0;
    if (item->stateBlock && ZeRndrFloorReflectionPass() && FloorPathOn()) return ZeEffectSelectMRT(item);
    // A burst's face-on part (type 6) is drawn as a face-on part too: it has no geometry to select by.
    if (item->type == ZE_RNDR_ATTACHED || item->type == ZE_RNDR_BURST_ATTACHED) return 14;
    return FromList(item, KindMaterialOf(item));
}

int ZeEffectSelectPart(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial) {
    if (!item || !item->geometry || item->type == ZE_RNDR_ATTACHED || item->type == ZE_RNDR_BURST_ATTACHED)
        return ZeEffectSelect(item);
    const ZeGeom* geometry = item->geometry;
    return ZeEffectSelectGeomPart(item, *geometry, geometry->material.get(), kindMaterial);
}

int ZeEffectSelectPlainPart(const ZeRndrGeomItem* item, const ZeGeom& geometry, const ZeMtl* own) {
    return ZeEffectPlainRule(item, ZeEffectPartInputsOf(geometry, own, item->itemValue));
}

int ZeEffectSelectKindPart(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial) {
    return FromList(item, kindMaterial);
}

int ZeEffectSelectMRT(const ZeRndrGeomItem* item) {
    if (!item) return 0;
    if (item->type == ZE_RNDR_ATTACHED || item->type == ZE_RNDR_BURST_ATTACHED) return 64;
    const Inputs in = Read(item);
    const int option3 = ZeWin32GetRenderOption(3);
    if (option3 && in.kind == 145) return in.skinned ? (in.morph ? 97 : 93) : (in.lit ? 85 : 86);
    if (ZeWin32GetRenderOption(4) && in.kind == 135) {
        if (option3 && in.strength != 0.0f) return in.skinned ? (in.morph ? 98 : 94) : (in.lit ? 81 : 82);
        return in.skinned ? (in.morph ? 96 : 92) : (in.lit ? 77 : 78);
    }
    if (in.kind == 147) return ShadowReceiverTest(item) ? 26 : 25;
    switch (in.kind) {
        case 129:
            if (option3 && in.strength != 0.0f) return in.skinned ? (in.morph ? 99 : 95) : 89;
            return in.skinned ? (in.morph ? 0 : 67) : 53;
        case 130: return 12;
        case 131: return in.skinned ? (in.morph ? 0 : 66) : 52;
        case 132: return 55;
        case 133: ZE_WARNING("MRT VERSION NOT SUPPORTED <ZEMTL_FX_WATER_SPECULAR>"); return 0;
        case 134: ZE_WARNING("MRT VERSION NOT SUPPORTED <ZEMTL_FX_WATER_UV_MAPPED>"); return 0;
        case 142: ZE_WARNING("MRT VERSION NOT SUPPORTED <ZEMTL_FX_WATER_UV_MAPPED_ONLY>"); return 0;
        default: return PlainMRT(in);
    }
}

int ZeEffectSelectReceiver(const ZeRndrGeomItem* item) {
    if (!item) return 0;
    if (!ShadowReceiverTest(item)) return item->effectId;
    // Rules 6 and the second-target rule 4 give 26 where they gave 25; the plain rule's ZEVT_TC1 step gives
    // 23 where it gave 10 when the item is also within the light's range.
    if (item->effectId == 25) return 26;
    if (item->effectId == 10 && ShadowSecondTest(item)) return 23;
    return item->effectId;
}
