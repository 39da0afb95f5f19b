// Loads the fixture into the current domain and invokes its callers.
#include "runtime/scripting/tests/NativeEntryTestSupport.h"

#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

const std::string& NativeImportsFixturePath()
{
    static const std::string path = std::string(QORTA_SCRIPTING_FIXTURES) + "/imports/NativeImports.dll";
    return path;
}

FixtureCallResult CallNativeImportsFixture(const char* className, const char* methodName, int argument)
{
    FixtureCallResult result;
    if (!StartScriptingForTests())
        return result;
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), NativeImportsFixturePath().c_str());
    EXPECT_NE(assembly, nullptr) << NativeImportsFixturePath();
    if (assembly == nullptr)
        return result;
    MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), "Fixtures", className);
    EXPECT_NE(klass, nullptr) << className;
    if (klass == nullptr)
        return result;
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, -1);
    EXPECT_NE(method, nullptr) << methodName;
    if (method == nullptr)
        return result;

    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* boxed = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        result.exception = mono_class_get_name(mono_object_get_class(exception));
    else if (boxed != nullptr)
        result.value = *(int*)mono_object_unbox(boxed);
    return result;
}
