// The head turn of a character: toward its target (its `at` raised by its top), else toward the force
// object it could take when that lies within 3.0; against the facing, clamped to the type's head limits and
// followed at its head turn rate; back to rest without a point or while the animation forbids head
// turning. The turn reaches the model as a pose override of the type's head joint.
#pragma once

struct GameObject;

// Within this distance the force candidate draws the head.
inline constexpr float HEAD_FORCE_REACH = 3.0f;

// The frame's head step of one character (the interaction pass's per-character step).
void CharacterHeadTurn(GameObject* character);
