// What the GUI binding files share: managed strings as the GUI's UTF-16
// texts, and the managed GUIContent as the native content.
#pragma once

#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <string>

// Null reads as empty.
std::u16string ManagedStringToUTF16(MonoString* text);
// Empty converts to null.
MonoString* UTF16ToManagedStringOrNull(const std::u16string& text);
// The managed content's text, image and tooltip; a null content logs the
// warning "GUIContent is null. Use GUIContent.none." and reads as empty.
GUIContent GUIContentFromScripting(MonoObject* content);
