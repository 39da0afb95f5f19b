// The player's end at a fatal signal (an invalid memory access, an abort, an
// illegal instruction): one line naming the signal on the standard error, then
// the process ends with 128 + the signal's number. The handler allocates
// nothing, takes no lock and starts no process, so it ends the player whatever
// the faulting thread held (the allocator's lock, say). The scripting runtime
// hands faults outside managed code on to it (signal chaining), so managed
// null references still become exceptions.
#pragma once

// Installs the handlers; before the scripting runtime starts, which keeps
// them as the ones it chains to.
void EndOnFatalSignals();
