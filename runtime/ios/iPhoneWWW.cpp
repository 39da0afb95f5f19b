// The device's download object over the shell's connection.
#include "runtime/ios/iPhoneWWW.h"

#include "runtime/core/threads/ThreadID.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/MainThreadWork.h"
#include "runtime/ios/WWWConnectionReports.h"
#include "runtime/serialize/WebStream.h"

#include <mutex>

namespace
{
const char kNoConnectionError[] = "No web connection on this player";
} // namespace

// The connection reports here rather than to the download itself: the
// download may go away on another thread while the connection still runs on
// the main thread, and a report must then find nobody instead of freed memory.
// Reports hold the lock while they run, so a download ending elsewhere waits
// for the report in progress.
struct iPhoneWWW::Link
{
    std::recursive_mutex mutex;
    iPhoneWWW* owner;
};

WWWHeaderFields HeaderMapToDictionary(const WWWHeaders& headers)
{
    return WWWHeaderFields(headers.begin(), headers.end());
}

WWW* iPhoneWWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                       int cacheVersion, uint32_t expectedCrc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, expectedCrc);
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                     int cacheVersion, uint32_t expectedCrc)
    : WWW(cached, cacheVersion, expectedCrc), m_Link(new Link{{}, this}), m_Connection(nullptr),
      m_StartTime(MonotonicSeconds())
{
    const char* target = url != nullptr ? url : "";
    SetUrl(target);
    const WWWConnectionSlots& slots = Registered<WWWConnectionSlots>();
    WWWHeaderFields fields = HeaderMapToDictionary(headers);
    // An empty body is no POST: the system would send it as a GET anyway.
    if (postData != nullptr && postLength >= 1)
    {
        if (slots.StartPost != nullptr)
            m_Connection = slots.StartPost(m_Link, fields, target, postData, postLength);
    }
    else if (slots.StartGet != nullptr)
        m_Connection = slots.StartGet(m_Link, fields, target);
    if (m_Connection == nullptr)
    {
        m_ErrorText = kNoConnectionError;
        m_Done.store(true, std::memory_order_release);
    }
}

iPhoneWWW::~iPhoneWWW()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Link->mutex);
        m_Link->owner = nullptr;
    }
    Link* link = m_Link;
    void* connection = m_Connection;
    void (*destroy)(void*) = Registered<WWWConnectionSlots>().Destroy;
    auto end = [link, connection, destroy] {
        if (connection != nullptr && destroy != nullptr)
            destroy(connection);
        delete link;
    };
    if (CurrentThreadIsMainThread())
        end();
    else
        PerformOnMainThread(end);
}

const uint8_t* iPhoneWWW::GetData()
{
    return m_Connection != nullptr ? Registered<WWWConnectionSlots>().GetData(m_Connection) : nullptr;
}

uint8_t* iPhoneWWW::GetPartialData()
{
    return const_cast<uint8_t*>(GetData());
}

size_t iPhoneWWW::GetSize()
{
    return m_Connection != nullptr ? Registered<WWWConnectionSlots>().GetDataLength(m_Connection) : 0;
}

size_t iPhoneWWW::GetPartialSize()
{
    return GetSize();
}

double iPhoneWWW::GetETA()
{
    return IsDone() ? 0.0 : m_SecondsLeft;
}

void iPhoneWWW::Cancel()
{
    if (!IsDone() && m_Connection != nullptr)
        Registered<WWWConnectionSlots>().Abort(m_Connection);
}

float iPhoneWWW::GetProgress()
{
    if (IsDone())
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    // Not limited to 1: a compressed body can pass the announced length.
    return float(GetSize()) / float(m_ExpectedLength);
}

float iPhoneWWW::GetUploadProgress()
{
    return m_ResponseReceived ? 1.0f : float(m_UploadProgress);
}

const char* iPhoneWWW::GetError()
{
    if (!m_ErrorText.empty())
        return m_ErrorText.c_str();
    // A streamed container's own error, or one set from outside.
    return WWW::GetError();
}

const char* iPhoneWWW::GetUrl()
{
    return m_Connection != nullptr ? Registered<WWWConnectionSlots>().GetUrl(m_Connection) : GetUrlString().c_str();
}

bool iPhoneWWW::WaitForCompletion()
{
    // Nothing is waited for: the transfer moves only on the main run loop.
    WebStream* stream = GetWebStream();
    if (stream == nullptr)
        return false;
    // The stream's worker may only be stopped once its last piece is queued.
    if (IsDone())
        stream->WaitAndUpdate();
    else
        stream->Update();
    return true;
}

uint32_t iPhoneWWW::GetExpectedSize()
{
    return m_ExpectedLength != 0 ? m_ExpectedLength : WWW::GetExpectedSize();
}

void iPhoneWWW::ReportStatusError(int status, const char* statusText)
{
    m_Done.store(true, std::memory_order_release);
    // Built as a string, so no status is cut to fit a buffer.
    m_ErrorText = std::to_string(status) + ": " + (statusText != nullptr ? statusText : "");
}

void iPhoneWWW::ReportFailure(const char* errorText)
{
    m_Done.store(true, std::memory_order_release);
    m_ErrorText = errorText != nullptr ? errorText : "";
    FeedWebStream(1);
}

void iPhoneWWW::ReportResponse(int /*status*/, uint32_t expectedLength, const char* headers)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    if (headers != nullptr)
        m_ResponseHeader = headers;
}

void iPhoneWWW::ReportReceivedData(size_t bytesReceived, size_t bytesExpected)
{
    m_SecondsLeft = EstimateSecondsLeft(bytesReceived, bytesExpected, m_StartTime);
    FeedWebStream(0);
}

void iPhoneWWW::ReportFinished()
{
    m_Done.store(true, std::memory_order_release);
    FeedWebStream(1);
}

void iPhoneWWW::ReportSentData(uint64_t bytesWritten, uint64_t bytesExpected)
{
    // Nothing to divide by: an empty body is never sent as a POST.
    if (bytesExpected == 0)
        return;
    m_UploadProgress = double(float(bytesWritten) / float(bytesExpected));
}

namespace
{
template <class Report>
void ToOwner(void* download, Report report)
{
    iPhoneWWW::Link* link = static_cast<iPhoneWWW::Link*>(download);
    if (link == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(link->mutex);
    if (link->owner != nullptr)
        report(*link->owner);
}
} // namespace

void QortaWWW_ReportStatusError(void* download, int status, const char* statusText)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportStatusError(status, statusText); });
}

void QortaWWW_ReportFailure(void* download, const char* errorText)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportFailure(errorText); });
}

void QortaWWW_ReportResponse(void* download, int status, uint32_t expectedLength, const char* headers)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportResponse(status, expectedLength, headers); });
}

void QortaWWW_ReportReceivedData(void* download, size_t bytesReceived, size_t bytesExpected)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportReceivedData(bytesReceived, bytesExpected); });
}

void QortaWWW_ReportFinished(void* download)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportFinished(); });
}

void QortaWWW_ReportSentData(void* download, uint64_t bytesWritten, uint64_t bytesExpected)
{
    ToOwner(download, [&](iPhoneWWW& www) { www.ReportSentData(bytesWritten, bytesExpected); });
}
