// Internal calls of the managed TextAsset class: its content as text and as
// bytes.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/TextAsset.h"

#include <cstring>

#include <mono/metadata/object.h>

namespace
{
// The text ends at the first zero byte; the bytes keep every one.
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    TextAsset* asset = ScriptingObjectToChecked<TextAsset>(self, kClassTextAsset);
    if (asset == nullptr)
        return nullptr;
    const EngineString& script = asset->GetScript();
    return ScriptStringNewUTF8Len(script.c_str(), (int)strnlen(script.c_str(), script.size()));
}

MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    TextAsset* asset = ScriptingObjectToChecked<TextAsset>(self, kClassTextAsset);
    if (asset == nullptr)
        return nullptr;
    const EngineString& script = asset->GetScript();
    return ScriptByteArrayNew(script.data(), script.size());
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText),
    INTERNAL_CALL_ROW("QortaEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes),
};
} // namespace

InternalCallGroup TextAssetBindingRows() { return MakeInternalCallGroup(kRows); }
