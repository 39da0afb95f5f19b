// Loading a cached bundle: the loading thread checks and touches the entry,
// optionally verifies its CRC, and opens its files; the main thread then
// integrates the objects and hands out the bundle.
#pragma once

#include "runtime/player/PreloadManagerOperation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class AssetBundle;

extern const char* const kCacheInfoUnreadableError;   // "Could not read __info file."
extern const char* const kCachedBundleCannotLoadError; // "Cannot load cached AssetBundle."
extern const char* const kCachedBundleFileConflictError;

class AsyncCachedQortaWebStream : public PreloadManagerOperation
{
public:
    // Queued on the loading thread; the caller holds one reference.
    static AsyncCachedQortaWebStream* Create(std::string_view url, int version, uint32_t crc);

    void RunOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }
    bool MustFinishThisFrame() override { return false; }

    // 0 until done, and when the load failed.
    int BundleInstanceID() const { return m_BundleInstanceID.load(std::memory_order_acquire); }
    // Read once done; empty when the load worked.
    const std::string& Error() const { return m_Error; }
    bool FileLoadedElsewhere() const { return m_FileLoadedElsewhere; }
    const std::string& Url() const { return m_Url; }

    // The loading-thread half, callable directly by tests.
    void LoadFromCache();

private:
    AsyncCachedQortaWebStream() = default;
    ~AsyncCachedQortaWebStream() override = default;

    std::atomic<int> m_BundleInstanceID{0};
    AssetBundle* m_Bundle = nullptr;
    std::string m_Url;
    std::string m_Error;
    int m_Version = 0;
    uint32_t m_Crc = 0;
    bool m_FileLoadedElsewhere = false;
};
