// The AI system's own action words: 40 rows that wait, change state, set the character's perception
// values and behaviour flags, steer it towards or away from players, opponents, nodes, locators and its
// placement, and change path connections at run time.
#pragma once

struct AIActionDef;
struct AICharacter;

// 40 rows ended by an all-zero row.
extern const AIActionDef AISysActionTable[];

// Zeroes the character's per-action fields when an action starts: movement mode, option bytes, action
// target and words, target node, range, look-at target, facing point, and the action floats and point.
void AICharacterActionReset(AICharacter* character);
