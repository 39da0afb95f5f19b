// The 27 built-in reverb presets shared by reverb zones and the reverb
// filter; preset 27 (and anything outside 0..26) means the owner's own values.
#pragma once

#include "platform/audio/AudioKitTypes.h"

constexpr int kReverbPresetCount = 27;
constexpr int kReverbPresetUser = 27;

// Null for a preset outside 0..26.
const qaudio::ReverbProperties* ReverbPreset(int preset);
