// Picks the decoder for a sound's bytes.
#include "platform/audio/SoundDecoder.h"

#include <cstring>

namespace qaudio
{
namespace
{
const uint32_t kSignatureBytes = 1084; // a MOD's tag sits at 1080

// The type the first bytes announce, or unknown.
int TypeFromSignature(const uint8_t* b, uint32_t n)
{
    if (n >= 12 && memcmp(b, "RIFF", 4) == 0 && memcmp(b + 8, "WAVE", 4) == 0)
        return kSoundTypeWav;
    if (n >= 4 && memcmp(b, "OggS", 4) == 0)
        return kSoundTypeOggVorbis;
    if (n >= 4 && memcmp(b, "IMPM", 4) == 0)
        return kSoundTypeIt;
    if (n >= 17 && memcmp(b, "Extended Module: ", 17) == 0)
        return kSoundTypeXm;
    if (n >= 48 && memcmp(b + 44, "SCRM", 4) == 0)
        return kSoundTypeS3m;
    if (n >= 3 && memcmp(b, "ID3", 3) == 0)
        return kSoundTypeMpeg;
    // A frame sync with a valid layer and bit-rate index.
    if (n >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0 && (b[2] & 0xF0) != 0xF0)
        return kSoundTypeMpeg;
    if (n >= kSignatureBytes)
    {
        const uint8_t* tag = b + 1080;
        if (memcmp(tag, "M.K.", 4) == 0 || memcmp(tag, "M!K!", 4) == 0 || memcmp(tag, "FLT4", 4) == 0 ||
            memcmp(tag + 1, "CHN", 3) == 0 || memcmp(tag + 2, "CH", 2) == 0 || memcmp(tag, "FLT8", 4) == 0)
            return kSoundTypeMod;
    }
    return kSoundTypeUnknown;
}

bool HasDecoder(int type)
{
    switch (type)
    {
    case kSoundTypeWav:
    case kSoundTypeOggVorbis:
    case kSoundTypeMpeg:
    case kSoundTypeIt:
    case kSoundTypeMod:
    case kSoundTypeS3m:
    case kSoundTypeXm: return true;
    default: return false;
    }
}

DecoderPtr NewDecoderFor(int type)
{
    switch (type)
    {
    case kSoundTypeWav: return NewWavDecoder();
    case kSoundTypeOggVorbis: return NewVorbisDecoder();
    case kSoundTypeMpeg: return NewMpegDecoder();
    case kSoundTypeIt:
    case kSoundTypeMod:
    case kSoundTypeS3m:
    case kSoundTypeXm: return NewTrackerDecoder();
    default: return nullptr;
    }
}
} // namespace

int OpenSoundDecoder(SoundByteSource& source, const DecoderRequest& request, DecoderPtr* decoder)
{
    decoder->reset();
    // The platform's hardware codec does not exist here; the caller retries
    // with the software decoder's type.
    if (request.suggestedType == kSoundTypeAudioQueue)
        return kFormat;
    if (request.raw || request.suggestedType == kSoundTypeRaw)
    {
        DecoderPtr raw = NewRawDecoder(request.rawFormat, request.rawChannels, request.rawFrequency);
        if (!raw)
            return kMemory;
        int result = raw->Open(source, request.accurateLength);
        if (result == kOk)
            *decoder = std::move(raw);
        return result;
    }

    const uint32_t start = source.Position();
    uint8_t head[kSignatureBytes];
    uint32_t got = 0;
    int readResult = source.Read(head, kSignatureBytes, &got);
    if (got == 0 && readResult == kNotReady)
        return kNotReady;
    // A source that cannot go back gets the probed bytes handed back instead.
    if (source.Seek(start) != kOk && !source.Unread(head, got))
        return kFormat;
    int byBytes = TypeFromSignature(head, got);
    if (byBytes == kSoundTypeUnknown && got < 4 && readResult == kNotReady)
        return kNotReady;

    // The bytes decide; the suggested type is the fall-back for bytes without
    // a signature (an MPEG stream that starts mid-frame).
    int type = byBytes != kSoundTypeUnknown ? byBytes : request.suggestedType;
    DecoderPtr chosen = NewDecoderFor(type);
    if (!chosen)
        return HasDecoder(type) ? kMemory : kFormat;
    int result = chosen->Open(source, request.accurateLength);
    if (result != kOk)
        return result == kNotReady ? kNotReady : (result == kMemory ? result : kFormat);
    *decoder = std::move(chosen);
    return kOk;
}
} // namespace qaudio
