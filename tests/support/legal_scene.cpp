#include "support/legal_scene.h"

namespace {

// The words' quad, just in front of the plane.
constexpr float kWordsWidth = 2.6f, kWordsHeight = 0.65f, kWordsDepth = 1.95f;

// A quad facing the camera at depth, halfWidth x halfHeight around the view's axis, its picture upright.
FixtureGeometry Quad(int material, float halfWidth, float halfHeight, float depth) {
    FixtureGeometry quad;
    quad.material = material;
    quad.kind = 3;
    quad.vertices = {{-halfWidth, -halfHeight, depth, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                     {-halfWidth, halfHeight, depth, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                     {halfWidth, -halfHeight, depth, 0, 0, -1, 0xFFFFFFFF, 1, 1},
                     {halfWidth, halfHeight, depth, 0, 0, -1, 0xFFFFFFFF, 1, 0}};
    quad.indices = {0, 1, 2, 3};
    return quad;
}

}  // namespace

FixtureScene FixtureLegalScene(uint32_t colour, const std::string& words) {
    FixtureScene scene;
    scene.textureColours = {colour};
    // Unlit, both faces: the plane shows its colour whatever the lights (the start-up has none).
    constexpr uint32_t kUnlitBothFaces = 2u << 12 | 2u << 16;
    scene.materials = {{-1, int16_t(0x8000), 0, kUnlitBothFaces}};
    constexpr float kHalf = 3.0f, kDepth = 2.0f;
    FixtureObject plane;
    plane.geometries = {Quad(0, kHalf, kHalf, kDepth)};
    if (!words.empty()) {
        scene.textureImages = {words};
        scene.materials.push_back({-1, int16_t(0x8001), 0, kUnlitBothFaces});
        plane.geometries.push_back(Quad(1, kWordsWidth / 2, kWordsHeight / 2, kWordsDepth));
    }
    plane.boxMin[0] = plane.boxMin[1] = -kHalf;
    plane.boxMax[0] = plane.boxMax[1] = kHalf;
    plane.boxMin[2] = words.empty() ? kDepth : kWordsDepth;
    plane.boxMax[2] = kDepth;
    scene.objects = {plane};
    scene.instances = {{{0.0f, 0.0f, 0.0f}, 0, 0x5, "legal_plane"}};
    scene.specials = {{0, "legal"}};
    return scene;
}
