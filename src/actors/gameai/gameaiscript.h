// The game's script words: its condition and action tables, registered with the AI script language
// beside the engine's own and looked up before them.
#pragma once

struct AIConditionDef;
struct AIActionDef;

// Each ended by an all-zero row.
extern const AIConditionDef GameAIConditionTable[];
extern const AIActionDef GameAIActionTable[];
