// The Animator component: parameters by name and by hash, layers and their
// states, playing and cross-fading, target matching, IK goals and look-at,
// the root, body and bones, recording and playback, and the root motion of
// the last update. By-name members hash the name with StringToHash (the
// engine for parameters, these overloads for states), so a by-name call and
// the by-hash call with that name's hash are the same call.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Animator : Behaviour
    {
        const float kNoTime = float.NegativeInfinity;

        public Animator() {}

        // --- parameters

        public float ReadFloatParameter(string name) { return GetFloatString(this, name); }
        public float ReadFloatParameter(int id) { return GetFloatID(this, id); }
        public void WriteFloatParameter(string name, float value) { SetFloatString(this, name, value); }
        public void WriteFloatParameter(int id, float value) { SetFloatID(this, id, value); }
        public void WriteFloatParameterDamped(string name, float value, float dampTime, float deltaTime) { SetFloatStringDamp(this, name, value, dampTime, deltaTime); }
        public void WriteFloatParameterDamped(int id, float value, float dampTime, float deltaTime) { SetFloatIDDamp(this, id, value, dampTime, deltaTime); }
        public bool ReadBoolParameter(string name) { return GetBoolString(this, name); }
        public bool ReadBoolParameter(int id) { return GetBoolID(this, id); }
        public void WriteBoolParameter(string name, bool value) { SetBoolString(this, name, value); }
        public void WriteBoolParameter(int id, bool value) { SetBoolID(this, id, value); }
        public int ReadIntParameter(string name) { return GetIntegerString(this, name); }
        public int ReadIntParameter(int id) { return GetIntegerID(this, id); }
        public void WriteIntParameter(string name, int value) { SetIntegerString(this, name, value); }
        public void WriteIntParameter(int id, int value) { SetIntegerID(this, id, value); }
        public void SetTriggerByName(string name) { SetTriggerString(this, name); }
        public void SetTriggerByHash(int id) { SetTriggerID(this, id); }
        public void ResetTriggerByName(string name) { ResetTriggerString(this, name); }
        public void ResetTriggerByHash(int id) { ResetTriggerID(this, id); }
        public bool IsParameterDrivenByCurve(string name) { return IsParameterControlledByCurveString(this, name); }
        public bool IsParameterDrivenByCurve(int id) { return IsParameterControlledByCurveID(this, id); }

        // The old vector and rotation parameters hold nothing: they read zero
        // and the identity, and writing them does nothing.
        public Vector3 ReadVectorParameter(string name) { return Vector3.zero; }
        public Vector3 ReadVectorParameter(int id) { return Vector3.zero; }
        public void WriteVectorParameter(string name, Vector3 value) {}
        public void WriteVectorParameter(int id, Vector3 value) {}
        public Quaternion ReadRotationParameter(string name) { return Quaternion.identity; }
        public Quaternion ReadRotationParameter(int id) { return Quaternion.identity; }
        public void WriteRotationParameter(string name, Quaternion value) {}
        public void WriteRotationParameter(int id, Quaternion value) {}

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int StringToHash(string name);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFloatString(Animator self, string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFloatID(Animator self, int id, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFloatString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFloatID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetBoolString(Animator self, string name, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetBoolID(Animator self, int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetBoolString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetBoolID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIntegerString(Animator self, string name, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIntegerID(Animator self, int id, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetIntegerString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetIntegerID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTriggerString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTriggerID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResetTriggerString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResetTriggerID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsParameterControlledByCurveString(Animator self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsParameterControlledByCurveID(Animator self, int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFloatStringDamp(Animator self, string name, float value, float dampTime, float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFloatIDDamp(Animator self, int id, float value, float dampTime, float deltaTime);

        // --- playing states: layer -1 searches the layers; a time of
        // negative infinity keeps the state's own time.

        public void PlayByName(string stateName, int layer, float normalizedTime) { Play(this, StringToHash(stateName), layer, normalizedTime); }
        public void PlayByName(string stateName, int layer) { PlayByName(stateName, layer, kNoTime); }
        public void PlayByName(string stateName) { PlayByName(stateName, -1, kNoTime); }
        public void PlayByHash(int stateNameHash, int layer) { Play(this, stateNameHash, layer, kNoTime); }
        public void PlayByHash(int stateNameHash) { Play(this, stateNameHash, -1, kNoTime); }
        public void PlayByHash(int stateNameHash, int layer, float normalizedTime) { Play(this, stateNameHash, layer, normalizedTime); }

        public void CrossFadeByName(string stateName, float transitionDuration, int layer, float normalizedTime)
        {
            CrossFade(this, StringToHash(stateName), transitionDuration, layer, normalizedTime);
        }
        public void CrossFadeByName(string stateName, float transitionDuration, int layer) { CrossFadeByName(stateName, transitionDuration, layer, kNoTime); }
        public void CrossFadeByName(string stateName, float transitionDuration) { CrossFadeByName(stateName, transitionDuration, -1, kNoTime); }
        public void CrossFadeByHash(int stateNameHash, float transitionDuration, int layer, float normalizedTime)
        {
            CrossFade(this, stateNameHash, transitionDuration, layer, normalizedTime);
        }
        public void CrossFadeByHash(int stateNameHash, float transitionDuration, int layer) { CrossFade(this, stateNameHash, transitionDuration, layer, kNoTime); }
        public void CrossFadeByHash(int stateNameHash, float transitionDuration) { CrossFade(this, stateNameHash, transitionDuration, -1, kNoTime); }

        // Moves layer 0's current state to the time.
        public void ForceNormalizedTime(float normalizedTime) { Play(this, 0, 0, normalizedTime); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Play(Animator self, int stateNameHash, int layer, float normalizedTime);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CrossFade(Animator self, int stateNameHash, float transitionDuration, int layer, float normalizedTime);

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Update(float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Rebind();

        // --- layers and states

        public extern int layerCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Null while the animator is not ready, or for a layer it lacks.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetLayerName(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetLayerWeight(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetLayerWeight(int layerIndex, float weight);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsInTransition(int layerIndex);
        // Zeroed outside a transition.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex);
        // The clips the layer's current (or next) state blends, with their
        // weights; empty while the animator is not ready.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationInfo[] GetCurrentAnimationClipState(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationInfo[] GetNextAnimationClipState(int layerIndex);

        // --- target matching

        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, int targetBodyPart,
                                MatchTargetWeightMask weightMask, float startNormalizedTime, float targetNormalizedTime)
        {
            INTERNAL_CALL_MatchTarget(this, ref matchPosition, ref matchRotation, targetBodyPart, ref weightMask,
                                      startNormalizedTime, targetNormalizedTime);
        }
        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, int targetBodyPart,
                                MatchTargetWeightMask weightMask, float startNormalizedTime)
        {
            MatchTarget(matchPosition, matchRotation, targetBodyPart, weightMask, startNormalizedTime, 1.0f);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MatchTarget(Animator self, ref Vector3 matchPosition, ref Quaternion matchRotation,
                                                     int targetBodyPart, ref MatchTargetWeightMask weightMask,
                                                     float startNormalizedTime, float targetNormalizedTime);

        public void InterruptMatchTarget() { InterruptMatchTarget(true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InterruptMatchTarget(bool completeMatch);
        public extern bool isMatchingTarget { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public void SetTarget(int targetBodyPart, float targetNormalizedTime) { SetTarget(this, targetBodyPart, targetNormalizedTime); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTarget(Animator self, int targetIndex, float targetNormalizedTime);
        public extern Vector3 targetPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Quaternion targetRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // --- IK goals and look-at

        public Vector3 GetIKPosition(AvatarIKGoal goal) { return GetIKPosition(this, (int)goal); }
        public void SetIKPosition(AvatarIKGoal goal, Vector3 goalPosition) { INTERNAL_CALL_SetIKPosition(this, (int)goal, ref goalPosition); }
        public float GetIKPositionWeight(AvatarIKGoal goal) { return GetIKPositionWeight(this, (int)goal); }
        public void SetIKPositionWeight(AvatarIKGoal goal, float value) { SetIKPositionWeight(this, (int)goal, value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 GetIKPosition(Animator self, int goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetIKPosition(Animator self, int goal, ref Vector3 goalPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetIKPositionWeight(Animator self, int goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIKPositionWeight(Animator self, int goal, float value);

        public Quaternion GetIKRotation(AvatarIKGoal goal) { return GetIKRotation(this, (int)goal); }
        public void SetIKRotation(AvatarIKGoal goal, Quaternion goalRotation) { INTERNAL_CALL_SetIKRotation(this, (int)goal, ref goalRotation); }
        public float GetIKRotationWeight(AvatarIKGoal goal) { return GetIKRotationWeight(this, (int)goal); }
        public void SetIKRotationWeight(AvatarIKGoal goal, float value) { SetIKRotationWeight(this, (int)goal, value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion GetIKRotation(Animator self, int goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetIKRotation(Animator self, int goal, ref Quaternion goalRotation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetIKRotationWeight(Animator self, int goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIKRotationWeight(Animator self, int goal, float value);
        public void SetLookAtPosition(Vector3 lookAtPosition) { INTERNAL_CALL_SetLookAtPosition(this, ref lookAtPosition); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetLookAtPosition(Animator self, ref Vector3 lookAtPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight) { SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight) { SetLookAtWeight(weight, bodyWeight, headWeight, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight) { SetLookAtWeight(weight, bodyWeight, 1.0f, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight) { SetLookAtWeight(weight, 0.0f, 1.0f, 0.0f, 0.5f); }

        // --- root motion and body

        public extern Vector3 deltaPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Quaternion deltaRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector3 rootPosition
        {
            get { Vector3 value; INTERNAL_get_rootPosition(out value); return value; }
            set { INTERNAL_set_rootPosition(ref value); }
        }
        public Quaternion rootRotation
        {
            get { Quaternion value; INTERNAL_get_rootRotation(out value); return value; }
            set { INTERNAL_set_rootRotation(ref value); }
        }
        // A human avatar's body; zero and the identity for other animators.
        public Vector3 bodyPosition
        {
            get { Vector3 value; INTERNAL_get_bodyPosition(out value); return value; }
            set { INTERNAL_set_bodyPosition(ref value); }
        }
        public Quaternion bodyRotation
        {
            get { Quaternion value; INTERNAL_get_bodyRotation(out value); return value; }
            set { INTERNAL_set_bodyRotation(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rootPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rootPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rootRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rootRotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bodyPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_bodyPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bodyRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_bodyRotation(ref Quaternion value);
        public extern float gravityWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pivotWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 pivotPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float feetPivotActive { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stabilizeFeet { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool layersAffectMassCenter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // --- the avatar

        public extern bool isOptimizable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hasRootMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float humanScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float leftFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float rightFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsControlled(Transform transform);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsBoneTransform(Transform transform);
        public extern Transform avatarRoot { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Human bones 0..53 of a human avatar; null otherwise.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform GetBoneTransform(int humanBoneId);

        // --- recording and playback

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StartPlayback();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopPlayback();
        // -1 outside playback.
        public extern float playbackTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // At most frameCount frames (0: no limit) from now on.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StartRecording(int frameCount);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopRecording();
        // The recording's first and last times (-1 while empty); setting them does nothing.
        public extern float recorderStartTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float recorderStopTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetStats();

        // --- component fields

        public extern bool applyRootMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The update mode as ints: 0 normal, 1 with the physics, 2 unscaled time.
        public int updateMode
        {
            get { return get_updateMode(this); }
            set { set_updateMode(this, value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_updateMode(Animator self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_updateMode(Animator self, int mode);

        // True exactly for update mode 1; false writes mode 0, whatever it was.
        public bool physicsUpdate
        {
            get { return get_updateMode(this) == 1; }
            set { set_updateMode(this, value ? 1 : 0); }
        }

        public int cullingMode
        {
            get { return get_cullingMode(this); }
            set { set_cullingMode(this, value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_cullingMode(Animator self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_cullingMode(Animator self, int mode);

        public extern bool hasTransformHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool allowConstantClipSamplingOptimization
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool logWarnings { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool fireEvents { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Null (or a destroyed controller or avatar) clears the reference.
        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Avatar avatar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isInManagerList { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
