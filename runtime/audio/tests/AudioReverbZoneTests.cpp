// Reverb zones: presets and the zone's own values, ranges, what reaches the
// kit and when, a loaded user zone's rolloff, and the tail a listener hears.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioReverbZone.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"

#include <cmath>
#include <vector>

namespace
{
// Compares the zone's own fields with the reverb properties the kit holds, since the two can
// differ for a while. A preset change rewrites the fields and leaves the kit alone, whereas
// SetMinDistance and SetProperty push the fields on. Tests therefore read the fields directly for
// the zone's side and call Sent for the kit's side. The last test leaves the properties aside and
// measures the reverb in rendered output.
class ReverbZoneTest : public AudioTest
{
protected:
    AudioReverbZone* NewZone(const Vector3f& position = Vector3f(0, 0, 0))
    {
        EngineString error;
        auto* zone = static_cast<AudioReverbZone*>(
            AddComponentByClassID(*NewObject("zone", position), kClassAudioReverbZone, nullptr, &error));
        EXPECT_NE(zone, nullptr);
        return zone;
    }
    // A zone without a kit reverb fails the expectation and yields all zeros, so the test carries
    // on without a null dereference.
    static qaudio::ReverbProperties Sent(AudioReverbZone& zone)
    {
        qaudio::ReverbProperties properties{};
        EXPECT_NE(zone.GetKitReverb(), nullptr);
        if (zone.GetKitReverb() != nullptr)
            zone.GetKitReverb()->getProperties(&properties);
        return properties;
    }
};

TEST_F(ReverbZoneTest, ANewZoneHoldsTheFirstRowAndKeepsItsRanges)
{
    AudioReverbZone* zone = NewZone();
    EXPECT_EQ(zone->m_Room, -1000);
    EXPECT_EQ(zone->m_RoomHF, -100);
    EXPECT_FLOAT_EQ(zone->m_DecayTime, 1.49f);
    EXPECT_EQ(zone->m_MinDistance, 10.0f);
    EXPECT_EQ(zone->m_MaxDistance, 15.0f);
    EXPECT_EQ(Sent(*zone).Room, -1000);
    // 5 lies below the minimum distance of 10, so the maximum stops at 10.
    zone->SetMaxDistance(5.0f);
    EXPECT_EQ(zone->m_MaxDistance, 10.0f);
    zone->SetReverbPreset(27);
    // The value is clamped before it is pushed: the field and the kit both show -10000.
    zone->SetProperty(&AudioReverbZone::m_Room, -20000);
    EXPECT_EQ(zone->m_Room, -10000);
    EXPECT_EQ(Sent(*zone).Room, -10000);
    zone->SetProperty(&AudioReverbZone::m_ReverbDelay, 0.5f);
    EXPECT_FLOAT_EQ(zone->m_ReverbDelay, 0.1f);
    zone->SetProperty(&AudioReverbZone::m_DecayTime, NAN);
    EXPECT_FLOAT_EQ(zone->m_DecayTime, 0.1f) << "NaN is no value to keep";
}

TEST_F(ReverbZoneTest, APresetChangeReachesTheKitAtTheNextPush)
{
    AudioReverbZone* zone = NewZone();
    zone->SetReverbPreset(2);
    EXPECT_EQ(zone->m_RoomHF, -6000) << "the fields at once";
    EXPECT_EQ(Sent(*zone).RoomHF, -100) << "the kit still has the old row";
    // Changing a distance sends the whole set, so the preset's RoomHF of -6000 goes along with it.
    zone->SetMinDistance(3.0f);
    EXPECT_EQ(Sent(*zone).RoomHF, -6000);
}

TEST_F(ReverbZoneTest, ALoadedUserZoneKeepsItsRolloffAndABuiltInRowRewritesTheFields)
{
    struct Case
    {
        int preset;
        float rolloff;
        int room;
    };
    // Preset 27 keeps the zone's own values, preset 1 overwrites them with its row, and -4, which
    // names no row, ends like 27.
    const Case cases[] = {{27, 5.0f, -300}, {1, 0.0f, -1000}, {-4, 5.0f, -300}};
    for (const Case& c : cases)
    {
        AudioReverbZone* zone = NewZone();
        // As the stored bytes leave it before the awake.
        zone->m_ReverbPreset = c.preset;
        // 5 and -300 differ from row 1's 0 and -1000, so a kept value can't be mistaken for a
        // rewritten one. Plain assignment skips the setters' clamping and pushing.
        zone->m_RoomRolloffFactor = 5.0f;
        zone->m_Room = -300;
        zone->CheckConsistency();
        zone->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(zone->m_RoomRolloffFactor, c.rolloff) << c.preset;
        EXPECT_EQ(zone->m_Room, c.room) << c.preset;
    }
}

TEST_F(ReverbZoneTest, AListenerInsideAZoneHearsItsTailAndOneFarAwayNone)
{
    NewListener();
    // 441 frames at 44100 Hz last 10 ms, so the dry tone is over long before the measured stretch
    // begins.
    AudioClip* clip = NewToneClip(441, 0.5f, 44100, 441);
    const int rate = m_Manager->GetOutputSampleRate();
    double tails[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // The second zone sits 100 units out, far past the default maximum distance of 15.
        AudioReverbZone* zone = NewZone(i == 0 ? Vector3f(0, 0, 0) : Vector3f(100, 0, 0));
        AudioSource* source = NewSource("source", clip);
        source->Play(0.0);
        std::vector<float> out = Render(unsigned(rate / 2));
        // Sums the left channel from 0.1 s to 0.5 s; the output is interleaved stereo, so frame f
        // starts at index 2 * f.
        for (size_t f = size_t(rate / 10); f < size_t(rate / 2); ++f)
            tails[i] += std::fabs(out[2 * f]);
        source->Stop(true);
        // The first zone would otherwise still reverberate in the second round, whose sum has to
        // be exactly zero.
        zone->ChangeEnabled(false);
    }
    EXPECT_GT(tails[0], 1.0);
    EXPECT_EQ(tails[1], 0.0);
    DestroyObjectNoChecks(clip);
}
} // namespace
