// The headless movie player: its movie decoded by playback time, its
// notifications and its presentation.
#include "platform/ios/DeviceMoviePlayer.h"

#include "platform/ios/DeviceLog.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceRunLoop.h"

#include <cstring>

const char kDeviceMoviePlaybackDidFinish[] = "MPMoviePlayerPlaybackDidFinishNotification";
const char kDeviceMovieDidExitFullscreen[] = "MPMoviePlayerDidExitFullscreenNotification";
const char kDeviceAudioRouteChange[] = "AVAudioSessionRouteChangeNotification";

namespace
{
const char kMovieFileScheme[] = "file://";
// Playback time is summed from display ticks: a frame or an end due at a tick
// is reached within this rounding.
const double kPlaybackTimeSlack = 1e-6;

bool s_RefusesMoviePlayers = false;
DeviceMoviePlayerViewController* s_PresentedMovieController = nullptr;

void PostFrom(const char* name, const void* sender)
{
    DeviceNotification notification;
    notification.name = name;
    notification.object = sender;
    DeviceNotificationCenter::Post(notification);
}
} // namespace

DeviceMoviePlayer::DeviceMoviePlayer(std::string contentURL) : m_ContentURL(std::move(contentURL)) {}

DeviceMoviePlayer::~DeviceMoviePlayer() = default;

void DeviceMoviePlayer::Play()
{
    m_Playing = true;
    ++m_PlayCount;
    if (!m_Opened)
        Open();
}

void DeviceMoviePlayer::Stop()
{
    m_Playing = false;
    m_Stopped = true;
    m_Decoder.reset();
    m_HasNext = false;
}

void DeviceMoviePlayer::Open()
{
    m_Opened = true;
    std::string error;
    if (m_ContentURL.compare(0, strlen(kMovieFileScheme), kMovieFileScheme) != 0)
        error = "this device plays movie files only, not streams";
    else
        m_Decoder = DeviceMovieDecoder::OpenFile(m_ContentURL.substr(strlen(kMovieFileScheme)), error);
    if (m_Decoder == nullptr)
    {
        DeviceLog("Movie %s cannot be played: %s", m_ContentURL.c_str(), error.c_str());
        DeviceRunLoop::PerformOnNextTurn([this, alive = std::weak_ptr<char>(m_Alive)] {
            if (!alive.expired() && !m_Stopped)
                Finish();
        });
        return;
    }
    m_Duration = m_Decoder->Duration();
    DecodeTo(0.0);
}

void DeviceMoviePlayer::DecodeTo(double time)
{
    while (m_Decoder != nullptr)
    {
        if (!m_HasNext)
        {
            if (!m_Decoder->NextFrame(m_Next))
            {
                if (!m_Decoder->Error().empty())
                {
                    DeviceLog("Movie %s stops: %s", m_ContentURL.c_str(), m_Decoder->Error().c_str());
                    m_Failed = true;
                }
                m_Decoder.reset();
                return;
            }
            m_HasNext = true;
        }
        // The first frame shows from the start, whatever its time.
        if (m_Next.presentationTime > time + kPlaybackTimeSlack && m_Current != nullptr)
            return;
        m_Current = std::move(m_Next.frame);
        m_Next = DeviceMovieDecoder::DecodedFrame();
        m_HasNext = false;
    }
}

bool DeviceMoviePlayer::AdvancePlayback(double seconds)
{
    if (!m_Playing || m_Current == nullptr || !(seconds >= 0.0))
        return false;
    // The frame on screen was shown before this call: when it is the last,
    // the movie may end now. The last frame shows until the track's end, and
    // at least once when its time is at or past that end; a frame that no
    // longer decodes ends the movie at once.
    const bool lastFrameShown = m_Decoder == nullptr && !m_HasNext;
    m_Time += seconds;
    DecodeTo(m_Time);
    if (!m_Failed && !(lastFrameShown && m_Time + kPlaybackTimeSlack >= m_Duration))
        return false;
    Finish();
    return true;
}

void DeviceMoviePlayer::Finish()
{
    m_Playing = false;
    PostFrom(kDeviceMoviePlaybackDidFinish, this);
}

void DeviceMoviePlayer::ExitFullscreen() { PostFrom(kDeviceMovieDidExitFullscreen, this); }

DeviceMoviePlayerViewController::DeviceMoviePlayerViewController(const std::string& className,
                                                                 const std::string& contentURL)
    : DeviceViewController(className)
{
    if (!s_RefusesMoviePlayers)
        m_Player = std::make_unique<DeviceMoviePlayer>(contentURL);
}

DeviceMoviePlayerViewController::~DeviceMoviePlayerViewController()
{
    if (s_PresentedMovieController == this)
        s_PresentedMovieController = nullptr;
}

void DeviceMoviePlayerViewController::PresentFrom(DeviceViewController* presenter)
{
    m_Presenter = presenter;
    s_PresentedMovieController = this;
    ViewWillAppear(true);
    ViewDidAppear(true);
    if (m_Player)
        m_Player->Play();
}

void DeviceMoviePlayerViewController::Dismiss()
{
    if (m_Presenter == nullptr)
        return;
    m_Presenter = nullptr;
    if (s_PresentedMovieController == this)
        s_PresentedMovieController = nullptr;
    ViewWillDisappear(true);
    ViewDidDisappear(true);
}

DeviceMoviePlayerViewController* DeviceMoviePlayerViewController::Presented() { return s_PresentedMovieController; }
void DeviceMoviePlayerViewController::SetRefusesPlayers(bool refuses) { s_RefusesMoviePlayers = refuses; }
void DeviceMoviePlayerViewController::PostAudioRouteChange() { PostFrom(kDeviceAudioRouteChange, nullptr); }
