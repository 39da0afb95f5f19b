// SIGTERM and SIGINT as a termination request that the run loop reads.
#include "platform/ios/DeviceTerminationSignals.h"

#include <csignal>

namespace
{
const int kSignals[] = {SIGTERM, SIGINT};
struct sigaction s_Previous[2];
bool s_Installed = false;
volatile sig_atomic_t s_Requested = 0;

void NoteRequest(int signal)
{
    if (s_Requested == 0)
    {
        s_Requested = signal;
        return;
    }
    // Only async-signal-safe calls here.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}
} // namespace

void DeviceTerminationSignals::Install()
{
    if (s_Installed)
        return;
    s_Requested = 0;
    struct sigaction action = {};
    action.sa_handler = NoteRequest;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the request waits for the frame's end.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &s_Previous[i]);
    s_Installed = true;
}

void DeviceTerminationSignals::Restore()
{
    if (!s_Installed)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &s_Previous[i], nullptr);
    s_Installed = false;
}

int DeviceTerminationSignals::Requested() { return s_Requested; }
