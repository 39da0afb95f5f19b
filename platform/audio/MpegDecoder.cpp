// MPEG audio layers 1 to 3 through libmpg123 in feed mode, decoded to 16-bit
// PCM: bytes are read from the source and fed in pieces, so a download that
// has nothing yet only delays the decoder. The length is known exactly when
// the whole source was scanned (accurate time, or a source we can rewind),
// else estimated from the first frame.
//
// A source that can go back is decoded with the channel count of its first
// frame fixed: libmpg123 mixes a later frame of the other layout (a damaged
// header says so as easily as a real change) into it. Its count runs the same
// decoding as playback, so the length is what plays. A download ends at such
// a frame.
#include "platform/audio/SoundDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace qaudio
{
namespace
{
const uint32_t kFeedBytes = 16384;

void InitializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A handle that puts out the given channel count (0: whichever the stream has).
mpg123_handle* NewHandle(int channels)
{
    InitializeLibrary();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    const int layouts = channels == 1 ? MPG123_MONO : channels == 2 ? MPG123_STEREO : MPG123_MONO | MPG123_STEREO;
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], layouts, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle) != MPG123_OK)
    {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

class MpegDecoder : public SoundDecoder
{
public:
    ~MpegDecoder() override
    {
        if (m_Handle)
            mpg123_delete(m_Handle);
    }
    int Open(SoundByteSource& source, bool accurateLength) override;
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override;
    int SeekFrame(uint32_t frame) override;

private:
    // Feeds one piece; 0, 22 at the end of the bytes, or 54.
    int Feed();
    // Fills up to `wanted` bytes, feeding as needed: 0 when full, else 22 or 54.
    int Decode(unsigned char* out, size_t wanted, size_t* filled);
    // Decodes the whole source with a second handle to count its frames.
    uint32_t CountFrames();

    mpg123_handle* m_Handle = nullptr;
    KitVector<unsigned char> m_Piece;
    bool m_SourceEnded = false;
};

int MpegDecoder::Feed()
{
    if (m_SourceEnded)
        return kFileEof;
    m_Piece.resize(kFeedBytes);
    uint32_t got = 0;
    int result = m_Source->Read(m_Piece.data(), kFeedBytes, &got);
    if (got > 0)
        mpg123_feed(m_Handle, m_Piece.data(), got);
    if (result == kFileEof)
        m_SourceEnded = true;
    if (result == kNotReady && got == 0)
        return kNotReady;
    if (result != kOk && result != kFileEof && result != kNotReady)
        return result;
    return got > 0 ? kOk : kFileEof;
}

int MpegDecoder::Open(SoundByteSource& source, bool accurateLength)
{
    m_Source = &source;
    m_Handle = NewHandle(0);
    if (!m_Handle)
        return 43; // memory
    const uint32_t start = source.Position();
    // The first frame fixes the format; a source that is not MPEG at all fails
    // within its first megabyte (room for a tag with pictures) rather than
    // after scanning all of it.
    long rate = 0;
    int channels = 0, encoding = 0;
    uint32_t fed = 0;
    for (;;)
    {
        size_t done = 0;
        int status = mpg123_decode(m_Handle, nullptr, 0, nullptr, 0, &done);
        if (status == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(m_Handle, &rate, &channels, &encoding);
            break;
        }
        if (status != MPG123_NEED_MORE && status != MPG123_OK)
            return kFormat;
        if (fed >= 64 * kFeedBytes)
            return kFormat;
        int result = Feed();
        if (result == kNotReady)
            return kNotReady;
        if (result != kOk)
            return kFormat;
        fed += kFeedBytes;
    }
    if (rate <= 0 || channels < 1 || channels > 2)
        return kFormat;
    m_Format.type = kSoundTypeMpeg;
    m_Format.format = kSoundFormatPcm16;
    m_Format.bits = 16;
    m_Format.channels = channels;
    m_Format.frequency = int(rate);

    if (source.Seek(start) == kOk)
    {
        // Count the frames from the first byte, then start again there.
        mpg123_delete(m_Handle);
        m_Handle = NewHandle(channels);
        m_SourceEnded = false;
        uint32_t frames = m_Handle ? CountFrames() : 0;
        if (m_Handle)
            mpg123_delete(m_Handle);
        m_Handle = NewHandle(channels);
        m_SourceEnded = false;
        if (!m_Handle || source.Seek(start) != kOk)
            return 43;
        m_Format.lengthFrames = frames;
    }
    else if (accurateLength)
    {
        m_Format.lengthFrames = 0xFFFFFFFFu;
    }
    else
    {
        off_t estimate = mpg123_length(m_Handle);
        if (estimate > 0)
            m_Format.lengthFrames = uint32_t(estimate);
    }
    return kOk;
}

uint32_t MpegDecoder::CountFrames()
{
    // Decoding costs little next to playing; it gives the count the player
    // will actually hand out, encoder delay and padding included.
    uint64_t bytes = 0;
    KitVector<unsigned char> out(65536);
    for (;;)
    {
        size_t filled = 0;
        const int result = Decode(out.data(), out.size(), &filled);
        bytes += filled;
        if (result != kOk)
            break;
    }
    return uint32_t(std::min<uint64_t>(bytes / FrameBytes(), 0xFFFFFFFEu));
}

int MpegDecoder::Decode(unsigned char* out, size_t wanted, size_t* filled)
{
    *filled = 0;
    while (*filled < wanted)
    {
        size_t done = 0;
        int status = mpg123_read(m_Handle, out + *filled, wanted - *filled, &done);
        *filled += done;
        if (status == MPG123_NEED_MORE)
        {
            int fed = Feed();
            if (fed != kOk)
                return fed == kNotReady ? kNotReady : kFileEof;
        }
        else if (status == MPG123_NEW_FORMAT)
        {
            long rate;
            int channels, encoding;
            mpg123_getformat(m_Handle, &rate, &channels, &encoding);
            // The handle allows one layout only; this is for the first frame.
            if (channels != m_Format.channels)
                return kFileEof;
        }
        else if (status != MPG123_OK)
            return kFileEof;
    }
    return kOk;
}

int MpegDecoder::Read(void* frames, uint32_t frameCount, uint32_t* framesRead)
{
    const uint32_t frameBytes = FrameBytes();
    size_t filled = 0;
    const int result = Decode(static_cast<unsigned char*>(frames), size_t(frameCount) * frameBytes, &filled);
    *framesRead = uint32_t(filled / frameBytes);
    return result;
}

int MpegDecoder::SeekFrame(uint32_t frame)
{
    off_t inputOffset = 0;
    off_t reached = mpg123_feedseek(m_Handle, off_t(frame), SEEK_SET, &inputOffset);
    if (reached < 0)
        return kFileCouldNotSeek;
    if (m_Source->Seek(uint32_t(inputOffset)) != kOk)
        return kFileCouldNotSeek;
    m_SourceEnded = false;
    return kOk;
}
} // namespace

DecoderPtr NewMpegDecoder()
{
    return DecoderPtr(detail::KitNew<MpegDecoder>(MEMORY_NORMAL));
}
} // namespace qaudio
