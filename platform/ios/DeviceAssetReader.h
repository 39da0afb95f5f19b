// The headless device's media assets, asset readers and player for the
// shell's video player: an asset is a URL with a duration, a natural video
// size and timed BGRA frames that tests register (nothing decodes a movie);
// a reader hands its asset's frames out in order; the player's current time
// and rate are set from outside as a system player's clock would move them.
// Main thread only.
#pragma once

#include "platform/ios/DeviceCaptureDevice.h"

#include <memory>
#include <string>
#include <vector>

struct DeviceMediaAsset
{
    struct TimedFrame
    {
        double presentationTime = 0.0;
        std::shared_ptr<const DeviceCaptureDevice::Frame> frame;
    };
    std::string url;
    double duration = 0.0;
    bool playable = true;
    bool hasVideoTrack = true;
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
    std::vector<TimedFrame> frames;

    bool IsFileURL() const { return url.compare(0, 7, "file://") == 0; }
};

namespace DeviceMediaAssets
{
void Add(std::shared_ptr<const DeviceMediaAsset> asset);
// Null when no asset has the URL.
std::shared_ptr<const DeviceMediaAsset> Find(const std::string& url);
void Reset();
} // namespace DeviceMediaAssets

class DeviceAssetReader
{
public:
    explicit DeviceAssetReader(std::shared_ptr<const DeviceMediaAsset> asset) : m_Asset(std::move(asset)) {}

    void StartReading() { m_Reading = m_Asset != nullptr; }
    void CancelReading() { m_Reading = false; }
    bool IsReading() const { return m_Reading; }
    // The next frame in order; null (and reading ends) after the last.
    const DeviceMediaAsset::TimedFrame* CopyNextSampleBuffer();
    int CopyCount() const { return m_Copies; }

private:
    std::shared_ptr<const DeviceMediaAsset> m_Asset;
    size_t m_Next = 0;
    bool m_Reading = false;
    int m_Copies = 0;
};

class DeviceMediaPlayer
{
public:
    double CurrentTime() const { return m_Time; }
    void SetCurrentTime(double seconds) { m_Time = seconds; }
    float Rate() const { return m_Rate; }
    void SetRate(float rate) { m_Rate = rate; }
    void Play() { m_Rate = 1.0f; }
    void Pause() { m_Rate = 0.0f; }
    void SeekTo(double seconds) { m_Time = seconds; }

private:
    double m_Time = 0.0;
    float m_Rate = 0.0f;
};
