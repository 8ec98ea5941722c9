// The controls screen's bindings file ("controls.txt"): the text for two players' 24 codes each, with the
// offset of every line, so that a test can take a valid file apart line by line.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

using ControlsCodes = std::array<std::array<int, 24>, 2>;

struct ControlsText {
    std::string text;
    std::vector<size_t> lineStarts;  // the first byte of each line
};

// A comment line, then "player1" and "player2" with their codes; the last line ends in a line end unless
// finalNewline is false.
ControlsText ControlsTextWrite(const ControlsCodes& codes, bool finalNewline = true);
// Every code of both players the same.
ControlsCodes ControlsCodesFilled(int code);
