/*
 * Assembles a pack in memory: header, payload, then scrambling and checksums as the version asks.
 * The order matters, because each checksum is computed over the pack as it stands at that moment.
 */
#include "support/fpk_builder.h"

#include <cstring>

#include "engine/core/zefilepak.h"

std::string BuildFpk(const std::string& payload, uint32_t version, const std::string& key) {
    std::string pack(FPK_HEADER_SIZE, '\0');
    pack += payload;
    FpkHeader header{};
    header.version = version;
    header.size = uint32_t(pack.size());
    memcpy(&pack[0], &header, sizeof(header));
    auto update = [&] { memcpy(&pack[0], &header, sizeof(header)); };
    if (version == FPK_VERSION_SCRAMBLED && !key.empty()) {
        // Taken before the payload is scrambled, with the flag and both checksum fields still 0 in
        // the pack.
        header.plainChecksum = FpkChecksum(pack.data(), int(pack.size()));
        header.flags |= FPK_FLAG_SCRAMBLED;
        update();
        for (size_t i = FPK_HEADER_SIZE, k = 0; i < pack.size(); ++i, k = (k + 1) % key.size())
            pack[i] = char(uint8_t(pack[i]) + uint8_t(key[k]));
    }
    if (version == FPK_VERSION_CHECKSUM || version == FPK_VERSION_SCRAMBLED) {
        // Comes last, so it covers the scrambled payload.
        header.checksum = FpkChecksum(pack.data(), int(pack.size()));
        update();
    }
    return pack;
}
