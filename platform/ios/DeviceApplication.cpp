// URL opening: the system's URL parser's acceptance rules, then a record;
// and the idle-timer flag.
#include "platform/ios/DeviceApplication.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace
{
    // Characters a URL holds as they are (RFC 3986: unreserved and reserved);
    // anything else must come %-escaped.
    const char kURLPunctuation[] = "-._~:/?#[]@!$&'()*+,;=";

    std::mutex s_Mutex;
    std::vector<std::string> s_Opened;
    bool s_Handled = true;
    bool s_IdleTimerDisabled = false;

    // The text before the first colon must start with a letter and go on with letters, digits,
    // '+', '-' or '.'. In "tel:123" the colon is at 3, so 'e' and 'l' are checked in the loop;
    // ":x" and "1a:b" are refused.
    bool HasScheme(const std::string& url)
    {
        size_t colon = url.find(':');
        if (colon == std::string::npos || colon == 0 || !isalpha((unsigned char)url[0]))
            return false;
        for (size_t i = 1; i < colon; ++i)
        {
            char c = url[i];
            if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
                return false;
        }
        return true;
    }

    bool IsURLText(const std::string& url)
    {
        if (!HasScheme(url))
            return false;
        for (size_t i = 0; i < url.size(); ++i)
        {
            // Taken unsigned so that the 0x80 test below catches non-ASCII bytes. Zero needs its
            // own test there, because strchr also finds the terminator of the punctuation list and
            // would accept it.
            unsigned char c = (unsigned char)url[i];
            if (c == '%')
            {
                // Both hex digits must lie inside the text: "a:%4" has size 4 and the '%' at 2, so
                // 4 >= 4 refuses it, while "a:%41" passes.
                if (i + 2 >= url.size() || !isxdigit((unsigned char)url[i + 1]) || !isxdigit((unsigned char)url[i + 2]))
                    return false;
                // Skips the two digits; the loop's own step then moves past the last one.
                i += 2;
            }
            else if (c == 0 || c >= 0x80 || !(isalnum(c) || strchr(kURLPunctuation, c)))
                return false;
        }
        return true;
    }
}

bool DeviceApplication::OpenURL(const std::string& url)
{
    if (!IsURLText(url))
        return false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Recorded whatever the answer will be, so a false result alone does not tell refused text
    // from a URL nobody handled; the record does.
    s_Opened.push_back(url);
    return s_Handled;
}

std::vector<std::string> DeviceApplication::OpenedURLs()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The copy is made under the lock, so later opens do not change what the caller holds.
    return s_Opened;
}

void DeviceApplication::ClearOpenedURLs()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Opened.clear();
}

void DeviceApplication::SetOpensURLs(bool handled)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Handled = handled;
}

bool DeviceApplication::IsIdleTimerDisabled()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_IdleTimerDisabled;
}

void DeviceApplication::SetIdleTimerDisabled(bool disabled)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_IdleTimerDisabled = disabled;
}
