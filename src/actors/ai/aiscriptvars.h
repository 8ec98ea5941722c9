// The level-script variables: named floats that level code, scripts (the Message condition and the
// SetMessage action) and the game flow share. One store, carved once at start-up from the long-lived
// tables (the AI buffer, AIBuffer in the game flow), emptied when the area changes. Main thread only.
#pragma once

#include <cstdint>

enum {
    AI_VAR_NAME_SIZE = 32,  // a name of up to 31 characters and its terminator
};

struct ScriptMessage {
    char name[AI_VAR_NAME_SIZE];
    float value;
};

// The store: capacity records, the first count in use.
struct ScriptMessageTable {
    int32_t count;
    int32_t capacity;
    ScriptMessage* records;
};

// Carves a store of capacity records from the long-lived tables; null (reported) when it does not fit.
ScriptMessageTable* AIBufferCreate(uint8_t** cursor, uint8_t* end, int capacity);
// Empties the store (the area changed).
void AIBufferReset(ScriptMessageTable* table);
// Nothing to release: no AI handle is ever handed out.
void AIHandleRelease(int handle);

// The variable of that name (case ignored); null when the store or the name is missing. Never creates.
ScriptMessage* ScriptVarFind(ScriptMessageTable* table, const char* name, int flags);
// Sets a variable, creating it when missing; a record already found may be passed as cached. Null
// (reported) for a full store or a name longer than 31 characters.
ScriptMessage* ScriptVarSet(ScriptMessageTable* table, const char* name, float value, ScriptMessage* cached);
// The same store under the game's name.
inline ScriptMessage* MessageFind(ScriptMessageTable* table, const char* name, int flags) {
    return ScriptVarFind(table, name, flags);
}
