// Internal calls of the legacy animation classes: AnimationEvent,
// AnimationClip, Animation and AnimationState (the AnimationCurve calls live
// with the other curve calls). Events are native records owned by their
// managed object, or lent by the engine to a handler; states belong to their
// Animation and reach scripts through one reused wrapper each.
#include "runtime/bindings/AnimationScriptingLookups.h"
#include "runtime/bindings/CurveGradientBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptingObjectLookup.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/AnimationState.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Raised for reads and writes alike whenever the event's pointer field names neither an owned nor
// a lent record.
const char kEventOutOfScope[] = "Animation Event is out of scope";
const char kLentEventReadOnly[] = "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";
const char kStateOutOfBounds[] = "Animation State out of bounds!";

MonoClass* AnimationBuiltinClass(BuiltinClass entry)
{
    // Without a manager there are no built-in classes to look up, so the answer is null rather
    // than a crash.
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// --- AnimationEvent: the record's address right after the header, then the
// word that says who made the event.

// The records script-made events own (made by Create, not yet destroyed).
// Kept to the end of the process: finalizers may destroy late.
OwnedRecordSet& OwnedEvents()
{
    // A pointer that is never deleted: the set is built on first use, and no destructor runs at
    // exit that a late finalizer could run into.
    static OwnedRecordSet* events = new OwnedRecordSet();
    return *events;
}

// The pointer field is a plain field a script can overwrite: an address is
// taken only when it is a record a script-made event owns or one lent to a
// handler running now.
AnimationEvent* AnimationEventRecordOf(MonoObject* self)
{
    // The cast only gives the address a type. Nothing is read through it until one of the two sets
    // below has recognised it.
    AnimationEvent* record = self != nullptr ? static_cast<AnimationEvent*>(ScriptFields::NativeValueOf(self)) : nullptr;
    // The two tests bind before the question mark, so this reads as (owned or lent) ? record :
    // null. An address in neither set becomes null, which the callers turn into an exception.
    return OwnedEvents().Contains(record) || IsLentAnimationEvent(record) ? record : nullptr;
}

// Reads the word that tells a script-made event from a lent one. It does not test self for null;
// both users do so before they call it.
int AnimationEventSourceOf(MonoObject* self)
{
    MonoClassField* field = ScriptClassGetFieldFromName(ScriptObjectGetClass(self), "m_Source");
    // The default is the stricter answer: if the class has no such field, the event counts as
    // lent, so writes are refused and Destroy frees nothing.
    int source = kAnimationEventLentByEngine;
    // The field is read as raw bytes at its offset from the start of the object, which needs no
    // native struct that mirrors the managed class.
    if (field != nullptr)
        memcpy(&source, reinterpret_cast<char*>(self) + ScriptFieldGetOffset(field), sizeof(source));
    return source;
}

// Declares the record in the calling function and relies on a parameter named self there. The
// extra argument is the value returned after raising; functions returning void leave it out, and
// the ## then removes the comma.
#define EVENT_FOR_READ_OR_RETURN(record, ...)                                                                  \
    AnimationEvent* record = AnimationEventRecordOf(self);                                                              \
    if (record == nullptr)                                                                                     \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException(kEventOutOfScope), ##__VA_ARGS__)

// Lent events are refused before the record is looked at: after the handler
// returned, a write still names the real fault.
#define EVENT_FOR_WRITE_OR_RETURN(record)                                                                      \
    if (self != nullptr && AnimationEventSourceOf(self) != kAnimationEventMadeByScript)                                 \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException(kLentEventReadOnly));                                \
    EVENT_FOR_READ_OR_RETURN(record)

void AnimationEvent_Create(MonoObject* self)
{
    // Adopt enters the new record in the owned set and gives back the address that goes into the
    // managed field. Without that entry each later read would be refused and Destroy would never
    // free the record.
    ScriptFields::SetNativeValueOf(self, OwnedEvents().Adopt(QORTA_NEW(AnimationEvent, kMemAnimation)()));
}

// The address is cleared with the record: a finaliser that runs twice, or a
// use after it, meets "out of scope" instead of freed memory. Only a
// script-made event owns its record; a lent one points at the engine's.
void AnimationEvent_Destroy(MonoObject* self)
{
    // A null or lent event ends here without an exception, so nothing is raised for a finalizer
    // that meets one.
    if (self == nullptr || AnimationEventSourceOf(self) != kAnimationEventMadeByScript)
        return;
    // Whatever the source word says, only an owned record is freed: a lent,
    // forged or already freed address is left alone (the lent list is not
    // read here, as a finalizer may run this).
    AnimationEvent* record = static_cast<AnimationEvent*>(ScriptFields::NativeValueOf(self));
    // Release answers whether the record was in the owned set. A second Destroy with the same
    // address gets false and stops, so a record is deleted once at most.
    if (!OwnedEvents().Release(record))
        return;
    // Cleared before the delete, so the field never names freed memory.
    ScriptFields::SetNativeValueOf(self, nullptr);
    QORTA_DELETE(record, kMemAnimation);
}

MonoString* AnimationEvent_get_data(MonoObject* self)
{
    // With no valid record this raises and returns null; the line below runs only with a record
    // that may be read.
    EVENT_FOR_READ_OR_RETURN(record, nullptr);
    return ScriptStringNewFromString(record->data);
}
void AnimationEvent_set_data(MonoObject* self, MonoString* value)
{
    // A null self skips the source test inside the macro and falls through to the record test, so
    // it raises the out-of-scope error and not the read-only one.
    EVENT_FOR_WRITE_OR_RETURN(record);
    // This text is also what scripts reach as stringParameter: the table below registers both
    // names on this pair of functions, so a change here affects both.
    record->data = ScriptingStringToStdString(value);
}
float AnimationEvent_get_floatParameter(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, 0.0f);
    return record->floatParameter;
}
void AnimationEvent_set_floatParameter(MonoObject* self, float value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    record->floatParameter = value;
}
int AnimationEvent_get_intParameter(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, 0);
    // Reading works for lent events too; only the setters insist on an event made by a script.
    return record->intParameter;
}
void AnimationEvent_set_intParameter(MonoObject* self, int value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    record->intParameter = value;
}
MonoObject* AnimationEvent_get_objectReferenceParameter(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, nullptr);
    // The record keeps an instance ID and no managed pointer, so the managed object is looked up
    // again at each read.
    return InstanceIDToScriptingObject(record->objectReferenceParameter.GetInstanceID());
}
void AnimationEvent_set_objectReferenceParameter(MonoObject* self, MonoObject* value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    // A wrapper whose object is gone stores 0, not the stale ID.
    record->objectReferenceParameter = PPtr<Object>(ScriptingObjectToObject(value));
}
MonoString* AnimationEvent_get_functionName(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, nullptr);
    return ScriptStringNewFromString(record->functionName);
}
void AnimationEvent_set_functionName(MonoObject* self, MonoString* value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    // The managed string is converted to native text here, so the record holds no reference into
    // the managed heap.
    record->functionName = ScriptingStringToStdString(value);
}
float AnimationEvent_get_time(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, 0.0f);
    return record->time;
}
void AnimationEvent_set_time(MonoObject* self, float value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    record->time = value;
}
int AnimationEvent_get_messageOptions(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, 0);
    return record->messageOptions;
}
void AnimationEvent_set_messageOptions(MonoObject* self, int value)
{
    EVENT_FOR_WRITE_OR_RETURN(record);
    // The options travel as a plain int in both directions, with no range check here.
    record->messageOptions = value;
}

// --- AnimationState: the state's first word holds a weak handle to its one
// wrapper, the wrapper's field the state's address (cleared when it goes).

MonoObject* AnimationStateWrapper(AnimationState* state)
{
    // Lets callers pass a lookup's result straight in: a null state from GetState, PlayQueued or
    // CrossFadeQueued simply becomes a null object.
    if (state == nullptr)
        return nullptr;
    // Worked on as a local copy because the call below takes the handle by address and may replace
    // it.
    uint32_t handle = state->GetScriptHandle();
    MonoObject* wrapper = GetOrCreateTrackedWrapper(&handle, state, AnimationBuiltinClass(kBuiltinAnimationState));
    // Written back each time. If a newly made wrapper's handle were lost here, the state would not
    // know its wrapper, and the next call could not hand out the same one.
    state->SetScriptHandle(handle);
    return wrapper;
}

MonoObject* AnimationEvent_get_animationState(MonoObject* self)
{
    EVENT_FOR_READ_OR_RETURN(record, nullptr);
    // Goes through the same wrapper path as Animation.GetState, so the state an event reports and
    // the one a script looked up are the same managed object. No call here sets stateSender.
    return AnimationStateWrapper(record->stateSender);
}

// --- AnimationClip

void AnimationClip_Internal_CreateAnimationClip(MonoObject* self)
{
    // Instance ID 0 is passed, so no fixed ID is asked for.
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    // If no clip could be made, self is left without a native object, and the other clip calls
    // then return their fallback values.
    if (clip == nullptr)
        return;
    // The order matters: defaults first, then the link to the managed object, and the awake step
    // last, so that it meets a clip that is filled in and already has its wrapper.
    clip->ResetToDefaults();
    AttachManagedWrapper(self, clip);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Unlike the event macro it raises nothing itself, but returns the given fallback. It ends without
// a semicolon, so the one at the place of use completes the return statement.
#define CLIP_SELF_OR_RETURN(clip, ...)                                                                         \
    AnimationClip* clip = ScriptingObjectToAnimationClipChecked(self);                                         \
    if (clip == nullptr)                                                                                       \
    return __VA_ARGS__

// A clip compiled for the animator measures its constant's span; a legacy
// clip (or one without a constant) answers its range's stop, whatever its start.
float AnimationClip_get_length(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip, 0.0f);
    const ClipMuscleConstant* constant = clip->GetMuscleClipConstant();
    // Take a span from 0.5 to 2.0. A clip compiled for the animator answers 1.5, while a legacy
    // clip with that range answers 2.0. Both conditions are needed, since a legacy clip may carry
    // a constant and another clip may lack one.
    if (clip->GetAnimationType() != kClipTypeLegacy && constant != nullptr)
        return constant->m_StopTime - constant->m_StartTime;
    return clip->GetRange().second;
}
float AnimationClip_get_startTime(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip, 0.0f);
    // Start and stop are taken from the clip's range for every clip type, even where the length
    // comes from the constant. Stop minus start therefore need not equal the length.
    return clip->GetRange().first;
}
float AnimationClip_get_stopTime(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip, 0.0f);
    // For a legacy clip this is the same value the length reports.
    return clip->GetRange().second;
}
float AnimationClip_get_frameRate(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip, 0.0f);
    return clip->GetSampleRate();
}
void AnimationClip_set_frameRate(MonoObject* self, float value)
{
    CLIP_SELF_OR_RETURN(clip);
    // The rate is handed over as it comes; no check for zero or negative values is made here.
    clip->SetSampleRate(value);
}

void AnimationClip_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName,
                            MonoObject* curve)
{
    // The type is tested before the receiver, so a null type raises even when the clip itself is
    // gone.
    if (type == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    const int classID = ManagedClassToClassId(ScriptingClassFromSystemType(type));
    MonoScript* script = nullptr;
    // Script classes share one class ID, so the ID alone does not say which script is meant; the
    // script asset has to be found as well. For other classes it stays null.
    if (classID == kClassMonoBehaviour)
    {
        MonoManager* manager = MonoManagerPointer();
        // A missing manager ends in the same place as an unknown class: no script, so the error
        // below is logged.
        script = manager != nullptr ? manager->FindScriptByClass(ScriptingClassFromSystemType(type)) : nullptr;
        // This case is logged and not raised, so the calling script carries on and the clip is
        // unchanged.
        if (script == nullptr)
        {
            LogString(kLogModeError, "The script class couldn't be found");
            return;
        }
    }
    // The receiver is resolved only now, after the type and script checks have had their say.
    CLIP_SELF_OR_RETURN(clip);
    // Kept in named locals because SetCurve receives bare character pointers, which must stay
    // valid for the whole call.
    const EngineString path = ScriptingStringToStdString(relativePath);
    const EngineString attribute = ScriptingStringToStdString(propertyName);
    // Null removes the curve; a curve whose field holds no live value is refused.
    const AnimationCurve* native = LiveCurveRecord(curve);
    // Tells two kinds of null apart. A null argument goes on as a removal; an object whose native
    // curve is gone raises, because passing its null on would delete the clip's curve by accident.
    if (curve != nullptr && native == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    clip->SetCurve(path.c_str(), classID, script, attribute.c_str(), native);
}

void AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip);
    clip->EnsureQuaternionContinuity();
}
void AnimationClip_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip);
    clip->ClearCurves();
}
int AnimationClip_get_wrapMode(MonoObject* self)
{
    CLIP_SELF_OR_RETURN(clip, 0);
    return clip->GetWrapMode();
}
void AnimationClip_set_wrapMode(MonoObject* self, int value)
{
    CLIP_SELF_OR_RETURN(clip);
    // The mode is passed on as a plain int, without a check that it names a known mode.
    clip->SetWrapMode(value);
}
void AnimationClip_AddEvent(MonoObject* self, MonoObject* event)
{
    // Resolved with the same rule as the event getters, so a lent event can be added as well as
    // one made by a script. This comes before the clip test: a dead event raises even when the
    // clip is missing too.
    AnimationEvent* record = AnimationEventRecordOf(event);
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    CLIP_SELF_OR_RETURN(clip);
    clip->AddEvent(*record);
}
void AnimationClip_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    CLIP_SELF_OR_RETURN(clip);
    // The box is copied as raw bytes into the caller's struct, so the managed layout has to match
    // the native AABB. Without a clip the struct is left as the caller passed it.
    memcpy(value, &clip->GetBounds(), sizeof(AABB));
}
void AnimationClip_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    CLIP_SELF_OR_RETURN(clip);
    AABB bounds;
    // Copied into a local first, since memcpy asks no alignment of the incoming address, whereas
    // using it directly as an AABB would.
    memcpy(&bounds, value, sizeof(AABB));
    clip->SetBounds(bounds);
}

// --- Animation: the receiver first, then a clip, then the strings.

#define ANIMATION_SELF_OR_RETURN(animation, ...)                                                               \
    Animation* animation = ScriptingObjectToAnimationChecked(self);                                            \
    if (animation == nullptr)                                                                                  \
    return __VA_ARGS__

MonoObject* Animation_get_clip(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, nullptr);
    return GetOrCreateManagedWrapper(animation->GetClip());
}
// The ID is stored as the wrapper holds it, whatever its class.
void Animation_set_clip(MonoObject* self, MonoObject* clip)
{
    ANIMATION_SELF_OR_RETURN(animation);
    // Only the ID is stored and the clip is not resolved here, so no class check takes place at
    // this point.
    animation->SetClipReference(ScriptingObjectToInstanceID(clip));
}
MonoBoolean Animation_get_playAutomatically(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetPlayAutomatically();
}
void Animation_set_playAutomatically(MonoObject* self, MonoBoolean value)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SetPlayAutomatically(value != 0);
}
int Animation_get_wrapMode(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetWrapMode();
}
void Animation_set_wrapMode(MonoObject* self, int value)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SetWrapMode(value);
}
void Animation_INTERNAL_CALL_Stop(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation);
    // The overload without a name addresses the component as a whole; the one with a name, below,
    // addresses the states of that name.
    animation->Stop();
}
void Animation_Internal_StopByName(MonoObject* self, MonoString* name)
{
    ANIMATION_SELF_OR_RETURN(animation);
    // The converted string is a temporary that lives until the end of this statement. The pointer
    // is good for the call and no longer, and the same holds for the other name calls below.
    animation->Stop(ScriptingStringToStdString(name).c_str());
}
void Animation_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->Rewind(ScriptingStringToStdString(name).c_str());
}
void Animation_INTERNAL_CALL_Rewind(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->Rewind();
}
void Animation_INTERNAL_CALL_Sample(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->Sample();
}
MonoBoolean Animation_get_isPlaying(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    // Asks about the component as a whole; the overload with a name asks about that name only.
    return animation->IsPlaying();
}
MonoBoolean Animation_IsPlaying(MonoObject* self, MonoString* name)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->IsPlaying(ScriptingStringToStdString(name).c_str());
}
// True also for a name no state has: the component logs that.
MonoBoolean Animation_Play(MonoObject* self, MonoString* name, int mode)
{
    // The only way Play answers false is a missing component.
    ANIMATION_SELF_OR_RETURN(animation, 0);
    animation->Play(ScriptingStringToStdString(name).c_str(), mode);
    return 1;
}
void Animation_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    ANIMATION_SELF_OR_RETURN(animation);
    // The fade length and mode go on unchecked; what they lead to is decided in the component.
    animation->CrossFade(ScriptingStringToStdString(name).c_str(), fadeLength, mode);
}
void Animation_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->Blend(ScriptingStringToStdString(name).c_str(), targetWeight, fadeLength);
}
MonoObject* Animation_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue, int mode)
{
    ANIMATION_SELF_OR_RETURN(animation, nullptr);
    // The script gets the state the component returned for this queued request, wrapped like any
    // other. If the component returns none, the script reads null.
    return AnimationStateWrapper(animation->CrossFadeQueued(ScriptingStringToStdString(name).c_str(), fadeLength, queue, mode));
}
MonoObject* Animation_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
{
    ANIMATION_SELF_OR_RETURN(animation, nullptr);
    return AnimationStateWrapper(animation->PlayQueued(ScriptingStringToStdString(name).c_str(), queue, mode));
}
void Animation_AddClip(MonoObject* self, MonoObject* clipObject, MonoString* newName, int firstFrame, int lastFrame,
                       MonoBoolean addLoopFrame)
{
    ANIMATION_SELF_OR_RETURN(animation);
    // The component is resolved first, then the clip. If either is missing, nothing has been
    // changed yet.
    AnimationClip* clip = ScriptingObjectToAnimationClipChecked(clipObject);
    if (clip == nullptr)
        return;
    // The frame numbers are not checked here, neither for order nor against the clip's length.
    animation->AddClip(*clip, ScriptingStringToStdString(newName).c_str(), firstFrame, lastFrame, addLoopFrame != 0);
}
void Animation_RemoveClip(MonoObject* self, MonoObject* clipObject)
{
    ANIMATION_SELF_OR_RETURN(animation);
    AnimationClip* clip = ScriptingObjectToAnimationClipChecked(clipObject);
    if (clip == nullptr)
        return;
    // Removes by clip; RemoveClip2 below reaches the overload that takes a name.
    animation->RemoveClip(*clip);
}
int Animation_GetClipCount(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetClipCount();
}
void Animation_RemoveClip2(MonoObject* self, MonoString* name)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->RemoveClip(ScriptingStringToStdString(name).c_str());
}
MonoBoolean Animation_PlayDefaultAnimation(MonoObject* self, int mode)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    // Here the component's own answer is returned, unlike Play, which reports true whenever there
    // is a component.
    return animation->PlayDefaultAnimation(mode);
}
void Animation_INTERNAL_CALL_SyncLayer(MonoObject* self, int layer)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SyncLayer(layer);
}
MonoObject* Animation_GetState(MonoObject* self, MonoString* name)
{
    ANIMATION_SELF_OR_RETURN(animation, nullptr);
    // A null from the lookup becomes a null object for the script; nothing is raised.
    return AnimationStateWrapper(animation->GetState(ScriptingStringToStdString(name).c_str()));
}
MonoObject* Animation_GetStateAtIndex(MonoObject* self, int index)
{
    ANIMATION_SELF_OR_RETURN(animation, nullptr);
    // Valid indices run from 0 to the count minus 1. With three states, 2 is accepted while 3 and
    // -1 raise; with no states, every index raises. The test stands before the access, so the
    // component is never asked for an index outside its list.
    if (index < 0 || index >= animation->GetStateCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException(kStateOutOfBounds), nullptr);
    return AnimationStateWrapper(animation->GetStateAtIndex(index));
}
int Animation_GetStateCount(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    // The same count that bounds GetStateAtIndex, so a loop from 0 up to it stays in range as long
    // as the states do not change meanwhile.
    return animation->GetStateCount();
}
MonoBoolean Animation_get_animatePhysics(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetAnimatePhysics();
}
void Animation_set_animatePhysics(MonoObject* self, MonoBoolean value)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SetAnimatePhysics(value != 0);
}
MonoBoolean Animation_get_animateOnlyIfVisible(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetAnimateOnlyIfVisible();
}
void Animation_set_animateOnlyIfVisible(MonoObject* self, MonoBoolean value)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SetAnimateOnlyIfVisible(value != 0);
}
int Animation_get_cullingType(MonoObject* self)
{
    ANIMATION_SELF_OR_RETURN(animation, 0);
    return animation->GetCullingType();
}
void Animation_set_cullingType(MonoObject* self, int value)
{
    ANIMATION_SELF_OR_RETURN(animation);
    animation->SetCullingType(value);
}
// The component keeps no bounds of its own: scripts read an empty box.
void Animation_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    // Without a component the caller's box is left untouched; only with one is it overwritten with
    // the empty box.
    ANIMATION_SELF_OR_RETURN(animation);
    *value = AABB();
}
void Animation_INTERNAL_set_localBounds(MonoObject* self, const AABB*)
{
    // The value is dropped, which is why its parameter has no name. A script that sets bounds
    // still reads the empty box afterwards.
    ANIMATION_SELF_OR_RETURN(animation);
}

// --- AnimationState

// The state a managed one's pointer field names, when it is a live state (a
// script may have written the field).
AnimationState* StateRecordOf(MonoObject* self)
{
    // Only the address is taken here. It may be stale or written by a script, so it must not be
    // followed yet.
    void* address = self != nullptr ? ScriptFields::NativeValueOf(self) : nullptr;
    // IsLive gets the bare address and decides before the cast, so a state that has gone is
    // recognised without its memory being read through a typed pointer.
    return AnimationState::IsLive(address) ? static_cast<AnimationState*>(address) : nullptr;
}

// A dead state raises, where the clip and component macros return quietly. A script that keeps a
// state after it has gone therefore gets an exception from each of these calls.
#define STATE_SELF_OR_RETURN(state, ...)                                                                       \
    AnimationState* state = StateRecordOf(self);                                                               \
    if (state == nullptr)                                                                                      \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), ##__VA_ARGS__)

MonoBoolean AnimationState_get_enabled(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0);
    return state->GetEnabled();
}
void AnimationState_set_enabled(MonoObject* self, MonoBoolean value)
{
    STATE_SELF_OR_RETURN(state);
    state->SetEnabled(value != 0);
}
float AnimationState_get_weight(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    return state->GetWeight();
}
void AnimationState_set_weight(MonoObject* self, float value)
{
    STATE_SELF_OR_RETURN(state);
    state->SetWeight(value);
}
int AnimationState_get_wrapMode(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0);
    return state->GetWrapMode();
}
void AnimationState_set_wrapMode(MonoObject* self, int value)
{
    STATE_SELF_OR_RETURN(state);
    state->SetWrapMode(value);
}
float AnimationState_get_time(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    // Narrowed to float for the script, so long play times lose some precision on the way out.
    return (float)state->GetTime();
}
// A time that is not finite would be written into every animated transform.
void AnimationState_set_time(MonoObject* self, float value)
{
    STATE_SELF_OR_RETURN(state);
    // A refused value, such as NaN, leaves the state's time as it was. The state is passed along
    // with the property's name, so the refusal can be tied to them.
    if (AcceptFiniteValue("AnimationState.time", value, 0, state))
        state->SetTime(value);
}
// A state of length 0 divides by zero, as scripts expect.
float AnimationState_get_normalizedTime(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    // The division runs in double and only the result is narrowed. The result is not wrapped: time
    // 5 in a state of length 2 reads 2.5, so the whole part counts finished rounds.
    return (float)(state->GetTime() / (double)state->GetLength());
}
void AnimationState_set_normalizedTime(MonoObject* self, float value)
{
    STATE_SELF_OR_RETURN(state);
    // The product too: a huge value times the length overflows (one check, so
    // that a refusal every frame is said once).
    const float time = value * state->GetLength();
    // With length 4, a value of 0.5 gives time 2. If the value itself is not finite, it is the one
    // checked and reported; if it is finite but the product overflows, as 3e38 times 2 does, the
    // product is. Either way the old time stays.
    if (AcceptFiniteValue("AnimationState.normalizedTime", std::isfinite(value) ? time : value, 0, state))
        state->SetTime(time);
}
float AnimationState_get_speed(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    return state->GetSpeed();
}
void AnimationState_set_speed(MonoObject* self, float value)
{
    STATE_SELF_OR_RETURN(state);
    // Goes through SetSpeed, while normalizedSpeed below writes only the speed fields. The two
    // setters are not interchangeable, even when they lead to the same speed.
    state->SetSpeed(value);
}
float AnimationState_get_normalizedSpeed(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    // Speed as a share of the length: speed 2 in a state of length 4 reads 0.5.
    return state->GetSpeed() / state->GetLength();
}
// Both speeds change directly: the stop time and the event cursor stay.
void AnimationState_set_normalizedSpeed(MonoObject* self, float value)
{
    STATE_SELF_OR_RETURN(state);
    // The reverse of the getter: 0.5 with length 4 gives speed 2.
    state->SetSpeedFieldsOnly(value * state->GetLength());
}
float AnimationState_get_length(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0.0f);
    // Read-only for scripts: no setter is registered for the length, although both normalised
    // properties are scaled by it.
    return state->GetLength();
}
int AnimationState_get_layer(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0);
    return state->GetLayer();
}
void AnimationState_set_layer(MonoObject* self, int value)
{
    STATE_SELF_OR_RETURN(state);
    // The layer number is not checked here, so negative or very large values reach the state as
    // they are.
    state->SetLayer(value);
}
MonoObject* AnimationState_get_clip(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, nullptr);
    // Clips go through the general object wrapper, not the tracked one used for states, because a
    // clip is an engine object with an instance ID.
    return GetOrCreateManagedWrapper(state->GetClip());
}
void AnimationState_AddMixingTransform(MonoObject* self, MonoObject* mix, MonoBoolean recursive)
{
    STATE_SELF_OR_RETURN(state);
    Transform* transform = ScriptingObjectToTransformChecked(mix);
    // The two arguments are treated differently: a dead state has already raised above, while a
    // missing transform ends the call without adding anything.
    if (transform == nullptr)
        return;
    state->AddMixingTransform(*transform, recursive != 0);
}
void AnimationState_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    STATE_SELF_OR_RETURN(state);
    Transform* transform = ScriptingObjectToTransformChecked(mix);
    if (transform == nullptr)
        return;
    // Takes no recursive flag, unlike the add call; only the transform itself is named.
    state->RemoveMixingTransform(*transform);
}
MonoString* AnimationState_get_name(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, nullptr);
    return ScriptStringNewFromString(state->GetName());
}
void AnimationState_set_name(MonoObject* self, MonoString* value)
{
    STATE_SELF_OR_RETURN(state);
    // The name is passed as a pointer into a temporary string, valid only until the call returns.
    state->SetName(ScriptingStringToStdString(value).c_str());
}
int AnimationState_get_blendMode(MonoObject* self)
{
    STATE_SELF_OR_RETURN(state, 0);
    return state->GetBlendMode();
}
void AnimationState_set_blendMode(MonoObject* self, int value)
{
    STATE_SELF_OR_RETURN(state);
    state->SetBlendMode(value);
}

// Builds both halves of a row from two words: (Animation, Play) becomes the name
// QortaEngine.Animation::Play and the function Animation_Play. Renaming a function here thus
// changes the name it is registered under. The stringParameter rows are written out because their
// names differ from their functions.
#define ANIMATION_ROW(cls, member) INTERNAL_CALL_ROW("QortaEngine." #cls "::" #member, cls##_##member)

// In the order the engine has always registered them: events, clips,
// components, states (the curve calls are registered with the curve file).
const InternalCallRow kAnimationRows[] = {
    ANIMATION_ROW(AnimationEvent, Create),
    ANIMATION_ROW(AnimationEvent, Destroy),
    ANIMATION_ROW(AnimationEvent, get_data),
    ANIMATION_ROW(AnimationEvent, set_data),
    INTERNAL_CALL_ROW("QortaEngine.AnimationEvent::get_stringParameter", AnimationEvent_get_data),
    INTERNAL_CALL_ROW("QortaEngine.AnimationEvent::set_stringParameter", AnimationEvent_set_data),
    ANIMATION_ROW(AnimationEvent, get_floatParameter),
    ANIMATION_ROW(AnimationEvent, set_floatParameter),
    ANIMATION_ROW(AnimationEvent, get_intParameter),
    ANIMATION_ROW(AnimationEvent, set_intParameter),
    ANIMATION_ROW(AnimationEvent, get_objectReferenceParameter),
    ANIMATION_ROW(AnimationEvent, set_objectReferenceParameter),
    ANIMATION_ROW(AnimationEvent, get_functionName),
    ANIMATION_ROW(AnimationEvent, set_functionName),
    ANIMATION_ROW(AnimationEvent, get_time),
    ANIMATION_ROW(AnimationEvent, set_time),
    ANIMATION_ROW(AnimationEvent, get_messageOptions),
    ANIMATION_ROW(AnimationEvent, set_messageOptions),
    ANIMATION_ROW(AnimationEvent, get_animationState),
    ANIMATION_ROW(AnimationClip, Internal_CreateAnimationClip),
    ANIMATION_ROW(AnimationClip, get_length),
    ANIMATION_ROW(AnimationClip, get_startTime),
    ANIMATION_ROW(AnimationClip, get_stopTime),
    ANIMATION_ROW(AnimationClip, get_frameRate),
    ANIMATION_ROW(AnimationClip, set_frameRate),
    ANIMATION_ROW(AnimationClip, SetCurve),
    ANIMATION_ROW(AnimationClip, INTERNAL_CALL_EnsureQuaternionContinuity),
    ANIMATION_ROW(AnimationClip, INTERNAL_CALL_ClearCurves),
    ANIMATION_ROW(AnimationClip, get_wrapMode),
    ANIMATION_ROW(AnimationClip, set_wrapMode),
    ANIMATION_ROW(AnimationClip, AddEvent),
    ANIMATION_ROW(AnimationClip, INTERNAL_get_localBounds),
    ANIMATION_ROW(AnimationClip, INTERNAL_set_localBounds),
    ANIMATION_ROW(Animation, get_clip),
    ANIMATION_ROW(Animation, set_clip),
    ANIMATION_ROW(Animation, get_playAutomatically),
    ANIMATION_ROW(Animation, set_playAutomatically),
    ANIMATION_ROW(Animation, get_wrapMode),
    ANIMATION_ROW(Animation, set_wrapMode),
    ANIMATION_ROW(Animation, INTERNAL_CALL_Stop),
    ANIMATION_ROW(Animation, Internal_StopByName),
    ANIMATION_ROW(Animation, Internal_RewindByName),
    ANIMATION_ROW(Animation, INTERNAL_CALL_Rewind),
    ANIMATION_ROW(Animation, INTERNAL_CALL_Sample),
    ANIMATION_ROW(Animation, get_isPlaying),
    ANIMATION_ROW(Animation, IsPlaying),
    ANIMATION_ROW(Animation, Play),
    ANIMATION_ROW(Animation, CrossFade),
    ANIMATION_ROW(Animation, Blend),
    ANIMATION_ROW(Animation, CrossFadeQueued),
    ANIMATION_ROW(Animation, PlayQueued),
    ANIMATION_ROW(Animation, AddClip),
    ANIMATION_ROW(Animation, RemoveClip),
    ANIMATION_ROW(Animation, GetClipCount),
    ANIMATION_ROW(Animation, RemoveClip2),
    ANIMATION_ROW(Animation, PlayDefaultAnimation),
    ANIMATION_ROW(Animation, INTERNAL_CALL_SyncLayer),
    ANIMATION_ROW(Animation, GetState),
    ANIMATION_ROW(Animation, GetStateAtIndex),
    ANIMATION_ROW(Animation, GetStateCount),
    ANIMATION_ROW(Animation, get_animatePhysics),
    ANIMATION_ROW(Animation, set_animatePhysics),
    ANIMATION_ROW(Animation, get_animateOnlyIfVisible),
    ANIMATION_ROW(Animation, set_animateOnlyIfVisible),
    ANIMATION_ROW(Animation, get_cullingType),
    ANIMATION_ROW(Animation, set_cullingType),
    ANIMATION_ROW(Animation, INTERNAL_get_localBounds),
    ANIMATION_ROW(Animation, INTERNAL_set_localBounds),
    ANIMATION_ROW(AnimationState, get_enabled),
    ANIMATION_ROW(AnimationState, set_enabled),
    ANIMATION_ROW(AnimationState, get_weight),
    ANIMATION_ROW(AnimationState, set_weight),
    ANIMATION_ROW(AnimationState, get_wrapMode),
    ANIMATION_ROW(AnimationState, set_wrapMode),
    ANIMATION_ROW(AnimationState, get_time),
    ANIMATION_ROW(AnimationState, set_time),
    ANIMATION_ROW(AnimationState, get_normalizedTime),
    ANIMATION_ROW(AnimationState, set_normalizedTime),
    ANIMATION_ROW(AnimationState, get_speed),
    ANIMATION_ROW(AnimationState, set_speed),
    ANIMATION_ROW(AnimationState, get_normalizedSpeed),
    ANIMATION_ROW(AnimationState, set_normalizedSpeed),
    ANIMATION_ROW(AnimationState, get_length),
    ANIMATION_ROW(AnimationState, get_layer),
    ANIMATION_ROW(AnimationState, set_layer),
    ANIMATION_ROW(AnimationState, get_clip),
    ANIMATION_ROW(AnimationState, AddMixingTransform),
    ANIMATION_ROW(AnimationState, RemoveMixingTransform),
    ANIMATION_ROW(AnimationState, get_name),
    ANIMATION_ROW(AnimationState, set_name),
    ANIMATION_ROW(AnimationState, get_blendMode),
    ANIMATION_ROW(AnimationState, set_blendMode),
};
#undef ANIMATION_ROW
#undef EVENT_FOR_READ_OR_RETURN
#undef EVENT_FOR_WRITE_OR_RETURN
#undef CLIP_SELF_OR_RETURN
#undef ANIMATION_SELF_OR_RETURN
#undef STATE_SELF_OR_RETURN
} // namespace

// The table has static storage, so it remains valid for as long as the process runs. A new call
// needs both its function and a row there, or the managed method has nothing to bind to in this
// group.
InternalCallGroup AnimationBindingRows() { return MakeInternalCallGroup(kAnimationRows); }
