// The effect choice of a queued geometry part, inline for the render queue's submit path: most parts
// take the plain rules, which read a few fields of the geometry and its material and call nothing in the
// common cases. The whole decision list and its other entry points are declared in zeapieffects.h.
#pragma once

#include <cstdint>

#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"

// What the plain rules read of a part.
struct ZeEffectPartInputs {
    const ZeMtl* geomMaterial;  // the geometry's own material
    int vertexType;
    bool skinned;
    bool morph;
    bool lit;
};

enum { ZE_EFFECT_ALPHA_SCALE = 6, ZE_EFFECT_UNLIT = 2 };

[[gnu::always_inline]] inline ZeEffectPartInputs ZeEffectPartInputsOf(const ZeGeom& geometry, const ZeMtl* own,
                                                                      uint32_t itemValue) {
    ZeEffectPartInputs in;
    in.geomMaterial = own;
    in.vertexType = geometry.vertexType;
    in.skinned = geometry.skin || geometry.vertexType == ZEVT_SK3TC1;
    in.morph = geometry.blendShapes && itemValue != 0;
    in.lit = own && own->attrib.lighting() != ZE_EFFECT_UNLIT;
    return in;
}

// The plain rules' ends that ask other modules or report (zeeffectselect.cpp): an unlit ZEVT_TC1 part
// (the HDR light and the shadow map) and any other vertex type.
int ZeEffectPlainUnlit(const ZeRndrGeomItem* item);
int ZeEffectPlainOtherType(int vertexType, bool alphaScale, bool lit);
// The choice for a kind material whose FX kind has its own rules (ZeEffectHasKindRule).
int ZeEffectSelectKindPart(const ZeRndrGeomItem* item, const ZeMtl* kindMaterial);

inline bool ZeEffectHasKindRule(int kind) { return kind >= 129 && kind <= 148; }

[[gnu::always_inline]] inline int ZeEffectPlainRule(const ZeRndrGeomItem* item, const ZeEffectPartInputs& in) {
    if (in.skinned) return in.morph ? 19 : 15;
    const bool alphaScale = in.geomMaterial && in.geomMaterial->attrib.alpha() == ZE_EFFECT_ALPHA_SCALE;
    if (in.vertexType != ZEVT_TC1) return ZeEffectPlainOtherType(in.vertexType, alphaScale, in.lit);
    if (alphaScale) return 11;
    if (in.lit) return 9;
    return ZeEffectPlainUnlit(item);
}

// The plain rules for any part (zeeffectselect.cpp).
int ZeEffectSelectPlainPart(const ZeRndrGeomItem* item, const ZeGeom& geometry, const ZeMtl* own);

// ZeEffectSelectPart for an item of a geometry part (not an attached part) outside the floor-reflection
// pass: the item's geometry, its own material and the kind material the queue resolved.
[[gnu::always_inline]] inline int ZeEffectSelectGeomPart(const ZeRndrGeomItem* item, const ZeGeom& geometry,
                                                         const ZeMtl* own, const ZeMtl* kindMaterial) {
    if (kindMaterial && ZeEffectHasKindRule(kindMaterial->fxKind)) return ZeEffectSelectKindPart(item, kindMaterial);
    if (geometry.skin || geometry.vertexType != ZEVT_TC1) [[unlikely]]
        return ZeEffectSelectPlainPart(item, geometry, own);
    // The common part, unskinned ZEVT_TC1: its inputs are known but for the material's.
    const ZeEffectPartInputs in{own, ZEVT_TC1, false, false, own && own->attrib.lighting() != ZE_EFFECT_UNLIT};
    return ZeEffectPlainRule(item, in);
}
