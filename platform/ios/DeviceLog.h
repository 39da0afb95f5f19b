// The system log (NSLog): one line per call on standard error.
#pragma once

#include <cstdarg>

void DeviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments already taken (NSLogv).
void DeviceLogV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
