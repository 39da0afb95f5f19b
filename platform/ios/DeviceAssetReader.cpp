// Media assets: registered ones and movie files, and their readers.
#include "platform/ios/DeviceAssetReader.h"

#include <cstring>
#include <map>

namespace
{
// Resolves a URL to a media asset and hands its frames out one at a time. Open prefers the
// registry, and otherwise opens the movie file just long enough to measure it, keeping only its
// path. A reader then opens a decoder of its own in StartReading, which must succeed before
// CopyNextSampleBuffer returns anything. Frames come from that decoder or, for an asset without a
// movie path, from the asset's own list.
const char kFileScheme[] = "file://";

std::map<std::string, std::shared_ptr<const DeviceMediaAsset>>& Assets()
{
    static std::map<std::string, std::shared_ptr<const DeviceMediaAsset>> assets;
    return assets;
}
} // namespace

void DeviceMediaAssets::Add(std::shared_ptr<const DeviceMediaAsset> asset)
{
    // A second asset with the same URL replaces the first; readers holding the old one keep it
    // alive through their shared pointer.
    if (asset != nullptr)
        Assets()[asset->url] = std::move(asset);
}

std::shared_ptr<const DeviceMediaAsset> DeviceMediaAssets::Find(const std::string& url)
{
    auto found = Assets().find(url);
    return found != Assets().end() ? found->second : nullptr;
}

void DeviceMediaAssets::Reset() { Assets().clear(); }

std::shared_ptr<const DeviceMediaAsset> DeviceMediaAssets::Open(const std::string& url, std::string& error)
{
    error.clear();
    if (std::shared_ptr<const DeviceMediaAsset> registered = Find(url))
        return registered;
    if (url.compare(0, strlen(kFileScheme), kFileScheme) != 0)
        return nullptr;
    const std::string path = url.substr(strlen(kFileScheme));
    std::unique_ptr<DeviceMovieDecoder> movie = DeviceMovieDecoder::OpenFile(path, error);
    if (movie == nullptr)
        return nullptr;
    // The new asset is not registered, so opening the same file URL again measures the file
    // afresh.
    auto asset = std::make_shared<DeviceMediaAsset>();
    asset->url = url;
    asset->moviePath = path;
    asset->duration = movie->Duration();
    asset->naturalWidth = float(movie->Width());
    asset->naturalHeight = float(movie->Height());
    return asset;
}

bool DeviceAssetReader::StartReading()
{
    m_Reading = false;
    m_Error.clear();
    if (m_Asset == nullptr)
        return false;
    if (!m_Asset->moviePath.empty())
    {
        m_Decoder = DeviceMovieDecoder::OpenFile(m_Asset->moviePath, m_Error);
        if (m_Decoder == nullptr)
            return false;
    }
    m_Reading = true;
    return true;
}

const DeviceMediaAsset::TimedFrame* DeviceAssetReader::CopyNextSampleBuffer()
{
    if (!m_Reading || m_Asset == nullptr)
        return nullptr;
    if (m_Decoder != nullptr)
    {
        DeviceMovieDecoder::DecodedFrame decoded;
        if (!m_Decoder->NextFrame(decoded))
        {
            m_Error = m_Decoder->Error();
            m_Reading = false;
            m_Decoder.reset();
            return nullptr;
        }
        ++m_Copies;
        // The frame is moved into the one m_Current slot, which is why the next call overwrites
        // what an earlier pointer shows.
        m_Current.presentationTime = decoded.presentationTime;
        m_Current.frame = std::move(decoded.frame);
        return &m_Current;
    }
    if (m_Next >= m_Asset->frames.size())
    {
        m_Reading = false;
        return nullptr;
    }
    ++m_Copies;
    return &m_Asset->frames[m_Next++];
}
