// What the game flow and the hub level call of the hub's front end: the chapter models and the hub's
// doors (hubmodels.h), the hub's pages (hubpages.h) and the shop (shop.h).
#pragma once

#include <cstdint>

#include "frontend/hub/hubmodels.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
