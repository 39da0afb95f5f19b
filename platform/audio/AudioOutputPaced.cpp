// The outputs that keep real-time pace by the clock: no sound, and the WAV
// file writer (16-bit PCM, sizes written when it closes).
#include "platform/audio/AudioKitMemory.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OutputSampleConversion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace qaudio::detail
{

namespace
{

// Lets a block through when the wall clock reaches the time it would be
// played, keeping numBuffers - 1 blocks ahead as a device would queue them.
class Pacer
{
public:
    // With blocks of 1024 and 4 buffers, m_Ahead is 3072 frames. One buffer or fewer gives no lead
    // at all.
    Pacer(int rate, unsigned int blockFrames, int numBuffers)
        : m_Rate(rate), m_Ahead(static_cast<uint64_t>(blockFrames) * std::max(numBuffers - 1, 0))
    {
    }

    // The clock starts at the first wait, not at construction, so time spent on setup does not
    // count as playing time.
    void wait(const std::atomic<bool>& stop)
    {
        using Clock = std::chrono::steady_clock;
        if (!m_Started)
        {
            m_Start = Clock::now();
            m_Started = true;
        }
        // At 48000 Hz with a lead of 3072, the first four blocks pass at once. The fifth wait sees
        // 4096 frames written, so 1024 are due, 21333 microseconds after the start. Since times
        // are counted from the start rather than the last block, rounding does not add up, and a
        // late mixer passes without waiting until it has caught up.
        uint64_t due = m_Written > m_Ahead ? m_Written - m_Ahead : 0;
        auto when = m_Start + std::chrono::microseconds(due * 1000000 / m_Rate);
        while (!stop.load())
        {
            auto now = Clock::now();
            if (now >= when)
                return;
            // Sleeps in slices of at most 5 ms so that a stop is noticed soon.
            std::this_thread::sleep_for(std::min<Clock::duration>(when - now, std::chrono::milliseconds(5)));
        }
    }

    // Called after each block; without it the due time would stand still and wait would let
    // everything through.
    void advance(unsigned int frames) { m_Written += frames; }

private:
    int m_Rate;
    uint64_t m_Ahead;
    // Frames since the start, in 64 bits so that long runs do not wrap.
    uint64_t m_Written = 0;
    bool m_Started = false;
    std::chrono::steady_clock::time_point m_Start;
};

class NullOutput final : public AudioOutput
{
public:
    NullOutput(int rate, unsigned int blockFrames, int numBuffers) : m_Pacer(rate, blockFrames, numBuffers) {}
    void waitForRoom(const std::atomic<bool>& stop) override { m_Pacer.wait(stop); }
    void write(const float*, unsigned int count) override { m_Pacer.advance(count); }

private:
    Pacer m_Pacer;
};

// Bytes are placed one by one, lowest first, as WAV requires, whatever the byte order of the
// machine.
void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void PutU16(unsigned char* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

// Owns the file from construction on. The header is written twice: first with a data size of zero
// to reserve its 44 bytes, then over the same place with the final size.
class WavOutput final : public AudioOutput
{
public:
    WavOutput(FILE* file, int rate, int channels, unsigned int blockFrames, int numBuffers, bool paced)
        : m_File(file), m_Rate(rate), m_Channels(channels), m_Paced(paced), m_Pacer(rate, blockFrames, numBuffers)
    {
        writeHeader();
    }

    ~WavOutput() override
    {
        writeHeader();
        std::fclose(m_File);
        KitFree(m_Samples, MEMORY_NORMAL, "wav output");
    }

    void waitForRoom(const std::atomic<bool>& stop) override
    {
        if (m_Paced)
            m_Pacer.wait(stop);
    }

    // Samples are packed into m_Samples first, so that a block reaches the file in one call.
    void write(const float* frames, unsigned int count) override
    {
        size_t values = static_cast<size_t>(count) * m_Channels;
        // m_Capacity counts samples of two bytes each, hence the doubled size in the allocation.
        if (values > m_Capacity)
        {
            void* grown = KitRealloc(m_Samples, values * 2, MEMORY_NORMAL, "wav output");
            if (grown == nullptr)
                return;
            m_Samples = static_cast<unsigned char*>(grown);
            m_Capacity = values;
        }
        // The cast to unsigned keeps the bit pattern: a sample of -1 becomes 0xFFFF, stored as FF
        // FF.
        for (size_t i = 0; i < values; ++i)
            PutU16(m_Samples + i * 2, static_cast<uint16_t>(ToPcm16Sample(frames[i])));
        std::fwrite(m_Samples, 2, values, m_File);
        m_DataBytes += static_cast<uint32_t>(values * 2);
        // Advances even when unpaced, where nothing waits on the pacer.
        m_Pacer.advance(count);
    }

private:
    void writeHeader()
    {
        unsigned char header[44];
        std::copy_n("RIFF", 4, header);
        // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 bytes of header plus
        // the data. One block of 1024 stereo frames has 4096 data bytes and gives 4132.
        PutU32(header + 4, 36 + m_DataBytes);
        std::copy_n("WAVEfmt ", 8, header + 8);
        PutU32(header + 16, 16);
        PutU16(header + 20, 1);
        PutU16(header + 22, static_cast<uint16_t>(m_Channels));
        PutU32(header + 24, static_cast<uint32_t>(m_Rate));
        // Bytes per second: 48000 Hz in stereo gives 48000 × 2 × 2 = 192000, and the next field,
        // bytes per frame, is 4.
        PutU32(header + 28, static_cast<uint32_t>(m_Rate * m_Channels * 2));
        PutU16(header + 32, static_cast<uint16_t>(m_Channels * 2));
        PutU16(header + 34, 16);
        std::copy_n("data", 4, header + 36);
        PutU32(header + 40, m_DataBytes);
        // Zero on the first call, which leaves the file position just behind the header, where the
        // samples begin. On the second call the position returns to the end of the data.
        long end = std::ftell(m_File);
        std::fseek(m_File, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof(header), m_File);
        if (end > 0)
            std::fseek(m_File, end, SEEK_SET);
        std::fflush(m_File);
    }

    FILE* m_File;
    int m_Rate;
    int m_Channels;
    bool m_Paced;
    Pacer m_Pacer;
    uint32_t m_DataBytes = 0;
    unsigned char* m_Samples = nullptr;
    size_t m_Capacity = 0;
};

} // namespace

AudioOutput* OpenNullOutput(int rate, int, unsigned int blockFrames, int numBuffers)
{
    return KitNew<NullOutput>(MEMORY_NORMAL, rate, blockFrames, numBuffers);
}

AudioOutput* OpenWavOutput(const std::string& path, int rate, int channels, unsigned int blockFrames, int numBuffers,
                           bool paced)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    return KitNew<WavOutput>(MEMORY_NORMAL, file, rate, channels, blockFrames, numBuffers, paced);
}

// Serves every kind of output: the virtual destructor stops the source or completes the file.
void CloseOutput(AudioOutput* output)
{
    KitDelete(output, MEMORY_NORMAL);
}

} // namespace qaudio::detail
