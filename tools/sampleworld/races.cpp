// The three races of chapter four ("levels\chapter04\c04_race1" to "c04_race3": the collapse, the boosts,
// the rival and its mines) and the dogfight ("levels\chapter12\c12_dogfight"), reached with `-level`: each
// a long straight course along +z under a camera rail; a race's finish area a short run from the start and
// its lap time set by the level's script, the rival lobbing mines from the far end; the dogfight's fighters
// launched from their flight spline and its first door opening as the player's craft passes its mark.
#include <algorithm>
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/level_text.h"
#include "support/terrain_file.h"

namespace {

// The materials, by index: each names one of the scene's textures (the plain colours, then the floor's
// checker image).
enum { MTL_COURSE, MTL_MARK, MTL_KERB, MTL_POST_RED, MTL_POST_WHITE, MTL_LINE, MTL_GATE, MTL_COUNT };
constexpr int TEXTURE_CHECKER = MTL_COUNT;
// The scene's objects.
enum { OBJ_FLOOR, OBJ_MARK, OBJ_KERBS, OBJ_POST_RED, OBJ_POST_WHITE, OBJ_LINE, OBJ_GATE, OBJ_MINE };

std::vector<ShapeFace> CourseFloor() {
    const RaceCourse& c = COURSE;
    // The texture holds two squares a side.
    return {ShapeFloor(-c.halfWidth, c.startZ, c.halfWidth, c.endZ, 0.0f, 0xFFFFFFFF, (c.endZ - c.startZ) / (2.0f * c.square))};
}

// A kerb along each side of the floor and one across each end, too high to drive over: the course is
// closed all round, so nothing that drives on it leaves it.
std::vector<ShapeFace> Kerbs() {
    const RaceCourse& c = COURSE;
    std::vector<ShapeFace> faces;
    auto add = [&](ZeVec3 lo, ZeVec3 hi) {
        for (const ShapeFace& face : ShapeBox(lo, hi, 0xFFFFFFFF, 1.0f, false)) faces.push_back(face);
    };
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * (c.halfWidth - c.kerbWidth), outer = side * c.halfWidth;
        add({std::min(inner, outer), 0.0f, c.startZ}, {std::max(inner, outer), c.kerbHeight, c.endZ});
    }
    const float across = c.halfWidth - c.kerbWidth;
    add({-across, 0.0f, c.startZ}, {across, c.kerbHeight, c.startZ + c.kerbWidth});
    add({-across, 0.0f, c.endZ - c.kerbWidth}, {across, c.kerbHeight, c.endZ});
    return faces;
}

// The finish gate about its place: a pillar beyond each kerb and the crossbar over the course.
std::vector<ShapeFace> Gate() {
    const RaceCourse& c = COURSE;
    const float w = 0.5f, x = c.halfWidth + w, top = c.gateHeight;
    std::vector<ShapeFace> faces;
    for (const std::vector<ShapeFace>& part :
         {ShapeBox({-x - w, 0.0f, -w}, {-x + w, top, w}, 0xFFFFFFFF), ShapeBox({x - w, 0.0f, -w}, {x + w, top, w}, 0xFFFFFFFF),
          ShapeBox({-x - w, top, -w}, {x + w, top + 2.0f * w, w}, 0xFFFFFFFF)})
        faces.insert(faces.end(), part.begin(), part.end());
    return faces;
}

// A line across the course about its place, just above the floor.
std::vector<ShapeFace> Line() {
    const RaceCourse& c = COURSE;
    const float inner = c.halfWidth - c.kerbWidth;
    return {ShapeFloor(-inner, -0.5f, inner, 0.5f, 0.02f, 0xFFFFFFFF, 1.0f)};
}

// The camera rail along +z over the course (the stick's up runs along it), and the tube's middle line, on
// which the dogfight's craft flies.
std::vector<FixtureSpline> Rail() {
    const RaceCourse& c = COURSE;
    std::vector<FixtureSpline> splines =
        ShapeRailSplines({c.startZ, c.railStep, c.railPoints, c.halfWidth, -1.0f, c.railTop, 6.0f, 9.0f});
    FixtureSpline mid{"sock_mid_00", {}};
    for (int i = 0; i < c.railPoints; ++i)
        mid.points.insert(mid.points.end(), {0.0f, c.railTop / 2.0f, c.startZ + float(i) * c.railStep});
    splines.push_back(mid);
    return splines;
}

// The course scene: the checker floor between its kerbs, the posts along them, and the models the level's
// logic draws (a mine, the fighters, the door); a race's also has its start line and finish gate.
std::string Scene(const std::vector<std::pair<const char*, ZeVec3>>& specials, bool race) {
    const RaceCourse& c = COURSE;
    FixtureScene scene;
    scene.textureColours = {c.colour, 0xFFE04040, c.kerbColour, c.postColours[0], c.postColours[1], c.lineColour,
                            c.gateColour};
    scene.textureImages = {ShapeCheckerDds(c.colour, c.darkColour)};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    scene.materials[MTL_COURSE].tid = int16_t(0x8000 | TEXTURE_CHECKER);
    const float post = 0.4f;
    scene.objects = {ShapeObject(CourseFloor(), MTL_COURSE),
                     ShapeObject(ShapeBox({-0.4f, 0.0f, -0.4f}, {0.4f, 0.4f, 0.4f}, 0xFFFFFFFF), MTL_MARK),
                     ShapeObject(Kerbs(), MTL_KERB),
                     ShapeObject(ShapeBox({-post, 0.0f, -post}, {post, c.postHeight, post}, 0xFFFFFFFF), MTL_POST_RED),
                     ShapeObject(ShapeBox({-post, 0.0f, -post}, {post, c.postHeight, post}, 0xFFFFFFFF), MTL_POST_WHITE),
                     ShapeObject(Line(), MTL_LINE),
                     ShapeObject(Gate(), MTL_GATE),
                     // A mine at its full size, a flat block as wide as its reach (the mines' base radius).
                     ShapeObject(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 0.25f, 0.5f}, 0xFFFFFFFF), MTL_MARK)};
    ShapePlace(&scene, OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "course", false);
    ShapePlace(&scene, OBJ_KERBS, {0.0f, 0.0f, 0.0f}, "kerbs", false);
    const float postX = c.halfWidth - c.kerbWidth / 2.0f;
    int n = 0;
    for (float z = c.startZ; z <= c.endZ; z += c.postStep, ++n)
        for (float x : {-postX, postX}) ShapePlace(&scene, n % 2 ? OBJ_POST_WHITE : OBJ_POST_RED, {x, c.kerbHeight, z}, "", false);
    if (race) {
        ShapePlace(&scene, OBJ_LINE, {0.0f, 0.0f, c.start.z}, "start_line", false);
        ShapePlace(&scene, OBJ_GATE, {0.0f, 0.0f, c.finishZ}, "finish_gate", false);
    }
    for (const auto& [name, at] : specials)
        ShapePlace(&scene, std::string(name) == "mine" ? OBJ_MINE : OBJ_MARK, at, name, true);
    scene.splines = Rail();
    return WriteGsc(scene).bytes;
}

std::string Terrain() { return ShapeTerrainFile({CourseFloor(), Kerbs()}); }

std::string Head(ZeVec3 start) {
    const int top[3] = {30, 30, 80}, bottom[3] = {120, 60, 40};
    return SampleLevelHead(start, top, bottom);
}

std::string Idle() { return AiScriptBaseOnly({{"Idle", {}}}); }

void AddLevel(std::vector<SampleWorldFile>* files, const std::string& folder, const std::string& file,
              const std::string& scene, const std::string& settings) {
    const std::string base = "levels/" + folder + "/" + file;
    SampleAdd(files, base + ".gsc", scene);
    SampleAdd(files, base + ".ter", Terrain());
    SampleAdd(files, base + ".rtl", SampleDaylight());
    SampleAdd(files, base + "_settings.txt", settings);
}

// A race over the course: its finish area and lap time, the specials its row's logic looks for, and with
// rival its rival (the mines' race).
void RaceLevel(std::vector<SampleWorldFile>* files, const std::string& file,
               const std::vector<std::pair<const char*, ZeVec3>>& specials, bool rival) {
    const RaceCourse& c = COURSE;
    const std::string folder = "levels/chapter04/";
    AddLevel(files, "chapter04", file, Scene(specials, true), Head(c.start));
    Ai2Description ai;
    Ai2Path walk = Ai2LinePath(2, "walk");
    walk.nodes[0].z = c.start.z, walk.nodes[1].z = c.finishZ;
    ai.paths = {walk};
    if (rival) {
        Ai2Character racer;
        racer.name = "rival";
        racer.type = SampleTypeName(c.rivalType);
        racer.script = "rival";
        racer.x = c.rival.x, racer.y = c.rival.y, racer.z = c.rival.z;
        racer.triggerKind = 0;
        ai.characters = {racer};
    }
    Ai2Area finish;
    finish.name = "race_finish";
    const float box[6] = {-c.halfWidth, -5.0f, c.finishZ - 5.0f, c.halfWidth, 5.0f, c.finishZ + 5.0f};
    std::copy(box, box + 6, finish.box);
    ai.areas = {finish};
    SampleAdd(files, folder + "ai/" + file + ".ai2", Ai2Write(ai).bytes);
}

// The chapter's three races share one AI folder: its list, the rival's script, the level script that sets
// the lap time and the default.
void RaceScripts(std::vector<SampleWorldFile>* files) {
    const std::string folder = "levels/chapter04/";
    SampleAdd(files, folder + "ai/script.txt", AiScriptListWrite({"rival", "level", "default"}).text);
    SampleAdd(files, folder + "ai/rival.scp", AiScriptBaseOnly({{"Zorvak", {}}}));
    SampleAdd(files, folder + "ai/level.scp",
              AiScriptBaseOnly({{"SetLapTime", {"laptime=" + std::to_string(int(COURSE.lapTime))}}, {"Idle", {}}}));
    SampleAdd(files, folder + "ai/default.scp", Idle());
}

void DogfightLevel(std::vector<SampleWorldFile>* files) {
    const RaceCourse& c = COURSE;
    const DogfightLayout& d = DOGFIGHT;
    const std::string folder = "levels/chapter12/";
    LevelTextDesc text;
    text.head = Head(d.start);
    text.blocks = {{"obstacle", {{"obj=", Quoted("Door_A")}, {"type=door", ""}, {"name=", Quoted("door_to_b")}}}};
    AddLevel(files, "chapter12", "c12_dogfight", Scene({{"Door_A", {c.halfWidth + 2.0f, 0.0f, d.doorZ}}}, false),
             WriteLevelText(text).text);
    // The fighters' flight spline: launched at once, two of them, flying back toward the craft.
    FspSpline path;
    for (int i = 0; i < 3; ++i)
        path.points.push_back({d.fighterPath.x, d.fighterPath.y, d.fighterPath.z - 15.0f * float(i), 0.0f});
    path.kind = 1;
    path.configuredInt = d.fighters;
    path.second = 30.0f;
    SampleAdd(files, folder + "c12_dogfight.FSP", FspFile(3, {path}));
    SampleAdd(files, folder + "ai/c12_dogfight.ai2", Ai2Write(Ai2Description{}).bytes);
    SampleAdd(files, folder + "ai/script.txt", AiScriptListWrite({"default"}).text);
    SampleAdd(files, folder + "ai/default.scp", Idle());
}

}  // namespace

void SampleRaces(std::vector<SampleWorldFile>* files) {
    // The player's craft of the race (vehicle 1) and of the dogfight (vehicle 2), read by their bare names.
    SampleAdd(files, "vehicle1", SampleBodyModel(0xFF40C0C0));
    SampleAdd(files, "vehicle2", SampleBodyModel(0xFFC0C040));
    const RaceCourse& c = COURSE;
    // The collapse's mushroom, the boosts on the way to the finish, the mines' model far below the floor.
    RaceLevel(files, "c04_race1", {{"collapsing_mush", {c.halfWidth - 2.0f, 0.0f, c.finishZ}}}, false);
    RaceLevel(files, "c04_race2",
              {{"boost01", {0.0f, 0.0f, c.finishZ / 3.0f}}, {"boost02", {0.0f, 0.0f, 2.0f * c.finishZ / 3.0f}}}, false);
    RaceLevel(files, "c04_race3", {{"mine", {0.0f, -20.0f, 0.0f}}}, true);
    RaceScripts(files);
    DogfightLevel(files);
}
