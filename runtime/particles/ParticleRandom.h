// The particles' random numbers: an xorshift128 sequence restarted from a
// particle's seed plus a per-property salt, so a particle draws the same
// values every frame of its life, and the counter that hands out fresh seeds.
#pragma once

#include <cstdint>

// One xorshift128 generator. Seeding fills x, y, z, w with the 1812433253
// recurrence; every draw yields 23 bits.
struct ParticleRandomGenerator
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;

    void Seed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }
    uint32_t NextWord()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    uint32_t Next23() { return NextWord() & 0x7FFFFFu; }
    // 0 to 1 inclusive: the 23 bits over 2^23 - 1.
    float NextFloat() { return ToFloat(Next23()); }
    static float ToFloat(uint32_t bits23) { return float(bits23) * kUnit; }
    // The top 8 of the 23 bits of the last draw's word.
    static uint32_t ToByte(uint32_t word) { return (word >> 15) & 0xFFu; }

    static constexpr float kUnit = 1.1920930e-7f; // bits 0x34000001
};

inline ParticleRandomGenerator MakeParticleGenerator(uint32_t seed, uint32_t salt)
{
    ParticleRandomGenerator g;
    g.Seed(seed + salt);
    return g;
}

// The first draw of the sequence started from seed + salt, as a float in [0, 1].
inline float ParticleRandom(uint32_t seed, uint32_t salt)
{
    uint32_t x = seed + salt;
    const uint32_t y = x * 0x6AB51B9Du + 0x714ACB3Fu;
    x ^= x << 11;
    const uint32_t v = ((y ^ x ^ (x >> 8)) & 0x7FFFFFu) ^ (y >> 19);
    return float(v) * ParticleRandomGenerator::kUnit;
}

// Increments the process-wide seed counter (4919 at start-up) and returns it.
uint32_t NextParticleSeed();

constexpr uint32_t kStartSpeedSalt = 0x96AA4DE3u;
