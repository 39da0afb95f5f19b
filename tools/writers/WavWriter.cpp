// RIFF WAVE writer for test and builder sounds.
#include "tools/writers/WavWriter.h"

#include <cmath>
#include <cstring>

namespace
{
const uint16_t kWaveFormatPcm = 1;
const uint16_t kWaveFormatFloat = 3;
const uint16_t kWaveFormatExtensible = 0xFFFE;

// Shifts put the low byte first whatever the host's byte order, as RIFF requires.
void Put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

int WavBitsPerSample(WavSampleFormat format)
{
    switch (format)
    {
    case WavSampleFormat::kPcm8: return 8;
    case WavSampleFormat::kPcm16: return 16;
    case WavSampleFormat::kPcm24: return 24;
    case WavSampleFormat::kPcm32: return 32;
    case WavSampleFormat::kFloat32: return 32;
    }
    return 0;
}

// Full scale is 2^(bits-1), and the clamp is lopsided because two's complement has no positive
// counterpart of its lowest value: at 16 bits, 0.5 gives 16384, -1.0 gives -32768, and 1.0 rounds
// to 32768 and is clamped to 32767.
int32_t WavQuantize(float x, WavSampleFormat format)
{
    int bits = WavBitsPerSample(format);
    double scale = std::ldexp(1.0, bits - 1);
    // Held in 64 bits until clamped: at 32 bits an input of 1.0 gives 2^31, one more than int32_t
    // can hold.
    int64_t v = int64_t(std::llround(double(x) * scale));
    return int32_t(Clamp(v, -int64_t(scale), int64_t(scale) - 1));
}

// Expects the signed value WavQuantize returns, so 8-bit file bytes need their offset of 128 taken
// off first.
float WavDequantize(int32_t stored, WavSampleFormat format)
{
    return float(double(stored) / std::ldexp(1.0, WavBitsPerSample(format) - 1));
}

std::string BuildWavFile(const std::vector<float>& interleaved, int channels, int sampleRate, WavSampleFormat format,
                         const WavFileOptions& options)
{
    const int bits = WavBitsPerSample(format);
    const int bytesPerSample = bits / 8;
    const bool isFloat = format == WavSampleFormat::kFloat32;

    std::string data;
    data.reserve(interleaved.size() * bytesPerSample);
    for (float x : interleaved)
    {
        if (isFloat)
        {
            // Float samples keep their exact bits, so values beyond -1..1 are stored unclamped.
            uint32_t raw;
            memcpy(&raw, &x, 4);
            Put32(data, raw);
            continue;
        }
        int32_t v = WavQuantize(x, format);
        if (bits == 8)
            v += 128; // 8-bit WAV samples are unsigned
        // Low byte first; for 24 bits the dropped top byte is only sign extension, since the value
        // was clamped to that range.
        for (int i = 0; i < bytesPerSample; ++i)
            data.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
    }

    std::string fmt;
    Put16(fmt, options.extensible ? kWaveFormatExtensible : (isFloat ? kWaveFormatFloat : kWaveFormatPcm));
    Put16(fmt, uint16_t(channels));
    Put32(fmt, uint32_t(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz 16-bit stereo gives 176400 and 4.
    Put32(fmt, uint32_t(sampleRate * channels * bytesPerSample));
    Put16(fmt, uint16_t(channels * bytesPerSample));
    Put16(fmt, uint16_t(bits));
    if (options.extensible)
    {
        // Size of the extension that follows: 2 (valid bits) + 4 (speaker mask) + 2 (format tag) +
        // 14 (tail) = 22.
        Put16(fmt, 22);
        Put16(fmt, uint16_t(bits));
        Put32(fmt, channels == 1 ? 0x4 : 0x3); // front centre, or front left and right
        // KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT: the format tag, then a fixed tail.
        static const uint8_t kTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(fmt, isFloat ? kWaveFormatFloat : kWaveFormatPcm);
        fmt.append(reinterpret_cast<const char*>(kTail), sizeof(kTail));
    }

    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, uint32_t(fmt.size()));
    body += fmt;
    if (options.extraChunkBytes > 0)
    {
        body += "LIST";
        Put32(body, options.extraChunkBytes);
        body.append(options.extraChunkBytes, 'x');
        if (options.extraChunkBytes & 1)
            body.push_back('\0'); // chunks are padded to even sizes
    }
    body += "data";
    // The size leaves out the pad byte added below for odd data, while the RIFF size counts it.
    Put32(body, uint32_t(data.size()));
    body += data;
    if (data.size() & 1)
        body.push_back('\0');

    std::string out = "RIFF";
    // Counts everything after this field, from "WAVE" on, so the body has to be complete first.
    Put32(out, uint32_t(body.size()));
    out += body;
    return out;
}

std::vector<float> MakeSineTone(double frequency, float amplitude, int sampleRate, int channels, size_t frames)
{
    std::vector<float> out(frames * size_t(channels));
    const double step = 2.0 * M_PI * frequency / sampleRate;
    for (size_t f = 0; f < frames; ++f)
    {
        // The phase comes from the frame index, not a running sum, so rounding errors don't build
        // up over long tones.
        float v = float(amplitude * std::sin(step * double(f)));
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = v;
    }
    return out;
}
