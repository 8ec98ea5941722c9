// The figures a player of the sample world reads on its screens, worked out here from what the world and
// the game's tables give them, never read from the game's running counts: a test compares the screen with
// these, so that a wrong figure on the screen fails however the game came to it.
#pragma once

// Chapter one. The coin ahead of the story level's start is a gold coin (its placement "pickup0_a"), and a
// gold coin counts 10.
constexpr int kChapterOneFirstCoin = 10;
// The chapter's coin target in story play is 10 coins: the first coin reaches it, the whole of it.
constexpr int kChapterOneFirstCoinPercent = 100;
// The pieces a story chapter has to find; the walk back to the story level's exit passes over one.
constexpr int kChapterPieces = 10;
// The awards a game can hold: one for each of the story's seventeen chapters.
constexpr int kAwardsInAGame = 17;

// The first race: the lap of the three as it starts.
constexpr int kRaceLaps = 3;

// Chapter four's races and chapter twelve's dogfight: their courses hold no coins and no pieces, so each
// player's coins and the pieces found on their status screens are none.
constexpr int kCourseCoins = 0;
constexpr int kCoursePiecesFound = 0;
