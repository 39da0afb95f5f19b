// zlib's crc32 works on the complemented register, so the running value is
// complemented on the way in and out.
#include "runtime/serialize/StreamHashes.h"

#include "runtime/core/utility/StringUtility.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <climits>

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length)
{
    const Bytef* data = static_cast<const Bytef*>(bytes);
    uLong running = ~crc & 0xFFFFFFFFu;
    while (length > 0)
    {
        uInt piece = length > UINT_MAX ? UINT_MAX : uInt(length);
        running = crc32(running, data, piece);
        data += piece;
        length -= piece;
    }
    return ~uint32_t(running);
}

std::string Sha1Hex(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr);
    EngineString text = BytesToHexString(digest, digestLength);
    return std::string(text.data(), text.size());
}
