#include "engine/scene/rtl.h"
#include "sampleworld/content.h"
#include "support/anim_files.h"

std::string SampleDaylight() {
    RtlFileLight ambient;
    ambient.kind = RTL_AMBIENT;
    ambient.colour[0] = ambient.colour[1] = ambient.colour[2] = 0.35f;
    ambient.outer = 1000.0f;
    RtlFileLight sun;
    sun.kind = RTL_DIRECTIONAL;
    sun.direction[0] = 0.3f;
    sun.direction[1] = -1.0f;
    sun.direction[2] = 0.5f;
    sun.colour[0] = sun.colour[1] = sun.colour[2] = 0.8f;
    sun.outer = 1000.0f;
    return RtlFile(4, {ambient, sun});
}
