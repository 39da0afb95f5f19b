// Managed exceptions raised by native code: made by name with a formatted
// message and left pending, so the internal call returns through its native
// frames normally and the runtime throws when it re-enters managed code.
#include "runtime/scripting/ScriptingGlue.h"

#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"

#include <mono/metadata/exception.h>

#include <cstdio>

namespace
{
void RaisePending(MonoImage* image, const char* nameSpace, const char* className, const char* message)
{
    if (image == nullptr)
        return;
    MonoException* exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, 1);
}

void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    char message[kScriptExceptionMessageBufferSize];
    vsnprintf(message, sizeof(message), format, arguments);
    RaisePending(image, nameSpace, className, message);
}

#define RAISE_SYSTEM(nameSpace, className)                                       \
    va_list arguments;                                                          \
    va_start(arguments, format);                                                \
    ThrowScriptException(nameSpace, className, format, arguments);              \
    va_end(arguments)
} // namespace

void ThrowScriptException(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    RaiseFormatted(mono_get_corlib(), nameSpace, className, format, arguments);
}

void ThrowSystemException(const char* className, const char* format, va_list arguments)
{
    ThrowScriptException("System", className, format, arguments);
}

void ThrowIndexOutOfRangeException(const char* format, ...) { RAISE_SYSTEM("System", "IndexOutOfRangeException"); }
void ThrowNullReferenceException(const char* format, ...) { RAISE_SYSTEM("System", "NullReferenceException"); }
void ThrowArgumentException(const char* format, ...) { RAISE_SYSTEM("System", "ArgumentException"); }
void ThrowSecurityException(const char* format, ...) { RAISE_SYSTEM("System.Security", "SecurityException"); }

void ThrowQortaException(const char* format, ...)
{
    MonoManager* manager = MonoManagerPointer();
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(manager != nullptr ? manager->GetImage(0) : nullptr, "QortaEngine", "QortaException", format, arguments);
    va_end(arguments);
}

void ThrowEmptyNullReferenceException()
{
    RaisePending(mono_get_corlib(), "System", "NullReferenceException", "");
}

void* ScriptNullCheckOrRaise(void* pointer)
{
    if (pointer == nullptr)
        RaisePending(mono_get_corlib(), "System", "NullReferenceException", "(null)");
    return pointer;
}

void* ScriptNullCheckOrRaise2(void* pointer) { return ScriptNullCheckOrRaise(pointer); }
