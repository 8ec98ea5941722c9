// The AI services the AI level reader's module calls, stood in for the fuzz build (which has no game
// tier): no level scripts are loaded.
#include <cstdint>

struct AISysLevel;

void AIScriptsLoadLevel(AISysLevel*, const char*, uint8_t**, uint8_t**) {}
