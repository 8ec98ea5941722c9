// The story level's AI scripts: the guard idles until player 1 walks into the walk's trigger area and
// faces the player until the player leaves it; the level's own script switches between two states on its
// timer.
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "support/ai_script.h"

namespace {

std::string Guard() {
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {{"Idle", {}}}, {{"PlayerInTriggerArea", "walk_area", "=", "1", "Alert"}}),
        AiScriptState("Alert", {{"FacePlayer", {}}}, {{"PlayerInTriggerArea", "walk_area", "=", "0", "Base"}}),
    };
    return AiScriptWrite(script).text;
}

std::string Level() {
    const std::string time = std::to_string(STORY.levelScriptTime);
    AiScriptDescription script;
    script.states = {
        AiScriptState("Base", {}, {{"Timer", "", ">", time, "Watch"}}),
        AiScriptState("Watch", {}, {{"Timer", "", ">", time, "Base"}}),
    };
    return AiScriptWrite(script).text;
}

}  // namespace

void SampleStoryScripts(std::vector<SampleWorldFile>* files) {
    const std::string folder = "levels/chapter01/ai/";
    SampleAdd(files, folder + "script.txt", AiScriptListWrite({"default", "level"}).text);
    SampleAdd(files, folder + "default.scp", Guard());
    SampleAdd(files, folder + "level.scp", Level());
}
