// The thin layer between engine code and the managed runtime: raising managed
// exceptions, strings, arrays, objects, classes, fields, methods, invocation,
// threads and collector handles. Object, string and array layouts are read
// through the runtime's accessors only: this host's layout is 64-bit.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdarg>
#include <cstddef>
#include <pthread.h>
#include <type_traits>
#include <vector>

class InvocationArgumentList;

// --- Exceptions. Raising never leaves the native frame: each helper sets the
// exception pending in the calling managed frame and returns, and the runtime
// throws it when the internal call returns, after the destructors of its native
// frames ran. Code after a raise therefore still runs, so an internal call must
// return at once: the helpers answer a [[nodiscard]] token that only the macros
// below consume, and the library builds with -Werror=unused-result, so a raise
// written as a plain statement does not compile.
//     SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("bad index %d", index), 0);
//     SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("bad index %d", index));   // a void call
//     SCRIPTINGAPI_NULL_CHECK_OR_RETURN(transform, Vector3f());
// The value given is what native code sees; managed code never sees it. A call
// with a result must give one, a void call none: the compiler checks both.
// Messages are cut at 5119 characters.
enum { kScriptExceptionMessageBufferSize = 5120 };
enum class [[nodiscard]] ScriptingExceptionRaised { kPending };
ScriptingExceptionRaised ThrowScriptException(const char* nameSpace, const char* className, const char* format, va_list arguments);
ScriptingExceptionRaised ThrowSystemException(const char* className, const char* format, va_list arguments);
ScriptingExceptionRaised ThrowIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionRaised ThrowNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionRaised ThrowArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionRaised ThrowSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The engine's QortaEngine.QortaException; while the engine assembly is not
// loaded, a System.SystemException (its base class) with the same message.
ScriptingExceptionRaised ThrowQortaException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionRaised ThrowEmptyNullReferenceException();
// The pointer when set, else a pending NullReferenceException "(null)" and
// null; test the result (SCRIPTINGAPI_NULL_CHECK_OR_RETURN does).
[[nodiscard]] void* ScriptNullCheckOrRaise(void* pointer);
[[nodiscard]] void* ScriptNullCheckOrRaise2(void* pointer);

#define SCRIPTINGAPI_RAISE_AND_RETURN(raise, ...)                                                               \
    do                                                                                                          \
    {                                                                                                           \
        static_assert(std::is_same_v<decltype(raise), ScriptingExceptionRaised>, "not a raise helper");      \
        (void)(raise);                                                                                          \
        return __VA_ARGS__;                                                                                     \
    } while (0)

#define SCRIPTINGAPI_NULL_CHECK_OR_RETURN(pointer, ...)                                                         \
    do                                                                                                          \
    {                                                                                                           \
        if (ScriptNullCheckOrRaise((void*)(pointer)) == nullptr)                                                \
            return __VA_ARGS__;                                                                                 \
    } while (0)

// --- Strings
EngineString ScriptStringToUTF8String(MonoString* string);
EngineString ScriptStringToUTF8StringCall(MonoString* string);
MonoString* ScriptStringNewUTF8(const char* text);
MonoString* ScriptStringNewUTF8Call(const char* text);
MonoString* ScriptStringNewFromString(const EngineString& text);
MonoString* ScriptStringNewUTF16(const mono_unichar2* text);
MonoString* ScriptStringNewUTF8Len(const char* text, int length);
MonoString* ScriptStringNewLen(const char* text, int length);
bool ScriptCharsAreASCII(const mono_unichar2* characters, int count);
bool ScriptCharsCopyASCII(char* destination, const mono_unichar2* source, int count);
void ConvertBackslashesToSlashes(EngineString& text);

// --- Arrays (no bounds checks: callers check indices first)
int ScriptArrayLength(MonoArray* array);
int ScriptArrayLengthWrap(MonoArray* array);
int ScriptArrayLengthUnchecked(MonoArray* array);
int ScriptArrayLengthUncheckedWrap(MonoArray* array);
void* ScriptArrayElementAddress(MonoArray* array, int index, int elementSize);
void* ScriptArrayObjectElementAddress(MonoArray* array, int index);
void* ScriptArrayElementAddress4(MonoArray* array, int index);
MonoObject* ScriptArrayGetObject(MonoArray* array, int index);
MonoString* ScriptArrayGetString(MonoArray* array, int index);
void ScriptArraySetObject(MonoArray* array, int index, MonoObject* value);
void ScriptArraySetElement4(MonoArray* array, int index, MonoObject* value);
MonoArray* ScriptArrayNew(MonoClass* elementClass, int elementSize, int count);
// A byte[] holding a copy of size bytes of data (which may be null when size is 0).
MonoArray* ScriptByteArrayNew(const void* data, size_t size);
MonoArray* ScriptArrayNew2D(MonoClass* elementClass, int length0, int length1);
MonoArray* ScriptArrayNew3D(MonoClass* elementClass, int length0, int length1, int length2);
MonoArray* ScriptArrayNew2DCall(MonoClass* elementClass, int length0, int length1);
MonoArray* ScriptArrayNew3DCall(MonoClass* elementClass, int length0, int length1, int length2);
MonoClass* ScriptArrayClassGet(MonoClass* elementClass, int rank);
int ScriptArrayClassElementSize(MonoClass* arrayClass);
int ScriptClassArrayElementSize(MonoClass* klass);

// --- Objects
MonoClass* ScriptObjectGetClass(MonoObject* object);
MonoObject* ScriptObjectNew(MonoClass* klass);
MonoObject* ScriptObjectNewForClassID(int classID);
void ScriptObjectRunConstructor(MonoObject* object);
void ScriptObjectInvokeDefaultConstructor(MonoObject* object, MonoObject** exception);
void ScriptObjectInvokeDefaultConstructorCall(MonoObject* object, MonoObject** exception);
void ScriptObjectConstructLogged(MonoObject* object);
void ScriptObjectConstructLoggedWrap(MonoObject* object);
MonoObject* ScriptValueBox(MonoClass* klass, void* value);
void* ScriptObjectUnbox(MonoObject* boxed);
bool ScriptObjectIsBoxedTrue(MonoObject* object);
// The wrapper fields of an engine object's managed counterpart; their offsets
// come from the engine's managed Object class once it is loaded.
int ScriptObjectInstanceIDField(MonoObject* wrapper);
void ScriptObjectSetInstanceIDField(MonoObject* wrapper, int instanceID);
void ScriptObjectSetCachedPtr(MonoObject* wrapper, void* nativeObject);
void* ScriptObjectCachedPtr(MonoObject* wrapper);
void SetScriptObjectWrapperFieldOffsets(int instanceIDOffset, int cachedPtrOffset);
// The instance ID's offset in a wrapper; -1 before the engine assembly loads.
int ScriptObjectInstanceIDOffset();
MonoObject* ScriptObjectPassThrough(MonoObject* object);
MonoObject* ScriptNullObject();

// --- Classes, types and fields
MonoClass* GetEngineScriptClass(const char* className, bool optional = false);
MonoClass* GetEngineScriptClassInNamespace(const char* className, const char* nameSpace, bool optional = false);
MonoClass* FindScriptClassByName(const char* assemblyFileName, const char* nameSpace, const char* className);
MonoClass* ScriptClassFromName(MonoImage* image, const char* nameSpace, const char* name);
MonoImage* ScriptCorlibImage();
const char* ScriptClassGetName(MonoClass* klass);
const char* ScriptClassGetNamespace(MonoClass* klass);
MonoImage* ScriptClassGetImage(MonoClass* klass);
const char* ScriptClassGetImageName(MonoClass* klass);
MonoClass* ScriptClassGetParent(MonoClass* klass);
int ScriptClassGetFlags(MonoClass* klass);
bool ScriptClassIsValueType(MonoClass* klass);
bool ScriptClassIsEnum(MonoClass* klass);
bool ScriptClassIsAbstract(MonoClass* klass);
bool ScriptClassIsInterfaceOrTypeParameter(MonoClass* klass);
bool ScriptClassGenericFlag(MonoClass* klass);
int ScriptClassGetInstanceSize(MonoClass* klass);
bool ScriptClassIsSubclassOf(MonoClass* klass, MonoClass* other);
bool ScriptClassHasAttribute(MonoClass* klass, MonoClass* attributeClass);
MonoType* ScriptClassGetType(MonoClass* klass);
MonoType* ScriptClassEnumBaseType(MonoClass* klass);
MonoObject* ScriptClassGetTypeObject(MonoClass* klass);
MonoClass* ScriptTypeObjectGetClass(MonoObject* typeObject);
MonoClass* ScriptClassFromType(MonoType* type);
MonoClass* ScriptTypeGetClass(MonoType* type);
int ScriptTypeGetKind(MonoType* type);
char* ScriptTypeGetName(MonoType* type); // the caller frees it with mono_free
MonoClassField* ScriptClassGetFieldFromName(MonoClass* klass, const char* name);
void ScriptClassCollectFields(MonoClass* klass, std::vector<MonoClassField*>& fields);
void ScriptClassCollectMethods(MonoClass* klass, std::vector<ScriptingMethod>& methods);
bool ScriptClassIsCorlibList(MonoClass* klass);
MonoClassField* ScriptListSizeField(MonoClass* klass);
const char* ScriptFieldGetName(MonoClassField* field);
MonoType* ScriptFieldGetType(MonoClassField* field);
MonoClass* ScriptFieldGetParent(MonoClassField* field);
int ScriptFieldGetOffset(MonoClassField* field);
int ScriptFieldGetAttributes(MonoClassField* field);
bool ScriptFieldIsPublic(int attributes);
bool ScriptFieldIsPublicCall(int attributes);
MonoClass* ScriptFieldGetTypeClass(MonoClassField* field);
bool ScriptFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass);
void FormatUnsupportedEnumMessage(EngineString& output, MonoClassField* field);

// --- Methods and invocation
ScriptingMethod MakeScriptMethodHandle(MonoMethod* method);
bool ScriptMethodHandleIsInstance(const ScriptingMethod& handle);
const char* ScriptMethodGetName(MonoMethod* method);
int ScriptMethodGetParamCount(MonoMethod* method);
MonoType* ScriptMethodGetReturnType(MonoMethod* method);
MonoType* ScriptMethodGetParamType(MonoMethod* method, int index);
MonoClass* ScriptMethodGetClass(MonoMethod* method);
bool ScriptMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
ScriptingMethod ScriptClassFindMethodByName(MonoClass* klass, const char* name, int parameterCount);
ScriptingMethod ScriptClassFindMethodByNameFiltered(MonoClass* klass, const char* name, int parameterCount, int filter);
ScriptingMethod ScriptObjectVirtualMethod(MonoObject* object, MonoMethod* method);
// Skipped, with "Thread is not attached to scripting runtime", on a thread the
// runtime does not know; the exception out is left untouched then.
MonoObject* ScriptMethodInvoke(MonoMethod* method, MonoObject* object, InvocationArgumentList& arguments, MonoObject** exception);
MonoObject* ScriptMethodInvokeArgs(MonoMethod* method, MonoObject* object, void** arguments, MonoObject** exception);
// bit 0: instance methods only, bit 1: static only, bit 2: no parameters.
bool ScriptingMethodPassesFilter(int filter, bool isInstance, int parameterCount);

// --- Threads, domains, collector
MonoDomain* ScriptCurrentDomain();
bool ScriptCurrentThreadIsAttached();
// The same answer kept in a thread-local flag once the thread was seen
// attached (per-call paths); ScriptDetachThread clears it. A plain __thread
// flag: read inline, without the wrapper call of a C++ thread_local.
extern __thread bool gScriptThreadSeenAttached;
bool ScriptCurrentThreadAttachedSlow();
inline bool ScriptCurrentThreadIsAttachedCached()
{
    return gScriptThreadSeenAttached || ScriptCurrentThreadAttachedSlow();
}
MonoThread* ScriptAttachCurrentThread(MonoDomain* domain);
// The lock the runtime's collector takes around its table of threads (null
// where the runtime does not export it).
pthread_mutex_t* ScriptCollectorLock();
void ScriptDetachThread(MonoThread* thread);
uint32_t ScriptGCHandleNewPinned(MonoObject* object);
// A handle that does not keep its target alive: its target reads null once collected.
uint32_t ScriptGCHandleNewWeak(MonoObject* object);
void ScriptGCHandleFree(uint32_t handle);
MonoObject* ScriptGCHandleTarget(uint32_t handle);

// Logged when managed code is about to be called from a foreign thread.
void LogThreadNotAttached();
