/*
 * Chooses the mode bits with which a clip's sound is opened and maps file extensions to sound
 * types. The choice is a pure function of its inputs: the source of the samples is tested first,
 * and load mode and type matter for the open method only when the clip has its own bytes.
 */
#include "runtime/audio/AudioClipModes.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{
bool IsSampleableCompressedType(int type)
{
    // Types the kit can keep compressed in memory and decode while playing.
    switch (type)
    {
    case 2: case kAudioTypeIT: case kAudioTypeMOD: case kAudioTypeMPEG:
    case kAudioTypeS3M: case kAudioTypeWAV: case kAudioTypeXM: case 22:
        return true;
    default:
        return false;
    }
}

bool NeedsAccurateTime(int type)
{
    return type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeMPEG || type == kAudioTypeS3M ||
           type == kAudioTypeXM;
}
} // namespace

// The first matching source wins, so a download is a stream whatever its load mode. For a 3D MPEG
// clip with load mode 1, the base bits 0x4008042 gain 0x10, then 0xA00 for a compressed sample in
// memory, then 0x4000, giving 0x400CA52.
uint32_t CalculateClipMode(const AudioClipModeInputs& in)
{
    uint32_t mode = kAudioModeLoopNormal | kAudioModeSoftware | kAudioModeMPEGSearch | kAudioModeCustomRolloff;
    mode |= in.threeD ? kAudioMode3D : kAudioMode2D;
    if (in.fromWWW)
        mode |= kAudioModeCreateStream;
    else if (in.userGenerated)
        mode |= kAudioModeOpenUser | (in.userStream ? kAudioModeCreateStream : 0u);
    else if (in.hasStreamResource)
        mode |= kAudioModeCreateStream;
    else if (in.loadMode == 1 || in.loadMode == 2)
        mode |= kAudioModeOpenMemory |
                (IsSampleableCompressedType(in.type) ? kAudioModeCreateCompressedSample : kAudioModeCreateStream);
    else
        mode |= kAudioModeOpenMemory;
    if (NeedsAccurateTime(in.type))
        mode |= kAudioModeAccurateTime;
    return mode;
}

int AudioTypeFromExtension(const char* extension)
{
    // A null extension becomes an empty string, which matches no entry and gives
    // kAudioTypeUnknown.
    std::string lower = extension != nullptr ? extension : "";
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    static const struct { const char* extension; int type; } kTypes[] = {
        {"ogg", kAudioTypeOggVorbis}, {"mp2", kAudioTypeMPEG}, {"mp3", kAudioTypeMPEG}, {"wav", kAudioTypeWAV},
        {"it", kAudioTypeIT},         {"xm", kAudioTypeXM},    {"s3m", kAudioTypeS3M},  {"mod", kAudioTypeMOD},
    };
    for (const auto& entry : kTypes)
        if (lower == entry.extension)
            return entry.type;
    return kAudioTypeUnknown;
}

bool IsKnownNonOggAudioExtension(const char* extension)
{
    int type = AudioTypeFromExtension(extension);
    // An unknown extension and "ogg" both answer false, so false alone does not mean Ogg.
    return type != kAudioTypeUnknown && type != kAudioTypeOggVorbis;
}

bool IsTrackerAudioType(int type)
{
    return type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeS3M || type == kAudioTypeXM;
}
