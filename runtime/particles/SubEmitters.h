// What a frame's step knows of its sub-emitters: a snapshot of each one's
// emission settings taken on the main thread (a job reads no other system),
// and the spawn records a job queues for the main thread to apply.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/modules/EmissionModule.h"

#include <cstdint>

class ParticleSimulation;

// The system a snapshot spawns into: its simulation, and the owner's call
// that makes a silent system play once particles are put into it.
struct SubEmitterTarget
{
    ParticleSimulation* simulation = nullptr;
    void* owner = nullptr;
    void (*ensurePlaying)(void* owner) = nullptr;
};

struct SubEmitterSnapshot
{
    EmissionModule emission; // a copy with its own curve keys
    // Birth snapshots only: the window a parent particle emits in.
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    float duration = 0.0f; // the largest float when the sub-emitter loops
    float fixedTimeStep = 0.0f;
    SubEmitterTarget target;
};

struct SubEmitterSpawnRecord
{
    EmissionState emission;
    Vector3f position; // world space
    Vector3f velocity; // velocity plus animated velocity, world space
    int32_t kind = 0;
    int32_t index = 0;
    int32_t total = 0;
    int32_t continuous = 0;
    float timeStep = 0.0f;
    float time = 0.0f;
    float age = 0.0f; // grows with each step after it was queued
};

// The frame spawned particles start in: looking along the parent's motion,
// its up hint leaning from z to y as the motion turns to z (so motion along
// z still has one); the identity rotation without motion.
Matrix4x4f SubEmitterSpawnFrame(const Vector3f& position, const Vector3f& velocity);
