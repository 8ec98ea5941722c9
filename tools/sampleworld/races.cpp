// The three races of chapter four ("levels\chapter04\c04_race1" to "c04_race3": the collapse, the boosts,
// the rival and its mines) and the dogfight ("levels\chapter12\c12_dogfight"), reached with `-level`: each
// a long straight course along +z under a camera rail; a race's finish area a short run from the start and
// its lap time set by the level's script, the rival lobbing mines from the far end; the dogfight's fighters
// launched in waves along the course from their flight splines, its doors opening as the player's craft
// passes their marks, and its exit at the course's far end leading to the chapter's status screen.
#include <algorithm>
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/level_text.h"
#include "support/ptl_file.h"
#include "support/terrain_file.h"

namespace {

// The materials, by index: each names one of the scene's textures (the plain colours, then the floor's
// checker image).
enum {
    MTL_COURSE,
    MTL_MARK,
    MTL_KERB,
    MTL_POST_RED,
    MTL_POST_WHITE,
    MTL_LINE,
    MTL_GATE,
    MTL_FIGHTER,
    MTL_WINGMAN,
    MTL_SHOT,
    MTL_PAD,
    MTL_MAST,
    MTL_COUNT
};
constexpr int TEXTURE_CHECKER = MTL_COUNT;
constexpr uint32_t MTL_UNLIT = 2u << 16;  // lighting 2 at bit 16: the texture's colour as it is
// The scene's objects.
enum {
    OBJ_FLOOR,
    OBJ_MARK,
    OBJ_KERBS,
    OBJ_POST_RED,
    OBJ_POST_WHITE,
    OBJ_LINE,
    OBJ_GATE,
    OBJ_MINE,
    OBJ_FIGHTER,
    OBJ_WINGMAN,
    OBJ_SHOT,
    OBJ_SHOT_HEAVY,
    OBJ_PAD,
    OBJ_MAST,
    OBJ_EXIT_GATE
};

// A special of the scene: its name, the object it shows and where its instance stands.
struct SceneSpecial {
    const char* name;
    int object;
    ZeVec3 at;
};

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
    const float inner = c.halfWidth - c.kerbWidth, half = c.startLineDepth / 2.0f;
    return {ShapeFloor(-inner, -half, inner, half, 0.02f, 0xFFFFFFFF, 1.0f)};
}

// The camera rail along +z over the course (the stick's up runs along it), its camera at the height given,
// and the tube's middle line, on which the dogfight's craft flies.
std::vector<FixtureSpline> Rail(float cameraHeight) {
    const RaceCourse& c = COURSE;
    std::vector<FixtureSpline> splines = ShapeRailSplines(
        {c.startZ, c.railStep, c.railPoints, c.halfWidth, -1.0f, c.railTop, cameraHeight, c.cameraBack});
    FixtureSpline mid{"sock_mid_00", {}};
    for (int i = 0; i < c.railPoints; ++i)
        mid.points.insert(mid.points.end(), {0.0f, c.railTop / 2.0f, c.startZ + float(i) * c.railStep});
    splines.push_back(mid);
    return splines;
}

// A fighter of the dogfight about its middle, flying along +z.
std::vector<ShapeFace> Fighter() {
    const DogfightLayout& d = DOGFIGHT;
    std::vector<ShapeFace> faces;
    for (const ZeVec3* box : {d.hull, d.wings, d.fin})
        for (const ShapeFace& face : ShapeBox(box[0], box[1], 0xFFFFFFFF)) faces.push_back(face);
    return faces;
}

// A fighter's shot about its middle, along the model's y.
std::vector<ShapeFace> Shot(float halfWidth) {
    const float half = DOGFIGHT.shotLength / 2.0f;
    return ShapeBox({-halfWidth, -half, -halfWidth}, {halfWidth, half, halfWidth}, 0xFFFFFFFF);
}

// The dogfight's pad under the shadow light, a prelit square just above the floor (its vertex colour the
// full 128 of the prelit scale), and the mast on it.
std::vector<ShapeFace> Pad() {
    const DogfightLayout& d = DOGFIGHT;
    return {ShapeFloor(-d.padHalf, -d.padHalf, d.padHalf, d.padHalf, 0.0f, 0xFF808080, 1.0f)};
}
std::vector<ShapeFace> Mast() { return ShapeBox(DOGFIGHT.mast[0], DOGFIGHT.mast[1], 0xFFFFFFFF); }

// The course scene: the checker floor between its kerbs, the posts along them, the camera rail, and the
// models the level's logic draws (a mine, the fighters and their shots, the door); a race's also has its
// start line and finish gate, the dogfight its pad and mast, its white exit gate and the exit's rectangle
// under it.
std::string Scene(const std::vector<SceneSpecial>& specials, bool race, float cameraHeight) {
    const RaceCourse& c = COURSE;
    const DogfightLayout& d = DOGFIGHT;
    FixtureScene scene;
    scene.textureColours = {c.colour,    0xFFE04040,   c.kerbColour,    c.postColours[0], c.postColours[1],
                            c.lineColour, c.gateColour, d.fighterColour, d.wingmanColour,  d.shotColour,
                            d.padColour,  d.mastColour};
    scene.textureImages = {ShapeCheckerDds(c.colour, c.darkColour)};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    scene.materials[MTL_COURSE].tid = int16_t(0x8000 | TEXTURE_CHECKER);
    scene.materials[MTL_SHOT].blend = MTL_UNLIT;
    scene.materials[MTL_PAD].blend = MTL_UNLIT;
    const float post = 0.4f;
    scene.objects = {ShapeObject(CourseFloor(), MTL_COURSE),
                     ShapeObject(ShapeBox({-0.4f, 0.0f, -0.4f}, {0.4f, 0.4f, 0.4f}, 0xFFFFFFFF), MTL_MARK),
                     ShapeObject(Kerbs(), MTL_KERB),
                     ShapeObject(ShapeBox({-post, 0.0f, -post}, {post, c.postHeight, post}, 0xFFFFFFFF), MTL_POST_RED),
                     ShapeObject(ShapeBox({-post, 0.0f, -post}, {post, c.postHeight, post}, 0xFFFFFFFF), MTL_POST_WHITE),
                     ShapeObject(Line(), MTL_LINE),
                     ShapeObject(Gate(), MTL_GATE),
                     // A mine at its full size, a flat block as wide as its reach (the mines' base radius).
                     ShapeObject(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 0.25f, 0.5f}, 0xFFFFFFFF), MTL_MARK),
                     ShapeObject(Fighter(), MTL_FIGHTER),
                     ShapeObject(Fighter(), MTL_WINGMAN),
                     ShapeObject(Shot(d.shotHalfWidth), MTL_SHOT),
                     ShapeObject(Shot(d.heavyShotHalfWidth), MTL_SHOT),
                     ShapeObject(Pad(), MTL_PAD),
                     ShapeObject(Mast(), MTL_MAST),
                     ShapeObject(Gate(), MTL_LINE)};
    ShapePlace(&scene, OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "course", false);
    ShapePlace(&scene, OBJ_KERBS, {0.0f, 0.0f, 0.0f}, "kerbs", false);
    const float postX = c.halfWidth - c.kerbWidth / 2.0f;
    int n = 0;
    for (float z = c.startZ; z <= c.endZ; z += c.postStep, ++n)
        for (float x : {-postX, postX}) ShapePlace(&scene, n % 2 ? OBJ_POST_WHITE : OBJ_POST_RED, {x, c.kerbHeight, z}, "", false);
    if (race) {
        ShapePlace(&scene, OBJ_LINE, {0.0f, 0.0f, c.startLineZ}, "start_line", false);
        ShapePlace(&scene, OBJ_GATE, {0.0f, 0.0f, c.finishZ}, "finish_gate", false);
    } else {
        ShapePlace(&scene, OBJ_PAD, d.padCentre, "pad", false);
        ShapePlace(&scene, OBJ_MAST, {0.0f, 0.0f, 0.0f}, "mast", false);
        ShapePlace(&scene, OBJ_EXIT_GATE, {0.0f, 0.0f, d.exitZ}, "exit_gate", false);
    }
    for (const SceneSpecial& special : specials) ShapePlace(&scene, special.object, special.at, special.name, true);
    scene.splines = Rail(cameraHeight);
    if (!race) {
        // Its first three corners wind so that the rectangle faces along +z: the craft crosses it from behind.
        const float x = c.halfWidth;
        scene.splines.push_back(
            {"exit01", {-x, 0.0f, d.exitZ, x, 0.0f, d.exitZ, x, d.exitHeight, d.exitZ, -x, d.exitHeight, d.exitZ}});
    }
    return WriteGsc(scene).bytes;
}

// The course's collision faces, with the shapes a level adds to it.
std::string Terrain(const std::vector<std::vector<ShapeFace>>& extra) {
    std::vector<std::vector<ShapeFace>> shapes = {CourseFloor(), Kerbs()};
    shapes.insert(shapes.end(), extra.begin(), extra.end());
    return ShapeTerrainFile(shapes);
}

std::string Head(ZeVec3 start) {
    const int top[3] = {30, 30, 80}, bottom[3] = {120, 60, 40};
    return SampleLevelHead(start, top, bottom);
}

std::string Idle() { return AiScriptBaseOnly({{"Idle", {}}}); }

void AddLevel(std::vector<SampleWorldFile>* files, const std::string& folder, const std::string& file,
              const std::string& scene, const std::string& settings,
              const std::vector<std::vector<ShapeFace>>& solid = {}) {
    const std::string base = "levels/" + folder + "/" + file;
    SampleAdd(files, base + ".gsc", scene);
    SampleAdd(files, base + ".ter", Terrain(solid));
    SampleAdd(files, base + ".rtl", SampleDaylight());
    SampleAdd(files, base + "_settings.txt", settings);
}

// A race over the course: its finish area and lap time, the specials its row's logic looks for, and with
// rival its rival (the mines' race).
void RaceLevel(std::vector<SampleWorldFile>* files, const std::string& file, const std::vector<SceneSpecial>& specials,
               bool rival) {
    const RaceCourse& c = COURSE;
    const std::string folder = "levels/chapter04/";
    AddLevel(files, "chapter04", file, Scene(specials, true, c.cameraHeight), Head(c.start));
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

// The dogfight's particle list: a hit fighter's blast, a burst of large orange particles flung out, and the
// trail of grey smoke it leaves as it falls.
std::string DogfightParticles() {
    const DogfightLayout& d = DOGFIGHT;
    PtlType blast = PtlSparkType("dogfight_blast");
    blast.rate = 240;
    blast.onTime = 0.1f;
    blast.offTime = 0.0f;
    blast.life = 0.8f;
    blast.emitterVelocity = 4.0f;
    for (int axis = 0; axis < 3; ++axis) blast.emitVariation[axis] = 1.0f;
    blast.gravity = 0.0f;
    PtlType trail = PtlSparkType("dogfight_trail");
    trail.life = 0.6f;
    trail.emitterVelocity = 0.5f;
    trail.gravity = 0.0f;
    blast.colour[0] = {0.0f, d.blastColour[0], d.blastColour[1], d.blastColour[2], 0};
    trail.colour[0] = {0.0f, d.trailColour[0], d.trailColour[1], d.trailColour[2], 0};
    for (PtlType* type : {&blast, &trail}) type->cutOff = 300.0f;  // seen from anywhere on the course
    blast.width[0].value = blast.width[1].value = blast.height[0].value = blast.height[1].value = 16000.0f;
    trail.width[0].value = trail.width[1].value = trail.height[0].value = trail.height[1].value = 4000.0f;
    PtlDescription list;
    list.types = {blast, trail};
    list.withPlacements = true;  // a level's list: none placed
    return PtlWrite(list).bytes;
}

void DogfightLevel(std::vector<SampleWorldFile>* files) {
    const RaceCourse& c = COURSE;
    const DogfightLayout& d = DOGFIGHT;
    const std::string folder = "levels/chapter12/";
    LevelTextDesc text;
    text.head = Head(d.start);
    text.blocks = {{"obstacle", {{"obj=", Quoted("Door_A")}, {"type=door", ""}, {"name=", Quoted("door_to_b")}}},
                   {"obstacle", {{"obj=", Quoted("Door_C")}, {"type=door", ""}, {"name=", Quoted("door_to_c")}}},
                   {"door", {{"spline=", Quoted("exit01")}, {"level=", Quoted("c12_status")}, {"1_way", ""}}},
                   // The rail's eye takes the players' x (axis blend 1, no offset), so the camera looks straight
                   // down the course from behind them wherever they fly across it. A camera that stayed on the
                   // rail's line would turn toward craft off that line, and the stick, which steers by the
                   // camera, would turn them further off it.
                   {"sock", {{"sock=", "0"}, {"axis_blend_x=", "1"}}}};
    // The doors, and the models the level draws its fighters and their shots with, far below the floor (a
    // special is drawn where its caller puts it).
    const ZeVec3 below = {0.0f, -100.0f, 0.0f};
    std::vector<SceneSpecial> specials = {{"Door_A", OBJ_MARK, {c.halfWidth + 2.0f, 0.0f, d.doorZ}},
                                          {"Door_C", OBJ_MARK, {c.halfWidth + 2.0f, 0.0f, d.secondDoorZ}},
                                          {"dogfight_wingman", OBJ_WINGMAN, below},
                                          {"dogfight_shot", OBJ_SHOT, below},
                                          {"dogfight_shot_heavy", OBJ_SHOT_HEAVY, below}};
    static const char* const fighters[] = {"dogfight_fighter0", "dogfight_fighter1", "dogfight_fighter2",
                                           "dogfight_fighter3"};
    for (const char* name : fighters) specials.push_back({name, OBJ_FIGHTER, below});
    AddLevel(files, "chapter12", "c12_dogfight", Scene(specials, false, d.cameraHeight), WriteLevelText(text).text,
             {Mast()});
    SampleAdd(files, folder + "c12_dogfight.ptl", DogfightParticles());
    // The waves' flight splines: each launched once the craft has passed its mark along the rail.
    const float startProgress = d.start.z - c.startZ;
    std::vector<FspSpline> paths;
    for (const DogfightLayout::Wave& wave : d.waves) {
        const float ahead = std::max(0.0f, wave.progress - startProgress);
        FspSpline path;
        for (const ZeVec3& point : d.fighterPath) path.points.push_back({point.x, point.y, point.z + ahead, 0.0f});
        path.value = wave.progress;
        path.kind = wave.kind;
        path.configuredInt = wave.fighters;
        path.second = d.fighterSpeed;
        path.identifier = int(paths.size());
        paths.push_back(path);
    }
    SampleAdd(files, folder + "c12_dogfight.FSP", FspFile(3, paths));
    SampleAdd(files, folder + "ai/c12_dogfight.ai2", Ai2Write(Ai2Description{}).bytes);
    SampleAdd(files, folder + "ai/script.txt", AiScriptListWrite({"default"}).text);
    SampleAdd(files, folder + "ai/default.scp", Idle());
}

}  // namespace

void SampleRaces(std::vector<SampleWorldFile>* files) {
    // The vehicle models the races' rows (vehicle 1) and the dogfight's (vehicle 2) load, read by their
    // bare names; the craft the players fly are their chapters' party types, each with its own model.
    SampleAdd(files, "vehicle1", SampleBodyModel(0xFF40C0C0));
    SampleAdd(files, "vehicle2", SampleBodyModel(0xFFC0C040));
    const RaceCourse& c = COURSE;
    // The collapse's mushroom, the boosts on the way to the finish, the mines' model far below the floor.
    RaceLevel(files, "c04_race1", {{"collapsing_mush", OBJ_MARK, {c.halfWidth - 2.0f, 0.0f, c.finishZ}}}, false);
    RaceLevel(files, "c04_race2",
              {{"boost01", OBJ_MARK, {0.0f, 0.0f, c.finishZ / 3.0f}},
               {"boost02", OBJ_MARK, {0.0f, 0.0f, 2.0f * c.finishZ / 3.0f}}},
              false);
    RaceLevel(files, "c04_race3", {{"mine", OBJ_MINE, {0.0f, -20.0f, 0.0f}}}, true);
    RaceScripts(files);
    DogfightLevel(files);
}
