/*
 * Converts between float samples and stored sample formats in both directions, one sample at a
 * time and without dithering. Storing runs each float through a saturating scaler or, for float
 * output, through the finite-only copy; loading divides by the same full scale, so the two
 * directions mirror each other. The functions share no state, and the caller must size both
 * buffers for the sample count, counting every channel's samples.
 */
#include "runtime/audio/AudioSampleConversion.h"

#include <cmath>
#include <cstring>

namespace
{
// fullScale is the magnitude of the lowest integer, so the range is one step shorter at the top.
// With 128.0, an input of -1.0 gives -128, 0.5 gives 64, and 1.0 gives 128, which is clamped to
// 127.
template<class Integer>
Integer SaturatedScale(float x, double fullScale)
{
    // Done in double so that 1.0 × 2^31 is exact before the clamp.
    if (!std::isfinite(x))
        return 0;
    double scaled = std::trunc((double)x * fullScale);
    const double lowest = -fullScale;
    const double highest = fullScale - 1.0;
    if (scaled < lowest)
        scaled = lowest;
    else if (scaled > highest)
        scaled = highest;
    // The clamp must come before this cast, because converting an out-of-range floating value to
    // an integer is undefined in C++.
    return (Integer)scaled;
}
} // namespace

void CopyFiniteSamples(const float* source, size_t count, float* destination)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = std::isfinite(source[i]) ? source[i] : 0.0f;
}

int BytesPerSampleOfFormat(int format)
{
    switch (format)
    {
    case kSampleFormatPCM8: return 1;
    case kSampleFormatPCM16: return 2;
    case kSampleFormatPCM24: return 3;
    case kSampleFormatPCM32:
    case kSampleFormatFloat: return 4;
    default: return 0;
    }
}

bool StoreFloatSamples(int format, const float* source, size_t count, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    switch (format)
    {
    case kSampleFormatPCM8:
        for (size_t i = 0; i < count; ++i)
            out[i] = (uint8_t)SaturatedScale<int8_t>(source[i], 128.0);
        return true;
    case kSampleFormatPCM16:
        for (size_t i = 0; i < count; ++i)
        {
            // Going through a local and memcpy lets the destination have any byte alignment.
            int16_t value = SaturatedScale<int16_t>(source[i], 32768.0);
            memcpy(out + 2 * i, &value, 2);
        }
        return true;
    case kSampleFormatPCM32:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t value = SaturatedScale<int32_t>(source[i], 2147483648.0);
            memcpy(out + 4 * i, &value, 4);
        }
        return true;
    case kSampleFormatFloat:
        CopyFiniteSamples(source, count, reinterpret_cast<float*>(out));
        return true;
    default:
        return false;
    }
}

bool LoadFloatSamples(int format, const void* source, size_t count, float* destination)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    switch (format)
    {
    case kSampleFormatPCM8:
        for (size_t i = 0; i < count; ++i)
            destination[i] = (float)(int8_t)in[i] / 128.0f;
        return true;
    case kSampleFormatPCM16:
        for (size_t i = 0; i < count; ++i)
        {
            int16_t value;
            memcpy(&value, in + 2 * i, 2);
            destination[i] = (float)value / 32768.0f;
        }
        return true;
    case kSampleFormatPCM24:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = in + 3 * i;
            // The three bytes fill the top of a 32-bit word, and the signed shift back by 8
            // spreads the sign bit. Bytes FF FF FF become 0xFFFFFF00 and then -1; 00 00 80 becomes
            // -8388608, which loads as -1.0.
            int32_t value = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
            destination[i] = (float)value / 8388608.0f;
        }
        return true;
    case kSampleFormatPCM32:
        for (size_t i = 0; i < count; ++i)
        {
            int32_t value;
            memcpy(&value, in + 4 * i, 4);
            // The quotient is exact in double, so the narrowing to float is the only rounding:
            // 2147483647 loads as 1.0, which stores as 2147483647 again.
            destination[i] = (float)((double)value / 2147483648.0);
        }
        return true;
    case kSampleFormatFloat:
        memcpy(destination, in, count * sizeof(float));
        return true;
    default:
        return false;
    }
}
