// The slow paths of the stream queue: wrapping, waiting for room or data,
// publishing positions, growing, and chunked transfers of large blocks.
#include "runtime/jobs/StreamQueue.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/device/DeviceInfo.h"

namespace
{
// The synchronization objects; the buffer has the label given to Create.
const MemoryLabel kStreamQueueLabel = kMemUtility;
const int kBufferAlignment = 16;
const int32_t kChunkMarker = 1234;
const int kChunkValueAlignment = 4;
}

void StreamQueue::PositionRecord::Clear()
{
    position = 0;
    limit = 0;
    lap = 0;
    publishedPosition.store(0);
    publishedLap.store(0);
}

StreamQueue::StreamQueue() {}

StreamQueue::~StreamQueue()
{
    Destroy();
}

void StreamQueue::Create(int mode, int size, MemoryLabel label)
{
    Destroy();
    m_Mode = mode;
    m_Label = label;
    m_Size = size > 0 ? size : 0;
    if (m_Size != 0)
    {
        m_Buffer = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(m_Label, m_Size, kBufferAlignment));
        if (m_Buffer == nullptr)
            m_Size = 0; // reported by the allocator
    }
    ResetPositions();
    if (mode == kModeThreaded)
    {
        m_Mutex = QORTA_NEW(Mutex, kStreamQueueLabel)();
        m_WriterSemaphore = QORTA_NEW(Semaphore, kStreamQueueLabel)();
        m_ReaderSemaphore = QORTA_NEW(Semaphore, kStreamQueueLabel)();
    }
}

void StreamQueue::Destroy()
{
    // Synchronization objects exist in the threaded mode even over an empty buffer.
    QORTA_DELETE(m_Mutex, kStreamQueueLabel);
    QORTA_DELETE(m_WriterSemaphore, kStreamQueueLabel);
    QORTA_DELETE(m_ReaderSemaphore, kStreamQueueLabel);
    m_Mutex = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        LabelFree(m_Buffer, m_Label);
    m_Buffer = nullptr;
    m_Reader.Clear();
    m_Writer.Clear();
    m_Mode = kModeReadOnly;
    m_Size = 0;
    m_GrowSize = 8192;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderWaitTime = 0.0;
    m_WriterWaitTime = 0.0;
}

void StreamQueue::ResetOverBuffer(const void* data, int size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_Size = data != nullptr && size > 0 ? size : 0;
    m_Reader.limit = m_Size;
}

void StreamQueue::ResetPositions()
{
    m_Reader.Clear();
    m_Writer.Clear();
    m_Writer.limit = m_Size;
}

bool StreamQueue::FitsInBuffer(int start, int end) const
{
    // Such an access would wait forever for room that can never exist.
    if (end - start <= m_Size)
        return true;
    LogStringFormat(kLogModeError, 0, "StreamQueue: an access of %d bytes does not fit in the %d-byte buffer",
                    end - start, m_Size);
    return false;
}

int StreamQueue::LimitAgainst(const PositionRecord& own, const PositionRecord& other, bool ownIsWriter) const
{
    int otherLap = other.publishedLap.load();
    int otherPosition = other.publishedPosition.load();
    if (otherLap == own.lap)
        return ownIsWriter ? m_Size : otherPosition;
    if (ownIsWriter ? own.lap == otherLap + 1 : otherLap == own.lap + 1)
        return ownIsWriter ? otherPosition : m_Size;
    return 0;
}

bool StreamQueue::MakeRoomForWrite(int& start, int& end)
{
    if (m_Mode == kModeGrowable)
    {
        int64_t access = (int64_t)end - start;
        int64_t newSize = m_Size + (access > m_GrowSize ? access : m_GrowSize);
        // An aligned start can lie past the old size; the access must still fit.
        if (newSize < end)
            newSize = end;
        void* grown = newSize <= INT32_MAX ? LabelRealloc(m_Buffer, (size_t)newSize, kBufferAlignment, m_Label, 0,
                                                          __FILE__, __LINE__)
                                           : nullptr;
        if (grown == nullptr)
        {
            // The recording so far stays as it was; only this access is refused.
            LogStringFormat(kLogModeError, 0, "StreamQueue: could not grow the %d-byte buffer to %lld bytes", m_Size,
                            (long long)newSize);
            return false;
        }
        m_Buffer = static_cast<uint8_t*>(grown);
        m_Size = (int)newSize;
        m_Writer.limit = m_Size;
        return true;
    }
    if (m_Mode != kModeThreaded)
    {
        LogString(kLogModeError, "StreamQueue: cannot write to a read-only queue");
        return false;
    }
    if (!FitsInBuffer(start, end))
        return false;

    // The room may only come free once the reader has read what this command
    // wrote so far, so that must be visible before we wait for it.
    if (m_Writer.publishedPosition.load() != m_Writer.position || m_Writer.publishedLap.load() != m_Writer.lap)
        PublishWritePosition();

    SynchronizeAccess(true, start, end);
    return true;
}

bool StreamQueue::WaitForData(int& start, int& end)
{
    if (m_Mode != kModeThreaded)
    {
        // Nothing more will arrive: the recording ends at the writer's position.
        int available = m_Mode == kModeGrowable ? m_Writer.position : m_Size;
        if (end <= available)
        {
            m_Reader.limit = available;
            return true;
        }
        LogString(kLogModeError, "StreamQueue: read past the end of the data");
        return false;
    }
    if (!FitsInBuffer(start, end))
        return false;

    SynchronizeAccess(false, start, end);
    return true;
}

void StreamQueue::SynchronizeAccess(bool writer, int& start, int& end)
{
    PositionRecord& own = writer ? m_Writer : m_Reader;
    PositionRecord& other = writer ? m_Reader : m_Writer;
    std::atomic<int32_t>& ownWaiting = writer ? m_WriterWaiting : m_ReaderWaiting;
    std::atomic<int32_t>& otherWaiting = writer ? m_ReaderWaiting : m_WriterWaiting;
    Semaphore* ownSemaphore = writer ? m_WriterSemaphore : m_ReaderSemaphore;
    Semaphore* otherSemaphore = writer ? m_ReaderSemaphore : m_WriterSemaphore;

    m_Mutex->Lock();
    bool wrapped = end > m_Size;
    if (wrapped)
    {
        // Both sides wrap at this same access; the tail is left unused rather
        // than split across the end.
        end -= start;
        start = 0;
        own.position = 0;
        ++own.lap;
        if (!writer)
        {
            // So the old lap is fully read. Saying so at once lets a writer whose
            // wrapped access reaches past our last published position go on;
            // otherwise both sides would wait.
            own.publishedPosition.store(0);
            own.publishedLap.store(own.lap);
        }
    }
    for (;;)
    {
        int seenPosition = other.publishedPosition.load();
        int seenLap = other.publishedLap.load();
        own.limit = LimitAgainst(own, other, writer);
        if (own.limit >= end)
            break;
        ownWaiting.fetch_add(1);
        m_Mutex->Unlock();
        // A publish between our look and our announcement found nobody waiting.
        if (other.publishedPosition.load() != seenPosition || other.publishedLap.load() != seenLap)
            Wake(ownWaiting, ownSemaphore);
        Wake(otherWaiting, otherSemaphore);
        WaitOn(ownSemaphore, writer ? m_WriterWaitTime : m_ReaderWaitTime);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    if (wrapped && !writer)
        Wake(otherWaiting, otherSemaphore);
}

// Every store here is a full barrier: the bytes written (or read) before it
// are visible first, and the wake that follows cannot miss a side that just
// announced its wait.
void StreamQueue::Publish(PositionRecord& record)
{
    if (record.publishedLap.load() == record.lap)
    {
        record.publishedPosition.store(record.position);
    }
    else
    {
        // The other side must never see the new lap with the old lap's position.
        m_Mutex->Lock();
        record.publishedPosition.store(record.position);
        record.publishedLap.store(record.lap);
        m_Mutex->Unlock();
    }
}

void StreamQueue::PublishWritePosition()
{
    if (m_Mode != kModeThreaded)
        return;
    Publish(m_Writer);
    Wake(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamQueue::PublishReadPosition()
{
    if (m_Mode != kModeThreaded)
        return;
    Publish(m_Reader);
    Wake(m_WriterWaiting, m_WriterSemaphore);
}

void StreamQueue::Wake(std::atomic<int32_t>& waiting, Semaphore* semaphore)
{
    int32_t expected = 1;
    if (waiting.compare_exchange_strong(expected, 0))
        semaphore->Signal();
}

void StreamQueue::WaitOn(Semaphore* semaphore, double& waitTime)
{
    double begin = MonotonicSeconds();
    semaphore->WaitForSignal();
    waitTime += MonotonicSeconds() - begin;
}

bool StreamQueue::ChunkedTransferIsValid(const void* data, bool dataRequired, int length, int alignment,
                                         int chunkSize) const
{
    bool valid = length >= 0 && (length == 0 || (chunkSize > 0 && (data != nullptr || !dataRequired)));
    if (valid && length > 0 && m_Mode == kModeThreaded)
    {
        int piece = length < chunkSize ? length : chunkSize;
        valid = AlignUp(piece, alignment) <= m_Size;
    }
    if (!valid)
        LogStringFormat(kLogModeError, 0, "StreamQueue: invalid chunked transfer of %d bytes in chunks of %d",
                        length, chunkSize);
    return valid;
}

bool StreamQueue::WriteChunkValue(int32_t value)
{
    void* target = GetWriteDataPointer(sizeof(value), kChunkValueAlignment);
    if (target == nullptr)
        return false;
    memcpy(target, &value, sizeof(value));
    return true;
}

bool StreamQueue::WriteChunked(const void* data, int length, int alignment, int chunkSize)
{
    if (!ChunkedTransferIsValid(data, true, length, alignment, chunkSize))
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (!WriteChunkValue(length))
        return false;
    for (int offset = 0; offset < length;)
    {
        int piece = length - offset < chunkSize ? length - offset : chunkSize;
        void* target = GetWriteDataPointer(AlignUp(piece, alignment), alignment);
        if (target == nullptr)
            return false;
        memcpy(target, source + offset, piece);
        WriteChunkValue(kChunkMarker);
        PublishWritePosition();
        offset += piece;
    }
    PublishWritePosition();
    return true;
}

bool StreamQueue::ReadChunked(void* destination, int length, int alignment, int chunkSize)
{
    if (!ChunkedTransferIsValid(destination, false, length, alignment, chunkSize))
        return false;
    uint8_t* target = static_cast<uint8_t*>(destination);
    if (GetReadDataPointer(sizeof(int32_t), kChunkValueAlignment) == nullptr)
        return false;
    for (int offset = 0; offset < length;)
    {
        int piece = length - offset < chunkSize ? length - offset : chunkSize;
        const void* source = GetReadDataPointer(AlignUp(piece, alignment), alignment);
        if (source == nullptr)
            return false;
        if (target != nullptr)
            memcpy(target + offset, source, piece);
        GetReadDataPointer(sizeof(int32_t), kChunkValueAlignment);
        PublishReadPosition();
        offset += piece;
    }
    PublishReadPosition();
    return true;
}
