// The shell's video player service: plays a movie file or URL into a view or,
// for local files, frame by frame into a texture through the sampling record,
// telling its delegate when it is ready and when the item played to its end.
// Neither the engine nor the scripts start one (full-screen movies are
// FullScreenMovie). Main thread only.
#pragma once

#include "Classes/VideoSampling.h"
#include "platform/ios/DeviceAssetReader.h"

#include <cstdint>
#include <memory>
#include <string>

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
};

class VideoPlayer
{
public:
    VideoPlayer() = default;
    ~VideoPlayer() { UnloadPlayer(); }
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url) { return url.compare(0, 7, "file://") == 0; }
    // False when no asset answers the URL; otherwise the asset is prepared
    // (the system's asynchronous load completes on the main queue) and the
    // delegate hears of readiness. A file URL always has an asset: when the
    // file is not a movie this device plays, the load's failure is reported
    // ("prepareAsset") and the player stays not ready.
    bool LoadVideo(const std::string& url);
    bool ReadyToPlay() const { return m_PlayerReady; }
    float VideoWidth() const { return m_VideoWidth; }
    float VideoHeight() const { return m_VideoHeight; }
    float DurationSeconds() const { return (float)m_Duration; }

    // With a view the frames go to the view; without one to textures (file
    // assets only). False until ready.
    bool PlayToView(void* view) { return Play(view); }
    bool PlayToTexture() { return Play(nullptr); }
    bool IsPlaying() const { return m_PlayerReady && m_Player && m_Player->Rate() != 0.0f; }
    void Pause();
    void Resume();
    void Rewind() { SeekToSeconds(0.0); }
    // Whole seconds (time scale 1): 2.4 seeks to 2.
    void SeekTo(float seconds);
    // The texture of the frame at the player's time; 0 without a texture path
    // or after the last frame.
    intptr_t CurFrameTexture();
    void UnloadPlayer();

    void SetDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    DeviceMediaPlayer* Player() { return m_Player.get(); }
    const DeviceAssetReader* Reader() const { return m_Reader.get(); }
    // The item reached its end / the audio route changed (notifications).
    void PlayerItemDidReachEnd();
    static void AudioRouteChanged();

private:
    bool Play(void* view);
    void PrepareReader();
    void SeekToSeconds(double seconds);
    void ReleaseSampling();

    VideoPlayerDelegate* m_Delegate = nullptr;
    std::shared_ptr<const DeviceMediaAsset> m_Asset;
    std::unique_ptr<DeviceMediaPlayer> m_Player;
    std::unique_ptr<DeviceAssetReader> m_Reader;
    const DeviceMediaAsset::TimedFrame* m_Sample = nullptr;
    VideoSampling m_Sampling;
    double m_Duration = 0.0;
    double m_CurTime = 0.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    float m_VideoWidth = 0.0f;
    float m_VideoHeight = 0.0f;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};

// Whether an audio-route change is waiting for the next frame read; for tests.
bool VideoPlayerRouteChangePending();
