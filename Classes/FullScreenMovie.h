// Full-screen movies: a script's request becomes a movie view controller
// presented over the game, which pauses at once and resumes when the movie's
// view has gone. The movie ends when it finishes, when the user leaves full
// screen, at a touch (cancel-on-input mode) or when the application resigns.
// One movie at a time; requests while one plays are dropped. Main thread only.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QortaVideoViewController;
class MoviePlayerContext;

// Covers the window in cancel-on-input mode: a touch that ends on it stops
// the movie.
class CancelMovieView : public DeviceView
{
public:
    CancelMovieView(float x, float y, float width, float height, MoviePlayerContext* context, float startTime);
    // Frees the view (the movie's end releases it).
    void TouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent& event) override;
    float MovieStartTime() const { return m_MovieStartTime; }

private:
    MoviePlayerContext* m_Context;
    float m_MovieStartTime;
};

class MoviePlayerContext
{
public:
    // Sets the playing flag, pauses the player at once and starts the movie on
    // the run loop's next turn (after the current frame).
    MoviePlayerContext(const std::string& url, const float backgroundColor[4], int controlStyle, int scalingMode,
                       bool cancelOnTouch);
    ~MoviePlayerContext();

    static bool IsPlaying();
    static MoviePlayerContext* CurrentPlayingContext();

    void Stop() { Finish(); }
    void Finish();

    QortaVideoViewController* MovieController() const { return m_MovieController.get(); }
    CancelMovieView* AuxView() const { return m_AuxView.get(); }
    int ControlStyle() const { return m_ControlStyle; }
    int ScalingMode() const { return m_ScalingMode; }

private:
    void ActuallyStartTheMovie(const std::string& url);
    void PlaybackDidFinish();

    std::unique_ptr<QortaVideoViewController> m_MovieController;
    std::unique_ptr<CancelMovieView> m_AuxView;
    int m_ControlStyle;
    float m_BackgroundColor[4];
    int m_ScalingMode;
    bool m_CancelOnTouch;
    int m_Observers[3] = {0, 0, 0};
    unsigned m_StartId = 0;
};

// The text the movie URL is made from, or empty for a request that is
// refused: a path with a ".." component or a NUL. URLs (with "://") and
// paths starting with "/" are kept; any other path gets "Data/Raw/" in front.
std::string MovieLocationFromRequest(const char* text, size_t length, bool isURL);
// A URL as it is; a path joined to the application bundle as a file URL.
std::string MovieURLFromPath(const std::string& text, bool isURL);

extern "C"
{
    // The text is a URL exactly when it holds "://". True in every case.
    bool PlayFullScreenMovie(const char* path, size_t length, const uint8_t color[4], int controlMode,
                             int scalingMode);
    void StopFullScreenMovie();
}

// Fills the engine's movie slot and the controller's movie stop.
void RegisterFullScreenMovie();
// Ends any playback and frees what finished; for tests.
void ResetFullScreenMovieForTests();
