// The assertion handler of the shell's programming errors.
#include "platform/ios/DeviceAssert.h"

#include "platform/ios/DeviceLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
DeviceAssertionHandler s_Handler;

// Formats in two passes: the first only measures, the second writes. A va_list cannot be reused
// after vsnprintf, hence the copy. "%s=%d" with "ab" and 7 measures 4, so the string gets 4
// characters and the size passed is 5, the terminator landing on the string's own. An empty or
// failed result gives an empty string.
std::string Format(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text((size_t)length, '\0');
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}
} // namespace

void DeviceAssertionFailure(const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = Format(format, arguments);
    va_end(arguments);
    if (s_Handler)
    {
        s_Handler(file, line, message);
        return;
    }
    DeviceLog("*** Assertion failure in %s:%d: %s", file, line, message.c_str());
    abort();
}

// Differs from the function form only at the end: it throws, so the stack unwinds and a caller may
// catch it.
void DeviceMethodAssertionFailure(const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = Format(format, arguments);
    va_end(arguments);
    if (s_Handler)
    {
        s_Handler(file, line, message);
        return;
    }
    DeviceLog("*** Assertion failure in %s:%d: %s", file, line, message.c_str());
    throw DeviceInconsistencyException(std::string(file) + ":" + std::to_string(line) + ": " + message);
}

DeviceAssertionHandler SetDeviceAssertionHandler(DeviceAssertionHandler handler)
{
    // The old handler is moved out before the new one goes in, so passing the returned value back
    // later restores the earlier state, including having no handler.
    DeviceAssertionHandler previous = std::move(s_Handler);
    s_Handler = std::move(handler);
    return previous;
}
