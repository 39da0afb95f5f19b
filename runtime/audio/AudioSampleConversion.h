// Conversion between the scripts' interleaved float samples and the stored
// sample formats of a kit sound (the kit's format codes 1 to 5).
#pragma once

#include <cstddef>
#include <cstdint>

enum AudioSampleFormat
{
    kSampleFormatNone = 0,
    kSampleFormatPCM8 = 1,
    kSampleFormatPCM16 = 2,
    kSampleFormatPCM24 = 3,
    kSampleFormatPCM32 = 4,
    kSampleFormatFloat = 5,
};

// Bytes one sample of a format takes; 0 for formats without a fixed size.
int BytesPerSampleOfFormat(int format);

// Writes count floats in the format: integers take trunc(x * full scale),
// saturated to their range, so +1.0 stores the largest value and not a wrap
// to the smallest. A sample that is not finite (NaN or an infinity) stores
// silence: one such sample would otherwise turn the whole mix into NaN.
// Formats 3 and the compressed ones write nothing: false.
bool StoreFloatSamples(int format, const float* source, size_t count, void* destination);

// Reads count stored samples as floats (8 to 32-bit signed PCM, 24-bit
// little-endian, float); false for a format it cannot convert.
bool LoadFloatSamples(int format, const void* source, size_t count, float* destination);

// Copies count samples from a script, each that is not finite as silence.
void CopyFiniteSamples(const float* source, size_t count, float* destination);
