// Test support: a small image blitter for the pixel views' slots. It copies
// between equal layouts (mode 0), samples nearest (mode 1) and averages 2x2
// bytes per channel (mode 2, equal layouts only), which is all that the
// view, buffer and mip-chain tests need; it records every call.
#pragma once

#include "runtime/gfx/GfxRegistrations.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Puts its static functions into the global blitter slots when constructed and empties the slots
// when destroyed. The slots hold plain function pointers, so each call finds the instance through
// a shared static pointer and adds itself to that instance's list. Blit alone changes pixels; the
// other functions only record. One instance should live at a time, since a second takes over the
// slots and destroying either one empties them.
struct TestImageBlitter
{
    struct Call
    {
        const char* what;
        // A surface refers to its pixels by pointer, so a recorded call does not preserve what
        // they were at the time.
        PixelSurface destination;
        PixelSurface source;
        int mode;
        int x, y;
        uint32_t color, flags;
    };

    TestImageBlitter()
    {
        Active() = this;
        Registered<ImageBlitterSlots>() = ImageBlitterSlots{ &Blit, &BlitAt, &Flip, &Clear };
    }
    ~TestImageBlitter()
    {
        Registered<ImageBlitterSlots>() = {};
        Active() = nullptr;
    }
    TestImageBlitter(const TestImageBlitter&) = delete;
    TestImageBlitter& operator=(const TestImageBlitter&) = delete;

    std::vector<Call> calls;

private:
    static TestImageBlitter*& Active()
    {
        static TestImageBlitter* active = nullptr;
        return active;
    }
    static uint8_t* At(const PixelSurface& s, int x, int y)
    {
        // Widened before multiplying, so large offsets do not overflow an int.
        return s.data + (ptrdiff_t)y * s.rowBytes + (ptrdiff_t)x * s.layout.BytesPerPixel();
    }
    static void Blit(const PixelSurface& d, const PixelSurface& s, int mode)
    {
        Active()->calls.push_back(Call{ "blit", d, s, mode, 0, 0, 0, 0 });
        const int bpp = d.layout.BytesPerPixel();
        // Unequal layouts leave the call recorded but write no pixel, as there is no conversion
        // here.
        if (memcmp(&d.layout, &s.layout, sizeof(PixelFormatDesc)) != 0)
            return;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
            {
                if (mode == 0)
                {
                    // Destination pixels beyond the source keep their old value.
                    if (x < s.width && y < s.height)
                        memcpy(At(d, x, y), At(s, x, y), (size_t)bpp);
                    continue;
                }
                // Scales down to a source pixel: from 4 to 2 wide, x = 1 reads 1 * 4 / 2 = 2.
                const int sx = x * s.width / d.width, sy = y * s.height / d.height;
                if (mode == 1)
                {
                    memcpy(At(d, x, y), At(s, sx, sy), (size_t)bpp);
                    continue;
                }
                // Stops at the last column and row, so a source one pixel wide averages that
                // column with itself.
                const int sx1 = std::min(sx + 1, s.width - 1), sy1 = std::min(sy + 1, s.height - 1);
                // The added 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 = 2.
                for (int b = 0; b < bpp; ++b)
                    At(d, x, y)[b] = (uint8_t)((At(s, sx, sy)[b] + At(s, sx1, sy)[b] + At(s, sx, sy1)[b] +
                                                At(s, sx1, sy1)[b] + 2) / 4);
            }
    }
    static void BlitAt(const PixelSurface& d, int x, int y, const PixelSurface& s)
    {
        Active()->calls.push_back(Call{ "blitAt", d, s, 0, x, y, 0, 0 });
    }
    static void Flip(const PixelSurface& s) { Active()->calls.push_back(Call{ "flip", s, s, 0, 0, 0, 0, 0 }); }
    static void Clear(const PixelSurface& s, uint32_t color, uint32_t flags)
    {
        Active()->calls.push_back(Call{ "clear", s, s, 0, 0, 0, color, flags });
    }
};
