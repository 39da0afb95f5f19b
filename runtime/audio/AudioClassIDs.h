// Class IDs of the audio module's classes; they are part of the stored format.
#pragma once

#include "runtime/scene/object/ClassID.h"

enum : ClassID
{
    kClassAudioManager = 11,
    kClassAudioListener = 81,
    kClassAudioSource = 82,
    kClassAudioClip = 83,
    kClassWebCamTexture = 158,
    kClassAudioReverbFilter = 164,
    kClassAudioHighPassFilter = 165,
    kClassAudioChorusFilter = 166,
    kClassAudioReverbZone = 167,
    kClassAudioEchoFilter = 168,
    kClassAudioLowPassFilter = 169,
    kClassAudioDistortionFilter = 170,
    kClassAudioBehaviour = 180,
    kClassAudioFilter = 181,
};
