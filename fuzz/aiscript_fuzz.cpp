// AI scripts from the fuzzer's bytes: the input is split at zero bytes into a script list (the first
// part) and the script files it names (the following parts, in the order the list asks for them). They
// are loaded into a bounded buffer, resolved against the sample AI level of tests/support/ai2_file, and
// every state, line and reference is walked; then each of the first scripts runs 30 steps on a character
// with the game's steering and path calls.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "support/ai2_file.h"

namespace {

constexpr int kLevelBytes = 256 * 1024;
constexpr int kScriptBytes = 512 * 1024;
// With kSteps this bounds the work for one input: at most 4 * 30 = 120 script steps.
constexpr int kScriptsRun = 4;
constexpr int kSteps = 30;

uint8_t* s_levelBuffer;
uint8_t* s_scriptBuffer;
std::string s_levelFile;
AISysLevel* s_level;
GameObject* s_objects;  // the character, its opponent and the two players

// The script files still to be handed out. next only moves forward, so each file is served at most
// once.
struct Parts {
    std::vector<std::string> files;
    size_t next = 0;
};

// Ignores the name asked for and hands out the next part, so any name in the list finds a file
// while parts remain; after that it returns 0. The text is not copied: it points into Parts, which
// must outlive the load.
int Read(void* user, const char*, const char** text, int* size) {
    auto* parts = static_cast<Parts*>(user);
    if (parts->next >= parts->files.size()) return 0;
    const std::string& file = parts->files[parts->next++];
    *text = file.data();
    *size = int(file.size());
    return 1;
}

// The comma expressions store the mode and then return 1. An unknown word returns 0 and leaves the
// mode untouched; case matters.
int MovementMode(const char* word, uint8_t* mode) {
    if (strcmp(word, "RUN") == 0) return *mode = 0, 1;
    if (strcmp(word, "WALK") == 0) return *mode = 1, 1;
    return 0;
}

// Follows the pointers of each condition line. Text, target and definition may each be null and
// are skipped then.
void WalkLines(const ZeList* lines) {
    for (auto* line = static_cast<AIScriptCondition*>(ZeListFirst(lines)); line;
         line = static_cast<AIScriptCondition*>(ZeListNext(line))) {
        if (line->text) (void)strlen(line->text);
        if (line->target && line->target->name) (void)strlen(line->target->name);
        if (line->def) (void)line->def->name[0];
    }
}

// A reference must have a script name, which is used without a null test. The return name and the
// resolved script may be missing.
void WalkRefs(const ZeList* refs) {
    for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(refs)); ref;
         ref = static_cast<AIScriptRef*>(ZeListNext(ref))) {
        (void)strlen(ref->scriptName);
        if (ref->returnName) (void)strlen(ref->returnName);
        if (ref->script && ref->script->name) (void)strlen(ref->script->name);
        WalkLines(&ref->conditions);
    }
}

// Goes from each script to its parameters and references, then through its states to their
// conditions, references and actions. An action's argument slots below count may still be null.
void Walk(const ZeList* list) {
    for (auto* script = static_cast<AIScript*>(ZeListFirst(list)); script;
         script = static_cast<AIScript*>(ZeListNext(script))) {
        for (const AIScriptParam& param : script->params)
            if (param.name) (void)strlen(param.name);
        WalkRefs(&script->refs);
        for (auto* state = static_cast<AIScriptState*>(ZeListFirst(&script->states)); state;
             state = static_cast<AIScriptState*>(ZeListNext(state))) {
            WalkLines(&state->conditions);
            WalkRefs(&state->refs);
            for (auto* action = static_cast<AIScriptAction*>(ZeListFirst(&state->actions)); action;
                 action = static_cast<AIScriptAction*>(ZeListNext(action)))
                for (int i = 0; i < action->count; ++i)
                    if (action->args[i]) (void)strlen(action->args[i]);
        }
    }
}

}  // namespace

// Runs once before the first input. The level, its buffer and the four objects made here are
// reused for every input; only the script list is started anew each time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    s_levelBuffer = new uint8_t[kLevelBytes]();  // zeroed, as the level loader gives it to the reader
    s_scriptBuffer = new uint8_t[kScriptBytes];
    AISysGameHooks hooks{};
    hooks.movementMode = MovementMode;
    AISysGameHooksSet(&hooks);
    s_levelFile = Ai2Write(Ai2SampleLevel(14)).bytes;
    s_level = new AISysLevel{};
    s_level->bufferStart = s_levelBuffer;
    s_level->bufferEnd = s_levelBuffer + kLevelBytes;
    s_level->bufferSize = kLevelBytes;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    AIFileParse(s_level, reinterpret_cast<const uint8_t*>(s_levelFile.data()), int(s_levelFile.size()), "sample.ai2",
                &cursor, &end);
    s_objects = new GameObject[4]{};
    // Spreads the objects out so that no two share a position: object 0 is at the origin, object 3
    // at (3, 0, 6).
    for (int i = 0; i < 4; ++i) {
        s_objects[i].index = uint8_t(i);
        s_objects[i].pos = ZeVec3{float(i), 0.0f, float(2 * i)};
        s_objects[i].stateFlags = GOS_USED | GOS_ACTIVE;
    }
    s_level->player1 = &s_objects[2];
    s_level->player2 = &s_objects[3];
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Parts parts;
    std::string list;
    size_t start = 0;
    // Runs one past the last byte so that the final part is closed without a trailing zero; the
    // size test comes first, so data[size] is not read. For "ab", zero, "c" the size is 4: i = 2
    // yields "ab" and i = 4 yields "c".
    for (size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0) {
            // start is 0 for the first part only, which marks it as the list. An input beginning
            // with a zero byte therefore has an empty list, and the rest become script files.
            std::string part(reinterpret_cast<const char*>(data) + start, i - start);
            if (start == 0)
                list = std::move(part);
            else
                parts.files.push_back(std::move(part));
            start = i + 1;
        }
    // The previous input's scripts lie in the buffer that is about to be refilled, so the list
    // must be emptied before the cursor returns to the start.
    s_level->scripts = ZeList{};
    uint8_t* cursor = s_scriptBuffer;
    uint8_t* end = s_scriptBuffer + kScriptBytes;
    const AIScriptSource source = {Read, &parts};
    AIScriptsLoadList(&s_level->scripts, "fuzz", "fuzz\\script.txt", list.data(), int(list.size()), &source, &cursor,
                      &end);
    // Must follow the load and precede the walk, so that Walk and the runs below see the
    // parameters resolved against the level.
    AIScriptsResolveParams(s_level);
    Walk(&s_level->scripts);

    AICharacter& character = s_objects[0].ai;
    int run = 0;
    for (auto* script = static_cast<AIScript*>(ZeListFirst(&s_level->scripts)); script && run < kScriptsRun;
         script = static_cast<AIScript*>(ZeListNext(script)), ++run) {
        // Clears what the previous script left in the AI state, including its script instance; the
        // pointers a step may need are then set again. Only the ai member is cleared, not the rest
        // of the object.
        memset(&character, 0, sizeof character);
        character.gameObject = &s_objects[0];
        character.opponent = character.nearestOpponent = &s_objects[1];
        character.levelCharacterIndex = 0;
        // The first locator and area stand in as the current ones; a level without them gives
        // null.
        character.currentLocator = s_level->locatorCount ? &s_level->locators[0] : nullptr;
        character.currentArea = s_level->areaCount ? &s_level->areas[0] : nullptr;
        // Without a path set the character keeps the null path from the memset. A level path with
        // no connections gives a path but a null connection.
        if (s_level->pathSet) {
            character.pathRecord.path = s_level->pathSet->levelPath;
            character.pathRecord.cnx = s_level->pathSet->levelPath->cnxCount ? s_level->pathSet->levelPath->cnxs : nullptr;
        }
        AIScriptAssign(s_level, &character, &character.instance, nullptr, script, nullptr);
        // 30 steps of 1/60 second, half a second of game time for each script.
        for (int step = 0; step < kSteps; ++step)
            AIScriptStep(s_level, &s_objects[0], &character, &character.instance, 1.0f / 60.0f);
    }
    return 0;
}
