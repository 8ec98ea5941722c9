#include "engine/pc/zesoundbank.h"

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

static ZeFileHandle s_bankFile;

// pending: the data archive's bank directory (DatFileOpen, DatFileBank, ZeDatFindName); until it
// lands no bank directory loads, so the bank never opens and no sample loads.
static int BankDirectoryOpen(const char* name) {
    ZE_WARNING("ZeSoundBankOpen - no bank directory reader yet: %s not opened", name);
    return 0;
}
static void BankDirectoryClose() {}
static int BankDirectoryFind(const char*) { return -1; }
static int BankDirectoryMember(int, ZeSoundBankMember*) { return 0; }

int ZeSoundBankOpen(const char* name) {
    ZeSoundBankClose();
    if (!name || !BankDirectoryOpen(name)) return 0;
    // The bank is a host file in the data folder; its members are read at their offsets.
    s_bankFile = ZeFileOpenHost(name, 0);
    if (!s_bankFile) {
        ZE_WARNING("ZeSoundBankOpen - cannot open %s", name);
        BankDirectoryClose();
        return 0;
    }
    return 1;
}

void ZeSoundBankClose() {
    if (s_bankFile) ZeFileClose(s_bankFile);
    s_bankFile = 0;
    BankDirectoryClose();
}

int ZeSoundBankFind(const char* name) { return s_bankFile && name ? BankDirectoryFind(name) : -1; }

int ZeSoundBankMemberGet(int member, ZeSoundBankMember* out) {
    return s_bankFile && out ? BankDirectoryMember(member, out) : 0;
}

int ZeSoundBankRead(int32_t offset, void* buffer, int32_t count) {
    if (!s_bankFile || !buffer || offset < 0 || count < 0) return -1;
    if (ZeFileSeek(s_bankFile, offset, 0) != offset) return -1;
    return ZeFileRead(s_bankFile, buffer, count);
}
