// Names and descriptions of result codes, for the reports of failed device calls.
#pragma once

#include "platform/wintypes.h"

// The code's name ("D3DERR_DEVICELOST"); "Unknown" for a code the table does not hold.
const char* DXGetErrorString9(HRESULT result);
// A one-line description of the code; for an unknown code, "Unknown result code 0x%08X".
const char* DXGetErrorDescription9(HRESULT result);
