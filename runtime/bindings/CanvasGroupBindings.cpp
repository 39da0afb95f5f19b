// Internal calls of the managed CanvasGroup: its four stored settings.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gui/canvas/CanvasGroup.h"

namespace
{
// Reads and writes the alpha and three on/off settings of a native canvas group for script. Each
// call resolves its wrapper through CanvasGroupSelf; a failed lookup gives 0 or false from a
// getter and makes a setter do nothing. The alpha pair is written out, the flag pairs come from
// one macro, and the row table lists them all by managed name.
UI::CanvasGroup* CanvasGroupSelf(MonoObject* self) { return ScriptingObjectToChecked<UI::CanvasGroup>(self, UI::CanvasGroup::kClassID); }

float CanvasGroup_get_alpha(MonoObject* self)
{
    UI::CanvasGroup* group = CanvasGroupSelf(self);
    // The 0 only fills the return slot after a failed lookup; it says nothing about the group's
    // transparency.
    return group != nullptr ? group->GetAlpha() : 0.0f;
}
void CanvasGroup_set_alpha(MonoObject* self, float value)
{
    if (UI::CanvasGroup* group = CanvasGroupSelf(self))
        group->SetAlpha(value);
}

// Makes one getter and one setter for a flag. The getter tests the pointer first, so the && stops
// before the group is used when the lookup failed.
#define CANVAS_GROUP_FLAG(NAME, GETTER, SETTER)                 \
    bool CanvasGroup_get_##NAME(MonoObject* self)               \
    {                                                           \
        UI::CanvasGroup* group = CanvasGroupSelf(self);                    \
        return group != nullptr && group->GETTER();             \
    }                                                           \
    void CanvasGroup_set_##NAME(MonoObject* self, bool value)   \
    {                                                           \
        if (UI::CanvasGroup* group = CanvasGroupSelf(self))                \
            group->SETTER(value);                               \
    }
// This line yields CanvasGroup_get_interactable and CanvasGroup_set_interactable. The first
// argument becomes part of the function names, so the rows below must spell it the same way.
CANVAS_GROUP_FLAG(interactable, GetInteractable, SetInteractable)
CANVAS_GROUP_FLAG(blocksRaycasts, GetBlocksRaycasts, SetBlocksRaycasts)
CANVAS_GROUP_FLAG(ignoreParentGroups, GetIgnoreParentGroups, SetIgnoreParentGroups)
#undef CANVAS_GROUP_FLAG

const InternalCallRow kCanvasGroupRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::get_alpha", &CanvasGroup_get_alpha),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::set_alpha", &CanvasGroup_set_alpha),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::get_interactable", &CanvasGroup_get_interactable),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::set_interactable", &CanvasGroup_set_interactable),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::get_blocksRaycasts", &CanvasGroup_get_blocksRaycasts),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::set_blocksRaycasts", &CanvasGroup_set_blocksRaycasts),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::get_ignoreParentGroups", &CanvasGroup_get_ignoreParentGroups),
    INTERNAL_CALL_ROW("QortaEngine.CanvasGroup::set_ignoreParentGroups", &CanvasGroup_set_ignoreParentGroups),
};
} // namespace

// The only symbol here that other files can link to.
InternalCallGroup CanvasGroupBindingRows() { return MakeInternalCallGroup(kCanvasGroupRows); }
