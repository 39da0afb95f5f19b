#include "runtime/scene/authorization/UserAuthorization.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scene/object/Object.h"

namespace
{
const char kDialogScriptName[] = "UserAuthorizationDialog";
const int kDialogHideFlags = 1;
UserAuthorizationRecord gUserAuthorization;
} // namespace

UserAuthorizationRecord& UserAuthorizationFlags() { return gUserAuthorization; }

bool HasUserAuthorization(int mode) { return (mode & gUserAuthorization.granted) == mode; }

int UserAuthorizationRequestMode() { return gUserAuthorization.requested; }

void ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    (void)remember;
    if (reply)
        gUserAuthorization.granted |= gUserAuthorization.requested;
    gUserAuthorization.requested = 0;
    if (AsyncOperation* operation = gUserAuthorization.pendingOperation)
    {
        gUserAuthorization.pendingOperation = nullptr;
        operation->Completion().Invoke();
        operation->DropReference();
    }
}

Qorta::Component* UpdateUserAuthorizationDialog()
{
    UserAuthorizationRecord& record = gUserAuthorization;
    if (record.requested == 0)
    {
        if (Object* dialog = PPtrResolve(record.dialogInstanceID))
            DestroyObjectWithChecks(dialog, 0);
        record.dialogInstanceID = 0;
        return nullptr;
    }
    Object* dialog = PPtrResolve(record.dialogInstanceID);
    if (dialog == nullptr || !dialog->IsDerivedFrom(kClassGameObject))
    {
        Qorta::GameObject* made = NewGameObjectWithComponents("", "Transform", kDialogScriptName, nullptr);
        if (made == nullptr)
            return nullptr;
        made->ApplyHideFlags(kDialogHideFlags);
        record.dialogInstanceID = made->GetInstanceID();
        dialog = made;
    }
    return static_cast<Qorta::GameObject*>(dialog)->FindComponentExactClass(kClassMonoBehaviour);
}
