// What the GUI binding files share: managed strings as the GUI's UTF-16
// texts, and the managed GUIContent as the native content.
#pragma once

#include "platform/ios/KeptScratch.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <string>

// Null reads as empty.
std::u16string ManagedStringToUTF16(MonoString* text);
// Empty converts to null.
MonoString* UTF16ToManagedStringOrNull(const std::u16string& text);
// The managed content's text, image and tooltip, read into a content kept
// from call to call (its strings keep their storage, so a repaint like the
// last allocates nothing; a call made from inside another, such as a
// window's function, reads into one of its own). It stands for the content
// while it lives: as a call's argument, until the call returns.
class ScriptGUIContent
{
public:
    explicit ScriptGUIContent(MonoObject* content);
    ScriptGUIContent(const ScriptGUIContent&) = delete;
    ScriptGUIContent& operator=(const ScriptGUIContent&) = delete;
    operator const GUIContent&() const { return *m_Content; }
    const GUIContent& Get() const { return *m_Content; }

private:
    KeptScratchLease<GUIContent> m_Content;
};

// A null content logs the warning "GUIContent is null. Use GUIContent.none."
// and reads as empty.
inline ScriptGUIContent GUIContentFromScripting(MonoObject* content) { return ScriptGUIContent(content); }
