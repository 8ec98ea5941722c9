// The title menu.
#include "frontend/menus/titlemenus.h"

TitleMenuState TitleState = {TITLE_IDLE, 1.0f, 0.0f};
GameTimer GameTitleClock;
int32_t NewGameFlags[2];
int32_t TitlePadJoined[2];

void TitleStateReset() {
    TitleState = {TITLE_IDLE, 1.0f, 0.0f};
    GameTimerReset(&GameTitleClock);
}
