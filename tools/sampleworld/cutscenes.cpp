// The first two cut-scene levels: "levels\chapter01\c01_intro" (cut scene 0) and "c01_intro2" (cut
// scene 1), each a small scene with a statue the cut scene binds. Cut scene 0 is whole: a camera moving
// past the statue for two seconds. Cut scene 1 is streamed: a first file and two parts, each moving the
// camera on. Both texts lead into the first story level.
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/cut_file.h"
#include "support/scene_files.h"

namespace {

std::string StatueScene() {
    const Story& s = STORY;
    FixtureScene scene;
    scene.textureColours = {s.checkerLight, s.wallColour};
    scene.materials = {{-1, int16_t(0x8000), 0, 0}, {-1, int16_t(0x8001), 0, 0}};
    FixtureObject floor, statue;
    floor.geometries = {ShapeGeometry({ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)}, 0)};
    statue.geometries = {ShapeGeometry(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 2.5f, 0.5f}, 0xFFFFFFFF), 1)};
    scene.objects = {floor, statue};
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 0, 0x5, "floor"});
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 1, 0x5, "intro_statue"});
    FixtureSpecial special;
    special.instance = 1;
    special.name = "intro_statue";
    scene.specials = {special};
    return WriteGsc(scene).bytes;
}

constexpr float CUT_FRAMES = 60.0f;  // two seconds at the texts' 30 frames a second

// One animated camera sliding along x from `from` past the statue (channel 0 on a curve, the rest
// constant: 4 up, 10 back), and the statue as a still rigid entry.
CutFile SlidingCamera(float from) {
    CutFile cut;
    cut.length = CUT_FRAMES;
    cut.cameraSystem = true;
    cut.cameras = {CutCamera{CutMatrix{}, 1, 0}};
    cut.startCamera = 0;
    PackedCurve slide;
    slide.keyType = 1;
    slide.keys = {PackedKey{1, from, 1.0f}, PackedKey{int(CUT_FRAMES), from + 12.0f, 1.0f}};
    cut.curves = {slide};
    cut.records = {CutPackedRecord(CUT_FRAMES, 9, {4.0f, -10.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, {{0, 0}})};
    cut.rigidSystem = true;
    CutRigid statue;
    statue.name = "intro_statue";
    cut.rigid = {statue};
    return cut;
}

// Version 2, streamed: the first file says how many parts follow; each part moves the camera on.
std::vector<SampleWorldFile> StreamedCut(const std::string& base, int parts) {
    std::vector<SampleWorldFile> files;
    CutFile first = SlidingCamera(-6.0f);
    first.version = 2;
    first.flags = 0x1;
    first.chunkSize = 8192;
    first.partCount = uint8_t(parts);
    files.push_back({base + ".cut", CutFileBuild(first).bytes});
    for (int n = 1; n <= parts; ++n) {
        CutFile part = SlidingCamera(-6.0f + 12.0f * float(n));
        part.version = 2;
        files.push_back({base + std::to_string(n) + ".cut", CutFileBuild(part).bytes});
    }
    return files;
}

const char* const CUT_TEXT = "fpsec=30\ngoto_level=\"c01_a\"\n";

}  // namespace

void SampleCutScenes(std::vector<SampleWorldFile>* files) {
    for (const char* level : {"c01_intro", "c01_intro2"}) {
        const std::string base = std::string("levels/chapter01/") + level;
        SampleAdd(files, base + ".gsc", StatueScene());
        SampleAdd(files, base + ".rtl", SampleDaylight());
    }
    SampleAdd(files, "cutscenes/cut00.cut", CutFileBuild(SlidingCamera(-6.0f)).bytes);
    SampleAdd(files, "cutscenes/cut00.txt", CUT_TEXT);
    for (SampleWorldFile& part : StreamedCut("cutscenes/cut01", 2)) SampleAdd(files, part.path, std::move(part.bytes));
    SampleAdd(files, "cutscenes/cut01.txt", CUT_TEXT);
}
