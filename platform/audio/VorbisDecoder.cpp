// Ogg Vorbis through libvorbisfile, decoded to interleaved 16-bit PCM. The
// byte source is read through vorbisfile's callbacks; a source that has
// nothing yet reads as an empty read, which vorbisfile takes for a pause at
// the end of the data and retries on the next call.
//
// A damaged page (a failed checksum) is a hole in the packets. vorbisfile
// reports it and goes on, but hands out the next samples as if nothing were
// missing until a page's granule position puts it back in step. The decoder
// keeps the timeline instead: what vorbisfile decodes after the hole is held
// until that granule says where it ends, then placed there, so the lost
// packets are heard as silence and every decoded sample plays at its place;
// a measured stream ends at its measured length.
#include "platform/audio/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace qaudio
{
namespace
{

class VorbisDecoder : public SoundDecoder
{
public:
    ~VorbisDecoder() override
    {
        if (m_Opened)
            ov_clear(&m_File);
    }
    int Open(SoundByteSource& source, bool accurateLength) override;
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override;
    int SeekFrame(uint32_t frame) override;

private:
    static size_t ReadCallback(void* buffer, size_t size, size_t count, void* self);
    static int SeekCallback(void* self, ogg_int64_t offset, int whence);
    static long TellCallback(void* self);

    // The held samples, starting at `position` of the timeline: silence for
    // a gap before them, or the part already heard dropped.
    void PlaceHeld(ogg_int64_t position);

    OggVorbis_File m_File;
    bool m_Opened = false;
    bool m_NotReady = false;
    bool m_Seekable = false;

    // Frames handed out so far, silence included, from the stream's start.
    uint64_t m_Position = 0;
    // vorbisfile's count minus m_Position while in step (streams whose first
    // granule is not 0 have an offset).
    ogg_int64_t m_CountOffset = 0;
    // Between a hole and the granule that puts vorbisfile back in step; the
    // page offset when the hole was met, and what vorbisfile decoded since.
    bool m_InHole = false;
    ogg_int64_t m_HolePage = 0;
    KitVector<char> m_Held;
    // Silence still owed, then decoded bytes waiting behind it.
    uint64_t m_SilenceOwed = 0;
    KitVector<char> m_Waiting;
    size_t m_WaitingRead = 0;
};

// a - b held at the ends of the range: granule positions are the stream's
// own bytes, and a hostile one lies anywhere in 64 bits.
ogg_int64_t SaturatingSubtract(ogg_int64_t a, ogg_int64_t b)
{
    ogg_int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<ogg_int64_t>::max() : std::numeric_limits<ogg_int64_t>::min();
}

// A gap of unknown length (a download, which cannot be measured) is filled
// with at most this much silence: about 24 s at 44.1 kHz.
const uint64_t kMaxUnmeasuredGapFrames = 1u << 20;
// About what one page can hold (255 packets of at most 4096 frames); a stream
// that goes on longer without a granule is taken to run on in step.
const uint64_t kMaxHeldFrames = 1u << 20;

size_t VorbisDecoder::ReadCallback(void* buffer, size_t size, size_t count, void* self)
{
    VorbisDecoder* decoder = static_cast<VorbisDecoder*>(self);
    uint64_t want = uint64_t(size) * count;
    if (want > 0x10000000u)
        want = 0x10000000u;
    uint32_t got = 0;
    int result = decoder->m_Source->Read(buffer, uint32_t(want), &got);
    if (result == kNotReady && got == 0)
        decoder->m_NotReady = true;
    return size > 0 ? got / size : 0;
}

int VorbisDecoder::SeekCallback(void* self, ogg_int64_t offset, int whence)
{
    VorbisDecoder* decoder = static_cast<VorbisDecoder*>(self);
    int64_t base = whence == SEEK_CUR ? decoder->m_Source->Position()
                                      : (whence == SEEK_END ? decoder->m_Source->Size() : 0);
    int64_t target = base + offset;
    if (target < 0 || target > int64_t(decoder->m_Source->Size()))
        return -1;
    return decoder->m_Source->Seek(uint32_t(target)) == kOk ? 0 : -1;
}

long VorbisDecoder::TellCallback(void* self)
{
    return long(static_cast<VorbisDecoder*>(self)->m_Source->Position());
}

int VorbisDecoder::Open(SoundByteSource& source, bool)
{
    m_Source = &source;
    // Only a source that seeks can be measured and rewound; a download is
    // read front to back.
    m_Seekable = source.Seek(source.Position()) == kOk && source.Size() != 0xFFFFFFFFu;
    ov_callbacks callbacks;
    callbacks.read_func = &VorbisDecoder::ReadCallback;
    callbacks.seek_func = m_Seekable ? &VorbisDecoder::SeekCallback : nullptr;
    callbacks.close_func = nullptr;
    callbacks.tell_func = m_Seekable ? &VorbisDecoder::TellCallback : nullptr;
    m_NotReady = false;
    int result = ov_open_callbacks(this, &m_File, nullptr, 0, callbacks);
    if (result != 0)
    {
        // ov_open_callbacks clears the file itself on failure.
        return m_NotReady ? kNotReady : kFormat;
    }
    m_Opened = true;
    vorbis_info* info = ov_info(&m_File, -1);
    if (!info || info->channels < 1 || info->channels > 16 || info->rate <= 0 || info->rate > INT_MAX)
        return kFormat;
    m_Format.type = kSoundTypeOggVorbis;
    m_Format.format = kSoundFormatPcm16;
    m_Format.bits = 16;
    m_Format.channels = info->channels;
    m_Format.frequency = int(info->rate);
    ogg_int64_t total = m_Seekable ? ov_pcm_total(&m_File, -1) : OV_EINVAL;
    if (total >= 0 && total < 0xFFFFFFFFll)
        m_Format.lengthFrames = uint32_t(total);
    return kOk;
}

int VorbisDecoder::Read(void* frames, uint32_t frameCount, uint32_t* framesRead)
{
    char* out = static_cast<char*>(frames);
    const uint32_t frameBytes = FrameBytes();
    uint32_t bytesLeft = frameCount * frameBytes;
    uint32_t done = 0;
    const auto give = [&](uint32_t bytes) {
        done += bytes;
        bytesLeft -= bytes;
        m_Position += bytes / frameBytes;
    };
    while (bytesLeft > 0)
    {
        // A measured stream ends at its length, even where a granule placed
        // samples past it.
        const bool measured = m_Format.lengthFrames != 0xFFFFFFFFu;
        if (measured && m_Position >= m_Format.lengthFrames)
        {
            m_SilenceOwed = 0;
            m_Waiting.clear();
            m_WaitingRead = 0;
            *framesRead = done / frameBytes;
            return kFileEof;
        }
        const uint64_t roomBytes = measured ? (m_Format.lengthFrames - m_Position) * frameBytes : UINT64_MAX;
        if (m_SilenceOwed > 0)
        {
            const uint32_t bytes = uint32_t(std::min<uint64_t>(m_SilenceOwed, bytesLeft / frameBytes)) * frameBytes;
            memset(out + done, 0, bytes);
            m_SilenceOwed -= bytes / frameBytes;
            give(bytes);
            continue;
        }
        if (m_WaitingRead < m_Waiting.size())
        {
            const uint32_t bytes =
                uint32_t(std::min<uint64_t>(std::min<size_t>(m_Waiting.size() - m_WaitingRead, bytesLeft), roomBytes));
            memcpy(out + done, m_Waiting.data() + m_WaitingRead, bytes);
            m_WaitingRead += bytes;
            if (m_WaitingRead == m_Waiting.size())
            {
                m_Waiting.clear();
                m_WaitingRead = 0;
            }
            give(bytes);
            continue;
        }
        int section = 0;
        m_NotReady = false;
        const ogg_int64_t before = ov_pcm_tell(&m_File);
        long n = ov_read(&m_File, out + done, int(bytesLeft > 0x100000 ? 0x100000 : bytesLeft), 0, 2, 1, &section);
        if (n == OV_HOLE)
        {
            // A second hole before a granule placed the first: what was held
            // has nothing else to go by, so it runs on from what was heard.
            if (m_InHole)
                PlaceHeld(ogg_int64_t(m_Position));
            m_InHole = true;
            m_HolePage = ov_raw_tell(&m_File);
            continue;
        }
        if (n < 0)
        {
            if (m_InHole)
            {
                m_InHole = false;
                PlaceHeld(ogg_int64_t(m_Position));
                continue;
            }
            *framesRead = done / frameBytes;
            return done > 0 ? kOk : kFormat;
        }
        if (n == 0 && !m_NotReady)
        {
            if (m_InHole)
            {
                // vorbisfile never applies the last page's granule: it is the
                // stream's end, so a measured stream's held samples end at its
                // length.
                m_InHole = false;
                const uint64_t held = m_Held.size() / frameBytes;
                PlaceHeld(measured && m_Format.lengthFrames >= m_Position + held
                              ? ogg_int64_t(m_Format.lengthFrames - held)
                              : ogg_int64_t(m_Position));
                continue;
            }
            // A measured stream is as long as it said, whatever was lost
            // near its end.
            if (measured && m_Position < m_Format.lengthFrames)
            {
                m_SilenceOwed = m_Format.lengthFrames - m_Position;
                continue;
            }
        }
        if (n == 0)
        {
            *framesRead = done / frameBytes;
            return m_NotReady ? kNotReady : kFileEof;
        }
        // A chained stream whose channel count changes midway is cut there.
        vorbis_info* info = ov_info(&m_File, section);
        if (info && info->channels != m_Format.channels)
        {
            *framesRead = done / frameBytes;
            return kFileEof;
        }
        const uint32_t got = uint32_t(n) / frameBytes;
        // A hostile granule puts vorbisfile's count anywhere in 64 bits.
        const ogg_int64_t start = SaturatingSubtract(ov_pcm_tell(&m_File), got);
        if (m_InHole)
        {
            const uint64_t held = m_Held.size() / frameBytes;
            m_Held.insert(m_Held.end(), out + done, out + done + n);
            // Until the count jumps, or a page after the one that showed the
            // hole has been read (its granule, if any, has been applied),
            // vorbisfile's positions still run on from before the hole.
            if (start == before && ov_raw_tell(&m_File) == m_HolePage && held + got < kMaxHeldFrames)
                continue;
            // The held samples come right before these, which are where the
            // count now says.
            m_InHole = false;
            PlaceHeld(SaturatingSubtract(SaturatingSubtract(start, ogg_int64_t(held)), m_CountOffset));
            continue;
        }
        m_CountOffset = SaturatingSubtract(start, ogg_int64_t(m_Position));
        give(uint32_t(std::min<uint64_t>(uint64_t(n), roomBytes)));
    }
    *framesRead = done / frameBytes;
    return kOk;
}

void VorbisDecoder::PlaceHeld(ogg_int64_t position)
{
    const uint32_t frameBytes = FrameBytes();
    const uint64_t frames = m_Held.size() / frameBytes;
    uint64_t skip = 0;
    // Past either end of the count: a huge forward gap is capped as any gap
    // is, a huge backward one drops the samples.
    if (position > ogg_int64_t(m_Position))
    {
        uint64_t gap = uint64_t(position) - m_Position;
        const uint64_t room = m_Format.lengthFrames != 0xFFFFFFFFu
                                  ? (m_Format.lengthFrames > m_Position ? m_Format.lengthFrames - m_Position : 0)
                                  : kMaxUnmeasuredGapFrames;
        m_SilenceOwed = std::min(gap, room);
    }
    else
    {
        // Samples placed before what was already heard: only their end
        // is new.
        skip = std::min<uint64_t>(m_Position - uint64_t(position), frames);
    }
    m_Waiting.assign(m_Held.begin() + ptrdiff_t(skip * frameBytes), m_Held.end());
    m_WaitingRead = 0;
    m_Held.clear();
}

int VorbisDecoder::SeekFrame(uint32_t frame)
{
    if (!m_Seekable)
        return 20; // cannot seek
    if (ov_pcm_seek(&m_File, frame) != 0)
        return 20;
    m_Position = frame;
    m_InHole = false;
    m_Held.clear();
    m_SilenceOwed = 0;
    m_Waiting.clear();
    m_WaitingRead = 0;
    return kOk;
}
} // namespace

DecoderPtr NewVorbisDecoder()
{
    return DecoderPtr(detail::KitNew<VorbisDecoder>(MEMORY_NORMAL));
}
} // namespace qaudio
