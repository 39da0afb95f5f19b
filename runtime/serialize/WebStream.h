// One streamed web container being received: producers queue the received
// bytes in pooled blocks, a worker thread of the stream's own parses the
// header and feeds a file stream, and the main thread counts the levels that
// are complete once per frame. Every live stream sits in one global list.
#pragma once

#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/serialize/WebStreamHeader.h"

#include <atomic>
#include <deque>
#include <string>

class FileStream;
class WWW;

class WebStream
{
public:
    // The reference count starts at 0: each holder adds its own.
    WebStream(const char* url, int cacheVersion, uint32_t expectedCrc);
    ~WebStream();
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void AddReference();
    // Destroys the stream when the count was 1 or less.
    void Release();

    // Producer side, any thread; status 1 marks the last piece.
    void AddData(const uint8_t* data, size_t length, int status);

    // Main thread.
    bool IsDone() const;
    void Update();
    // Lets the worker process everything queued and end, then updates.
    void WaitAndUpdate();
    float GetProgress() const;
    float GetProgressForLevel(int level) const;

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // Read once HasError is true (or after the worker ended).
    const std::string& GetError() const { return m_ErrorText; }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // Read once IsHeaderParsed is true.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    bool IsReady() const { return m_Ready; }
    bool IsProcessingFinished() const { return m_ProcessingFinished.load(std::memory_order_acquire); }
    int LevelsComplete() const { return m_LevelsComplete; }
    int PayloadBytesReceived() const { return m_PayloadBytesReceived.load(std::memory_order_acquire); }
    const std::string& GetUrl() const { return m_Url; }
    // Whether the download is written through to the bundle cache: a stream
    // with a URL is, until its cache fails on the first bytes and it goes on
    // in memory.
    bool IsDiskCached() const { return m_DiskCached.load(std::memory_order_acquire); }
    // Null until the worker parsed the header.
    FileStream* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
    Thread& GetThread() { return m_Thread; }
    int BlocksInFlight() const { return m_BlocksInFlight.load(); }
    // The most blocks this stream has held at once.
    int MostBlocksInFlight() const { return m_MostBlocksInFlight.load(); }
    bool IsListed() const;

    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    void SetBundleInstanceID(int instanceID) { m_BundleInstanceID = instanceID; }
    void SetRegisterFiles(bool registerFiles) { m_RegisterFiles = registerFiles; }
    void SetOwningDownload(WWW* download) { m_OwningDownload = download; }

private:
    friend struct WebStreamList;
    friend void UpdateAllWebStreams();
    friend int ListedWebStreamCount();

    static int WorkerMain(void* stream);
    void RunWorker();
    bool ProcessBlock(const uint8_t* data, int length);
    bool ParseHeader(const uint8_t* data, int length);
    void CreateFileStream();
    // Drops a disk-cached file stream that failed on its first bytes and
    // takes the same bytes in memory; false when that fails too.
    bool FallBackToMemory(const uint8_t* data, int length);
    void CheckLength();
    // A level that ends past the data area would never complete, and the
    // stream would never be done: such a level table makes the header
    // invalid. Checked once the data area is whole, for both kinds alike.
    bool LevelsEndWithin(uint32_t dataAreaSize) const;
    void CheckLevelTable();
    void Finish();
    void FailWith(const std::string& error);
    void RegisterCompleteFiles();
    void StopWorker();

    struct QueuedBlock
    {
        int fill;
        uint8_t* block;
    };

    WebStream* m_Previous = nullptr;
    WebStream* m_Next = nullptr;
    std::atomic<int> m_BlocksInFlight{0};
    std::atomic<int> m_MostBlocksInFlight{0};
    std::string m_Url;
    int m_CacheVersion;
    int m_LevelsComplete = 0;
    int m_ReferenceCount = 0;
    std::atomic<int> m_PayloadBytesReceived{0};
    int m_BundleInstanceID = 0;
    uint32_t m_ExpectedCrc;
    bool m_RegisterFiles = false;
    std::atomic<bool> m_DiskCached;
    bool m_Ready = false;
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_ProcessingFinished{false};
    std::atomic<bool> m_Error{false};
    // Set when the worker ends for any reason: a producer waiting for room gives up.
    std::atomic<bool> m_WorkerEnded{false};
    std::string m_ErrorText;
    WebStreamHeader m_Header;
    Thread m_Thread;
    std::atomic<FileStream*> m_FileStream{nullptr};
    std::deque<QueuedBlock> m_Queue;
    Mutex m_QueueMutex;
    // The worker waits on the first for queued work, a producer at the block
    // limit on the second; both still look again every 0.1 s.
    Semaphore m_WorkAvailable;
    Semaphore m_RoomFreed;
    WWW* m_OwningDownload = nullptr;
};

// The player loop's once-a-frame step for every listed stream.
void UpdateAllWebStreams();
int ListedWebStreamCount();
