#include "engine/scene/zepose.h"

// pending: the pose module carves its joint table
void ZeJointTableInit(int, uint8_t**, uint8_t*) {}
