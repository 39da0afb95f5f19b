// Internal calls of the managed Random class over the scripts' generator.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptRandom.h"

namespace
{
// Exposes one global generator to managed code: seeding and every draw go through
// ScriptRandomGlobalState(), so they share state and the order of calls decides the results.
// Scalars are returned directly, the unit circle is written through the caller's pointer, and
// vectors and quaternions are filled here and returned by value. The table at the end ties these
// functions to their managed names.
struct Vector3Value { float x, y, z; };
struct QuaternionValue { float x, y, z, w; };

// Reads the state's x word as it stands now; no separate copy of the seed is kept here.
int Random_Get_Custom_PropSeed() { return (int)ScriptRandomGlobalState().x; }
// The cast wraps modulo 2^32, so a negative seed is accepted: -1 seeds with 4294967295.
void Random_Set_Custom_PropSeed(int seed) { ScriptRandomSeed(ScriptRandomGlobalState(), (uint32_t)seed); }
float Random_Get_Custom_PropValue() { return ScriptRandomValue(ScriptRandomGlobalState()); }
float Random_CUSTOM_Range(float min, float max) { return ScriptRandomRange(ScriptRandomGlobalState(), min, max); }
int Random_CUSTOM_RandomRangeInt(int min, int max) { return ScriptRandomRangeInt(ScriptRandomGlobalState(), min, max); }

void Random_CUSTOM_GetRandomUnitCircle(float* output) { ScriptRandomInsideUnitCircle(ScriptRandomGlobalState(), output); }

// The managed side takes its vectors and quaternions by value; the generator
// fills their components in order.
template<class Value>
Value FilledFromGlobalRandom(void (*fill)(ScriptRandomState&, float*))
{
    // Left uninitialised, so fill has to write every component: three floats for Vector3Value,
    // four for QuaternionValue.
    Value value;
    // fill sees only a pointer to the first float, so x must stay the first member and the others
    // must follow it in order as plain floats.
    fill(ScriptRandomGlobalState(), &value.x);
    return value;
}

Vector3Value Random_Get_Custom_PropInsideUnitSphere() { return FilledFromGlobalRandom<Vector3Value>(ScriptRandomInsideUnitSphere); }
Vector3Value Random_Get_Custom_PropOnUnitSphere() { return FilledFromGlobalRandom<Vector3Value>(ScriptRandomOnUnitSphere); }
QuaternionValue Random_Get_Custom_PropRotation() { return FilledFromGlobalRandom<QuaternionValue>(ScriptRandomRotation); }
QuaternionValue Random_Get_Custom_PropRotationUniform()
{
    return FilledFromGlobalRandom<QuaternionValue>(ScriptRandomRotationUniform);
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Random::get_seed", &Random_Get_Custom_PropSeed),
    INTERNAL_CALL_ROW("QortaEngine.Random::set_seed", &Random_Set_Custom_PropSeed),
    INTERNAL_CALL_ROW("QortaEngine.Random::get_value", &Random_Get_Custom_PropValue),
    INTERNAL_CALL_ROW("QortaEngine.Random::Range", &Random_CUSTOM_Range),
    INTERNAL_CALL_ROW("QortaEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt),
    INTERNAL_CALL_ROW("QortaEngine.Random::GetRandomUnitCircle", &Random_CUSTOM_GetRandomUnitCircle),
    INTERNAL_CALL_ROW("QortaEngine.Random::get_insideUnitSphere", &Random_Get_Custom_PropInsideUnitSphere),
    INTERNAL_CALL_ROW("QortaEngine.Random::get_onUnitSphere", &Random_Get_Custom_PropOnUnitSphere),
    INTERNAL_CALL_ROW("QortaEngine.Random::get_rotation", &Random_Get_Custom_PropRotation),
    INTERNAL_CALL_ROW("QortaEngine.Random::get_rotationUniform", &Random_Get_Custom_PropRotationUniform),
};
} // namespace

InternalCallGroup RandomBindingRows() { return MakeInternalCallGroup(kRows); }
