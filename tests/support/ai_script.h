// Writes AI script texts (".scp") and script lists ("script.txt") from a plain description, with the place
// of every named piece, so that a test can damage exactly one piece. Pieces are named by where they are:
//   "p0" (a PARAM line), "p0.number", "p0.name", "p0.value";
//   "ref0" (a script's REFERENCESCRIPT block), "ref0.script", "ref0.return", "ref0.source", "ref0.end",
//   "ref0.if1.value" (its IF lines, named as a state's);
//   "s1" (a state, from STATE to its closing brace), "s1.name", "s1.end" (the closing brace),
//   "s1.conditions" (the block), "s1.conditions.end", "s1.if0" (a line), "s1.if0.condition",
//   "s1.if0.argument", "s1.if0.op", "s1.if0.value", "s1.if0.link" ("goto" or "and"), "s1.if0.target",
//   "s1.actions", "s1.actions.end", "s1.a0" (a line), "s1.a0.name", "s1.a0.arg2",
//   "s1.ref0" and its pieces (a state's references);
//   "w3" (a list's word).
// Test code only: no test-framework calls (the sample-world writer builds on it).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct AiScriptIf {
    std::string condition;
    std::string argument;  // empty: none written
    std::string op = "=";  // empty: none written
    std::string value = "1";
    std::string target;    // "goto <target>"; with chained: "and" instead
    bool chained = false;
};

struct AiScriptActionLine {
    std::string name;
    std::vector<std::string> args;
};

struct AiScriptRefBlock {
    std::string script;       // "Script=<script>"; empty: no such word
    std::string returnState;  // "ReturnState=<state>"; empty: none
    std::string source;       // "Source=<source>"; empty: none
    std::vector<AiScriptIf> conditions;  // empty: no CONDITIONS block
};

struct AiScriptStateBlock {
    std::string name;
    std::vector<AiScriptIf> conditions;  // empty: no CONDITIONS block
    std::vector<AiScriptActionLine> actions;  // empty: no ACTIONS block
    std::vector<AiScriptRefBlock> refs;
};

struct AiScriptParamLine {
    int number = 0;
    std::string name;
    std::string value = "0";
};

struct AiScriptDescription {
    std::vector<AiScriptParamLine> params;
    std::vector<AiScriptRefBlock> refs;  // the script's own references, written before the states
    std::vector<AiScriptStateBlock> states;
};

struct AiScriptText {
    std::string text;
    std::map<std::string, std::pair<size_t, size_t>> pieces;  // name -> {offset, length}
    // The offset of a piece (the text's size for a name never written).
    size_t At(const std::string& piece) const;
    size_t Length(const std::string& piece) const;
    bool Has(const std::string& piece) const { return pieces.count(piece) != 0; }
    // Replaces a piece's text; the pieces after it move with the text.
    void Put(const std::string& piece, const std::string& replacement);
    // Ends the text where the piece starts.
    void CutAt(const std::string& piece);
};

AiScriptText AiScriptWrite(const AiScriptDescription& description);
// A list: one word a line.
AiScriptText AiScriptListWrite(const std::vector<std::string>& words);

// A state with the given actions and IF lines.
AiScriptStateBlock AiScriptState(const std::string& name, std::vector<AiScriptActionLine> actions,
                                 std::vector<AiScriptIf> conditions = {});
// The text of a script whose only state, "Base", runs actions.
std::string AiScriptBaseOnly(std::vector<AiScriptActionLine> actions);
// An IF line "IF <condition> <op> <value> goto <target>".
AiScriptIf AiScriptGoto(const std::string& condition, const std::string& op, const std::string& value,
                        const std::string& target, const std::string& argument = "");
