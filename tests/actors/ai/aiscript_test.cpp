// The AI script language: the grammar, the condition test, the steps of an instance, references,
// interrupts, and the loader's limits. Scripts are written by tests/support/ai_script and run with a small
// vocabulary of recording rows registered beside the engine's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeflow.h"
#include "platform/paths.h"
#include "support/ai_script.h"
#include "support/capacity_cases.h"
#include "support/capture.h"
#include "support/field_file.h"

namespace {

// --- The test vocabulary ---

std::map<std::string, float> s_values;     // what "Value <name>" measures
// Reading a missing name through operator[] inserts it with 0, so a test may expect 0 for a line
// that was skipped and never measured.
std::map<std::string, int> s_evaluations;  // how often each was measured
std::vector<std::string> s_calls;          // "Record" calls: "<arg0>:<started>"
std::map<std::string, int> s_results;      // what "Record <arg0>" returns (default 1)

// Counts the measurement before returning the value, so a test can tell whether a condition line
// was reached as well as what it read. A name no test has set measures 0, because operator[]
// inserts it, and a null argument is filed under the empty name.
float Value(AISysLevel*, AIScriptInstance*, AICharacter*, const char* text, intptr_t) {
    const std::string name = text ? text : "";
    ++s_evaluations[name];
    return s_values[name];
}

intptr_t ParseLength(AISysLevel*, const char* text) { return text ? intptr_t(strlen(text)) : -1; }
float Parsed(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) { return float(param); }

// Logs the call, then returns 1 (finished) unless the test stored another result for the tag. A
// stored 0 means not finished, which makes the instance call the same action again on the next
// step and hold back those after it. The log entry "wait:0" therefore reads: tag "wait", called
// again, not started.
int Record(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int started, float) {
    const std::string name = count ? args[0] : "";
    s_calls.push_back(name + ":" + std::to_string(started));
    const auto it = s_results.find(name);
    return it == s_results.end() ? 1 : it->second;
}

// Enters the named state and finishes.
int Enter(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int, float) {
    if (count) AIScriptSetStateByName(instance, args[0]);
    return 1;
}

int s_argCount;
// Returns 0 on purpose: the action stays unfinished, so nothing listed after it in the state runs
// and s_argCount keeps the count of this call.
int CountArgs(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int count, int, float) {
    s_argCount = count;
    return 0;
}

// Columns are the name, the function that measures, and an optional function that parses the
// argument at load. "Previous" has no measuring function, so its line compares whatever value the
// line before it left. The row with a null name ends the table and must stay last.
const AIConditionDef kConditions[] = {
    {"Value", Value, nullptr},
    {"Previous", nullptr, nullptr},
    {"Parsed", Parsed, ParseLength},
    {nullptr, nullptr, nullptr},
};
// "NoHandler" is a known name with a null function. It differs from an unknown name: the row is
// found, and the step has to pass over it without calling anything. The null row ends the table.
const AIActionDef kActions[] = {
    {"Record", Record}, {"Enter", Enter}, {"CountArgs", CountArgs}, {"NoHandler", nullptr}, {nullptr, nullptr},
};

AiScriptActionLine Act(const std::string& name, std::vector<std::string> args = {}) { return {name, std::move(args)}; }
AiScriptActionLine Rec(const std::string& tag) { return Act("Record", {tag}); }

// Builds a line on the "Value" row, with the name to measure as its argument. A chained line joins
// the next line instead of naming a state, so its target is blanked even when the caller passes
// one.
AiScriptIf If(const std::string& value, const std::string& op, const std::string& constant, const std::string& target,
              bool chained = false) {
    AiScriptIf line = AiScriptGoto("Value", op, constant, chained ? "" : target, value);
    line.chained = chained;
    return line;
}

// Holds one character, one level and the memory their scripts are carved from. A test parses a
// script, assigns it to the character's instance and steps it, then looks at the state, the call
// log or the reports. The recording maps are globals because the handlers are plain functions, so
// they have to be cleared for each test.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_values.clear();
        s_evaluations.clear();
        s_calls.clear();
        s_results.clear();
        // The registry is emptied before the test tables go in, because its places are few and are
        // shared by the whole process. Tables left from an earlier test would take places that the
        // capacity test counts on.
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
        ASSERT_EQ(AIScriptRegisterConditions(kConditions), 1);
        ASSERT_EQ(AIScriptRegisterActions(kActions), 1);
        // The memory is filled with 0xCD rather than zero, so a field the parser forgets to write
        // reads as junk instead of passing for a null pointer or a 0.
        memory_.assign(1 << 20, 0xCD);
        cursor_ = memory_.data();
        end_ = memory_.data() + memory_.size();
        character_ = std::make_unique<AICharacter>();
        memset(character_.get(), 0, sizeof(AICharacter));
        level_ = std::make_unique<AISysLevel>();
        memset(level_.get(), 0, sizeof(AISysLevel));
    }
    // The global list can hold scripts that lie in memory_, which goes away with the fixture.
    // Emptying the list here keeps it from pointing into freed memory when the next test starts.
    void TearDown() override {
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
    }

    // The text in a block of exactly its length (no terminator): a read past it shows under the address
    // sanitizer.
    AIScript* Parse(const AiScriptText& text, const std::string& name = "test", ZeList* list = nullptr) {
        // The block lives only until this function returns, while the tests read names and
        // arguments from the script long afterwards. The parser must therefore copy every word it
        // keeps into the script memory and hold no pointer into the text.
        const ExactBlock exact = ExactBytes(text.text);
        return AIScriptParse(list ? list : &level_->scripts, name.c_str(), (name + ".scp").c_str(),
                             reinterpret_cast<const char*>(exact.data()), int(exact.size()), &cursor_, &end_);
    }
    AIScript* Parse(const AiScriptDescription& d, const std::string& name = "test", ZeList* list = nullptr) {
        return Parse(AiScriptWrite(d), name, list);
    }
    AIScriptInstance* Instance() { return &character_->instance; }
    // A null state name means the script's first state, which is Base when the script has one.
    // Assigning enters the state at once but runs no action; that waits for the next Step.
    void Assign(AIScript* script, const char* state = nullptr) {
        AIScriptAssign(level_.get(), character_.get(), Instance(), nullptr, script, state);
    }
    void Step(float dt = 1.0f / 60.0f) { AIScriptStep(level_.get(), nullptr, character_.get(), Instance(), dt); }
    // Gives "(none)" when no state is set or the state has no name, so a failed comparison prints
    // a readable word instead of following a null pointer.
    std::string State() const {
        const AIScriptState* s = character_->instance.currentState;
        return s && s->name ? s->name : "(none)";
    }

    // Scripts point into this buffer, so it must not be resized or reassigned while a test still
    // uses a script. Only SetUp assigns it, and it takes the cursor and the end from it straight
    // afterwards.
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    std::unique_ptr<AICharacter> character_;
    std::unique_ptr<AISysLevel> level_;
};

// Lists the names in the order the script holds them, not the order of the text, which is how a
// test sees that Base was moved to the front.
std::vector<std::string> StateNames(const AIScript* script) {
    std::vector<std::string> names;
    for (auto* s = static_cast<AIScriptState*>(ZeListFirst(&script->states)); s;
         s = static_cast<AIScriptState*>(ZeListNext(s)))
        names.push_back(s->name ? s->name : "");
    return names;
}

// Returns null when the list is empty, which is how the tests recognise that the only IF line of a
// state was dropped.
AIScriptCondition* FirstLine(const AIScriptState* state) {
    return static_cast<AIScriptCondition*>(ZeListFirst(&state->conditions));
}

// --- Grammar ---

TEST_F(ScriptTest, ParamsKeepZeroToThreeAndBaseGoesFirst) {
    AiScriptDescription d;
    // A script has parameters 0 to 3, so index 4 lies just outside. The last entry has an empty
    // name, which leaves two spaces and then the number on its line. Index 2 gets no line at all.
    d.params = {{0, "speed", "2.5"}, {3, "range", "-1"}, {4, "ignored", "9"}, {1, "", "7"}};
    d.states = {AiScriptState("Walk", {Rec("w")}), AiScriptState("Base", {Rec("b")}), AiScriptState("Run", {})};
    const AIScript* script = Parse(d);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->name, "test");
    EXPECT_STREQ(script->params[0].name, "speed");
    EXPECT_FLOAT_EQ(script->params[0].value, 2.5f);
    EXPECT_STREQ(script->params[3].name, "range");
    EXPECT_FLOAT_EQ(script->params[3].value, -1.0f);
    // Parameter 2 has no line, yet its name must be null rather than the 0xCD filling, so the
    // parser has to clear the slots it does not read.
    EXPECT_EQ(script->params[2].name, nullptr);
    // "PARAM 1  7": the name word is missing, so "7" is taken as the name and the value reads 0.
    EXPECT_STREQ(script->params[1].name, "7");
    // Base is written second but comes out first, and the other states keep their order: Walk,
    // Base, Run becomes Base, Walk, Run.
    EXPECT_EQ(StateNames(script), (std::vector<std::string>{"Base", "Walk", "Run"}));
    ASSERT_NE(script->base, nullptr);
    EXPECT_STREQ(script->base->name, "Base");
}

// When kept is false the line must leave nothing in the state's list, and the fields after it are
// not compared.
struct IfCase {
    const char* line;  // after "IF "
    bool kept;
    int op;
    uint16_t flags;
    int paramIndex;
    float value;
    const char* text;    // the argument, null none
    const char* target;  // null none
};

TEST_F(ScriptTest, IfLinesReadTheirOperatorValueAndLink) {
    // Some rows are easy to misread. "Reach" finds the parameter declared as "reach", so names
    // match without regard to case, and its index is 1. Lines that compare with a parameter keep
    // the value 0, since the number is taken from the instance when the line is tested. "goto
    // Nowhere" loses only its target: the line itself stays. "param7", "param" and "myparam" name
    // no parameter, so those lines are dropped.
    const IfCase cases[] = {
        {"Value a = 2 goto Next", true, AICOND_EQUAL, 0, 0, 2.0f, "a", "Next"},
        {"Value a == 2 goto Next", true, AICOND_EQUAL, 0, 0, 2.0f, "a", "Next"},
        {"Value a < -1.5 goto Next", true, AICOND_LESS, 0, 0, -1.5f, "a", "Next"},
        {"Value a > 3 goto Next", true, AICOND_GREATER, 0, 0, 3.0f, "a", "Next"},
        {"Value a != 0 goto Next", true, AICOND_NOT_EQUAL, 0, 0, 0.0f, "a", "Next"},
        {"Value a >= 4 goto Next", true, AICOND_EQUAL, 0, 0, 4.0f, "a", "Next"},  // unknown: equal
        {"Previous > 1 goto Next", true, AICOND_GREATER, 0, 0, 1.0f, nullptr, "Next"},
        {"Value a = param2 goto Next", true, AICOND_EQUAL, AICOND_PARAM, 2, 0.0f, "a", "Next"},
        {"Value a = PARAM0 goto Next", true, AICOND_EQUAL, AICOND_PARAM, 0, 0.0f, "a", "Next"},
        {"Value a = Reach goto Next", true, AICOND_EQUAL, AICOND_PARAM, 1, 0.0f, "a", "Next"},
        {"Value a = 1 and", true, AICOND_EQUAL, AICOND_AND, 0, 1.0f, "a", nullptr},
        {"Value a = 1", true, AICOND_EQUAL, 0, 0, 1.0f, "a", nullptr},
        {"Value a = 1 goto Nowhere", true, AICOND_EQUAL, 0, 0, 1.0f, "a", nullptr},
        {"Value a = param7 goto Next", false, 0, 0, 0, 0.0f, nullptr, nullptr},
        {"Value a = param goto Next", false, 0, 0, 0, 0.0f, nullptr, nullptr},
        {"Value a = myparam goto Next", false, 0, 0, 0, 0.0f, nullptr, nullptr},
        {"Unknown a = 1 goto Next", false, 0, 0, 0, 0.0f, nullptr, nullptr},
    };
    for (const IfCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The IF line is the sixth line of this text, after PARAM, STATE, the brace, CONDITIONS
        // and the brace, which is the number the report must carry. "Next" is declared after the
        // line that leads to it, so targets can be linked only once all states have been read.
        const std::string text =
            std::string("PARAM 1 reach 4\nSTATE Base\n{\nCONDITIONS\n{\nIF ") + c.line + "\n}\n}\nSTATE Next\n{\n}\n";
        ReportCapture reports;
        const AIScript* script = Parse(AiScriptText{text, {}});
        ASSERT_NE(script, nullptr);
        const AIScriptCondition* line = FirstLine(script->base);
        ASSERT_EQ(line != nullptr, c.kept);
        if (!c.kept) {
            // A "param" word naming no parameter is reported with the file and line; unknown rows are not.
            EXPECT_EQ(reports.Has("test.scp line 6"), strstr(c.line, "aram") != nullptr);
            continue;
        }
        EXPECT_EQ(line->op, c.op);
        EXPECT_EQ(line->flags, c.flags);
        EXPECT_EQ(line->paramIndex, c.paramIndex);
        EXPECT_FLOAT_EQ(line->value, c.value);
        EXPECT_STREQ(line->text, c.text);
        if (c.target) {
            ASSERT_NE(line->target, nullptr);
            EXPECT_STREQ(line->target->name, c.target);
        } else {
            EXPECT_EQ(line->target, nullptr);
        }
    }
}

// The module's fixed lists filled through the public calls to their capacity and one past: the places
// for the game's condition and action tables (the fixture's own take one of the four; a table registered
// again takes no second place; a fifth is refused and reported), and the reference stack (a chain of
// references is pushed four deep; a fifth is not pushed).
TEST_F(ScriptTest, TheModulesListsAtTheirCapacityAndOnePast) {
    // Each table holds one row and the null row that ends it, so looking up its single name tells
    // whether that table was taken.
    static const AIActionDef actions[4][2] = {{{"A0", Record}, {nullptr, nullptr}},
                                              {{"A1", Record}, {nullptr, nullptr}},
                                              {{"A2", Record}, {nullptr, nullptr}},
                                              {{"A3", Record}, {nullptr, nullptr}}};
    static const AIConditionDef conditions[4][2] = {{{"C0", Value, nullptr}, {nullptr, nullptr, nullptr}},
                                                    {{"C1", Value, nullptr}, {nullptr, nullptr, nullptr}},
                                                    {{"C2", Value, nullptr}, {nullptr, nullptr, nullptr}},
                                                    {{"C3", Value, nullptr}, {nullptr, nullptr, nullptr}}};
    ReportCapture reports;
    const std::vector<CapacityCase> cases = {
        {"the game's tables", AI_SCRIPT_TABLES, "AIScriptRegisterActions: all 4 places",
         [&](int n) {
             // The loop registers n - 1 tables because the fixture already holds one place. With n
             // = 4, the tables 0 to 2 fill the registry; with n = 5, table 3 finds no place and
             // both calls return 0.
             for (int i = 0; i + 1 < n; ++i) {
                 EXPECT_EQ(AIScriptRegisterActions(actions[i]), i < 3 ? 1 : 0) << i;
                 EXPECT_EQ(AIScriptRegisterConditions(conditions[i]), i < 3 ? 1 : 0) << i;
             }
             // This must succeed even when all places are taken, so a table already present has to
             // be recognised before the registry looks for a free place.
             EXPECT_EQ(AIScriptRegisterActions(actions[0]), 1) << "already registered";
             EXPECT_EQ(reports.Has("AIScriptRegisterConditions: all 4 places"), n > 4) << reports.All();
             EXPECT_NE(AIScriptActionFind("A2"), nullptr);
             EXPECT_EQ(AIScriptActionFind("A3"), nullptr);
             EXPECT_NE(AIScriptConditionFind("C2"), nullptr);
             EXPECT_EQ(AIScriptConditionFind("C3"), nullptr);
         }},
        // Scripts each referring to the next, each Base leading to Deep at once: n + 1 scripts ask for n
        // pushes.
        {"the reference stack", AI_SCRIPT_REF_DEPTH, nullptr,
         [&](int n) {
             std::vector<AIScript*> scripts(size_t(n) + 1);
             for (int i = n; i >= 0; --i) {
                 AiScriptDescription d;
                 // The last script refers to nothing. With n = 4 the chain runs from chain0 to
                 // chain4 and needs four pushes; with n = 5, chain4 also refers to chain5, which
                 // would be the fifth.
                 if (i < n) d.refs = {{"chain" + std::to_string(i + 1), "", "", {}}};
                 d.states = {AiScriptState("Base", {}, {If("deep", "=", "1", "Deep")}), AiScriptState("Deep", {})};
                 scripts[size_t(i)] = Parse(d, "chain" + std::to_string(i));
             }
             // References are stored as names until this call turns them into pointers, so it has
             // to come after all scripts of the chain are parsed.
             AIScriptsResolveParams(level_.get());
             // A referenced script that stays in its Base counts as having come home. With this
             // value each Base has a line that fires, so every script of the chain moves on to
             // Deep and stays in use.
             s_values["deep"] = 1;
             Assign(scripts[0], "Deep");
             // Eight steps are more than the pushes asked for, so the result does not depend on
             // whether a step makes one push or several. Any further push would show in the depth
             // and the script checked below.
             for (int i = 0; i < 8; ++i) Step();
             EXPECT_EQ(Instance()->refDepth, 4);
             EXPECT_EQ(Instance()->currentScript, scripts[4]);
         }},
    };
    // Setting the fixture up again leaves only its own tables registered and gives fresh script
    // memory. Without it, the places taken for one count would still be taken for the next, and
    // the expected results would be wrong.
    RunCapacityCases(cases, reports, [&] {
        TearDown();
        SetUp();
    });
}

TEST_F(ScriptTest, ReferenceBlocksReadScriptReturnStateAndSource) {
    struct RefCase {
        AiScriptRefBlock block;
        bool kept;
        const char* script;
        const char* returnName;
        uint32_t source;
    };
    // A block without a source word searches both places, just like "GlobalLevel". A missing
    // return state is allowed and stays null, but a block without a script name is dropped and
    // reported.
    const RefCase cases[] = {
        {{"Fight", "Base", "Level", {}}, true, "Fight", "Base", AIREF_LEVEL},
        {{"Fight", "", "Global", {}}, true, "Fight", nullptr, AIREF_GLOBAL},
        {{"Fight", "", "GlobalLevel", {}}, true, "Fight", nullptr, AIREF_GLOBAL | AIREF_LEVEL},
        {{"Fight", "", "", {}}, true, "Fight", nullptr, AIREF_GLOBAL | AIREF_LEVEL},
        {{"", "Base", "Level", {}}, false, nullptr, nullptr, 0},
    };
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.block.script + "/" + c.block.source);
        AiScriptDescription d;
        d.refs = {c.block};
        d.states = {AiScriptState("Base", {})};
        ReportCapture reports;
        const AIScript* script = Parse(d);
        ASSERT_NE(script, nullptr);
        const auto* ref = static_cast<AIScriptRef*>(ZeListFirst(&script->refs));
        ASSERT_EQ(ref != nullptr, c.kept);
        EXPECT_EQ(reports.Has("xRefScript"), !c.kept);
        if (!c.kept) continue;
        EXPECT_STREQ(ref->scriptName, c.script);
        EXPECT_STREQ(ref->returnName, c.returnName);
        EXPECT_EQ(ref->source, c.source);
    }
    // Keywords count only at a word's start: "xScript=Fight" names nothing.
    AiScriptDescription d;
    d.refs = {{"Fight", "", "", {}}};
    d.states = {AiScriptState("Base", {})};
    // The text is written with a proper "Script=" entry first, and that one entry is then
    // replaced. The word "Script" still occurs inside "xScript", so a parser that searched for it
    // anywhere in the line would wrongly find the name.
    AiScriptText text = AiScriptWrite(d);
    text.Put("ref0.script", "xScript=Fight");
    ReportCapture reports;
    const AIScript* script = Parse(text);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ZeListFirst(&script->refs), nullptr);
    EXPECT_TRUE(reports.Has("xRefScript"));
}

// --- The condition test ---

TEST_F(ScriptTest, TheConditionTestFollowsChainsAndOperators) {
    struct Case {
        const char* name;
        std::vector<AiScriptIf> lines;
        std::map<std::string, float> values;
        int fired;  // index of the line returned, -1 none
        std::map<std::string, int> evaluations;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In "a chain failing first", a is 0, so b is not measured although 5 > 0 would hold; the test
    // skips the rest of the chain and goes on to c, where -1 < 0 fires as index 2. In "a chain
    // failing last", b is measured, fails 5 > 9, and c fires again. With NaN the first three
    // comparisons are false and only "!=" is true, so n is measured four times.
    const Case cases[] = {
        {"first line holds", {If("a", "=", "1", "T"), If("b", "=", "1", "T")}, {{"a", 1}, {"b", 1}}, 0, {{"a", 1}}},
        {"a chain returns its last line",
         {If("a", "=", "1", "", true), If("b", ">", "0", "T")},
         {{"a", 1}, {"b", 5}},
         1,
         {{"a", 1}, {"b", 1}}},
        {"a chain failing first skips its rest",
         {If("a", "=", "1", "", true), If("b", ">", "0", "T"), If("c", "<", "0", "T")},
         {{"a", 0}, {"b", 5}, {"c", -1}},
         2,
         {{"a", 1}, {"b", 0}, {"c", 1}}},
        {"a chain failing last",
         {If("a", "=", "1", "", true), If("b", ">", "9", "T"), If("c", "<", "0", "T")},
         {{"a", 1}, {"b", 5}, {"c", -1}},
         2,
         {{"a", 1}, {"b", 1}, {"c", 1}}},
        {"nothing holds", {If("a", "!=", "0", "T"), If("b", "<", "0", "T")}, {{"a", 0}, {"b", 0}}, -1, {}},
        {"NaN holds only for not equal",
         {If("n", "=", "0", "T"), If("n", "<", "0", "T"), If("n", ">", "0", "T"), If("n", "!=", "0", "T")},
         {{"n", nan}},
         3,
         {{"n", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_values = c.values;
        // The counts are cleared before the script is assigned, so the exact numbers checked below
        // also prove that assigning measures no condition.
        s_evaluations.clear();
        AiScriptDescription d;
        d.states = {AiScriptState("Base", {}, c.lines), AiScriptState("T", {})};
        AIScript* script = Parse(d);
        ASSERT_NE(script, nullptr);
        Assign(script);
        const AIScriptCondition* fired =
            AIScriptTestConditions(level_.get(), character_.get(), Instance(), &script->base->conditions);
        // The returned line is turned into its position in the list. The index stays -1 when
        // nothing fired, and also if the returned pointer were not one of this state's lines.
        int index = -1, i = 0;
        for (auto* line = FirstLine(script->base); line; line = static_cast<AIScriptCondition*>(ZeListNext(line)), ++i)
            if (line == fired) index = i;
        EXPECT_EQ(index, c.fired);
        for (const auto& [name, n] : c.evaluations) EXPECT_EQ(s_evaluations[name], n) << name;
    }
}

TEST_F(ScriptTest, ARowWithoutEvaluateComparesThePreviousValue) {
    AiScriptDescription d;
    AiScriptIf previous = AiScriptGoto("Previous", ">", "4", "T");
    // With a = 5, the first line fails 5 < 0 but leaves 5 behind as the running value. "Previous >
    // 4" then compares that 5 and leads to T, so a failed line still passes its value on.
    d.states = {AiScriptState("Base", {}, {If("a", "<", "0", "X"), previous}), AiScriptState("T", {}),
                AiScriptState("X", {})};
    AIScript* script = Parse(d);
    ASSERT_NE(script, nullptr);
    Assign(script);
    s_values["a"] = 5;
    Step();
    EXPECT_EQ(State(), "T");
    // First in the list, it compares 0: the running value starts there.
    AiScriptDescription alone;
    alone.states = {AiScriptState("Base", {}, {AiScriptGoto("Previous", "=", "0", "T")}), AiScriptState("T", {})};
    AIScript* second = Parse(alone, "alone");
    Assign(second);
    Step();
    EXPECT_EQ(State(), "T");
}

TEST_F(ScriptTest, ParamLinesCompareTheInstancesParameterValues) {
    AiScriptDescription d;
    d.params = {{2, "limit", "3"}};
    // The constant is the word "limit", which the parser matches to parameter 2. The line stores
    // that index and reads the instance's value on each test.
    d.states = {AiScriptState("Base", {}, {If("a", ">", "limit", "T")}), AiScriptState("T", {})};
    AIScript* script = Parse(d);
    Assign(script);
    EXPECT_FLOAT_EQ(Instance()->params[2], 3.0f);
    s_values["a"] = 2;
    Step();
    EXPECT_EQ(State(), "Base");
    Instance()->params[2] = 1.0f;  // the instance's value, not the script's constant
    Step();
    EXPECT_EQ(State(), "T");
    // The lookup gives 3 although the instance's value is now 1: it reads the constant of the
    // script, not the instance's copy that condition lines use. An unknown parameter number gives
    // 0, and plain numbers work even without an instance.
    EXPECT_FLOAT_EQ(AIScriptParamValue(Instance(), "limit"), 3.0f);
    EXPECT_FLOAT_EQ(AIScriptParamValue(Instance(), "Param2"), 3.0f);
    EXPECT_FLOAT_EQ(AIScriptParamValue(Instance(), "param7"), 0.0f);
    EXPECT_FLOAT_EQ(AIScriptParamValue(Instance(), "1.25"), 1.25f);
    EXPECT_FLOAT_EQ(AIScriptParamValue(nullptr, "2"), 2.0f);
    EXPECT_FLOAT_EQ(AIScriptParamValue(Instance(), nullptr), 0.0f);
    // Whole-number arguments: truncated, and 0 for what no int holds.
    EXPECT_EQ(AIScriptParamInt(Instance(), "limit"), 3);
    // Truncation goes toward zero, so -7.9 becomes -7 and not -8.
    EXPECT_EQ(AIScriptParamInt(nullptr, "-7.9"), -7);
    EXPECT_EQ(AIScriptParamInt(nullptr, "1e30"), 0);
    EXPECT_EQ(AIScriptParamInt(nullptr, "-inf"), 0);
    EXPECT_EQ(AIScriptParamInt(nullptr, "nan"), 0);
    // 2147483648 is one more than the largest 32-bit int. Converting a float outside the range to
    // int is undefined in C++, so the range must be checked before the cast.
    EXPECT_EQ(AIScriptParamInt(nullptr, "2147483648"), 0);
}

// --- Steps ---

TEST_F(ScriptTest, ATimerLineFiresOnTheFirstStepPastItsTime) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {Rec("idle")}, {AiScriptGoto("Timer", ">", "5", "Done")}),
                AiScriptState("Done", {})};
    AIScript* script = Parse(d);
    Assign(script);
    const float dt = 1.0f / 60.0f;
    // The test adds up dt by itself, in the same way as the steps, rather than working out a
    // number of steps. Repeated float additions gather rounding errors, so a fixed count of about
    // 300 steps could be one off.
    float timer = 0.0f;
    int steps = 0;
    // At the top of each round the sum must still be at most 5, so the state has to change in the
    // very step that carries it past 5. That needs the timer to advance before the lines are
    // tested. The limit of 1000 steps ends the loop if the line does not fire.
    while (State() == "Base" && steps < 1000) {
        ASSERT_LE(timer, 5.0f) << "the line fired late";
        Step(dt);
        timer += dt;
        ++steps;
    }
    EXPECT_EQ(State(), "Done");
    EXPECT_GT(timer, 5.0f);
    EXPECT_FLOAT_EQ(Instance()->stateTimer, 0.0f);  // entering a state zeroes its timer
}

TEST_F(ScriptTest, ActionsRunInOrderAndTheLastRepeatsWithoutStarted) {
    // A row without a handler is passed over.
    s_results["wait"] = 0;
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {Rec("one"), Act("NoHandler"), Rec("two"), Rec("three")})};
    AIScript* script = Parse(d);
    Assign(script);
    Step();
    Step();
    // In the first step each action finishes at once, so all three run with started = 1. The
    // second step has nothing new to start and calls only the last action again, now with started
    // = 0.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"one:1", "two:1", "three:1", "three:0"}));
    // An action that is not finished holds the later ones.
    s_calls.clear();
    AiScriptDescription held;
    held.states = {AiScriptState("Base", {Rec("wait"), Rec("later")})};
    Assign(Parse(held, "held"));
    Step();
    Step();
    // "wait" returns 0 and so stays the current action. It gets started = 1 once and 0 afterwards,
    // and "later" is not reached.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"wait:1", "wait:0"}));
}

TEST_F(ScriptTest, SetStateHoldsLaterActionsAndTakesEffectAtTheNextStep) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {Rec("a"), Act("SetState", {"Next"}), Rec("never")}),
                AiScriptState("Next", {Rec("n")})};
    AIScript* script = Parse(d);
    Assign(script);
    Step();
    // SetState only asks for the change. The step ends with Base still current, "never" is held
    // back, and the new state with its first action follows in the next step.
    EXPECT_EQ(State(), "Base");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"a:1"}));
    Step();
    EXPECT_EQ(State(), "Next");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"a:1", "n:1"}));
    // A state that does not exist: reported on the action's start, and the action never finishes.
    s_calls.clear();
    AiScriptDescription bad;
    bad.states = {AiScriptState("Base", {Act("SetState", {"Missing"}), Rec("never")})};
    ReportCapture reports;
    Assign(Parse(bad, "bad"));
    Step();
    Step();
    // Two steps call the action twice but give one report, because the message belongs to the call
    // with started set. Reporting on every call would repeat it each frame for as long as the
    // character stays in the state.
    EXPECT_EQ(reports.Count("has no state \"Missing\""), 1);
    EXPECT_EQ(State(), "Base");
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(ScriptTest, AHandlerThatEntersAStateRunsItsFirstActionNext) {
    AiScriptDescription d;
    // Unlike SetState, this handler changes the state while its own action is still being run. The
    // step has to notice that and go on with the new state's actions, not with the rest of Base's
    // list.
    d.states = {AiScriptState("Base", {Rec("a"), Act("Enter", {"Other"}), Rec("skipped")}),
                AiScriptState("Other", {Rec("o")})};
    Assign(Parse(d));
    Step();
    EXPECT_EQ(State(), "Other");
    EXPECT_EQ(s_calls, (std::vector<std::string>{"a:1", "o:1"}));
}

TEST_F(ScriptTest, StatesWhoseFirstActionsEnterEachOtherStopAtTheCallLimit) {
    AiScriptDescription d;
    // Each state's only action enters the other state, and a new state's first action runs within
    // the same step. Without a limit on calls this single step would not end.
    d.states = {AiScriptState("Base", {Act("Enter", {"Ping"})}), AiScriptState("Ping", {Act("Enter", {"Base"})})};
    AIScript* script = Parse(d);
    ReportCapture reports;
    Assign(script);
    Step();
    Step();
    // Both steps run into the limit, but the message appears once, so a looping script does not
    // fill the log on every frame.
    EXPECT_EQ(reports.Count("made 256 action calls in one step"), 1);  // once per script
}

TEST_F(ScriptTest, AssignEntersTheNamedOrFirstStateAtOnce) {
    AiScriptDescription d;
    d.params = {{0, "p", "4"}};
    d.states = {AiScriptState("Base", {}), AiScriptState("InActive", {Rec("x")})};
    AIScript* script = Parse(d);
    Assign(script, "InActive");
    EXPECT_EQ(State(), "InActive");
    // The state is spelled "InActive" in the script, so this passes only if names are compared
    // without regard to case.
    EXPECT_TRUE(AIScriptStateIs(Instance(), "inactive"));
    EXPECT_EQ(Instance()->currentScript, script);
    EXPECT_FLOAT_EQ(Instance()->params[0], 4.0f);
    // An unknown name falls back to the first state instead of leaving the character without one.
    // AIScriptSetStateByName behaves differently: for an unknown name it returns null and leaves
    // the state as it was.
    Assign(script, "NoSuchState");
    EXPECT_EQ(State(), "Base");
    // Assigning no script must also clear the current state, since the old pointer would lead into
    // a script that the instance no longer runs.
    Assign(nullptr);
    EXPECT_EQ(Instance()->currentState, nullptr);
    Step();  // no script: nothing runs
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(ScriptTest, SetStateByNameAndRestoreServeAOneStepVisit) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {Rec("b")}), AiScriptState("Initialise", {Rec("init")})};
    AIScript* script = Parse(d);
    Assign(script);
    EXPECT_EQ(AIScriptSetStateByName(Instance(), "Missing"), nullptr);
    EXPECT_EQ(State(), "Base");
    // The call returns the state that was current before the change. The caller keeps that pointer
    // and hands it to AIScriptStateRestore after the visit.
    AIScriptState* before = AIScriptSetStateByName(Instance(), "Initialise");
    EXPECT_STREQ(before->name, "Base");
    // A step of zero seconds still runs the state's first action, so the visit does its work
    // without any time passing.
    Step(0.0f);
    AIScriptStateRestore(Instance(), before);
    Step();
    // "b" appears only after "init", with started = 1: Base had been entered by the assignment but
    // had not run an action before the visit.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"init:1", "b:1"}));
}

// --- References ---

class RefTest : public ScriptTest {
protected:
    // "own" refers to "fight" while "Value go" holds; fight's Base leads to Attack when "Value attack" holds.
    void SetUp() override {
        ScriptTest::SetUp();
        AiScriptDescription fight;
        fight.states = {AiScriptState("Base", {Rec("fight base")}, {If("attack", "=", "1", "Attack")}),
                        AiScriptState("Attack", {Rec("attack")}, {If("home", "=", "1", "Base")})};
        fight_ = Parse(fight, "fight");
        AiScriptDescription own;
        // The line belongs to the reference block, not to a state, so it decides when "own" hands
        // over to "fight" whatever state "own" is in. "Back" is the state of "own" to enter when
        // the reference ends.
        AiScriptRefBlock ref{"fight", "Back", "Level", {If("go", "=", "1", "")}};
        own.refs = {ref};
        own.states = {AiScriptState("Base", {Rec("own base")}), AiScriptState("Back", {Rec("back")})};
        own_ = Parse(own, "own");
        // Both scripts have to be parsed before this call. It looks up "fight" by name for the
        // reference in "own", and an unresolved reference is not used.
        AIScriptsResolveParams(level_.get());
        Assign(own_);
    }
    AIScript* fight_ = nullptr;
    AIScript* own_ = nullptr;
};

TEST_F(RefTest, AReferenceIsPushedAndComesHomeAtBase) {
    Step();
    EXPECT_EQ(Instance()->refDepth, 0);  // "go" does not hold
    s_values["go"] = 1;
    s_values["attack"] = 1;
    // This one step both pushes the reference and follows fight's line from Base to Attack, so the
    // instance does not rest in fight's Base, where it would count as home.
    Step();
    EXPECT_EQ(Instance()->refDepth, 1);
    EXPECT_EQ(Instance()->currentScript, fight_);
    EXPECT_EQ(State(), "Attack");
    s_values["home"] = 1;
    // The depth is still 1 after this step. Reaching Base is noticed at the start of the following
    // step, and only then is the reference taken off.
    Step();  // Attack leads to fight's Base ...
    EXPECT_EQ(State(), "Base");
    s_values["attack"] = 0;  // (else the same step would refer to it again)
    Step();                  // ... where the referenced script has come home: back to the return state
    EXPECT_EQ(Instance()->refDepth, 0);
    EXPECT_EQ(Instance()->currentScript, own_);
    EXPECT_EQ(State(), "Back");
}

TEST_F(RefTest, AReferenceWhoseLinesNoLongerFireIsCut) {
    s_values["go"] = 1;
    s_values["attack"] = 1;
    Step();
    ASSERT_EQ(Instance()->refDepth, 1);
    // "home" is not set, so fight's own line would keep it in Attack. The reference ends only
    // because its "go" line stopped holding, and the return state is entered just as when the
    // script comes home by itself.
    s_values["go"] = 0;
    Step();
    EXPECT_EQ(Instance()->refDepth, 0);
    EXPECT_EQ(Instance()->currentScript, own_);
    EXPECT_EQ(State(), "Back");
}

TEST_F(RefTest, ReferencesToThemselvesOrToUnknownScriptsAreNotUsed) {
    AiScriptDescription d;
    // Neither block has lines of its own, so no condition would keep the references from being
    // taken. Only the missing script pointer stops them.
    d.refs = {{"self", "", "", {}}, {"nobody", "", "", {}}};
    d.states = {AiScriptState("Base", {}, {If("x", "=", "1", "Other")}), AiScriptState("Other", {})};
    AIScript* self = Parse(d, "self");
    AIScriptsResolveParams(level_.get());
    for (auto* ref = static_cast<AIScriptRef*>(ZeListFirst(&self->refs)); ref;
         ref = static_cast<AIScriptRef*>(ZeListNext(ref)))
        EXPECT_EQ(ref->script, nullptr) << ref->scriptName;
    s_values["x"] = 0;
    Assign(self);
    Step();
    EXPECT_EQ(Instance()->refDepth, 0);
}

TEST_F(RefTest, GlobalReferencesAreResolvedAgainAtEachLevel) {
    // A global script refers to "fight", which only the first level holds.
    AiScriptDescription g;
    g.refs = {{"fight", "", "", {}}};
    g.states = {AiScriptState("Base", {})};
    // The script is put into the global list, which outlives a level, although its bytes come from
    // this fixture's memory. TearDown empties that list again.
    AIScript* global = Parse(g, "roamer", AIScriptsGlobal());
    AIScriptsResolveParams(level_.get());
    auto* ref = static_cast<AIScriptRef*>(ZeListFirst(&global->refs));
    EXPECT_EQ(ref->script, fight_);
    // An empty level stands for the next one to be loaded. The reference itself is the same object
    // throughout; only its script pointer is looked up again on each call and must be set back to
    // null when the name is not found.
    AISysLevel other{};
    AIScriptsResolveParams(&other);
    EXPECT_EQ(ref->script, nullptr);  // not kept pointing into a level that has gone
    AIScriptsResolveParams(level_.get());
    EXPECT_EQ(ref->script, fight_);
    // The lookup falls back to the global scripts when the level has none of that name, while a
    // script of one level cannot be found through another.
    EXPECT_EQ(AIScriptFind(&other, "roamer"), global);
    EXPECT_EQ(AIScriptFind(&other, "fight"), nullptr);
}

// --- Interrupts ---

TEST_F(ScriptTest, InterruptsFireOnceTheirTimeRunsOut) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {}), AiScriptState("Alarm", {}), AiScriptState("Panic", {})};
    AIScript* script = Parse(d);
    Assign(script);
    // The arguments after the instance are priority, id, state name and delay in seconds. An
    // unknown state is refused and leaves nothing pending, or the priority check of the next call
    // would meet it.
    EXPECT_EQ(AIScriptSetInterrupt(Instance(), 1, 7, "Unknown", 0.5f), 0);
    EXPECT_EQ(AIScriptSetInterrupt(Instance(), 5, 7, "Alarm", 0.05f), 1);
    EXPECT_EQ(AIScriptSetInterrupt(Instance(), 4, 8, "Panic", 0.01f), 0);  // refused: lower priority
    EXPECT_EQ(AIScriptSetInterrupt(Instance(), 5, 9, "Panic", 0.05f), 1);  // equal priority replaces
    AIScriptClearInterrupt(Instance(), "Alarm");                           // not the pending one's state: kept
    EXPECT_NE(Instance()->interruptState, nullptr);
    Step(0.03f);
    EXPECT_EQ(State(), "Base");
    // The pending delay is 0.05 s. After the first 0.03 s step 0.02 s are left, and the second
    // step uses them up, so Panic is entered now and not before.
    Step(0.03f);
    EXPECT_EQ(State(), "Panic");
    EXPECT_EQ(Instance()->interruptState, nullptr);
    EXPECT_EQ(Instance()->interruptPriority, 0);
    EXPECT_EQ(Instance()->interruptId, 9);  // firing keeps the id
    // Priority 1 is accepted here only because firing set the priority back to 0. Had it stayed at
    // 5, a fired interrupt would go on blocking weaker ones.
    EXPECT_EQ(AIScriptSetInterrupt(Instance(), 1, 2, "Alarm", 1.0f), 1);
    AIScriptClearInterrupt(Instance(), nullptr);
    // Forty steps of 0.03 s make 1.2 s, longer than the 1 s delay, so a cleared interrupt that was
    // still counting would have entered Alarm by now.
    for (int i = 0; i < 40; ++i) Step(0.03f);
    EXPECT_EQ(State(), "Panic");
}

// --- The loader's limits ---

// A script that cannot be read whole is dropped and reported with its file and line; an emptied file too
// (nothing a character could run). One whose last line has no line end (a file cut between blocks) loads
// and is reported.
TEST_F(ScriptTest, LinesPastTheParsersLengthOpenBlocksAndEmptiedOrCutFiles) {
    struct Case {
        const char* name;
        std::string text;
        bool loaded;
        const char* report;
    };
    // "Record " has 7 characters, so the padding has 504 and the whole line exactly 511, the
    // longest that is read. One more letter makes 512, and the script is refused.
    const std::string pad(511 - strlen("Record "), 'x');
    const Case cases[] = {
        {"511 characters", "STATE Base\n{\nACTIONS\n{\nRecord " + pad + "\n}\n}\n", true, nullptr},
        {"512 characters", "STATE Base\n{\nACTIONS\n{\nRecord " + pad + "y\n}\n}\n", false,
         "test.scp line 5 is longer than the parser holds"},
        {"a state open at the end", "STATE Base\n{\nACTIONS\n{\nRecord a\n}\n", false,
         "test.scp line 6 ends inside an open block"},
        {"conditions open at the end", "STATE Base\n{\nCONDITIONS\n{\nIF Value a = 1 goto Base\n", false,
         "ends inside an open block"},
        {"a reference open at the end", "REFERENCESCRIPT\n{\nScript=x\n", false, "ends inside an open block"},
        {"emptied", "", false, "test.scp line 0 holds no line (the file is empty)"},
        {"only blank and comment lines", "\n  \n; nothing here\n", false, "holds no line"},
        {"the last line without its end", "STATE Base\n{\nACTIONS\n{\nRecord a\n}\n}\nPARAM 0 spe", true,
         "test.scp ends inside line 8 (no line end follows it): the file looks cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCapture reports;
        uint8_t* const before = cursor_;
        const AIScript* script = Parse(AiScriptText{c.text, {}});
        EXPECT_EQ(script != nullptr, c.loaded);
        if (c.report) {
            EXPECT_EQ(reports.Count(c.report), 1) << reports.All();
        } else {
            EXPECT_FALSE(reports.Has("test.scp")) << reports.All();
        }
        if (!c.loaded) {
            // A dropped script must give back all the memory it had taken. Otherwise each broken
            // file would leave less room for the scripts after it.
            EXPECT_EQ(cursor_, before);
        }
    }
}

TEST_F(ScriptTest, AScriptThatDoesNotFitIsDroppedWholeAndTheRestLoad) {
    AiScriptDescription d;
    d.params = {{0, "p", "1"}};
    d.refs = {{"other", "Base", "", {If("a", "=", "1", "")}}};
    d.states = {AiScriptState("Base", {Rec("a"), Act("Idle", {"mintime=1", "maxtime=2"})}, {If("a", "=", "1", "Next")}),
                AiScriptState("Next", {Rec("n")})};
    const AiScriptText text = AiScriptWrite(d);
    // Measure what the script takes, then load it into exactly that and one byte less.
    uint8_t* start = cursor_;
    ZeList scratch{};
    // This first load goes into a list of its own and only measures. Its script is overwritten by
    // the loads below, so the list is not read again.
    ASSERT_NE(Parse(text, "measure", &scratch), nullptr);
    const long need = long(cursor_ - start);
    // The first round offers exactly the measured size and must succeed. The second offers one
    // byte less, so the load fails only when nearly everything has been built, the hardest point
    // at which to undo it.
    for (const long room : {need, need - 1}) {
        SCOPED_TRACE(room);
        // Both rounds start at the address used for measuring, so any padding needed for alignment
        // comes out the same and the measured size holds exactly.
        uint8_t* cursor = start;
        uint8_t* end = start + room;
        ZeList list{};
        ReportCapture reports;
        const AIScript* script =
            AIScriptParse(&list, "fit", "fit.scp", text.text.data(), int(text.text.size()), &cursor, &end);
        EXPECT_EQ(script != nullptr, room == need);
        // The failed script must also be missing from the list. A half-built entry there would lie
        // in memory that the next script is going to use.
        EXPECT_EQ(ZeListFirst(&list) != nullptr, room == need);
        if (room < need) {
            EXPECT_EQ(cursor, start);
            EXPECT_TRUE(reports.Has("AIScriptBufferAlloc: Buffer not big enough"));
            EXPECT_TRUE(reports.Has("fit.scp line"));
        }
    }
}

// A list cut at every length is read within its bytes (each cut handed over in a block of exactly its
// length, so a read past it shows under the address sanitizer): the scripts its whole words name load, a
// word cut short names a script that is missing.
const std::map<std::string, ExactBlock>* s_listedScripts;
// Stands in for reading a file. It returns 0 for a name it does not know, as for a missing file,
// and otherwise lends a pointer into the test's map, which has to stay unchanged while the list is
// loading.
int ReadListedScript(void*, const char* name, const char** text, int* size) {
    const auto found = s_listedScripts->find(name);
    if (found == s_listedScripts->end()) return 0;
    *text = reinterpret_cast<const char*>(found->second.data());
    *size = int(found->second.size());
    return 1;
}

TEST_F(ScriptTest, EveryCutOfAListIsReadWithinItsBytes) {
    const std::string list = "alpha beta\ngamma\n";
    std::map<std::string, ExactBlock> scripts;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        AiScriptDescription d;
        d.states = {AiScriptState("Base", {})};
        // The key must match the path the loader asks for, letter by letter: folder, backslash,
        // name and ".scp". With any other form no script would be found and the counts would stay
        // at 0.
        scripts[std::string("f\\") + name + ".scp"] = ExactBytes(AiScriptWrite(d).text);
    }
    s_listedScripts = &scripts;
    const AIScriptSource source = {ReadListedScript, nullptr};
    // The loop includes both ends: length 0 is an empty list and length 17 is the whole text with
    // its last line end.
    for (size_t length = 0; length <= list.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string prefix = list.substr(0, length);
        int whole = 0;
        // Counts the names that fit completely into the cut. At length 9 the text is "alpha bet",
        // so only alpha counts and "bet" names no script; at length 10 beta is complete and the
        // count is 2, although no line end follows it.
        for (const char* name : {"alpha", "beta", "gamma"}) {
            const size_t at = prefix.find(name);
            whole += at != std::string::npos && at + strlen(name) <= prefix.size();
        }
        // A fresh list for each cut keeps the returned number apart from the scripts that shorter
        // cuts have loaded. The memory cursor is not set back, so the small scripts simply follow
        // one another.
        ZeList loaded{};
        const ExactBlock cut = ExactBytes(prefix);
        EXPECT_EQ(AIScriptsLoadList(&loaded, "f", "script.txt", reinterpret_cast<const char*>(cut.data()),
                                    int(cut.size()), &source, &cursor_, &end_),
                  whole);
    }
    // The pointer leads to a map local to this test, so it is cleared before the map goes out of
    // scope.
    s_listedScripts = nullptr;
}

// Points both the data root and the user root at temporary folders, so the loader sees only files
// that the test wrote and cannot pick up any from the machine it runs on.
class ScriptFilesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        PlatDataRootSet(data_.Path().c_str());
        PlatUserRootSet(user_.Path().c_str());
    }
    // The roots are released while the temporary folders still exist, since the folders are
    // members and go away only after this call. The base class then resets the registry and the
    // global list.
    void TearDown() override {
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        ScriptTest::TearDown();
    }
    void WriteScript(const std::string& folder, const std::string& file, const std::string& state) {
        AiScriptDescription d;
        d.states = {AiScriptState(state, {})};
        data_.Write(folder + "/" + file, AiScriptWrite(d).text);
    }
    TempDir data_;
    TempDir user_;
};

TEST_F(ScriptFilesTest, TheLevelsListNamesItsScriptFiles) {
    const std::string folder = "levels/c01/ai";
    // The list mixes bare names with one that already ends in ".scp". The ending must be added
    // only where it is missing, or the loader would look for "Guard.scp.scp".
    data_.Write(folder + "/script.txt", AiScriptListWrite({"default", "level", "Guard.scp", "missing"}).text);
    WriteScript(folder, "default.scp", "Base");
    WriteScript(folder, "level.scp", "Opening");
    WriteScript(folder, "Guard.scp", "Watch");
    ReportCapture reports;
    // The folder is given with backslashes, as the game's data writes paths, while the files were
    // written with forward slashes. The load works only if the separators are converted on the way
    // to the disk.
    AIScriptsLoadLevel(level_.get(), "levels\\c01\\ai", &cursor_, &end_);
    EXPECT_NE(AIScriptFind(level_.get(), "default"), nullptr);
    // Scripts are found by their name without the ending and without regard to case: "LEVEL" finds
    // level.scp, and "guard" finds Guard.scp.
    EXPECT_NE(AIScriptFind(level_.get(), "LEVEL"), nullptr);
    EXPECT_NE(AIScriptFind(level_.get(), "guard"), nullptr);
    EXPECT_EQ(AIScriptFind(level_.get(), "missing"), nullptr);
    EXPECT_EQ(reports.Count("missing.scp, which is missing"), 1);
    // No list: no scripts, and only a trace.
    AISysLevel empty{};
    // Clears the report about the missing script, so that the check below sees only what loading
    // the folder without a list has written.
    reports.Clear();
    AIScriptsLoadLevel(&empty, "levels\\c02\\ai", &cursor_, &end_);
    EXPECT_EQ(ZeListFirst(&empty.scripts), nullptr);
    EXPECT_FALSE(reports.Has("ZEERROR"));
}

// The loader's fixed lists filled to their capacity and one past: an action line keeps 64 argument words
// (the rest reported and dropped; a line of an unknown action is dropped whole), and a level's list names
// 256 scripts (the 257th line is reported and the list's rest not loaded).
TEST_F(ScriptFilesTest, TheLoadersListsAtTheirCapacityAndOnePast) {
    ReportCapture reports;
    const std::vector<CapacityCase> cases = {
        {"an action line's words", AI_SCRIPT_ARGS, "CountArgs has more than 64 words; the rest are dropped",
         [&](int count) {
             std::vector<std::string> args;
             for (int i = 0; i < count; ++i) args.push_back(std::string("a").append(std::to_string(i)));
             AiScriptDescription d;
             // The unknown action comes first on purpose. If only its name were dropped and not
             // the line, the first action in the list would not be CountArgs. "after" checks that
             // a line following the overlong one does not disturb the load.
             d.states = {AiScriptState("Base", {Act("NoSuchAction", {"x"}), Act("CountArgs", args), Rec("after")})};
             const AIScript* script = Parse(d);
             ASSERT_NE(script, nullptr);
             const auto* first = static_cast<AIScriptAction*>(ZeListFirst(&script->base->actions));
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->count, std::min(count, 64));
             if (count) {
                 // The words are numbered, so the last one shows which were kept. With 65 words
                 // the last kept is "a63", which means the surplus was cut from the end and the
                 // first 64 kept their order.
                 EXPECT_STREQ(first->args[std::min(count, 64) - 1],
                              std::string("a").append(std::to_string(std::min(count, 64) - 1)).c_str());
             }
             Assign(const_cast<AIScript*>(script));
             Step();
             EXPECT_EQ(s_argCount, std::min(count, 64));
         },
         {0, 64, 65}},
        {"a level's list of scripts", AI_SCRIPT_LIST_MAX, "script.txt line 257: more than 256 scripts",
         [&](int n) {
             // The count is part of the folder name, so each run has its own list and script files
             // and does not read those of another run.
             const std::string folder = "levels/c" + std::to_string(n) + "/ai";
             std::vector<std::string> words;
             for (int i = 0; i < n; ++i) {
                 words.push_back(std::string("s").append(std::to_string(i)));
                 WriteScript(folder, words.back() + ".scp", "Base");
             }
             data_.Write(folder + "/script.txt", AiScriptListWrite(words).text);
             AIScriptsLoadLevel(level_.get(), ("levels\\c" + std::to_string(n) + "\\ai").c_str(), &cursor_, &end_);
             // Names count from 0, so "s255" is the 256th entry and the last that fits, while
             // "s256" is the 257th, the line at which loading stops.
             EXPECT_NE(AIScriptFind(level_.get(), "s255"), nullptr);
             EXPECT_EQ(AIScriptFind(level_.get(), "s256"), nullptr);
         }},
    };
    RunCapacityCases(cases, reports);
}

TEST_F(ScriptFilesTest, AFileOverOneMebibyteIsNotLoaded) {
    const std::string folder = "levels/c04/ai";
    data_.Write(folder + "/script.txt", AiScriptListWrite({"big", "small"}).text);
    std::string big = "STATE Base\n{\n}\n";
    // The file is filled up with line ends to 1048577 bytes, one over the limit. Blank lines are
    // harmless to the parser, so only the size can be the reason for refusing it.
    big.resize((1 << 20) + 1, '\n');
    data_.Write(folder + "/big.scp", big);
    WriteScript(folder, "small.scp", "Base");
    ReportCapture reports;
    AIScriptsLoadLevel(level_.get(), "levels\\c04\\ai", &cursor_, &end_);
    EXPECT_EQ(AIScriptFind(level_.get(), "big"), nullptr);
    // "small" comes after "big" in the list, so finding it shows that a refused file does not end
    // the loading of the rest.
    EXPECT_NE(AIScriptFind(level_.get(), "small"), nullptr);
    EXPECT_TRUE(reports.Has("big.scp is 1048577 bytes, more than 1048576"));
}

TEST_F(ScriptFilesTest, GlobalScriptsLoadOnceFromTheAIFolder) {
    data_.Write("ai/script.txt", AiScriptListWrite({"party"}).text);
    WriteScript("ai", "party.scp", "Base");
    std::vector<uint8_t> tables(AI_SCRIPT_GLOBAL_SIZE + 64);
    uint8_t* cursor = tables.data();
    EXPECT_EQ(AIScriptsLoadGlobal(&cursor, tables.data() + tables.size()), 1);
    // The second call returns 0 and loads nothing, although the list file is still there. Loading
    // again would put each global script into the list twice.
    EXPECT_EQ(AIScriptsLoadGlobal(&cursor, tables.data() + tables.size()), 0);  // once
    EXPECT_NE(AIScriptFind(level_.get(), "party"), nullptr);
    // Without a level only the global list is searched, so global scripts can be looked up before
    // a level exists.
    EXPECT_NE(AIScriptFind(nullptr, "party"), nullptr);
}

}  // namespace
