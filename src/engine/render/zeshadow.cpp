#include "engine/render/zeshadow.h"

// pending: the shadow map; until it lands no shadow-map pass is ever open
int ZeShadowMapPassDrawing() { return 0; }
