// The manager's microphone: device names, authorization, the record sound's
// size and a clip that holds what the device played.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "platform/audio/AudioKitRecord.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/object/Object.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
class RecordingTest : public AudioTest
{
protected:
    void SetUp() override
    {
        std::vector<qaudio::RecordDeviceSpec> devices(3);
        for (auto& device : devices)
        {
            device.name = "Mic";
            device.toneHz = 441.0f;
        }
        // Device 2 alone delivers 8-bit samples, which halves the size of its record sound further
        // down.
        devices[2].caps = qaudio::CAPS_OUTPUT_FORMAT_PCM8;
        qaudio::SetRecordDevicesForTesting(&devices);
        AudioTest::SetUp();
        m_Granted = UserAuthorizationFlags().granted;
    }
    void TearDown() override
    {
        UserAuthorizationFlags().granted = m_Granted;
        AudioTest::TearDown();
        qaudio::SetRecordDevicesForTesting(nullptr);
    }
    std::vector<std::string> Messages(LogCapture& log)
    {
        std::vector<std::string> texts;
        for (const CapturedConsoleLine& line : log.Lines())
            texts.push_back(line.text);
        return texts;
    }
    int m_Granted = 0;
};

TEST_F(RecordingTest, SameNamedDevicesAreNumberedAndUnknownNamesRecordFromTheFirst)
{
    // Equal names are told apart by their device index, so the second "Mic" becomes "Mic 1"; the
    // first keeps its plain name.
    EXPECT_EQ(m_Manager->GetRecordDevices(), (std::vector<std::string>{"Mic", "Mic 1", "Mic 2"}));
    EXPECT_EQ(m_Manager->GetRecordDeviceIndex("Mic 2"), 2);
    // Index 0 is also the answer for an unknown name, so a caller can't take it as proof that the
    // name was found.
    EXPECT_EQ(m_Manager->GetRecordDeviceIndex("Headset"), 0);
    int low = 0, high = 0;
    ASSERT_TRUE(m_Manager->GetRecordDeviceCaps(1, &low, &high));
    EXPECT_EQ(low, 8000);
    EXPECT_EQ(high, 48000);
    LogCapture log;
    EXPECT_FALSE(m_Manager->GetRecordDeviceCaps(7, &low, &high));
    ASSERT_FALSE(log.Lines().empty());
    // rfind with position 0 can match at the start alone, so this is a prefix test; the text after
    // the bracket is left open.
    EXPECT_EQ(log.Lines()[0].text.rfind("Failed to get record driver caps. result=37 (", 0), 0u) << log.Lines()[0].text;
}

TEST_F(RecordingTest, WithoutAuthorizationNothingIsListedOrRecordedAndNothingIsSaid)
{
    // The webcam flag replaces the whole value, so no microphone grant is left.
    UserAuthorizationFlags().granted = kUserAuthorizationWebCam;
    LogCapture log;
    EXPECT_TRUE(m_Manager->GetRecordDevices().empty());
    EXPECT_EQ(m_Manager->StartRecording(0, false, 1, 44100), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RecordingTest, BadLengthsAndFrequenciesAreRefusedWithTheirMessages)
{
    struct Case
    {
        int seconds;
        int frequency;
        const char* message;
    };
    // 100000 s at 96000 Hz in 16-bit mono is 19,200,000,000 bytes, which 32 bits would wrap to
    // 2,020,130,816; the last case would wrap to just 2. Both get the length message although
    // their seconds are positive.
    const Case cases[] = {
        {0, 44100, "Length of the recording must be greater than zero (0)"},
        {-5, 44100, "Length of the recording must be greater than zero (0)"},
        {1, 0, "Frequency must be greater than zero (0)"},
        // 2^31 bytes and more (16-bit): refused, never wrapped into a small sound.
        {100000, 96000, "Length of the recording must be greater than zero (0)"},
        {0x7FFFFFFF, 0x7FFFFFFF, "Length of the recording must be greater than zero (0)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(m_Manager->StartRecording(0, false, c.seconds, c.frequency), 0) << c.seconds;
        std::vector<std::string> texts = Messages(log);
        ASSERT_EQ(texts.size(), 1u) << c.seconds;
        EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
    }
}

TEST_F(RecordingTest, TheRecordSoundHoldsSecondsTimesRateTimesSampleBytes)
{
    // 10 s x 44100 samples x 2 bytes = 882000; device 2 below stores one byte a sample, hence
    // 441000.
    qaudio::Sound* sound = m_Manager->CreateRecordSound(0, 10, 44100);
    ASSERT_NE(sound, nullptr);
    unsigned bytes = 0;
    sound->getLength(&bytes, qaudio::TIMEUNIT_PCMBYTES);
    EXPECT_EQ(bytes, 882000u);
    sound->release();
    sound = m_Manager->CreateRecordSound(2, 10, 44100); // an 8-bit device
    ASSERT_NE(sound, nullptr);
    sound->getLength(&bytes, qaudio::TIMEUNIT_PCMBYTES);
    EXPECT_EQ(bytes, 441000u);
    sound->release();
}

TEST_F(RecordingTest, TheMicrophoneClipHoldsTheTone)
{
    int id = m_Manager->StartRecording(m_Manager->GetRecordDeviceIndex("Mic 1"), false, 1, 22050);
    ASSERT_NE(id, 0);
    AudioClip* clip = dynamic_cast<AudioClip*>(PPtrResolve(id));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetObjectName(), "Microphone");
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetSampleCount(), 22050u);
    EXPECT_TRUE(m_Manager->IsRecording(1));
    Render(unsigned(m_Manager->GetOutputSampleRate() / 2)); // half a second: half the clip
    // The position counts the clip's own frames at 22050 Hz, whatever the output rate.
    EXPECT_EQ(m_Manager->GetRecordPosition(1), 11025u);
    std::vector<float> samples(11025);
    ASSERT_EQ(clip->GetData(samples.data(), 11025, 0), qaudio::OK);
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    // A sine of amplitude 0.5 has an RMS of about 0.3536. One period is 22050 / 441 = 50 samples.
    EXPECT_NEAR(std::sqrt(sum / samples.size()), 0.5 / std::sqrt(2.0), 1e-3) << "the tone's RMS";
    // Sample 100 lies exactly two periods in, at a zero crossing, so this checks the phase, which
    // the RMS can't show.
    EXPECT_NEAR(samples[100], 0.5 * std::sin(2 * M_PI * 441.0 * 100 / 22050.0), 1e-4);
    EXPECT_TRUE(m_Manager->EndRecording(1));
    EXPECT_FALSE(m_Manager->IsRecording(1));
    DestroyObjectNoChecks(clip);
}
} // namespace
