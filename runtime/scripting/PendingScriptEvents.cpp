// Delivery of the deferred events. The first four call a static method of the
// scripting API without arguments, looked up once in the scripting manager's
// table of engine methods; a method the loaded engine assembly lacks (its
// classes are optional) is skipped. A managed exception is dropped, and the
// flag is cleared whether or not the call went through.
#include "runtime/scripting/PendingScriptEvents.h"

#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <atomic>

namespace
{
PendingScriptEvents gPending = {};


struct ManagedEvent
{
    uint8_t PendingScriptEvents::*flag;
    BuiltinMethod method;
};

const ManagedEvent kManagedEvents[] = {
    {&PendingScriptEvents::displaysUpdated, kBuiltinFireDisplaysUpdated},
    {&PendingScriptEvents::bannerClicked, kBuiltinFireBannerWasClicked},
    {&PendingScriptEvents::bannerLoaded, kBuiltinFireBannerWasLoaded},
    {&PendingScriptEvents::interstitialLoaded, kBuiltinFireInterstitialWasLoaded},
};

void CallEngineMethod(BuiltinMethod entry)
{
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return;
    const ScriptingMethod& method = manager->GetBuiltins().Method(entry);
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.CallIgnoringException();
}
} // namespace


void RaiseDisplaysUpdatedEvent() { gPending.displaysUpdated = 1; }
void RaiseBannerClickedEvent() { gPending.bannerClicked = 1; }
void RaiseBannerLoadedEvent() { gPending.bannerLoaded = 1; }
void RaiseInterstitialLoadedEvent() { gPending.interstitialLoaded = 1; }
// The system's access answers arrive on any thread.
void RaiseAuthorizationFinishedEvent()
{
    std::atomic_ref<uint8_t>(gPending.authorizationFinished).store(1, std::memory_order_release);
}

const PendingScriptEvents& GetPendingScriptEvents() { return gPending; }

void DeliverPendingScriptEvents()
{
    for (const ManagedEvent& event : kManagedEvents)
    {
        if (gPending.*event.flag == 1)
            CallEngineMethod(event.method);
        gPending.*event.flag = 0;
    }
    if (std::atomic_ref<uint8_t>(gPending.authorizationFinished).exchange(0, std::memory_order_acq_rel) == 1 &&
        Registered<UserAuthorizationSlots>().finishUserAuthorization != nullptr)
        Registered<UserAuthorizationSlots>().finishUserAuthorization();
}
