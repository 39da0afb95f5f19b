// Owning pixel buffers.
#include "runtime/gfx/PixelBuffer.h"

#include "runtime/core/memory/MemoryManager.h"

namespace
{
const int kPixelBufferAlignment = 16;
} // namespace

// The spare pixel behind the last row lets converters read a whole word at
// the end of a row.
size_t PixelBuffer::StorageSize(int height, int rowBytes)
{
    return (size_t)height * (size_t)rowBytes + (size_t)kMaxBytesPerPixel;
}

uint8_t* PixelBuffer::AllocateFor(int width, int height, TextureFormat format)
{
    if (width < 1 || height < 1 || !PixelBufferView::IsViewFormat(format))
        return nullptr;
    // A row too long for the int row pitch cannot be addressed by a view.
    if ((int64_t)width * BytesPerPixelForFormat(format) > INT32_MAX)
        return nullptr;
    const size_t size = StorageSize(height, TextureRowBytes(width, format));
    return static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemNewDelete, size, kPixelBufferAlignment));
}

PixelBuffer::PixelBuffer(int width, int height, TextureFormat format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(TextureRowBytes(width, format))
{
    m_Data = AllocateFor(width, height, format);
}

PixelBuffer::~PixelBuffer()
{
    if (m_Data != nullptr)
        QORTA_FREE(kMemNewDelete, m_Data);
}

PixelBufferView PixelBuffer::View() const
{
    PixelBufferView view;
    return PixelBufferView::Set(view, m_Width, m_Height, m_RowBytes, m_Format, m_Data);
}

void PixelBuffer::Reshape(int width, int height, TextureFormat format, bool exact)
{
    // Sizes in 64 bits: a product that wrapped would keep a block too small.
    const int64_t oldSize = (int64_t)m_Height * m_RowBytes + BytesPerPixelForFormat(m_Format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = TextureRowBytes(width, format);
    const int64_t newSize = (int64_t)m_Height * m_RowBytes + BytesPerPixelForFormat(m_Format);
    const bool keep = exact ? oldSize == newSize : oldSize >= newSize;
    // A buffer without storage has nothing to keep, whatever its old shape says.
    if (keep && m_Data != nullptr)
        return;
    if (m_Data != nullptr)
        QORTA_FREE(kMemNewDelete, m_Data);
    m_Data = AllocateFor(width, height, format);
}

void PixelBuffer::ConvertFrom(const PixelBufferView& source, int width, int height, TextureFormat format, int mode)
{
    uint8_t* block = AllocateFor(width, height, format);
    const int rowBytes = TextureRowBytes(width, format);
    PixelBufferView destination;
    PixelBufferView::Set(destination, width, height, rowBytes, format, block);
    // The source may be this buffer: its old block is read before it is freed.
    PixelBufferView::BlitInto(destination, source, mode);
    if (m_Data != nullptr)
        QORTA_FREE(kMemNewDelete, m_Data);
    m_Data = block;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
}

void PixelBuffer::Convert(int width, int height, TextureFormat format, int mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ConvertFrom(View(), width, height, format, mode);
}
