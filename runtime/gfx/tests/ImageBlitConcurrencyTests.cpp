// Blits on several threads at once, each the first to reach the shared
// standard layouts and luminance table when this suite runs alone.
#include "runtime/gfx/image/ImageBlitting.h"
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/tests/ImageTestSurfaces.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
TEST(ImageBlitConcurrency, ThreadsShareTheTablesFromFirstUse)
{
    const int kThreads = 4;
    // Each thread writes its own element and the main thread reads after the joins, so no lock is
    // needed.
    bool results[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &results] {
            GuardedImage colour(16, 4, kTexFormatRGB565), wide(32, 8, kTexFormatBGRA32);
            GuardedImage grey(16, 4, StandardLayouts()[kLayoutLuminance8]);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 16; ++x)
                    colour.Set(x, y, 0xFFFF);
            bool ok = true;
            for (int round = 0; round < 50; ++round)
            {
                BlitPixels(grey.Surface(), colour.Surface(), kBlitCopy);
                // Alternates between kBlitFiltered and the mode one below it. Adding t makes
                // neighbouring threads start on opposite modes.
                BlitPixels(wide.Surface(), colour.Surface(), kBlitFiltered + (round + t) % 2 - 1);
                // White in RGB565 widens by shifting, with the low bits left at 0: 31 << 3 is 0xF8
                // and 63 << 2 is 0xFC. Alpha is filled with 0xFF. The last pixel of each image is
                // checked.
                ok = ok && grey.Get(15, 3) == Luminance(LuminanceTable(), 0xF8, 0xFC, 0xF8) &&
                     wide.Get(31, 7) == 0xFFF8FCF8;
            }
            results[t] = ok && grey.GuardsIntact() && wide.GuardsIntact();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(results[t]) << "thread " << t;
}
} // namespace
