// The AI script language: scripts are state machines written as text, one script per file. A state holds
// IF lines (a condition, an operator, a value and the state to go to) and action lines that run in order,
// one frame at a time; a script may hand control to another script for a while (references). The words
// of the language come from tables of condition and action rows: the engine's (aiconditions.h,
// aiactions.h) and the game's, registered before any script is read.
//
// Scripts live in memory only (natural structs): a level's list is carved from the world's memory when
// the level loads, the global list once at start-up from the long-lived tables. Every instance that runs
// a script is the first field of an AICharacter: a character's own record, or the level's record kept in
// its AI frame state (whose game object is null).
#pragma once

#include <cstdint>

#include "actors/ai/aicharacter.h"
#include "engine/core/zelist.h"

struct AISysLevel;
struct AILevelCharacter;

enum {
    AI_SCRIPT_PARAMS = 4,         // PARAM 0 to 3
    AI_SCRIPT_REF_DEPTH = 4,      // references stacked at most
    AI_SCRIPT_ARGS = 64,          // argument words an action line keeps
    AI_SCRIPT_TABLES = 4,         // condition (or action) tables the game may register
    AI_SCRIPT_LIST_MAX = 256,     // scripts one list may name
    AI_SCRIPT_FILE_MAX = 1 << 20, // bytes of a script or list file
    AI_SCRIPT_NAME_MAX = 63,      // characters of a script's name
    AI_SCRIPT_GLOBAL_SIZE = 256 * 1024,  // the global scripts' share of the long-lived tables
    AI_SCRIPT_STEP_CALLS = 256,   // action calls one step makes at most
};

// --- The vocabulary: rows of the condition and action tables, each table ended by an all-zero row ---

// evaluate measures one thing (null: the IF line compares the value of the line before it); parse turns
// the IF line's argument into the parsed parameter when the scripts are resolved (null: 0).
struct AIConditionDef {
    const char* name;
    float (*evaluate)(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                      intptr_t param);
    intptr_t (*parse)(AISysLevel* level, const char* text);
};

// handler returns 1 when the action is finished and 0 to be called again next step; started is 1 on the
// first call after the action became current. character is null for the level's own script.
struct AIActionDef {
    const char* name;
    int (*handler)(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                   int count, int started, float frameTime);
};

// Registers a game table, looked up before the engine's own (which is always there); up to
// AI_SCRIPT_TABLES of each kind, a table registered again is kept once. -> 1 registered or already held,
// 0 when the places are full (reported).
int AIScriptRegisterConditions(const AIConditionDef* table);
int AIScriptRegisterActions(const AIActionDef* table);
// Forgets the game's tables (start-up and tests): only the engine's remain.
void AIScriptRegistryReset();
// The row of that name (case ignored): the game's tables in registration order, then the engine's; null
// when none has it.
const AIConditionDef* AIScriptConditionFind(const char* name);
const AIActionDef* AIScriptActionFind(const char* name);

// --- Records ---

enum : int8_t {
    AICOND_EQUAL = 0,
    AICOND_LESS = 1,
    AICOND_GREATER = 2,
    AICOND_NOT_EQUAL = 3,
};

// AIScriptCondition flags
enum : uint16_t {
    AICOND_AND = 1u << 0,    // chained with the next line
    AICOND_PARAM = 1u << 1,  // compares with the instance's parameter value, not the constant
};

// AIScriptRef source
enum : uint32_t {
    AIREF_GLOBAL = 1u << 0,
    AIREF_LEVEL = 1u << 1,
};

struct AIScriptState;

struct AIScriptParam {
    char* name;  // null: none
    float value;
};

struct AIScript {
    ZeListLink link;
    char* name;
    ZeList states;  // Base first
    AIScriptParam params[AI_SCRIPT_PARAMS];
    AIScriptState* base;  // resolved
    ZeList refs;          // the script's own references
    uint32_t reported;    // AISCRIPT_REPORTED_*: what was reported once for this script
};

enum : uint32_t { AISCRIPT_REPORTED_SPIN = 1u << 0 };

struct AIScriptState {
    ZeListLink link;
    ZeList conditions;  // AIScriptCondition
    ZeList actions;     // AIScriptAction
    char* name;
    ZeList refs;  // the state's references
};

// One IF line.
struct AIScriptCondition {
    ZeListLink link;
    float value;
    int8_t op;          // AICOND_EQUAL ...
    int8_t paramIndex;  // 0 to 3
    uint16_t flags;     // AICOND_AND, AICOND_PARAM
    char* text;         // the argument, null none
    intptr_t param;     // the row's parsed parameter
    const AIConditionDef* def;
    char* targetName;  // null: the line leads nowhere
    AIScriptState* target;
};

// One action line.
struct AIScriptAction {
    ZeListLink link;
    char** args;
    int count;
    const AIActionDef* def;
};

// One REFERENCESCRIPT block.
struct AIScriptRef {
    ZeListLink link;
    char* scriptName;
    AIScript* script;  // resolved; null: the reference is not used
    char* returnName;
    AIScriptState* returnState;  // resolved in the referring script
    uint32_t source;             // AIREF_*
    ZeList conditions;
};

// --- Loading ---

// The script buffer's allocator: size bytes at *cursor aligned to 8; null with "AIScriptBufferAlloc: No
// buffer!!!!!" or "AIScriptBufferAlloc: Buffer not big enough!!!!!!!!!!!!" (nothing moves then).
void* AIScriptBufferAlloc(uint8_t** cursor, uint8_t** end, int size);
// A copy of a non-empty text in the buffer; null for an empty or null text or when the buffer is full.
char* AIScriptStrDup(uint8_t** cursor, uint8_t** end, const char* text);

// Reads the scripts that "<folder>\script.txt" lists into the level's list, carving from the world's
// memory. Only parses: the parameters and references are resolved at the level's start. May run on the
// background worker: it touches the level, the memory given and parser records, and reads the
// registered tables.
void AIScriptsLoadLevel(AISysLevel* level, const char* folder, uint8_t** cursor, uint8_t** end);
// Start-up, main thread: reads the global scripts that "ai\script.txt" lists into AI_SCRIPT_GLOBAL_SIZE
// bytes carved from the long-lived tables. -> the scripts loaded.
int AIScriptsLoadGlobal(uint8_t** cursor, uint8_t* end);
// Forgets the global scripts (tests).
void AIScriptsGlobalReset();
// The global list.
ZeList* AIScriptsGlobal();

// Where a list's files come from: read fills *text and *size with the whole file (kept until the next
// read or the end of the load) and returns 1, or 0 when the file is missing. The default reads through
// the file layer.
struct AIScriptSource {
    int (*read)(void* user, const char* name, const char** text, int* size);
    void* user;
};
// Parses the list text of the file listName (its words name the script files of folder) into list.
// -> the scripts loaded. A null source reads through the file layer.
int AIScriptsLoadList(ZeList* list, const char* folder, const char* listName, const char* text, int size,
                      const AIScriptSource* source, uint8_t** cursor, uint8_t** end);
// Parses one script's text into a script of that name appended to list. Null when it cannot be loaded
// whole (reported with the file and line; the cursor is back where it was).
AIScript* AIScriptParse(ZeList* list, const char* name, const char* file, const char* text, int size,
                        uint8_t** cursor, uint8_t** end);

// Level start, main thread: for the level's scripts and then the global ones, runs the condition rows'
// parameter parsers, finds the Base states and resolves the references against this level.
void AIScriptsResolveParams(AISysLevel* level);

// --- Running ---

// The script of that name (case ignored): the level's list, then the global one; null none.
AIScript* AIScriptFind(AISysLevel* level, const char* name);
// The state of that name in the script (case ignored), null none.
AIScriptState* AIScriptStateFind(const AIScript* script, const char* name);
// Enters a state: it becomes current, its first action current and new, the state timer 0.
void AIScriptEnterState(AIScriptInstance* instance, AIScriptState* state);
// Enters the current script's state of that name. -> the state current before; null and no change when
// the script has no such state.
AIScriptState* AIScriptSetStateByName(AIScriptInstance* instance, const char* name);
// Puts a state back as current (as AIScriptSetStateByName left it), without entering it anew.
void AIScriptStateRestore(AIScriptInstance* instance, AIScriptState* state);
// Gives the instance its own and current script (null: none), an empty reference stack and no interrupt,
// and enters the named state (null or unknown: the first) at once. The placement is not used.
void AIScriptAssign(AISysLevel* level, AICharacter* character, AIScriptInstance* instance,
                    AILevelCharacter* placement, AIScript* script, const char* state);
// Back to the own script's first state, with an empty stack and no interrupt.
void AIScriptRestart(AIScriptInstance* instance);
// 1 when the instance's current state has that name (case ignored).
int AIScriptStateIs(const AIScriptInstance* instance, const char* name);
// The IF line of the list that fires, or null.
AIScriptCondition* AIScriptTestConditions(AISysLevel* level, AICharacter* character, AIScriptInstance* instance,
                                          const ZeList* conditions);
// One step of an instance (character null for the level's script).
void AIScriptStep(AISysLevel* level, GameObject* object, AICharacter* character, AIScriptInstance* instance,
                  float frameTime);
// The value of an action argument: param0 to param3 or a PARAM name of the current script, else the text
// read as a number; 0 for a null text.
float AIScriptParamValue(AIScriptInstance* instance, const char* text);
// The same value as a whole number (truncated); a value that is not a number or lies outside int's range
// reads 0, since a script's text can hold any digits.
int AIScriptParamInt(AIScriptInstance* instance, const char* text);
// 0 to 3 for the words param0 to param3 (case ignored), else -1.
int AIScriptParamIndex(const char* word);

// Interrupts: the state of that name in the current script is entered when the time runs out. Refused
// (0) for an unknown state or under a pending interrupt of higher priority.
int AIScriptSetInterrupt(AIScriptInstance* instance, int priority, int id, const char* state, float time);
// Clears the pending interrupt (with a name: only when it is that state's). The id is kept.
void AIScriptClearInterrupt(AIScriptInstance* instance, const char* state);

// The AI system's start step at a level start (main thread): each used game object with a placement is
// given its placement's script, every other restarts its own; the level's own instance is given the
// level's script named "level".
void AISysLevelStart(AISysLevel* level);
// The level's own script: the one its list names "level"; null none.
AIScript* AIScriptLevelOwn(AISysLevel* level);
// The level's own script instance (in the level's AI frame state).
AIScriptInstance* AISysLevelInstance(AISysLevel* level);
