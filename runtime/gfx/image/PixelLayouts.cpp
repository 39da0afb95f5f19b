// Standard layouts, layout equality and the luminance table.
#include "runtime/gfx/image/PixelLayouts.h"

#include <cstring>

bool PixelLayoutsEqual(const PixelFormatDesc& a, const PixelFormatDesc& b)
{
    return a.kind == b.kind && a.rMask == b.rMask && a.gMask == b.gMask && a.bMask == b.bMask && a.aMask == b.aMask;
}

namespace
{
struct StandardLayoutTable
{
    PixelFormatDesc layouts[kStandardLayoutCount];

    StandardLayoutTable()
    {
        const uint32_t kInt = PixelFormatDesc::kIntegerChannels;
        // Luminance keeps its grey in the B mask and, like Alpha8, is not
        // marked as built from masks: the two differ only in which mask is set.
        PixelFormatDesc& luminance = layouts[kLayoutLuminance8];
        luminance = MakeMaskPixelLayout(8, 0, 0, 0xFF, 0, kInt);
        luminance.kind = 8 | kInt | PixelFormatDesc::kAlphaOnly;
        layouts[kLayout332] = MakeMaskPixelLayout(8, 0xE0, 0x1C, 0x03, 0, kInt);
        layouts[kLayout565] = MakeMaskPixelLayout(16, 0xF800, 0x07E0, 0x001F, 0, kInt);
        layouts[kLayout888] = MakeMaskPixelLayout(24, 0xFF0000, 0x00FF00, 0x0000FF, 0, kInt);
        layouts[kLayout1555] = MakeMaskPixelLayout(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kInt);
        layouts[kLayout4444] = MakeMaskPixelLayout(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kInt);
        layouts[kLayout8888] = MakeMaskPixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, kInt);
    }
};

struct LuminanceWeights
{
    uint8_t entries[256][4];

    LuminanceWeights()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Single-precision products, cut toward zero: white weighs 254.
            entries[i][0] = (uint8_t)(float)((float)i * 0.114f);
            entries[i][1] = (uint8_t)(float)((float)i * 0.587f);
            entries[i][2] = (uint8_t)(float)((float)i * 0.299f);
            entries[i][3] = 0;
        }
    }
};
} // namespace

const PixelFormatDesc* StandardLayouts()
{
    static const StandardLayoutTable table;
    return table.layouts;
}

int FindStandardLayout(const PixelFormatDesc& layout)
{
    const PixelFormatDesc* layouts = StandardLayouts();
    for (int i = 0; i < kStandardLayoutCount; ++i)
        if (PixelLayoutsEqual(layouts[i], layout))
            return i;
    return -1;
}

const uint8_t (*LuminanceTable())[4]
{
    static const LuminanceWeights weights;
    return weights.entries;
}
