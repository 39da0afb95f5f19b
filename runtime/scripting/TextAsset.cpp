// TextAsset: registration, the stored text and its UTF-8 clean-up.
#include "runtime/scripting/TextAsset.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ScriptingGlue.h"

TextAsset::TextAsset(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

TextAsset::~TextAsset() = default;

bool TextAsset::AssignScriptText(const EngineString& text, bool keepBytes)
{
    m_Script = text;
    // Without a runtime on this thread there is nothing to test the text
    // with; it is kept as it is.
    if (keepBytes || !ScriptCurrentThreadIsAttached() || mono_string_new_wrapper(m_Script.c_str()) != nullptr)
        return true;
    EngineString ascii;
    for (char c : m_Script)
        if ((unsigned char)c < 127)
            ascii += c;
    m_Script = ascii;
    return true;
}

Object* TextAsset::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<TextAsset>(label, creationMode);
}

void TextAsset::RegisterClass()
{
    RegisterClassWithBase(kClassTextAsset, kClassNamedObject, NamedObject::RegisterClass, "TextAsset", sizeof(TextAsset),
                          Produce, false);
}

void RegisterClass_TextAsset()
{
    RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
