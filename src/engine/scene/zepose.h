// Poses, the skeleton and the joint-transform table.
#pragma once

#include <cstdint>

void ZeJointTableInit(int count, uint8_t** cursor, uint8_t* end);
