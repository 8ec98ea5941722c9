// The script language's run time (see aiscript.h): the registered word tables, finding scripts and
// states, entering states, the condition test, one step of an instance and the interrupts.
#include "actors/ai/aiscript.h"

#include <cstddef>
#include <cstring>

#include "actors/ai/aiactions.h"
#include "actors/ai/aiconditions.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zestring.h"

// Drives script state machines one step at a time. A step trims the reference stack, enters a
// pending state and runs actions, then tries reference scripts, a due interrupt and the state's IF
// lines; the first of those three to change the state ends the step. Entering a state sets
// AIINST_NEW_ACTION, which RunActions reads both to tell a handler that its action is starting and
// to notice that a handler switched state. The word tables are shared by the whole file, while
// running state lives in the instance, which is cast back to its AICharacter and so must stay at
// offset 0.
static_assert(offsetof(AICharacter, instance) == 0, "an instance is the first field of its AICharacter");

namespace {

// Only the first count entries are meaningful. The registry keeps the callers' pointers and copies
// no rows, so a registered table must stay alive until the reset.
const AIConditionDef* s_conditionTables[AI_SCRIPT_TABLES];
int s_conditionTableCount;
const AIActionDef* s_actionTables[AI_SCRIPT_TABLES];
int s_actionTableCount;

// Tables are compared by address. The duplicate check comes before the limit, so registering a
// held table again succeeds even when every place is taken.
template <typename Row>
int Register(const Row** tables, int* count, const Row* table, const char* what) {
    if (!table) return 0;
    for (int i = 0; i < *count; ++i)
        if (tables[i] == table) return 1;
    if (*count >= AI_SCRIPT_TABLES) {
        ZE_ERROR("AIScriptRegister%s: all %d places for the game's tables are used", what, AI_SCRIPT_TABLES);
        return 0;
    }
    tables[(*count)++] = table;
    return 1;
}

// The scan stops only at a row with a null name, so a table must end with one.
template <typename Row>
const Row* FindIn(const Row* table, const char* name) {
    for (const Row* row = table; row->name; ++row)
        if (ZeStrICmp(row->name, name) == 0) return row;
    return nullptr;
}

// The first match wins, which lets a game table replace an engine word by using the same name.
template <typename Row>
const Row* Find(const Row* const* tables, int count, const Row* engine, const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < count; ++i)
        if (const Row* row = FindIn(tables[i], name)) return row;
    return FindIn(engine, name);
}

// The cast is valid only for an instance embedded in an AICharacter. The level's own instance has
// no game object and gives -1.
int ObjectIndexOf(const AIScriptInstance* instance) {
    const GameObject* object = reinterpret_cast<const AICharacter*>(instance)->gameObject;
    return object ? object->index : -1;
}

AIScriptState* FirstState(const AIScript* script) {
    return script ? static_cast<AIScriptState*>(ZeListFirst(&script->states)) : nullptr;
}

// The instance's parameter values become the script's PARAMs, so IF lines and action arguments agree.
void ParamsCopy(AIScriptInstance* instance, const AIScript* script) {
    for (int i = 0; i < AI_SCRIPT_PARAMS; ++i) instance->params[i] = script ? script->params[i].value : 0.0f;
}

// Makes a script current (assign, push, return) and enters a state of it (null: its first).
void ScriptSwitch(AIScriptInstance* instance, AIScript* script, AIScriptState* state) {
    instance->currentScript = script;
    // A pending state belongs to the script being left. If it were kept, the next step would enter
    // it under the new script.
    instance->pendingState = nullptr;
    ParamsCopy(instance, script);
    AIScriptEnterState(instance, state ? state : FirstState(script));
}

// Cuts the reference stack to depth entries and goes back to the script below (the own script when none
// is left), entering the cut reference's return state.
void GoBack(AIScriptInstance* instance, const AIScriptRef* cut, int depth) {
    // With three references stacked and depth 1, slots 1 to 3 are cleared and the script of slot 0
    // runs again. With depth 0 the own script does. The cut reference is passed as the record
    // itself, so clearing its slot does not lose the return state.
    instance->refDepth = depth;
    for (int i = depth; i < AI_SCRIPT_REF_DEPTH; ++i) instance->refStack[i] = nullptr;
    AIScript* script = depth > 0 ? instance->refStack[depth - 1]->script : instance->ownScript;
    ScriptSwitch(instance, script, cut->returnState);
}

// The comparison is exact, with no tolerance. If either value is NaN, only AICOND_NOT_EQUAL holds;
// an unknown operator never does.
bool Holds(int op, float v, float w) {
    switch (op) {
        case AICOND_EQUAL: return v == w;
        case AICOND_LESS: return v < w;
        case AICOND_GREATER: return v > w;
        case AICOND_NOT_EQUAL: return !(v == w);  // unordered values differ
        default: return false;
    }
}

// AIScriptTestConditions returns null both for an empty list and for lines that fail. Callers ask
// this first, so that a reference without lines counts as unconditional.
bool HasLines(const ZeList* list) { return ZeListFirst(list) != nullptr; }

// Reference scripts: the first reference whose own lines allow it and whose script's Base lines lead
// elsewhere is pushed. -> 1 when one was.
int TestRefScripts(AISysLevel* level, AICharacter* character, AIScriptInstance* instance) {
    if (instance->refDepth >= AI_SCRIPT_REF_DEPTH) return 0;
    // The script's own references are tried before those of the current state, and within a list
    // the order of the text decides. The caller has checked that a current script exists.
    const ZeList* lists[2] = {&instance->currentScript->refs,
                              instance->currentState ? &instance->currentState->refs : nullptr};
    for (const ZeList* list : lists) {
        if (!list) continue;
        for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(list)); ref;
             ref = static_cast<AIScriptRef*>(ZeListNext(ref))) {
            if (!ref->script || !ref->script->base) continue;
            if (HasLines(&ref->conditions) && !AIScriptTestConditions(level, character, instance, &ref->conditions))
                continue;
            const AIScriptCondition* fired =
                AIScriptTestConditions(level, character, instance, &ref->script->base->conditions);
            // The other script's Base lines serve as its entry test, run before anything is
            // pushed. A target equal to Base is refused because AIScriptStep treats a referenced
            // script in its Base state as finished and would pop it on the next step.
            if (!fired || !fired->target || fired->target == ref->script->base) continue;
            instance->refStack[instance->refDepth++] = ref;
            ScriptSwitch(instance, ref->script, fired->target);
            return 1;
        }
    }
    return 0;
}

// Runs the current state's actions. -> 0 when the step must end (the call limit was reached).
int RunActions(AISysLevel* level, AICharacter* character, AIScriptInstance* instance, float frameTime) {
    const AISysGameHooks* hooks = AISysGameHooksGet();
    // Only handler calls are counted. Actions without a handler are passed over, which cannot loop
    // because the list is finite.
    for (int calls = 0; instance->currentState && instance->currentAction;) {
        AIScriptAction* action = instance->currentAction;
        bool entered = false;  // the handler entered a state
        if (action->def && action->def->handler) {
            // After 256 handler calls the next one is refused. The current action and its flag
            // stay as they are, so the following step resumes there, but this step skips the
            // references, the interrupt and the IF lines.
            if (calls == AI_SCRIPT_STEP_CALLS) {
                AIScript* script = instance->currentScript;
                if (script && !(script->reported & AISCRIPT_REPORTED_SPIN)) {
                    script->reported |= AISCRIPT_REPORTED_SPIN;
                    ZE_ERROR("AIScriptStep: script \"%s\" made %d action calls in one step (states that enter each "
                             "other?); the step ends",
                             script->name ? script->name : "?", AI_SCRIPT_STEP_CALLS);
                }
                return 0;
            }
            ++calls;
            int started = 0;
            if (instance->instanceFlags & AIINST_NEW_ACTION) {
                instance->actionScratch = 0.0f;
                if (character) AICharacterActionReset(character);
                if (hooks->actionStart) hooks->actionStart(level, character, instance);
                // Cleared before the handler runs, so finding the flag set afterwards means that
                // the handler itself entered a state.
                instance->instanceFlags &= ~AIINST_NEW_ACTION;
                started = 1;
            }
            // An unfinished action ends the actions but not the step: references, the interrupt
            // and the IF lines are still tested. If the handler entered a state and returned 0,
            // that state's first action starts in the next step.
            if (!action->def->handler(level, instance, character, action->args, action->count, started, frameTime))
                return 1;
            entered = (instance->instanceFlags & AIINST_NEW_ACTION) != 0;
        }
        if (entered) continue;  // the entered state's first action runs next
        // A finished last action keeps AIINST_NEW_ACTION clear, so its later calls arrive with
        // started 0.
        auto* next = static_cast<AIScriptAction*>(ZeListNext(action));
        if (!next) return 1;  // the last action stays current and is called again next step
        instance->currentAction = next;
        instance->instanceFlags |= AIINST_NEW_ACTION;
    }
    return 1;
}

}  // namespace

// --- Registration ---

int AIScriptRegisterConditions(const AIConditionDef* table) {
    return Register(s_conditionTables, &s_conditionTableCount, table, "Conditions");
}

int AIScriptRegisterActions(const AIActionDef* table) {
    return Register(s_actionTables, &s_actionTableCount, table, "Actions");
}

// Resetting the counts is enough, since lookups and registration never read entries beyond them.
void AIScriptRegistryReset() {
    s_conditionTableCount = 0;
    s_actionTableCount = 0;
}

const AIConditionDef* AIScriptConditionFind(const char* name) {
    return Find(s_conditionTables, s_conditionTableCount, AISysConditionTable, name);
}

const AIActionDef* AIScriptActionFind(const char* name) {
    return Find(s_actionTables, s_actionTableCount, AISysActionTable, name);
}

// --- Finding, entering, assigning ---

AIScriptState* AIScriptStateFind(const AIScript* script, const char* name) {
    // Unnamed states are skipped, and of two states with the same name the first is found.
    if (!script || !name) return nullptr;
    for (auto* state = FirstState(script); state; state = static_cast<AIScriptState*>(ZeListNext(state)))
        if (state->name && ZeStrICmp(state->name, name) == 0) return state;
    return nullptr;
}

// The reference stack, the pending state and the interrupt are left alone. Entering null leaves no
// current state, and the next step then enters the script's first one.
void AIScriptEnterState(AIScriptInstance* instance, AIScriptState* state) {
    if (!instance) return;
    instance->currentState = state;
    instance->currentAction = state ? static_cast<AIScriptAction*>(ZeListFirst(&state->actions)) : nullptr;
    instance->instanceFlags |= AIINST_NEW_ACTION;
    instance->stateTimer = 0.0f;
    if (state) ZeFlowNote(state->name ? state->name : "", ObjectIndexOf(instance));
}

// Null is also returned on success when no state was current before, so the result alone does not
// prove failure.
AIScriptState* AIScriptSetStateByName(AIScriptInstance* instance, const char* name) {
    if (!instance) return nullptr;
    AIScriptState* state = AIScriptStateFind(instance->currentScript, name);
    if (!state) return nullptr;
    AIScriptState* before = instance->currentState;
    AIScriptEnterState(instance, state);
    return before;
}

// Unlike AIScriptEnterState this leaves the state timer untouched and records no flow note. The
// actions still start again from the first.
void AIScriptStateRestore(AIScriptInstance* instance, AIScriptState* state) {
    if (!instance) return;
    instance->currentState = state;
    instance->currentAction = state ? static_cast<AIScriptAction*>(ZeListFirst(&state->actions)) : nullptr;
    instance->instanceFlags |= AIINST_NEW_ACTION;
}

void AIScriptAssign(AISysLevel*, AICharacter*, AIScriptInstance* instance, AILevelCharacter*, AIScript* script,
                    const char* state) {
    if (!instance) return;
    instance->ownScript = script;
    // The stack and the interrupt refer to records of the script being replaced, so they are
    // emptied before the new script becomes current.
    instance->refDepth = 0;
    for (AIScriptRef*& ref : instance->refStack) ref = nullptr;
    instance->interruptState = nullptr;
    instance->interruptPriority = 0;
    instance->interruptId = 0;
    instance->interruptTime = 0.0f;
    if (!script) {
        instance->currentScript = nullptr;
        instance->pendingState = nullptr;
        instance->currentState = nullptr;
        instance->currentAction = nullptr;
        ParamsCopy(instance, nullptr);
        return;
    }
    // An unknown or null name yields a null state here, which ScriptSwitch turns into the script's
    // first state.
    ScriptSwitch(instance, script, AIScriptStateFind(script, state));
}

void AIScriptRestart(AIScriptInstance* instance) {
    if (instance) AIScriptAssign(nullptr, nullptr, instance, nullptr, instance->ownScript, nullptr);
}

int AIScriptStateIs(const AIScriptInstance* instance, const char* name) {
    return instance && instance->currentState && instance->currentState->name && name &&
           ZeStrICmp(instance->currentState->name, name) == 0;
}

// --- Running ---

AIScriptCondition* AIScriptTestConditions(AISysLevel* level, AICharacter* character, AIScriptInstance* instance,
                                          const ZeList* conditions) {
    if (!conditions) return nullptr;
    // Kept across lines so that a row without evaluate compares the last measured value again. For
    // example, a line measuring 5 followed by a bare "greater than 3" line compares 5 with 3.
    // Before any measurement it is 0.
    float v = 0.0f;
    for (auto* line = static_cast<AIScriptCondition*>(ZeListFirst(conditions)); line;
         line = static_cast<AIScriptCondition*>(ZeListNext(line))) {
        // A line whose condition word has no row always fails, and takes its chain with it.
        bool holds = false;
        if (line->def) {
            if (line->def->evaluate) v = line->def->evaluate(level, instance, character, line->text, line->param);
            // The mask keeps the index within the four parameters whatever the line holds.
            const float w = (line->flags & AICOND_PARAM) && instance ? instance->params[line->paramIndex & 3]
                                                                      : line->value;
            holds = Holds(line->op, v, w);
        }
        if (holds) {
            // A line that holds but is chained only passes the test on to the next, so the chain's
            // last line is returned and its target counts. A list that ends on a chained line
            // therefore fires nothing.
            if (!(line->flags & AICOND_AND)) return line;
            continue;
        }
        // A failed line skips the rest of its chain, up to and including the chain's last line.
        while (line && (line->flags & AICOND_AND)) line = static_cast<AIScriptCondition*>(ZeListNext(line));
        // The chain ran to the end of the list. Without this return the loop's increment would ask
        // for the successor of null.
        if (!line) return nullptr;
    }
    return nullptr;
}

void AIScriptStep(AISysLevel* level, GameObject*, AICharacter* character, AIScriptInstance* instance,
                  float frameTime) {
    if (!instance) return;
    // The timer advances before the state is looked at, so handlers and conditions see the current
    // frame included. A state entered during the step starts again from 0.
    instance->stateTimer += frameTime;
    if (!instance->currentScript) return;

    // A reference whose own lines no longer fire is cut, with every entry above it.
    for (int i = 0; i < instance->refDepth; ++i) {
        const AIScriptRef* ref = instance->refStack[i];
        // The lowest failing entry decides, since the entries above it depend on it. A reference
        // without lines is not cut here and ends only through its Base state.
        if (ref && HasLines(&ref->conditions) &&
            !AIScriptTestConditions(level, character, instance, &ref->conditions)) {
            GoBack(instance, ref, i);
            break;
        }
    }
    // A referenced script back in its Base state has come home.
    if (instance->refDepth > 0 && !instance->pendingState && instance->currentScript &&
        instance->currentState == instance->currentScript->base)
        GoBack(instance, instance->refStack[instance->refDepth - 1], instance->refDepth - 1);

    // The pending state, or the first state of a script that has none current.
    if (instance->pendingState) {
        // Cleared before entering, so the state is entered once and not again on every step.
        AIScriptState* pending = instance->pendingState;
        instance->pendingState = nullptr;
        AIScriptEnterState(instance, pending);
    } else if (!instance->currentState) {
        AIScriptEnterState(instance, FirstState(instance->currentScript));
    }

    // The actions.
    if (!RunActions(level, character, instance, frameTime)) return;

    // Reference scripts.
    if (instance->currentScript && TestRefScripts(level, character, instance)) return;

    // The interrupt.
    const float before = instance->interruptTime;
    // The time keeps falling below zero, so the test looks for the step that crosses it. With 0.05
    // left and a frame of 0.1, it goes from 0.05 to -0.05 and fires; on later steps the earlier
    // value is no longer positive.
    instance->interruptTime -= frameTime;
    if (before > 0.0f && instance->interruptTime <= 0.0f && instance->interruptState) {
        AIScriptState* state = instance->interruptState;
        // The slot is freed before the state is entered, so a later interrupt of any priority can
        // be accepted.
        instance->interruptState = nullptr;
        instance->interruptPriority = 0;
        AIScriptEnterState(instance, state);
        return;
    }

    // The state's IF lines.
    if (!instance->currentState) return;
    // The actions may have changed state, so these are the lines of whatever state is current now.
    // A line that fires without a target changes nothing, yet still hides the lines after it.
    const AIScriptCondition* fired =
        AIScriptTestConditions(level, character, instance, &instance->currentState->conditions);
    if (fired && fired->target) AIScriptEnterState(instance, fired->target);
}

int AIScriptParamIndex(const char* word) {
    if (!word) return -1;
    // Shorter words are rejected here, before word[6] is read, so nothing past the terminator is
    // touched. "PARAM2" gives 2, while "param4" and "param10" give -1.
    for (int n = 0; n < 6; ++n)
        if (!word[n]) return -1;
    if (word[6]) return -1;  // six characters exactly
    char head[6];
    memcpy(head, word, 5);
    head[5] = 0;
    if (ZeStrICmp(head, "param") != 0) return -1;
    return word[5] >= '0' && word[5] <= '3' ? word[5] - '0' : -1;
}

float AIScriptParamValue(AIScriptInstance* instance, const char* text) {
    if (!text) return 0.0f;
    if (!instance) return ZeStrToFloat(text);
    const AIScript* script = instance->currentScript;
    const int index = AIScriptParamIndex(text);
    // The numbered words win over PARAM names and never fall through to the number parser: without
    // a current script they read 0. A word such as "param7" is no index and is tried as a name,
    // then as a number.
    if (index >= 0) return script ? script->params[index].value : 0.0f;
    if (script)
        for (const AIScriptParam& param : script->params)
            if (param.name && ZeStrICmp(param.name, text) == 0) return param.value;
    return ZeStrToFloat(text);
}

int AIScriptParamInt(AIScriptInstance* instance, const char* text) {
    const float value = AIScriptParamValue(instance, text);
    // The bounds are exact floats: -2^31 is in range, 2^31 is the first value that is not.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return 0;
    // Converting an out-of-range float to int is undefined in C++, so this runs only after the
    // test above, which NaN fails too. The fraction is dropped towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<int>(value);
}

int AIScriptSetInterrupt(AIScriptInstance* instance, int priority, int id, const char* state, float time) {
    if (!instance) return 0;
    AIScriptState* target = AIScriptStateFind(instance->currentScript, state);
    if (!target) return 0;
    // Equal priority replaces the pending interrupt: against a pending 5, a new 5 is taken and a 4
    // is refused. Priorities are compared as bytes, so they should stay within 0 to 255.
    if (instance->interruptState && instance->interruptPriority > uint8_t(priority)) return 0;
    instance->interruptPriority = uint8_t(priority);
    instance->interruptId = uint8_t(id);
    instance->interruptState = target;
    instance->interruptTime = time;
    return 1;
}

void AIScriptClearInterrupt(AIScriptInstance* instance, const char* state) {
    if (!instance) return;
    // A null or empty name clears whatever is pending. A real name that does not match leaves the
    // interrupt untouched.
    if (state && *state &&
        !(instance->interruptState && instance->interruptState->name &&
          ZeStrICmp(instance->interruptState->name, state) == 0))
        return;
    instance->interruptState = nullptr;
    instance->interruptPriority = 0;
    instance->interruptTime = 0.0f;
}

// The result points into the level itself, so it must not be used after the level is gone.
AIScriptInstance* AISysLevelInstance(AISysLevel* level) {
    return level ? &level->frameState.levelScript.instance : nullptr;
}
