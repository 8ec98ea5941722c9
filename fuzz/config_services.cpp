// The game services the settings and cut-scene readers call, stood in for the fuzz build (which has no
// game tier above the readers and no PC side): sound names found by a fixed rule so that both the found
// and the missing paths run, no debris system, no sound device and no cut-scene slots (the PART tables
// are the real ones, built in with their file reader).
#include <cstdint>
#include <cstring>

struct WorldInfo;
struct ZeVec3;
struct ZeMtx;

int SfxFindByName(const char* name) { return strlen(name) % 3 == 0 ? -1 : static_cast<int>(strlen(name)); }
void LevelSfxAdd(struct WorldInfo*, const float*, int, int) {}
int DebrisTypeFind(const char*) { return -1; }
int DebrisTypeExists(int) { return 0; }
int DebrisTypeParticlesPerSecond(int) { return 0; }
void DebrisEmitCount(int, const ZeVec3*, int, const ZeMtx*, const ZeMtx*) {}
void DebrisEmitOnce(int32_t*, int, const ZeVec3*, int) {}
void DebrisEmitterSetOrientation(int32_t, const ZeMtx*) {}
void ZeSoundStopAllVoices() {}
void ZeSoundRestoreStereo() {}
void ConfigCutScenesBackFill(struct WorldInfo*) {}
