// Filter components: what they send to their DSP, their stored ranges and
// presets, bypass with the enabled flag, and what a source or listener with
// filters is heard to play.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioFilter.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"

#include <cmath>
#include <vector>

namespace
{
// Attaches filter components to sources and listeners and checks them from two sides. Some tests
// read parameters and the bypass flag straight back from the DSP and compare them with the stored
// fields; others render the mix and measure it, with ToneAmplitude for the level of one frequency
// in the left channel or with the peak. FilterTest supplies the helpers for adding a filter and
// querying its DSP. Stored values and sent values can differ until CheckConsistency runs, which
// several tests depend on.
double ToneAmplitude(const std::vector<float>& stereo, double hz, size_t first, size_t count, int rate)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        double phase = 2 * M_PI * hz * double(i) / rate;
        re += stereo[2 * (first + i)] * std::cos(phase);
        im += stereo[2 * (first + i)] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

class FilterTest : public AudioTest
{
protected:
    // The cast is unchecked, so id has to be the class ID that belongs to T.
    template<class T>
    T* AddFilter(Qorta::GameObject& gameObject, ClassID id)
    {
        EngineString error;
        T* filter = static_cast<T*>(AddComponentByClassID(gameObject, id, nullptr, &error));
        EXPECT_NE(filter, nullptr) << std::string(error.data(), error.size());
        return filter;
    }
    static float Sent(AudioFilter& filter, int index)
    {
        // NaN equals nothing, so if no value is read back, the caller's comparison fails as well.
        float value = NAN;
        EXPECT_NE(filter.GetDSP(), nullptr);
        if (filter.GetDSP() != nullptr)
            filter.GetDSP()->getParameter(index, &value, nullptr, 0);
        return value;
    }
    // Needs an existing DSP; tests assert GetDSP() first where it may not have been made yet.
    static bool Bypassed(AudioFilter& filter)
    {
        bool bypass = false;
        filter.GetDSP()->getBypass(&bypass);
        return bypass;
    }
};

TEST_F(FilterTest, NewFiltersSendTheirDefaultsToTheirParameterIndices)
{
    // The source has no clip and never plays, so the filters' DSPs must exist from the moment the
    // components are added.
    Qorta::GameObject* object = NewSource("filters", nullptr)->GetGameObjectPtr();
    auto* echo = AddFilter<AudioEchoFilter>(*object, kClassAudioEchoFilter);
    auto* chorus = AddFilter<AudioChorusFilter>(*object, kClassAudioChorusFilter);
    ASSERT_NE(echo->GetDSP(), nullptr);
    EXPECT_FALSE(Bypassed(*echo));
    struct Case
    {
        AudioFilter* filter;
        int index;
        float value;
    };
    const Case cases[] = {
        {echo, 0, 500.0f}, {echo, 1, 0.5f}, {echo, 2, 0.0f}, {echo, 3, 1.0f}, {echo, 4, 1.0f},
        {chorus, 0, 0.5f}, {chorus, 1, 0.5f}, {chorus, 2, 0.5f}, {chorus, 3, 0.5f},
        {chorus, 4, 40.0f}, {chorus, 5, 0.8f}, {chorus, 6, 0.03f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Sent(*c.filter, c.index), c.value) << c.filter->DynamicClassID() << " " << c.index;
}

TEST_F(FilterTest, ReverbPresetsOverrideScriptValuesOnlyForTheBuiltInRows)
{
    Qorta::GameObject* object = NewSource("reverb", nullptr)->GetGameObjectPtr();
    auto* reverb = AddFilter<AudioReverbFilter>(*object, kClassAudioReverbFilter);
    reverb->SetReverbPreset(1);
    // With built-in preset 1 the script's -500 does not survive the call: both the field and the
    // DSP end up at the preset's -1000.
    reverb->SetField(AudioReverbFilter::kRoom, -500.0f);
    EXPECT_EQ(reverb->GetField(AudioReverbFilter::kRoom), -1000.0f) << "the preset's room, on the same call";
    EXPECT_EQ(Sent(*reverb, 1), -1000.0f);
    // 27 lies outside the built-in rows, so from here on the script's own values stand.
    reverb->SetReverbPreset(27);
    reverb->SetField(AudioReverbFilter::kRoom, -500.0f);
    EXPECT_EQ(Sent(*reverb, 1), -500.0f);
    // The stored room rolloff default 10 is outside its range: 0 after the check.
    EXPECT_EQ(reverb->GetField(AudioReverbFilter::kRoomRolloff), 10.0f);
    reverb->CheckConsistency();
    EXPECT_EQ(reverb->GetField(AudioReverbFilter::kRoomRolloff), 0.0f);
}

TEST_F(FilterTest, ScriptValuesReachTheDSPUnclampedAndAreClampedAtTheCheck)
{
    Qorta::GameObject* object = NewSource("pass", nullptr)->GetGameObjectPtr();
    auto* high = AddFilter<AudioHighPassFilter>(*object, kClassAudioHighPassFilter);
    // The raw 30000 goes to the DSP at once; only the check pulls the stored field back to the
    // upper limit of 22000.
    high->SetField(0, 30000.0f);
    EXPECT_EQ(Sent(*high, 0), 30000.0f);
    high->CheckConsistency();
    EXPECT_EQ(high->GetField(0), 22000.0f);
    // NaN cannot be ordered against a range's ends, so the check needs a default to replace it
    // with, here 1.
    high->SetField(1, NAN);
    high->CheckConsistency();
    EXPECT_EQ(high->GetField(1), 1.0f) << "a stored NaN takes the default";
    auto* low = AddFilter<AudioLowPassFilter>(*object, kClassAudioLowPassFilter);
    low->ResetToDefaults();
    ASSERT_EQ(low->GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    // The default cutoff of 5000 becomes one key on a falling scale that ends at 22000: 1 - 5000 /
    // 22000 is about 0.773.
    EXPECT_FLOAT_EQ(low->GetCustomLowpassLevelCurve().GetKeys()[0].value, 1.0f - 5000.0f / 22000.0f);
}

TEST_F(FilterTest, BypassFollowsEnabledAlsoAfterAKitRestart)
{
    AudioClip* clip = NewToneClip(441, 0.5f, 44100, 44100);
    AudioSource* source = NewSource("source", clip);
    auto* low = AddFilter<AudioLowPassFilter>(*source->GetGameObjectPtr(), kClassAudioLowPassFilter);
    low->ChangeEnabled(false);
    ASSERT_NE(low->GetDSP(), nullptr);
    EXPECT_TRUE(Bypassed(*low));
    low->ChangeEnabled(true);
    EXPECT_FALSE(Bypassed(*low));
    // Disabled before the restart, so the DSP made afterwards has to take its bypass from the
    // component and not from a later enable or disable call.
    low->ChangeEnabled(false);
    m_Manager->ReloadAudioKit();
    // A decoded sample has no bytes left to reread after the restart.
    AudioClip* again = NewToneClip(441, 0.5f, 44100, 44100);
    source->SetClip(again);
    source->Play(0.0);
    EXPECT_TRUE(source->IsPlaying());
    // The pointer is fetched anew after Play; one kept from before the restart must not be used.
    ASSERT_NE(low->GetDSP(), nullptr) << "made again for the play";
    EXPECT_TRUE(Bypassed(*low));
    DestroyObjectNoChecks(again);
    DestroyObjectNoChecks(clip);
}

TEST_F(FilterTest, ASourcesLowPassCutsItsHighTone)
{
    NewListener();
    AudioClip* clip = NewToneClip(10000, 0.5f, 44100, 44100, 1, 0, false);
    AudioSource* source = NewSource("source", clip);
    // Looping keeps the tone sounding through both renders, so the second measurement cannot run
    // into the clip's end.
    source->Settings().loop = true;
    auto* low = AddFilter<AudioLowPassFilter>(*source->GetGameObjectPtr(), kClassAudioLowPassFilter);
    low->SetField(0, 1000.0f);
    source->Play(0.0);
    const int rate = m_Manager->GetOutputSampleRate();
    std::vector<float> out = Render(unsigned(rate / 2));
    // Measures a tenth of a second starting halfway into the render, once the start of the sound
    // has settled. That window holds 1000 whole cycles of 10 kHz, which keeps the amplitude
    // estimate exact.
    double heard = ToneAmplitude(out, 10000, size_t(rate / 4), size_t(rate / 10), rate);
    // Bypassing the filter on the same playing source gives the reference level, so gain and
    // panning cancel out of the ratio.
    low->ChangeEnabled(false);
    out = Render(unsigned(rate / 2));
    double open = ToneAmplitude(out, 10000, size_t(rate / 4), size_t(rate / 10), rate);
    // Proves the reference is audible before it is used as a divisor; -20 dB below it means less
    // than a tenth of its amplitude.
    EXPECT_GT(open, 0.1);
    EXPECT_LT(20 * std::log10(heard / open), -20.0);
    DestroyObjectNoChecks(clip);
}

TEST_F(FilterTest, ListenerFiltersReachSourcesThatKeepListenerEffects)
{
    AudioListener* listener = NewListener();
    // Added after the listener: hung on "FX_IgnoreVol" by the add message.
    auto* distortion = AddFilter<AudioDistortionFilter>(*listener->GetGameObjectPtr(), kClassAudioDistortionFilter);
    distortion->SetField(0, 1.0f);
    // The tone is quiet, at 0.1, so a peak above 0.9 can only come from the distortion.
    AudioClip* clip = NewToneClip(441, 0.1f, 44100, 44100);
    for (bool bypass : {false, true})
    {
        AudioSource* source = NewSource(bypass ? "dry" : "wet", clip);
        source->Settings().loop = true;
        source->Settings().bypassListenerEffects = bypass;
        source->Play(0.0);
        std::vector<float> out = Render(8192);
        float peak = PeakOfChannel(out, 0, 4096);
        if (bypass)
            EXPECT_NEAR(peak, 0.1f, 0.02f) << "untouched";
        else
            EXPECT_GT(peak, 0.9f) << "driven hard by the listener's distortion";
        // Silences this source before the next pass, whose peak would otherwise include it.
        source->Stop(true);
        source->ChangeEnabled(false);
    }
    DestroyObjectNoChecks(clip);
}
} // namespace
