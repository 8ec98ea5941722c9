#include "game/world/gameservices.h"

#include "game/world/gameflow.h"

int AngleSeek(int current, int target, float rate) {
    // A negative or undefined rate does not turn (the rates come from level texts).
    float t = FrameTime * rate;
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    int d = (target & 0xFFFF) - (current & 0xFFFF);
    if (d > 32768) d -= 65536;
    if (d < -32768) d += 65536;
    return static_cast<int>(static_cast<float>(current) + static_cast<float>(d) * t);
}
