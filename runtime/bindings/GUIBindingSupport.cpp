// The managed GUIContent's fields are found by name once per class.
#include "runtime/bindings/GUIBindingSupport.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/Object.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// Writes into an existing string, so a caller that keeps its string also keeps the storage. The
// length is taken from the managed string, so embedded zeros survive.
void AssignManagedString(std::u16string& to, MonoString* text)
{
    if (text == nullptr)
        to.clear();
    else
        to.assign(reinterpret_cast<const char16_t*>(mono_string_chars(text)), (size_t)mono_string_length(text));
}
} // namespace

std::u16string ManagedStringToUTF16(MonoString* text)
{
    std::u16string result;
    AssignManagedString(result, text);
    return result;
}

MonoString* UTF16ToManagedStringOrNull(const std::u16string& text)
{
    if (text.empty())
        return nullptr;
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), (int32_t)text.size());
}

ScriptGUIContent::ScriptGUIContent(MonoObject* content)
{
    // The kept content may still hold the values of an earlier call. It is reset before the null
    // test, or a null content would show the previous text and image.
    GUIContent& result = *m_Content;
    result.text.clear();
    result.tooltip.clear();
    result.imageInstanceID = 0;
    if (content == nullptr)
    {
        EmitLogMessage("GUIContent is null. Use GUIContent.none.", 0, "", 0, kLogModeWarning, 0, 0);
        return;
    }
    MonoClass* klass = mono_object_get_class(content);
    static MonoClass* cachedClass = nullptr;
    static MonoClassField* textField = nullptr;
    static MonoClassField* imageField = nullptr;
    static MonoClassField* tooltipField = nullptr;
    // The cache holds one class, the last one seen: contents of two classes in turn repeat the
    // name lookups each time. A field that is not found is remembered as null.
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
    // A field the class lacks leaves its local null, which then reads as an empty text or no
    // image.
    if (textField != nullptr)
        mono_field_get_value(content, textField, &text);
    if (imageField != nullptr)
        mono_field_get_value(content, imageField, &image);
    if (tooltipField != nullptr)
        mono_field_get_value(content, tooltipField, &tooltip);
    AssignManagedString(result.text, text);
    AssignManagedString(result.tooltip, tooltip);
    // The instance ID is stored, not the pointer. Without a texture the 0 set above remains.
    if (Object* texture = ScriptingObjectToObjectOfClass(image, kClassTexture))
        result.imageInstanceID = texture->GetInstanceID();
}
