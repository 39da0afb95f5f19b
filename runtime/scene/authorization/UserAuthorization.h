// Whether the user allowed the use of devices such as the microphone: one
// record of granted authorizations, the pending request and the operation
// that waits for its answer, and the game object that shows the request.
// Nothing on this platform makes a request (the device's capture
// authorization is the gate), so both authorizations start and stay granted.
#pragma once

class AsyncOperation;
namespace Qorta
{
class Component;
}

enum UserAuthorizationMode
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

struct UserAuthorizationRecord
{
    int granted = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    int requested = 0;
    // Holds a reference while the request is pending.
    AsyncOperation* pendingOperation = nullptr;
    int dialogInstanceID = 0;
};

UserAuthorizationRecord& UserAuthorizationFlags();
// True when every bit of the mode is granted.
bool HasUserAuthorization(int mode);
// A yes grants the requested bits; either answer ends the request and
// completes its operation. The remember flag is not used.
void ReplyToUserAuthorizationRequest(bool reply, bool remember);
int UserAuthorizationRequestMode();
// Called every frame by the GUI step: while a request is pending, the script
// component of the dialog game object (made once, hidden); otherwise the
// dialog is destroyed and the result is null.
Qorta::Component* UpdateUserAuthorizationDialog();
