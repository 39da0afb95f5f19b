// A scripted finger for the headless player: a text file of touch steps
// ("frame finger phase x y", one a line, view points) read once, then handed
// to the engine view's touch handlers before the frames they name, as the
// system would deliver them: a touch that begins on a view of the key window
// that takes touches (a full-screen movie's cancel view) goes to that view
// instead. Main thread only.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct TouchScriptStep
{
    long frame;    // 0 is the first frame the player runs
    int finger;    // any number; one touch object per finger while it is down
    int phase;     // DeviceTouchPhase
    float x, y;    // the view's points, origin top-left
    // Not empty: no touch but a wait ("frame wait level <name>"): from its
    // frame on the script holds until the named level is loaded and no load
    // is under way (a minute of frames at most), and the player prints the
    // frame it goes on at; the frames of the later steps count on from there.
    std::string waitLevel;
};

// Blank lines and lines starting with '#' are skipped. A phase is a number
// 0-4 or began, moved, stationary, ended, cancelled. Steps must come in
// frame order. False with the line and the reason otherwise.
bool ParseTouchScript(const std::string& text, std::vector<TouchScriptStep>& steps, std::string& error);
// The text ParseTouchScript reads back as these steps.
std::string FormatTouchScript(const std::vector<TouchScriptStep>& steps);

class TouchScriptPlayer
{
public:
    explicit TouchScriptPlayer(std::vector<TouchScriptStep> steps) : m_Steps(std::move(steps)) {}

    // Delivers the steps of this frame (the run's frame less the frames the
    // waits held) to the touch handlers on the view: a
    // finger's first step of a touch begins it whatever its phase says, an
    // end or cancel lets it go.
    void FeedFrame(long frame, DeviceView* view, double timestamp);
    // The frames the script's waits have held it so far.
    long HeldFrames() const { return m_Held; }

private:
    // Drops the touches of script frames gone and passes the waits due; false
    // while one of them holds.
    bool PassWaits(long scriptFrame, long runFrame);

    std::vector<TouchScriptStep> m_Steps;
    size_t m_Next = 0;
    long m_Held = 0, m_HeldByThisWait = 0;
    std::map<int, std::unique_ptr<DeviceTouch>> m_Fingers;
    // The identity of the view a finger's touch began on, when not the
    // engine view's: the view may be freed while the finger is down.
    std::map<int, uint64_t> m_FingerViews;
    std::vector<std::unique_ptr<DeviceTouch>> m_Finished;
};
