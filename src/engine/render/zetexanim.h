// Texture-animation scripts. A script (".ats" text) is assembled into a program of 16-bit code; a set
// names a material and a list of texture ids (its frames), and the set's instance runs the program
// once per frame, writing the chosen frame's texture id into the material. Scripts wait, pick frames,
// loop, branch on the current frame, call subroutines, react to 32 "on" and 32 "off" events and call
// labels exported by other scripts (xdef / xref).
//
// Threads: scripts are assembled and sets registered on the background worker, so the program list,
// the global label table and the registered lists change under the pool lock hooks (ZePoolLockHook,
// the engine lock by default) per operation; the per-frame update takes them once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zeptr32.h"

struct ZeMtl;

enum {
    ZE_TEXANIM_PROGRAM_HEADER = 442,  // the code follows the header
    ZE_TEXANIM_PROGRAM_SIZE = 444,    // a program with one word of code; a program file is 444 + 2 x length
    ZE_TEXANIM_HEAP_BLOCK = 1024,     // the block an assembly without a buffer gets
    ZE_TEXANIM_NAME_SIZE = 32,
    ZE_TEXANIM_EVENTS = 32,
    ZE_TEXANIM_EXPORTS = 32,
    ZE_TEXANIM_STACK = 16,  // call and repeat levels of an instance
    ZE_TEXANIM_LOCAL_LABELS = 64,
    ZE_TEXANIM_GLOBAL_LABELS = 256,
    ZE_TEXANIM_LABEL_NAME = 20,
    ZE_TEXANIM_NODES = 64,        // registration nodes
    ZE_TEXANIM_RUN_LIMIT = 1024,  // instructions an instance runs in one frame without a yield
};

// Opcodes.
enum ZeTexAnimOp {
    ZE_TEXANIM_TEX = 0,
    ZE_TEXANIM_TEXADJ = 1,
    ZE_TEXANIM_WAIT = 2,
    ZE_TEXANIM_RATE = 5,
    ZE_TEXANIM_GOTO = 7,
    ZE_TEXANIM_GOSUB = 8,
    ZE_TEXANIM_BTEX = 9,
    ZE_TEXANIM_RET = 10,
    ZE_TEXANIM_REPEAT = 11,
    ZE_TEXANIM_REPEND = 12,
    ZE_TEXANIM_UNTILTEX = 13,
    ZE_TEXANIM_END = 14,
    ZE_TEXANIM_XREF = 15,
};

struct ZeTexAnimProgram {
    ZePtr32<ZeTexAnimProgram> next;  // the global program list
    ZePtr32<ZeTexAnimProgram> prev;
    char name[ZE_TEXANIM_NAME_SIZE];     // zero-padded; a name of 32 characters has no terminator
    int32_t onEntry[ZE_TEXANIM_EVENTS];  // code position of each "on" handler, -1 none
    int32_t offEntry[ZE_TEXANIM_EVENTS];
    uint32_t onMask;
    uint32_t offMask;
    int16_t exportLabel[ZE_TEXANIM_EXPORTS];     // global label numbers (xdef)
    int16_t exportPosition[ZE_TEXANIM_EXPORTS];  // their code positions
    int32_t exportCount;
    int16_t codeLength;  // in words
    uint8_t flags;       // bit 0 allocated by the engine
    uint8_t spare;
    uint16_t scriptMask;
    int16_t code[1];  // codeLength words (and one word to spare)
};
static_assert(sizeof(ZeTexAnimProgram) == ZE_TEXANIM_PROGRAM_SIZE, "a program record is 444 bytes");
static_assert(offsetof(ZeTexAnimProgram, name) == 8 && offsetof(ZeTexAnimProgram, onEntry) == 40 &&
                  offsetof(ZeTexAnimProgram, offEntry) == 168 && offsetof(ZeTexAnimProgram, onMask) == 296 &&
                  offsetof(ZeTexAnimProgram, exportLabel) == 304 && offsetof(ZeTexAnimProgram, exportPosition) == 368 &&
                  offsetof(ZeTexAnimProgram, exportCount) == 432 && offsetof(ZeTexAnimProgram, codeLength) == 436 &&
                  offsetof(ZeTexAnimProgram, flags) == 438 && offsetof(ZeTexAnimProgram, scriptMask) == 440 &&
                  offsetof(ZeTexAnimProgram, code) == ZE_TEXANIM_PROGRAM_HEADER,
              "program header offsets");

// An instance: the running state of a program for one set. Times are in 1/4,096 second.
struct ZeTexAnimInstance {
    ZePtr32<ZeTexAnimProgram> program;
    int32_t position;
    int32_t repeatCount[ZE_TEXANIM_STACK];
    int32_t repeatStart[ZE_TEXANIM_STACK];
    int32_t repeatDepth;
    // Return frames: a gosub's is one slot, its return position; an xref's is two, the calling program
    // then the return position marked with ZE_TEXANIM_XREF_FRAME.
    int32_t returnStack[ZE_TEXANIM_STACK];
    int32_t callDepth;
    int32_t rate;
    int32_t rateRange;
    int32_t wait;
    ZePtr32<ZeMtl> material;
    ZePtr32<int16_t> ids;
    int32_t frame;
    uint32_t flags;  // bit 0 allocated by the engine, bit 1 halted, bit 2 a limit reported; bits 16-31 id count
};
static_assert(sizeof(ZeTexAnimInstance) == 236, "an instance is 236 bytes");
static_assert(offsetof(ZeTexAnimInstance, repeatDepth) == 136 && offsetof(ZeTexAnimInstance, callDepth) == 204 &&
                  offsetof(ZeTexAnimInstance, material) == 220 && offsetof(ZeTexAnimInstance, flags) == 232,
              "instance offsets");
constexpr int32_t ZE_TEXANIM_XREF_FRAME = INT32_MIN;
enum : uint32_t { ZE_TEXANIM_ALLOCATED = 0x1, ZE_TEXANIM_HALTED = 0x2, ZE_TEXANIM_REPORTED = 0x4 };

// A set: the record of scene and model files (32 bytes, its id list behind it when made at run time).
// The runner reads next (0) and the instance (20). Offset 16 holds the program (sets made here) or the
// material (the scene files' record); 28 the script name (scene files) or a spare word.
struct ZeTexAnimSet {
    ZePtr32<ZeTexAnimSet> next;
    ZePtr32<ZeTexAnimSet> prev;
    ZePtr32<int16_t> ids;
    uint16_t count;
    uint8_t flags;  // bit 0 allocated by the engine
    uint8_t spare;
    ZePtr32<void> programOrMaterial;
    ZePtr32<ZeTexAnimInstance> instance;
    ZePtr32<char> name;
    ZePtr32<char> scriptNameOrSpare;
};
static_assert(sizeof(ZeTexAnimSet) == 32, "a set record is 32 bytes");
static_assert(offsetof(ZeTexAnimSet, count) == 12 && offsetof(ZeTexAnimSet, flags) == 14 &&
                  offsetof(ZeTexAnimSet, programOrMaterial) == 16 && offsetof(ZeTexAnimSet, instance) == 20 &&
                  offsetof(ZeTexAnimSet, name) == 24 && offsetof(ZeTexAnimSet, scriptNameOrSpare) == 28,
              "set offsets");

// --- Programs ---

// Assembles a script file. With a cursor the program is built at *cursor rounded up to 4 and the cursor
// moves past it (444 + 2 x length bytes); without one it gets a 1,024-byte block. Null (reported) when the
// file does not open, the output runs out of room, a label is undefined or refused, or a condition is
// unknown; nothing is written past end then and the cursor does not move. The fourth argument is not used.
ZeTexAnimProgram* ZeTexAnimAssemble(const char* fileName, uint8_t** cursor, uint8_t* end, int unused = 0);
// The same from script text in memory; the name is used in reports.
ZeTexAnimProgram* ZeTexAnimAssembleText(const char* name, const void* text, int size, uint8_t** cursor, uint8_t* end);
// A new program of 444 + extra bytes (at the cursor, or engine memory), its header initialised.
ZeTexAnimProgram* ZeTexAnimProgramNew(uint8_t** cursor, uint8_t* end, int extraBytes, const char* name);
// Reads a program file written by ZeTexAnimProgramSave into the cursor or engine memory and puts it at
// the head of the program list. Null (reported) for a file whose length, header or code length disagree.
ZeTexAnimProgram* ZeTexAnimProgramLoad(uint8_t** cursor, uint8_t* end, const char* fileName);
// The same from a program file's bytes.
ZeTexAnimProgram* ZeTexAnimProgramFromBytes(uint8_t** cursor, uint8_t* end, const void* bytes, int size,
                                            const char* name);
// Writes the header and code (444 + 2 x length bytes). Returns 1, or 0 when the file cannot be written.
int ZeTexAnimProgramSave(const char* fileName, const ZeTexAnimProgram* program);
// Takes the program out of the program list and frees it when the engine allocated it.
void ZeTexAnimProgramFree(ZeTexAnimProgram* program);
// The program of that script name (case ignored), null when none.
ZeTexAnimProgram* ZeTexAnimProgramFind(const char* name);
// The program that exports a global label, and the label's code position; null when none.
ZeTexAnimProgram* ZeTexAnimFindExport(int globalLabel, int* position);

// --- Sets and instances ---

// An instance of the program for the material's frames (at the cursor or in engine memory), as after
// ZeTexAnimInstanceReset. Null after a report when the cursor would pass end or count passes 65,535.
ZeTexAnimInstance* ZeTexAnimInstanceNew(uint8_t** cursor, uint8_t* end, ZeTexAnimProgram* program, const int16_t* ids,
                                        int count, ZeMtl* material);
void ZeTexAnimInstanceReset(ZeTexAnimInstance* instance);
// 32 + 2 x count bytes with the ids copied behind the record, and the set's instance.
ZeTexAnimSet* ZeTexAnimSetNew(uint8_t** cursor, uint8_t* end, ZeMtl* material, ZeTexAnimProgram* program,
                              const int16_t* ids, int count);
void ZeTexAnimSetFree(ZeTexAnimSet* set);
ZeTexAnimSet* ZeTexAnimSetFind(ZeTexAnimSet* first, const char* name);
// Runs the instance of every set of the list that has one, in list order.
void ZeTexAnimSetRunList(ZeTexAnimSet* first);

// --- Registered lists, run every frame ---

void ZeTexAnimRegister(ZeTexAnimSet* list);
void ZeTexAnimUnregister(ZeTexAnimSet* list);
int ZeTexAnimRegisteredCount();
void ZeTexAnimUpdate();

// --- The interpreter ---

// Runs one frame of the instance; returns the last opcode handled (0 when nothing ran).
int ZeTexAnimRun(ZeTexAnimInstance* instance);
// The switches it reads: the global script mask, the event bits and the elapsed time (1/4,096 s).
void ZeTexAnimSetScriptMask(uint32_t mask);
void ZeTexAnimSetEvents(uint32_t on, uint32_t off);
void ZeTexAnimSetElapsed(int elapsed);

// --- The game's calls ---

// The "on" events become the bits that rose since the last trigger word, the "off" events those that fell.
void ZeTexAnimTrigger(int word);
// Script mask, elapsed time (frame time x 4,096), ZeTexAnimUpdate, then the event bits cleared.
void ZeTexAnimStep(float frameTime, int mask);
// Counts frames (the frame time x 60 each frame).
void ZeTexAnimClock(float frames);
float ZeTexAnimClockFrames();

// Empties the program list, the global labels and the registrations and sets the switches back to
// their start (start-up; tests).
void ZeTexAnimInit();
