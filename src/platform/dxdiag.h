// The display-device description the diagnostics provider reports: the GL renderer string once the
// "gl" back end has made a device, the null back end's own text, or "" before any device exists.
#pragma once

// Copies the description into out (size bytes, always terminated). Returns 1 when one is known.
int DxDiagGetDisplayDescription(char* out, int size);
