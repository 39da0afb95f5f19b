// IT, MOD, S3M and XM modules through libxmp, rendered to 44.1 kHz 16-bit
// stereo. Modules are read whole (they cannot be played from part of their
// bytes); the signature decides the type, so only these four formats reach
// the library.
#include "platform/audio/SoundDecoder.h"

#include <xmp.h>

#include <cstring>
#include <vector>

namespace qaudio
{
namespace
{
const int kRenderRate = 44100;

class TrackerDecoder : public SoundDecoder
{
public:
    TrackerDecoder() = default;
    ~TrackerDecoder() override
    {
        if (m_Context)
        {
            if (m_Playing)
                xmp_end_player(m_Context);
            if (m_Loaded)
                xmp_release_module(m_Context);
            xmp_free_context(m_Context);
        }
    }
    int Open(SoundByteSource& source, bool accurateLength) override;
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override;
    int SeekFrame(uint32_t frame) override;

private:
    xmp_context m_Context = nullptr;
    bool m_Loaded = false;
    bool m_Playing = false;
    bool m_Ended = false;
    KitVector<uint8_t> m_Bytes;
    // What is left of the last rendered player frame.
    KitVector<uint8_t> m_Pending;
    size_t m_PendingUsed = 0;
};

bool IsModTag(const uint8_t* tag)
{
    static const char* const kTags[] = {"M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN"};
    for (const char* known : kTags)
    {
        if (memcmp(tag, known, 4) == 0)
            return true;
    }
    // "xxCH": 10 to 32 channels.
    return tag[0] >= '1' && tag[0] <= '3' && tag[1] >= '0' && tag[1] <= '9' && tag[2] == 'C' && tag[3] == 'H';
}

int TrackerDecoder::Open(SoundByteSource& source, bool)
{
    m_Source = &source;
    uint32_t size = source.Size();
    if (size < 48 || size > (64u << 20))
        return kFormat;
    m_Bytes.resize(size - source.Position());
    uint32_t got = 0;
    int result = source.Read(m_Bytes.data(), uint32_t(m_Bytes.size()), &got);
    if (result == kNotReady)
        return kNotReady;
    m_Bytes.resize(got);
    const uint8_t* b = m_Bytes.data();
    int type = kSoundTypeUnknown;
    if (got >= 4 && memcmp(b, "IMPM", 4) == 0)
        type = kSoundTypeIt;
    else if (got >= 17 && memcmp(b, "Extended Module: ", 17) == 0)
        type = kSoundTypeXm;
    else if (got >= 48 && memcmp(b + 44, "SCRM", 4) == 0)
        type = kSoundTypeS3m;
    else if (got >= 1084 && IsModTag(b + 1080))
        type = kSoundTypeMod;
    if (type == kSoundTypeUnknown)
        return kFormat;

    m_Context = xmp_create_context();
    if (!m_Context)
        return 43;
    if (xmp_load_module_from_memory(m_Context, m_Bytes.data(), long(m_Bytes.size())) != 0)
        return kFormat;
    m_Loaded = true;
    if (xmp_start_player(m_Context, kRenderRate, 0) != 0)
        return kFormat;
    m_Playing = true;
    xmp_frame_info info;
    xmp_get_frame_info(m_Context, &info);
    m_Format.type = type;
    m_Format.format = kSoundFormatPcm16;
    m_Format.bits = 16;
    m_Format.channels = 2;
    m_Format.frequency = kRenderRate;
    m_Format.lengthFrames = uint32_t(uint64_t(info.total_time > 0 ? info.total_time : 0) * kRenderRate / 1000);
    return kOk;
}

int TrackerDecoder::Read(void* frames, uint32_t frameCount, uint32_t* framesRead)
{
    // Frame by frame, so that the end falls exactly where the module ends
    // rather than at the end of a padded buffer.
    uint8_t* out = static_cast<uint8_t*>(frames);
    const uint32_t wanted = frameCount * FrameBytes();
    uint32_t filled = 0;
    while (filled < wanted)
    {
        if (m_PendingUsed == m_Pending.size())
        {
            if (m_Ended)
                break;
            xmp_frame_info info;
            // Play through once: the sound's loop mode, not the module's, repeats it.
            if (xmp_play_frame(m_Context) != 0)
            {
                m_Ended = true;
                break;
            }
            xmp_get_frame_info(m_Context, &info);
            if (info.loop_count > 0)
            {
                m_Ended = true;
                break;
            }
            const uint8_t* rendered = static_cast<const uint8_t*>(info.buffer);
            m_Pending.assign(rendered, rendered + info.buffer_size);
            m_PendingUsed = 0;
        }
        uint32_t n = uint32_t(m_Pending.size() - m_PendingUsed);
        if (n > wanted - filled)
            n = wanted - filled;
        memcpy(out + filled, m_Pending.data() + m_PendingUsed, n);
        m_PendingUsed += n;
        filled += n;
    }
    *framesRead = filled / FrameBytes();
    return filled < wanted ? kFileEof : kOk;
}

int TrackerDecoder::SeekFrame(uint32_t frame)
{
    if (!m_Playing)
        return 20;
    m_Ended = false;
    m_Pending.clear();
    m_PendingUsed = 0;
    if (frame == 0)
    {
        // Restarting the player resets tempo and channels, which a seek to a
        // time does not.
        xmp_end_player(m_Context);
        return xmp_start_player(m_Context, kRenderRate, 0) == 0 ? kOk : 20;
    }
    return xmp_seek_time(m_Context, int(uint64_t(frame) * 1000 / kRenderRate)) >= 0 ? kOk : 20;
}
} // namespace

DecoderPtr NewTrackerDecoder()
{
    return DecoderPtr(detail::KitNew<TrackerDecoder>(MEMORY_NORMAL));
}
} // namespace qaudio
