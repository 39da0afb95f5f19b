// The managed GUIContent's fields are found by name once per class.
#include "runtime/bindings/GUIBindingSupport.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/Object.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

std::u16string ManagedStringToUTF16(MonoString* text)
{
    if (text == nullptr)
        return std::u16string();
    const mono_unichar2* chars = mono_string_chars(text);
    return std::u16string(reinterpret_cast<const char16_t*>(chars), (size_t)mono_string_length(text));
}

MonoString* UTF16ToManagedStringOrNull(const std::u16string& text)
{
    if (text.empty())
        return nullptr;
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), (int32_t)text.size());
}

GUIContent GUIContentFromScripting(MonoObject* content)
{
    GUIContent result;
    if (content == nullptr)
    {
        EmitLogMessage("GUIContent is null. Use GUIContent.none.", 0, "", 0, kLogModeWarning, 0, 0);
        return result;
    }
    MonoClass* klass = mono_object_get_class(content);
    static MonoClass* cachedClass = nullptr;
    static MonoClassField* textField = nullptr;
    static MonoClassField* imageField = nullptr;
    static MonoClassField* tooltipField = nullptr;
    if (klass != cachedClass)
    {
        textField = mono_class_get_field_from_name(klass, "m_Text");
        imageField = mono_class_get_field_from_name(klass, "m_Image");
        tooltipField = mono_class_get_field_from_name(klass, "m_Tooltip");
        cachedClass = klass;
    }
    MonoString* text = nullptr;
    MonoObject* image = nullptr;
    MonoString* tooltip = nullptr;
    if (textField != nullptr)
        mono_field_get_value(content, textField, &text);
    if (imageField != nullptr)
        mono_field_get_value(content, imageField, &image);
    if (tooltipField != nullptr)
        mono_field_get_value(content, tooltipField, &tooltip);
    result.text = ManagedStringToUTF16(text);
    result.tooltip = ManagedStringToUTF16(tooltip);
    if (Object* texture = ScriptingObjectToObjectOfClass(image, kClassTexture))
        result.imageInstanceID = texture->GetInstanceID();
    return result;
}
