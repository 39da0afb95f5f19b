// Record devices: the list the hook gives, and a tone recorded into a user
// sound at the DSP clock of offline renders.
#include "platform/audio/tests/AudioKitFixture.h"

#include "platform/audio/AudioKitRecord.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Device 0 gives a 441 Hz tone in 16 bits and device 1 a constant 0.25 in 8 bits. Recording
// advances with the offline renders, so the tests know exactly how many frames were captured.
class RecordKit : public OfflineKit
{
protected:
    void SetUp() override
    {
        qaudio::RecordDeviceSpec tone;
        tone.name = "Mic";
        tone.toneHz = 441.0f;
        tone.minFrequency = 8000;
        tone.maxFrequency = 48000;
        qaudio::RecordDeviceSpec eight;
        eight.name = "Line";
        eight.caps = qaudio::CAPS_OUTPUT_FORMAT_PCM8;
        eight.samples = {0.25f};
        std::vector<qaudio::RecordDeviceSpec> devices{tone, eight};
        // The list is put in place before the base set-up, so that the system finds these devices
        // from the start. TearDown undoes it in the reverse order.
        qaudio::SetRecordDevicesForTesting(&devices);
        OfflineKit::SetUp();
    }

    void TearDown() override
    {
        OfflineKit::TearDown();
        qaudio::SetRecordDevicesForTesting(nullptr);
    }

    // The sound has no source data: the info block alone describes it, and its length is in bytes,
    // so 1000 frames of 2 bytes make 2000. The bytes argument must match the format. The check is
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    qaudio::Sound* RecordSound(unsigned frames, int frequency, qaudio::SoundFormat format = qaudio::SOUND_FORMAT_PCM16,
                               int bytes = 2)
    {
        qaudio::CreateSoundExInfo info{};
        info.cbsize = qaudio::kCreateSoundExInfoSize;
        info.numchannels = 1;
        info.format = format;
        info.defaultfrequency = frequency;
        info.length = frames * unsigned(bytes);
        qaudio::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(nullptr, qaudio::MODE_OPENUSER | qaudio::MODE_SOFTWARE | qaudio::MODE_2D, &info,
                                      &sound),
                  qaudio::OK);
        return sound;
    }

    // Works for mono 16-bit sounds only, at 2 bytes per frame. A lock can return two spans when
    // its range wraps; this one starts at offset 0, and just the first span is copied, sized by
    // the byte count the lock gave.
    std::vector<int16_t> Samples16(qaudio::Sound* sound, unsigned frames)
    {
        void *p1 = nullptr, *p2 = nullptr;
        unsigned l1 = 0, l2 = 0;
        EXPECT_EQ(sound->lock(0, frames * 2, &p1, &p2, &l1, &l2), qaudio::OK);
        std::vector<int16_t> out(l1 / 2);
        std::memcpy(out.data(), p1, out.size() * 2);
        sound->unlock(p1, p2, l1, l2);
        return out;
    }
};

TEST_F(RecordKit, DevicesAnswerTheirNamesCapsAndLimits)
{
    int count = 0;
    ASSERT_EQ(system->getRecordNumDrivers(&count), qaudio::OK);
    EXPECT_EQ(count, 2);
    char name[8];
    ASSERT_EQ(system->getRecordDriverInfo(1, name, sizeof(name)), qaudio::OK);
    EXPECT_STREQ(name, "Line");
    char tiny[2];
    ASSERT_EQ(system->getRecordDriverInfo(0, tiny, sizeof(tiny)), qaudio::OK);
    // A name that does not fit is cut to leave room for the terminator, and the call still
    // succeeds.
    EXPECT_STREQ(tiny, "M");
    qaudio::Caps caps = 0;
    int low = 0, high = 0;
    ASSERT_EQ(system->getRecordDriverCaps(0, &caps, &low, &high), qaudio::OK);
    // The first device was set up without caps, so this is the default a device gets.
    EXPECT_EQ(caps, qaudio::CAPS_OUTPUT_FORMAT_PCM16);
    EXPECT_EQ(low, 8000);
    EXPECT_EQ(high, 48000);
    // These are the values just outside the valid indices 0 and 1.
    for (int bad : {-1, 2})
    {
        EXPECT_EQ(system->getRecordDriverInfo(bad, name, sizeof(name)), qaudio::ERR_INVALID_PARAM);
        EXPECT_EQ(system->recordStart(bad, nullptr, false), qaudio::ERR_INVALID_PARAM);
    }
}

TEST_F(RecordKit, ToneFillsTheSoundAtTheClockAndStopsAtItsEnd)
{
    // 22050 Hz recorded while 44100 Hz is mixed: one recorded frame per two mixed.
    qaudio::Sound* sound = RecordSound(1000, 22050);
    ASSERT_EQ(system->recordStart(0, sound, false), qaudio::OK);
    bool recording = false;
    ASSERT_EQ(system->isRecording(0, &recording), qaudio::OK);
    EXPECT_TRUE(recording);
    Render(1000);
    unsigned position = 0;
    ASSERT_EQ(system->getRecordPosition(0, &position), qaudio::OK);
    EXPECT_EQ(position, 500u);
    std::vector<int16_t> samples = Samples16(sound, 1000);
    // Index 499 is the last recorded frame. The tolerance of 1e-4 leaves room for 16-bit rounding,
    // where one step is about 3e-5.
    for (unsigned i : {0u, 13u, 250u, 499u})
        EXPECT_NEAR(samples[i] / 32768.0, 0.5 * std::sin(2 * M_PI * 441.0 * i / 22050.0), 1e-4) << i;
    EXPECT_EQ(samples[500], 0) << "not yet recorded";
    // The 500 frames still free need 1000 mixed ones, so 4000 run well past the end of the sound.
    Render(4000);
    ASSERT_EQ(system->isRecording(0, &recording), qaudio::OK);
    EXPECT_FALSE(recording) << "a recording without loop ends when the sound is full";
    sound->release();
}

TEST_F(RecordKit, LoopWrapsInsideTheSoundAndReleaseEndsIt)
{
    qaudio::Sound* sound = RecordSound(300, 8000, qaudio::SOUND_FORMAT_PCM8, 1);
    ASSERT_EQ(system->recordStart(1, sound, true), qaudio::OK);
    // Far more than the sound holds, in one block longer than it: only its 300 bytes are written.
    Render(44100);
    bool recording = false;
    system->isRecording(1, &recording);
    EXPECT_TRUE(recording);
    unsigned position = 0;
    system->getRecordPosition(1, &position);
    // 44100 mixed frames are one second, or 8000 recorded frames: 26 full passes of 300 and 200
    // more.
    EXPECT_EQ(position, 8000u % 300u);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 300, &p1, &p2, &l1, &l2), qaudio::OK);
    // In signed 8-bit samples 0.25 is 0.25 * 128 = 32. The last byte was filled by an earlier
    // pass, since the current one has only reached 200.
    EXPECT_EQ(static_cast<int8_t*>(p1)[299], 32);
    sound->unlock(p1, p2, l1, l2);
    // The recording is still looping here; releasing its sound must end it without a call to
    // recordStop.
    sound->release();
    system->isRecording(1, &recording);
    EXPECT_FALSE(recording);
    Render(1000); // nothing left to write into
}

TEST_F(RecordKit, StopAndRestartBeginAgain)
{
    qaudio::Sound* sound = RecordSound(1000, 44100);
    // With looping on and only 300 of 1000 frames filled, nothing but recordStop can end this
    // recording.
    ASSERT_EQ(system->recordStart(0, sound, true), qaudio::OK);
    Render(300);
    ASSERT_EQ(system->recordStop(0), qaudio::OK);
    bool recording = true;
    system->isRecording(0, &recording);
    EXPECT_FALSE(recording);
    ASSERT_EQ(system->recordStart(0, sound, true), qaudio::OK);
    Render(100);
    unsigned position = 0;
    system->getRecordPosition(0, &position);
    // At 44100 Hz one frame is recorded per mixed frame. The second start counts from zero, so
    // this is 100 and not 400.
    EXPECT_EQ(position, 100u);
    sound->release();
}
} // namespace
