// The movie player context, its cancel view and the request's path rules.
#include "Classes/FullScreenMovie.h"

#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/UI/Keyboard.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceLog.h"
#include "platform/ios/DeviceMoviePlayer.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerStartup.h"

#include <cstring>
#include <vector>

namespace
{
// A play request becomes a context in s_Movie.owned, whose constructor pauses the player and
// queues the real start for the next run-loop turn. ActuallyStartTheMovie then builds the
// controller, subscribes to the player's notifications and presents the movie. A notification, a
// touch on the cancel view and StopFullScreenMovie all lead to Finish, which takes this apart
// again and parks the context in s_Movie.finished until a later turn. s_Movie is shared without a
// lock, so everything here stays on one thread.
const int kPlayerPausedState = 2;
const int kPlayerRunningState = 0;

struct MovieState
{
    bool playing = false;
    // Does not own the context. The constructor sets it and Finish clears it, so a queued start
    // can tell from it that the playback was stopped meanwhile.
    MoviePlayerContext* current = nullptr;
    // The playback running or waiting for its start; finished ones wait for
    // the next run-loop turn to go, since they finish from their own handlers.
    std::unique_ptr<MoviePlayerContext> owned;
    std::vector<std::unique_ptr<MoviePlayerContext>> finished;
};

// Never destroyed: a movie may still play when the process ends.
MovieState& s_Movie = *new MovieState;

// Engine control modes 0 full, 1 minimal, 2 cancel on input, 3 hidden.
int ControlStyleForMode(int mode)
{
    // Mode 2 gets the same style 0 as mode 3 and unknown values. What sets it apart is the cancel
    // view, which PlayFullScreenMovie asks for separately.
    switch (mode)
    {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
    }
}

// Compares whole components: "a/../b" and "a/.." match, while "a/..b" does not. The last component
// sets end to the size, so start becomes size + 1 and the loop ends. After a trailing slash start
// equals the size, which compare still accepts as an empty piece.
bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void ReleaseFinishedContexts() { s_Movie.finished.clear(); }

// The application's window: the key window the controller made.
DeviceWindow* MovieWindow() { return DeviceWindow::KeyWindow(); }

DeviceViewController* MoviePresenter()
{
    if (DeviceViewController* root = RootViewControllerOfApp())
        return root;
    DeviceWindow* window = MovieWindow();
    return window != nullptr ? window->RootViewController() : nullptr;
}

bool TextAsBool(const std::string& value)
{
    // The comparison is case-sensitive, so "True" reads as false.
    return value == "1" || value == "true" || value == "YES" || value == "yes";
}
} // namespace

CancelMovieView::CancelMovieView(float x, float y, float width, float height, MoviePlayerContext* context,
                                 float startTime)
    : DeviceView(x, y, width, height), m_Context(context), m_MovieStartTime(startTime)
{
    SetUserInteractionEnabled(true);
}

void CancelMovieView::TouchesEnded(const DeviceTouchSet&, const DeviceTouchEvent&)
{
    if (DeviceWindow* window = MovieWindow())
        window->RemoveSubview(this);
    // Finish destroys this view through m_AuxView, so no member may be touched after this call.
    if (m_Context != nullptr)
        m_Context->Stop();
}

MoviePlayerContext::MoviePlayerContext(const std::string& url, const float backgroundColor[4], int controlStyle,
                                       int scalingMode, bool cancelOnTouch)
    : m_ControlStyle(controlStyle), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch)
{
    std::memcpy(m_BackgroundColor, backgroundColor, sizeof(m_BackgroundColor));
    // Raised at the request rather than at the start, so a second request within the same frame is
    // already dropped.
    s_Movie.playing = true;
    s_Movie.current = this;
    SetPlayerPause(kPlayerPausedState);
    static unsigned s_NextStart = 0;
    // The queued start carries this number instead of a pointer. If request 1 is stopped and
    // request 2 takes its place before the turn comes, the first callback finds id 2 and leaves it
    // alone.
    m_StartId = ++s_NextStart;
    // Looked up again when the turn comes: the context may be gone by then.
    DeviceRunLoop::PerformOnNextTurn([id = m_StartId, url] {
        MoviePlayerContext* context = s_Movie.owned.get();
        if (context != nullptr && context->m_StartId == id)
            context->ActuallyStartTheMovie(url);
    });
}

MoviePlayerContext::~MoviePlayerContext()
{
    // Only a playback that still has its controller needs ending here. When owned.reset() brings
    // it here, owned is already null, so Finish does not park a context that is being destroyed.
    if (m_MovieController)
        Finish();
}

bool MoviePlayerContext::IsPlaying() { return s_Movie.playing; }
MoviePlayerContext* MoviePlayerContext::CurrentPlayingContext() { return s_Movie.current; }

void MoviePlayerContext::ActuallyStartTheMovie(const std::string& url)
{
    // Stopped before its start (the application resigned): nothing to show.
    if (s_Movie.current != this)
        return;
    QortaVideoViewController::Initialize();
    m_MovieController = std::make_unique<QortaVideoViewController>(url);
    DeviceMoviePlayer* player = m_MovieController->MoviePlayer();
    DeviceViewController* root = MoviePresenter();
    if (player == nullptr || root == nullptr)
    {
        // Nothing can be shown, so nothing would ever end the playback: end
        // it now and let the game run again.
        m_MovieController.reset();
        // With the controller already gone, Finish has nothing to dismiss. No movie view will
        // disappear to resume the game either, hence the explicit running state afterwards.
        Finish();
        SetPlayerPause(kPlayerRunningState);
        return;
    }
    std::memcpy(player->backgroundColor, m_BackgroundColor, sizeof(m_BackgroundColor));
    player->controlStyle = m_ControlStyle;
    player->scalingMode = m_ScalingMode;
    // Either of two notifications ends the playback. Comparing the object ignores those of other
    // players, and Finish removes both observers once the first has arrived.
    auto finished = [this, player](const DeviceNotification& notification) {
        if (notification.object == player)
            PlaybackDidFinish();
    };
    m_Observers[0] = DeviceNotificationCenter::AddObserver(kDeviceMoviePlaybackDidFinish, finished);
    m_Observers[1] = DeviceNotificationCenter::AddObserver(kDeviceMovieDidExitFullscreen, finished);
    m_Observers[2] = DeviceNotificationCenter::AddObserver(kDeviceAudioRouteChange, [this](const DeviceNotification&) {
        // Playback goes on after, say, the headphones were pulled out.
        if (m_MovieController && m_MovieController->MoviePlayer() != nullptr)
            m_MovieController->MoviePlayer()->Play();
    });
    m_MovieController->PresentFrom(root);
    if (DeviceWindow* window = MovieWindow(); m_CancelOnTouch && window != nullptr)
    {
        const DeviceScreen& screen = window->Screen();
        m_AuxView = std::make_unique<CancelMovieView>(0.0f, 0.0f, screen.Width(), screen.Height(), this,
                                                      float(MonotonicSeconds()));
        window->AddSubview(m_AuxView.get());
    }
}

void MoviePlayerContext::Finish()
{
    if (s_Movie.current == this)
        s_Movie.current = nullptr;
    if (m_AuxView)
    {
        // The context owns the view and the window was only given its address, so the view has to
        // leave the window before it is destroyed.
        if (DeviceWindow* window = MovieWindow())
            window->RemoveSubview(m_AuxView.get());
        m_AuxView.reset();
    }
    // Observers go before the player is stopped, so a finish notification caused by Stop does not
    // lead back into this method. A token of 0 means nothing was subscribed, as when the stop
    // comes before the start.
    for (int& token : m_Observers)
    {
        if (token != 0)
            DeviceNotificationCenter::RemoveObserver(token);
        token = 0;
    }
    if (m_MovieController)
    {
        if (DeviceMoviePlayer* player = m_MovieController->MoviePlayer())
        {
            player->Pause();
            player->Stop();
        }
        // Dismissing makes the controller's view disappear, which resumes the game.
        std::unique_ptr<QortaVideoViewController> controller = std::move(m_MovieController);
        // The member is already null at this point, so a callback that reaches Finish during the
        // dismissal skips this block.
        controller->Dismiss();
    }
    s_Movie.playing = false;
    if (s_Movie.owned.get() == this)
    {
        // The move keeps the running object alive until the caller has returned. It also empties
        // owned, so a start still queued finds no context to act on.
        s_Movie.finished.push_back(std::move(s_Movie.owned));
        DeviceRunLoop::PerformOnNextTurn(ReleaseFinishedContexts);
    }
}

void MoviePlayerContext::PlaybackDidFinish()
{
    Finish();
    std::string value;
    // A missing key counts as not hidden. Only an end reported by the player comes through here;
    // Stop calls Finish directly and leaves the status bar alone.
    DeviceInterface::SetStatusBarHidden(DeviceBundle::InfoValue("UIStatusBarHidden", value) && TextAsBool(value));
}

// "intro.mp4" becomes "Data/Raw/intro.mp4", "/intro.mp4" stays as it is and "a/../b.mp4" gives an
// empty text. A URL may contain ".." but no NUL.
std::string MovieLocationFromRequest(const char* text, size_t length, bool isURL)
{
    if (text == nullptr || length == 0)
        return std::string();
    const std::string request(text, length);
    if (request.find('\0') != std::string::npos || (!isURL && HasParentComponent(request)))
    {
        DeviceLog("Movie request refused: the path may not hold \"..\" or NUL\n");
        return std::string();
    }
    if (isURL || request[0] == '/')
        return request;
    return "Data/Raw/" + request;
}

std::string MovieURLFromPath(const std::string& text, bool isURL)
{
    if (isURL)
        return text;
    std::string path = DeviceContainer::BundlePath();
    if (!path.empty() && path.back() != '/' && (text.empty() || text[0] != '/'))
        path += '/';
    if (!path.empty() && path.back() == '/' && !text.empty() && text[0] == '/')
        path.pop_back();
    return "file://" + path + text;
}

extern "C" bool PlayFullScreenMovie(const char* path, size_t length, const uint8_t color[4], int controlMode,
                                    int scalingMode)
{
    if (MoviePlayerContext::IsPlaying())
        return true;
    const bool isURL = path != nullptr && std::string(path, length).find("://") != std::string::npos;
    const std::string location = MovieLocationFromRequest(path, length, isURL);
    // Refused requests leave before the keyboard is hidden or the player paused, so they have no
    // effect on the game.
    if (location.empty())
        return true;
    // Maps bytes to the range 0 to 1: 255 gives 1.0 and 51 gives 0.2. The caller must supply all
    // four.
    const float background[4] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
    QortaKeyboard_Hide();
    ReleaseFinishedContexts();
    // The constructor runs before owned is assigned. That works because the start it queues looks
    // into owned only on the next turn.
    s_Movie.owned = std::make_unique<MoviePlayerContext>(MovieURLFromPath(location, isURL), background,
                                                         ControlStyleForMode(controlMode), scalingMode,
                                                         controlMode == 2);
    return true;
}

extern "C" void StopFullScreenMovie()
{
    if (MoviePlayerContext* context = MoviePlayerContext::CurrentPlayingContext())
        context->Stop();
}

void RegisterFullScreenMovie()
{
    Registered<ShellMovieSlots>().PlayFullScreenMovie = PlayFullScreenMovie;
    Registered<ShellServiceSlots>().StopFullScreenMovie = StopFullScreenMovie;
}

// The start counter is not reset, so a start left in the run loop cannot match a context made
// afterwards.
void ResetFullScreenMovieForTests()
{
    StopFullScreenMovie();
    s_Movie.owned.reset();
    ReleaseFinishedContexts();
    s_Movie = MovieState();
}
