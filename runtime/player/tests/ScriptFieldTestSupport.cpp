#include "runtime/player/tests/ScriptFieldTestSupport.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"

#include <cstdio>
#include <mono/metadata/object.h>

MonoClass* ScriptFieldTest::FieldClass(const char* name)
{
    MonoClass* klass = m_Manager->FindClass("ScriptFieldsFixture.dll", "FieldFixtures", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

MonoObject* ScriptFieldTest::NewInstance(const char* name)
{
    MonoObject* instance = ScriptObjectNew(FieldClass(name));
    ScriptObjectConstructLogged(instance);
    return instance;
}

MonoBehaviour* ScriptFieldTest::AddFieldScript(Qorta::GameObject* gameObject, const char* className)
{
    EngineString error;
    Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour,
                                          reinterpret_cast<ScriptingClass*>(FieldClass(className)), &error);
    EXPECT_TRUE(error.empty()) << error.c_str();
    return AsMonoBehaviour(added);
}

std::string ScriptFieldTest::Write(MonoObject* instance, MonoScriptCache* cache)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0);
        transfer.GetCursor().Begin(writer);
        TransferScriptFieldsWrite(transfer, instance, mono_object_get_class(instance), cache);
        EXPECT_TRUE(transfer.GetCursor().Finish());
    }
    return std::string(data.begin(), data.end());
}

void ScriptFieldTest::Read(const std::string& bytes, MonoObject* instance, MonoScriptCache* cache, uint32_t flags)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(flags);
    transfer.GetCursor().Begin(reader, 0, bytes.size());
    TransferScriptFieldsRead(transfer, instance, mono_object_get_class(instance), cache);
    transfer.GetCursor().EndReading();
}

namespace
{
void Dump(const TypeTree& node, int depth, std::string& out)
{
    char line[512];
    snprintf(line, sizeof(line), "%*s%s %s %d %x%s v%d\n", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
             node.m_ByteSize, node.m_MetaFlag & ~0xC000u, (node.m_MetaFlag & 0x4000) != 0 ? " A" : "", node.m_Version);
    out += line;
    for (const TypeTree& child : node.m_Children)
        Dump(child, depth + 1, out);
}
} // namespace

std::string ScriptFieldTest::Layout(MonoObject* instance, MonoScriptCache* cache)
{
    TypeTree root;
    LayoutTransfer transfer(root, 0, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFieldsLayout(transfer, instance, mono_object_get_class(instance), cache);
    transfer.EndField();
    std::string out;
    for (const TypeTree& child : root.m_Children)
        Dump(child, 0, out);
    return out;
}

void ScriptFieldTest::Remap(MonoObject* instance, GenerateIDFunctor& functor, bool storeBack)
{
    ReferenceRemapTransfer transfer(0, storeBack);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptFieldsRemap(transfer, instance, mono_object_get_class(instance), nullptr);
}

MonoClassField* ScriptFieldTest::Field(MonoObject* instance, const char* name)
{
    for (MonoClass* klass = mono_object_get_class(instance); klass != nullptr; klass = mono_class_get_parent(klass))
    {
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            return field;
    }
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

std::string ScriptFieldTest::Call(MonoObject* instance, const char* method, void** arguments, int count)
{
    ScriptingMethod found = ScriptClassFindMethodByName(mono_object_get_class(instance), method, count);
    EXPECT_FALSE(found.IsNull()) << method;
    MonoObject* exception = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(found.method, instance, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    if (result != nullptr && mono_object_get_class(result) == mono_get_string_class())
        return ScriptStringToUTF8String(reinterpret_cast<MonoString*>(result)).c_str();
    return "";
}

MonoArray* ScriptFieldTest::NewArray(MonoClass* elementClass, int length)
{
    return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)length);
}

std::string ScriptFieldTest::StaticString(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    MonoString* value = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
    return value != nullptr ? ScriptStringToUTF8String(value).c_str() : "";
}

void ScriptFieldTest::SetStaticString(MonoClass* klass, const char* name, const char* value)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), field, ScriptStringNewUTF8(value));
}
