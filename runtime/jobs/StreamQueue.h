// A byte stream from one writer to one reader: a ring buffer shared by two
// threads (the threaded graphics device's command queue), a growable buffer
// for one thread (display-list recording) or a read-only view (playback).
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class Mutex;
class Semaphore;

class StreamQueue
{
public:
    enum Mode
    {
        kModeThreaded = 0, // ring buffer between a writer thread and a reader thread
        kModeReadOnly = 1, // over bytes the queue does not own
        kModeGrowable = 2, // one thread only
    };

    // Both sides make the same sequence of accesses and so wrap at the same points.
    struct PositionRecord
    {
        int32_t position = 0; // the owner's next access
        int32_t limit = 0;    // how far the owner may go without synchronizing
        int32_t lap = 0;      // times the owner wrapped to offset 0
        std::atomic<int32_t> publishedPosition{0};
        std::atomic<int32_t> publishedLap{0};

        void Clear();
    };

    StreamQueue();
    ~StreamQueue();
    StreamQueue(const StreamQueue&) = delete;
    StreamQueue& operator=(const StreamQueue&) = delete;

    // The buffer is allocated under the label. A buffer that cannot be had
    // leaves the queue with size 0, which refuses every access.
    void Create(int mode, int size, MemoryLabel label = kMemUtility);
    void Destroy();
    void ResetOverBuffer(const void* data, int size);
    void ResetPositions();

    int CapacityOrSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_Size; }
    uint8_t* BufferPointer() const { return m_Buffer; }
    int GetMode() const { return m_Mode; }
    int GetBufferSize() const { return m_Size; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    // Lap counts of the private records, for statistics and tests.
    int GetWriterLap() const { return m_Writer.lap; }
    int GetReaderLap() const { return m_Reader.lap; }
    // The writer's next access and what the reader has been shown of it.
    int GetWritePosition() const { return m_Writer.position; }
    int GetPublishedWritePosition() const { return m_Writer.publishedPosition.load(std::memory_order_acquire); }

    // Writer side. Returns false (nothing reserved) for an access that can never fit.
    bool MakeRoomForWrite(int& start, int& end);
    void PublishWritePosition();
    bool WriteChunked(const void* data, int length, int alignment, int chunkSize);

    // Reader side. Returns false for an access that can never be satisfied.
    bool WaitForData(int& start, int& end);
    void PublishReadPosition();
    bool ReadChunked(void* destination, int length, int alignment, int chunkSize);

    // The inline access: null when the access was refused.
    void* GetWriteDataPointer(int size, int alignment)
    {
        int start = AlignUp(m_Writer.position, alignment);
        int end = start + size;
        if (end > m_Writer.limit && !MakeRoomForWrite(start, end))
            return nullptr;
        m_Writer.position = end;
        return m_Buffer + start;
    }
    const void* GetReadDataPointer(int size, int alignment)
    {
        int start = AlignUp(m_Reader.position, alignment);
        int end = start + size;
        if (end > m_Reader.limit && !WaitForData(start, end))
            return nullptr;
        m_Reader.position = end;
        return m_Buffer + start;
    }

    template<class T>
    bool WriteValue(const T& value)
    {
        void* target = GetWriteDataPointer(sizeof(T), alignof(T));
        if (target == nullptr)
            return false;
        memcpy(target, &value, sizeof(T));
        return true;
    }
    // A refused read leaves the value untouched.
    template<class T>
    bool ReadValue(T& value)
    {
        const void* source = GetReadDataPointer(sizeof(T), alignof(T));
        if (source == nullptr)
            return false;
        memcpy(&value, source, sizeof(T));
        return true;
    }

private:
    static int AlignUp(int value, int alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    bool FitsInBuffer(int start, int end) const;
    // How far a side may go, from the other side's published record.
    int LimitAgainst(const PositionRecord& own, const PositionRecord& other, bool ownIsWriter) const;
    // The threaded mode's slow path of one side's access: wrap, then wait until
    // the other side's published record lets the access through.
    void SynchronizeAccess(bool writer, int& start, int& end);
    void Publish(PositionRecord& record);
    static void Wake(std::atomic<int32_t>& waiting, Semaphore* semaphore);
    static void WaitOn(Semaphore* semaphore, double& waitTime);
    // Both sides refuse the same transfers, so their access sequences stay matched.
    bool ChunkedTransferIsValid(const void* data, bool dataRequired, int length, int alignment, int chunkSize) const;
    bool WriteChunkValue(int32_t value);

    int m_Mode = kModeReadOnly;
    MemoryLabel m_Label = kMemUtility;
    uint8_t* m_Buffer = nullptr;
    int m_Size = 0;
    int m_GrowSize = 8192;
    PositionRecord m_Reader;
    PositionRecord m_Writer;
    Mutex* m_Mutex = nullptr;
    Semaphore* m_WriterSemaphore = nullptr;
    Semaphore* m_ReaderSemaphore = nullptr;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    double m_ReaderWaitTime = 0.0;
    double m_WriterWaitTime = 0.0;
};
