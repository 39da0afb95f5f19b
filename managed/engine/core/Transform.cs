// The handle of a game object's position, rotation and scale and of its place
// in the hierarchy. The engine keeps the state; here are the derived axes and
// world Euler angles, moving and turning in world or own axes, the forms
// taking three floats, the parent setter and the walk over the children.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public class Transform : Component, IEnumerable
    {
        // Space selectors: world axes, and the transform's own axes (what the
        // shorter forms pass). Each operation tests only one of the two
        // values, so others mean different spaces to different operations.
        const int kWorldSpace = 0;
        const int kSelfSpace = 1;
        const string kRectParentWarning =
            "The parent of a RectTransform was set through the parent property, which keeps its world pose; "
            + "SetParent(parent, false) keeps its local layout instead.";

        // --- pose

        public Vector3 position
        {
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        public Vector3 localPosition
        {
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            set { INTERNAL_set_localPosition(ref value); }
        }

        // Degrees.
        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        public Vector3 eulerAngles
        {
            get { return rotation.eulerDegrees; }
            set { rotation = Quaternion.FromEulerVector(value); }
        }

        public Quaternion rotation
        {
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            set { INTERNAL_set_rotation(ref value); }
        }

        public Quaternion localRotation
        {
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            set { INTERNAL_set_localRotation(ref value); }
        }

        public Vector3 localScale
        {
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            set { INTERNAL_set_localScale(ref value); }
        }

        // The world scale as far as a vector can hold it.
        public Vector3 lossyScale
        {
            get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
        }

        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        // The world directions of the own axes; setting one turns the transform.
        public Vector3 xAxisDirection
        {
            get { return rotation * Vector3.axisX; }
            set { rotation = Quaternion.FromToRotation(Vector3.axisX, value); }
        }

        public Vector3 yAxisDirection
        {
            get { return rotation * Vector3.axisY; }
            set { rotation = Quaternion.FromToRotation(Vector3.axisY, value); }
        }

        public Vector3 zAxisDirection
        {
            get { return rotation * Vector3.axisZ; }
            set { rotation = Quaternion.LookRotationUpY(value); }
        }

        // --- hierarchy

        // Keeps the world pose. A rectangle transform usually wants its local
        // layout kept instead, so it is warned (and re-parented all the same).
        public Transform parent
        {
            get { return parentInternal; }
            set
            {
                if (this is RectTransform)
                    Debug.LogLevel1WithContext(kRectParentWarning, this);
                parentInternal = value;
            }
        }

        extern Transform parentInternal
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void SetParentDefault(Transform parent) { SetParent(parent, true); }

        // True keeps the world position, rotation and scale, false the local values.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParent(Transform parent, bool worldPositionStays);

        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsFirstSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsLastSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSiblingIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetSiblingIndex();

        // True for this transform itself too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        // "/"-separated child names, ".." for the parent, a leading "/" from the scene's roots.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        public Transform FindChildAlias(string name) { return Find(name); }

        // Set by the engine on every change; scripts clear it. Panels read it
        // for every widget in every frame, so a live transform's flag is read
        // in place, at the offset the engine gives once; a dead one goes to
        // the engine, which raises.
        public bool hasChanged
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                IntPtr at = InPlace(ref s_ChangedFlagOffset, false);
                return at != IntPtr.Zero ? Marshal.ReadByte(at) != 0 : Internal_GetHasChanged();
            }
            set { Internal_SetHasChanged(value); }
        }

        static int s_ChangedFlagOffset;

        // How many times the engine raised this transform's changed flag,
        // set already or not (its pose, a pose above it or its parent
        // changed), or wrote its pose without raising it. A script that keeps
        // values made from the pose compares the count instead of asking for
        // the pose again; read in place like the flag.
        public int changeCount
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                IntPtr at = InPlace(ref s_ChangeCountOffset, true);
                return at != IntPtr.Zero ? Marshal.ReadInt32(at) : Internal_GetChangeCount();
            }
        }

        static int s_ChangeCountOffset;

        // The address of the flag or the count in a live transform, at the
        // offset the engine gives once; zero for a dead one, which the
        // internal call answers (and raises for).
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        IntPtr InPlace(ref int offset, bool count)
        {
            IntPtr native = CachedPtr;
            if (native == IntPtr.Zero || instanceId == 0)
                return IntPtr.Zero;
            if (offset == 0)
                offset = count ? Internal_ChangeCountOffset() : Internal_ChangedFlagOffset();
            return offset != 0 ? native + offset : IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int Internal_GetChangeCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int Internal_ChangeCountOffset();

        // How many times any transform's changed flag went from clear to set;
        // flags nobody clears stay set and no longer count. A reader that
        // cleared the flags it watches knows while the count stays that none
        // of them is set again. Read in place, at the address the engine gives once.
        public static long changedFlagRaiseCount
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                IntPtr at = s_ChangedFlagRaiseCountAddress;
                if (at == IntPtr.Zero)
                    at = s_ChangedFlagRaiseCountAddress = Internal_ChangedFlagRaiseCountAddress();
                return Marshal.ReadInt64(at);
            }
        }

        static IntPtr s_ChangedFlagRaiseCountAddress;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Internal_ChangedFlagRaiseCountAddress();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_GetHasChanged();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetHasChanged(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int Internal_ChangedFlagOffset();

        public IEnumerator GetEnumerator() { return new TransformChildEnumerator(this); }

        // Holds no copy of the children: what is added or removed during the
        // walk changes what later steps see.
        sealed class TransformChildEnumerator : IEnumerator
        {
            Transform m_Outer;
            int m_CurrentIndex = -1;

            internal TransformChildEnumerator(Transform outer) { m_Outer = outer; }

            public object Current { get { return m_Outer.GetChild(m_CurrentIndex); } }

            public bool MoveNext()
            {
                int count = m_Outer.childCount;
                return ++m_CurrentIndex < count;
            }

            public void Reset() { m_CurrentIndex = -1; }
        }

        // --- space conversions: a direction is rotated, a vector rotated and
        // scaled, a point rotated, scaled and moved.

        public Vector3 LocalDirectionToWorld(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, ref direction); }
        public Vector3 LocalDirectionXYZToWorld(float x, float y, float z) { return LocalDirectionToWorld(new Vector3(x, y, z)); }
        public Vector3 WorldDirectionToLocal(Vector3 direction) { return INTERNAL_CALL_InverseTransformDirection(this, ref direction); }
        public Vector3 WorldDirectionXYZToLocal(float x, float y, float z) { return WorldDirectionToLocal(new Vector3(x, y, z)); }
        public Vector3 LocalVectorToWorld(Vector3 vector) { return INTERNAL_CALL_TransformVector(this, ref vector); }
        public Vector3 LocalVectorXYZToWorld(float x, float y, float z) { return LocalVectorToWorld(new Vector3(x, y, z)); }
        public Vector3 WorldVectorToLocal(Vector3 vector) { return INTERNAL_CALL_InverseTransformVector(this, ref vector); }
        public Vector3 WorldVectorXYZToLocal(float x, float y, float z) { return WorldVectorToLocal(new Vector3(x, y, z)); }
        public Vector3 LocalPointToWorld(Vector3 point) { return INTERNAL_CALL_TransformPoint(this, ref point); }
        public Vector3 LocalXYZToWorld(float x, float y, float z) { return LocalPointToWorld(new Vector3(x, y, z)); }
        public Vector3 WorldPointToLocal(Vector3 point) { return INTERNAL_CALL_InverseTransformPoint(this, ref point); }
        public Vector3 WorldXYZToLocal(float x, float y, float z) { return WorldPointToLocal(new Vector3(x, y, z)); }

        // --- moving

        public void ShiftBy(Vector3 translation) { ShiftBySpace(translation, kSelfSpace); }

        // Only the world selector moves along world axes.
        public void ShiftBySpace(Vector3 translation, int space)
        {
            if (space == kWorldSpace)
                position = position + translation;
            else
                position = position + LocalDirectionToWorld(translation);
        }

        public void ShiftByXYZ(float x, float y, float z) { ShiftByXYZSpace(x, y, z, kSelfSpace); }
        public void ShiftByXYZSpace(float x, float y, float z, int space) { ShiftBySpace(new Vector3(x, y, z), space); }

        // Along the other transform's axes; along world axes when it is gone.
        public void ShiftRelativeTo(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = position + relativeTo.LocalDirectionToWorld(translation);
            else
                position = position + translation;
        }

        public void ShiftXYZRelativeTo(float x, float y, float z, Transform relativeTo)
        {
            ShiftRelativeTo(new Vector3(x, y, z), relativeTo);
        }

        // --- turning (degrees unless the name says radians)

        public void TurnByEuler(Vector3 eulerAngles) { TurnByEulerSpace(eulerAngles, kSelfSpace); }

        // Only the own-axes selector turns about the own axes.
        public void TurnByEulerSpace(Vector3 eulerAngles, int space)
        {
            Quaternion turn = Quaternion.FromEulerDegrees(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (space == kSelfSpace)
            {
                localRotation = localRotation * turn;
            }
            else
            {
                Quaternion current = rotation;
                rotation = current * (Quaternion.Inverse(current) * turn * current);
            }
        }

        public void TurnByXYZ(float x, float y, float z) { TurnByXYZSpace(x, y, z, kSelfSpace); }
        public void TurnByXYZSpace(float x, float y, float z, int space) { TurnByEulerSpace(new Vector3(x, y, z), space); }

        // The axis in world space.
        public void RotateAroundAxisRadians(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle); }

        public void TurnAroundAxis(Vector3 axis, float angle) { TurnAroundAxisSpace(axis, angle, kSelfSpace); }

        public void TurnAroundAxisSpace(Vector3 axis, float angle, int space)
        {
            if (space == kSelfSpace)
                RotateAroundAxisRadians(transform.LocalDirectionToWorld(axis), ToRadians(angle));
            else
                RotateAroundAxisRadians(axis, ToRadians(angle));
        }

        // Moves around the point and turns by the same angle.
        public void OrbitAroundPoint(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 moved = position;
            Quaternion turn = Quaternion.FromAngleAxis(angle, axis);
            Vector3 offset = turn * (moved - point);
            moved = point + offset;
            position = moved;
            RotateAroundAxisRadians(axis, ToRadians(angle));
        }

        public void SpinAroundWorldAxis(Vector3 axis, float angle) { INTERNAL_CALL_RotateAround(this, ref axis, angle); }
        public void SpinAroundLocalAxis(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle); }

        // --- facing

        public void FaceTarget(Transform target) { FaceTargetUp(target, Vector3.axisY); }

        // A missing target leaves the rotation as it is.
        public void FaceTargetUp(Transform target, Vector3 worldUp)
        {
            if (target)
                FacePointUp(target.position, worldUp);
        }

        public void FacePointUp(Vector3 worldPosition, Vector3 worldUp) { INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp); }

        public void FacePoint(Vector3 worldPosition)
        {
            Vector3 up = Vector3.axisY;
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref up);
        }

        // The product in double precision, rounded once.
        static float ToRadians(float degrees) { return (float)((double)degrees * Vector3.kDegreesToRadians); }

        // --- internal calls

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_position(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localEulerAngles(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localEulerAngles(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localRotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localScale(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lossyScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformVector(Transform self, ref Vector3 vector);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformVector(Transform self, ref Vector3 vector);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 point);
    }
}
