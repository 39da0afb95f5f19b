// The web stream's producer side, its worker and the main thread's level
// bookkeeping, with the global list of live streams.
#include "runtime/serialize/WebStream.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/serialize/CompressedFileStream.h"
#include "runtime/serialize/DownloadBlockPool.h"
#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/FileStreamDiskCache.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SerializeRegistrations.h"
#include "runtime/serialize/WWW.h"

#include <algorithm>
#include <cstring>

namespace
{
const char kHeaderError[] = "Invalid Qorta Web File (Can't parse header).";
const char kBadLengthError[] = "Bad file length.";
constexpr double kWorkerPollSeconds = 0.1;
} // namespace

// The live streams in creation order; the mutex also guards every stream's
// reference count and the creation of file streams.
struct WebStreamList
{
    Mutex mutex;
    WebStream* first = nullptr;
    WebStream* last = nullptr;

    void Append(WebStream* stream)
    {
        stream->m_Previous = last;
        stream->m_Next = nullptr;
        (last != nullptr ? last->m_Next : first) = stream;
        last = stream;
    }
    void Unlink(WebStream* stream)
    {
        if (stream->m_Previous == nullptr && first != stream)
            return;
        (stream->m_Previous != nullptr ? stream->m_Previous->m_Next : first) = stream->m_Next;
        (stream->m_Next != nullptr ? stream->m_Next->m_Previous : last) = stream->m_Previous;
        stream->m_Previous = stream->m_Next = nullptr;
    }
    bool Contains(const WebStream* stream) const { return stream->m_Previous != nullptr || first == stream; }

    static WebStreamList*& Instance()
    {
        static WebStreamList* list = nullptr;
        return list;
    }
    static void Create()
    {
        if (Instance() == nullptr)
            Instance() = QORTA_NEW(WebStreamList, kMemFile)();
        Registered<WebStreamSlots>().UpdateAllWebStreams = UpdateAllWebStreams;
    }
    // Streams still alive are stopped and left unlisted; their holders free them.
    static void Destroy()
    {
        WebStreamList* list = Instance();
        if (list == nullptr)
            return;
        Registered<WebStreamSlots>().UpdateAllWebStreams = nullptr;
        {
            Mutex::AutoLock lock(list->mutex);
            for (WebStream* stream = list->first; stream != nullptr; stream = stream->m_Next)
                stream->m_Abort.store(true, std::memory_order_release);
        }
        // Joined without the list lock: a worker may be creating its file stream.
        for (WebStream* stream = list->first; stream != nullptr; stream = stream->m_Next)
            stream->StopWorker();
        {
            Mutex::AutoLock lock(list->mutex);
            while (list->first != nullptr)
                list->Unlink(list->first);
        }
        Instance() = nullptr;
        QORTA_DELETE(list, kMemFile);
    }
};

namespace
{
// After the block pool (order 0) and the shared dictionary: the list's
// shut-down joins workers that still give blocks back and free decoders.
void* gWebStreamListHook = AddStartupShutdownHook(&gWebStreamListHook, WebStreamList::Create, WebStreamList::Destroy, 1);
}

WebStream::WebStream(const char* url, int cacheVersion, uint32_t expectedCrc)
    : m_Url(url != nullptr ? url : ""), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc),
      m_DiskCached(!m_Url.empty())
{
    m_Thread.SetName("QortaWebStream");
    m_Thread.Start(&WebStream::WorkerMain, this);
    if (WebStreamList* list = WebStreamList::Instance())
    {
        Mutex::AutoLock lock(list->mutex);
        list->Append(this);
    }
}

WebStream::~WebStream()
{
    // Out of the list first: the last holder may be on another thread while
    // the main thread updates every listed stream and reads its file stream.
    if (WebStreamList* list = WebStreamList::Instance())
    {
        Mutex::AutoLock lock(list->mutex);
        list->Unlink(this);
    }
    m_Abort.store(true, std::memory_order_release);
    StopWorker();
    delete m_FileStream.exchange(nullptr);
    for (const QueuedBlock& node : m_Queue)
        DownloadBlockPool::Release(m_BlocksInFlight, node.block, m_RoomFreed);
    m_Queue.clear();
    if (m_OwningDownload != nullptr)
        m_OwningDownload->DropReference();
}

void WebStream::StopWorker()
{
    m_Thread.SignalQuit();
    m_WorkAvailable.Signal();
    m_Thread.Join();
}

void WebStream::AddReference()
{
    WebStreamList* list = WebStreamList::Instance();
    if (list != nullptr)
        list->mutex.Lock();
    ++m_ReferenceCount;
    if (list != nullptr)
        list->mutex.Unlock();
}

void WebStream::Release()
{
    WebStreamList* list = WebStreamList::Instance();
    if (list != nullptr)
        list->mutex.Lock();
    bool last = m_ReferenceCount-- <= 1;
    if (list != nullptr)
        list->mutex.Unlock();
    // Destroyed outside the list lock: the destructor joins a worker that
    // may be waiting for that lock.
    if (last)
        delete this;
}

bool WebStream::IsListed() const
{
    WebStreamList* list = WebStreamList::Instance();
    if (list == nullptr)
        return false;
    Mutex::AutoLock lock(list->mutex);
    return list->Contains(this);
}

void WebStream::AddData(const uint8_t* data, size_t length, int status)
{
    while (length > 0)
    {
        QueuedBlock node{0, nullptr};
        m_QueueMutex.Lock();
        if (!m_Queue.empty() && m_Queue.back().fill != kDownloadBlockSize)
        {
            node = m_Queue.back();
            m_Queue.pop_back();
        }
        m_QueueMutex.Unlock();
        if (node.block == nullptr)
        {
            node.block = DownloadBlockPool::Acquire(m_BlocksInFlight, m_WorkerEnded, m_RoomFreed);
            if (node.block == nullptr)
                break;
            // Only the feeding thread claims blocks, so the count just read
            // is the highest it has been since the last claim.
            m_MostBlocksInFlight.store(std::max(m_MostBlocksInFlight.load(), m_BlocksInFlight.load()));
        }
        size_t piece = std::min<size_t>(kDownloadBlockSize - node.fill, length);
        memcpy(node.block + node.fill, data, piece);
        node.fill += int(piece);
        data += piece;
        length -= piece;
        m_QueueMutex.Lock();
        m_Queue.push_back(node);
        m_QueueMutex.Unlock();
        if (node.fill == kDownloadBlockSize)
            m_WorkAvailable.Signal();
    }
    if (status == 1)
    {
        m_DownloadComplete.store(true, std::memory_order_release);
        m_WorkAvailable.Signal();
    }
}

int WebStream::WorkerMain(void* data)
{
    WebStream* stream = static_cast<WebStream*>(data);
    stream->RunWorker();
    stream->m_WorkerEnded.store(true, std::memory_order_release);
    stream->m_RoomFreed.Signal();
    return 0;
}

void WebStream::RunWorker()
{
    while (!m_Abort.load(std::memory_order_acquire))
    {
        bool complete = m_DownloadComplete.load(std::memory_order_acquire);
        for (;;)
        {
            if (m_Abort.load(std::memory_order_acquire))
                break;
            m_QueueMutex.Lock();
            if (m_Queue.empty())
            {
                m_QueueMutex.Unlock();
                if (complete)
                {
                    CheckLength();
                    CheckLevelTable();
                    if (!m_Error.load(std::memory_order_acquire))
                        Finish();
                    return;
                }
                break;
            }
            QueuedBlock node = m_Queue.front();
            // A partial block may still grow until the download is complete.
            if (!complete && node.fill != kDownloadBlockSize)
            {
                m_QueueMutex.Unlock();
                break;
            }
            m_Queue.pop_front();
            m_QueueMutex.Unlock();
            bool ok = ProcessBlock(node.block, node.fill);
            DownloadBlockPool::Release(m_BlocksInFlight, node.block, m_RoomFreed);
            if (!ok)
                return;
        }
        if (m_Abort.load(std::memory_order_acquire))
            break;
        // Asked to end before the download completed: nothing more will come.
        if (m_Thread.IsQuitSignaled() && !m_DownloadComplete.load(std::memory_order_acquire))
            return;
        if (!m_Thread.IsQuitSignaled())
            m_WorkAvailable.WaitForSignal(kWorkerPollSeconds);
    }
    if (FileStream* fileStream = m_FileStream.load(std::memory_order_acquire))
        fileStream->Abort();
}

void WebStream::FailWith(const std::string& error)
{
    m_ErrorText = error;
    m_Error.store(true, std::memory_order_release);
}

bool WebStream::ParseHeader(const uint8_t* data, int length)
{
    int result = ParseWebStreamHeader(m_Header, data, data + length);
    // A stored payload's size is the file size less the header: a smaller
    // file size (format 1 stores none) would wrap it to about 4 GB.
    if (result != kWebStreamHeaderParsed || (!m_Header.compressed && m_Header.completeFileSize < m_Header.headerSize))
    {
        FailWith(kHeaderError);
        m_Abort.store(true, std::memory_order_release);
        return false;
    }
    m_HeaderParsed.store(true, std::memory_order_release);
    return true;
}

void WebStream::CreateFileStream()
{
    WebStreamList* list = WebStreamList::Instance();
    if (list != nullptr)
        list->mutex.Lock();
    FileStream* fileStream = nullptr;
    if (m_Header.complete)
    {
        const uint32_t storedSize = m_Header.completeFileSize - m_Header.headerSize;
        const bool diskCached = m_DiskCached.load(std::memory_order_relaxed);
        if (m_Header.compressed)
            fileStream = diskCached ? static_cast<FileStream*>(new CompressedFileStreamDiskCache(m_Url, m_CacheVersion))
                                    : new CompressedFileStreamMemory();
        else
            fileStream = diskCached ? static_cast<FileStream*>(
                                          new UncompressedFileStreamDiskCache(m_Url, m_CacheVersion, storedSize))
                                    : new UncompressedFileStream(storedSize);
        fileStream->SetExpectedCrc(m_ExpectedCrc);
    }
    m_FileStream.store(fileStream, std::memory_order_release);
    if (list != nullptr)
        list->mutex.Unlock();
}

bool WebStream::ProcessBlock(const uint8_t* data, int length)
{
    if (!m_HeaderParsed.load(std::memory_order_relaxed))
    {
        if (!ParseHeader(data, length))
            return false;
        data += m_Header.headerSize;
        length -= int(m_Header.headerSize);
    }
    FileStream* fileStream = m_FileStream.load(std::memory_order_relaxed);
    const bool createdNow = fileStream == nullptr;
    if (fileStream == nullptr)
    {
        CreateFileStream();
        fileStream = m_FileStream.load(std::memory_order_relaxed);
        if (fileStream == nullptr)
        {
            FailWith(kHeaderError);
            return false;
        }
    }
    if (length > 0)
    {
        fileStream->Feed(data, size_t(length));
        if (!fileStream->GetError().empty() && createdNow && IsDiskCached())
        {
            if (!FallBackToMemory(data, length))
                return false;
            fileStream = m_FileStream.load(std::memory_order_relaxed);
        }
        if (!fileStream->GetError().empty())
        {
            FailWith(fileStream->GetError());
            fileStream->Abort();
            return false;
        }
    }
    m_PayloadBytesReceived.fetch_add(length, std::memory_order_acq_rel);
    return true;
}

bool WebStream::FallBackToMemory(const uint8_t* data, int length)
{
    FileStream* cached = m_FileStream.load(std::memory_order_relaxed);
    cached->Abort();
    {
        WebStreamList* list = WebStreamList::Instance();
        if (list != nullptr)
            list->mutex.Lock();
        m_FileStream.store(nullptr, std::memory_order_release);
        m_DiskCached.store(false, std::memory_order_release);
        delete cached;
        if (list != nullptr)
            list->mutex.Unlock();
    }
    CreateFileStream();
    FileStream* memory = m_FileStream.load(std::memory_order_relaxed);
    if (memory == nullptr)
    {
        FailWith(kHeaderError);
        return false;
    }
    memory->Feed(data, size_t(length));
    return true;
}

void WebStream::CheckLength()
{
    if (m_Error.load(std::memory_order_acquire))
        return;
    FileStream* fileStream = m_FileStream.load(std::memory_order_acquire);
    if (fileStream != nullptr && fileStream->ProcessedSize() == fileStream->TotalSize())
        return;
    FailWith(kBadLengthError);
    m_ProcessingFinished.store(true, std::memory_order_release);
    if (fileStream != nullptr)
        fileStream->Abort();
}

bool WebStream::LevelsEndWithin(uint32_t dataAreaSize) const
{
    for (const WebStreamLevel& level : m_Header.levels)
        if (level.uncompressedEnd > dataAreaSize)
            return false;
    return true;
}

void WebStream::CheckLevelTable()
{
    if (m_Error.load(std::memory_order_acquire))
        return;
    FileStream* fileStream = m_FileStream.load(std::memory_order_acquire);
    if (fileStream == nullptr || LevelsEndWithin(fileStream->TotalSize()))
        return;
    // Checked before Finish, so that a disk-cached container is not committed.
    FailWith(kHeaderError);
    m_ProcessingFinished.store(true, std::memory_order_release);
    fileStream->Abort();
}

void WebStream::Finish()
{
    FileStream* fileStream = m_FileStream.load(std::memory_order_acquire);
    fileStream->Finish();
    if (!fileStream->GetError().empty())
        FailWith(fileStream->GetError());
    m_ProcessingFinished.store(true, std::memory_order_release);
}

bool WebStream::IsDone() const
{
    if (m_Error.load(std::memory_order_acquire))
        return true;
    return m_Ready && (m_ExpectedCrc == 0 || m_ProcessingFinished.load(std::memory_order_acquire));
}

void WebStream::RegisterCompleteFiles()
{
    PersistentManager* manager = PersistentManagerPointer();
    FileStream* fileStream = GetFileStream();
    if (manager == nullptr || fileStream == nullptr)
        return;
    // The persistent manager's lock comes before the file stream's.
    manager->EnterLock();
    {
        Mutex::AutoLock lock(fileStream->EntriesMutex());
        for (const FileStreamEntry& entry : fileStream->Entries())
        {
            if (entry.blocks != nullptr && !manager->IsStreamLoaded(entry.name))
                manager->LoadStreamFromMemory(entry.name, entry.blocks, entry.start, entry.end);
        }
    }
    manager->LeaveLock();
}

void WebStream::Update()
{
    // The file stream is published after the header, so the level table is readable once it is there.
    FileStream* fileStream = GetFileStream();
    if (m_Error.load(std::memory_order_acquire) || fileStream == nullptr)
        return;
    int levelCount = int(m_Header.levels.size());
    if (m_LevelsComplete >= levelCount)
        return;
    uint32_t processed = fileStream->ProcessedSize();
    int count = m_LevelsComplete;
    while (count < levelCount && processed >= m_Header.levels[count].uncompressedEnd)
        ++count;
    if (count == m_LevelsComplete)
        return;

    int kind = fileStream->GetKind();
    if (kind == FileStream::kCompressedMemory || kind == FileStream::kUncompressedMemory)
    {
        if (!fileStream->ReadDirectoryFromBlocks(true))
            return;
        if (m_RegisterFiles)
            RegisterCompleteFiles();
    }
    else if (!m_ProcessingFinished.load(std::memory_order_acquire))
        return;

    m_LevelsComplete = count;
    m_Ready = uint32_t(m_LevelsComplete) >= m_Header.levelsBeforeStreaming;
    if (m_LevelsComplete == levelCount)
    {
        if (WebStreamList* list = WebStreamList::Instance())
        {
            Mutex::AutoLock lock(list->mutex);
            list->Unlink(this);
        }
    }
}

void WebStream::WaitAndUpdate()
{
    StopWorker();
    Update();
}

float WebStream::GetProgressForLevel(int level) const
{
    int levelCount = IsHeaderParsed() ? int(m_Header.levels.size()) : 0;
    if (level < 0 || level >= levelCount)
    {
        LogString(kLogModeError, "GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (level < m_LevelsComplete)
        return 1.0f;
    float progress = float(m_PayloadBytesReceived.load(std::memory_order_acquire)) /
                     float(m_Header.levels[level].compressedEnd);
    if (!(progress >= 0.0f))
        return 0.0f;
    return std::min(progress, 1.0f);
}

float WebStream::GetProgress() const
{
    if (!IsHeaderParsed())
        return 0.0f;
    // No level is required: the content is ready as soon as the header is.
    if (m_Header.levelsBeforeStreaming == 0)
        return 1.0f;
    return GetProgressForLevel(int(m_Header.levelsBeforeStreaming) - 1);
}

void UpdateAllWebStreams()
{
    WebStreamList* list = WebStreamList::Instance();
    if (list == nullptr)
        return;
    Mutex::AutoLock lock(list->mutex);
    for (WebStream* stream = list->first; stream != nullptr;)
    {
        WebStream* next = stream->m_Next;
        stream->Update();
        stream = next;
    }
}

int ListedWebStreamCount()
{
    WebStreamList* list = WebStreamList::Instance();
    if (list == nullptr)
        return 0;
    Mutex::AutoLock lock(list->mutex);
    int count = 0;
    for (WebStream* stream = list->first; stream != nullptr; stream = stream->m_Next)
        ++count;
    return count;
}
