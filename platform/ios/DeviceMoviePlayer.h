// The headless device's movie player and its view controller, as the shell's
// full-screen movie reaches them: a player for a content URL with its
// background colour, control style and scaling mode, which posts
// "MPMoviePlayerPlaybackDidFinishNotification" and
// "MPMoviePlayerDidExitFullscreenNotification" (with itself as sender) when
// the movie ends or the user leaves full screen, and the audio session's
// "AVAudioSessionRouteChangeNotification". The movie is the file of a file
// URL, decoded (DeviceMovieDecoder) as its playback time moves on; there is
// no window server, so whoever shows the screen asks for the frame of the
// moment and moves the time on. Main thread only.
#pragma once

#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceMovieDecoder.h"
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
    explicit DeviceMoviePlayer(std::string contentURL);
    ~DeviceMoviePlayer();

    const std::string& ContentURL() const { return m_ContentURL; }
    float backgroundColor[4] = {0, 0, 0, 1};
    int controlStyle = 2;
    int scalingMode = 1;

    // The first play opens the movie. One that cannot be played (not a file
    // URL, no movie there, cut short) is logged with its reason and finishes
    // on the run loop's next turn, as a system player reports a failed load.
    void Play();
    void Pause() { m_Playing = false; }
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool WasStopped() const { return m_Stopped; }
    int PlayCount() const { return m_PlayCount; }

    // The frame of the playback time, BGRA top row first; null before the
    // movie is open or when it cannot be played.
    const std::shared_ptr<const DeviceCaptureDevice::Frame>& CurrentFrame() const { return m_Current; }
    double CurrentPlaybackTime() const { return m_Time; }
    double Duration() const { return m_Duration; }
    // Moves a playing movie's time on and decodes up to it. At the movie's
    // end, once its last frame has been shown (or when a frame no longer
    // decodes, logged), the movie finishes:
    // true then, and the notification's observers may have destroyed this
    // player, so the caller must not touch it again.
    bool AdvancePlayback(double seconds);

    // The movie played to its end / the user left full screen.
    void Finish();
    void ExitFullscreen();

private:
    void Open();
    void DecodeTo(double time);

    std::string m_ContentURL;
    bool m_Playing = false;
    bool m_Stopped = false;
    bool m_Opened = false;
    int m_PlayCount = 0;
    std::unique_ptr<DeviceMovieDecoder> m_Decoder;
    DeviceMovieDecoder::DecodedFrame m_Next;
    bool m_HasNext = false;
    bool m_Failed = false;
    std::shared_ptr<const DeviceCaptureDevice::Frame> m_Current;
    double m_Time = 0.0;
    double m_Duration = 0.0;
    // Lets a finish scheduled for the next turn see that the player is gone.
    std::shared_ptr<char> m_Alive = std::make_shared<char>();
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
