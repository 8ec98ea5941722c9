// The titles level: a small lit stage seen through the titles camera spline.
#include <cstdio>
#include <string>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"

void SampleAdd(std::vector<SampleWorldFile>* files, const std::string& path, std::string bytes) {
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    files->push_back({slashed, std::move(bytes)});
}

// The characters' blob shadows in every level: black at five eighths strength (on the vertex colours'
// scale, where 128 is full), so that the floor shows through them; full as far as the cameras look at the
// characters from, fading out beyond.
constexpr int SAMPLE_BLOB_SHADOW_ALPHA = 80;
constexpr float SAMPLE_BLOB_SHADOW_FADE_NEAR = 20.0f, SAMPLE_BLOB_SHADOW_FADE_FAR = 30.0f;

std::string SampleLevelHead(ZeVec3 start, const int top[3], const int bottom[3]) {
    auto number = [](float value) { return std::to_string(value); };
    return "start_x=" + number(start.x) + "\nstart_y=" + number(start.y) + "\nstart_z=" + number(start.z) + "\n" +
           SampleLevelLook(top, bottom);
}

std::string SampleLevelLook(const int top[3], const int bottom[3]) {
    auto number = [](float value) { return std::to_string(value); };
    std::string look = "blobshadow_alpha=" + std::to_string(SAMPLE_BLOB_SHADOW_ALPHA) +
                       "\nblobshadow_fadenear=" + number(SAMPLE_BLOB_SHADOW_FADE_NEAR) +
                       "\nblobshadow_fadefar=" + number(SAMPLE_BLOB_SHADOW_FADE_FAR) + "\nsettings_start=1\n";
    const char* const channels[] = {"r", "g", "b"};
    for (int c = 0; c < 3; ++c) look += std::string("back") + channels[c] + "_top=" + std::to_string(top[c]) + "\n";
    for (int c = 0; c < 3; ++c) look += std::string("back") + channels[c] + "_bottom=" + std::to_string(bottom[c]) + "\n";
    return look + "settings_end\n";
}

LevelTextBlock SampleTurretBlock(float viewRange, float fireRange, float fireInterval) {
    auto number = [](float value) { return std::to_string(value); };
    return {"turret",
            {{"obj=", Quoted("turret01")},
             {"name=", Quoted("turret01")},
             {"view_range=", number(viewRange)},
             {"fire_range=", number(fireRange)},
             {"fire_interval=", number(fireInterval)},
             {"range_x_rot=", "90"},   // 45 degrees up or down
             {"range_y_rot=", "360"},  // all round
             {"fire_offset_y=", "1.2"},  // from the turret's top, clear of the floor
             {"fire_offset_z=", "0.8"}}};
}

std::string SampleTypeName(int type) {
    char name[16];
    std::snprintf(name, sizeof name, "type%03d", type);
    return name;
}

void SampleTitles(std::vector<SampleWorldFile>* files) {
    const Titles& t = TITLES;
    FixtureScene scene;
    scene.textureColours = {t.floorColour, t.blockColour, t.logoColour, t.backdropColour};
    // The logo's material blends by alpha (the level draws it with the menus' fade as its alpha), and its lit
    // gold is brighter than white: the frame's high range, which the tone map eases into gold with a halo
    // round it, and the frame drawn without the tone map clips.
    scene.materials = {{-1, int16_t(0x8000), 0, 0},
                       {-1, int16_t(0x8001), 0, 0},
                       {-1, int16_t(0x8002), 0, 1, {t.logoBrightness, t.logoBrightness, t.logoBrightness}},
                       {-1, int16_t(0x8003), 0, 0}};
    FixtureObject stage, block;
    stage.geometries = {ShapeGeometry({ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)}, 0)};
    stage.boxMin[0] = stage.boxMin[2] = -10.0f;
    stage.boxMax[0] = stage.boxMax[2] = 10.0f;
    stage.boxMin[1] = stage.boxMax[1] = 0.0f;
    block.geometries = {ShapeGeometry(ShapeBox({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}, 0xFFFFFFFF), 1)};
    block.boxMin[1] = 0.0f;
    block.boxMax[1] = 2.0f;
    // The logo: a thin slab facing the camera, drawn by the level's logic at its special "title".
    const FixtureObject logo =
        ShapeObject(ShapeBox({-t.logoHalfWidth, -t.logoHalfHeight, -0.05f}, {t.logoHalfWidth, t.logoHalfHeight, 0.05f},
                             0xFFFFFFFF),
                    2);
    // The stage fills the view: the titles draw their 3D on black, and a picture that is half black
    // background is exposed by the tone mapping for its black half, which washes the stage out.
    const FixtureObject backdrop =
        ShapeObject(ShapeBox({-t.backdropHalfWidth, 0.0f, t.backdropZ}, {t.backdropHalfWidth, t.backdropHeight, t.backdropZ + 0.5f},
                             0xFFFFFFFF),
                    3);
    scene.objects = {stage, block, logo, backdrop};
    scene.instances = {{{0.0f, 0.0f, 0.0f}, 0, 0x5, "stage"},
                       {{-3.0f, 0.0f, 2.0f}, 1, 0x5, "block_left"},
                       {{3.0f, 0.0f, 2.0f}, 1, 0x5, "block_right"},
                       {{0.0f, 0.0f, 0.0f}, 3, 0x5, "backdrop"}};
    ShapePlace(&scene, 2, t.logo, "title", true);
    // Point 0 is the eye, point 1 the look-at.
    scene.splines = {{"titles_cam", {t.eye.x, t.eye.y, t.eye.z, t.lookAt.x, t.lookAt.y, t.lookAt.z}}};
    const std::string bytes = WriteGsc(scene).bytes;
    // The languages whose titles have a scene of their own read it instead (the same stage here).
    for (const char* suffix : {"", "_french", "_german", "_italian", "_spanish", "_dutch"})
        SampleAdd(files, std::string("levels/titles/titles") + suffix + ".gsc", bytes);

    SampleAdd(files, "levels/titles/titles.rtl", SampleDaylight());
    // The titles have no AI characters; the level still reads its AI data.
    SampleAdd(files, "levels/titles/ai/titles.ai2", Ai2Write(Ai2Description{}).bytes);
}
