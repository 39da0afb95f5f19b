// Cache or network for a bundle download: a cache load first, a download
// (written through when the cache is ready) when that finds nothing, then a
// cache load of what was written, and a plain download as the last resort.
#include "runtime/player/WWWCached.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/AsyncCachedQortaWebStream.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/UrlUserInfo.h"
#include "runtime/serialize/WebStream.h"

const char* const kWWWCachedDataAccessError = "WWWCached data can only be accessed using the assetBundle property!";

namespace
{
const double kWaitStepSeconds = 0.05;

AssetBundle* BundleOfInstanceID(int instanceID)
{
    Object* object = instanceID != 0 ? PPtrResolve(instanceID) : nullptr;
    if (object == nullptr || !Object::IsDerivedFromClassID(object->DynamicClassID(), kClassAssetBundle))
        return nullptr;
    return static_cast<AssetBundle*>(object);
}
} // namespace

WWWCached::WWWCached(const char* url, int version, uint32_t crc)
    : WWW(true, version, crc), m_UrlText(url != nullptr ? url : ""), m_Version(version), m_Crc(crc)
{
    SetUrl(m_UrlText);
    if (SharedBundleCacheInstance().IsEnabled())
        StartCacheLoad();
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    DropCacheLoad();
    DropInner();
}

void WWWCached::DropInner()
{
    if (m_Inner != nullptr)
        m_Inner->DropReference();
    m_Inner = nullptr;
}

void WWWCached::DropCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->DropReference();
    m_CacheLoad = nullptr;
}

void WWWCached::StartCacheLoad()
{
    DropCacheLoad();
    m_CacheLoad = AsyncCachedQortaWebStream::Create(m_UrlText, m_Version, m_Crc);
}

void WWWCached::StartDownload(bool writeThrough)
{
    DropInner();
    PrintConsole("starting www download: %s\n", UrlForLog(m_UrlText).c_str());
    m_Inner = WWW::NewForUrl(m_UrlText.c_str(), nullptr, 0, WWWHeaders(), writeThrough, m_Version, m_Crc);
    // Without a back end nothing will ever arrive: finished, without a bundle.
    if (m_Inner == nullptr)
    {
        m_Finished = true;
        return;
    }
    m_Inner->SetThreadPriority(GetThreadPriority());
}

bool WWWCached::ComesFromCache() const
{
    return m_FromCacheAfterDownload ||
           (m_CacheLoad != nullptr && m_CacheLoad->QueryIsDone() && m_CacheLoad->BundleInstanceID() != 0);
}

bool WWWCached::Poll()
{
    if (m_Finished)
        return true;
    if (m_Inner == nullptr)
    {
        if (m_CacheLoad == nullptr || !m_CacheLoad->QueryIsDone())
            return false;
        if (m_CacheLoad->BundleInstanceID() != 0)
        {
            AssetBundle* bundle = BundleOfInstanceID(m_CacheLoad->BundleInstanceID());
            if (bundle == nullptr)
                return true;
            std::string error;
            // Checked once: a bundle that passes stays finished.
            m_Finished = true;
            if (!CheckAssetBundleCompatibility(*bundle, m_UrlText, error))
            {
                SetError(error);
                return false;
            }
            return true;
        }
        if (m_CacheLoad->FileLoadedElsewhere())
        {
            SetError(m_CacheLoad->Error());
            m_Finished = true;
        }
        // What was just written did not load: download once more, plainly.
        else if (m_FromCacheAfterDownload)
            StartDownload(false);
        // A cache still scanning could count the new entry twice.
        else
            StartDownload(SharedBundleCacheInstance().IsReady());
        DropCacheLoad();
        return false;
    }

    if (!m_Inner->DownloadFinished())
        return false;
    const char* innerError = m_Inner->GetError();
    if (m_Inner->IsCached())
    {
        if (innerError == nullptr)
        {
            m_FromCacheAfterDownload = true;
            PrintConsole("loading from cache: %s\n", UrlForLog(m_UrlText).c_str());
            StartCacheLoad();
            DropInner();
            return false;
        }
        // The stream failed, not the transfer: the cache may be what failed.
        WebStream* stream = m_Inner->GetWebStream();
        if (stream != nullptr && stream->HasError())
        {
            StartDownload(false);
            return false;
        }
        SetError(innerError);
    }
    else
    {
        if (innerError == nullptr)
            return true;
        SetError(innerError);
    }
    m_Finished = true;
    DropInner();
    return false;
}

const uint8_t* WWWCached::GetData()
{
    LogString(kLogModeError, kWWWCachedDataAccessError);
    return nullptr;
}

uint8_t* WWWCached::GetPartialData()
{
    LogString(kLogModeError, kWWWCachedDataAccessError);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    LogString(kLogModeError, kWWWCachedDataAccessError);
    return 0;
}

size_t WWWCached::GetPartialSize()
{
    LogString(kLogModeError, kWWWCachedDataAccessError);
    return 0;
}

double WWWCached::GetETA()
{
    if (ComesFromCache())
        return 0.0;
    return m_Inner != nullptr ? m_Inner->GetETA() : 0.0;
}

float WWWCached::GetProgress()
{
    if (ComesFromCache())
        return 1.0f;
    return m_Inner != nullptr ? m_Inner->GetProgress() : 0.0f;
}

const char* WWWCached::GetError()
{
    if (const char* own = WWW::GetError())
        return own;
    return m_Inner != nullptr ? m_Inner->GetError() : nullptr;
}

bool WWWCached::IsDone()
{
    if (const char* error = GetError())
    {
        LogStringFormat(kLogModeError, 0,
                        "You are trying to load data from a www stream which had the following error when "
                        "downloading.\n%s",
                        error);
        return false;
    }
    return m_Inner != nullptr ? m_Inner->IsDone() : true;
}

void WWWCached::SetThreadPriority(int priority)
{
    if (m_Inner != nullptr)
        m_Inner->SetThreadPriority(priority);
}

bool WWWCached::WaitForCompletion()
{
    while (!DownloadFinished())
    {
        if (m_Inner != nullptr)
            m_Inner->WaitForCompletion();
        if (m_CacheLoad != nullptr)
            PreloadManagerInstance().PlayerLoopStep();
        if (!DownloadFinished())
            Thread::SleepSeconds(kWaitStepSeconds);
    }
    return true;
}

AssetBundle* WWWCached::CachedAssetBundle()
{
    WaitForCompletion();
    if (m_Inner != nullptr && !m_Inner->IsCached())
        return AssetBundleFromDownload(*m_Inner);
    if (m_CacheLoad == nullptr)
        return nullptr;
    m_BundleHandedOut = true;
    return BundleOfInstanceID(m_CacheLoad->BundleInstanceID());
}

void WWWCached::Cancel()
{
    if (m_Inner != nullptr)
        m_Inner->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleHandedOut)
    {
        while (!m_CacheLoad->QueryIsDone())
        {
            PreloadManagerInstance().PlayerLoopStep();
            if (!m_CacheLoad->QueryIsDone())
                Thread::SleepSeconds(kWaitStepSeconds);
        }
        // Nobody took it: nothing else will ever unload it.
        if (AssetBundle* bundle = BundleOfInstanceID(m_CacheLoad->BundleInstanceID()))
            UnloadAssetBundle(*bundle, true);
    }
    m_Finished = true;
}
