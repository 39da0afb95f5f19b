// The shell's side of the start-up wiring: the engine asks the shell about
// the device through slots, and the shell reads the player settings through
// the engine's entry points. The process entry calls this once, before the
// engine starts.
#pragma once

void RegisterShellAnswers();
