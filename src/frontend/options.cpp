// The options record's two copies; music starts on.
#include "frontend/options.h"

uint8_t OptionsRecord[OPTIONS_RECORD_SIZE] = {1};
uint8_t OptionsRecordSaved[OPTIONS_RECORD_SIZE] = {1};
