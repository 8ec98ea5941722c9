#include "support/legal_scene.h"

FixtureScene FixtureLegalScene(uint32_t colour) {
    FixtureScene scene;
    scene.textureColours = {colour};
    // Unlit, both faces: the plane shows its colour whatever the lights (the start-up has none).
    scene.materials = {{-1, int16_t(0x8000), 0, 2u << 12 | 2u << 16}};
    constexpr float kHalf = 3.0f, kDepth = 2.0f;
    FixtureGeometry quad;
    quad.material = 0;
    quad.kind = 3;
    quad.vertices = {{-kHalf, -kHalf, kDepth, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                     {-kHalf, kHalf, kDepth, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                     {kHalf, -kHalf, kDepth, 0, 0, -1, 0xFFFFFFFF, 1, 1},
                     {kHalf, kHalf, kDepth, 0, 0, -1, 0xFFFFFFFF, 1, 0}};
    quad.indices = {0, 1, 2, 3};
    FixtureObject plane;
    plane.geometries = {quad};
    plane.boxMin[0] = plane.boxMin[1] = -kHalf;
    plane.boxMax[0] = plane.boxMax[1] = kHalf;
    plane.boxMin[2] = plane.boxMax[2] = kDepth;
    scene.objects = {plane};
    scene.instances = {{{0.0f, 0.0f, 0.0f}, 0, 0x5, "legal_plane"}};
    scene.specials = {{0, "legal"}};
    return scene;
}
