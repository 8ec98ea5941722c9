// Shadows and the shadow map.
#pragma once

// 1 while the shadow-map pass is drawing (between its opening and ZeShadowMapEnd).
int ZeShadowMapPassDrawing();
