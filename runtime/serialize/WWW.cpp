// The download base: version header, reference count, error text and the
// bridge from received bytes to a web stream.
#include "runtime/serialize/WWW.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/serialize/UrlUserInfo.h"
#include "runtime/serialize/WebStream.h"
#include "runtime/serialize/WebStreamHeader.h"

#include <algorithm>
#include <cstring>
#include <limits>

const char* const kWWWVersionHeaderName = "X-Qorta-Version";

namespace
{
WWWBackendFactory gBackendFactory = nullptr;

struct DoneRecord
{
    WWW* download;
    WWW::DoneCallback callback;
    void* userData;
    WWW::DoneCleanup cleanup;
};

int MatchDoneRecord(void* userData, void* matchData)
{
    return userData == matchData ? 1 : 0;
}

void CleanupDone(void* userData)
{
    DoneRecord* record = static_cast<DoneRecord*>(userData);
    record->download->DropReference();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    QORTA_DELETE(record, kMemNetwork);
}
} // namespace

void SetWWWBackendFactory(WWWBackendFactory factory)
{
    gBackendFactory = factory;
}

WWW::WWW(bool cached, int cacheVersion, uint32_t expectedCrc)
    : m_Cached(cached), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc), m_ThreadPriority(2)
{
}

WWW::~WWW()
{
    if (WebStream* stream = m_WebStream.load())
        stream->Release();
}

WWWHeaders WWW::RequestHeadersForUrl(const char* url, const WWWHeaders& headers)
{
    WWWHeaders copy = headers;
    // Case-sensitive on purpose: "https" matches, "HTTP" does not.
    if (url != nullptr && strlen(url) >= 4 && strncmp(url, "http", 4) == 0)
        copy[kWWWVersionHeaderName] = kSerializedFileEngineVersion;
    return copy;
}

WWW* WWW::NewForUrl(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                    int cacheVersion, uint32_t expectedCrc)
{
    WWWHeaders requestHeaders = RequestHeadersForUrl(url, headers);
    if (gBackendFactory == nullptr)
        return nullptr;
    return gBackendFactory(url, postData, postLength, requestHeaders, cached, cacheVersion, expectedCrc);
}

const char* WWW::GetError()
{
    WebStream* stream = GetWebStream();
    if (m_Error.empty() && stream != nullptr && stream->HasError())
    {
        const char* url = GetUrl();
        m_Error = stream->GetError() + " URL: " + StripUrlUserInfo(url != nullptr ? url : "");
    }
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

bool WWW::IsCached()
{
    if (WebStream* stream = GetWebStream())
        return stream->IsDiskCached();
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    m_ThreadPriority = priority;
    if (WebStream* stream = GetWebStream())
        stream->GetThread().ChangePriority(priority);
}

void WWW::DropReference()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void WWW::FeedWebStream(int status)
{
    if (!m_StreamExamined)
    {
        LockPartialData();
        const uint8_t* begin = GetPartialData();
        const uint8_t* end = begin + GetPartialSize();
        WebStreamHeader header;
        // Bytes that cannot begin a signature decide at once: without that
        // every delivery would scan all bytes so far for a NUL.
        int result = CouldBeginWebStreamSignature(begin, end) ? ParseWebStreamHeader(header, begin, end)
                                                              : kWebStreamHeaderInvalid;
        UnlockPartialData();
        if (result == kWebStreamHeaderInvalid)
            m_StreamExamined = true;
        else if (result == kWebStreamHeaderParsed)
        {
            const char* url = m_Cached ? GetUrl() : nullptr;
            WebStream* stream = new WebStream(url, m_Cached ? m_CacheVersion : 0, m_ExpectedCrc);
            stream->GetThread().ChangePriority(m_ThreadPriority);
            stream->AddReference();
            m_WebStream.store(stream, std::memory_order_release);
            m_StreamExamined = true;
        }
    }
    if (WebStream* stream = GetWebStream())
    {
        LockPartialData();
        size_t size = GetPartialSize();
        if (size > m_BytesPassedOn)
            stream->AddData(GetPartialData() + m_BytesPassedOn, size - m_BytesPassedOn, status);
        else if (status == 1)
            stream->AddData(nullptr, 0, status);
        m_BytesPassedOn = size;
        UnlockPartialData();
    }
}

bool WWW::DownloadFinished()
{
    if (WebStream* stream = GetWebStream())
        return stream->IsDone();
    return IsDownloadingDone();
}

uint32_t WWW::HeaderFileSize()
{
    WebStream* stream = GetWebStream();
    if (stream != nullptr && stream->IsHeaderParsed())
        return stream->GetHeader().completeFileSize;
    return 0;
}

void WWW::DonePoll(Object* object, void* userData)
{
    DoneRecord* record = static_cast<DoneRecord*>(userData);
    if (!record->download->DownloadFinished())
        return;
    // The wait ends before the callback runs: the callback may stop the
    // waiter's other waits or destroy the object, and the record must not be
    // reached afterwards. Its clean-up then only lets go of the record.
    const DoneRecord done = *record;
    record->cleanup = nullptr;
    done.download->AddReference();
    if (DelayedCallManager* calls = DelayedCallManagerInstance())
        calls->CancelCalls(object, DonePoll, MatchDoneRecord, record);
    done.callback(object, done.userData);
    if (done.cleanup != nullptr)
        done.cleanup(done.userData);
    done.download->DropReference();
}

void* WWW::DoneUserData(void* record) { return static_cast<DoneRecord*>(record)->userData; }

void WWW::CallWhenDone(WWW* download, DoneCallback callback, Object* object, void* userData, DoneCleanup cleanup)
{
    DelayedCallManager* calls = DelayedCallManagerInstance();
    if (calls == nullptr)
        return;
    download->AddReference();
    DoneRecord* record = QORTA_NEW(DoneRecord, kMemNetwork)(DoneRecord{download, callback, userData, cleanup});
    calls->ScheduleCall(DonePoll, object, 0.0f, record, -1.0f, CleanupDone,
                        kRunDynamicFrameRate | kWaitForNextFrame);
}

double WWW::EstimateSecondsLeft(size_t bytesReceived, size_t bytesExpected, double startTime)
{
    double elapsed = std::max(MonotonicSeconds() - startTime, 0.1);
    double rate = double(bytesReceived) / elapsed;
    double left = bytesExpected > bytesReceived ? double(bytesExpected - bytesReceived) : 0.0;
    return left / rate;
}
