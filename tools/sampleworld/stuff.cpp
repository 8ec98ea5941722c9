// The engine's shared files: the effects' stand-in textures, the reference textures, the trails' streak,
// the shared vehicle scene with the bolts' models and the HUD's icon scene, so that a run over the sample
// world finds every file it opens.
#include <string>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/images.h"
#include "support/scene_files.h"

namespace {

// A square A8R8G8B8 image of one colour, with every level down to 1 x 1.
std::string PlainDds(uint32_t size, uint32_t colour, bool cube = false) {
    std::string levels;
    uint32_t levelCount = 0;
    for (uint32_t side = size; side >= 1; side /= 2, ++levelCount)
        for (uint32_t i = 0; i < side * side; ++i) levels.append(reinterpret_cast<const char*>(&colour), 4);
    std::string faces;
    for (int face = 0; face < (cube ? 6 : 1); ++face) faces += levels;
    return BuildDds(size, size, levelCount, "A8R8G8B8", cube, faces);
}

// A horizontal fade from opaque to clear: the trails' streak.
std::string StreakDds() {
    std::string texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t alpha = 255u - uint32_t(x) * 17u;
            const uint32_t c = (alpha << 24) | 0xFFFFFF;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(16, 4, 1, "A8R8G8B8", false, texels);
}

// The particle page: a white dot whose alpha falls off from its centre to its edge, the shape every
// particle of the sample world's lists is drawn with.
std::string ParticleDds() {
    std::string texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15, r2 = dx * dx + dy * dy;  // 0 to 450
            const uint32_t alpha = r2 >= 225 ? 0u : uint32_t(255 - r2 * 255 / 225);
            const uint32_t c = (alpha << 24) | 0xFFFFFF;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(16, 16, 1, "A8R8G8B8", false, texels);
}

// Material words: lighting 2 (unlit) at bit 16; blend 2 (additive) in the low bits with the z test but
// no z write (z mode 1 at bit 14).
constexpr uint32_t MTL_UNLIT = 2u << 16;
constexpr uint32_t MTL_ADDITIVE_GLOW = MTL_UNLIT | (1u << 14) | 2u;

// A square facing the HUD camera, 100 units across (the size the HUD's icons, frames and hearts are drawn
// at) unless told.
ShapeFace HudSquare(float half = 50.0f) {
    return {{{-half, -half, 0.0f}, {-half, half, 0.0f}, {half, half, 0.0f}, {half, -half, 0.0f}}, 0xFFFFFFFF, 1.0f};
}

// The HUD's numbered specials, far below every floor (a special is drawn at the matrix its caller gives):
// the hub's coin icons (217 to 219, 235) in a coin's gold, the locked character's icon (139) in the icon colour, each
// character type's icon (140 to 199) in its own colour, the neutral frame (202) and the players' frames
// (201, 200). Each colour is a texture, an unlit material and a square of the scene's own.
void HudSpecialsPlace(FixtureScene* scene) {
    const HudLook& h = HUD_LOOK;
    auto square = [scene](uint32_t colour, float half = 50.0f) {
        const int16_t index = int16_t(scene->textureColours.size());
        scene->textureColours.push_back(colour);
        scene->materials.push_back({-1, int16_t(0x8000 | index), 0, MTL_UNLIT});
        scene->objects.push_back(ShapeObject({HudSquare(half)}, int(scene->materials.size()) - 1));
        return int(scene->objects.size()) - 1;
    };
    const ZeVec3 below = {0.0f, -200.0f, 0.0f};
    auto place = [&](int object, int icon) {
        ShapePlace(scene, object, below, ("icon_" + std::to_string(icon)).c_str(), true);
    };
    // A special is drawn at twice its colour: the coins', the characters' icons and the players' frames are
    // given at half the colour the screen shows.
    const auto half = [](uint32_t colour) { return 0xFF000000u | (colour >> 1 & 0x7F7F7F); };
    // The characters' icons are a fifth smaller than the frames: a frame shows round the icon it stands
    // behind, and the grid's cells have gaps where a player's cursor frame shows.
    constexpr float ICON_HALF = 40.0f;
    const int coin = square(half(h.coinColour));
    for (int icon : {217, 218, 219, 235}) place(coin, icon);
    place(square(h.iconColour, ICON_HALF), 139);
    for (int type = 0; type < SAMPLE_ICON_TYPES; ++type)
        place(square(half(CharacterIconColour(type)), ICON_HALF), 140 + type);
    place(square(half(h.playerFrameColours[1])), 200);
    place(square(half(h.playerFrameColours[0])), 201);
    place(square(h.frameColour), 202);
}

// The shared vehicle scene every level loads: one small plain square (no level of the sample world has
// vehicles), the models the red bolts are drawn with, the HUD's numbered specials and the heart, all
// far below every floor.
std::string VehicleScene() {
    const BoltLook& b = BOLT_LOOK;
    const HudLook& h = HUD_LOOK;
    FixtureScene scene;
    scene.textureColours = {0xFF808080, b.coreColour, b.glowColour, h.heartColour};
    scene.materials = {{-1, int16_t(0x8000), 0, 0},
                       {-1, int16_t(0x8001), 0, MTL_UNLIT},
                       {-1, int16_t(0x8002), 0, MTL_ADDITIVE_GLOW},
                       {-1, int16_t(0x8003), 0, MTL_UNLIT}};
    auto rod = [&](float halfWidth, float halfLength) {
        return ShapeBox({-halfWidth, -halfLength, -halfWidth}, {halfWidth, halfLength, halfWidth}, 0xFFFFFFFF);
    };
    scene.objects = {ShapeObject({ShapeFloor(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 0xFFFFFFFF, 1.0f)}, 0),
                     ShapeObject(rod(b.coreHalfWidth, b.length / 2.0f), 1),
                     ShapeObject(rod(b.glowHalfWidth, b.length / 2.0f + b.glowHalfWidth), 2),
                     ShapeObject({HudSquare()}, 3)};
    enum { OBJ_HEART = 3 };
    ShapePlace(&scene, 0, {0.0f, -100.0f, 0.0f}, "vehicle_mark", false);
    for (const char* const* pair : {b.turretPair, b.fighterLevelPair}) {
        ShapePlace(&scene, 1, {0.0f, -100.0f, 0.0f}, pair[0], true);
        ShapePlace(&scene, 2, {0.0f, -100.0f, 0.0f}, pair[1], true);
    }
    ShapePlace(&scene, OBJ_HEART, {0.0f, -200.0f, 0.0f}, "hud_heart", true);
    HudSpecialsPlace(&scene);
    return WriteGsc(scene).bytes;
}

// The HUD's icon scene: the same numbered specials, far below every floor.
std::string IconScene() {
    FixtureScene scene;
    HudSpecialsPlace(&scene);
    return WriteGsc(scene).bytes;
}

}  // namespace

void SampleStuff(std::vector<SampleWorldFile>* files) {
    const uint32_t white = 0xFFFFFFFF;
    SampleAdd(files, "PC/white.bmp", BuildBmp(1, 1, 24, &white));
    SampleAdd(files, "PC/debrisglass.dds", PlainDds(4, 0x80C0E0FF));
    SampleAdd(files, "PC/shadow_atten_map.dds", PlainDds(4, 0xFFFFFFFF));
    SampleAdd(files, "PC/valdra_cubemap.dds", PlainDds(4, 0xFF808080, true));
    SampleAdd(files, "pc/default.dds", PlainDds(4, 0xFFFF00FF));
    SampleAdd(files, "pc/stuff/ref_grey.dds", PlainDds(4, 0xFF808080));
    SampleAdd(files, "pc/stuff/ref_white.dds", PlainDds(4, 0xFFFFFFFF));
    SampleAdd(files, "stuff/streak.dds", StreakDds());
    SampleAdd(files, "stuff/particle.dds", ParticleDds());
    SampleAdd(files, "stuff/vehicle_things.gsc", VehicleScene());
    SampleAdd(files, "stuff/icons.gsc", IconScene());
}
