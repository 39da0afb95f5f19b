// Test support for the image operations: surfaces of a texture format with
// guard bytes before, after and right of every row (so any stray write
// shows), and a capture of the error log.
#pragma once

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelFormatDesc.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class GuardedImage
{
public:
    static constexpr uint8_t kGuard = 0xCD;
    static constexpr int kGuardBytes = 16;

    GuardedImage(int width, int height, TextureFormat format, int extraRowBytes = 0)
        : GuardedImage(width, height, MakePixelFormatDesc(format), extraRowBytes)
    {
    }
    GuardedImage(int width, int height, const PixelFormatDesc& layout, int extraRowBytes = 0)
        : m_Bytes((size_t)kGuardBytes * 2 + (size_t)height * (width * layout.BytesPerPixel() + extraRowBytes), kGuard)
    {
        m_Surface = PixelSurface{width, height, width * layout.BytesPerPixel() + extraRowBytes, layout,
                                 m_Bytes.data() + kGuardBytes};
        for (int y = 0; y < height; ++y)
            memset(Pixel(0, y), 0, (size_t)width * layout.BytesPerPixel());
    }

    const PixelSurface& Surface() const { return m_Surface; }
    uint8_t* Pixel(int x, int y) const
    {
        return m_Surface.data + (ptrdiff_t)y * m_Surface.rowBytes + (ptrdiff_t)x * m_Surface.layout.BytesPerPixel();
    }
    // The pixel as a little-endian integer of its size (up to 4 bytes).
    uint32_t Get(int x, int y) const
    {
        uint32_t v = 0;
        memcpy(&v, Pixel(x, y), (size_t)m_Surface.layout.BytesPerPixel());
        return v;
    }
    void Set(int x, int y, uint32_t v) { memcpy(Pixel(x, y), &v, (size_t)m_Surface.layout.BytesPerPixel()); }
    void SetRow(int y, const std::vector<uint32_t>& values)
    {
        for (size_t x = 0; x < values.size(); ++x)
            Set((int)x, y, values[x]);
    }
    std::vector<uint32_t> Row(int y) const
    {
        std::vector<uint32_t> row;
        for (int x = 0; x < m_Surface.width; ++x)
            row.push_back(Get(x, y));
        return row;
    }
    // Every byte outside the pixels (before, after and the row padding) is
    // still the guard.
    bool GuardsIntact() const
    {
        const size_t rowPixels = (size_t)m_Surface.width * m_Surface.layout.BytesPerPixel();
        for (size_t i = 0; i < m_Bytes.size(); ++i)
        {
            const ptrdiff_t offset = (ptrdiff_t)i - kGuardBytes;
            const bool inPixels = offset >= 0 && offset < (ptrdiff_t)m_Surface.rowBytes * m_Surface.height &&
                                  (size_t)(offset % m_Surface.rowBytes) < rowPixels;
            if (!inPixels && m_Bytes[i] != kGuard)
                return false;
        }
        return true;
    }
    std::vector<uint8_t> Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    PixelSurface m_Surface;
};

// Collects the log's entries while alive.
class CapturedLog
{
public:
    CapturedLog()
    {
        Entries().clear();
        SetLogEntryHandler([](const char* text, int, const char*, int, int mode, int, int) {
            Entries().push_back(Entry{text, mode});
        });
    }
    ~CapturedLog() { SetLogEntryHandler(nullptr); }

    struct Entry
    {
        std::string text;
        int mode;
    };
    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> entries;
        return entries;
    }
};
