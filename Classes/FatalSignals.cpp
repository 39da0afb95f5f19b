// The fatal-signal handlers: only async-signal-safe calls (write, _exit).
#include "Classes/FatalSignals.h"

#include <csignal>
#include <unistd.h>

namespace
{
// Each message is laid out as a constant, with its length, before any fault can happen. The
// handler therefore only looks up its signal number, writes the matching bytes and exits.
// EndOnFatalSignals installs the handler from the same table, so an entry added there is both
// caught and reported.
struct FatalSignal
{
    int number;
    const char* line;
    size_t length;
};

// sizeof counts the terminating zero, so the 1 taken off keeps that byte out of the output.
#define QORTA_FATAL_SIGNAL(name, what)                                                                                \
    FatalSignal { name, "Fatal signal " #name " (" what "): the player ends\n",                                       \
                  sizeof("Fatal signal " #name " (" what "): the player ends\n") - 1 }
const FatalSignal kFatalSignals[] = {
    QORTA_FATAL_SIGNAL(SIGSEGV, "invalid memory access"), QORTA_FATAL_SIGNAL(SIGBUS, "bus error"),
    QORTA_FATAL_SIGNAL(SIGILL, "illegal instruction"),    QORTA_FATAL_SIGNAL(SIGFPE, "arithmetic fault"),
    QORTA_FATAL_SIGNAL(SIGABRT, "abort"),                 QORTA_FATAL_SIGNAL(SIGTRAP, "trap"),
    QORTA_FATAL_SIGNAL(SIGSYS, "bad system call"),
};
#undef QORTA_FATAL_SIGNAL

void OnFatalSignal(int number, siginfo_t*, void*)
{
    for (const FatalSignal& signal : kFatalSignals)
        if (signal.number == number)
        {
            const ssize_t written = write(STDERR_FILENO, signal.line, signal.length);
            (void)written;
            break;
        }
    // _exit runs no atexit handlers and flushes no streams, either of which could wait on a lock
    // the faulting thread holds. SIGABRT (6) ends as 134.
    _exit(128 + number);
}
} // namespace

void EndOnFatalSignals()
{
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    // On the thread's alternate stack where it has one: a stack overflow
    // still reaches the handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal& signal : kFatalSignals)
        sigaction(signal.number, &action, nullptr);
}
