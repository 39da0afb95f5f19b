// The headless device's movie player and its view controller, as the shell's
// full-screen movie reaches them: a player for a content URL with its
// background colour, control style and scaling mode, which posts
// "MPMoviePlayerPlaybackDidFinishNotification" and
// "MPMoviePlayerDidExitFullscreenNotification" (with itself as sender) when
// the movie ends or the user leaves full screen, and the audio session's
// "AVAudioSessionRouteChangeNotification". Nothing decodes or shows a movie:
// tests and the player end movies and change the route. Main thread only.
#pragma once

#include "platform/ios/DeviceScreen.h"

#include <memory>
#include <string>
#include <utility>

extern const char kDeviceMoviePlaybackDidFinish[];
extern const char kDeviceMovieDidExitFullscreen[];
extern const char kDeviceAudioRouteChange[];

class DeviceMoviePlayer
{
public:
    explicit DeviceMoviePlayer(std::string contentURL) : m_ContentURL(std::move(contentURL)) {}

    const std::string& ContentURL() const { return m_ContentURL; }
    float backgroundColor[4] = {0, 0, 0, 1};
    int controlStyle = 2;
    int scalingMode = 1;

    void Play() { m_Playing = true; ++m_PlayCount; }
    void Pause() { m_Playing = false; }
    void Stop() { m_Playing = false; m_Stopped = true; }
    bool IsPlaying() const { return m_Playing; }
    bool WasStopped() const { return m_Stopped; }
    int PlayCount() const { return m_PlayCount; }

    // The movie played to its end / the user left full screen.
    void Finish();
    void ExitFullscreen();

private:
    std::string m_ContentURL;
    bool m_Playing = false;
    bool m_Stopped = false;
    int m_PlayCount = 0;
};

// The system's movie view controller: its player starts when the controller
// is presented. Presenting and dismissing call the appear and disappear
// methods.
class DeviceMoviePlayerViewController : public DeviceViewController
{
public:
    DeviceMoviePlayerViewController(const std::string& className, const std::string& contentURL);
    ~DeviceMoviePlayerViewController() override;

    // Null when the system could not make one (SetRefusesPlayers).
    DeviceMoviePlayer* MoviePlayer() const { return m_Player.get(); }

    void PresentFrom(DeviceViewController* presenter);
    void Dismiss();
    bool IsPresented() const { return m_Presenter != nullptr; }
    // The controller presented last and still showing; null when none.
    static DeviceMoviePlayerViewController* Presented();

    // Controllers made from now on have no player; for tests.
    static void SetRefusesPlayers(bool refuses);
    static void PostAudioRouteChange();

private:
    std::unique_ptr<DeviceMoviePlayer> m_Player;
    DeviceViewController* m_Presenter = nullptr;
};
