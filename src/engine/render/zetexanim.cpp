// Texture-animation scripts: the assembler, program files, sets and instances, the registered lists
// and the interpreter.
#include "engine/render/zetexanim.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefpar.h"
#include "engine/core/zemem.h"
#include "engine/core/zepool.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/render/zemtl.h"

namespace {

// The pool lock hooks guard the program list, the global labels and the registrations.
struct ListLock {
    // The constructor takes the hook and the destructor releases it on every return path.
    // ZeTexAnimUpdate holds it while sets run, and an xref met in such a run takes it again in
    // ZeTexAnimFindExport, so the hooks have to allow nested calls on one thread.
    ListLock() { ZePoolLockHook(); }
    ~ListLock() { ZePoolUnlockHook(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

// A program counts its code words in a signed 16-bit field, so 32,767 is the longest code; the
// largest program file is therefore the header plus 65,534 bytes.
enum { kMaxCodeWords = 32767, kMaxFileBytes = ZE_TEXANIM_PROGRAM_SIZE + 2 * kMaxCodeWords };

// An assembled label is referred to by its index in its table. For local labels the position is a
// code index that FixUp puts into the jumps; global labels keep -1 here, since their positions are
// stored in the exporting programs.
struct Label {
    char name[ZE_TEXANIM_LABEL_NAME + 1];
    int position;  // -1 while not defined
};

// Programs store indices into this table in their exports and xref operands, so an entry must keep
// its index for as long as such programs are in use.
Label s_global[ZE_TEXANIM_GLOBAL_LABELS];
int s_globalCount;
// Head of the linked programs, newest first; searches by name or by export therefore meet the most
// recently linked match first.
ZeTexAnimProgram* s_programs;

// A node sits either in the free list, chained through next alone, or in the registered list,
// where prev allows removal from the middle. The list pointer is borrowed: the registration does
// not own the sets.
struct Node {
    ZeTexAnimSet* list;
    Node* next;
    Node* prev;
};
Node s_nodes[ZE_TEXANIM_NODES];
Node* s_freeNodes;
Node* s_registered;
bool s_nodesReady;

// A program runs when its own mask shares at least one bit with this one. A new program has mask
// 1, so the starting value of 0xFFFF lets it run.
uint32_t s_scriptMask = 0xFFFF;
// The event edges of the current update, one bit per event 0 to 31. ZeTexAnimStep clears both
// words after the lists have run, so an edge is acted on in one update.
uint32_t s_onBits;
uint32_t s_offBits;
// Time since the last update in units of 1/4,096 second, the unit of the waits and rates in the
// code.
int s_elapsed;
int s_lastTrigger;
float s_clockFrames;

// Instruction lengths in words by opcode; 0 for no instruction.
int InstructionLength(int op) {
    switch (op) {
        case ZE_TEXANIM_TEX: return 2;
        case ZE_TEXANIM_TEXADJ: return 4;
        case ZE_TEXANIM_WAIT: return 3;
        case ZE_TEXANIM_RATE: return 3;
        case ZE_TEXANIM_GOTO: return 2;
        case ZE_TEXANIM_GOSUB: return 2;
        case ZE_TEXANIM_BTEX: return 4;
        case ZE_TEXANIM_RET: return 1;
        case ZE_TEXANIM_REPEAT: return 3;
        case ZE_TEXANIM_REPEND: return 1;
        case ZE_TEXANIM_UNTILTEX: return 3;
        case ZE_TEXANIM_END: return 1;
        case ZE_TEXANIM_XREF: return 2;
        default: return 0;
    }
}

// Clears the whole field first, so a short name is padded with zeros and a null source gives an
// empty name. A source of size characters or more fills the field without a terminator, which is
// why names are read back through NameOf.
void CopyName(char* to, const char* from, int size) {
    memset(to, 0, size);
    for (int i = 0; from && from[i] && i < size; ++i) to[i] = from[i];
}

// A program's name as text (a name of 32 characters has no terminator in the record).
void NameOf(const ZeTexAnimProgram* program, char (&out)[ZE_TEXANIM_NAME_SIZE + 1]) {
    memcpy(out, program->name, ZE_TEXANIM_NAME_SIZE);
    out[ZE_TEXANIM_NAME_SIZE] = 0;
}

// Clears the given bytes, which also sets the list links to null. Entry points start at -1 because
// 0 is a valid code position, and bit 0 of the flags records that ZeTexAnimProgramFree has to
// release the block.
void InitHeader(ZeTexAnimProgram* program, int bytes, bool heap, const char* name) {
    memset(static_cast<void*>(program), 0, bytes);
    for (int i = 0; i < ZE_TEXANIM_EVENTS; ++i) program->onEntry[i] = program->offEntry[i] = -1;
    program->scriptMask = 1;
    program->flags = heap ? 1 : 0;
    CopyName(program->name, name, ZE_TEXANIM_NAME_SIZE);
}

// Puts the program at the head of the list. Callers link a program after its checks have passed,
// so a failed assembly or a rejected image is not found by a search.
void LinkProgram(ZeTexAnimProgram* program) {
    ListLock lock;
    program->prev = nullptr;
    program->next = s_programs;
    if (s_programs) s_programs->prev = program;
    s_programs = program;
}

// Takes bytes from the cursor (rounded up to 4) or engine memory; *heap says which. Null after a report
// when the cursor would pass end.
void* TakeBytes(uint8_t** cursor, uint8_t* end, int bytes, bool* heap, const char* what) {
    *heap = cursor == nullptr;
    if (!cursor) return ZE_ALLOC(bytes);
    if (!end) {
        ZE_ERROR("%s - a buffer cursor without an end", what);
        return nullptr;
    }
    return ZeCarve(cursor, end, bytes, 4);
}

// Returns the index of the label, adding it when it is new, or -1 when the table is full. The word
// is cut to the table's name size before the comparison, and case is ignored, so "Loop" and "loop"
// are one label. The search comes before the capacity test, so known names still resolve in a full
// table.
int LookUpLabel(Label* table, int* count, int capacity, const char* word, const char* fullError) {
    char name[ZE_TEXANIM_LABEL_NAME + 1];
    ZeStrNCpy(name, word, ZE_TEXANIM_LABEL_NAME);
    for (int i = 0; i < *count; ++i)
        if (ZeStrICmp(table[i].name, name) == 0) return i;
    if (*count >= capacity) {
        ZE_ERROR("%s", fullError);
        return -1;
    }
    memcpy(table[*count].name, name, sizeof name);
    table[*count].position = -1;
    return (*count)++;
}

// The lock covers search and insertion together; otherwise two assemblies running at once could
// give one name two numbers or one number to two names.
int GlobalLabel(const char* word) {
    ListLock lock;
    return LookUpLabel(s_global, &s_globalCount, ZE_TEXANIM_GLOBAL_LABELS, word,
                       "Tex Anim Assembler Fatal Error: too many global labels");
}

// --- The assembler ---

struct Assembly {
    // The state of one assembly run. Local labels live here and end with it, while failed stays
    // set once raised, stops the reading loop and makes the result null.
    const char* name;
    ZeTexAnimProgram* program;
    int capacityWords;
    Label local[ZE_TEXANIM_LOCAL_LABELS];
    int localCount;
    int line;
    bool failed;
};

void Overflow(Assembly& a) {
    ZE_ERROR("TexAnimBuffer overflow while reading %s - you're gonna need a bigger buffer!", a.name);
    a.failed = true;
}

// Clamps instead of letting the cast wrap: 40000 is kept as 32767, where a plain cast would turn
// it into -25536. A value that was clamped here already passes a second time without another
// warning.
int16_t CodeWord(Assembly& a, int value) {
    if (value < -32768 || value > 32767) {
        ZE_WARNING("Tex Anim Assembler - %d at line %d of %s does not fit a code word; %d is kept", value, a.line,
                   a.name, value < 0 ? -32768 : 32767);
        value = value < 0 ? -32768 : 32767;
    }
    return static_cast<int16_t>(value);
}

// Appends an instruction when all its words fit: nothing is written past the output's end.
void Emit(Assembly& a, std::initializer_list<int> words) {
    if (a.failed) return;
    const int length = a.program->codeLength;
    // The whole instruction is tested before its first word is written. With 10 words in use and
    // room for 12, a three-word wait makes 13 and fails the assembly, leaving the 10 words as they
    // were.
    if (length + static_cast<int>(words.size()) > a.capacityWords) {
        Overflow(a);
        return;
    }
    int16_t* code = a.program->code;
    int at = length;
    for (int word : words) code[at++] = CodeWord(a, word);
    a.program->codeLength = static_cast<int16_t>(at);
}

int LocalLabel(Assembly& a, const char* word) {
    return LookUpLabel(a.local, &a.localCount, ZE_TEXANIM_LOCAL_LABELS, word,
                       "Tex Anim Assembler Fatal Error: too many labels");
}

// Records the current end of the code as the label's position and emits nothing. A label defined
// twice keeps the later position, also for jumps written before it, because jumps are resolved
// after the last line has been read.
void DefineLocal(Assembly& a, const char* word) {
    const int label = LocalLabel(a, word);
    if (label >= 0) a.local[label].position = a.program->codeLength;
}

// Frames of 1/60 second in units of 1/4,096 second.
int Ticks(Assembly& a, int frames) {
    // One frame gives 68.27 and is cut to 68; 60 frames give 4,096. From 480 frames on the result
    // no longer fits 16 bits.
    const float ticks = static_cast<float>(frames) * 0.016666668f * 4096.0f;
    // A value past either limit is passed on as one step outside the range, so CodeWord prints its
    // warning and clamps it. This also avoids converting a float too large for an int, which is
    // undefined.
    return CodeWord(a, ticks >= 32767.0f ? 32768 : ticks <= -32768.0f ? -32769 : static_cast<int>(ticks));
}

// Reads a comparison and returns the code that ConditionHolds decodes at run time. These numbers
// are stored in programs and program files, so the two functions have to change together. An
// unknown word fails the assembly; the 0 returned with it is not used in a finished program.
int Condition(Assembly& a, ZeFPar* parser) {
    ZeFParGetWord(parser);
    const char* word = ZeFParWord(parser);
    if (!strcmp(word, "=")) return 0;
    if (!strcmp(word, "<")) return 1;
    if (!strcmp(word, ">")) return 2;
    if (!strcmp(word, "<=")) return 3;
    if (!strcmp(word, ">=")) return 4;
    if (!strcmp(word, "<>") || word[0] == '!') return 5;
    ZE_ERROR("unknown condition '%s' at line %d", word, a.line);
    a.failed = true;
    return 0;
}

// Returns the event number, or -1 for one outside the 32 bits of the event masks. A refused event
// does not fail the assembly: the handler skips the entry point, and the instructions after it
// simply continue the code before them.
int Event(Assembly& a, ZeFPar* parser) {
    const int event = ZeFParGetInt(parser);
    if (event < 0 || event >= ZE_TEXANIM_EVENTS) {
        ZE_ERROR("Tex Anim Assembler - event %d at line %d of %s is outside 0 to 31; it is refused", event, a.line,
                 a.name);
        return -1;
    }
    return event;
}

const char* NextWord(ZeFPar* parser) {
    ZeFParGetWord(parser);
    return ZeFParWord(parser);
}

using Handler = void (*)(Assembly& a, ZeFPar* parser);
// Ties a script word to the function that reads its operands from the parser and emits code or
// sets header fields.
struct Keyword {
    const char* name;
    Handler handler;
};

const Keyword kKeywords[] = {
    {"scriptmask", [](Assembly& a, ZeFPar* p) { a.program->scriptMask = static_cast<uint16_t>(ZeFParGetInt(p)); }},
    {"tex",
     [](Assembly& a, ZeFPar* p) {
         Emit(a, {ZE_TEXANIM_TEX, ZeFParGetInt(p)});
     }},
    {"texadj",
     [](Assembly& a, ZeFPar* p) {
         // Declarators are evaluated from left to right, so the operands are read in script order.
         // The reads must stay in this order, because each one advances the parser.
         const int step = ZeFParGetInt(p), low = ZeFParGetInt(p), high = ZeFParGetInt(p);
         Emit(a, {ZE_TEXANIM_TEXADJ, step, low, high});
     }},
    {"wait",
     [](Assembly& a, ZeFPar* p) {
         const int time = Ticks(a, ZeFParGetInt(p)), range = Ticks(a, ZeFParGetInt(p));
         Emit(a, {ZE_TEXANIM_WAIT, time, range});
     }},
    {"rate",
     [](Assembly& a, ZeFPar* p) {
         const int time = Ticks(a, ZeFParGetInt(p)), range = Ticks(a, ZeFParGetInt(p));
         Emit(a, {ZE_TEXANIM_RATE, time, range});
     }},
    {"on",
     [](Assembly& a, ZeFPar* p) {
         const int event = Event(a, p);
         if (event < 0) return;
         // The handler starts at the next instruction to be emitted, and nothing is emitted here.
         // Code above therefore runs on into the handler unless it ends with something like end,
         // goto or ret.
         a.program->onEntry[event] = a.program->codeLength;
         a.program->onMask |= 1u << event;
     }},
    {"off",
     [](Assembly& a, ZeFPar* p) {
         const int event = Event(a, p);
         if (event < 0) return;
         a.program->offEntry[event] = a.program->codeLength;
         a.program->offMask |= 1u << event;
     }},
    {"label", [](Assembly& a, ZeFPar* p) { DefineLocal(a, NextWord(p)); }},
    {"goto",
     [](Assembly& a, ZeFPar* p) {
         // The operand is the label's number for now, which lets a jump name a label that is
         // defined further down. FixUp replaces the number with the position.
         Emit(a, {ZE_TEXANIM_GOTO, LocalLabel(a, NextWord(p))});
     }},
    {"btex",
     [](Assembly& a, ZeFPar* p) {
         const int condition = Condition(a, p), value = ZeFParGetInt(p);
         Emit(a, {ZE_TEXANIM_BTEX, condition, value, LocalLabel(a, NextWord(p))});
     }},
    {"gosub",
     [](Assembly& a, ZeFPar* p) {
         Emit(a, {ZE_TEXANIM_GOSUB, LocalLabel(a, NextWord(p))});
     }},
    {"ret", [](Assembly& a, ZeFPar*) { Emit(a, {ZE_TEXANIM_RET}); }},
    {"repeat",
     [](Assembly& a, ZeFPar* p) {
         // A count of 0 is stored as -1, which the interpreter treats as endless. A count of 2
         // runs the body three times: once on the way in and once for each of the two jumps back
         // at repend.
         const int count = ZeFParGetInt(p), range = ZeFParGetInt(p);
         Emit(a, {ZE_TEXANIM_REPEAT, count == 0 ? -1 : count, range});
     }},
    {"repend", [](Assembly& a, ZeFPar*) { Emit(a, {ZE_TEXANIM_REPEND}); }},
    {"untiltex",
     [](Assembly& a, ZeFPar* p) {
         const int condition = Condition(a, p), value = ZeFParGetInt(p);
         Emit(a, {ZE_TEXANIM_UNTILTEX, condition, value});
     }},
    {"end", [](Assembly& a, ZeFPar*) { Emit(a, {ZE_TEXANIM_END}); }},
    {"scriptname", [](Assembly& a, ZeFPar* p) { CopyName(a.program->name, NextWord(p), ZE_TEXANIM_NAME_SIZE); }},
    {"xdef",
     [](Assembly& a, ZeFPar* p) {
         const char* word = NextWord(p);
         // An export gets a number in the global table and no local label, so a goto to the same
         // place inside this program needs a label of its own. A refused xdef is reported and
         // skipped without failing the assembly.
         const int label = GlobalLabel(word);
         if (label < 0) return;
         ZeTexAnimProgram* program = a.program;
         if (program->exportCount >= ZE_TEXANIM_EXPORTS) {
             ZE_ERROR("Tex Anim Assembler - %s exports %d labels; xdef %s at line %d is refused", a.name,
                      ZE_TEXANIM_EXPORTS, word, a.line);
             return;
         }
         program->exportLabel[program->exportCount] = static_cast<int16_t>(label);
         program->exportPosition[program->exportCount] = program->codeLength;
         ++program->exportCount;
     }},
    {"xref",
     [](Assembly& a, ZeFPar* p) {
         const char* word = NextWord(p);
         const int label = GlobalLabel(word);
         // Unlike a refused xdef this fails the assembly, since the instruction would have no
         // usable target.
         if (label < 0) {
             ZE_ERROR("Tex Anim Assembler - xref %s at line %d of %s names a refused label", word, a.line, a.name);
             a.failed = true;
             return;
         }
         // The operand stays a global number and FixUp leaves it alone. The exporter is looked up
         // each time the instruction runs, so it may be assembled or loaded after this program.
         Emit(a, {ZE_TEXANIM_XREF, label});
     }},
};

// Local label numbers become positions; an undefined or refused label fails the assembly.
bool FixUp(Assembly& a) {
    // Walks from instruction to instruction by length, so an operand that happens to equal an
    // opcode is not taken for one. This relies on Emit having written complete instructions with
    // known opcodes, as a length of 0 would stop the walk from advancing.
    ZeTexAnimProgram* program = a.program;
    for (int at = 0; at < program->codeLength;) {
        const int op = program->code[at];
        const int length = InstructionLength(op);
        // Index of the label word within the instruction: 1 for goto and gosub, 3 for btex, whose
        // condition and value come first; 0 means there is no local label to resolve.
        const int operand = op == ZE_TEXANIM_GOTO || op == ZE_TEXANIM_GOSUB ? 1 : op == ZE_TEXANIM_BTEX ? 3 : 0;
        if (operand) {
            const int label = program->code[at + operand];
            if (label < 0) {
                ZE_ERROR("Tex Anim Assembler - %s jumps at %d to a label that was refused", a.name, at);
                return false;
            }
            if (a.local[label].position < 0) {
                ZE_ERROR("Tex Anim Assembler - label '%s' is used in %s but not defined", a.local[label].name, a.name);
                return false;
            }
            program->code[at + operand] = static_cast<int16_t>(a.local[label].position);
        }
        at += length;
    }
    return true;
}

// Builds the header and code in place, line by line, then resolves the labels and links the
// program. Without a cursor the output is a block of fixed size, so a longer script needs a
// caller's buffer. On failure the block is freed, or the cursor stays where it was.
ZeTexAnimProgram* AssembleParser(ZeFPar* parser, const char* name, uint8_t** cursor, uint8_t* end) {
    Assembly a{};
    a.name = name;
    // The output: at the cursor (rounded up to 4) up to end, or a 1,024-byte block.
    uint8_t* block;
    int capacity;
    const bool heap = cursor == nullptr;
    if (heap) {
        block = static_cast<uint8_t*>(ZE_ALLOC(ZE_TEXANIM_HEAP_BLOCK));
        capacity = ZE_TEXANIM_HEAP_BLOCK;
        if (!block) return nullptr;
    } else {
        block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 3) & ~uintptr_t(3));
        // A missing end counts as no room, and a cursor rounded up past the end gives a negative
        // value; both take the overflow path before anything is written.
        const intptr_t room = end ? end - block : -1;
        if (room < ZE_TEXANIM_PROGRAM_SIZE) {
            Overflow(a);
            return nullptr;
        }
        // The cap keeps the code length within its signed 16-bit field however large the caller's
        // buffer is.
        capacity = room > kMaxFileBytes ? kMaxFileBytes : static_cast<int>(room);
    }
    a.program = reinterpret_cast<ZeTexAnimProgram*>(block);
    a.capacityWords = (capacity - ZE_TEXANIM_PROGRAM_SIZE) / 2;
    // Only the header is cleared here. The code words behind it are written by Emit, and
    // codeLength marks how far they are valid.
    InitHeader(a.program, ZE_TEXANIM_PROGRAM_SIZE, heap, nullptr);

    while (!a.failed && ZeFParReadLine(parser)) {
        a.line = parser->lineNumber;
        if (!ZeFParGetWord(parser)) continue;
        const char* word = ZeFParWord(parser);
        const Keyword* keyword = nullptr;
        for (const Keyword& k : kKeywords)
            if (ZeStrICmp(k.name, word) == 0) keyword = &k;
        if (keyword) {
            keyword->handler(a, parser);
            continue;
        }
        const int length = ZeStrLen(word);
        // Keywords are compared as whole words first, so "wait:" is a label even though "wait" is
        // a keyword. For "loop:" the length is 5 and the four characters before the colon become
        // the name; a lone ":" is not a label.
        if (length > 1 && word[length - 1] == ':') {
            char label[ZE_FPAR_WORD_SIZE];
            memcpy(label, word, length - 1);
            label[length - 1] = 0;
            DefineLocal(a, label);
            continue;
        }
        // An unknown word costs a warning and the rest of the script is still assembled, so a
        // misspelt instruction is simply absent from the program.
        ZE_WARNING("Tex Anim Assembler - '%s' at line %d of %s is no keyword", word, a.line, name);
    }
    if (a.failed || !FixUp(a)) {
        if (heap) ZE_FREE(block);
        return nullptr;
    }
    // The program keeps one word to spare behind its code, as its file does.
    if (!heap) *cursor = block + ZE_TEXANIM_PROGRAM_SIZE + 2 * a.program->codeLength;
    LinkProgram(a.program);
    return a.program;
}

// --- The interpreter ---

bool ConditionHolds(ZeTexAnimInstance* instance, int code, int value) {
    const int frame = instance->frame;
    switch (code) {
        case 0: return frame == value;
        case 1: return frame < value;
        case 2: return frame > value;
        case 3: return frame <= value;
        case 4: return frame >= value;
        case 5: return frame != value;
        default:
            if (!(instance->flags & ZE_TEXANIM_REPORTED)) {
                instance->flags |= ZE_TEXANIM_REPORTED;
                ZE_ERROR("unknown condition code %d", code);
            }
            return false;
    }
}

// The upper 16 bits of the instance flags hold the number of texture ids, the lower bits the state
// flags. A set of 5 ids has 0x00050000 there.
int IdCount(const ZeTexAnimInstance* instance) { return static_cast<int>(instance->flags >> 16); }

// Takes a remainder, so the range itself is not reached: 4 adds at most 3, and 1 adds 0. A zero or
// negative range adds nothing and avoids a division by zero.
int RandomUpTo(int range) { return range > 0 ? ZeRandInt() % range : 0; }

// The program the instance was made for: the caller saved in its bottom-most xref frame, or the
// current one when no xref is open.
ZeTexAnimProgram* HomeProgram(const ZeTexAnimInstance* instance) {
    // Walks the return stack from the top. A gosub frame is one entry; an xref frame is two, the
    // caller's offset with the flagged position above it. For caller, flagged position, gosub
    // position the walk goes from depth 3 to 2 to 0 and yields the caller. Stepping over both
    // entries keeps an offset from being read as a position.
    ZeTexAnimProgram* home = instance->program.get();
    for (int depth = instance->callDepth; depth > 0;) {
        const int32_t top = instance->returnStack[depth - 1];
        if ((top & ZE_TEXANIM_XREF_FRAME) && depth >= 2) {
            home = ZePtr32<ZeTexAnimProgram>::FromOffset(static_cast<uint32_t>(instance->returnStack[depth - 2])).get();
            depth -= 2;
        } else {
            depth -= 1;
        }
    }
    return home;
}

// Stops the instance until ZeTexAnimInstanceReset clears the flag; ZeTexAnimRun returns at once
// while it is set, so the message is not repeated every frame.
void Halt(ZeTexAnimInstance* instance, const char* alert, int position) {
    ZE_ERROR(alert, position);
    instance->flags |= ZE_TEXANIM_HALTED;
}

// Reported once until the instance is reset.
void ReportOnce(ZeTexAnimInstance* instance, const char* format, int a, int b, int c) {
    // One flag serves the reports made here and the unknown condition code in ConditionHolds, so
    // the first of them silences the others until a reset.
    if (instance->flags & ZE_TEXANIM_REPORTED) return;
    instance->flags |= ZE_TEXANIM_REPORTED;
    ZE_ERROR(format, a, b, c);
}

// Shows frame f: the material takes its texture id and the wait grows by the rate. False (reported)
// for a frame outside the set's ids.
bool ShowFrame(ZeTexAnimInstance* instance, int frame, int position) {
    if (frame < 0 || frame >= IdCount(instance)) {
        ReportOnce(instance, "TexAnim - frame %d at (%d) is outside the set's %d ids; it is skipped", frame, position,
                   IdCount(instance));
        return false;
    }
    instance->frame = frame;
    // An instance without a material still advances its frame and its timing; there is just
    // nothing to change on screen.
    if (ZeMtl* material = instance->material.get()) material->tid = instance->ids.get()[frame];
    // Adds to the wait instead of setting it, so time overrun by the last update is taken off this
    // frame: with 12 units of overrun and a rate of 68 the wait becomes 56.
    instance->wait += instance->rate + RandomUpTo(instance->rateRange);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Programs.

ZeTexAnimProgram* ZeTexAnimAssemble(const char* fileName, uint8_t** cursor, uint8_t* end, int) {
    if (!fileName) return nullptr;
    ZeFPar* parser = ZeFParOpen(fileName);
    if (!parser) return nullptr;
    ZeTexAnimProgram* program = AssembleParser(parser, fileName, cursor, end);
    ZeFParClose(parser);
    return program;
}

ZeTexAnimProgram* ZeTexAnimAssembleText(const char* name, const void* text, int size, uint8_t** cursor, uint8_t* end) {
    if (!text || size < 0) return nullptr;
    ZeFPar* parser = ZeFParOpenMemory(text, size);
    if (!parser) return nullptr;
    ZeTexAnimProgram* program = AssembleParser(parser, name ? name : "(memory)", cursor, end);
    ZeFParClose(parser);
    return program;
}

// Returns an empty program with zeroed room for extra code bytes. It is not linked, so searches by
// name or export do not find it.
ZeTexAnimProgram* ZeTexAnimProgramNew(uint8_t** cursor, uint8_t* end, int extraBytes, const char* name) {
    if (extraBytes < 0 || extraBytes > 2 * kMaxCodeWords) {
        ZE_ERROR("ZeTexAnimProgramNew - %d extra bytes asked for", extraBytes);
        return nullptr;
    }
    const int bytes = ZE_TEXANIM_PROGRAM_SIZE + extraBytes;
    bool heap;
    ZeTexAnimProgram* program =
        static_cast<ZeTexAnimProgram*>(TakeBytes(cursor, end, bytes, &heap, "ZeTexAnimProgramNew"));
    if (program) InitHeader(program, bytes, heap, name);
    return program;
}

ZeTexAnimProgram* ZeTexAnimProgramFromBytes(uint8_t** cursor, uint8_t* end, const void* bytes, int size,
                                            const char* name) {
    if (!name) name = "(memory)";
    if (!bytes || size < ZE_TEXANIM_PROGRAM_SIZE) {
        ZE_ERROR("TexAnim - the program file %s holds %d bytes; a program has at least %d", name, size,
                 ZE_TEXANIM_PROGRAM_SIZE);
        return nullptr;
    }
    // The header is read through a local copy, so the image may lie at any alignment and nothing
    // is taken from the output buffer before the checks pass.
    ZeTexAnimProgram header;
    memcpy(static_cast<void*>(&header), bytes, sizeof header);
    const int length = header.codeLength;
    // The size must match exactly: 10 words of code need the header plus 20 bytes, and a longer
    // image is refused as well as a shorter one.
    if (length < 0 || size != ZE_TEXANIM_PROGRAM_SIZE + 2 * length) {
        ZE_ERROR("TexAnim - the program file %s holds %d bytes, but its %d words of code need %d", name, size, length,
                 ZE_TEXANIM_PROGRAM_SIZE + 2 * length);
        return nullptr;
    }
    bool consistent = header.exportCount >= 0 && header.exportCount <= ZE_TEXANIM_EXPORTS;
    // Exports and entry points must lie inside the code, and entry points are checked just for
    // events whose mask bit is set, since the others normally hold -1. Jump targets within the
    // code are not examined here; the interpreter checks its position before every instruction.
    for (int i = 0; consistent && i < header.exportCount; ++i)
        consistent = header.exportLabel[i] >= 0 && header.exportLabel[i] < ZE_TEXANIM_GLOBAL_LABELS &&
                     header.exportPosition[i] >= 0 && header.exportPosition[i] < length;
    for (int i = 0; consistent && i < ZE_TEXANIM_EVENTS; ++i) {
        if (header.onMask & (1u << i)) consistent = header.onEntry[i] >= 0 && header.onEntry[i] < length;
        if (consistent && (header.offMask & (1u << i)))
            consistent = header.offEntry[i] >= 0 && header.offEntry[i] < length;
    }
    if (!consistent) {
        ZE_ERROR("TexAnim - the program file %s names positions or labels outside its code", name);
        return nullptr;
    }
    bool heap;
    ZeTexAnimProgram* program =
        static_cast<ZeTexAnimProgram*>(TakeBytes(cursor, end, size, &heap, "ZeTexAnimProgramLoad"));
    if (!program) return nullptr;
    memcpy(static_cast<void*>(program), bytes, size);
    // The ownership bit in the image describes the program that was saved, so it is replaced by
    // how this copy was allocated. Otherwise freeing could release buffer memory or leave a heap
    // block behind. The stored list links are replaced by LinkProgram on the next line.
    program->flags = static_cast<uint8_t>((program->flags & ~1u) | (heap ? 1u : 0u));
    LinkProgram(program);
    return program;
}

ZeTexAnimProgram* ZeTexAnimProgramLoad(uint8_t** cursor, uint8_t* end, const char* fileName) {
    if (!fileName) return nullptr;
    const ZeFileHandle file = ZeFileOpen(fileName, ZE_FILE_READ);
    if (!file) {
        ZE_WARNING("ZeTexAnimProgramLoad - cannot open \"%s\"", fileName);
        return nullptr;
    }
    // The size is checked before memory is taken for it. The file then goes through a temporary
    // block, so ZeTexAnimProgramFromBytes can reject it without moving the caller's cursor.
    const int size = ZeFileSize(file);
    if (size < ZE_TEXANIM_PROGRAM_SIZE || size > kMaxFileBytes) {
        ZE_ERROR("TexAnim - the program file %s holds %d bytes; a program has %d to %d", fileName, size,
                 ZE_TEXANIM_PROGRAM_SIZE, kMaxFileBytes);
        ZeFileClose(file);
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(ZE_ALLOC(size));
    // A failed allocation becomes -1 bytes read and so shares the error path of a short read.
    const int got = data ? ZeFileRead(file, data, size) : -1;
    ZeFileClose(file);
    ZeTexAnimProgram* program = nullptr;
    if (got == size)
        program = ZeTexAnimProgramFromBytes(cursor, end, data, size, fileName);
    else
        ZE_ERROR("TexAnim - the program file %s could not be read", fileName);
    if (data) ZE_FREE(data);
    return program;
}

// Writes the record as it stands in memory, list links and ownership flag included; loading
// replaces those. Global label numbers are written as numbers, not names, so an xref in a saved
// program matches an exporter that carries the same number.
int ZeTexAnimProgramSave(const char* fileName, const ZeTexAnimProgram* program) {
    if (!fileName || !program || program->codeLength < 0) return 0;
    const ZeFileHandle file = ZeFileOpen(fileName, ZE_FILE_WRITE);
    if (!file) {
        ZE_ERROR("ZeTexAnimProgramSave - cannot write \"%s\"", fileName);
        return 0;
    }
    const int bytes = ZE_TEXANIM_PROGRAM_SIZE + 2 * program->codeLength;
    const int written = ZeFileWrite(file, program, bytes);
    const int closed = ZeFileClose(file);
    // Success needs the full byte count and a successful close. After a failure the partly written
    // file is left in place.
    return written == bytes && closed ? 1 : 0;
}

// Unlinks the program and releases it if it owns its block. A program carved from a buffer must
// still pass through here before that memory is reused, or the list would keep pointing into it.
// Sets and instances that refer to the program are not visited, so they must stop using it first.
void ZeTexAnimProgramFree(ZeTexAnimProgram* program) {
    if (!program) return;
    {
        ListLock lock;
        ZeTexAnimProgram* next = program->next.get();
        ZeTexAnimProgram* prev = program->prev.get();
        // A program without a predecessor is either the head or not linked at all, as after
        // ZeTexAnimProgramNew; comparing with the head tells the two apart and leaves the list
        // untouched in the second case.
        if (prev) {
            prev->next = next;
            if (next) next->prev = prev;
        } else if (s_programs == program) {
            s_programs = next;
            if (next) next->prev = nullptr;
        }
        program->next = nullptr;
        program->prev = nullptr;
    }
    if (program->flags & 1) ZE_FREE(program);
}

ZeTexAnimProgram* ZeTexAnimProgramFind(const char* name) {
    if (!name) return nullptr;
    ListLock lock;
    for (ZeTexAnimProgram* program = s_programs; program; program = program->next.get()) {
        char text[ZE_TEXANIM_NAME_SIZE + 1];
        NameOf(program, text);
        if (ZeStrICmp(text, name) == 0) return program;
    }
    return nullptr;
}

// When several programs export the same label, the one linked last wins. The position is written
// on a match and left alone otherwise, and the lock covers the search but not the later use of the
// returned program.
ZeTexAnimProgram* ZeTexAnimFindExport(int globalLabel, int* position) {
    ListLock lock;
    for (ZeTexAnimProgram* program = s_programs; program; program = program->next.get()) {
        for (int i = 0; i < program->exportCount && i < ZE_TEXANIM_EXPORTS; ++i) {
            if (program->exportLabel[i] == globalLabel) {
                *position = program->exportPosition[i];
                return program;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sets and instances.

void ZeTexAnimInstanceReset(ZeTexAnimInstance* instance) {
    if (!instance) return;
    // This must come before callDepth is cleared: an instance stopped inside an xref points at the
    // exporter, and its own program can be found only through the return stack.
    instance->program = HomeProgram(instance);
    instance->position = 0;
    instance->repeatDepth = 0;
    instance->callDepth = 0;
    instance->rate = 0;
    instance->rateRange = 0;
    instance->wait = 0;
    instance->frame = 0;
    // Clears the two state bits alone, because the same word also holds the allocation flag and
    // the id count.
    instance->flags &= ~(ZE_TEXANIM_HALTED | ZE_TEXANIM_REPORTED);
}

// The ids are not copied, so the caller's array has to outlive the instance. ZeTexAnimSetNew
// passes the copy that sits behind its set.
ZeTexAnimInstance* ZeTexAnimInstanceNew(uint8_t** cursor, uint8_t* end, ZeTexAnimProgram* program, const int16_t* ids,
                                        int count, ZeMtl* material) {
    if (count < 0 || count > 0xFFFF) {
        ZE_ERROR("ZeTexAnimInstanceNew - %d texture ids; a set holds 0 to 65,535", count);
        return nullptr;
    }
    bool heap;
    ZeTexAnimInstance* instance = static_cast<ZeTexAnimInstance*>(
        TakeBytes(cursor, end, sizeof(ZeTexAnimInstance), &heap, "ZeTexAnimInstanceNew"));
    if (!instance) return nullptr;
    memset(static_cast<void*>(instance), 0, sizeof *instance);
    instance->program = program;
    instance->material = material;
    instance->ids = const_cast<int16_t*>(ids);
    instance->flags = (heap ? ZE_TEXANIM_ALLOCATED : 0u) | static_cast<uint32_t>(count) << 16;
    return instance;
}

ZeTexAnimSet* ZeTexAnimSetNew(uint8_t** cursor, uint8_t* end, ZeMtl* material, ZeTexAnimProgram* program,
                              const int16_t* ids, int count) {
    if (count < 0 || count > 0xFFFF || (count && !ids)) {
        ZE_ERROR("ZeTexAnimSetNew - %d texture ids; a set holds 0 to 65,535", count);
        return nullptr;
    }
    // Remembered so that a failure of the second allocation can give the first one's bytes back to
    // the buffer.
    uint8_t* const start = cursor ? *cursor : nullptr;
    bool heap;
    ZeTexAnimSet* set = static_cast<ZeTexAnimSet*>(
        TakeBytes(cursor, end, static_cast<int>(sizeof(ZeTexAnimSet)) + 2 * count, &heap, "ZeTexAnimSetNew"));
    if (!set) return nullptr;
    memset(static_cast<void*>(set), 0, sizeof *set);
    // The ids follow the set directly in the same block, so they are released with it. The
    // instance points at them too and must not be used after the set is gone.
    int16_t* copied = reinterpret_cast<int16_t*>(set + 1);
    if (count) memcpy(copied, ids, 2 * static_cast<size_t>(count));
    set->ids = copied;
    set->count = static_cast<uint16_t>(count);
    set->flags = heap ? 1 : 0;
    set->programOrMaterial = program;
    ZeTexAnimInstance* instance = ZeTexAnimInstanceNew(cursor, end, program, copied, count, material);
    if (!instance) {
        if (heap)
            ZE_FREE(set);
        else
            *cursor = start;
        return nullptr;
    }
    set->instance = instance;
    return set;
}

// Frees whichever of the two blocks came from engine memory; parts carved from a buffer stay with
// the buffer. The set is taken neither out of its chain nor out of the registrations, so that has
// to happen before this call.
void ZeTexAnimSetFree(ZeTexAnimSet* set) {
    if (!set) return;
    ZeTexAnimInstance* instance = set->instance.get();
    if (instance && (instance->flags & ZE_TEXANIM_ALLOCATED)) ZE_FREE(instance);
    set->instance = nullptr;
    if (set->flags & 1) ZE_FREE(set);
}

ZeTexAnimSet* ZeTexAnimSetFind(ZeTexAnimSet* first, const char* name) {
    for (ZeTexAnimSet* set = first; set; set = set->next.get())
        if (set->name && name && ZeStrICmp(set->name.get(), name) == 0) return set;
    return nullptr;
}

void ZeTexAnimSetRunList(ZeTexAnimSet* first) {
    for (ZeTexAnimSet* set = first; set; set = set->next.get())
        if (ZeTexAnimInstance* instance = set->instance.get()) ZeTexAnimRun(instance);
}

// ---------------------------------------------------------------------------------------------------
// Registered lists.

namespace {

// Builds the free list on first use, so registering works before ZeTexAnimInit too. Counting down
// leaves node 0 at the head. Callers hold the list lock.
void NodesReady() {
    if (s_nodesReady) return;
    s_freeNodes = nullptr;
    s_registered = nullptr;
    for (int i = ZE_TEXANIM_NODES - 1; i >= 0; --i) {
        s_nodes[i] = Node{nullptr, s_freeNodes, nullptr};
        s_freeNodes = &s_nodes[i];
    }
    s_nodesReady = true;
}

}  // namespace

// A new list goes to the front and so runs before the older ones. Nothing checks for duplicates: a
// list registered twice takes two nodes, runs twice per update and needs two calls of
// ZeTexAnimUnregister.
void ZeTexAnimRegister(ZeTexAnimSet* list) {
    ListLock lock;
    NodesReady();
    Node* node = s_freeNodes;
    if (!node) {
        ZE_ERROR("ZeTexAnimRegister - all %d registration nodes are in use; the list is not run", ZE_TEXANIM_NODES);
        return;
    }
    s_freeNodes = node->next;
    *node = Node{list, s_registered, nullptr};
    if (s_registered) s_registered->prev = node;
    s_registered = node;
}

void ZeTexAnimUnregister(ZeTexAnimSet* list) {
    ListLock lock;
    NodesReady();
    for (Node* node = s_registered; node; node = node->next) {
        // Matches the pointer given at registration, which is the first set of the chain. The loop
        // returns right after removing a node because that node's next then leads into the free
        // list. An unknown list changes nothing.
        if (node->list != list) continue;
        if (node->prev)
            node->prev->next = node->next;
        else
            s_registered = node->next;
        if (node->next) node->next->prev = node->prev;
        *node = Node{nullptr, s_freeNodes, nullptr};
        s_freeNodes = node;
        return;
    }
}

int ZeTexAnimRegisteredCount() {
    ListLock lock;
    int count = 0;
    for (Node* node = s_registered; node; node = node->next) ++count;
    return count;
}

void ZeTexAnimUpdate() {
    ListLock lock;
    for (Node* node = s_registered; node; node = node->next) ZeTexAnimSetRunList(node->list);
}

// ---------------------------------------------------------------------------------------------------
// The interpreter.

int ZeTexAnimRun(ZeTexAnimInstance* instance) {
    if (!instance || !instance->program || (instance->flags & ZE_TEXANIM_HALTED)) return -1;
    ZeTexAnimProgram* home = HomeProgram(instance);
    // The mask tested is that of the program the instance was made for, so an instance inside an
    // xref is not switched on or off by the exporter's mask.
    if (!home || !(s_scriptMask & home->scriptMask)) return -1;

    // Events: an "off" handler, then an "on" handler, which wins when both apply.
    auto jump = [instance, home](int32_t entry) {
        // Handler positions belong to the home program, so the program is restored together with
        // the position. Clearing both stacks abandons open calls and loops, and clearing the wait
        // lets the handler start in this same run. The rate is kept.
        instance->program = home;
        instance->position = entry;
        instance->wait = 0;
        instance->callDepth = 0;
        instance->repeatDepth = 0;
    };
    // The lowest event number wins when several apply: bits 2 and 3 together, 0x0C, start the
    // handler of event 2. The test for zero is required because __builtin_ctz is undefined for 0.
    if (const uint32_t off = home->offMask & s_offBits) jump(home->offEntry[__builtin_ctz(off)]);
    if (const uint32_t on = home->onMask & s_onBits) jump(home->onEntry[__builtin_ctz(on)]);

    if (instance->wait != 0) {
        // A wait of 100 with 68 units per update becomes 32 and the instance stays idle; the next
        // update gives -36 and the code goes on. The negative rest is kept so that a following
        // rate of 68 leaves 32, and the animation does not drift with the frame rate.
        instance->wait -= s_elapsed;
        if (instance->wait > 0) return -1;
    }
    int op = -1;
    for (int steps = 0;; ++steps) {
        // Bounds a script that loops without showing a frame or waiting. The position is kept, so
        // the next update continues from there rather than halting.
        if (steps == ZE_TEXANIM_RUN_LIMIT) {
            ReportOnce(instance, "TexAnim Processor Alert: %d instructions without a yield at (%d)",
                       ZE_TEXANIM_RUN_LIMIT, instance->position, 0);
            break;
        }
        ZeTexAnimProgram* program = instance->program.get();
        const int at = instance->position;
        const int length = program->codeLength;
        // Jumps, returns and event entries are all checked here, on the next pass, so the cases
        // below may set any position. A label at the very end of the code also stops here.
        if (at < 0 || at >= length) {
            Halt(instance, "TexAnim Processor Alert: position outside the code at (%d)", at);
            return op;
        }
        const int16_t* code = program->code;
        op = code[at];
        const int words = InstructionLength(op);
        if (words == 0) return op;  // no such instruction: the run ends for this frame
        // Makes sure the operands read below lie inside the code, even if the last instruction of
        // a loaded program is incomplete.
        if (at + words > length) {
            Halt(instance, "TexAnim Processor Alert: instruction cut off by the end of the code at (%d)", at);
            return op;
        }
        bool yield = false;
        switch (op) {
            case ZE_TEXANIM_TEX:
                instance->position = at + 2;
                // The run ends here even with a rate of 0, so one frame is shown per update at
                // most. A frame outside the set does not yield, and the next instruction follows
                // in the same run.
                yield = ShowFrame(instance, code[at + 1], at);
                break;
            case ZE_TEXANIM_TEXADJ: {
                int frame = instance->frame + code[at + 1];
                // The result is held at the limit and does not wrap: frame 3 with step 1 and
                // limits 0 and 3 stays at 3, so a cycling script has to test and jump back itself.
                // The upper limit is applied last and wins if the two are crossed.
                if (frame < code[at + 2]) frame = code[at + 2];
                if (frame > code[at + 3]) frame = code[at + 3];
                instance->position = at + 4;
                yield = ShowFrame(instance, frame, at);
                break;
            }
            case ZE_TEXANIM_WAIT:
                // Added to any overrun left from the previous wait. It yields even when the sum is
                // 0, so a wait of 0 still gives up the rest of this update.
                instance->wait += code[at + 1] + RandomUpTo(code[at + 2]);
                instance->position = at + 3;
                yield = true;
                break;
            case ZE_TEXANIM_RATE:
                // Sets the time added by later tex and texadj instructions and does not wait
                // itself, so the next instruction runs at once.
                instance->rate = code[at + 1];
                instance->rateRange = code[at + 2];
                instance->position = at + 3;
                break;
            case ZE_TEXANIM_GOTO: instance->position = code[at + 1]; break;
            case ZE_TEXANIM_GOSUB:
                if (instance->callDepth >= ZE_TEXANIM_STACK) {
                    Halt(instance, "TexAnim Processor Alert: Call Stack Overflow at (%d)", at);
                    return op;
                }
                // The return position is the instruction after this one: a gosub at 10 pushes 12.
                // A plain entry without the xref flag means the program stays the same on return.
                instance->returnStack[instance->callDepth++] = at + 2;
                instance->position = code[at + 1];
                break;
            case ZE_TEXANIM_BTEX:
                instance->position = ConditionHolds(instance, code[at + 1], code[at + 2]) ? code[at + 3] : at + 4;
                break;
            case ZE_TEXANIM_RET: {
                if (instance->callDepth == 0) {
                    Halt(instance, "TexAnim Processor Alert: Call Stack Underflow at (%d)", at);
                    return op;
                }
                const int32_t top = instance->returnStack[--instance->callDepth];
                // The flag marks a frame made by xref, whose second entry is the calling program.
                // For a gosub frame one entry is popped and the program is left alone; the flag
                // bit is masked off before the position is used.
                if ((top & ZE_TEXANIM_XREF_FRAME) && instance->callDepth > 0) {
                    const uint32_t caller = static_cast<uint32_t>(instance->returnStack[--instance->callDepth]);
                    instance->program = ZePtr32<ZeTexAnimProgram>::FromOffset(caller);
                }
                instance->position = top & ~ZE_TEXANIM_XREF_FRAME;
                break;
            }
            case ZE_TEXANIM_REPEAT:
                if (instance->repeatDepth >= ZE_TEXANIM_STACK) {
                    Halt(instance, "TexAnim Processor Alert: Too Many Nested Repeat Loops at (%d)", at);
                    return op;
                }
                instance->repeatCount[instance->repeatDepth] = code[at + 1] + RandomUpTo(code[at + 2]);
                // Only the position is stored, so a loop has to be closed in the program that
                // opened it. A goto out of the loop leaves its level on the stack until an event
                // or a reset clears it.
                instance->repeatStart[instance->repeatDepth] = at + 3;
                ++instance->repeatDepth;
                instance->position = at + 3;
                break;
            case ZE_TEXANIM_REPEND:
            case ZE_TEXANIM_UNTILTEX: {
                if (instance->repeatDepth == 0) {
                    Halt(instance,
                         op == ZE_TEXANIM_REPEND ? "TexAnim Processor Alert: REPEND without REPEAT at (%d)"
                                                 : "TexAnim Processor Alert: UNTILTEX without REPEAT at (%d)",
                         at);
                    return op;
                }
                int32_t& counter = instance->repeatCount[instance->repeatDepth - 1];
                // repend goes back as long as the counter is not 0; untiltex also leaves as soon
                // as its condition on the current frame holds. Leaving drops the loop level and
                // steps over the instruction, one word for repend and three for untiltex.
                const bool again =
                    counter != 0 && (op == ZE_TEXANIM_REPEND || !ConditionHolds(instance, code[at + 1], code[at + 2]));
                if (again) {
                    if (counter > 0) --counter;  // a negative count loops for ever
                    instance->position = instance->repeatStart[instance->repeatDepth - 1];
                } else {
                    --instance->repeatDepth;
                    instance->position = at + words;
                }
                break;
            }
            // The position is not advanced, so later updates stop on the same end again. The
            // instance is not halted, and an event can still jump it to a handler.
            case ZE_TEXANIM_END: yield = true; break;
            case ZE_TEXANIM_XREF: {
                // An xref needs two entries, so both are checked before either is pushed; half a
                // frame would mislead HomeProgram and ret.
                if (instance->callDepth + 2 > ZE_TEXANIM_STACK) {
                    Halt(instance, "TexAnim Processor Alert: Call Stack Overflow at (%d)", at);
                    return op;
                }
                int target = 0;
                ZeTexAnimProgram* exporter = ZeTexAnimFindExport(code[at + 1], &target);
                if (!exporter) {
                    ZE_ERROR("TexAnim Processor Alert: label %d is exported by no program at (%d)", code[at + 1], at);
                    instance->flags |= ZE_TEXANIM_HALTED;
                    return op;
                }
                // The return frame: the calling program, then the position two words on.
                instance->returnStack[instance->callDepth++] = static_cast<int32_t>(instance->program.offset());
                instance->returnStack[instance->callDepth++] = (at + 2) | ZE_TEXANIM_XREF_FRAME;
                // This must follow the two pushes above, which save the program being left.
                instance->program = exporter;
                instance->position = target;
                break;
            }
            default: break;
        }
        if (yield) break;
    }
    // Overrun that no frame or wait has used up is dropped here, so an instance resting on end
    // does not build up credit that would shorten a later wait.
    if (instance->wait < 0) instance->wait = 0;
    return op;
}

void ZeTexAnimSetScriptMask(uint32_t mask) { s_scriptMask = mask; }

void ZeTexAnimSetEvents(uint32_t on, uint32_t off) {
    s_onBits = on;
    s_offBits = off;
}

void ZeTexAnimSetElapsed(int elapsed) { s_elapsed = elapsed; }

// ---------------------------------------------------------------------------------------------------
// The game's calls.

void ZeTexAnimTrigger(int word) {
    // The comparison uses unsigned words so that event 31, the sign bit, behaves like the others.
    const uint32_t now = static_cast<uint32_t>(word);
    const uint32_t last = static_cast<uint32_t>(s_lastTrigger);
    // Compares with the word of the previous call: going from 0x6 to 0x3 turns event 0 on and
    // event 2 off, and event 1, set in both, does nothing. A second call before ZeTexAnimStep
    // replaces the edges of the first.
    s_onBits = now & ~last;
    s_offBits = last & ~now;
    s_lastTrigger = word;
}

// One update: sets the mask and elapsed time, runs the registered lists and then clears the
// events, which must be set before this call to be seen.
void ZeTexAnimStep(float frameTime, int mask) {
    s_scriptMask = static_cast<uint32_t>(mask);
    const float ticks = frameTime * 4096.0f;
    // Converting a float that is not finite or does not fit an int is undefined, so such a time
    // counts as 0 and running waits stand still for the update. A frame of 1/60 second gives 68.
    s_elapsed = std::isfinite(ticks) && ticks < 1e9f && ticks > -1e9f ? static_cast<int>(ticks) : 0;
    ZeTexAnimUpdate();
    s_onBits = 0;
    s_offBits = 0;
}

// Adds up frames for ZeTexAnimClockFrames; the interpreter does not read this clock.
void ZeTexAnimClock(float frames) { s_clockFrames += frames; }
float ZeTexAnimClockFrames() { return s_clockFrames; }

// Returns the module to its starting state. Linked programs and registered lists are forgotten,
// not freed, and global label numbers start again from 0, so programs made before this call no
// longer match the new numbers.
void ZeTexAnimInit() {
    ListLock lock;
    s_programs = nullptr;
    memset(s_global, 0, sizeof s_global);
    s_globalCount = 0;
    // Forces NodesReady to rebuild the free list, which also drops the existing registrations.
    s_nodesReady = false;
    NodesReady();
    s_scriptMask = 0xFFFF;
    s_onBits = s_offBits = 0;
    s_elapsed = 0;
    s_lastTrigger = 0;
    s_clockFrames = 0.0f;
}
