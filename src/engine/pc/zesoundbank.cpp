#include "engine/pc/zesoundbank.h"

#include "engine/core/datsys.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

static ZeFileHandle s_bankFile;

int ZeSoundBankOpen(const char* name) {
    ZeSoundBankClose();
    if (!name) return 0;
    // A bank that is not there (a run without game data) is a missing file, not a damaged archive.
    if (!ZeFileExists(name)) {
        ZE_WARNING("ZeSoundBankOpen - cannot open \"%s\"", name);
        return 0;
    }
    if (!DatFileOpen(name)) return 0;
    // The bank is a host file in the data folder; its members are read at their offsets.
    s_bankFile = ZeFileOpenHost(name, 0);
    if (!s_bankFile) {
        ZE_WARNING("ZeSoundBankOpen - cannot open %s", name);
        DatFileClose();
        return 0;
    }
    return 1;
}

void ZeSoundBankClose() {
    if (s_bankFile) {
        ZeFileClose(s_bankFile);
        DatFileClose();
    }
    s_bankFile = 0;
}

int ZeSoundBankFind(const char* name) { return s_bankFile && name ? ZeDatFindName(DatFileBank(), name) : -1; }

int ZeSoundBankMemberGet(int member, ZeSoundBankMember* out) {
    const ZeDatDirectory* bank = DatFileBank();
    if (!s_bankFile || !out || !bank || member < 0 || member >= bank->entryCount) return 0;
    out->offset = bank->entries[member].offset;
    out->storedSize = bank->entries[member].storedSize;
    return 1;
}

int ZeSoundBankRead(int32_t offset, void* buffer, int32_t count) {
    if (!s_bankFile || !buffer || offset < 0 || count < 0) return -1;
    if (ZeFileSeek(s_bankFile, offset, 0) != offset) return -1;
    return ZeFileRead(s_bankFile, buffer, count);
}
