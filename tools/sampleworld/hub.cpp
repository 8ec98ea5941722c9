// The hub ("levels\hub\hub"): the bar from which the chapters are reached. A walled floor with the shop's counter
// (the floor in front of it of the counter kind, where the shop opens), chapter one's door with the chapter's
// model beside it (its pieces by axis) and its control door, the three episode doors, the shop's camera,
// icons and letters, the area camera's spline; its AI data (the main room and outside as areas, path nodes
// and locators, the counter's and a table's places, the shopkeeper's spot) and the bar's scripts; the
// customers', the shopkeeper's and the waitress's character types.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/hub/hubmodels.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/level_text.h"
#include "support/terrain_file.h"

namespace {

enum { MTL_FLOOR, MTL_COUNTER, MTL_DOOR, MTL_MARK, MTL_PIECE_0, MTL_PIECE_1, MTL_PIECE_2, MTL_WALL, MTL_COUNT };
enum { OBJ_FLOOR, OBJ_COUNTER, OBJ_DOOR, OBJ_MARK, OBJ_PIECE_0, OBJ_PIECE_1, OBJ_PIECE_2, OBJ_WALLS };

std::vector<ShapeFace> Floor() {
    const Hub& h = HUB;
    return {ShapeFloor(-h.floorHalf, -h.floorHalf, h.floorHalf, h.floorHalf, 0.0f, 0xFFFFFFFF, 8.0f)};
}

std::vector<ShapeFace> Counter() {
    const Hub& h = HUB;
    return ShapeBox({-h.counterHalf, 0.0f, h.counterZ}, {h.counterHalf, 1.1f, h.counterZ + 1.0f}, 0xFFFFFFFF);
}

// The four walls just outside the floor's edge, drawn and stood against alike.
std::vector<ShapeFace> Walls() {
    const Hub& h = HUB;
    return ShapeWallsRound(h.floorHalf, h.wallThickness, h.wallHeight);
}

std::string Scene() {
    const Hub& h = HUB;
    FixtureScene scene;
    scene.textureColours = {0xFF806040, 0xFF603020, 0xFF20A040, 0xFFC0C0C0,
                            0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFF402818};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    const auto piece = [](int material) {
        return ShapeObject(ShapeBox({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}, 0xFFFFFFFF), material);
    };
    scene.objects = {ShapeObject(Floor(), MTL_FLOOR),
                     ShapeObject(Counter(), MTL_COUNTER),
                     ShapeObject(ShapeBox({-h.chapterDoorHalfWidth, 0.0f, -0.2f},
                                          {h.chapterDoorHalfWidth, h.chapterDoorHeight, 0.2f}, 0xFFFFFFFF),
                                 MTL_DOOR),
                     ShapeObject(ShapeBox({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, 0xFFFFFFFF), MTL_MARK),
                     piece(MTL_PIECE_0),
                     piece(MTL_PIECE_1),
                     piece(MTL_PIECE_2),
                     ShapeObject(Walls(), MTL_WALL)};
    ShapePlace(&scene, OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    ShapePlace(&scene, OBJ_WALLS, {0.0f, 0.0f, 0.0f}, "walls", false);
    ShapePlace(&scene, OBJ_COUNTER, {0.0f, 0.0f, 0.0f}, "counter", false);
    // The doors: the episodes' along the left wall, chapter one's and its control door on the right.
    for (int e = 0; e < 3; ++e) ShapePlace(&scene, OBJ_DOOR, h.episodeDoors[e], ("ep" + std::to_string(e + 1)).c_str(), true);
    // Chapter one's door object just past its door's plane (it opens while the chapter is unlocked).
    ShapePlace(&scene, OBJ_DOOR, h.chapterDoorObject, "1_1", true);
    ShapePlace(&scene, OBJ_MARK, h.controlDoor, "ctrl_1_1", true);
    // Chapter one's model (HUB.chapterModel): three pieces in a row, drawn turning about their axes once
    // collected, each at its special's place from the middle of the door object (of the door's height),
    // lifted a little.
    const char* const pieces[3] = {"reward_1_1_PosY_01", "reward_1_1_PosX_02", "reward_1_1_NegX_03"};
    const ZeVec3 doorMiddle = {h.chapterDoorObject.x, h.chapterDoorObject.y + h.chapterDoorHeight / 2.0f,
                               h.chapterDoorObject.z};
    for (int p = 0; p < 3; ++p) {
        FixtureSpecial piece;
        const ZeVec3 model = {h.pieceModels.x + float(p), h.pieceModels.y, h.pieceModels.z};
        piece.instance = ShapePlace(&scene, OBJ_PIECE_0 + p, model, pieces[p], false);
        piece.name = pieces[p];
        piece.translate[0] = h.chapterModel.x - 1.0f + float(p) - doorMiddle.x;
        piece.translate[1] = h.chapterModel.y - CHAPTER_PIECE_LIFT - doorMiddle.y;
        piece.translate[2] = h.chapterModel.z - doorMiddle.z;
        scene.specials.push_back(piece);
    }
    // The shop: its camera behind the counter, its section icons and its letters, far below the floor.
    ShapePlace(&scene, OBJ_MARK, h.shopCamera, "shop_cam", true);
    const char* const icons[] = {"info", "shop_portrait", "tool_box", "shop_question"};
    for (int i = 0; i < 4; ++i) ShapePlace(&scene, OBJ_MARK, {float(i) - 1.5f, -30.0f, 0.0f}, icons[i], true);
    for (int g = 0; g < h.shopLetters; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "shop_glyph_%.2i", g);
        ShapePlace(&scene, OBJ_MARK, {float(g) * 0.5f, -32.0f, 0.0f}, name, true);
    }
    // The area camera of chapter one: eye, then the point looked at (the chapter's model).
    scene.splines = {{"cam_1_1",
                      {h.chapterModel.x + 4.0f, 5.0f, h.chapterModel.z + 8.0f, h.chapterModel.x, h.chapterModel.y,
                       h.chapterModel.z}}};
    // Chapter one's door: an upright rectangle across the way back from the start, facing -z (its first three
    // corners wind so), crossed going back.
    const float w = h.chapterDoorHalfWidth, z = h.chapterDoorZ;
    const float top = h.chapterDoorHeight;
    scene.splines.push_back({"door_c01", {w, 0.0f, z, -w, 0.0f, z, -w, top, z, w, top, z}});
    for (const FixtureSpline& spline : ShapeRailSplines({h.railStartZ, h.railStep, h.railPoints, h.floorHalf + 2.0f,
                                                         h.railBottom, h.railTop, h.cameraHeight, h.cameraBack}))
        scene.splines.push_back(spline);
    return WriteGsc(scene).bytes;
}

// The floor, the counter's kind in front of the counter, the counter itself and the walls.
std::string Terrain() {
    const Hub& h = HUB;
    std::vector<TerFace> faces;
    const float f = h.floorHalf, c = h.counterHalf, front = h.counterZ - 3.0f;
    TerFace counterFloor = TerFloor(-c, front, c, h.counterZ, 0.0f);
    counterFloor.surface = h.counterKind;
    faces = {counterFloor, TerFloor(-f, -f, f, front, 0.0f), TerFloor(-f, h.counterZ, f, f, 0.0f),
             TerFloor(-f, front, -c, h.counterZ, 0.0f), TerFloor(c, front, f, h.counterZ, 0.0f)};
    for (const TerFace& face : ShapeTerrain(Counter())) faces.push_back(face);
    for (const TerFace& face : ShapeTerrain(Walls())) faces.push_back(face);
    TerGroup group(faces.begin(), faces.end());
    return TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {group}).Build();
}

std::string Settings() {
    const Hub& h = HUB;
    LevelTextDesc text;
    // A dark blue sky: the HUD's white counters print over its upper part, which the tone map brightens; the
    // light orange one it had left them hard to read.
    const int top[3] = {20, 24, 60}, bottom[3] = {90, 70, 60};
    text.head = SampleLevelHead(h.start, top, bottom);
    // The episodes' doors and chapter one's open as a player comes near (never for the camera, which passes
    // over chapter one's), and the hub prints what an open door leads to.
    const auto door = [](const char* name, float range) {
        return LevelTextBlock{"obstacle",
                              {{"obj=", Quoted(name)},
                               {"name=", Quoted(name)},
                               {"type=door", ""},
                               {"range=", std::to_string(range)},
                               {"no_camera_trigger", ""}}};
    };
    for (const char* name : {"ep1", "ep2", "ep3"}) text.blocks.push_back(door(name, h.episodeDoorRange));
    text.blocks.push_back(door("1_1", h.chapterDoorRange));
    text.blocks.push_back({"obstacle",
                           {{"obj=", Quoted("ctrl_1_1")},
                            {"name=", Quoted("ctrl_1_1")},
                            {"type=door", ""},
                            {"range=", "3"},
                            {"stay_open", ""}}});
    text.blocks.push_back({"door", {{"spline=", Quoted("door_c01")}, {"level=", Quoted("c01_intro")}}});
    // The rail's eye takes the player's x (axis blend 1, no offset): walking across the floor, the player
    // stays before the camera instead of walking off into the distance beside the rail.
    text.blocks.push_back(
        {"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}, {"axis_blend_x=", "1"}}});
    return WriteLevelText(text).text;
}

// The doors that may be locked (the episodes', until a chapter of theirs is open; chapter one's control door,
// until the chapter has pieces), each with the trigger area round it where a player is told that it is closed.
struct ShutDoor {
    std::string door;
    Ai2Area area;
};

std::vector<ShutDoor> ShutDoors() {
    const Hub& h = HUB;
    const auto near = [&h](const std::string& door, ZeVec3 at) {
        const float r = h.shutWordReach;
        ShutDoor shut{door, {}};
        shut.area.name = door + "_near";
        const float box[6] = {at.x - r, -1.0f, at.z - r, at.x + r, 4.0f, at.z + r};
        std::copy(box, box + 6, shut.area.box);
        return shut;
    };
    return {near("ep1", h.episodeDoors[0]), near("ep2", h.episodeDoors[1]), near("ep3", h.episodeDoors[2]),
            near("ctrl_1_1", h.controlDoor)};
}

// The hub's own script: while a player stands by a locked door, the HUD's message box shows the closed word
// (a message that stays until hidden), and it goes once the player walks away.
std::string LevelScript() {
    AiScriptDescription script;
    AiScriptStateBlock base = AiScriptState("Base", {});
    for (const ShutDoor& door : ShutDoors()) {
        const std::string shut = "Shut_" + door.door;
        AiScriptIf near = {"EitherPlayerInTriggerArea", door.area.name, "=", "1", ""};
        near.chained = true;
        base.conditions.push_back(near);
        base.conditions.push_back({"DoorLocked", door.door, "=", "1", shut});
        script.states.push_back(AiScriptState(shut, {{"SetHint", {"id=" + std::to_string(HUB.shutWordText)}}},
                                              {{"EitherPlayerInTriggerArea", door.area.name, "=", "0", "Left"}}));
    }
    script.states.insert(script.states.begin(), base);
    script.states.push_back(AiScriptState("Left", {{"CancelHint", {}}}, {{"Timer", "", ">", "0", "Base"}}));
    return AiScriptWrite(script).text;
}

Ai2Locator Locator(const char* name, ZeVec3 at) {
    Ai2Locator l;
    l.name = name;
    l.x = at.x, l.y = at.y, l.z = at.z;
    return l;
}

std::string AiLevel() {
    const Hub& h = HUB;
    Ai2Description ai;
    Ai2Path walk = Ai2LinePath(2, "walk");
    walk.nodes[0].name = "MAINROOM";
    walk.nodes[0].x = h.mainRoom.x, walk.nodes[0].z = h.mainRoom.z;
    walk.nodes[1].name = "OUTSIDE";
    walk.nodes[1].x = h.outside.x, walk.nodes[1].z = h.outside.z;
    ai.paths = {walk};
    Ai2Area main;
    main.name = "MAINROOM";
    const float mainBox[6] = {-h.floorHalf, -5.0f, -h.floorHalf, h.outside.x - 5.0f, 10.0f, h.floorHalf};
    std::copy(mainBox, mainBox + 6, main.box);
    Ai2Area outside;
    outside.name = "OUTSIDE";
    const float outsideBox[6] = {h.outside.x - 4.0f, -5.0f, h.outside.z - 4.0f,
                                 h.outside.x + 4.0f, 10.0f, h.outside.z + 4.0f};
    std::copy(outsideBox, outsideBox + 6, outside.box);
    ai.areas = {main, outside};
    for (const ShutDoor& door : ShutDoors()) ai.areas.push_back(door.area);
    ai.locators = {Locator("MAINROOM_0", {h.mainRoom.x, 0.5f, h.mainRoom.z}),
                   Locator("MAINROOM_1", {-h.mainRoom.x, 0.5f, h.mainRoom.z}),
                   Locator("OUTSIDE_0", {h.outside.x, 0.5f, h.outside.z}),
                   Locator("Obrin", {0.0f, 0.5f, h.counterZ + 2.0f}),
                   Locator("CounterA_0", {1.0f, 0.5f, h.counterZ - 1.0f}),
                   Locator("CounterB_0", {-1.0f, 0.5f, h.counterZ - 1.0f}),
                   Locator("Table_0", {-6.0f, 0.5f, -6.0f})};
    return Ai2Write(ai).bytes;
}

}  // namespace

void SampleHub(std::vector<SampleWorldFile>* files) {
    const std::string base = "levels/hub/hub";
    SampleAdd(files, base + ".gsc", Scene());
    SampleAdd(files, base + ".ter", Terrain());
    SampleAdd(files, base + ".rtl", SampleDaylight());
    SampleAdd(files, base + "_settings.txt", Settings());
    SampleAdd(files, "levels/hub/ai/hub.ai2", AiLevel());
    const std::string idle = AiScriptBaseOnly({{"Idle", {}}});
    SampleAdd(files, "levels/hub/ai/script.txt", AiScriptListWrite({"party", "Obrin", "waitress", "level"}).text);
    for (const char* script : {"party", "Obrin", "waitress"}) SampleAdd(files, "levels/hub/ai/" + std::string(script) + ".scp", idle);
    SampleAdd(files, "levels/hub/ai/level.scp", LevelScript());
}
