// The story level's AI scripts: the baddies' "default" idles until player 1 walks into the walk's trigger
// area and faces the player until the player leaves it; "patrol" walks the ring path; "chase" waits in
// the hall, is alerted when player 1 comes in, chases and attacks, and goes back to waiting when the
// player leaves; "weak" lowers its character's hit points. The level's own script switches between two
// states on its timer until player 1 comes into the hall, then opens the locked door, plays a sound, makes
// creatures at "spawn01", sets off an explosion in view and cuts the camera to "camspot".
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "support/ai_script.h"

namespace {

std::string Number(float value) { return std::to_string(value); }

std::string Default() {
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {{"Idle", {}}}, {{"PlayerInTriggerArea", "walk_area", "=", "1", "Alert"}}),
        AiScriptState("Alert", {{"FacePlayer", {}}}, {{"PlayerInTriggerArea", "walk_area", "=", "0", "Base"}}),
    };
    return AiScriptWrite(script).text;
}

std::string Patrol() {
    AiScriptDescription script;
    script.states = {AiScriptState("Base", {{"FollowPath", {"WALK"}}})};
    return AiScriptWrite(script).text;
}

std::string Chase() {
    const Story& s = STORY;
    const AiScriptIf left = {"PlayerInTriggerArea", "hall_area", "=", "0", "Base"};
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {{"Idle", {}}}, {{"PlayerInTriggerArea", "hall_area", "=", "1", "Alert"}}),
        AiScriptState("Alert", {{"FacePlayer", {}}}, {left, {"Timer", "", ">", "0.5", "Chase"}}),
        AiScriptState("Chase", {{"FollowPlayer", {"RUN", Number(s.chaseRange)}}},
                      {left, {"PlayerRange", "", "<", Number(s.attackRange), "Attack"}}),
        AiScriptState("Attack", {{"FacePlayer", {}}, {"AttackOpponent", {}}},
                      {left, {"PlayerRange", "", ">", Number(s.attackRange + 1.0f), "Chase"}}),
    };
    return AiScriptWrite(script).text;
}

std::string Weak() {
    AiScriptDescription script;
    script.states = {
        AiScriptState("Initialise", {{"SetHitPoints", {std::to_string(STORY.weakHitPoints)}}}),
        AiScriptState("Base", {{"Idle", {}}}),
    };
    return AiScriptWrite(script).text;
}

std::string Level() {
    const Story& s = STORY;
    const std::string time = Number(s.levelScriptTime);
    const AiScriptIf hall = {"PlayerInTriggerArea", "hall_area", "=", "1", "Hall"};
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {}, {hall, {"Timer", "", ">", time, "Watch"}}),
        AiScriptState("Watch", {}, {hall, {"Timer", "", ">", time, "Base"}}),
        AiScriptState("Hall",
                      {{"OpenDoor", {"door02", "stayopen"}},
                       {"PlaySfx", {"name=DoorOpen", "playcount=2", "repdelay=0.5"}},
                       {"CreateCreatures", {"locator=spawn01", "groupsize=2", "type=" + SampleTypeName(s.creatureType)}},
                       {"MakeExplosion",
                        {"type=CRATE_POP", "x=" + Number(s.spawn01.x), "y=" + Number(s.spawn01.y + 0.5f),
                         "z=" + Number(s.spawn01.z)}}},
                      {{"Timer", "", ">", "1", "Cut"}}),
        AiScriptState("Cut", {{"CameraCut", {"tgt_locator=spawn01", "cam_locator=camspot", "end_time=2"}}},
                      {{"Timer", "", ">", "2", "Done"}}),
        AiScriptState("Done", {}),
    };
    return AiScriptWrite(script).text;
}

}  // namespace

void SampleStoryScripts(std::vector<SampleWorldFile>* files) {
    const std::string folder = "levels/chapter01/ai/";
    SampleAdd(files, folder + "script.txt", AiScriptListWrite({"default", "patrol", "chase", "weak", "level"}).text);
    SampleAdd(files, folder + "default.scp", Default());
    SampleAdd(files, folder + "patrol.scp", Patrol());
    SampleAdd(files, folder + "chase.scp", Chase());
    SampleAdd(files, folder + "weak.scp", Weak());
    SampleAdd(files, folder + "level.scp", Level());
}
