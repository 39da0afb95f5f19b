// The row functions that PixelBlitter::Setup chooses from, kept inside the
// image folder: each is a template instance fixed to its pixel sizes (and,
// for the fast ones, its layouts), so no loop tests a size.
#pragma once

#include "runtime/gfx/image/PixelBlitter.h"

#include <cstdint>
#include <cstring>

// Pixels are read as little-endian integers of their size.
template <int Bytes> inline uint32_t LoadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 1)
        return *p;
    else if constexpr (Bytes == 2)
    {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (Bytes == 3)
        return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    else
    {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes> inline void StorePixel(uint8_t* p, uint32_t v)
{
    if constexpr (Bytes == 1)
        *p = (uint8_t)v;
    else if constexpr (Bytes == 2)
    {
        const uint16_t h = (uint16_t)v;
        memcpy(p, &h, 2);
    }
    else if constexpr (Bytes == 3)
    {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
    }
    else
        memcpy(p, &v, 4);
}

// Same layout, nearest sampling; bytes 1-4.
BlitRowFunction NearestCopyRowFunction(int bytesPerPixel);
// A dedicated converter for two different colour standard layouts
// (StandardLayout indices), or none.
BlitRowFunction FastConvertRowFunction(int sourceLayout, int destinationLayout, bool nearest);
// The mask-driven converter by pixel sizes (1-4 each); the luminance
// flavour writes single-channel destinations.
BlitRowFunction GenericConvertRowFunction(int sourceBytes, int destinationBytes, bool luminance, bool nearest);
// The filtered scaler of a standard layout that has one, or none.
BlitRowFunction FastFilterRowFunction(int layout);
// The mask-driven filtered scaler by pixel size (1-4).
BlitRowFunction GenericFilterRowFunction(int bytesPerPixel, bool singleChannel);
