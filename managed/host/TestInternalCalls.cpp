// Internal calls with the engine's value types by value, by reference and as
// results, and internal calls that raise managed exceptions from native frames.
#include "managed/host/TestInternalCalls.h"

#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/loader.h>

namespace
{
struct Vector3f { float x, y, z; };
struct Quaternionf { float x, y, z, w; };
struct Matrix4x4f { float m[16]; };
struct Ray { Vector3f origin, direction; };
struct AABB { Vector3f center, extents; };

int gDestructorRuns = 0;

// Stands for the native state an internal call holds when it raises.
struct ScopedNativeWork
{
    ~ScopedNativeWork() { ++gDestructorRuns; }
};

Vector3f ScaleVector3(Vector3f v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
void ScaleVector3Ref(Vector3f* v, float factor) { *v = ScaleVector3(*v, factor); }
Quaternionf ConjugateQuaternion(Quaternionf q) { return {-q.x, -q.y, -q.z, q.w}; }

Matrix4x4f TransposeMatrix(Matrix4x4f m)
{
    Matrix4x4f t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            t.m[column * 4 + row] = m.m[row * 4 + column];
    return t;
}

void TransposeMatrixOut(const Matrix4x4f* m, Matrix4x4f* result) { *result = TransposeMatrix(*m); }

Ray ReverseRay(Ray r, int tag, float scale)
{
    r.origin.x += (float)tag;
    r.direction = ScaleVector3(r.direction, -scale);
    return r;
}

AABB GrowBounds(AABB b, Vector3f amount)
{
    b.extents = {b.extents.x + amount.x, b.extents.y + amount.y, b.extents.z + amount.z};
    return b;
}

void RaiseArgument(MonoString* message)
{
    ScopedNativeWork work;
    EngineString text = ScriptStringToUTF8String(message);
    ThrowArgumentException("%s", text.c_str());
}

// A message that expands past the exception buffer.
void RaiseLongArgument(int length)
{
    ThrowArgumentException("%*s", length, "x");
}

void RaiseNullReference()
{
    ScopedNativeWork work;
    ScriptNullCheckOrRaise(nullptr);
}

void RaiseQorta(MonoString* message)
{
    EngineString text = ScriptStringToUTF8String(message);
    ThrowQortaException("%s", text.c_str());
}

int DestructorRuns() { return gDestructorRuns; }

struct InternalCall
{
    const char* name;
    const void* function;
};

const InternalCall kCalls[] = {
    {"QortaEngine.Tests.NativeCalls::ScaleVector3", (const void*)ScaleVector3},
    {"QortaEngine.Tests.NativeCalls::ScaleVector3Ref", (const void*)ScaleVector3Ref},
    {"QortaEngine.Tests.NativeCalls::ConjugateQuaternion", (const void*)ConjugateQuaternion},
    {"QortaEngine.Tests.NativeCalls::TransposeMatrix", (const void*)TransposeMatrix},
    {"QortaEngine.Tests.NativeCalls::TransposeMatrixOut", (const void*)TransposeMatrixOut},
    {"QortaEngine.Tests.NativeCalls::ReverseRay", (const void*)ReverseRay},
    {"QortaEngine.Tests.NativeCalls::GrowBounds", (const void*)GrowBounds},
    {"QortaEngine.Tests.NativeCalls::RaiseArgument", (const void*)RaiseArgument},
    {"QortaEngine.Tests.NativeCalls::RaiseLongArgument", (const void*)RaiseLongArgument},
    {"QortaEngine.Tests.NativeCalls::RaiseNullReference", (const void*)RaiseNullReference},
    {"QortaEngine.Tests.NativeCalls::RaiseQorta", (const void*)RaiseQorta},
    {"QortaEngine.Tests.NativeCalls::DestructorRuns", (const void*)DestructorRuns},
};
} // namespace

void RegisterTestInternalCalls()
{
    for (const InternalCall& call : kCalls)
        mono_add_internal_call(call.name, call.function);
}
