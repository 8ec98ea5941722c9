// Texture-animation scripts: the encoding of each keyword, small scripts and the frames they show frame by
// frame, the limits of the assembler and the interpreter, program files, registration and triggers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zecarve.h"
#include "engine/core/zemem.h"
#include "support/render_fixture.h"

namespace {

// Eight ids from 100 upwards: frame n of a script shows texture 100 + n, so frames and texture ids
// can't be mistaken for each other in a failed comparison.
enum { kBufferBytes = 1 << 16, kIds = 8, kFirstId = 100 };

// Programs, instances and sets are mostly carved from one 64 KB buffer. The cursor moves forward
// with each success and pieces aren't handed back one by one; the whole buffer goes in TearDown.
// Most tests assemble a text, make an instance that drives the one shared material, run it frame
// by frame and read the material's texture id back.
class TexAnim : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        cursor = buffer;
        end = buffer + kBufferBytes;
        ids = reinterpret_cast<int16_t*>(ZeCarve(&cursor, end, 2 * kIds, 4));
        for (int i = 0; i < kIds; ++i) ids[i] = static_cast<int16_t>(kFirstId + i);
        material = ZeMtlCreate(1, 0);
        // Opens all sixteen mask bits before the test. A program assembled without a scriptmask
        // line carries mask 1.
        ZeTexAnimSetScriptMask(0xFFFF);
    }
    void TearDown() override {
        // Must come before the free: assembled programs can be found by name while their memory
        // lies in this buffer, so the module is initialised again before that memory goes.
        ZeTexAnimInit();
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }

    // On success the cursor ends up behind the new program; on failure the result is null and the
    // cursor stays where it was. The name test.ats appears in the expected reports, so changing it
    // here breaks those checks.
    ZeTexAnimProgram* Assemble(const std::string& text) {
        return ZeTexAnimAssembleText("test.ats", text.data(), static_cast<int>(text.size()), &cursor, end);
    }
    // Widens the 16-bit code words to int so that they compare with plain brace lists. The length
    // counts words, not bytes.
    static std::vector<int> Code(const ZeTexAnimProgram* program) {
        return std::vector<int>(program->code, program->code + program->codeLength);
    }
    // The count tells the interpreter how many ids the script may show. With a count of 4, frames
    // 0 to 3 are valid and a script's "tex 9" is refused when it runs.
    ZeTexAnimInstance* Instance(ZeTexAnimProgram* program, int count = kIds) {
        return ZeTexAnimInstanceNew(&cursor, end, program, ids, count, material);
    }
    // The frame shown after each of n runs with the elapsed time.
    std::vector<int> Frames(ZeTexAnimInstance* instance, int n, int elapsed = 68) {
        std::vector<int> frames;
        // Set once for the whole loop: each run below stands for one frame in which this much time
        // has passed. 4,096 units make a second, so the default of 68 is about a sixtieth.
        ZeTexAnimSetElapsed(elapsed);
        for (int i = 0; i < n; ++i) {
            ZeTexAnimRun(instance);
            // Recorded after every run, whether or not the script changed the material, so a
            // waiting, ended or halted script repeats its last frame in the list.
            frames.push_back(material->tid - kFirstId);
        }
        return frames;
    }
    std::vector<int> Run(const std::string& text, int n, int elapsed = 68) {
        ZeTexAnimProgram* program = Assemble(text);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and can't be
        // used in a function with a result. The empty list returned next makes the caller's
        // comparison fail as well.
        EXPECT_NE(program, nullptr) << reports.All();
        if (!program) return {};
        return Frames(Instance(program), n, elapsed);
    }

    uint8_t* buffer = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    int16_t* ids = nullptr;
    ZeMtl* material = nullptr;
};

// The first word is the keyword's number, the operands follow, and a label becomes the word
// position it stands at. "tex 1" fills words 0 and 1, so the label Sub after it is position 2 and
// "gosub SUB" becomes 8, 2, the case being ignored. Times are given in sixtieths and stored in
// 4,096ths of a second: 60 becomes 4096, 30 becomes 2048, and a rate of 1 becomes 68 with the
// fraction dropped. A repeat count of 0 is stored as -1, which loops without end.
TEST_F(TexAnim, EachKeywordHasItsEncoding) {
    struct Case {
        const char* text;
        std::vector<int> code;
    } cases[] = {
        {"tex 3", {0, 3}},
        {"texadj -1 0 7", {1, -1, 0, 7}},
        {"wait 60 30", {2, 4096, 2048}},
        {"rate 1 0", {5, 68, 0}},
        {"top:\ngoto top", {7, 0}},
        {"tex 1\nlabel Sub\ngosub SUB", {0, 1, 8, 2}},
        {"l:\nbtex >= 5 l", {9, 4, 5, 0}},
        {"ret", {10}},
        {"repeat 0 2", {11, -1, 2}},
        {"repeat 3 0", {11, 3, 0}},
        {"repend", {12}},
        {"untiltex != 4", {13, 5, 4}},
        {"end", {14}},
        {"tex 1 ; a comment\n\n  END", {0, 1, 14}},
    };
    for (const Case& c : cases) {
        ZeTexAnimProgram* program = Assemble(c.text);
        ASSERT_NE(program, nullptr) << c.text;
        EXPECT_EQ(Code(program), c.code) << c.text;
        EXPECT_EQ(program->scriptMask, 1) << c.text;
    }
    // Conditions.
    const char* words[] = {"=", "<", ">", "<=", ">=", "<>", "!=", "!x"};
    // The first five spellings are encoded as their place in the list, 0 to 4. The last three all
    // mean "not equal" and share code 5; "!x" is accepted like "!=".
    for (int i = 0; i < 8; ++i) {
        ZeTexAnimProgram* program = Assemble(std::string("untiltex ") + words[i] + " 1");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->code[1], i < 5 ? i : 5) << words[i];
    }
    // The header's keywords.
    ZeTexAnimProgram* program =
        Assemble("scriptmask 6\nscriptname Blinker\ntex 0\non 3\ntex 1\noff 31\nend\nxdef Out\nret");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->scriptMask, 6);
    EXPECT_STREQ(program->name, "Blinker");
    // The header lines and the event and export lines emit no code; they note the position of the
    // next word. "tex 0" fills words 0 and 1, so "on 3" enters at 2; "tex 1" fills 2 and 3, so
    // "off 31" enters at 4; "end" is word 4, so Out is exported at 5.
    EXPECT_EQ(program->onEntry[3], 2);
    EXPECT_EQ(program->onMask, 1u << 3);
    EXPECT_EQ(program->offEntry[31], 4);
    EXPECT_EQ(program->offMask, 1u << 31);
    EXPECT_EQ(program->exportCount, 1);
    EXPECT_EQ(program->exportPosition[0], 5);
    ZeTexAnimProgram* caller = Assemble("xref OUT");
    ASSERT_NE(caller, nullptr);
    // The operand of an xref is the label's number in the table shared by all programs, not a code
    // position. The two programs can therefore be assembled separately and still meet, and OUT
    // finds Out because case is ignored.
    EXPECT_EQ(Code(caller), (std::vector<int>{15, program->exportLabel[0]}));
    EXPECT_EQ(ZeTexAnimProgramFind("blinker"), program);
}

// A tex ends the script's turn for the frame, so in the first script the wait begins in run 2, is
// half used in run 3 and is over in run 4. In the last script a wait starts at 204: after three
// more runs of 100 it stands at -96, frame 1 shows, and the next wait is 204 - 96 = 108. That one
// is passed after two runs at -92, which gives 0 0 0 1 1 0 0 1.
TEST_F(TexAnim, WaitsRatesAndTimesCarryingOver) {
    // wait 60 pauses for a second of elapsed time.
    EXPECT_EQ(Run("tex 1\nwait 60 0\ntex 2\nend", 5, 2048), (std::vector<int>{1, 1, 1, 2, 2}));
    // A rate of one frame shows a frame per 68 ticks; at half that every frame shows twice.
    EXPECT_EQ(Run("rate 1 0\nloop:\ntex 0\ntex 1\ngoto loop", 6, 68), (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Run("rate 1 0\nloop:\ntex 0\ntex 1\ngoto loop", 6, 34), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    // A rate of three frames (204 ticks) with 100 ticks a frame: a late frame shortens the next wait.
    EXPECT_EQ(Run("rate 3 0\nloop:\ntex 0\ntex 1\ngoto loop", 8, 100), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 1}));
}

// The repeat count is the number of extra passes, so "repeat 3" shows its body four times.
// Branches, calls and loop ends take no frame of their own: with btex, the frames 2, 4 and 6 come
// from texadj, and 6 passes the test, so the next run shows 0. In the bounds case frame 1 with -2
// gives -1, which is held at 0. An untiltex closes its repeat by itself, without a repend.
TEST_F(TexAnim, LoopsCallsAndConditions) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<int> frames;
    } cases[] = {
        {"repeat 3 runs its body three more times",
         "repeat 3 0\ntex 1\ntex 2\nrepend\ntex 5\nend",
         {1, 2, 1, 2, 1, 2, 1, 2, 5, 5}},
        {"repeat 0 loops for ever", "repeat 0 0\ntex 1\ntex 2\nrepend\ntex 5", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"gosub and ret", "gosub sub\ntex 3\nend\nsub:\ntex 1\nret", {1, 3, 3, 3}},
        {"btex >= 5", "top:\ntexadj 2 0 7\nbtex >= 5 high\ngoto top\nhigh:\ntex 0\ngoto top", {2, 4, 6, 0, 2, 4, 6, 0}},
        {"untiltex leaves its loop", "repeat 0 0\ntexadj 1 0 7\nuntiltex = 3\ntex 6\nend", {1, 2, 3, 6, 6}},
        {"texadj stays within its bounds", "tex 7\ntexadj 1 0 7\ntex 1\ntexadj -2 0 7\nend", {7, 7, 1, 0, 0}},
        {"nested repeats", "repeat 1 0\nrepeat 1 0\ntex 4\nrepend\ntex 5\nrepend\nend", {4, 4, 5, 4, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of runs comes from the length of the expected list. The repeated last value
        // in several cases checks that a script stays on its final frame after "end".
        EXPECT_EQ(Run(c.text, static_cast<int>(c.frames.size())), c.frames);
    }
}

TEST_F(TexAnim, EventsMasksAndTriggers) {
    ZeTexAnimProgram* program = Assemble("tex 0\nend\non 3\ntex 1\nend\noff 3\ntex 2\nend\non 0\ntex 3\nend");
    ZeTexAnimInstance* instance = Instance(program);
    // Takes the script past its opening "tex 0", so that the frames below can only come from the
    // event handlers.
    Frames(instance, 1);
    // "on" and "off" of the same event in one frame: the "on" handler wins.
    ZeTexAnimSetEvents(1u << 3, 1u << 3);
    EXPECT_EQ(Frames(instance, 1), (std::vector<int>{1}));
    ZeTexAnimSetEvents(0, 1u << 3);
    EXPECT_EQ(Frames(instance, 1), (std::vector<int>{2}));
    // Cleared by hand so that the trigger checks below start with no event pending.
    ZeTexAnimSetEvents(0, 0);

    // Triggers: "on" for the bits that rose, "off" for those that fell; a step clears them after the update.
    ZeTexAnimSet* set = ZeTexAnimSetNew(&cursor, end, material, program, ids, kIds);
    ASSERT_NE(set, nullptr);
    ZeTexAnimRegister(set);
    // The argument is the full set of bits held now, and events come from comparing it with the
    // previous call. Bit 0 rises here and shows frame 3. In the next call bit 0 is still held and
    // gives nothing, while bit 3 rises and shows frame 1; when bit 3 is then left out, its "off"
    // handler shows frame 2.
    ZeTexAnimTrigger(1 << 0);
    ZeTexAnimStep(1.0f / 60, 0xFFFF);
    EXPECT_EQ(material->tid, kFirstId + 3);
    ZeTexAnimTrigger(1 << 0 | 1 << 3);
    ZeTexAnimStep(1.0f / 60, 0xFFFF);
    EXPECT_EQ(material->tid, kFirstId + 1);
    ZeTexAnimTrigger(1 << 0);
    ZeTexAnimStep(1.0f / 60, 0xFFFF);
    EXPECT_EQ(material->tid, kFirstId + 2);
    // No script can show texture 0 here, since the ids start at 100, so a material still at 0
    // proves that the script wrote nothing.
    material->tid = 0;
    ZeTexAnimStep(1.0f / 60, 0xFFFF);  // no new edge: the script stays at its end
    EXPECT_EQ(material->tid, 0);

    // The script runs only when its mask shares a bit with the step's.
    program->scriptMask = 2;
    ZeTexAnimTrigger(1 << 0 | 1 << 3 | 1 << 5);  // bit 5 rose: no handler
    ZeTexAnimTrigger(1 << 3);                    // bit 0 fell: its off handler is none
    ZeTexAnimTrigger(0);                         // bit 3 fell
    ZeTexAnimStep(1.0f / 60, 1);
    EXPECT_EQ(material->tid, 0);
    ZeTexAnimTrigger(1 << 3);
    ZeTexAnimStep(1.0f / 60, 3);
    EXPECT_EQ(material->tid, kFirstId + 1);
    ZeTexAnimUnregister(set);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), 0);
    ZeTexAnimClock(2.0f);
    ZeTexAnimClock(0.5f);
    // An exact comparison is fine for these floats: 2, 0.5 and their sum have exact binary forms.
    EXPECT_EQ(ZeTexAnimClockFrames(), 2.5f);
}

TEST_F(TexAnim, XrefCallsAnotherScriptsLabelAndReturns) {
    ASSERT_NE(Assemble("scriptname lib\ntex 0\nend\nxdef blink\ntex 5\nret"), nullptr);
    ZeTexAnimProgram* caller = Assemble("xref BLINK\ntex 2\nend\non 1\ntex 7\nend");
    ZeTexAnimInstance* instance = Instance(caller);
    // Run 1 follows the xref into the library and shows 5. Run 2 comes back through "ret" and goes
    // on to "tex 2", then the script ends. The call level is given back on return, hence the depth
    // of 0 below.
    EXPECT_EQ(Frames(instance, 3), (std::vector<int>{5, 2, 2}));
    EXPECT_EQ(instance->program.get(), caller);
    EXPECT_EQ(instance->callDepth, 0);

    // An event while the other script runs takes the instance home to its own handler.
    ZeTexAnimInstanceReset(instance);
    // One run stops inside the library, after its "tex 5" and before its "ret". The instance's
    // program is then the library, not the caller, which is the state the event has to undo.
    Frames(instance, 1);
    EXPECT_NE(instance->program.get(), caller);
    ZeTexAnimSetEvents(1u << 1, 0);
    EXPECT_EQ(Frames(instance, 1), (std::vector<int>{7}));
    ZeTexAnimSetEvents(0, 0);
    EXPECT_EQ(instance->program.get(), caller);

    // An xref counts toward the 16 call levels; a label nobody exports halts the instance.
    ZeTexAnimInstance* deep = Instance(Assemble("top:\ngosub top"));
    Frames(deep, 1);
    EXPECT_EQ(reports.Count("TexAnim Processor Alert: Call Stack Overflow at (0)"), 1);
    // A program whose exported label calls itself, so each call adds a level and none returns.
    ASSERT_NE(Assemble("xdef again\nxref again"), nullptr);
    ZeTexAnimInstance* loop = Instance(Assemble("xref again"));
    Frames(loop, 1);
    // The reports aren't cleared in this test, so the shorter text also counts the overflow of the
    // gosub loop above: one from there and one from here.
    EXPECT_EQ(reports.Count("TexAnim Processor Alert: Call Stack Overflow"), 2);
    EXPECT_EQ(loop->callDepth, ZE_TEXANIM_STACK);
    // A label that no program exports still assembles, because the exporting program may come
    // later. The fault shows when the xref runs, and a second run doesn't report it again.
    ZeTexAnimInstance* lost = Instance(Assemble("xref nowhere"));
    Frames(lost, 2);
    EXPECT_EQ(reports.Count("is exported by no program"), 1);
}

// The number in brackets is the code position of the failing instruction. It is 2 where "tex 1"
// comes first, since that fills words 0 and 1, and 0 where the looping instruction opens the
// script.
TEST_F(TexAnim, InterpreterAlertsHaltUntilReset) {
    struct Case {
        const char* text;
        const char* alert;
    } cases[] = {
        {"top:\ngosub top", "TexAnim Processor Alert: Call Stack Overflow at (0)"},
        {"tex 1\nret", "TexAnim Processor Alert: Call Stack Underflow at (2)"},
        {"top:\nrepeat 2 0\ngoto top", "TexAnim Processor Alert: Too Many Nested Repeat Loops at (0)"},
        {"tex 1\nrepend", "TexAnim Processor Alert: REPEND without REPEAT at (2)"},
        {"tex 1\nuntiltex = 1", "TexAnim Processor Alert: UNTILTEX without REPEAT at (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reports.Clear();
        ZeTexAnimInstance* instance = Instance(Assemble(c.text));
        // Four runs but one report: after the alert the instance is halted, and further runs
        // return -1 until it is reset.
        Frames(instance, 4);
        EXPECT_EQ(reports.Count(c.alert), 1) << reports.All();
        EXPECT_EQ(instance->callDepth <= ZE_TEXANIM_STACK && instance->repeatDepth <= ZE_TEXANIM_STACK, true);
        EXPECT_EQ(ZeTexAnimRun(instance), -1);
        ZeTexAnimInstanceReset(instance);
        // Two runs are needed, because in three of the scripts "tex 1" takes the first frame and
        // the fault comes in the second. The count reaches 2 as the earlier report is kept.
        Frames(instance, 2);
        EXPECT_EQ(reports.Count(c.alert), 2);
    }
}

TEST_F(TexAnim, RunawayScriptsAndFramesOutsideTheSetAreReported) {
    // A goto loop stops after 1,024 instructions for the frame, reported once.
    ZeTexAnimInstance* spin = Instance(Assemble("top:\ngoto top"));
    Frames(spin, 3);
    EXPECT_EQ(reports.Count("1024 instructions without a yield"), 1);
    // Frames outside the set's ids are skipped: the material keeps its texture.
    ZeTexAnimInstance* wide = Instance(Assemble("tex 2\ntex 9\ntex -1\ntexadj 7 0 20\ntex 3\nend"), 4);
    // Run 2 passes over 9, -1 and the adjusted frame, which lies beyond 3, and reaches "tex 3"
    // within the same run: a skipped frame doesn't end the turn. Three frames are refused but the
    // set is reported once.
    EXPECT_EQ(Frames(wide, 3), (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(reports.Count("is outside the set's 4 ids"), 1);
}

// Two kinds of fault: an undefined label or an unknown condition fails the assembly, while a bad
// event number, an unknown keyword or an oversized operand is reported and the program is still
// made. "wait 1000" is one of these: 1000 * 4096 / 60 is about 68,266, more than a signed 16-bit
// word holds.
TEST_F(TexAnim, AssemblerLimitsAndFaults) {
    struct Case {
        const char* what;
        std::string text;
        const char* report;
        bool assembles;
    } cases[] = {
        {"undefined label", "goto nowhere", "label 'nowhere' is used in test.ats but not defined", false},
        {"unknown condition", "l:\nbtex => 1 l", "unknown condition '=>' at line 2", false},
        {"event outside 0 to 31", "on 32\noff -1\nend", "is outside 0 to 31; it is refused", true},
        {"no keyword", "blink 3\nend", "'blink' at line 1 of test.ats is no keyword", true},
        {"operand wider than a word", "wait 1000 0", "does not fit a code word", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        uint8_t* before = cursor;
        EXPECT_EQ(Assemble(c.text) != nullptr, c.assembles);
        // At least one, not exactly one, because the event case has two bad lines, "on 32" and
        // "off -1".
        EXPECT_GE(reports.Count(c.report), 1) << reports.All();
        if (!c.assembles) {
            EXPECT_EQ(cursor, before);
        }
    }

    // The 65th local label is refused; a jump to it fails the assembly.
    std::string labels;
    // Gives l0 to l64, so l63 is the 64th label and the last to be kept. Too many labels alone
    // don't fail the assembly; only the jump to the refused l64 does, as to any undefined label.
    for (int i = 0; i < 65; ++i) labels += std::string("l").append(std::to_string(i)) + ":\n";
    reports.Clear();
    EXPECT_NE(Assemble(labels + "goto l63"), nullptr);
    EXPECT_EQ(reports.Count("Tex Anim Assembler Fatal Error: too many labels"), 1);
    EXPECT_EQ(Assemble(labels + "goto l64"), nullptr);

    // The 33rd export of a script is refused.
    std::string exports;
    for (int i = 0; i < 33; ++i) exports += "xdef x" + std::to_string(i) + "\n";
    ZeTexAnimProgram* library = Assemble(exports + "end");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->exportCount, 32);
    EXPECT_EQ(reports.Count("exports 32 labels; xdef x32 at line 33 is refused"), 1);

    // 256 global labels for the whole run: the 257th is refused, and an xref to it fails.
    std::string references;
    // Fills the global table exactly: x0 to x32 hold 33 places, the refused export x32 included,
    // and x33 to x255 add 223, which makes 256.
    for (int i = 33; i < 256; ++i) references += "xref x" + std::to_string(i) + "\n";
    ASSERT_NE(Assemble(references), nullptr);
    EXPECT_EQ(Assemble("xref x256"), nullptr);
    EXPECT_EQ(reports.Count("Tex Anim Assembler Fatal Error: too many global labels"), 1);

    // A 32-character script name fills its field without running into the "on" table behind it.
    ZeTexAnimProgram* named = Assemble("on 0\ntex 1\nscriptname abcdefghijklmnopqrstuvwxyz012345");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->onEntry[0], 0);
    // Finding the name by all 32 characters shows that none was cut off. The name fills its field,
    // so nothing may count on a terminating zero in it.
    EXPECT_EQ(ZeTexAnimProgramFind("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), named);
}

TEST_F(TexAnim, NothingIsWrittenPastTheOutputsEnd) {
    // Room for the header and three words: "tex 1" fits, "wait" does not.
    uint8_t* region = static_cast<uint8_t*>(ZE_ALLOC(ZE_TEXANIM_PROGRAM_SIZE + 6 + 16));
    // A known pattern fills the 16 bytes behind the limit, so a single byte written past the end
    // shows up in the loop below.
    memset(region, 0x5A, ZE_TEXANIM_PROGRAM_SIZE + 6 + 16);
    uint8_t* at = region;
    uint8_t* limit = region + ZE_TEXANIM_PROGRAM_SIZE + 6;
    const std::string text = "tex 1\nwait 1 0\nend";
    EXPECT_EQ(ZeTexAnimAssembleText("small.ats", text.data(), static_cast<int>(text.size()), &at, limit), nullptr);
    // The cursor is untouched although the header and "tex 1" had fitted: a program is taken from
    // the buffer whole or not at all.
    EXPECT_EQ(at, region);
    EXPECT_EQ(reports.Count("TexAnimBuffer overflow while reading small.ats - you're gonna need a bigger buffer!"), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(limit[i], 0x5A) << i;
    // No room for the header.
    limit = region + 400;
    EXPECT_EQ(ZeTexAnimAssembleText("small.ats", text.data(), static_cast<int>(text.size()), &at, limit), nullptr);
    EXPECT_EQ(reports.Count("TexAnimBuffer overflow"), 2);
    ZE_FREE(region);

    // Without a buffer the program gets a 1,024-byte block: 290 words of code.
    std::string fits, overflows;
    // Two words each, so 145 lines fill the 290 words exactly and the "end" added later is word
    // 291, the first without room.
    for (int i = 0; i < 145; ++i) fits += "tex 1\n";
    ZeTexAnimProgram* heap =
        ZeTexAnimAssembleText("heap.ats", fits.data(), static_cast<int>(fits.size()), nullptr, nullptr);
    ASSERT_NE(heap, nullptr);
    // Bit 0 of the flags marks a program with its own heap block. ZeTexAnimProgramFree releases
    // the memory of such a program, while one in a buffer is just taken off the list.
    EXPECT_EQ(heap->flags & 1, 1);
    ZeTexAnimProgramFree(heap);
    overflows = fits + "end";
    EXPECT_EQ(ZeTexAnimAssembleText("heap.ats", overflows.data(), static_cast<int>(overflows.size()), nullptr, nullptr),
              nullptr);
}

TEST_F(TexAnim, ProgramFilesRoundTripAndBadOnesAreRefused) {
    ZeTexAnimProgram* program = Assemble("scriptname saved\non 2\ntex 3\nl:\nwait 2 0\ngoto l\nxdef entry\nend");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(ZeTexAnimProgramSave("saved.tap", program), 1);
    const std::string file = TempDir::Read(dir.File("saved.tap"));
    // The file is the header followed by the code words as they stand. Here tex takes 2, wait 3,
    // goto 2 and end 1, so 8 words or 16 bytes follow the header.
    EXPECT_EQ(file.size(), static_cast<size_t>(ZE_TEXANIM_PROGRAM_SIZE + 2 * program->codeLength));

    ZeTexAnimProgram* loaded = ZeTexAnimProgramLoad(&cursor, end, "saved.tap");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Code(loaded), Code(program));
    EXPECT_EQ(loaded->onEntry[2], 0);
    EXPECT_EQ(loaded->flags & 1, 0);
    EXPECT_EQ(ZeTexAnimProgramFind("saved"), loaded);  // the load went to the head of the list
    ZeTexAnimProgram* onHeap = ZeTexAnimProgramLoad(nullptr, nullptr, "saved.tap");
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(onHeap->flags & 1, 1);
    ZeTexAnimProgramFree(onHeap);
    ZeTexAnimProgramFree(loaded);  // in the buffer: unlinked, not freed
    EXPECT_EQ(ZeTexAnimProgramFind("saved"), program);

    // Patches a copy, so the good file stays whole for the next case. With 2 bytes, the low half
    // of the value is written, as the platform stores the low byte first. The offsets are those of
    // the header's fields: 40 starts the "on" entries, 368 the export positions, 432 is the export
    // count and 436 the code length.
    auto withWord = [&file](size_t offset, int32_t value, int bytes) {
        std::string bad = file;
        memcpy(&bad[offset], &value, bytes);
        return bad;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than a header", file.substr(0, 300)},
        {"a byte more than its code", file + "x"},
        {"a code length beyond the file", withWord(436, 200, 2)},
        {"a negative code length", withWord(436, -3, 2)},
        {"an export outside the code", withWord(368, 999, 2)},
        {"an event entry outside the code", withWord(40 + 4 * 2, 500, 4)},
        {"an export count above 32", withWord(432, 33, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        uint8_t* before = cursor;
        EXPECT_EQ(ZeTexAnimProgramFromBytes(&cursor, end, c.bytes.data(), static_cast<int>(c.bytes.size()), "bad.tap"),
                  nullptr);
        // A refused file takes nothing from the buffer, so the cases don't disturb each other.
        EXPECT_EQ(cursor, before);
        EXPECT_EQ(reports.Count("the program file bad.tap"), 1) << reports.All();
    }
    // A buffer without room for the file.
    uint8_t* tight = cursor;
    EXPECT_EQ(ZeTexAnimProgramLoad(&tight, tight + 100, "saved.tap"), nullptr);
    EXPECT_EQ(tight, cursor);
}

TEST_F(TexAnim, SetsRegistrationAndTheFreeNodes) {
    ZeTexAnimProgram* program = Assemble("tex 4\nend");
    ZeTexAnimSet* first = ZeTexAnimSetNew(&cursor, end, material, program, ids, 5);
    ZeMtl* other = ZeMtlCreate(1, 0);
    // Starts one id further on, so the same program with its "tex 4" shows 104 on the first
    // material and 105 on this one.
    ZeTexAnimSet* second = ZeTexAnimSetNew(nullptr, nullptr, other, program, ids + 1, 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->count, 5);
    EXPECT_EQ(first->ids.get()[4], kFirstId + 4);
    EXPECT_EQ(second->flags & 1, 1);
    // Linked by hand: ZeTexAnimSetFind starts at the given set and follows next. The first set has
    // no name given here and is passed over.
    first->next = second;
    char* name = reinterpret_cast<char*>(ZeCarve(&cursor, end, 8, 4));
    strcpy(name, "Screen");
    second->name = name;
    EXPECT_EQ(ZeTexAnimSetFind(first, "SCREEN"), second);
    EXPECT_EQ(ZeTexAnimSetFind(first, "none"), nullptr);

    ZeTexAnimRegister(first);
    ZeTexAnimSetElapsed(0);
    ZeTexAnimUpdate();
    EXPECT_EQ(material->tid, kFirstId + 4);
    EXPECT_EQ(other->tid, kFirstId + 5);

    // 64 nodes: the 65th registration is reported and runs nothing; freeing one makes room.
    for (int i = 1; i < ZE_TEXANIM_NODES; ++i) ZeTexAnimRegister(second);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), ZE_TEXANIM_NODES);
    ZeTexAnimRegister(second);
    EXPECT_EQ(reports.Count("all 64 registration nodes are in use"), 1);
    ZeTexAnimUnregister(first);
    ZeTexAnimRegister(first);
    EXPECT_EQ(ZeTexAnimRegisteredCount(), ZE_TEXANIM_NODES);
    ZeTexAnimSetFree(second);
    ZeTexAnimSetFree(first);
}

}  // namespace
