// An in-process download back end for tests: it delivers chosen pieces of a
// byte string from its own thread, calling FeedWebStream after each piece and
// once more with status 1 at the end, as the network back end does.
#pragma once

#include "runtime/serialize/WWW.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestWWWBackend : public WWW
{
public:
    TestWWWBackend(const std::string& url, bool cached = false, int cacheVersion = 0, uint32_t expectedCrc = 0);
    ~TestWWWBackend() override;

    // Delivers the pieces in order from a thread of its own; Join waits for it.
    void DeliverInPieces(const std::string& bytes, const std::vector<size_t>& pieceSizes);
    void Join();
    // Delivers on the calling thread; status 1 also ends the transfer.
    void DeliverNow(const std::string& bytes, int status);
    // The whole download stored up front, then made visible piece by piece:
    // what a delivery costs without the copy into the back end's buffer.
    void Preload(const std::string& bytes);
    void Reveal(size_t length, int status);

    const uint8_t* GetData() override { return reinterpret_cast<const uint8_t*>(m_Received.data()); }
    uint8_t* GetPartialData() override { return reinterpret_cast<uint8_t*>(m_Received.data()); }
    size_t GetSize() override { return m_Visible; }
    size_t GetPartialSize() override { return m_Visible; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override { m_Mutex.lock(); }
    void UnlockPartialData() override { m_Mutex.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Finished ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_UrlText.c_str(); }
    bool IsDone() override { return m_Finished; }
    bool WaitForCompletion() override;
    int GetKind() override { return kKindNetwork; }
    bool IsDownloadingDone() override { return m_Finished; }

    // The factory that NewForUrl calls while tests install it.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                       int cacheVersion, uint32_t expectedCrc);
    // What the last Create was given.
    static WWWHeaders& LastHeaders();

private:
    std::string m_UrlText;
    std::string m_Received;
    size_t m_Visible = 0;
    std::recursive_mutex m_Mutex;
    std::thread m_Thread;
    std::atomic<bool> m_Finished{false};
};

// Piece sizes that cover a length: fixed, or random with the seed.
std::vector<size_t> FixedPieces(size_t total, size_t piece);
std::vector<size_t> RandomPieces(size_t total, size_t largest, unsigned seed);
