// Setup of the converter context: the row function and the shifts and masks
// it reads.
#include "runtime/gfx/image/PixelBlitter.h"

#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/image/PixelRowFunctions.h"

#include <cstring>

namespace
{
int TopBit(uint32_t mask) { return 31 - __builtin_clz(mask); }

bool IsSingleChannel(const PixelFormatDesc& layout) { return (layout.kind & PixelFormatDesc::kAlphaOnly) != 0; }

uint32_t BitsPerPixel(const PixelFormatDesc& layout) { return layout.kind & 0xFFFF; }

// The shifts that bring a field's top bit to bit 7, for filtered scaling:
// the byte is ((pixel >> right) << left) & 0xFF, and the field is written
// back as ((byte >> left) << right) & mask.
ChannelTransfer ByteTransfer(uint32_t mask)
{
    ChannelTransfer t{0, 0, 0};
    if (mask == 0)
        return t;
    const int top = TopBit(mask);
    if (7 - top >= 1)
        t.left = (uint32_t)(7 - top);
    else
        t.right = (uint32_t)(top - 7);
    t.mask = mask & ((0xFFu >> t.left) << t.right);
    return t;
}

// An 8-bit grey placed with its bit 7 on the top bit of the luminance field.
ChannelTransfer LuminanceFieldTransfer(uint32_t luminanceMask)
{
    ChannelTransfer t{0, 0, 0};
    if (luminanceMask == 0)
        return t;
    const int k = TopBit(luminanceMask) + 1;
    if (k > 8)
        t.left = (uint32_t)(k - 8);
    else
        t.right = (uint32_t)(8 - k);
    t.mask = luminanceMask & ((0xFFu >> t.right) << t.left);
    return t;
}

void SetupConversion(PixelBlitter& blitter, const PixelFormatDesc& destination, const PixelFormatDesc& source)
{
    // A single-channel source shows its one channel as R, G and B alike; an
    // alpha-only source has none, so its colour reads as black.
    const bool singleSource = IsSingleChannel(source);
    const uint32_t sourceR = singleSource ? source.bMask : source.rMask;
    const uint32_t sourceG = singleSource ? source.bMask : source.gMask;
    const uint32_t sourceB = source.bMask;
    if (IsSingleChannel(destination))
    {
        blitter.r = MakeChannelTransfer(sourceR, 0xFF);
        blitter.g = MakeChannelTransfer(sourceG, 0xFF);
        blitter.b = MakeChannelTransfer(sourceB, 0xFF);
        blitter.luminance = LuminanceFieldTransfer(destination.bMask);
    }
    else
    {
        blitter.r = MakeChannelTransfer(sourceR, destination.rMask);
        blitter.g = MakeChannelTransfer(sourceG, destination.gMask);
        blitter.b = MakeChannelTransfer(sourceB, destination.bMask);
    }
    blitter.a = MakeChannelTransfer(source.aMask, destination.aMask);
    blitter.fill = source.aMask == 0 ? destination.aMask : 0;
}
} // namespace

ChannelTransfer MakeChannelTransfer(uint32_t sourceMask, uint32_t destinationMask)
{
    ChannelTransfer t{0, 0, 0};
    if (sourceMask == 0 || destinationMask == 0)
        return t;
    const int d = TopBit(destinationMask) - TopBit(sourceMask);
    if (d >= 1)
        t.left = (uint32_t)d;
    else
        t.right = (uint32_t)-d;
    t.mask = destinationMask & ((sourceMask >> t.right) << t.left);
    return t;
}

void PixelBlitter::Setup(PixelBlitter& blitter, const PixelFormatDesc& destination, const PixelFormatDesc& source,
                         int kind)
{
    memset(&blitter, 0, sizeof(blitter));
    blitter.destination = destination;
    blitter.source = source;
    blitter.kind = kind;
    if (BitsPerPixel(destination) > 32 || BitsPerPixel(source) > 32)
        return;
    const int destinationBytes = destination.BytesPerPixel(), sourceBytes = source.BytesPerPixel();
    switch (kind)
    {
    case kNearestCopy: blitter.row = NearestCopyRowFunction(destinationBytes); break;
    case kConvert:
    case kConvertNearest:
    {
        const bool nearest = kind == kConvertNearest;
        blitter.row = FastConvertRowFunction(FindStandardLayout(source), FindStandardLayout(destination), nearest);
        // The generic fields are filled even for a fast converter, which
        // ignores them: a context reads the same whichever converter runs.
        SetupConversion(blitter, destination, source);
        if (blitter.row == nullptr)
            blitter.row =
                GenericConvertRowFunction(sourceBytes, destinationBytes, IsSingleChannel(destination), nearest);
        break;
    }
    case kFiltered:
    {
        const bool single = IsSingleChannel(destination);
        if (single)
            blitter.luminance = ByteTransfer(destination.bMask);
        else
        {
            blitter.r = ByteTransfer(destination.rMask);
            blitter.g = ByteTransfer(destination.gMask);
            blitter.b = ByteTransfer(destination.bMask);
        }
        blitter.a = ByteTransfer(destination.aMask);
        blitter.row = FastFilterRowFunction(FindStandardLayout(destination));
        if (blitter.row == nullptr)
            blitter.row = GenericFilterRowFunction(destinationBytes, single);
        break;
    }
    default: break;
    }
}
