// The download behind the scripts' load-from-cache-or-download: its only
// result is an asset bundle. It tries the bundle cache first, downloads when
// the bundle is not cached (written through into the cache once the cache
// has finished its scan), then loads the fresh entry from the cache on the
// loading thread. Raw data is never handed out.
#pragma once

#include "runtime/serialize/WWW.h"

#include <string>

class AsyncCachedQortaWebStream;

extern const char* const kWWWCachedDataAccessError; // "WWWCached data can only be accessed using the assetBundle property!"

class WWWCached : public WWW
{
public:
    // Main thread, as every operation of this class.
    WWWCached(const char* url, int version, uint32_t crc);
    ~WWWCached() override;

    const uint8_t* GetData() override;
    uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Stops the download; a cache-loaded bundle not yet taken is unloaded
    // with everything loaded from it.
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    const char* GetError() override;
    const char* GetUrl() override { return m_UrlText.c_str(); }
    bool IsDone() override;
    bool WaitForCompletion() override;
    int GetKind() override { return kKindCached; }
    // Forwarded to the current download only: a later one gets the priority
    // given at construction.
    void SetThreadPriority(int priority) override;
    bool IsDownloadingDone() override { return Poll(); }
    AssetBundle* CachedAssetBundle() override;

    // What the current step holds (tests).
    WWW* InnerDownload() const { return m_Inner; }
    AsyncCachedQortaWebStream* CacheLoad() const { return m_CacheLoad; }

private:
    // One progress step; true once the download is finished.
    bool Poll();
    void StartDownload(bool writeThrough);
    void StartCacheLoad();
    // The bundle is served from the cache (the progress is then complete).
    bool ComesFromCache() const;
    void DropInner();
    void DropCacheLoad();

    std::string m_UrlText;
    int m_Version;
    uint32_t m_Crc;
    bool m_FromCacheAfterDownload = false;
    bool m_Finished = false;
    WWW* m_Inner = nullptr;
    AsyncCachedQortaWebStream* m_CacheLoad = nullptr;
    bool m_BundleHandedOut = false;
};
