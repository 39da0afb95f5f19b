// Shared helpers of the script-field tests: the fixture script classes,
// their fields from native code, and the four passes over one instance.
#pragma once

#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/transfer/TypeTree.h"

#include <string>

class GenerateIDFunctor;

class ScriptFieldTest : public ScriptBehaviourTest
{
protected:
    MonoClass* FieldClass(const char* name);
    // A constructed instance of the fixture class (no engine object behind it).
    MonoObject* NewInstance(const char* name);
    MonoBehaviour* AddFieldScript(Qorta::GameObject* gameObject, const char* className);

    static std::string Write(MonoObject* instance, MonoScriptCache* cache = nullptr);
    static void Read(const std::string& bytes, MonoObject* instance, MonoScriptCache* cache = nullptr, uint32_t flags = 0);
    // The field nodes of the instance's class, one line each: indented name,
    // type, size, flags in hex and "A" for an aligned node.
    static std::string Layout(MonoObject* instance, MonoScriptCache* cache = nullptr);
    static void Remap(MonoObject* instance, GenerateIDFunctor& functor, bool storeBack);

    static MonoClassField* Field(MonoObject* instance, const char* name);
    template<class T>
    static T Get(MonoObject* instance, const char* name)
    {
        T value{};
        mono_field_get_value(instance, Field(instance, name), &value);
        return value;
    }
    template<class T>
    static void Set(MonoObject* instance, const char* name, T value)
    {
        mono_field_set_value(instance, Field(instance, name), &value);
    }
    static MonoObject* GetObject(MonoObject* instance, const char* name) { return Get<MonoObject*>(instance, name); }
    static void SetObject(MonoObject* instance, const char* name, MonoObject* value)
    {
        mono_field_set_value(instance, Field(instance, name), value);
    }
    // Calls a method of the instance's class by name; the result's text when it is a string.
    static std::string Call(MonoObject* instance, const char* method, void** arguments = nullptr, int count = 0);
    static MonoArray* NewArray(MonoClass* elementClass, int length);
    static std::string StaticString(MonoClass* klass, const char* name);
    static void SetStaticString(MonoClass* klass, const char* name, const char* value);
};
