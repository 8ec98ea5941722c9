// The level-script variables (see aiscriptvars.h): a fixed store searched by name.
#include "actors/ai/aiscriptvars.h"

#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"

// Keeps named floats in one carved block, the table header followed directly by its records.
// Records fill from the front: setting an unknown name appends at count, and lookups scan only
// that far. No record is removed singly, so a returned pointer keeps its variable until a reset
// empties them all.
ScriptMessageTable* AIBufferCreate(uint8_t** cursor, uint8_t* end, int capacity) {
    if (!cursor || capacity <= 0) return nullptr;
    const int size = int(sizeof(ScriptMessageTable) + size_t(capacity) * sizeof(ScriptMessage));
    auto* table = static_cast<ScriptMessageTable*>(ZeCarve(cursor, end, size, alignof(ScriptMessageTable)));
    if (!table) {
        ZE_ERROR("AIBufferCreate: no room for %d script variables", capacity);
        return nullptr;
    }
    memset(table, 0, size_t(size));
    table->capacity = capacity;
    table->records = reinterpret_cast<ScriptMessage*>(table + 1);
    return table;
}

// Capacity and the carved memory stay, so the table can be filled again at once.
void AIBufferReset(ScriptMessageTable* table) {
    if (!table) return;
    memset(table->records, 0, size_t(table->capacity) * sizeof(ScriptMessage));
    table->count = 0;
}

void AIHandleRelease(int) {}

ScriptMessage* ScriptVarFind(ScriptMessageTable* table, const char* name, int) {
    if (!table || !name) return nullptr;
    for (int i = 0; i < table->count; ++i)
        if (ZeStrICmp(table->records[i].name, name) == 0) return &table->records[i];
    return nullptr;
}

ScriptMessage* ScriptVarSet(ScriptMessageTable* table, const char* name, float value, ScriptMessage* cached) {
    if (!table || !name) return nullptr;
    // The cached record counts only if it lies among the records in use and still bears this name.
    // After a reset count is 0, so an old pointer fails here and the name is searched afresh.
    ScriptMessage* record = cached && cached >= table->records && cached < table->records + table->count &&
                                    ZeStrICmp(cached->name, name) == 0
                                ? cached
                                : ScriptVarFind(table, name, 0);
    if (!record) {
        // 31 characters fit, 32 are refused: a shortened name would not match its full form in
        // later searches.
        if (ZeStrLen(name) >= AI_VAR_NAME_SIZE) {
            ZE_ERROR("ScriptVarSet: the variable name \"%s\" is longer than %d characters", name,
                     AI_VAR_NAME_SIZE - 1);
            return nullptr;
        }
        if (table->count >= table->capacity) {
            ZE_ERROR("ScriptVarSet: all %d script variables are in use; \"%s\" is not kept", table->capacity, name);
            return nullptr;
        }
        record = &table->records[table->count++];
        ZeStrNCpy(record->name, name, AI_VAR_NAME_SIZE - 1);
    }
    record->value = value;
    return record;
}
