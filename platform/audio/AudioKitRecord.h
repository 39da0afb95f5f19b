// Record devices of the audio kit. The host has no capture hardware of its
// own: the devices come from a test hook or from QORTA_AUDIO_RECORD
// ("tone:<hz>" or "wav:<file>", one device named "Mic"; none when unset).
// A device plays its tone (amplitude 0.5) or its samples (looped) into the
// sound given to recordStart, one recorded frame per frame of the recording's
// frequency as the DSP clock advances, so offline renders record exactly.
#pragma once

#include "platform/audio/AudioKitTypes.h"

#include <string>
#include <vector>

namespace qaudio
{

struct RecordDeviceSpec
{
    std::string name;
    Caps caps = CAPS_OUTPUT_FORMAT_PCM16;
    int minFrequency = 8000;
    int maxFrequency = 48000;
    float toneHz = 0.0f;        // a sine of this frequency when non-zero
    std::vector<float> samples; // otherwise these, looped (silence when empty)
    int samplesRate = 44100;    // the rate the samples were taken at
};

// Replaces the record devices of every system; nullptr gives the environment
// setting back.
void SetRecordDevicesForTesting(const std::vector<RecordDeviceSpec>* devices);

} // namespace qaudio
