// The audio manager's stored settings, read and written in this order.
#pragma once

#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

struct AudioManagerSettings
{
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float speedOfSound = 347.0f; // kept for the stored form; nothing reads it
    float dopplerFactor = 1.0f;
    int32_t defaultSpeakerMode = 2;
    int32_t dspBufferSize = 0; // 0 keeps the kit's buffer length
    bool disableAudio = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(volume, "m_Volume", kMetaFlag800);
        transfer.Transfer(rolloffScale, "Rolloff Scale");
        transfer.Transfer(speedOfSound, "m_SpeedOfSound");
        transfer.Transfer(dopplerFactor, "Doppler Factor");
        transfer.Transfer(defaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(disableAudio, "m_DisableAudio");
    }
};
