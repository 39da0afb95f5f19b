// The thin layer between engine code and the managed runtime: raising managed
// exceptions, strings, arrays, objects, classes, fields, methods, invocation,
// threads and collector handles. Object, string and array layouts are read
// through the runtime's accessors only: this host's layout is 64-bit.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdarg>
#include <vector>

class InvocationArgumentList;

// --- Exceptions. Each sets the exception pending in the calling managed frame
// and returns; the internal call that raised it returns at once after, so that
// the destructors of its native frames run. Messages are cut at 5119 characters.
enum { kScriptExceptionMessageBufferSize = 5120 };
void ThrowScriptException(const char* nameSpace, const char* className, const char* format, va_list arguments);
void ThrowSystemException(const char* className, const char* format, va_list arguments);
void ThrowIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowQortaException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ThrowEmptyNullReferenceException();
// The pointer when set, else a pending NullReferenceException "(null)" and null.
void* ScriptNullCheckOrRaise(void* pointer);
void* ScriptNullCheckOrRaise2(void* pointer);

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
MonoThread* ScriptAttachCurrentThread(MonoDomain* domain);
void ScriptDetachThread(MonoThread* thread);
uint32_t ScriptGCHandleNewPinned(MonoObject* object);
void ScriptGCHandleFree(uint32_t handle);
MonoObject* ScriptGCHandleTarget(uint32_t handle);

// Logged when managed code is about to be called from a foreign thread.
void LogThreadNotAttached();
