// AudioBehaviour: the abstract base of the audio components that take part
// in the audio update (listener and source). They do not join the behaviour
// managers' lists: the audio manager keeps them and runs their steps.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/scene/gameobject/Behaviour.h"

class AudioBehaviour : public Behaviour
{
public:
    // Enabled from the start, so a source or listener added by a script works at once.
    AudioBehaviour(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }
    int DynamicClassID() const override { return kClassAudioBehaviour; }

    static const char* GetClassStringStatic() { return "AudioBehaviour"; }
    static void RegisterClass();
};

void RegisterClass_AudioBehaviour();
