// The fire sound of a bolt, and the impact effect and model its shooter gives it.
#pragma once

struct GameObject;

struct BoltSoundChoice {
    const char* sound;  // the fire sound's name, null none
    int impactEffect;   // -1: the type's own
    int modelOverride;  // -1: none (the one-shot option stands)
};

// By the type (1 to 9), then by the shooter (null none); fighterLevel: the fighter craft's levels.
BoltSoundChoice BoltSoundChoose(int type, const GameObject* shooter, int fighterLevel);
