// Internal calls with the engine's value types by value, by reference and as
// results, and internal calls that raise managed exceptions from native frames.
#include "managed/host/TestInternalCalls.h"

#include "runtime/core/log/Log.h"
#include "runtime/player/AddComponent.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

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
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", text.c_str()));
}

// A message that expands past the exception buffer.
void RaiseLongArgument(int length)
{
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%*s", length, "x"));
}

void RaiseNullReference()
{
    ScopedNativeWork work;
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(nullptr);
}

void RaiseQorta(MonoString* message)
{
    EngineString text = ScriptStringToUTF8String(message);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", text.c_str()));
}

// A binding with a result: the raise leaves with the given value and the code
// after it never runs (it would count a second time).
int gCallsPastTheRaise = 0;

int IndexOrRaise(int index, int count)
{
    if (index < 0 || index >= count)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("index %d outside 0..%d", index, count - 1), -1);
    ++gCallsPastTheRaise;
    return index;
}

// The native object behind a managed wrapper: null when the wrapper is gone.
int NativeLengthOrRaise(MonoString* text)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(text, 0);
    ++gCallsPastTheRaise;
    return mono_string_length(text);
}

int CallsPastTheRaise() { return gCallsPastTheRaise; }

// What the log said between the two calls, one message a line: managed tests
// check messages that internal calls log.
std::string gCapturedLog;

void CaptureLogMessage(int, const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    gCapturedLog += text;
}

void StartLogCapture()
{
    gCapturedLog.clear();
    AddLogListener(CaptureLogMessage);
}

MonoString* StopLogCapture()
{
    RemoveLogListener(CaptureLogMessage);
    return ScriptStringNewUTF8(gCapturedLog.c_str());
}

int DestructorRuns() { return gDestructorRuns; }

double gClock = 0.0;

void AdvanceClock(double seconds) { gClock += seconds; }
double ClockSeconds() { return gClock; }

// One frame of the player loop, as the display link runs it.
bool RunFrame() { return PlayerLoop(); }
int FrameCount() { return GetPlayerFrameCount(); }

// A new active game object with a Transform and a script component of the
// given class, added as scripts add components: the managed behaviour.
MonoObject* AddScriptObject(MonoString* name, MonoReflectionType* type)
{
    EngineString objectName = ScriptStringToUTF8String(name);
    Qorta::GameObject* gameObject = NewGameObjectWithComponents(objectName.c_str(), "Transform", nullptr);
    MonoClass* klass = ScriptClassFromType(mono_reflection_type_get_type(type));
    EngineString error;
    Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error);
    if (added == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", error.c_str()), nullptr);
    return GetOrCreateManagedWrapper(added);
}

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
    {"QortaEngine.Tests.NativeCalls::IndexOrRaise", (const void*)IndexOrRaise},
    {"QortaEngine.Tests.NativeCalls::NativeLengthOrRaise", (const void*)NativeLengthOrRaise},
    {"QortaEngine.Tests.NativeCalls::CallsPastTheRaise", (const void*)CallsPastTheRaise},
    {"QortaEngine.Tests.NativeCalls::StartLogCapture", (const void*)StartLogCapture},
    {"QortaEngine.Tests.NativeCalls::StopLogCapture", (const void*)StopLogCapture},
    {"QortaEngine.Tests.TestEngine::AdvanceClock", (const void*)AdvanceClock},
    {"QortaEngine.Tests.TestEngine::ClockSeconds", (const void*)ClockSeconds},
    {"QortaEngine.Tests.TestEngine::RunFrame", (const void*)RunFrame},
    {"QortaEngine.Tests.TestEngine::FrameCount", (const void*)FrameCount},
    {"QortaEngine.Tests.TestEngine::AddScriptObject", (const void*)AddScriptObject},
};
} // namespace

double TestClockSeconds() { return gClock; }

void RegisterTestInternalCalls()
{
    for (const InternalCall& call : kCalls)
        mono_add_internal_call(call.name, call.function);
}
