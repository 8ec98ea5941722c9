#include "engine/pc/zesoundbank.h"

#include "engine/core/datsys.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

int ZeSoundBankOpen(const char* name) {
    ZeSoundBankClose();
    if (!name) return 0;
    // A bank that is not there (a run without game data) is a missing file, not a damaged archive.
    if (!ZeFileExists(name)) {
        ZE_WARNING("ZeSoundBankOpen - cannot open \"%s\"", name);
        return 0;
    }
    // One open of the bank file: its directory is loaded through the handle that then serves the reads.
    return DatFileOpen(name);
}

void ZeSoundBankClose() { DatFileClose(); }

int ZeSoundBankFind(const char* name) { return DatFileBankFile() && name ? ZeDatFindName(DatFileBank(), name) : -1; }

int ZeSoundBankMemberGet(int member, ZeSoundBankMember* out) {
    const ZeDatDirectory* bank = DatFileBank();
    if (!DatFileBankFile() || !out || !bank || member < 0 || member >= bank->entryCount) return 0;
    out->offset = bank->entries[member].offset;
    out->storedSize = bank->entries[member].storedSize;
    return 1;
}

int ZeSoundBankRead(int32_t offset, void* buffer, int32_t count) {
    const ZeFileHandle file = DatFileBankFile();
    if (!file || !buffer || offset < 0 || count < 0) return -1;
    if (ZeFileSeek(file, offset, 0) != offset) return -1;
    return ZeFileRead(file, buffer, count);
}
