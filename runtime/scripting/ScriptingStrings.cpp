// Managed strings to and from engine text. Short ASCII strings are narrowed
// by hand; anything else goes through the engine's UTF-8 conversion.
#include "runtime/core/utility/UTF8Conversion.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kFastPathCharacters = 256;

MonoString* EmptyString()
{
    return mono_string_new_wrapper("");
}
} // namespace

bool ScriptCharsAreASCII(const mono_unichar2* characters, int count)
{
    for (int i = 0; i < count; ++i)
        if (characters[i] >= 0x80)
            return false;
    return true;
}

bool ScriptCharsCopyASCII(char* destination, const mono_unichar2* source, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (source[i] >= 0x80)
            return false;
        destination[i] = (char)source[i];
    }
    return true;
}

EngineString ScriptStringToUTF8String(MonoString* string)
{
    if (string == nullptr)
        return EngineString();
    int length = mono_string_length(string);
    if (length <= kFastPathCharacters)
    {
        char buffer[kFastPathCharacters];
        if (ScriptCharsCopyASCII(buffer, mono_string_chars(string), length))
            return EngineString(buffer, (size_t)length);
    }
    // The runtime's own conversion gives nothing at all for one unpaired
    // surrogate (a score line cut mid-emoji): each becomes U+FFFD instead and
    // the rest of the text is kept. As before, the text ends at a NUL.
    const mono_unichar2* characters = mono_string_chars(string);
    const mono_unichar2* end = std::find(characters, characters + length, (mono_unichar2)0);
    EngineString result;
    AppendUTF16AsUTF8(characters, (size_t)(end - characters), result);
    return result;
}

EngineString ScriptStringToUTF8StringCall(MonoString* string) { return ScriptStringToUTF8String(string); }

MonoString* ScriptStringNewUTF8(const char* text)
{
    MonoString* string = text != nullptr ? mono_string_new_wrapper(text) : nullptr;
    return string != nullptr ? string : EmptyString();
}

MonoString* ScriptStringNewUTF8Call(const char* text) { return ScriptStringNewUTF8(text); }
MonoString* ScriptStringNewFromString(const EngineString& text) { return ScriptStringNewUTF8(text.c_str()); }

MonoString* ScriptStringNewUTF16(const mono_unichar2* text)
{
    MonoString* string = text != nullptr ? mono_string_from_utf16(const_cast<mono_unichar2*>(text)) : nullptr;
    return string != nullptr ? string : EmptyString();
}

MonoString* ScriptStringNewUTF8Len(const char* text, int length)
{
    MonoString* string = text != nullptr && length >= 0 ? mono_string_new_len(mono_domain_get(), text, (unsigned)length) : nullptr;
    return string != nullptr ? string : EmptyString();
}

MonoString* ScriptStringNewLen(const char* text, int length) { return ScriptStringNewUTF8Len(text, length); }

void ConvertBackslashesToSlashes(EngineString& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}
