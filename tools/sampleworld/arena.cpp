// The arena ("levels\chapter09\c09_arena", reached with `-level c09_arena`): a walled floor in four
// quarters, each with a ring path walked by six AI characters of two sides that fight when they meet, a
// spark fountain, bouncing sparks and a PART thrower; a turret in the middle that fires at the player; a
// level script that sets off a burst in each quarter in turn.
#include <cmath>
#include <string>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/level_text.h"

namespace {

enum { MTL_FLOOR, MTL_WALL, MTL_TURRET, MTL_CRATE, MTL_COUNT };

std::vector<ShapeFace> Floor() {
    const Arena& a = ARENA;
    return {ShapeFloor(-a.floorHalf, -a.floorHalf, a.floorHalf, a.floorHalf, 0.0f, 0xFFFFFFFF, 12.0f)};
}

// Four walls round the floor, a unit thick.
std::vector<ShapeFace> Walls() {
    const Arena& a = ARENA;
    return ShapeWallsRound(a.floorHalf, 1.0f, a.wallHeight, 4.0f, false);
}

// The scene instance the PART throwers throw copies of (set by Scene()).
int s_crateInstance = -1;

std::string Scene() {
    const Arena& a = ARENA;
    FixtureScene scene;
    scene.textureColours = {0xFF607060, 0xFF8040A0, 0xFF404040, 0xFF906030};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    enum { OBJ_FLOOR, OBJ_WALLS, OBJ_TURRET, OBJ_CRATE };
    scene.objects = {
        ShapeObject(Floor(), MTL_FLOOR),
        ShapeObject(Walls(), MTL_WALL),
        ShapeObject(ShapeBox({-0.6f, 0.0f, -0.6f}, {0.6f, 1.5f, 0.6f}, 0xFFFFFFFF), MTL_TURRET),
        ShapeObject(ShapeBox({-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 0xFFFFFFFF), MTL_CRATE),
    };
    auto place = [&](int object, ZeVec3 at, const char* name, bool special) {
        return ShapePlace(&scene, object, at, name, special);
    };
    place(OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    place(OBJ_WALLS, {0.0f, 0.0f, 0.0f}, "walls", false);
    place(OBJ_TURRET, a.turret01, "turret01", true);
    // The model of creatures' crates and of the thrown boxes.
    s_crateInstance = place(OBJ_CRATE, a.crateModel, "crate", true);
    scene.splines = ShapeRailSplines({a.railStartZ, a.railStep, a.railPoints, a.floorHalf + 2.0f, -1.0f,
                                      a.wallHeight + 5.0f, 8.0f, 10.0f});
    return WriteGsc(scene).bytes;
}

std::string Terrain() { return ShapeTerrainFile({Floor(), Walls()}); }

std::string Number(float value) { return std::to_string(value); }

std::string Settings() {
    const Arena& a = ARENA;
    LevelTextDesc text;
    const int top[3] = {60, 30, 90}, bottom[3] = {200, 160, 120};
    text.head = SampleLevelHead(a.start, top, bottom);
    text.blocks = {
        SampleTurretBlock(16.0f, 14.0f, 1.0f),
        {"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}}},
    };
    return WriteLevelText(text).text;
}

ZeVec3 Offset(ZeVec3 a, ZeVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Quarter q's ring path ("ring0" to "ring3") about its centre.
Ai2Path Ring(int q) {
    const Arena& a = ARENA;
    Ai2Path path = Ai2RingPath(a.ringNodes, a.ringRadius, "ring" + std::to_string(q));
    for (Ai2Node& node : path.nodes) {
        node.x += a.quarters[q].x;
        node.z += a.quarters[q].z;
    }
    return path;
}

// The AI data: the four rings, and on each its six characters, one at each node, every other one a
// baddie; a trigger area over the whole floor.
std::string AiLevel() {
    const Arena& a = ARENA;
    Ai2Description ai;
    for (int q = 0; q < 4; ++q) {
        ai.paths.push_back(Ring(q));
        const Ai2Path& ring = ai.paths.back();
        for (int i = 0; i < a.perQuarter; ++i) {
            const Ai2Node& node = ring.nodes[size_t(i % a.ringNodes)];
            Ai2Character c;
            c.name = "q" + std::to_string(q) + "_" + std::to_string(i);
            c.script = "brawl";
            c.type = SampleTypeName(i % 2 ? 0 : STORY.creatureType);
            c.x = node.x, c.y = node.y, c.z = node.z;
            c.path = uint8_t(q);
            c.cnx = uint16_t(i % a.ringNodes);
            c.triggerKind = 0;
            ai.characters.push_back(c);
        }
    }
    Ai2Area floor;
    floor.name = "arena_area";
    const float box[6] = {-a.floorHalf, -1.0f, -a.floorHalf, a.floorHalf, 5.0f, a.floorHalf};
    std::copy(box, box + 6, floor.box);
    ai.areas = {floor};
    return Ai2Write(ai).bytes;
}

// Every character walks its ring until it has an opponent of the other side, then fights it.
std::string Brawl() {
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {{"FollowPath", {"WALK"}}}, {{"GotOpponent", "", "=", "1", "Fight"}}),
        AiScriptState("Fight", {{"EngageOpponent", {"goalrange=1.5"}}}, {{"GotOpponent", "", "=", "0", "Base"}}),
    };
    return AiScriptWrite(script).text;
}

// The level's script: a burst of sparks in each quarter in turn.
std::string Level() {
    const Arena& a = ARENA;
    const std::string time = Number(a.burstTime);
    AiScriptDescription script;
    for (int q = 0; q < 4; ++q) {
        const ZeVec3 at = a.quarters[q];
        const std::string next = "Burst" + std::to_string((q + 1) % 4);
        script.states.push_back(AiScriptState(
            "Burst" + std::to_string(q),
            {{"MakeExplosion",
              {"type=CRATE_POP", "x=" + Number(at.x), "y=" + Number(at.y + 0.5f), "z=" + Number(at.z)}}},
            {{"Timer", "", ">", time, next}}));
    }
    // The script starts in its first state.
    script.states.insert(script.states.begin(), AiScriptState("Base", {}, {{"Timer", "", ">", "0", "Burst0"}}));
    return AiScriptWrite(script).text;
}

}  // namespace

void SampleArena(std::vector<SampleWorldFile>* files) {
    const Arena& a = ARENA;
    const std::string folder = "levels/chapter09/", base = folder + "c09_arena";
    SampleAdd(files, base + ".gsc", Scene());
    SampleAdd(files, base + ".ter", Terrain());
    SampleAdd(files, base + ".rtl", SampleDaylight());
    SampleAdd(files, base + "_settings.txt", Settings());
    SampleAdd(files, folder + "ai/c09_arena.ai2", AiLevel());
    SampleAdd(files, folder + "ai/script.txt", AiScriptListWrite({"brawl", "level"}).text);
    SampleAdd(files, folder + "ai/brawl.scp", Brawl());
    SampleAdd(files, folder + "ai/level.scp", Level());
    SampleLevelEffectPlaces places;
    places.reach = 3.0f * a.floorHalf;  // the whole floor from anywhere on it: every fountain and burst runs
    for (const ZeVec3& q : a.quarters) {
        places.fountains.push_back(Offset(q, a.fountain));
        places.bouncers.push_back(Offset(q, {a.fountain.x, a.fountain.y, a.fountain.z + 2.0f}));
        places.throwers.push_back(Offset(q, a.thrower));
    }
    SampleLevelEffects(files, base, s_crateInstance, places);
}
