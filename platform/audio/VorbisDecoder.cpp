// Ogg Vorbis through libvorbisfile, decoded to interleaved 16-bit PCM. The
// byte source is read through vorbisfile's callbacks; a source that has
// nothing yet reads as an empty read, which vorbisfile takes for a pause at
// the end of the data and retries on the next call.
#include "platform/audio/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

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

    OggVorbis_File m_File;
    bool m_Opened = false;
    bool m_NotReady = false;
    bool m_Seekable = false;
};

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
    while (bytesLeft > 0)
    {
        int section = 0;
        m_NotReady = false;
        long n = ov_read(&m_File, out + done, int(bytesLeft > 0x100000 ? 0x100000 : bytesLeft), 0, 2, 1, &section);
        if (n == OV_HOLE)
            continue; // a gap in the pages: go on with the next
        if (n < 0)
        {
            *framesRead = done / frameBytes;
            return done > 0 ? kOk : kFormat;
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
        done += uint32_t(n);
        bytesLeft -= uint32_t(n);
    }
    *framesRead = done / frameBytes;
    return kOk;
}

int VorbisDecoder::SeekFrame(uint32_t frame)
{
    if (!m_Seekable)
        return 20; // cannot seek
    return ov_pcm_seek(&m_File, frame) == 0 ? kOk : 20;
}
} // namespace

DecoderPtr NewVorbisDecoder()
{
    return DecoderPtr(detail::KitNew<VorbisDecoder>(MEMORY_NORMAL));
}
} // namespace qaudio
