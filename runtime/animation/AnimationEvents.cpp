// Animation events of legacy states: the cursor walk over one segment of an
// advance, and the call of the handlers on the animated object's scripts with
// the argument their single parameter asks for.
#include "runtime/animation/AnimationEvents.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationState.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>
#include <vector>

namespace
{
// Moves a cursor through a clip's event list as a legacy state's time advances, and turns each
// event reached into script calls. FireAnimationEvents walks one segment and hands a copy of each
// event to FireAnimationEvent, which passes it to the installed firer or to
// CallAnimationEventHandlers; that one looks up the method on each script behaviour and
// CallHandler makes the call. Handlers may change the state while the walk goes on, so the walk
// reads cursor state, speed and wrapped time again after a call. Event records given to scripts
// are listed in gLentEvents only while their handler runs.
StateEventFirer gStateEventFirer = nullptr;

// Zero has a sign of its own, so a handler that halts the state counts as changing its direction.
int SpeedSign(float speed) { return speed > 0.0f ? 1 : (speed < 0.0f ? -1 : 0); }

// Null while there is no script manager; callers must not take that null for a match.
MonoClass* BuiltinClassOf(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// The records lent to the handlers running now, innermost last (main thread).
std::vector<const AnimationEvent*> gLentEvents;

// The script-side event's two fields, bound to the native record while a
// handler runs; a lent event is never the script's to change or free.
void BindScriptEvent(MonoObject* scriptEvent, AnimationEvent* record)
{
    MonoClass* klass = BuiltinClassOf(kBuiltinAnimationEvent);
    if (scriptEvent == nullptr || klass == nullptr)
        return;
    // The offset is added to the object's own address, so it counts from the start of the object,
    // header included.
    if (MonoClassField* pointer = ScriptClassGetFieldFromName(klass, "m_Ptr"))
        *reinterpret_cast<AnimationEvent**>(reinterpret_cast<char*>(scriptEvent) + ScriptFieldGetOffset(pointer)) = record;
    if (MonoClassField* source = ScriptClassGetFieldFromName(klass, "m_Source"))
        *reinterpret_cast<int*>(reinterpret_cast<char*>(scriptEvent) + ScriptFieldGetOffset(source)) =
            kAnimationEventLentByEngine;
}

// Names the event field that feeds the handler's parameter. Enum parameters share kArgumentInt,
// and kArgumentInvalid makes CallHandler refuse the method.
enum EventArgument
{
    kArgumentNone,
    kArgumentFloat,
    kArgumentInt,
    kArgumentString,
    kArgumentEvent,
    kArgumentObject,
    kArgumentInvalid,
};

// Decides by the parameter's class, exact matches first; subclasses are accepted only for the
// engine's object class.
EventArgument ArgumentFor(MonoMethod* method)
{
    const int count = ScriptMethodGetParamCount(method);
    if (count == 0)
        return kArgumentNone;
    if (count != 1)
        return kArgumentInvalid;
    MonoClass* klass = ScriptClassFromType(ScriptMethodGetParamType(method, 0));
    // Must come before the comparisons: a builtin class that is not available is null too, and a
    // null parameter class would match it and pass for a float.
    if (klass == nullptr)
        return kArgumentInvalid;
    if (klass == BuiltinClassOf(kBuiltinSingle))
        return kArgumentFloat;
    if (klass == BuiltinClassOf(kBuiltinInt32))
        return kArgumentInt;
    if (klass == BuiltinClassOf(kBuiltinString))
        return kArgumentString;
    if (klass == BuiltinClassOf(kBuiltinAnimationEvent))
        return kArgumentEvent;
    MonoClass* engineObject = BuiltinClassOf(kBuiltinObject);
    if (engineObject != nullptr && (klass == engineObject || ScriptClassIsSubclassOf(klass, engineObject)))
        return kArgumentObject;
    // Reached only when no builtin class matched; an enum parameter receives the event's
    // intParameter.
    if (ScriptClassIsEnum(klass))
        return kArgumentInt;
    return kArgumentInvalid;
}

// Picks the argument, calls the method on the behaviour's script instance and starts a coroutine
// if the result is an enumerator. A method with an unsuitable signature is logged against the
// behaviour and not called.
void CallHandler(MonoBehaviour& behaviour, const ScriptingMethod& method, AnimationEvent& event)
{
    const EventArgument argument = ArgumentFor(method.method);
    if (argument == kArgumentInvalid)
    {
        LogStringFormat(kLogModeError, behaviour.GetInstanceID(),
                        "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                        "parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                        ScriptMethodGetName(method.method), behaviour.ScriptNameText().c_str());
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.target = behaviour.GetInstance();
    invocation.logContext = behaviour.GetInstanceID();
    MonoObject* scriptEvent = nullptr;
    switch (argument)
    {
    case kArgumentFloat:
        invocation.arguments.PushFloat(event.floatParameter);
        break;
    case kArgumentInt:
        invocation.arguments.PushInt(event.intParameter);
        break;
    case kArgumentString:
        invocation.arguments.PushString(event.data.c_str());
        break;
    case kArgumentEvent:
        if (MonoClass* klass = BuiltinClassOf(kBuiltinAnimationEvent))
            scriptEvent = ScriptObjectNew(klass);
        // Bound and listed before the call, so that the handler can read the record and
        // IsLentAnimationEvent recognises it.
        BindScriptEvent(scriptEvent, &event);
        gLentEvents.push_back(&event);
        invocation.arguments.PushObject(scriptEvent);
        break;
    case kArgumentObject:
        // A reference that does not resolve is passed as null.
        invocation.arguments.PushObject(GetOrCreateManagedWrapper(event.objectReferenceParameter.Resolve()));
        break;
    default:
        break;
    }
    // The handler runs inside a state's advance and the component's walk over
    // its states: objects under them may only be destroyed later.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    MonoObject* returned = invocation.CallIgnoringException();
    // The earlier value is put back instead of false, because this call may be nested in another
    // handler that still needs the ban.
    SetDestroyImmediateForbidden(wasForbidden);
    if (argument == kArgumentEvent)
        gLentEvents.pop_back();
    // The record may be a copy on the stack of FireAnimationEvents, while a script can keep the
    // event object for longer; clearing the pointer cuts that link. Does nothing when no event
    // object was made.
    BindScriptEvent(scriptEvent, nullptr);
    if (returned != nullptr)
        StartCoroutineIfEnumerator(behaviour, method, returned);
}
} // namespace

void SetStateEventFirer(StateEventFirer firer) { gStateEventFirer = firer; }

// Compares addresses and never reads through the pointer, so it can be asked about a value that no
// longer points at a record.
bool IsLentAnimationEvent(const AnimationEvent* record)
{
    return record != nullptr && std::find(gLentEvents.begin(), gLentEvents.end(), record) != gLentEvents.end();
}

// Accepts a game object or a component, which stands for its game object. Other targets and
// objects inactive in the hierarchy get no calls.
void CallAnimationEventHandlers(AnimationEvent& event, AnimationState* state, Object* target)
{
    Qorta::GameObject* gameObject = dynamic_cast<Qorta::GameObject*>(target);
    if (gameObject == nullptr)
        if (Qorta::Component* component = dynamic_cast<Qorta::Component*>(target))
            gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Saved and put back at the end, so the record names a sender only during the calls and a
    // nested use of the same record does not lose the outer one.
    AnimationState* previousSender = event.stateSender;
    event.stateSender = state;
    // A handler may add or remove components: the count is read again each time.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->ComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(gameObject->ComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        // Looked up on each behaviour separately: several scripts on one object may each handle
        // the event, and those without the method are passed over silently.
        const ScriptingMethod method = behaviour->MethodByName(event.functionName.c_str());
        if (method.IsNull())
            continue;
        CallHandler(*behaviour, method, event);
    }
    event.stateSender = previousSender;
}

// An installed firer replaces the script call entirely; it is not called in addition to it.
void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Animation* owner)
{
    if (gStateEventFirer != nullptr)
    {
        gStateEventFirer(event, state, owner);
        return;
    }
    CallAnimationEventHandlers(event, state, owner);
}

bool FireAnimationEvents(AnimationState& state, float target, bool forward, Animation* owner,
                         float referenceWrappedTime, double referenceTime, bool reversed)
{
    AnimationClip* clip = state.GetClip();
    if (clip == nullptr)
        return true;
    int cursor = state.GetEventCursor();
    if (state.GetCursorState() == kEventCursorSearchNeeded)
    {
        const AnimationEvents& events = clip->GetEvents();
        // The search begins at the wrapped time from before the advance, which UpdateAnimation
        // leaves in place until firing is over. Going forward from 0.5 over events at 0.2, 0.5 and
        // 0.9 finds index 1, going backward also index 1.
        const float from = state.GetWrappedTime();
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < (int)events.size() && found < 0; ++i)
                if (events[i].time >= from)
                    found = i;
        }
        else
        {
            for (int i = (int)events.size() - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= from)
                    found = i;
        }
        if (found >= 0)
            state.SetEventCursor(cursor = found, kEventCursorValid);
        else
            state.SetEventCursor(cursor, kEventCursorExhausted);
    }
    if (cursor < 0)
        return true;

    // Kept to tell, after a handler asked for a new search, a mere change of direction from a jump
    // in time.
    const float speedBefore = state.GetEffectiveSpeed();
    const float wrappedBefore = state.GetWrappedTime();
    // Handlers may add or remove events, or take the clip away: the list is
    // looked at again after every call, and the event is fired from a copy.
    while ((clip = state.GetClip()) != nullptr && cursor < (int)clip->GetEvents().size())
    {
        const float eventTime = clip->GetEvents()[cursor].time;
        if (forward ? eventTime > target : eventTime < target)
            return true;
        AnimationEvent event = clip->GetEvents()[cursor];
        // Marked valid before the call, so a search request seen afterwards can only come from the
        // handler.
        state.SetEventCursor(cursor, kEventCursorValid);
        FireAnimationEvent(event, &state, owner);
        if (state.GetCursorState() == kEventCursorSearchNeeded)
        {
            const float speedAfter = state.GetEffectiveSpeed();
            // Either the direction is the same, so something else asked for the search, or the
            // time has moved: the handler's values stand and the next advance searches from them.
            if (SpeedSign(speedAfter) == SpeedSign(speedBefore) || state.GetWrappedTime() != wrappedBefore)
                return false;
            // Only the direction changed: time goes back to the moment the
            // event was reached, and the event is not fired again on the way back.
            const double offset = (double)eventTime - referenceWrappedTime;
            state.MoveTimeForTurn(reversed ? referenceTime - offset : referenceTime + offset, eventTime);
            // Steps to the neighbour in the new direction. After a forward walk fired event 3, the
            // way back begins at event 2. At speed 0 there is no direction yet, so the cursor
            // parks on the event and SetSpeed takes the step later.
            if (speedAfter != 0.0f)
                state.SetEventCursor(cursor + (forward ? -1 : 1), kEventCursorValid);
            else
                state.SetEventCursor(cursor, kEventCursorParked);
            return false;
        }
        if (state.GetCursorState() == kEventCursorParked)
            return false;
        cursor += forward ? 1 : -1;
        state.SetEventCursor(cursor, kEventCursorValid);
        // A backward walk has passed the first event; index -1 must not reach the list lookup.
        if (cursor < 0)
            return true;
    }
    return true;
}
