// The device's download object over the shell's connection.
#include "runtime/ios/iPhoneWWW.h"

#include "runtime/core/threads/ThreadID.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/MainThreadWork.h"
#include "runtime/ios/WWWConnectionReports.h"
#include "runtime/serialize/WebStream.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace
{
const char kNoConnectionError[] = "No web connection on this player";
// What the device's URL loading says of a file it cannot read.
const char kLocalFileNotFound[] = "The requested URL was not found on this server.";
const char kFileScheme[] = "file://";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a "file://" URL on this machine (no host, or "localhost"),
// read as a URL reader does: query and fragment cut off, escapes decoded.
// False for every other URL, which goes to the connection.
bool LocalFilePath(const std::string& url, std::string& path)
{
    const size_t schemeLength = sizeof(kFileScheme) - 1;
    if (url.size() < schemeLength || strncasecmp(url.c_str(), kFileScheme, schemeLength) != 0)
        return false;
    std::string rest = url.substr(schemeLength);
    if (strncasecmp(rest.c_str(), "localhost/", 10) == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/')
        return false;
    rest = rest.substr(0, rest.find_first_of("?#"));
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        int high = -1, low = -1;
        if (rest[i] == '%' && i + 2 < rest.size() && (high = HexDigit(rest[i + 1])) >= 0 &&
            (low = HexDigit(rest[i + 2])) >= 0)
        {
            path += char(high * 16 + low);
            i += 2;
        }
        else
            path += rest[i];
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[64 * 1024];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, count);
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}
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
    // A local file is read here and now: the connection's reports come only
    // when the main run loop turns, and scripts wait for a local file inside
    // one call (the save kit's sound loading does).
    std::string localPath;
    if ((postData == nullptr || postLength < 1) && LocalFilePath(target, localPath))
    {
        ReadLocalFile(localPath);
        return;
    }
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

void iPhoneWWW::ReadLocalFile(const std::string& path)
{
    m_Local = true;
    if (!ReadWholeFile(path, m_LocalBytes))
    {
        m_LocalBytes.clear();
        ReportFailure(kLocalFileNotFound);
        return;
    }
    // As the connection answers a file: no HTTP headers, the file's length.
    ReportResponse(200, m_LocalBytes.size() > UINT32_MAX ? 0 : uint32_t(m_LocalBytes.size()), nullptr);
    ReportFinished();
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
    if (m_Local)
        return reinterpret_cast<const uint8_t*>(m_LocalBytes.data());
    return m_Connection != nullptr ? Registered<WWWConnectionSlots>().GetData(m_Connection) : nullptr;
}

uint8_t* iPhoneWWW::GetPartialData()
{
    return const_cast<uint8_t*>(GetData());
}

size_t iPhoneWWW::GetSize()
{
    if (m_Local)
        return m_LocalBytes.size();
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
