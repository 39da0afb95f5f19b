// What main does before the application takes over: the process preparation
// (crash and console glue, system version, configuration folder), the
// registration of the native entry points that managed code imports, and the
// steps around them. main runs, in order: PrepareProcess,
// EngineParseCommandLine, RegisterModulesAndSymbols, IgnoreBrokenPipes, then
// the application main with "QortaAppController".
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstdarg>

// The preparation steps, in this order:
// InstallUncaughtExceptionHandler, SetSystemVersionFlags,
// LogThroughSystemLogWhenConsoleCannotSeek, SetConfigurationHomeToDocuments
// and the game-controller framework load.
void PrepareProcess();

// An exception that leaves the program is logged as "Uncaught exception:
// <type>: <what>" and the call stack through the system log; the handler that
// was installed before then runs (by default it aborts).
void InstallUncaughtExceptionHandler();
// Writes a line feed to standard output; when standard output then cannot
// tell its position (a pipe, a terminal) the engine's console lines are also
// written to the system log, unless that log (standard error) is the same
// pipe or terminal.
void LogThroughSystemLogWhenConsoleCannotSeek();
// XDG_CONFIG_HOME is the container's Documents folder, whatever it was before.
void SetConfigurationHomeToDocuments();

// The engine's console print hook: the formatted line to the system log; 1,
// so standard output gets it as well.
int LogThroughSystemLog(int consoleType, const char* format, va_list arguments);

// There are no ahead-of-time compiled modules on this host (managed code runs
// on the JIT): only the P/Invoke symbol table is registered, and the empty
// module table is reported as "-> registered mono modules %p" on the system log.
void RegisterModulesAndSymbols();

// Writes to a socket whose peer has closed fail with EPIPE instead of ending
// the process.
void IgnoreBrokenPipes();

// The system font folders, null-terminated, for the engine's font lookup;
// valid until the next call.
const char* const* SystemFontFolderList();

// Services the process preparation calls that later work owns; empty slots
// are skipped.
struct ProcessPreparationSlots
{
    // Looks the game-controller framework up once (motion sensors and joysticks).
    void (*LoadGameControllerFramework)();
};

