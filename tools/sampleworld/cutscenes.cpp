// The first two cut-scene levels: "levels\chapter01\c01_intro" (cut scene 0) and "c01_intro2" (cut
// scene 1), each a small scene with a floor and a statue that the cut scene binds and draws. Cut scene 0 is whole: a camera moving
// past the statue for two seconds. Cut scene 1 is streamed: a first file and two parts, each moving the
// camera on. Both texts lead into the first story level. Cut scene 5 is the first story level's own: the
// camera alone. Chapter four's outro ("levels\chapter04\c04_outro", cut scene 14) and chapter five's
// ("levels\chapter05\c05_outro", cut scene 19) are the same set as cut scene 0, each leading to its
// chapter's status level.
#include <string>
#include <utility>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/cut_file.h"
#include "support/scene_files.h"

namespace {

std::string StatueScene() {
    const Story& s = STORY;
    const Intro& intro = INTRO;
    FixtureScene scene;
    scene.textureColours = {s.checkerLight, s.wallColour};
    scene.materials = {{-1, int16_t(0x8000), 0, 0}, {-1, int16_t(0x8001), 0, 0}};
    FixtureObject floor, statue;
    const float f = intro.floorHalf;
    floor.geometries = {ShapeGeometry({ShapeFloor(-f, -f, f, f, 0.0f, 0xFFFFFFFF, 4.0f)}, 0)};
    statue.geometries = {ShapeGeometry(ShapeBox(intro.statueMin, intro.statueMax, 0xFFFFFFFF), 1)};
    scene.objects = {floor, statue};
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 0, 0x5, "floor"});
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 1, 0x5, "intro_statue"});
    // The cut scene draws its set itself (the world is not drawn while it owns the view): both are specials.
    FixtureSpecial floorSpecial, statueSpecial;
    floorSpecial.instance = 0;
    floorSpecial.name = "intro_floor";
    statueSpecial.instance = 1;
    statueSpecial.name = "intro_statue";
    scene.specials = {floorSpecial, statueSpecial};
    return WriteGsc(scene).bytes;
}

constexpr float CUT_FRAMES = INTRO.frames;

// One animated camera sliding along x from `from` past the statue at an even pace (channel 0 on a curve,
// the rest constant: 4 up, 10 back, looking along +z at the statue, scale 1), and the floor and the statue
// as still rigid entries.
CutFile SlidingCamera(float from) {
    CutFile cut;
    cut.length = CUT_FRAMES;
    cut.cameraSystem = true;
    cut.cameras = {CutCamera{CutMatrix{}, 1, 0}};
    cut.startCamera = 0;
    PackedCurve slide;
    slide.keyType = 1;
    const Intro& intro = INTRO;
    const float slope = intro.slide / (CUT_FRAMES - 1.0f);  // per frame, so the curve is a straight line
    slide.keys = {PackedKey{1, from, slope}, PackedKey{int(CUT_FRAMES), from + intro.slide, slope}};
    cut.curves = {slide};
    // One constant per channel: x (its curve stands in), y, z, the three turns, the three scales.
    cut.records = {CutPackedRecord(
        CUT_FRAMES, 9, {0.0f, intro.cameraHeight, -intro.cameraBack, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, {{0, 0}})};
    cut.rigidSystem = true;
    // Still, visible from the start and drawn by the cut scene.
    CutRigid floor, statue;
    floor.name = "intro_floor";
    statue.name = "intro_statue";
    floor.flags = statue.flags = CUT_RIGID_VISIBLE | CUT_RIGID_DRAWN;
    cut.rigid = {floor, statue};
    return cut;
}

// Version 2, streamed: the first file says how many parts follow; each part moves the camera on.
std::vector<SampleWorldFile> StreamedCut(const std::string& base, int parts) {
    std::vector<SampleWorldFile> files;
    CutFile first = SlidingCamera(INTRO.slideFrom);
    first.version = 2;
    first.flags = 0x1;
    first.chunkSize = 8192;
    first.partCount = uint8_t(parts);
    files.push_back({base + ".cut", CutFileBuild(first).bytes});
    for (int n = 1; n <= parts; ++n) {
        CutFile part = SlidingCamera(INTRO.slideFrom + INTRO.slide * float(n));
        part.version = 2;
        files.push_back({base + std::to_string(n) + ".cut", CutFileBuild(part).bytes});
    }
    return files;
}

const char* const CUT_TEXT = "fpsec=30\ngoto_level=\"c01_a\"\n";

}  // namespace

void SampleCutScenes(std::vector<SampleWorldFile>* files) {
    for (const char* level :
         {"chapter01/c01_intro", "chapter01/c01_intro2", "chapter04/c04_outro", "chapter05/c05_outro"}) {
        const std::string base = std::string("levels/") + level;
        SampleAdd(files, base + ".gsc", StatueScene());
        SampleAdd(files, base + ".rtl", SampleDaylight());
        // The story level's sky behind the set, so that the cut scene's picture is not a lit statue on black.
        const int top[3] = {40, 90, 200}, bottom[3] = {200, 220, 255};
        SampleAdd(files, base + "_settings.txt", SampleLevelHead({0.0f, 1.0f, -8.0f}, top, bottom));
    }
    SampleAdd(files, "cutscenes/cut00.cut", CutFileBuild(SlidingCamera(INTRO.slideFrom)).bytes);
    SampleAdd(files, "cutscenes/cut00.txt", CUT_TEXT);
    for (SampleWorldFile& part : StreamedCut("cutscenes/cut01", 2)) SampleAdd(files, part.path, std::move(part.bytes));
    SampleAdd(files, "cutscenes/cut01.txt", CUT_TEXT);
    // Chapter four's outro (after the last race) and chapter five's (after c05_f): the same camera, on to the
    // chapter's status level.
    for (const auto& [cut, status] :
         {std::pair{"cutscenes/cut14", "c04_status"}, std::pair{"cutscenes/cut19", "c05_status"}}) {
        SampleAdd(files, std::string(cut) + ".cut", CutFileBuild(SlidingCamera(INTRO.slideFrom)).bytes);
        SampleAdd(files, std::string(cut) + ".txt", std::string("fpsec=30\ngoto_level=\"") + status + "\"\n");
    }
    // The first story level's own cut scene (its row lists cut scene 5), chapter six's last level's (37) and
    // the boulder section's (81): the camera alone, played inside the level, which goes on after it.
    CutFile inLevel = SlidingCamera(INTRO.slideFrom);
    inLevel.rigidSystem = false;
    inLevel.rigid.clear();
    for (const char* cut : {"cutscenes/cut05", "cutscenes/cut37", "cutscenes/cut81"}) {
        SampleAdd(files, std::string(cut) + ".cut", CutFileBuild(inLevel).bytes);
        SampleAdd(files, std::string(cut) + ".txt", "fpsec=30\n");
    }
}
