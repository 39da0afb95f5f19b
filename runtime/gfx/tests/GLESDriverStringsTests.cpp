// The arithmetic of vendor detection that needs no driver: the driver version
// cut from the version text, and graphics memory from physical memory.
#include "runtime/gfx/gles/GLESCaps.h"

#include <gtest/gtest.h>

namespace
{
TEST(GLESDriverStringsTest, DriverVersionFollowsTheVersionNumber)
{
    struct Case
    {
        const char* versionText;
        const char* driverVersion;
    } const cases[] = {
        {"OpenGL ES 2.0 build7", "build7"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0", "n/a"},                 // no blank after the number
        {"OpenGL ESx 2.0 build7", "build7"},      // only two letters of the second word count
        {"OpenGL ESx 2.0", "n/a"},
        {"OpenGLES 2.0 build7", "n/a"},           // the first blank ends "OpenGLES"; "2.0" is not "ES"
        {"OpenGL ES v2.0 build7", "n/a"},         // the third word must start with a digit
        {"WebGL ES 2.0 build7", "n/a"},
        {"<unknown>", "n/a"},
        {"", "n/a"},
        {"OpenGL ES 2.0 ", ""},                    // a blank and nothing after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.driverVersion, DriverVersionFromVersionText(c.versionText)) << c.versionText;
}

TEST(GLESDriverStringsTest, GraphicsMemoryIsAQuarterOfMemoryRoundedUpToAPowerOfTwo)
{
    struct Case
    {
        int systemMemoryMB;
        float graphicsMB;
    } const cases[] = {{512, 128.0f}, {1024, 256.0f}, {1000, 256.0f}, {513, 256.0f},
                       {1, 0.0f},     {0, 0.0f},      {3, 1.0f},      {4096, 1024.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.graphicsMB, GraphicsMemoryFromSystemMemory(c.systemMemoryMB)) << c.systemMemoryMB;
}
} // namespace
