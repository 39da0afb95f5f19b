// The saved crash reports as scripts see them: the files of the folder
// "CrashReports" in the application's caches folder, read through the
// device's crash reporter. A report name is a plain file name of that folder:
// names with a path separator, a NUL, "." or ".." (which would reach files
// outside it) read nothing and are never removed.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

extern const char* const kCrashReportFolderName;

// <caches>/CrashReports.
EngineString CrashReportFolder();
bool IsPlainCrashReportName(const EngineString& name);
// The folder's entries; empty when it does not exist.
std::vector<EngineString> CrashReportList();
// The report rendered as text and its time in whole seconds since 1970 (0
// when it has none). False, with both outputs untouched and a console line,
// when the report cannot be read.
bool CrashReportGetData(const EngineString& name, double& time, EngineString& text);
// True when the report's file was removed.
bool CrashReportRemove(const EngineString& name);
