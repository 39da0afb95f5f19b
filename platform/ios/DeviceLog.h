// The system log (NSLog): one line per call on standard error.
#pragma once

void DeviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
