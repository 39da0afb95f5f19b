// Firing a clip's animation events while a legacy state's time moves: the
// cursor walk over one segment of an advance, and the call into the scripts
// of the animated game object for one event.
#pragma once

#include "runtime/animation/AnimationCurveRecords.h"

class Animation;
class AnimationState;
class Object;

// Fires the state's clip events from its cursor up to target (inclusive) in
// the given direction; false when a handler changed the state's time or
// direction, which ends the firing of this advance.
bool FireAnimationEvents(AnimationState& state, float target, bool forward, Animation* owner,
                         float referenceWrappedTime, double referenceTime, bool reversed);

// Calls the handlers of one event fired by a state of the component.
void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Animation* owner);

// Calls every script on the target's game object (the target is a game
// object or one of its components) that has a method of the event's name.
void CallAnimationEventHandlers(AnimationEvent& event, AnimationState* state, Object* target);

// Where states send their events; null restores the script call.
typedef void (*StateEventFirer)(AnimationEvent& event, AnimationState* state, Animation* owner);
void SetStateEventFirer(StateEventFirer firer);

// The script-side event class's two fields: the native record it is bound to
// and the word that says who made it. Only script-made events own their record
// and may change it; an event lent to a handler points at the clip's record.
enum : int
{
    kAnimationEventLentByEngine = 0,
    kAnimationEventMadeByScript = 1,
};

// Whether the record is one lent to a handler that is running now (handlers
// may nest). A lent event's pointer field is the script's to overwrite too.
bool IsLentAnimationEvent(const AnimationEvent* record);
