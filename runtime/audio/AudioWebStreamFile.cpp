/*
 * Serves sound reads from the bytes a download has received so far. Open() guesses the final size
 * and allocates a record, which comes back as userdata to Read() and Seek() and is freed by
 * Close(). The record holds the read position, so the download itself keeps no cursor for the
 * sound.
 */
#include "runtime/audio/AudioWebStreamFile.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/serialize/WWW.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace
{
struct WebStreamRecord
{
    WWW* download;
    unsigned int position;
    unsigned int estimatedSize;
};

// Holds the lock for a scope, so that each early return in the callbacks releases it too.
class PartialDataLock
{
public:
    explicit PartialDataLock(WWW* download) : m_Download(download) { download->LockPartialData(); }
    ~PartialDataLock() { m_Download->UnlockPartialData(); }

private:
    WWW* m_Download;
};
} // namespace

void AudioWebStreamFile::FillCallbacks(qaudio::CreateSoundExInfo& info)
{
    info.useropen = Open;
    info.userclose = Close;
    info.userread = Read;
    info.userseek = Seek;
}

qaudio::Result AudioWebStreamFile::Open(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    PartialDataLock lock(download);
    size_t received = download->GetPartialSize();
    // Nothing is allocated yet, so a caller can simply try again later.
    if (received == 0)
        return qaudio::ERR_NOTREADY;
    float progress = download->GetProgress();
    // 50000 bytes at progress 0.25 give 200000. Without progress the size is the largest unsigned
    // value, which also caps the estimate, as casting a larger double would be undefined.
    double estimate = progress > 0.0f ? (double)received / progress : (double)std::numeric_limits<unsigned int>::max();
    unsigned int size = estimate >= (double)std::numeric_limits<unsigned int>::max()
                            ? std::numeric_limits<unsigned int>::max()
                            : (unsigned int)estimate;
    void* memory = LabelAlloc(sizeof(WebStreamRecord), kMemAudio, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return qaudio::ERR_MEMORY;
    *filesize = size;
    *handle = download;
    *userdata = new (memory) WebStreamRecord{download, 0, size};
    return qaudio::OK;
}

// Frees the record but not the download, which this code does not own.
qaudio::Result AudioWebStreamFile::Close(void* handle, void* userdata)
{
    if (handle == nullptr)
        return qaudio::ERR_INVALID_PARAM;
    LabelFree(userdata, kMemAudio);
    return qaudio::OK;
}

qaudio::Result AudioWebStreamFile::Read(void*, void* buffer, unsigned int sizebytes, unsigned int* bytesread,
                                        void* userdata)
{
    WebStreamRecord* record = static_cast<WebStreamRecord*>(userdata);
    PartialDataLock lock(record->download);
    size_t received = record->download->GetPartialSize();
    // Keeps the unsigned subtraction below from wrapping around.
    if (received < record->position)
        return qaudio::ERR_NOTREADY;
    // With 1000 bytes received, position 900 and 256 requested, 100 are copied and the result is
    // ERR_FILE_EOF, with bytesread telling how many are valid.
    size_t copied = std::min<size_t>(received - record->position, sizebytes);
    if (copied > 0)
        memcpy(buffer, record->download->GetPartialData() + record->position, copied);
    record->position += (unsigned int)copied;
    if (bytesread != nullptr)
        *bytesread = (unsigned int)copied;
    return copied < sizebytes ? qaudio::ERR_FILE_EOF : qaudio::OK;
}

qaudio::Result AudioWebStreamFile::Seek(void*, unsigned int pos, void* userdata)
{
    WebStreamRecord* record = static_cast<WebStreamRecord*>(userdata);
    PartialDataLock lock(record->download);
    // Seeking exactly to the end of the received bytes is allowed; a read there copies nothing.
    if (pos > record->download->GetPartialSize() || pos > record->estimatedSize)
        return qaudio::ERR_FILE_COULDNOTSEEK;
    record->position = pos;
    return qaudio::OK;
}
