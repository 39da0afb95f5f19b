// The process entry's steps. On this host the uncaught-exception handler is
// the C++ terminate handler, and the system log is the device log (standard
// error).
#include "Classes/ProcessEntry.h"

#include "Classes/DeviceIdentity.h"
#include "Classes/FoundationHelpers.h"
#include "Classes/MotionSensors.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceLog.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/PInvokeSymbols.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace
{
const char kUncaughtExceptionFormat[] = "Uncaught exception: %s: %s\n%s";
const char kRegisteredModulesFormat[] = "-> registered mono modules %p\n";
const char kConfigurationHomeVariable[] = "XDG_CONFIG_HOME";
const int kMaxBacktraceFrames = 64;

struct PInvokeEntry
{
    const char* name;
    const void* address;
};

// The shell's own entry points, in registration order. The other firms'
// plug-ins register theirs themselves; none is built here.
const PInvokeEntry kShellPInvokeSymbols[] = {
    {"_GetNoTrackFlag", (const void*)_GetNoTrackFlag},
    {"_GetCFBundleID", (const void*)_GetCFBundleID},
    {"OpenURL", (const void*)OpenURL},
    {"QortaNSObject_RetainObject", (const void*)QortaNSObject_RetainObject},
    {"QortaNSObject_ReleaseObject", (const void*)QortaNSObject_ReleaseObject},
    {"QortaNSError_Code", (const void*)QortaNSError_Code},
    {"QortaNSError_Description", (const void*)QortaNSError_Description},
    {"QortaNSError_Reason", (const void*)QortaNSError_Reason},
    {"QortaNSNotification_Name", (const void*)QortaNSNotification_Name},
};

// The compiled modules the runtime would be given ahead of its start; the JIT
// needs none, so the table holds only its terminator.
const void* const kAheadOfTimeModules[] = {nullptr};

std::terminate_handler gPreviousTerminateHandler = nullptr;

std::string Demangled(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable != nullptr ? readable : name;
    std::free(readable);
    return result;
}

std::string CallStack()
{
    void* frames[kMaxBacktraceFrames];
    const int count = backtrace(frames, kMaxBacktraceFrames);
    char** symbols = backtrace_symbols(frames, count);
    std::string stack;
    for (int i = 0; symbols != nullptr && i < count; ++i)
    {
        stack += symbols[i];
        stack += '\n';
    }
    std::free(symbols);
    return stack;
}

bool IsSameOpenFile(int first, int second)
{
    struct stat a, b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Set while this thread runs the handler: a predecessor that leads back here
// (a crash reporter installed after the shell that hands over to it) would
// otherwise report again and again until the stack runs out.
thread_local bool tReportingUncaughtException = false;

[[noreturn]] void LogUncaughtException()
{
    if (tReportingUncaughtException)
        std::abort();
    tReportingUncaughtException = true;
    // Terminate also runs without an exception (std::terminate called
    // directly): then there is nothing to report.
    if (std::exception_ptr current = std::current_exception())
    {
        std::string type;
        std::string reason;
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            type = Demangled(typeid(exception).name());
            reason = exception.what();
        }
        catch (...)
        {
            const std::type_info* thrown = abi::__cxa_current_exception_type();
            type = thrown != nullptr ? Demangled(thrown->name()) : "unknown";
        }
        DeviceLog(kUncaughtExceptionFormat, type.c_str(), reason.c_str(), CallStack().c_str());
    }
    if (gPreviousTerminateHandler != nullptr)
        gPreviousTerminateHandler();
    std::abort();
}
} // namespace

void InstallUncaughtExceptionHandler()
{
    std::terminate_handler previous = std::set_terminate(LogUncaughtException);
    // A second installation must not make the handler its own predecessor.
    if (previous != LogUncaughtException)
        gPreviousTerminateHandler = previous;
}

int LogThroughSystemLog(int, const char* format, va_list arguments)
{
    DeviceLogV(format, arguments);
    return 1;
}

void LogThroughSystemLogWhenConsoleCannotSeek()
{
    fputc('\n', stdout);
    // The system log is standard error here. Where that is the very pipe or
    // terminal standard output writes to (a shell's 2>&1, a terminal), the
    // hook would put every console line there twice: standard output has it.
    if (ftell(stdout) < 0 && !IsSameOpenFile(STDOUT_FILENO, STDERR_FILENO))
        SetConsolePrintHook(LogThroughSystemLog);
}

void SetConfigurationHomeToDocuments()
{
    setenv(kConfigurationHomeVariable, DeviceContainer::DocumentsPath().c_str(), 1);
}

void PrepareProcess()
{
    InstallUncaughtExceptionHandler();
    SetSystemVersionFlags();
    LogThroughSystemLogWhenConsoleCannotSeek();
    SetConfigurationHomeToDocuments();
    SetGyroscopeSupport(false);
    if (Registered<ProcessPreparationSlots>().LoadGameControllerFramework != nullptr)
        Registered<ProcessPreparationSlots>().LoadGameControllerFramework();
}

void RegisterModulesAndSymbols()
{
    InstallPInvokeSymbolResolver();
    for (const PInvokeEntry& entry : kShellPInvokeSymbols)
        RegisterPInvokeSymbol(entry.name, entry.address);
    DeviceLog(kRegisteredModulesFormat, (const void*)kAheadOfTimeModules);
}

void IgnoreBrokenPipes()
{
    signal(SIGPIPE, SIG_IGN);
}

const char* const* SystemFontFolderList()
{
    static std::vector<std::string> folders;
    static std::vector<const char*> list;
    folders = DeviceContainer::SystemFontFolders();
    list.clear();
    for (const std::string& folder : folders)
        list.push_back(folder.c_str());
    list.push_back(nullptr);
    return list.data();
}
