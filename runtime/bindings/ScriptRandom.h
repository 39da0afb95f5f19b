// The scripts' random generator: one process-wide xorshift-128 state and the
// distributions drawn from it. Main thread; nothing here is locked.
#pragma once

#include <cstdint>

struct ScriptRandomState
{
    uint32_t x, y, z, w;
};

// The state itself, seeded from the wall clock at start-up.
ScriptRandomState& ScriptRandomGlobalState();
void ScriptRandomSeed(ScriptRandomState& state, uint32_t seed);
uint32_t ScriptRandomNext(ScriptRandomState& state);
// In [0, 1]: the low 23 bits scaled so that 1 is reachable.
float ScriptRandomValue(ScriptRandomState& state);
// min·u + max·(1 − u) for the next draw u.
float ScriptRandomRange(ScriptRandomState& state, float min, float max);
// max is never reached; equal bounds draw nothing.
int ScriptRandomRangeInt(ScriptRandomState& state, int min, int max);
void ScriptRandomInsideUnitCircle(ScriptRandomState& state, float out[2]);
void ScriptRandomOnUnitSphere(ScriptRandomState& state, float out[3]);
void ScriptRandomInsideUnitSphere(ScriptRandomState& state, float out[3]);
void ScriptRandomRotation(ScriptRandomState& state, float out[4]);
void ScriptRandomRotationUniform(ScriptRandomState& state, float out[4]);
