// The progress record that a loading operation owns and hands to the
// persistent manager's loads: they add to its total and step it once per object.
#pragma once

#include <algorithm>
#include <atomic>

struct LoadProgress
{
    float* progressValue; // where the fraction goes; may be null
    float weight;
    float totalCount;
    float doneCount;

    void Step()
    {
        doneCount = std::min(doneCount + 1.0f, totalCount);
        // The value is read by another thread while the load runs.
        if (progressValue != nullptr)
            std::atomic_ref<float>(*progressValue)
                .store(totalCount == 0.0f ? 1.0f : doneCount * weight / totalCount, std::memory_order_relaxed);
    }
};

// Loads accept a null record: nothing is counted then.
inline void StepLoadProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}
