// The system's request to end the application from outside (SIGTERM, or
// SIGINT from a terminal): the handler only notes it, and the application
// main, between frames on the main thread, ends the run through the same
// termination a last frame leads to, once. A second such signal while the
// first is still pending ends the process at once, for a termination that
// hangs.
#pragma once

class DeviceTerminationSignals
{
public:
    // Installs the handlers; Restore puts back what was there before.
    static void Install();
    static void Restore();
    // The signal that asked for termination since Install, 0 for none.
    static int Requested();
};
