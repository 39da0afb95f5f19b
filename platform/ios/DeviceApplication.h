// The system's side of the running application: handing a URL to whatever
// application opens it, and the idle timer that dims and locks the screen.
// Nothing is opened on this host; each URL is recorded and the answer
// (handled or not) is the tests' choice, handled by default. The idle timer
// is enabled at launch, as on a device.
#pragma once

#include <string>
#include <vector>

class DeviceApplication
{
public:
    // False for text that is no URL (empty, no scheme, a character a URL
    // cannot hold, a broken %-escape), which is neither opened nor recorded.
    static bool OpenURL(const std::string& url);

    static std::vector<std::string> OpenedURLs();
    static void ClearOpenedURLs();
    static void SetOpensURLs(bool handled);

    static bool IsIdleTimerDisabled();
    static void SetIdleTimerDisabled(bool disabled);
};
