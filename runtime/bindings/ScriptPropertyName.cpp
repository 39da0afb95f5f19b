/*
 * Turns a managed string into a shader property name, trying a stack buffer first so that ordinary
 * names need no temporary string, and falling back to a full conversion when the buffer can't take
 * the name.
 */
#include "runtime/bindings/ScriptPropertyName.h"

#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

FastPropertyName FastPropertyNameFromScriptString(MonoString* name)
{
    FastPropertyName result;
    if (name == nullptr)
        return result;
    const int length = mono_string_length(name);
    // 255 characters and the terminator fill the buffer exactly; a name of 256 takes the
    // conversion below.
    if (length <= 255)
    {
        char buffer[256];
        if (ScriptCharsCopyASCII(buffer, mono_string_chars(name), length))
        {
            buffer[length] = '\0';
            result.AssignFromName(buffer);
            return result;
        }
    }
    EngineString converted = ScriptStringToUTF8String(name);
    result.AssignFromName(converted.c_str());
    return result;
}
