// Test support for the audio module: a fresh registry with the scene and
// audio classes, an audio manager in its slot whose kit renders offline (the
// DSP clock moves only by Render), a time manager on a hand-set clock, and
// helpers for game objects, tone clips and what the kit mixed.
#pragma once

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/time/TimeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class IAudio;
class Transform;

class AudioTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (the manager's awake) unless a test wants to do it itself.
    virtual bool StartsKit() const { return true; }

    Qorta::GameObject* NewObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0));
    AudioSource* NewSource(const char* name, AudioClip* clip, const Vector3f& position = Vector3f(0, 0, 0));
    AudioListener* NewListener(const Vector3f& position = Vector3f(0, 0, 0));
    // A clip from WAV bytes of a sine (mono unless said), decoded on load (or as given).
    AudioClip* NewToneClip(double frequency, float peak, int sampleRate, size_t frames, int channels = 1,
                           int loadMode = 0, bool threeD = false);
    AudioClip* NewClipFromBytes(const std::string& bytes, int type, int loadMode, bool threeD = false);
    static Transform* TransformOf(Qorta::GameObject* gameObject);

    // Mixes frames offline after an update of the manager; the mixed output.
    std::vector<float> Render(unsigned int frames);
    uint64_t Clock() { return m_Manager->GetDSPClock(); }
    // The frame time of the next steps.
    void SetFrameDelta(float seconds);

    AudioManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    static double& ClockSeconds();
};

// The one audio module of a test process (made once and kept, as the
// engine keeps its own).
IAudio* TestAudioModule();

// Peak of one output channel over a range of frames (interleaved stereo).
float PeakOfChannel(const std::vector<float>& stereo, int channel, size_t firstFrame = 0);

// Records every kit operation name it sees and fails the chosen one.
struct KitCallRecorder
{
    static std::vector<std::string>& Names();
    static std::string& Failing();
    static qaudio::Result& FailWith();
    static qaudio::Result Hook(const char* operation);
    static void Start(const std::string& failing, qaudio::Result result = qaudio::ERR_INTERNAL);
    static void Stop();
};
