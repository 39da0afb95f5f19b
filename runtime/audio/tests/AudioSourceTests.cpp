// Sources and listeners over the offline kit: the play rules, one-shots,
// routing through the manager's groups, the distance model heard in the
// mixed output, and the listener's velocity and step kind.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioDistanceModel.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <cmath>

namespace
{
// Drives sources and listeners through the manager and reads the outcome back from the kit:
// channel state, group parents, listener attributes and mixed samples. A source keeps a main
// channel for Play and a separate list of one-shot channels, and the manager tracks it in a
// playing or a paused list. Tests set a source up, play it, then render or update to move time on
// before they look again. The tones are made at amplitude 0.5, so an expected peak is 0.5 times
// the gain.
bool ChannelPaused(qaudio::Channel* channel)
{
    bool paused = false;
    EXPECT_EQ(channel->getPaused(&paused), qaudio::OK);
    return paused;
}

class AudioSourceTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Past the time manager's start frames, frames of 0.02 s.
        for (int i = 0; i < 3; ++i)
            SetFrameDelta(0.02f);
        m_Clip = NewToneClip(441.0, 0.5f, 44100, 44100);
    }
    AudioClip* m_Clip = nullptr;
};
} // namespace

// A script's new source or listener works at once: both are enabled and joined when added.
TEST_F(AudioSourceTest, AddedSourcesAndListenersStartEnabled)
{
    // Enabled and joined are checked apart: a component may be switched on without having been
    // joined to its manager.
    for (ClassID classID : {kClassAudioSource, kClassAudioListener})
    {
        Qorta::GameObject* gameObject = NewObject("added");
        EngineString error;
        auto* added = static_cast<Behaviour*>(AddComponentByClassID(*gameObject, classID, nullptr, &error));
        ASSERT_NE(added, nullptr) << error.c_str();
        EXPECT_TRUE(added->GetEnabled()) << classID;
        EXPECT_TRUE(added->IsJoined()) << classID;
    }
}

TEST_F(AudioSourceTest, PlayRefusesWhatCannotPlay)
{
    // A null warning stands for a silent refusal: with audio disabled, Play does nothing and logs
    // nothing.
    struct Case
    {
        const char* what;
        bool enabled, active, withClip, disableAudio;
        const char* warning;
    } cases[] = {
        {"disabled", false, true, true, false, "Can not play a disabled audio source"},
        {"inactive game object", true, false, true, false, "Can not play a disabled audio source"},
        {"no clip", true, true, false, false,
         "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (no clip)."},
        {"audio disabled", true, true, true, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSource* source = NewSource(c.what, c.withClip ? m_Clip : nullptr);
        // A new source starts enabled, so the disabled state has to be set before Play. The
        // inactive object case leaves the component enabled and still gets the same warning.
        source->ChangeEnabled(c.enabled);
        if (!c.active)
            source->GetGameObject().SetActive(false);
        m_Manager->Settings().disableAudio = c.disableAudio;
        // Created after the set-up steps, so the silent case fails on nothing but messages from
        // Play itself.
        LogCapture log;
        source->Play();
        // A refused Play must leave neither a channel nor an entry in the playing list behind.
        EXPECT_EQ(source->GetChannel(), nullptr);
        EXPECT_FALSE(m_Manager->IsInPlayingList(*source));
        if (c.warning != nullptr)
            EXPECT_TRUE(HasText(log, c.warning));
        else
            EXPECT_TRUE(log.Lines().empty());
        // The setting belongs to the manager, so it is switched back before the next case and the
        // tear-down.
        m_Manager->Settings().disableAudio = false;
    }
}

TEST_F(AudioSourceTest, PlayResumesAPausedChannelAndRestartsAPlayingOne)
{
    AudioSource* source = NewSource("source", m_Clip);
    source->Play();
    qaudio::Channel* first = source->GetChannel();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(ChannelPaused(first));
    EXPECT_TRUE(m_Manager->IsInPlayingList(*source));
    // Moves the position off zero; otherwise a resume and a restart would look the same below.
    Render(4410);

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    unsigned int where = 0;
    first->getPosition(&where, qaudio::TIMEUNIT_PCM);
    EXPECT_GT(where, 0u);
    // Volume set during the pause has to be on the channel once it resumes.
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_EQ(source->GetChannel(), first) << "a resume keeps the channel";
    unsigned int resumed = 0;
    first->getPosition(&resumed, qaudio::TIMEUNIT_PCM);
    EXPECT_EQ(resumed, where);
    float volume = 0.0f;
    first->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);

    // The one-shot gets a channel of its own, so the restart of the main channel that follows must
    // leave it in the list.
    source->PlayOneShot(*m_Clip, 1.0f);
    source->Play();
    ASSERT_NE(source->GetChannel(), nullptr);
    // Starts at 1 so that a position which was never written can't pass for the expected 0.
    unsigned int restarted = 1;
    source->GetChannel()->getPosition(&restarted, qaudio::TIMEUNIT_PCM);
    EXPECT_EQ(restarted, 0u) << "a play of a playing source starts again from the start position";
    EXPECT_EQ(source->GetOneShots().size(), 1u) << "one-shots stay";
}

TEST_F(AudioSourceTest, SourcesPlayedWhilePausedWaitUnlessTheyIgnoreThePause)
{
    m_Manager->SetPause(true);
    AudioSource* waiting = NewSource("waiting", m_Clip);
    AudioSource* ignoring = NewSource("ignoring", m_Clip);
    ignoring->SetIgnoreListenerPause(true);
    waiting->Play();
    ignoring->Play();
    // The waiting source does get its channel at once, but held paused and entered in the paused
    // list. Lifting the manager's pause then releases it without another Play.
    EXPECT_TRUE(ChannelPaused(waiting->GetChannel()));
    EXPECT_TRUE(m_Manager->IsInPausedList(*waiting));
    EXPECT_FALSE(ChannelPaused(ignoring->GetChannel()));
    EXPECT_TRUE(m_Manager->IsInPlayingList(*ignoring));
    m_Manager->SetPause(false);
    EXPECT_FALSE(ChannelPaused(waiting->GetChannel()));
    EXPECT_TRUE(m_Manager->IsInPlayingList(*waiting));
    // The ignore flag lets a play begin during a pause. It doesn't shield a source that is already
    // playing from a pause that comes later.
    m_Manager->SetPause(true);
    EXPECT_TRUE(ChannelPaused(ignoring->GetChannel())) << "the next pause pauses it too";
}

TEST_F(AudioSourceTest, OneShotsFollowTheSourceVolumeAndNeverLoop)
{
    AudioSource* source = NewSource("source", m_Clip);
    source->SetVolume(0.5f);
    // A one-shot's level is its own scale times the source volume, here 0.5 x 0.5 = 0.25. The
    // scale is remembered, so raising the source to 1.0 brings the running shot to 0.5.
    source->PlayOneShot(*m_Clip, 0.5f);
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    qaudio::Channel* shot = source->GetOneShots().front().channel;
    float volume = 0.0f;
    shot->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    source->SetVolume(1.0f);
    shot->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_EQ(AudioSource::SourceFromChannel(shot), source);
    // The loop flag is set while the shot is running and must not reach its channel; a looping
    // one-shot would never end.
    source->SetLoop(true);
    qaudio::Mode mode = 0;
    shot->getMode(&mode);
    EXPECT_TRUE(mode & qaudio::MODE_LOOP_OFF);
    EXPECT_FALSE(mode & qaudio::MODE_LOOP_NORMAL);
    // Play was never called here: a one-shot alone puts the source in the playing list, and
    // Stop(true) clears both the shot and the entry.
    EXPECT_TRUE(m_Manager->IsInPlayingList(*source));
    source->Stop(true);
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_FALSE(m_Manager->IsInPlayingList(*source));
}

TEST_F(AudioSourceTest, TimeWithoutAChannelIsTheStartPosition)
{
    AudioSource* source = NewSource("source", m_Clip);
    // With no channel to ask, the source keeps the value as its start position: 22050 samples at
    // 44100 Hz read back as 0.5 s.
    source->SetTimeSamples(22050);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.5f);
    EXPECT_EQ(source->GetTimeSamples(), 22050u);
    // The spread is capped at 360 and stored as a curve with a single key, that is, one value for
    // any distance.
    source->SetSpread(400.0f);
    EXPECT_EQ(source->GetSpread(), 360.0f);
    EXPECT_EQ(source->Settings().spreadCustomCurve.GetKeyCount(), 1);
    // A maximum below the minimum is raised to the minimum, so the range can't be inverted.
    source->SetMaxDistance(0.5f);
    EXPECT_EQ(source->Settings().maxDistance, source->Settings().minDistance);
    LogCapture log;
    // Both values are refused with a message of their own, and the old pitch of 1.0 stays.
    source->SetPitch(NAN);
    source->SetPitch(INFINITY);
    EXPECT_EQ(source->GetPitch(), 1.0f);
    EXPECT_TRUE(HasText(log, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    EXPECT_TRUE(HasText(log, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
}

TEST_F(AudioSourceTest, TimesOutsideThePositionRangeSaturate)
{
    AudioSource* source = NewSource("source", m_Clip);
    struct Case
    {
        float seconds;
        unsigned int samples;
    } cases[] = {{-1.0f, 0u}, {NAN, 0u}, {-INFINITY, 0u}, {1.0e12f, UINT32_MAX}, {INFINITY, UINT32_MAX}, {0.5f, 22050u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        // 7 matches none of the expected results, so a SetTime that did nothing would be noticed.
        source->SetTimeSamples(7);
        source->SetTime(c.seconds);
        EXPECT_EQ(source->GetTimeSamples(), c.samples);
    }
}

TEST_F(AudioSourceTest, RoutingByTheThreeFlags)
{
    // The listener-effects flag picks between the FX and NoFX groups, and the volume flag picks
    // use or ignore within them. Bypassing the source's own effects doesn't change the target; it
    // takes the wet group out of the path.
    struct Case
    {
        bool bypassListenerEffects, ignoreVolume, bypassEffects;
        qaudio::ChannelGroup* (AudioManager::*target)() const;
    } cases[] = {
        {false, false, false, &AudioManager::GetFXUseVolumeGroup},
        {false, true, false, &AudioManager::GetFXIgnoreVolumeGroup},
        {true, false, false, &AudioManager::GetNoFXUseVolumeGroup},
        {true, true, true, &AudioManager::GetNoFXIgnoreVolumeGroup},
        {false, false, true, &AudioManager::GetFXUseVolumeGroup},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bypassListenerEffects << c.ignoreVolume << c.bypassEffects);
        AudioSource* source = NewSource("routed", m_Clip);
        source->SetIgnoreListenerVolume(c.ignoreVolume);
        source->SetBypassListenerEffects(c.bypassListenerEffects);
        source->SetBypassEffects(c.bypassEffects);
        source->Play();
        qaudio::ChannelGroup* group = nullptr;
        source->GetChannel()->getChannelGroup(&group);
        // In each case the channel itself sits in the dry group; routing changes that group's
        // parent. The path is dry, wet, target, or dry, target when effects are bypassed.
        EXPECT_EQ(group, source->GetDryGroup());
        qaudio::ChannelGroup* parent = nullptr;
        source->GetDryGroup()->getParentGroup(&parent);
        if (c.bypassEffects)
            EXPECT_EQ(parent, (m_Manager->*c.target)());
        else
        {
            EXPECT_EQ(parent, source->GetWetGroup());
            source->GetWetGroup()->getParentGroup(&parent);
            EXPECT_EQ(parent, (m_Manager->*c.target)());
        }
    }
}

TEST_F(AudioSourceTest, TheMixHearsTheRolloffOfTheDistance)
{
    AudioClip* clip = NewToneClip(441.0, 0.5f, 44100, 44100, 1, 0, true);
    NewListener();
    // Two keys with slope -1 make a straight line from 1 to 0. The custom curve is read at
    // distance over maximum, so 5 of 10 gives 0.5.
    AnimationCurve halfway;
    halfway.AddKey(Keyframe(0.0f, 1.0f, -1.0f, -1.0f));
    halfway.AddKey(Keyframe(1.0f, 0.0f, -1.0f, -1.0f));
    struct Case
    {
        const char* what;
        int mode;
        float minDistance, maxDistance, rolloffScale, distance;
        // Logarithmic gain is min / (min + scale * (distance - min)): at 4 that is 1 / (1 + 3) =
        // 0.25, and with scale 2 it is 1 / (1 + 6) = 1/7. Linear gain is (max - distance) / (max -
        // min), so 250.5 gives 249.5 / 499 = 0.5.
        float gain;
    } cases[] = {
        {"logarithmic at 4", kRolloffLogarithmic, 1, 500, 1, 4, 0.25f},
        {"logarithmic at 4, scale 2", kRolloffLogarithmic, 1, 500, 2, 4, 1.0f / 7.0f},
        {"logarithmic inside the minimum", kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},
        {"linear halfway", kRolloffLinear, 1, 500, 1, 250.5f, 0.5f},
        {"linear beyond", kRolloffLinear, 1, 500, 1, 600, 0.0f},
        {"custom at half", kRolloffCustom, 1, 10, 1, 5, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Manager->Settings().rolloffScale = c.rolloffScale;
        AudioSource* source = NewSource(c.what, clip, Vector3f(0.0f, 0.0f, c.distance));
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        source->Settings().rolloffCustomCurve = halfway;
        source->Play();
        // This block is thrown away; the level is measured on the one after it.
        Render(1024);
        std::vector<float> mixed = Render(4410);
        // Straight ahead: both sides at full level by the pan law.
        EXPECT_NEAR(PeakOfChannel(mixed, 0), 0.5f * c.gain, 0.01f);
        EXPECT_NEAR(PeakOfChannel(mixed, 1), 0.5f * c.gain, 0.01f);
        // The script-side evaluation has to agree with the gain heard in the mix, so both are held
        // to the same table.
        EXPECT_FLOAT_EQ(source->EvaluateRolloff(c.distance), c.gain);
        // Stopped and switched off, or this source would add to the peak of the next case.
        source->Stop(true);
        Qorta::GameObject& gameObject = source->GetGameObject();
        gameObject.SetActive(false);
    }
}

// A distant source is placed before its channel is let go: the first block
// mixed after Play, with no manager update yet, is at the distance model's
// level and no louder, from its first frame.
TEST_F(AudioSourceTest, ADistantSourceIsAttenuatedFromItsFirstBlock)
{
    AudioClip* clip = NewToneClip(441.0, 0.5f, 44100, 44100, 1, 0, true);
    NewListener();
    Render(1024);
    AudioSource* source = NewSource("distant", clip, Vector3f(0.0f, 0.0f, 4.0f));
    source->Play();
    qaudio::System* system = m_Manager->GetSystem();
    // Renders on the kit's system directly, so no manager update can have corrected the level
    // beforehand.
    ASSERT_EQ(system->render(1024), qaudio::OK);
    const float* samples = nullptr;
    unsigned int rendered = 0;
    int channels = 0;
    ASSERT_EQ(system->getRenderedOutput(&samples, &rendered, &channels), qaudio::OK);
    ASSERT_NE(samples, nullptr);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(rendered, 1024u);
    // Copies frames times channels, 2048 floats, out of the kit's buffer. The peak over the whole
    // block also catches a loud start that fades down to the right level; the expected value is
    // 0.5 / 4 = 0.125.
    const std::vector<float> first(samples, samples + (size_t)rendered * channels);
    // Logarithmic rolloff with minimum distance 1 at distance 4.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(PeakOfChannel(first, channel), 0.5f / 4.0f, 0.01f) << "channel " << channel;
}

TEST_F(AudioSourceTest, ListenerVelocityFollowsItsFrameMotion)
{
    AudioListener* listener = NewListener();
    // The first update gives the listener a last position; velocity is the move since then over
    // the frame time, 1 / 0.02 = 50.
    m_Manager->Update();
    TransformOf(listener->GetGameObjectPtr())->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    SetFrameDelta(0.02f);
    m_Manager->Update();
    qaudio::Vector position{}, velocity{}, forward{}, up{};
    m_Manager->GetSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_NEAR(velocity.x, 50.0f, 0.01f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(forward.z, 1.0f);
    EXPECT_EQ(up.y, 1.0f);
    EXPECT_EQ(listener->GetVelocityUpdateMode(), 2) << "no rigid body: frame updates";

    // Enabled again after a move while disabled: no jump in its first step.
    listener->ChangeEnabled(false);
    // The listener moves 9 units while disabled. Measured from its old position that would be a
    // velocity of 450, so enabling has to start from the new one.
    TransformOf(listener->GetGameObjectPtr())->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    listener->ChangeEnabled(true);
    SetFrameDelta(0.02f);
    m_Manager->Update();
    m_Manager->GetSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_EQ(velocity.x, 0.0f);
}

TEST_F(AudioSourceTest, ARigidBodyAncestorMovesUpdatesToFixedSteps)
{
    Qorta::GameObject* body = NewObject("body");
    EngineString error;
    ASSERT_NE(AddComponentByClassID(*body, kClassRigidbody, nullptr, &error), nullptr) << error.c_str();
    AudioListener* listener = NewListener();
    // The listener has no body of its own and gets its parent after it was set up, so the step
    // kind has to follow the hierarchy as it now stands. Mode 1 means fixed steps and mode 2 frame
    // updates.
    TransformOf(listener->GetGameObjectPtr())->SetParent(TransformOf(body));
    EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(listener->GetGameObjectPtr()), 1);
    EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(body), 1);
    EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(NewObject("free")), 2);

    TransformOf(body)->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    m_Manager->Update();
    qaudio::Vector position{}, velocity{}, forward{}, up{};
    m_Manager->GetSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    // The body has moved to x = 3, but a listener under a rigid body is updated in FixedUpdate, so
    // Update must leave the old position in the kit.
    EXPECT_EQ(position.x, 0.0f) << "frame updates leave it alone";
    m_Manager->FixedUpdate();
    m_Manager->GetSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(position.x, 3.0f);
}

// Objects going away under playing sound: a clip destroyed while a source
// and a one-shot play it (decoded and streamed), and a source destroyed in the
// middle of a one-shot of a streamed clip that another source plays next.
TEST_F(AudioSourceTest, ClipsAndSourcesDestroyedWhilePlaying)
{
    auto newStreamed = [this] {
        std::string ogg = EncodeOggVorbis(MakeSineTone(441.0, 0.5f, 44100, 1, 44100), 1, 44100);
        return NewClipFromBytes(ogg, kAudioTypeOggVorbis, 1);
    };
    AudioClip* clips[] = {m_Clip, newStreamed()};
    // Guards the point of the second round: without this mode both clips would be decoded and
    // streaming would go untested.
    ASSERT_TRUE(clips[1]->CalculateMode() & kAudioModeCreateStream);
    for (AudioClip* clip : clips)
    {
        AudioSource* source = NewSource("source", clip);
        source->Play();
        source->PlayOneShot(*clip, 1.0f);
        Render(512);
        // Nothing is stopped first: destroying the clip must by itself silence both the main
        // channel and the one-shot.
        DestroyObjectNoChecks(clip);
        std::vector<float> mixed = Render(512);
        EXPECT_EQ(PeakOfChannel(mixed, 0, 256), 0.0f) << "the clip's sound went with it";
        EXPECT_FALSE(source->IsPlaying());
        LogCapture log;
        // Play and Stop on a source whose clip is gone must still run through and leave no entry
        // in the playing list.
        source->Play();
        source->Stop(true);
        EXPECT_FALSE(m_Manager->IsInPlayingList(*source));
    }

    AudioClip* streamed = newStreamed();
    AudioSource* first = NewSource("first", streamed);
    first->PlayOneShot(*streamed, 1.0f);
    Render(512);
    // The source goes while its one-shot is still running, and the streamed clip outlives it. The
    // second source must then be able to play that clip audibly.
    DestroyGameObjectHierarchy(*first->GetGameObjectPtr());
    Render(512);
    AudioSource* second = NewSource("second", streamed);
    second->Play();
    EXPECT_GT(PeakOfChannel(Render(1024), 0, 512), 0.1f);
    // One instance after two plays means that the stream of the destroyed shot was given back and
    // taken up again; a leaked one would make it two.
    EXPECT_EQ(streamed->GetStreamInstances().size(), 1u) << "the destroyed one-shot's instance is reused";
}
