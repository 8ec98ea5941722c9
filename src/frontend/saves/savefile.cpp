// The file device of the save layer: each slot is a file "tqv_N" in the user folder, written by the file
// layer's replacing write (a temporary, flushed, synced and renamed over the old file), so a failed save
// never loses the slot's earlier save. The work happens inside the read and write calls; the status shows
// "running" until the next device step.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "frontend/saves/savelayer.h"
#include "platform/paths.h"

namespace {

// The start of a slot file (little-endian); the staged block and its checksum follow.
struct SaveFileHeader {
    int32_t summary;  // the description word, read by the scan
    char magic[4];    // "TQVS"
    uint32_t version;
    uint32_t length;  // the block's length, without its checksum
};
static_assert(sizeof(SaveFileHeader) == SAVE_FILE_HEADER_SIZE, "the slot file's header is 16 bytes");
static_assert(offsetof(SaveFileHeader, magic) == 4 && offsetof(SaveFileHeader, version) == 8 &&
                  offsetof(SaveFileHeader, length) == 12,
              "slot file header fields");

constexpr char kMagic[4] = {'T', 'Q', 'V', 'S'};
constexpr uint32_t kVersion = 1;

int s_formatting;

// The reflected CRC-32 table, built at compile time.
struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) value = value & 1 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
};
constexpr CrcTable kCrc;

void Refuse(const char* name, int error, const char* reason) {
    ZE_WARNING("SaveLayer - \"%s\" is not loaded: %s", name, reason);
    SaveLayer.error = error;
}

void FileProbe() {
    std::string reason;
    const int usable = PlatUserRootWritable(&reason);
    if (!usable && SaveLayer.cardState == SAVE_CARD_USABLE) {
        ZE_WARNING("SaveLayer - the save folder %s can no longer be written: %s", PlatUserRoot(), reason.c_str());
        SaveLayer.cardRemoved = 1;
    }
    SaveLayer.cardState = usable ? SAVE_CARD_USABLE : 0;
    SaveLayer.formatted = 1;
    SaveLayer.freeSpace = SAVE_FREE_SPACE;
    SaveLayer.checking = 0;
}

// Opens a slot file and checks its size and header for a staged length (the block and its checksum), as
// a load takes it: the file is left at the block. -> the open file; or 0, with *error (SAVE_ERROR_FAILED:
// it cannot be opened or its header read; SAVE_ERROR_DAMAGED: a wrong size or header) and reason set.
ZeFileHandle SlotFileOpen(const char* name, int length, int* error, char* reason, int reasonSize) {
    *error = SAVE_ERROR_FAILED;
    snprintf(reason, reasonSize, "it cannot be opened");
    const ZeFileHandle file = ZeFileOpenUserRead(name);
    if (!file) return 0;
    const int size = ZeFileSize(file);
    uint8_t header[SAVE_FILE_HEADER_SIZE] = {};
    const int headerRead = size == SAVE_FILE_HEADER_SIZE + length ? ZeFileRead(file, header, sizeof header) : 0;
    *error = SaveFileHeaderCheck(header, headerRead, size, length, reason, reasonSize);
    if (*error == SAVE_ERROR_NONE) return file;
    ZeFileClose(file);
    return 0;
}

// Running CRC-32 over more bytes (start with 0xFFFFFFFF, end with an xor of 0xFFFFFFFF).
uint32_t CrcRun(uint32_t crc, const uint8_t* bytes, int length) {
    for (int i = 0; i < length; ++i) crc = kCrc.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Whether slot's file would load as a block of blockLength bytes: its size and header, then its block
// against the checksum behind it, read through in pieces.
int SlotFileLoads(const char* name, int blockLength) {
    int error;
    char reason[96];
    const ZeFileHandle file = SlotFileOpen(name, blockLength + 4, &error, reason, sizeof reason);
    if (!file) return 0;
    uint8_t piece[256];
    uint32_t crc = 0xFFFFFFFFu;
    int left = blockLength;
    while (left > 0) {
        const int want = left < static_cast<int>(sizeof piece) ? left : static_cast<int>(sizeof piece);
        if (ZeFileRead(file, piece, want) != want) break;
        crc = CrcRun(crc, piece, want);
        left -= want;
    }
    uint32_t stored = 0;
    const int whole = left == 0 && ZeFileRead(file, &stored, 4) == 4;
    ZeFileClose(file);
    return whole && (crc ^ 0xFFFFFFFFu) == stored;
}

void FileRead(int slot, void* buffer, int length) {
    SaveLayer.status = SAVE_STATUS_RUNNING;
    SaveLayer.error = SAVE_ERROR_NONE;
    char name[16];
    SaveSlotName(name, sizeof name, slot);
    memset(buffer, 0, length);
    int error;
    char reason[96];
    const ZeFileHandle file = SlotFileOpen(name, length, &error, reason, sizeof reason);
    if (file && ZeFileRead(file, buffer, length) != length) {
        snprintf(reason, sizeof reason, "it cannot be read whole");
        error = SAVE_ERROR_FAILED;
    }
    if (file) ZeFileClose(file);
    if (error != SAVE_ERROR_NONE) {
        memset(buffer, 0, length);
        Refuse(name, error, reason);
    }
}

void FileWrite(int slot, const void* buffer, int length, int32_t word) {
    SaveLayer.status = SAVE_STATUS_RUNNING;
    SaveLayer.error = SAVE_ERROR_NONE;
    char name[16];
    SaveSlotName(name, sizeof name, slot);
    SaveFileHeader header{};
    header.summary = word;
    memcpy(header.magic, kMagic, 4);
    header.version = kVersion;
    header.length = static_cast<uint32_t>(length - 4);
    const ZeFileHandle file = ZeFileOpenHost(name, ZE_FILE_WRITE);
    int written = file != 0;
    written = written && ZeFileWrite(file, &header, sizeof header) == static_cast<int>(sizeof header);
    written = written && ZeFileWrite(file, buffer, length) == length;
    if (file && !ZeFileClose(file)) written = 0;
    if (!written) {
        ZE_WARNING("SaveLayer - \"%s\" was not written; any earlier save in it is kept", name);
        SaveLayer.error = SAVE_ERROR_FAILED;
    }
}

uint32_t FileChecksum(const void* buffer, int length) { return SaveChecksum(buffer, length); }

void FileFurther(int) {
    SaveLayer.status = SAVE_STATUS_RUNNING;
    SaveLayer.error = SAVE_ERROR_NONE;
}

// There is nothing to format: the operation finishes at the next device step.
void FileFormat() {
    SaveLayer.status = SAVE_STATUS_RUNNING;
    SaveLayer.error = SAVE_ERROR_NONE;
    s_formatting = 1;
}

int FileQuery() { return 0; }

// Work done inside the calls reaches the status: formatting shows "formatted" for one step, then idle.
void FileStep() {
    if (SaveLayer.status == SAVE_STATUS_RUNNING) {
        SaveLayer.status = s_formatting ? SAVE_STATUS_FORMATTED : SAVE_STATUS_IDLE;
        s_formatting = 0;
    } else if (SaveLayer.status == SAVE_STATUS_FORMATTED) {
        SaveLayer.status = SAVE_STATUS_IDLE;
    }
}

}  // namespace

const SaveDevice SaveFileDevice = {FileProbe, FileRead, FileWrite, FileChecksum, FileFurther,
                                   FileFormat, FileQuery, FileStep};

uint32_t SaveChecksum(const void* buffer, int length) {
    return CrcRun(0xFFFFFFFFu, static_cast<const uint8_t*>(buffer), length) ^ 0xFFFFFFFFu;
}

int SaveFileHeaderCheck(const void* header, int available, int fileSize, int length, char* reason, int reasonSize) {
    if (fileSize != SAVE_FILE_HEADER_SIZE + length) {
        snprintf(reason, reasonSize, "it holds %d bytes where a save holds %d", fileSize, SAVE_FILE_HEADER_SIZE + length);
        return SAVE_ERROR_DAMAGED;
    }
    if (available < SAVE_FILE_HEADER_SIZE) {
        snprintf(reason, reasonSize, "its header cannot be read");
        return SAVE_ERROR_FAILED;
    }
    SaveFileHeader fields;
    memcpy(&fields, header, sizeof fields);
    if (memcmp(fields.magic, kMagic, 4) != 0 || fields.version != kVersion ||
        fields.length != static_cast<uint32_t>(length - 4)) {
        snprintf(reason, reasonSize, "its header is not that of a version %u save of %d bytes", kVersion, length - 4);
        return SAVE_ERROR_DAMAGED;
    }
    return SAVE_ERROR_NONE;
}

int SaveSlotScan() {
    int count = 0;
    SaveSlots.anyPresent = 0;
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        SaveSlotInfo::Slot& info = SaveSlots.slots[slot];
        info.present = 0;
        info.summary = 0;
        info.damaged = 0;
        char name[16];
        SaveSlotName(name, sizeof name, slot);
        const ZeFileHandle file = ZeFileOpenUserRead(name);
        if (!file) continue;
        ZeFileRead(file, &info.summary, 4);
        ZeFileClose(file);
        info.present = 1;
        // Without a block the layer loads nothing, so no slot is told apart.
        info.damaged = SaveLayer.blockLength > 0 && !SlotFileLoads(name, SaveLayer.blockLength);
        SaveSlots.anyPresent = 1;
        ++count;
    }
    return count;
}
