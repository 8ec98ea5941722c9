#include <vector>

#include "engine/scene/rtl.h"
#include "sampleworld/content.h"
#include "support/anim_files.h"

namespace {

// A dim ambient light and a sun.
std::vector<RtlFileLight> Daylight() {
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
    return {ambient, sun};
}

}  // namespace

std::string SampleDaylight() { return RtlFile(4, Daylight()); }

// The story level's set: the daylight, then for the light editor a red flickering point light and a
// white point light, both in light group 1, and a fog sphere of radius 4, all well away from the start.
std::string SampleStoryLights() {
    std::vector<RtlFileLight> lights = Daylight();
    RtlFileLight flicker;
    flicker.kind = RTL_POINT_FLICKER;
    flicker.position[0] = 12.0f;
    flicker.position[1] = 2.0f;
    flicker.position[2] = 12.0f;
    flicker.colourA[0] = 1.0f;
    flicker.colourB[0] = 0.3f;
    flicker.inner = 1.0f;
    flicker.outer = 4.0f;
    flicker.highTime = 0.2f;
    flicker.lowTime = 0.1f;
    flicker.group = 1;
    RtlFileLight white;
    white.kind = RTL_POINT;
    white.position[0] = -12.0f;
    white.position[1] = 2.0f;
    white.position[2] = 12.0f;
    for (float* c : {white.colour, white.colourA}) c[0] = c[1] = c[2] = 1.0f;
    white.inner = 1.0f;
    white.outer = 4.0f;
    white.group = 1;
    RtlFileFog sphere;
    sphere.kind = 1;
    sphere.radius = 4.0f;
    sphere.position[1] = 1.0f;
    sphere.position[2] = 20.0f;
    sphere.fogColour = 0x40808080u;
    sphere.fogStart = 1.0f;
    sphere.fogEnd = 40.0f;
    lights.push_back(flicker);
    lights.push_back(white);
    return RtlFile(4, lights, {sphere});
}
