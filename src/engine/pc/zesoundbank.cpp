#include "engine/pc/zesoundbank.h"

#include "engine/core/zeerror.h"

// pending: the data-archive module (DatFileOpen, the bank directory and its name lookup) and the file
// layer (ZeFileOpen, ZeFileSeek, ZeFileRead) build the bank's access; until they land no bank opens,
// so no sample loads.
int ZeSoundBankOpen(const char* name) {
    ZE_WARNING("ZeSoundBankOpen - no sound bank reader yet: %s not opened", name ? name : "");
    return 0;
}

void ZeSoundBankClose() {}

int ZeSoundBankFind(const char*) { return -1; }

int ZeSoundBankMemberGet(int, ZeSoundBankMember*) { return 0; }

int ZeSoundBankRead(int32_t, void*, int32_t) { return -1; }
