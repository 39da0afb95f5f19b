// Our own RIFF WAVE reader: PCM of 8 to 32 bits and 32-bit float, plain or
// in the extensible layout, any chunks around "fmt " and "data".
#include "platform/audio/SoundDecoder.h"

#include <cstring>

namespace qaudio
{
namespace
{

// Built from single bytes, low byte first, so neither the host's byte order nor the alignment of p
// matters: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Open walks the chunks up to "data" and leaves the source at the first sample byte. Read goes on
// from there, so Open has to succeed before Read or SeekFrame is used.
class WavDecoder : public SoundDecoder
{
public:
    int Open(SoundByteSource& source, bool) override;
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override;
    int SeekFrame(uint32_t frame) override;

private:
    // Reads exactly size bytes; 0 when all came.
    int ReadExactly(void* buffer, uint32_t size);

    // Offset of the first sample byte in the source. Open counts it from the RIFF header at 0, and
    // every later seek is made relative to it.
    uint32_t m_DataStart = 0;
    // Playable bytes: cut to what the source holds and to whole frames.
    uint32_t m_DataBytes = 0;
    // Bytes handed out so far, counted in whole frames. It has to agree with the source's own
    // position, which stands at m_DataStart + m_DataRead between calls.
    uint32_t m_DataRead = 0;
    // WAV keeps 8-bit samples unsigned, with silence at 0x80. Read turns them into signed ones.
    bool m_Unsigned8 = false;
};

int WavDecoder::ReadExactly(void* buffer, uint32_t size)
{
    uint32_t got = 0;
    int result = m_Source->Read(buffer, size, &got);
    // The byte count decides, not the result: a source that reports its end together with the last
    // bytes has still delivered them.
    if (got == size)
        return kOk;
    return result == kNotReady ? kNotReady : kFormat;
}

int WavDecoder::Open(SoundByteSource& source, bool)
{
    m_Source = &source;
    uint8_t riff[12];
    int result = ReadExactly(riff, 12);
    if (result != kOk)
        return result;
    if (memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
        return kFormat;

    bool haveFormat = false;
    uint32_t position = 12;
    // Left only by returning. A file that runs out of chunks before "data" fails in the header
    // read, as kFormat.
    for (;;)
    {
        uint8_t header[8];
        if ((result = ReadExactly(header, 8)) != kOk)
            return result;
        position += 8;
        uint32_t size = Le32(header + 4);
        if (memcmp(header, "fmt ", 4) == 0)
        {
            // The fields read below reach byte 15, hence the lower bound; the upper one is the
            // size of the buffer the chunk is read into.
            if (size < 16 || size > 64)
                return kFormat;
            uint8_t fmt[64];
            if ((result = ReadExactly(fmt, size)) != kOk)
                return result;
            position += size;
            uint16_t tag = Le16(fmt);
            int channels = Le16(fmt + 2);
            uint32_t rate = Le32(fmt + 4);
            int bits = Le16(fmt + 14);
            // The sub-format is looked at only when the chunk is long enough to hold it. A shorter
            // extensible chunk keeps the tag 0xFFFE and is refused below.
            if (tag == 0xFFFE && size >= 40)
                tag = Le16(fmt + 24); // the sub-format GUID starts with the plain tag
            if (channels < 1 || channels > 16 || rate == 0 || rate > 768000)
                return kFormat;
            m_Format.channels = channels;
            m_Format.frequency = int(rate);
            m_Format.bits = bits;
            if (tag == 3 && bits == 32)
                m_Format.format = kSoundFormatPcmFloat;
            else if (tag == 1 && bits == 8)
                m_Format.format = kSoundFormatPcm8;
            else if (tag == 1 && bits == 16)
                m_Format.format = kSoundFormatPcm16;
            else if (tag == 1 && bits == 24)
                m_Format.format = kSoundFormatPcm24;
            else if (tag == 1 && bits == 32)
                m_Format.format = kSoundFormatPcm32;
            else
                return kFormat;
            m_Unsigned8 = m_Format.format == kSoundFormatPcm8;
            haveFormat = true;
            // Chunks are padded to an even length and the pad byte is not counted in size: a "fmt
            // " of 17 bytes whose content starts at 20 puts the next header at 38.
            if (size & 1)
            {
                uint8_t pad;
                if ((result = ReadExactly(&pad, 1)) != kOk)
                    return result;
                ++position;
            }
        }
        else if (memcmp(header, "data", 4) == 0)
        {
            // The byte count can be turned into frames only once the format is known.
            if (!haveFormat)
                return kFormat;
            m_DataStart = position;
            // A data chunk longer than the bytes there (a writer that never
            // patched the size) plays what there is.
            uint32_t available = source.Size() > position ? source.Size() - position : 0;
            m_DataBytes = size < available ? size : available;
            // A frame cut short at the end is dropped: 1003 bytes of 16-bit stereo become 1000, or
            // 250 frames.
            m_DataBytes -= m_DataBytes % FrameBytes();
            m_Format.lengthFrames = m_DataBytes / FrameBytes();
            m_Format.type = kSoundTypeWav;
            return kOk;
        }
        else
        {
            uint32_t skip = size + (size & 1);
            // The sum is made in 64 bits: at position 20, a skip of 0xFFFFFFF0 would wrap to 4 in
            // 32 bits and pass the check.
            if (uint64_t(position) + skip > source.Size())
                return kFormat;
            position += skip;
            if ((result = source.Seek(position)) != kOk)
            {
                // A source that cannot seek forward is read through instead.
                uint8_t scratch[256];
                // position has already moved on, so exactly skip bytes must be read here to keep
                // it level with the source.
                for (uint32_t left = skip; left > 0;)
                {
                    uint32_t n = left < sizeof(scratch) ? left : uint32_t(sizeof(scratch));
                    if ((result = ReadExactly(scratch, n)) != kOk)
                        return result;
                    left -= n;
                }
            }
        }
    }
}

int WavDecoder::Read(void* frames, uint32_t frameCount, uint32_t* framesRead)
{
    const uint32_t frameBytes = FrameBytes();
    uint32_t left = m_DataBytes - m_DataRead;
    uint32_t want = frameCount * frameBytes < left ? frameCount * frameBytes : left;
    // Reads end on a frame boundary even when the source hands out less.
    uint32_t got = 0;
    // With nothing left the source is not asked at all; the end is reported by the check on
    // m_DataRead below.
    int result = want > 0 ? m_Source->Read(frames, want, &got) : kOk;
    // With 4-byte frames, 10 bytes read give whole = 8. The source is then set back by 2 bytes, so
    // the next read starts on a frame.
    uint32_t whole = got - got % frameBytes;
    if (whole != got)
        m_Source->Seek(m_DataStart + m_DataRead + whole);
    m_DataRead += whole;
    if (m_Unsigned8)
    {
        uint8_t* bytes = static_cast<uint8_t*>(frames);
        // Flipping the top bit is the same as subtracting 128: 0x80 becomes 0, 0xFF becomes 127
        // and 0x00 becomes -128.
        for (uint32_t i = 0; i < whole; ++i)
            bytes[i] ^= 0x80;
    }
    *framesRead = whole / frameBytes;
    // The end comes with the last frames, not on the call after them, so a caller has to use
    // framesRead even when it gets kFileEof.
    if (m_DataRead >= m_DataBytes)
        return kFileEof;
    if (result == kNotReady)
        return kNotReady;
    if (result == kFileEof)
        return kFileEof;
    return result;
}

// A frame past the end lands on the end, where the next Read gives no frames and kFileEof.
// m_DataRead moves only if the source did, so the two still agree after a failed seek.
int WavDecoder::SeekFrame(uint32_t frame)
{
    uint32_t offset = frame * FrameBytes();
    if (offset > m_DataBytes)
        offset = m_DataBytes;
    int result = m_Source->Seek(m_DataStart + offset);
    if (result == kOk)
        m_DataRead = offset;
    return result;
}

// Samples without a header: frame 0 is byte 0 of the source, and the caller names the format.
// Unlike in WavDecoder, 8-bit samples go out just as they are stored.
class RawDecoder : public SoundDecoder
{
public:
    RawDecoder(int format, int channels, int frequency)
    {
        m_Format.type = kSoundTypeRaw;
        m_Format.format = format;
        m_Format.channels = channels;
        // An unknown format gives 0 bits here. The constructor cannot report it, so Open does.
        m_Format.bits = BytesPerSample(format) * 8;
        m_Format.frequency = frequency;
    }
    int Open(SoundByteSource& source, bool) override
    {
        m_Source = &source;
        // Checked before FrameBytes is used as a divisor just below.
        if (m_Format.channels < 1 || m_Format.channels > 16 || BytesPerSample(m_Format.format) == 0 ||
            m_Format.frequency <= 0)
            return 37; // invalid parameter
        m_Format.lengthFrames = source.Size() / FrameBytes();
        return kOk;
    }
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override
    {
        uint32_t got = 0;
        int result = m_Source->Read(frames, frameCount * FrameBytes(), &got);
        *framesRead = got / FrameBytes();
        return result;
    }
    int SeekFrame(uint32_t frame) override { return m_Source->Seek(frame * FrameBytes()); }
};
} // namespace

// The 0 for an unknown format doubles as a validity test: the raw and user decoders refuse such a
// format in Open.
int BytesPerSample(int format)
{
    switch (format)
    {
    case kSoundFormatPcm8: return 1;
    case kSoundFormatPcm16: return 2;
    case kSoundFormatPcm24: return 3;
    case kSoundFormatPcm32: return 4;
    case kSoundFormatPcmFloat: return 4;
    default: return 0;
    }
}

DecoderPtr NewWavDecoder()
{
    return DecoderPtr(detail::KitNew<WavDecoder>(MEMORY_NORMAL));
}

DecoderPtr NewRawDecoder(int format, int channels, int frequency)
{
    return DecoderPtr(detail::KitNew<RawDecoder>(MEMORY_NORMAL, format, channels, frequency));
}
} // namespace qaudio

namespace qaudio
{
namespace
{
// Samples the caller makes: the read callback fills whole requests, so a
// user sound never ends early; its length is what the caller announced.
class UserDecoder : public SoundDecoder
{
public:
    UserDecoder(Sound* sound, SoundPCMReadCallback read, SoundPCMSetPosCallback setPosition, int format, int channels,
                int frequency, uint32_t lengthBytes)
        : m_Sound(sound), m_ReadCallback(read), m_SetPositionCallback(setPosition), m_LengthBytes(lengthBytes)
    {
        m_Format.type = kSoundTypeUser;
        m_Format.format = format;
        m_Format.channels = channels;
        m_Format.bits = BytesPerSample(format) * 8;
        m_Format.frequency = frequency;
    }
    int Open(SoundByteSource&, bool) override
    {
        // Without a read callback the sound starts silent: a record sound,
        // which the kit's record devices write into.
        if (m_Format.channels < 1 || m_Format.channels > 16 || BytesPerSample(m_Format.format) == 0 ||
            m_Format.frequency <= 0)
            return 37;
        m_Format.lengthFrames = m_LengthBytes / FrameBytes();
        return 0;
    }
    int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) override
    {
        // Cannot wrap below zero: Read advances by at most what is left, and SeekFrame clamps to
        // the length.
        uint32_t left = m_Format.lengthFrames - m_Position;
        uint32_t n = frameCount < left ? frameCount : left;
        *framesRead = 0;
        // Silence first: what the callback leaves unwritten (the engine's
        // reader when its script throws) must not play the buffer's old bytes.
        if (n > 0)
            std::memset(frames, 0, size_t(n) * FrameBytes());
        if (n > 0 && m_ReadCallback)
        {
            int result = m_ReadCallback(m_Sound, frames, n * FrameBytes());
            // 54 is passed on and any other failure becomes 22, the value Read also gives at its
            // end. Either way framesRead stays 0 and m_Position stands still.
            if (result != 0)
                return result == 54 ? 54 : 22;
        }
        m_Position += n;
        *framesRead = n;
        return m_Position >= m_Format.lengthFrames ? 22 : 0;
    }
    int SeekFrame(uint32_t frame) override
    {
        // Clamped before the callback hears of it, so the callback is never given a frame beyond
        // the announced length.
        if (frame > m_Format.lengthFrames)
            frame = m_Format.lengthFrames;
        m_Position = frame;
        if (m_SetPositionCallback)
            m_SetPositionCallback(m_Sound, 0, frame, TIMEUNIT_PCM);
        return 0;
    }

private:
    // Only handed back to the two callbacks; this class does not free it.
    Sound* m_Sound;
    SoundPCMReadCallback m_ReadCallback;
    SoundPCMSetPosCallback m_SetPositionCallback;
    uint32_t m_LengthBytes;
    uint32_t m_Position = 0;
};
} // namespace

DecoderPtr NewUserDecoder(Sound* sound, SoundPCMReadCallback read, SoundPCMSetPosCallback setPosition, int format,
                          int channels, int frequency, uint32_t lengthBytes)
{
    return DecoderPtr(
        detail::KitNew<UserDecoder>(MEMORY_NORMAL, sound, read, setPosition, format, channels, frequency, lengthBytes));
}
} // namespace qaudio
