// Internal calls of the managed PlayerPrefs class over the player
// preferences; a null key or value is the empty text.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/ios/PlayerPrefs.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
std::string_view View(const EngineString& text) { return std::string_view(text.c_str(), text.size()); }

MonoBoolean PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::SetInt(View(ScriptStringToUTF8String(key)), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(View(ScriptStringToUTF8String(key)), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    EngineString text = ScriptStringToUTF8String(value);
    return PlayerPrefs::SetString(View(ScriptStringToUTF8String(key)), View(text)) ? 1 : 0;
}

int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(View(ScriptStringToUTF8String(key)), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(View(ScriptStringToUTF8String(key)), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    EngineString fallback = ScriptStringToUTF8String(defaultValue);
    EngineString value;
    PlayerPrefs::GetString(View(ScriptStringToUTF8String(key)), View(fallback), value);
    return ScriptStringNewUTF8Len(value.c_str(), (int)value.size());
}

MonoBoolean PlayerPrefs_CUSTOM_HasKey(MonoString* key) { return PlayerPrefs::HasKey(View(ScriptStringToUTF8String(key))) ? 1 : 0; }
void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key) { PlayerPrefs::DeleteKey(View(ScriptStringToUTF8String(key))); }
void PlayerPrefs_CUSTOM_DeleteAll() { PlayerPrefs::DeleteAll(); }
void PlayerPrefs_CUSTOM_Save() { PlayerPrefs::Save(); }

const InternalCallRow kRows[] = {
    {"QortaEngine.PlayerPrefs::TrySetInt", (const void*)&PlayerPrefs_CUSTOM_TrySetInt},
    {"QortaEngine.PlayerPrefs::TrySetFloat", (const void*)&PlayerPrefs_CUSTOM_TrySetFloat},
    {"QortaEngine.PlayerPrefs::TrySetSetString", (const void*)&PlayerPrefs_CUSTOM_TrySetSetString},
    {"QortaEngine.PlayerPrefs::GetInt", (const void*)&PlayerPrefs_CUSTOM_GetInt},
    {"QortaEngine.PlayerPrefs::GetFloat", (const void*)&PlayerPrefs_CUSTOM_GetFloat},
    {"QortaEngine.PlayerPrefs::GetString", (const void*)&PlayerPrefs_CUSTOM_GetString},
    {"QortaEngine.PlayerPrefs::HasKey", (const void*)&PlayerPrefs_CUSTOM_HasKey},
    {"QortaEngine.PlayerPrefs::DeleteKey", (const void*)&PlayerPrefs_CUSTOM_DeleteKey},
    {"QortaEngine.PlayerPrefs::DeleteAll", (const void*)&PlayerPrefs_CUSTOM_DeleteAll},
    {"QortaEngine.PlayerPrefs::Save", (const void*)&PlayerPrefs_CUSTOM_Save},
};
} // namespace

InternalCallGroup PlayerPrefsBindingRows() { return MakeInternalCallGroup(kRows); }
