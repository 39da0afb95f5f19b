// The engine's screen manager on iOS: answers the scripts' screen queries from
// the screen state the shell keeps, and turns requested sizes to follow the
// orientation. The shell applies a requested size at its next surface check
// and decides the orientation itself, so both setters here only record.
#pragma once

#include "runtime/gfx/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    ~ScreenManagerIPhone() override;

    void RequestResolution(int width, int height, bool fullscreen, int refreshRate) override;
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Refused with a console line: the shell owns the orientation.
    void SetScreenOrientation(int orientation) override;
};
