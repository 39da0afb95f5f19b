// The read cursor of the binary read pass: holds one block of a reader at a
// time, moves small values inline, guards one object's byte range (a read
// outside it is reported as file corruption and yields zeros) and carries the
// resource images of the file being read.
#pragma once

#include "runtime/transfer/CacheReaderBase.h"
#include "runtime/transfer/ResourceImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class StreamReadCursor
{
public:
    StreamReadCursor();
    ~StreamReadCursor();
    StreamReadCursor(const StreamReadCursor&) = delete;
    StreamReadCursor& operator=(const StreamReadCursor&) = delete;

    // Reads of this cursor are confined to [start, start + length) of the reader.
    void Begin(CacheReaderBase& reader, size_t start, size_t length);
    // Returns the absolute position reached and lets go of the block.
    size_t EndReading();

    void SeekTo(size_t position);
    size_t Position() const { return m_BlockStart + (size_t)(m_Current - m_BlockBegin); }

    // A value of up to a few bytes: inline inside the block, else the slow path.
    template<class T>
    void Read(T& value)
    {
        if (m_BlockEnd - m_Current >= (ptrdiff_t)sizeof(T))
        {
            memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    void ReadBytes(void* buffer, size_t n);
    void ReadSlow(void* buffer, size_t n);
    void SkipBytes(size_t n);
    void AlignTo4();

    // Reports [position, position + n) when it leaves the reader or the range
    // (an overrun once, against the nearer end); false once the past-end mark is set.
    bool CheckRange(size_t position, size_t n);
    bool IsPastEnd() const { return m_PastEnd; }
    size_t RangeStart() const { return m_RangeStart; }
    size_t RangeEnd() const { return m_RangeEnd; }
    // Bytes left before the range end (0 once past it).
    size_t RemainingBytes() const;
    CacheReaderBase* Reader() const { return m_Reader; }

    // Resource images of the file being read (not owned; null where the file has none).
    void SetResourceImages(ResourceImage* gpuImage, ResourceImage* image, ResourceImage* streamedImage);
    // The next array read takes (count, offset) from the stream and its
    // elements from this image.
    void SelectResourceImage(ResourceImageKind kind) { m_ActiveImage = kind; }
    void ClearActiveResourceImage() { m_ActiveImage = -1; }
    bool HasActiveResourceImage() const { return m_ActiveImage >= 0; }
    // Address of [offset, offset + size) in the active image; null (with a
    // message) when the image is missing or the range leaves it.
    uint8_t* ResourceImageAddress(size_t offset, size_t size);
    StreamedResource StreamedResourceInfo(uint32_t firstValue, uint32_t secondValue) const;

private:
    void AcquireBlockOf(size_t position);
    void ReleaseCurrentBlock(size_t position);
    void ReportOutOfBounds(size_t end, const char* relation, size_t bound);
    void MarkPastEnd();
    size_t HeldBytes() const;

    const uint8_t* m_Current;
    const uint8_t* m_BlockBegin;
    const uint8_t* m_BlockEnd;
    CacheReaderBase* m_Reader;
    ptrdiff_t m_BlockIndex;
    size_t m_BlockSize;
    // Absolute position of m_BlockBegin (the cursor's position when no block is held).
    size_t m_BlockStart;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    bool m_PastEnd;
    int m_ActiveImage;
    ResourceImage* m_Images[kResourceImageKindCount];
};
