// Block handling, the range check and resource-image addressing of the read cursor.
#include "runtime/transfer/StreamReadCursor.h"

#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cstdint>

static const char kOutOfBoundsFormat[] =
    "The file '%s' is corrupted! Remove it and launch qorta again!\n[Position out of bounds! %zu %s %zu]";

static size_t SaturatingAdd(size_t a, size_t b)
{
    return b > SIZE_MAX - a ? SIZE_MAX : a + b;
}

StreamReadCursor::StreamReadCursor()
    : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_Reader(nullptr), m_BlockIndex(-1),
      m_BlockSize(0), m_BlockStart(0), m_RangeStart(0), m_RangeEnd(0), m_PastEnd(false), m_ActiveImage(-1),
      m_Images{ nullptr, nullptr, nullptr }
{
}

StreamReadCursor::~StreamReadCursor()
{
    ReleaseCurrentBlock(Position());
}

void StreamReadCursor::Begin(CacheReaderBase& reader, size_t start, size_t length)
{
    ReleaseCurrentBlock(start);
    m_Reader = &reader;
    m_BlockSize = reader.BlockSize();
    m_RangeStart = start;
    m_RangeEnd = SaturatingAdd(start, length);
    m_PastEnd = false;
    SeekTo(start);
}

size_t StreamReadCursor::EndReading()
{
    size_t position = Position();
    ReleaseCurrentBlock(position);
    return position;
}

void StreamReadCursor::ReleaseCurrentBlock(size_t position)
{
    if (m_BlockIndex >= 0 && m_Reader != nullptr)
        m_Reader->ReleaseBlock((size_t)m_BlockIndex);
    m_BlockIndex = -1;
    m_BlockStart = position;
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
}

void StreamReadCursor::AcquireBlockOf(size_t position)
{
    if (m_Reader == nullptr || m_BlockSize == 0)
    {
        ReleaseCurrentBlock(position);
        return;
    }
    size_t index = position / m_BlockSize;
    if ((ptrdiff_t)index != m_BlockIndex)
    {
        ReleaseCurrentBlock(position);
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        m_Reader->AcquireBlock(index, &begin, &end);
        if (begin == nullptr)
        {
            // A block past the end of the source: nothing to hold.
            m_Reader->ReleaseBlock(index);
            return;
        }
        m_BlockIndex = (ptrdiff_t)index;
        m_BlockStart = index * m_BlockSize;
        m_BlockBegin = begin;
        // Every block, not only the first, ends at the range end, so that no
        // inline read can take bytes of the next object.
        size_t valid = end > begin ? (size_t)(end - begin) : 0;
        if (m_RangeEnd < m_BlockStart + valid)
            valid = m_RangeEnd > m_BlockStart ? m_RangeEnd - m_BlockStart : 0;
        m_BlockEnd = begin + valid;
    }
    size_t offset = position - m_BlockStart;
    if (offset > (size_t)(m_BlockEnd - m_BlockBegin))
    {
        // Beyond the valid bytes of the block: keep only the position.
        ReleaseCurrentBlock(position);
        return;
    }
    m_Current = m_BlockBegin + offset;
}

void StreamReadCursor::SeekTo(size_t position)
{
    if (!CheckRange(position, 0))
        return;
    AcquireBlockOf(position);
}

void StreamReadCursor::ReadSlow(void* buffer, size_t n)
{
    if (n == 0)
        return;
    uint8_t* target = static_cast<uint8_t*>(buffer);
    size_t position = Position();
    if (!CheckRange(position, n))
    {
        memset(target, 0, n);
        return;
    }
    size_t done = 0;
    while (done < n)
    {
        AcquireBlockOf(position + done);
        ptrdiff_t available = m_BlockEnd - m_Current;
        if (m_BlockIndex < 0 || available <= 0)
        {
            // The reader holds fewer bytes than its length claims.
            memset(target + done, 0, n - done);
            ReleaseCurrentBlock(position + n);
            return;
        }
        size_t take = std::min((size_t)available, n - done);
        memcpy(target + done, m_Current, take);
        m_Current += take;
        done += take;
    }
}

// Compared unsigned: a count above PTRDIFF_MAX would otherwise pass as a
// negative distance and move the cursor backwards past the range check.
size_t StreamReadCursor::HeldBytes() const
{
    return m_Current < m_BlockEnd ? (size_t)(m_BlockEnd - m_Current) : 0;
}

void StreamReadCursor::ReadBytes(void* buffer, size_t n)
{
    if (n == 0)
        return;
    if (n <= HeldBytes())
    {
        memcpy(buffer, m_Current, n);
        m_Current += n;
        return;
    }
    uint8_t* target = static_cast<uint8_t*>(buffer);
    size_t position = Position();
    if (!CheckRange(position, n) || m_BlockSize == 0)
    {
        memset(target, 0, n);
        return;
    }

    size_t remaining = n;
    size_t offsetInBlock = position % m_BlockSize;
    if (offsetInBlock != 0)
    {
        size_t part = std::min(remaining, m_BlockSize - offsetInBlock);
        ReadSlow(target, part);
        target += part;
        position += part;
        remaining -= part;
    }

    // Whole blocks bypass the block cache.
    size_t readable = std::min(m_Reader->Length(), position + remaining) - position;
    size_t whole = readable / m_BlockSize * m_BlockSize;
    if (whole > 0)
    {
        ReleaseCurrentBlock(position + whole);
        m_Reader->ReadAt(target, position, whole);
        target += whole;
        remaining -= whole;
    }

    while (remaining > 0)
    {
        size_t part = std::min(remaining, m_BlockSize);
        ReadSlow(target, part);
        target += part;
        remaining -= part;
    }
}

void StreamReadCursor::SkipBytes(size_t n)
{
    if (n <= HeldBytes())
        m_Current += n;
    else
        SeekTo(SaturatingAdd(Position(), n));
}

void StreamReadCursor::AlignTo4()
{
    // Blocks start at multiples of the block size, itself a multiple of 4,
    // so aligning inside the block aligns the absolute position.
    if (m_PastEnd)
        return;
    size_t offset = (size_t)(m_Current - m_BlockBegin);
    size_t aligned = (offset + 3) & ~(size_t)3;
    if (m_BlockIndex < 0)
        m_BlockStart = (m_BlockStart + 3) & ~(size_t)3;
    else if (aligned > (size_t)(m_BlockEnd - m_BlockBegin))
        ReleaseCurrentBlock(m_BlockStart + aligned);
    else
        m_Current = m_BlockBegin + aligned;
}

void StreamReadCursor::ReportOutOfBounds(size_t end, const char* relation, size_t bound)
{
    LogStringFormat(kLogModeCorruptedFile, 0, kOutOfBoundsFormat, m_Reader != nullptr ? m_Reader->PathName() : "",
                    end, relation, bound);
    MarkPastEnd();
}

void StreamReadCursor::MarkPastEnd()
{
    m_PastEnd = true;
    // Inline reads must not go on taking bytes of the held block either.
    if (m_Current < m_BlockEnd)
        m_BlockEnd = m_Current;
}

bool StreamReadCursor::CheckRange(size_t position, size_t n)
{
    if (m_PastEnd)
        return false;
    size_t end = SaturatingAdd(position, n);
    size_t length = m_Reader != nullptr ? m_Reader->Length() : 0;
    // One overrun is one report, against the nearer of the two ends (a range
    // that ends where the reader ends would otherwise report it twice).
    size_t limit = std::min(length, m_RangeEnd);
    if (end > limit)
        ReportOutOfBounds(end, ">", limit);
    if (position < m_RangeStart)
        ReportOutOfBounds(end, "<", m_RangeStart);
    return !m_PastEnd;
}

size_t StreamReadCursor::RemainingBytes() const
{
    size_t position = Position();
    size_t end = std::min(m_RangeEnd, m_Reader != nullptr ? m_Reader->Length() : 0);
    return m_PastEnd || position >= end ? 0 : end - position;
}

void StreamReadCursor::SetResourceImages(ResourceImage* gpuImage, ResourceImage* image, ResourceImage* streamedImage)
{
    m_Images[kGPUResourceImage] = gpuImage;
    m_Images[kResourceImage] = image;
    m_Images[kStreamedResourceImage] = streamedImage;
}

uint8_t* StreamReadCursor::ResourceImageAddress(size_t offset, size_t size)
{
    ResourceImage* image = m_ActiveImage >= 0 ? m_Images[m_ActiveImage] : nullptr;
    if (image == nullptr || image->Data() == nullptr)
    {
        TempString message("Resource image for '");
        message += m_Reader != nullptr ? m_Reader->PathName() : "";
        message += "' couldn't be loaded!";
        LogString(kLogModeError, message.c_str());
        return nullptr;
    }
    if (offset > image->Size() || size > image->Size() - offset)
    {
        LogStringFormat(kLogModeCorruptedFile, 0, kOutOfBoundsFormat, image->Path().c_str(), SaturatingAdd(offset, size),
                        ">", image->Size());
        MarkPastEnd();
        return nullptr;
    }
    return image->Data() + offset;
}

StreamedResource StreamReadCursor::StreamedResourceInfo(uint32_t firstValue, uint32_t secondValue) const
{
    ResourceImage* image = m_ActiveImage >= 0 ? m_Images[m_ActiveImage] : nullptr;
    StreamedResource record{ firstValue, secondValue, EngineString() };
    if (image != nullptr)
        record.path = image->Path();
    return record;
}
