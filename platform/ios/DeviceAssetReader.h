// The headless device's media assets, asset readers and player for the
// shell's video player: an asset is a URL with a duration, a natural video
// size and timed BGRA frames. A file URL's asset is the movie file there,
// decoded (DeviceMovieDecoder) by each reader as it reads; tests may also
// register assets with their frames, for URLs this device cannot stream. A
// reader hands its asset's frames out in order; the player's current time
// and rate are set from outside as a system player's clock would move them.
// Main thread only.
#pragma once

#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceMovieDecoder.h"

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
    // Set for a movie file: readers decode their frames from it.
    std::string moviePath;

    bool IsFileURL() const { return url.compare(0, 7, "file://") == 0; }
};

namespace DeviceMediaAssets
{
void Add(std::shared_ptr<const DeviceMediaAsset> asset);
// Null when no asset has been registered with the URL.
std::shared_ptr<const DeviceMediaAsset> Find(const std::string& url);
// A registered asset, else for a file URL the movie file there. Null when
// there is none: error then says why the file cannot be played (empty for a
// URL this device has no asset for).
std::shared_ptr<const DeviceMediaAsset> Open(const std::string& url, std::string& error);
void Reset();
} // namespace DeviceMediaAssets

class DeviceAssetReader
{
public:
    explicit DeviceAssetReader(std::shared_ptr<const DeviceMediaAsset> asset) : m_Asset(std::move(asset)) {}

    // False (Error() says why) when the movie file no longer opens.
    bool StartReading();
    void CancelReading() { m_Reading = false; m_Decoder.reset(); }
    bool IsReading() const { return m_Reading; }
    // The next frame in order, valid until the next call; null (and reading
    // ends) after the last, or when a frame cannot be decoded (Error()).
    const DeviceMediaAsset::TimedFrame* CopyNextSampleBuffer();
    int CopyCount() const { return m_Copies; }
    const std::string& Error() const { return m_Error; }

private:
    std::shared_ptr<const DeviceMediaAsset> m_Asset;
    std::unique_ptr<DeviceMovieDecoder> m_Decoder;
    DeviceMediaAsset::TimedFrame m_Current;
    std::string m_Error;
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
