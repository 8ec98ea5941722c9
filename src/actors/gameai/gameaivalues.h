// What the game's value rows keep beside the characters: the default leash radius of SetMaxMovementRange.
#pragma once

// The radius "Default" gives, set by SetDefaultMovementRange (0.0 at start).
extern float GameAIDefaultLeashRadius;

enum {
    GAME_AI_RESPAWN_LOCATORS_MAX = 32,  // "locator=" words SetRespawnLocator keeps
};
