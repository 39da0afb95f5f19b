// The immediate-mode GUI in the player's life cycle and frame: the
// dispatcher made at start-up, the input and repaint passes, and the
// scripting bridge's GUI slots, the default font and the built-in skin. A slot a test filled stays as it is.
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/gui/IMGUI/GUIScriptSlots.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scene/object/ClassID.h"

namespace
{
template<class Slot>
void Fill(Slot& slot, Slot value)
{
    if (slot == nullptr)
        slot = value;
}
} // namespace

void InstallGUIRegistrations()
{
    GUISlots& gui = Registered<GUISlots>();
    Fill(gui.CreateDispatcher, +[]() { GUIDispatcher::Create(); });
    Fill(gui.DestroyDispatcher, +[]() { GUIDispatcher::Destroy(); });
    Fill(gui.ProcessInputEvents, +[]() {
        if (GUIDispatcher* dispatcher = GUIDispatcherInstance())
            GUIDispatcher::ProcessInputEvents(*dispatcher);
    });
    Fill(gui.SendRepaint, +[]() {
        if (GUIDispatcher* dispatcher = GUIDispatcherInstance())
            GUIDispatcher::SendRepaint(*dispatcher);
    });
    Fill(gui.EventWasUsed, +[]() {
        GUIDispatcher* dispatcher = GUIDispatcherInstance();
        return dispatcher != nullptr && dispatcher->GUIUsedMouse();
    });
    Fill(gui.SetDefaultFont, +[]() { GUIStyle::SetDefaultFont(nullptr); });
    GUIResourceSlots& resources = Registered<GUIResourceSlots>();
    Fill(resources.LoadBuiltinSkin,
         +[]() -> Object* { return BuiltinResourcesInstance().Get(kClassMonoBehaviour, "GameSkin/GameSkin.guiskin"); });
    InstallGUIScriptSlots();
}
