// The platform assertion handler: programming errors of the shell report the
// source file (as the project names it, "Classes/..."), the line and the
// message, then end the process. Tests install a handler that records instead.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

typedef std::function<void(const char* file, int line, const std::string& message)> DeviceAssertionHandler;

// Prints "*** Assertion failure in <file>:<line>: <message>" to the system log
// and aborts, unless a handler is installed: then the handler runs and the
// call returns, so the caller must leave things harmless after it.
void DeviceAssertionFailure(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Null restores printing and aborting. The previous handler is returned.
DeviceAssertionHandler SetDeviceAssertionHandler(DeviceAssertionHandler handler);

// What a failed assertion inside a method raises: the system's internal
// inconsistency exception, with "<file>:<line>: <message>" as its reason. Left
// uncaught it ends in the process's uncaught-exception handler.
class DeviceInconsistencyException : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// A method's assertion: the handler, when one is installed, runs and the call
// returns; otherwise the exception above is raised (after logging the same
// line as a function's assertion).
void DeviceMethodAssertionFailure(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A condition assertion: prints the condition and aborts (no handler).
#define DEVICE_ASSERT(condition, file, line) \
    do { if (!(condition)) DeviceAssertionFailure(file, line, "%s", #condition); } while (0)
