/*
 * Keeps one process-wide failure hook in an atomic, null until a test sets it.
 */
#include "runtime/audio/AudioKitCall.h"

#include <atomic>

namespace
{
std::atomic<AudioKitFailureHook> gFailureHook{nullptr};
}

void SetAudioKitFailureHook(AudioKitFailureHook hook) { gFailureHook.store(hook); }
AudioKitFailureHook GetAudioKitFailureHook() { return gFailureHook.load(std::memory_order_relaxed); }
