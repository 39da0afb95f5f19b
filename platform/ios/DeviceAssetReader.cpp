#include "platform/ios/DeviceAssetReader.h"

#include <map>

namespace
{
std::map<std::string, std::shared_ptr<const DeviceMediaAsset>>& Assets()
{
    static std::map<std::string, std::shared_ptr<const DeviceMediaAsset>> assets;
    return assets;
}
} // namespace

void DeviceMediaAssets::Add(std::shared_ptr<const DeviceMediaAsset> asset)
{
    if (asset != nullptr)
        Assets()[asset->url] = std::move(asset);
}

std::shared_ptr<const DeviceMediaAsset> DeviceMediaAssets::Find(const std::string& url)
{
    auto found = Assets().find(url);
    return found != Assets().end() ? found->second : nullptr;
}

void DeviceMediaAssets::Reset() { Assets().clear(); }

const DeviceMediaAsset::TimedFrame* DeviceAssetReader::CopyNextSampleBuffer()
{
    if (!m_Reading || m_Asset == nullptr)
        return nullptr;
    if (m_Next >= m_Asset->frames.size())
    {
        m_Reading = false;
        return nullptr;
    }
    ++m_Copies;
    return &m_Asset->frames[m_Next++];
}
