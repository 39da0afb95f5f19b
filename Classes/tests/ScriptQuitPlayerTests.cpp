// A script's Application.Quit in the player program: the frame it quit in
// is completed, presented and written on every device alike, and the player
// exits cleanly.
#include "Classes/tests/DemoDataPlayerTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The same data and script run once per device. Only the number of written pictures is compared
// between devices, not their pixels.
TEST_F(DemoDataPlayerTest, AScriptsQuitWritesTheSameFramesOnEveryDevice)
{
    struct Device
    {
        const char* name;
        int targetIOSGraphics;
        const char* environment;
        // The device's start-up line; null for a device that prints none.
        const char* created;
    };
    const Device devices[] = {
        {"OpenGL ES 3.0", -1, "", "Creating OpenGL ES 3.0 graphics device\n"},
        {"Metal", 4, "QORTA_METAL=layer", nullptr},
    };
    std::vector<size_t> written;
    for (const Device& device : devices)
    {
        SCOPED_TRACE(device.name);
        DataFolderOptions options;
        options.probeScripts = {"DemoQuitAtFrame"};
        options.targetIOSGraphics = device.targetIOSGraphics;
        WriteDemoData(options);
        // The list grows by one each round, giving frames-0 and then frames-1. Separate folders
        // keep one device's pictures out of the other's count.
        const std::string frames = m_Root / (std::string("frames-") + std::to_string(written.size()));
        std::filesystem::create_directories(frames);
        std::string console;
        // Thirty frames lie well beyond the script's quit at frame 4, so the run can end early
        // only through the quit, and it must still exit with 0.
        EXPECT_EQ(RunPlayer("-frames 30 -write-frames " + QuotedForShell(frames), console, device.environment), 0)
            << console;
        if (device.created != nullptr)
        {
            EXPECT_NE(console.find(device.created), std::string::npos) << console;
        }
        EXPECT_NE(console.find("DemoQuitAtFrame quits at frame 4\n"), std::string::npos) << console;
        // This line would mean that the run reached its frame limit and the quit was ignored.
        EXPECT_EQ(console.find("Ran 30 frames"), std::string::npos) << "the quit ended the run\n" << console;
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(frames))
            count += entry.path().extension() == ".png" ? 1 : 0;
        written.push_back(count);
    }
    ASSERT_EQ(written.size(), 2u);
    // Without a lower bound, two devices that wrote nothing would pass the comparison below.
    EXPECT_GE(written[0], 3u);
    EXPECT_EQ(written[1], written[0]) << "frames written on Metal and on OpenGL ES 3.0";
}
