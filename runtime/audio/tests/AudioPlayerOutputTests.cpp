// The player over the data builder's demo folder with the WAV writer chosen
// as the device's output: the file holds the tone clip at the level the
// distance model gives for the source's place ahead of the listener.
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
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
} // namespace

TEST(AudioPlayerOutput, TheDemoToneIsHeardAtTheDistanceModelsLevel)
{
    TemporaryFolder bundle;
    TemporaryFolder device;
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        DataFolderOptions options;
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        std::string error;
        ASSERT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }
    std::string wavPath = device.Path() + "/out.wav";
    std::string logPath = device.Path() + "/player.log";
    std::string command = "QORTA_AUDIO_OUTPUT='wav:" + wavPath + "' QORTA_DEVICE_ROOT='" + device.Path() +
                          "' LIBGL_ALWAYS_SOFTWARE=1 '" QORTA_PLAYER "' '" + bundle.Path() + "/Data' -frames 600 > '" +
                          logPath + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream logFile(logPath);
    std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << log;

    WavContents wav;
    ASSERT_TRUE(ReadWav(wavPath, wav)) << log;
    EXPECT_EQ(wav.channels, 2);
    EXPECT_GT(wav.rate, 0);
    size_t frames = wav.samples.size() / 2;
    ASSERT_GT(frames, (size_t)wav.rate / 4) << "a quarter of a second at least";
    // Logarithmic rolloff with minimum distance 1 at the source's distance;
    // straight ahead, the pan law keeps both sides at that level.
    const float expected = DataFolderTone::kPeak / DataFolderTone::kSourceDistance;
    // The steady part: from two blocks after the tone begins (3D
    // settles in the first update) to before the last block. The tone begins
    // when the first scene has loaded, which a busy machine can delay well
    // past the output's start, so the window is found rather than fixed.
    size_t onset = 0;
    while (onset < frames && std::fabs(wav.samples[onset * 2]) < expected / 4 &&
           std::fabs(wav.samples[onset * 2 + 1]) < expected / 4)
        ++onset;
    size_t first = onset + 2048;
    size_t last = frames - std::min(frames, (size_t)4096);
    ASSERT_LT(first, last) << "the tone began " << onset << " frames into " << frames << "\n" << log;
    float peaks[2] = {0.0f, 0.0f};
    for (size_t frame = first; frame < last; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            peaks[channel] = std::max(peaks[channel], std::fabs(wav.samples[frame * 2 + channel]));
    EXPECT_NEAR(peaks[0], expected, 0.005f) << log;
    EXPECT_NEAR(peaks[1], expected, 0.005f);
}
