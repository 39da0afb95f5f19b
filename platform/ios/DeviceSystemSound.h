// System sounds (the audio toolbox's AudioServicesPlaySystemSound). Nothing
// sounds or vibrates on this host: each play is counted by sound so that
// tests can see it.
#pragma once

#include <cstdint>

class DeviceSystemSound
{
public:
    static const uint32_t kVibrate = 4095;

    static void Play(uint32_t soundID);
    static int PlayCount(uint32_t soundID);
    static void ResetCounts();
};
