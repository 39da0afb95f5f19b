// The text module's ways up: the built-in font, the frame counter and the
// managed font callback; the text-mesh cache in the player's frame. A slot a
// test filled stays as it is.
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextRegistrations.h"

namespace
{
template<class Slot>
void FillText(Slot& slot, Slot value)
{
    if (slot == nullptr)
        slot = value;
}

void InvokeFontTextureRebuilt(Object& font)
{
    MonoObject* wrapper = GetOrCreateManagedWrapper(&font);
    if (wrapper == nullptr)
        return;
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(wrapper), "InvokeTextureRebuilt_Internal", 0);
    if (method == nullptr)
        return;
    // Exceptions of the script are dropped.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, wrapper, nullptr, &exception);
}
} // namespace

void InstallTextRegistrations()
{
    TextSlots& text = Registered<TextSlots>();
    FillText(text.GetBuiltinFont, +[]() -> Object* { return BuiltinResourcesInstance().Get(kClassFont, "Arial.ttf"); });
    FillText(text.FrameCount, GetPlayerFrameCount);
    FillText(text.InvokeTextureRebuilt, InvokeFontTextureRebuilt);
    GUISlots& gui = Registered<GUISlots>();
    FillText(gui.PruneCachedTextMeshes, PruneCachedTextMeshes);
    FillText(gui.ClearCachedTextMeshes, ClearCachedTextMeshes);
}
