// The engine's console output while tests run: held, not printed, so that a
// run's output is the tests' own lines and the console of the tests that
// failed (the runner takes what was held after each test and prints it only
// for a failure). QORTA_TEST_CONSOLE=all prints everything as it comes.
#pragma once

#include "runtime/core/log/Log.h"

#include <cstdarg>
#include <string>

// Starts holding, unless the environment asks for all output; registers the
// runner's call that takes what is held.
void HoldConsoleOutput();

// Stops holding and prints what is still held.
void ReleaseHeldConsole();

// The hook in place while holding (nullptr otherwise): what a test that
// captured the console puts back.
ConsolePrintHook HeldConsoleHook();

// One console print's text, whatever its length.
std::string FormatConsoleText(const char* format, va_list arguments);
