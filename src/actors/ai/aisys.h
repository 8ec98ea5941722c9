// The AI system's level data and scripts, as the game flow and the level logic use them. The AI issue
// builds them.
#pragma once

#include <cstdint>

struct AISysLevel;
struct AICharacter;
struct AILocator;
struct AITriggerArea;
struct ZeGScn;
struct ScriptMessage;

// The level AI data's share of the world's memory.
enum { AI_LEVEL_BUFFER_SIZE = 163840 };
// Loads "levels\<folder>\<file>\<aiFolder>.ai2" into a record carved from the world's memory.
AISysLevel* AISysLoadLevel(uint8_t** cursor, uint8_t** end, int size, ZeGScn* scene, const char* folder,
                           const char* file, const char* aiFolder);
AILocator* AILocatorFind(AISysLevel* level, const char* name);
AITriggerArea* AITriggerAreaFind(AISysLevel* level, const char* name);
void AIScriptsResolveParams(AISysLevel* level);
// The AI system's long-lived buffer (it holds the level-script variables), carved once at start-up.
void* AIBufferCreate(uint8_t** cursor, uint8_t* end, int size);
// Clears the variables held in the buffer (the area changed).
void AIBufferReset(void* buffer);
void AIHandleRelease(int handle);
// The level-script variables (one float each); ScriptVarSet creates a variable that is missing.
ScriptMessage* ScriptVarFind(void* variables, const char* name, int flags);
ScriptMessage* ScriptVarSet(void* variables, const char* name, float value, ScriptMessage* cached);
// The same store under the characters code's name.
inline ScriptMessage* MessageFind(void* table, const char* name, int flags) { return ScriptVarFind(table, name, flags); }

struct AIScript;
struct AIPathPos;
// A script the level or the global list holds, or null.
AIScript* AIScriptFind(AISysLevel* level, const char* name);
// Switches a character's instance to a script (the placement and state may be null).
void AIScriptAssign(AISysLevel* level, AICharacter* character, AICharacter* instance, void* placement,
                    AIScript* script, const char* state);
// The value of an action argument: a number or a script value.
float AIScriptParamValue(AICharacter* instance, const char* text);
void AICharacterSetPath(AICharacter* character, void* path);
// This frame's steering command toward a target (mode 1: towards).
void AICharacterSteer(AICharacter* character, const float* target, float radius, AIPathPos* pathPos, int mode,
                      float range);
