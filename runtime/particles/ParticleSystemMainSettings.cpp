// Main settings' consistency rule, the system clock and the seed counter.
#include "runtime/particles/ParticleSystemMainSettings.h"

#include "runtime/particles/ParticleRandom.h"

#include <algorithm>
#include <atomic>

void ParticleSystemMainSettings::CheckConsistency()
{
    // Written so that NaN (which fails every comparison) becomes the minimum.
    lengthInSec = lengthInSec > kMinLength ? std::min(lengthInSec, kMaxLength) : kMinLength;
    startDelay = std::max(0.0f, startDelay);
    speed = std::max(0.0f, speed);
}

void ParticleSystemRunState::AdvanceTime(const ParticleSystemMainSettings& settings, float dt)
{
    time += dt;
    if (settings.looping)
    {
        if (time > settings.lengthInSec)
        {
            time -= settings.lengthInSec;
            ++loopCount;
        }
    }
    else
        time = std::min(time, settings.lengthInSec);
}

namespace
{
std::atomic<uint32_t> s_ParticleSeedCounter{ 4919 };
}

uint32_t NextParticleSeed() { return ++s_ParticleSeedCounter; }
