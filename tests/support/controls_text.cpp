/*
 * Writes the bindings text line by line, noting each line's offset before the line is appended.
 * There are three starts, with or without the final line end, as no start is noted for an empty
 * line after it.
 */
#include "support/controls_text.h"

ControlsText ControlsTextWrite(const ControlsCodes& codes, bool finalNewline) {
    ControlsText out;
    out.lineStarts.push_back(0);
    out.text = "# controls\n";
    for (int player = 0; player < 2; ++player) {
        out.lineStarts.push_back(out.text.size());
        out.text += player == 0 ? "player1" : "player2";
        for (int code : codes[player]) {
            out.text += ' ';
            out.text += std::to_string(code);
        }
        if (player == 0 || finalNewline) out.text += "\n";
    }
    return out;
}

ControlsCodes ControlsCodesFilled(int code) {
    ControlsCodes codes;
    for (auto& player : codes) player.fill(code);
    return codes;
}
