// The device's download object: one web request through the shell's
// connection, its reports turned into the answers WWW gives the engine and
// the scripts. Streamed web containers are fed to the base as bytes arrive.
#pragma once

#include "runtime/ios/IosRegistrations.h"
#include "runtime/serialize/WWW.h"

#include <atomic>
#include <cstdint>
#include <string>

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
              int cacheVersion, uint32_t expectedCrc);

    const uint8_t* GetData() override;
    uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetResponseHeaders() override { return m_ResponseHeader; }
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    bool WaitForCompletion() override;
    int GetKind() override { return kKindNetwork; }
    // The connection is a main-thread object: a last reference dropped on
    // another thread hands its end to the main thread.
    ~iPhoneWWW() override;
    bool IsDownloadingDone() override { return IsDone(); }
    uint32_t GetExpectedSize() override;

    // The reports, reached through WWWConnectionReports.h.
    void ReportStatusError(int status, const char* statusText);
    void ReportFailure(const char* errorText);
    void ReportResponse(int status, uint32_t expectedLength, const char* headers);
    void ReportReceivedData(size_t bytesReceived, size_t bytesExpected);
    void ReportFinished();
    void ReportSentData(uint64_t bytesWritten, uint64_t bytesExpected);

    // The factory that the engine's iOS services install behind NewForUrl.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                       int cacheVersion, uint32_t expectedCrc);

    struct Link;

private:
    void ReadLocalFile(const std::string& path);

    Link* m_Link; // what the connection reports to; outlives this object until the connection ends
    void* m_Connection;
    std::string m_ResponseHeader;
    std::string m_ErrorText;
    double m_StartTime;
    double m_SecondsLeft = 0.0;
    double m_UploadProgress = 0.0;
    uint32_t m_ExpectedLength = 0;
    std::atomic<bool> m_Done{false};
    bool m_ResponseReceived = false;
    bool m_Local = false;       // a "file://" URL, read whole at construction
    std::string m_LocalBytes;   // its bytes, in place of the connection's
};

// Request headers in the map's key order, as the connection sends them.
WWWHeaderFields HeaderMapToDictionary(const WWWHeaders& headers);
