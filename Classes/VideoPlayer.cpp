/*
 * Loads a movie, runs its playback clock and hands out textures of its frames. LoadVideo sets the
 * ready flag that Play demands; Play without a view also opens a reader, and CurFrameTexture,
 * called repeatedly, pulls samples from that reader to keep up with the player's clock and uploads
 * them through the sampling record. UnloadPlayer brings all of this back to the unloaded state.
 * The route-change flag is shared by the whole process, so the first player with a reader to ask
 * for a frame consumes it.
 */
#include "Classes/VideoPlayer.h"

#include <cmath>
#include <string>
#include <cstdio>

namespace
{
// Set by the audio-route notification, cleared by the next frame read.
bool s_RouteChanged = false;

void ReportError(const char* text, const char* category) { printf("[%s]Error: %s\n", category, text); }
} // namespace

bool VideoPlayerRouteChangePending() { return s_RouteChanged; }

void VideoPlayer::AudioRouteChanged() { s_RouteChanged = true; }

bool VideoPlayer::LoadVideo(const std::string& url)
{
    std::string error;
    std::shared_ptr<const DeviceMediaAsset> asset = DeviceMediaAssets::Open(url, error);
    // The error text tells the two null results apart: empty means no asset for the URL, anything
    // else an asset that failed to load. The second returns true, so callers must ask ReadyToPlay
    // whether the movie can play.
    if (asset == nullptr && error.empty())
        return false;
    // The asset's keys load at once here; preparing it is the continuation.
    if (asset == nullptr)
    {
        // A file's asset is made whatever the file holds: its tracks fail to load.
        ReportError(("Cannot play " + url + ": " + error).c_str(), "prepareAsset");
        return true;
    }
    if (!asset->playable)
    {
        ReportError("Item cannot be played", "prepareAsset");
        return true;
    }
    // Nothing is stored before the checks above pass, so a failed load leaves an earlier movie and
    // its ready state as they were.
    m_Asset = std::move(asset);
    if (!m_Player)
        m_Player.reset(new DeviceMediaPlayer());
    else
        m_Player->SeekTo(0.0);
    // The item's status turns ready and the player's current item is the new
    // item: both flags, then the delegate.
    m_ItemReady = true;
    if (m_Asset->hasVideoTrack)
    {
        m_VideoWidth = m_Asset->naturalWidth;
        m_VideoHeight = m_Asset->naturalHeight;
    }
    m_Duration = m_Asset->duration;
    m_AssetReady = true;
    // The delegate is told once per ready state: loading again without UnloadPlayer in between
    // finds m_PlayerReady set and makes no second call.
    if (m_ItemReady && m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (m_Delegate != nullptr)
            m_Delegate->OnPlayerReady();
    }
    return true;
}

bool VideoPlayer::Play(void* view)
{
    if (!m_PlayerReady)
        return false;
    if (view == nullptr)
        PrepareReader();
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_Player->Play();
    return true;
}

void VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return;
    // The old reader goes first, so that each early return below leaves none and CurFrameTexture
    // answers 0.
    m_Reader.reset();
    if (!m_Asset->IsFileURL())
    {
        ReportError("non-file url. no video to texture.", "prepareReader");
        return;
    }
    m_Reader.reset(new DeviceAssetReader(m_Asset));
    if (!m_Reader->StartReading())
    {
        ReportError(("Cannot read " + m_Asset->url + ": " + m_Reader->Error()).c_str(), "prepareReader");
        m_Reader.reset();
        return;
    }
    // Initialize overwrites the record without deleting its textures, so the old names have to be
    // released before it.
    ReleaseSampling();
    VideoSampling_Initialize(m_Sampling);
}

void VideoPlayer::ReleaseSampling()
{
    m_Sample = nullptr;
    VideoSampling_Release(m_Sampling);
}

void VideoPlayer::Pause()
{
    if (IsPlaying())
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::SeekTo(float seconds)
{
    // A time of time scale 1: the nearest whole second.
    SeekToSeconds((double)std::llround((double)seconds));
}

void VideoPlayer::SeekToSeconds(double seconds)
{
    if (m_Player)
        m_Player->SeekTo(seconds);
}

// Returns 0 without a reader, the previous texture while no newer frame is due, and otherwise
// uploads the newest sample read.
intptr_t VideoPlayer::CurFrameTexture()
{
    if (!m_Reader)
        return 0;
    const intptr_t last = VideoSampling_LastSampledTexture(m_Sampling);
    const double now = m_Player ? m_Player->CurrentTime() : 0.0;
    if (s_RouteChanged)
    {
        // A route change paused playback: resume it once.
        s_RouteChanged = false;
        if (m_Player && m_Player->Rate() == 0.0f)
            m_Player->SetRate(1.0f);
    }
    // The clock has not moved since the last read, as when paused or asked twice in one frame, so
    // no sample is consumed.
    if (now == m_CurTime)
        return last;
    if (m_Reader->IsReading())
    {
        m_CurTime = now;
        do
        {
            // Reads on until the held sample lies ahead of the clock, dropping those passed on the
            // way. With samples at 0, 0.04, 0.08 and 0.12 and the clock at 0.10, it reads all
            // four, stops at 0.12, and only that one is uploaded.
            if (m_CurFrameTimestamp > m_CurTime)
                break;
            m_Sample = m_Reader->CopyNextSampleBuffer();
            if (m_Sample == nullptr)
            {
                if (!m_Reader->Error().empty())
                    ReportError(("Cannot read " + m_Asset->url + ": " + m_Reader->Error()).c_str(), "readFrame");
                // No sample means the end or a read error. Both delete the textures, so a caller
                // must not go on drawing a name it got earlier.
                ReleaseSampling();
                return 0;
            }
            m_CurFrameTimestamp = m_Sample->presentationTime;
        } while (m_Reader->IsReading());
    }
    // Keeps a sample that is still ahead of the clock from being uploaded again on later calls.
    if (m_LastFrameTimestamp < m_CurFrameTimestamp && m_Sample != nullptr)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        int width = 0, height = 0;
        const intptr_t texture = VideoSampling_SampleBuffer(m_Sampling, m_Sample->frame, &width, &height);
        m_VideoWidth = (float)width;
        m_VideoHeight = (float)height;
        return texture;
    }
    return last;
}

void VideoPlayer::PlayerItemDidReachEnd()
{
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerDidFinishPlayingVideo();
}

// Each object is checked before use, so this may run with nothing loaded or twice, as when the
// destructor follows an explicit call. The delegate stays set for the next load.
void VideoPlayer::UnloadPlayer()
{
    ReleaseSampling();
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
    if (m_Player)
        m_Player->Pause();
    m_Player.reset();
    m_Asset.reset();
    m_VideoWidth = m_VideoHeight = 0.0f;
    m_Duration = m_CurTime = 0.0;
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
