// The particle systems and the legacy particle emitters, updated once a frame
// by the player loop (and after a replacing level load). Filled by their owner;
// an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct ParticleSlots
{
    // Starts the frame's particle-system updates (on the job scheduler).
    void (*ParticleSystemUpdateAll)();
    void (*ParticleSystemFinishUpdateAll)();
    void (*ParticleSystemWaitForUpdateJobs)();
    void (*ParticleEmitterUpdateAll)();
};

