// System log lines, written whole so that lines of several threads never mix.
#include "platform/ios/DeviceLog.h"

#include <cstdio>
#include <string>

void DeviceLogV(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0)
        vsnprintf(line.data(), line.size() + 1, format, arguments);
    // As NSLog: a line feed ends every entry, unless the text already has one.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

void DeviceLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    DeviceLogV(format, arguments);
    va_end(arguments);
}
