// Internal calls that reach engine objects, the scene or loading run on the
// main thread only. Rather than a check in each of them, the table registers
// such a call through a gate: on the main thread the gate jumps straight to
// the call with its arguments untouched; on any other thread it raises a
// QortaException ("<Class>.<Method> can only be called from the main thread.")
// and returns zero without running the call.
#pragma once

// The function to register for a row: a gate in front of function. Null when
// the gates are used up (or the host has none), and the row is then
// registered as it is.
const void* MainThreadGateFor(const char* name, const void* function);
