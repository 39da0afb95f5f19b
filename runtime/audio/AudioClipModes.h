// The kit's sound mode bits and sound type codes that clips and the audio
// manager choose between, and the clip's choice of open mode.
#pragma once

#include <cstdint>

enum AudioModeBits : uint32_t
{
    kAudioModeLoopOff = 0x1,
    kAudioModeLoopNormal = 0x2,
    kAudioMode2D = 0x8,
    kAudioMode3D = 0x10,
    kAudioModeSoftware = 0x40,
    kAudioModeCreateStream = 0x80,
    kAudioModeCreateSample = 0x100,
    kAudioModeCreateCompressedSample = 0x200,
    kAudioModeOpenUser = 0x400,
    kAudioModeOpenMemory = 0x800,
    kAudioModeOpenRaw = 0x1000,
    kAudioModeAccurateTime = 0x4000,
    kAudioModeMPEGSearch = 0x8000,
    kAudioModeUnicode = 0x1000000,
    kAudioModeIgnoreTags = 0x2000000,
    kAudioModeCustomRolloff = 0x4000000,
    kAudioModeOpenMemoryPoint = 0x10000000,
};

enum AudioSoundType
{
    kAudioTypeUnknown = 0,
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOggVorbis = 14,
    kAudioTypeRaw = 16,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
    kAudioTypeAudioQueue = 24,
};

// What decides a clip's open mode.
struct AudioClipModeInputs
{
    bool threeD = true;
    bool fromWWW = false;
    bool userGenerated = false;
    bool userStream = true;
    bool hasStreamResource = false;
    int loadMode = 0; // "m_Stream": 0 decompress on load, 1 compressed in memory, 2 stream
    int type = 0;
};

uint32_t CalculateClipMode(const AudioClipModeInputs& inputs);

// By the lower-cased extension: "ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10,
// "xm" 21, "s3m" 17, "mod" 12, else 0.
int AudioTypeFromExtension(const char* extension);
bool IsKnownNonOggAudioExtension(const char* extension);
// Trackers can be decoded only when the whole file is there.
bool IsTrackerAudioType(int type);
