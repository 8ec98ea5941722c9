/*
 * Builds small playable test levels out of a common stage and a few placed things.
 * StoryFixtureLevel does the joining: it copies the stage's scene, appends the caller's instances,
 * specials and animations, and writes scene, terrain and an empty AI file into a LevelFolder. The
 * level functions below it call it first and then add their own settings, special list, texture or
 * AI to the level it returns.
 */
#include "support/story_fixture_level.h"

#include <cstdio>

#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/force_scene.h"
#include "support/level_text.h"
#include "support/special_list.h"
#include "support/terrain_file.h"

namespace {

// A door obstacle on the scene object of that name: opening for good for a character within range.
std::string DoorBlock(const std::string& name, float range) {
    char reach[32];
    std::snprintf(reach, sizeof reach, "%g", range);
    LevelTextDesc text;
    text.blocks = {{"obstacle",
                    {{"obj=", Quoted(name)},
                     {"type=door", ""},
                     {"name=", Quoted(name)},
                     {"range=", reach},
                     {"stay_open", ""}}}};
    return WriteLevelText(text).text;
}

}  // namespace

StoryStage StoryFixtureStage() {
    // Only the lights, settings and special list are taken from the typical level, so its folder
    // and file names stay empty.
    const uint8_t top[3] = {30, 30, 60}, bottom[3] = {60, 30, 30};
    const LevelFolder typical = LevelFolderTypical("", "", top, bottom);
    StoryStage stage;
    stage.scene = FixtureSampleScene();
    stage.scene.texAnims.clear();
    stage.floor = {TerFloor(-50, -50, 50, 50, 0.0f)};
    stage.lights = typical.lights;
    stage.settings = typical.settings;
    stage.specialList = typical.specialList;
    return stage;
}

// Callers number their instances from 0, as if the stage had none, and give each instance's object
// as a STORY_ kind instead of an index into the scene's objects.
LevelFolder StoryFixtureLevel(const std::string& folder, const std::string& file, const std::string& head,
                              const std::vector<FixtureInstance>& instances,
                              const std::vector<FixtureSpecial>& specials,
                              const std::vector<FixtureInstanceAnim>& anims, uint8_t surface,
                              const std::vector<StoryClip>& clips, const StoryStage& stage) {
    LevelFolder level;
    level.folder = folder;
    level.file = file;
    level.settings = head + stage.settings;
    level.lights = stage.lights;
    level.specialList = stage.specialList;
    FixtureScene scene = stage.scene;
    // The stage's own instances come first, so the caller's numbers move up by their count: with 3
    // in the stage, a special on instance 1 ends up on instance 4.
    const int first = static_cast<int>(scene.instances.size());
    for (FixtureInstance instance : instances) {
        // A kind outside the table becomes a prop, which keeps the lookup in thingObjects within
        // its range.
        const bool kindKnown = instance.object >= 0 && instance.object < STORY_THING_KINDS;
        instance.object = stage.thingObjects[kindKnown ? instance.object : STORY_PROP];
        scene.instances.push_back(instance);
    }
    for (FixtureSpecial special : specials) {
        special.instance += first;
        scene.specials.push_back(special);
    }
    // The level's clips replace the stage's, so clip numbers are not shifted as instance numbers
    // are. Without animations the clips argument is ignored and the stage's clips stay; with
    // animations but no clips, one default clip serves.
    if (!anims.empty()) {
        const std::vector<StoryClip> levelClips = clips.empty() ? std::vector<StoryClip>(1) : clips;
        scene.clips = static_cast<int>(levelClips.size());
        scene.clipOrigins.clear();
        scene.clipShapes.clear();
        for (const StoryClip& clip : levelClips) {
            scene.clipOrigins.push_back(clip.origin);
            FixtureScene::ClipShape doorOpening;
            // A ClipShape's own travel is 1, so the stage's clipTravel has to be copied in, or a
            // clip without a shape would ignore it.
            doorOpening.travel = stage.scene.clipTravel;
            scene.clipShapes.push_back(clip.shape.value_or(doorOpening));
        }
    }
    for (FixtureInstanceAnim anim : anims) {
        anim.instance += first;
        scene.instanceAnims.push_back(anim);
    }
    level.scene = WriteGsc(scene).bytes;
    std::vector<TerFace> floor = stage.floor;
    // The surface goes on a copy of the floor, since the stage may serve several levels.
    for (TerFace& face : floor) face.surface = surface;
    level.terrain = TerFileBuilder().Piece(0, {0, 0, 0}, {floor}).Build();
    // The loader looks for the level's AI data in every level: nobody placed unless the level adds its own.
    level.files["ai/" + file + ".ai2"] = Ai2Write(Ai2Description{}).bytes;
    return level;
}

LevelFolder BoulderSectionLevel(const std::string& folder, const std::string& file, const StoryStage& stage) {
    const BoulderSectionPlan& plan = BOULDER_SECTION;
    std::vector<FixtureInstance> instances;
    std::vector<FixtureSpecial> specials;
    std::vector<FixtureInstanceAnim> anims;
    std::vector<StoryClip> clips;
    // The special takes the instance count before its instance is added, so it points at that
    // instance. An animation for the same thing must likewise be added before place() is called.
    auto place = [&](StoryThing kind, std::array<float, 3> at, const std::string& name) {
        specials.push_back({int(instances.size()), name, {at[0], at[1], at[2]}});
        instances.push_back({{at[0], at[1], at[2]}, int(kind), 0x5, name});
    };
    // Each ball rolls by a clip of its own from where it waits; the clip's channel moves all the way.
    FixtureScene::ClipShape roll;
    // The travel is negative, so the balls roll towards lower z.
    roll.travel = -plan.ballRoll;
    // With the default of 5, a ball would cover its whole way in the first half of the 10 frames
    // and then stand still.
    roll.travelledAt = roll.frames;
    roll.channel = 2;  // translation z
    for (int i = 0; i < 3; ++i) {
        const std::array<float, 3> waits = {plan.laneX + float(i) * plan.laneStep, plan.ballRadius, plan.ballFromZ};
        // Both numbers are the next free ones: the first ball gets instance 0 and clip 0, the
        // second 1 and 1.
        anims.push_back({int(instances.size()), int(clips.size()), 0x0, 0.008f, 0.0f});
        clips.push_back({waits, roll});
        place(STORY_BALL, waits, "ball" + std::to_string(i + 1));
    }
    place(STORY_PROP, {plan.goalX, 0.5f, plan.startZ}, "pod_a1");
    // The door opens as the stage's doors do, from where it stands.
    const std::array<float, 3> stop = {0.0f, 0.0f, plan.stopZ};
    // The prop before it took an instance but no clip, so the door is instance 4 with clip 3.
    anims.push_back({int(instances.size()), int(clips.size()), 0x0, 1.0f, 0.0f});
    clips.push_back({stop, std::nullopt});
    place(STORY_DOOR, stop, "ball_stop");
    char start[96];
    std::snprintf(start, sizeof start, "start_x=0 start_y=0.5 start_z=%g\n", plan.startZ);
    LevelFolder level = StoryFixtureLevel(folder, file, start, instances, specials, anims, 0, clips, stage);
    level.settings += DoorBlock("ball_stop", kBallStopRange);
    // Replaces the stage's special list, so this level lists the pod alone.
    level.specialList = SpecialListWrite(18, {ForceEntry("pod_a1", 0)}).bytes;
    Ai2Description ai;
    // The hunter's path, where it stands: it keeps to it while no boulder is in its reach.
    Ai2Path walk = Ai2LinePath(2, "walk");
    // The path's nodes are moved by the hunter's x and z; their height is left as it was made.
    for (Ai2Node& node : walk.nodes) node.x += plan.hunterX, node.z += plan.hunterZ;
    ai.paths = {walk};
    Ai2Character hunter;
    hunter.name = "hunter";
    hunter.script = "hunter";
    hunter.x = plan.hunterX, hunter.y = 0.5f, hunter.z = plan.hunterZ;
    hunter.triggerKind = 0;
    ai.characters = {hunter};
    // The cast drops any fraction: a range of 7.5 would be written as 7.
    const std::string range = "boulder_range=" + std::to_string(int(kBoulderSectionRange));
    LevelFolderAddAi(&level, Ai2Write(ai).bytes,
                     {{"hunter", AiScriptBaseOnly({{"BoulderSection", {range, "1"}}})},
                      {"default", AiScriptBaseOnly({{"Idle", {}}})}});
    return level;
}

LevelFolder ExitDoorLevel(const std::string& folder, const std::string& file, const StoryStage& stage) {
    // The door's place is given three times, for the instance, the special and the clip's origin,
    // and the three must agree: an animated instance is drawn at its clip's pose, not at its own
    // translation.
    LevelFolder level =
        StoryFixtureLevel(folder, file, "start_x=0 start_y=0.5 start_z=0\n",
                          {{{0.0f, 0.0f, 8.0f}, STORY_DOOR, 0x5, "exit_door"}}, {{0, "exit_door", {0.0f, 0.0f, 8.0f}}},
                          {{0, 0, 0x0, 1.0f, 0.0f}}, 0, {{{0.0f, 0.0f, 8.0f}, std::nullopt}}, stage);
    level.settings += DoorBlock("exit_door", kExitDoorRange);
    return level;
}

LevelFolder RippleWaterLevel(const std::string& folder, const std::string& file, const StoryStage& stage) {
    constexpr uint8_t kWater = 24;
    LevelFolder level =
        StoryFixtureLevel(folder, file, "start_x=0 start_y=0.5 start_z=0\n", {}, {}, {}, kWater, {}, stage);
    level.settings +=
        "rippleeffects_start texture_name=\"ripple\" effect_type=\"1\" life=0.1 start_radius=0 end_radius=2 "
        "rippleeffects_end\n";
    // The file's name must match the texture_name in the settings above. The colour is white at
    // about half alpha (0x80 of 0xff).
    level.files["ripple.dds"] = FixtureDds(0x80ffffffu);
    return level;
}

LevelFolder ThrowObjectsLevel(const std::string& folder, const std::string& file, const StoryStage& stage) {
    std::vector<FixtureInstance> instances;
    std::vector<FixtureSpecial> specials;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "throw_object" + std::to_string(i + 1);
        // The three stand in a row at x = -4, 0 and 4, with names counted from 1: throw_object1 is
        // at -4.
        const float x = float(i - 1) * 4.0f;
        instances.push_back({{x, 0.5f, 6.0f}, STORY_PROP, 0x5, name});
        specials.push_back({i, name, {x, 0.5f, 6.0f}});
    }
    return StoryFixtureLevel(folder, file, "start_x=0 start_y=0.5 start_z=0\n", instances, specials, {}, 0, {}, stage);
}
