// The player over the data builder's demo folder with the WAV writer chosen
// as the device's output: the file holds the tone clip at the level the
// distance model gives for the source's place ahead of the listener, and the
// chime through its low-pass filter, dry while it plays and then the reverb
// zone's delayed tail. Levels are a sine's amplitude read by a Hann-windowed
// transform at its frequency, so that each sound is measured alone; sox's
// own statistics of the file are read beside ours.
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct WavContents
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<float> samples; // interleaved
};

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

bool ReadWav(const std::string& path, WavContents& wav)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        std::string id = bytes.substr(at, 4);
        size_t size = Word(bytes, at + 4);
        size_t body = at + 8;
        if (id == "fmt ")
        {
            uint16_t channels = 0, bits = 0;
            memcpy(&channels, bytes.data() + body + 2, 2);
            memcpy(&bits, bytes.data() + body + 14, 2);
            wav.channels = channels;
            wav.rate = (int)Word(bytes, body + 4);
            wav.bits = bits;
        }
        else if (id == "data")
        {
            size_t end = std::min(bytes.size(), body + size);
            if (wav.bits != 16)
                return false;
            for (size_t i = body; i + 2 <= end; i += 2)
            {
                int16_t value = 0;
                memcpy(&value, bytes.data() + i, 2);
                wav.samples.push_back(value / 32768.0f);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// The amplitude of a sine of `hertz` in one channel over frames [first, last).
float SineAmplitude(const WavContents& wav, int channel, double hertz, size_t first, size_t last)
{
    const double pi = 3.14159265358979323846;
    const size_t count = last > first ? last - first : 0;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t k = 0; k < count; ++k)
    {
        const double weight = 0.5 - 0.5 * std::cos(2.0 * pi * double(k) / double(count - 1));
        const double x = wav.samples[(first + k) * size_t(wav.channels) + size_t(channel)] * weight;
        const double phase = 2.0 * pi * hertz * double(first + k) / wav.rate;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
        weights += weight;
    }
    return weights > 0.0 ? float(2.0 * std::hypot(re, im) / weights) : 0.0f;
}

// One run of the player over the demo Data (engine assembly only: the first
// scene plays on), paced so that it lasts at least two and a half seconds
// (the mix is written in real time), its mix read back; the first frame
// where sound begins.
class AudioPlayerOutput : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TemporaryFolder bundle;
        {
            CleanupAllClasses();
            Object::CleanupRegistry();
            RegisterClassesForDataBuilding();
            DataFolderOptions options;
            options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
            std::string error;
            s_Built = WriteDataFolder(bundle.Path() + "/Data", options, error);
            s_Log = error;
            for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
                SetGlobalManagerSlot(slot, nullptr);
            UnregisterClassesForDataBuilding();
        }
        s_Device = new TemporaryFolder;
        s_WavPath = s_Device->Path() + "/out.wav";
        const std::string logPath = s_Device->Path() + "/player.log";
        const std::string command = "QORTA_AUDIO_OUTPUT='wav:" + s_WavPath + "' QORTA_DEVICE_ROOT='" +
                                    s_Device->Path() + "' LIBGL_ALWAYS_SOFTWARE=1 '" QORTA_PLAYER "' '" +
                                    bundle.Path() + "/Data' -frames 150 -frame-rate 60 > '" + logPath + "' 2>&1";
        s_Status = s_Built ? std::system(command.c_str()) : -1;
        std::ifstream logFile(logPath);
        s_Log += std::string((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        s_Read = ReadWav(s_WavPath, s_Wav);
        // The sounds begin when the first scene has loaded, which a busy
        // machine can delay well past the output's start.
        const size_t frames = s_Wav.channels > 0 ? s_Wav.samples.size() / size_t(s_Wav.channels) : 0;
        const float quiet = DataFolderTone::kPeak / DataFolderTone::kSourceDistance / 4;
        while (s_Onset < frames && std::fabs(s_Wav.samples[s_Onset * size_t(s_Wav.channels)]) < quiet)
            ++s_Onset;
        // The chime's clip may be ready some mixer blocks after the tone's,
        // and the tone's level does not tell where: the chime begins at the
        // middle of the first short window over which the mix's sine at the
        // chime's low frequency reaches half the chime's peak.
        const size_t window = 1024, step = 16;
        s_ChimeOnset = frames;
        for (size_t first = s_Onset > window / 2 ? s_Onset - window / 2 : 0; first + window <= frames; first += step)
            if (SineAmplitude(s_Wav, 0, DataFolderChime::kLow, first, first + window) >= DataFolderChime::kPeak / 2)
            {
                s_ChimeOnset = first + window / 2;
                break;
            }
    }
    static void TearDownTestSuite()
    {
        delete s_Device;
        s_Device = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_Built) << s_Log;
        ASSERT_EQ(s_Status, 0) << s_Log;
        ASSERT_TRUE(s_Read) << s_Log;
        ASSERT_EQ(s_Wav.channels, 2);
        ASSERT_GT(s_Wav.rate, 0);
    }
    static size_t Frames() { return s_Wav.samples.size() / 2; }
    // The frame `seconds` after the chime began.
    static size_t At(double seconds) { return s_ChimeOnset + size_t(seconds * s_Wav.rate); }

    static inline TemporaryFolder* s_Device = nullptr;
    static inline std::string s_WavPath, s_Log;
    static inline bool s_Built = false, s_Read = false;
    static inline int s_Status = -1;
    static inline WavContents s_Wav;
    static inline size_t s_Onset = 0, s_ChimeOnset = 0;
};
} // namespace

TEST_F(AudioPlayerOutput, TheDemoToneIsHeardAtTheDistanceModelsLevel)
{
    ASSERT_GT(Frames(), (size_t)s_Wav.rate / 4) << "a quarter of a second at least";
    // Logarithmic rolloff with minimum distance 1 at the source's distance;
    // straight ahead, the pan law keeps both sides at that level.
    const float expected = DataFolderTone::kPeak / DataFolderTone::kSourceDistance;
    // The steady part: from two blocks after the tone begins (3D settles in
    // the first update) to before the last block.
    const size_t first = s_Onset + 2048;
    const size_t last = Frames() - std::min(Frames(), (size_t)4096);
    ASSERT_LT(first, last) << "the tone began " << s_Onset << " frames into " << Frames() << "\n" << s_Log;
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(SineAmplitude(s_Wav, channel, DataFolderTone::kFrequency, first, last), expected, 0.005f)
            << "channel " << channel;
}

// The chime's low sine passes the 1 kHz low-pass whole and its high one comes
// out more than 20 dB lower; nothing follows its end until the zone's tail
// arrives its delay after the start, and the tail then dies away.
TEST_F(AudioPlayerOutput, TheChimeIsLowPassedAndTheZonesTailFollowsItsDelay)
{
    using C = DataFolderChime;
    ASSERT_LT(s_ChimeOnset, Frames()) << "the chime's low sine never reached half its peak\n" << s_Log;
    ASSERT_GT(Frames(), At(1.3)) << s_Log;
    const size_t played = At(C::kSeconds) - 512;
    const float low = SineAmplitude(s_Wav, 0, C::kLow, s_ChimeOnset + 2048, played);
    const float high = SineAmplitude(s_Wav, 0, C::kHigh, s_ChimeOnset + 2048, played);
    EXPECT_NEAR(low, C::kPeak, 0.01f);
    EXPECT_LT(high, low * 0.1f) << "the high sine " << high;
    EXPECT_LT(SineAmplitude(s_Wav, 0, C::kLow, At(C::kSeconds + 0.02), At(C::kTailDelay - 0.02)), 0.005f)
        << "nothing between the chime and its tail";
    const float tail = SineAmplitude(s_Wav, 0, C::kLow, At(C::kTailDelay + 0.05), At(C::kTailDelay + 0.25));
    EXPECT_GT(tail, 0.05f) << "the zone's tail";
    EXPECT_LT(SineAmplitude(s_Wav, 0, C::kLow, At(C::kTailDelay + 0.7), At(C::kTailDelay + 0.9)), tail / 4)
        << "dying away over its decay time";
}

// sox reads the same mix: its overall RMS level matches ours.
TEST_F(AudioPlayerOutput, SoxReadsTheMixAtOurLevel)
{
    const std::string command = "sox '" + s_WavPath + "' -n stats 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string stats;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        stats.append(buffer, read);
    ASSERT_EQ(pclose(pipe), 0) << "sox (scripts/setup.sh installs it): " << stats;
    const size_t at = stats.find("RMS lev dB");
    ASSERT_NE(at, std::string::npos) << stats;
    const float soxLevel = std::strtof(stats.c_str() + at + std::strlen("RMS lev dB"), nullptr);
    double sum = 0.0;
    for (float sample : s_Wav.samples)
        sum += double(sample) * sample;
    const double ours = 10.0 * std::log10(sum / double(s_Wav.samples.size()));
    EXPECT_NEAR(soxLevel, ours, 0.05) << stats;
}
