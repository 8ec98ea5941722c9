// One level of each story-level family beyond chapter one, built by the same code as the story-level runs
// over a stage of the sample world's own: chapter five's exit door (c05_f), chapter six's thrown objects'
// landing models (c06_e), chapter seven's water with its ripples (c07_e) and chapter fifteen's boulder
// section (c15_d). The stage is a lit checker floor, walled round, under a camera rail, so that a player sees the
// characters and things in their colours and the camera frames the play.
#include <utility>

#include "game/world/levelinfo.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/level_folder.h"
#include "support/story_fixture_level.h"

namespace {

// Each material's colour texture has the material's number; the floor's checker image comes after them.
enum { MTL_FLOOR, MTL_WALL, MTL_DOOR, MTL_CRATE, MTL_BALL, MTL_COUNT };
enum { OBJ_FLOOR, OBJ_WALLS, OBJ_DOOR, OBJ_CRATE, OBJ_BALL };
constexpr uint32_t MTL_UNLIT = 2u << 16;  // lighting 2 at bit 16: the texture's colour times the vertices'

std::vector<ShapeFace> Floor() {
    const StoryStageLayout& s = STORY_STAGE;
    return {ShapeFloor(-s.floorHalf, -s.floorHalf, s.floorHalf, s.floorHalf, 0.0f, 0xFFFFFFFF,
                       2.0f * s.floorHalf / s.checkerRepeat)};
}

// The walls round the floor, drawn and stood against alike.
std::vector<ShapeFace> Walls() {
    const StoryStageLayout& s = STORY_STAGE;
    return ShapeWallsRound(s.floorHalf, s.wallThickness, s.wallHeight);
}

// A door standing on the floor, its face across the walk.
std::vector<ShapeFace> Door() {
    const StoryStageLayout& s = STORY_STAGE;
    return ShapeBox({-s.doorHalfWidth, 0.0f, -s.doorHalfDepth}, {s.doorHalfWidth, s.doorHeight, s.doorHalfDepth},
                    0xFFFFFFFF);
}

// A crate about its middle: placed half a unit up, as the landing models are, it stands on the floor.
std::vector<ShapeFace> Crate() {
    const float h = STORY_STAGE.crateHalf;
    return ShapeBox({-h, -h, -h}, {h, h, h}, 0xFFFFFFFF);
}

// A boulder about its middle, which rolls as high as its radius; shaded as the daylight's sun would, so that
// it shows round.
std::vector<ShapeFace> Ball() {
    const StoryStageLayout& s = STORY_STAGE;
    // Unlit vertex colours count 128 as full.
    std::vector<ShapeFace> ball = ShapeBall(BOULDER_SECTION.ballRadius, s.ballRings, s.ballSegments, 0xFF808080);
    ShapeShade(&ball, s.ballTowardSun, s.ballShadeAmbient);
    return ball;
}

// The stage with its floor in the two colours: doors, props and balls each in their colour.
StoryStage Stage(uint32_t light, uint32_t dark) {
    const StoryStageLayout& s = STORY_STAGE;
    StoryStage stage;
    FixtureScene& scene = stage.scene;
    scene.textureColours = {0xFFFFFFFF, s.wallColour, s.doorColour, s.crateColour, s.ballColour};
    scene.textureImages = {ShapeCheckerDds(light, dark)};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    scene.materials[MTL_FLOOR].tid = int16_t(0x8000 | MTL_COUNT);
    scene.materials[MTL_BALL].blend = MTL_UNLIT;  // the ball's shading is in its faces' colours
    scene.objects = {ShapeObject(Floor(), MTL_FLOOR), ShapeObject(Walls(), MTL_WALL), ShapeObject(Door(), MTL_DOOR),
                     ShapeObject(Crate(), MTL_CRATE), ShapeObject(Ball(), MTL_BALL)};
    ShapePlace(&scene, OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    ShapePlace(&scene, OBJ_WALLS, {0.0f, 0.0f, 0.0f}, "walls", false);
    scene.splines = ShapeRailSplines({s.railStartZ, s.railStep, s.railPoints, s.railHalfWidth, s.railBottom, s.railTop,
                                      s.cameraHeight, s.cameraBack});
    // A door opens sinking into the floor, clear of the walk.
    scene.clipChannel = 1;  // translation y
    scene.clipTravel = -(s.doorHeight + 0.1f);
    stage.thingObjects[STORY_PROP] = OBJ_CRATE;
    stage.thingObjects[STORY_DOOR] = OBJ_DOOR;
    stage.thingObjects[STORY_BALL] = OBJ_BALL;
    stage.floor = ShapeTerrain(Floor());
    for (const TerFace& face : ShapeTerrain(Walls())) stage.floor.push_back(face);
    stage.lights = SampleDaylight();
    const int top[3] = {40, 90, 200}, bottom[3] = {200, 220, 255};
    LevelTextDesc text;
    text.head = SampleLevelLook(top, bottom);
    text.blocks = {{"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}}}};
    stage.settings = WriteLevelText(text).text;
    return stage;
}

}  // namespace

void SampleStoryLevels(std::vector<SampleWorldFile>* files) {
    const StoryStageLayout& s = STORY_STAGE;
    const StoryStage checker = Stage(s.checkerLight, s.checkerDark);
    LevelFolder water = RippleWaterLevel(LevelTable[58].folder, LevelTable[58].file, Stage(s.waterLight, s.waterDark));
    water.files["ripple.dds"] = ShapeRippleDds();  // rings on the water, as in chapter one
    const LevelFolder levels[] = {
        ExitDoorLevel(LevelTable[41].folder, LevelTable[41].file, checker),
        ThrowObjectsLevel(LevelTable[49].folder, LevelTable[49].file, checker),
        water,
        BoulderSectionLevel(LevelTable[103].folder, LevelTable[103].file, checker),
    };
    for (const LevelFolder& level : levels)
        for (auto& [path, bytes] : LevelFolderFiles(level)) SampleAdd(files, path, std::move(bytes));
}
