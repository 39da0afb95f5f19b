// The decoders behind sounds: each reads a byte source and hands out frames
// in the sample format it announces (WAV keeps its stored format, 8-bit made
// signed; Vorbis, MPEG and tracker modules decode to 16-bit PCM).
//
// Read answers 0 with the frames it made, 22 once the end is reached (with
// the last frames), or 54 when the byte source has nothing yet; the stream
// thread then plays silence and asks again later.
#pragma once

#include "platform/audio/AudioKitMemory.h"
#include "platform/audio/SoundByteSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qaudio
{
// The kit's sound-type and sample-format codes that the decoders answer.
enum SoundTypeCode : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeIt = 10,
    kSoundTypeMod = 12,
    kSoundTypeMpeg = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3m = 17,
    kSoundTypeUser = 19,
    kSoundTypeWav = 20,
    kSoundTypeXm = 21,
    kSoundTypeAudioQueue = 24,
};

enum SoundFormatCode : int
{
    kSoundFormatNone = 0,
    kSoundFormatPcm8 = 1,
    kSoundFormatPcm16 = 2,
    kSoundFormatPcm24 = 3,
    kSoundFormatPcm32 = 4,
    kSoundFormatPcmFloat = 5,
};

int BytesPerSample(int format);

struct DecodedFormat
{
    int type = kSoundTypeUnknown;
    int format = kSoundFormatNone;
    int channels = 0;
    int bits = 0;
    int frequency = 0;
    // Frames in the sound; 0xFFFFFFFF while unknown.
    uint32_t lengthFrames = 0xFFFFFFFFu;
};

class SoundDecoder
{
public:
    virtual ~SoundDecoder() = default;
    // Reads the header; 25 when the bytes are not this decoder's format.
    virtual int Open(SoundByteSource& source, bool accurateLength) = 0;
    virtual int Read(void* frames, uint32_t frameCount, uint32_t* framesRead) = 0;
    virtual int SeekFrame(uint32_t frame) = 0;
    const DecodedFormat& Format() const { return m_Format; }
    uint32_t FrameBytes() const { return uint32_t(m_Format.channels * BytesPerSample(m_Format.format)); }

protected:
    DecodedFormat m_Format;
    SoundByteSource* m_Source = nullptr;
};

// Decoders live in kit memory like everything else of a sound.
struct DecoderDeleter
{
    void operator()(SoundDecoder* decoder) const { detail::KitDelete(decoder, MEMORY_NORMAL); }
};
using DecoderPtr = std::unique_ptr<SoundDecoder, DecoderDeleter>;
template <typename T>
using KitVector = std::vector<T, detail::KitAllocator<T>>;

DecoderPtr NewWavDecoder();
DecoderPtr NewVorbisDecoder();
DecoderPtr NewMpegDecoder();
// IT, MOD, S3M and XM: the signature names which.
DecoderPtr NewTrackerDecoder();
// Headerless PCM in the given layout.
DecoderPtr NewRawDecoder(int format, int channels, int frequency);
// Samples from the caller's read callback (open user), in the given layout;
// the callbacks get `sound`.
DecoderPtr NewUserDecoder(Sound* sound, SoundPCMReadCallback read, SoundPCMSetPosCallback setPosition, int format,
                          int channels, int frequency, uint32_t lengthBytes);

// Opens the bytes with the decoder for the suggested type first, then every
// other decoder by its signature; type 24 (the platform's hardware codec) has
// no decoder here and answers 25. The source is left open and positioned for
// the decoder that took it.
struct DecoderRequest
{
    int suggestedType = kSoundTypeUnknown;
    bool accurateLength = false;
    // Headerless PCM (open raw): its layout.
    bool raw = false;
    int rawFormat = kSoundFormatPcm16;
    int rawChannels = 0;
    int rawFrequency = 0;
};
int OpenSoundDecoder(SoundByteSource& source, const DecoderRequest& request, DecoderPtr* decoder);
} // namespace qaudio
