// Internal calls of the managed PlayerPrefs class over the player
// preferences; a null key or value is the empty text. A key or value whose
// UTF-8 form would not be the script's text (a lone surrogate, which converts
// to U+FFFD, or a NUL that cuts the conversion short) is not stored and names
// no entry: it would otherwise alias another key, such as the empty one.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/device/PlayerPrefs.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
std::string_view View(const EngineString& text) { return std::string_view(text.c_str(), text.size()); }

// The UTF-8 length a well-formed text has, or -1 for a lone surrogate.
long ExpectedUTF8Length(MonoString* string)
{
    const mono_unichar2* units = mono_string_chars(string);
    const int count = mono_string_length(string);
    long bytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const unsigned unit = units[i];
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            bytes += 4, ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return -1;
        else
            bytes += 3;
    }
    return bytes;
}

bool ConvertFaithfully(MonoString* string, EngineString& text)
{
    text = ScriptStringToUTF8String(string);
    return string == nullptr || (long)text.size() == ExpectedUTF8Length(string);
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    EngineString name;
    return ConvertFaithfully(key, name) && PlayerPrefs::SetInt(View(name), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    EngineString name;
    return ConvertFaithfully(key, name) && PlayerPrefs::SetFloat(View(name), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    EngineString name, text;
    if (!ConvertFaithfully(key, name) || !ConvertFaithfully(value, text))
        return 0;
    return PlayerPrefs::SetString(View(name), View(text)) ? 1 : 0;
}

int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    EngineString name;
    return ConvertFaithfully(key, name) ? PlayerPrefs::GetInt(View(name), defaultValue) : defaultValue;
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    EngineString name;
    return ConvertFaithfully(key, name) ? PlayerPrefs::GetFloat(View(name), defaultValue) : defaultValue;
}

// A missing entry gives the script's own default back, unconverted.
MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    EngineString name, value;
    if (ConvertFaithfully(key, name) && PlayerPrefs::GetString(View(name), std::string_view(), value))
        return ScriptStringNewUTF8Len(value.c_str(), (int)value.size());
    return defaultValue != nullptr ? defaultValue : ScriptStringNewUTF8("");
}

MonoBoolean PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    EngineString name;
    return ConvertFaithfully(key, name) && PlayerPrefs::HasKey(View(name)) ? 1 : 0;
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    EngineString name;
    if (ConvertFaithfully(key, name))
        PlayerPrefs::DeleteKey(View(name));
}

void PlayerPrefs_CUSTOM_DeleteAll() { PlayerPrefs::DeleteAll(); }
void PlayerPrefs_CUSTOM_Save() { PlayerPrefs::Save(); }

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll),
    INTERNAL_CALL_ROW("QortaEngine.PlayerPrefs::Save", &PlayerPrefs_CUSTOM_Save),
};
} // namespace

InternalCallGroup PlayerPrefsBindingRows() { return MakeInternalCallGroup(kRows); }
