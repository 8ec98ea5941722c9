// The level's sky: the level scene's special "sky", drawn first every frame around the camera (frame 1;
// frame 2's depth clear puts the level in front of it). It leaves the scene's own instance draw.
#pragma once

#include "engine/scene/zespecial.h"

// The scene's special "sky" into *sky, taken out of the scene's own draw; 0 (the handle empty) when the
// scene has none or there is no scene.
int SkyFind(ZeGScn* scene, ZeSpecial* sky);
// The sky at its own matrix moved to the camera's eye; an empty handle draws nothing.
void SkyDrawAtEye(const ZeSpecial* sky);
