// The audio module: its class registration and the one IAudio through which
// the core reaches it.
#pragma once

class IAudio;

// Registers the audio classes' callbacks with the class registry, in the
// module's order.
void RegisterAudioClassCallbacks(void* context);
// Does nothing: the audio bindings are registered with all others.
void RegisterAudioInternalCalls();
// Made once, never destroyed.
IAudio* NewAudioModule();
