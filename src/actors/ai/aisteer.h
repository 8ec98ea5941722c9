// The AI character update's steering calls that other AI modules use.
#pragma once

struct GameObject;

// The object's speed (units a second) in its AI movement mode, with the overrides.
float AICharacterModeSpeed(GameObject* object);
