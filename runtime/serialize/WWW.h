// The engine's download object: the base that every back end shares. It adds
// the engine's version header to web requests, keeps the reference count and
// the error text, and hands the received bytes of a streamed web container to
// a web stream while the download still runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class AssetBundle;
class Object;
class WebStream;

typedef std::map<std::string, std::string> WWWHeaders;

extern const char* const kWWWVersionHeaderName; // "X-Qorta-Version"

class WWW
{
public:
    enum Kind
    {
        kKindNetwork = 1,
        kKindCached = 2,
    };

    WWW(bool cached, int cacheVersion, uint32_t expectedCrc);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // The platform's download, made through the factory that the network
    // back end installs; null while there is none.
    static WWW* NewForUrl(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                          bool cached, int cacheVersion, uint32_t expectedCrc);
    // The header map that NewForUrl hands to the back end.
    static WWWHeaders RequestHeadersForUrl(const char* url, const WWWHeaders& headers);

    virtual const uint8_t* GetData() = 0;
    virtual uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when there is no error. A web stream's error names the URL
    // without its user information.
    virtual const char* GetError();
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return std::string(); }
    virtual bool IsDone() = 0;
    virtual bool WaitForCompletion() = 0;
    virtual bool HasCrossDomainPolicy() { return true; }
    virtual int GetKind() = 0;
    virtual WebStream* GetWebStream() { return m_WebStream.load(std::memory_order_acquire); }
    virtual bool IsCached();
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    // The back end's own transfer-finished answer.
    virtual bool IsDownloadingDone() = 0;
    virtual uint32_t GetExpectedSize() { return HeaderFileSize(); }
    // The bundle of a download served from the bundle cache (kind 2); the
    // other kinds make theirs from the downloaded data.
    virtual AssetBundle* CachedAssetBundle() { return nullptr; }

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void DropReference();
    int ReferenceCount() const { return m_ReferenceCount.load(); }

    // Called by the back end on its delivery thread whenever bytes arrived,
    // and once more with status 1 at the end.
    void FeedWebStream(int status);
    bool DownloadFinished();
    uint32_t HeaderFileSize();
    const std::string& GetUrlString() const { return m_Url; }
    int GetThreadPriority() const { return m_ThreadPriority; }

    typedef void (*DoneCallback)(Object* object, void* userData);
    typedef void (*DoneCleanup)(void* userData);
    // Runs the callback on the object once the download is done (checked in
    // the delayed-call passes), then cleans up once.
    static void CallWhenDone(WWW* download, DoneCallback callback, Object* object, void* userData,
                             DoneCleanup cleanup);
    // The delayed call that CallWhenDone schedules on the object: cancelling
    // the object's calls of it drops the waits (and runs their clean-ups).
    static void DonePoll(Object* object, void* record);
    // The userData given to CallWhenDone, from the record DonePoll gets.
    static void* DoneUserData(void* record);

    static double EstimateSecondsLeft(size_t bytesReceived, size_t bytesExpected, double startTime);

protected:
    void SetUrl(const std::string& url) { m_Url = url; }

private:
    // Set on the delivery thread, read on the main thread.
    std::atomic<WebStream*> m_WebStream{nullptr};
    bool m_StreamExamined = false;
    size_t m_BytesPassedOn = 0;
    std::string m_Error;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_ExpectedCrc;
    int m_ThreadPriority;
    std::string m_Url;
    std::atomic<int> m_ReferenceCount{1};
};

// The network back end's constructor, behind NewForUrl.
typedef WWW* (*WWWBackendFactory)(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                                  bool cached, int cacheVersion, uint32_t expectedCrc);
void SetWWWBackendFactory(WWWBackendFactory factory);
