/*
 * Turns script descriptions into text while noting the offset and length of the named pieces, and
 * edits the finished text by those names. A Writer appends to one string; a nested block takes a
 * Mark before its first character and a Close after its last, so an outer piece's range spans its
 * inner ones. Offsets come from the text's current size, so everything has to be appended in file
 * order. The result leaves the Writer as an AiScriptText, whose Put adjusts the recorded ranges
 * when a piece changes length.
 */
#include "support/ai_script.h"

#include <utility>

namespace {

// Callers keep names apart by their prefixes ("s1.ref0.if1"): recording a name twice would replace
// the first entry in the map.
class Writer {
public:
    AiScriptText out;

    // Appends text as the named piece (no name: not recorded).
    void Piece(const std::string& name, const std::string& text) {
        // The size before the append is the piece's offset, so the entry has to be made first.
        if (!name.empty()) out.pieces[name] = {out.text.size(), text.size()};
        out.text += text;
    }
    void Raw(const std::string& text) { out.text += text; }
    size_t Mark() const { return out.text.size(); }
    void Close(const std::string& name, size_t start) { out.pieces[name] = {start, out.text.size() - start}; }

    // The space goes in ahead of the piece and outside its range, so it stays when the piece is
    // replaced.
    void Word(const std::string& name, const std::string& text) {
        Raw(" ");
        Piece(name, text);
    }

    // Condition "Sees", op ">", value "5" and target "Hide" give "IF Sees > 5 goto Hide". The
    // line's own range includes the indent.
    void If(const std::string& name, const AiScriptIf& line, const std::string& indent) {
        const size_t start = Mark();
        Raw(indent);
        Raw("IF ");
        Piece(name + ".condition", line.condition);
        if (!line.argument.empty()) Word(name + ".argument", line.argument);
        if (!line.op.empty()) Word(name + ".op", line.op);
        Word(name + ".value", line.value);
        // chained wins over a target, which is then not written. With neither, the line ends at
        // its value and has no link piece.
        if (line.chained) {
            Word(name + ".link", "and");
        } else if (!line.target.empty()) {
            Word(name + ".link", "goto");
            Word(name + ".target", line.target);
        }
        // Closed before the newline, so replacing the whole line still leaves its line break.
        Close(name, start);
        Raw("\n");
    }

    void Conditions(const std::string& name, const std::vector<AiScriptIf>& lines, const std::string& indent) {
        const size_t start = Mark();
        Raw(indent + "CONDITIONS\n" + indent + "{\n");
        for (size_t i = 0; i < lines.size(); ++i) If(name + ".if" + std::to_string(i), lines[i], indent + "    ");
        Raw(indent);
        Piece(name + ".conditions.end", "}");
        Close(name + ".conditions", start);
        Raw("\n");
    }

    void Ref(const std::string& name, const AiScriptRefBlock& ref, const std::string& indent) {
        const size_t start = Mark();
        // Three spaces only: Word puts the fourth before the first word.
        Raw(indent + "REFERENCESCRIPT\n" + indent + "{\n" + indent + "   ");
        if (!ref.script.empty()) Word(name + ".script", "Script=" + ref.script);
        if (!ref.returnState.empty()) Word(name + ".return", "ReturnState=" + ref.returnState);
        if (!ref.source.empty()) Word(name + ".source", "Source=" + ref.source);
        Raw("\n");
        // An empty list writes no block, so no ".conditions" pieces are recorded either.
        if (!ref.conditions.empty()) {
            const size_t block = Mark();
            Raw(indent + "    CONDITIONS\n" + indent + "    {\n");
            for (size_t i = 0; i < ref.conditions.size(); ++i)
                If(name + ".if" + std::to_string(i), ref.conditions[i], indent + "        ");
            Raw(indent + "    ");
            Piece(name + ".conditions.end", "}");
            Close(name + ".conditions", block);
            Raw("\n");
        }
        Raw(indent);
        Piece(name + ".end", "}");
        Close(name, start);
        Raw("\n");
    }

    void State(const std::string& name, const AiScriptStateBlock& state) {
        const size_t start = Mark();
        Raw("STATE ");
        Piece(name + ".name", state.name);
        Raw("\n{\n");
        // The blocks come in a fixed order: conditions, actions, references. A state with none of
        // them is its STATE line and two braces.
        if (!state.conditions.empty()) Conditions(name, state.conditions, "    ");
        if (!state.actions.empty()) {
            const size_t block = Mark();
            Raw("    ACTIONS\n    {\n");
            for (size_t i = 0; i < state.actions.size(); ++i) {
                const std::string line = name + ".a" + std::to_string(i);
                const size_t at = Mark();
                Raw("        ");
                Piece(line + ".name", state.actions[i].name);
                for (size_t k = 0; k < state.actions[i].args.size(); ++k)
                    Word(line + ".arg" + std::to_string(k), state.actions[i].args[k]);
                Close(line, at);
                Raw("\n");
            }
            Raw("    ");
            Piece(name + ".actions.end", "}");
            Close(name + ".actions", block);
            Raw("\n");
        }
        for (size_t i = 0; i < state.refs.size(); ++i) Ref(name + ".ref" + std::to_string(i), state.refs[i], "    ");
        Piece(name + ".end", "}");
        Close(name, start);
        Raw("\n");
    }
};

}  // namespace

size_t AiScriptText::At(const std::string& piece) const {
    const auto it = pieces.find(piece);
    return it == pieces.end() ? text.size() : it->second.first;
}

size_t AiScriptText::Length(const std::string& piece) const {
    const auto it = pieces.find(piece);
    return it == pieces.end() ? 0 : it->second.second;
}

// An unknown name changes nothing. In "IF a = 1 goto b", putting "100" for the "1" at offset 7
// gives a shift of 2: "goto" moves from 9 to 11 and the line's length grows from 15 to 17.
void AiScriptText::Put(const std::string& piece, const std::string& replacement) {
    const auto it = pieces.find(piece);
    if (it == pieces.end()) return;
    const size_t at = it->second.first;
    const size_t end = at + it->second.second;
    // Signed, because a shorter replacement moves the later pieces back.
    const long shift = long(replacement.size()) - long(it->second.second);
    text.replace(at, it->second.second, replacement);
    for (auto& entry : pieces) {
        // The piece's own offset must stay. An empty piece has at equal to end, so without this
        // test it would move itself.
        if (&entry.second == &it->second) continue;
        auto& [offset, size] = entry.second;
        if (offset >= end)
            offset = size_t(long(offset) + shift);  // after it: moves with the text
        else if (offset <= at && offset + size >= end)
            size = size_t(long(size) + shift);  // holds it: grows or shrinks with it
    }
    it->second.second = replacement.size();
}

// At gives the text's size for an unknown name, so the text then stays whole. The piece entries
// are kept as they were, including those past the cut.
void AiScriptText::CutAt(const std::string& piece) { text.resize(At(piece)); }

// Parameters come first, then the script's own references without indent, then the states; the
// index in each list makes the name ("p0", "ref0", "s0").
AiScriptText AiScriptWrite(const AiScriptDescription& description) {
    Writer w;
    for (size_t i = 0; i < description.params.size(); ++i) {
        const AiScriptParamLine& p = description.params[i];
        const std::string name = std::string("p").append(std::to_string(i));
        const size_t start = w.Mark();
        w.Raw("PARAM");
        w.Word(name + ".number", std::to_string(p.number));
        w.Word(name + ".name", p.name);
        w.Word(name + ".value", p.value);
        w.Close(name, start);
        w.Raw("\n");
    }
    for (size_t i = 0; i < description.refs.size(); ++i) w.Ref("ref" + std::to_string(i), description.refs[i], "");
    for (size_t i = 0; i < description.states.size(); ++i) w.State(std::string("s").append(std::to_string(i)), description.states[i]);
    return w.out;
}

AiScriptText AiScriptListWrite(const std::vector<std::string>& words) {
    Writer w;
    for (size_t i = 0; i < words.size(); ++i) {
        w.Piece(std::string("w").append(std::to_string(i)), words[i]);
        w.Raw("\n");
    }
    return w.out;
}

AiScriptStateBlock AiScriptState(const std::string& name, std::vector<AiScriptActionLine> actions,
                                 std::vector<AiScriptIf> conditions) {
    AiScriptStateBlock state;
    state.name = name;
    state.actions = std::move(actions);
    state.conditions = std::move(conditions);
    return state;
}

// Only the text is returned; the piece offsets are dropped with the temporary result.
std::string AiScriptBaseOnly(std::vector<AiScriptActionLine> actions) {
    AiScriptDescription script;
    script.states = {AiScriptState("Base", std::move(actions))};
    return AiScriptWrite(script).text;
}

AiScriptIf AiScriptGoto(const std::string& condition, const std::string& op, const std::string& value,
                        const std::string& target, const std::string& argument) {
    AiScriptIf line;
    line.condition = condition;
    line.argument = argument;
    line.op = op;
    line.value = value;
    line.target = target;
    return line;
}
