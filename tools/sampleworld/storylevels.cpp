// One level of each story-level family beyond chapter one and the boulder section, built by the same code
// as the story-level runs over a stage of the sample world's own: chapter five's exit door (c05_f), chapter
// six's thrown objects' landing models (c06_e) and chapter seven's water with its ripples (c07_e). The stage
// is a lit checker floor under a camera rail, so that a player sees the characters in their colours and the
// camera frames the play.
#include <utility>

#include "game/world/levelinfo.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"
#include "support/level_folder.h"
#include "support/story_fixture_level.h"

namespace {

enum { MTL_FLOOR, MTL_THING, MTL_COUNT };
enum { OBJ_FLOOR, OBJ_THING };

std::vector<ShapeFace> Floor() {
    const StoryStageLayout& s = STORY_STAGE;
    return {ShapeFloor(-s.floorHalf, -s.floorHalf, s.floorHalf, s.floorHalf, 0.0f, 0xFFFFFFFF,
                       2.0f * s.floorHalf / s.checkerRepeat)};
}

// The stage with its floor in the two colours and the things the level places shown as the faces given,
// in their colour.
StoryStage Stage(uint32_t light, uint32_t dark, const std::vector<ShapeFace>& thing, uint32_t thingColour) {
    const StoryStageLayout& s = STORY_STAGE;
    StoryStage stage;
    FixtureScene& scene = stage.scene;
    scene.textureColours = {0xFFFFFFFF, thingColour};
    scene.textureImages = {ShapeCheckerDds(light, dark)};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    scene.materials[MTL_FLOOR].tid = int16_t(0x8000 | MTL_COUNT);  // the checker image, after the colours
    scene.objects = {ShapeObject(Floor(), MTL_FLOOR), ShapeObject(thing, MTL_THING)};
    ShapePlace(&scene, OBJ_FLOOR, {0.0f, 0.0f, 0.0f}, "floor", false);
    scene.splines = ShapeRailSplines({s.railStartZ, s.railStep, s.railPoints, s.railHalfWidth, s.railBottom, s.railTop,
                                      s.cameraHeight, s.cameraBack});
    // A door opens sinking into the floor, clear of the walk.
    scene.clipChannel = 1;  // translation y
    scene.clipTravel = -(s.doorHeight + 0.1f);
    stage.thingObject = OBJ_THING;
    stage.floor = ShapeTerrain(Floor());
    stage.lights = SampleDaylight();
    const int top[3] = {40, 90, 200}, bottom[3] = {200, 220, 255};
    LevelTextDesc text;
    text.head = SampleLevelLook(top, bottom);
    text.blocks = {{"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}}}};
    stage.settings = WriteLevelText(text).text;
    return stage;
}

StoryStage DoorStage() {
    const StoryStageLayout& s = STORY_STAGE;
    return Stage(s.checkerLight, s.checkerDark,
                 ShapeBox({-s.doorHalfWidth, 0.0f, -s.doorHalfDepth}, {s.doorHalfWidth, s.doorHeight, s.doorHalfDepth},
                          0xFFFFFFFF),
                 s.doorColour);
}

// A crate about its middle: placed half a unit up, as the landing models are, it stands on the floor.
std::vector<ShapeFace> Crate() {
    const float h = STORY_STAGE.crateHalf;
    return ShapeBox({-h, -h, -h}, {h, h, h}, 0xFFFFFFFF);
}

StoryStage CrateStage() {
    const StoryStageLayout& s = STORY_STAGE;
    return Stage(s.checkerLight, s.checkerDark, Crate(), s.crateColour);
}

// Water places nothing: its floor is all there is.
StoryStage WaterStage() {
    const StoryStageLayout& s = STORY_STAGE;
    return Stage(s.waterLight, s.waterDark, Crate(), s.crateColour);
}

}  // namespace

void SampleStoryLevels(std::vector<SampleWorldFile>* files) {
    LevelFolder water = RippleWaterLevel(LevelTable[58].folder, LevelTable[58].file, WaterStage());
    water.files["ripple.dds"] = ShapeRippleDds();  // rings on the water, as in chapter one
    const LevelFolder levels[] = {
        ExitDoorLevel(LevelTable[41].folder, LevelTable[41].file, DoorStage()),
        ThrowObjectsLevel(LevelTable[49].folder, LevelTable[49].file, CrateStage()),
        water,
    };
    for (const LevelFolder& level : levels)
        for (auto& [path, bytes] : LevelFolderFiles(level)) SampleAdd(files, path, std::move(bytes));
}
