// The first story level: a floor, a ramp up to a platform and a wall, with its doors, pad, coins, turret,
// crates and lever placed as specials, and its goal (six breakable handles over a group of coins) and coin
// door; its AI characters (a guard, a baddie and a creature that comes back in a crate) and its trigger area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/ai/aisys.h"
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

// The floor's checker in two greys: the floor shows its texturing and its perspective.
std::string CheckerDds() { return ShapeCheckerDds(STORY.checkerLight, STORY.checkerDark); }

// Node i of the guards' ring path, on the floor.
ZeVec3 RingNode(int i) {
    const Story& s = STORY;
    const double angle = 2.0 * 3.14159265358979 * i / s.ringNodes;
    return {s.ringCentre.x + float(s.ringRadius * std::sin(angle)), 0.0f,
            s.ringCentre.z + float(s.ringRadius * std::cos(angle))};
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

// The step on the guards' ring path: a block of stepHeight round the path's node 1.
std::vector<ShapeFace> Step() {
    const Story& s = STORY;
    const ZeVec3 at = RingNode(1);
    return ShapeBox({at.x - s.stepHalfWidth, 0.0f, at.z - s.stepHalfWidth},
                    {at.x + s.stepHalfWidth, s.stepHeight, at.z + s.stepHalfWidth}, 0xFFFFFFFF, 1.0f, false);
}

std::vector<ShapeFace> Wall() {
    const Story& s = STORY;
    return ShapeBox({-s.floorHalf, 0.0f, s.wallZ}, {s.floorHalf, s.wallHeight, s.wallZ + 1.0f}, 0xFFFFFFFF, 4.0f,
                    false);
}

// The level's goal: the handles its logic looks for (the first six of its list), all to be broken.
const char* const HANDLES[6] = {"handle_lod4", "handle_lod29", "handle_lod11", "handle_lod31", "handle_lod17",
                                "handle_lod33"};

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
    scene.materials[MTL_FLOOR].fxKind = STORY.floorFx;  // the floor effect: it shows the reflections drawn under it

    // Objects: the fixed ground pieces first, then one object per kind of placed thing.
    enum {
        OBJ_FLOOR,
        OBJ_RAMP,
        OBJ_WALL,
        OBJ_STEP,
        OBJ_DOOR,
        OBJ_COIN,
        OBJ_CRATE,
        OBJ_LEVER,
        OBJ_PAD,
        OBJ_TURRET,
        OBJ_MARK,
        OBJ_HANDLE,
        OBJ_COIN_DOOR
    };
    scene.objects = {
        ShapeObject(Ground(), MTL_FLOOR),
        ShapeObject(Ramp(), MTL_RAMP),
        ShapeObject(Wall(), MTL_WALL),
        ShapeObject(Step(), MTL_RAMP),
        ShapeObject(ShapeBox({-s.doorHalfWidth, 0.0f, -0.25f}, {s.doorHalfWidth, s.doorHeight, 0.25f}, 0xFFFFFFFF),
               MTL_DOOR),
        ShapeObject(ShapeBox({-0.3f, 0.0f, -0.3f}, {0.3f, 0.6f, 0.3f}, 0xFFFFFFFF), MTL_COIN),
        ShapeObject(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 0xFFFFFFFF), MTL_CRATE),
        ShapeObject(ShapeBox({-0.15f, 0.0f, -0.15f}, {0.15f, 1.2f, 0.15f}, 0xFFFFFFFF), MTL_LEVER),
        ShapeObject(ShapeBox({-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f}, 0xFFFFFFFF), MTL_PAD),
        ShapeObject(ShapeBox({-0.6f, 0.0f, -0.6f}, {0.6f, 1.5f, 0.6f}, 0xFFFFFFFF), MTL_TURRET),
        // A placement mark: nothing drawn worth seeing (placements are hidden when the level starts).
        ShapeObject({ShapeFloor(-0.1f, -0.1f, 0.1f, 0.1f, 0.0f, 0xFFFFFFFF, 1.0f)}, MTL_COIN),
        ShapeObject(ShapeBox({-0.12f, 0.0f, -0.12f}, {0.12f, 0.8f, 0.12f}, 0xFFFFFFFF), MTL_CRATE),
        ShapeObject(ShapeBox({-0.75f, 0.0f, -0.1f}, {0.75f, 1.5f, 0.1f}, 0xFFFFFFFF), MTL_DOOR),
    };
    auto place = [&](int object, ZeVec3 at, const char* name, bool special) {
        return ShapePlace(&scene, object, at, name, special);
    };
    place(OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    place(OBJ_RAMP, {0.0f, 0.0f, 0.0f}, "ramp", false);
    place(OBJ_WALL, {0.0f, 0.0f, 0.0f}, "wall", false);
    place(OBJ_STEP, {0.0f, 0.0f, 0.0f}, "step", false);
    place(OBJ_DOOR, s.door01, "door01", true);
    place(OBJ_DOOR, s.door02, "door02", true);
    place(OBJ_PAD, s.pad01, "pad01", true);
    place(OBJ_MARK, s.coinA, "pickup0_a", true);
    place(OBJ_MARK, s.coinB, "pickup0_g1_b", true);
    place(OBJ_COIN, s.coinModel, "pickup_220", true);
    // The chapter's piece on the way back to the exit, and its model.
    place(OBJ_MARK, s.piece, "pickup4_a", true);
    place(OBJ_CRATE, s.pieceModel, "pickup_232", true);
    place(OBJ_TURRET, s.turret01, "turret01", true);
    s_crateInstance = place(OBJ_CRATE, s.crates[0], "crate01", true);
    place(OBJ_CRATE, s.crates[1], "crate02", true);
    place(OBJ_CRATE, s.crates[2], "crate03", true);
    place(OBJ_LEVER, s.lever01, "lever01", true);
    place(OBJ_CRATE, s.crateModel, "crate", true);  // the model a creature's crate is drawn with
    for (int i = 0; i < 6; ++i) place(OBJ_HANDLE, s.handles[i], HANDLES[i], true);
    place(OBJ_MARK, s.goalCoins[0], "pickup0_g0_c", true);
    place(OBJ_MARK, s.goalCoins[1], "pickup0_g0_d", true);
    const int coinDoor = place(OBJ_COIN_DOOR, s.coinDoor, "coin_door", true);
    // The doors open sinking into the floor, clear of the walk and the view across it: each by a clip of
    // its own from where it stands (an animated instance is drawn at its clip's pose).
    scene.clipChannel = 1;  // translation y
    scene.clipTravel = -(s.doorHeight + 0.1f);
    for (size_t i = 0; i < scene.instances.size(); ++i)
        if (scene.instances[i].name == "door01" || scene.instances[i].name == "door02") {
            const float* at = scene.instances[i].translate;
            scene.instanceAnims.push_back({int(i), scene.clips++, 0x0, 1.0f, 0.0f});
            scene.clipOrigins.push_back({at[0], at[1], at[2]});
        }
    // The coin door rises by a clip of its own, long enough to pass the frame its sound plays at.
    scene.clipShapes.resize(size_t(scene.clips), {10.0f, scene.clipTravel, 5.0f});
    scene.clipShapes.push_back({s.coinDoorFrames, s.coinDoorRise, s.coinDoorFrames});
    scene.clipOrigins.push_back({s.coinDoor.x, s.coinDoor.y, s.coinDoor.z});
    scene.instanceAnims.push_back({coinDoor, scene.clips++, 0x0, 1.0f, 0.0f});
    scene.splines = ShapeRailSplines({s.railStartZ, s.railStep, s.railPoints, s.railHalfWidth, s.railBottom, s.railTop,
                                      s.cameraHeight, s.cameraBack});
    auto line = [&](const char* name, ZeVec3 from, ZeVec3 step, int points) {
        FixtureSpline spline{name, {}};
        for (int i = 0; i < points; ++i)
            spline.points.insert(spline.points.end(),
                                 {from.x + step.x * float(i), from.y + step.y * float(i), from.z + step.z * float(i)});
        scene.splines.push_back(spline);
    };
    // The exit: an upright rectangle behind the start, facing back along -z (its first three corners wind
    // so), which a player walking back from the start passes through.
    scene.splines.push_back({"exit01",
                             {s.exitHalfWidth, 0.0f, s.exitZ, -s.exitHalfWidth, 0.0f, s.exitZ, -s.exitHalfWidth,
                              s.exitHeight, s.exitZ, s.exitHalfWidth, s.exitHeight, s.exitZ}});
    line("tube_a", s.tubeAt, {0.0f, 2.0f, 1.0f}, 3);
    line("zip_a", s.zipAt, {0.0f, 2.0f, 1.0f}, 3);
    return WriteGsc(scene).bytes;
}

// The floor is of the reflective ground kind 22 (the level is one whose floor effects the renderer draws):
// what stands on it shows mirrored in it.
std::string Terrain() {
    std::vector<TerFace> faces = ShapeTerrain(Ground());
    for (TerFace& face : faces) face.surface = STORY.floorKind;
    for (const auto& shape : {Ramp(), Wall(), Step()})
        for (const TerFace& face : ShapeTerrain(shape)) faces.push_back(face);
    TerGroup group(faces.begin(), faces.end());
    return TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {group}).Build();
}

std::string Number(float value) { return std::to_string(value); }

// The level text: its keys (the start point), its settings block (the background colours), then its
// object blocks: a door that opens as the level starts and stays open, a locked door opened by standing
// on the pad, the turret, the exit to the chapter's status screen, a tube, a zip-up, the ripple texture, the crate's
// sounds and the camera rail's values.
std::string Settings() {
    const Story& s = STORY;
    LevelTextDesc text;
    const int top[3] = {40, 90, 200}, bottom[3] = {200, 220, 255};
    text.head = SampleLevelHead(s.start, top, bottom);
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
        SampleTurretBlock(12.0f, 10.0f, 2.0f),
        {"door", {{"spline=", Quoted("exit01")}, {"level=", Quoted("c01_status")}}},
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

// The chapter's next story level ("c01_b"): a floor to stand on.
std::string NextScene() {
    const Story& s = STORY;
    FixtureScene scene;
    scene.textureColours = {s.checkerLight};
    scene.materials = {{-1, int16_t(0x8000), 0, 0}};
    scene.objects = {ShapeObject({ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)}, 0)};
    scene.instances.push_back({{0.0f, 0.0f, 0.0f}, 0, 0x5, "floor"});
    return WriteGsc(scene).bytes;
}

std::string NextTerrain() { return ShapeTerrainFile({{ShapeFloor(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFFFFFFFF, 4.0f)}}); }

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
    // The handles break once the special power has held each for its hold time; the coin door plays its
    // clip while the power works it.
    for (const char* handle : HANDLES) {
        SpecialListEntry entry;
        entry.name = handle;
        entry.type = 26;
        entries.push_back(entry);
    }
    SpecialListEntry door;
    door.name = "coin_door";
    door.type = 5;
    entries.push_back(door);
    return SpecialListWrite(18, entries).bytes;
}

Ai2Area Area(const char* name, const float* box) {
    Ai2Area area;
    area.name = name;
    std::copy(box, box + 6, area.box);
    return area;
}

Ai2Locator Locator(const std::string& name, ZeVec3 at) {
    Ai2Locator locator;
    locator.name = name;
    locator.x = at.x, locator.y = at.y, locator.z = at.z;
    return locator;
}

Ai2Character Placed(const char* name, const char* script, int type, ZeVec3 at) {
    Ai2Character c;
    c.name = name;
    c.script = script;
    c.type = SampleTypeName(type);
    c.x = at.x, c.y = at.y, c.z = at.z;
    c.triggerKind = 0;
    return c;
}

// The guards' ring path: node 1 stands on the step and the connection up to it (0, from node 0) is a
// high jump both ways, which a type of the "high_jump" kind may take.
Ai2Path RingPath() {
    const Story& s = STORY;
    Ai2Path path = Ai2RingPath(s.ringNodes, s.ringRadius, "walk");
    for (int i = 0; i < s.ringNodes; ++i) {
        const ZeVec3 at = RingNode(i);
        path.nodes[size_t(i)].x = at.x;
        path.nodes[size_t(i)].z = at.z;
    }
    path.nodes[1].y = s.stepHeight;
    path.cnxs[0].flags[0] = path.cnxs[0].flags[1] = int32_t(AICNX_JUMP3);
    return path;
}

// The level's AI data: the ring path, the locators, the trigger areas round the start, the walk and the
// hall, and the placements: the patrolling guard on the ring (0), the baddie near the start (1), a
// creature that comes back in a crate without end (2), the chasing guard in the hall (3) and the weak
// baddie beside the walk (4), which comes back in a crate too; then the game's chunk.
std::string AiLevel() {
    const Story& s = STORY;
    Ai2Description ai;
    ai.paths = {RingPath()};
    const ZeVec3 ring3 = RingNode(3), ring4 = RingNode(4);
    Ai2LevelNode levelNode;
    levelNode.x = 0.5f * (ring3.x + ring4.x);
    levelNode.z = 0.5f * (ring3.z + ring4.z);
    levelNode.radius = s.levelNodeRadius;
    ai.levelNodes = {levelNode};
    ai.locators = {Locator("start", s.start), Locator("post_0", s.posts[0]), Locator("post_1", s.posts[1]),
                   Locator("post_2", s.posts[2]), Locator("spawn01", s.spawn01), Locator("camspot", s.camspot)};
    // The patrol starts at node 3, on its way along connection 3.
    Ai2Character guard = Placed("guard01", "patrol", s.creatureType, RingNode(3));
    guard.cnx = 3;
    Ai2Character baddie = Placed("baddie01", "default", s.creatureType, s.baddie01);
    std::copy(s.baddieView, s.baddieView + 4, baddie.perception);
    Ai2Character crated = Placed("crated01", "default", s.creatureType, s.crated01);
    crated.maxRespawns = -1;
    crated.firstDelay = crated.secondDelay = 0.5f;
    Ai2Character chaser = Placed("chaser01", "chase", s.creatureType, s.chaser01);
    Ai2Character weak = Placed("weak01", "weak", s.creatureType, s.weak01);
    weak.maxRespawns = -1;  // killed, it comes back in a crate
    weak.firstDelay = weak.secondDelay = 0.5f;
    ai.characters = {guard, baddie, crated, chaser, weak};
    ai.areas = {Area("walk_area", s.walkArea), Area("start_area", s.startArea), Area("hall_area", s.hallArea)};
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
    SampleAdd(files, base + ".rtl", SampleStoryLights());
    SampleAdd(files, base + "_settings.txt", Settings());
    SampleAdd(files, base + "_specials.bin", SpecialObjects());
    SampleAdd(files, "levels/chapter01/ai/c01_a.ai2", AiLevel());
    SampleStoryScripts(files);
    SampleAdd(files, "levels/chapter01/ripple.dds", ShapeRippleDds());
    SampleAdd(files, "levels/chapter01/c01_b.gsc", NextScene());
    SampleAdd(files, "levels/chapter01/c01_b.ter", NextTerrain());
    SampleAdd(files, "levels/chapter01/c01_b.rtl", SampleDaylight());
    SampleAdd(files, "levels/chapter01/ai/c01_b.ai2", Ai2Write(Ai2Description{}).bytes);
    const Story& s = STORY;
    SampleLevelEffects(files, base, s_crateInstance,
                       {{s.effects}, {{-s.effects.x, s.effects.y, s.effects.z}}, {s.partThrower}});
}
