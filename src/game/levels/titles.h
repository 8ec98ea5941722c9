// The titles level (row 124): the title logo, a special named "title" that the level hides from the
// scene's own draw and draws itself, sliding into its place over the first three seconds of play and
// fading out while a menu other than the title menus is open.
#pragma once

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct TitleLogoState {
    ZeSpecial special;  // empty when the scene has no "title"
    ZeMtx matrix;       // the special's own matrix at init
    ZeVec3 start;       // where the logo slides in from
    float fade;         // 0 to 1: the logo's visibility
    ZeMtx drawn;        // where the last draw put it
};
extern TitleLogoState TitleLogo;

void TitleLevelInit();
void TitleLevelUpdate();
void TitleLevelRender();

// The fade's step: toward 1.0 while the menu on screen (-1 none) is none or a title menu (0, 1, 4),
// else toward 0.0, at 2.0 a second, stopping at the target.
float TitleFadeStep(float fade, int menu, float frameTime);
// The logo's matrix at play time t (seconds) and its alpha at the fade and the menu scene's fade factor.
ZeMtx TitleLogoMatrix(float t);
float TitleLogoAlpha(float fade, float sceneFade);
