// Internal calls of the animator family: Animator, AnimationInfo,
// AnimatorOverrideController, Avatar, AvatarBuilder and HumanTrait. Each call
// finds its object through the raising lookup of its class (an empty
// NullReferenceException for a null or destroyed object, before anything else
// happens) and calls the engine's operation; the reference setters of the
// Animator and the override controller look their argument up without
// raising, so a null or destroyed argument clears the reference.
#include "runtime/bindings/AnimationScriptingLookups.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorUtility.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorOverrideController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/StreamHashes.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Carries script calls of the animator family to the engine. The row table at the end joins a
// managed method name to a function here; where that function has a receiver it turns it into an
// engine object, stops with a fallback value if there is none, and otherwise converts arguments
// and results between managed and engine form. Parameter calls by name are hashed and then meet
// the calls by ID in shared helpers. Avatar building creates, fills, awakens and wraps an avatar,
// in that order. No state is kept here between calls; what lasts lives in the engine objects.
Animator* AnimatorChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<Animator>(reference, kClassAnimator);
}
Avatar* AvatarOf(MonoObject* reference) { return ScriptingObjectTo<Avatar>(reference, kClassAvatar); }
Avatar* AvatarChecked(MonoObject* reference) { return ScriptingObjectToChecked<Avatar>(reference, kClassAvatar); }
// RuntimeAnimatorController and every class derived from it.
RuntimeAnimatorController* ControllerOf(MonoObject* reference)
{
    return ScriptingObjectTo<RuntimeAnimatorController>(reference, kClassRuntimeAnimatorController);
}

// Expands to a declaration followed by an if, so it belongs at the top level of a function body
// and never under an unbraced condition. It reads a parameter that must be called self. The
// variadic part is the fallback result: void functions leave it out and get a plain return, the
// others pass a value of their return type. Code after the macro may use the pointer without a
// null test.
#define ANIMATOR_SELF_OR_RETURN(animator, ...)                                                                 \
    Animator* animator = AnimatorChecked(self);                                                                \
    if (animator == nullptr)                                                                                   \
        return __VA_ARGS__;

// Works like the animator macro, with the same demand for a parameter called self, for calls whose
// receiver is an Avatar.
#define AVATAR_SELF_OR_RETURN(avatar, ...)                                                                     \
    Avatar* avatar = AvatarChecked(self);                                                                      \
    if (avatar == nullptr)                                                                                     \
        return __VA_ARGS__;

// The CRC-32 of the name's characters as bytes when all are below 128 (a
// zero among them is hashed too), else of its UTF-8 form up to the first
// zero byte; 0 for null or empty. A C-string hash would stop at an embedded
// zero and give "Bend\0x" the hash of "Bend".
uint32_t HashOf(MonoString* name)
{
    // A null name and an empty one both end up with length 0 and leave at the next test, so the
    // characters of a null string are never asked for.
    const int length = name != nullptr ? mono_string_length(name) : 0;
    if (length == 0)
        return 0;
    const mono_unichar2* chars = mono_string_chars(name);
    std::string bytes;
    bytes.reserve((size_t)length);
    // Stops at the first character of 128 or more. For "Bend" it copies 4 bytes, equal to the
    // length; for a name of 5 characters whose third is accented it stops with 2, and that
    // shortfall is what sends the name to the UTF-8 path below.
    for (int i = 0; i < length && chars[i] < 128; ++i)
        bytes.push_back((char)chars[i]);
    if (bytes.size() != (size_t)length)
        return (uint32_t)Animator::StringToHash(ScriptingStringToStdString(name).c_str());
    // The usual CRC-32 framing: start from all ones and invert at the end. The byte count is
    // passed explicitly, which is what lets an embedded zero take part in the hash. The result has
    // to agree with the hashes the controller stores for its names, so both the seed and the final
    // inversion matter.
    return Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size()) ^ 0xFFFFFFFFu;
}

// --- avatar queries, answered from the animator's avatar (an animator
// without one answers as an empty avatar does)

MonoBoolean Animator_get_isHuman(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    const Avatar* avatar = animator->GetAvatar();
    // The null test has to stand first: the && stops there for an animator without an avatar,
    // before the pointer is used.
    return avatar != nullptr && avatar->IsHuman();
}
MonoBoolean Animator_get_hasRootMotion(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    const Avatar* avatar = animator->GetAvatar();
    return avatar != nullptr && avatar->HasRootMotionBone();
}
float Animator_get_humanScale(MonoObject* self)
{
    // The fallback is 1 and not 0 because this is a scale: a script that multiplies by it leaves
    // its lengths unchanged, while 0 would collapse them to nothing. The missing-avatar case below
    // gives the same value.
    ANIMATOR_SELF_OR_RETURN(animator, 1.0f);
    const Avatar* avatar = animator->GetAvatar();
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}
float Animator_get_leftFeetBottomHeight(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    const Avatar* avatar = animator->GetAvatar();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}
float Animator_get_rightFeetBottomHeight(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    const Avatar* avatar = animator->GetAvatar();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

// --- root motion of the last update

Vector3f Animator_get_deltaPosition(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, Vector3f(0, 0, 0));
    return animator->GetDeltaPosition();
}
Quaternionf Animator_get_deltaRotation(MonoObject* self)
{
    // Rotations fall back to (0, 0, 0, 1), the identity. Four zeros would not be a rotation at all
    // and would spoil whatever a script multiplied by it.
    ANIMATOR_SELF_OR_RETURN(animator, Quaternionf(0, 0, 0, 1));
    return animator->GetDeltaRotation();
}

// --- IK goal positions and weights

Vector3f Animator_GetIKPosition(MonoObject* self, int goal)
{
    ANIMATOR_SELF_OR_RETURN(animator, Vector3f(0, 0, 0));
    // The goal index goes through as the script gave it; which values are accepted is decided by
    // the animator, here and in the other IK calls.
    return animator->GetIKPosition(goal);
}
// Vectors and quaternions arrive by address in the INTERNAL_CALL_ functions, while plain numbers
// arrive by value. The pointer is read only after the receiver was found, and it must point to a
// real value, since there is no null test for it.
void Animator_INTERNAL_CALL_SetIKPosition(MonoObject* self, int goal, const Vector3f* position)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetIKPosition(goal, *position);
}
float Animator_GetIKPositionWeight(MonoObject* self, int goal)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetIKPositionWeight(goal);
}
void Animator_SetIKPositionWeight(MonoObject* self, int goal, float weight)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetIKPositionWeight(goal, weight);
}

// --- target matching

// The managed weight mask: the three position weights, then the rotation weight.
struct MatchTargetWeightMaskRecord
{
    // Field order is part of the contract with the managed struct: scripts hand over the address
    // of their own record, and it is read in place through this type.
    Vector3f positionWeights;
    float rotationWeight;
};
// Three floats of position weight take 12 bytes and the rotation weight 4, which makes 16 without
// padding. The assertion catches a changed size only; swapping the two fields would still compile
// and would silently mix up the weights.
static_assert(sizeof(MatchTargetWeightMaskRecord) == 16, "MatchTargetWeightMask is four floats");

void Animator_INTERNAL_CALL_MatchTarget(MonoObject* self, const Vector3f* position, const Quaternionf* rotation,
                                        int targetBodyPart, const MatchTargetWeightMaskRecord* mask,
                                        float startNormalizedTime, float targetNormalizedTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    // The mask is taken apart here, so the engine receives two plain weights and does not depend
    // on the managed record's layout.
    animator->MatchTarget(*position, *rotation, targetBodyPart, mask->positionWeights, mask->rotationWeight,
                          startNormalizedTime, targetNormalizedTime);
}
void Animator_InterruptMatchTarget(MonoObject* self, MonoBoolean completeMatch)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    // A MonoBoolean is a byte-sized number, not a C++ bool. Comparing with 0 makes any nonzero
    // value true; the other flag setters do the same.
    animator->InterruptMatchTarget(completeMatch != 0);
}
MonoBoolean Animator_get_isMatchingTarget(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->IsMatchingTarget();
}
void Animator_SetTarget(MonoObject* self, int targetIndex, float targetNormalizedTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetTarget(targetIndex, targetNormalizedTime);
}

// --- playback control

void Animator_CrossFade(MonoObject* self, int stateNameHash, float transitionDuration, int layer, float normalizedTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    // State hashes are unsigned in the engine but signed in scripts. The cast keeps the 32 bits: a
    // hash of 0x80000001 reaches this call as -2147483647 and becomes 0x80000001 again.
    animator->CrossFade((uint32_t)stateNameHash, transitionDuration, layer, normalizedTime);
}
void Animator_Play(MonoObject* self, int stateNameHash, int layer, float normalizedTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->Play((uint32_t)stateNameHash, layer, normalizedTime);
}
float Animator_get_speed(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetSpeed();
}
void Animator_set_speed(MonoObject* self, float speed)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetSpeed(speed);
}

// --- bones

// Nothing outside the animator drives its Transforms on this engine.
MonoBoolean Animator_IsControlled(MonoObject* self, MonoObject* transform)
{
    // The animator is not used afterwards, but the lookup must stay: it is what makes a null or
    // destroyed receiver raise here as it does in the neighbouring calls.
    ANIMATOR_SELF_OR_RETURN(animator, false);
    (void)transform;
    return false;
}
MonoObject* Animator_get_avatarRoot(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    return GetOrCreateManagedWrapper(animator->GetAvatarRootTransform());
}

// Bones of a human avatar; none for other animators.
MonoBoolean Animator_IsBoneTransform(MonoObject* self, MonoObject* transform)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    // Only the receiver raises. The transform goes through the plain lookup, so a null or
    // destroyed one reaches the animator as a null pointer and the question is still answered with
    // a boolean.
    return animator->IsBoneTransform(ScriptingObjectTo<Transform>(transform, kClassTransform));
}
MonoObject* Animator_GetBoneTransform(MonoObject* self, int humanBoneId)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    return GetOrCreateManagedWrapper(animator->GetBoneTransform(humanBoneId));
}

// --- IK rotations, look-at, root, body and feet

Quaternionf Animator_GetIKRotation(MonoObject* self, int goal)
{
    ANIMATOR_SELF_OR_RETURN(animator, Quaternionf(0, 0, 0, 1));
    return animator->GetIKRotation(goal);
}
void Animator_INTERNAL_CALL_SetIKRotation(MonoObject* self, int goal, const Quaternionf* rotation)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetIKRotation(goal, *rotation);
}
float Animator_GetIKRotationWeight(MonoObject* self, int goal)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetIKRotationWeight(goal);
}
void Animator_SetIKRotationWeight(MonoObject* self, int goal, float weight)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetIKRotationWeight(goal, weight);
}
void Animator_INTERNAL_CALL_SetLookAtPosition(MonoObject* self, const Vector3f* position)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetLookAtPosition(*position);
}
void Animator_SetLookAtWeight(MonoObject* self, float weight, float bodyWeight, float headWeight, float eyesWeight,
                              float clampWeight)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}
// The result leaves through the pointer instead of a return value. When the receiver is not found
// the function returns before the assignment, so the caller's variable keeps what it held. The
// other INTERNAL_get_ functions follow the same pattern.
void Animator_INTERNAL_get_rootPosition(MonoObject* self, Vector3f* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    *value = animator->GetRootPosition();
}
void Animator_INTERNAL_set_rootPosition(MonoObject* self, const Vector3f* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetRootPosition(*value);
}
void Animator_INTERNAL_get_rootRotation(MonoObject* self, Quaternionf* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    *value = animator->GetRootRotation();
}
void Animator_INTERNAL_set_rootRotation(MonoObject* self, const Quaternionf* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetRootRotation(*value);
}
void Animator_INTERNAL_get_bodyPosition(MonoObject* self, Vector3f* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    *value = animator->GetBodyPosition();
}
void Animator_INTERNAL_set_bodyPosition(MonoObject* self, const Vector3f* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetBodyPosition(*value);
}
void Animator_INTERNAL_get_bodyRotation(MonoObject* self, Quaternionf* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    *value = animator->GetBodyRotation();
}
void Animator_INTERNAL_set_bodyRotation(MonoObject* self, const Quaternionf* value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetBodyRotation(*value);
}
float Animator_get_gravityWeight(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetGravityWeight();
}
float Animator_get_pivotWeight(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetPivotWeight();
}
Vector3f Animator_get_pivotPosition(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, Vector3f(0, 0, 0));
    return animator->GetPivotPosition();
}
float Animator_get_feetPivotActive(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetFeetPivotActive();
}
void Animator_set_feetPivotActive(MonoObject* self, float weight)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetFeetPivotActive(weight);
}
MonoBoolean Animator_get_stabilizeFeet(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetStabilizeFeet();
}
void Animator_set_stabilizeFeet(MonoObject* self, MonoBoolean stabilize)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetStabilizeFeet(stabilize != 0);
}
MonoBoolean Animator_get_layersAffectMassCenter(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetLayersAffectMassCenter();
}
void Animator_set_layersAffectMassCenter(MonoObject* self, MonoBoolean affect)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetLayersAffectMassCenter(affect != 0);
}
MonoBoolean Animator_get_isOptimizable(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->IsOptimizable();
}
Vector3f Animator_get_targetPosition(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, Vector3f(0, 0, 0));
    return animator->GetTargetPosition();
}
Quaternionf Animator_get_targetRotation(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, Quaternionf(0, 0, 0, 1));
    return animator->GetTargetRotation();
}

// --- recording and playback; the recorder's times are only read.

void Animator_StartPlayback(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->StartPlayback();
}
void Animator_StopPlayback(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->StopPlayback();
}
float Animator_get_playbackTime(MonoObject* self)
{
    // The three recorder and playback times fall back to -1, not 0, because 0 could be taken for a
    // real time at the start of a recording.
    ANIMATOR_SELF_OR_RETURN(animator, -1.0f);
    return animator->GetPlaybackTime();
}
void Animator_set_playbackTime(MonoObject* self, float time)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetPlaybackTime(time);
}
void Animator_StartRecording(MonoObject* self, int frameCount)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->StartRecording(frameCount);
}
void Animator_StopRecording(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->StopRecording();
}
float Animator_get_recorderStartTime(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, -1.0f);
    return animator->GetRecorderStartTime();
}
// The new time is deliberately left unnamed and is dropped. The receiver lookup is the whole
// effect: assigning to the property on a live animator does nothing, and on a null or destroyed
// one it raises.
void Animator_set_recorderStartTime(MonoObject* self, float)
{
    ANIMATOR_SELF_OR_RETURN(animator);
}
float Animator_get_recorderStopTime(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, -1.0f);
    return animator->GetRecorderStopTime();
}
// Ignores its value in the same way as the start time; the stop time a script reads back comes
// from the animator's recorder alone.
void Animator_set_recorderStopTime(MonoObject* self, float)
{
    ANIMATOR_SELF_OR_RETURN(animator);
}

// --- component flags

MonoBoolean Animator_get_allowConstantClipSamplingOptimization(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetAllowConstantClipSamplingOptimization();
}
void Animator_set_allowConstantClipSamplingOptimization(MonoObject* self, MonoBoolean allow)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetAllowConstantClipSamplingOptimization(allow != 0);
}
MonoBoolean Animator_get_logWarnings(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetLogWarnings();
}
void Animator_set_logWarnings(MonoObject* self, MonoBoolean log)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetLogWarnings(log != 0);
}
MonoBoolean Animator_get_fireEvents(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetFireEvents();
}
void Animator_set_fireEvents(MonoObject* self, MonoBoolean fire)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetFireEvents(fire != 0);
}

// --- AnimatorUtility: the names as engine strings; a null element is skipped.

Qorta::GameObject* GameObjectArgument(MonoObject* gameObject)
{
    // The lookup is typed on the base class Object, and the class ID passed with it is what limits
    // the result to game objects. That makes the downcast valid, so the ID and the cast target
    // must be changed together.
    return static_cast<Qorta::GameObject*>(ScriptingObjectToChecked<Object>(gameObject, kClassGameObject));
}
// Builds the path list in two passes: first it copies the managed strings into engine-side
// storage, then it collects pointers to them for the C-style interface of the utility. Both
// vectors live until the utility returns.
void AnimatorUtility_OptimizeTransformHierarchy(MonoObject* gameObject, MonoArray* exposedTransforms)
{
    Qorta::GameObject* target = GameObjectArgument(gameObject);
    if (target == nullptr)
        return;
    std::vector<std::string> names;
    // A null array counts as an empty one: the hierarchy is still optimized, with no exposed
    // paths.
    const int count = exposedTransforms != nullptr ? int(mono_array_length(exposedTransforms)) : 0;
    for (int i = 0; i < count; ++i)
        if (MonoString* name = mono_array_get(exposedTransforms, MonoString*, i))
            names.push_back(ScriptingStringToStdString(name).c_str());
    // The pointers may be collected only once the names vector is complete. Each push_back into
    // names can move its strings to new memory, and a short string keeps its characters inside the
    // object itself, so a pointer taken in the first loop could be left dangling.
    std::vector<const char*> paths;
    for (const std::string& name : names)
        paths.push_back(name.c_str());
    // The count is the number of names kept, not the managed array's length: an array of 3 with
    // one null element gives 2 paths. With a count of 0 the data pointer may be null and must not
    // be read.
    AnimatorUtility::OptimizeTransformHierarchy(*target, paths.data(), int(paths.size()));
}
void AnimatorUtility_DeoptimizeTransformHierarchy(MonoObject* gameObject)
{
    if (Qorta::GameObject* target = GameObjectArgument(gameObject))
        AnimatorUtility::DeoptimizeTransformHierarchy(*target);
}

// --- parameters. A refused set or get (no such parameter, another type, a
// curve drives it, playback, not ready) changes nothing and reads 0.

int Animator_StringToHash(MonoString* name) { return (int)HashOf(name); }

// The shared end point of the float setters without damping. The name form and the ID form both
// come here with an unsigned hash, so a change to how a float is written is made once for both.
void SetFloatHash(MonoObject* self, uint32_t id, float value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetValueFloat(id, value);
}
float GetFloatHash(MonoObject* self, uint32_t id)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    float value = 0.0f;
    // The local is trusted only when the animator reports success. Any other status gives 0,
    // whatever the call may have left in the variable.
    return animator->GetValueFloat(id, value) == Animator::kParameterDone ? value : 0.0f;
}
void SetBoolHash(MonoObject* self, uint32_t id, bool value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetValueBool(id, value);
}
bool GetBoolHash(MonoObject* self, uint32_t id)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    bool value = false;
    // Both conditions are needed: the status tells whether the parameter could be read, and value
    // holds what was read. A refused read and a stored false look the same to the script.
    return animator->GetValueBool(id, value) == Animator::kParameterDone && value;
}
void SetIntegerHash(MonoObject* self, uint32_t id, int value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetValueInt(id, value);
}
int GetIntegerHash(MonoObject* self, uint32_t id)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0);
    int32_t value = 0;
    // Follows the float getter: only a completed read passes its value on, so a script cannot tell
    // a refused read from a stored 0.
    return animator->GetValueInt(id, value) == Animator::kParameterDone ? value : 0;
}
bool ControlledByCurveHash(MonoObject* self, uint32_t id)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    // The state query has more than a yes or no answer. Only the curve-driven state counts as
    // true; any other answer reads as false.
    return animator->ParameterCurveState(id) == Animator::kParameterCurveDriven;
}
// Takes the two times in addition to the value and leaves the smoothing to the animator, which is
// why it does not pass through the plain float helper.
void SetFloatDampHash(MonoObject* self, uint32_t id, float value, float dampTime, float deltaTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetFloatDamped(id, value, dampTime, deltaTime);
}

// The receiver is checked before the name is converted.
#define NAMED(call, ...)                                                                                       \
    if (AnimatorChecked(self) == nullptr)                                                                      \
        return __VA_ARGS__;                                                                                    \
    return call

// The macro tests the receiver, then returns the helper's call, and HashOf runs only as part of
// that call. So a bad receiver raises before the name is touched. The helper then looks the
// receiver up a second time, as it also serves the ID form. In void functions the macro returns a
// void expression, which C++ allows.
void Animator_SetFloatString(MonoObject* self, MonoString* name, float value) { NAMED(SetFloatHash(self, HashOf(name), value)); }
// IDs are the hashes StringToHash gave out as signed integers. Casting back to unsigned restores
// the same bits, so the name form and the ID form address the same parameter.
void Animator_SetFloatID(MonoObject* self, int id, float value) { SetFloatHash(self, (uint32_t)id, value); }
float Animator_GetFloatString(MonoObject* self, MonoString* name) { NAMED(GetFloatHash(self, HashOf(name)), 0.0f); }
float Animator_GetFloatID(MonoObject* self, int id) { return GetFloatHash(self, (uint32_t)id); }
void Animator_SetBoolString(MonoObject* self, MonoString* name, MonoBoolean value) { NAMED(SetBoolHash(self, HashOf(name), value != 0)); }
void Animator_SetBoolID(MonoObject* self, int id, MonoBoolean value) { SetBoolHash(self, (uint32_t)id, value != 0); }
MonoBoolean Animator_GetBoolString(MonoObject* self, MonoString* name) { NAMED(GetBoolHash(self, HashOf(name)), false); }
MonoBoolean Animator_GetBoolID(MonoObject* self, int id) { return GetBoolHash(self, (uint32_t)id); }
void Animator_SetIntegerString(MonoObject* self, MonoString* name, int value) { NAMED(SetIntegerHash(self, HashOf(name), value)); }
void Animator_SetIntegerID(MonoObject* self, int id, int value) { SetIntegerHash(self, (uint32_t)id, value); }
int Animator_GetIntegerString(MonoObject* self, MonoString* name) { NAMED(GetIntegerHash(self, HashOf(name)), 0); }
int Animator_GetIntegerID(MonoObject* self, int id) { return GetIntegerHash(self, (uint32_t)id); }
// A trigger is written through the boolean helper: setting it stores true and resetting it stores
// false. There is no separate trigger path in these bindings, so changes to the boolean helper
// reach the triggers too.
void Animator_SetTriggerString(MonoObject* self, MonoString* name) { NAMED(SetBoolHash(self, HashOf(name), true)); }
void Animator_SetTriggerID(MonoObject* self, int id) { SetBoolHash(self, (uint32_t)id, true); }
void Animator_ResetTriggerString(MonoObject* self, MonoString* name) { NAMED(SetBoolHash(self, HashOf(name), false)); }
void Animator_ResetTriggerID(MonoObject* self, int id) { SetBoolHash(self, (uint32_t)id, false); }
MonoBoolean Animator_IsParameterControlledByCurveString(MonoObject* self, MonoString* name)
{
    NAMED(ControlledByCurveHash(self, HashOf(name)), false);
}
MonoBoolean Animator_IsParameterControlledByCurveID(MonoObject* self, int id) { return ControlledByCurveHash(self, (uint32_t)id); }
void Animator_SetFloatStringDamp(MonoObject* self, MonoString* name, float value, float dampTime, float deltaTime)
{
    // The order of the last two arguments matters and the compiler cannot check it, since the
    // value and both times are floats: value, damp time, delta time.
    NAMED(SetFloatDampHash(self, HashOf(name), value, dampTime, deltaTime));
}
void Animator_SetFloatIDDamp(MonoObject* self, int id, float value, float dampTime, float deltaTime)
{
    SetFloatDampHash(self, (uint32_t)id, value, dampTime, deltaTime);
}
#undef NAMED

// --- layers and states; the info records are zeroed before the query

// Its members start zeroed, so a refused query answers the zeroed record.
static_assert(sizeof(Animator::StateInfo) == 24, "AnimatorStateInfo crosses as six 32-bit words");
// The record is handed to the managed side by value as raw bytes. A member with its own copy logic
// or a destructor would break that, which this assertion turns into a compile error.
static_assert(std::is_trivially_copyable_v<Animator::StateInfo>, "returned to scripts as a plain record");

int Animator_get_layerCount(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0);
    return animator->GetLayerCount();
}
float Animator_GetLayerWeight(MonoObject* self, int layer)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0.0f);
    return animator->GetLayerWeight(layer);
}
void Animator_SetLayerWeight(MonoObject* self, int layer, float weight)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetLayerWeight(layer, weight);
}
// The controller's name of the layer's binding hash; null while the animator
// is not ready or for a layer it lacks (logged).
MonoString* Animator_GetLayerName(MonoObject* self, int layer)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    RuntimeAnimatorController* controller = animator->GetRuntimeAnimatorController();
    // The validation is the left operand so that it runs even when there is no controller, and a
    // wrong layer is then reported in both cases. The controller pointer may be used only after
    // this test.
    if (!animator->ValidateLayerIndex(layer) || controller == nullptr)
        return nullptr;
    const tavrine::ControllerConstant* constant = controller->GetControllerConstant();
    // The layer is checked again against the controller's own data, because that is the array
    // indexed next. The cast folds the negative case into the same comparison: -1 becomes
    // 4294967295 and is never below the layer count.
    if (constant == nullptr || (uint32_t)layer >= constant->LayerCount())
        return nullptr;
    // The name is held in a local so that its characters stay alive until the managed string has
    // been made from them.
    const std::string name = controller->StringFromID(constant->Layer((uint32_t)layer).m_Binding);
    // Passing the length means the managed string does not depend on a terminating zero and is
    // built from the whole name.
    return ScriptStringNewLen(name.data(), (int)name.size());
}
Animator::StateInfo StateInfoOf(MonoObject* self, int layer, bool current)
{
    // Declared before the receiver lookup because the macro's fallback returns this very variable.
    // Moving the macro up, as in the other functions, would not compile.
    Animator::StateInfo info;
    ANIMATOR_SELF_OR_RETURN(animator, info);
    // A refused query may already have written some members. Assigning a fresh record throws that
    // away, so a script sees either a complete answer or a zeroed one, never a mix.
    if (!animator->GetAnimatorStateInfo(layer, current, info))
        info = Animator::StateInfo();
    return info;
}
Animator::StateInfo Animator_GetCurrentAnimatorStateInfo(MonoObject* self, int layer) { return StateInfoOf(self, layer, true); }
Animator::StateInfo Animator_GetNextAnimatorStateInfo(MonoObject* self, int layer) { return StateInfoOf(self, layer, false); }

// A size check guards what crosses to scripts: if the engine adds a member, the build stops here
// until the managed struct is changed to match.
static_assert(sizeof(Animator::TransitionInfo) == 12, "AnimatorTransitionInfo crosses as three 32-bit words");
// This size is also the element stride used when the clip array is filled below, so the engine
// record and the managed AnimationInfo must agree on it exactly.
static_assert(sizeof(Animator::ClipWeight) == 8, "AnimationInfo crosses as two 32-bit words");

Animator::TransitionInfo Animator_GetAnimatorTransitionInfo(MonoObject* self, int layer)
{
    ANIMATOR_SELF_OR_RETURN(animator, Animator::TransitionInfo());
    Animator::TransitionInfo info;
    // The same rule as for the state record: on refusal anything half written is replaced by a
    // zeroed record.
    if (!animator->GetAnimatorTransitionInfo(layer, info))
        info = Animator::TransitionInfo();
    return info;
}

// An AnimationInfo[] of the layer's clips; empty when the animator is not ready.
MonoArray* ClipStateOf(MonoObject* self, int layer, bool current)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    // The clips are collected in a native vector first, because a managed array needs its final
    // length when it is created.
    std::vector<Animator::ClipWeight> clips;
    // No status is tested here. Whatever the animator put in the vector is the answer, and an
    // untouched vector becomes an array of length 0, which is not the same as the null returned
    // for a missing class.
    animator->GetAnimationClipState(layer, current, clips);
    MonoClass* infoClass = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "AnimationInfo");
    if (infoClass == nullptr)
        return nullptr;
    // The element size is given along with the class, and the copy below uses the same one: with 8
    // bytes each, element 2 starts 16 bytes into the array's data. Elements are records stored
    // inline, not references to objects.
    MonoArray* array = ScriptArrayNew(infoClass, sizeof(Animator::ClipWeight), (int)clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        *static_cast<Animator::ClipWeight*>(ScriptArrayElementAddress(array, (int)i, sizeof(Animator::ClipWeight))) =
            clips[i];
    return array;
}
MonoArray* Animator_GetCurrentAnimationClipState(MonoObject* self, int layer) { return ClipStateOf(self, layer, true); }
MonoArray* Animator_GetNextAnimationClipState(MonoObject* self, int layer) { return ClipStateOf(self, layer, false); }
MonoBoolean Animator_IsInTransition(MonoObject* self, int layer)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->IsInTransition(layer);
}

MonoString* Animator_GetStats(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    // The text is kept in a local while the managed string is created from its data pointer and
    // length.
    const std::string text = animator->DumpStatistics();
    return ScriptStringNewLen(text.data(), (int)text.size());
}

// --- component fields and life cycle

MonoBoolean Animator_get_applyRootMotion(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetApplyRootMotion();
}
void Animator_set_applyRootMotion(MonoObject* self, MonoBoolean value)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetApplyRootMotion(value != 0);
}
int Animator_get_updateMode(MonoObject* self)
{
    // Update mode and culling mode cross as plain integers in both directions. The numbers scripts
    // use must therefore equal the engine's; nothing here maps one to the other.
    ANIMATOR_SELF_OR_RETURN(animator, 0);
    return animator->GetUpdateMode();
}
void Animator_set_updateMode(MonoObject* self, int mode)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetUpdateMode(mode);
}
int Animator_get_cullingMode(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, 0);
    return animator->GetCullingMode();
}
void Animator_set_cullingMode(MonoObject* self, int mode)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetCullingMode(mode);
}
MonoBoolean Animator_get_hasTransformHierarchy(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->GetHasTransformHierarchy();
}
MonoObject* Animator_get_runtimeAnimatorController(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    return GetOrCreateManagedWrapper(animator->GetRuntimeAnimatorController());
}
void Animator_set_runtimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    // The argument uses the plain lookup while the receiver used the raising one. Switching this
    // to a raising lookup would take away the script's way of clearing the controller with null.
    animator->SetRuntimeAnimatorController(ControllerOf(controller));
}
MonoObject* Animator_get_avatar(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, nullptr);
    return GetOrCreateManagedWrapper(animator->GetAvatar());
}
void Animator_set_avatar(MonoObject* self, MonoObject* avatar)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->SetAvatar(AvatarOf(avatar));
}
void Animator_Rebind(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->Rebind();
}
MonoBoolean Animator_get_isInManagerList(MonoObject* self)
{
    ANIMATOR_SELF_OR_RETURN(animator, false);
    return animator->IsInManagerList();
}
void Animator_Update(MonoObject* self, float deltaTime)
{
    ANIMATOR_SELF_OR_RETURN(animator);
    animator->Update(deltaTime);
}

// --- AnimationInfo

MonoObject* AnimationInfo_ClipInstanceToScriptingObject(int instanceID)
{
    // An ID of 0 stands for no object and is answered without a resolve. Other IDs may still
    // resolve to nothing, which is why the pointer is tested again on the next line.
    Object* object = instanceID != 0 ? PPtrResolve(instanceID) : nullptr;
    // The && binds tighter than the conditional, so both tests decide between wrapper and null.
    // The class test matters because the ID is a bare number: one that belongs to, say, a texture
    // must not come back to a script typed as a clip.
    return object != nullptr && object->IsDerivedFrom(kClassAnimationClip) ? GetOrCreateManagedWrapper(object) : nullptr;
}

// --- Avatar

MonoBoolean Avatar_get_isValid(MonoObject* self)
{
    AVATAR_SELF_OR_RETURN(avatar, false);
    return avatar->IsValid();
}
MonoBoolean Avatar_get_isHuman(MonoObject* self)
{
    AVATAR_SELF_OR_RETURN(avatar, false);
    // Validity is asked first, so an avatar that failed to build answers false here without its
    // human data being consulted.
    return avatar->IsValid() && avatar->IsHuman();
}
void Avatar_SetMuscleMinMax(MonoObject* self, int muscle, float minimum, float maximum)
{
    AVATAR_SELF_OR_RETURN(avatar);
    avatar->SetMuscleMinMax(muscle, minimum, maximum);
}
void Avatar_SetParameter(MonoObject* self, int parameter, float value)
{
    AVATAR_SELF_OR_RETURN(avatar);
    avatar->SetParameter(parameter, value);
}
float Avatar_GetAxisLength(MonoObject* self, int bone)
{
    AVATAR_SELF_OR_RETURN(avatar, 0.0f);
    return avatar->GetAxisLength(bone);
}
// These three helpers translate between the float4 of the avatar code and the scene's vector
// types, component by component in x, y, z, w order. No normalization or change of axes takes
// place.
Quaternionf QuaternionOf(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
// Drops the fourth component, which has no place in a three-component vector.
Vector3f Vector3Of(const math::float4& v) { return Vector3f(v.x, v.y, v.z); }
math::float4 Float4Of(const Quaternionf& q) { return math::float4{q.x, q.y, q.z, q.w}; }
Quaternionf Avatar_GetPreRotation(MonoObject* self, int bone)
{
    AVATAR_SELF_OR_RETURN(avatar, Quaternionf(0, 0, 0, 1));
    return QuaternionOf(avatar->GetPreRotation(bone));
}
Quaternionf Avatar_GetPostRotation(MonoObject* self, int bone)
{
    AVATAR_SELF_OR_RETURN(avatar, Quaternionf(0, 0, 0, 1));
    return QuaternionOf(avatar->GetPostRotation(bone));
}
Quaternionf Avatar_INTERNAL_CALL_GetZYPostQ(MonoObject* self, int bone, const Quaternionf* parentQ, const Quaternionf* q)
{
    AVATAR_SELF_OR_RETURN(avatar, Quaternionf(0, 0, 0, 1));
    // Argument order is parent rotation first, then the bone's own. Both have the same type, so a
    // swap would compile and only show as wrong angles.
    return QuaternionOf(avatar->GetZYPostQ(bone, Float4Of(*parentQ), Float4Of(*q)));
}
Quaternionf Avatar_INTERNAL_CALL_GetZYRoll(MonoObject* self, int bone, const Vector3f* uvw)
{
    AVATAR_SELF_OR_RETURN(avatar, Quaternionf(0, 0, 0, 1));
    // The three components are widened to a float4 with 0 in the fourth place, so no uninitialized
    // value reaches the computation.
    return QuaternionOf(avatar->GetZYRoll(bone, math::float4{uvw->x, uvw->y, uvw->z, 0.0f}));
}
Vector3f Avatar_GetLimitSign(MonoObject* self, int bone)
{
    AVATAR_SELF_OR_RETURN(avatar, Vector3f(0, 0, 0));
    return Vector3Of(avatar->GetLimitSign(bone));
}

// --- AvatarBuilder

// A new avatar built from the game object (the errors logged), awake and
// wrapped: a failed build still answers an avatar, an invalid one.
MonoObject* FinishBuiltAvatar(Avatar* avatar, const std::string& problem)
{
    // The builder reports through text: an empty string means success. A problem is logged, not
    // thrown, so the script goes on and has to look at isValid to learn that the build failed.
    if (!problem.empty())
        LogString(kLogModeError, problem.c_str());
    // Awakening comes after the build has filled the avatar and before a wrapper hands it to
    // scripts. The caller's BuildAvatar call is an argument of this function, so it has finished
    // by the time this body starts.
    avatar->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateManagedWrapper(avatar);
}
// Creates an empty avatar in its default state. The reset must precede the build, which would
// otherwise fill an object whose remaining fields were never set. Awakening is left to
// FinishBuiltAvatar, and a null result means that no object could be created.
Avatar* NewAvatar()
{
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    if (avatar != nullptr)
        avatar->ResetToDefaults();
    return avatar;
}
// The managed description records as scripts lay them out (64-bit words
// for the references), read field by field.
struct HumanLimitRecord
{
    // Three vectors of 12 bytes, then a float and an int of 4 each: 36 + 8 = 44 bytes. The order
    // is that of the managed struct and has to stay so.
    Vector3f min, max, center;
    float axisLength;
    // Held as a 32-bit integer, not a bool; reading it as a single byte would change the size of
    // this record and shift the ones that contain it.
    int32_t useDefaultValues;
};
// Two 8-byte references and the 44-byte limit come to 60 bytes, which pointer alignment rounds up
// to 64. That padding counts: it is the distance from one element to the next in the managed
// array.
struct HumanBoneRecord
{
    MonoString* boneName;
    MonoString* humanName;
    HumanLimitRecord limit;
};
// On 64 bits this is 8 + 12 + 16 + 12 + 4 = 52 bytes, padded to 56 so that the string reference of
// the next array element is aligned.
struct SkeletonBoneRecord
{
    MonoString* name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified;
};
// Passed by address as one struct, unlike the two bone records, which are elements of arrays. Two
// references of 8 bytes and seven floats make 44 bytes, padded to 48.
struct HumanDescriptionRecord
{
    MonoArray* human;
    MonoArray* skeleton;
    float twistsStretchesAndSpacing[7];
};
// There are no references in this record, so its size is the same for every pointer width and the
// check is unconditional.
static_assert(sizeof(HumanLimitRecord) == 44, "HumanLimit: three Vector3, a float and an int");
// The first operand switches the check off where pointers are not 8 bytes wide, since the expected
// figure holds for 64-bit references only. The next two assertions work the same way.
static_assert(sizeof(void*) != 8 || sizeof(HumanBoneRecord) == 64, "HumanBone: two strings and a HumanLimit");
static_assert(sizeof(void*) != 8 || sizeof(SkeletonBoneRecord) == 56, "SkeletonBone: a string, three values and an int");
static_assert(sizeof(void*) != 8 || sizeof(HumanDescriptionRecord) == 48, "HumanDescription: two arrays and seven floats");

// Copies a managed string into a std::string. Null becomes an empty string, so callers need no
// test of their own and cannot tell the two apart afterwards.
std::string StringOf(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    const EngineString value = ScriptingStringToStdString(text);
    // The bytes are copied with their count because the engine string is a separate type. Using
    // the count also keeps any zero byte inside the text, where a C-string copy would stop.
    return std::string(value.data(), value.size());
}

// The elements of a managed array of the record type, or none for a null
// array; false for an array whose elements are not records of that size.
template<class Record>
bool ReadRecords(MonoArray* array, std::vector<const Record*>& records)
{
    // Clearing first means the output describes this array alone, including the null case, which
    // returns true with no elements.
    records.clear();
    if (array == nullptr)
        return true;
    // The element size serves as the type test. An array of 8-byte references, such as string[],
    // does not match the 64 bytes of a HumanBoneRecord and is refused before any element is read
    // as one. The test precedes the count, so an empty array of the wrong element size is refused
    // too. A different struct of equal size would pass.
    if (ScriptArrayClassElementSize(ScriptObjectGetClass((MonoObject*)array)) != (int)sizeof(Record))
        return false;
    const int count = ScriptArrayLength(array);
    // Collects addresses inside the managed array, not copies. They are good only while that array
    // exists, so the caller must use them up during the same call and must not store them.
    for (int i = 0; i < count; ++i)
        records.push_back(static_cast<const Record*>(ScriptArrayElementAddress(array, i, (int)sizeof(Record))));
    return true;
}

// The builder's description of the managed one: bones, then the skeleton,
// then the seven body settings in their stored order. The engine's limit
// flag is set when the managed use-default-values field is anything but 1.
bool DescriptionFromRecord(const HumanDescriptionRecord& record, HumanDescription& description)
{
    std::vector<const HumanBoneRecord*> bones;
    std::vector<const SkeletonBoneRecord*> skeleton;
    // Both arrays are checked before anything is written, so a false result leaves the description
    // as it came in.
    if (!ReadRecords(record.human, bones) || !ReadRecords(record.skeleton, skeleton))
        return false;
    for (const HumanBoneRecord* bone : bones)
    {
        HumanBoneDescription entry;
        entry.m_BoneName = StringOf(bone->boneName);
        entry.m_HumanName = StringOf(bone->humanName);
        // Two parallel tables pair each source vector with its destination: index 0 is the
        // minimum, 1 the maximum, 2 the center. The order must be the same in both, or the limits
        // would be exchanged without a compile error.
        const Vector3f* limits[3] = {&bone->limit.min, &bone->limit.max, &bone->limit.center};
        float* into[3] = {entry.m_Limit.m_Min, entry.m_Limit.m_Max, entry.m_Limit.m_Center};
        for (int k = 0; k < 3; ++k)
        {
            into[k][0] = limits[k]->x;
            into[k][1] = limits[k]->y;
            into[k][2] = limits[k]->z;
        }
        entry.m_Limit.m_AxisLength = bone->limit.axisLength;
        // The flag is translated, not copied: a managed 1 is stored as 0, while a managed 0 is
        // stored as 1, and so would be a 2.
        entry.m_Limit.m_UseDefaultValues = bone->limit.useDefaultValues != 1 ? 1 : 0;
        description.m_Human.push_back(entry);
    }
    for (const SkeletonBoneRecord* bone : skeleton)
    {
        SkeletonBoneDescription entry;
        entry.m_Name = StringOf(bone->name);
        // The fourth component is set to 0 for position and scale; only the rotation below has a
        // real w to carry over.
        entry.m_Position = math::float4{bone->position.x, bone->position.y, bone->position.z, 0.0f};
        entry.m_Rotation = Float4Of(bone->rotation);
        entry.m_Scale = math::float4{bone->scale.x, bone->scale.y, bone->scale.z, 0.0f};
        entry.m_TransformModified = bone->transformModified;
        description.m_Skeleton.push_back(entry);
    }
    // The position in this table is the index in the managed float array: entry 0 receives the arm
    // twist, entry 4 the arm stretch, entry 6 the feet spacing. Reordering it, or the managed
    // fields, would put values in the wrong settings, since they are all floats.
    float* settings[7] = {&description.m_ArmTwist,  &description.m_ForeArmTwist, &description.m_UpperLegTwist,
                          &description.m_LegTwist,  &description.m_ArmStretch,   &description.m_LegStretch,
                          &description.m_FeetSpacing};
    for (int k = 0; k < 7; ++k)
        *settings[k] = record.twistsStretchesAndSpacing[k];
    return true;
}

// Validates everything the script passed before it creates an object: first the game object, then
// the description. The record is the managed struct itself, read in place.
MonoObject* AvatarBuilder_INTERNAL_CALL_BuildHumanAvatar(MonoObject* gameObjectReference, const HumanDescriptionRecord* record)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(gameObjectReference);
    if (gameObject == nullptr)
        return nullptr;
    HumanDescription description;
    // The conversion fails only for an array with the wrong element size; null arrays count as
    // empty and go on to the builder. Raising here, before the avatar exists, leaves no half-made
    // object behind.
    if (record == nullptr || !DescriptionFromRecord(*record, description))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("HumanDescription arrays are not HumanBone[] and SkeletonBone[]"), nullptr);
    Avatar* avatar = NewAvatar();
    if (avatar == nullptr)
        return nullptr;
    // The build runs while the arguments are evaluated, so its message is ready when the finishing
    // step starts. The human and the generic path differ in the build type and in what they put in
    // the description.
    return FinishBuiltAvatar(avatar, AvatarBuilder::BuildAvatar(*avatar, *gameObject, description, AvatarBuilder::kHuman,
                                                                AvatarBuilder::kUseCurrentPose));
}
MonoObject* AvatarBuilder_BuildGenericAvatar(MonoObject* gameObjectReference, MonoString* rootMotionTransformName)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(gameObjectReference);
    if (gameObject == nullptr)
        return nullptr;
    Avatar* avatar = NewAvatar();
    if (avatar == nullptr)
        return nullptr;
    // Starts from the description's defaults. Bones and skeleton stay untouched on the generic
    // path, where the root motion name is the one field that may be set.
    HumanDescription description;
    // A null name leaves the field at its default, the same as asking for no particular root
    // motion transform.
    if (rootMotionTransformName != nullptr)
    {
        const EngineString name = ScriptingStringToStdString(rootMotionTransformName);
        // Copied with an explicit length, as StringOf does, so the name is carried over whole.
        description.m_RootMotionBoneName.assign(name.data(), name.size());
    }
    return FinishBuiltAvatar(avatar, AvatarBuilder::BuildAvatar(*avatar, *gameObject, description,
                                                                AvatarBuilder::kGeneric, AvatarBuilder::kUseCurrentPose));
}

// --- AnimatorOverrideController

AnimatorOverrideController* OverrideChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<AnimatorOverrideController>(reference, kClassAnimatorOverrideController);
}

// The receiver macro for override controllers, with the same rules as the animator one: a
// parameter called self, use as a statement of its own, and the fallback value after the name.
#define OVERRIDE_SELF_OR_RETURN(controller, ...)                                                               \
    AnimatorOverrideController* controller = OverrideChecked(self);                                            \
    if (controller == nullptr)                                                                                 \
        return __VA_ARGS__;

// Runs for a managed object that has no engine object yet, so there is no receiver lookup: it
// would raise on every new instance. On a failed creation the managed object simply stays
// unattached, and later calls on it raise through the checked lookup.
void AnimatorOverrideController_Internal_CreateAnimationSet(MonoObject* self)
{
    auto* controller = static_cast<AnimatorOverrideController*>(
        Object::CreateByClassID(kClassAnimatorOverrideController, 0, kMemBaseObject, kCreateObjectDefault));
    if (controller == nullptr)
        return;
    // The order matters: defaults first, so that nothing sees unset fields; then the tie to self;
    // awakening last, so that the awake step already finds a complete object connected to its
    // managed side.
    controller->ResetToDefaults();
    AttachManagedWrapper(self, controller);
    controller->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
MonoObject* AnimatorOverrideController_get_runtimeAnimatorController(MonoObject* self)
{
    OVERRIDE_SELF_OR_RETURN(controller, nullptr);
    return GetOrCreateManagedWrapper(controller->GetRuntimeAnimatorController());
}
void AnimatorOverrideController_set_runtimeAnimatorController(MonoObject* self, MonoObject* base)
{
    OVERRIDE_SELF_OR_RETURN(controller);
    // The base controller is found without raising, so scripts can detach it by assigning null.
    controller->SetRuntimeAnimatorController(ControllerOf(base));
}
MonoObject* AnimatorOverrideController_Internal_GetClipByName(MonoObject* self, MonoString* name, MonoBoolean effective)
{
    OVERRIDE_SELF_OR_RETURN(controller, nullptr);
    // A null name is looked up as an empty one. The effective flag goes to the controller as a
    // bool and decides there which clip is returned.
    return GetOrCreateManagedWrapper(controller->GetClipByName(StringOf(name), effective != 0));
}
void AnimatorOverrideController_Internal_SetClipByName(MonoObject* self, MonoString* name, MonoObject* clip)
{
    OVERRIDE_SELF_OR_RETURN(controller);
    // The plain clip lookup lets null through as the new clip, so that a script can pass null for
    // an override without an exception.
    controller->SetClipByName(StringOf(name), ScriptingObjectToAnimationClip(clip));
}
MonoObject* AnimatorOverrideController_Internal_GetClip(MonoObject* self, MonoObject* original, MonoBoolean effective)
{
    OVERRIDE_SELF_OR_RETURN(controller, nullptr);
    return GetOrCreateManagedWrapper(controller->GetClip(ScriptingObjectToAnimationClip(original), effective != 0));
}
void AnimatorOverrideController_Internal_SetClip(MonoObject* self, MonoObject* original, MonoObject* clip)
{
    OVERRIDE_SELF_OR_RETURN(controller);
    // Original first, replacement second. Both have the same type and both may be null here, so
    // the compiler gives no help if they are swapped.
    controller->SetClip(ScriptingObjectToAnimationClip(original), ScriptingObjectToAnimationClip(clip));
}
// Takes no receiver and needs no object; the answer is a constant.
MonoBoolean AnimatorOverrideController_ShouldHideDuplicateOriginalClips() { return true; }

// An AnimationClip[] of the references; a missing clip is a null element.
MonoArray* ClipsToScriptArray(const AnimationClipReferences& clips)
{
    MonoClass* clipClass = ManagedClassForClassID(kClassAnimationClip);
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(clips.size());
    // Missing clips are kept as entries instead of being skipped, so a clip has the same index in
    // the script array as in the controller's list. With three references of which the second
    // cannot be resolved, the result still has length 3.
    for (const PPtr<AnimationClip>& clip : clips)
        wrappers.push_back(GetOrCreateManagedWrapper(clip.Resolve()));
    // The array can only be made with the managed clip class. Without it the answer is null, which
    // a script can tell from an empty array.
    return clipClass != nullptr ? ScriptArrayFromObjectList(wrappers.data(), (int)wrappers.size(), clipClass) : nullptr;
}
MonoArray* AnimatorOverrideController_GetOriginalClips(MonoObject* self)
{
    OVERRIDE_SELF_OR_RETURN(controller, nullptr);
    return ClipsToScriptArray(controller->GetOriginalClips());
}
MonoArray* AnimatorOverrideController_GetOverrideClips(MonoObject* self)
{
    OVERRIDE_SELF_OR_RETURN(controller, nullptr);
    return ClipsToScriptArray(controller->GetOverrideClips());
}

// --- HumanTrait

MonoArray* NamesToScriptArray(const std::vector<std::string>& names)
{
    std::vector<EngineString> texts;
    texts.reserve(names.size());
    // The names are rebuilt as engine strings because the array helper takes that type, and they
    // keep their order, so an index into the result matches the bone or muscle number of the other
    // HumanTrait calls.
    for (const std::string& name : names)
        texts.emplace_back(name.data(), name.size());
    return StringVectorToScriptArray(texts);
}
int HumanTrait_get_MuscleCount() { return HumanTrait::MuscleCount(); }
MonoArray* HumanTrait_get_MuscleName() { return NamesToScriptArray(HumanTrait::MuscleNames()); }
int HumanTrait_get_BoneCount() { return HumanTrait::BoneCount(); }
MonoArray* HumanTrait_get_BoneName() { return NamesToScriptArray(HumanTrait::BoneNames()); }
int HumanTrait_MuscleFromBone(int bone, int dof) { return HumanTrait::MuscleFromBone(bone, dof); }
int HumanTrait_BoneFromMuscle(int muscle) { return HumanTrait::BoneFromMuscle(muscle); }
MonoBoolean HumanTrait_RequiredBone(int bone) { return HumanTrait::RequiredBone(bone); }
int HumanTrait_get_RequiredBoneCount() { return HumanTrait::RequiredBoneCount(); }
MonoBoolean HumanTrait_HasCollider(MonoObject* avatarReference, int bone)
{
    // The avatar is an ordinary argument of a static call, not a receiver called self, so the
    // macro does not fit. The checked lookup still raises for null, and the && below covers the
    // path where it returns.
    Avatar* avatar = AvatarChecked(avatarReference);
    return avatar != nullptr && avatar->HasCollider(bone);
}
float HumanTrait_GetMuscleDefaultMin(int muscle) { return HumanTrait::GetMuscleDefaultMin(muscle); }
float HumanTrait_GetMuscleDefaultMax(int muscle) { return HumanTrait::GetMuscleDefaultMax(muscle); }

// Builds both halves of a row from one pair of words. ANIMATOR_ROW(Avatar, get_isValid) gives the
// name "QortaEngine.Avatar::get_isValid" and the function Avatar_get_isValid. A function must
// therefore be called class, underscore, member, and renaming one means changing the name scripts
// bind to. A misspelled member fails to compile, but a function left out of the table does so only
// as an unused one, if the compiler warns.
#define ANIMATOR_ROW(cls, member) INTERNAL_CALL_ROW("QortaEngine." #cls "::" #member, cls##_##member)

// In the order of the animator family's call table.
const InternalCallRow kAnimatorRows[] = {
    ANIMATOR_ROW(Animator, get_isOptimizable),
    ANIMATOR_ROW(Animator, get_isHuman),
    ANIMATOR_ROW(Animator, get_hasRootMotion),
    ANIMATOR_ROW(Animator, get_humanScale),
    ANIMATOR_ROW(Animator, get_leftFeetBottomHeight),
    ANIMATOR_ROW(Animator, get_rightFeetBottomHeight),
    ANIMATOR_ROW(Animator, get_deltaPosition),
    ANIMATOR_ROW(Animator, get_deltaRotation),
    ANIMATOR_ROW(Animator, INTERNAL_get_rootPosition),
    ANIMATOR_ROW(Animator, INTERNAL_set_rootPosition),
    ANIMATOR_ROW(Animator, INTERNAL_get_rootRotation),
    ANIMATOR_ROW(Animator, INTERNAL_set_rootRotation),
    ANIMATOR_ROW(Animator, INTERNAL_get_bodyPosition),
    ANIMATOR_ROW(Animator, INTERNAL_set_bodyPosition),
    ANIMATOR_ROW(Animator, INTERNAL_get_bodyRotation),
    ANIMATOR_ROW(Animator, INTERNAL_set_bodyRotation),
    ANIMATOR_ROW(Animator, get_gravityWeight),
    ANIMATOR_ROW(Animator, get_pivotWeight),
    ANIMATOR_ROW(Animator, get_pivotPosition),
    ANIMATOR_ROW(Animator, get_feetPivotActive),
    ANIMATOR_ROW(Animator, set_feetPivotActive),
    ANIMATOR_ROW(Animator, get_stabilizeFeet),
    ANIMATOR_ROW(Animator, set_stabilizeFeet),
    ANIMATOR_ROW(Animator, get_layersAffectMassCenter),
    ANIMATOR_ROW(Animator, set_layersAffectMassCenter),
    ANIMATOR_ROW(Animator, GetIKPosition),
    ANIMATOR_ROW(Animator, INTERNAL_CALL_SetIKPosition),
    ANIMATOR_ROW(Animator, GetIKRotation),
    ANIMATOR_ROW(Animator, INTERNAL_CALL_SetIKRotation),
    ANIMATOR_ROW(Animator, GetIKPositionWeight),
    ANIMATOR_ROW(Animator, SetIKPositionWeight),
    ANIMATOR_ROW(Animator, GetIKRotationWeight),
    ANIMATOR_ROW(Animator, SetIKRotationWeight),
    ANIMATOR_ROW(Animator, INTERNAL_CALL_SetLookAtPosition),
    ANIMATOR_ROW(Animator, SetLookAtWeight),
    ANIMATOR_ROW(Animator, INTERNAL_CALL_MatchTarget),
    ANIMATOR_ROW(Animator, InterruptMatchTarget),
    ANIMATOR_ROW(Animator, get_isMatchingTarget),
    ANIMATOR_ROW(Animator, SetTarget),
    ANIMATOR_ROW(Animator, get_targetPosition),
    ANIMATOR_ROW(Animator, get_targetRotation),
    ANIMATOR_ROW(Animator, CrossFade),
    ANIMATOR_ROW(Animator, Play),
    ANIMATOR_ROW(Animator, get_speed),
    ANIMATOR_ROW(Animator, set_speed),
    ANIMATOR_ROW(Animator, IsControlled),
    ANIMATOR_ROW(Animator, IsBoneTransform),
    ANIMATOR_ROW(Animator, get_avatarRoot),
    ANIMATOR_ROW(Animator, GetBoneTransform),
    ANIMATOR_ROW(Animator, StringToHash),
    ANIMATOR_ROW(Animator, SetFloatString),
    ANIMATOR_ROW(Animator, SetFloatID),
    ANIMATOR_ROW(Animator, GetFloatString),
    ANIMATOR_ROW(Animator, GetFloatID),
    ANIMATOR_ROW(Animator, SetBoolString),
    ANIMATOR_ROW(Animator, SetBoolID),
    ANIMATOR_ROW(Animator, GetBoolString),
    ANIMATOR_ROW(Animator, GetBoolID),
    ANIMATOR_ROW(Animator, SetIntegerString),
    ANIMATOR_ROW(Animator, SetIntegerID),
    ANIMATOR_ROW(Animator, GetIntegerString),
    ANIMATOR_ROW(Animator, GetIntegerID),
    ANIMATOR_ROW(Animator, SetTriggerString),
    ANIMATOR_ROW(Animator, SetTriggerID),
    ANIMATOR_ROW(Animator, ResetTriggerString),
    ANIMATOR_ROW(Animator, ResetTriggerID),
    ANIMATOR_ROW(Animator, IsParameterControlledByCurveString),
    ANIMATOR_ROW(Animator, IsParameterControlledByCurveID),
    ANIMATOR_ROW(Animator, SetFloatStringDamp),
    ANIMATOR_ROW(Animator, SetFloatIDDamp),
    ANIMATOR_ROW(Animator, get_layerCount),
    ANIMATOR_ROW(Animator, GetLayerName),
    ANIMATOR_ROW(Animator, GetLayerWeight),
    ANIMATOR_ROW(Animator, SetLayerWeight),
    ANIMATOR_ROW(Animator, GetCurrentAnimatorStateInfo),
    ANIMATOR_ROW(Animator, GetNextAnimatorStateInfo),
    ANIMATOR_ROW(Animator, GetAnimatorTransitionInfo),
    ANIMATOR_ROW(Animator, GetCurrentAnimationClipState),
    ANIMATOR_ROW(Animator, GetNextAnimationClipState),
    ANIMATOR_ROW(Animator, IsInTransition),
    ANIMATOR_ROW(Animator, StartPlayback),
    ANIMATOR_ROW(Animator, StopPlayback),
    ANIMATOR_ROW(Animator, get_playbackTime),
    ANIMATOR_ROW(Animator, set_playbackTime),
    ANIMATOR_ROW(Animator, StartRecording),
    ANIMATOR_ROW(Animator, StopRecording),
    ANIMATOR_ROW(Animator, get_recorderStartTime),
    ANIMATOR_ROW(Animator, set_recorderStartTime),
    ANIMATOR_ROW(Animator, get_recorderStopTime),
    ANIMATOR_ROW(Animator, set_recorderStopTime),
    ANIMATOR_ROW(Animator, GetStats),
    ANIMATOR_ROW(Animator, get_applyRootMotion),
    ANIMATOR_ROW(Animator, set_applyRootMotion),
    ANIMATOR_ROW(Animator, get_updateMode),
    ANIMATOR_ROW(Animator, set_updateMode),
    ANIMATOR_ROW(Animator, get_cullingMode),
    ANIMATOR_ROW(Animator, set_cullingMode),
    ANIMATOR_ROW(Animator, get_hasTransformHierarchy),
    ANIMATOR_ROW(Animator, get_allowConstantClipSamplingOptimization),
    ANIMATOR_ROW(Animator, set_allowConstantClipSamplingOptimization),
    ANIMATOR_ROW(Animator, get_runtimeAnimatorController),
    ANIMATOR_ROW(Animator, set_runtimeAnimatorController),
    ANIMATOR_ROW(Animator, get_avatar),
    ANIMATOR_ROW(Animator, set_avatar),
    ANIMATOR_ROW(Animator, Rebind),
    ANIMATOR_ROW(Animator, get_isInManagerList),
    ANIMATOR_ROW(Animator, get_logWarnings),
    ANIMATOR_ROW(Animator, set_logWarnings),
    ANIMATOR_ROW(Animator, get_fireEvents),
    ANIMATOR_ROW(Animator, set_fireEvents),
    ANIMATOR_ROW(Animator, Update),
    ANIMATOR_ROW(AnimationInfo, ClipInstanceToScriptingObject),
    ANIMATOR_ROW(AnimatorOverrideController, Internal_CreateAnimationSet),
    ANIMATOR_ROW(AnimatorOverrideController, get_runtimeAnimatorController),
    ANIMATOR_ROW(AnimatorOverrideController, set_runtimeAnimatorController),
    ANIMATOR_ROW(AnimatorOverrideController, Internal_GetClipByName),
    ANIMATOR_ROW(AnimatorOverrideController, Internal_SetClipByName),
    ANIMATOR_ROW(AnimatorOverrideController, Internal_GetClip),
    ANIMATOR_ROW(AnimatorOverrideController, Internal_SetClip),
    ANIMATOR_ROW(AnimatorOverrideController, ShouldHideDuplicateOriginalClips),
    ANIMATOR_ROW(AnimatorOverrideController, GetOriginalClips),
    ANIMATOR_ROW(AnimatorOverrideController, GetOverrideClips),
    ANIMATOR_ROW(AnimatorUtility, OptimizeTransformHierarchy),
    ANIMATOR_ROW(AnimatorUtility, DeoptimizeTransformHierarchy),
    ANIMATOR_ROW(AvatarBuilder, INTERNAL_CALL_BuildHumanAvatar),
    ANIMATOR_ROW(AvatarBuilder, BuildGenericAvatar),
    ANIMATOR_ROW(Avatar, get_isValid),
    ANIMATOR_ROW(Avatar, get_isHuman),
    ANIMATOR_ROW(Avatar, SetMuscleMinMax),
    ANIMATOR_ROW(Avatar, SetParameter),
    ANIMATOR_ROW(Avatar, GetAxisLength),
    ANIMATOR_ROW(Avatar, GetPreRotation),
    ANIMATOR_ROW(Avatar, GetPostRotation),
    ANIMATOR_ROW(Avatar, INTERNAL_CALL_GetZYPostQ),
    ANIMATOR_ROW(Avatar, INTERNAL_CALL_GetZYRoll),
    ANIMATOR_ROW(Avatar, GetLimitSign),
    ANIMATOR_ROW(HumanTrait, get_MuscleCount),
    ANIMATOR_ROW(HumanTrait, get_MuscleName),
    ANIMATOR_ROW(HumanTrait, get_BoneCount),
    ANIMATOR_ROW(HumanTrait, get_BoneName),
    ANIMATOR_ROW(HumanTrait, MuscleFromBone),
    ANIMATOR_ROW(HumanTrait, BoneFromMuscle),
    ANIMATOR_ROW(HumanTrait, RequiredBone),
    ANIMATOR_ROW(HumanTrait, get_RequiredBoneCount),
    ANIMATOR_ROW(HumanTrait, HasCollider),
    ANIMATOR_ROW(HumanTrait, GetMuscleDefaultMin),
    ANIMATOR_ROW(HumanTrait, GetMuscleDefaultMax),
};
#undef ANIMATOR_ROW
#undef ANIMATOR_SELF_OR_RETURN
#undef AVATAR_SELF_OR_RETURN
#undef OVERRIDE_SELF_OR_RETURN
} // namespace

// The one symbol this code exports: everything above has internal linkage and is reached through
// the rows. The table has static storage, so its rows remain in place for the life of the program.
InternalCallGroup AnimatorBindingRows() { return MakeInternalCallGroup(kAnimatorRows); }
