// Every kit call of the audio module goes through KitCall, so a test can make
// a named operation fail and watch the engine's failure path; without a hook
// the call is made as it stands.
#pragma once

#include "platform/audio/AudioKit.h"

// Answers a result code to use instead of calling the named operation, or
// qaudio::OK to let the call go through.
typedef qaudio::Result (*AudioKitFailureHook)(const char* operation);
void SetAudioKitFailureHook(AudioKitFailureHook hook);
AudioKitFailureHook GetAudioKitFailureHook();

template<class Call>
qaudio::Result KitCall(const char* operation, Call call)
{
    if (AudioKitFailureHook hook = GetAudioKitFailureHook())
    {
        qaudio::Result forced = hook(operation);
        if (forced != qaudio::OK)
            return forced;
    }
    return call();
}
