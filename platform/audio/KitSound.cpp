// Samples and streams.
#include "platform/audio/KitSound.h"

#include "platform/audio/SoundStreamThread.h"

#include <cstring>

namespace qaudio::detail
{
namespace
{
// Gives a sound its frames in one of two ways. Create opens a byte source and a decoder; a sample
// is then decoded whole into m_Data, while a stream gets a ring of float frames that StreamStep
// or, offline, pull itself keeps filling. pull hands frames to the mixer and pullSeek moves a
// stream by emptying the ring and raising m_Generation, so that a block decoded for the old
// position is thrown away. m_DecoderMutex guards the decoder once a stream runs and m_RingMutex
// guards the counters and flags; where both are held, the decoder's is taken first.
const uint32_t kUnknownLength = 0xFFFFFFFFu;
// Frames a stream decodes at a time when the caller names no size.
const uint32_t kDefaultDecodeFrames = 16384;

// Null when memory runs out. The copy belongs to the sound, whose destructor frees it.
char* CopyName(const char* text, size_t length)
{
    char* copy = static_cast<char*>(KitAlloc(length + 1, MEMORY_NORMAL, "sound name"));
    if (copy)
    {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// UTF-16 (as unicode names come) to UTF-8, up to the terminating zero.
char* Utf16ToUtf8(const char* name)
{
    const uint16_t* w = reinterpret_cast<const uint16_t*>(name);
    size_t units = 0;
    while (w[units] != 0)
        ++units;
    // Three bytes per unit is the worst case, reached by units from 0x800 up, plus one for the
    // terminator.
    char* out = static_cast<char*>(KitAlloc(units * 3 + 1, MEMORY_NORMAL, "sound name"));
    if (!out)
        return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < units; ++i)
    {
        uint32_t c = w[i];
        // A high and a low surrogate join into one code point, and ++i consumes the second unit.
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
        // partner stays as it is and goes out as three bytes below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
        if (c < 0x80)
            out[n++] = char(c);
        else if (c < 0x800)
        {
            out[n++] = char(0xC0 | (c >> 6));
            out[n++] = char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // For example 0x20AC becomes E2 82 AC.
            out[n++] = char(0xE0 | (c >> 12));
            out[n++] = char(0x80 | ((c >> 6) & 0x3F));
            out[n++] = char(0x80 | (c & 0x3F));
        }
        else
        {
            // Four bytes for three units' room: a pair takes two units, so it fits.
            out[n++] = char(0xF0 | (c >> 18));
            out[n++] = char(0x80 | ((c >> 12) & 0x3F));
            out[n++] = char(0x80 | ((c >> 6) & 0x3F));
            out[n++] = char(0x80 | (c & 0x3F));
        }
    }
    out[n] = '\0';
    return out;
}

// Scales stored samples to floats from -1 up to about 1. The count is in samples, not frames, so
// callers multiply by the channels. Input may be unaligned, hence the memcpy for the wider
// formats. An unlisted format gives silence instead of leaving the output unset.
void ToFloat(const uint8_t* in, int format, uint32_t samples, float* out)
{
    switch (format)
    {
    case kSoundFormatPcm8:
        for (uint32_t i = 0; i < samples; ++i)
            out[i] = float(int8_t(in[i])) * (1.0f / 128.0f);
        break;
    case kSoundFormatPcm16:
        for (uint32_t i = 0; i < samples; ++i)
        {
            int16_t v;
            memcpy(&v, in + 2 * i, 2);
            out[i] = float(v) * (1.0f / 32768.0f);
        }
        break;
    case kSoundFormatPcm24:
        for (uint32_t i = 0; i < samples; ++i)
        {
            const uint8_t* p = in + 3 * i;
            // The three little-endian bytes go into the top of the word so that the shift back
            // down carries the sign: 00 00 80 becomes 0x80000000, then -8388608, which scales to
            // -1.0.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            out[i] = float(v) * (1.0f / 8388608.0f);
        }
        break;
    case kSoundFormatPcm32:
        for (uint32_t i = 0; i < samples; ++i)
        {
            int32_t v;
            memcpy(&v, in + 4 * i, 4);
            // A double holds each 32-bit value exactly, so rounding happens once, in the cast to
            // float.
            out[i] = float(double(v) * (1.0 / 2147483648.0));
        }
        break;
    case kSoundFormatPcmFloat: memcpy(out, in, size_t(samples) * 4); break;
    default: memset(out, 0, size_t(samples) * 4); break;
    }
}
} // namespace

KitSound::KitSound(System* system, Mode mode)
{
    m_System = system;
    m_Mode = mode;
}

KitSound::~KitSound()
{
    // The stream thread has to let go of the sound first, since StreamStep uses the decoder, ring
    // and block released below.
    if (m_Registered)
        StreamThreadRemove(this);
    // The decoder reads through m_Source, so it goes before the source does.
    m_Decoder.reset();
    if (m_Source)
        KitDelete(m_Source, MEMORY_STREAM_FILE);
    KitFree(m_Data, MEMORY_SAMPLEDATA, "sample data");
    KitFree(m_Ring, MEMORY_STREAM_DECODE, "stream ring");
    KitFree(m_Block, MEMORY_STREAM_DECODE, "stream block");
    KitFree(m_Name, MEMORY_NORMAL, "sound name");
}

// Runs the destructor and gives the memory back; the sound must not be touched afterwards.
void KitSound::destroy()
{
    KitDelete(this, MEMORY_NORMAL);
}

// Picks the source from the mode, the first match winning: user callbacks for PCM, memory, user
// file callbacks, then a file. m_Source is set before Open is called on it, so the destructor also
// frees a source that failed to open.
Result KitSound::OpenSource(const char* nameOrData, const CreateSoundExInfo* info)
{
    const Mode mode = m_Mode;
    if (mode & MODE_OPENUSER)
    {
        if (!info)
            return ERR_INVALID_PARAM;
        // The PCM comes from callbacks, but Create still asks the source for its size and hands it
        // to the decoder, so an empty one stands in.
        m_Source = KitNew<MemoryByteSource>(MEMORY_STREAM_FILE, nullptr, 0u);
        return m_Source ? OK : ERR_MEMORY;
    }
    if (mode & (MODE_OPENMEMORY | MODE_OPENMEMORY_POINT))
    {
        // Memory carries no size of its own, so the caller must give one.
        if (!nameOrData || !info || info->length == 0)
            return ERR_INVALID_PARAM;
        // The length counts from the offset: fileoffset 100 with length 500 covers bytes 100 to
        // 599.
        const char* bytes = nameOrData + info->fileoffset;
        m_Source = KitNew<MemoryByteSource>(MEMORY_STREAM_FILE, bytes, info->length);
        return m_Source ? OK : ERR_MEMORY;
    }
    if (!nameOrData)
        return ERR_INVALID_PARAM;
    if (info && info->useropen)
    {
        SoundFileCallbacks callbacks;
        callbacks.open = info->useropen;
        callbacks.close = info->userclose;
        callbacks.read = info->userread;
        callbacks.seek = info->userseek;
        CallbackByteSource* source = KitNew<CallbackByteSource>(MEMORY_STREAM_FILE, callbacks);
        if (!source)
            return ERR_MEMORY;
        m_Source = source;
        m_Name = (mode & MODE_UNICODE) ? Utf16ToUtf8(nameOrData) : CopyName(nameOrData, strlen(nameOrData));
        // The callback gets the caller's own name, with a flag for its encoding; the UTF-8 copy in
        // m_Name serves GetName.
        return Result(source->Open(nameOrData, (mode & MODE_UNICODE) != 0));
    }
    m_Name = (mode & MODE_UNICODE) ? Utf16ToUtf8(nameOrData) : CopyName(nameOrData, strlen(nameOrData));
    // Unlike the callback case, the file is opened by the converted name, so it cannot go on
    // without one.
    if (!m_Name)
        return ERR_MEMORY;
    FileByteSource* source = KitNew<FileByteSource>(MEMORY_STREAM_FILE);
    if (!source)
        return ERR_MEMORY;
    m_Source = source;
    return Result(source->Open(m_Name, info ? info->fileoffset : 0, info ? info->length : 0));
}

// Call once, before the sound is shared with other threads. After a failure whatever was already
// made stays in the members until the destructor frees it.
Result KitSound::Create(const char* nameOrData, const CreateSoundExInfo* info)
{
    if (info && info->cbsize != kCreateSoundExInfoSize && info->cbsize != int(sizeof(CreateSoundExInfo)))
        return ERR_INVALID_PARAM;
    const Mode mode = m_Mode;
    m_Stream = (mode & MODE_CREATESTREAM) != 0;
    Result result = OpenSource(nameOrData, info);
    if (result != OK)
        return result;
    m_RawBytes = m_Source->Size();
    // Only sources that seek can go round again without a seek request; asked
    // before anything is read, while going back costs nothing.
    m_Rewinds = m_Source->Seek(0) == OK && !((mode & MODE_OPENUSER) && !info->pcmsetposcallback);

    if (mode & MODE_OPENUSER)
    {
        // OpenSource has already refused a user sound without info, so info can be read here.
        m_Decoder = NewUserDecoder(this, info->pcmreadcallback, info->pcmsetposcallback, info->format,
                                   info->numchannels, info->defaultfrequency, info->length);
        if (!m_Decoder)
            return ERR_MEMORY;
        if ((result = Result(m_Decoder->Open(*m_Source, true))) != OK)
            return result;
        // Replaces the empty source's size, so that TIMEUNIT_RAWBYTES reports the length the
        // caller declared.
        m_RawBytes = info->length;
    }
    else
    {
        DecoderRequest request;
        request.suggestedType = info ? info->suggestedsoundtype : SOUND_TYPE_UNKNOWN;
        request.accurateLength = (mode & MODE_ACCURATETIME) != 0;
        request.raw = (mode & MODE_OPENRAW) != 0;
        if (info)
        {
            request.rawFormat = info->format;
            request.rawChannels = info->numchannels;
            request.rawFrequency = info->defaultfrequency;
        }
        if ((result = Result(OpenSoundDecoder(*m_Source, request, &m_Decoder))) != OK)
            return result;
    }
    m_Format = m_Decoder->Format();
    // The mixer mixes mono and stereo only.
    if (m_Format.channels < 1 || m_Format.channels > 2)
        return ERR_FORMAT;
    m_DefaultFrequency = float(m_Format.frequency);

    if (!m_Stream)
        return DecodeSample();

    if ((result = AllocateStream(info && info->decodebuffersize ? info->decodebuffersize : kDefaultDecodeFrames)) != OK)
        return result;
    if (info && info->initialseekposition != 0)
    {
        // Units other than milliseconds are taken as frames. The product needs 64 bits: 100000 ms
        // at 44100 Hz is 4410000000 before the division, giving frame 4410000.
        uint32_t frame = info->initialseekpostype == TIMEUNIT_MS
                             ? uint32_t(uint64_t(info->initialseekposition) * uint32_t(m_Format.frequency) / 1000)
                             : info->initialseekposition;
        // No lock is needed, as no other thread knows the stream yet. A refused seek is not an
        // error: m_HeadFrame stays 0.
        if (m_Decoder->SeekFrame(frame) == OK)
            m_HeadFrame = frame;
    }
    m_Offline = IsOffline(m_System);
    if (!m_Offline)
    {
        // This comes last because the stream thread may call StreamStep from here on, and it needs
        // the ring, format and head in place. Offline streams are never registered; pull decodes
        // for them.
        m_Registered = true;
        StreamThreadAdd(this);
    }
    return OK;
}

// Reads until the decoder ends, then swaps the announced length for the number of frames that
// really came.
Result KitSound::DecodeSample()
{
    const uint32_t frameBytes = m_Decoder->FrameBytes();
    // Without a usable length the buffer starts at one second and doubles: at 44100 Hz, 44100
    // frames, then 88200.
    uint32_t capacity = m_Format.lengthFrames != kUnknownLength && m_Format.lengthFrames > 0
                            ? m_Format.lengthFrames
                            : uint32_t(m_Format.frequency);
    if (uint64_t(capacity) * frameBytes > 0x7FFFFFFFu)
        return ERR_MEMORY;
    m_Data = static_cast<uint8_t*>(KitAlloc(size_t(capacity) * frameBytes, MEMORY_SAMPLEDATA, "sample data"));
    if (!m_Data)
        return ERR_MEMORY;
    uint32_t frames = 0;
    for (;;)
    {
        // Growing before the read keeps the request above zero frames; a read of none would look
        // like the end of the sound below.
        if (frames == capacity)
        {
            // The announced length was short (or unknown): grow.
            uint64_t grown = uint64_t(capacity) * 2;
            if (grown * frameBytes > 0x7FFFFFFFu)
                return ERR_MEMORY;
            // The result goes through a local so that m_Data still holds the old block, for the
            // destructor to free, when this fails.
            void* bigger = KitRealloc(m_Data, size_t(grown) * frameBytes, MEMORY_SAMPLEDATA, "sample data");
            if (!bigger)
                return ERR_MEMORY;
            m_Data = static_cast<uint8_t*>(bigger);
            capacity = uint32_t(grown);
        }
        uint32_t got = 0;
        int result = m_Decoder->Read(m_Data + size_t(frames) * frameBytes, capacity - frames, &got);
        // Counted before the result is examined, because the last frames can arrive together with
        // the end of file.
        frames += got;
        if (result == ERR_FILE_EOF)
            break;
        if (result == ERR_NOTREADY)
            return ERR_NOTREADY; // a sample needs all of its bytes
        if (result != OK)
            return Result(result);
        // A decoder that reports success without frames would otherwise keep this loop running
        // forever.
        if (got == 0)
            break;
    }
    m_Format.lengthFrames = frames;
    // Fits 32 bits, since the buffer was held to 0x7FFFFFFF bytes.
    m_DataBytes = frames * frameBytes;
    // The decoder and the bytes are done with: a sample keeps only its frames.
    m_Decoder.reset();
    KitDelete(m_Source, MEMORY_STREAM_FILE);
    // Cleared so that the destructor does not delete the source again.
    m_Source = nullptr;
    return OK;
}

// Holds the block size between 256 and 1048576 frames and makes the ring two blocks long, so one
// can be decoded while another plays. The default 16384 gives a ring of 32768 frames, or 262144
// bytes in stereo. The block keeps the decoder's format, the ring holds floats.
Result KitSound::AllocateStream(uint32_t blockFrames)
{
    if (blockFrames < 256)
        blockFrames = 256;
    if (blockFrames > 1u << 20)
        blockFrames = 1u << 20;
    m_BlockFrames = blockFrames;
    m_RingFrames = blockFrames * 2;
    m_Block = static_cast<uint8_t*>(
        KitAlloc(size_t(blockFrames) * m_Decoder->FrameBytes(), MEMORY_STREAM_DECODE, "stream block"));
    m_Ring = static_cast<float*>(
        KitAlloc(size_t(m_RingFrames) * m_Format.channels * sizeof(float), MEMORY_STREAM_DECODE, "stream ring"));
    return m_Block && m_Ring ? OK : ERR_MEMORY;
}

// Works in three phases: note the state under the ring's lock, read without it so that the mixer
// is not held up by a slow source, then publish under it if no seek came in between. True means
// the call did something and may be worth repeating.
bool KitSound::DecodeBlockLocked()
{
    uint32_t generation;
    uint32_t room;
    bool seek = false;
    uint32_t target = 0;
    {
        std::lock_guard<std::mutex> ring(m_RingMutex);
        // Remembered to tell, after the slow part, whether pullSeek ran meanwhile.
        generation = m_Generation;
        if (m_SeekPending)
        {
            seek = true;
            target = m_SeekTarget;
            // Cleared before the seek is made, so that a newer request arriving during it sets the
            // flag again and is not lost.
            m_SeekPending = false;
        }
        else if (m_DecoderEnded || m_PassEndCount == kMaxPassEnds)
            return false; // a full list of pass ends waits, like a full ring, until the mixer reads
        // Both counters only grow, and their difference is what is buffered: 40000 written and
        // 20000 read leave 12768 of 32768 frames free.
        room = m_RingFrames - uint32_t(m_Written - m_Read);
    }
    if (seek)
    {
        // The source is asked without the ring's lock: the mixer keeps pulling.
        int result = m_Decoder->SeekFrame(target);
        std::lock_guard<std::mutex> ring(m_RingMutex);
        // If a newer seek came in, its own turn will set these fields; this outcome no longer
        // matters.
        if (generation == m_Generation)
        {
            m_DecoderEnded = result != OK;
            // A start past frame 0 counts as frames already made, so a pass that ends right after
            // the seek can still wrap.
            m_PassFrames = target;
            m_Starved = false;
        }
        return true;
    }
    uint32_t want = room < m_BlockFrames ? room : m_BlockFrames;
    if (want == 0)
        return false;

    uint32_t got = 0;
    int result = m_Decoder->Read(m_Block, want, &got);

    std::lock_guard<std::mutex> ring(m_RingMutex);
    if (generation != m_Generation || m_SeekPending)
        return true; // a seek came in meanwhile: these frames are stale
    const int channels = m_Format.channels;
    for (uint32_t done = 0; done < got;)
    {
        // The copy splits where the ring wraps. With 32768 frames and 65000 written, writing
        // starts at 32232, so 1000 frames go in as 536 and then 464 at the start.
        uint32_t at = uint32_t(m_Written % m_RingFrames);
        uint32_t n = got - done;
        if (n > m_RingFrames - at)
            n = m_RingFrames - at;
        ToFloat(m_Block + size_t(done) * m_Decoder->FrameBytes(), m_Format.format, n * channels,
                m_Ring + size_t(at) * channels);
        m_Written += n;
        done += n;
    }
    m_PassFrames += got;
    m_Starved = result == ERR_NOTREADY;
    if (result == ERR_NOTREADY || result == OK)
        return got > 0;

    // The end of a pass (or a failing source, which ends the stream). Only
    // this thread adds pass ends, so the room checked above is still there.
    bool wrap = result == ERR_FILE_EOF && m_Rewinds && m_PassFrames > 0 && m_Decoder->SeekFrame(0) == OK;
    // The mark is the absolute count at which the pass stops, so it stays right wherever the ring
    // wraps. A looping 1000-frame sound marks 1000, 2000 and so on to 8000, then waits for the
    // mixer. Wrapping asks for at least one frame in the pass, or an empty sound would go round
    // without end.
    m_PassEnds[m_PassEndCount++] = PassEnd{m_Written, wrap};
    m_PassFrames = 0;
    m_DecoderEnded = !wrap;
    return true;
}

bool KitSound::StreamStep()
{
    std::lock_guard<std::mutex> decoder(m_DecoderMutex);
    return DecodeBlockLocked();
}

// Decodes until the request can be met. It also stops at a pass end, since pull does not read
// beyond one in a single call, and when the ring is full, so a request larger than the ring is met
// only in part.
void KitSound::FillSynchronously(uint32_t frames)
{
    std::lock_guard<std::mutex> decoder(m_DecoderMutex);
    for (;;)
    {
        {
            std::lock_guard<std::mutex> ring(m_RingMutex);
            if (m_Written - m_Read >= frames || m_PassEndCount > 0 || (m_DecoderEnded && !m_SeekPending))
                return;
        }
        if (!DecodeBlockLocked() || m_Starved)
            return;
    }
}

PullFormat KitSound::pullFormat() const
{
    PullFormat format;
    format.channels = m_Format.channels;
    format.frequency = float(m_Format.frequency);
    format.lengthFrames = m_Format.lengthFrames;
    format.stream = m_Stream;
    return format;
}

// A sample is read at the given position and keeps no state between calls. A stream ignores the
// position and goes on from m_HeadFrame; only pullSeek moves it. A stream's call stops at the
// first pass end, so the mixer can decide whether to loop.
uint32_t KitSound::pull(uint32_t position, float* out, uint32_t frames, PullStatus* status)
{
    const int channels = m_Format.channels;
    if (!m_Stream)
    {
        if (position >= m_Format.lengthFrames)
        {
            *status = PullStatus::End;
            return 0;
        }
        // With 1000 frames, position 900 and 256 wanted, 100 frames are returned along with End.
        uint32_t n = m_Format.lengthFrames - position;
        if (n > frames)
            n = frames;
        const uint32_t frameBytes = uint32_t(channels * BytesPerSample(m_Format.format));
        ToFloat(m_Data + size_t(position) * frameBytes, m_Format.format, n * channels, out);
        *status = position + n >= m_Format.lengthFrames ? PullStatus::End : PullStatus::Ok;
        return n;
    }

    if (m_Offline)
        FillSynchronously(frames);
    uint32_t written = 0;
    {
        std::lock_guard<std::mutex> ring(m_RingMutex);
        for (;;)
        {
            // Tested before the request is found to be full, so a read that stops exactly on a
            // pass end reports End at once and not Ok.
            if (m_PassEndCount > 0 && m_PassEnds[0].at == m_Read)
            {
                // The end of a pass: the next frame is the first again when the
                // decoder went round, else there is none.
                bool wrapped = m_PassEnds[0].wrapped;
                for (int i = 1; i < m_PassEndCount; ++i)
                    m_PassEnds[i - 1] = m_PassEnds[i];
                --m_PassEndCount;
                // With the head back at 0, a following pullSeek(0) finds itself already there and
                // keeps the frames buffered for the next pass.
                if (wrapped)
                    m_HeadFrame = 0;
                *status = PullStatus::End;
                break;
            }
            if (written == frames)
            {
                *status = PullStatus::Ok;
                break;
            }
            uint64_t limit = m_Written - m_Read;
            // Frames beyond the mark belong to the next pass and must wait for another call.
            if (m_PassEndCount > 0 && m_PassEnds[0].at - m_Read < limit)
                limit = m_PassEnds[0].at - m_Read;
            // An empty ring means the end only if the decoder has stopped and no seek is waiting;
            // otherwise more frames may still come.
            if (limit == 0)
            {
                *status = m_DecoderEnded && !m_SeekPending ? PullStatus::End : PullStatus::NotReady;
                break;
            }
            uint32_t n = frames - written;
            if (n > limit)
                n = uint32_t(limit);
            uint32_t at = uint32_t(m_Read % m_RingFrames);
            if (n > m_RingFrames - at)
                n = m_RingFrames - at;
            memcpy(out + size_t(written) * channels, m_Ring + size_t(at) * channels, size_t(n) * channels * 4);
            written += n;
            m_Read += n;
            m_HeadFrame += n;
        }
    }
    (void)position;
    // Reading made room in the ring, so the thread may have work again; it is woken after the
    // ring's lock is released.
    if (!m_Offline && written > 0)
        StreamThreadWake();
    return written;
}

Result KitSound::pullSeek(uint32_t position)
{
    if (!m_Stream)
        return OK;
    {
        std::lock_guard<std::mutex> ring(m_RingMutex);
        // A stream that has ended and been read dry needs a real seek even to its current frame,
        // or it would go on reporting End.
        if (position == m_HeadFrame && !(m_DecoderEnded && m_Written == m_Read && m_PassEndCount == 0))
            return OK; // already there (a loop the decoder already went round)
        // A source that cannot go back accepts only a request for the start while it is still
        // there.
        if (!m_Rewinds && !(position == 0 && m_HeadFrame == 0))
            return ERR_FILE_COULDNOTSEEK;
    }
    if (m_Offline)
    {
        // Offline renders seek at once, so the answer is the source's own and
        // a refused seek leaves the stream where it was.
        std::lock_guard<std::mutex> decoder(m_DecoderMutex);
        int result = m_Decoder->SeekFrame(position);
        if (result != OK)
            return Result(result);
        std::lock_guard<std::mutex> ring(m_RingMutex);
        // Buffered frames are dropped by moving the reader up to the writer, so neither counter
        // ever goes back.
        m_Read = m_Written;
        m_PassEndCount = 0;
        m_HeadFrame = position;
        m_PassFrames = position;
        ++m_Generation;
        m_SeekPending = false;
        m_DecoderEnded = false;
        m_Starved = false;
        return OK;
    }
    {
        // The stream thread seeks; whatever was buffered belongs to the old
        // position. A source that refuses then ends the stream.
        std::lock_guard<std::mutex> ring(m_RingMutex);
        // These fields change under one lock, so the stream thread sees either the whole seek or
        // none of it. A second seek before the thread takes the first just replaces the target.
        m_Read = m_Written;
        m_PassEndCount = 0;
        // Set ahead of the seek itself, so asking again for the same position returns at once.
        m_HeadFrame = position;
        ++m_Generation;
        m_SeekPending = true;
        m_SeekTarget = position;
        // Until new frames arrive pull then answers NotReady, not End.
        m_DecoderEnded = false;
    }
    StreamThreadWake();
    return OK;
}

// Gives direct pointers into the sample data; offset and length are in bytes. With 1000 bytes,
// offset 900 and length 300, the first part is 100 bytes and the second 200 from the start. Both
// results are cleared before the later checks, so those failures leave null pointers and zero
// lengths.
Result KitSound::Lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                      unsigned int* len2)
{
    if (!ptr1 || !ptr2 || !len1 || !len2)
        return ERR_INVALID_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (m_Stream)
        return ERR_BADCOMMAND;
    // Also turns away every lock on an empty sample.
    if (offset >= m_DataBytes)
        return ERR_INVALID_PARAM;
    uint32_t first = m_DataBytes - offset;
    if (first > length)
        first = length;
    *ptr1 = m_Data + offset;
    *len1 = first;
    if (length > first)
    {
        // Past the end the lock goes on from the start, never over the first part.
        uint32_t second = length - first;
        // Length 1200 at offset 900 leaves 1100 after the first part, cut here to 900.
        if (second > offset)
            second = offset;
        *ptr2 = m_Data;
        *len2 = second;
    }
    return OK;
}

// Lock handed out the data itself, so there is nothing to copy back; this only checks that the
// parts could have come from it.
Result KitSound::Unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    if (m_Stream)
        return ERR_BADCOMMAND;
    uint8_t* p1 = static_cast<uint8_t*>(ptr1);
    uint8_t* p2 = static_cast<uint8_t*>(ptr2);
    if (!p1 || p1 < m_Data || p1 + len1 > m_Data + m_DataBytes)
        return ERR_INVALID_PARAM;
    // The second part is optional, but when given it must begin at the start of the data.
    if (p2 && (p2 != m_Data || len2 > m_DataBytes))
        return ERR_INVALID_PARAM;
    return OK;
}

// An unknown length is passed on as kUnknownLength in each unit worked out from frames.
// Milliseconds round down: 66150 frames at 44100 Hz give 1500. An unsupported unit leaves the
// output untouched.
Result KitSound::GetLength(unsigned int* length, TimeUnit unit)
{
    if (!length)
        return ERR_INVALID_PARAM;
    const uint32_t frames = m_Format.lengthFrames;
    const bool known = frames != kUnknownLength;
    switch (unit)
    {
    case TIMEUNIT_MS:
        *length = known ? uint32_t(uint64_t(frames) * 1000 / uint32_t(m_Format.frequency)) : kUnknownLength;
        return OK;
    case TIMEUNIT_PCM: *length = frames; return OK;
    case TIMEUNIT_PCMBYTES:
        *length = known ? uint32_t(uint64_t(frames) * uint32_t(m_Format.channels * BytesPerSample(m_Format.format)))
                        : kUnknownLength;
        return OK;
    case TIMEUNIT_RAWBYTES: *length = m_RawBytes; return OK;
    default: return ERR_FORMAT;
    }
}

// Each output is optional; null ones are skipped.
Result KitSound::GetFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    if (type)
        *type = SoundType(m_Format.type);
    if (format)
        *format = SoundFormat(m_Format.format);
    if (channels)
        *channels = m_Format.channels;
    if (bits)
        *bits = m_Format.bits;
    return OK;
}

Result KitSound::GetName(char* name, int length)
{
    if (!name || length <= 0)
        return ERR_INVALID_PARAM;
    const char* text = m_Name ? m_Name : "";
    // Cuts a name that is too long and fills the rest of a longer buffer with zeros: length 5
    // turns "music.wav" into "musi". The cut counts bytes, so it can fall inside a UTF-8
    // character.
    strncpy(name, text, size_t(length) - 1);
    // strncpy adds no terminator when it cuts, so it is written here.
    name[length - 1] = '\0';
    return OK;
}
} // namespace qaudio::detail
