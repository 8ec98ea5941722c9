// The game's AI hooks and the path-connection controllers. The AI issue builds them.
#pragma once

#include <cstdint>

struct AISysLevel;
struct AIPathCnxControllerSet;

// The game's per-frame AI step, every frame that is not paused.
void GameAIFrameUpdate(AISysLevel* level);
AIPathCnxControllerSet* AIPathCnxControllerSetCreate(uint8_t** cursor, uint8_t* end, int count);
void AIPathCnxControllersUpdate(AIPathCnxControllerSet* set);
void AIPathCnxControllerSetReset(AIPathCnxControllerSet* set);
// Registers the game's hooks, conditions and actions with a level's AI system (each level load).
void GameAIScriptRegister(AISysLevel* level);
