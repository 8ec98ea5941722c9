// The matcher the picture tests read figures, keys and names with: leeway on the words around the figure
// (what OCR misreads in a word is no fault of the game), none on the figure itself.
#include <gtest/gtest.h>

#include "support/ocr.h"

namespace {

TEST(OcrHasFigure, TakesLeewayOnTheWordsAndNoneOnTheFigure) {
    const struct {
        const char* read;
        const char* before;
        const char* figure;
        const char* after;
        bool matches;
    } cases[] = {
        {"Coins 10", "Coins", "10", "", true},
        {"Total Coins 10 left", "Coins", "10", "", true},  // among other words
        {"Coims 10", "Coins", "10", "", true},             // a word misread by one letter
        {"Coins: 10", "Coins", "10", "", true},
        {"Coins 11", "Coins", "10", "", false},   // one digit off
        {"Coins 100", "Coins", "10", "", false},  // a digit more
        {"Coins 1", "Coins", "10", "", false},    // a digit fewer
        {"Coins 010", "Coins", "10", "", false},  // a digit more in front
        {"Coins 1O", "Coins", "10", "", false},   // a digit read as a letter
        {"Coins 10", "Coins", "1", "", false},
        {"Cans 10", "Coins", "10", "", false},  // the words too far off
        {"Press K to go on", "Press", "K", "to go on", true},
        {"Prass K to go an", "Press", "K", "to go on", false},  // two misreads where one is allowed
        {"Prass K to go on", "Press", "K", "to go on", true},
        {"Press J to go on", "Press", "K", "to go on", false},
        {"Lap 2/3", "Lap", "2/3", "", true},
        {"Lap 2/8", "Lap", "2/3", "", false},
        {"Lap 12/3", "Lap", "2/3", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OcrHasFigure(c.read, c.before, c.figure, c.after), c.matches)
            << "\"" << c.read << "\" for \"" << c.before << "\" \"" << c.figure << "\" \"" << c.after << "\"";
    }
}

}  // namespace
