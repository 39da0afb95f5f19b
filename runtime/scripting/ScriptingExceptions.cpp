// Managed exceptions raised by native code: made by name with a formatted
// message and left pending, so the internal call returns through its native
// frames normally and the runtime throws when it re-enters managed code.
#include "runtime/scripting/ScriptingGlue.h"

#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"

#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>

#include <cstdio>

namespace
{
// QortaException derives from it, so a catch of the base still sees the error.
const char* const kQortaExceptionFallbackNamespace = "System";
// Used as a pair with the namespace above, and looked up in the core library, which does not
// depend on the engine assembly being loaded.
const char* const kQortaExceptionFallbackClass = "SystemException";

// The class is looked up first: making an exception of a class that the image
// lacks aborts the runtime.
bool RaisePending(MonoImage* image, const char* nameSpace, const char* className, const char* message)
{
    // False tells the caller that nothing is pending, which is how ThrowQortaException knows to
    // try its fallback.
    if (image == nullptr || mono_class_from_name(image, nameSpace, className) == nullptr)
        return false;
    MonoException* exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    if (exception == nullptr)
        return false;
    // The 1 lets this exception replace one already pending, so after several raises in one
    // internal call the last is thrown.
    mono_runtime_set_pending_exception(exception, 1);
    return true;
}

// Takes the buffer by array reference so that sizeof gives the full 5120 bytes; a plain pointer
// parameter would give 8. Longer messages are cut and still terminated.
void FormatMessage(char (&message)[kScriptExceptionMessageBufferSize], const char* format, va_list arguments)
{
    vsnprintf(message, sizeof(message), format, arguments);
}

// A macro because va_start must run in the variadic function itself. It forms the whole body,
// including the return, and expects the last named parameter to be called format.
#define RAISE_SYSTEM(nameSpace, className)                                       \
    va_list arguments;                                                          \
    va_start(arguments, format);                                                \
    ScriptingExceptionRaised raised = ThrowScriptException(nameSpace, className, format, arguments); \
    va_end(arguments);                                                          \
    return raised
} // namespace

// Consumes the argument list, so the caller may only va_end it afterwards. The class is searched
// in the core library alone, so engine exceptions cannot be raised through here.
ScriptingExceptionRaised ThrowScriptException(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    char message[kScriptExceptionMessageBufferSize];
    FormatMessage(message, format, arguments);
    RaisePending(mono_get_corlib(), nameSpace, className, message);
    return ScriptingExceptionRaised::kPending;
}

ScriptingExceptionRaised ThrowSystemException(const char* className, const char* format, va_list arguments)
{
    return ThrowScriptException("System", className, format, arguments);
}

ScriptingExceptionRaised ThrowIndexOutOfRangeException(const char* format, ...) { RAISE_SYSTEM("System", "IndexOutOfRangeException"); }
ScriptingExceptionRaised ThrowNullReferenceException(const char* format, ...) { RAISE_SYSTEM("System", "NullReferenceException"); }
ScriptingExceptionRaised ThrowArgumentException(const char* format, ...) { RAISE_SYSTEM("System", "ArgumentException"); }
ScriptingExceptionRaised ThrowSecurityException(const char* format, ...) { RAISE_SYSTEM("System.Security", "SecurityException"); }

// Formats the message once, up front, because an argument list can be read only once and both
// raise attempts below need the text.
ScriptingExceptionRaised ThrowQortaException(const char* format, ...)
{
    char message[kScriptExceptionMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    FormatMessage(message, format, arguments);
    va_end(arguments);

    MonoManager* manager = MonoManagerPointer();
    // Image 0 is where the engine's exception class is looked for. With no manager the image is
    // null, RaisePending answers false and the fallback is raised.
    MonoImage* engineImage = manager != nullptr ? manager->GetImage(0) : nullptr;
    if (!RaisePending(engineImage, "QortaEngine", "QortaException", message))
        RaisePending(mono_get_corlib(), kQortaExceptionFallbackNamespace, kQortaExceptionFallbackClass, message);
    return ScriptingExceptionRaised::kPending;
}

// Passes the empty message directly, with no formatting step.
ScriptingExceptionRaised ThrowEmptyNullReferenceException()
{
    RaisePending(mono_get_corlib(), "System", "NullReferenceException", "");
    return ScriptingExceptionRaised::kPending;
}

// Returns normally even after raising, so the caller must test the result before using the
// pointer. It hands back the pointer rather than the token the throw helpers give.
void* ScriptNullCheckOrRaise(void* pointer)
{
    if (pointer == nullptr)
        RaisePending(mono_get_corlib(), "System", "NullReferenceException", "(null)");
    return pointer;
}

void* ScriptNullCheckOrRaise2(void* pointer) { return ScriptNullCheckOrRaise(pointer); }
