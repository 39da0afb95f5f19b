// The headless movie player: notifications and presentation only.
#include "platform/ios/DeviceMoviePlayer.h"

#include "platform/ios/DeviceNotificationCenter.h"

const char kDeviceMoviePlaybackDidFinish[] = "MPMoviePlayerPlaybackDidFinishNotification";
const char kDeviceMovieDidExitFullscreen[] = "MPMoviePlayerDidExitFullscreenNotification";
const char kDeviceAudioRouteChange[] = "AVAudioSessionRouteChangeNotification";

namespace
{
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
