// Player 2 joining and leaving a game in progress. Player 2 asks with their start (F2 on the keyboard, start
// on their pad), or by pressing a key at the titles before a game starts; they take a party member that the
// level lets them take (not one the AI keeps with its cannot-drop-in flag), and where the party has none an
// on-foot level makes one beside player 1. Where play cannot take them now (a cut scene, a screen without a
// party, a craft level with one craft) the request waits, a word on the screen says so, and they join as
// soon as a level can take them. Player 2 leaves through the pause menu. Main thread.
#pragma once

#include <cstdint>

// The words the join shows (language texts).
enum { PLAYER_JOIN_TEXT_WAITS = 857, PLAYER_JOIN_TEXT_NEXT_LEVEL = 858 };
// How long a word stays up, in seconds (its last half second fading).
constexpr float PLAYER_JOIN_WORD_TIME = 3.0f;

// Player 2 asks to join: they come in at the next frame that can take them. `announce` shows the waiting
// word when that is not this frame.
void PlayerJoinRequest(int announce);
// 1 while player 2 has asked and is not in yet.
int PlayerJoinPending();
// Player 2 has left (or a new game starts without them): no request stays.
void PlayerJoinCancel();
// The frame's step (unpaused frames, after the menus): player 2's start asks; a waiting request is met when
// the level can take it.
void PlayerJoinStep();
// The word on the screen: its text id (-1 none) and its opacity from 0 to 1.
int PlayerJoinWordText();
float PlayerJoinWordAlpha();
