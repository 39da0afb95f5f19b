/*
 * Registers AudioBehaviour under its class ID with Behaviour as its base; the free function passes
 * the static registration method on as a callback.
 */
#include "runtime/audio/AudioBehaviour.h"

#include "runtime/scene/object/ClassRegistry.h"

void AudioBehaviour::RegisterClass()
{
    RegisterClassWithBase(kClassAudioBehaviour, kClassBehaviour, Behaviour::RegisterClass, "AudioBehaviour",
                          sizeof(AudioBehaviour), nullptr, true);
}

void RegisterClass_AudioBehaviour()
{
    RegisterClassCallbacks(kClassAudioBehaviour, AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}
