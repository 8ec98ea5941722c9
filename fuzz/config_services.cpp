// The game services the settings readers call, stood in for the fuzz build (which has no game tier):
// sound names found by a fixed rule so that both the found and the missing paths run, no debris system.
#include <cstring>

struct WorldInfo;

int SfxFindByName(const char* name) { return strlen(name) % 3 == 0 ? -1 : static_cast<int>(strlen(name)); }
void LevelSfxAdd(struct WorldInfo*, const float*, int, int) {}
int DebrisTypeFind(const char*) { return -1; }
