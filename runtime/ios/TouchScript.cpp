#include "runtime/ios/TouchScript.h"

#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceScriptLines.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/player/PlayerStartup.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

bool ParseLong(const std::string& word, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && errno != ERANGE;
}

// Too large a number comes back infinite; too small a one comes back as a
// tiny point with ERANGE set, which is still the point written (the writer
// prints such points, and they must read back).
bool ParseFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    value = strtof(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

bool ParsePhase(const std::string& word, int& phase)
{
    for (int i = 0; i < 5; ++i)
        if (word == kPhaseNames[i] || word == std::to_string(i))
        {
            phase = i;
            return true;
        }
    return false;
}

const char kWaitWord[] = "wait";
// A level that never comes must not hold the run for ever.
const long kLongestWait = 3600;
const char kLevelWord[] = "level";

// "frame wait level <name>": the name is the rest of the line.
bool ParseWait(const std::string& line, TouchScriptStep& step, std::string& reason)
{
    std::istringstream words(line);
    std::string frame, wait, level, name;
    words >> frame >> wait >> level;
    std::getline(words >> std::ws, name);
    while (!name.empty() && std::isspace((unsigned char)name.back()))
        name.pop_back();
    if (level != kLevelWord || name.empty())
        reason = "a wait needs frame wait level <name>";
    else if (!ParseLong(frame, step.frame) || step.frame < 0)
        reason = "frame must be a count of 0 or more";
    else
    {
        step.finger = 0;
        step.phase = 0;
        step.x = step.y = 0.0f;
        step.waitLevel = name;
        return true;
    }
    return false;
}

bool ParseStep(const std::string& line, TouchScriptStep& step, std::string& reason)
{
    {
        std::istringstream words(line);
        std::string frame, second;
        if (words >> frame >> second && second == kWaitWord)
            return ParseWait(line, step, reason);
    }
    std::istringstream words(line);
    std::string frame, finger, phase, x, y, extra;
    if (!(words >> frame >> finger >> phase >> x >> y))
    {
        reason = "needs frame finger phase x y";
        return false;
    }
    if (words >> extra)
    {
        reason = "has more than five fields";
        return false;
    }
    long fingerValue = 0;
    if (!ParseLong(frame, step.frame) || step.frame < 0)
        reason = "frame must be a count of 0 or more";
    else if (!ParseLong(finger, fingerValue) || fingerValue < 0 || fingerValue > 1000000)
        reason = "finger must be a number from 0";
    else if (!ParsePhase(phase, step.phase))
        reason = "phase must be 0-4 or began, moved, stationary, ended, cancelled";
    else if (!ParseFloat(x, step.x) || !ParseFloat(y, step.y))
        reason = "x and y must be finite numbers";
    else
    {
        step.finger = int(fingerValue);
        return true;
    }
    return false;
}

bool IsEnd(int phase) { return phase == kDeviceTouchEnded || phase == kDeviceTouchCancelled; }

// The view a real touch at the engine view's point would land on: a view of
// the key window that takes touches above it (a full-screen movie's cancel
// view), else the engine view.
DeviceView* TouchedView(DeviceView* engineView, float x, float y)
{
    DeviceWindow* window = DeviceWindow::KeyWindow();
    DeviceView* hit = window != nullptr ? window->HitTest(engineView->OriginX() + x, engineView->OriginY() + y) : nullptr;
    return hit != nullptr ? hit : engineView;
}

void DeliverToEngine(DeviceTouchPhase phase, const DeviceTouchSet& touches, const DeviceTouchEvent& event)
{
    if (phase == kDeviceTouchBegan)
        InputTouchesBegan(touches, event);
    else if (phase == kDeviceTouchEnded)
        InputTouchesEnded(touches, event);
    else if (phase == kDeviceTouchCancelled)
        InputTouchesCancelled(touches, event);
    else
        InputTouchesMoved(touches, event);
}

void DeliverToView(DeviceView& view, DeviceTouchPhase phase, const DeviceTouchSet& touches, const DeviceTouchEvent& event)
{
    if (phase == kDeviceTouchBegan)
        view.TouchesBegan(touches, event);
    else if (phase == kDeviceTouchEnded)
        view.TouchesEnded(touches, event);
    else if (phase == kDeviceTouchCancelled)
        view.TouchesCancelled(touches, event);
    else
        view.TouchesMoved(touches, event);
}
} // namespace

bool ParseTouchScript(const std::string& text, std::vector<TouchScriptStep>& steps, std::string& error)
{
    return ReadFrameOrderedScript(text, steps, ParseStep, error);
}

std::string FormatTouchScript(const std::vector<TouchScriptStep>& steps)
{
    std::ostringstream text;
    text.precision(9);
    for (const TouchScriptStep& step : steps)
    {
        if (!step.waitLevel.empty())
            text << step.frame << ' ' << kWaitWord << ' ' << kLevelWord << ' ' << step.waitLevel << '\n';
        else
            text << step.frame << ' ' << step.finger << ' ' << kPhaseNames[step.phase] << ' ' << step.x << ' ' << step.y
                 << '\n';
    }
    return text.str();
}

bool TouchScriptPlayer::PassWaits(long scriptFrame, long runFrame)
{
    for (;;)
    {
        // Steps of frames already gone (a run that skipped them) are dropped.
        while (m_Next < m_Steps.size() && m_Steps[m_Next].waitLevel.empty() && m_Steps[m_Next].frame < scriptFrame)
            ++m_Next;
        if (m_Next == m_Steps.size() || m_Steps[m_Next].waitLevel.empty() || m_Steps[m_Next].frame > scriptFrame)
            return true;
        const std::string& level = m_Steps[m_Next].waitLevel;
        const bool in = !IsLoadingLevel() && std::string(GetLoadedLevelName().c_str()) == level;
        if (!in && m_HeldByThisWait < kLongestWait)
        {
            ++m_Held;
            ++m_HeldByThisWait;
            return false;
        }
        // Tests read the frames that follow from here.
        if (in)
            printf("Touch script: the level %s is in at frame %ld\n", level.c_str(), runFrame);
        else
            printf("Touch script: the level %s was not in after %ld frames; the script goes on at frame %ld\n",
                   level.c_str(), kLongestWait, runFrame);
        m_HeldByThisWait = 0;
        fflush(stdout);
        ++m_Next;
    }
}

void TouchScriptPlayer::FeedFrame(long runFrame, DeviceView* view, double timestamp)
{
    if (!PassWaits(runFrame - m_Held, runFrame))
        return;
    const long frame = runFrame - m_Held;
    if (view == nullptr)
        return;
    for (; m_Next < m_Steps.size() && m_Steps[m_Next].frame == frame && m_Steps[m_Next].waitLevel.empty(); ++m_Next)
    {
        const TouchScriptStep& step = m_Steps[m_Next];
        std::unique_ptr<DeviceTouch>& touch = m_Fingers[step.finger];
        const bool begins = touch == nullptr;
        if (begins)
        {
            // An end with no touch down has nothing to end.
            if (IsEnd(step.phase))
            {
                m_Fingers.erase(step.finger);
                continue;
            }
            DeviceView* touched = TouchedView(view, step.x, step.y);
            touch = std::make_unique<DeviceTouch>(touched);
            if (touched != view)
                m_FingerViews[step.finger] = touched->Identity();
        }
        const DeviceTouchPhase phase = begins ? kDeviceTouchBegan : DeviceTouchPhase(step.phase == kDeviceTouchBegan ? kDeviceTouchMoved : step.phase);
        DeviceTouchSet touches{touch.get()};
        DeviceTouchEvent event;
        for (auto& finger : m_Fingers)
            event.allTouches.push_back(finger.second.get());
        const auto onView = m_FingerViews.find(step.finger);
        if (onView != m_FingerViews.end())
        {
            // A view that has left the window (its movie ended, maybe freeing
            // it) hears no more of the touch, nor does a later view at its
            // address; one still there gets it in its own points, and may
            // free itself in its handler.
            DeviceWindow* window = DeviceWindow::KeyWindow();
            DeviceView* target = window != nullptr ? window->SubviewWithIdentity(onView->second) : nullptr;
            if (target != nullptr)
            {
                touch->Update(phase, view->OriginX() + step.x - target->OriginX(),
                              view->OriginY() + step.y - target->OriginY(), timestamp);
                DeliverToView(*target, phase, touches, event);
            }
        }
        else
        {
            touch->Update(phase, step.x, step.y, timestamp);
            DeliverToEngine(phase, touches, event);
        }
        // The engine's table knows a touch by its address, also after its
        // end: a finished touch is kept for the whole run, so no new touch
        // can take its address.
        if (IsEnd(phase))
        {
            m_Finished.push_back(std::move(touch));
            m_Fingers.erase(step.finger);
            m_FingerViews.erase(step.finger);
        }
    }
}
