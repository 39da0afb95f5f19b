#include "runtime/core/utility/MurmurHash.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// The verification value of the SMHasher suite: hash the keys {}, {0}, {0,1},
// ... {0..254} with seeds 256 down to 1, then hash the concatenated results
// with seed 0 and take the first four bytes as a little-endian word.
template<size_t HashBytes, class Hash>
static uint32_t SMHasherVerification(Hash hash)
{
    uint8_t key[256];
    std::vector<uint8_t> hashes(HashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = (uint8_t)i;
        auto value = hash(key, (size_t)i, 256 - i);
        memcpy(&hashes[i * HashBytes], &value, HashBytes);
    }
    auto final = hash(hashes.data(), hashes.size(), 0);
    uint32_t verification;
    memcpy(&verification, &final, 4);
    return verification;
}

TEST(MurmurHash, MatchesTheReferenceVerificationValues)
{
    EXPECT_EQ((SMHasherVerification<4>([](const void* d, size_t n, uint32_t s) { return MurmurHash2A(d, n, s); })), 0x7FBD4396u);
    EXPECT_EQ((SMHasherVerification<8>([](const void* d, size_t n, uint32_t s) { return MurmurHash64A(d, n, s); })), 0x1F0D3804u);
}

TEST(MurmurHash, EmptyBufferWithSeedZero)
{
    EXPECT_EQ(MurmurHash2A("", 0, 0), 0u);
    EXPECT_NE(MurmurHash2A("", 0, 1), 0u);
}

TEST(MurmurHash, UnalignedBuffersHashLikeAlignedOnes)
{
    alignas(8) char buffer[40] = {};
    const char text[] = "The quick brown fox jumps";
    memcpy(buffer, text, sizeof(text));
    memcpy(buffer + 9, text, sizeof(text) - 10);
    EXPECT_EQ(MurmurHash2A(buffer + 9, sizeof(text) - 10, 7), MurmurHash2A(text, sizeof(text) - 10, 7));
    EXPECT_EQ(MurmurHash64A(buffer + 9, sizeof(text) - 10, 7), MurmurHash64A(text, sizeof(text) - 10, 7));
}
