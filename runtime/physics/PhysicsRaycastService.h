// PhysXRaycast: the engine's IRaycast. The single raycast goes through the
// physics manager; the batched one gathers candidate shapes once and may run
// on worker threads, its shape raycasts serialised by one lock.
#pragma once

#include "runtime/scene/modules/ModuleInterfaces.h"

#include <atomic>
#include <semaphore.h>

class PhysXRaycast : public IRaycast
{
public:
    enum { kMaxCandidates = 256 };

    PhysXRaycast();
    ~PhysXRaycast() override;
    int BatchRaycast(const RaycastSegment* segments, int count, RaycastSegmentHit* hits, uint32_t layerMask,
                     bool staticOnly) override;
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit) override;

    // Made and registered at the manager's class set-up, gone at its clean-up.
    static void Create();
    static void Destroy();

private:
    // A counter whose first taker proceeds; later takers wait on the semaphore.
    void Lock();
    void Unlock();

    std::atomic<int> m_Waiters{0};
    sem_t m_Semaphore;
    bool m_SemaphoreOpen = false;
};
