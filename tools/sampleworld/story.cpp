// The first story level: a floor, a ramp up to a platform and a wall, with its doors, pad, coins, turret,
// crates and lever placed as specials; its AI characters (a guard, a baddie and a creature that comes back
// in a crate) and its trigger area.
#include <algorithm>
#include <cstdio>
#include <string>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"
#include "support/images.h"
#include "support/level_text.h"
#include "support/special_list.h"

namespace {

// The materials, by index: each names one of the scene's textures (the plain colours, then the floor's
// checker image).
enum { MTL_FLOOR, MTL_WALL, MTL_RAMP, MTL_DOOR, MTL_COIN, MTL_CRATE, MTL_LEVER, MTL_PAD, MTL_TURRET, MTL_COUNT };
constexpr int TEXTURE_CHECKER = MTL_COUNT;

// A 16 x 16 texture of 8 x 8 squares in two greys: the floor shows its texturing and its perspective.
std::string CheckerDds() {
    const Story& s = STORY;
    std::string texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t c = ((x / 8) ^ (y / 8)) ? s.checkerDark : s.checkerLight;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(16, 16, 1, "A8R8G8B8", false, texels);
}

FixtureObject Object(const std::vector<ShapeFace>& faces, int material) {
    FixtureObject object;
    object.geometries = {ShapeGeometry(faces, material)};
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const ShapeFace& face : faces)
        for (const ZeVec3& c : face.corners) {
            const float v[3] = {c.x, c.y, c.z};
            for (int i = 0; i < 3; ++i) {
                if (v[i] < lo[i]) lo[i] = v[i];
                if (v[i] > hi[i]) hi[i] = v[i];
            }
        }
    for (int i = 0; i < 3; ++i) {
        object.boxMin[i] = lo[i];
        object.boxMax[i] = hi[i];
    }
    return object;
}

// The level's fixed ground: floor, ramp, platform and wall, drawn and stood on alike.
std::vector<ShapeFace> Ground() {
    const Story& s = STORY;
    std::vector<ShapeFace> faces = {ShapeFloor(-s.floorHalf, -s.floorHalf, s.floorHalf, s.floorHalf, 0.0f, 0xFFFFFFFF,
                                               2.0f * s.floorHalf / s.checkerRepeat)};
    return faces;
}

std::vector<ShapeFace> Ramp() {
    const Story& s = STORY;
    std::vector<ShapeFace> faces = {
        ShapeRamp(-s.rampHalfWidth, s.rampStartZ, 0.0f, s.rampHalfWidth, s.rampEndZ, s.platformHeight, 0xFFFFFFFF)};
    for (const ShapeFace& face : ShapeBox({-s.rampHalfWidth, 0.0f, s.rampEndZ},
                                          {s.rampHalfWidth, s.platformHeight, s.platformEndZ}, 0xFFFFFFFF, 1.0f, false))
        faces.push_back(face);
    return faces;
}

std::vector<ShapeFace> Wall() {
    const Story& s = STORY;
    return ShapeBox({-s.floorHalf, 0.0f, s.wallZ}, {s.floorHalf, s.wallHeight, s.wallZ + 1.0f}, 0xFFFFFFFF, 4.0f,
                    false);
}

// Camera rail 0: the tube's corners a (top left), b (top right), c (bottom right), d (bottom left)
// and the camera spline, each a line of points along +z.
std::vector<FixtureSpline> RailSplines() {
    const Story& s = STORY;
    std::vector<FixtureSpline> splines;
    auto line = [&](const char* name, float x, float y, float back) {
        FixtureSpline spline{name, {}};
        for (int i = 0; i < s.railPoints; ++i)
            spline.points.insert(spline.points.end(), {x, y, s.railStartZ + float(i) * s.railStep - back});
        splines.push_back(spline);
    };
    line("sock_cam_00", 0.0f, s.cameraHeight, s.cameraBack);
    line("sock_a_00", -s.railHalfWidth, s.railTop, 0.0f);
    line("sock_b_00", s.railHalfWidth, s.railTop, 0.0f);
    line("sock_c_00", s.railHalfWidth, s.railBottom, 0.0f);
    line("sock_d_00", -s.railHalfWidth, s.railBottom, 0.0f);
    return splines;
}

// The scene instance of the first crate, which the level's PART type throws copies of (set by Scene()).
int s_crateInstance = -1;

std::string Scene() {
    FixtureScene scene;
    const Story& s = STORY;
    scene.textureColours.resize(MTL_COUNT);
    scene.textureColours[MTL_FLOOR] = 0xFF808880;
    scene.textureColours[MTL_WALL] = s.wallColour;
    scene.textureColours[MTL_RAMP] = 0xFFA07040;
    scene.textureColours[MTL_DOOR] = 0xFF20C020;
    scene.textureColours[MTL_COIN] = 0xFFE02020;
    scene.textureColours[MTL_CRATE] = 0xFF906030;
    scene.textureColours[MTL_LEVER] = 0xFFC0C0C0;
    scene.textureColours[MTL_PAD] = 0xFFE0E020;
    scene.textureColours[MTL_TURRET] = 0xFF404040;
    scene.textureImages = {CheckerDds()};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    scene.materials[MTL_FLOOR].tid = int16_t(0x8000 | TEXTURE_CHECKER);

    // Objects: the fixed ground pieces first, then one object per kind of placed thing.
    enum { OBJ_FLOOR, OBJ_RAMP, OBJ_WALL, OBJ_DOOR, OBJ_COIN, OBJ_CRATE, OBJ_LEVER, OBJ_PAD, OBJ_TURRET, OBJ_MARK };
    scene.objects = {
        Object(Ground(), MTL_FLOOR),
        Object(Ramp(), MTL_RAMP),
        Object(Wall(), MTL_WALL),
        Object(ShapeBox({-s.doorHalfWidth, 0.0f, -0.25f}, {s.doorHalfWidth, s.doorHeight, 0.25f}, 0xFFFFFFFF),
               MTL_DOOR),
        Object(ShapeBox({-0.3f, 0.0f, -0.3f}, {0.3f, 0.6f, 0.3f}, 0xFFFFFFFF), MTL_COIN),
        Object(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 0xFFFFFFFF), MTL_CRATE),
        Object(ShapeBox({-0.15f, 0.0f, -0.15f}, {0.15f, 1.2f, 0.15f}, 0xFFFFFFFF), MTL_LEVER),
        Object(ShapeBox({-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f}, 0xFFFFFFFF), MTL_PAD),
        Object(ShapeBox({-0.6f, 0.0f, -0.6f}, {0.6f, 1.5f, 0.6f}, 0xFFFFFFFF), MTL_TURRET),
        // A placement mark: nothing drawn worth seeing (placements are hidden when the level starts).
        Object({ShapeFloor(-0.1f, -0.1f, 0.1f, 0.1f, 0.0f, 0xFFFFFFFF, 1.0f)}, MTL_COIN),
    };
    auto place = [&](int object, ZeVec3 at, const char* name, bool special) {
        scene.instances.push_back({{at.x, at.y, at.z}, object, 0x5, name});
        if (!special) return;
        FixtureSpecial mark;
        mark.instance = int(scene.instances.size()) - 1;
        mark.name = name;
        mark.translate[0] = at.x;
        mark.translate[1] = at.y;
        mark.translate[2] = at.z;
        scene.specials.push_back(mark);
    };
    place(OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    place(OBJ_RAMP, {0.0f, 0.0f, 0.0f}, "ramp", false);
    place(OBJ_WALL, {0.0f, 0.0f, 0.0f}, "wall", false);
    place(OBJ_DOOR, s.door01, "door01", true);
    place(OBJ_DOOR, s.door02, "door02", true);
    place(OBJ_PAD, s.pad01, "pad01", true);
    place(OBJ_MARK, s.coinA, "pickup0_a", true);
    place(OBJ_MARK, s.coinB, "pickup0_g1_b", true);
    place(OBJ_COIN, s.coinModel, "pickup_220", true);
    place(OBJ_TURRET, s.turret01, "turret01", true);
    place(OBJ_CRATE, s.crates[0], "crate01", true);
    s_crateInstance = int(scene.instances.size()) - 1;
    place(OBJ_CRATE, s.crates[1], "crate02", true);
    place(OBJ_CRATE, s.crates[2], "crate03", true);
    place(OBJ_LEVER, s.lever01, "lever01", true);
    place(OBJ_CRATE, s.crateModel, "crate", true);  // the model a creature's crate is drawn with
    // The doors lift by the scene's one clip.
    scene.clips = 1;
    for (size_t i = 0; i < scene.instances.size(); ++i)
        if (scene.instances[i].name == "door01" || scene.instances[i].name == "door02")
            scene.instanceAnims.push_back({int(i), 0, 0x0, 1.0f, 0.0f});
    scene.splines = RailSplines();
    auto line = [&](const char* name, ZeVec3 from, ZeVec3 step, int points) {
        FixtureSpline spline{name, {}};
        for (int i = 0; i < points; ++i)
            spline.points.insert(spline.points.end(),
                                 {from.x + step.x * float(i), from.y + step.y * float(i), from.z + step.z * float(i)});
        scene.splines.push_back(spline);
    };
    line("exit01", s.exitAt, {0.0f, 0.0f, 0.5f}, 4);
    line("tube_a", s.tubeAt, {0.0f, 2.0f, 1.0f}, 3);
    line("zip_a", s.zipAt, {0.0f, 2.0f, 1.0f}, 3);
    return WriteGsc(scene).bytes;
}

std::string Terrain() {
    std::vector<TerFace> faces = ShapeTerrain(Ground());
    for (const TerFace& face : ShapeTerrain(Ramp())) faces.push_back(face);
    for (const TerFace& face : ShapeTerrain(Wall())) faces.push_back(face);
    TerGroup group(faces.begin(), faces.end());
    return TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {group}).Build();
}

std::string Number(float value) { return std::to_string(value); }

// The level text: its keys (the start point), its settings block (the background colours), then its
// object blocks: a door that opens as the level starts and stays open, a locked door opened by standing
// on the pad, the turret, the exit to the next level, a tube, a zip-up, the ripple texture, the crate's
// sounds and the camera rail's values.
std::string Settings() {
    const Story& s = STORY;
    LevelTextDesc text;
    text.head = "start_x=" + Number(s.start.x) + "\nstart_y=" + Number(s.start.y) + "\nstart_z=" + Number(s.start.z) +
                "\nsettings_start=1\n"
                "backr_top=40\nbackg_top=90\nbackb_top=200\n"
                "backr_bottom=200\nbackg_bottom=220\nbackb_bottom=255\n"
                "settings_end\n";
    text.blocks = {
        {"obstacle",
         {{"obj=", Quoted("door01")},
          {"type=door", ""},
          {"name=", Quoted("door01")},
          {"range=", Number(s.door01Range)},
          {"sfx_open=", Quoted("DoorOpen")},
          {"stay_open", ""}}},
        {"obstacle",
         {{"obj=", Quoted("door02")},
          {"type=door", ""},
          {"name=", Quoted("door02")},
          {"range=", "3"},
          {"sfx_open=", Quoted("DoorOpen")},
          {"locked", ""}}},
        // The pad works as a door that opens (and stays down) when a character stands on it.
        {"obstacle",
         {{"obj=", Quoted("pad01")},
          {"type=door", ""},
          {"name=", Quoted("pad01")},
          {"range=", Number(s.padRange)},
          {"stay_open", ""}}},
        {"doortrigger", {{"door=", Quoted("door02")}, {"trigger=", Quoted("pad01")}}},
        {"turret",
         {{"obj=", Quoted("turret01")},
          {"name=", Quoted("turret01")},
          {"view_range=", "12"},
          {"fire_range=", "10"},
          {"fire_interval=", "2"}}},
        {"door", {{"spline=", Quoted("exit01")}, {"level=", Quoted("c01_b")}}},
        {"tube", {{"spline=", Quoted("tube_a")}, {"speed=", "1.5"}}},
        {"zipup", {{"spline=", Quoted("zip_a")}}},
        {"rippleeffects", {{"texture_name=", Quoted("ripple")}, {"life=", "1"}}},
        {"forcesfx",
         {{"forcename=", Quoted("crate01")},
          {"processsfx=", Quoted("CratePush")},
          {"completesfx=", Quoted("CrateDone")}}},
        {"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}}},
    };
    return WriteLevelText(text).text;
}

// The ripple effect's texture: a pale ring on clear.
std::string RippleDds() {
    std::string texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int dx = 2 * x - 7, dy = 2 * y - 7, r = dx * dx + dy * dy;
            const uint32_t c = r > 25 && r < 49 ? 0xC0E0F0FF : 0x00000000;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(8, 8, 1, "A8R8G8B8", false, texels);
}

// The next level behind the exit: a floor to stand on.
std::string NextScene() {
    const Story& s = STORY;
    FixtureScene scene;
    scene.textureColours = {s.checkerLight};
    scene.materials = {{-1, int16_t(0x8000), 0, 0}};
    scene.objects = {Object({ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)}, 0)};
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 0, 0x5, "floor"});
    return WriteGsc(scene).bytes;
}

std::string NextTerrain() {
    const std::vector<ShapeFace> floor = {ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)};
    const std::vector<TerFace> faces = ShapeTerrain(floor);
    TerGroup group(faces.begin(), faces.end());
    return TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {group}).Build();
}

std::string SpecialObjects() {
    std::vector<SpecialListEntry> entries;
    for (const char* crate : {"crate01", "crate02", "crate03"}) {
        SpecialListEntry entry;
        entry.name = crate;
        entry.type = 10;
        entry.value = 0;  // group 0
        entries.push_back(entry);
    }
    SpecialListEntry lever;
    lever.name = "lever01";
    lever.type = 9;
    entries.push_back(lever);
    return SpecialListWrite(18, entries).bytes;
}

// A character type's name in the AI data ("type002").
std::string TypeName(int type) {
    char name[16];
    std::snprintf(name, sizeof name, "type%03d", type);
    return name;
}

// The level's AI data: one path, the guard of the party's type on it running the "default" script, the
// baddie near the start, a creature that comes back in a crate without end, the walk's trigger area and
// the game's chunk.
std::string AiLevel() {
    const Story& s = STORY;
    Ai2Description ai;
    Ai2Path path = Ai2LinePath(s.guardPathNodes, "walk");
    for (Ai2Node& node : path.nodes) {
        node.x += s.guardPath.x;
        node.y += s.guardPath.y;
        node.z += s.guardPath.z;
    }
    ai.paths = {path};
    Ai2Character guard;
    guard.name = "guard01";
    guard.script = "default";
    guard.type = "type000";
    guard.x = s.guardPath.x;
    guard.y = s.guardPath.y;
    guard.z = s.guardPath.z;
    Ai2Character baddie;
    baddie.name = "baddie01";
    baddie.type = TypeName(s.creatureType);
    baddie.x = s.baddie01.x, baddie.y = s.baddie01.y, baddie.z = s.baddie01.z;
    baddie.triggerKind = 0;
    std::copy(s.baddieView, s.baddieView + 4, baddie.perception);
    Ai2Character crated;
    crated.name = "crated01";
    crated.type = TypeName(s.creatureType);
    crated.x = s.crated01.x, crated.y = s.crated01.y, crated.z = s.crated01.z;
    crated.triggerKind = 0;
    crated.maxRespawns = -1;
    crated.firstDelay = crated.secondDelay = 0.5f;
    ai.characters = {guard, baddie, crated};
    Ai2Area walk;
    walk.name = "walk_area";
    std::copy(s.walkArea, s.walkArea + 6, walk.box);
    ai.areas = {walk};
    ai.game.length = 4;
    ai.game.tag = "Tamo";
    ai.game.word = true;
    ai.game.value = 1;
    return Ai2Write(ai).bytes;
}

}  // namespace

void SampleStoryLevel(std::vector<SampleWorldFile>* files) {
    const std::string base = "levels/chapter01/c01_a";
    SampleAdd(files, base + ".gsc", Scene());
    SampleAdd(files, base + ".ter", Terrain());
    SampleAdd(files, base + ".rtl", SampleDaylight());
    SampleAdd(files, base + "_settings.txt", Settings());
    SampleAdd(files, base + "_specials.bin", SpecialObjects());
    SampleAdd(files, "levels/chapter01/ai/c01_a.ai2", AiLevel());
    SampleStoryScripts(files);
    SampleAdd(files, "levels/chapter01/ripple.dds", RippleDds());
    SampleAdd(files, "levels/chapter01/c01_b.gsc", NextScene());
    SampleAdd(files, "levels/chapter01/c01_b.ter", NextTerrain());
    SampleLevelEffects(files, base, s_crateInstance);
}
