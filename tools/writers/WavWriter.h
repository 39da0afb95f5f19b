// Writes RIFF WAVE files from interleaved float samples: 8-bit unsigned, 16-,
// 24- and 32-bit signed PCM and 32-bit float, optionally in the extensible
// layout or with an extra chunk before the data. Shared by the tests, the fuzz
// seeds and the data builder's tone clip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class WavSampleFormat
{
    kPcm8,
    kPcm16,
    kPcm24,
    kPcm32,
    kFloat32,
};

struct WavFileOptions
{
    // WAVE_FORMAT_EXTENSIBLE header (the sub-format GUID names PCM or float).
    bool extensible = false;
    // A "LIST" chunk of this many bytes between "fmt " and "data" (0: none).
    uint32_t extraChunkBytes = 0;
};

int WavBitsPerSample(WavSampleFormat format);

// The integer a float sample is stored as: rounded to nearest, saturated to the
// format's range (8-bit: the signed value, before the unsigned offset).
int32_t WavQuantize(float x, WavSampleFormat format);
// The float that a stored integer stands for (the decoder's reading of it).
float WavDequantize(int32_t stored, WavSampleFormat format);

std::string BuildWavFile(const std::vector<float>& interleaved, int channels, int sampleRate, WavSampleFormat format,
                         const WavFileOptions& options = {});

// A sine tone of the given frequency and peak, the same on every channel.
std::vector<float> MakeSineTone(double frequency, float amplitude, int sampleRate, int channels, size_t frames);
