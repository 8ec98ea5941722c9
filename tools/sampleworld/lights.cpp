#include "engine/scene/rtl.h"
#include "sampleworld/content.h"
#include "support/anim_files.h"

std::string SampleDaylight() {
    RtlFileLight ambient;
    ambient.kind = RTL_AMBIENT;
    // The steady kinds take their high colour (colour A) as their colour every time they light something.
    for (float* c : {ambient.colour, ambient.colourA}) c[0] = c[1] = c[2] = 0.35f;
    ambient.outer = 1000.0f;
    RtlFileLight sun;
    sun.kind = RTL_DIRECTIONAL;
    sun.direction[0] = 0.3f;
    sun.direction[1] = -1.0f;
    sun.direction[2] = 0.5f;
    for (float* c : {sun.colour, sun.colourA}) c[0] = c[1] = c[2] = 0.8f;
    sun.outer = 1000.0f;
    return RtlFile(4, {ambient, sun});
}
