// The records through which native code calls managed methods: method, target,
// log context and arguments, validated against the signature; a thrown
// exception is kept and logged, never propagated into native code.
#pragma once

#include "runtime/scripting/InvocationArgumentList.h"
#include "runtime/scripting/ScriptingTypes.h"

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() : ScriptingInvocationNoArgs(kNullScriptingMethod) {}
    explicit ScriptingInvocationNoArgs(const ScriptingMethod& method_)
        : method(method_), target(nullptr), logContext(0), logExceptions(1), exception(nullptr)
    {
    }
    ScriptingInvocationNoArgs(MonoMethod* method_, bool isInstance)
        : ScriptingInvocationNoArgs(ScriptingMethod{method_, (uint8_t)(isInstance ? 1 : 0)})
    {
    }
    virtual ~ScriptingInvocationNoArgs() = default;

    // The result object (boxed for value types, null for void methods and
    // after a throw); the exception out receives what was thrown, or null.
    virtual MonoObject* Call(MonoObject** exception);
    virtual bool Validate();

    MonoObject* Call();
    bool CallIfValid();
    bool CallReturnsTrue();
    bool CallReturnsTrue(MonoObject** exception);

    ScriptingMethod method;
    MonoObject* target;
    int logContext;
    uint8_t logExceptions;
    MonoObject* exception;

protected:
    MonoObject* InvokeWith(InvocationArgumentList& arguments, MonoObject** exceptionOut);

private:
    // The record's own checks and call, without the virtual dispatch that a
    // record with arguments needs.
    bool ValidateNoArgs();
    MonoObject* CallNoArgs(MonoObject** exception);
    MonoObject* InvokeNoArgs(MonoObject** exception);
    void KeepThrown(MonoObject* thrown);
    bool CallIfValidVirtual();
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const ScriptingMethod& method) : ScriptingInvocationNoArgs(method) {}
    ScriptingInvocation(MonoMethod* method, bool isInstance) : ScriptingInvocationNoArgs(method, isInstance) {}
    ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(MonoClass* klass, const char* methodName);

    MonoObject* Call(MonoObject** exception) override;
    bool Validate() override;
    using ScriptingInvocationNoArgs::Call;

    MonoObject* CallIgnoringException();
    MonoObject* CallIgnoringException2() { return CallIgnoringException(); }
    MonoObject* CallIgnoringException3() { return CallIgnoringException(); }
    // Drops the pushed arguments the method has no parameters for.
    void TruncateArgumentsToMethod();

    InvocationArgumentList arguments;
};

// Static calls by name; an exception is logged with instance ID 0 and the
// result is null.
MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments);
MonoObject* CallEngineStaticMethod(const char* className, const char* methodName, void** arguments);
MonoObject* InvokeStaticMethodLogged(MonoMethod* method, void** arguments, MonoObject** exception);
