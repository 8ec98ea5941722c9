// The animation queries of combat: whether a model has a slot, a slot's length and event times, and where
// the clip of a slot stands.
#pragma once

struct GameObject;

// Where the clip of an attack, deflect or throw slot stands. time and left are seconds; before the slot is
// played time is 0.
struct MeleeClip {
    bool shown;  // the slot is played and the blend into it is over
    bool atEnd;  // the played slot has reached its last frame
    float time;  // since the clip's start
    float left;  // to its end
};
MeleeClip MeleeClipOf(const GameObject* object, int slot);
// 1 when the object's model has a clip in the slot.
bool MeleeSlotHas(const GameObject* object, int slot);
// The slot's length in seconds, 0 without a clip.
float MeleeSlotSeconds(const GameObject* object, int slot);
// The time in seconds of the slot's event of kind 1 to 4 (its animation row's frames[kind - 1] over its
// frames a second), 0 for none.
float MeleeEventTime(const GameObject* object, int slot, int kind);
// The frame value of that event in the row, 0 for none.
float MeleeEventFrame(const GameObject* object, int slot, int kind);
