// Reading AI scripts (see aiscript.h): the lists, the script texts with their grammar, the global list
// and the resolving of parameters and references against a level.
//
// A script is carved piece by piece from the buffer it is given and joins its list only when it was read
// whole: a fault (a line longer than the parser holds, a block open at the end, the buffer running out, a
// file too big or empty) drops that script, puts the cursor back and is reported with the file and line. A
// script whose last line has no line end (a file cut short between blocks) is loaded and reported.
#include <cstdio>
#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefpar.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"

namespace {

// The names the loader reads, in one place.
struct ScriptContent {
    const char* listFile;       // in each script folder
    const char* globalFolder;   // the global scripts' folder
    const char* extension;      // added to a listed word without one
    const char* levelScript;    // the level's own script
};
constexpr ScriptContent kContent = {"script.txt", "ai", ".scp", "level"};

// Paths longer than 255 characters are cut by snprintf and not reported. A listed word stays below
// this size by the static_assert in AIScriptsLoadList, but the folder in front of it counts too.
constexpr int kPathSize = 256;
// Must stay a power of two, because AIScriptBufferAlloc rounds addresses up with a bit mask built
// from it.
constexpr int kAlign = 8;

// Holds only the links. The scripts themselves lie in the block that AIScriptsLoadGlobal carves,
// so the list must be reset before that memory is reused.
ZeList s_global;
// Set at the first load attempt, even one that finds no list, so later calls return at once until
// AIScriptsGlobalReset.
bool s_globalLoaded;

// --- Reading one script ---

enum class Fail { NONE, LINE, OPEN, BUFFER, EMPTY };

// The state of one AIScriptParse call, passed to every reader below. The cursor and the end are
// pointers to the caller's own pointers, so each piece carved here moves the caller's cursor at
// once.
struct Load {
    ZeFPar* parser;
    const char* file;
    uint8_t** cursor;
    uint8_t** end;
    AIScript* script;
    Fail fail;
    int line;  // the last line read
    // Kept apart from the last line read, so that the report names the line at which the first
    // fault was noted.
    int failLine;
};

// Only the first fault counts. When a copy finds no room inside a block, NextLine then returns 0
// and the block's loop ends in Failed(OPEN). That second call changes nothing, so the report still
// blames the buffer.
void Failed(Load& load, Fail fail) {
    if (load.fail == Fail::NONE) {
        load.fail = fail;
        load.failLine = load.line;
    }
}

// Carves a zeroed record and notes a fault when there is no room. The zero bytes stand for empty
// lists, null pointers and cleared flags, and no constructor runs, so a record type must be plain
// data for which all zero is a valid start.
template <typename T>
T* New(Load& load) {
    T* record = static_cast<T*>(AIScriptBufferAlloc(load.cursor, load.end, int(sizeof(T))));
    if (!record) {
        Failed(load, Fail::BUFFER);
        return nullptr;
    }
    memset(record, 0, sizeof(T));
    return record;
}

// Null means either that there was no text or that the buffer ran out. Only the second is a fault,
// so callers store the result unchecked and leave the rest to load.fail.
char* Dup(Load& load, const char* text) {
    if (!text || !*text) return nullptr;
    char* copy = AIScriptStrDup(load.cursor, load.end, text);
    if (!copy) Failed(load, Fail::BUFFER);
    return copy;
}

// The next logical line; 0 at the end or after a fault.
int NextLine(Load& load) {
    // Stops every reading loop after a fault, however deep it was noted, so the readers need not
    // check each copy they make.
    if (load.fail != Fail::NONE) return 0;
    const int length = ZeFParReadLine(load.parser);
    if (length) load.line = load.parser->lineNumber;
    if (load.parser->lineCut) {
        Failed(load, Fail::LINE);
        return 0;
    }
    return length;
}

const char* NextWord(Load& load) {
    return ZeFParGetWord(load.parser) ? ZeFParWord(load.parser) : nullptr;
}

bool Is(const char* word, const char* keyword) { return word && ZeStrICmp(word, keyword) == 0; }

// Operators must match exactly. The flag tells a real "=" from a word that is no operator, since
// both return AICOND_EQUAL; ReadIf uses it to see whether an optional text stands before the
// operator.
int OperatorOf(const char* word, bool* known) {
    static const struct {
        const char* text;
        int op;
    } kOps[] = {{"=", AICOND_EQUAL}, {"==", AICOND_EQUAL}, {"<", AICOND_LESS}, {">", AICOND_GREATER},
                {"!=", AICOND_NOT_EQUAL}};
    for (const auto& row : kOps)
        if (word && strcmp(word, row.text) == 0) {
            *known = true;
            return row.op;
        }
    *known = false;
    return AICOND_EQUAL;
}

// One IF line (the current line, its first word read) into the list.
void ReadIf(Load& load, ZeList* list) {
    const AIConditionDef* def = AIScriptConditionFind(NextWord(load));
    if (!def) return;  // unknown words are ignored
    // Filled on the stack and copied to the buffer at the end, so a line that is dropped half way
    // leaves no record in the list. A text already copied for it keeps its bytes in the buffer.
    AIScriptCondition line{};
    line.def = def;
    const char* word = NextWord(load);
    bool known = false;
    line.op = int8_t(OperatorOf(word, &known));
    // The word after the condition is either the operator or the condition's own text. In "IF X <
    // 5" the "<" is known at once; in "IF X door < 5" the word "door" becomes the text and the
    // operator is read from the word after it. If that one is unknown too, the comparison is for
    // equality.
    if (!known) {
        line.text = Dup(load, word);
        line.op = int8_t(OperatorOf(NextWord(load), &known));
    }
    const char* value = NextWord(load);
    // A value that contains "param" anywhere is taken as a parameter reference, before names are
    // compared. A parameter whose own name contains "param" is therefore not reached by that name.
    if (value && ZeStrIStr(value, "param")) {
        const int index = AIScriptParamIndex(value);
        if (index < 0) {
            ZE_WARNING("AIScriptParse: %s line %d: \"%s\" names no parameter (param0 to param3); the IF line is "
                       "dropped",
                       load.file, load.line, value);
            return;
        }
        line.flags |= AICOND_PARAM;
        line.paramIndex = int8_t(index);
    } else {
        // A value may also be the name given on a PARAM line. The names are compared while
        // reading, so the PARAM line has to come before the IF line; otherwise the word is read as
        // a number. When two parameters share a name, the higher index wins.
        int named = -1;
        for (int i = 0; value && i < AI_SCRIPT_PARAMS; ++i)
            if (load.script->params[i].name && ZeStrICmp(load.script->params[i].name, value) == 0) named = i;
        if (named >= 0) {
            line.flags |= AICOND_PARAM;
            line.paramIndex = int8_t(named);
        } else {
            line.value = ZeStrToFloat(value);
        }
    }
    // One link word is read per line: either "goto" with a state name or "and", not both. The
    // state name is kept as text, because the state may stand further down in the file;
    // ScriptTargetsResolve looks it up later.
    const char* link = NextWord(load);
    if (Is(link, "goto"))
        line.targetName = Dup(load, NextWord(load));
    else if (Is(link, "and"))
        line.flags |= AICOND_AND;
    AIScriptCondition* record = New<AIScriptCondition>(load);
    if (!record) return;
    *record = line;
    ZeListAddTail(list, record);
}

// A CONDITIONS block: the lines up to one whose first word is "}". -> 0 when it stays open.
int ReadConditions(Load& load, ZeList* list) {
    // Lines that start with neither "}" nor IF are passed over, which is also how an opening brace
    // on its own line is skipped.
    while (NextLine(load)) {
        const char* word = NextWord(load);
        if (Is(word, "}")) return 1;
        if (Is(word, "IF")) ReadIf(load, list);
    }
    Failed(load, Fail::OPEN);
    return 0;
}

int ReadActions(Load& load, ZeList* list) {
    while (NextLine(load)) {
        const char* word = NextWord(load);
        if (Is(word, "}")) return 1;
        // A line whose first word is no known action is skipped whole, without a message.
        const AIActionDef* def = AIScriptActionFind(word);
        if (!def) continue;
        // The words are gathered on the stack because their count is unknown until the line ends;
        // an array of just that many pointers is carved afterwards. Each text is copied as it is
        // read, so it lies in the buffer before its action record.
        char* args[AI_SCRIPT_ARGS];
        int count = 0;
        bool dropped = false;
        while (const char* arg = NextWord(load)) {
            if (count < AI_SCRIPT_ARGS)
                args[count++] = Dup(load, arg);
            else
                dropped = true;
        }
        if (dropped)
            ZE_WARNING("AIScriptParse: %s line %d: %s has more than %d words; the rest are dropped", load.file,
                       load.line, def->name, AI_SCRIPT_ARGS);
        AIScriptAction* action = New<AIScriptAction>(load);
        if (!action) return 0;
        action->def = def;
        action->count = count;
        // An action without words keeps the null args and zero count of the zeroed record.
        if (count) {
            action->args = static_cast<char**>(AIScriptBufferAlloc(load.cursor, load.end, int(count * sizeof(char*))));
            if (!action->args) {
                Failed(load, Fail::BUFFER);
                return 0;
            }
            memcpy(action->args, args, size_t(count) * sizeof(char*));
        }
        ZeListAddTail(list, action);
    }
    Failed(load, Fail::OPEN);
    return 0;
}

// A REFERENCESCRIPT block, read word by word up to a word "}".
int ReadRef(Load& load, ZeList* list) {
    static const char* const kKeys[] = {"Script", "ReturnState", "Source", nullptr};
    // Carved before the block is read, since its conditions are linked into it. A reference
    // dropped below for lack of a script name is never added to a list, but its bytes stay used.
    AIScriptRef* ref = New<AIScriptRef>(load);
    if (!ref) return 0;
    bool closed = false;
    while (!closed && NextLine(load)) {
        // Here every word of a line is looked at, so the closing "}" may follow other words, as in
        // "Script=Patrol }". The other blocks accept it only as the first word of a line.
        while (const char* word = NextWord(load)) {
            if (Is(word, "}")) {
                closed = true;
                break;
            }
            if (Is(word, "CONDITIONS")) {
                // ReadConditions takes the "}" that ends the conditions, so the reference needs
                // another one of its own.
                if (!ReadConditions(load, &ref->conditions)) return 0;
                break;  // the rest of that line is not read
            }
            int which = -1;
            // For "ReturnState=Idle" this gives index 1 and the text "Idle". The numbers tested
            // below are positions in kKeys, so the two must change together.
            const char* value = AIScriptArgValue(word, kKeys, &which);
            if (which == 0)
                ref->scriptName = Dup(load, value);
            else if (which == 1)
                ref->returnName = Dup(load, value);
            else if (which == 2)
                ref->source |= (ZeStrIStr(value, "Global") ? uint32_t(AIREF_GLOBAL) : 0u) |
                               (ZeStrIStr(value, "Level") ? uint32_t(AIREF_LEVEL) : 0u);
        }
    }
    if (!closed) {
        Failed(load, Fail::OPEN);
        return 0;
    }
    if (!ref->scriptName) {
        ZE_WARNING("xRefScript - %s line %d: a REFERENCESCRIPT without a script name is dropped", load.file,
                   load.line);
        // Returns 1 because the block was read to its end; only this reference is lost and the
        // script goes on loading.
        return 1;
    }
    // Without a usable Source both places are allowed, and RefsResolve then tries the level before
    // the global list.
    if (!(ref->source & (AIREF_GLOBAL | AIREF_LEVEL))) ref->source = AIREF_GLOBAL | AIREF_LEVEL;
    ZeListAddTail(list, ref);
    return 1;
}

// The lines of a state after its STATE line, up to its "}".
int ReadState(Load& load, AIScriptState* state) {
    while (NextLine(load)) {
        const char* word = NextWord(load);
        if (Is(word, "}")) return 1;
        if (Is(word, "CONDITIONS")) {
            if (!ReadConditions(load, &state->conditions)) return 0;
        } else if (Is(word, "ACTIONS")) {
            if (!ReadActions(load, &state->actions)) return 0;
        } else if (Is(word, "REFERENCESCRIPT")) {
            if (!ReadRef(load, &state->refs)) return 0;
        }
    }
    Failed(load, Fail::OPEN);
    return 0;
}

// Reads the number, the name and the value in that order. "PARAM 2 Speed 1.5" fills params[2] with
// "Speed" and 1.5, so a later "IF X > Speed" stores paramIndex 2 instead of a fixed number. A
// second line with the same number replaces the first.
void ReadParam(Load& load) {
    const char* number = NextWord(load);
    if (!number) return;
    const int n = ZeStrNumber(number);
    if (n < 0 || n >= AI_SCRIPT_PARAMS) return;  // other numbers are ignored
    AIScriptParam& param = load.script->params[n];
    param.name = Dup(load, NextWord(load));
    param.value = ZeStrToFloat(NextWord(load));
}

// Returns nothing, because the outcome is in load.fail: each early return follows a fault already
// noted, and AIScriptParse then drops the script.
void ReadScript(Load& load) {
    while (NextLine(load)) {
        const char* word = NextWord(load);
        if (Is(word, "PARAM")) {
            ReadParam(load);
        } else if (Is(word, "STATE")) {
            AIScriptState* state = New<AIScriptState>(load);
            if (!state) return;
            state->name = Dup(load, NextWord(load));
            // Base goes to the head of the list wherever it stands in the file; the other states
            // keep their file order.
            if (state->name && ZeStrICmp(state->name, "Base") == 0)
                ZeListAddHead(&load.script->states, state);
            else
                ZeListAddTail(&load.script->states, state);
            if (!ReadState(load, state)) return;
        } else if (Is(word, "REFERENCESCRIPT")) {
            if (!ReadRef(load, &load.script->refs)) return;
        }
    }
}

// The IF lines' targets and the Base state, within the script.
void TargetsResolve(AIScript* script, const ZeList* lines) {
    for (auto* line = static_cast<AIScriptCondition*>(ZeListFirst(lines)); line;
         line = static_cast<AIScriptCondition*>(ZeListNext(line)))
        line->target = AIScriptStateFind(script, line->targetName);
}

// Runs only once the whole script is read, so that a goto may name a later state. The conditions
// of a reference are resolved here too: their targets are states of the script that holds the
// reference, not of the script it refers to.
void ScriptTargetsResolve(AIScript* script) {
    script->base = AIScriptStateFind(script, "Base");
    for (auto* state = static_cast<AIScriptState*>(ZeListFirst(&script->states)); state;
         state = static_cast<AIScriptState*>(ZeListNext(state))) {
        TargetsResolve(script, &state->conditions);
        for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(&state->refs)); ref;
             ref = static_cast<AIScriptRef*>(ZeListNext(ref)))
            TargetsResolve(script, &ref->conditions);
    }
    for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(&script->refs)); ref;
         ref = static_cast<AIScriptRef*>(ZeListNext(ref)))
        TargetsResolve(script, &ref->conditions);
}

// --- Lists and files ---

// The file layer's reader: the whole file into a heap block kept until the next read.
struct FileReader {
    // Owned here and freed by the next Read or the destructor, so a text handed out must not be
    // used after either.
    char* bytes = nullptr;
    ~FileReader() {
        if (bytes) ZE_FREE(bytes);
    }
    // Returns 0 only when the file can't be opened. A file that is too big or can't be read gives
    // 1 with a null text and its size, so that the caller can tell it from a missing one. An empty
    // file gives an empty text, which lets AIScriptParse report it as empty.
    static int Read(void* user, const char* name, const char** text, int* size) {
        auto* self = static_cast<FileReader*>(user);
        if (self->bytes) ZE_FREE(self->bytes);
        self->bytes = nullptr;
        const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
        if (!file) return 0;
        const int length = ZeFileSize(file);
        *size = length;
        *text = length == 0 ? "" : nullptr;
        if (length > 0 && length <= AI_SCRIPT_FILE_MAX) {
            self->bytes = static_cast<char*>(ZE_ALLOC(length));
            if (self->bytes && ZeFileRead(file, self->bytes, length) == length) *text = self->bytes;
        }
        ZeFileClose(file);
        // A file that is too big is not reported here, because the callers compare the size
        // themselves and name the limit.
        if (!*text && length > 0 && length <= AI_SCRIPT_FILE_MAX) ZE_ERROR("AIScriptsLoad: cannot read %s", name);
        return 1;
    }
};

// The script's name from a listed word: its file name without the extension.
void NameOf(const char* word, char* name, int size) {
    // Keeps what follows the last slash, up to the first dot: "guards\patrol.scp" becomes
    // "patrol", and "patrol.v2.scp" also becomes "patrol". References and look-ups use this short
    // name.
    const char* start = word;
    for (const char* c = word; *c; ++c)
        if (*c == '\\' || *c == '/') start = c + 1;
    int length = 0;
    while (start[length] && start[length] != '.' && length < size - 1) {
        name[length] = start[length];
        ++length;
    }
    name[length] = 0;
}

// A dot counts only in the last part of the path. "v1.2\idle" has no extension and gets ".scp"
// added, while "idle.txt" is used as it stands.
bool HasExtension(const char* word) {
    const char* dot = strrchr(word, '.');
    return dot && !strchr(dot, '\\') && !strchr(dot, '/');
}

}  // namespace

// Rounds the cursor up to a multiple of 8, hands out that address and moves the cursor past the
// piece. From 0x1003 a request for 5 bytes returns 0x1008 and leaves 0x100D, so the next piece
// starts at 0x1010. On failure the cursor doesn't move. Nothing is freed singly; a caller takes
// pieces back by restoring an earlier cursor.
void* AIScriptBufferAlloc(uint8_t** cursor, uint8_t** end, int size) {
    if (!cursor || !*cursor || !end || !*end) {
        ZE_ERROR("AIScriptBufferAlloc: No buffer!!!!!");
        return nullptr;
    }
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + kAlign - 1) & ~uintptr_t(kAlign - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    // Compares the size with the room left instead of adding it to the address, so a huge size
    // can't wrap around. The test of at against limit comes first, because rounding up may already
    // have passed the end.
    if (size < 0 || at > limit || limit - at < uintptr_t(size)) {
        ZE_ERROR("AIScriptBufferAlloc: Buffer not big enough!!!!!!!!!!!!");
        return nullptr;
    }
    *cursor = reinterpret_cast<uint8_t*>(at + uintptr_t(size));
    return reinterpret_cast<void*>(at);
}

// Empty text takes no room and gives null, the same result as a full buffer, so a caller that must
// tell them apart checks the text first, as Dup does.
char* AIScriptStrDup(uint8_t** cursor, uint8_t** end, const char* text) {
    if (!text || !*text) return nullptr;
    const int size = ZeStrLen(text) + 1;
    char* copy = static_cast<char*>(AIScriptBufferAlloc(cursor, end, size));
    if (copy) memcpy(copy, text, size_t(size));
    return copy;
}

AIScript* AIScriptParse(ZeList* list, const char* name, const char* file, const char* text, int size,
                        uint8_t** cursor, uint8_t** end) {
    if (!file) file = name ? name : "?";
    if (!list || !text || size < 0) return nullptr;
    if (size > AI_SCRIPT_FILE_MAX) {
        ZE_ERROR("AIScriptParse: %s is %d bytes, more than %d; the script is not loaded", file, size,
                 AI_SCRIPT_FILE_MAX);
        return nullptr;
    }
    // Everything the script needs is carved after this point, so putting this value back gives up
    // the whole script in one step.
    uint8_t* const saved = cursor ? *cursor : nullptr;
    Load load{};
    load.file = file;
    load.cursor = cursor;
    load.end = end;
    load.parser = ZeFParOpenMemory(text, size);
    if (!load.parser) {
        ZE_ERROR("AIScriptParse: no text parser for %s; the script is not loaded", file);
        return nullptr;
    }
    load.script = New<AIScript>(load);
    if (load.script) {
        load.script->name = Dup(load, name);
        if (load.fail == Fail::NONE) ReadScript(load);
    }
    // Read before the parser is closed, since it is a field of the parser.
    const bool endCut = load.parser->endCut;
    ZeFParClose(load.parser);
    // An emptied file: nothing a character could run.
    if (load.fail == Fail::NONE && load.line == 0) Failed(load, Fail::EMPTY);
    if (load.fail != Fail::NONE) {
        // Indexed by the value of Fail, so the texts must stay in the order of that enum.
        static const char* const kWhy[] = {"", "is longer than the parser holds", "ends inside an open block",
                                           "does not fit in the script buffer", "holds no line (the file is empty)"};
        ZE_ERROR("AIScriptParse: %s line %d %s; the script is not loaded", file, load.failLine,
                 kWhy[int(load.fail)]);
        // Nothing points into the returned bytes: the script joins the list only at the very end,
        // and its states and references are linked only to the script itself.
        if (cursor) *cursor = saved;
        return nullptr;
    }
    if (endCut)
        ZE_WARNING("AIScriptParse: %s ends inside line %d (no line end follows it): the file looks cut short", file,
                   load.line);
    ScriptTargetsResolve(load.script);
    ZeListAddTail(list, load.script);
    return load.script;
}

// Works in two passes: first it copies the listed words to a heap table, then it reads and parses
// the scripts one by one. A script that fails is reported and skipped, so the result may be lower
// than the number of words.
int AIScriptsLoadList(ZeList* list, const char* folder, const char* listName, const char* text, int size,
                      const AIScriptSource* source, uint8_t** cursor, uint8_t** end) {
    if (!list || !text || size < 0) return 0;
    if (size > AI_SCRIPT_FILE_MAX) {
        ZE_ERROR("AIScriptsLoad: %s is %d bytes, more than %d; no script of it is loaded", listName, size,
                 AI_SCRIPT_FILE_MAX);
        return 0;
    }
    // The words first, so that one parser at a time is open.
    static_assert(AI_SCRIPT_NAME_MAX < kPathSize, "a listed word fits a path");
    // Each row holds one word and its end byte. The table is needed only during this call and is
    // freed before the return.
    char (*words)[AI_SCRIPT_NAME_MAX + 1] =
        static_cast<char (*)[AI_SCRIPT_NAME_MAX + 1]>(ZE_ALLOC(AI_SCRIPT_LIST_MAX * (AI_SCRIPT_NAME_MAX + 1)));
    if (!words) return 0;
    int count = 0;
    if (ZeFPar* parser = ZeFParOpenMemory(text, size)) {
        bool full = false;
        while (!full && ZeFParReadLine(parser)) {
            if (parser->lineCut) {
                ZE_ERROR("AIScriptsLoad: %s line %d is longer than the parser holds; the list's rest is not read",
                         listName, parser->lineNumber);
                break;
            }
            while (ZeFParGetWord(parser)) {
                const char* word = ZeFParWord(parser);
                // Checked before the copy, so that a long name is refused rather than cut to a
                // name that could belong to another script.
                if (ZeStrLen(word) > AI_SCRIPT_NAME_MAX) {
                    ZE_ERROR("AIScriptsLoad: %s line %d: the name \"%.32s...\" is longer than %d characters; it is "
                             "not loaded",
                             listName, parser->lineNumber, word, AI_SCRIPT_NAME_MAX);
                    continue;
                }
                // Tested when a further word turns up, so a list of exactly AI_SCRIPT_LIST_MAX
                // names is read without a message.
                if (count == AI_SCRIPT_LIST_MAX) {
                    ZE_ERROR("AIScriptsLoad: %s line %d: more than %d scripts; the list's rest is not loaded",
                             listName, parser->lineNumber, AI_SCRIPT_LIST_MAX);
                    full = true;
                    break;
                }
                ZeStrNCpy(words[count++], word, AI_SCRIPT_NAME_MAX);
            }
        }
        ZeFParClose(parser);
    } else {
        ZE_ERROR("AIScriptsLoad: no text parser for %s", listName);
    }
    // Declared outside the loop because one reader serves all the scripts. Each text has to last
    // only until it is parsed, as the parsed script keeps its own copies of the words it needs.
    FileReader files;
    const AIScriptSource fileSource = {FileReader::Read, &files};
    if (!source) source = &fileSource;
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        char path[kPathSize];
        char name[AI_SCRIPT_NAME_MAX + 1];
        NameOf(words[i], name, int(sizeof name));
        // With the folder "ai" and the word "idle" the path is "ai\idle.scp".
        snprintf(path, sizeof path, "%s\\%s%s", folder ? folder : "", words[i],
                 HasExtension(words[i]) ? "" : kContent.extension);
        const char* script = nullptr;
        int length = 0;
        if (!source->read(source->user, path, &script, &length)) {
            ZE_ERROR("AIScriptsLoad: %s names %s, which is missing", listName, path);
            continue;
        }
        if (length > AI_SCRIPT_FILE_MAX) {
            ZE_ERROR("AIScriptParse: %s is %d bytes, more than %d; the script is not loaded", path, length,
                     AI_SCRIPT_FILE_MAX);
            continue;
        }
        // A null text means that the source found the file but could not deliver it. The name is a
        // local array, which is fine because AIScriptParse copies it into the buffer.
        if (script && AIScriptParse(list, name, path, script, length, cursor, end)) ++loaded;
    }
    ZE_FREE(words);
    return loaded;
}

void AIScriptsLoadLevel(AISysLevel* level, const char* folder, uint8_t** cursor, uint8_t** end) {
    if (!level || !folder) return;
    char listName[kPathSize];
    snprintf(listName, sizeof listName, "%s\\%s", folder, kContent.listFile);
    // A reader of its own for the list: AIScriptsLoadList reads the scripts through a second one,
    // so the list's text is not freed while it is in use.
    FileReader list;
    const char* text = nullptr;
    int size = 0;
    if (!FileReader::Read(&list, listName, &text, &size)) {
        ZE_TRACE("AIScriptsLoadLevel: no %s; the level has no scripts", listName);
        return;
    }
    if (size > AI_SCRIPT_FILE_MAX) {
        ZE_ERROR("AIScriptsLoad: %s is %d bytes, more than %d; no script of it is loaded", listName, size,
                 AI_SCRIPT_FILE_MAX);
        return;
    }
    if (text) AIScriptsLoadList(&level->scripts, folder, listName, text, size, nullptr, cursor, end);
}

int AIScriptsLoadGlobal(uint8_t** cursor, uint8_t* end) {
    if (s_globalLoaded) return 0;
    // Set before anything can fail, so a missing list or lack of room is reported once and not
    // tried again at each call.
    s_globalLoaded = true;
    char listName[kPathSize];
    snprintf(listName, sizeof listName, "%s\\%s", kContent.globalFolder, kContent.listFile);
    if (!ZeFileExists(listName)) {
        ZE_TRACE("AIScriptsLoadGlobal: no %s; there are no global scripts", listName);
        return 0;
    }
    // Carved only after the list file is known to exist, so a game without global scripts spends
    // no memory on them. The caller's cursor moves past the whole block at once.
    uint8_t* start = static_cast<uint8_t*>(ZeCarve(cursor, end, AI_SCRIPT_GLOBAL_SIZE, kAlign));
    if (!start) {
        ZE_ERROR("AIScriptsLoadGlobal: no room for the %d bytes of the global scripts", AI_SCRIPT_GLOBAL_SIZE);
        return 0;
    }
    // The loader moves these local pointers within the block, so the caller's cursor doesn't
    // depend on how much the scripts really use.
    uint8_t* at = start;
    uint8_t* stop = start + AI_SCRIPT_GLOBAL_SIZE;
    FileReader list;
    const char* text = nullptr;
    int size = 0;
    if (!FileReader::Read(&list, listName, &text, &size) || !text) return 0;
    return AIScriptsLoadList(&s_global, kContent.globalFolder, listName, text, size, nullptr, &at, &stop);
}

// Forgets the scripts without freeing them, since they lie in carved memory. Pointers to global
// scripts kept elsewhere, such as the references of level scripts, must not be used once that
// memory is given up.
void AIScriptsGlobalReset() {
    s_global = ZeList{};
    s_globalLoaded = false;
}

ZeList* AIScriptsGlobal() { return &s_global; }

// --- Resolving against a level ---

namespace {

// Turns each line's text into the number its condition works with, for the given level. The text
// is kept, so the same line can be resolved again for another level; a condition without a parse
// function gets 0.
void ParamsResolve(AISysLevel* level, const ZeList* lines) {
    for (auto* line = static_cast<AIScriptCondition*>(ZeListFirst(lines)); line;
         line = static_cast<AIScriptCondition*>(ZeListNext(line)))
        line->param = line->def && line->def->parse ? line->def->parse(level, line->text) : 0;
}

// The first match wins, so of two scripts with the same name in one list the one loaded earlier is
// found. Scripts without a name are passed over.
AIScript* FindIn(const ZeList* list, const char* name) {
    for (auto* script = static_cast<AIScript*>(ZeListFirst(list)); script;
         script = static_cast<AIScript*>(ZeListNext(script)))
        if (script->name && ZeStrICmp(script->name, name) == 0) return script;
    return nullptr;
}

// A reference's script by its source; its own script or an unknown one leaves it unused (null), so that a
// global script resolved against another level later may use it again.
void RefsResolve(AISysLevel* level, AIScript* script, const ZeList* refs) {
    for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(refs)); ref;
         ref = static_cast<AIScriptRef*>(ZeListNext(ref))) {
        AIScript* target = nullptr;
        // The level comes first, so its script hides a global one of the same name when the
        // reference allows both.
        if ((ref->source & AIREF_LEVEL) && level) target = FindIn(&level->scripts, ref->scriptName);
        if (!target && (ref->source & AIREF_GLOBAL)) target = FindIn(&s_global, ref->scriptName);
        if (target == script) target = nullptr;
        ref->script = target;
        // The return state belongs to the script that holds the reference, since that is where
        // control comes back to; it is not looked up in the target.
        ref->returnState = target ? AIScriptStateFind(script, ref->returnName) : nullptr;
        ParamsResolve(level, &ref->conditions);
    }
}

void ListResolve(AISysLevel* level, const ZeList* list) {
    for (auto* script = static_cast<AIScript*>(ZeListFirst(list)); script;
         script = static_cast<AIScript*>(ZeListNext(script))) {
        for (auto* state = static_cast<AIScriptState*>(ZeListFirst(&script->states)); state;
             state = static_cast<AIScriptState*>(ZeListNext(state)))
            ParamsResolve(level, &state->conditions);
        script->base = AIScriptStateFind(script, "Base");
        RefsResolve(level, script, &script->refs);
        for (auto* state = static_cast<AIScriptState*>(ZeListFirst(&script->states)); state;
             state = static_cast<AIScriptState*>(ZeListNext(state)))
            RefsResolve(level, script, &state->refs);
    }
}

}  // namespace

// Call it after both lists are loaded, because references are matched against the scripts present
// now. The global scripts are resolved again at each call, which replaces the results of the
// previous level. With a null level only they are handled, and their references find only global
// scripts.
void AIScriptsResolveParams(AISysLevel* level) {
    if (level) ListResolve(level, &level->scripts);
    ListResolve(level, &s_global);
}

// Prefers the level's script to a global one of the same name, in the same order as references do.
AIScript* AIScriptFind(AISysLevel* level, const char* name) {
    if (!name) return nullptr;
    AIScript* script = level ? FindIn(&level->scripts, name) : nullptr;
    return script ? script : FindIn(&s_global, name);
}

// Looks only in the level's list, so a global script called "level" is never taken for the level's
// own.
AIScript* AIScriptLevelOwn(AISysLevel* level) {
    return level ? FindIn(&level->scripts, kContent.levelScript) : nullptr;
}
