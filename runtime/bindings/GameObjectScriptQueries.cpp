/*
 * Turns component shortcuts and tag names into native lookups and hands the results back as
 * managed values. A shortcut indexes a constant table that gives the class to look for and how
 * strictly to match it. Setting and comparing a tag both go through the same name-to-ID step, so
 * an undefined name raises one exception, and a negative ID tells the caller to stop. Failures
 * leave the exception pending and return null, -1 or false.
 */
#include "runtime/bindings/GameObjectScriptQueries.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
const char* const kNotAttached = "The component is not attached to any game object!";

struct ShortcutRow
{
    ClassID classID;
    // True accepts only this very class; false accepts classes derived from it as well.
    bool exact;
};

// In ComponentShortcut order.
const ShortcutRow kShortcuts[] = {
    {54, false},  {50, true},   {20, true},   {108, true},  {111, true},  {75, false},
    {25, false},  {82, false},  {132, false}, {148, false}, {133, false}, {131, false},
    {56, false},  {53, false},  {59, false},  {88, false},  {198, false},
};
} // namespace

MonoObject* ComponentShortcutOf(Qorta::GameObject& gameObject, ComponentShortcut shortcut)
{
    // The enum value is the row index, so the two lists must change together: kShortcutCamera is 2
    // and picks {20, true}, an exact match.
    const ShortcutRow& row = kShortcuts[shortcut];
    Qorta::Component* found =
        row.exact ? gameObject.FindComponentExactClass(row.classID) : gameObject.FindComponentDerivedFrom(row.classID);
    return found != nullptr ? GetOrCreateManagedWrapper(found) : nullptr;
}

MonoObject* TransformWrapperOf(Qorta::GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransformComponent();
    return transform != nullptr ? GetOrCreateManagedWrapper(transform) : nullptr;
}

Qorta::GameObject* AttachedGameObjectOrThrow(MonoObject* self)
{
    Qorta::Component* component = ManagedObjectToNativeOrThrow(self);
    // Null here means the lookup has failed already, so no second exception is raised.
    if (component == nullptr)
        return nullptr;
    Qorta::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", kNotAttached), nullptr);
    return gameObject;
}

int TagFromScriptString(MonoString* tag)
{
    EngineString name = ScriptingStringToStdString(tag);
    int tagID = TagManager::TagNameToID(name.c_str());
    if (tagID < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Tag: %s is not defined!", name.c_str()), -1);
    return tagID;
}

MonoString* TagToScriptString(Qorta::GameObject& gameObject)
{
    // Both a null and an empty name count as an undefined tag.
    const char* name = TagManager::TagIDToName(gameObject.GetTag());
    if (name == nullptr || name[0] == '\0')
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("GameObject has undefined tag!"), nullptr);
    return ScriptStringNewUTF8(name);
}

void SetTagFromScriptString(Qorta::GameObject& gameObject, MonoString* tag)
{
    const int tagID = TagFromScriptString(tag);
    if (tagID >= 0)
        gameObject.SetTag((uint16_t)tagID);
}

bool CompareTagWithScriptString(const Qorta::GameObject& gameObject, MonoString* tag)
{
    const int tagID = TagFromScriptString(tag);
    return tagID >= 0 && gameObject.GetTag() == tagID;
}
